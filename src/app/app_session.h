#pragma once
// The application session: performs the user's whole actions on the one design document
// (compose a name, choose a size, take an imported picture, open, save, autosave, the
// impression picture, the launcher's thumbnail, the order) and says how they went. Windows
// only ask for them through their signals; AppWindows connects the two. The document tells
// its views when the design changed as a whole.

#include "shop/lettering_request.h"
#include "machine/machine_job.h"
#include "shop/web_access.h"

#include <QImage>
#include <QObject>
#include <QPointer>
#include <QWidget>

class QProgressDialog;
class QTimer;

namespace koruvan {

class MachineSession;
class SealDocument;

class AppSession : public QObject
{
    Q_OBJECT
public:
    explicit AppSession(SealDocument &document, QObject *parent = nullptr);

    SealDocument &document() { return document_; }

    // The window that waits (window-modal) while the lettering is fetched.
    void setWaitingParent(QWidget *window) { waitingParent_ = window; }

    // A composed name replaces the design as one undo step. The lettering is fetched while
    // the program goes on, behind a busy window ("LetteringBusy") whose "キャンセル" letters
    // the name with the built-in engine at once. The closing message says what happened.
    void compose(const NameSealInputs &inputs);
    bool composing() const { return fetch_ != nullptr; }

    // The design moved to a size list item as one undo step, reported in millimetres.
    void chooseSize(int sizeIndex);
    // The strokes of an imported picture become the design as one undo step.
    void importStrokes(const QImage &strokes);

    void openDesign(); // the open dialog; the chosen design replaces this one
    void saveDesign(); // the save dialog
    bool autosave();   // ~/koruvan.png; false (after saying why) when it failed
    // The same while the program is being ended from outside: a failure goes to stderr, as
    // nobody may be there to answer a message.
    bool autosaveQuietly();
    void writeImpression();   // ~/koruvan-out.png
    void refreshImpression(); // the preview bitmap behind the launcher's thumbnail
    // The start-up load: the autosave, or the sample name seal lettered without the network;
    // then, when the recovery file is newer than the autosave, the offer to restore it (one
    // undo step back to the autosave).
    void loadFirstDesign();
    // How long after the last edit the recovery file is written.
    static constexpr int kRecoveryDelayMs = 3000;
    void setRecoveryDelay(int ms);
    // The order page "koruvan.html" written to the home folder (busy pointer while the shop
    // is asked for the material choice), its address on the clipboard and the shop's page
    // that leads to it opened in the browser; a page that cannot be written is only reported.
    void order();

    // The machine window's session: whether a job runs there decides whether a new NC program
    // may be saved.
    void setMachineSession(MachineSession *session) { machine_ = session; }
    bool machineJobRunning() const;
    // The NC panel made a program: the machine window takes it as it is.
    void handOverJob(const MachineJob &job);

signals:
    // The last composition ended (its message shown).
    void compositionFinished();
    void jobHandedOver(const koruvan::MachineJob &job);

private:
    void writeRecoveryFile();
    // The design is kept elsewhere: no recovery write waits and no recovery file is left.
    void forgetRecovery();
    bool keepAutosave(bool showFailure);
    // The design now stands in `path` (or in no file).
    void keptIn(const QString &path);
    void finishComposition(const NameSealInputs &inputs, const FetchResult &fetched);

    SealDocument &document_;
    QPointer<QWidget> waitingParent_;
    QPointer<HttpFetch> fetch_;
    QPointer<QProgressDialog> waiting_;
    bool replacesWork_ = false;
    QTimer *recoveryTimer_ = nullptr;
    bool recoveryFailureShown_ = false;
    MachineSession *machine_ = nullptr; // lives as long as the windows
};

} // namespace koruvan
