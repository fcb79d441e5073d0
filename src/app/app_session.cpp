#include "app/app_session.h"

#include "app/app_texts.h"
#include "windows/launcher/launcher_texts.h"
#include "canvas/design_files.h"
#include "shop/name_composer.h"
#include "canvas/numbers.h"
#include "shop/picture_import.h"
#include "platform/platform.h"
#include "windows/common/qt_platform.h"
#include "editing/seal_document.h"
#include "machine/machine_session.h"
#include "canvas/seal_sizes.h"
#include "shop/shop_order.h"
#include "shop/shop_texts.h"
#include "canvas/size_change.h"
#include "canvas/utf8.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QTimer>
#include <QProgressDialog>

#include <cstdio>
#include <exception>

namespace koruvan {

namespace {

// The user's home folder, where the session keeps its files.
QString home() { return platform().homeDirectory(); }

// "15mm", or "角15mm" / "丸15mm" when the change also changes the shape.
QString sizeInMm(int sizeIndex, bool withShape)
{
    const SealSize &size = sealSize(sizeIndex);
    const QString mm = formatReal(size.mm) + QStringLiteral("mm");
    if (!withShape)
        return mm;
    return utf8(size.square ? app_texts::kSquareShape : app_texts::kRoundShape) + mm;
}

} // namespace

AppSession::AppSession(SealDocument &document, QObject *parent) : QObject(parent), document_(document)
{
    // A few seconds after the last edit the design is kept in the recovery file, so a crash or
    // a kill loses at most those seconds.
    recoveryTimer_ = new QTimer(this);
    recoveryTimer_->setSingleShot(true);
    recoveryTimer_->setInterval(kRecoveryDelayMs);
    connect(recoveryTimer_, &QTimer::timeout, this, &AppSession::writeRecoveryFile);
    // A design that is what its file holds again (saved, or the sample seal of a first start
    // once it is lettered) has nothing to keep.
    connect(&document_, &SealDocument::edited, this, [this] {
        if (document_.modified())
            recoveryTimer_->start();
        else
            recoveryTimer_->stop();
    });
}

void AppSession::setRecoveryDelay(int ms) { recoveryTimer_->setInterval(ms); }

void AppSession::writeRecoveryFile()
{
    const FileOutcome written = writeRecovery(document_.canvas(), home());
    // Said once: the edits go on, and so do the attempts.
    if (!written && !recoveryFailureShown_) {
        recoveryFailureShown_ = true;
        platform().showMessage(written.message);
    }
}

void AppSession::keptIn(const QString &path) { document_.markSaved(path); }

void AppSession::forgetRecovery()
{
    recoveryTimer_->stop();
    QFile::remove(recoveryPath(home()));
}

void AppSession::compose(const NameSealInputs &inputs)
{
    if (fetch_)
        return; // one composition at a time
    replacesWork_ = document_.canvas().hasStrokes();
    // The window waits behind a small one that says what for; the program stays responsive,
    // and "キャンセル" goes on with the built-in lettering at once.
    fetch_ = new HttpFetch(this);
    waiting_ =
        new QProgressDialog(utf8(shop_texts::kFetchingLettering), utf8(shop_texts::kCancel), 0, 0, waitingParent_);
    waiting_->setObjectName(QStringLiteral("LetteringBusy"));
    waiting_->setWindowTitle(utf8(launcher_texts::kNameEntryTitle));
    waiting_->setWindowModality(Qt::WindowModal);
    waiting_->setMinimumDuration(0);
    waiting_->setAutoClose(false);
    waiting_->setAutoReset(false);
    connect(waiting_, &QProgressDialog::canceled, fetch_, &HttpFetch::cancel);
    connect(fetch_, &HttpFetch::finished, this,
            [this, inputs](const FetchResult &fetched) { finishComposition(inputs, fetched); });
    QFile::remove(letteringPicturePath(home()));
    fetch_->start(letteringUrl(inputs));
    waiting_->show();
}

void AppSession::finishComposition(const NameSealInputs &inputs, const FetchResult &fetched)
{
    if (waiting_) {
        waiting_->hide();
        waiting_->deleteLater();
    }
    if (fetch_)
        fetch_->deleteLater();
    fetch_ = nullptr;

    ComposedLettering composed;
    try {
        composed = fetched.cancelled ? offlineLettering(inputs) : fetchedLettering(inputs, fetched, home());
    } catch (const std::exception &error) {
        composed.picture = QImage();
        composed.outcome.lettering = CompositionOutcome::Lettering::None;
        composed.outcome.problem = QString::fromLocal8Bit(error.what());
    }
    document_.placeLettering(composed.picture, inputs.sizeIndex);
    document_.setFilePath(QString()); // a new design, in no file yet
    const CompositionOutcome &outcome = composed.outcome;

    QString done = utf8(shop_texts::kCompositionDone);
    if (replacesWork_)
        done += QLatin1Char('\n') + utf8(shop_texts::kCompositionUndoable);
    const QString notice = fetched.cancelled ? utf8(shop_texts::kFetchCancelledBuiltIn) : outcome.notice();
    platform().showMessage(notice.isEmpty() ? done : notice + QLatin1Char('\n') + done);
    emit compositionFinished();
}

void AppSession::chooseSize(int sizeIndex)
{
    const int before = document_.canvas().sizeIndex;
    if (sizeIndex == before || sizeIndex < 0 || sizeIndex >= kSizeCount)
        return;
    document_.changeSize(sizeIndex);
    const bool shapeChanges = sealSize(before).square != sealSize(sizeIndex).square;
    platform().showMessage(
        utf8(app_texts::kSizeChangedMm).arg(sizeInMm(before, shapeChanges), sizeInMm(sizeIndex, shapeChanges)));
}

void AppSession::importStrokes(const QImage &strokes)
{
    document_.takeImportedStrokes(strokes);
    document_.setFilePath(QString());
}

void AppSession::openDesign()
{
    const QString path = platform().openFileName(designFileFilter());
    const FileReadResult result = document_.replaceDesign(path);
    if (result.accepted) {
        document_.setFilePath(path);
        keptIn(path);
    }
    if (!result.message.isEmpty())
        platform().showMessage(result.message);
}

void AppSession::saveDesign()
{
    const QString path = platform().saveFileName(designFileFilter());
    const FileOutcome saved = saveDesignFile(document_.canvas(), path);
    if (saved) {
        keptIn(designSavePath(path));
        forgetRecovery(); // kept in its file: nothing to recover until the next edit
    }
    if (!saved.message.isEmpty())
        platform().showMessage(saved.message);
}

bool AppSession::autosave() { return keepAutosave(true); }

bool AppSession::autosaveQuietly() { return keepAutosave(false); }

bool AppSession::keepAutosave(bool showFailure)
{
    const FileOutcome saved = writeAutosave(document_.canvas(), home());
    if (!saved) {
        if (showFailure)
            platform().showMessage(saved.message);
        else
            std::fprintf(stderr, "koruvan: %s\n", qPrintable(saved.message));
        return false;
    }
    forgetRecovery(); // kept for good: nothing to recover any more
    if (document_.filePath().isEmpty() || document_.filePath() == autosavePath(home()))
        keptIn(autosavePath(home()));
    return true;
}

void AppSession::writeImpression()
{
    if (const FileOutcome written = writeImpressionPicture(document_.canvas(), home()); !written.message.isEmpty())
        platform().showMessage(written.message);
}

void AppSession::refreshImpression() { document_.impression(); }

void AppSession::loadFirstDesign()
{
    // Without a saved design the sample seal is lettered here, without the network, so the
    // first window appears at once; a failure leaves the frame.
    QStringList messages;
    const StartupLoad load = document_.loadAtStartup(
        home(),
        [](SealCanvas &canvas) {
            try {
                composeBuiltInNameSeal(canvas, sampleNameSeal());
            } catch (const std::exception &) {}
        },
        &messages);
    for (const QString &message : messages)
        platform().showMessage(message);
    // What was loaded is what the files hold; the sample seal has nothing to lose.
    keptIn(load == StartupLoad::Restored ? autosavePath(home()) : QString());
    if (!recoveryIsNewer(home()))
        return;
    const QString written =
        QFileInfo(recoveryPath(home())).lastModified().toString(utf8(app_texts::kRecoveryDateFormat));
    if (!platform().askYesNo(utf8(app_texts::kOfferRecovery).arg(written))) {
        forgetRecovery();
        return;
    }
    const FileReadResult recovered = document_.replaceDesign(recoveryPath(home()));
    if (!recovered.message.isEmpty())
        platform().showMessage(recovered.message);
}

void AppSession::order()
{
    // Never another size without telling: a size the shop sells no blank of is said first,
    // and the nearest blank offered; yes lays the design out at that size (one undo step).
    const OrderSize size = checkOrderSize(document_.canvas(), [] {
        const BusyPointer busy;
        return fetchPriceList();
    });
    if (!size.isSold()) {
        if (!size.offer) {
            platform().showMessage(size.notSoldText());
            return;
        }
        if (!platform().askYesNo(size.notSoldText() + utf8(shop_texts::kOrderAtSize).arg(sizeName(*size.offer))))
            return;
        document_.changeSize(*size.offer);
    }
    OrderOutcome written;
    {
        const BusyPointer busy;
        written = writeOrderPage(document_.canvas(), home());
    }
    if (!written) {
        platform().showMessage(written.message);
        return;
    }
    platform().setClipboardText(written.fileAddress);
    platform().openUrl(written.pageUrl);
}

bool AppSession::machineJobRunning() const { return machine_ && machine_->isRunning(); }

void AppSession::handOverJob(const MachineJob &job) { emit jobHandedOver(job); }

} // namespace koruvan
