/*
 * Implements a scripted DialogService: each call appends a Prompt describing what was asked, then
 * takes its answer from the matching queue filled by the queue* methods. Each kind of answer has
 * its own first-in, first-out queue, so a test must queue answers of one kind in the order the
 * code under test asks for them. When a queue is empty, the call returns a cancel-like value and
 * stores a note in m_unexpected. A later miss overwrites that note.
 */
#include "scripteddialogs.h"

namespace qm::test {

namespace {

// Gives the kind text recorded in each Prompt and shown by texts().
QString kindName(MessageKind kind)
{
    switch (kind) {
    case MessageKind::Warning:
        return QStringLiteral("warning");
    case MessageKind::Error:
        return QStringLiteral("error");
    case MessageKind::Information:
        return QStringLiteral("information");
    case MessageKind::Confirmation:
        return QStringLiteral("confirmation");
    }
    return {};
}

} // namespace

MessageAnswer ScriptedDialogs::message(MessageKind kind, const QString &text, MessageButtons buttons)
{
    m_prompts.append({kindName(kind), text, buttons, DirectoryMode::ExistingOnly, {}});
    // A box with only "OK" has nothing to decide and takes no queued answer.
    if (buttons == MessageButtons::Ok)
        return MessageAnswer::Ok;
    // A box with a choice consumes one queued answer. If none is left, it records the text and
    // answers Cancel.
    if (!m_answers.isEmpty())
        return m_answers.dequeue();
    m_unexpected = QStringLiteral("no answer queued for: ") + text;
    return MessageAnswer::Cancel;
}

QString ScriptedDialogs::chooseDirectory(const QString &caption, const QString &start, DirectoryMode mode)
{
    FileDialogRequest titled;
    titled.title = caption;
    // The start folder is kept as the prompt text and the caption as the file request's title.
    m_prompts.append({QStringLiteral("directory"), start, MessageButtons::Ok, mode, titled});
    if (m_directories.isEmpty()) {
        m_unexpected = QStringLiteral("no folder queued for the chooser");
        return {};
    }
    return m_directories.dequeue();
}

QString ScriptedDialogs::nextFile(const char *kind, const FileDialogRequest &request)
{
    Prompt prompt{QString::fromLatin1(kind), request.title, MessageButtons::Ok, DirectoryMode::ExistingOnly, request};
    prompt.file.chosen = nullptr; // the caller's, gone after the call
    m_prompts.append(prompt);
    if (m_files.isEmpty()) {
        m_unexpected = QStringLiteral("no file queued for the %1 dialog").arg(QString::fromLatin1(kind));
        return {};
    }
    // Choices are consumed only when a file is returned. A dialog cancelled with a queued empty
    // path leaves the next choice for a later dialog.
    const QString file = m_files.dequeue();
    // The further choice: as queued, or left as the dialog proposed it.
    if (request.chosen && !file.isEmpty())
        *request.chosen = m_choices.isEmpty() ? request.choiceCurrent : m_choices.dequeue();
    return file;
}

QString ScriptedDialogs::askOpenFile(const FileDialogRequest &request)
{
    return nextFile("open", request);
}

QString ScriptedDialogs::askSaveFile(const FileDialogRequest &request)
{
    return nextFile("save", request);
}

bool ScriptedDialogs::nextPrintAnswer(const char *kind, QPrinter &printer)
{
    m_prompts.append({QString::fromLatin1(kind), {}, MessageButtons::Ok, DirectoryMode::ExistingOnly, {}});
    if (m_printAnswers.isEmpty()) {
        m_unexpected = QStringLiteral("no answer queued for the %1 dialog").arg(QString::fromLatin1(kind));
        return false;
    }
    const PrintAnswer answer = m_printAnswers.dequeue();
    // The callback acts on the caller's printer before the result is returned, even when the
    // queued answer rejects the dialog.
    if (answer.choose)
        answer.choose(printer);
    return answer.accepted;
}

bool ScriptedDialogs::printDialog(QPrinter &printer)
{
    return nextPrintAnswer("print", printer);
}

bool ScriptedDialogs::pageSetupDialog(QPrinter &printer)
{
    return nextPrintAnswer("pagesetup", printer);
}

QString ScriptedDialogs::askText(const QString &caption, const QString &label, const QString &initial, bool secret)
{
    Q_UNUSED(initial);
    FileDialogRequest titled;
    titled.title = caption;
    // The recorded text joins caption and label, for example "Password / Key (hidden)" when secret
    // is set; the initial value is not recorded.
    m_prompts.append({QStringLiteral("text"), caption + QStringLiteral(" / ") + label
                                                  + (secret ? QStringLiteral(" (hidden)") : QString()),
                      MessageButtons::OkCancel, DirectoryMode::ExistingOnly, titled});
    if (m_texts.isEmpty()) {
        m_unexpected = QStringLiteral("no text queued for: ") + label;
        return {};
    }
    return m_texts.dequeue();
}

QStringList ScriptedDialogs::texts() const
{
    QStringList out;
    // Each line reads "kind: text", such as "confirmation: Save changes?".
    for (const auto &p : m_prompts)
        out << p.kind + QStringLiteral(": ") + p.text;
    return out;
}

} // namespace qm::test
