/*
 * Exercises the way from a typed name to a seal design: the shop is asked for a lettering picture,
 * and the built-in engine steps in when no usable one comes back. The tests point the shop host at
 * a real server process, at small servers with fixed answers, or at addresses that stay silent or
 * refuse, then look at the outcome, the notice, the canvas planes and the picture file. The host
 * override and the program settings are shared state, so the fixture or the test resets what it
 * changed. The last two tests cover the built-in engine itself: fonts taken from the settings and
 * the legibility of small sizes.
 */
#include "shop/name_composer.h"

#include "canvas/file_safety.h"
#include "support/file_size_limit.h"
#include "shop-server/src/gif_writer.h"
#include "support/recording_platform.h"
#include "lettering/seal_lettering.h"
#include "canvas/seal_sizes.h"
#include "platform/settings.h"
#include "shop/shop_host.h"
#include "support/shop_server_process.h"
#include "shop/shop_texts.h"
#include "support/temp_home.h"
#include "shop/test_http_server.h"
#include "canvas/utf8.h"

#include <QFile>
#include <QUrl>
#include <QHttpServer>
#include <QHttpServerResponse>

#include <gtest/gtest.h>

namespace koruvan {
namespace {

using testing::testHome;

class NameComposer : public ::testing::Test
{
protected:
    // Runs even when an ASSERT ends a test early, so a host set by one test does not reach the
    // next.
    void TearDown() override { setShopHostOverride(QString()); }
};

NameSealInputs inputs(const char *surname, const char *given, int direction, int sizeIndex, int typeface = 0)
{
    // The typeface is the last parameter here so that it can default to 0, but it is the third
    // member of the struct. Keep the two orders apart when adding an argument.
    return {QString::fromUtf8(surname), QString::fromUtf8(given), typeface, direction, sizeIndex};
}

int strokeCount(const SealCanvas &canvas, QRect area)
{
    int count = 0;
    // QRect's bottom() and right() are the last row and column inside the area, top + height - 1,
    // hence the <= in both loops.
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            count += canvas.planes.BMPARY1[x][y];
    return count;
}

// Every stroke lies on the face, with no frame pixel closer than 0.3 mm (6 pixels).
void expectStrokesInsideTheFaceAndClearOfTheFrame(const SealCanvas &canvas)
{
    // At 20 pixels per millimetre, 0.3 mm is 6 pixels.
    constexpr int kGap = 6;
    int strokes = 0;
    for (int y = 0; y < canvas.height(); ++y) {
        for (int x = 0; x < canvas.width(); ++x) {
            if (!canvas.planes.BMPARY1[x][y])
                continue;
            ++strokes;
            // A failed ASSERT returns from this helper alone, so the first bad pixel ends the scan
            // and is the one reported, while the calling test goes on.
            ASSERT_TRUE(canvas.planes.BMPARYINZAI[x][y]) << "stroke off the face at " << x << "," << y;
            for (int dy = -kGap; dy <= kGap; ++dy) {
                for (int dx = -kGap; dx <= kGap; ++dx) {
                    const int fx = x + dx, fy = y + dy;
                    // The comparison is strict: a frame pixel exactly 6 away (36 < 36 is false)
                    // passes, while one at offset 4,4 (32 < 36) fails. The bounds are tested here,
                    // before the frame plane is indexed, because strokes near the edge reach past
                    // the canvas.
                    if (dx * dx + dy * dy < kGap * kGap && fx >= 0 && fy >= 0 && fx < canvas.width() &&
                        fy < canvas.height()) {
                        ASSERT_FALSE(canvas.planes.BMPARYWAKU[fx][fy])
                            << "stroke at " << x << "," << y << " touches the frame";
                    }
                }
            }
        }
    }
    // An empty canvas would pass the loops above without one check, so a minimum of ink is asked
    // for too.
    EXPECT_GT(strokes, 500);
}

// The design the built-in engine makes of the same inputs.
SealCanvas builtInDesign(const NameSealInputs &name)
{
    QString problem;
    const QImage picture = builtInLettering(name, &problem);
    // This has to be an EXPECT, because gtest's ASSERT macros need a function that returns void.
    // On a null picture the helper therefore carries on and returns whatever canvas results.
    EXPECT_FALSE(picture.isNull()) << problem.toStdString();
    SealCanvas canvas;
    placeLettering(canvas, picture, name.sizeIndex);
    return canvas;
}

TEST_F(NameComposer, ComposesTheShopsLetteringThroughTheRunningServer)
{
    testing::ShopServerProcess server;
    ASSERT_TRUE(server.running());
    setShopHostOverride(server.host());

    SealCanvas canvas;
    // Size index 4 is the 15 mm round seal, and direction 0 sets the name from top to bottom.
    const NameSealInputs name = inputs("山田", "花子", 0, 4);
    const CompositionOutcome outcome = composeNameSeal(canvas, name, testHome());
    EXPECT_EQ(outcome.lettering, CompositionOutcome::Lettering::FromShop) << outcome.problem.toStdString();
    EXPECT_TRUE(outcome.notice().isEmpty());
    EXPECT_EQ(outcome.url, letteringUrl(name));

    // The picture stays in the home directory; the canvas is the 15 mm round seal.
    EXPECT_TRUE(QFile::exists(testHome() + QLatin1String(kLetteringPictureName)));
    // The picture size sent for 15 mm is 300 and the canvas is 40 pixels wider. The 10 mm seal
    // follows the same sum: 200 is sent and the canvas is 240.
    EXPECT_EQ(canvas.width(), 340);
    EXPECT_EQ(canvas.sizeIndex, 4);
    EXPECT_TRUE(canvas.WAKU_HANBETSU());
    EXPECT_FALSE(canvas.KAKUMARU_HANBETSU());
    expectStrokesInsideTheFaceAndClearOfTheFrame(canvas);
    // A new design: the scratch bitmap is cleared at its size.
    EXPECT_EQ(canvas.BMP3.size(), canvas.BMP1.size());
    EXPECT_EQ(canvas.BMP3.pixel(100, 100), qRgb(0, 0, 0));

    // The server saw exactly this request.
    const QString path = outcome.url.mid(outcome.url.indexOf(QLatin1Char('/'), 7));
    EXPECT_TRUE(server.output().filter(path + QLatin1String(" 200 ")).size() == 1)
        << server.output().join('\n').toStdString();
}

TEST_F(NameComposer, LetteringStaysOnTheFaceClearOfTheFrameAtTheSmallestAndLargestSizes)
{
    testing::ShopServerProcess server;
    ASSERT_TRUE(server.running());
    setShopHostOverride(server.host());
    // Index 0 is the smallest round seal, 7 the smallest square one, and 13 and 14 are the 21 and
    // 24 mm company seals.
    for (int sizeIndex : {0, 7, 13, 14}) {
        for (int typeface : {0, 2, 3, 4, 5}) { // 印相 touches the frame on purpose
            SealCanvas canvas;
            // The two company sizes get a five-character name and the small ones a two-character
            // name, so the strokes are tried both crowded and large.
            const CompositionOutcome outcome = composeNameSeal(
                canvas, inputs(sizeIndex >= 13 ? "株式会社光" : "高橋", "", 0, sizeIndex, typeface), testHome());
            ASSERT_EQ(outcome.lettering, CompositionOutcome::Lettering::FromShop) << outcome.problem.toStdString();
            // The helper knows neither size nor typeface, so the trace adds both to its failure
            // messages. It lasts until the end of this loop pass.
            SCOPED_TRACE(::testing::Message() << "size " << sizeIndex << " typeface " << typeface);
            expectStrokesInsideTheFaceAndClearOfTheFrame(canvas);
        }
    }
}

TEST_F(NameComposer, EachDirectionPutsTheCharactersInTheirCells)
{
    testing::ShopServerProcess server;
    ASSERT_TRUE(server.running());
    setShopHostOverride(server.host());

    // "轟" carries far more ink than "一", so the half that holds it is plain to see.
    const QRect left(20, 20, 150, 300), right(170, 20, 150, 300), top(20, 20, 300, 150), bottom(20, 170, 300, 150);
    // The areas fit the 340-pixel canvas of size index 4: a margin of 20 is left out and the 300
    // pixels between are halved at 170. The left half covers x from 20 to 169 and the right half
    // 170 to 319; top and bottom split y in the same way.
    const struct
    {
        int direction;
        const char *surname;
        const char *given;
        QRect heavy, light;
    } cases[] = {
        {0, "轟一", "", top, bottom}, // one column, top to bottom
        {1, "轟一", "", right, left}, // one row read right to left
        {2, "轟一", "", left, right}, // one row read left to right
        {0, "轟", "一", right, left}, // surname in the right column
        {1, "轟", "一", top, bottom}, // surname in the upper row
    };
    for (const auto &c : cases) {
        SealCanvas canvas;
        const CompositionOutcome outcome =
            composeNameSeal(canvas, inputs(c.surname, c.given, c.direction, 4), testHome());
        ASSERT_EQ(outcome.lettering, CompositionOutcome::Lettering::FromShop) << outcome.problem.toStdString();
        // Swapped characters would put the heavy one in the light half and fail. Asking for twice
        // the ink also rejects a design whose characters are spread evenly over both halves.
        EXPECT_GT(strokeCount(canvas, c.heavy), 2 * strokeCount(canvas, c.light))
            << "direction " << c.direction << " " << c.surname << "/" << c.given;
    }
}

TEST_F(NameComposer, WithTheServerStoppedTheBuiltInLetteringIsUsedNeverAStalePicture)
{
    testing::ShopServerProcess server;
    ASSERT_TRUE(server.running());
    setShopHostOverride(server.host());
    SealCanvas canvas;
    // This first design has to come from the shop, so that a picture of another name lies in the
    // home directory when the second one is composed.
    ASSERT_EQ(composeNameSeal(canvas, inputs("佐藤", "", 0, 0), testHome()).lettering,
              CompositionOutcome::Lettering::FromShop);
    const QString picture = testHome() + QLatin1String(kLetteringPictureName);
    ASSERT_TRUE(QFile::exists(picture));
    // The host override stays in place, so the next request goes to the address of the stopped
    // server.
    ASSERT_TRUE(server.stop());

    // Both names, the direction, the size and the typeface differ from the first design, so
    // anything carried over from it would show.
    const NameSealInputs other = inputs("鈴木", "一郎", 1, 10, 3);
    const CompositionOutcome outcome = composeNameSeal(canvas, other, testHome());
    EXPECT_EQ(outcome.lettering, CompositionOutcome::Lettering::BuiltIn);
    EXPECT_EQ(outcome.notice(), QString::fromUtf8(shop_texts::kUnreachableBuiltIn));
    EXPECT_FALSE(outcome.problem.isEmpty());
    // The earlier name's picture is gone, and the design is the new name at the new size.
    EXPECT_FALSE(QFile::exists(picture));
    // The canvas object is used a second time, so it has to change from the 240 pixels of size
    // index 0 to the side for 13.5 mm.
    EXPECT_EQ(canvas.width(), canvasSideForMm(13.5));
    // This flag is true for a square seal such as index 10, and false for the round one in the
    // first test.
    EXPECT_TRUE(canvas.KAKUMARU_HANBETSU());
    // Comparing the whole stroke plane shows that nothing of the earlier lettering is mixed into
    // the new one.
    EXPECT_TRUE(canvas.planes.BMPARY1 == builtInDesign(other).planes.BMPARY1);
    expectStrokesInsideTheFaceAndClearOfTheFrame(canvas);
}

// A shop that answers every lettering request with the same bytes.
class FixedAnswerShop
{
public:
    explicit FixedAnswerShop(QByteArray answer, int status = 200) : answer_(std::move(answer)), status_(status)
    {
        // The handler answers the address for round seals. Square sizes ask for
        // syotaiimagekaku2.php, which has no route here, so tests with this shop need a round size
        // index. The handler keeps a pointer to this object, which must therefore stay where it
        // was built.
        server_.route(QStringLiteral("/syotaiimage2.php"), [this] {
            return QHttpServerResponse(QByteArray("image/gif"), answer_,
                                       static_cast<QHttpServerResponse::StatusCode>(status_));
        });
        // Port 0 lets the system pick a free port, and listen() returns the one chosen for host()
        // to report.
        port_ = server_.listen(QHostAddress::LocalHost, 0);
    }
    QString host() const { return QStringLiteral("127.0.0.1:%1").arg(port_); }

private:
    // Members are destroyed in reverse order, so the server goes before the answer and the status
    // its handler reads. Keep both declared above it.
    QByteArray answer_;
    int status_;
    QHttpServer server_;
    quint16 port_ = 0;
};

QByteArray gifOfSide(int side)
{
    QImage image(side, side, QImage::Format_RGB32);
    // Pure green is read as a stroke when the picture is placed, so a picture accepted from this
    // function fills the face with ink.
    image.fill(qRgb(0, 255, 0));
    return shop_server::encodeGif(image);
}

TEST_F(NameComposer, AnUnusableAnswerIsNotUsedButTheBuiltInLettering)
{
    const NameSealInputs name = inputs("山田", "", 0, 0);
    // Computed once, because the cases below share one name and must all end in this same design.
    const SealCanvas expected = builtInDesign(name);
    // The GIF cut in half gets a ';' appended, the byte that ends a GIF file, so looking at the
    // last byte alone would take it for complete. The 300-pixel picture is well formed and fails
    // by its size alone, since size index 0 needs a side of 240.
    const struct
    {
        const char *what;
        QByteArray answer;
    } cases[] = {
        {"not a picture", "<html>busy</html>"},
        {"empty", ""},
        {"truncated GIF", gifOfSide(240).left(40)},
        {"GIF cut off after a byte that looks like its end", gifOfSide(240).left(gifOfSide(240).size() / 2) + ';'},
        {"GIF of another size", gifOfSide(300)},
        {"GIF larger than the planes", gifOfSide(700)},
    };
    for (const auto &c : cases) {
        // A new server is started for each case on a port of its own, so the override has to be
        // set again every time.
        FixedAnswerShop shop(c.answer);
        setShopHostOverride(shop.host());
        SealCanvas canvas;
        const CompositionOutcome outcome = composeNameSeal(canvas, name, testHome());
        EXPECT_EQ(outcome.lettering, CompositionOutcome::Lettering::BuiltIn) << c.what;
        EXPECT_EQ(outcome.notice(), QString::fromUtf8(shop_texts::kUsablePictureMissing)) << c.what;
        // The canvas side follows the size index, not the refused picture, even when that measured
        // 300 or 700.
        EXPECT_EQ(canvas.width(), 240) << c.what;
        EXPECT_TRUE(canvas.planes.BMPARY1 == expected.planes.BMPARY1) << c.what;
    }
    // The right size from the same shop is used as it is: all green inside the frame.
    FixedAnswerShop shop(gifOfSide(240));
    setShopHostOverride(shop.host());
    SealCanvas canvas;
    EXPECT_EQ(composeNameSeal(canvas, name, testHome()).lettering, CompositionOutcome::Lettering::FromShop);
    // The middle of the 240-pixel canvas.
    EXPECT_TRUE(canvas.planes.BMPARY1[120][120]);
}

TEST_F(NameComposer, AFailedFetchIsToldByWhatFailed)
{
    const NameSealInputs name = inputs("山田", "", 0, 0);
    const QString gif = letteringPicturePath(testHome());
    const QString builtIn = utf8(shop_texts::kUnreachableBuiltIn);
    testing::SilentServer silent;
    testing::ShopServerProcess realShop; // answers while the composing child runs
    ASSERT_TRUE(realShop.running());
    // authority() drops the scheme and the path and leaves host and port, the form that the
    // override takes.
    const QString silentHost = QUrl(silent.url()).authority();
    const QString refusedHost = QUrl(testing::refusedUrl()).authority();
    const struct
    {
        const char *what;
        int status;
        QByteArray answer;
        QString expected;
        // Rows that leave this out get 0 and are composed in the test process itself.
        off_t fileLimit = 0; // a file-size limit for the composing child, 0 for none
    } cases[] = {
        {"redirection", 302, "", utf8(shop_texts::kStatusBuiltIn).arg(302)},
        {"server error", 500, "busy", utf8(shop_texts::kStatusBuiltIn).arg(500)},
        {"not found", 404, "", utf8(shop_texts::kStatusBuiltIn).arg(404)},
        {"oversized", 200, QByteArray(kMaxFetchBytes + 1, 'G'), utf8(shop_texts::kTooLargeBuiltIn)},
        {"no answer in time", 0, "", utf8(shop_texts::kTimedOutBuiltIn)},
        {"nobody listening", -1, "", builtIn}, // the status stands for the shop: 0 silent, -1 none, -2 real
        {"full disk for the picture", -2, "", QString(), 64},
    };
    // The silent shop sends no answer, so this setting decides how long that case waits.
    programSettings()->setValue(QLatin1String(kFetchTimeoutKey), 0.5);
    for (const auto &c : cases) {
        // Declared outside the if, so that the server lives until the end of the loop pass and can
        // answer while the name is composed.
        std::unique_ptr<FixedAnswerShop> shop;
        if (c.status > 0)
            shop = std::make_unique<FixedAnswerShop>(c.answer, c.status);
        setShopHostOverride(c.status > 0     ? shop->host()
                            : c.status == 0  ? silentHost
                            : c.status == -1 ? refusedHost
                                             : realShop.host());
        if (c.fileLimit > 0) {
            // The picture arrives whole, but the disk has no room for it.
            const testing::LimitedRun run = testing::runWithFileSizeLimit(c.fileLimit, [&] {
                SealCanvas canvas;
                const CompositionOutcome outcome = composeNameSeal(canvas, name, testHome());
                // Writing past a file-size limit fails with EFBIG, and 64 bytes are too few for
                // the picture. The notice must give both the path and the system's reason, which
                // is why the table leaves the expected text of this row empty.
                const QString wanted = utf8(shop_texts::kWriteFailedBuiltIn).arg(gif, systemReason(EFBIG));
                // A failed EXPECT in the child process would not reach the parent's test result,
                // so both conditions are folded into the one value handed back.
                return outcome.lettering == CompositionOutcome::Lettering::BuiltIn && outcome.notice() == wanted;
            });
            EXPECT_TRUE(run.exited && run.result) << c.what;
            // The checks below look at a canvas composed in this process, which this case does not
            // have.
            continue;
        }
        SealCanvas canvas;
        const CompositionOutcome outcome = composeNameSeal(canvas, name, testHome());
        EXPECT_EQ(outcome.lettering, CompositionOutcome::Lettering::BuiltIn) << c.what;
        EXPECT_EQ(outcome.notice(), c.expected) << c.what;
        // A failed fetch must not leave a picture behind, neither a partial one nor that of an
        // earlier case.
        EXPECT_FALSE(QFile::exists(gif)) << c.what;
    }
    // The settings outlive this test, so the short limit is taken out again.
    programSettings()->remove(QLatin1String(kFetchTimeoutKey));
}

} // namespace
} // namespace koruvan

namespace koruvan {
namespace {

TEST(BuiltInLettering, AUsersFontPerTypefaceComesFromTheSettings)
{
    const NameSealInputs name{QStringLiteral("山田"), QString(), 0, 0, 4};
    QString problem;
    const QImage standard = builtInLettering(name, &problem);
    ASSERT_FALSE(standard.isNull()) << problem.toStdString();

    // "t" is the code of typeface 0, the one that name asks for, so the setting applies to this
    // lettering.
    const QString key = QLatin1String(shop_texts::kFontSettingPrefix) + QStringLiteral("t");
    // The default font of another typeface serves as the user's own: it is a real font file, and
    // its shapes differ from the standard ones.
    programSettings()->setValue(key, lettering::defaultFontFile(lettering::Typeface::Gyosho));
    const QImage own = builtInLettering(name, &problem);
    ASSERT_FALSE(own.isNull()) << problem.toStdString();
    EXPECT_NE(own, standard);

    // A file that is no font is passed over.
    programSettings()->setValue(key, testHome() + QStringLiteral("missing.ttf"));
    EXPECT_EQ(builtInLettering(name, &problem), standard);
}

// Over every typeface and size: 渡邊 is either lettered with every character's counters open
// in the impression, or refused with a message that names the character that closes up at
// this size and, when there is one, the smallest larger size of the shape at which the whole
// name is legible (and says so when no larger size of the shape is).
TEST_F(NameComposer, ANameIsLegibleOrTheMessageNamesTheCharacterAndASizeThatKeepsIt)
{
    const QString name = QString::fromUtf8("渡邊");
    // Square sizes carry the prefix 角 and round ones have none: index 2 reads "12mm" and index 9
    // "角12mm".
    const auto sizeText = [](int index) {
        return QString::fromUtf8(sealSize(index).square ? "角" : "") + QString::fromLatin1(sealSize(index).item) +
               QStringLiteral("mm");
    };
    int refused = 0;
    for (int typeface = 0; typeface < lettering::kTypefaceCount; ++typeface) {
        bool legible[kSizeCount] = {};
        int offered[kSizeCount]; // the size a refusal names, -1 for none
        // An initializer of {-1} would set the first element and leave the others 0, which is a
        // valid size index.
        std::fill(std::begin(offered), std::end(offered), -1);
        for (int size = 0; size < kSizeCount; ++size) {
            const NameSealInputs in = inputs("渡邊", "", 0, size, typeface);
            const QString message = nameClosesUp(in);
            legible[size] = message.isEmpty();
            const std::string at = std::to_string(typeface) + "/" + std::to_string(size) + ": " + message.toStdString();
            lettering::LetteringRequest request;
            request.surname = name;
            request.typeface = lettering::Typeface(typeface);
            request.setSizeIndex(size);
            // The counters are measured apart from the message, so the verdict of nameClosesUp is
            // checked against the numbers and not against itself.
            const auto counts = lettering::letteringCounters(request);
            ASSERT_EQ(counts.size(), 2u) << at;
            if (message.isEmpty()) {
                // A character counts as legible when at least half of its counters in the font
                // survive in print. Doubling avoids a fraction: of 5 counters, 3 printed pass (6
                // >= 5) and 2 do not (4 < 5).
                for (const auto &c : counts)
                    EXPECT_GE(c.printed * 2, c.inFont) << at;
                continue;
            }
            ++refused;
            // Both characters of the name take one UTF-16 unit each, so the first unit of the
            // message is the whole character, and its position in the name is its index in counts.
            const QString character = message.left(1);
            ASSERT_TRUE(name.contains(character)) << at;
            const auto &closed = counts[name.indexOf(character)];
            EXPECT_LT(closed.printed * 2, closed.inFont) << at;
            EXPECT_TRUE(message.startsWith(character + QString::fromUtf8(" は ") + sizeText(size) +
                                           QString::fromUtf8(" では線がつぶれます（")))
                << at;
            int kept = -1;
            // Sizes of one shape have consecutive indices, round 0 to 6 and square 7 to 14, so the
            // scan stops where the shape changes. The opening bracket in the search text keeps
            // "12mm" from being found inside "角12mm".
            for (int larger = size + 1; larger < kSizeCount && isSquareIndex(larger) == isSquareIndex(size); ++larger)
                if (message.contains(QString::fromUtf8("（") + sizeText(larger) +
                                     QString::fromUtf8(" 以上で読めます）")))
                    kept = larger;
            if (kept < 0) {
                EXPECT_TRUE(message.endsWith(QString::fromUtf8("（この書体では大きくしても読めません）"))) << at;
                continue;
            }
            // The size named in the message must itself be legible, or the advice would lead to
            // another refusal.
            EXPECT_TRUE(nameClosesUp(inputs("渡邊", "", 0, kept, typeface)).isEmpty()) << at;
            offered[size] = kept;
        }
        // No size of the shape between a refused one and the size offered is legible; none
        // larger at all when none is offered.
        for (int size = 0; size < kSizeCount; ++size) {
            // This needs a second pass, because legible[] is filled for the larger sizes only
            // after the loop above has ended.
            if (legible[size])
                continue;
            // The offered size itself is left out: a refusal at 2 that offers 4 has just 3 checked
            // here. With -1 the scan runs to the end of the shape.
            for (int larger = size + 1; larger < kSizeCount && isSquareIndex(larger) == isSquareIndex(size) &&
                                        (offered[size] < 0 || larger < offered[size]);
                 ++larger)
                EXPECT_FALSE(legible[larger])
                    << typeface << "/" << size << " offers " << offered[size] << " but " << larger << " is legible";
        }
    }
    // 邊 prints as a blob on 丸12mm in most typefaces.
    EXPECT_GT(refused, 20);
    EXPECT_TRUE(
        nameClosesUp(inputs("渡邊", "", 0, 2, 0)).startsWith(QString::fromUtf8("邊 は 12mm では線がつぶれます")));
    // Same size and typeface as the refusal above, so it is the character and not the size alone
    // that decides.
    EXPECT_TRUE(nameClosesUp(inputs("田中", "", 0, 2, 0)).isEmpty());
}

} // namespace
} // namespace koruvan
