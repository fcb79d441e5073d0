// The glossary explains every name the windows give their controls: each window's names are in
// that window's section of docs/glossary.md, and every name the code gives an object is in it.
#include "windows/app_test_support.h"
#include "windows/editor/editor_window.h"
#include "windows/engraving/machine_window.h"
#include "windows/engraving/nc_panel.h"
#include "windows/launcher/launcher_window.h"
#include "windows/launcher/name_entry_window.h"
#include "windows/launcher/picture_import_window.h"
#include "windows/launcher/seal_material_window.h"

#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>

#include <gtest/gtest.h>
#include <functional>
#include <string>

using namespace koruvan;
using namespace koruvan::testing;

namespace {

const QString kSourceDir = QStringLiteral(KORUVAN_SOURCE_DIR);

QString fileText(const QString &path)
{
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    return QString::fromUtf8(file.readAll());
}

QString glossary() { return fileText(kSourceDir + QStringLiteral("/docs/glossary.md")); }

// The part of the glossary under the "## " heading that holds `key`, up to the next one.
QString section(const QString &glossaryText, const QString &key)
{
    QString found;
    bool inside = false;
    for (const QString &line : glossaryText.split(QLatin1Char('\n'))) {
        if (line.startsWith(QLatin1String("## ")))
            inside = line.contains(key);
        else if (inside)
            found += line + QLatin1Char('\n');
    }
    return found;
}

// The object names in the tree under root, each once; `own` is named but not entered (a panel
// with a section of its own). Qt's own names ("qt_scrollarea_viewport") are left out.
QStringList namesUnder(const QObject *root, const QObject *own = nullptr)
{
    QStringList names;
    const std::function<void(const QObject *)> walk = [&](const QObject *object) {
        const QString name = object->objectName();
        if (!name.isEmpty() && !name.startsWith(QLatin1String("qt_")) && !names.contains(name))
            names << name;
        if (object != own)
            for (const QObject *child : object->children())
                walk(child);
    };
    walk(root);
    return names;
}

// The names the text does not explain, as "Edit33 ncContent": each is written `Name` there.
std::string unexplained(const QStringList &names, const QString &text)
{
    QStringList missing;
    for (const QString &name : names)
        if (!text.contains(QLatin1Char('`') + name + QLatin1Char('`')))
            missing << name;
    return missing.join(QLatin1Char(' ')).toStdString();
}

} // namespace

TEST(Glossary, ExplainsEveryControlOfEveryWindowInItsOwnSection)
{
    auto windows = startProgram();
    TForm1 &editor = windows->editor();
    struct Case
    {
        const char *heading;
        const QObject *window;
        const QObject *own; // a part with a section of its own
        int fewestNames;    // what the walk must at least find
    };
    const Case cases[] = {
        {"(`TForm5`)", &windows->launcher(), nullptr, 15},    {"(`TForm1`)", &editor, editor.Panel5, 70},
        {"(`NcPanel`", editor.Panel5, nullptr, 35},           {"(`TForm2`)", &windows->pictureImport(), nullptr, 12},
        {"(`TForm3`)", &windows->sealMaterial(), nullptr, 8}, {"(`TForm4`)", &windows->nameEntry(), nullptr, 12},
        {"(`TForm6`)", &windows->machine(), nullptr, 80},
    };
    const QString text = glossary();
    for (const Case &c : cases) {
        const QString part = section(text, QString::fromUtf8(c.heading));
        ASSERT_FALSE(part.isEmpty()) << c.heading;
        const QStringList names = namesUnder(c.window, c.own);
        EXPECT_GE(names.size(), c.fewestNames) << c.heading;
        EXPECT_EQ(unexplained(names, part), "") << c.heading;
    }
}

// Also the objects that only exist on the way (the waiting window of a composition).
TEST(Glossary, ExplainsEveryNameTheCodeGivesAnObject)
{
    static const QRegularExpression naming[] = {
        QRegularExpression(QLatin1String(
            R"re(setObjectName\(\s*(?:QStringLiteral|QLatin1String|QString::fromLatin1)\(\s*"(\w+)"\s*\))re")),
        QRegularExpression(QLatin1String(R"re(\bnamed\([^;]*?,\s*"(\w+)"\s*\))re")),
        QRegularExpression(QLatin1String(R"re(\bWorkingWindow\(\s*"(\w+)")re")),
    };
    QStringList names;
    QDirIterator files(kSourceDir + QStringLiteral("/src"), {QStringLiteral("*.cpp"), QStringLiteral("*.h")},
                       QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString text = fileText(files.next());
        for (const QRegularExpression &pattern : naming)
            for (const QRegularExpressionMatch &match : pattern.globalMatch(text))
                if (!names.contains(match.captured(1)))
                    names << match.captured(1);
    }
    EXPECT_GE(names.size(), 60);
    EXPECT_TRUE(names.contains(QStringLiteral("LetteringBusy")));
    EXPECT_EQ(unexplained(names, glossary()), "");
}
