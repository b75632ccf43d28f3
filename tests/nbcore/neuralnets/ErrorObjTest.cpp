/*
 * Checks how error objects gather patterns into one figure and how weight penalties enter it.
 * Patterns go in as desired values followed by actual ones, and GetError turns the running total
 * into the result. Root mean square divides by outputs and patterns before taking the root, while
 * cross entropy is a plain sum. Penalties are described by a record whose head picks the formula
 * and whose fields supply its rates.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "nbcore/base/TException.h"
#include "nbcore/base/TKQstructure.h"
#include "nbcore/neuralnets/ErrorObj.h"

using namespace nimbrel;

namespace {

// Builds a penalty record from a head and its numeric fields; a field left out tests the default
// or the refusal.
std::unique_ptr<TKQstructure> Record(const char* head, std::initializer_list<std::pair<const char*, double>> fields) {
    auto r = std::make_unique<TKQstructure>(head);
    for (auto [k, v] : fields) r->SetDouble(k, v);
    return r;
}

} // namespace

TEST(ErrorObj, RMSAndCrossEntropyOnTwoPatterns) {
    TErrorRMSObj rms(1);
    TErrorCrossEntropyObj ce(1);
    const double d1[] = {1.0}, a1[] = {0.5}, d2[] = {0.0}, a2[] = {0.5};
    for (TErrorObj* e : {static_cast<TErrorObj*>(&rms), static_cast<TErrorObj*>(&ce)}) {
        e->AddPattern(d1, a1);
        e->AddPattern(d2, a2);
        EXPECT_EQ(e->GetPatterns(), 2);
    }
    // The squares 0.25 + 0.25 over two patterns and one output give 0.25, whose root is 0.5.
    EXPECT_DOUBLE_EQ(rms.GetError(), 0.5);
    // Each pattern costs ln 2, and the two are summed, not averaged.
    EXPECT_DOUBLE_EQ(ce.GetError(), 2.0 * std::log(2.0));
    EXPECT_NEAR(ce.GetError(), 1.386294, 1e-6);

    TErrorRMSObj two(2);
    const double d[] = {1.0, 1.0}, a[] = {0.9, 0.7};
    two.AddPattern(d, a);
    // The mean runs over outputs too: (0.01 + 0.09) / 2 = 0.05, whose root is about 0.2236.
    EXPECT_NEAR(two.GetError(), std::sqrt((0.01 + 0.09) / 2.0), 1e-15);
    EXPECT_NEAR(two.GetError(), 0.223607, 1e-6);
}

TEST(ErrorObj, CrossEntropyGuardsBothEnds) {
    // At an output of exactly 0 or 1 one logarithm is infinite. A matching target costs nothing;
    // any other target costs a fixed 1000000.
    struct Case { double d, a, expected; } cases[] = {
        {1.0, 1.0, 0.0}, {0.0, 1.0, 1000000.0}, {0.5, 1.0, 1000000.0},
        {0.0, 0.0, 0.0}, {1.0, 0.0, 1000000.0},
    };
    for (const auto& c : cases) {
        TErrorCrossEntropyObj ce(1);
        ce.AddPattern(&c.d, &c.a);
        EXPECT_EQ(ce.GetError(), c.expected) << c.d << " " << c.a;
    }
}

TEST(ErrorObj, ResetStartsOver) {
    TErrorRMSObj rms(1);
    EXPECT_EQ(rms.GetError(), 0.0);  // no pattern yet: no error
    const double d[] = {1.0}, a[] = {0.0}, a2[] = {0.75};
    rms.AddPattern(d, a);
    rms.Reset();
    rms.AddPattern(d, a2);
    // Only the second pattern counts, |1 - 0.75| = 0.25. Keeping the first would give about 0.73.
    EXPECT_DOUBLE_EQ(rms.GetError(), 0.25);
    EXPECT_THROW(TErrorRMSObj(0), TException);
}

TEST(ErrorObj, Penalties) {
    const double w2[] = {1.0, -1.0};
    auto quad = Record("QUADPENALTY", {{"EPSILON1", 1.0}, {"EPSILON2", 0.0}, {"BETA", 1.0}});
    EXPECT_DOUBLE_EQ(TErrorObj::Penalty(2, w2, quad.get(), 1.0), 1.0);
    // Field names match in any case, so this changes EPSILON2 instead of adding a second field.
    quad->SetDouble("epsilon2", 0.5);
    EXPECT_DOUBLE_EQ(TErrorObj::Penalty(2, w2, quad.get(), 1.0), 2.0);
    // The last argument scales the quadratic penalty, so 0.5 halves the 2.0 above.
    EXPECT_DOUBLE_EQ(TErrorObj::Penalty(2, w2, quad.get(), 0.5), 1.0);
    // Defaults: EPSILON1 0, EPSILON2 0, BETA 1; the head in any case.
    auto bare = Record("quadpenalty", {{"Epsilon1", 2.0}});
    EXPECT_DOUBLE_EQ(TErrorObj::Penalty(2, w2, bare.get(), 1.0), 2.0);

    const double w[] = {2.0, -3.0};
    auto lwf = Record("LWF", {{"LEARNINGRATE", 0.5}, {"FORGETTINGRATE", 0.01}});
    // The rates multiply to 0.005 and the weight magnitudes sum to 5, giving 0.025.
    EXPECT_DOUBLE_EQ(TErrorObj::Penalty(2, w, lwf.get(), 7.0), 0.025);  // scale unused
    auto noForget = Record("LWF", {{"LEARNINGRATE", 0.5}});
    // Unlike the quadratic fields, the forgetting rate has no default, so leaving it out throws.
    EXPECT_THROW(TErrorObj::Penalty(2, w, noForget.get(), 1.0), TException);

    for (const char* head : {"NONE", "none"}) {
        auto none = Record(head, {});
        EXPECT_EQ(TErrorObj::Penalty(2, w, none.get(), 1.0), 0.0);
    }
    // A null record means no penalty, whereas an unknown head is an error.
    EXPECT_EQ(TErrorObj::Penalty(2, w, nullptr, 1.0), 0.0);
    auto odd = Record("L2", {});
    EXPECT_THROW(TErrorObj::Penalty(2, w, odd.get(), 1.0), TException);
}

TEST(ErrorObj, PenaltyEntersRMSBeforeTheRoot) {
    TErrorRMSObj rms(2);
    const double d[] = {1.0, 0.0}, a[] = {0.5, 0.5};
    rms.AddPattern(d, a);
    const double w[] = {2.0, -3.0};
    auto lwf = Record("LWF", {{"LEARNINGRATE", 0.5}, {"FORGETTINGRATE", 0.01}});
    rms.AddPenalty(2, w, lwf.get());
    // The penalty joins the squared sum: (0.5 + 0.025) / 2 outputs / 1 pattern = 0.2625, and the
    // root comes last.
    EXPECT_DOUBLE_EQ(rms.GetError(), std::sqrt((0.5 + 0.025) / 2.0 / 1.0));
    TErrorCrossEntropyObj ce(1);
    ce.AddPenalty(2, w, lwf.get());
    // Cross entropy has no root or mean to pass through, so the penalty appears unchanged even
    // without a pattern.
    EXPECT_DOUBLE_EQ(ce.GetError(), 0.025);
}
