/*
 * Estimates travel and machine time by replaying an NC program line by line. readWords() picks the
 * few words that matter out of a line, and summarizeToolpath() applies them to a running position,
 * feed and motion mode. These carry over from line to line, so a part of a program gives correct
 * figures only if it starts at the program's first line.
 */
#include "toolpath_summary.h"

#include "nc_texts.h"

#include <cctype>
#include <cmath>
#include <optional>

namespace koruvan {

namespace {

struct Words
{
    std::optional<double> g, x, y, z, f;
    bool g92 = false;
};

// Splits "G01 X3.2Y-1 F250" into letter/number words; text in parentheses is a comment.
Words readWords(const QString &line)
{
    Words words;
    const QByteArray bytes = line.toLatin1();
    int i = 0;
    const int n = bytes.size();
    while (i < n) {
        const char c = bytes[i];
        if (c == '(') {
            // An unclosed parenthesis swallows the rest of the line.
            while (i < n && bytes[i] != ')')
                ++i;
            ++i;
            continue;
        }
        if (c == ';')
            break;
        // Clearing bit 0x20 turns lower case into upper case and moves digits and signs out of the
        // A to Z range, so they are skipped.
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
        // A letter without a number gives up only itself: in "GX5" the G is dropped and X5 is
        // still read. A malformed number such as "1-2" is skipped whole.
        i = j > start ? j : i + 1;
        if (!ok)
            continue;
        switch (letter) {
        case 'G':
            // Other G codes leave the motion mode alone, and of several G0/G1 words on one line
            // the last counts.
            if (value == 92.0)
                words.g92 = true;
            else if (value == 0.0 || value == 1.0)
                words.g = value;
            break;
        case 'X': words.x = value; break;
        case 'Y': words.y = value; break;
        case 'Z': words.z = value; break;
        case 'F': words.f = value; break;
        default: break;
        }
    }
    return words;
}

// A move made before any feed is known adds length but no time, which also avoids a division by
// zero.
double minutesAt(double length, double feed) { return feed > 0 ? length / feed : 0.0; }

} // namespace

ToolpathSummary summarizeToolpath(const QStringList &lines)
{
    ToolpathSummary summary;
    double x = 0, y = 0, z = 0;
    double feed = 0, rapidFeed = 0;
    int motion = -1; // no motion mode until the program sets one
    double minutes = 0;

    for (const QString &raw : lines) {
        const QString line = raw.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('$')))
            continue;
        if (line.startsWith(QLatin1String(nc_texts::kMainMarker)) ||
            line.startsWith(QLatin1String(nc_texts::kOutlineMarker)))
            ++summary.traces;
        const Words words = readWords(line);
        if (words.f) {
            feed = *words.f;
            // The first positive F is kept for rapids, whatever the passes set later. With F400 in
            // the head and F250 afterwards, a 100 mm rapid still takes 100 / 400 = 0.25 minutes,
            // or 15 seconds.
            if (rapidFeed <= 0)
                rapidFeed = feed; // the head's feed
        }
        if (words.g92) {
            x = words.x.value_or(x);
            y = words.y.value_or(y);
            z = words.z.value_or(z);
            continue;
        }
        if (words.g)
            motion = static_cast<int>(*words.g);
        if (motion < 0 || (!words.x && !words.y && !words.z))
            continue;
        // An axis not named on the line keeps its position, so its difference in the length is
        // zero.
        const double nx = words.x.value_or(x), ny = words.y.value_or(y), nz = words.z.value_or(z);
        const double length = std::sqrt((nx - x) * (nx - x) + (ny - y) * (ny - y) + (nz - z) * (nz - z));
        if (motion == 0) {
            summary.rapidMm += length;
            minutes += minutesAt(length, rapidFeed);
        } else {
            summary.cuttingMm += length;
            minutes += minutesAt(length, feed);
            // A slanting feed move that ends lower counts too, not just a vertical one.
            if (nz < z)
                ++summary.plunges;
        }
        x = nx;
        y = ny;
        z = nz;
    }
    summary.seconds = minutes * 60.0;
    return summary;
}

} // namespace koruvan
