// The printed count report as a PDF, read from where the count is saved.

#include "analysis/countreport.h"
#include "cli/args.h"
#include "cli/commands.h"
#include "cli/session.h"
#include "counting/codes.h"
#include "pictures/editoricons.h"
#include "report/countreportdata.h"
#include "report/printcountform.h"
#include "store/apperror.h"
#include "store/database.h"
#include "store/outputfile.h"

#include <QBuffer>
#include <QDir>

#include <cstdio>
#include <memory>

namespace qm::cli {

namespace {

// What the editor would hand the report with the count just opened.
report::CountReportData ReportData(Database &db, const CountRow &row, SummaryMode mode, int level)
{
    CountReportRequest request;
    request.countId = row.id;
    // The caption joins a fixed prefix, the count's number from ExtIdText, a colon and the
    // description; a read-only count gets "  (Read-Only)" appended.
    request.caption = QStringLiteral("Quillmark - ") + ExtIdText(row.extId) + QStringLiteral(":") + row.description;
    if (row.status == code::StatusReadOnly)
        request.caption += QStringLiteral("  (Read-Only)");
    request.mode = mode;
    request.level = level;
    request.tables = CountTables::Saved;
    // CountReportDataOf sets the flag when it gives up on the summary; the report is then refused
    // with the overflow message.
    bool abandoned = false;
    report::CountReportData data = CountReportDataOf(db, request, &abandoned);
    if (abandoned)
        throw CliError{ExitRefused, kSummaryOverflowMessage};
    // The tree pictures are added after the data is built, as the editor supplies them.
    data.transPictures = TransTreeImages();
    data.filePictures = FileTreeImages();
    return data;
}

} // namespace


// -o is required and one positional word names the count; "-" writes the PDF to standard output.
int RunReport(const QString &db, const QStringList &words)
{
    const Args args(QStringLiteral("report"), words,
                    {{},
                     {QStringLiteral("-o"), QStringLiteral("--output"), QStringLiteral("--mode"), QStringLiteral("--level"),
                      QStringLiteral("--paper")},
                     1,
                     1});
    const QString output = args.value(QStringLiteral("-o"), args.value(QStringLiteral("--output")));
    if (output.isEmpty())
        throw CliError{ExitUsage, QStringLiteral("\"report\" needs -o FILE.pdf.\nTry \"quillmark-cli report --help\".")};
    // --mode defaults to 0 and must lie between 0 and kSummaryModeCount - 1. --level defaults to
    // the lowest level and is bounded by kSummaryMinLevel and kSummaryMaxLevel.
    const auto mode = SummaryMode(args.number(QStringLiteral("--mode"), 0, 0, kSummaryModeCount - 1));
    const int level = int(args.number(QStringLiteral("--level"), kSummaryMinLevel, kSummaryMinLevel, kSummaryMaxLevel));
    const QPageSize paper = PaperOption(args.value(QStringLiteral("--paper"), QStringLiteral("a4")));

    const QString folder = DatabaseFolder(db);
    if (output != QLatin1String("-"))
        RefuseDatabaseTarget(output, folder);

    Session session(folder);
    // Read where the count is saved, in one snapshot: no working copy,
    // nothing written, and the snapshot ends before the file is.
    std::unique_ptr<report::TPrintCountForm> form;
    QList<report::ReportPage> pages;
    {
        const ReadTransaction snapshot(session.db());
        const CountRow row = session.Resolve(args.positional().first());
        try {
            const QPageLayout layout = report::ReportPageLayout(paper);
            form = std::make_unique<report::TPrintCountForm>(ReportData(session.db(), row, mode, level), layout);
        } catch (const AppError &e) {
            ThrowStoreFailure(QStringLiteral("Cannot read count %1").arg(ExtIdText(row.extId)), e.message());
        }
    }
    // The pages are laid out after the snapshot has closed, from the data already handed to the
    // form.
    pages = form->LayoutAll();

    const auto paint = [&](QIODevice *device) {
        // The layout is rebuilt from the same paper, so it matches the one the form was given.
        return report::WriteReportPdf(device, report::ReportPageLayout(paper), form->ReportTitle(), pages);
    };

    return SavePdf(output, folder, paint, int(pages.size()), QStringLiteral("report"), QStringLiteral("Report"));
}

// The comparison ignores case, so "A4" and "Letter" are accepted.
QPageSize PaperOption(const QString &text)
{
    if (text.compare(QLatin1String("a4"), Qt::CaseInsensitive) == 0)
        return QPageSize(QPageSize::A4);
    if (text.compare(QLatin1String("letter"), Qt::CaseInsensitive) == 0)
        return QPageSize(QPageSize::Letter);
    throw CliError{ExitUsage, QStringLiteral("--paper takes a4 or letter, not \"%1\".").arg(text)};
}

int SavePdf(const QString &output, const QString &folder, const std::function<bool(QIODevice *)> &paint, int pages,
            const QString &what, const QString &What)
{
    if (output == QLatin1String("-")) {
        // The whole PDF is drawn into memory first, so a failed paint writes no partial bytes to
        // standard output.
        QBuffer pdf;
        pdf.open(QIODevice::WriteOnly);
        if (!paint(&pdf))
            throw CliError{ExitFailure, QStringLiteral("The %1 could not be written to stdout.").arg(what)};
        PrintBytes(pdf.data());
        // The confirmation goes to stderr, so stdout carries only the PDF bytes.
        std::fprintf(stderr, "%s written to stdout (%d pages)\n", qPrintable(What), pages);
        return ExitOk;
    }

    // A regular file is written beside the target and renamed at the end: a
    // failure leaves an earlier file of that name as it was.
    OutputFile file(output, folder);
    const QString shown = QDir::toNativeSeparators(output);
    // Builds the error for a failed open or commit. It is ExitRefused when the output file was
    // refused and ExitFailure otherwise, and it includes the file's own error text.
    const auto failed = [&] {
        return CliError{file.refused() ? ExitRefused : ExitFailure,
                        QStringLiteral("The %1 could not be saved as \"%2\":\n%3").arg(what, shown, file.errorString())};
    };
    if (!file.open())
        throw failed();
    if (!paint(file.device())) {
        // Cancelling drops the partly written file, so the target keeps any earlier content.
        file.cancel();
        throw CliError{ExitFailure, QStringLiteral("The %1 could not be saved as \"%2\".").arg(what, shown)};
    }
    // Only a successful commit puts the new file in place of the target.
    if (!file.commit())
        throw failed();
    std::fprintf(stderr, "%s saved as %s (%d pages)\n", qPrintable(What), qPrintable(shown), pages);
    return ExitOk;
}

} // namespace qm::cli
