/*
 * Checks the data sets derived from a self-organising map: label maps, winner coordinates, grid
 * sizes inferred from a label map, and labels looked up by coordinates. The usual map is 2 x 2
 * with units at 0, 10, 20 and 30, so a one-column row goes to the unit of nearest value, and unit
 * u sits at (u / 2, u % 2). A label map built from rows feeds InferMapSize and LabelFromMap, which
 * have its coordinate rows to recover the grid from. Refusals are compared as message and place
 * together.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "nbcore/kohonen/KohonenTestUtil.h"
#include "nbcore/base/TException.h"
#include "nbcore/base/TKQstructure.h"
#include "nbcore/kohonen/KohonenNetwork.h"

using namespace nimbrel;
using nimbrel::testing::MapWithUnits;
using nimbrel::testing::RowsOf;

namespace {

// A TException is turned into text; other exception types pass through and fail the test. A call
// that returns normally gives a text that no expected message equals, so a refusal that does not
// happen shows up as a mismatch.
std::string DetailOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const TException& e) {
        return e.detail + " | " + e.where;
    }
    return "<no exception>";
}

std::vector<double> InputsOfRow(const Data& d, int r) {
    // GetInputRow writes through a bare pointer and cannot grow the vector, so it must have its
    // full length before the call.
    std::vector<double> v(static_cast<size_t>(d.InputCount()));
    d.GetInputRow(r, v.data());
    return v;
}

std::vector<double> OutputsOfRow(const Data& d, int r) {
    std::vector<double> v(static_cast<size_t>(d.OutputCount()));
    d.GetOutputRow(r, v.data());
    return v;
}

std::string LabelsText(const TLabelList* l) {
    std::string s;
    if (!l) return "<none>";
    for (const TLabel& x : *l) s += x.name + "=" + std::to_string(x.value) + " ";
    return s;
}

// A 2 x 2 map over one input whose units sit at 0, 10, 20 and 30.
std::shared_ptr<TKohonenNetwork> Square() { return MapWithUnits({2, 2}, {{0}, {10}, {20}, {30}}); }

// A label map made by LabelMap from a map of the given sizes (weights 0).
std::unique_ptr<Data> LabelMapOf(const std::vector<int>& sizes) {
    // With all weights 0 the single row is equally far from all units and goes to unit 0, so the
    // coordinate rows of the result depend on the sizes alone.
    TKohonenNetwork net(1, static_cast<int>(sizes.size()), sizes);
    auto d = RowsOf({{0}}, {"x"});
    return net.LabelMap(d.get());
}

TEST(KohonenMaps, LabelMapGathersFirstLabelsPerUnit) {
    auto net = Square();
    // Three rows won by unit 3 with first labels a, a, b; a second label never counts.
    auto data = RowsOf({{29}, {31}, {2}, {28}, {12}}, {"a", "a", "", "b", ""});
    // Row 1 is the 31, won by unit 3. If second labels counted, unit 3 would show a third entry
    // below.
    data->AppendLabel(1, 5.0, "second");
    auto map = net->LabelMap(data.get(), std::make_unique<TKQstructure>("Options"));
    ASSERT_EQ(map->RowsHeld(), 4);
    EXPECT_EQ(map->InputCount(), 2);
    EXPECT_EQ(map->OutputCount(), 0);
    ASSERT_TRUE(map->IsLabelled());
    // Row u of a label map holds the grid position of unit u, with the last dimension running
    // fastest: unit 2 is at (1, 0).
    const std::vector<std::vector<double>> coords = {{0, 0}, {0, 1}, {1, 0}, {1, 1}};
    for (int u = 0; u < 4; ++u) EXPECT_EQ(InputsOfRow(*map, u), coords[u]);
    EXPECT_EQ(LabelsText(map->GetLabels(3)), "a=2.000000 b=1.000000 ");
    for (int u = 0; u < 3; ++u) EXPECT_EQ(LabelsText(map->GetLabels(u)), "") << u;
}

TEST(KohonenMaps, LabelMapCountsEachRowHeldOnce) {
    auto net = Square();
    // Capacity 5 holding 3 rows: reading the capacity would count rows twice.
    auto data = RowsOf({{30}, {30}, {0}}, {"a", "a", "z"}, 5);
    // Reading the rows must not disturb the caller's place in the data set, so the cursor is
    // compared before and after.
    const int32_t cursor = data->Cursor();
    auto map = net->LabelMap(data.get());
    EXPECT_EQ(LabelsText(map->GetLabels(3)), "a=2.000000 ");
    EXPECT_EQ(LabelsText(map->GetLabels(0)), "z=1.000000 ");
    EXPECT_EQ(data->Cursor(), cursor);
}

TEST(KohonenMaps, LabelMapRefusals) {
    auto net = Square();
    auto unlabelled = RowsOf({{1}});
    // Labelled and of the right width but with no row added, so emptiness is the one thing left to
    // refuse.
    Data empty(3, 1, 0, true);
    auto wide = RowsOf({{1, 2}}, {"a"});
    EXPECT_EQ(DetailOf([&] { net->LabelMap(unlabelled.get()); }), "Data set has no labels | TKohonenNetwork::LabelMap");
    EXPECT_EQ(DetailOf([&] { net->LabelMap(&empty); }), "Empty data set | TKohonenNetwork::LabelMap");
    EXPECT_EQ(DetailOf([&] { net->LabelMap(wide.get()); }),
              "Data set has 2 input columns but the network has 1 inputs | TKohonenNetwork::LabelMap");
    EXPECT_EQ(DetailOf([&] { net->MapToCoordinates(&empty); }), "Empty data set | TKohonenNetwork::MapToCoordinates");
}

TEST(KohonenMaps, MapToCoordinatesGivesTheWinnersGridPosition) {
    auto net = Square();
    std::vector<std::vector<double>> rows;
    // The rows are 0, 3.5, 7 and so on up to 31.5. None lies halfway between two units, so ties
    // play no part: 24.5 is 4.5 from 20 and 5.5 from 30, which gives row 7 unit 2, at (1, 0).
    for (int r = 0; r < 10; ++r) rows.push_back({r * 3.5});
    auto data = RowsOf(rows, {}, 12);
    auto coords = net->MapToCoordinates(data.get());
    ASSERT_EQ(coords->RowsHeld(), 10);
    // The source has room for 12 rows; the result is sized by the 10 rows held.
    EXPECT_EQ(coords->Capacity(), 10);
    EXPECT_EQ(coords->InputCount(), 1);
    EXPECT_EQ(coords->OutputCount(), 2);
    EXPECT_FALSE(coords->IsLabelled());
    // Nearest of 0, 10, 20 and 30.
    const int units[10] = {0, 0, 1, 1, 1, 2, 2, 2, 3, 3};
    const std::vector<std::vector<double>> at = {{0, 0}, {0, 1}, {1, 0}, {1, 1}};
    for (int r = 0; r < 10; ++r) {
        EXPECT_EQ(InputsOfRow(*coords, r), rows[r]);
        EXPECT_EQ(OutputsOfRow(*coords, r), at[units[r]]) << r;
    }
}

TEST(KohonenMaps, InputSelectionChoosesTheColumnsTheMapReads) {
    auto net = Square();
    auto data = RowsOf({{99, 21}, {-4, 9}});
    // With column 1 selected the rows read 21 and 9, won by units 2 and 1. Column 0 would give 99
    // and -4, won by units 3 and 0, so reading the wrong column fails both output checks.
    const int32_t col[] = {1};
    data->SetInputSelection(col);
    auto coords = net->MapToCoordinates(data.get());
    EXPECT_EQ(InputsOfRow(*coords, 0), (std::vector<double>{21}));
    EXPECT_EQ(OutputsOfRow(*coords, 0), (std::vector<double>{1, 0}));
    EXPECT_EQ(OutputsOfRow(*coords, 1), (std::vector<double>{0, 1}));
}

TEST(KohonenMaps, InferMapSizeGivesBackTheSizes) {
    const std::vector<std::vector<int>> shapes = {{3, 4}, {1, 4}, {7}, {2, 3, 4}, {4, 1}, {1, 1}};
    for (const auto& sizes : shapes) EXPECT_EQ(TKohonenNetwork::InferMapSize(*LabelMapOf(sizes)), sizes);
    // A single unit along a middle dimension cannot be seen.
    EXPECT_NE(TKohonenNetwork::InferMapSize(*LabelMapOf({2, 1, 3})), (std::vector<int>{2, 1, 3}));
}

class LabelFromMapTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The rows are won by units 0, 3, 3 and 2. Unit 3 therefore carries two labels, high
        // before top, and unit 1 has none, which the lookup of (0, 1) relies on.
        auto net = Square();
        auto data = RowsOf({{0}, {30}, {31}, {19}}, {"low", "high", "top", "mid"});
        map = net->LabelMap(data.get());
    }
    // Coordinates go in as outputs, the way MapToCoordinates delivers them, beside one dummy
    // input. The first row sets the column count, so the list must not be empty and its rows must
    // be equally long.
    std::unique_ptr<Data> Coords(const std::vector<std::vector<double>>& at) {
        auto d = std::make_unique<Data>(static_cast<int>(at.size()), 1, static_cast<int>(at[0].size()), false);
        const double in[] = {0};
        for (const auto& row : at) d->AddRow(in, row.data(), nullptr);
        return d;
    }
    std::unique_ptr<Data> map;
};

TEST_F(LabelFromMapTest, EachRowGetsTheLabelsOfItsUnit) {
    auto coords = Coords({{1, 1}, {0, 0}, {1.7, 0.2}, {0, 1}, {-0.5, 0.9}});
    auto labels = TKohonenNetwork::LabelFromMap(coords.get(), map.get());
    ASSERT_EQ(labels->RowsHeld(), 5);
    EXPECT_EQ(labels->InputCount(), 0);
    EXPECT_EQ(labels->OutputCount(), 0);
    EXPECT_EQ(LabelsText(labels->GetLabels(0)), "high=1.000000 top=1.000000 ");
    EXPECT_EQ(LabelsText(labels->GetLabels(1)), "low=1.000000 ");
    EXPECT_EQ(LabelsText(labels->GetLabels(2)), "mid=1.000000 ");  // truncated to (1, 0)
    EXPECT_EQ(LabelsText(labels->GetLabels(3)), "");
    EXPECT_EQ(LabelsText(labels->GetLabels(4)), "low=1.000000 ");  // -0.5 truncates to 0
}

TEST_F(LabelFromMapTest, Refusals) {
    const std::string where = " | TKohonenNetwork::LabelFromMap";
    auto threeCols = Coords({{0, 0, 0}});
    Data emptyCoords(2, 1, 2, false);
    // Holds the same four coordinate rows as a real 2 x 2 label map but is made without labels, so
    // the grid itself gives no ground for refusal.
    auto unlabelled = std::make_unique<Data>(4, 2, 0, false);
    for (double r : {0.0, 1.0})
        for (double c : {0.0, 1.0}) {
            const double in[] = {r, c};
            unlabelled->AddRow(in, nullptr, nullptr);
        }
    auto oneCoord = Coords({{0, 0}});
    struct Case {
        std::function<void()> run;
        std::string detail;
    };
    const std::vector<Case> cases = {
        {[&] { TKohonenNetwork::LabelFromMap(threeCols.get(), map.get()); },
         "Label map has 2 coordinate columns but the coordinate data set has 3 outputs"},
        {[&] { TKohonenNetwork::LabelFromMap(&emptyCoords, map.get()); }, "Coordinate data set holds no rows"},
        {[&] { TKohonenNetwork::LabelFromMap(oneCoord.get(), unlabelled.get()); }, "Label map has no labels"},
        {[&] { TKohonenNetwork::LabelFromMap(nullptr, map.get()); }, "Null data pointer"},
    };
    for (const Case& c : cases) EXPECT_EQ(DetailOf(c.run), c.detail + where);
    // Coordinates off the grid would otherwise name another unit, or none.
    for (const auto& at : std::vector<std::vector<double>>{
             {0, 2}, {2, 0}, {-1, 0}, {0, std::nan("")}, {1e300, 0}, {0, -HUGE_VAL}}) {
        // Row-major numbering would turn (0, 2) into 0 * 2 + 2 = 2, the unit at (1, 0). Unlike
        // -0.5, -1 does not truncate to 0, and NaN, 1e300 and infinity have no int value at all,
        // so they must be caught before the conversion.
        auto c = Coords({at});
        EXPECT_EQ(DetailOf([&] { TKohonenNetwork::LabelFromMap(c.get(), map.get()); }),
                  "Coordinates outside the map" + where);
    }
}

TEST_F(LabelFromMapTest, RefusesMapsThatAreNotAWholeGrid) {
    const std::string detail = "Label map is not a whole grid whose sizes can be inferred | TKohonenNetwork::LabelFromMap";
    // Three columns match the three of the hidden map, so the column check passes and the grid
    // check is reached.
    auto coords = Coords({{0, 0, 0}});
    auto hidden = LabelMapOf({2, 1, 3});  // the size-1 middle dimension is not seen
    EXPECT_EQ(DetailOf([&] { TKohonenNetwork::LabelFromMap(coords.get(), hidden.get()); }), detail);
    // A grid with a unit missing at the end.
    auto partial = std::make_unique<Data>(3, 2, 0, true);
    // The largest coordinates call for 2 x 2 = 4 rows, but the set holds 3.
    for (const auto& at : std::vector<std::vector<double>>{{0, 0}, {0, 1}, {1, 0}}) partial->AddRow(at.data(), nullptr, nullptr);
    auto c2 = Coords({{0, 0}});
    EXPECT_EQ(DetailOf([&] { TKohonenNetwork::LabelFromMap(c2.get(), partial.get()); }), detail);
}

} // namespace
