/*
 * Checks number rounding, text output and parsing against fixed pairs of input and result; the
 * tests share no state.
 */
#include "canvas/numbers.h"

#include <gtest/gtest.h>

using namespace koruvan;

TEST(Numbers, RoundsHalvesToEven)
{
    const std::pair<double, long> cases[] = {{0.5, 0},  {1.5, 2},   {2.5, 2},     {3.5, 4},
                                             {-0.5, 0}, {-1.5, -2}, {104.5, 104}, {2.4999, 2}};
    for (auto [value, expected] : cases)
        EXPECT_EQ(roundHalfEven(value), expected) << value;
}

TEST(Numbers, CoordinateText)
{
    // Thousandths round with ties to even, so 0.0005 gives 0 and 0.0015 gives 0.002. A value that
    // rounds to zero loses its minus sign, and at least one decimal stays.
    const std::pair<double, const char *> cases[] = {
        {3.225, "3.225"}, {-0.05, "-0.05"},   {12, "12.0"},   {2, "2.0"},      {0, "0.0"},       {-0.0004, "0.0"},
        {-0.0, "0.0"},    {1.23456, "1.235"}, {-5.0, "-5.0"}, {0.0005, "0.0"}, {0.0015, "0.002"}};
    for (auto [value, expected] : cases)
        EXPECT_EQ(formatCoordinate(value).toStdString(), expected) << value;
}

TEST(Numbers, RealTextIsShortestWithFifteenDigits)
{
    EXPECT_EQ(formatReal(11.6052631578947368).toStdString(), "11.6052631578947");
    EXPECT_EQ(formatReal(10.5).toStdString(), "10.5");
    EXPECT_EQ(formatReal(24).toStdString(), "24");
    // The sum is stored as 0.30000000000000004, and stopping at fifteen significant digits hides
    // that error.
    EXPECT_EQ(formatReal(0.1 + 0.2).toStdString(), "0.3");
}

TEST(Numbers, ParsesOnlyWholeNumbers)
{
    EXPECT_EQ(parseReal(" 10.5 ").value(), 10.5);
    EXPECT_FALSE(parseReal("10,5").has_value());
    EXPECT_FALSE(parseReal("").has_value());
    EXPECT_FALSE(parseReal("abc").has_value());
    EXPECT_EQ(parseInteger("850").value(), 850);
    EXPECT_FALSE(parseInteger("8.5").has_value());
}
