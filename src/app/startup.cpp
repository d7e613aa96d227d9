/*
 * Starts and runs the desktop program. It sets up the application, lets a second start hand over
 * to the running instance, then creates the help binding, dialog service and settings, shows the
 * splash with a wait cursor, and builds the data module and the forms in a fixed order inside
 * LongLivedObjects. After that it wires the forms together through signals and callbacks, shows
 * the catalogue maximised, queues recovery and the command-line file for the first event-loop
 * turn, and runs the loop. A failed start closes quietly with code 0, an exception during
 * construction exits with code 1.
 */
#include "app/startup.h"

#include "app/aboutform.h"
#include "app/application.h"
#include "app/help.h"
#include "app/singleinstance.h"
#include "app/splashform.h"
#include "analysis/compareform.h"
#include "catalogue/firstform.h"
#include "catalogue/newcountnameform.h"
#include "editor/mainform.h"
#include "interchange/ui/importform.h"
#include "store/datamodule.h"
#include "store/programfiles.h"
#include "store/settingsentry.h"
#include "views/widgetdialogservice.h"

#include <QFileInfo>
#include <QDir>
#include <QGuiApplication>
#include <QIcon>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace qm {

namespace {

void restoreAllCursors()
{
    // Override cursors stack; each restore pops one level, so this loops until none is left.
    while (QApplication::overrideCursor())
        QApplication::restoreOverrideCursor();
}

// Used as the data module's hard exit: _Exit skips destructors and atexit handlers and need not
// flush output, so all C streams are flushed first.
[[noreturn]] void endProgram(int code)
{
    std::fflush(nullptr);
    std::_Exit(code);
}

// Created once, in this order, and destroyed together at the end.
struct LongLivedObjects
{
    std::unique_ptr<DataModule> dataModule;
    std::unique_ptr<TFirstForm> catalogue;
    std::unique_ptr<TMainForm> editor;
    std::unique_ptr<TNewCountNameForm> newCountName;
    std::unique_ptr<TImportForm> importForm;
    std::unique_ptr<TCompareForm> compareForm;
    std::unique_ptr<Taboutform> about;

    // Destroyed in the reverse of creation, so the forms go before the data module they were built
    // on.
    ~LongLivedObjects()
    {
        about.reset();
        compareForm.reset();
        importForm.reset();
        newCountName.reset();
        editor.reset();
        catalogue.reset();
        dataModule.reset();
    }
};

} // namespace

int RunQuillmark(int &argc, char **argv)
{
    // argc is passed by reference because QApplication keeps referring to it for its whole life.
    TApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quillmark"));
    // No display name: the window system would append it to every title,
    // which already carries the program's name.
    QGuiApplication::setDesktopFileName(QStringLiteral("org.quillmark.Quillmark"));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/icons/quillmark.svg")));

    // A second start only wakes the first and leaves: it never touches the
    // database the first one is using.
    SingleInstanceGuard guard;
    if (!guard.tryAcquire()) {
        guard.signalRunningInstance();
        return 0;
    }

    const QString programDir = QCoreApplication::applicationDirPath();
    const QString deliveredDir = DeliveredFilesDirectory(programDir);
    // Created before the database opens so that its log and report cover the start-up itself.
    HelpBinding help(programDir, QCoreApplication::arguments());
    help.InstallHelpKey();
    WidgetDialogService dialogs;
    SettingsEntry settings;
    dialogs.setFolderMemory(&settings);

    TSplashForm splash;
    // The wait cursor stays until every cursor is restored after the catalogue appears or on an
    // early return.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    splash.showAndPaint();

    LongLivedObjects objects;
    try {
        // The data module gets the databases folder under the delivered-files folder, the cursor
        // reset and the hard exit as callbacks, and whether the program runs from an installed
        // layout.
        DataModule::Options options{QDir(deliveredDir).filePath(QStringLiteral("Databases")), {}, restoreAllCursors,
                                    endProgram, IsInstalledLayout(programDir)};
        objects.dataModule = std::make_unique<DataModule>(dialogs, settings, options);
        app.setReporter(&objects.dataModule->errors());
        // Captures help by reference; help is declared before objects and so outlives the data
        // module.
        objects.dataModule->setShutdownHook([&help] { help.CloseAllHelpWindows(); });
        // A start the data module declines ends the program with code 0 after clearing the splash
        // and cursor.
        if (!objects.dataModule->start()) {
            splash.hide();
            restoreAllCursors();
            return 0;
        }
        // Each form is built on objects created before it; the later forms take the catalogue or
        // editor as parent.
        objects.catalogue = std::make_unique<TFirstForm>(*objects.dataModule, settings);
        objects.editor = std::make_unique<TMainForm>(*objects.dataModule, objects.catalogue.get());
        objects.newCountName = std::make_unique<TNewCountNameForm>(
            objects.dataModule->database(), objects.dataModule->dialogs(), objects.editor.get());
        objects.importForm = std::make_unique<TImportForm>(objects.dataModule->database(),
                                                           objects.dataModule->dialogs(), objects.catalogue.get());
        objects.compareForm = std::make_unique<TCompareForm>(objects.dataModule->database(),
                                                             objects.dataModule->dialogs(), objects.catalogue.get());
        objects.about = std::make_unique<Taboutform>(objects.catalogue.get());
    } catch (...) {
        splash.hide();
        app.reportCurrentException();
        return 1;
    }
    splash.hide();

    TFirstForm *catalogue = objects.catalogue.get();
    // A second start's signal brings the catalogue to the front.
    QObject::connect(&guard, &SingleInstanceGuard::activationRequested, catalogue,
                     [catalogue] { BringToFront(catalogue); });
    QObject::connect(catalogue, &TFirstForm::helpTopicsRequested, &help, &HelpBinding::ShowHelpTopics);
    Taboutform *about = objects.about.get();
    QObject::connect(catalogue, &TFirstForm::aboutRequested, about, [about] { about->ShowAbout(); });
    TMainForm *editor = objects.editor.get();
    TNewCountNameForm *newCountName = objects.newCountName.get();
    editor->setAskNewCountName([newCountName] { return newCountName->AskNewCountName(); });
    QObject::connect(editor, &TMainForm::helpTopicsRequested, &help, &HelpBinding::ShowHelpTopics);
    QObject::connect(editor, &TMainForm::aboutRequested, about, [about] { about->ShowAbout(); });
    catalogue->setEditorRunner([editor] { editor->RunModal(); });
    TImportForm *importForm = objects.importForm.get();
    catalogue->setImportWizard([importForm](const QString &path) { return importForm->RunImport(path); });
    TCompareForm *compareForm = objects.compareForm.get();
    // The compare window is shown only when Compare succeeds for the two counts.
    catalogue->setComparer([compareForm](int beforeId, int afterId) {
        if (!compareForm->Compare(beforeId, afterId))
            return;
        compareForm->show();
        compareForm->raise();
        compareForm->activateWindow();
    });
    // Lets the compare window jump back into the catalogue at a given count and place.
    compareForm->setOpenAt(
        [catalogue](int countId, bool file, qint64 tag) { catalogue->OpenCountAt(countId, file, tag); });

    catalogue->showMaximized();
    restoreAllCursors();
    // Asked once the catalogue is up, so that a recovered count opens over it.
    // A file given on the command line (a file manager's "Open With") is
    // taken up after that.
    QString fileArgument;
    // The last plain argument wins. One starting with '/' counts as a file only if it names an
    // existing regular file, so a switch like /debug is not taken. Example: "-debug a.txt b.txt"
    // opens b.txt.
    for (const QString &argument : QCoreApplication::arguments().mid(1))
        if (!argument.startsWith(QLatin1Char('-')) && !argument.startsWith(QLatin1Char('/')))
            fileArgument = argument;
        else if (argument.startsWith(QLatin1Char('/')) && QFileInfo(argument).isFile())
            fileArgument = argument;
    // A zero-delay timer runs once the event loop starts, when the catalogue is already on screen.
    QTimer::singleShot(0, catalogue, [catalogue, fileArgument] {
        catalogue->OfferRecovery();
        if (!fileArgument.isEmpty())
            catalogue->OpenFile(fileArgument);
    });
    const int code = app.exec();
    // The reporter is cleared before the objects it belongs to are destroyed at return.
    app.setReporter(nullptr);
    return code;
}

} // namespace qm
