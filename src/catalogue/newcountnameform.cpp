/*
 * Asks for a new count's description in a fixed-size modal dialog and closes with OK only once the
 * description is non-blank and not used by any saved count. The constructor places the label, edit
 * box and buttons by hand. showEvent centres the dialog on the primary screen and empties the box
 * each time it opens. AskNewCountName runs it with exec and returns the text exactly as typed, or
 * nothing on Cancel. accept is overridden so OK is checked first; each refusal goes through the
 * dialog service and leaves the dialog open with focus back in the box.
 */
#include "catalogue/newcountnameform.h"

#include "store/database.h"
#include "store/dialogservice.h"
#include "views/inputguards.h"
#include "views/windowmodal.h"

#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>

namespace qm {

namespace {

const QString kNameMissing = QStringLiteral("Please enter a description for the new count");
const QString kNameTaken =
    QStringLiteral("A count with this description already exists\nPlease enter a Description and try again ");

} // namespace

TNewCountNameForm::TNewCountNameForm(Database &db, DialogService &dialogs, QWidget *parent)
    : QDialog(parent), m_db(db), m_dialogs(dialogs)
{
    MakeWindowModal(*this);
    setObjectName(QStringLiteral("TNewCountNameForm"));
    setWindowTitle(QStringLiteral("Enter New Count Name"));
    setModal(true);
    setFixedSize(392, 75);
    m_name = new QLineEdit(this);
    m_name->setObjectName(QStringLiteral("NameEdit"));
    m_name->setMaxLength(60);
    KeepSingleLine(m_name);
    // The box is named, so the user (and a screen reader) knows what it asks for.
    auto *label = new QLabel(QStringLiteral("&Description:"), this);
    label->setObjectName(QStringLiteral("NameLabel"));
    label->setBuddy(m_name);
    const int labelWidth = label->sizeHint().width();
    label->setGeometry(12, 10, labelWidth, m_name->sizeHint().height());
    // The box starts 6 px after the label and stretches to 12 px from the right edge: a label 80
    // px wide puts it at x = 98 with width 392 - 12 - 98 = 282.
    m_name->setGeometry(12 + labelWidth + 6, 10, 392 - 12 - (12 + labelWidth + 6), m_name->sizeHint().height());
    m_ok = new QPushButton(QStringLiteral("OK"), this);
    m_ok->setObjectName(QStringLiteral("OKButton"));
    m_cancel = new QPushButton(QStringLiteral("Cancel"), this);
    m_cancel->setObjectName(QStringLiteral("CancelButton"));
    // Both buttons sit 8 px above the bottom of the 75 px window, with Cancel 12 px from the right
    // and OK 8 px to its left.
    const int top = 75 - 8 - m_ok->sizeHint().height();
    m_cancel->setGeometry(392 - 12 - 80, top, 80, m_ok->sizeHint().height());
    m_ok->setGeometry(m_cancel->x() - 8 - 80, top, 80, m_ok->sizeHint().height());
    connect(m_ok, &QPushButton::clicked, this, &TNewCountNameForm::accept);
    connect(m_cancel, &QPushButton::clicked, this, &TNewCountNameForm::reject);
}

void TNewCountNameForm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    // The box is emptied on every show, so a reused form never offers the previous name.
    m_name->clear();
    m_name->setFocus();
    m_ok->setDefault(true);
}

std::optional<QString> TNewCountNameForm::AskNewCountName()
{
    if (exec() != QDialog::Accepted)
        return std::nullopt;
    return m_name->text();
}

bool TNewCountNameForm::NameTaken(const QString &name)
{
    // Any saved row with an equal description, counted with COUNT(*), marks the name as taken.
    return m_db.scalar(QStringLiteral("SELECT COUNT(*) FROM CCounts WHERE Description = ?"), {name}).toInt() > 0;
}

void TNewCountNameForm::Refuse(const QString &message)
{
    m_dialogs.message(MessageKind::Error, message, MessageButtons::Ok);
    m_name->setFocus();
}

void TNewCountNameForm::accept()
{
    const QString name = m_name->text();
    // A blank or whitespace-only entry is refused, but a name that passes is kept untrimmed.
    if (name.trimmed().isEmpty()) {
        Refuse(kNameMissing);
        return;
    }
    // Exactly as typed: the saved description must match blanks and all.
    if (NameTaken(name)) {
        Refuse(kNameTaken);
        return;
    }
    // Only this call ends the dialog as Accepted, so AskNewCountName returns a name only after
    // both checks pass.
    QDialog::accept();
}

} // namespace qm
