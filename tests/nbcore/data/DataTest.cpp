/*
 * Exercises Data as a ring of row slots: rows go in until the capacity is reached, after which
 * each new row replaces the oldest. Reads move a cursor round the held rows, and ResetData places
 * it so that the next read gives the oldest one. The tests also fix what counts as a change, how
 * column selections shape reads, how labels behave, and which exception each refused call raises.
 * Limits such as no slots, no rows, no columns and very large sizes have their own cases.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "nbcore/base/TException.h"
#include "nbcore/data/Data.h"

using namespace nimbrel;

namespace {

// One input and one output per row; the output is ten times the input.
void Add(Data& d, double v) {
    double in = v, out = 10 * v;
    d.AddRow(&in, &out, nullptr);
}

// Both values start at -1 so that a read which writes nothing fails the check, as -1 is not ten
// times -1.
double NextInput(Data& d) {
    double in = -1, out = -1;
    d.GetNextRow(&in, &out, nullptr);
    EXPECT_EQ(out, 10 * in);
    return in;
}

// Advances the cursor n times; asking for more rows than are held shows the wrap to the oldest.
std::vector<double> NextInputs(Data& d, int n) {
    std::vector<double> r;
    for (int i = 0; i < n; ++i) r.push_back(NextInput(d));
    return r;
}

// Runs f and requires a TException with these exact texts. The kind is fixed because the failures
// checked through here all share it.
template <class F>
void ExpectFailure(F&& f, const std::string& detail, const std::string& where) {
    try {
        f();
        ADD_FAILURE() << "no exception, expected " << detail;
    } catch (const TException& e) {
        EXPECT_EQ(e.detail, detail);
        EXPECT_EQ(e.kind, "Bad Parameter");
        EXPECT_EQ(e.where, where);
    }
}

} // namespace

TEST(DataTest, FullSetOverwritesOldestAndReadsOldestFirstAfterReset) {
    Data d(3, 1, 1, false);
    // The fourth row lands in slot 0 over the 1, so the oldest row is now in slot 1 and the newest
    // in slot 0.
    for (double v : {1, 2, 3, 4}) Add(d, v);
    EXPECT_EQ(d.RowsHeld(), 3);
    EXPECT_EQ(d.First(), 1);
    EXPECT_EQ(d.Last(), 0);
    EXPECT_EQ(d.GetInputDatum(0, 0), 4);
    EXPECT_EQ(d.GetInputDatum(1, 0), 2);
    EXPECT_EQ(d.GetInputDatum(2, 0), 3);
    d.ResetData();
    // Five reads of three rows: after the newest, 4, reading goes on with the oldest, 2.
    EXPECT_EQ(NextInputs(d, 5), (std::vector<double>{2, 3, 4, 2, 3}));
    std::vector<int32_t> slots;
    d.ForEachRowOldestFirst([&](int32_t s) { slots.push_back(s); });
    EXPECT_EQ(slots, (std::vector<int32_t>{1, 2, 0}));
    // Keep sliding: five more rows wrap the ring again.
    for (double v : {5, 6, 7, 8, 9}) Add(d, v);
    // Nine rows in three slots put 7, 8 and 9 in slots 0, 1 and 2, so the oldest row is back in
    // slot 0.
    d.ResetData();
    EXPECT_EQ(NextInputs(d, 3), (std::vector<double>{7, 8, 9}));
}

TEST(DataTest, PartlyFilledSetCursorAndRowValidity) {
    Data d(3, 1, 1, false);
    Add(d, 1);
    Add(d, 2);
    EXPECT_TRUE(d.IsValidRow(1));
    // Slot 2 is within the capacity but has not been filled, and only held rows are valid.
    EXPECT_FALSE(d.IsValidRow(2));
    ExpectFailure([&] { d.GetInputDatum(2, 0); }, "Invalid Data Row", "Data::GetInputDatum");
    ExpectFailure([&] { d.GetInputDatum(-1, 0); }, "Invalid Data Row", "Data::GetInputDatum");
    d.ResetData();
    EXPECT_EQ(NextInputs(d, 4), (std::vector<double>{1, 2, 1, 2}));

    // Without "resetdata" the first read of a new set gives its second row.
    Data e(10, 1, 1, false);
    for (double v : {1, 2, 3, 4, 5}) Add(e, v);
    // The cursor of a new set stands on slot 0 and a read advances before it copies, so slot 1
    // comes first.
    EXPECT_EQ(NextInput(e), 2);

    Data one(4, 1, 1, false);
    Add(one, 7);
    // With one row the advance wraps onto the same row.
    EXPECT_EQ(NextInputs(one, 3), (std::vector<double>{7, 7, 7}));
}

TEST(DataTest, ColumnAndRowChecksNameTheirPlace) {
    // One of two slots is filled, so row 1 in the cases below lies inside the capacity and must
    // still be refused.
    Data d(2, 2, 1, true);
    const double in[] = {1, 0}, out[] = {10};
    d.AddRow(in, out, nullptr);
    struct Case {
        std::function<void()> call;
        const char* detail;
        const char* where;
    } cases[] = {
        {[&] { d.GetInputDatum(0, 2); }, "Invalid Input Data Column", "Data::GetInputDatum"},
        {[&] { d.GetOutputDatum(0, 1); }, "Invalid Output Data Column", "Data::GetOutputDatum"},
        {[&] { d.SetInputDatum(0, -1, 1); }, "Invalid Input Data Column", "Data::SetInputDatum"},
        {[&] { d.SetOutputDatum(1, 0, 1); }, "Invalid Data Row", "Data::SetOutputDatum"},
        {[&] { d.GetLabels(1); }, "Invalid Data Row", "Data::GetLabels"},
        {[&] { d.SetLabels(1, nullptr); }, "Invalid Data Row", "Data::SetLabels"},
        {[&] { d.ClearLabels(5); }, "Invalid Data Row", "Data::ClearLabels"},
        {[&] { d.AppendLabel(1, 1.0, "a"); }, "Invalid Data Row", "Data::AppendLabel"},
        {[&] { d.SetRow(1, nullptr, nullptr, nullptr); }, "Invalid Data Row", "Data::SetRow"},
        {[&] { double v[2]; d.GetInputRow(1, v); }, "Invalid Data Row", "Data::GetInputRow"},
        {[&] { double v[1]; d.GetOutputRow(1, v); }, "Invalid Data Row", "Data::GetOutputRow"},
        {[&] { double v[1]; const int32_t c[] = {2}; d.GetInputRow(0, c, v); },
         "Invalid Input Data Column", "Data::GetInputRow"},
        {[&] { const int32_t c[] = {0, 2}; d.SetInputSelection(c); }, "Invalid Input Data Column",
         "Data::SetInputSelection"},
        {[&] { std::vector<double> a, b; int32_t n; d.GetBlock(a, b, 1, 1, n); }, "Data Block Fault",
         "Data::GetBlock"},
    };
    // Taken after the row was added, so that a refused call which still counted a change would
    // show.
    const uint32_t before = d.ChangeCounter();
    for (auto& c : cases) ExpectFailure(c.call, c.detail, c.where);
    // Failed calls change nothing.
    EXPECT_EQ(d.ChangeCounter(), before);
    // The refused selection {0, 2} began with a valid column; it must not be left partly applied.
    EXPECT_FALSE(d.HasInputSelection());
}

TEST(DataTest, ChangeCounterCountsEveryRowChange) {
    Data d(2, 1, 1, true);
    uint32_t c = d.ChangeCounter();
    Add(d, 1);
    // Each change must add exactly one, so c is stepped along with the set instead of being read
    // again.
    EXPECT_EQ(d.ChangeCounter(), ++c);
    d.SetInputDatum(0, 0, 3);
    EXPECT_EQ(d.ChangeCounter(), ++c);
    d.SetOutputDatum(0, 0, 3);
    EXPECT_EQ(d.ChangeCounter(), ++c);
    d.AppendLabel(0, 1, "x");
    EXPECT_EQ(d.ChangeCounter(), ++c);
    d.ClearLabels(0);
    EXPECT_EQ(d.ChangeCounter(), ++c);
    // Counts as a change even though null parts leave the row as it was.
    d.SetRow(0, nullptr, nullptr, nullptr);
    EXPECT_EQ(d.ChangeCounter(), ++c);
    // Reading and selections are not changes.
    d.GetNextRow(nullptr, nullptr, nullptr);
    const int32_t sel[] = {0};
    d.SetInputSelection(sel);
    EXPECT_EQ(d.ChangeCounter(), c);
}

TEST(DataTest, NullPartsKeepWhatTheSlotHeld) {
    Data d(2, 2, 1, true);
    const double in[] = {1, 2}, out[] = {3};
    TLabelList l("a", 1);
    d.AddRow(in, out, &l);
    d.AddRow(nullptr, out, nullptr); // inputs of a never-used slot stay zero
    EXPECT_EQ(d.GetInputDatum(1, 1), 0);
    // A labelled set gives an empty list for a row without labels, not a null pointer.
    EXPECT_TRUE(d.GetLabels(1)->Empty());
    d.AddRow(nullptr, nullptr, nullptr); // overwrites slot 0, keeping its values
    EXPECT_EQ(d.First(), 1);
    EXPECT_EQ(d.GetInputDatum(0, 1), 2);
    EXPECT_EQ(d.GetLabels(0)->Count(), 1);
    d.SetRow(0, nullptr, nullptr, nullptr);
    EXPECT_EQ(d.GetLabels(0)->Count(), 1);
    // Null means something else here than in SetRow and AddRow: it empties the labels instead of
    // keeping them.
    d.SetLabels(0, nullptr);
    EXPECT_TRUE(d.GetLabels(0)->Empty());
}

TEST(DataTest, SelectionsChooseAndOrderColumns) {
    Data d(2, 3, 2, true);
    const double in[] = {10, 11, 12}, out[] = {20, 21};
    TLabelList l("c", 1);
    d.AddRow(in, out, &l);
    // The order of the selection is the order of the values read: columns 2 and 0 give 12, then
    // 10.
    const int32_t sel[] = {2, 0};
    d.SetInputSelection(sel);
    EXPECT_EQ(d.ReadInputCount(), 2);
    // With only inputs selected, both outputs are still read.
    EXPECT_EQ(d.ReadOutputCount(), 2);
    // The -1 fill shows that a read writes only as many values as are selected and leaves the rest
    // of the buffer alone.
    double gi[3] = {-1, -1, -1}, go[2] = {-1, -1};
    const TLabelList* gl = nullptr;
    d.GetNextRow(gi, go, &gl);
    EXPECT_EQ(gi[0], 12);
    EXPECT_EQ(gi[1], 10);
    EXPECT_EQ(gi[2], -1);
    EXPECT_EQ(go[0], 20);
    EXPECT_EQ(go[1], 21);
    ASSERT_NE(gl, nullptr);
    EXPECT_EQ(gl->Label(0).name, "c");

    const int32_t osel[] = {1};
    d.SetSelection(sel, osel);
    EXPECT_EQ(d.ReadOutputCount(), 1);
    go[0] = go[1] = -1;
    d.GetCurrentRow(gi, go, nullptr);
    // The selected output is packed to the front: column 1 arrives in go[0], not go[1].
    EXPECT_EQ(go[0], 21);
    EXPECT_EQ(go[1], -1);

    int32_t count;
    std::vector<int32_t> copy;
    d.GetInputSelection(count, copy);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(copy, (std::vector<int32_t>{2, 0}));

    // An output selection alone is not used.
    d.ClearSelections();
    Data e(1, 2, 2, false);
    e.AddRow(in, out, nullptr);
    const int32_t none[] = {1};
    // An empty input list passed here selects no inputs, so the input count is 0 although the set
    // has two columns.
    e.SetSelection({}, none);
    EXPECT_EQ(e.ReadInputCount(), 0);
    EXPECT_EQ(e.ReadOutputCount(), 1);
}

TEST(DataTest, CloneIsDeepAndKeepsState) {
    Data d(3, 1, 1, true);
    // The fourth row makes the ring wrap, so First and Last differ from their starting values and
    // the clone has real state to carry over.
    for (double v : {1, 2, 3, 4}) Add(d, v);
    d.AppendLabel(1, 1.0, "a");
    d.GetNextRow(nullptr, nullptr, nullptr);
    const int32_t sel[] = {0};
    d.SetInputSelection(sel);
    auto c = d.Clone();
    EXPECT_EQ(c->Capacity(), 3);
    EXPECT_EQ(c->RowsHeld(), 3);
    EXPECT_EQ(c->First(), d.First());
    EXPECT_EQ(c->Last(), d.Last());
    EXPECT_EQ(c->Cursor(), d.Cursor());
    EXPECT_EQ(c->ChangeCounter(), d.ChangeCounter());
    EXPECT_TRUE(c->HasInputSelection());
    // Appending a name the row already has adds to its value, 1 + 2 = 3, in the clone only.
    c->AppendLabel(1, 2.0, "a");
    c->SetInputDatum(1, 0, 99);
    EXPECT_EQ(d.GetLabels(1)->Label(0).value, 1.0);
    EXPECT_EQ(c->GetLabels(1)->Label(0).value, 3.0);
    // Slot 1 of the original still holds its 2, so the values are not shared either.
    EXPECT_EQ(d.GetInputDatum(1, 0), 2);
}

TEST(DataTest, ZeroAllRowsAndPurge) {
    Data d(3, 1, 1, true);
    Add(d, 5);
    d.AppendLabel(0, 1, "a");
    const uint32_t c = d.ChangeCounter();
    // Fills the whole capacity with zero rows, not just the row held: one row becomes three, and
    // the counter rises by one for each.
    d.ZeroAllRows();
    EXPECT_EQ(d.RowsHeld(), 3);
    EXPECT_EQ(d.ChangeCounter(), c + 3);
    for (int32_t r = 0; r < 3; ++r) {
        EXPECT_EQ(d.GetInputDatum(r, 0), 0);
        EXPECT_TRUE(d.GetLabels(r)->Empty());
    }
    Add(d, 6);
    d.PurgeData();
    // Purging drops the rows and returns First, Last and the cursor to 0, but the slots remain for
    // the rows added next.
    EXPECT_EQ(d.RowsHeld(), 0);
    EXPECT_EQ(d.First(), 0);
    EXPECT_EQ(d.Last(), 0);
    EXPECT_EQ(d.Cursor(), 0);
    Add(d, 7);
    Add(d, 8);
    d.ResetData();
    // Neither the zero rows nor the 6 from before the purge come back.
    EXPECT_EQ(NextInputs(d, 2), (std::vector<double>{7, 8}));
}

TEST(DataTest, EmptyAndZeroCapacitySetsRefuseInsteadOfCrashing) {
    Data zero(0, 2, 1, true);
    EXPECT_EQ(zero.Capacity(), 0);
    // AddRow has no slot to write or overwrite here, so it must refuse before touching the ring.
    ExpectFailure([&] { Add(zero, 1); }, "Data set has no row slots", "Data::AddRow");
    ExpectFailure([&] { zero.GetNextRow(nullptr, nullptr, nullptr); }, "Data set holds no rows",
                  "Data::GetNextRow");
    ExpectFailure([&] { zero.GetInputDatum(0, 0); }, "Invalid Data Row", "Data::GetInputDatum");
    // These calls have nothing to work on and must simply return, unlike the reads above, which
    // throw.
    zero.ZeroAllRows();
    zero.PurgeData();
    zero.ResetData();
    EXPECT_EQ(zero.Clone()->Capacity(), 0);
    // The callback must not run at all when no rows are held.
    zero.ForEachRowOldestFirst([](int32_t) { ADD_FAILURE(); });

    // Having slots is not enough for a read; a row must have been added.
    Data empty(2, 1, 1, false);
    ExpectFailure([&] { empty.GetCurrentRow(nullptr, nullptr, nullptr); }, "Data set holds no rows",
                  "Data::GetCurrentRow");
}

TEST(DataTest, SizesAreCheckedBeforeAllocating) {
    // The sizes are negative or far too large. Two billion rows of one double need 16 GB, and with
    // all three numbers at INT32_MAX the byte count is about 2 to the power 66, so computing it
    // carelessly in 64 bits would wrap to a wrong size.
    struct Case { int32_t rows, in, out; bool labels; } bad[] = {
        {-1, 1, 1, false}, {1, -1, 1, false}, {1, 1, -5, false},
        {INT32_MAX, INT32_MAX, INT32_MAX, false}, {2000000000, 1, 0, false}, {INT32_MAX, 0, 0, true},
    };
    for (const auto& c : bad) {
        try {
            Data d(c.rows, c.in, c.out, c.labels);
            ADD_FAILURE() << c.rows << " " << c.in << " " << c.out;
        } catch (const TException& e) {
            EXPECT_EQ(e.kind, "Bad Parameter");
            EXPECT_EQ(e.where, "Data::Data");
        }
    }
    // A set with no columns holds nothing per row, so any capacity is fine.
    Data wide(INT32_MAX, 0, 0, false);
    wide.AddRow(nullptr, nullptr, nullptr);
    EXPECT_EQ(wide.RowsHeld(), 1);
}

TEST(DataTest, LabelChangesNeedALabelledSet) {
    Data d(2, 1, 0, false);
    Add(d, 1);
    // Without labels the result is null, so callers must tell it apart from the empty list of a
    // labelled set.
    EXPECT_EQ(d.GetLabels(0), nullptr);
    TLabelList l("a", 1);
    ExpectFailure([&] { d.SetLabels(0, &l); }, "Data set has no labels", "Data::SetLabels");
    ExpectFailure([&] { d.ClearLabels(0); }, "Data set has no labels", "Data::ClearLabels");
    ExpectFailure([&] { d.AppendLabel(0, 1, "a"); }, "Data set has no labels", "Data::AppendLabel");
    // Labels handed to an unlabelled set with a row are ignored.
    double in = 2;
    // Unlike SetLabels, adding a row with labels does not throw; the row itself is still stored.
    d.AddRow(&in, nullptr, &l);
    EXPECT_EQ(d.RowsHeld(), 2);
}

TEST(DataTest, GetBlockCopiesUpToLast) {
    Data d(5, 2, 1, false);
    for (int i = 0; i < 3; ++i) {
        const double in[] = {double(i), double(i) + 0.5}, out[] = {double(-i)};
        d.AddRow(in, out, nullptr);
    }
    std::vector<double> ins, outs;
    int32_t n = -1;
    // The two numbers are the first and last row wanted, both included. Row 10 is cut back to the
    // last row held, 2, which leaves rows 1 and 2.
    d.GetBlock(ins, outs, 1, 10, n);
    EXPECT_EQ(n, 2);
    EXPECT_EQ(ins, (std::vector<double>{1, 1.5, 2, 2.5}));
    EXPECT_EQ(outs, (std::vector<double>{-1, -2}));
    // A last row before the first gives zero rows and no exception.
    d.GetBlock(ins, outs, 2, 1, n);
    EXPECT_EQ(n, 0);
}

TEST(DataTest, AddRowsTakesRowsEndToEnd) {
    Data d(4, 2, 1, true);
    // Row r takes its two inputs from in[2 * r] onwards and its output from out[r], so row 2 holds
    // 5, 6 and 9.
    const double in[] = {1, 2, 3, 4, 5, 6}, out[] = {7, 8, 9};
    TLabelList labels[3] = {TLabelList("a", 1), TLabelList(), TLabelList("c", 2)};
    d.AddRows(in, out, 3, labels);
    EXPECT_EQ(d.RowsHeld(), 3);
    EXPECT_EQ(d.GetInputDatum(2, 1), 6);
    EXPECT_EQ(d.GetOutputDatum(1, 0), 8);
    EXPECT_EQ(*d.GetLabels(2), labels[2]);
    EXPECT_EQ(d.InputsOf(1)[0], 3);
    EXPECT_EQ(d.OutputsOf(2)[0], 9);
}

// Big sets take their values from fresh mappings rather than the heap.
TEST(DataTest, BigSetsStartAtZeroAndCopyExactly) {
    const int32_t rows = 700000; // 5.6 MB per kind of column
    Data d(rows, 1, 1, false);
    // No row has been added yet; InputsOf and OutputsOf reach slots that GetInputDatum would
    // refuse as not held.
    EXPECT_EQ(d.InputsOf(rows - 1)[0], 0.0);
    EXPECT_EQ(d.OutputsOf(rows / 2)[0], 0.0);
    for (int32_t r = 0; r < rows; ++r) {
        const double in = r, out = -r;
        d.AddRow(&in, &out, nullptr);
    }
    auto c = d.Clone();
    // Changing the original after cloning shows that the large blocks were really copied: the
    // clone keeps 699999 in this row.
    d.SetInputDatum(rows - 1, 0, 0.5);
    EXPECT_EQ(c->GetInputDatum(rows - 1, 0), rows - 1);
    EXPECT_EQ(c->GetOutputDatum(12345, 0), -12345);
    // Destroying the clone must leave the original's values in place.
    c.reset();
    EXPECT_EQ(d.GetInputDatum(rows - 1, 0), 0.5);
}
