/*
 * Builds the about dialog: the picture sits in a sunken frame panel, one OK button is centred
 * below it, and a rich-text label with version and licence facts fills the margin under the
 * button. All geometry is derived from the current picture by layOutControls, which runs at
 * construction, on setPicture, on every show and in ShowAbout, so the box always fits the picture
 * it shows. The overridden done turns every way of closing into acceptance.
 */
#include "app/aboutform.h"

#include "app/splashform.h"

#include <QFrame>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>

namespace qm {

namespace {
constexpr int ButtonWidth = 75;
constexpr int ButtonHeight = 25;
constexpr int ButtonGap = 5;
// Total horizontal margin; with PanelLeft at 20 it leaves 20 pixels on each side of the panel.
constexpr int SideMargins = 40;
// Space kept below the button; the facts label is placed inside it.
constexpr int BottomMargin = 50;
} // namespace

// Children are parented to the dialog or its panel, so Qt deletes them with the dialog.
Taboutform::Taboutform(QWidget *parent)
    : QDialog(parent)
    , m_source(TSplashForm::SplashPicture())
    , m_panel(new QFrame(this))
    , m_picture(new QLabel(m_panel))
    , m_ok(new QPushButton(QStringLiteral("OK"), this))
    , m_facts(new QLabel(this))
{
    // Blocks the catalogue it belongs to, not the help window.
    setWindowModality(Qt::WindowModal);
    setObjectName(QStringLiteral("aboutform"));
    setWindowTitle(QStringLiteral("About Quillmark"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    setModal(true);

    // Two bevel lines, so the picture sits doubly lowered.
    m_panel->setObjectName(QStringLiteral("AboutPanel"));
    m_panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    m_panel->setLineWidth(2);
    m_picture->setObjectName(QStringLiteral("AboutPicture"));

    m_ok->setObjectName(QStringLiteral("OKButton"));
    m_ok->setDefault(true);
    m_ok->setAutoDefault(true);
    m_ok->resize(ButtonWidth, ButtonHeight);
    // accept ends in the overridden done, like every other way of closing.
    connect(m_ok, &QPushButton::clicked, this, &QDialog::accept);

    m_facts->setObjectName(QStringLiteral("AboutFacts"));
    m_facts->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_facts->setTextFormat(Qt::RichText);
    // %1 takes the build's version macro and %2 the Qt version found at run time.
    m_facts->setText(QStringLiteral("Version %1 &middot; Qt %2 &middot; &copy; 2026 The Quillmark developers<br>"
                                    "Proprietary licence, all rights reserved &middot; <a href=\"qt\">About Qt</a>")
                         .arg(QStringLiteral(QM_VERSION), QString::fromLatin1(qVersion())));
    // The link target is not examined: activating any link in the label opens the About Qt box.
    connect(m_facts, &QLabel::linkActivated, this, [this] { QMessageBox::aboutQt(this); });

    layOutControls();
}

void Taboutform::setPicture(const QPixmap &picture)
{
    m_source = picture;
    layOutControls();
}

// Example with a 400x300 picture: panel at (20,20) sized 401x301, box width 441, button top
// 20+301+5=326, button left 441/2-75/2=220-37=183, fixed height 326+25+50=401.
void Taboutform::layOutControls()
{
    m_picture->setPixmap(m_source);
    const QSize picture = m_source.size();
    m_picture->setGeometry(0, 0, picture.width(), picture.height());

    m_panel->setGeometry(PanelLeft, PanelTop, picture.width() + 1, picture.height() + 1);
    const int boxWidth = m_panel->width() + SideMargins;
    const int buttonTop = m_panel->y() + m_panel->height() + ButtonGap;
    const int buttonLeft = boxWidth / 2 - m_ok->width() / 2;
    m_ok->move(buttonLeft, buttonTop);
    setFixedSize(boxWidth, buttonTop + m_ok->height() + BottomMargin);
    // The facts share the margin below the button, leaving its layout be.
    const int factsTop = buttonTop + m_ok->height() + ButtonGap;
    m_facts->setGeometry(0, factsTop, boxWidth, height() - factsTop);
}

QRect Taboutform::panelGeometry() const
{
    return m_panel->geometry();
}

QRect Taboutform::buttonGeometry() const
{
    return m_ok->geometry();
}

void Taboutform::showEvent(QShowEvent *event)
{
    // Layout is redone before showing so a picture set while hidden is sized correctly.
    layOutControls();
    m_ok->setFocus();
    QDialog::showEvent(event);
}

int Taboutform::ShowAbout()
{
    layOutControls();
    // exec runs a nested event loop; because done always reports Accepted, that is what returns.
    return exec();
}

void Taboutform::done(int)
{
    // The box only informs: however it is closed, the answer is "OK".
    QDialog::done(QDialog::Accepted);
}

} // namespace qm
