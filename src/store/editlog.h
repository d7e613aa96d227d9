#pragma once

#include <QString>
#include <QVariantList>

#include <vector>

namespace qm {

class Database;

// The stored changes to the open count's working tables, recorded by this
// connection's own temporary triggers. Whatever part of the editor writes a
// row, the change is caught, so every stored edit can be taken back; other
// connections (the command line, a second program) record nothing.
//
// A change is kept as what it replaced: a row added (its row id and the
// values it was added with), a row removed or a row changed (its row id and
// the values before). Count_Id is never recorded: the working rows all
// belong to the open count, whose number a save may change.
class EditLog
{
public:
    enum class Table { Trans = 0, Files = 1, FilesLink = 2, Counts = 3 };
    enum class Op { Added = 1, Removed = 2, Changed = 3 };

    struct Change
    {
        Table table = Table::Trans;
        Op op = Op::Added;
        qint64 rowId = 0;
        // A transaction's owner differs after the change (a move).
        bool moved = false;
        // The recorded columns, in the order of Columns(table).
        QVariantList values;
    };
    using Changes = std::vector<Change>;

    explicit EditLog(Database &db);
    ~EditLog();
    EditLog(const EditLog &) = delete;
    EditLog &operator=(const EditLog &) = delete;

    // Creates the log and its triggers, empty. The working tables are
    // re-created by every load, which drops triggers on them: start again
    // after each load.
    void start();
    // Drops the triggers and the log.
    void stop();
    bool isRecording() const { return m_recording; }

    // Changes recorded since the last take.
    bool hasChanges();
    // The recorded changes, oldest first; take empties the log.
    Changes peek();
    Changes take();

    // Puts back what the changes replaced, newest first, in one transaction
    // (countId goes into rows put back), and returns the changes that make
    // them again, taken from the log in the same transaction. Nothing
    // changes when it throws. The log must hold nothing unsealed.
    Changes revert(const Changes &changes, int countId);

    static QString TableName(Table table);
    // The recorded columns of a table.
    static const QStringList &Columns(Table table);
    // A recorded value of a change by column name; invalid when not recorded.
    static QVariant Value(const Change &change, const QString &column);

private:
    void dropTriggers();
    QString LogTable() const;

    Database &m_db;
    QString m_schema; // where the watched working tables live
    bool m_recording = false;
    bool m_made = false; // triggers and log made since the last stop
};

} // namespace qm
