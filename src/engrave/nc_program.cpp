/*
 * Turns a seal design and the texts of the engraving parameters into NC program lines, and saves
 * such lines to disk. generateNcProgram() checks and reads the texts, has TYOKOKUDATA() rebuild
 * the carving plane, then lets the two carving passes append their moves to one list between a
 * fixed head and tail. Building touches no file, but it does overwrite BMPARYHORI in the canvas it
 * is given. Saving is a separate step that takes bare lines and knows nothing of a failure, so a
 * caller has to test ok() on the program first.
 */
#include "nc_program.h"

#include "carving_passes.h"
#include "design_files.h"
#include "machine_transform.h"
#include "nc_texts.h"
#include "numbers.h"
#include "platform.h"
#include "seal_sizes.h"

#include <QFileInfo>

#include <algorithm>

namespace koruvan {

namespace {

QString text(const char *utf8) { return QString::fromUtf8(utf8); }

// A value that would split a program line (a line break in a text given on a command line)
// is refused rather than written.
bool hasControlCharacter(const QString &value)
{
    // A tab is refused as well as a line break, since every code below 0x20 counts; a plain space
    // (0x20) passes.
    return std::any_of(value.begin(), value.end(), [](QChar ch) { return ch.unicode() < 0x20 || ch.unicode() == 0x7f; });
}

// Checks run in the order the generation run reads the boxes; the first failure is reported.
class Reader
{
public:
    // The message doubles as the state: once it is set, later reads return an empty string or 0
    // without looking at their input. A chain of reads can therefore run unchecked, as long as
    // failed() is tested before the results are used.
    bool failed() const { return !failure.isEmpty(); }

    // Tells an unselected box (nullopt) from a selected one; a selected item is returned
    // unchanged, even when it is empty.
    QString item(const std::optional<QString> &value, const char *box)
    {
        if (failed())
            return {};
        if (!value) {
            failure = text(nc_texts::kNoItem).arg(text(box));
            return {};
        }
        return *value;
    }

    double number(const QString &value, const char *box)
    {
        if (failed())
            return 0;
        const std::optional<double> parsed = parseReal(value);
        if (!parsed) {
            // Both texts go into one arg() call, so a "%1" typed by the user is shown as it is and
            // not taken for a placeholder.
            failure = text(nc_texts::kNotANumber).arg(text(box), value);
            return 0;
        }
        return *parsed;
    }

    QString failure;
};

} // namespace

// One sample of the frame plane, taken halfway across the width and YOHAKU + 5 in the other index,
// picks the rule for the whole plane. Framed, a face pixel is set where there is no stroke;
// unframed, where there is one. Frame pixels stay 0 either way.
void TYOKOKUDATA(SealCanvas &canvas)
{
    SealPlanes &planes = canvas.planes;
    const int w = canvas.width(), h = canvas.height();
    const bool framed = planes.BMPARYWAKU[static_cast<int>(roundHalfEven(w * 0.5))][YOHAKU + 5];
    for (int y = 0; y < h; ++y) {
        const uint8_t *stroke = planes.BMPARY1.row(y);
        const uint8_t *frame = planes.BMPARYWAKU.row(y);
        const uint8_t *face = planes.BMPARYINZAI.row(y);
        uint8_t *hori = planes.BMPARYHORI.row(y);
        for (int x = 0; x < w; ++x)
            hori[x] = (framed ? !stroke[x] : stroke[x] != 0) && face[x] && !frame[x];
    }
}

NcProgram generateNcProgram(SealCanvas &canvas, const EngravingTexts &texts)
{
    NcProgram program;
    // Only the texts copied into program lines are checked; the diameter and the angle are
    // read as numbers, and surrounding blanks of a number are allowed.
    const std::optional<QString> verbatim[] = {texts.outlineDepth, texts.mainDepth, texts.outlineFeed,
                                               texts.mainFeed,     texts.returnFeed, texts.spindle};
    // Boxes with no selected item are skipped here; Reader reports them later, and a missing pass
    // feed is not reported at all.
    for (const std::optional<QString> &value : verbatim) {
        if (value && hasControlCharacter(*value)) {
            program.failure = text(nc_texts::kLineBreakInValue).arg(*value);
            return program;
        }
    }

    // Reading happens in two stages around the rebuilding of the plane. A failure in the first
    // leaves BMPARYHORI as it was; a bad angle, framed diameter or depth is found only after the
    // plane has been rebuilt.
    Reader read;
    const int h = canvas.height();
    const QString spindle = read.item(texts.spindle, nc_texts::kSpindleBox);
    const QString headFeed = read.item(texts.returnFeed, nc_texts::kReturnFeedBox);

    // An unframed design is carved at its effective diameter; the passes read it back from
    // its printed form, as the panel's edit box would hold it.
    QString diameterText = texts.diameter;
    if (!canvas.WAKU_HANBETSU()) {
        const double typed = read.number(texts.diameter, nc_texts::kDiameterBox);
        if (!read.failed())
            diameterText = formatReal(unframedDiameter(typed, h));
    }

    if (read.failed()) {
        program.failure = read.failure;
        return program;
    }

    TYOKOKUDATA(canvas);
    // If no angle is selected, item() records that failure and number() then returns 0 without
    // replacing the message.
    const double angle = read.number(read.item(texts.angle, nc_texts::kAngleBox), nc_texts::kAngleBox);
    const double diameter = read.number(diameterText, nc_texts::kDiameterBox);
    const QString mainDepth = read.item(texts.mainDepth, nc_texts::kMainDepthBox);
    // Only the check matters, so the parsed value is dropped: the settings carry the depth as
    // text, exactly as it was selected.
    read.number(mainDepth, nc_texts::kMainDepthBox);
    const QString outlineDepth = read.item(texts.outlineDepth, nc_texts::kOutlineDepthBox);
    read.number(outlineDepth, nc_texts::kOutlineDepthBox);
    if (read.failed()) {
        program.failure = read.failure;
        return program;
    }

    // Lines are added only after the last check, which keeps the list empty in a failed program.
    QStringList &nccode = program.lines;
    nccode << QLatin1String(nc_texts::kSpindleWord) + spindle << QLatin1String(nc_texts::kFeedWord) + headFeed
           << QLatin1String(nc_texts::kHeadLift) << QLatin1String(nc_texts::kSpindleOn);

    // The pass feeds are handed on as optionals, unlike the depths and the head feed, which have
    // been unwrapped by now.
    const CarvingSettings settings{MachineTransform(canvas.width(), h, diameter, angle, texts.flip),
                                   outlineDepth,
                                   mainDepth,
                                   texts.outlineFeed,
                                   texts.mainFeed,
                                   headFeed,
                                   texts.backAndForth};
    // Both passes read the same plane and append to the same list, so their order here is the
    // order of carving: the main pass first, then the outline.
    HONBORI2(canvas.planes.BMPARYHORI, settings, nccode);
    RINKAKUHORI(canvas.planes.BMPARYHORI, settings, nccode);

    nccode << QLatin1String(nc_texts::kTailLift) << QLatin1String(nc_texts::kTailHome)
           << QLatin1String(nc_texts::kSpindleOff);
    return program;
}

QStringList setupProgramLines()
{
    QStringList lines;
    for (const char *line : nc_texts::kSetupProgram)
        lines << QString::fromLatin1(line);
    return lines;
}

QString ncProgramPath() { return platform().homeDirectory() + QLatin1String(nc_texts::kProgramName); }
QString setupProgramPath() { return platform().homeDirectory() + QLatin1String(nc_texts::kSetupName); }

// The last line gets a line feed too: "A" and "B" become the four bytes of "A\nB\n". The whole
// text is gathered first and handed over in a single write.
bool writeTextLines(const QStringList &lines, const QString &path)
{
    QByteArray bytes;
    for (const QString &line : lines) {
        bytes += line.toUtf8();
        bytes += '\n';
    }
    return writeFileAtomically(path, bytes);
}

// The program goes first, so a false result can also mean that it was saved and announced and only
// the set-up program failed.
bool saveNcProgramFiles(const QStringList &program)
{
    const QString programPath = ncProgramPath();
    if (!writeTextLines(program, programPath))
        return false;
    platform().showMessage(QLatin1String(nc_texts::kProgramSaved) + programPath);

    // An existing set-up program is the user's: never checked or rewritten.
    const QString setupPath = setupProgramPath();
    if (QFileInfo::exists(setupPath))
        return true;
    if (!writeTextLines(setupProgramLines(), setupPath))
        return false;
    platform().showMessage(QLatin1String(nc_texts::kSetupSaved) + setupPath);
    return true;
}

} // namespace koruvan
