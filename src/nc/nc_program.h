#pragma once
// The NC program of a design: the carving plane, the program head, the two carving passes
// and the tail, from the texts of the engraving parameter panel; and the files it is saved to.

#include "nc/carving_bit.h"
#include "canvas/design_files.h"
#include "nc/machine_transform.h"
#include "canvas/seal_planes.h"

#include <QString>
#include <QStringList>
#include <optional>

namespace koruvan {

// The panel's values as its controls hold them. A combo box with no selected item is
// std::nullopt; selected items are used verbatim in the program.
struct EngravingTexts
{
    QString diameter = QStringLiteral("10");                      // Edit4
    std::optional<QString> outlineDepth = QStringLiteral("0.25"); // ComboBox6
    std::optional<QString> mainDepth = QStringLiteral("0.65");    // ComboBox7
    std::optional<QString> outlineFeed = QStringLiteral("150");   // ComboBox8
    std::optional<QString> mainFeed = QStringLiteral("250");      // ComboBox9
    std::optional<QString> returnFeed = QStringLiteral("400");    // ComboBox10 (head feed)
    std::optional<QString> spindle = QStringLiteral("850");       // ComboBox11
    std::optional<QString> angle = QStringLiteral("0");           // ComboBox12
    bool backAndForth = false;                                    // CheckBox2
    bool flip = false;                                            // CheckBox3
    // The bit as "flat:D" or "v:ANGLE:TIP"; empty for none (the classic passes, unchanged).
    QString bit;
    // Deepest cut in one pass, mm; empty for none. Only with a bit.
    QString passDepth;
};

// The panel's values by name, for messages that point at one of them.
enum class EngravingValue {
    Diameter,
    OutlineDepth,
    MainDepth,
    OutlineFeed,
    MainFeed,
    ReturnFeed,
    Spindle,
    Angle,
    Bit,
    PassDepth
};

// The program's lines, or why it could not be built (then lines is empty).
struct NcProgram
{
    QStringList lines;
    QString failure;
    std::optional<EngravingValue> failedValue; // the value the failure is about
    CarvingBit bit;                            // the bit the program was made for
    std::optional<MachineTransform> transform; // how it maps the design's pixels
    int carvePixels = 0;                       // with a bit: pixels to be cut ...
    int unreachablePixels = 0;                 // ... and of them, those the bit cannot reach
    bool ok() const { return failure.isEmpty(); }
};

// Builds the carving plane BMPARYHORI: with a frame, the face less strokes and frame; without
// one, the strokes on the face less the frame.
void TYOKOKUDATA(SealCanvas &canvas);

// The diameter the program maps the design to when `typedMm` is typed: as typed for a framed
// design, the effective diameter (unframedDiameter) as the panel prints it for an unframed one.
double carvedDiameter(const SealCanvas &canvas, double typedMm);

// A generation run without the files: rebuilds the carving plane and returns the whole
// program. Every value must be a plain decimal number within what a seal engraver can do
// (depths 0 to 5 mm, feeds 1 to 10000 mm/min, spindle 0 to 30000 rpm, diameter above 0 and
// at most 30 mm, angle -360 to 360 degrees); anything else, or no item in a box, is a
// failure that names the box and the value. A missing pass feed only ends that pass early.
// With a bit the passes are the bit's own (bit_passes.h), every feed is needed, and the
// depth per pass (0.01 to 5 mm) may split the cuts into layers.
NcProgram generateNcProgram(SealCanvas &canvas, const EngravingTexts &texts);

// The set-up program "inzaiset.nc".
QStringList setupProgramLines();

// `home`: the home folder with a trailing separator.
QString ncProgramPath(const QString &home);    // home + "tyokokudata.nc"
QString setupProgramPath(const QString &home); // home + "inzaiset.nc"

// Lines ended by a line feed, written atomically; a failure's message names the file.
FileOutcome writeTextLines(const QStringList &lines, const QString &path);

// Saves the program as "tyokokudata.nc" and, when there is none yet, the set-up program as
// "inzaiset.nc", both in the home folder; messages gets the sentence of each written file, or
// of the failure. False after a write failure; the steps after it do not happen.
bool saveNcProgramFiles(const QStringList &program, const QString &home, QStringList &messages);

} // namespace koruvan
