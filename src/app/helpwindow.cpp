/*
 * Defines the help viewer window: a row of Back, Forward and Contents tool buttons above a text
 * browser that shows the help pages. The buttons drive the browser's history, and the browser's
 * history-availability signals switch them on and off, so both start disabled. Each page change
 * updates the window title from the page's own title. A local browser subclass changes how
 * Shift+Tab leaves the page, and the window deletes itself when closed.
 */
#include "app/helpwindow.h"

#include <QHBoxLayout>
#include <QScreen>
#include <QStyle>
#include <QTextBrowser>
#include <QTextCursor>
#include <QToolButton>
#include <QVBoxLayout>

namespace qm {

namespace {

// Shift+Tab from a page's first link finds that same link again, and the
// focus never leaves the page; from there it goes back to the buttons, as
// Tab goes on after the last link.
class HelpBrowser : public QTextBrowser
{
public:
    using QTextBrowser::QTextBrowser;

protected:
    // The base class moves between links; it is trusted when it fails, moves forward, gives focus
    // away or moves the cursor. Only a backward step that left the cursor where it was (the first
    // link) is taken over: the selection is cleared and QWidget's version passes focus to the
    // previous widget, skipping the link cycling.
    bool focusNextPrevChild(bool next) override
    {
        const QTextCursor before = textCursor();
        if (!QTextBrowser::focusNextPrevChild(next))
            return false;
        if (next || !hasFocus() || textCursor() != before)
            return true;
        QTextCursor none = textCursor();
        none.clearSelection();
        setTextCursor(none);
        return QWidget::focusNextPrevChild(false);
    }
};

// The name becomes the object name, the text doubles as tooltip, and the icon comes from the
// parent's style; auto-raise keeps the button flat until hovered.
QToolButton *makeButton(QWidget *parent, const QString &text, QStyle::StandardPixmap icon, const char *name)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setText(text);
    button->setToolTip(text);
    button->setIcon(parent->style()->standardIcon(icon));
    button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    button->setAutoRaise(true);
    return button;
}
} // namespace

THelpWindow::THelpWindow(const QUrl &home, QWidget *parent)
    : QWidget(parent, Qt::Window)
    , m_home(home)
    , m_browser(new HelpBrowser(this))
    , m_back(makeButton(this, tr("Back"), QStyle::SP_ArrowBack, "HelpBackButton"))
    , m_forward(makeButton(this, tr("Forward"), QStyle::SP_ArrowForward, "HelpForwardButton"))
    , m_homeButton(makeButton(this, tr("Contents"), QStyle::SP_DirHomeIcon, "HelpHomeButton"))
{
    setObjectName(QStringLiteral("HelpWindow"));
    // Deletion on close is what makes HelpBinding's QPointer to this window become null.
    setAttribute(Qt::WA_DeleteOnClose);
    // Never larger than the screen, whatever the scale factor.
    resize(screen() ? QSize(780, 580).boundedTo(screen()->availableGeometry().size()) : QSize(780, 580));

    m_browser->setObjectName(QStringLiteral("HelpBrowser"));
    m_browser->setAccessibleName(tr("Help Page"));
    // External links open through the desktop; links inside the help resource are followed in the
    // browser.
    m_browser->setOpenExternalLinks(true);
    m_browser->document()->setDocumentMargin(12);
    // Stay disabled until the browser reports history in either direction.
    m_back->setEnabled(false);
    m_forward->setEnabled(false);

    auto *buttons = new QHBoxLayout;
    buttons->setContentsMargins(4, 4, 4, 0);
    buttons->addWidget(m_back);
    buttons->addWidget(m_forward);
    buttons->addWidget(m_homeButton);
    buttons->addStretch();
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    layout->addLayout(buttons);
    layout->addWidget(m_browser);

    connect(m_back, &QToolButton::clicked, m_browser, &QTextBrowser::backward);
    connect(m_forward, &QToolButton::clicked, m_browser, &QTextBrowser::forward);
    connect(m_homeButton, &QToolButton::clicked, this, &THelpWindow::goHome);
    connect(m_browser, &QTextBrowser::backwardAvailable, m_back, &QToolButton::setEnabled);
    connect(m_browser, &QTextBrowser::forwardAvailable, m_forward, &QToolButton::setEnabled);
    connect(m_browser, &QTextBrowser::sourceChanged, this, &THelpWindow::updateTitle);

    // Sets the title once before any page loads, when the page title is still empty.
    updateTitle();
}

void THelpWindow::showPage(const QUrl &page)
{
    m_browser->setSource(page);
}

void THelpWindow::goHome()
{
    showPage(m_home);
}

QString THelpWindow::documentTitle() const
{
    return m_browser->documentTitle();
}

void THelpWindow::updateTitle()
{
    const QString page = m_browser->documentTitle();
    const QString help = tr("Quillmark Help");
    // The page title is appended after the help title, but an empty one or one equal to the help
    // title gives the help title alone, avoiding a doubled name.
    setWindowTitle(page.isEmpty() || page == help ? help : tr("%1 - %2").arg(help, page));
}

} // namespace qm
