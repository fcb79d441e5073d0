/*
 * Builds the design document, the session and the six windows, then connects them, so that the
 * windows need not know each other. Construction runs in three stages: application-wide settings,
 * the document with its first design, and last the windows and their connections. Requests to
 * open, save, order, compose or resize go from a window's signal to the session, which changes the
 * shared document; requests to switch windows only show or hide forms. Two paths lead out: a quit
 * request from the launcher, and keepWorkBeforeEnd when the end comes from outside.
 */
#include "app/app_windows.h"

#include "app/app_session.h"
#include "app/app_texts.h"
#include "windows/launcher/launcher_texts.h"
#include "windows/common/qt_platform.h"
#include "app/desktop_integration.h"
#include "windows/editor/editor_window.h"
#include "windows/launcher/launcher_window.h"
#include "editing/seal_document.h"
#include "windows/engraving/machine_window.h"
#include "windows/launcher/name_entry_window.h"
#include "windows/engraving/nc_panel.h"
#include "windows/launcher/picture_import_window.h"
#include "windows/launcher/seal_material_window.h"

#include <QApplication>
#include <QFont>

namespace koruvan {

// The order matters: the platform, translations and font must be in place before loadFirstDesign,
// which may already show messages or ask about recovery. The document comes before the session and
// the editor, which take a reference to it, and wire() comes last because it dereferences all six
// forms.
AppWindows::AppWindows()
{
    // Message boxes, dialogs and the desktop's browser (a test's double still wins).
    useQtPlatform();
    // The name only: a display name would be appended to every window caption by the platform
    // ("印材の選択 — Koruvan").
    QApplication::setApplicationName(QString::fromUtf8(launcher_texts::kApplicationName));
    // The program ends only through the launcher.
    QApplication::setQuitOnLastWindowClosed(false);
    QGuiApplication::setDesktopFileName(QString::fromLatin1(kDesktopId));
    QApplication::setWindowIcon(applicationIcon());
    installJapaneseQtTranslations();
    // Its own UI font whatever the locale: the system's choice for kanji may fall on one of
    // the brush fonts installed for the lettering.
    QFont font(QString::fromLatin1(app_texts::kUiFontFamily));
    // Keeps the point size in force so far, so only the family changes.
    font.setPointSizeF(QApplication::font().pointSizeF());
    QApplication::setFont(font);

    document_ = std::make_unique<SealDocument>();
    session_ = std::make_unique<AppSession>(*document_);
    // Runs before any window exists, so the windows are built on a document that already holds its
    // design.
    session_->loadFirstDesign();
    Form5 = std::make_unique<TForm5>();
    Form1 = std::make_unique<TForm1>(*document_);
    Form2 = std::make_unique<TForm2>();
    Form3 = std::make_unique<TForm3>();
    Form4 = std::make_unique<TForm4>();
    Form6 = std::make_unique<TForm6>();
    wire();
}

// Defaulted here because unique_ptr needs the complete types, which the header only declares.
// Members go in reverse order: the windows first, then the session, then the document they refer
// to.
AppWindows::~AppWindows() = default;

void AppWindows::wire()
{
    // The windows read the document; what they ask for, the session does.
    Form5->setDocument(document_.get());
    Form2->setDocument(document_.get());
    Form3->setDocument(document_.get());
    Form4->setDocument(document_.get());
    session_->setWaitingParent(Form1.get());
    AppSession *session = session_.get();
    // A callback rather than a signal, because the launcher gets the result back: false means the
    // autosave failed and the user has been told.
    Form5->setAutosave([session] { return session->autosave(); });
    QObject::connect(Form1.get(), &TForm1::autosaveRequested, session, &AppSession::autosave);

    QObject::connect(Form5.get(), &TForm5::sealMaterialRequested, Form3.get(), &QWidget::show);
    QObject::connect(Form5.get(), &TForm5::nameEntryRequested, Form4.get(), &QWidget::show);
    QObject::connect(Form5.get(), &TForm5::pictureImportRequested, Form2.get(), [this] {
        Form2->show();
        Form2->startPictureSelection();
    });
    QObject::connect(Form5.get(), &TForm5::editorRequested, Form1.get(), &QWidget::show);
    QObject::connect(Form5.get(), &TForm5::orderPreviewRequested, Form1.get(), [this] {
        Form1->show();
        Form1->Button35Click();
    });
    QObject::connect(Form5.get(), &TForm5::openRequested, session, &AppSession::openDesign);
    QObject::connect(Form1.get(), &TForm1::openRequested, session, &AppSession::openDesign);
    QObject::connect(Form1.get(), &TForm1::saveRequested, session, &AppSession::saveDesign);
    QObject::connect(Form1.get(), &TForm1::orderRequested, session, &AppSession::order);
    QObject::connect(Form5.get(), &TForm5::saveRequested, session, &AppSession::saveDesign);
    QObject::connect(Form5.get(), &TForm5::impressionRequested, session, &AppSession::writeImpression);
    QObject::connect(Form5.get(), &TForm5::thumbnailRefreshRequested, session, &AppSession::refreshImpression);

    // The editor is shown first because it is the parent of the window-modal progress dialog that
    // compose() opens. compose() returns while the lettering is still being fetched, and a second
    // request during that time is ignored.
    QObject::connect(Form4.get(), &TForm4::compositionRequested, session,
                     [this, session](const NameSealInputs &inputs) {
                         Form1->show();
                         session->compose(inputs);
                     });
    QObject::connect(Form4.get(), &TForm4::editorRequested, Form1.get(), &QWidget::show);
    QObject::connect(Form3.get(), &TForm3::sizeChosen, session, &AppSession::chooseSize);
    QObject::connect(Form2.get(), &TForm2::strokesImported, session, [this, session](const QImage &strokes) {
        Form1->show();
        session->importStrokes(strokes);
    });
    // Queued, so the launcher's handler returns to the event loop before the application quits.
    QObject::connect(Form5.get(), &TForm5::quitRequested, qApp, &QCoreApplication::quit, Qt::QueuedConnection);
    // However the program ends, a machine still connected gets the stop first.
    QObject::connect(qApp, &QCoreApplication::aboutToQuit, Form6.get(), &TForm6::stopBeforeEnd);

    QObject::connect(Form1.get(), &TForm1::launcherRequested, Form5.get(), &QWidget::show);
    QObject::connect(Form1.get(), &TForm1::nameEntryRequested, Form4.get(), &QWidget::show);
    // The session keeps a plain pointer to an object Form6 provides, so Form6 must exist by now.
    session_->setMachineSession(&Form6->session());
    Form1->Panel5->setJobRunningCheck([session] { return session->machineJobRunning(); });
    QObject::connect(Form1.get(), &TForm1::machineWindowRequested, session, &AppSession::handOverJob);
    // Last leg of the hand-over: the editor's request passes through the session, which emits this
    // signal. The job is taken before the window appears.
    QObject::connect(session, &AppSession::jobHandedOver, Form6.get(), [this](const MachineJob &job) {
        Form6->takeJob(job);
        Form6->show();
        Form1->hide();
    });
    QObject::connect(Form6.get(), &TForm6::returnToEditor, Form1.get(), [this] {
        Form1->show();
        Form6->hide();
    });
    // The casts give the list one element type, without which the loop does not compile.
    for (WorkingWindow *window : {static_cast<WorkingWindow *>(Form2.get()), static_cast<WorkingWindow *>(Form3.get()),
                                  static_cast<WorkingWindow *>(Form4.get())})
        QObject::connect(window, &WorkingWindow::launcherRequested, Form5.get(), &QWidget::show);

    const FileKeys fileKeys{[this] { Form5->Button6Click(); }, [this] { Form1->Button14Click(); },
                            [this] { Form5->Button10Click(); }};
    addFileKeys(Form5.get(), fileKeys);
    // The editor opens through its own button handler but shares save and quit with the launcher,
    // so saving from either runs Form1's handler and quitting runs Form5's.
    addFileKeys(Form1.get(), {[this] { Form1->Button13Click(); }, fileKeys.save, fileKeys.quit});
    const std::pair<QWidget *, const char *> windows[] = {{Form5.get(), "Form5"}, {Form1.get(), "Form1"},
                                                          {Form2.get(), "Form2"}, {Form3.get(), "Form3"},
                                                          {Form4.get(), "Form4"}, {Form6.get(), "Form6"}};
    for (const auto &[window, key] : windows)
        rememberGeometry(window, QString::fromLatin1(key));
}

void AppWindows::start() { Form5->show(); }

void AppWindows::keepWorkBeforeEnd()
{
    // The machine is stopped before the file work, so a slow or failing save cannot delay it. If
    // the application then quits normally, aboutToQuit calls stopBeforeEnd a second time.
    Form6->stopBeforeEnd();
    // Must precede the autosave, which writes the canvas as it stands at that moment.
    document_->putDownSelection();
    // On success the recovery file is removed; on failure it is left in place and the message goes
    // to stderr.
    session_->autosaveQuietly();
}

} // namespace koruvan
