#include "app/desktop_integration.h"

#include "platform/settings.h"

#include <QCoreApplication>
#include <QEvent>
#include <QLibraryInfo>
#include <QLocale>
#include <QShortcut>
#include <QTranslator>
#include <QWidget>

namespace koruvan {

namespace {

QString geometryKey(const QString &key) { return QStringLiteral("windows/") + key; }

// Stores a window's geometry when it is hidden or closed, and when the program ends with the
// window still open.
class GeometryKeeper : public QObject
{
public:
    GeometryKeeper(QWidget *window, const QString &key) : QObject(window), window_(window), key_(key)
    {
        connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, this, [this] {
            if (window_->isVisible())
                store();
        });
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Hide || event->type() == QEvent::Close)
            store();
        // Shown again by the program: where it was left. Set explicitly, so a window manager
        // does not place it anew each time.
        if (event->type() == QEvent::Show && !event->spontaneous() && !lastGeometry_.isEmpty())
            window_->restoreGeometry(lastGeometry_);
        return false;
    }

private:
    void store()
    {
        if (window_->isMinimized())
            return;
        lastGeometry_ = window_->saveGeometry();
        programSettings()->setValue(geometryKey(key_), lastGeometry_);
    }

    QWidget *window_;
    QString key_;
    QByteArray lastGeometry_; // where the window was when it was last hidden
};

} // namespace

bool installJapaneseQtTranslations()
{
    static QTranslator *installed = nullptr;
    if (installed)
        return true;
    auto *translator = new QTranslator(QCoreApplication::instance());
    if (!translator->load(QLocale(QLocale::Japanese, QLocale::Japan), QStringLiteral("qtbase"), QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        return false;
    }
    QCoreApplication::installTranslator(translator);
    installed = translator;
    return true;
}

QIcon applicationIcon() { return QIcon(QStringLiteral(":/koruvan/org.koruvan.Koruvan.svg")); }

void rememberGeometry(QWidget *window, const QString &key)
{
    const QByteArray saved = programSettings()->value(geometryKey(key)).toByteArray();
    // restoreGeometry moves a window that would lie off every screen back onto one.
    if (!saved.isEmpty())
        window->restoreGeometry(saved);
    window->installEventFilter(new GeometryKeeper(window, key));
}

void addFileKeys(QWidget *window, const FileKeys &keys)
{
    const std::pair<QKeySequence, std::function<void()>> bindings[] = {
        {QKeySequence(Qt::CTRL | Qt::Key_O), keys.open},
        {QKeySequence(Qt::CTRL | Qt::Key_S), keys.save},
        {QKeySequence(Qt::CTRL | Qt::Key_Q), keys.quit},
    };
    for (const auto &[sequence, action] : bindings) {
        auto *shortcut = new QShortcut(sequence, window);
        shortcut->setContext(Qt::WindowShortcut);
        QObject::connect(shortcut, &QShortcut::activated, window, action);
    }
}

} // namespace koruvan
