#include "interchange/ui/importform.h"

#include "interchange/importfile.h"
#include "interchange/importload.h"
#include "interchange/splitter.h"
#include "interchange/values.h"
#include "store/apperror.h"
#include "store/dialogservice.h"
#include "views/inputguards.h"
#include "views/cursorguard.h"
#include "views/linenumberededit.h"
#include "views/windowmodal.h"
#include "views/readername.h"

#include <QAbstractTableModel>
#include <QComboBox>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QHeaderView>
#include <QMouseEvent>
#include <QStringTokenizer>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTextBlock>
#include <QTextCursor>
#include <QVBoxLayout>

#include <cmath>

namespace qm {

namespace {

QFont FixedPitchFont()
{
    QFont font(QStringLiteral("Courier New"));
    font.setStyleHint(QFont::TypeWriter);
    font.setFixedPitch(true);
    if (!QFontInfo(font).fixedPitch())
        font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    return font;
}

// The colours of the two kinds of message, and of the word that there are none.
const QColor kErrorColour(Qt::red);
const QColor kWarningColour(0xb3, 0x5c, 0x00);
const QColor kCleanColour(0x1e, 0x7b, 0x34);

// Blank characters kept between the widest entry of a column of the
// validation view and the next column.
constexpr int kColumnGap = 2;
// A field longer than this (only text that is not an export has them) does
// not push every other line's columns to the right.
constexpr int kWidestColumn = 64;
// Spans of short rows' last fields over the empty columns after them.
constexpr qsizetype kMostSpans = 2000;

} // namespace

// The validated lines for the view, read from the check's display as the
// view asks for them: a large text is never made into one document, and
// only the rows in sight are laid out.
class ValidatedLinesModel final : public QAbstractTableModel
{
public:
    using QAbstractTableModel::QAbstractTableModel;

    // Rows for every line of the display; nothing when check is null. The
    // check must outlive the next reset.
    void reset(const TImportCheck *check)
    {
        beginResetModel();
        m_check = check;
        m_rows.clear();
        m_columns = 0;
        if (check) {
            const QList<DisplayLine> &display = check->display();
            for (int i = 0; i < int(display.size()); ++i) {
                int part = 0;
                for (const QStringView row : qTokenize(display[i].text, QLatin1Char('\n'))) {
                    m_rows.push_back({i, part++});
                    m_columns = std::max(m_columns, int(row.count(QLatin1Char('\t'))) + 1);
                }
            }
        }
        endResetModel();
    }

    int rowCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : int(m_rows.size()); }
    int columnCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : m_columns; }

    QVariant data(const QModelIndex &index, int role) const override
    {
        if (!m_check || !index.isValid() || index.row() >= int(m_rows.size()))
            return {};
        const Row &row = m_rows[size_t(index.row())];
        const DisplayLine &line = m_check->display()[row.display];
        const bool marked = m_check->lineStatus(line.line) != Severity::None;
        switch (role) {
        case Qt::DisplayRole:
            return field(line.text, row.part, index.column());
        case Qt::ForegroundRole:
            return marked ? QVariant(QBrush(kErrorColour)) : QVariant();
        case Qt::FontRole:
            if (marked) {
                QFont bold = FixedPitchFont();
                bold.setBold(true);
                return bold;
            }
            return {};
        default:
            return {};
        }
    }

    // The widest entry of each column, in characters, a long one counted
    // as kWidestColumn. The last field of a short row (a line that could not
    // be split, say) does not count: it may run on over the empty columns
    // after it, which overflow() lists.
    QList<int> columnWidths() const
    {
        QList<int> widths(m_columns, 0);
        forEachField([&](int, int column, bool runsOn, QStringView f) {
            if (!runsOn)
                widths[column] = std::max(widths[column], int(std::min<qsizetype>(f.size(), kWidestColumn)));
        });
        return widths;
    }

    // The rows whose last field is wider than its column and may run on,
    // with that field's column; at most limit of them.
    QList<std::pair<int, int>> overflow(const QList<int> &widths, qsizetype limit) const
    {
        QList<std::pair<int, int>> rows;
        forEachField([&](int row, int column, bool runsOn, QStringView f) {
            if (runsOn && f.size() > widths[column] && rows.size() < limit)
                rows.append({row, column});
        });
        return rows;
    }

private:
    struct Row
    {
        int display = 0; // the line of the check's display
        int part = 0;    // its row, where one line is shown on several
    };

    // visit(row, column, runsOn, field) for every field of every row;
    // runsOn for the last field of a row shorter than the widest.
    template <typename Visit> void forEachField(Visit &&visit) const
    {
        if (!m_check)
            return;
        int rowNumber = 0;
        for (const DisplayLine &line : m_check->display())
            for (const QStringView row : qTokenize(line.text, QLatin1Char('\n'))) {
                const int fields = int(row.count(QLatin1Char('\t'))) + 1;
                int column = 0;
                for (const QStringView f : qTokenize(row, QLatin1Char('\t'))) {
                    if (column < m_columns)
                        visit(rowNumber, column, column + 1 == fields && fields < m_columns, f);
                    ++column;
                }
                ++rowNumber;
            }
    }

    static QString field(const QString &text, int part, int column)
    {
        int p = 0;
        for (const QStringView row : qTokenize(text, QLatin1Char('\n'))) {
            if (p++ != part)
                continue;
            int c = 0;
            for (const QStringView f : qTokenize(row, QLatin1Char('\t')))
                if (c++ == column)
                    return f.toString();
            return {};
        }
        return {};
    }

    const TImportCheck *m_check = nullptr;
    std::vector<Row> m_rows;
    int m_columns = 0;
};

TImportForm::TImportForm(Database &db, DialogService &dialogs, QWidget *parent)
    : QDialog(parent), m_db(db), m_dialogs(dialogs)
{
    MakeWindowModal(*this);
    setObjectName(QStringLiteral("TImportForm"));
    setWindowTitle(QStringLiteral("Import Count"));
    setModal(true);
    setWindowFlag(Qt::WindowMaximizeButtonHint, true);
    m_pages = new QTabWidget(this);
    m_pages->setObjectName(QStringLiteral("PageControl"));
    m_pages->addTab(BuildImportPage(), QStringLiteral("Import File"));
    m_pages->addTab(BuildValidatePage(), QStringLiteral("Validate Results"));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_pages);

    connect(m_importNext, &QPushButton::clicked, this, &TImportForm::Validate);
    connect(m_validateNext, &QPushButton::clicked, this, &TImportForm::Load);
    connect(m_back, &QPushButton::clicked, this, &TImportForm::Back);
    connect(m_importCancel, &QPushButton::clicked, this, &TImportForm::reject);
    connect(m_validateCancel, &QPushButton::clicked, this, &TImportForm::reject);
    resize(900, 600);
}

QPlainTextEdit *TImportForm::TextBox(QPlainTextEdit *box, const QString &name, bool readOnly)
{
    box->setObjectName(name);
    box->setReadOnly(readOnly);
    box->setFont(FixedPitchFont());
    box->setLineWrapMode(QPlainTextEdit::NoWrap);
    // Tab reaches the buttons; the reader takes commas between fields,
    // never tabs.
    box->setTabChangesFocus(true);
    GuardTextPaste(box);
    box->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    return box;
}

QPushButton *TImportForm::Button(QWidget *page, const QString &name, const QString &caption)
{
    auto *button = new QPushButton(caption, page);
    button->setObjectName(name);
    button->setAutoDefault(false);
    return button;
}

QWidget *TImportForm::BuildImportPage()
{
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("ImportFilePage"));
    m_importEdit = new TLineNumberedEdit;
    TextBox(m_importEdit, QStringLiteral("ImportRichEdit"), false);
    NameForReaders(m_importEdit, QStringLiteral("File To Import"));
    m_importEdit->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_importEdit->setParent(page);
    m_importNext = Button(page, QStringLiteral("ImportNextButton"), QStringLiteral("Next >"));
    m_importCancel = Button(page, QStringLiteral("ImportCancelButton"), QStringLiteral("Cancel"));
    // Every pair of delimiters the export offers; found from the first
    // record unless the user says otherwise.
    const auto choice = [page](const QString &name, const QString &caption, const QStringList &items,
                               QLabel *&label) {
        auto *box = new QComboBox(page);
        box->setObjectName(name);
        box->addItems(items);
        label = new QLabel(caption, page);
        label->setBuddy(box);
        return box;
    };
    m_fieldDelimiter = choice(QStringLiteral("ImportFieldDelimiter"), QStringLiteral("Field Delimiter:"),
                              {QStringLiteral("As Exported"), QStringLiteral(","), QStringLiteral("Tab"),
                               QStringLiteral("#"), QStringLiteral("@")},
                              m_fieldCaption);
    m_textDelimiter = choice(QStringLiteral("ImportTextDelimiter"), QStringLiteral("Text Delimiter:"),
                             {QStringLiteral("As Exported"), QStringLiteral("\""), QStringLiteral("'"),
                              QStringLiteral("none")},
                             m_textCaption);
    // Tab takes the controls left to right, as LayoutPages places them.
    QWidget::setTabOrder(m_importEdit, m_fieldDelimiter);
    QWidget::setTabOrder(m_fieldDelimiter, m_textDelimiter);
    QWidget::setTabOrder(m_textDelimiter, m_importCancel);
    QWidget::setTabOrder(m_importCancel, m_importNext);
    return page;
}

QWidget *TImportForm::BuildValidatePage()
{
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("ValidatePage"));
    m_validatedLines = new ValidatedLinesModel(this);
    m_validate = new QTableView(page);
    m_validate->setObjectName(QStringLiteral("RichEditValidate"));
    m_validate->setModel(m_validatedLines);
    m_validate->setFont(FixedPitchFont());
    m_validate->setShowGrid(false);
    m_validate->setWordWrap(false);
    m_validate->setTabKeyNavigation(false);
    m_validate->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_validate->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_validate->horizontalHeader()->hide();
    m_validate->verticalHeader()->hide();
    // One row height for all: the view then lays out only what is in sight.
    m_validate->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_validate->verticalHeader()->setDefaultSectionSize(QFontMetrics(FixedPitchFont()).height() + 2);
    m_validate->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_validate->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    NameForReaders(m_validate, QStringLiteral("Validated Lines"));
    m_errors = TextBox(new QPlainTextEdit, QStringLiteral("ErrorRichEdit"), true);
    NameForReaders(m_errors, QStringLiteral("Messages"));
    m_errors->setToolTip(QStringLiteral("Double-click a message to go to its line"));
    m_errors->viewport()->installEventFilter(this);
    m_errors->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_errors->setParent(page);
    m_validateNext = Button(page, QStringLiteral("ValidateNextButton"), QStringLiteral("Next >"));
    m_back = Button(page, QStringLiteral("BackButton"), QStringLiteral("< Back"));
    m_validateCancel = Button(page, QStringLiteral("ValidateCancelButton"), QStringLiteral("Cancel"));
    QWidget::setTabOrder(m_errors, m_validateCancel);
    QWidget::setTabOrder(m_validateCancel, m_back);
    QWidget::setTabOrder(m_back, m_validateNext);
    return page;
}

void TImportForm::ShowPage(Page page)
{
    m_pages->setTabVisible(ImportFilePage, page == ImportFilePage);
    m_pages->setTabVisible(ValidatePage, page == ValidatePage);
    m_pages->setCurrentIndex(page);
    QPushButton *next = page == ImportFilePage ? m_importNext : m_validateNext;
    next->setDefault(true);
    (page == ImportFilePage ? m_validateNext : m_importNext)->setDefault(false);
}

std::optional<int> TImportForm::RunImport(const QString &given)
{
    m_loaded.reset();
    m_check.RunFirstPass({});
    ShowPage(ImportFilePage);
    // Each file is read as its own first record shows, until told otherwise.
    m_fieldDelimiter->setCurrentIndex(0);
    m_textDelimiter->setCurrentIndex(0);
    QString path = given;
    if (path.isEmpty()) {
        FileDialogRequest request;
        request.title = QStringLiteral("Select a Count File to Import");
        // Where counts were last exported or imported.
        request.purpose = QStringLiteral("interchange");
        request.filters = {QStringLiteral("Text files (*.txt *.csv)"), QStringLiteral("All files (*)")};
        path = m_dialogs.openFile(request);
    }
    if (path.isEmpty() || !ReadFile(path))
        return std::nullopt;
    m_validatedLines->reset(nullptr);
    m_errors->clear();
    setWindowState(windowState() | Qt::WindowMaximized);
    if (exec() != QDialog::Accepted)
        return std::nullopt;
    return m_loaded;
}

bool TImportForm::ReadFile(const QString &path)
{
    const ImportFileRead read = ReadImportFile(path);
    if (read.status != ImportFileRead::Read) {
        m_dialogs.error(read.error);
        return false;
    }
    m_importEdit->setPlainText(DecodeInterchangeText(read.bytes));
    return true;
}

QStringList TImportForm::ImportLines() const
{
    const QStringList lines = ImportTextLines(m_importEdit->toPlainText());
    Delimiters delimiters = DetectDelimiters(lines).value_or(Delimiters{});
    static const QChar fields[] = {u',', u',', u'\t', u'#', u'@'};
    static const QChar texts[] = {u'"', u'"', u'\'', u' '};
    if (const int i = m_fieldDelimiter->currentIndex(); i > 0)
        delimiters.field = fields[i];
    if (const int i = m_textDelimiter->currentIndex(); i > 0)
        delimiters.text = texts[i];
    return ToReaderDelimiters(lines, delimiters);
}

void TImportForm::Validate()
{
    ShowPage(ValidatePage);
    m_validateNext->setEnabled(false);
    m_errors->clear();
    m_validatedLines->reset(nullptr);
    {
        WaitCursor busy;
        m_check.RunFirstPass(ImportLines());
        if (m_check.runStatus() != Severity::Error)
            m_check.RunCrossChecks();
        ShowResults();
    }
    m_validateNext->setEnabled(m_check.runStatus() != Severity::Error);
}

void TImportForm::ShowResults()
{
    m_validatedLines->reset(&m_check);
    SetColumnWidths();
    ShowMessages();
}

void TImportForm::SetColumnWidths()
{
    // Each field starts in a column as wide as the widest entry in it, so
    // neighbouring fields never run together.
    const qreal blank = QFontMetricsF(FixedPitchFont()).horizontalAdvance(QLatin1Char('M'));
    const QList<int> widths = m_validatedLines->columnWidths();
    for (int c = 0; c < int(widths.size()); ++c)
        m_validate->setColumnWidth(c, int(std::ceil((widths[c] + kColumnGap) * blank)));
    // A short row's long last field spans the empty columns after it. Few
    // rows have one; beyond the limit the field is cut short in its column.
    m_validate->clearSpans();
    const int columns = int(widths.size());
    for (const auto &[row, column] : m_validatedLines->overflow(widths, kMostSpans))
        m_validate->setSpan(row, column, 1, columns - column);
}

void TImportForm::ShowMessages()
{
    if (m_check.messages().isEmpty()) {
        m_errors->setPlainText(QStringLiteral("No problems found."));
        QTextCharFormat clean;
        clean.setForeground(kCleanColour);
        QTextCursor all(m_errors->document());
        all.select(QTextCursor::Document);
        all.mergeCharFormat(clean);
        return;
    }
    m_errors->setUpdatesEnabled(false);
    m_errors->setPlainText(m_check.messages().join(QLatin1Char('\n')));
    // Errors in bold red, warnings in amber; each names its kind as well.
    QTextCharFormat error;
    error.setForeground(kErrorColour);
    error.setFontWeight(QFont::Bold);
    QTextCharFormat warning;
    warning.setForeground(kWarningColour);
    QTextCursor cursor(m_errors->document());
    cursor.beginEditBlock();
    QTextBlock block = m_errors->document()->firstBlock();
    for (const ImportMessage &entry : m_check.messageEntries()) {
        if (!block.isValid())
            break;
        cursor.setPosition(block.position());
        cursor.setPosition(block.position() + block.length() - 1, QTextCursor::KeepAnchor);
        cursor.mergeCharFormat(entry.severity == Severity::Warning ? warning : error);
        block = block.next();
    }
    cursor.endEditBlock();
    m_errors->setUpdatesEnabled(true);
}

bool TImportForm::GoToMessage(int index)
{
    const std::vector<ImportMessage> &entries = m_check.messageEntries();
    if (index < 0 || index >= int(entries.size()) || entries[size_t(index)].line < 1)
        return false;
    const int line = entries[size_t(index)].line;
    Back();
    m_importEdit->setFocus();
    return m_importEdit->GoToLine(line);
}

bool TImportForm::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_errors->viewport() && event->type() == QEvent::MouseButtonDblClick) {
        const auto *click = static_cast<QMouseEvent *>(event);
        const QTextCursor at = m_errors->cursorForPosition(click->position().toPoint());
        if (GoToMessage(at.blockNumber()))
            return true;
    }
    return QDialog::eventFilter(watched, event);
}

void TImportForm::Back()
{
    ShowPage(ImportFilePage);
}

void TImportForm::Load()
{
    if (m_check.runStatus() == Severity::Error)
        return;
    // Numbers run out or another writer holds the database past the
    // timeout: the working tables are as before, and the user is told.
    try {
        WaitCursor busy;
        m_loaded = LoadImport(m_db, m_check);
    } catch (const StoreError &e) {
        m_dialogs.error(QStringLiteral("The count could not be loaded.\n") + e.message());
        return;
    }
    accept();
}

void TImportForm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    LayoutPages();
}

void TImportForm::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    LayoutPages();
}

void TImportForm::LayoutPages()
{
    // Everything in proportion to the page area.
    const QWidget *area = m_pages->currentWidget();
    const int h = area->height();
    const int w = area->width();
    const int bw = m_importNext->sizeHint().width();
    const int bh = m_importNext->sizeHint().height();
    const int top = int(0.9 * h);
    const int nextLeft = int(0.95 * w) - bw;
    const int cancelLeft = nextLeft - 2 * bw - 40;
    m_importEdit->setGeometry(0, 0, w, int(0.8 * h));
    m_importNext->setGeometry(nextLeft, top, bw, bh);
    m_importCancel->setGeometry(cancelLeft, top, bw, bh);
    // The delimiter choices on the buttons' line, from the left.
    int x = 0;
    for (const auto &[label, box] : {std::pair{m_fieldCaption, m_fieldDelimiter}, std::pair{m_textCaption, m_textDelimiter}}) {
        const QSize l = label->sizeHint();
        const QSize b = box->sizeHint();
        label->setGeometry(x, top + (bh - l.height()) / 2, l.width(), l.height());
        box->setGeometry(x + l.width() + 5, top + (bh - b.height()) / 2, b.width(), b.height());
        x += l.width() + 5 + b.width() + 20;
    }
    m_validate->setGeometry(0, 0, w, int(0.6 * h));
    m_errors->setGeometry(0, int(0.6 * h) + 5, w, int(0.2 * h));
    m_validateNext->setGeometry(nextLeft, top, bw, bh);
    m_back->setGeometry(nextLeft - bw - 20, top, bw, bh);
    m_validateCancel->setGeometry(cancelLeft, top, bw, bh);
}

} // namespace qm
