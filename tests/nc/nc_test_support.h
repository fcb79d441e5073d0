#pragma once
// Small designs for the NC tests: a 250 x 250 canvas whose carving plane is exactly the
// given pixels, framed or not.

#include "nc/nc_program.h"
#include "canvas/numbers.h"
#include "canvas/seal_planes.h"

#include <QStringList>
#include <initializer_list>
#include <memory>
#include <ostream>

// Readable failure output for texts and lines.
inline void PrintTo(const QString &text, std::ostream *os) { *os << '"' << text.toStdString() << '"'; }

namespace koruvan::nctest {

struct Pixels
{
    int column0, column1, row0, row1; // inclusive
};

// Framed: the face is exactly the pixels (no strokes) and one frame pixel marks the frame
// test position, off the face. Unframed: a full face with the pixels as strokes.
inline std::unique_ptr<SealCanvas> designCutting(std::initializer_list<Pixels> pixels, bool framed = true,
                                                 int side = 250)
{
    auto canvas = std::make_unique<SealCanvas>();
    if (side != canvas->width())
        canvas->resizeCanvas(side);
    SealPlanes &planes = canvas->planes;
    if (framed) {
        planes.BMPARYWAKU[static_cast<int>(roundHalfEven(side * 0.5))][25] = true;
    } else {
        for (int y = 0; y < side; ++y)
            for (int x = 0; x < side; ++x)
                planes.BMPARYINZAI[x][y] = true;
    }
    for (const Pixels &p : pixels)
        for (int y = p.row0; y <= p.row1; ++y)
            for (int x = p.column0; x <= p.column1; ++x)
                (framed ? planes.BMPARYINZAI : planes.BMPARY1)[x][y] = true;
    return canvas;
}

// Panel defaults with the diameter typed as "10.5".
inline EngravingTexts texts105()
{
    EngravingTexts texts;
    texts.diameter = QStringLiteral("10.5");
    return texts;
}

inline QStringList lines(const char *text) { return QString::fromUtf8(text).split(QLatin1Char('\n')); }

inline const QStringList kHead = {"S850", "F400", "G0 Z1", "M3"};
inline const QStringList kTail = {"G0 Z1", "G0 X0Y0", "M5"};

// The body of a generated program: head and tail checked and stripped.
inline QStringList body(const NcProgram &program)
{
    if (!program.ok() || program.lines.size() < 7 || program.lines.mid(0, 4) != kHead ||
        program.lines.mid(program.lines.size() - 3) != kTail)
        return {QStringLiteral("<bad program: %1>").arg(program.failure + program.lines.join(QLatin1Char('|')))};
    return program.lines.mid(4, program.lines.size() - 7);
}

} // namespace koruvan::nctest
