/*
 * Draws line numbers in a margin to the left of a plain text box and tints the line that holds the
 * cursor. The gutter widget holds no state of its own: it forwards its paint events to the edit,
 * which keeps room for it with a left viewport margin and places it over its contents rectangle. A
 * change in block count recomputes the margin's width; scroll and repaint requests from the edit
 * either shift or repaint the matching strip of the gutter; a resize places it again.
 */
#include "views/linenumberededit.h"

#include <QPaintEvent>
#include <QPainter>
#include <QTextBlock>

#include <algorithm>

namespace qm {

// The margin itself: it only paints, through the text box that knows the
// blocks on screen.
class LineNumberGutter : public QWidget
{
public:
    explicit LineNumberGutter(TLineNumberedEdit *edit) : QWidget(edit), m_edit(edit)
    {
        setObjectName(QStringLiteral("LineNumbers"));
    }
    // Only the width matters here: the height comes from PlaceGutter, which sets the geometry
    // directly.
    QSize sizeHint() const override { return {m_edit->gutterWidth(), 0}; }

protected:
    void paintEvent(QPaintEvent *event) override { m_edit->PaintGutter(event); }

private:
    TLineNumberedEdit *m_edit;
};

namespace {
constexpr int kGutterPad = 4; // each side of the numbers
} // namespace

TLineNumberedEdit::TLineNumberedEdit(QWidget *parent) : QPlainTextEdit(parent), m_gutter(new LineNumberGutter(this))
{
    connect(this, &QPlainTextEdit::blockCountChanged, this, &TLineNumberedEdit::UpdateGutterWidth);
    connect(this, &QPlainTextEdit::updateRequest, this, &TLineNumberedEdit::UpdateGutter);
    connect(this, &QPlainTextEdit::cursorPositionChanged, this, &TLineNumberedEdit::MarkCursorLine);
    UpdateGutterWidth();
}

void TLineNumberedEdit::MarkCursorLine()
{
    // The line with the cursor stands out, so a line gone to is seen at once.
    QTextEdit::ExtraSelection line;
    // Clearing the selection on the copied cursor keeps the tint on the whole line even while text
    // is selected.
    line.format.setBackground(palette().color(QPalette::Highlight).lighter(190));
    line.format.setProperty(QTextFormat::FullWidthSelection, true);
    line.cursor = textCursor();
    line.cursor.clearSelection();
    setExtraSelections({line});
}

int TLineNumberedEdit::gutterWidth() const
{
    const int digits = int(QString::number(std::max(1, blockCount())).size());
    return 2 * kGutterPad + fontMetrics().horizontalAdvance(QLatin1Char('9')) * std::max(digits, 3);
}

bool TLineNumberedEdit::GoToLine(int line)
{
    const QTextBlock block = document()->findBlockByNumber(line - 1);
    if (line < 1 || !block.isValid())
        return false;
    QTextCursor cursor(block);
    setTextCursor(cursor);
    centerCursor();
    return true;
}

void TLineNumberedEdit::UpdateGutterWidth()
{
    setViewportMargins(gutterWidth(), 0, 0, 0);
    PlaceGutter();
}

void TLineNumberedEdit::PlaceGutter()
{
    const QRect area = contentsRect();
    m_gutter->setGeometry(QRect(area.left(), area.top(), gutterWidth(), area.height()));
}

void TLineNumberedEdit::UpdateGutter(const QRect &rect, int dy)
{
    // A nonzero dy means the text scrolled, so the gutter's pixels move by the same amount instead
    // of all being repainted; otherwise only the requested strip is redrawn.
    if (dy)
        m_gutter->scroll(0, dy);
    else
        m_gutter->update(0, rect.y(), m_gutter->width(), rect.height());
}

void TLineNumberedEdit::resizeEvent(QResizeEvent *event)
{
    QPlainTextEdit::resizeEvent(event);
    PlaceGutter();
}

void TLineNumberedEdit::PaintGutter(QPaintEvent *event)
{
    QPainter painter(m_gutter);
    painter.fillRect(event->rect(), palette().color(QPalette::AlternateBase));
    painter.setPen(palette().color(QPalette::PlaceholderText));
    painter.setFont(font());
    // Only the blocks on screen: a text of thirty thousand lines paints as
    // fast as one of thirty.
    QTextBlock block = firstVisibleBlock();
    // Block geometry is in document coordinates; adding the content offset turns it into the
    // viewport's, which the gutter shares vertically.
    int top = qRound(blockBoundingGeometry(block).translated(contentOffset()).top());
    const int lineHeight = fontMetrics().height();
    while (block.isValid() && top <= event->rect().bottom()) {
        const int bottom = top + qRound(blockBoundingRect(block).height());
        // Hidden blocks get no number, and blocks that end above the dirty area are skipped though
        // still stepped over.
        if (block.isVisible() && bottom >= event->rect().top())
            painter.drawText(0, top, m_gutter->width() - kGutterPad, lineHeight, Qt::AlignRight,
                             QString::number(block.blockNumber() + 1));
        block = block.next();
        // Each block starts where the last ended, so positions add up without asking for every
        // block's geometry.
        top = bottom;
    }
}

} // namespace qm
