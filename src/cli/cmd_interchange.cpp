// Export and import: the editor's export text and the import wizard's two
// passes and loading, without windows.

#include "analysis/countfigures.h"
#include "analysis/countworkbook.h"
#include "cli/args.h"
#include "cli/commands.h"
#include "cli/session.h"
#include "counting/codes.h"
#include "interchange/exporter.h"
#include "interchange/importcheck.h"
#include "interchange/importfile.h"
#include "interchange/importload.h"
#include "interchange/splitter.h"
#include "interchange/values.h"
#include "model/counttree.h"
#include "store/apperror.h"
#include "store/database.h"

#include <QFile>

#include <cstdio>

namespace qm::cli {

namespace {

// The word must match exactly and is case-sensitive. Anything other than the five names is a usage
// error that quotes the word.
ExportGroup GroupOption(const QString &text)
{
    if (text == QLatin1String("all"))
        return ExportGroup::All;
    if (text == QLatin1String("count"))
        return ExportGroup::Count;
    if (text == QLatin1String("files"))
        return ExportGroup::Files;
    if (text == QLatin1String("transactions"))
        return ExportGroup::Transactions;
    if (text == QLatin1String("links"))
        return ExportGroup::Links;
    throw CliError{ExitUsage, QStringLiteral("--records takes all, count, files, transactions or links, not \"%1\".")
                                  .arg(text)};
}

// "tab" gives a tab character; ",", "#" and "@" give themselves. Matching is exact, so "TAB" or
// ";" is refused as a usage error.
QChar FieldDelimiterOption(const QString &text)
{
    if (text == QLatin1String("tab"))
        return QChar(u'\t');
    if (text == QLatin1String(",") || text == QLatin1String("#") || text == QLatin1String("@"))
        return text.at(0);
    throw CliError{ExitUsage, QStringLiteral("--field-delimiter takes , tab # or @, not \"%1\".").arg(text)};
}

QChar TextDelimiterOption(const QString &text)
{
    // "none" is written as the export dialog writes it: a blank.
    if (text == QLatin1String("none"))
        return QChar(u' ');
    if (text == QLatin1String("\"") || text == QLatin1String("'"))
        return text.at(0);
    throw CliError{ExitUsage, QStringLiteral("--text-delimiter takes \" ' or none, not \"%1\".").arg(text)};
}

// The count's adjusted total, computed from its saved transaction and file trees and saved tables
// with TypeChange mode at the lowest summary level. It is handed to the exporter as the count
// total.
qint64 SavedTotal(Database &db, int countId)
{
    return ComputeCountFigures(db, countId, SummaryMode::TypeChange, kSummaryMinLevel,
                               SavedTransactionTree(db, countId), SavedFileTree(db, countId), CountTables::Saved)
        .totals.totalAdjusted;
}

// The saved count as a workbook, read where it is stored as show reads it.
int ExportWorkbook(const QString &db, const Args &args, const QString &output)
{
    // The text-export options are rejected with xlsx rather than ignored, so a script cannot
    // believe they took effect.
    for (const QString &option : {QStringLiteral("--records"), QStringLiteral("--field-delimiter"),
                                  QStringLiteral("--text-delimiter")})
        if (args.has(option))
            throw CliError{ExitUsage, QStringLiteral("%1 belongs to the text export, not to --format xlsx.").arg(option)};
    // An empty output is refused here as well as "-", because the workbook is only written to a
    // named file.
    if (output.isEmpty() || output == QLatin1String("-"))
        throw CliError{ExitUsage, QStringLiteral("--format xlsx needs -o FILE: a workbook is not written to standard output.")};
    const QString folder = DatabaseFolder(db);
    // The target is checked before the session opens the database.
    RefuseDatabaseTarget(output, folder);
    Session session(folder);
    CountWorkbookData data;
    {
        // Read in one snapshot, which ends before the file is written.
        const ReadTransaction snapshot(session.db());
        const CountRow row = session.Resolve(args.positional().first());
        try {
            data = ReadCountWorkbook(session.db(), row.id, CountTables::Saved);
        } catch (const AppError &e) {
            ThrowStoreFailure(QStringLiteral("Cannot read count %1").arg(ExtIdText(row.extId)), e.message());
        }
    }
    // The workbook is written after the snapshot has ended. A Refused status exits with
    // ExitRefused and any other failure with ExitFailure.
    const WorkbookOutcome outcome = WriteCountWorkbook(data, output, folder);
    if (!outcome.written())
        throw CliError{outcome.status == WorkbookOutcome::Status::Refused ? ExitRefused : ExitFailure,
                       outcome.message + QStringLiteral("\nNothing was written.")};
    return ExitOk;
}

} // namespace

// One positional word names the count. --format defaults to text, and xlsx is dispatched before
// the text options are parsed, so those options are then checked by ExportWorkbook instead.
int RunExport(const QString &db, const QStringList &words)
{
    const Args args(QStringLiteral("export"), words,
                    {{},
                     {QStringLiteral("-o"), QStringLiteral("--output"), QStringLiteral("--records"),
                      QStringLiteral("--field-delimiter"), QStringLiteral("--text-delimiter"), QStringLiteral("--format")},
                     1,
                     1});
    const QString format = args.value(QStringLiteral("--format"), QStringLiteral("text"));
    if (format == QLatin1String("xlsx"))
        return ExportWorkbook(db, args, args.value(QStringLiteral("-o"), args.value(QStringLiteral("--output"))));
    if (format != QLatin1String("text"))
        throw CliError{ExitUsage, QStringLiteral("--format takes text or xlsx, not \"%1\".").arg(format)};
    ExportOptions options;
    // Defaults: all record groups, comma between fields, double quote around text.
    options.group = GroupOption(args.value(QStringLiteral("--records"), QStringLiteral("all")));
    options.fieldDelimiter = FieldDelimiterOption(args.value(QStringLiteral("--field-delimiter"), QStringLiteral(",")));
    options.textDelimiter = TextDelimiterOption(args.value(QStringLiteral("--text-delimiter"), QStringLiteral("\"")));
    const QString output = args.value(QStringLiteral("-o"), args.value(QStringLiteral("--output")));

    const bool toStdout = output.isEmpty() || output == QLatin1String("-");
    const QString folder = DatabaseFolder(db);
    if (!toStdout)
        RefuseDatabaseTarget(output, folder);

    Session session(folder);
    QStringList lines;
    {
        // Read where the count is saved, in one snapshot that ends before
        // anything is written: no working copy, nothing written.
        const ReadTransaction snapshot(session.db());
        const CountRow row = session.Resolve(args.positional().first());
        try {
            // The count id and its total are set on the options before the lines are collected,
            // because CollectExportLines reads both from there.
            options.savedCountId = row.id;
            options.countTotal = SavedTotal(session.db(), row.id);
            lines = CollectExportLines(session.db(), options);
        } catch (const ExportRefused &e) {
            throw CliError{ExitRefused, e.message() + QStringLiteral("\nNothing was exported.")};
        } catch (const AppError &e) {
            ThrowStoreFailure(QStringLiteral("Cannot read count %1").arg(ExtIdText(row.extId)), e.message());
        }
    }
    // On standard output each line is encoded with EncodeInterchangeText and ended with CR LF, so
    // lines "a" and "b" give "a\r\nb\r\n".
    if (toStdout) {
        QByteArray bytes;
        for (const QString &line : lines)
            bytes += EncodeInterchangeText(line) + "\r\n";
        PrintBytes(bytes);
        return ExitOk;
    }
    try {
        // A file write failure exits with ExitFailure and adds that nothing was exported.
        WriteInterchangeFile(output, lines, folder);
    } catch (const AppError &e) {
        throw CliError{ExitFailure, e.message() + QStringLiteral("\nNothing was exported.")};
    }
    return ExitOk;
}

// One positional word: a file path, or "-" to read the text from standard input.
int RunImport(const QString &db, const QStringList &words)
{
    const Args args(QStringLiteral("import"), words,
                    {{QStringLiteral("--dry-run")}, {QStringLiteral("--field-delimiter"), QStringLiteral("--text-delimiter")}, 1, 1});
    const QString path = args.positional().first();
    ImportFileRead read;
    if (path == QLatin1String("-")) {
        QFile in;
        if (!in.open(stdin, QIODevice::ReadOnly))
            throw CliError{ExitFailure, QStringLiteral("Cannot read standard input.")};
        read = ReadImportDevice(in, QStringLiteral("standard input"));
    } else {
        read = ReadImportFile(path);
    }
    // A file that is too large is a refusal (ExitRefused); any other status except Read is a
    // failure (ExitFailure).
    if (read.status != ImportFileRead::Read)
        throw CliError{read.status == ImportFileRead::TooLarge ? ExitRefused : ExitFailure, read.error};
    QStringList lines = ImportTextLines(DecodeInterchangeText(read.bytes));
    // Read with the delimiters it was exported with: those given, else the
    // ones its first record shows, else the reader's own.
    Delimiters delimiters = DetectDelimiters(lines).value_or(Delimiters{});
    // Each option overrides its own delimiter only, so giving just --field-delimiter keeps the
    // text delimiter detected from the first record.
    if (args.has(QStringLiteral("--field-delimiter")))
        delimiters.field = FieldDelimiterOption(args.value(QStringLiteral("--field-delimiter")));
    if (args.has(QStringLiteral("--text-delimiter")))
        delimiters.text = TextDelimiterOption(args.value(QStringLiteral("--text-delimiter")));
    // The lines are rewritten to the reader's own delimiters, so the checks below parse a single
    // form whatever the export used.
    lines = ToReaderDelimiters(lines, delimiters);

    // The database is checked before the text, so a wrong folder is not
    // reported as a good import.
    Session session(DatabaseFolder(db));
    TImportCheck check;
    // The cross checks run only when the first pass found no error.
    check.RunFirstPass(lines);
    if (check.runStatus() != Severity::Error)
        check.RunCrossChecks();
    QString log;
    // Every message is printed, warnings included, before the error status decides whether the
    // import stops.
    for (const QString &message : check.messages())
        log += message + QLatin1Char('\n');
    Print(log);
    if (check.runStatus() == Severity::Error)
        throw CliError{ExitRefused, QStringLiteral("The text has errors; nothing was imported.")};
    // A dry run ends after the checks; nothing is loaded or saved.
    if (args.has(QStringLiteral("--dry-run"))) {
        // Silence would not tell a script's reader that the check ran.
        if (log.isEmpty())
            Print(QStringLiteral("No problems found.\n"));
        return ExitOk;
    }

    // Stdout is flushed so the printed log comes before anything the save writes to stderr.
    std::fflush(stdout);
    AppState &state = session.state();
    try {
        // Loads the checked text into the database and returns the new count's id, which the state
        // below takes as the current count.
        const int id = LoadImport(session.db(), check);
        // As the catalogue does after an import: a new count that is then
        // saved; the save stores its total in the same transaction.
        state.currentCountId = id;
        state.newCount = true;
        state.changeCount = 1;
        const SaveOutcome outcome = session.workingCopy().SaveWorkingCopy();
        if (!outcome.saved()) {
            std::fprintf(stderr, "%s\n", qPrintable(outcome.failure));
            // A name clash is a refusal telling the user to rename the count in the text; any
            // other save failure is a store failure.
            if (outcome.result == SaveOutcome::Result::NameTaken)
                throw CliError{ExitRefused, QStringLiteral("The count was not saved: rename it in the text.")};
            ThrowStoreFailure(QStringLiteral("The count was not saved; the database is as it was"), outcome.failure);
        }
        // The new count's number is read back from CCounts by id and printed on its own line after
        // the log.
        const QVariant ext =
            session.db().scalar(QStringLiteral("SELECT Ext_Id FROM CCounts WHERE Id = ?"), {state.currentCountId});
        Print(ExtIdText(ext.toLongLong()) + QLatin1Char('\n'));
    } catch (const AppError &e) {
        ThrowStoreFailure(QStringLiteral("The import could not be saved; the database is as it was"), e.message());
    }
    return ExitOk;
}

} // namespace qm::cli
