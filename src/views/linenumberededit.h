#pragma once

#include <QPlainTextEdit>

namespace qm {

// A plain text box with the number of each line in a margin on its left,
// so that messages naming a line number can be matched with the text.
class TLineNumberedEdit : public QPlainTextEdit
{
    Q_OBJECT

public:
    explicit TLineNumberedEdit(QWidget *parent = nullptr);

    // The margin's width: as many digits as the last line number has.
    int gutterWidth() const;
    QWidget *gutter() const { return m_gutter; }
    // Puts the cursor at the start of the line (numbered from 1) and
    // scrolls it into view; false when the text has no such line.
    bool GoToLine(int line);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    friend class LineNumberGutter;
    void PaintGutter(QPaintEvent *event);
    void UpdateGutterWidth();
    void PlaceGutter();
    void MarkCursorLine();
    void UpdateGutter(const QRect &rect, int dy);

    QWidget *m_gutter = nullptr;
};

} // namespace qm
