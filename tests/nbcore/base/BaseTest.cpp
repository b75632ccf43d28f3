/*
 * Exercises the helpers the library rests on: comparison without case, errors, keyword records,
 * reading and writing of numbers, the random source, and range arithmetic. The parts meet in a few
 * places: a TException owns a TKQstructure with the details of the failure, and a record keeps a
 * double as six-decimal text beside the value itself. Tests build their own objects and do not
 * depend on one another. The random source is shared by the whole process, so the test that
 * replaces it puts the default back before its local counter goes away.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "nbcore/base/NumText.h"
#include "nbcore/base/Random.h"
#include "nbcore/base/Ranges.h"
#include "nbcore/base/StrCase.h"
#include "nbcore/base/TException.h"
#include "nbcore/base/TKQstructure.h"
#include "nbcore/base/Text.h"

using namespace nimbrel;

TEST(StrCase, OrdersAsUpperCaseBytes) {
    struct Case { const char* a; const char* b; int sign; } cases[] = {
        {"quit", "QUIT", 0}, {"Data", "DataStats", -1}, {"", "", 0}, {"b", "A", 1},
        {"a1", "A1", 0}, {"x_", "X[", 1}, {"a_b", "A[B", 1},
    };
    for (const auto& c : cases) {
        // The name is qualified because platforms may also declare a global strcasecmp, and with
        // the using directive a plain call could be ambiguous.
        int r = nimbrel::strcasecmp(c.a, c.b);
        EXPECT_EQ((r > 0) - (r < 0), c.sign) << c.a << " vs " << c.b;
    }
}

TEST(TExceptionTest, CopyOwnsItsOwnRecord) {
    try {
        auto rec = MakeError("invalid-message");
        // release gives up ownership to the exception. The check below that the two pointers
        // differ shows that copying duplicates the record instead of sharing it.
        throw TException("d", "k", "W::f", rec.release());
    } catch (TException e) {
        TException copy = e;
        ASSERT_TRUE(copy.record);
        EXPECT_NE(copy.record.get(), e.record.get());
        EXPECT_EQ(copy.record->Find("type")->Head(), "invalid-message");
        EXPECT_EQ(copy.Report(), "d k W::f");
    }
}

TEST(TKQstructureTest, ReplacingKeepsFirstSpellingAndPlace) {
    TKQstructure p("Params");
    p.SetDouble("LEARNINGRATE", 0.8);
    p.SetLong("EPOCHS", 3);
    // The keyword differs in case alone, so this replaces entry 0: the count stays 2 and the first
    // spelling stays.
    p.SetDouble("learningrate", 0.5);
    ASSERT_EQ(p.Count(), 2);
    EXPECT_EQ(p.KeywordAt(0), "LEARNINGRATE");
    EXPECT_EQ(p.ValueAt(0).Head(), "0.500000");
    p.SetDouble("tiny", 1e-7);
    EXPECT_EQ(p.Find("TINY")->Head(), "0.000000");
    // The text of 1e-7 is "0.000000", so whoever reads through Head gets 0. Number, tested next,
    // is the way to the exact value.
    EXPECT_EQ(str2doubleThrow(p.Find("tiny")->Head()), 0.0);
}

// The text stays six decimals; the number read back is the double that was set,
// in copies too. A value set as text reads as its text.
TEST(TKQstructureTest, NumberIsTheDoubleThatWasSet) {
    TKQstructure p("Params");
    // Values such as 4.9e-7 and 1/3 cannot survive six decimals, so equality here shows that the
    // double itself is kept. The copy constructor and the assignment are tried apart.
    for (double v : {1e-7, 4.9e-7, -3e-9, 0.1, 1.0 / 3.0, 123456.7890123}) {
        p.SetDouble("rate", v);
        const TKQstructure copy(p);
        TKQstructure assigned;
        assigned = p;
        EXPECT_EQ(p.Find("rate")->Number(), v);
        EXPECT_EQ(copy.Find("rate")->Number(), v);
        EXPECT_EQ(assigned.Find("rate")->Number(), v);
    }
    EXPECT_EQ(p.Find("rate")->Head(), "123456.789012");
    // Setting text must also drop the stored double, or Number would go on returning
    // 123456.7890123. Text that is no number is accepted here and throws when Number reads it.
    p.SetString("rate", "0.25");
    EXPECT_EQ(p.Find("rate")->Number(), 0.25);
    p.SetString("rate", "abc");
    EXPECT_THROW(p.Find("rate")->Number(), TException);
}

TEST(TKQstructureTest, ManyFieldsKeepOrderAndRemoveMovesLast) {
    TKQstructure r;
    EXPECT_EQ(r.Head(), "unknown");
    for (int i = 0; i < 17; ++i) r.SetLong("k" + std::to_string(i), i);
    for (int i = 0; i < 17; ++i) EXPECT_EQ(r.KeywordAt(i), "k" + std::to_string(i));
    TKQstructure three;
    three.SetString("a", "1");
    three.SetString("b", "2");
    three.SetString("c", "3");
    three.Remove("b");
    ASSERT_EQ(three.Count(), 2);
    EXPECT_EQ(three.KeywordAt(1), "c");
    three.Remove("nothing");
    EXPECT_EQ(three.Count(), 2);
}

TEST(TKQstructureTest, ThrowingLookups) {
    TKQstructure r;
    r.SetString("flag", "True");
    r.SetString("other", "yes");
    EXPECT_EQ(r.Find("absent"), nullptr);
    EXPECT_TRUE(r.DerefBoolThrow("FLAG"));
    try {
        r.DerefThrow("absent");
        FAIL();
    } catch (const TException& e) {
        EXPECT_EQ(e.detail, "cannot find keyword absent");
        EXPECT_EQ(e.where, "TKQstructure::DerefThrow");
        EXPECT_EQ(e.record->Find("expected")->Head(), "absent");
    }
    try {
        r.DerefBoolThrow("other");
        FAIL();
    } catch (const TException& e) {
        EXPECT_EQ(e.detail, "boolean field expected");
    }
    EXPECT_NO_THROW(r.CheckMessage("flag", "TRUE"));
    try {
        r.CheckMessage("flag", "false");
        FAIL();
    } catch (const TException& e) {
        EXPECT_EQ(e.detail, "invalid message: expected value false");
    }
    try {
        r.CheckMessage("gone", "");
        FAIL();
    } catch (const TException& e) {
        EXPECT_EQ(e.detail, "invalid message: expected gone");
    }
}

TEST(NumTextTest, ParsingTakesTheLongestDecimalPrefix) {
    EXPECT_EQ(str2doubleThrow("12abc"), 12.0);
    EXPECT_EQ(str2doubleThrow("  -1.5e2"), -150.0);
    EXPECT_EQ(str2longThrow("+42x"), 42);
    // strtod would take "inf" and "nan", but str2doubleThrow refuses them, as it does a sign
    // without digits.
    for (const char* bad : {"abc", "", "inf", "nan", "-", "+-1"}) {
        try {
            str2doubleThrow(bad);
            FAIL() << bad;
        } catch (const TException& e) {
            EXPECT_EQ(e.detail, std::string(bad) + " is not a double");
        }
    }
    EXPECT_THROW(str2longThrow("x1"), TException);
    // 10^20 - 1 is beyond a 64-bit long, and it must throw, not be cut to the nearest limit.
    EXPECT_THROW(str2longThrow("99999999999999999999"), TException);
}

TEST(NumTextTest, GivenValuesMustBeOneWholeNumber) {
    // Where the readers above take a prefix, a given value is the whole text or nothing.
    struct Case { const char* text; ValueRead real; ValueRead integer; };
    // Each row gives the outcome of the real read and of the integer read. An exponent rules out
    // an integer even for a whole value such as 3e5, and the form is judged before the range:
    // 1e999 is out of range as a real but NotInteger as an integer.
    const Case cases[] = {
        {" 12  ", ValueRead::Ok, ValueRead::Ok},
        {"-7", ValueRead::Ok, ValueRead::Ok},
        {"1.5", ValueRead::Ok, ValueRead::NotInteger},
        {"3e5", ValueRead::Ok, ValueRead::NotInteger},
        {"12abc", ValueRead::NotNumber, ValueRead::NotNumber},
        {"1.5 x", ValueRead::NotNumber, ValueRead::NotNumber},
        // every byte below '!' around a value is a blank
        {"1\t", ValueRead::Ok, ValueRead::Ok},
        {"\r\x01 7\x1f", ValueRead::Ok, ValueRead::Ok},
        {"1\t2", ValueRead::NotNumber, ValueRead::NotNumber},
        {"", ValueRead::NotNumber, ValueRead::NotNumber},
        {" \t", ValueRead::NotNumber, ValueRead::NotNumber},
        // bytes from 0x80 up are no blanks: a minus sign U+2212 makes a word that is no number
        {"\xe2\x88\x92" "1", ValueRead::NotNumber, ValueRead::NotNumber},
        {"1\xc2\xa0", ValueRead::NotNumber, ValueRead::NotNumber},
        // a whole value written with a point is that integer
        {"2.0", ValueRead::Ok, ValueRead::Ok},
        {"4.", ValueRead::Ok, ValueRead::Ok},
        {"-3.000\t", ValueRead::Ok, ValueRead::Ok},
        {".0", ValueRead::Ok, ValueRead::Ok},
        {"2.5", ValueRead::Ok, ValueRead::NotInteger},
        {"2.01", ValueRead::Ok, ValueRead::NotInteger},
        {"1e3", ValueRead::Ok, ValueRead::NotInteger},
        {"2.0e0", ValueRead::Ok, ValueRead::NotInteger},
        {".", ValueRead::NotNumber, ValueRead::NotNumber},
        {"-.", ValueRead::NotNumber, ValueRead::NotNumber},
        {"99999999999999999999.0", ValueRead::Ok, ValueRead::OutOfRange},
        {"inf", ValueRead::NotNumber, ValueRead::NotNumber},
        {"0x10", ValueRead::NotNumber, ValueRead::NotNumber},
        {"1e999", ValueRead::OutOfRange, ValueRead::NotInteger},
        {"99999999999999999999", ValueRead::Ok, ValueRead::OutOfRange},
    };
    for (const Case& c : cases) {
        // Both outputs start at -1 so that a failed read can be seen to leave them untouched.
        double real = -1;
        long integer = -1;
        EXPECT_EQ(ReadRealValue(c.text, real), c.real) << c.text;
        EXPECT_EQ(ReadIntegerValue(c.text, integer), c.integer) << c.text;
        if (c.real != ValueRead::Ok) {
            EXPECT_EQ(real, -1) << c.text;
        }
        if (c.integer != ValueRead::Ok) {
            EXPECT_EQ(integer, -1) << c.text;
        }
    }
    const std::pair<const char*, long> wholes[] = {
        {"+42", 42}, {"2.0", 2}, {"4.", 4}, {"-3.000\t", -3}, {".0", 0}, {"-0.0", 0}, {"7\t", 7}};
    for (const auto& [text, expected] : wholes) {
        long integer = -1;
        ASSERT_EQ(ReadIntegerValue(text, integer), ValueRead::Ok) << text;
        EXPECT_EQ(integer, expected) << text;
    }
}

TEST(NumTextTest, FormatsMatchPrintf) {
    const double values[] = {0.0, 0.1, 2.0, 1e-20, -123.456789012345678, 1e300, 5e-324, 0.5};
    for (double v : values) {
        for (int prec : {6, 8, 12, 15}) {
            // The longest text is 1e300 in fixed form with 15 decimals, 301 + 1 + 15 = 317
            // characters, so 512 is enough.
            char g[512], f[512];
            snprintf(g, sizeof g, "%.*g", prec, v);
            snprintf(f, sizeof f, "%.*f", prec, v);
            EXPECT_EQ(FormatG(v, prec), g);
            EXPECT_EQ(FormatFixed(v, prec), f);
        }
    }
    EXPECT_EQ(FormatInteger(-7), "-7");
}

TEST(RandomTest, RangeSeedAndScriptedSource) {
    SRand(1);
    int first = Rand();
    SRand(1);
    EXPECT_EQ(Rand(), first);
    for (int i = 0; i < 100000; ++i) {
        int r = Rand();
        ASSERT_GE(r, 0);
        ASSERT_LE(r, 32767);
    }
    int next = 5;
    // The source holds next by reference, so it has to be taken out before next goes out of scope.
    SetRandSource([&] { return next++; });
    EXPECT_EQ(Rand(), 5);
    EXPECT_EQ(Rand(), 6);
    SetRandSource(nullptr);
}

TEST(TextTest, TrimSpacesKeepsTabs) {
    EXPECT_EQ(TrimSpaces("  a b  "), "a b");
    EXPECT_EQ(TrimSpaces("\tx "), "\tx");
    EXPECT_EQ(TrimSpaces("   "), "");
}

TEST(CheckTest, InternalCheckThrows) {
    EXPECT_THROW(NB_CHECK(1 == 2), TInternalError);
}

// Between bounds far apart the plain differences overflow; the results do not.
TEST(Ranges, FarApartBoundsGiveTrueResultsAndOrdinaryOnesThePlainBits) {
    // p - (-p) is 2^1024, already beyond the double range, so the plain formula would divide by
    // infinity. The first ratio is (0 + p) / (p + p) = 0.5 all the same.
    const double p = std::ldexp(1.0, 1023), top = std::numeric_limits<double>::max();
    struct Ratio { double a, b, c, d, expected; } ratios[] = {
        {0, -p, p, -p, 0.5},   {p, -p, p, -p, 1.0},  {-p / 2, -p, p, -p, 0.25},
        {top, -top, top, -top, 1.0}, {p, -p, 0, -p, 2.0},  // beyond the bounds: the caller clips
        {-p, p, p, -p, -1.0},
    };
    for (const Ratio& r : ratios) EXPECT_EQ(DifferenceRatio(r.a, r.b, r.c, r.d), r.expected) << r.a << " " << r.b;
    struct Point { double x, low, high, expected; } points[] = {
        {0.5, -p, p, 0.0}, {1.0, -p, p, p}, {0.0, -p, p, -p}, {0.75, -p, p, p / 2}, {-0.25, -p, p, -1.5 * p},
    };
    // The point is x * (high - low) + low: 0.75 gives 1.5p - p = p / 2, and -0.25 gives -1.5p,
    // which still fits.
    for (const Point& q : points) EXPECT_EQ(PointInRange(q.x, q.low, q.high), q.expected) << q.x;
    // Beyond the double range: not finite, for the caller to refuse.
    EXPECT_FALSE(std::isfinite(PointInRange(2.0, 0, p)));
    EXPECT_FALSE(std::isfinite(PointInRange(-1.5, -top, top)));
    // Ordinary operands: exactly the plain formulas.
    for (double x : {0.1, -3.7, 1e-300, 12345.678})
        for (auto [lo, hi] : {std::pair{-3.1, 7.3}, std::pair{0.2, 0.9}, std::pair{1e-5, 1e300}}) {
            // The comparison is exact, so any rearranged arithmetic for wide bounds must not reach
            // ordinary ones, where rounding could differ in the last bit.
            EXPECT_EQ(DifferenceRatio(x, lo, hi, lo), (x - lo) / (hi - lo));
            EXPECT_EQ(PointInRange(x, lo, hi), x * (hi - lo) + lo);
        }
}
