/*
 * Checks the TDataManip functions, most of which read one or more Data sets from the oldest row to
 * the newest and return new ones. Series builds a small source, and Inputs and Outputs read a
 * result back in time order. Since Add ties the output and label of a row to its input, a row that
 * loses a companion on the way shows up. ExpectFailure pins both the message and the place it
 * comes from. Random draws come from a process-wide source, which tests seed, or replace through
 * ScriptedRand for one scope.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "nbcore/base/Random.h"
#include "nbcore/base/TException.h"
#include "nbcore/data/TDataManip.h"

using namespace nimbrel;

namespace {

// One input (v) and one output (10 v) per row; labelled rows carry "r<v>".
void Add(Data& d, double v) {
    const double in[] = {v}, out[] = {10 * v};
    TLabelList l;
    if (d.IsLabelled()) l.AppendLabel("r" + std::to_string(static_cast<int>(v)), v);
    d.AddRow(in, out, &l);
}

// Giving more values than the capacity is deliberate in several tests: the newest rows replace the
// oldest, so a capacity of 3 with 1 to 5 holds 3, 4, 5.
std::unique_ptr<Data> Series(int32_t capacity, std::vector<double> values, bool labelled = false) {
    auto d = std::make_unique<Data>(capacity, 1, 1, labelled);
    for (double v : values) Add(*d, v);
    return d;
}

std::vector<double> Inputs(const Data& d, int32_t column = 0) {
    std::vector<double> r;
    // The callback receives a slot, not a row number; going through it keeps the result in time
    // order when a full set has wrapped.
    d.ForEachRowOldestFirst([&](int32_t s) { r.push_back(d.InputsOf(s)[column]); });
    return r;
}

std::vector<double> Outputs(const Data& d) {
    std::vector<double> r;
    d.ForEachRowOldestFirst([&](int32_t s) { r.push_back(d.OutputsOf(s)[0]); });
    return r;
}

template <class F>
void ExpectFailure(F&& f, const std::string& detail, const std::string& where) {
    try {
        f();
        ADD_FAILURE() << "no exception, expected " << detail;
    } catch (const TException& e) {
        EXPECT_EQ(e.detail, detail);
        EXPECT_EQ(e.where, where);
    }
}

// Replaces the generator with a counting source for one test.
struct ScriptedRand {
    explicit ScriptedRand(std::function<int()> f) {
        // The source keeps this, so the object must stay where it is while the source is
        // installed. The destructor takes it out again, also when an ASSERT leaves the test early.
        SetRandSource([this, f] {
            ++draws;
            return f();
        });
    }
    ~ScriptedRand() { SetRandSource({}); }
    int draws = 0;
};

} // namespace

TEST(DataManipTest, NormaliseClipsAndDenormaliseDoesNot) {
    auto d = Series(8, {0, 5, 10, 12, -3});
    // The bounds are given maximum first. Between 10 and 0, 5 gives 0.5, while 12 and -3 are
    // clipped to 1 and 0.
    auto n = TDataManip::NormaliseInputsGlobal(*d, 10, 0);
    EXPECT_EQ(Inputs(*n), (std::vector<double>{0.0, 0.5, 1.0, 1.0, 0.0}));
    EXPECT_EQ(Outputs(*n), Outputs(*d));

    auto e = Series(4, {0, 0.5, 1, 1.5});
    // 1.5 * (4 - 2) + 2 = 5 lies above the maximum of 4 and is kept.
    auto back = TDataManip::DenormaliseInputsGlobal(*e, 4, 2);
    EXPECT_EQ(Inputs(*back), (std::vector<double>{2, 3, 4, 5}));

    // A value that is not a number normalises to 0.
    Data nan(1, 1, 0, false);
    const double x = std::nan("");
    nan.AddRow(&x, nullptr, nullptr);
    // Comparisons with NaN are false, so clipping by comparison alone could pass it on; the result
    // has to be 0.
    EXPECT_EQ(TDataManip::NormaliseInputsGlobal(nan, 1, 0)->GetInputDatum(0, 0), 0.0);
}

TEST(DataManipTest, EveryNormalisationFormTouchesOnlyItsKind) {
    // Inputs {5, 15}, outputs {5}; each kind's bounds make the expected value obvious.
    Data d(2, 2, 1, true);
    const double in[] = {5, 15}, out[] = {5};
    TLabelList l("k", 0.5);
    d.AddRow(in, out, &l);
    const double inMax[] = {10, 20}, inMin[] = {0, 10}, outMax[] = {10}, outMin[] = {0};
    using F = std::function<std::unique_ptr<Data>()>;
    // The kind a form does not name must keep its values, 5 and 15 for the inputs or 5 for the
    // output. For the rest, NIG clips 15 / 10 to 1, DIC turns the second input into 15 * (20 - 10)
    // + 10 = 160, and NBG gives 15 / 20 = 0.75.
    struct Case {
        const char* name;
        F call;
        double in0, in1, out0;
    } cases[] = {
        {"NIG", [&] { return TDataManip::NormaliseInputsGlobal(d, 10, 0); }, 0.5, 1, 5},
        {"NIC", [&] { return TDataManip::NormaliseInputsColumns(d, inMax, inMin); }, 0.5, 0.5, 5},
        {"DIG", [&] { return TDataManip::DenormaliseInputsGlobal(d, 10, 0); }, 50, 150, 5},
        {"DIC", [&] { return TDataManip::DenormaliseInputsColumns(d, inMax, inMin); }, 50, 160, 5},
        {"NOG", [&] { return TDataManip::NormaliseOutputsGlobal(d, 10, 0); }, 5, 15, 0.5},
        {"NOC", [&] { return TDataManip::NormaliseOutputsColumns(d, outMax, outMin); }, 5, 15, 0.5},
        {"DOG", [&] { return TDataManip::DenormaliseOutputsGlobal(d, 10, 0); }, 5, 15, 50},
        {"DOC", [&] { return TDataManip::DenormaliseOutputsColumns(d, outMax, outMin); }, 5, 15, 50},
        {"NBG", [&] { return TDataManip::NormaliseBothGlobal(d, 20, 0, 10, 0); }, 0.25, 0.75, 0.5},
        {"NBC", [&] { return TDataManip::NormaliseBothColumns(d, inMax, inMin, outMax, outMin); }, 0.5, 0.5, 0.5},
        {"DBG", [&] { return TDataManip::DenormaliseBothGlobal(d, 2, 0, 10, 0); }, 10, 30, 50},
        {"DBC", [&] { return TDataManip::DenormaliseBothColumns(d, inMax, inMin, outMax, outMin); }, 50, 160, 50},
    };
    for (auto& c : cases) {
        auto r = c.call();
        ASSERT_EQ(r->RowsHeld(), 1) << c.name;
        EXPECT_EQ(r->GetInputDatum(0, 0), c.in0) << c.name;
        EXPECT_EQ(r->GetInputDatum(0, 1), c.in1) << c.name;
        EXPECT_EQ(r->GetOutputDatum(0, 0), c.out0) << c.name;
        EXPECT_EQ(*r->GetLabels(0), l) << c.name;
    }
    EXPECT_EQ(d.GetInputDatum(0, 1), 15); // the source is untouched
}

TEST(DataManipTest, NormalisationRefusesWhatWouldGoWrong) {
    Data d(2, 2, 1, false);
    const double in[] = {1, 2}, out[] = {3};
    d.AddRow(in, out, nullptr);
    const double one[] = {1}, two[] = {1, 2}, twoMin[] = {0, 2};
    ExpectFailure([&] { TDataManip::NormaliseInputsColumns(d, one, two); }, "Fewer bounds than input columns",
                  "TDataManip::NormaliseInputsColumns");
    ExpectFailure([&] { TDataManip::DenormaliseBothColumns(d, two, two, {}, one); },
                  "Fewer bounds than output columns", "TDataManip::DenormaliseBothColumns");
    ExpectFailure([&] { TDataManip::NormaliseInputsColumns(d, two, twoMin); },
                  "Input maximum equals minimum in column 1", "TDataManip::NormaliseInputsColumns");
    ExpectFailure([&] { TDataManip::NormaliseBothGlobal(d, 1, 0, 4, 4); }, "Output maximum equals minimum",
                  "TDataManip::NormaliseBothGlobal");
    // Equal bounds are harmless when de-normalising, and for a kind without columns.
    EXPECT_EQ(TDataManip::DenormaliseInputsColumns(d, two, twoMin)->GetInputDatum(0, 1), 2);
    Data noOutputs(1, 1, 0, false);
    noOutputs.AddRow(in, nullptr, nullptr);
    EXPECT_NO_THROW(TDataManip::NormaliseBothGlobal(noOutputs, 2, 0, 1, 1));

    Data empty(3, 2, 1, false);
    ExpectFailure([&] { TDataManip::NormaliseInputsGlobal(empty, 1, 0); }, "Empty data source",
                  "TDataManip::NormaliseInputsGlobal");
    Data zero(0, 2, 1, false);
    ExpectFailure([&] { TDataManip::Shuffle(zero); }, "Empty data source", "TDataManip::Shuffle");
}

// Bounds whose difference lies beyond the double range still give every
// value its true result; a de-normalised value beyond the range is refused.
TEST(DataManipTest, FarApartBoundsGiveTrueValues) {
    struct Case {
        std::vector<double> rows;
        double max, min;
        std::vector<double> normalised;
    };
    // p and its fractions are exact, so the true results are too.
    const double big = 1e308, top = std::numeric_limits<double>::max(), p = std::ldexp(1.0, 1023);
    // With bounds p and -p the difference 2p overflows, yet p / 4 must give 1.25p / 2p = 0.625. In
    // the inverted case the maximum is the smaller bound, so -1e308 maps to 1 and 1e308 to 0.
    const Case cases[] = {
        {{big, 0, -big}, big, -big, {1, 0.5, 0}},
        {{top, -top, 0}, top, -top, {1, 0, 0.5}},
        {{big, -big, 0}, 0, -big, {1, 0, 1}},  // clipped: x - min overflows
        {{-big, big}, -big, big, {1, 0}},      // inverted bounds
        {{p / 4, -p / 2}, p, -p, {0.625, 0.25}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rows[0]);
        auto d = Series(8, c.rows);
        auto n = TDataManip::NormaliseInputsGlobal(*d, c.max, c.min);
        EXPECT_EQ(Inputs(*n), c.normalised);
        // Back within the bounds: the values themselves.
        auto back = TDataManip::DenormaliseInputsGlobal(*n, c.max, c.min);
        for (size_t i = 0; i < c.rows.size(); ++i) {
            const double lo = std::min(c.max, c.min), hi = std::max(c.max, c.min);
            // Normalising clipped the rows to the bounds, so 1e308 between -1e308 and 0 comes back
            // as 0. The tolerance is relative and shrinks to nothing where 0 is expected.
            const double expected = std::clamp(c.rows[i], lo, hi);
            EXPECT_NEAR(Inputs(*back)[i], expected, std::fabs(expected) * 1e-15) << i;
        }
        // Column bounds take the same path.
        const double mx[] = {c.max}, mn[] = {c.min};
        EXPECT_EQ(Inputs(*TDataManip::NormaliseInputsColumns(*d, mx, mn)), c.normalised);
    }

    // De-normalising: results within the range are found, results beyond it refused.
    struct Back {
        double x, max, min, result;  // result 0 with refused
        bool refused;
    };
    // The limit is the result and not the bounds: -1.5p still fits, the largest double being
    // almost 2p, while 1e300 * 1e10 is refused although both bounds are ordinary.
    const Back backs[] = {
        {0.5, big, -big, 0, false},
        {1, big, -big, big, false},
        {0, big, -big, -big, false},
        {0.75, p, -p, p / 2, false},
        {-0.25, p, -p, -1.5 * p, false},
        {2, big, 0, 0, true},
        {-1, big, -big, 0, true},
        {1.5, top, -top, 0, true},
        {1e300, 1e10, 0, 0, true},
    };
    for (const Back& b : backs) {
        SCOPED_TRACE(b.x);
        auto d = Series(2, {b.x});
        if (b.refused) {
            ExpectFailure([&] { TDataManip::DenormaliseInputsGlobal(*d, b.max, b.min); },
                          "Input of row 0, column 0 de-normalises beyond the range of a double",
                          "TDataManip::DenormaliseInputsGlobal");
        } else {
            EXPECT_EQ(TDataManip::DenormaliseInputsGlobal(*d, b.max, b.min)->GetInputDatum(0, 0), b.result);
        }
    }
    auto d = Series(3, {0.05, 0.025, 3});  // outputs 0.5, 0.25 and 30
    // The inputs pass with the bounds 1 and 0. 0.5 and 0.25 of the largest double are finite, 30
    // times it is not, so the message has to name row 2.
    ExpectFailure([&] { TDataManip::DenormaliseBothGlobal(*d, 1, 0, top, 0); },
                  "Output of row 2, column 0 de-normalises beyond the range of a double",
                  "TDataManip::DenormaliseBothGlobal");
}

// The plain formulas keep their bits for ordinary bounds.
TEST(DataManipTest, OrdinaryBoundsKeepThePlainFormulas) {
    const std::vector<double> rows{0.1, 0.7, 3.3, -2.9, 1e-9, 123.456};
    auto d = Series(8, rows);
    const double mx = 7.3, mn = -3.1;
    const std::vector<double> n = Inputs(*TDataManip::NormaliseInputsGlobal(*d, mx, mn));
    const std::vector<double> b = Inputs(*TDataManip::DenormaliseInputsGlobal(*d, mx, mn));
    for (size_t i = 0; i < rows.size(); ++i) {
        // Exact equality holds the function to this very order of operations; a formula that is
        // equal on paper may round differently.
        EXPECT_EQ(n[i], std::clamp((rows[i] - mn) / (mx - mn), 0.0, 1.0)) << i;
        EXPECT_EQ(b[i], rows[i] * (mx - mn) + mn) << i;
    }
}

TEST(DataManipTest, ResultsHoldTheRowsOldestFirstAndLeaveTheCursorOnTheNewest) {
    std::vector<double> forty;
    for (int i = 0; i < 40; ++i) forty.push_back(i);
    auto d = Series(100, forty);
    // The cursor is stepped first, so the check below can show that the call leaves it on the
    // newest row. A caller in the middle of reading the source row by row loses its place.
    d->GetNextRow(nullptr, nullptr, nullptr);
    auto n = TDataManip::NormaliseInputsGlobal(*d, 100, 0);
    EXPECT_EQ(n->Capacity(), 40);
    EXPECT_EQ(n->RowsHeld(), 40);
    EXPECT_EQ(n->GetInputDatum(39, 0), 0.39);
    EXPECT_EQ(d->Cursor(), d->Last());
    EXPECT_EQ(TDataManip::Shuffle(*d)->Capacity(), 40);

    // A full set whose oldest rows were overwritten is read from its oldest survivor.
    auto w = Series(3, {1, 2, 3, 4, 5}, true);
    auto c = TDataManip::DenormaliseOutputsGlobal(*w, 1, 0);
    EXPECT_EQ(Inputs(*c), (std::vector<double>{3, 4, 5}));
    EXPECT_EQ(c->GetLabels(0)->Label(0).name, "r3");
    EXPECT_EQ(c->GetInputDatum(0, 0), 3); // slot 0 holds the oldest
    // A column selection does not change what is read.
    w->SetInputSelection({});
    EXPECT_EQ(Inputs(*TDataManip::NormaliseOutputsGlobal(*w, 100, 0)), (std::vector<double>{3, 4, 5}));
}

TEST(DataManipTest, ShuffleIsAPermutationCarryingLabels) {
    auto d = Series(4, {1, 2, 3, 4, 5, 6}, true); // holds 3..6
    {
        // Draws 0, 2, 0, 0 swap positions as index = {0, 3, 2, 1}.
        int script[] = {0, 2, 0, 0}, at = 0;
        // Going forward, position 1 swaps with 1 + 2 = 3 and the zero draws leave a position where
        // it is, which turns 3, 4, 5, 6 into 3, 6, 5, 4. The script has four entries, one for each
        // row, and a fifth draw would read past its end.
        ScriptedRand r([&] { return script[at++]; });
        auto s = TDataManip::Shuffle(*d);
        EXPECT_EQ(r.draws, 4);
        EXPECT_EQ(s->Capacity(), 4);
        EXPECT_EQ(s->RowsHeld(), 4);
        EXPECT_EQ(Inputs(*s), (std::vector<double>{3, 6, 5, 4}));
        EXPECT_EQ(Outputs(*s), (std::vector<double>{30, 60, 50, 40}));
        for (int32_t i = 0; i < 4; ++i)
            EXPECT_EQ(s->GetLabels(i)->Label(0).value, s->GetInputDatum(i, 0));
    }
    SRand(7);
    auto s = TDataManip::Shuffle(*d);
    auto v = Inputs(*s);
    // Sorting removes the order, so this checks that each row occurs once whatever the seed
    // produces.
    std::sort(v.begin(), v.end());
    EXPECT_EQ(v, (std::vector<double>{3, 4, 5, 6}));
    auto one = Series(2, {9});
    EXPECT_EQ(Inputs(*TDataManip::Shuffle(*one)), (std::vector<double>{9}));
}

TEST(DataManipTest, WideDrawsCombineTheGeneratorAndStayUniform) {
    {
        // Two draws a, b give a * 32768 + b; a draw in the rejected top is repeated.
        int script[] = {32767, 32767, 1, 2}, at = 0;
        ScriptedRand r([&] { return script[at++]; });
        // The first pair gives 32767 * 32768 + 32767 = 1073741823, above the last whole multiple
        // of 1000000 below 2^30, which is 1073000000, so it is thrown away. The second gives
        // 32770. Keeping such values would favour the small remainders.
        EXPECT_EQ(TDataManip::RandomBelow(1000000), (1 * 32768 + 2) % 1000000);
        EXPECT_EQ(r.draws, 4);
    }
    {
        int at = 0;
        ScriptedRand r([&] { return at++ == 0 ? 5 : 0; });
        // The bound exceeds the 2^30 values of two draws, so three are combined. 5LL makes the
        // product 64 bits wide: 5368709120 modulo 2147483647 is 1073741826.
        EXPECT_EQ(TDataManip::RandomBelow(INT32_MAX), 5LL * 32768 * 32768 % INT32_MAX);
        EXPECT_EQ(r.draws, 3);
    }
    SRand(12345);
    const int32_t m = 1000000;
    const int buckets = 10, samples = 200000;
    std::vector<int> count(buckets);
    for (int i = 0; i < samples; ++i) {
        int32_t v = TDataManip::RandomBelow(m);
        ASSERT_GE(v, 0);
        ASSERT_LT(v, m);
        // Each bucket covers 100000 values, so v = 250000 falls in bucket 2, and about 20000
        // samples are expected in each.
        ++count[static_cast<size_t>(v / (m / buckets))];
    }
    double chi = 0, expected = double(samples) / buckets;
    for (int c : count) chi += (c - expected) * (c - expected) / expected;
    EXPECT_LT(chi, 30.0); // 9 degrees of freedom; 30 is far beyond chance

    // A large set reaches positions beyond the generator's range.
    std::vector<double> rows(40000);
    for (size_t i = 0; i < rows.size(); ++i) rows[i] = double(i);
    auto big = Series(40000, rows);
    auto s = TDataManip::Shuffle(*big);
    // A single draw ends at 32767, so the tail of 40000 rows needs the wider draws. The seed set
    // above fixes the outcome, which chance could otherwise spoil about once in 40000 runs.
    EXPECT_NE(s->GetInputDatum(39999, 0), 39999);
    auto v = Inputs(*s);
    std::sort(v.begin(), v.end());
    EXPECT_EQ(v, rows);
}

TEST(DataManipTest, TimeStepLagAndAdvance) {
    auto d = Series(5, {1, 2, 3}, true); // a, b, c
    // Column 0 is the row itself and column 1 the row before it, so n rows with a lag of 2 give n
    // - 1: here (2, 1) and (3, 2). Output and label come from the later row.
    auto lag = TDataManip::TimeStepLag(*d, 2);
    ASSERT_EQ(lag->RowsHeld(), 2);
    ASSERT_EQ(lag->InputCount(), 2);
    EXPECT_EQ(Inputs(*lag, 0), (std::vector<double>{2, 3}));
    EXPECT_EQ(Inputs(*lag, 1), (std::vector<double>{1, 2}));
    EXPECT_EQ(Outputs(*lag), (std::vector<double>{20, 30}));
    EXPECT_EQ(lag->GetLabels(0)->Label(0).name, "r2");
    // Advancing looks the other way: column 1 holds the following row, and the output is that of
    // the earlier one, so the rows are (1, 2) with 10 and (2, 3) with 20.
    auto adv = TDataManip::TimeStepAdvance(*d, 2);
    EXPECT_EQ(Inputs(*adv, 0), (std::vector<double>{1, 2}));
    EXPECT_EQ(Inputs(*adv, 1), (std::vector<double>{2, 3}));
    EXPECT_EQ(Outputs(*adv), (std::vector<double>{10, 20}));

    auto all = TDataManip::TimeStepLag(*d, 3);
    EXPECT_EQ(all->RowsHeld(), 1);
    EXPECT_EQ(all->GetInputDatum(0, 2), 1);
    EXPECT_EQ(TDataManip::TimeStepAdvance(*d, 1)->RowsHeld(), 3);
    ExpectFailure([&] { TDataManip::TimeStepLag(*d, 4); }, "Insufficient rows", "TDataManip::TimeStepLag");
    ExpectFailure([&] { TDataManip::TimeStepAdvance(*d, 4); }, "Insufficient rows", "TDataManip::TimeStepAdvance");
    ExpectFailure([&] { TDataManip::TimeStepLag(*d, 0); }, "Invalid lag", "TDataManip::TimeStepLag");

    // A wrapped set embeds in time order, not slot order.
    auto w = Series(3, {1, 2, 3, 4});
    auto wl = TDataManip::TimeStepLag(*w, 2);
    EXPECT_EQ(Inputs(*wl, 0), (std::vector<double>{3, 4}));
    EXPECT_EQ(Inputs(*wl, 1), (std::vector<double>{2, 3}));
}

TEST(DataManipTest, ExtractChosenColumns) {
    Data d(5, 3, 2, true);
    const double in[] = {1, 2, 3}, out[] = {4, 5};
    TLabelList l("x", 1);
    d.AddRow(in, out, &l);
    d.AddRow(in, out, &l);
    // The order of the list is the order of the new columns, so input 2 comes first and input 0
    // second. The result keeps the source's capacity of 5, unlike the normalised sets, which
    // shrink to the rows held.
    const int32_t cols[] = {2, 0};
    auto e = TDataManip::Extract(d, cols);
    EXPECT_EQ(e->Capacity(), 5);
    EXPECT_EQ(e->RowsHeld(), 2);
    EXPECT_EQ(e->InputCount(), 2);
    EXPECT_EQ(e->GetInputDatum(1, 0), 3);
    EXPECT_EQ(e->GetInputDatum(1, 1), 1);
    EXPECT_EQ(e->GetOutputDatum(1, 1), 5);
    EXPECT_EQ(*e->GetLabels(1), l);

    const int32_t ocols[] = {1};
    auto f = TDataManip::Extract(d, cols, ocols);
    EXPECT_FALSE(f->IsLabelled());
    EXPECT_EQ(f->OutputCount(), 1);
    EXPECT_EQ(f->GetOutputDatum(0, 0), 5);

    // Every index in many is valid; it is refused because it lists four columns where the source
    // has three.
    const int32_t bad[] = {3}, neg[] = {-1}, many[] = {0, 1, 2, 0};
    for (auto cs : {std::span<const int32_t>(bad), std::span<const int32_t>(neg), std::span<const int32_t>(many)})
        ExpectFailure([&] { TDataManip::Extract(d, cs); }, "Invalid data column", "TDataManip::Extract");
    const int32_t badOut[] = {2};
    ExpectFailure([&] { TDataManip::Extract(d, cols, badOut); }, "Invalid data column", "TDataManip::Extract");
}

TEST(DataManipTest, FirstRowsDivideAndConcatenate) {
    std::vector<double> ten;
    for (int i = 1; i <= 10; ++i) ten.push_back(i);
    auto d = Series(10, ten, true);
    auto first = TDataManip::GetFirstRows(3, *d);
    EXPECT_EQ(Inputs(*first), (std::vector<double>{1, 2, 3}));
    EXPECT_EQ(first->GetLabels(2)->Label(0).name, "r3");
    ExpectFailure([&] { TDataManip::GetFirstRows(11, *d); }, "Insufficient rows", "TDataManip::GetFirstRows");

    // The parts follow one another from the oldest row, and the three rows left over are in
    // neither.
    const int32_t counts[] = {3, 4};
    auto parts = TDataManip::Divide(*d, counts);
    ASSERT_EQ(parts.size(), 2u);
    EXPECT_EQ(Inputs(*parts[0]), (std::vector<double>{1, 2, 3}));
    EXPECT_EQ(Inputs(*parts[1]), (std::vector<double>{4, 5, 6, 7}));
    EXPECT_FALSE(parts[1]->IsLabelled());
    ExpectFailure([&] { TDataManip::Divide(*d, {}); }, "Invalid number of subsets", "TDataManip::Divide");
    const int32_t zero[] = {3, 0}, tooMany[] = {6, 5};
    ExpectFailure([&] { TDataManip::Divide(*d, zero); }, "Invalid number of subset rows", "TDataManip::Divide");
    ExpectFailure([&] { TDataManip::Divide(*d, tooMany); }, "Total subset rows exceeds data rows in source",
                  "TDataManip::Divide");

    auto a = Series(2, {1, 2, 3}, true); // holds 2, 3
    auto b = Series(4, {7}, true);
    Data* sets[] = {a.get(), b.get()};
    auto c = TDataManip::Concatenate(sets);
    // 2 + 1 rows held give 3; the capacities 2 and 4 do not count.
    EXPECT_EQ(c->Capacity(), 3);
    EXPECT_EQ(Inputs(*c), (std::vector<double>{2, 3, 7}));
    EXPECT_EQ(c->GetLabels(2)->Label(0).name, "r7");
    auto other = Series(2, {1}, false);
    Data* mixed[] = {a.get(), other.get()};
    ExpectFailure([&] { TDataManip::Concatenate(mixed); }, "Data sets differ in shape", "TDataManip::Concatenate");
    Data* withNull[] = {a.get(), nullptr};
    ExpectFailure([&] { TDataManip::Concatenate(withNull); }, "Null data source", "TDataManip::Concatenate");
}

TEST(DataManipTest, RecombineSamplesEachClass) {
    // Values below 100 mark rows of a and those above 100 rows of b, so the origin of a row can be
    // told from its input.
    auto a = Series(10, {1, 2, 3, 4, 5}, true);
    auto b = Series(10, {101, 102, 103}, true);
    Data* sets[] = {a.get(), b.get()};
    const int32_t counts[] = {2, 3};
    SRand(3);
    auto r = TDataManip::Recombine(sets, counts);
    EXPECT_EQ(r->RowsHeld(), 5);
    int fromA = 0, fromB = 0;
    for (double v : Inputs(*r)) (v < 100 ? fromA : fromB)++;
    EXPECT_EQ(fromA, 2);
    EXPECT_EQ(fromB, 3);
    for (int32_t i = 0; i < 5; ++i) EXPECT_EQ(r->GetLabels(i)->Label(0).value, r->GetInputDatum(i, 0));

    Data* single[] = {a.get()};
    ExpectFailure([&] { TDataManip::Recombine(single, std::span<const int32_t>(counts, 1)); },
                  "Insufficient number of classes", "TDataManip::Recombine");
    const int32_t tooMany[] = {2, 4};
    // The place named is GetFirstRows, since its exception passes through Recombine unchanged. A
    // change in how Recombine takes its rows would show here.
    ExpectFailure([&] { TDataManip::Recombine(sets, tooMany); }, "Insufficient rows", "TDataManip::GetFirstRows");
}
