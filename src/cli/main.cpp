// quillmark-cli: the count database from the command line, on the same
// layers as the program.

#include "cli/commands.h"
#include "cli/session.h"
#include "store/apperror.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QHash>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <functional>
#include <memory>

#include <fcntl.h>
#include <unistd.h>

namespace {

using namespace qm::cli;

const char *const kUsage =
    "Usage: quillmark-cli [--db LOCATION] COMMAND [ARGS]\n"
    "\n"
    "Reads and writes the Quillmark count database without the program's\n"
    "windows, with the same counting rules and the same figures.\n"
    "\n"
    "Commands:\n"
    "  list      every saved count with its total\n"
    "  show      one count: details, characteristics, totals and a summary\n"
    "  export    a count as interchange text, or as an .xlsx workbook\n"
    "  import    check an interchange text and save it as a new count\n"
    "  report    the printed count report as a PDF\n"
    "  backup    the database folder into a backup archive\n"
    "  restore   a backup archive over the database or into a new folder\n"
    "  check     the database's integrity and every count's figures\n"
    "  init      prepare an empty PostgreSQL database as a shared repository\n"
    "  copy      every count from one location to another (folder or server)\n"
    "  diff      what changed between two counts, and the function points it moved\n"
    "  audit     a count against the counting practice: what to look at again\n"
    "\n"
    "Options:\n"
    "  --db LOCATION  the database folder (default: the one Quillmark uses),\n"
    "                 or a server: postgresql://host:port/database?user=name\n"
    "  --help      this text; \"COMMAND --help\" describes a command\n"
    "  --version   the program's version\n"
    "\n"
    "A COUNT is its number as the catalogue shows it (C00000007, or 7) or its\n"
    "exact description.\n"
    "\n"
    "Exit status: 0 success, 1 usage error, 2 data refused (an output file of\n"
    "the database folder too) or problems found, 3 file or database failure\n"
    "(a failed write to stdout too). Messages go to stderr.\n";

const QHash<QString, const char *> &CommandHelp()
{
    static const QHash<QString, const char *> help = {
        {QStringLiteral("list"),
         "Usage: quillmark-cli list [--json]\n\n"
         "Lists every saved count: number, system, type, status, total adjusted\n"
         "function points, the count it was derived from, and description.\n\n"
         "  --json   one JSON array of objects instead of the table\n"},
        {QStringLiteral("show"),
         "Usage: quillmark-cli show COUNT [--mode 0|1|2|3] [--level 1|2|3] [--json]\n\n"
         "Shows a count as its count page does: details, the fourteen general\n"
         "system characteristics, VAF before and after, the six totals and the\n"
         "summary list.\n\n"
         "  --mode N    summary: 0 type / change type (default), 1 transaction\n"
         "              breakdown, 2 type, 3 change type\n"
         "  --level N   depth of the breakdown, 1 to 3 (default 1)\n"
         "  --json      one JSON object\n"},
        {QStringLiteral("export"),
         "Usage: quillmark-cli export COUNT [-o FILE] [--records all|count|files|transactions|links]\n"
         "                            [--field-delimiter ,|tab|#|@] [--text-delimiter '\"'|\"'\"|none]\n"
         "       quillmark-cli export COUNT --format xlsx -o FILE\n\n"
         "Writes the count as the editor's \"Export Data\" writes a file: UTF-8,\n"
         "every line ended by CR LF. Without -o (or with -o -) the text goes to\n"
         "stdout. An existing file is replaced only once the new one is complete;\n"
         "a device or pipe is written directly. A file of the database folder\n"
         "(CCounts.DB, its journals, errorlog.txt), by any path or link, is\n"
         "refused with exit status 2. A failed write, to stdout too, is status 3.\n"
         "Rows the import would refuse (a number out of range, a blank name, a\n"
         "link to a missing file...) are listed on stderr; then nothing is\n"
         "written and the exit status is 2.\n\n"
         "  -o FILE              the file to write\n"
         "  --records WHICH      all records (default) or one group of them\n"
         "  --field-delimiter D  , (default), tab, # or @\n"
         "  --text-delimiter D   \" (default), ' or none\n"
         "  --format F           text (default) or xlsx: the saved count as a\n"
         "                       workbook with the sheets Count (details, the\n"
         "                       characteristics, the totals as formulas over the\n"
         "                       items), Transactions (the hierarchy as outline\n"
         "                       levels), Files, Links and Summary (every summary\n"
         "                       mode); needs -o FILE\n"},
        {QStringLiteral("import"),
         "Usage: quillmark-cli import FILE|- [--dry-run] [--field-delimiter D]\n"
         "                            [--text-delimiter T]\n\n"
         "Checks the interchange text (from standard input when FILE is -) as\n"
         "the import wizard does and prints the wizard's message log, one\n"
         "message per line, on stdout. When the text\n"
         "has errors nothing is written and the exit status is 2. Otherwise the\n"
         "count is loaded and saved as a new count, as an analyst saves an\n"
         "import (a count of the same name is refused), and its number is\n"
         "printed as the last line. A file larger than 64 MiB, or with a line\n"
         "longer than 1 MiB, is refused unread (exit status 2).\n\n"
         "  --dry-run   check only; the database is not changed (\"No problems\n"
         "              found.\" when the log is empty)\n"
         "  --field-delimiter , tab # or @, and --text-delimiter \" ' or none:\n"
         "              how the text was exported; by default taken from its\n"
         "              first record, which shows them\n"},
        {QStringLiteral("report"),
         "Usage: quillmark-cli report COUNT -o FILE.pdf [--mode N] [--level N] [--paper a4|letter]\n\n"
         "Writes the printed count report as a PDF, with the summary of the mode\n"
         "and level given (as for show). The paper is A4 unless --paper letter.\n"
         "FILE.pdf is written as export writes -o FILE: a file of the database\n"
         "folder is refused (exit status 2), a device or pipe written directly,\n"
         "and -o - writes the PDF to stdout.\n"},
        {QStringLiteral("backup"),
         "Usage: quillmark-cli backup ARCHIVE [--max-size BYTES]\n\n"
         "Backs the database folder up into ARCHIVE as the catalogue's \"Backup\"\n"
         "command does. An archive larger than the volume size continues in\n"
         "numbered files beside it (ARCHIVE.002, ...). The program may stay open:\n"
         "its saves wait while the database file is read. An archive or volume\n"
         "that is a file of the database folder, by any path or link, is refused\n"
         "with exit status 2.\n\n"
         "  --max-size BYTES   largest volume (default: the capacity of the target disk)\n"},
        {QStringLiteral("restore"),
         "Usage: quillmark-cli restore ARCHIVE [--into DIR]\n\n"
         "Restores a backup archive over the database folder, which is refused\n"
         "while Quillmark is running, or with --into into a new folder (made\n"
         "when missing; refused when it already holds CCounts.DB), and over a\n"
         "read-only database. A database in the archive replaces the file only\n"
         "once it opens with all its tables and passes SQLite's integrity check.\n"
         "The archive's files take their places together, or none does; journal\n"
         "files in it are never restored. Further volumes are read from beside\n"
         "the archive (ARCHIVE.002, ...); a missing one ends the restore.\n"
         "On a server location (--db or --into postgresql://...) the archive's\n"
         "counts replace the repository's (--db), or fill an empty one (--into),\n"
         "in one transaction of the server.\n"
         "The folder Quillmark uses is never changed by this command.\n"},
        {QStringLiteral("init"),
         "Usage: quillmark-cli init --db postgresql://host:port/database?user=name\n\n"
         "Prepares an empty PostgreSQL database as a Quillmark repository that a\n"
         "team shares: the saved tables and their indexes, one count per name,\n"
         "and the schema version. A database that holds any table is refused and\n"
         "left as it was. The password comes from ~/.pgpass, the service file or\n"
         "PGPASSWORD; TLS is asked for with sslmode=verify-full.\n"},
        {QStringLiteral("copy"),
         "Usage: quillmark-cli copy --from LOCATION --to LOCATION [--merge]\n\n"
         "Copies every saved count, with its items, links, family tree and\n"
         "figures, from a database folder or server to another, in one\n"
         "transaction of the target; the source is only read. A folder without\n"
         "a database gets a new one. A target that holds counts is refused\n"
         "unless --merge: the copies then take numbers after the target's own.\n"
         "A name the target already has gets a suffix \" (2)\"; each renamed\n"
         "count is reported.\n"},
        {QStringLiteral("diff"),
         "Usage: quillmark-cli diff COUNT_A COUNT_B [--json] [--all] [-o FILE.pdf] [--paper a4|letter]\n\n"
         "Compares two saved counts: which transactions, groups and files were\n"
         "added, removed or changed from COUNT_A to COUNT_B, each changed field\n"
         "with its value before and after, the function points each function\n"
         "type moved, and both counts' totals, factors and changed general\n"
         "system characteristics. Items of counts derived from one another (or\n"
         "from one ancestor) are paired by their tags; of unrelated counts, by\n"
         "kind, type, group and name, which the output says.\n"
         "Exit status: 0 the counts are equal, 2 they differ, 1 usage, 3 failure.\n\n"
         "  --all        list the unchanged items too\n"
         "  --json       one JSON object with every item (see the README)\n"
         "  -o FILE.pdf  the comparison report as the program prints it (-o -:\n"
         "               to stdout); a file of the database folder is refused\n"
         "  --paper P    a4 (default) or letter, for -o\n"},
        {QStringLiteral("audit"),
         "Usage: quillmark-cli audit COUNT [--json]\n\n"
         "Checks a saved count against the counting practice, as the editor's\n"
         "\"Check Count...\" does, and lists each finding: its rule (QA01 to\n"
         "QA09), warning or note, the item and what was found. The count is not\n"
         "changed. Exit status: 0 nothing found, 2 findings, 1 usage, 3 failure.\n\n"
         "  --json   one JSON object: the count and its findings\n"},
        {QStringLiteral("check"),
         "Usage: quillmark-cli check [--json]\n\n"
         "Runs SQLite's integrity check, then checks every saved count: tags are\n"
         "unique, owners exist and are groups, links name existing files and\n"
         "transactions of their count and fit the transaction's sides, the FTR\n"
         "counts equal the links, complexities and function points follow the\n"
         "counting rules, and the catalogue's total equals the recomputed one.\n"
         "Each problem is listed; the exit status is 2 when there is any.\n"},
    };
    return help;
}

using Runner = std::function<int(const QString &, const QStringList &)>;

const QHash<QString, Runner> &Commands()
{
    static const QHash<QString, Runner> commands = {
        {QStringLiteral("list"), RunList},     {QStringLiteral("show"), RunShow},
        {QStringLiteral("export"), RunExport}, {QStringLiteral("import"), RunImport},
        {QStringLiteral("report"), RunReport}, {QStringLiteral("backup"), RunBackup},
        {QStringLiteral("restore"), RunRestore}, {QStringLiteral("check"), RunCheck},
        {QStringLiteral("init"), RunInit},     {QStringLiteral("copy"), RunCopy},
        {QStringLiteral("diff"), RunDiff},     {QStringLiteral("audit"), RunAudit},
    };
    return commands;
}

// Qt's note that it made up a runtime folder says nothing to a script's log.
void FilterMessages(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    if (type == QtDebugMsg || message.startsWith(QLatin1String("QStandardPaths: XDG_RUNTIME_DIR")))
        return;
    std::fprintf(stderr, "%s\n", qPrintable(message));
}

int Fail(int code, const QString &message)
{
    std::fprintf(stderr, "quillmark-cli: %s\n", qPrintable(message));
    return code;
}

// A closed stdout or stderr would be handed to the next file opened (the
// report, a temporary file) and the tool's output would land in it: each is
// held on /dev/null opened for reading, so that writes to it fail.
void HoldClosedStandardDescriptors()
{
    for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
        if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF)
            continue;
        const int held = ::open("/dev/null", O_RDONLY);
        if (held >= 0 && held != fd) {
            ::dup2(held, fd);
            ::close(held);
        }
    }
}

// What stdout still buffers is written here: a failure is the command's
// failure, whatever it returned.
int CloseStandardOutput(int code)
{
    errno = 0;
    const bool flushed = std::fflush(stdout) == 0;
    const int error = errno;
    const bool failed = !flushed || std::ferror(stdout) || std::fclose(stdout) != 0;
    if (!failed || code == ExitFailure)
        return code;
    return Fail(ExitFailure, StandardOutputFailure(flushed ? errno : error));
}

int Run(int argc, char *argv[])
{
    QStringList words;
    for (int i = 1; i < argc; ++i)
        words << QString::fromLocal8Bit(argv[i]);

    // Global options come before the command.
    QString db;
    while (!words.isEmpty() && words.first().startsWith(QLatin1Char('-'))) {
        const QString option = words.takeFirst();
        if (option == QLatin1String("--help") || option == QLatin1String("-h")) {
            std::fputs(kUsage, stdout);
            return ExitOk;
        }
        if (option == QLatin1String("--version")) {
            std::printf("quillmark-cli %s\n", QM_VERSION);
            return ExitOk;
        }
        if (option == QLatin1String("--db") && !words.isEmpty()) {
            db = words.takeFirst();
        } else if (option.startsWith(QLatin1String("--db="))) {
            db = option.mid(5);
        } else {
            return Fail(ExitUsage, option == QLatin1String("--db") ? QStringLiteral("--db needs a folder.")
                                         : QStringLiteral("Unknown option %1. Try \"quillmark-cli --help\".").arg(option));
        }
    }
    if (words.isEmpty()) {
        std::fputs(kUsage, stderr);
        return ExitUsage;
    }
    const QString command = words.takeFirst();
    // --db may also follow the command ("list --db DIR"), as users type it.
    for (qsizetype i = 0; i < words.size() && words[i] != QLatin1String("--"); ++i) {
        if (words[i] == QLatin1String("--db")) {
            if (i + 1 >= words.size())
                return Fail(ExitUsage, QStringLiteral("--db needs a folder."));
            db = words[i + 1];
            words.remove(i--, 2);
        } else if (words[i].startsWith(QLatin1String("--db="))) {
            db = words[i].mid(5);
            words.removeAt(i--);
        }
    }
    if (command == QLatin1String("help")) {
        if (!words.isEmpty() && CommandHelp().contains(words.first()))
            std::fputs(CommandHelp().value(words.first()), stdout);
        else
            std::fputs(kUsage, stdout);
        return ExitOk;
    }
    if (!Commands().contains(command))
        return Fail(ExitUsage, QStringLiteral("Unknown command \"%1\". Try \"quillmark-cli --help\".").arg(command));
    if (words.contains(QStringLiteral("--help")) || words.contains(QStringLiteral("-h"))) {
        std::fputs(CommandHelp().value(command), stdout);
        return ExitOk;
    }

    qInstallMessageHandler(FilterMessages);
    // Only the reports paint; they need fonts but never a display.
    std::unique_ptr<QCoreApplication> app;
    const bool paints = command == QLatin1String("report")
                        || (command == QLatin1String("diff")
                            && std::any_of(words.cbegin(), words.cend(), [](const QString &w) {
                                   return w == QLatin1String("-o") || w.startsWith(QLatin1String("--output"));
                               }));
    if (paints) {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        app = std::make_unique<QGuiApplication>(argc, argv);
    } else {
        app = std::make_unique<QCoreApplication>(argc, argv);
    }
    QCoreApplication::setApplicationName(QStringLiteral("quillmark"));

    try {
        return Commands().value(command)(db, words);
    } catch (const CliError &e) {
        return Fail(e.code, e.message);
    } catch (const qm::AppError &e) {
        return Fail(ExitFailure, e.message());
    } catch (const std::exception &e) {
        return Fail(ExitFailure, QString::fromLocal8Bit(e.what()));
    }
}

} // namespace

int main(int argc, char *argv[])
{
    HoldClosedStandardDescriptors();
    return CloseStandardOutput(Run(argc, argv));
}
