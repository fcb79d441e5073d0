// koruvan-cli import, materials and order.
#include "design_files.h"
#include "order_page.h"
#include "seal_planes.h"
#include "temp_home.h"

#include <QFile>
#include <QPainter>
#include <QProcess>

#include <gtest/gtest.h>

using namespace koruvan;
using koruvan::testing::testHome;

namespace {

// Both streams stay as bytes, so encoded text, tabs and line ends can be compared exactly.
struct CliResult
{
    int status;
    QByteArray out, err;
};

CliResult run(const QStringList &args)
{
    QProcess process;
    // The child gets a copy of the environment with another shop host; the test process keeps its
    // own.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("KORUVAN_SHOP_HOST", "127.0.0.1:1"); // nothing listens there
    process.setProcessEnvironment(env);
    process.start(QStringLiteral(KORUVAN_CLI), args);
    process.waitForFinished(60000);
    return {process.exitCode(), process.readAllStandardOutput(), process.readAllStandardError()};
}

QString picture()
{
    QImage image(500, 500, QImage::Format_RGB32);
    image.fill(Qt::white);
    // The temporary painter ends with this statement, before the save. The black square covers 200
    // to 299 in both directions.
    QPainter(&image).fillRect(200, 200, 100, 100, Qt::black);
    const QString path = testHome() + "mark.png";
    image.save(path);
    return path;
}

} // namespace

TEST(CliOrder, ImportMakesADesignOfTheChosenSize)
{
    const QString out = testHome() + "design.png";
    const CliResult result = run({"import", picture(), "--size", "12", "-o", out});
    ASSERT_EQ(result.status, 0) << result.err.constData();
    SealCanvas canvas;
    ASSERT_TRUE(readDesignPicture(canvas, QImage(out)).accepted);
    // At 20 pixels to the millimetre the 12 mm face is 240 wide, and 20 pixels on either side make
    // 280.
    EXPECT_EQ(canvas.width(), 280);
    EXPECT_TRUE(canvas.planes.BMPARY1.at(140, 195));
    EXPECT_FALSE(canvas.planes.BMPARY1.at(100, 195));

    // With threshold 0 not even the black square counts as stroke. The same canvas is read into
    // again, so the strokes of the first design must be gone from it.
    ASSERT_EQ(run({"import", picture(), "--size", "12", "--threshold", "0", "-o", out}).status, 0);
    ASSERT_TRUE(readDesignPicture(canvas, QImage(out)).accepted);
    EXPECT_FALSE(canvas.planes.BMPARY1.at(140, 195));
}

TEST(CliOrder, BadValuesExitWithTwo)
{
    const QString out = testHome() + "x.png";
    // The cases that name an output all use the same path, so one check after the loop shows that
    // none of them wrote it.
    for (const QStringList &args :
         {QStringList{"import", picture(), "--size", "11", "-o", out},
          QStringList{"import", picture(), "--size", "12", "--threshold", "70000", "-o", out},
          QStringList{"import", testHome() + "none.png", "--size", "12", "-o", out}, QStringList{"materials", "--what"},
          QStringList{"order", testHome() + "none.png", "-o", out}}) {
        const CliResult result = run(args);
        EXPECT_EQ(result.status, 2) << args.join(' ').toStdString();
        EXPECT_FALSE(result.err.isEmpty());
    }
    EXPECT_FALSE(QFile::exists(out));
}

TEST(CliOrder, MaterialsListTheBuiltInEntries)
{
    const CliResult result = run({"materials", "--fetch"}); // the shop cannot be reached: built-in only
    ASSERT_EQ(result.status, 0);
    // Ten lines, each ended by a newline, split into eleven pieces with the last one empty. Index
    // 9 is therefore the last entry.
    const QList<QByteArray> lines = result.out.split('\n');
    ASSERT_EQ(lines.size(), 11);
    EXPECT_EQ(lines[0], "10.5mm\taka\t10.5");
    EXPECT_EQ(lines[9], "角21mm\taka\t角21");
}

TEST(CliOrder, OrderWritesThePageOfTheDesign)
{
    const QString design = testHome() + "design.png";
    // The order is made from the design that import writes here. Its side is 18 * 20 + 40 = 400,
    // the number passed to orderPage below.
    ASSERT_EQ(run({"import", picture(), "--size", "角18", "-o", design}).status, 0);
    const QString page = testHome() + "koruvan.html";
    const CliResult result = run({"order", design, "--shop", "127.0.0.1:1", "-o", page});
    ASSERT_EQ(result.status, 0) << result.err.constData();
    QFile file(page);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray html = file.readAll();
    // The expected page is built from the design file read back, so it starts from the same pixels
    // as the program's page.
    SealCanvas canvas;
    ASSERT_TRUE(readDesignPicture(canvas, QImage(design)).accepted);
    // The option takes only host and port; the address in the page has https and the upload path
    // added. The comparison is byte for byte.
    EXPECT_EQ(html, orderPage("https://127.0.0.1:1/upload/strtoimg2.php", QByteArray(), 400, 400,
                              BMPTOSTR(canvas.planes, 400, 400)));
}
