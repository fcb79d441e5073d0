#pragma once
// The lettering engine: a name laid out as seal lettering inside the face of a round or square
// seal, in one of six typefaces. The result is the seal's image (face plus the 20-pixel margin
// on every side), pure green lettering on black: the picture the shop's lettering endpoints send
// and the one the composer draws onto the canvas.
//
// Glyph outlines are read from font FILES, never from the system's font choice, so the result
// does not depend on the locale or on which other fonts are installed. No QGuiApplication is
// needed; the engine works in a plain QCoreApplication (or none).

#include <QImage>
#include <QString>
#include <QStringView>

#include <array>
#include <optional>
#include <vector>

namespace koruvan::lettering {

// The six typefaces in the order of the typeface lists; the comment gives the list item and
// the code sent to the shop.
enum class Typeface {
    Tensho, // "篆書" "t"
    Inso,   // "印相" "i"
    Koin,   // "古印" "ko"
    Reisho, // "隷書" "r"
    Kaisho, // "楷書" "ka"
    Gyosho, // "行書" "g"
};
inline constexpr int kTypefaceCount = 6;

// Writing directions in the order of the direction lists.
enum class Direction {
    Tate,   // "tate": columns top to bottom (list items "縦" / "上から下")
    Migi,   // "migi": rows read right to left ("右から左")
    Hidari, // "hidari": rows read left to right ("左から右")
};
inline constexpr int kDirectionCount = 3;

QString typefaceCode(Typeface typeface);    // "t", "i", "ko", "r", "ka", "g"
QString typefaceItem(Typeface typeface);    // "篆書", ...
QString directionCode(Direction direction); // "tate", "migi", "hidari"

// Accepts a code ("ko") or a list item ("古印"); nullopt for anything else (also empty).
std::optional<Typeface> parseTypeface(QStringView text);
// Accepts a code ("migi") or a list item ("縦", "上から下", "右から左", "左から右").
std::optional<Direction> parseDirection(QStringView text);

struct LetteringRequest;

// Font file per typeface; an empty entry means the built-in choice (defaultFontFile).
using FontFiles = std::array<QString, kTypefaceCount>;

// The Debian font file that stands in for a typeface (an absolute path).
QString defaultFontFile(Typeface typeface);

// Reads one "CODE=FILE" override (CODE as parseTypeface accepts it) into files. On a bad
// code, an empty file name or a file that holds no usable font, returns false and sets error.
bool parseFontOverride(QStringView text, FontFiles &files, QString *error = nullptr);

// The font file a character of the request is drawn from: the typeface's font (the override,
// then the built-in one), then IPAmj Mincho, then Noto Sans CJK JP; the first that has that
// exact character. Empty when no installed font has it.
QString fontFileForCharacter(const LetteringRequest &request, char32_t character);

// Empty when the file is a font the engine can use, else a one-line reason.
QString checkFontFile(const QString &path);

struct LetteringRequest
{
    QString surname;   // first line; may be a given name or a company name alone
    QString givenName; // second line; empty for a one-line seal
    Typeface typeface = Typeface::Tensho;
    Direction direction = Direction::Tate;
    int facePixels = 200; // side (square) or diameter (round) of the face, 20 px per mm
    bool square = false;
    FontFiles fontFiles; // overrides; empty entries use defaultFontFile

    // Face side and shape of a seal size list item (0-6 round, 7-14 square).
    void setSizeIndex(int sizeIndex);
};

// Smallest and largest face the engine lays out (the image is face + 40 and must fit the
// 601 x 601 seal planes).
inline constexpr int kMinFacePixels = 100;
inline constexpr int kMaxFacePixels = 560;

// True when facePixels is the face of a listed seal size of that shape.
bool isListedFace(int facePixels, bool square);

struct LetteringResult
{
    QImage image;  // (facePixels + 40)^2, Format_RGB32, (0,255,0) lettering on (0,0,0)
    QString error; // empty on success; then image is valid

    bool ok() const { return error.isEmpty(); }
};

// Lays out the name and renders it. Blank names give an all-black image. Fails (with a
// one-line reason and a null image) on a face outside kMinFacePixels..kMaxFacePixels, a
// font file that cannot be read, or a character that no installed font has (named in the
// reason): a character is never replaced by another one or drawn as a box.
LetteringResult renderSealLettering(const LetteringRequest &request);

// Legibility: the enclosed spaces (counters) of each character as its font draws them and as
// the impression of the lettering keeps them. Strokes that merge at a small size close the
// spaces between them; the lettering then prints as blobs.
struct CharacterCounters
{
    char32_t character = 0;
    int inFont = 0;  // counters of the outline, whatever the size
    int printed = 0; // counters left open in the impression at this size
};
// Per character in layout order; empty when the lettering cannot be rendered.
std::vector<CharacterCounters> letteringCounters(const LetteringRequest &request);
// The first character that loses more than half of its counters in the impression, if any.
std::optional<char32_t> closedUpCharacter(const LetteringRequest &request);

} // namespace koruvan::lettering
