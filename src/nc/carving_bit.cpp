/*
 * Converts a bit between its written form and CarvingBit, and derives the geometry of its cut.
 * readCarvingBit splits a text at its colons, checks the kind, the number of parts and the ranges,
 * and hands back either a whole bit or a message; text() writes the same form. surfaceRadius
 * builds on flankSlope for the widening of a V cut with depth. Neither reading nor writing touches
 * passDepthMm, so text() does not carry it.
 */
#include "nc/carving_bit.h"

#include "nc/nc_texts.h"
#include "nc/plain_decimal.h"
#include "canvas/numbers.h"
#include "canvas/utf8.h"

#include <QStringList>

#include <cmath>
#include <numbers>

namespace koruvan {

namespace {

// A plain decimal number ("0.2", "30", ".5"): no sign, no exponent, at most 12 characters.
std::optional<double> plainNumber(const QString &text)
{
    if (text.size() > kLongestValue || !isPlainDecimal(text))
        return std::nullopt;
    return text.toDouble();
}

QString outOfRange(const QString &text, const char *range)
{
    return utf8(nc_texts::kOutOfRange).arg(utf8(nc_texts::kBitBox), text, utf8(range));
}

} // namespace

double CarvingBit::flankSlope() const
{
    // An included angle of 60 degrees gives tan(30 degrees), about 0.577 mm of half width per mm
    // of depth.
    return kind == Kind::V ? std::tan(angleDegrees * 0.5 * std::numbers::pi / 180.0) : 0.0;
}

double CarvingBit::surfaceRadius(double depthMm) const
{
    switch (kind) {
    case Kind::Flat:
        return diameterMm * 0.5;
    case Kind::V:
        // A negative depth counts as zero; "v:30:0.1" at 0.2 mm deep gives 0.05 + 0.2 x 0.268,
        // about 0.104 mm.
        return tipMm * 0.5 + std::max(0.0, depthMm) * flankSlope();
    case Kind::None:
        break;
    }
    return 0;
}

QString CarvingBit::text() const
{
    switch (kind) {
    case Kind::Flat:
        return QStringLiteral("flat:") + formatReal(diameterMm);
    case Kind::V:
        return QStringLiteral("v:%1:%2").arg(formatReal(angleDegrees), formatReal(tipMm));
    case Kind::None:
        break;
    }
    return {};
}

QString CarvingBit::caption() const
{
    switch (kind) {
    case Kind::Flat:
        return utf8(nc_texts::kFlatBitCaption).arg(formatReal(diameterMm));
    case Kind::V:
        return utf8(nc_texts::kVBitCaption).arg(formatReal(angleDegrees), formatReal(tipMm));
    case Kind::None:
        break;
    }
    return utf8(nc_texts::kNoBitItem);
}

BitReading readCarvingBit(const QString &text)
{
    BitReading reading;
    if (text.isEmpty()) {
        // Success with a bit of kind None, which differs from an unset bit, the sign of failure.
        reading.bit = CarvingBit{};
        return reading;
    }
    const QStringList parts = text.split(QLatin1Char(':'));
    const QString kind = parts[0].toLower();
    CarvingBit bit;
    if (kind == QLatin1String("flat") && parts.size() == 2) {
        const auto diameter = plainNumber(parts[1]);
        // Text that is no plain number gets the same message as a number out of range.
        if (!diameter || !(*diameter > 0 && *diameter <= 3)) {
            reading.failure = outOfRange(text, nc_texts::kBitDiameterRange);
            return reading;
        }
        bit.kind = CarvingBit::Kind::Flat;
        bit.diameterMm = *diameter;
    } else if (kind == QLatin1String("v") && parts.size() == 3) {
        const auto angle = plainNumber(parts[1]);
        const auto tip = plainNumber(parts[2]);
        if (!angle || !(*angle > 0 && *angle < 180)) {
            reading.failure = outOfRange(text, nc_texts::kBitAngleRange);
            return reading;
        }
        if (!tip || !(*tip >= 0 && *tip <= 3)) {
            reading.failure = outOfRange(text, nc_texts::kBitTipRange);
            return reading;
        }
        bit.kind = CarvingBit::Kind::V;
        bit.angleDegrees = *angle;
        bit.tipMm = *tip;
    } else {
        // Also reached by a known kind with the wrong number of parts, such as "flat:0.2:1".
        reading.failure = utf8(nc_texts::kNotABit).arg(utf8(nc_texts::kBitBox), text);
        return reading;
    }
    reading.bit = bit;
    return reading;
}

} // namespace koruvan
