#pragma once
// The numbers the engraving takes from its boxes and from the bit's text.

#include <QString>

namespace koruvan {

// The most characters of one value.
inline constexpr int kLongestValue = 12;

// Digits with at most one decimal point, and a leading minus where negatives are allowed:
// no exponent, no sign, no G-code word or realtime command can pass.
inline bool isPlainDecimal(const QString &text, bool minusAllowed = false)
{
    qsizetype i = minusAllowed && text.startsWith(QLatin1Char('-')) ? 1 : 0;
    int digits = 0, points = 0;
    for (; i < text.size(); ++i) {
        const QChar ch = text[i];
        if (ch >= QLatin1Char('0') && ch <= QLatin1Char('9'))
            ++digits;
        else if (ch == QLatin1Char('.') && ++points == 1)
            continue;
        else
            return false;
    }
    return digits > 0;
}

} // namespace koruvan
