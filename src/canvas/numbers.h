#pragma once
// The program's number rules, in one place: integer rounding is to the nearest with halves
// to the even neighbour, real numbers print in shortest form with up to 15 significant
// digits and "." whatever the locale, and coordinates carry three decimals at most.

#include <QString>
#include <optional>

namespace koruvan {

// Nearest integer, halves to even (2.5 -> 2, 3.5 -> 4, -0.5 -> 0).
long roundHalfEven(double value);

// Shortest form with up to 15 significant digits ("%.15g"), "." as decimal separator.
QString formatReal(double value);

// Millimetre text of an NC coordinate: rounded to 0.001 (halves to even), shortest form,
// ".0" appended to whole numbers, never "-0".
QString formatCoordinate(double value);

// Reads a decimal number written with "." (surrounding blanks allowed); nullopt if the text
// is not a number. Used wherever the program takes a number from a text box.
std::optional<double> parseReal(const QString &text);
std::optional<long> parseInteger(const QString &text);

} // namespace koruvan
