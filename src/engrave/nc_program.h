#pragma once
// The NC program of a design: the carving plane, the program head, the two carving passes
// and the tail, from the texts of the engraving parameter panel; and the files it is saved to.

#include "seal_planes.h"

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
};

// The program's lines, or why it could not be built (then lines is empty).
struct NcProgram
{
    QStringList lines;
    QString failure;
    bool ok() const { return failure.isEmpty(); }
};

// Builds the carving plane BMPARYHORI: with a frame, the face less strokes and frame; without
// one, the strokes on the face less the frame.
void TYOKOKUDATA(SealCanvas &canvas);

// A generation run without the files: rebuilds the carving plane and returns the whole
// program. A diameter that is not a number, or no item / no number in the spindle, head
// feed, depth or angle boxes, is a failure; a missing pass feed only ends that pass early.
NcProgram generateNcProgram(SealCanvas &canvas, const EngravingTexts &texts);

// The set-up program "inzaiset.nc".
QStringList setupProgramLines();

QString ncProgramPath();    // home directory + "tyokokudata.nc"
QString setupProgramPath(); // home directory + "inzaiset.nc"

// Lines ended by a line feed, written atomically; on failure shows a message naming the
// file and returns false.
bool writeTextLines(const QStringList &lines, const QString &path);

// Saves the program as "tyokokudata.nc" and, when there is none yet, the set-up program as
// "inzaiset.nc", with the message of each written file. False after a write failure (its
// message shown); the steps after it do not happen.
bool saveNcProgramFiles(const QStringList &program);

} // namespace koruvan
