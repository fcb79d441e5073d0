/*
 * Turns the engraving panel's texts and a seal design into G-code lines, and writes such lines to
 * disk. generateNcProgram first has refusedValue and refusedBit check the texts, since the later
 * steps dereference and copy them without another look. TYOKOKUDATA then fills the plane
 * BMPARYHORI, which the passes read while they append to the same line list between a fixed head
 * and tail. A failure travels back as an NcProgram with a message and no lines. Saving is a
 * separate step that takes finished lines and knows nothing of the canvas.
 */
#include "nc/nc_program.h"

#include "nc/bit_passes.h"
#include "nc/carving_passes.h"
#include "canvas/design_files.h"
#include "nc/machine_transform.h"
#include "nc/nc_texts.h"
#include "nc/plain_decimal.h"
#include "canvas/numbers.h"
#include "canvas/seal_sizes.h"
#include "canvas/utf8.h"

#include <QFileInfo>

#include <algorithm>

namespace koruvan {

namespace {

// What a seal engraver can do with each value; anything else is refused before a line is
// written. Only the angle may be negative; the diameter and the angle are read as numbers
// (surrounding blanks allowed), the other values are copied into the program as they are.
struct ValueRule
{
    EngravingValue value;
    const char *box;
    double min;
    double max;
    bool minExcluded;
    bool readAsNumber;
    // Wording for the message only; the check uses min, max and minExcluded, so a changed limit
    // must be changed here as well.
    const char *range;
};

// GRBL's line buffer: a longer line is refused with error:11 in the middle of a job.
constexpr int kLongestMachineLine = 79;

// The order decides which box is named when several are wrong. Bit and pass depth have no row,
// because refusedBit checks them afterwards with rules that depend on each other.
constexpr ValueRule kRules[] = {
    {EngravingValue::Spindle, nc_texts::kSpindleBox, 0, 30000, false, false, "0～30000 rpm"},
    {EngravingValue::ReturnFeed, nc_texts::kReturnFeedBox, 1, 10000, false, false, "1～10000 mm/min"},
    {EngravingValue::Diameter, nc_texts::kDiameterBox, 0, 30, true, true, "0より大きく30 mm以下"},
    {EngravingValue::Angle, nc_texts::kAngleBox, -360, 360, false, true, "-360～360 度"},
    {EngravingValue::MainDepth, nc_texts::kMainDepthBox, 0, 5, false, false, "0～5 mm"},
    {EngravingValue::OutlineDepth, nc_texts::kOutlineDepthBox, 0, 5, false, false, "0～5 mm"},
    {EngravingValue::MainFeed, nc_texts::kMainFeedBox, 1, 10000, false, false, "1～10000 mm/min"},
    {EngravingValue::OutlineFeed, nc_texts::kOutlineFeedBox, 1, 10000, false, false, "1～10000 mm/min"},
};

// Only the combo box texts can come back empty-handed; diameter, bit and pass depth are plain
// strings and give a value even when blank.
std::optional<QString> valueText(const EngravingTexts &texts, EngravingValue value)
{
    switch (value) {
    case EngravingValue::Diameter:
        return texts.diameter;
    case EngravingValue::OutlineDepth:
        return texts.outlineDepth;
    case EngravingValue::MainDepth:
        return texts.mainDepth;
    case EngravingValue::OutlineFeed:
        return texts.outlineFeed;
    case EngravingValue::MainFeed:
        return texts.mainFeed;
    case EngravingValue::ReturnFeed:
        return texts.returnFeed;
    case EngravingValue::Spindle:
        return texts.spindle;
    case EngravingValue::Angle:
        return texts.angle;
    case EngravingValue::Bit:
        return texts.bit;
    case EngravingValue::PassDepth:
        return texts.passDepth;
    }
    return std::nullopt;
}

// The first value that cannot reach the program, in the order the run reads the boxes.
// A pass feed with no item is allowed: it only ends that pass early.
std::optional<NcProgram> refusedValue(const EngravingTexts &texts)
{
    for (const ValueRule &rule : kRules) {
        const std::optional<QString> value = valueText(texts, rule.value);
        NcProgram refused;
        refused.failedValue = rule.value;
        if (!value) {
            // Let through here because the classic passes accept a missing feed; refusedBit turns
            // it down once a bit is chosen.
            if (rule.value == EngravingValue::MainFeed || rule.value == EngravingValue::OutlineFeed)
                continue;
            refused.failure = utf8(nc_texts::kNoItem).arg(utf8(rule.box));
            return refused;
        }
        // " 10 " is accepted as a diameter, but " 850" as a spindle speed is refused below: that
        // text would go into the program with its blank.
        const QString number = rule.readAsNumber ? value->trimmed() : *value;
        // In range but with a long tail of digits, a value would make a line too long for
        // the machine; no setting needs more than a dozen characters.
        if (number.size() > kLongestValue) {
            refused.failure = utf8(nc_texts::kTooLong).arg(utf8(rule.box), *value).arg(kLongestValue);
            return refused;
        }
        // The rule's minimum decides about the minus sign, so "-5" passes for the angle, while for
        // a depth it is reported as not a number rather than as out of range.
        if (!isPlainDecimal(number, rule.min < 0)) {
            refused.failure = utf8(nc_texts::kNotANumber).arg(utf8(rule.box), *value);
            return refused;
        }
        const double parsed = number.toDouble();
        // With minExcluded a diameter of 0 is refused, whereas a spindle speed of 0 is accepted;
        // the upper limit itself is allowed, so 30 mm passes. Written as a negated "inside" test,
        // it would also refuse a value that compares false with everything.
        if (!(parsed <= rule.max && (rule.minExcluded ? parsed > rule.min : parsed >= rule.min))) {
            refused.failure = utf8(nc_texts::kOutOfRange).arg(utf8(rule.box), *value, utf8(rule.range));
            return refused;
        }
    }
    return std::nullopt;
}

// The failure text must not be empty, because ok() looks at nothing else.
NcProgram refusal(EngravingValue value, const QString &failure)
{
    NcProgram refused;
    refused.failedValue = value;
    refused.failure = failure;
    return refused;
}

// The bit and the depth per pass; a failure names its box.
std::optional<NcProgram> refusedBit(const EngravingTexts &texts, CarvingBit &bit)
{
    const BitReading reading = readCarvingBit(texts.bit);
    if (!reading.bit)
        return refusal(EngravingValue::Bit, reading.failure);
    // Stored before the pass depth is checked, so `bit` may already be changed when a refusal is
    // returned; the caller then drops it.
    bit = *reading.bit;
    if (!texts.passDepth.isEmpty()) {
        const QString box = utf8(nc_texts::kPassDepthBox);
        // Asked before the text is examined, so any depth typed without a bit gets the message
        // about the missing bit, even if it is not a number.
        if (!bit.known())
            return refusal(EngravingValue::PassDepth, utf8(nc_texts::kPassDepthNeedsBit).arg(box, texts.passDepth));
        if (texts.passDepth.size() > kLongestValue)
            return refusal(EngravingValue::PassDepth,
                           utf8(nc_texts::kTooLong).arg(box, texts.passDepth).arg(kLongestValue));
        if (!isPlainDecimal(texts.passDepth, false))
            return refusal(EngravingValue::PassDepth, utf8(nc_texts::kNotANumber).arg(box, texts.passDepth));
        const double depth = texts.passDepth.toDouble();
        // Thinner layers would only multiply the program's length.
        if (!(depth >= 0.01 && depth <= 5))
            return refusal(EngravingValue::PassDepth,
                           utf8(nc_texts::kOutOfRange).arg(box, texts.passDepth, utf8(nc_texts::kPassDepthRange)));
        bit.passDepthMm = depth;
    }
    // The bit's passes carve every part of the plane: a feed to leave out has no meaning.
    if (bit.known()) {
        // generateNcProgram dereferences both feeds when the bit is known, and relies on these two
        // checks to do so.
        if (!texts.mainFeed)
            return refusal(EngravingValue::MainFeed, utf8(nc_texts::kNoItem).arg(utf8(nc_texts::kMainFeedBox)));
        if (!texts.outlineFeed)
            return refusal(EngravingValue::OutlineFeed, utf8(nc_texts::kNoItem).arg(utf8(nc_texts::kOutlineFeedBox)));
    }
    return std::nullopt;
}

} // namespace

void TYOKOKUDATA(SealCanvas &canvas)
{
    SealPlanes &planes = canvas.planes;
    const int w = canvas.width(), h = canvas.height();
    // One pixel of the frame plane decides for the whole design: the middle column, five rows
    // below YOHAKU. This plane is indexed column first here, unlike the row pointers below.
    // Half-even rounding matters for odd widths: 401 gives column 200, 403 gives column 202.
    const bool framed = planes.BMPARYWAKU[static_cast<int>(roundHalfEven(w * 0.5))][YOHAKU + 5];
    for (int y = 0; y < h; ++y) {
        const uint8_t *stroke = planes.BMPARY1.row(y);
        const uint8_t *frame = planes.BMPARYWAKU.row(y);
        const uint8_t *face = planes.BMPARYINZAI.row(y);
        // Every pixel of the row is assigned, so nothing of an earlier carving plane survives and
        // no clearing is needed first.
        uint8_t *hori = planes.BMPARYHORI.row(y);
        for (int x = 0; x < w; ++x)
            hori[x] = (framed ? !stroke[x] : stroke[x] != 0) && face[x] && !frame[x];
    }
}

double carvedDiameter(const SealCanvas &canvas, double typedMm)
{
    // An unframed design is carved at its effective diameter, as the panel would print it.
    return canvas.WAKU_HANBETSU() ? typedMm : formatReal(unframedDiameter(typedMm, canvas.height())).toDouble();
}

NcProgram generateNcProgram(SealCanvas &canvas, const EngravingTexts &texts)
{
    // Both checks come before the canvas is touched: a refused value leaves the old carving plane
    // as it was.
    if (std::optional<NcProgram> refused = refusedValue(texts))
        return *refused;
    CarvingBit bit;
    if (std::optional<NcProgram> refused = refusedBit(texts, bit))
        return *refused;

    NcProgram program;
    program.bit = bit;
    const int h = canvas.height();
    // After refusedValue, only the two pass feeds can still be without an item, so these
    // dereferences hold. The texts are kept as typed, "0.50" staying "0.50", because they are
    // copied into the program.
    const QString spindle = *texts.spindle;
    const QString headFeed = *texts.returnFeed;
    const QString mainDepth = *texts.mainDepth;
    const QString outlineDepth = *texts.outlineDepth;
    const double angle = texts.angle->trimmed().toDouble();
    const double diameter = carvedDiameter(canvas, texts.diameter.trimmed().toDouble());

    // Must run before the passes, which take their pixels from BMPARYHORI.
    TYOKOKUDATA(canvas);
    // A reference, so that the head, the passes and the tail all append to the program that is
    // returned.
    QStringList &nccode = program.lines;
    // With the default texts this gives S850, F400, G0 Z1, M3: the speed is set before the spindle
    // starts, and the tool is lifted before it turns.
    nccode << QLatin1String(nc_texts::kSpindleWord) + spindle << QLatin1String(nc_texts::kFeedWord) + headFeed
           << QLatin1String(nc_texts::kHeadLift) << QLatin1String(nc_texts::kSpindleOn);

    // Set before the settings below, which dereference it; it also stays in the result so that
    // callers can map the design's pixels as the program does.
    program.transform = MachineTransform(canvas.width(), h, diameter, angle, texts.flip);
    // Filled by position, with the outline depth before the main depth. Both are texts, so
    // swapping them would still compile and carve at the wrong depths.
    const CarvingSettings settings{*program.transform, outlineDepth, mainDepth,         texts.outlineFeed,
                                   texts.mainFeed,     headFeed,     texts.backAndForth};
    if (bit.known()) {
        const BitPassSettings bitSettings{
            settings.transform, bit,      outlineDepth,      mainDepth, *texts.outlineFeed,
            *texts.mainFeed,    headFeed, texts.backAndForth};
        const BitPassReport report = carveWithBit(canvas.planes.BMPARYHORI, bitSettings, nccode);
        program.carvePixels = report.carvePixels;
        program.unreachablePixels = report.unreachablePixels;
    } else {
        // The feeds go in as optionals, unlike the bit's settings above, because a classic pass
        // may lack its feed.
        HONBORI2(canvas.planes.BMPARYHORI, settings, nccode);
        RINKAKUHORI(canvas.planes.BMPARYHORI, settings, nccode);
    }

    // The lift comes first, so that the rapid move home does not drag the tool through the work;
    // the spindle stops last.
    nccode << QLatin1String(nc_texts::kTailLift) << QLatin1String(nc_texts::kTailHome)
           << QLatin1String(nc_texts::kSpindleOff);
    // Checked on the finished list, since a line joins several values that are each short enough.
    // A line of 79 characters passes, one of 80 does not, and the message counts lines from 1.
    for (qsizetype i = 0; i < nccode.size(); ++i)
        if (nccode[i].size() > kLongestMachineLine) {
            // A fresh result keeps the lines empty, and no box is named because the length comes
            // from several values together.
            NcProgram refused;
            refused.failure = utf8(nc_texts::kLineTooLong).arg(i + 1).arg(nccode[i].size()).arg(kLongestMachineLine);
            return refused;
        }
    return program;
}

// After homing, G92 declares the spot reached to be X-20 Y-20 Z2; the two rapid moves then go to
// the new zero, first across and then down.
QStringList setupProgramLines()
{
    QStringList lines;
    for (const char *line : nc_texts::kSetupProgram)
        lines << QString::fromLatin1(line);
    return lines;
}

// Plain joining: without its trailing separator, a home of "/a" would give "/atyokokudata.nc".
QString ncProgramPath(const QString &home) { return home + QLatin1String(nc_texts::kProgramName); }
QString setupProgramPath(const QString &home) { return home + QLatin1String(nc_texts::kSetupName); }

// The whole text is built in memory and handed over in one write. The last line gets its line feed
// too, and an empty list gives an empty file.
FileOutcome writeTextLines(const QStringList &lines, const QString &path)
{
    QByteArray bytes;
    for (const QString &line : lines) {
        bytes += line.toUtf8();
        bytes += '\n';
    }
    return writeFileAtomically(path, bytes);
}

bool saveNcProgramFiles(const QStringList &program, const QString &home, QStringList &messages)
{
    const QString programPath = ncProgramPath(home);
    if (const FileOutcome written = writeTextLines(program, programPath); !written) {
        messages << written.message;
        return false;
    }
    messages << QLatin1String(nc_texts::kProgramSaved) + programPath;

    // An existing set-up program is the user's: never checked or rewritten.
    const QString setupPath = setupProgramPath(home);
    if (QFileInfo::exists(setupPath))
        return true;
    // A failure here still leaves the new program file in place, with its message already in the
    // list; false does not mean that nothing was saved.
    if (const FileOutcome written = writeTextLines(setupProgramLines(), setupPath); !written) {
        messages << written.message;
        return false;
    }
    messages << QLatin1String(nc_texts::kSetupSaved) + setupPath;
    return true;
}

} // namespace koruvan
