#pragma once

// Checking the rows of an export by the rules the import reads them by, so
// that a count whose stored rows are broken (an import of an older
// database, a file edited by hand) is refused by name instead of written
// as a text the import then refuses.

#include "interchange/importcheck.h"
#include "interchange/records.h"

#include <QHash>
#include <QString>

#include <vector>

namespace qm {

class TExportCheck
{
public:
    TExportCheck();

    // Each row of the count in the order of the text; line is the line
    // written for it, or null for a row that is only read so that the
    // others can be checked against it.
    void Count(const CountRecord &row, const QString *line);
    void File(const FileRecord &row, const QString *line);
    void Trans(const TransRecord &row, const QString *line);
    void Link(const LinkRecord &row, const QString *line);

    // The problems of the written rows, each naming its row; empty when
    // the import takes them all.
    QStringList Finish();

private:
    enum class Kind : char { Count, File, Trans, Link };
    struct Row
    {
        Kind kind;
        bool written;
        qint64 tag;
        qint64 other; // a link's transaction
    };

    void Add(const Row &row, const QStringList &fields, const QString &description, const QString *line);
    QString Label(int line) const;
    QString DescriptionOf(int line) const;

    TImportCheck m_check;
    std::vector<Row> m_rows; // line n is m_rows[n - 1]
    // The rows refused on their own, which the check keeps no entry for.
    QHash<int, QString> m_descriptions;
    std::vector<ImportMessage> m_lineProblems;
};

} // namespace qm
