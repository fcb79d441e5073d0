/*
 * Replays an NC program line by line to measure its travel and time. readNcWords splits a line
 * into words; summarizeToolpath keeps the state that carries over between lines (position, feed,
 * spindle, motion mode) and queues each move in a MotionPlanner. While reading, answeredAt holds
 * counts of finished blocks, not seconds. They are turned into times only after the last line,
 * when the planner knows every move.
 */
#include "nc/toolpath_summary.h"

#include "nc/nc_texts.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <optional>

namespace koruvan {

// Splits "G01 X3.2Y-1 F250" into letter/number words; text in parentheses is a comment.
NcWords readNcWords(const QString &line)
{
    NcWords words;
    const QByteArray bytes = line.toLatin1();
    int i = 0;
    const int n = bytes.size();
    while (i < n) {
        const char c = bytes[i];
        if (c == '(') {
            // A comment that is never closed swallows the rest of the line.
            while (i < n && bytes[i] != ')')
                ++i;
            ++i;
            continue;
        }
        if (c == ';')
            break;
        // Clearing this bit turns "g" into "G", so lower-case words are read too; digits, blanks
        // and signs fall outside A to Z and are skipped.
        const char letter = static_cast<char>(c & ~0x20);
        if (letter < 'A' || letter > 'Z') {
            ++i;
            continue;
        }
        int j = i + 1;
        while (j < n && (bytes[j] == ' ' || bytes[j] == '\t'))
            ++j;
        const int start = j;
        while (j < n && (std::isdigit(static_cast<unsigned char>(bytes[j])) || bytes[j] == '.' || bytes[j] == '-' ||
                         bytes[j] == '+'))
            ++j;
        bool ok = false;
        const double value = bytes.mid(start, j - start).toDouble(&ok);
        // A letter with no number is passed over alone, so "GX1" still yields X1. Text such as
        // "1-2" is consumed whole but fails to convert, and its word is dropped.
        i = j > start ? j : i + 1;
        if (!ok)
            continue;
        switch (letter) {
        case 'G':
            // Compared as numbers, so "G00" and "G0" are the same, while "G92.1" matches nothing
            // and is ignored. Of several motion words in a line, the last one counts.
            if (value == 92.0)
                words.g92 = true;
            else if (value == 0.0 || value == 1.0)
                words.g = value;
            else if (value == 4.0)
                words.dwell = true;
            else if (value == 10.0)
                words.offsetChange = true;
            break;
        case 'M':
            if (value == 3.0 || value == 4.0 || value == 5.0) {
                words.spindleChange = true;
                words.spindleOn = value != 5.0;
            } else if (value == 0.0 || value == 1.0 || value == 2.0 || value == 30.0) {
                words.programStop = true;
            }
            break;
        case 'S':
            words.s = value;
            break;
        case 'P':
            words.p = value;
            break;
        case 'X':
            words.x = value;
            break;
        case 'Y':
            words.y = value;
            break;
        case 'Z':
            words.z = value;
            break;
        case 'F':
            words.f = value;
            break;
        default:
            break;
        }
    }
    return words;
}

ToolpathSummary summarizeToolpath(const QStringList &lines, const MotionSettings &settings, int feedOverridePercent)
{
    ToolpathSummary summary;
    summary.answeredAt.reserve(static_cast<std::size_t>(lines.size()));
    MotionPlanner planner(settings);
    const int plannerBlocks = std::max(1, settings.plannerBlocks);
    double x = 0, y = 0, z = 0;
    double feed = 0, spindleSpeed = 0;
    bool spindleOn = false;
    int motion = -1; // no motion mode until the program sets one
    // Blocks the machine has surely finished: all of them at the last point where it waited.
    int blocksAtLastWait = 0;

    // Both steps belong together: the planner starts the next move from rest, and `answered`
    // learns that all blocks so far are done.
    auto waitForMoves = [&] {
        planner.synchronize();
        blocksAtLastWait = planner.blockCount();
    };
    // Without a wait, a line is answered once its block fits into the planner. With 15 planner
    // blocks, 20 queued and the last wait at block 2, the first 5 have finished; had the last wait
    // been at block 10, it would be 10.
    auto answered = [&](bool waited) {
        // Index of the last block the machine has finished when this line is answered.
        const int finished =
            waited ? planner.blockCount() : std::max(blocksAtLastWait, planner.blockCount() - plannerBlocks);
        summary.answeredAt.push_back(finished);
    };

    for (const QString &raw : lines) {
        const QString line = raw.trimmed();
        if (line.startsWith(QLatin1Char('$'))) {
            waitForMoves();
            answered(true);
            continue;
        }
        // Even a blank line gets an entry, which keeps answeredAt in step with the line numbers.
        if (line.isEmpty()) {
            answered(false);
            continue;
        }
        if (line.startsWith(QLatin1String(nc_texts::kMainMarker)) ||
            line.startsWith(QLatin1String(nc_texts::kOutlineMarker)))
            ++summary.traces;
        const NcWords words = readNcWords(line);
        bool waited = false;
        // Taken before the move, because a feed applies to the move on its own line.
        if (words.f)
            feed = *words.f;
        // Compares with the speed and spindle state from before this line, so both are updated
        // only afterwards. Repeating S850 at 850 causes no wait.
        if (words.spindleChange || (words.s && spindleOn && *words.s != spindleSpeed) || words.offsetChange) {
            waitForMoves();
            waited = true;
        }
        if (words.s)
            spindleSpeed = *words.s;
        if (words.spindleChange)
            spindleOn = words.spindleOn;
        if (words.dwell) {
            // The planner's dwell already comes after the queued moves, so only the block mark is
            // updated here. Without P the pause is 0 seconds.
            planner.dwell(words.p.value_or(0.0));
            blocksAtLastWait = planner.blockCount();
            waited = true;
        }
        // Axes not named keep their value, and no travel is counted. After "G92 X-20.0 Y-20.0
        // Z2.0", a "G0X0Y0" is therefore a move of about 28.3 mm.
        if (words.g92) {
            waitForMoves();
            x = words.x.value_or(x);
            y = words.y.value_or(y);
            z = words.z.value_or(z);
            answered(true);
            continue;
        }
        if (words.g)
            motion = static_cast<int>(*words.g);
        // On G4 and G10 lines the axis words are not targets, so they must not move the position.
        // Before the first G0 or G1, coordinates are ignored.
        if (motion >= 0 && !words.dwell && !words.offsetChange && (words.x || words.y || words.z)) {
            const double nx = words.x.value_or(x), ny = words.y.value_or(y), nz = words.z.value_or(z);
            const double length = std::sqrt((nx - x) * (nx - x) + (ny - y) * (ny - y) + (nz - z) * (nz - z));
            if (motion == 0) {
                summary.rapidMm += length;
                planner.addMove({x, y, z}, {nx, ny, nz}, 0.0, true);
            } else {
                summary.cuttingMm += length;
                // F250 with an override of 120 is planned at 300 mm/min; rapid moves are not
                // scaled.
                if (feed > 0) // without a feed the machine refuses the move
                    planner.addMove({x, y, z}, {nx, ny, nz}, feed * feedOverridePercent / 100.0, false);
                // Only a real descent counts: repeating the same Z, or cutting level, adds no
                // plunge.
                if (nz < z)
                    ++summary.plunges;
            }
            x = nx;
            y = ny;
            z = nz;
        }
        // Unlike a spindle change, a stop waits for the move on its own line as well, so it is
        // handled after the move.
        if (words.programStop) {
            waitForMoves();
            waited = true;
        }
        answered(waited);
    }
    // Needs the complete program, since the look-ahead lets later moves change the speed at which
    // earlier ones end. Below, a count of 5 asks for block index 4, and a count of 0 asks for -1,
    // which gives 0 seconds.
    summary.seconds = planner.totalSeconds();
    // Block counts become the time at which those blocks have run.
    for (double &at : summary.answeredAt)
        at = planner.finishTime(static_cast<int>(at) - 1);
    return summary;
}

} // namespace koruvan
