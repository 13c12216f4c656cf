/*
 * Checks the text, random and number helpers, partly with tables of inputs and expected results,
 * at edges such as empty text, a carry through nines and non-finite numbers.
 */
#include "common/runtime/StringUtility.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <stdexcept>

namespace {

using namespace Quorvane::utility;

TEST(StringUtility, Strip) {
    std::string text = "  ab  ";
    StripString(text, " ");
    EXPECT_EQ(text, "ab");
    text = "   ";
    // Every character is strippable, so the text must end empty, not unchanged.
    StripString(text, " ");
    EXPECT_EQ(text, "");
    text = "xxa";
    LeftStripString(text, "x");
    EXPECT_EQ(text, "a");
    text = "axx";
    RightStripString(text, "x");
    EXPECT_EQ(text, "a");
}

TEST(StringUtility, Split) {
    using V = std::vector<std::string>;
    struct Case {
        std::string text;
        bool trim;
        V expected;
    };
    // Both characters of ,; separate, alone or mixed. Empty text counts as one empty piece, which
    // trim drops.
    const Case cases[] = {
        {"1,,2", true, {"1", "2"}},
        {"1,,2", false, {"1", "", "2"}},
        {",a", false, {"", "a"}},
        {"", false, {""}},
        {"", true, {}},
        {"a;b,c", true, {"a", "b", "c"}},
    };
    for (const auto& c : cases) {
        V tokens;
        SplitString(tokens, c.text, ",;", c.trim);
        EXPECT_EQ(tokens, c.expected) << "'" << c.text << "' trim " << c.trim;
    }
    V tokens{"kept"};
    SplitString(tokens, "x", ",", true);
    EXPECT_EQ(tokens, (V{"kept", "x"})) << "the output list is not cleared";
}

TEST(StringUtility, WordLength) {
    EXPECT_EQ(WordLength("ab_c d", 0, "_"), 4u);
    EXPECT_EQ(WordLength("ab_c d", 0, ""), 2u);
    // A start past the end gives 0.
    EXPECT_EQ(WordLength("ab", 5, ""), 0u);
}

TEST(StringUtility, UniformRandIntStaysInRange) {
    EXPECT_EQ(UniformRandInt(5, 5), 5);
    for (int i = 0; i < 1000; ++i) {
        // Seven possible values, on both sides of zero.
        const int v = UniformRandInt(-3, 3);
        ASSERT_GE(v, -3);
        ASSERT_LE(v, 3);
    }
    // The full 32-bit span must not divide by zero.
    UniformRandInt(std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max());
}

TEST(Convert, ThreeDecimals) {
    struct Case {
        double value;
        const char* text;
    };
    // 0.0005 is the threshold for rounding up. 2.9996 and 9.9996 carry into the whole part, the
    // second adding a digit, and 99.9999 carries through two nines. -0.0001 keeps its sign
    // although its digits are all zero.
    const Case cases[] = {
        {1.5, "1.500"},       {0.0004, "0.000"},     {0.0005, "0.001"},   {2.9996, "3.000"},
        {99.9999, "100.000"}, {-1.25, "-1.250"},     {-0.0001, "-0.000"}, {0.0, "0.000"},
        {9.9996, "10.000"},   {123456789.5, "123456789.500"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Convert::ConvertDoubleToString3p(c.value), c.text) << c.value;
    }
    EXPECT_EQ(Convert::ConvertFloatToString3p(0.25f), "0.250");
    EXPECT_EQ(Convert::ConvertIntToString(4294967295u), "4294967295");
    EXPECT_EQ(Convert::ConvertIntToString(0), "0");
}

TEST(Convert, NonFiniteValuesRaise) {
    // The fraction of both values is NaN, which the rounding refuses.
    EXPECT_ANY_THROW(Convert::ConvertDoubleToString3p(std::numeric_limits<double>::infinity()));
    EXPECT_ANY_THROW(Convert::ConvertDoubleToString3p(std::nan("")));
}

}  // namespace
