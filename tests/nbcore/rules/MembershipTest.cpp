/*
 * Checks the shapes that turn a number into a degree of membership between 0 and 1, and the sets
 * and set lists that own them. The first tests call the shapes directly, from ordinary values to
 * bounds that coincide or lie at the edge of the double range. The later ones cover the
 * containers: index checks, ownership, lookup by name and deep copying.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "nbcore/base/TException.h"
#include "nbcore/rules/MembershipFunctions.h"

using namespace nimbrel;

TEST(MembershipFunctions, DegreesFollowTheShapes) {
    TTriangularMF tri("t", 0.0, 0.5, 1.0);
    TLShoulderTriangularMF left("l", 0.2, 0.6);
    TRShoulderTriangularMF right("r", 0.4, 0.8);
    TRectangularMF rect("b", -1.0, 2.0);
    TSingletonMF single("s", 0.3);
    // On a slope the degree is the distance from the bound divided by the width of that side: the
    // left shoulder at 0.4 gives (0.6 - 0.4) / (0.6 - 0.2) = 0.5. A triangle is already 0 on its
    // bounds, whereas a rectangle still gives 1 there. A singleton answers only to its exact
    // value.
    struct Case { const TBasicMF* f; double x; double degree; } cases[] = {
        {&tri, 0.25, 0.5}, {&tri, 0.75, 0.5}, {&tri, 0.5, 1.0}, {&tri, -0.1, 0.0}, {&tri, 1.1, 0.0},
        {&tri, 0.0, 0.0}, {&tri, 1.0, 0.0},
        {&left, -5.0, 1.0}, {&left, 0.2, 1.0}, {&left, 0.4, 0.5}, {&left, 0.7, 0.0},
        {&right, 0.3, 0.0}, {&right, 0.6, 0.5}, {&right, 0.8, 1.0}, {&right, 9.0, 1.0},
        {&rect, -1.0, 1.0}, {&rect, 2.0, 1.0}, {&rect, 2.0000001, 0.0}, {&rect, -1.5, 0.0},
        {&single, 0.3, 1.0}, {&single, 0.30000001, 0.0},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(c.f->GetMembership(c.x), c.degree, 1e-12) << c.f->GetType() << " at " << c.x;
}

TEST(MembershipFunctions, DegenerateShapesNeverDivideByZero) {
    // A centre on a bound leaves no value strictly inside that side.
    TTriangularMF onLeft("t", 0.5, 0.5, 1.0), onRight("t", 0.0, 1.0, 1.0);
    TLShoulderTriangularMF left("l", 0.5, 0.5);
    TRShoulderTriangularMF right("r", 0.5, 0.5);
    for (double x : {0.0, 0.5, 0.75, 1.0, 2.0}) {
        EXPECT_TRUE(std::isfinite(onLeft.GetMembership(x)));
        EXPECT_TRUE(std::isfinite(onRight.GetMembership(x)));
        EXPECT_TRUE(std::isfinite(left.GetMembership(x)));
        EXPECT_TRUE(std::isfinite(right.GetMembership(x)));
    }
    // Where centre and bound coincide, the centre wins and the degree is 1, not the 0 a bound
    // gives otherwise.
    EXPECT_EQ(onLeft.GetMembership(0.5), 1.0);
    EXPECT_EQ(left.GetMembership(0.5), 1.0);
    EXPECT_EQ(right.GetMembership(0.49), 0.0);
}

// Bounds further apart than the double range reaches give the true degrees.
TEST(MembershipFunctions, FarApartBoundsGiveTrueDegrees) {
    // The distance from -p to p is 2^1024, which overflows to infinity, so a plain division by the
    // width would give 0 or NaN. The degrees are exact: wide at -p/4 is 0.75p / 1.5p = 0.5. That
    // is why the comparison below needs no tolerance.
    const double p = std::ldexp(1.0, 1023);
    TTriangularMF tri("t", -p, 0.0, p);
    TTriangularMF wide("w", -p, p / 2, p);
    TLShoulderTriangularMF left("l", -p, p);
    TRShoulderTriangularMF right("r", -p, p);
    struct Case { const TBasicMF* f; double x; double degree; } cases[] = {
        {&tri, p / 2, 0.5}, {&tri, -p / 2, 0.5}, {&wide, -p / 4, 0.5}, {&wide, 0.75 * p, 0.5},
        {&left, 0.0, 0.5},  {&left, p / 2, 0.25}, {&right, 0.0, 0.5},  {&right, -p / 2, 0.25},
    };
    for (const auto& c : cases) EXPECT_EQ(c.f->GetMembership(c.x), c.degree) << c.f->GetType() << " at " << c.x;
}

TEST(MembershipFunctions, TypeWordsAreFixedByClass) {
    EXPECT_EQ(TTriangularMF().GetType(), "Triangular");
    EXPECT_EQ(TRectangularMF().GetType(), "Rectangular");
    EXPECT_EQ(TLShoulderTriangularMF().GetType(), "LeftShoulderedTriangular");
    EXPECT_EQ(TRShoulderTriangularMF().GetType(), "RightShoulderedTriangular");
    EXPECT_EQ(TSingletonMF().GetType(), "Singleton");
    EXPECT_EQ(TTriangularMF().GetName(), "");
}

namespace {

// Compares detail, kind and place of a TException. Any other exception passes through and fails
// the test in the framework.
void ExpectThrow(const std::function<void()>& f, const char* detail, const char* kind, const char* where) {
    try {
        f();
        ADD_FAILURE() << "no exception, expected " << detail;
    } catch (const TException& e) {
        EXPECT_EQ(e.detail, detail);
        EXPECT_EQ(e.kind, kind);
        EXPECT_EQ(e.where, where);
    }
}

// Counts its destructions, to see that replaced sets are freed.
struct CountedSet : TBasicMFSet {
    explicit CountedSet(int* deaths) : TBasicMFSet("Triangular", "x", 0, 0, 1), deaths_(deaths) {}
    // Runs when the list frees the set through a pointer to the base class. The counter belongs to
    // the test and has to outlive the list.
    ~CountedSet() override { ++*deaths_; }
    int* deaths_;
};

} // namespace

TEST(MFSets, IndexesOutsideTheSetAreRefusedAndChangeNothing) {
    TBasicMFSet set("Triangular", "Temp", 2, 0.0, 1.0);
    set.SetMF(0, std::make_unique<TSingletonMF>("A", 0.5));
    EXPECT_EQ(set.GetMF(1), nullptr); // never filled
    ExpectThrow([&] { set.GetMF(2); }, "Bad MF Number", "Invalid Parameter", "TBasicMFSet::GetMF");
    ExpectThrow([&] { set.GetMF(-1); }, "Bad MF Number", "Invalid Parameter", "TBasicMFSet::GetMF");
    ExpectThrow([&] { set.SetMF(2, std::make_unique<TSingletonMF>("B")); }, "Bad MF Number", "Invalid Parameter",
                "TBasicMFSet::SetMF");
    EXPECT_EQ(set.GetMF(0)->GetName(), "A");

    TMFSetList list(1, "Inputs");
    ExpectThrow([&] { list.GetMFSet(1); }, "Invalid MF set number", "Bad Parameter", "TMFSetList::GetMFSet");
    // The index is checked even when the new set is null.
    ExpectThrow([&] { list.SetMFSet(-1, nullptr); }, "Invalid MF set number", "Bad Parameter", "TMFSetList::SetMFSet");
}

TEST(MFSets, ReplacingASetDeletesTheOldOne) {
    int deaths = 0;
    TMFSetList list(2, "Inputs");
    list.SetMFSet(0, std::make_unique<CountedSet>(&deaths));
    list.SetMFSet(0, std::make_unique<CountedSet>(&deaths));
    EXPECT_EQ(deaths, 1);
    // Storing null is allowed: it empties the slot and frees the set that was there.
    list.SetMFSet(0, nullptr);
    EXPECT_EQ(deaths, 2);
}

TEST(MFSets, LookupByNameIgnoresCaseAndTakesTheFirst) {
    TMFSetList list(3, "Inputs");
    list.SetMFSet(1, std::make_unique<TBasicMFSet>("Triangular", "Temp", 3, 0, 1));
    list.SetMFSet(2, std::make_unique<TBasicMFSet>("Triangular", "TEMP", 0, 0, 1));
    // Slot 0 was never filled, so the search has to step over null entries. Of Temp and TEMP,
    // which are equal without regard to case, the lower index is returned.
    EXPECT_EQ(list.FindMFSet("temp"), 1);
    EXPECT_EQ(list.FindMFSet("Wind"), -1);
    TBasicMFSet& set = *list.GetMFSet(1);
    set.SetMF(1, std::make_unique<TSingletonMF>("hot", 1));
    set.SetMF(2, std::make_unique<TSingletonMF>("Hot", 1));
    EXPECT_EQ(set.FindMF("HOT"), 1);
    EXPECT_EQ(set.FindMF(""), -1); // slot 0 is empty, not a match
}

TEST(MFSets, FuzzifyAndDeepCopy) {
    TBasicMFSet set("Triangular", "Temp", 3, 0, 1);
    set.SetMF(0, std::make_unique<TLShoulderTriangularMF>("Lo", 0.0, 0.5));
    set.SetMF(1, std::make_unique<TTriangularMF>("Mid", 0.0, 0.5, 1.0));
    set.SetMF(2, std::make_unique<TRShoulderTriangularMF>("Hi", 0.5, 1.0));
    // At 0.25 both Lo and Mid are halfway along their slopes, and Hi has not begun, as its left
    // bound is 0.5. The degrees come back in slot order.
    std::vector<double> d = set.Fuzzify(0.25);
    ASSERT_EQ(d.size(), 3u);
    EXPECT_DOUBLE_EQ(d[0], 0.5);
    EXPECT_DOUBLE_EQ(d[1], 0.5);
    EXPECT_DOUBLE_EQ(d[2], 0.0);

    TBasicMFSet copy(set);
    // Moving the centre in the copy must leave the original at 0.5, so the two may not share
    // functions. The copies also keep their concrete class, or this cast would be invalid.
    static_cast<TTriangularMF*>(copy.GetMF(1))->SetCentre(0.9);
    EXPECT_EQ(static_cast<TTriangularMF*>(set.GetMF(1))->GetCentre(), 0.5);
    EXPECT_EQ(copy.GetMF(2)->GetType(), "RightShoulderedTriangular");

    // One slot, never filled: Fuzzify throws, as there is no degree it could give for it.
    TBasicMFSet holes("Triangular", "Temp", 1, 0, 1);
    EXPECT_THROW(holes.Fuzzify(0.5), TException);
}
