#include "canvas/numbers.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace koruvan {

long roundHalfEven(double value)
{
    // The default floating-point rounding mode is to nearest, ties to even.
    return std::lrint(value);
}

QString formatReal(double value)
{
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.15g", value);
    // snprintf follows LC_NUMERIC; the program's texts always use ".".
    for (char *p = buffer; *p; ++p) {
        if (*p == ',')
            *p = '.';
    }
    return QString::fromLatin1(buffer);
}

QString formatCoordinate(double value)
{
    double rounded = std::nearbyint(value * 1000.0) / 1000.0;
    if (rounded == 0.0)
        rounded = 0.0; // drops the sign of -0
    QString text = formatReal(rounded);
    if (!text.contains(QLatin1Char('.')) && !text.contains(QLatin1Char('e')))
        text += QStringLiteral(".0");
    return text;
}

std::optional<double> parseReal(const QString &text)
{
    const QByteArray bytes = text.trimmed().toLatin1();
    if (bytes.isEmpty())
        return std::nullopt;
    bool ok = false;
    const double value = QString::fromLatin1(bytes).toDouble(&ok); // C locale, "." only
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

std::optional<long> parseInteger(const QString &text)
{
    bool ok = false;
    const long value = text.trimmed().toLong(&ok);
    if (!ok)
        return std::nullopt;
    return value;
}

} // namespace koruvan
