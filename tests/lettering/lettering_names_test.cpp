/*
 * Checks the plain-value side of the lettering engine without rendering a picture: text is parsed
 * into typefaces, directions and font overrides, size indexes become face dimensions, and names
 * are split into lines and groups. Parsers report bad text through an empty or false result, so
 * the tables pair accepted spellings with near misses. The font tests read real files, so they
 * depend on the fonts installed on the machine.
 */
#include "lettering/lettering_layout.h"
#include "lettering/seal_lettering.h"

#include <QTemporaryDir>
#include <QFile>

#include <gtest/gtest.h>

using namespace koruvan::lettering;

TEST(LetteringNames, TypefacesByCodeAndItem)
{
    const struct
    {
        const char *code;
        const char *item;
        Typeface typeface;
    } table[] = {
        {"t", "篆書", Typeface::Tensho}, {"i", "印相", Typeface::Inso},    {"ko", "古印", Typeface::Koin},
        {"r", "隷書", Typeface::Reisho}, {"ka", "楷書", Typeface::Kaisho}, {"g", "行書", Typeface::Gyosho},
    };
    // Each row is checked both ways, so a code or item that parses but is written back differently
    // fails too.
    for (const auto &row : table) {
        EXPECT_EQ(parseTypeface(QString::fromUtf8(row.code)), row.typeface) << row.code;
        EXPECT_EQ(parseTypeface(QString::fromUtf8(row.item)), row.typeface) << row.item;
        EXPECT_EQ(typefaceCode(row.typeface), QString::fromUtf8(row.code));
        EXPECT_EQ(typefaceItem(row.typeface), QString::fromUtf8(row.item));
    }
    // Matching is exact: a shared first letter (k of ko and ka), another case, part of an item and
    // a trailing blank are all refused.
    for (const char *bad : {"", "k", "T", "篆", "t "})
        EXPECT_FALSE(parseTypeface(QString::fromUtf8(bad))) << bad;
}

TEST(LetteringNames, DirectionsByCodeAndItem)
{
    const struct
    {
        const char *text;
        Direction direction;
    } table[] = {
        {"tate", Direction::Tate},       {"縦", Direction::Tate},       {"上から下", Direction::Tate},
        {"migi", Direction::Migi},       {"右から左", Direction::Migi}, {"hidari", Direction::Hidari},
        {"左から右", Direction::Hidari},
    };
    // Several texts share one direction, so this table is read one way only.
    for (const auto &row : table)
        EXPECT_EQ(parseDirection(QString::fromUtf8(row.text)), row.direction) << row.text;
    for (const char *bad : {"", "Tate", "yoko", "右"})
        EXPECT_FALSE(parseDirection(QString::fromUtf8(bad))) << bad;
    EXPECT_EQ(directionCode(Direction::Hidari), QStringLiteral("hidari"));
}

TEST(LetteringNames, SizeIndexGivesFaceAndShape)
{
    // Faces are 20 pixels to the millimetre: index 4 is 15 mm round, 15 * 20 = 300.
    LetteringRequest request;
    request.setSizeIndex(4);
    EXPECT_EQ(request.facePixels, 300);
    EXPECT_FALSE(request.square);
    request.setSizeIndex(13);
    EXPECT_EQ(request.facePixels, 420);
    EXPECT_TRUE(request.square);
    // A width is listed per shape: 330 exists only as round, 180 only as square.
    EXPECT_TRUE(isListedFace(330, false));
    EXPECT_FALSE(isListedFace(330, true));
    EXPECT_TRUE(isListedFace(180, true));
    EXPECT_FALSE(isListedFace(180, false));
    EXPECT_FALSE(isListedFace(301, false));
}

TEST(LetteringNames, FontOverrides)
{
    FontFiles files;
    QString error;
    // The override is accepted only if this file exists and loads as a font.
    const QString klee = QStringLiteral("/usr/share/fonts/truetype/klee/KleeOne-SemiBold.ttf");
    EXPECT_TRUE(parseFontOverride(QStringLiteral("ko=") + klee, files, &error)) << error.toStdString();
    EXPECT_EQ(files[static_cast<int>(Typeface::Koin)], klee);
    EXPECT_TRUE(parseFontOverride(QStringLiteral("隷書=") + klee, files, &error));
    EXPECT_EQ(files[static_cast<int>(Typeface::Reisho)], klee);

    QTemporaryDir dir;
    const QString notAFont = dir.filePath(QStringLiteral("font.ttf"));
    QFile file(notAFont);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not a font at all");
    // Closing flushes the text to disk before the parser opens the file by name.
    file.close();
    // In order: no equals sign, unknown typeface, empty path, missing file, and a file that is not
    // a font.
    for (const QString &bad : {QStringLiteral("ko"), QStringLiteral("x=") + klee, QStringLiteral("ko="),
                               QStringLiteral("ko=/no/such/font.ttf"), QStringLiteral("ko=") + notAFont}) {
        // Cleared each time, so a message left by the previous case cannot satisfy the check
        // below.
        error.clear();
        EXPECT_FALSE(parseFontOverride(bad, files, &error)) << bad.toStdString();
        EXPECT_FALSE(error.isEmpty());
    }
    EXPECT_EQ(files[static_cast<int>(Typeface::Tensho)], QString()); // untouched by failures
}

TEST(LetteringNames, DefaultFontsAreUsable)
{
    // An empty string from checkFontFile means the font is usable; otherwise it holds the
    // complaint.
    for (int t = 0; t < kTypefaceCount; ++t)
        EXPECT_EQ(checkFontFile(defaultFontFile(static_cast<Typeface>(t))), QString()) << t;
}

TEST(LetteringLayout, LinesDropBlanksAndTakeAGivenNameAlone)
{
    EXPECT_EQ(letteringLines(QStringLiteral(" 山 田 "), QStringLiteral("太郎")),
              (std::vector<std::u32string>{U"山田", U"太郎"}));
    // An empty surname leaves no empty first line.
    EXPECT_EQ(letteringLines(QString(), QStringLiteral("花子")), (std::vector<std::u32string>{U"花子"}));
    EXPECT_TRUE(letteringLines(QStringLiteral("  "), QString()).empty());
    // A character outside the basic plane counts as one.
    EXPECT_EQ(letteringLines(QStringLiteral("𠮷田"), QString()), (std::vector<std::u32string>{U"𠮷田"}));
}

TEST(LetteringLayout, LongLinesWrapIntoGroupsOfAtMostFour)
{
    const struct
    {
        int count;
        std::vector<int> groups;
    } table[] = {{0, {}},     {1, {1}},       {4, {4}},        {5, {3, 2}},       {7, {4, 3}},
                 {8, {4, 4}}, {9, {3, 3, 3}}, {10, {4, 3, 3}}, {13, {4, 3, 3, 3}}};
    // Groups number count / 4 rounded up, differ by at most one, and the longer come first: 10
    // needs 3 groups, 10 = 3 * 3 + 1, giving 4, 3, 3.
    for (const auto &row : table)
        EXPECT_EQ(wrapGroups(row.count), row.groups) << row.count;
}
