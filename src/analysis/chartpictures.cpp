/*
 * Turns a ChartDrawing, which is a pixel size plus a paint callback, into picture bytes and files.
 * WithHeading wraps one drawing in a new one that paints a two-line heading and then the original
 * below it. DrawingImage rasterises a drawing onto white. PictureBytes encodes it as SVG, PNG, one
 * of the metafiles or BMP. WriteChartPicture takes the format from the file name and writes the
 * bytes through OutputFile, cancelling the file whenever a step fails.
 */
#include "analysis/chartpictures.h"

#include "store/outputfile.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPainter>
#include <QSvgGenerator>

#include <algorithm>
#include <cmath>


namespace qm {

namespace {

// The pictures keep the chart's size on screen at the usual 96 dots an inch.
constexpr int kDpi = 96;

// Room above and beside the heading's lines, as around the chart.
constexpr qreal kHeadingMargin = 20.0;

// The application's font at a size in pixels, so a print or a picture
// scales it with the drawing instead of resolving it for the device.
QFont PixelFont(qreal scale, bool bold)
{
    // A font sized in pixels reports no point size, so 9 points is used instead. At 9 points and
    // scale 1.25 the size is 9 × 96 / 72 × 1.25 = 15 pixels. std::max keeps it at least 1 pixel.
    QFont font = QGuiApplication::font();
    const qreal points = font.pointSizeF() > 0 ? font.pointSizeF() : 9.0;
    font.setPixelSize(std::max(1, qRound(points * kDpi / 72.0 * scale)));
    font.setBold(bold);
    return font;
}

QByteArray SvgBytes(const ChartDrawing &drawing)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    // The view box equals the size, so the SVG's user units are the drawing's own pixels.
    QSvgGenerator svg;
    svg.setOutputDevice(&buffer);
    svg.setSize(drawing.size);
    svg.setViewBox(QRect(QPoint(0, 0), drawing.size));
    svg.setResolution(kDpi);
    svg.setTitle(drawing.title);
    QPainter painter(&svg);
    const QRectF target(QPointF(0, 0), QSizeF(drawing.size));
    // The background is filled first, so the picture is not transparent behind the drawing.
    painter.fillRect(target, Qt::white);
    drawing.paint(painter, target);
    // Ending the painter before reading the buffer lets the generator finish writing the SVG
    // document.
    painter.end();
    return buffer.data();
}

// Returns empty bytes and sets *error when Qt cannot encode the image. PictureBytes and
// WriteChartPicture treat empty bytes as failure, so error must not be null.
QByteArray ImageBytes(const QImage &image, const char *format, QString *error)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, format)) {
        *error = QStringLiteral("The chart could not be converted to a picture.");
        return {};
    }
    return buffer.data();
}

} // namespace

ChartDrawing WithHeading(const ChartDrawing &chart, const QString &countName, const QString &title)
{
    const QFont nameFont = PixelFont(1.25, true);
    const QFont titleFont = PixelFont(1.0, false);
    const qreal nameHeight = QFontMetricsF(nameFont).height();
    const qreal titleHeight = QFontMetricsF(titleFont).height();
    // The heading is the top margin plus one line of each font, rounded up to whole pixels. For
    // example, 20 + 18.5 + 15.2 = 53.7 becomes 54.
    const int heading = int(std::ceil(kHeadingMargin + nameHeight + titleHeight));
    ChartDrawing out;
    out.size = QSize(chart.size.width(), chart.size.height() + heading);
    // With no count name, only the chart's title names the picture.
    out.title = countName.isEmpty() ? title : countName + QStringLiteral(" - ") + title;
    const QSizeF whole(out.size);
    // [=] copies the chart, the fonts and the heights into the callback, so the returned drawing
    // does not depend on its arguments staying alive.
    out.paint = [=](QPainter &painter, const QRectF &target) {
        painter.save();
        painter.translate(target.topLeft());
        // Scales the whole picture to whatever target it is painted into, so the heading and the
        // chart stretch together.
        painter.scale(target.width() / whole.width(), target.height() / whole.height());
        // The text width is held at 0 for pictures narrower than the two side margins.
        const qreal width = std::max(0.0, whole.width() - 2 * kHeadingMargin);
        painter.setPen(Qt::black);
        painter.setFont(nameFont);
        painter.drawText(QRectF(kHeadingMargin, kHeadingMargin, width, nameHeight), Qt::AlignLeft | Qt::AlignVCenter,
                         QFontMetricsF(nameFont).elidedText(countName, Qt::ElideRight, width));
        painter.setFont(titleFont);
        painter.drawText(QRectF(kHeadingMargin, kHeadingMargin + nameHeight, width, titleHeight),
                         Qt::AlignLeft | Qt::AlignVCenter,
                         QFontMetricsF(titleFont).elidedText(title, Qt::ElideRight, width));
        // The chart is painted at its own size, starting just below the heading, in the scaled
        // coordinates.
        chart.paint(painter, QRectF(QPointF(0, heading), QSizeF(chart.size)));
        painter.restore();
    };
    return out;
}

PictureFormat PictureFormatForName(const QString &path)
{
    // The file's own name: a folder called "old.wmf" says nothing about
    // the picture inside it.
    const QString fileName = QFileInfo(path).fileName();
    // The tests are case-sensitive, so "Chart.PNG" gives a bitmap.
    if (fileName.endsWith(QLatin1String(".png")))
        return PictureFormat::Png;
    if (fileName.endsWith(QLatin1String(".svg")))
        return PictureFormat::Svg;
    // ".wmf" is tested before ".emf" and anywhere in the name, so "a.wmf.emf" is a Windows
    // metafile.
    if (fileName.contains(QLatin1String(".wmf")))
        return PictureFormat::WindowsMetafile;
    if (fileName.contains(QLatin1String(".emf")))
        return PictureFormat::EnhancedMetafile;
    return PictureFormat::Bitmap;
}

FileDialogRequest ChartPictureDialogRequest()
{
    FileDialogRequest request;
    request.title = QStringLiteral("Export Graph");
    request.purpose = QStringLiteral("chart");
    request.filters = {QStringLiteral("Bitmaps (*.bmp)"), QStringLiteral("Enhanced Metafiles (*.emf)"),
                       QStringLiteral("Metafiles (*.wmf)"), QStringLiteral("PNG images (*.png)"),
                       QStringLiteral("SVG drawings (*.svg)")};
    // The preselected filter, "Bitmaps", matches the default suffix "bmp".
    request.selectedFilter = request.filters.constFirst();
    request.defaultSuffix = QStringLiteral("bmp");
    request.confirmOverwrite = true;
    return request;
}

QImage DrawingImage(const ChartDrawing &drawing)
{
    // The image is at least 1×1 so that an empty size still gives a valid image; the paint target
    // keeps the drawing's real size.
    QImage image(drawing.size.expandedTo(QSize(1, 1)), QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    drawing.paint(painter, QRectF(QPointF(0, 0), QSizeF(drawing.size)));
    return image;
}

QByteArray PictureBytes(const ChartDrawing &drawing, PictureFormat format, QString *error)
{
    switch (format) {
    case PictureFormat::Svg:
        return SvgBytes(drawing);
    case PictureFormat::Png:
        return ImageBytes(DrawingImage(drawing), "PNG", error);
    case PictureFormat::EnhancedMetafile:
        return EnhancedMetafileBytes(drawing, error);
    case PictureFormat::WindowsMetafile:
        return WindowsMetafileBytes(drawing, error);
    // Bitmap leaves the switch so that it, and any value outside the enum, ends in the BMP
    // encoding below.
    case PictureFormat::Bitmap:
        break;
    }
    return ImageBytes(DrawingImage(drawing), "BMP", error);
}

bool WriteChartPicture(const ChartDrawing &drawing, const QString &fileName, const QString &databaseFolder,
                       QString *error)
{
    OutputFile file(fileName, databaseFolder);
    // Reports the file's own error text, cancels the file so nothing partial is left, and returns
    // false.
    const auto failed = [&] {
        *error = QStringLiteral("The picture could not be saved to \"%1\": %2")
                     .arg(QDir::toNativeSeparators(fileName), file.errorString());
        file.cancel();
        return false;
    };
    // Refused before the picture is drawn.
    if (!file.open())
        return failed();
    const QByteArray bytes = PictureBytes(drawing, PictureFormatForName(fileName), error);
    // An encoder that fails has already set *error, so here the file is only cancelled and the
    // file error text is not used.
    if (bytes.isEmpty()) {
        file.cancel();
        return false;
    }
    // A short write and a failed commit are both reported through failed.
    if (file.device()->write(bytes) != bytes.size() || !file.commit())
        return failed();
    return true;
}

} // namespace qm
