// The chart as Windows metafiles: the shapes, lines and texts it draws as
// the formats' own records, so an office program scales and edits them.

#include "analysis/chartpictures.h"
#include "analysis/vectorpicture.h"

#include <QDir>
#include <QFile>
#include <QTemporaryFile>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <optional>
#include <vector>

#include <uemf.h>
#include <uwmf.h>

namespace qm {

namespace {

// Dots per inch of the screen the chart is drawn for; the EMF frame, the EMF text scale and the
// WMF placeable header all convert pixels with it.
constexpr int kDpi = 96;
// The pixels per metre that match kDpi, written into each bitmap header so that readers size an
// image at the same resolution as the vectors around it.
constexpr int kPixelsPerMetre = 3780;
// Coordinates are kept at a quarter pixel, so curves stay round when the
// picture is enlarged. The Windows format's are 16-bit, which bounds the
// picture's side in units.
constexpr int kUnitsPerPixel = 4;
// The largest signed 16-bit value. Fits checks the longest side, times the units per pixel,
// against it, and MakeDib checks each image side against it.
constexpr int kMaxUnits = 32767;
// A cap of 256 MiB on the padded pixel data of one image, checked before any conversion so that an
// oversized image fails instead of being allocated.
constexpr qint64 kMaxBitmapBytes = 256LL * 1024 * 1024;
// A face name holds 31 characters and its end.
constexpr int kFaceLength = 32;
// At most this many characters of the drawing's title go into the EMF description.
constexpr int kMaxDescription = 200;

// Lets unique_ptr give the buffers that the metafile library hands back to std::free.
struct FreeDeleter
{
    void operator()(void *p) const { std::free(p); }
};
// CPtr owns one such buffer and frees it on every return path, including the early failures below.
template <typename T>
using CPtr = std::unique_ptr<T, FreeDeleter>;

// An image as a bottom-up 24-bit device-independent bitmap with its header.
struct Dib
{
    // The 24-bit rows, bottom row first, each padded to four bytes.
    CPtr<char> pixels;
    // The size of pixels as RGBA_to_DIB reported it, which is also the image size written into the
    // header.
    uint32_t byteCount = 0;
    // The header built from the converted image's size, with no colour table.
    CPtr<U_BITMAPINFO> info;
};

// Fills dib from image and returns false for a null image, a side above kMaxUnits, padded data
// above kMaxBitmapBytes, or a library failure; a caller that gets false writes no image record.
bool MakeDib(const QImage &image, Dib &dib)
{
    // Each row holds 3 bytes a pixel, rounded up to a multiple of four: for width 10, 30 bytes
    // become (30 + 3) / 4 * 4 = 32. The 64-bit type keeps the product with the height from
    // overflowing.
    const qint64 rowBytes = (qint64(image.width()) * 3 + 3) / 4 * 4;
    if (image.isNull() || image.width() > kMaxUnits || image.height() > kMaxUnits
        || rowBytes * image.height() > kMaxBitmapBytes)
        return false;
    // Converting first means RGBA_to_DIB always reads bytes in red, green, blue, alpha order,
    // whatever the source format.
    const QImage rgba = image.convertToFormat(QImage::Format_RGBA8888);
    char *px = nullptr;
    uint32_t cbPx = 0;
    PU_RGBQUAD colours = nullptr;
    int colourCount = 0;
    // Asks for 24-bit colour with no colour table, and inverts the row order so that Qt's top-down
    // rows become the bottom-up rows of a DIB.
    if (RGBA_to_DIB(&px, &cbPx, &colours, &colourCount, reinterpret_cast<const char *>(rgba.constBits()),
                    rgba.width(), rgba.height(), int(rgba.bytesPerLine()), U_BCBM_COLOR24, U_CT_NO,
                    U_ROW_ORDER_INVERT)
        != 0) {
        // px may have been set before the failure; std::free on a null pointer does nothing.
        std::free(px);
        return false;
    }
    // From here the pixels are freed with dib, even if building the header fails.
    dib.pixels.reset(px);
    dib.byteCount = cbPx;
    // One plane, 24 bits, uncompressed RGB, the byte count, the resolution on both axes, and zero
    // for the colours used and the important colours.
    const U_BITMAPINFOHEADER header = bitmapinfoheader_set(rgba.width(), rgba.height(), 1, U_BCBM_COLOR24, U_BI_RGB,
                                                           cbPx, kPixelsPerMetre, kPixelsPerMetre, 0, 0);
    dib.info.reset(bitmapinfo_set(header, nullptr));
    // False when bitmapinfo_set gave no header; the pixels are then freed along with dib.
    return bool(dib.info);
}

// The library writes its metafiles to a named file; it is read back so
// the caller decides where the bytes go.
class ScratchFile
{
public:
    // Creates a uniquely named file, keeps its name, and closes it so that the C library can open
    // it by that name. error must not be null.
    bool open(QString *error)
    {
        m_file.setFileTemplate(QDir::tempPath() + QStringLiteral("/quillmark-chart-XXXXXX"));
        if (!m_file.open()) {
            *error = QStringLiteral("A temporary file could not be created: %1").arg(m_file.errorString());
            return false;
        }
        // Encoded to the local 8-bit form that the C library's file calls expect.
        m_name = QFile::encodeName(m_file.fileName());
        // Closing does not delete the file; it stays on disk until m_file is destroyed.
        m_file.close();
        return true;
    }
    // Valid while this object lives, which covers the whole library session in both exporters.
    const char *name() const { return m_name.constData(); }
    // Reopens the file by name once the library has finished writing it. On failure it returns an
    // empty array and sets error.
    QByteArray read(QString *error)
    {
        QFile in(m_file.fileName());
        if (!in.open(QIODevice::ReadOnly)) {
            *error = QStringLiteral("The metafile could not be read back: %1").arg(in.errorString());
            return {};
        }
        return in.readAll();
    }

private:
    // Owns the file on disk, which is removed when the ScratchFile goes out of scope, after read
    // has taken the bytes.
    QTemporaryFile m_file;
    // Kept as a member so that the pointer name() returns stays valid.
    QByteArray m_name;
};

// step is "start" or "records", naming which phase of an exporter failed.
QString LibraryFailure(const char *step)
{
    return QStringLiteral("The metafile could not be made (%1).").arg(QLatin1String(step));
}

QString TooLarge()
{
    return QStringLiteral("The chart is too large to be saved as a metafile.");
}

// Alpha is dropped, because a COLORREF holds only red, green and blue.
U_COLORREF ColourRef(const QColor &colour)
{
    return colorref3_set(uint8_t(colour.red()), uint8_t(colour.green()), uint8_t(colour.blue()));
}

// The font fields that a text item can vary; two items with equal keys share one selected font, so
// useFont writes no new font records between them.
struct FontKey
{
    int height = 0;
    int weight = 0;
    bool italic = false;
    QString family;
    int angle = 0;
    // The defaulted comparison checks all five members, family included.
    bool operator==(const FontKey &) const = default;
};

FontKey KeyOf(const VectorItem &item)
{
    return {item.height, item.weight, item.italic, item.family, item.angle};
}

// Where a text run lies, roughly, in pixels: readers use it only to
// decide what to redraw.
QRect TextBounds(const VectorItem &item, int units)
{
    // The run's width in units is the sum of its per-character advances.
    int width = 0;
    for (int advance : item.advances)
        width += advance;
    // The box starts one text height above the baseline and is 5/4 of the height tall, so
    // descenders fit; the width is at least 1. For a run at (100, 200), height 40 and advances
    // summing to 120, this gives x 100, y 160, width 120 and height 50.
    const QRect run(item.at.x(), item.at.y() - item.height, std::max(1, width), item.height * 5 / 4);
    QTransform turn;
    // item.angle is in tenths of a degree counterclockwise, the LOGFONT convention that selectFont
    // passes on. With y pointing down, Qt's rotate turns clockwise, hence the minus sign. The turn
    // is about the text origin.
    turn.translate(item.at.x(), item.at.y()).rotate(-item.angle / 10.0).translate(-item.at.x(), -item.at.y());
    const QRect box = turn.mapRect(run);
    // Integer division brings the units back to pixels: with 4 units per pixel, 160 becomes 40.
    return QRect(box.topLeft() / units, box.bottomRight() / units);
}

QRect OutlineBounds(const QList<QPolygon> &outlines, int units)
{
    // Uniting with an empty QRect yields the other rectangle, so the box starts from the first
    // outline.
    QRect box;
    for (const QPolygon &outline : outlines)
        box |= outline.boundingRect();
    return QRect(box.topLeft() / units, box.bottomRight() / units);
}

// What the two formats share: the pen, brush, fill rule, font and text
// colour in use are objects made once and replaced only when the next
// item needs others.
class MetafileSink
{
public:
    // units is the number of coordinate units per pixel in the items; here it only converts bounds
    // to pixels.
    explicit MetafileSink(int units) : m_units(units) {}
    virtual ~MetafileSink() = default;

    // Stops at the first item that fails; the exporters then discard the whole metafile.
    bool play(const VectorPicture &picture)
    {
        for (const VectorItem &item : picture.items)
            if (!playItem(item))
                return false;
        return true;
    }

protected:
    // Each select function writes the records that make a new object or state current; an invalid
    // colour means none.
    virtual bool selectPen(const QColor &colour, int width) = 0;
    virtual bool selectBrush(const QColor &colour) = 0;
    virtual bool selectFillMode(bool winding) = 0;
    virtual bool selectFont(const VectorItem &item) = 0;
    virtual bool selectTextColour(const QColor &colour) = 0;
    // bounds are in pixels, for formats whose records carry a bounding rectangle.
    virtual bool shape(const QList<QPolygon> &outlines, const QRect &bounds) = 0;
    virtual bool polyline(const QPolygon &line, const QRect &bounds) = 0;
    virtual bool text(const VectorItem &item) = 0;
    virtual bool image(const VectorItem &item) = 0;

    const int m_units;

private:
    // Shapes set the pen, brush and fill rule before drawing, lines need only the pen, text needs
    // the font and text colour, and images need nothing. The && chain stops at the first failure,
    // so no drawing record follows a failed selection.
    bool playItem(const VectorItem &item)
    {
        switch (item.kind) {
        case VectorItem::Kind::Shape:
            return usePen(item.ink) && useBrush(item.ink.brush) && useFillMode(item.windingFill)
                   && shape(item.outlines, OutlineBounds(item.outlines, m_units));
        case VectorItem::Kind::Line:
            if (!usePen(item.ink))
                return false;
            for (const QPolygon &line : item.outlines)
                if (!polyline(line, OutlineBounds({line}, m_units)))
                    return false;
            return true;
        case VectorItem::Kind::Text:
            // The text colour is taken from the ink's pen colour.
            return useFont(item) && useTextColour(item.ink.pen) && text(item);
        case VectorItem::Kind::Image:
            return image(item);
        }
        // Reached only for a kind the switch does not list, which then fails the picture.
        return false;
    }

    bool usePen(const VectorInk &ink)
    {
        // Every "no pen" gets width 0, so invisible pens of different widths compare equal and
        // cause no reselection.
        const std::pair<QColor, int> pen{ink.pen, ink.pen.isValid() ? ink.penWidth : 0};
        // The cache starts empty, so the first item always selects its pen; the later use
        // functions work the same way.
        if (m_pen == pen)
            return true;
        m_pen = pen;
        return selectPen(pen.first, pen.second);
    }
    bool useBrush(const QColor &colour)
    {
        if (m_brush == colour)
            return true;
        m_brush = colour;
        return selectBrush(colour);
    }
    bool useFillMode(bool winding)
    {
        if (m_winding == winding)
            return true;
        m_winding = winding;
        return selectFillMode(winding);
    }
    bool useFont(const VectorItem &item)
    {
        const FontKey key = KeyOf(item);
        if (m_font == key)
            return true;
        m_font = key;
        return selectFont(item);
    }
    bool useTextColour(const QColor &colour)
    {
        if (m_textColour == colour)
            return true;
        m_textColour = colour;
        return selectTextColour(colour);
    }

    // Each cache is empty until its first selection; after that it holds what is current in the
    // metafile.
    std::optional<std::pair<QColor, int>> m_pen;
    std::optional<QColor> m_brush;
    std::optional<bool> m_winding;
    std::optional<FontKey> m_font;
    std::optional<QColor> m_textColour;
};

// A UTF-16 face name of exactly 32 code units. At most 31 are copied, so at least one trailing
// zero always ends it. For example, "Sans" gives 4 code units followed by 28 zeros.
std::vector<uint16_t> FaceName(const QString &family)
{
    std::vector<uint16_t> face(kFaceLength, 0);
    const QString name = family.left(kFaceLength - 1);
    std::copy(name.utf16(), name.utf16() + name.size(), face.begin());
    return face;
}

// Writes EMF records. The handle table supplies object indices, and m_pen, m_brush and m_font hold
// the objects this sink created, with 0 for a stock object or none.
class EmfSink final : public MetafileSink
{
public:
    EmfSink(EMFTRACK *track, EMFHANDLES *handles, int units)
        : MetafileSink(units), m_track(track), m_handles(handles)
    {
    }

    bool append(char *record)
    {
        // A null record means a builder failed. The record is passed on with U_REC_FREE, so it is
        // not freed here.
        return record && emf_append(reinterpret_cast<PU_ENHMETARECORD>(record), m_track, U_REC_FREE) == 0;
    }

    // The objects still selected at the end are given back.
    bool release()
    {
        // Deletes the pen, brush and font still current; it must run before the EOF record.
        return replace(m_pen, 0) && replace(m_brush, 0) && replace(m_font, 0);
    }

protected:
    bool selectPen(const QColor &colour, int width) override
    {
        if (!colour.isValid())
            return append(U_EMRSELECTOBJECT_set(U_NULL_PEN)) && replace(m_pen, 0);
        uint32_t handle = 0;
        // The pen width travels as the x of a point. The new pen is selected before the old one is
        // deleted, so the object being deleted is never current.
        return append(createpen_set(&handle, m_handles,
                                    logpen_set(U_PS_SOLID, point32_set(width, 0), ColourRef(colour))))
               && append(selectobject_set(handle, m_handles)) && replace(m_pen, handle);
    }
    bool selectBrush(const QColor &colour) override
    {
        if (!colour.isValid())
            return append(U_EMRSELECTOBJECT_set(U_NULL_BRUSH)) && replace(m_brush, 0);
        uint32_t handle = 0;
        return append(createbrushindirect_set(&handle, m_handles, logbrush_set(U_BS_SOLID, ColourRef(colour), 0)))
               && append(selectobject_set(handle, m_handles)) && replace(m_brush, handle);
    }
    bool selectFillMode(bool winding) override
    {
        // Winding maps to the nonzero rule and anything else to even-odd, which decides whether
        // the holes of a multi-outline shape are filled.
        return append(U_EMRSETPOLYFILLMODE_set(winding ? U_WINDING : U_ALTERNATE));
    }
    bool selectFont(const VectorItem &item) override
    {
        std::vector<uint16_t> face = FaceName(item.family);
        // The negative height asks for the character height rather than the cell height.
        // Escapement and orientation both get the angle, so each glyph turns with the line.
        const U_LOGFONT font = logfont_set(-item.height, 0, item.angle, item.angle, item.weight, item.italic, 0, 0,
                                           U_DEFAULT_CHARSET, U_OUT_DEFAULT_PRECIS, U_CLIP_DEFAULT_PRECIS,
                                           U_DEFAULT_QUALITY, U_DEFAULT_PITCH | U_FF_DONTCARE, face.data());
        uint32_t handle = 0;
        return append(extcreatefontindirectw_set(&handle, m_handles, reinterpret_cast<const char *>(&font), nullptr))
               && append(selectobject_set(handle, m_handles)) && replace(m_font, handle);
    }
    bool selectTextColour(const QColor &colour) override { return append(U_EMRSETTEXTCOLOR_set(ColourRef(colour))); }

    bool shape(const QList<QPolygon> &outlines, const QRect &bounds) override
    {
        std::vector<U_POINTL> points;
        std::vector<uint32_t> counts;
        for (const QPolygon &outline : outlines) {
            counts.push_back(uint32_t(outline.size()));
            for (const QPoint &p : outline)
                points.push_back(point32_set(p.x(), p.y()));
        }
        // A single outline becomes a POLYGON record; several become one POLYPOLYGON record, so
        // holes follow the fill rule instead of being painted over.
        if (counts.size() == 1)
            return append(U_EMRPOLYGON_set(Rect(bounds), counts[0], points.data()));
        return append(U_EMRPOLYPOLYGON_set(Rect(bounds), uint32_t(counts.size()), counts.data(),
                                           uint32_t(points.size()), points.data()));
    }
    bool polyline(const QPolygon &line, const QRect &bounds) override
    {
        std::vector<U_POINTL> points;
        for (const QPoint &p : line)
            points.push_back(point32_set(p.x(), p.y()));
        return append(U_EMRPOLYLINE_set(Rect(bounds), uint32_t(points.size()), points.data()));
    }
    bool text(const VectorItem &item) override
    {
        // Counts UTF-16 code units, so a character outside the Basic Multilingual Plane takes two
        // slots, each with its own advance.
        std::vector<uint16_t> chars(item.text.utf16(), item.text.utf16() + item.text.size());
        std::vector<uint32_t> advances(item.advances.begin(), item.advances.end());
        // Hundredths of a millimetre in a unit, for readers that scale text
        // by the page.
        const float scale = 2540.0f / float(kDpi * m_units);
        CPtr<char> run(emrtext_set(point32_set(item.at.x(), item.at.y()), U_NUM_STR(chars.size()), 2, chars.data(),
                                   U_ETO_NONE, rectl_set(point32_set(0, 0), point32_set(-1, -1)), advances.data()));
        // With 4 units per pixel the scale is 2540 / 384, about 6.61 hundredths of a millimetre
        // per unit.
        return run
               && append(U_EMREXTTEXTOUTW_set(Rect(TextBounds(item, m_units)), U_GM_COMPATIBLE, scale, scale,
                                              reinterpret_cast<PU_EMRTEXT>(run.get())));
    }
    // The target is given in units and the source is the whole image; only the bounds are
    // converted to pixels.
    bool image(const VectorItem &item) override
    {
        Dib dib;
        if (!MakeDib(item.image, dib))
            return false;
        const QRect &t = item.target;
        const int w = item.image.width();
        const int h = item.image.height();
        return append(U_EMRSTRETCHDIBITS_set(Rect(QRect(t.topLeft() / m_units, t.bottomRight() / m_units)),
                                             point32_set(t.x(), t.y()), point32_set(t.width(), t.height()),
                                             point32_set(0, 0), point32_set(w, h), U_DIB_RGB_COLORS, U_SRCCOPY,
                                             dib.info.get(), dib.byteCount, dib.pixels.get()));
    }

private:
    static U_RECTL Rect(const QRect &r)
    {
        // QRect's right and bottom edges are inclusive and are copied as they are.
        return rectl_set(point32_set(r.left(), r.top()), point32_set(r.right(), r.bottom()));
    }
    bool replace(uint32_t &slot, uint32_t now)
    {
        // A slot of 0 has nothing to delete. The new handle is stored even when the delete fails,
        // and the failure is returned.
        const bool ok = slot == 0 || append(deleteobject_set(&slot, m_handles));
        slot = now;
        return ok;
    }

    EMFTRACK *m_track;
    EMFHANDLES *m_handles;
    uint32_t m_pen = 0;
    uint32_t m_brush = 0;
    uint32_t m_font = 0;
};

// The same job for 16-bit WMF. Coordinates and counts are cast to 16 bits, so the exporter's
// choice of units per pixel and Fits must keep them in range.
class WmfSink final : public MetafileSink
{
public:
    WmfSink(WMFTRACK *track, WMFHANDLES *handles, int units)
        : MetafileSink(units), m_track(track), m_handles(handles)
    {
    }

    bool append(char *record)
    {
        return record && wmf_append(reinterpret_cast<U_METARECORD *>(record), m_track, U_REC_FREE) == 0;
    }

    bool release()
    {
        // As in EmfSink, the objects still current are deleted before the EOF record.
        return replace(m_pen, 0) && replace(m_brush, 0) && replace(m_font, 0);
    }

protected:
    // The format has no stock objects: "none" is a pen or brush of its own.
    bool selectPen(const QColor &colour, int width) override
    {
        // A null pen still needs a width and a colour; 1 and black have no visible effect.
        const U_PEN pen = colour.isValid() ? U_PEN_set(U_PS_SOLID, uint16_t(width), ColourRef(colour))
                                           : U_PEN_set(U_PS_NULL, 1, colorref3_set(0, 0, 0));
        uint32_t handle = 0;
        return append(wcreatepenindirect_set(&handle, m_handles, pen))
               && append(wselectobject_set(handle, m_handles)) && replace(m_pen, handle);
    }
    bool selectBrush(const QColor &colour) override
    {
        const U_WLOGBRUSH brush = colour.isValid() ? U_WLOGBRUSH_set(U_BS_SOLID, ColourRef(colour), 0)
                                                   : U_WLOGBRUSH_set(U_BS_NULL, colorref3_set(0, 0, 0), 0);
        uint32_t handle = 0;
        return append(wcreatebrushindirect_set(&handle, m_handles, brush))
               && append(wselectobject_set(handle, m_handles)) && replace(m_brush, handle);
    }
    bool selectFillMode(bool winding) override
    {
        return append(U_WMRSETPOLYFILLMODE_set(winding ? U_WINDING : U_ALTERNATE));
    }
    bool selectFont(const VectorItem &item) override
    {
        // The face name is Latin-1, cut to 31 bytes like the EMF name.
        QByteArray face = item.family.left(kFaceLength - 1).toLatin1();
        CPtr<U_FONT> font(U_FONT_set(int16_t(-item.height), 0, int16_t(item.angle), int16_t(item.angle),
                                     int16_t(item.weight), item.italic, 0, 0, U_ANSI_CHARSET, U_OUT_DEFAULT_PRECIS,
                                     U_CLIP_DEFAULT_PRECIS, U_DEFAULT_QUALITY, U_DEFAULT_PITCH | U_FF_DONTCARE,
                                     face.data()));
        uint32_t handle = 0;
        // font is null when U_FONT_set failed, and the chain stops there.
        return font && append(wcreatefontindirect_set(&handle, m_handles, font.get()))
               && append(wselectobject_set(handle, m_handles)) && replace(m_font, handle);
    }
    bool selectTextColour(const QColor &colour) override { return append(U_WMRSETTEXTCOLOR_set(ColourRef(colour))); }

    // WMF polygon records carry no bounds, so the rectangle is unused.
    bool shape(const QList<QPolygon> &outlines, const QRect &) override
    {
        std::vector<U_POINT16> points;
        std::vector<uint16_t> counts;
        for (const QPolygon &outline : outlines) {
            // Point counts and the outline count are 16-bit in the record, so an outline with more
            // than 65535 points, or more outlines than that, fails the picture.
            if (outline.size() > UINT16_MAX || counts.size() >= UINT16_MAX)
                return false;
            counts.push_back(uint16_t(outline.size()));
            for (const QPoint &p : outline)
                points.push_back(point16_set(int16_t(p.x()), int16_t(p.y())));
        }
        if (counts.size() == 1)
            return append(U_WMRPOLYGON_set(counts[0], points.data()));
        return append(U_WMRPOLYPOLYGON_set(uint16_t(counts.size()), counts.data(), points.data()));
    }
    bool polyline(const QPolygon &line, const QRect &) override
    {
        if (line.size() > UINT16_MAX)
            return false;
        std::vector<U_POINT16> points;
        for (const QPoint &p : line)
            points.push_back(point16_set(int16_t(p.x()), int16_t(p.y())));
        return append(U_WMRPOLYLINE_set(uint16_t(points.size()), points.data()));
    }
    // The format's text is 8-bit: characters outside Latin-1 become "?".
    bool text(const VectorItem &item) override
    {
        const QByteArray chars = item.text.toLatin1();
        // The record's length field is a signed 16-bit value.
        if (chars.size() > INT16_MAX)
            return false;
        std::vector<int16_t> advances(item.advances.begin(), item.advances.end());
        // An empty rectangle and 0 options mean no clipping or opaque box.
        const U_RECT16 none = U_RECT16_set(point16_set(0, 0), point16_set(0, 0));
        return append(U_WMREXTTEXTOUT_set(point16_set(int16_t(item.at.x()), int16_t(item.at.y())),
                                          int16_t(chars.size()), 0, chars.constData(), advances.data(), none));
    }
    bool image(const VectorItem &item) override
    {
        Dib dib;
        if (!MakeDib(item.image, dib))
            return false;
        const QRect &t = item.target;
        return append(U_WMRSTRETCHDIB_set(point16_set(int16_t(t.x()), int16_t(t.y())),
                                          point16_set(int16_t(t.width()), int16_t(t.height())), point16_set(0, 0),
                                          point16_set(int16_t(item.image.width()), int16_t(item.image.height())),
                                          U_DIB_RGB_COLORS, U_SRCCOPY, dib.info.get(), dib.byteCount,
                                          dib.pixels.get()));
    }

private:
    bool replace(uint32_t &slot, uint32_t now)
    {
        // Deletes the previous object, if any, after the new one has been selected, as in EmfSink.
        const bool ok = slot == 0 || append(wdeleteobject_set(&slot, m_handles));
        slot = now;
        return ok;
    }

    WMFTRACK *m_track;
    WMFHANDLES *m_handles;
    uint32_t m_pen = 0;
    uint32_t m_brush = 0;
    uint32_t m_font = 0;
};

bool Fits(QSize size, int units)
{
    // For example, at 4 units per pixel a side of 2000 pixels gives 8000, which fits, while 9000
    // gives 36000, which does not.
    return size.width() >= 1 && size.height() >= 1 && qint64(std::max(size.width(), size.height())) * units <= kMaxUnits;
}

} // namespace

// Checks the size, opens the scratch file, records the drawing at four units per pixel and plays
// it through EmfSink between the header and the EOF record, then reads the file back. On any
// failure it returns empty and sets error.
QByteArray EnhancedMetafileBytes(const ChartDrawing &drawing, QString *error)
{
    // A zero or negative size becomes 1 by 1.
    const QSize size = drawing.size.expandedTo(QSize(1, 1));
    if (!Fits(size, 1)) {
        *error = TooLarge();
        return {};
    }
    ScratchFile scratch;
    if (!scratch.open(error))
        return {};
    const VectorPicture picture = RecordVectors(size, kUnitsPerPixel, drawing.paint);
    EMFTRACK *track = nullptr;
    EMFHANDLES *handles = nullptr;
    // The library opens the named file for writing; nothing is written if it cannot.
    if (emf_start(scratch.name(), 1 << 20, 1 << 20, &track) != 0) {
        *error = LibraryFailure("start");
        return {};
    }
    // Every pen, brush and font the sink creates takes its index from this table.
    emf_htable_create(128, 128, &handles);
    const int w = size.width();
    const int h = size.height();
    // A reference device of 1920 by 1080 pixels at 96 dots an inch; the
    // frame is in hundredths of a millimetre on it.
    const U_SIZEL device = sizel_set(1920, 1080);
    // The reference device in hundredths of a millimetre: 1920 * 254 / 960 = 508 and 1080 * 254 /
    // 960 = 285, with integer division.
    const U_SIZEL millimetres = sizel_set(1920 * 254 / (kDpi * 10), 1080 * 254 / (kDpi * 10));
    // The bounds in pixels, inclusive, so 0 to w - 1.
    const U_RECTL bounds = rectl_set(point32_set(0, 0), point32_set(w - 1, h - 1));
    // For a width of 480 pixels the frame is 480 * 2540 / 96 = 12700 hundredths of a millimetre,
    // which is 127 mm.
    const U_RECTL frame = rectl_set(point32_set(0, 0), point32_set(w * 2540 / kDpi, h * 2540 / kDpi));
    // The EMF description holds the application's name and the title, each ended by a NUL,
    // followed by one more NUL.
    std::u16string description = u"Quillmark";
    description.push_back(u'\0');
    // NULs inside the title become spaces, so the title cannot end the description early.
    description += drawing.title.left(kMaxDescription).replace(QChar(0), QLatin1Char(' ')).toStdU16String();
    description.push_back(u'\0');
    description.push_back(u'\0');

    EmfSink sink(track, handles, kUnitsPerPixel);
    // A window of w·4 by h·4 units mapped onto a viewport of w by h pixels makes four units one
    // pixel. The transparent background leaves no boxes behind text, and baseline alignment
    // matches the items' text origins.
    bool ok = sink.append(U_EMRHEADER_set(bounds, frame, nullptr, U_CBSTR(description.size()),
                                          reinterpret_cast<uint16_t *>(description.data()), device, millimetres, 0))
              && sink.append(U_EMRSETMAPMODE_set(U_MM_ANISOTROPIC))
              && sink.append(U_EMRSETWINDOWEXTEX_set(sizel_set(w * kUnitsPerPixel, h * kUnitsPerPixel)))
              && sink.append(U_EMRSETVIEWPORTEXTEX_set(sizel_set(w, h)))
              && sink.append(U_EMRSETBKMODE_set(U_TRANSPARENT))
              && sink.append(U_EMRSETTEXTALIGN_set(U_TA_BASELINE | U_TA_LEFT)) && sink.play(picture)
              && sink.release() && sink.append(U_EMREOF_set(0, nullptr, track));
    // The library finishes the file only if every record went in; the tracker and the handle table
    // are freed either way.
    ok = ok && emf_finish(track, handles) == 0;
    emf_free(&track);
    emf_htable_free(&handles);
    if (!ok) {
        *error = LibraryFailure("records");
        return {};
    }
    // The bytes are read before scratch goes out of scope and removes the file.
    return scratch.read(error);
}

QByteArray WindowsMetafileBytes(const ChartDrawing &drawing, QString *error)
{
    const QSize size = drawing.size.expandedTo(QSize(1, 1));
    // Uses as many units per pixel as 16 bits allow, at most 4: a longest side of 5000 gives 6,
    // clamped to 4; 10000 gives 3; 40000 gives 0, clamped to 1, which Fits then rejects.
    const int units = std::clamp(kMaxUnits / std::max(size.width(), size.height()), 1, kUnitsPerPixel);
    if (!Fits(size, units)) {
        *error = TooLarge();
        return {};
    }
    ScratchFile scratch;
    if (!scratch.open(error))
        return {};
    const VectorPicture picture = RecordVectors(size, units, drawing.paint);
    WMFTRACK *track = nullptr;
    WMFHANDLES *handles = nullptr;
    if (wmf_start(scratch.name(), 1 << 20, 1 << 20, &track) != 0) {
        *error = LibraryFailure("start");
        return {};
    }
    wmf_htable_create(128, 128, &handles);
    // The placeable header gives the size in inches and the units in one.
    CPtr<U_PAIRF> inches(U_PAIRF_set(float(size.width()) / kDpi, float(size.height()) / kDpi));
    // The units per inch are kDpi times units, for example 384 at 4 units per pixel.
    char *header = U_WMRHEADER_set(inches.get(), unsigned(kDpi * units));
    WmfSink sink(track, handles, units);
    // The placeable header goes in through its own append call, ahead of every other record.
    bool ok = header && wmf_header_append(reinterpret_cast<U_METARECORD *>(header), track, U_REC_FREE) == 0;
    ok = ok && sink.append(U_WMRSETMAPMODE_set(U_MM_ANISOTROPIC))
         && sink.append(U_WMRSETWINDOWORG_set(point16_set(0, 0)))
         && sink.append(U_WMRSETWINDOWEXT_set(
             point16_set(int16_t(size.width() * units), int16_t(size.height() * units))))
         && sink.append(U_WMRSETBKMODE_set(U_TRANSPARENT))
         && sink.append(U_WMRSETTEXTALIGN_set(U_TA_BASELINE | U_TA_LEFT)) && sink.play(picture) && sink.release()
         && sink.append(U_WMREOF_set());
    // As in the EMF exporter, the file is finished only on success, and the tracker and handles
    // are freed either way.
    ok = ok && wmf_finish(track) == 0;
    wmf_free(&track);
    wmf_htable_free(&handles);
    if (!ok) {
        *error = LibraryFailure("records");
        return {};
    }
    return scratch.read(error);
}

} // namespace qm
