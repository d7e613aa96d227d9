/*
 * Records a painter's drawing as a list of vector items rather than pixels. RecordVectors aims a
 * QPainter at a RecordingDevice, paints a white background, runs the caller's paint function, and
 * returns the filled VectorPicture. Each draw call reaches RecordingEngine, which maps coordinates
 * through the painter's current transform and the picture's units per pixel, rounds them to whole
 * units, and appends an outline, line, text or image item with colours read from the painter
 * state. The device reports a fixed dot density so that sizes and fonts keep their screen measure.
 */
#include "analysis/vectorpicture.h"

#include <QFontMetricsF>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QTextItem>
#include <QtMath>

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>

namespace qm {

namespace {

// Pictures keep the chart's size on screen at the usual 96 dots an inch.
constexpr int kDpi = 96;

// Whole units, without repeated points where rounding made two one.
QPolygon ToUnits(const QPolygonF &polygon)
{
    // Only neighbouring points are merged: (1.2,1.4) followed by (0.8,1.0) both round to (1,1) and
    // keep one point.
    QPolygon out;
    out.reserve(polygon.size());
    for (const QPointF &point : polygon) {
        const QPoint p = point.toPoint();
        if (out.isEmpty() || out.constLast() != p)
            out.push_back(p);
    }
    return out;
}

// Takes down what a painter draws. Every feature is claimed, so the
// painter hands over shapes and texts as they are, untransformed, and
// never breaks text into outlines.
class RecordingEngine final : public QPaintEngine
{
public:
    explicit RecordingEngine(VectorPicture &picture) : QPaintEngine(AllFeatures), m_picture(picture) {}

    // State changes are ignored here because each draw reads the pen, brush and transform from
    // state when it is called.
    bool begin(QPaintDevice *) override { return true; }
    bool end() override { return true; }
    void updateState(const QPaintEngineState &) override {}
    Type type() const override { return User; }

    void drawPath(const QPainterPath &path) override
    {
        // Curves are flattened after mapping into units, so they become polygons at unit
        // resolution.
        const QList<QPolygonF> subpaths = path.toSubpathPolygons(toUnits());
        addOutlines(subpaths, path.fillRule() == Qt::WindingFill);
    }

    void drawPolygon(const QPointF *points, int count, PolygonDrawMode mode) override
    {
        const QPolygonF polygon = toUnits().map(QPolygonF(QList<QPointF>(points, points + count)));
        // Polyline mode is an open stroke; the other modes are closed shapes that carry a fill
        // rule.
        if (mode == PolylineMode) {
            addLines({polygon});
            return;
        }
        addOutlines({polygon}, mode == WindingMode);
    }
    void drawPolygon(const QPoint *points, int count, PolygonDrawMode mode) override
    {
        // Integer points are converted and sent down the floating-point path, so both overloads
        // record the same way.
        const QPolygonF polygon(QPolygon(QList<QPoint>(points, points + count)));
        drawPolygon(polygon.constData(), int(polygon.size()), mode);
    }

    void drawRects(const QRectF *rects, int count) override
    {
        for (int i = 0; i < count; ++i)
            drawPolygon(QPolygonF(rects[i]).constData(), 4, OddEvenMode);
    }
    void drawRects(const QRect *rects, int count) override
    {
        for (int i = 0; i < count; ++i)
            drawRects(std::array<QRectF, 1>{QRectF(rects[i])}.data(), 1);
    }

    void drawLines(const QLineF *lines, int count) override
    {
        QList<QPolygonF> polylines;
        for (int i = 0; i < count; ++i)
            polylines.push_back(toUnits().map(QPolygonF({lines[i].p1(), lines[i].p2()})));
        addLines(polylines);
    }
    void drawLines(const QLine *lines, int count) override
    {
        for (int i = 0; i < count; ++i)
            drawLines(std::array<QLineF, 1>{QLineF(lines[i])}.data(), 1);
    }

    void drawEllipse(const QRectF &rect) override
    {
        QPainterPath path;
        path.addEllipse(rect);
        // Going through a path flattens the ellipse like any other curve.
        drawPath(path);
    }

    void drawTextItem(const QPointF &p, const QTextItem &textItem) override;

    void drawImage(const QRectF &r, const QImage &image, const QRectF &sr, Qt::ImageConversionFlags) override
    {
        VectorItem item;
        item.kind = VectorItem::Kind::Image;
        // Only the source part of the image is kept, and it is placed at its target rectangle in
        // units.
        item.image = image.copy(sr.toAlignedRect());
        item.target = toUnits().mapRect(r).toAlignedRect();
        m_picture.items.push_back(std::move(item));
    }
    void drawPixmap(const QRectF &r, const QPixmap &pixmap, const QRectF &sr) override
    {
        drawImage(r, pixmap.toImage(), sr, Qt::AutoColor);
    }

private:
    QTransform toUnits() const
    {
        const qreal u = m_picture.unitsPerPixel;
        // The painter transform is applied first and the unit scale after it: (10,5) under
        // identity at 20 units per pixel lands at (200,100).
        return state->transform() * QTransform::fromScale(u, u);
    }

    VectorInk ink(bool fill) const
    {
        VectorInk ink;
        const QPen pen = state->pen();
        if (pen.style() != Qt::NoPen && pen.color().alpha() > 0) {
            // Colours are recorded fully opaque, so any transparency is dropped.
            ink.pen = pen.color().toRgb();
            ink.pen.setAlpha(255);
            // The square root of the determinant is the mean linear scale, so a 2-pixel pen under
            // a 2x scale at 10 units per pixel is 40 units wide. A cosmetic pen is always one
            // pixel, and no pen is thinner than one unit.
            const qreal scale = pen.isCosmetic() ? 1.0 : std::sqrt(std::abs(state->transform().determinant()));
            const qreal pixels = pen.isCosmetic() ? 1.0 : pen.widthF() * scale;
            ink.penWidth = std::max(1, qRound(pixels * m_picture.unitsPerPixel));
        }
        const QBrush brush = state->brush();
        if (fill && brush.style() != Qt::NoBrush && brush.color().alpha() > 0) {
            ink.brush = brush.color().toRgb();
            ink.brush.setAlpha(255);
        }
        return ink;
    }

    void addOutlines(const QList<QPolygonF> &outlines, bool winding)
    {
        VectorItem item;
        item.ink = ink(true);
        // A shape with no usable brush is kept as its stroked outline, or dropped if there is no
        // pen either.
        if (!item.ink.brush.isValid()) {
            addLines(outlines);
            return;
        }
        item.windingFill = winding;
        // Outlines that shrink below two points after rounding are dropped.
        for (const QPolygonF &outline : outlines)
            if (QPolygon points = ToUnits(outline); points.size() >= 2)
                item.outlines.push_back(std::move(points));
        if (!item.outlines.isEmpty())
            m_picture.items.push_back(std::move(item));
    }

    void addLines(const QList<QPolygonF> &polylines)
    {
        VectorItem item;
        item.kind = VectorItem::Kind::Line;
        item.ink = ink(false);
        if (!item.ink.pen.isValid())
            return;
        for (const QPolygonF &polyline : polylines)
            if (QPolygon points = ToUnits(polyline); points.size() >= 2)
                item.outlines.push_back(std::move(points));
        if (!item.outlines.isEmpty())
            m_picture.items.push_back(std::move(item));
    }

    VectorPicture &m_picture;
};

void RecordingEngine::drawTextItem(const QPointF &p, const QTextItem &textItem)
{
    const QString text = textItem.text();
    const VectorInk pen = ink(false);
    if (text.isEmpty() || !pen.pen.isValid())
        return;
    const QTransform t = state->transform();
    const qreal u = m_picture.unitsPerPixel;
    // The length of the transformed x axis is the text's scale, and it holds under rotation.
    const qreal scale = std::hypot(t.m11(), t.m12());
    const QFont font = textItem.font();
    // A size in points is converted at the fixed density, so 9 pt is 12 pixels.
    const qreal pixels = font.pixelSize() > 0 ? font.pixelSize() : font.pointSizeF() * kDpi / 72.0;

    VectorItem item;
    item.kind = VectorItem::Kind::Text;
    item.ink.pen = pen.pen;
    item.text = text;
    item.at = (t.map(p) * u).toPoint();
    item.height = std::max(1, qRound(pixels * scale * u));
    item.weight = std::clamp(int(font.weight()), 100, 900);
    item.italic = font.italic();
    item.family = font.family();
    // The screen's y axis points down, so a clockwise turn on it is a
    // negative angle in the metafile's sense.
    item.angle = -qRound(qRadiansToDegrees(std::atan2(t.m12(), t.m11())) * 10);
    // Each character's advance from the same metrics the painter laid
    // the text out with; whole units that add up to the run's width.
    const QFontMetricsF metrics(font, paintDevice());
    // Each advance is the step between rounded running widths, so rounding error never builds up:
    // widths 3.4 and 6.8 give edges 3 and 7, and advances 3 and 4.
    int reached = 0;
    for (qsizetype i = 1; i <= text.size(); ++i) {
        const int edge = qRound(metrics.horizontalAdvance(text.left(i)) * scale * u);
        item.advances.push_back(edge - reached);
        reached = edge;
    }
    m_picture.items.push_back(std::move(item));
}

class RecordingDevice final : public QPaintDevice
{
public:
    RecordingDevice(QSize size, VectorPicture &picture) : m_size(size), m_engine(picture) {}
    QPaintEngine *paintEngine() const override { return &m_engine; }

protected:
    int metric(PaintDeviceMetric metric) const override
    {
        switch (metric) {
        case PdmWidth:
            return m_size.width();
        case PdmHeight:
            return m_size.height();
        case PdmWidthMM:
            // Millimetres come from pixels at the fixed density: 960 pixels give 254 mm.
            return m_size.width() * 254 / (kDpi * 10);
        case PdmHeightMM:
            return m_size.height() * 254 / (kDpi * 10);
        case PdmNumColors:
            return INT_MAX;
        case PdmDepth:
            return 32;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY:
            return kDpi;
        case PdmDevicePixelRatio:
            return 1;
        case PdmDevicePixelRatioScaled:
            return int(devicePixelRatioFScale());
        }
        return 0;
    }

private:
    QSize m_size;
    // Mutable because paintEngine is const but must hand out a writable engine.
    mutable RecordingEngine m_engine;
};

} // namespace

VectorPicture RecordVectors(QSize size, int unitsPerPixel,
                            const std::function<void(QPainter &painter, const QRectF &target)> &paint)
{
    VectorPicture picture;
    picture.size = size;
    // At least one unit per pixel, so no coordinate collapses to zero.
    picture.unitsPerPixel = std::max(1, unitsPerPixel);
    RecordingDevice device(size, picture);
    QPainter painter(&device);
    const QRectF target(QPointF(0, 0), QSizeF(size));
    painter.fillRect(target, Qt::white);
    paint(painter, target);
    // The painter is ended before the device and engine go out of scope; only the picture is
    // returned.
    painter.end();
    return picture;
}

} // namespace qm
