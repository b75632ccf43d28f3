/*
 * Checks the map and label commands on a tiny Kohonen network whose winning units can be worked
 * out by hand. Map turns labelled rows into a labelled map with one row for each unit; label then
 * takes that map and a set of coordinate rows and gives each row the labels of its unit. Map must
 * therefore run before label, and most tests do so first. The remaining tests check the texts of
 * refusals, both from the commands and from the library beneath them.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "interp/CommandFixtures.h"
#include "nbcore/data/Data.h"
#include "nbcore/kohonen/KohonenNetwork.h"

using namespace nimbrel;

namespace {

// k: a 3 x 2 map over one input with units at 0, 10, ..., 50.
// t: labelled training rows; c: coordinate rows as "recall" makes them.
class MapCommands : public nimbrel::testing::CommandCodes {
protected:
    void SetUp() override {
        auto net = std::make_shared<TKohonenNetwork>(1, 2, std::vector<int>{3, 2});
        // Units are numbered with the second coordinate running fastest, so unit u lies at (u / 2,
        // u % 2). Unit 5 has weight 50 and lies at (2, 1).
        for (int u = 0; u < 6; ++u) *net->GetConnections(1, 2).GetWeight(0, u) = 10.0 * u;
        // Keeps a second handle to the same network, since net is moved into the registry next.
        map = net;
        interp.Register("k", std::move(net), TYPE_KOHONEN);

        auto t = std::make_shared<Data>(4, 1, 0, true);
        // The nearest units win: 1 goes to the unit at 0, 49 and 52 both to the one at 50, and 21
        // to the one at 20.
        const std::vector<std::pair<double, std::string>> rows = {{1, "low"}, {49, "high"}, {52, "high"}, {21, "mid"}};
        for (const auto& [v, name] : rows) {
            TLabelList l(name, 0.5);
            t->AddRow(&v, nullptr, &l);
        }
        interp.Register("t", std::move(t), TYPE_DATA);

        auto x = std::make_shared<Data>(3, 1, 0, false);
        for (double v : {48.0, 2.0, 33.0}) x->AddRow(&v, nullptr, nullptr);
        // The shared pointer takes over the set that MapToCoordinates returns. This must come
        // before x is moved into the registry, which leaves the local pointer empty.
        interp.Register("c", std::shared_ptr<Data>(map->MapToCoordinates(x.get())), TYPE_DATA);
        interp.Register("x", std::move(x), TYPE_DATA);
    }

    std::shared_ptr<TKohonenNetwork> map;
};

TEST_F(MapCommands, MapThenLabelGivesNewRowsTheLabelsOfTheirUnits) {
    ASSERT_EQ(Run("map network k input t output m"), 0) << Error();
    ASSERT_EQ(Run("query structureof m"), 1);
    // The two inputs are the coordinates of a unit, and units that won no row still get one, which
    // makes 3 * 2 = 6.
    EXPECT_EQ(Result(), "inputs 2 outputs 0 rows 6 datarows 6 labels on");
    // Reading has to start from the first row, because the expected rows below are in unit order.
    ASSERT_EQ(Run("resetdata alias m"), 0);
    // The two rows labelled high fell on one unit, so their weights add up: 0.5 + 0.5 = 1. A unit
    // that won nothing has no labels part at all.
    const std::vector<std::string> units = {
        "inputs {0, 0} labels {low} labelweights {0.5}",
        "inputs {0, 1}",
        "inputs {1, 0} labels {mid} labelweights {0.5}",
        "inputs {1, 1}",
        "inputs {2, 0}",
        "inputs {2, 1} labels {high} labelweights {1}",
    };
    for (const std::string& row : units) {
        ASSERT_EQ(Run("query getnextrow m"), 1);
        EXPECT_EQ(Result(), row);
    }
    ASSERT_EQ(Run("label network k map m coord c output y"), 0) << Error();
    ASSERT_EQ(Run("query structureof y"), 1);
    // The labelled set keeps neither inputs nor coordinates, just one labelled row for each of the
    // three rows of c.
    EXPECT_EQ(Result(), "inputs 0 outputs 0 rows 3 datarows 3 labels on");
    ASSERT_EQ(Run("resetdata alias y"), 0);
    // 48 falls on unit (2, 1), 2 on (0, 0), 33 on (1, 1), which won no row;
    // a row without inputs or outputs starts with the blank before its labels.
    for (const char* row : {" labels {high} labelweights {1}", " labels {low} labelweights {0.5}", ""}) {
        ASSERT_EQ(Run("query getnextrow y"), 1);
        EXPECT_EQ(Result(), row);
    }
}

TEST_F(MapCommands, MapRefusals) {
    // m has to exist before the table runs, for the line that asks for an output name already
    // taken.
    ASSERT_EQ(Run("map network k input t output m"), 0);
    // The object behind this alias is a plain int, so the refusal must come from the registered
    // type, before anything treats it as a network.
    interp.Register("perceptron", std::make_shared<int>(0), TYPE_MLP);
    ExpectRefusals({
        {"map input t output o", "tag network not found"},
        {"map network", "tag network not found"},
        {"map network input input t output o", "input is a reserved word"},
        {"map network nothing input t output o", "nothing does not exist"},
        {"map network t input t output o", "t is not a Kohonen network"},
        {"map network perceptron input t output o", "perceptron is not a Kohonen network"},
        {"map network k output o", "tag input not found"},
        {"map network k input alias output o", "alias is a reserved word"},
        {"map network k input nothing output o", "nothing does not exist"},
        {"map network k input k output o", "k is not of type Data"},
        {"map network k input t", "tag output not found"},
        {"map network k input t output data", "data is a reserved word"},
        {"map network k input t output m", "m already exists"},
        {"map network k input x output o", "x has no row labels"},
    });
}

TEST_F(MapCommands, LabelRefusals) {
    ASSERT_EQ(Run("map network k input t output m"), 0);
    // Starts with a valid m, so the lines that name it fail for their own single mistake. In the
    // last line x is a data set but was never mapped: it has no outputs, which is where
    // coordinates are looked for.
    ExpectRefusals({
        {"label map m coord c output y", "tag network not found"},
        {"label network output map m coord c output y", "output is a reserved word"},
        {"label network nothing map m coord c output y", "nothing does not exist"},
        {"label network t map m coord c output y", "t is not of type Kohonen"},
        {"label network k coord c output y", "tag map not found"},
        {"label network k map network coord c output y", "network is a reserved word"},
        {"label network k map nothing coord c output y", "nothing does not exist"},
        {"label network k map k coord c output y", "k is not of type data"},
        {"label network k map m output y", "tag coord not found"},
        {"label network k map m coord map output y", "map is a reserved word"},
        {"label network k map m coord nothing output y", "nothing does not exist"},
        {"label network k map m coord k output y", "k is not of type data"},
        {"label network k map m coord c", "tag output not found"},
        {"label network k map m coord c output label", "label is a reserved word"},
        {"label network k map m coord c output t", "t already exists"},
        {"label network k map m coord x output y", "m has 2 coordinate columns but x has 0 coordinates per row"},
    });
}

TEST_F(MapCommands, LibraryRefusalsAreReportedWithKindAndPlace) {
    // The set carries labels so that it gets past the check for row labels and is refused for its
    // two columns instead.
    auto wide = std::make_shared<Data>(2, 2, 0, true);
    const double in[] = {1, 2};
    wide->AddRow(in, nullptr, nullptr);
    interp.Register("wide", std::move(wide), TYPE_DATA);
    auto off = std::make_shared<Data>(1, 1, 2, false);
    // The first dimension has 3 units, numbered 0 to 2, so 3 is one too far. The row has two
    // coordinates, so the check of the column count passes and the range check is reached.
    const double at[] = {3, 0};
    off->AddRow(in, at, nullptr);
    interp.Register("off", std::move(off), TYPE_DATA);
    ASSERT_EQ(Run("map network k input t output m"), 0);
    // The reply joins the message, the kind of error and the method that refused, in that order.
    ExpectRefusals({
        {"map network k input wide output o",
         "Data set has 2 input columns but the network has 1 inputs Bad Parameter TKohonenNetwork::LabelMap"},
        {"label network k map m coord off output y",
         "Coordinates outside the map Bad Parameter TKohonenNetwork::LabelFromMap"},
    });
}

TEST_F(MapCommands, MapOfANetworkReadAsABasicNetwork) {
    // A map registered through its base class (as a file reader gives it) works the same.
    std::shared_ptr<TBasicNetwork> base = std::make_shared<TKohonenNetwork>(*map);
    // The registry now holds a pointer to the base class, so the commands have to reach the
    // Kohonen network through it. The copy has the same units as k, which lets c serve for it too.
    interp.Register("k2", std::move(base), TYPE_KOHONEN);
    ASSERT_EQ(Run("map network k2 input t output m"), 0) << Error();
    ASSERT_EQ(Run("label network k2 map m coord c output y"), 0) << Error();
}

} // namespace
