#pragma once

// The chart as a picture: the file formats it can be saved in, chosen by the
// file name, and the encoders behind them. Metafiles and SVG keep the chart
// as shapes, lines and texts.

#include "store/dialogservice.h"

#include <QByteArray>
#include <QImage>
#include <QString>

#include <functional>

class QPainter;
class QRectF;

namespace qm {

enum class PictureFormat { Bitmap, EnhancedMetafile, WindowsMetafile, Png, Svg };

// The format follows the file's name alone, whatever file type the dialog
// showed: ".png" or ".svg" at the end; otherwise ".wmf" anywhere in the name
// (in lower case), then ".emf" anywhere; anything else is a bitmap. The
// folders of the path play no part.
PictureFormat PictureFormatForName(const QString &path);

// The save dialog of "Export Graph...": bitmaps first and preselected.
FileDialogRequest ChartPictureDialogRequest();

// A picture of the given pixel size drawn by paint, which draws on the
// painter within (0, 0, size).
struct ChartDrawing
{
    QSize size;
    std::function<void(QPainter &painter, const QRectF &target)> paint;
    // The picture's name in the formats that keep one.
    QString title = QStringLiteral("FpChart");
};

// The drawing under a heading of the count's name and, below it, what the
// chart shows; the picture grows by the heading's height.
ChartDrawing WithHeading(const ChartDrawing &chart, const QString &countName, const QString &title);

// The drawing on white.
QImage DrawingImage(const ChartDrawing &drawing);

// Metafiles of the drawing at its own size, as the formats' own shapes,
// lines and texts. Empty with *error set when it cannot be encoded.
QByteArray EnhancedMetafileBytes(const ChartDrawing &drawing, QString *error);
QByteArray WindowsMetafileBytes(const ChartDrawing &drawing, QString *error);

// The whole file in the given format.
QByteArray PictureBytes(const ChartDrawing &drawing, PictureFormat format, QString *error);

// Writes the picture in the format its name asks for, through an
// OutputFile: a file of databaseFolder is refused, and a regular file is
// replaced only once the new picture is complete, so a failure leaves what
// was there.
bool WriteChartPicture(const ChartDrawing &drawing, const QString &fileName, const QString &databaseFolder,
                       QString *error);

} // namespace qm
