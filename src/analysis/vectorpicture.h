#pragma once

// A drawing taken down as the shapes, lines and texts it drew, in whole
// units of a fixed fraction of a pixel, so that the metafile writers can
// give them as records a reader can scale and edit.

#include <QColor>
#include <QImage>
#include <QList>
#include <QPolygon>
#include <QRect>
#include <QSize>
#include <QString>

#include <functional>

class QPainter;
class QRectF;

namespace qm {

struct VectorInk
{
    // No outline when the pen is invalid, no fill when the brush is.
    QColor pen;
    int penWidth = 1; // in units; at least 1
    QColor brush;
    bool operator==(const VectorInk &) const = default;
};

struct VectorItem
{
    enum class Kind { Shape, Line, Text, Image };
    Kind kind = Kind::Shape;
    VectorInk ink;

    // Shape: closed outlines filled together by the rule; Line: one open
    // polyline per entry.
    QList<QPolygon> outlines;
    bool windingFill = false;

    // Text: the baseline's start, its height in units (the font's pixel
    // size), its angle in tenths of a degree counter-clockwise, and the
    // advance of each character, so a reader lays it out as drawn.
    QString text;
    QPoint at;
    int height = 0;
    int weight = 400;
    bool italic = false;
    QString family;
    int angle = 0;
    QList<int> advances;

    // Image: the picture and the rectangle it fills, in units.
    QImage image;
    QRect target;
};

struct VectorPicture
{
    QSize size; // in pixels
    int unitsPerPixel = 1;
    QList<VectorItem> items;
};

// Draws on a recording device of the given size in pixels and returns what
// was drawn, white paper first.
VectorPicture RecordVectors(QSize size, int unitsPerPixel,
                            const std::function<void(QPainter &painter, const QRectF &target)> &paint);

} // namespace qm
