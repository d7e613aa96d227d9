#pragma once

#include <QString>
#include <QStringList>

#include <functional>

class QIODevice;
class QJsonObject;
class QJsonValue;
class QPageSize;

namespace qm {
struct CountTotalFigures;
}

namespace qm::cli {

// Each runs one command on the words after its name and returns the exit
// code; failures are thrown as CliError.
int RunList(const QString &db, const QStringList &words);
int RunShow(const QString &db, const QStringList &words);
int RunCheck(const QString &db, const QStringList &words);
int RunExport(const QString &db, const QStringList &words);
int RunImport(const QString &db, const QStringList &words);
int RunReport(const QString &db, const QStringList &words);
int RunBackup(const QString &db, const QStringList &words);
int RunRestore(const QString &db, const QStringList &words);
int RunInit(const QString &db, const QStringList &words);
int RunCopy(const QString &db, const QStringList &words);
int RunDiff(const QString &db, const QStringList &words);
int RunAudit(const QString &db, const QStringList &words);

// Text to stdout as UTF-8. A failed write throws a CliError: a script
// must not take a truncated listing for a whole one.
void Print(const QString &text);
void PrintBytes(const QByteArray &bytes);
// The message for a failed write or flush of stdout, from errno.
QString StandardOutputFailure(int error);
void PrintJson(const QJsonValue &value);
// The six totals of a count, as show and diff give them.
QJsonObject TotalsJson(const qm::CountTotalFigures &totals);
// --paper a4 or letter.
QPageSize PaperOption(const QString &text);
// Writes a PDF that paint draws to output ("-" for stdout; a file of the
// database folder is refused), replacing a file only once it is whole;
// what and What name it in messages ("report", "Report").
int SavePdf(const QString &output, const QString &folder, const std::function<bool(QIODevice *)> &paint, int pages,
            const QString &what, const QString &What);

} // namespace qm::cli
