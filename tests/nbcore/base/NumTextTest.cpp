// Numbers at the top of the double range: every written form must read back.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <string>

#include "nbcore/base/NumText.h"

using namespace nimbrel;

namespace {

bool ReadsFinite(const std::string& text, double& value) {
    size_t used = 0;
    return ScanDouble(text, value, &used) && used == text.size() && std::isfinite(value);
}

TEST(NumTextEdge, GeneralFormNeverOverflows) {
    // 1.797693134862315e308 is the double just below the 15-digit midpoint
    // (printf gives ...231e+308); the next one up rounds to ...232e+308.
    const double justBelow = 1.797693134862315e308;
    const double justAbove = std::nextafter(justBelow, HUGE_VAL);
    const double values[] = {DBL_MAX, std::nextafter(DBL_MAX, 0.0), justBelow, justAbove, 1.5e308, 1e308};
    for (double magnitude : values) {
        for (double v : {magnitude, -magnitude}) {
            for (int prec = 1; prec <= 17; ++prec) {
                char c[64];
                std::snprintf(c, sizeof c, "%.*g", prec, v);
                const std::string text = FormatG(v, prec);
                double back = 0;
                ASSERT_TRUE(ReadsFinite(text, back)) << v << " at " << prec << " gave " << text;
                double printed = 0;
                if (ReadsFinite(c, printed)) {
                    EXPECT_EQ(text, c) << "a form that reads back is printf's";
                } else {
                    // The largest value of that many digits: one more in the last digit overflows.
                    EXPECT_LE(std::fabs(back), std::fabs(v));
                    const double step = std::pow(10.0, 308 - (prec - 1));
                    EXPECT_GT(std::fabs(back) + step, DBL_MAX) << text;
                    EXPECT_EQ(std::signbit(back), std::signbit(v));
                }
            }
        }
    }
}

TEST(NumTextEdge, LargestFifteenDigitValues) {
    struct Case {
        double value;
        int precision;
        const char* text;
    };
    const double justAbove = std::nextafter(1.797693134862315e308, HUGE_VAL);
    for (const Case& c : {Case{DBL_MAX, 15, "1.79769313486231e+308"}, {-DBL_MAX, 15, "-1.79769313486231e+308"},
                          {justAbove, 15, "1.79769313486231e+308"}, {-justAbove, 15, "-1.79769313486231e+308"},
                          {1.797693134862315e308, 15, "1.79769313486231e+308"},
                          {DBL_MAX, 16, "1.797693134862315e+308"}, {DBL_MAX, 17, "1.7976931348623157e+308"},
                          {DBL_MAX, 9, "1.79769313e+308"}, {DBL_MAX, 3, "1.79e+308"}, {-1.5e308, 1, "-1e+308"},
                          {1e308, 15, "1e+308"}}) {
        EXPECT_EQ(FormatG(c.value, c.precision), c.text) << c.value << " at " << c.precision;
    }
}

TEST(NumTextEdge, FixedFormReadsBackExactly) {
    // Fixed notation writes every integer digit (a 309-digit word for DBL_MAX).
    for (double v : {DBL_MAX, -DBL_MAX, 1e308, -1e308, 1.797693134862315e308}) {
        const std::string text = FormatFixed(v, 15);
        double back = 0;
        ASSERT_TRUE(ReadsFinite(text, back)) << text;
        EXPECT_EQ(back, v);
    }
    EXPECT_EQ(FormatFixed(DBL_MAX, 15).size(), 309u + 1u + 15u);
}

} // namespace
