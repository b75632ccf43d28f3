/*
 * Checks the typed single gene and the chromosome definition built from such genes, mostly through
 * the status codes they return. The helpers build a gene in the order it demands: type, then range
 * or probability, then value. Tests of Randomise put a ScriptedRand in scope, so the numbers a
 * gene draws are fixed in advance and results can be worked out by hand. The last test moves from
 * one gene to a list of them, where positions start at 1 and Append takes ownership through a
 * unique pointer.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>

#include "gravik/ga/Gene.h"
#include "gravik/ga/MetaChrom.h"
#include "ScriptedRand.h"

using namespace nimbrel;
using nimbrel::testing::ScriptedRand;

namespace {

// The helpers check with EXPECT_EQ because the ASSERT macros return without a value and so compile
// only in functions returning void.
Gene MakeGene(int32_t type) {
    Gene g;
    EXPECT_EQ(g.SetType(type), GA_SUCCESS);
    return g;
}

// The upper bound comes first, as in SetIntRange, so IntGene(7, -3) spans -3 to 7; swapped
// arguments would be refused as a bad range.
Gene IntGene(int32_t max, int32_t min) {
    Gene g = MakeGene(GENE_INT);
    EXPECT_EQ(g.SetIntRange(max, min), GA_SUCCESS);
    return g;
}

Gene RealGene(float max, float min) {
    Gene g = MakeGene(GENE_REAL);
    EXPECT_EQ(g.SetRealRange(max, min), GA_SUCCESS);
    return g;
}

Gene BoolGene(float p) {
    Gene g = MakeGene(GENE_BOOL);
    EXPECT_EQ(g.SetBoolProbability(p), GA_SUCCESS);
    return g;
}

} // namespace

TEST(GeneTypes, UndefinedTypeFailsEveryTypedOperationFirst) {
    Gene g;
    EXPECT_EQ(g.Type(), GENE_UNDEFINED);
    int32_t i = 0;
    float f = 0;
    uint8_t b = 0;
    // The arguments of these three calls are wrong in themselves: an inverted range, a NaN bound,
    // a probability of 2. Getting the type code back proves that the type is tested before the
    // arguments.
    EXPECT_EQ(g.SetIntRange(1, 5), GA_TYPE_UNDEFINED);  // would be -11 otherwise
    EXPECT_EQ(g.SetRealRange(NAN, 0), GA_TYPE_UNDEFINED);
    EXPECT_EQ(g.SetBoolProbability(2.0f), GA_TYPE_UNDEFINED);
    EXPECT_EQ(g.GetIntRange(i, i), GA_TYPE_UNDEFINED);
    EXPECT_EQ(g.GetRealRange(f, f), GA_TYPE_UNDEFINED);
    EXPECT_EQ(g.GetBoolProbability(f), GA_TYPE_UNDEFINED);
    EXPECT_EQ(g.GetIntValue(i), GA_TYPE_UNDEFINED);
    EXPECT_EQ(g.GetRealValue(f), GA_TYPE_UNDEFINED);
    EXPECT_EQ(g.GetBoolValue(b), GA_TYPE_UNDEFINED);
    EXPECT_EQ(g.SetIntValue(0), GA_TYPE_UNDEFINED);
    EXPECT_EQ(g.SetRealValue(0), GA_TYPE_UNDEFINED);
    EXPECT_EQ(g.SetBoolValue(0), GA_TYPE_UNDEFINED);
    EXPECT_EQ(g.Randomise(), GA_TYPE_UNDEFINED);
}

// Range and value are kept as raw cells beside the type code, and SetType changes the code alone.
// Values therefore survive a detour through another type: 4 is still there after INT, REAL, INT.
TEST(GeneTypes, SetTypeChecksOnlyTheCodeAndKeepsTheRest) {
    Gene g = IntGene(9, 2);
    ASSERT_EQ(g.SetIntValue(4), GA_SUCCESS);
    EXPECT_EQ(g.SetType(9), GA_BAD_TYPE);
    EXPECT_EQ(g.SetType(14), GA_BAD_TYPE);
    EXPECT_EQ(g.Type(), GENE_INT);
    ASSERT_EQ(g.SetType(GENE_REAL), GA_SUCCESS);
    EXPECT_TRUE(g.RangeSet());
    EXPECT_TRUE(g.ValueSet());
    EXPECT_EQ(g.Value().Int(), 4);
    ASSERT_EQ(g.SetType(GENE_INT), GA_SUCCESS);
    int32_t v = 0;
    EXPECT_EQ(g.GetIntValue(v), GA_SUCCESS);
    EXPECT_EQ(v, 4);
}

TEST(GeneTypes, OperationOfAnotherTypeGivesMinus14) {
    Gene real = RealGene(1, 0);
    int32_t i;
    uint8_t b;
    EXPECT_EQ(real.SetIntValue(0), GA_WRONG_TYPE);
    EXPECT_EQ(real.SetIntRange(1, 0), GA_WRONG_TYPE);
    EXPECT_EQ(real.GetBoolValue(b), GA_WRONG_TYPE);
    Gene boolean = BoolGene(0.5f);
    EXPECT_EQ(boolean.GetIntRange(i, i), GA_WRONG_TYPE);
    EXPECT_EQ(boolean.SetRealValue(0.5f), GA_WRONG_TYPE);
}

TEST(GeneRanges, AcceptAndRefuseAtTheEdges) {
    Gene i = MakeGene(GENE_INT);
    EXPECT_EQ(i.SetIntRange(5, 5), GA_SUCCESS);
    // An equal pair is a legal range holding one value; a maximum below the minimum is refused.
    EXPECT_EQ(i.SetIntRange(4, 5), GA_BAD_RANGE);
    int32_t max = 0, min = 0;
    ASSERT_EQ(i.GetIntRange(max, min), GA_SUCCESS);
    EXPECT_EQ(max, 5);  // the refused range left the old one
    EXPECT_EQ(min, 5);

    Gene b = MakeGene(GENE_BOOL);
    float p;
    EXPECT_EQ(b.GetBoolProbability(p), GA_RANGE_NOT_SET);
    EXPECT_EQ(b.SetBoolProbability(1.0f), GA_SUCCESS);
    EXPECT_EQ(b.SetBoolProbability(0.0f), GA_SUCCESS);
    EXPECT_EQ(b.SetBoolProbability(1.0001f), GA_BAD_RANGE);
    EXPECT_EQ(b.SetBoolProbability(-0.0001f), GA_BAD_RANGE);
    EXPECT_EQ(b.SetBoolProbability(NAN), GA_BAD_RANGE);

    const float inf = std::numeric_limits<float>::infinity();
    Gene r = MakeGene(GENE_REAL);
    EXPECT_EQ(r.SetRealRange(2.0f, 2.0f), GA_SUCCESS);
    EXPECT_EQ(r.SetRealRange(1.0f, 2.0f), GA_BAD_RANGE);
    // NaN needs a check of its own, since each ordered comparison with it is false and a plain max
    // < min test would let it pass. Infinite bounds are refused even when they are in the right
    // order.
    EXPECT_EQ(r.SetRealRange(NAN, 0.0f), GA_BAD_RANGE);
    EXPECT_EQ(r.SetRealRange(0.0f, NAN), GA_BAD_RANGE);
    EXPECT_EQ(r.SetRealRange(inf, 0.0f), GA_BAD_RANGE);
    EXPECT_EQ(r.SetRealRange(0.0f, -inf), GA_BAD_RANGE);
}

TEST(GeneValues, RangeChecksAndUnsetValues) {
    Gene i = MakeGene(GENE_INT);
    int32_t v = 0;
    EXPECT_EQ(i.SetIntValue(1), GA_RANGE_NOT_SET);
    ASSERT_EQ(i.SetIntRange(10, -10), GA_SUCCESS);
    EXPECT_EQ(i.GetIntValue(v), GA_VALUE_NOT_SET);
    EXPECT_EQ(i.SetIntValue(-10), GA_SUCCESS);
    EXPECT_EQ(i.SetIntValue(10), GA_SUCCESS);
    EXPECT_EQ(i.SetIntValue(11), GA_OUT_OF_RANGE);
    EXPECT_EQ(i.SetIntValue(-11), GA_OUT_OF_RANGE);
    ASSERT_EQ(i.GetIntValue(v), GA_SUCCESS);
    EXPECT_EQ(v, 10);

    Gene r = RealGene(1.0f, -1.0f);
    float f = 0;
    EXPECT_EQ(r.SetRealValue(1.0f), GA_SUCCESS);
    EXPECT_EQ(r.SetRealValue(NAN), GA_OUT_OF_RANGE);
    // This literal rounds to the first float above 1, so the upper bound holds to the last bit.
    EXPECT_EQ(r.SetRealValue(1.0000001f), GA_OUT_OF_RANGE);
    ASSERT_EQ(r.GetRealValue(f), GA_SUCCESS);
    EXPECT_EQ(f, 1.0f);

    Gene b = MakeGene(GENE_BOOL);
    EXPECT_EQ(b.SetBoolValue(1), GA_RANGE_NOT_SET);
    ASSERT_EQ(b.SetBoolProbability(0.0f), GA_SUCCESS);
    EXPECT_EQ(b.SetBoolValue(1), GA_SUCCESS);  // no range test for booleans
    uint8_t x = 0;
    ASSERT_EQ(b.GetBoolValue(x), GA_SUCCESS);
    EXPECT_EQ(x, 1);
}

TEST(GeneRandomise, TableOfDrawsAndResults) {
    struct Case {
        const char* what;
        Gene gene;
        int draw;
        GeneCell expected;
    };
    // The rules behind the rows. Bool: 1 when draw % 1001 is at most 1000 x p, so 1501 counts as
    // 500 and passes at p = 0.5, and a draw of 0 gives 1 even at p = 0. Int: min + draw % width,
    // so -3 + 12 % 11 = -2. Real: min + (max - min) x draw / 32767, so both bounds can be reached.
    const Case cases[] = {
        {"bool p=0, draw%1001==0", BoolGene(0.0f), 0, GeneCell::FromBool(1)},
        {"bool p=0, draw 1001", BoolGene(0.0f), 1001, GeneCell::FromBool(1)},
        {"bool p=0, draw 1", BoolGene(0.0f), 1, GeneCell::FromBool(0)},
        {"bool p=1, draw 1000", BoolGene(1.0f), 1000, GeneCell::FromBool(1)},
        {"bool p=0.5, draw 500", BoolGene(0.5f), 500, GeneCell::FromBool(1)},
        {"bool p=0.5, draw 501", BoolGene(0.5f), 501, GeneCell::FromBool(0)},
        {"bool p=0.5, draw 1501 (=500)", BoolGene(0.5f), 1501, GeneCell::FromBool(1)},
        {"int min=max", IntGene(7, 7), 32767, GeneCell::FromInt(7)},
        {"int [-3,7], draw 12", IntGene(7, -3), 12, GeneCell::FromInt(-2)},
        {"int [-3,7], draw 10", IntGene(7, -3), 10, GeneCell::FromInt(7)},
        {"real top", RealGene(3.0f, -1.0f), 32767, GeneCell::FromReal(3.0f)},
        {"real bottom", RealGene(3.0f, -1.0f), 0, GeneCell::FromReal(-1.0f)},
        {"real middle", RealGene(2.0f, 0.0f), 16384, GeneCell::FromReal(static_cast<float>(2.0 * 16384 / 32767))},
        {"real min=max", RealGene(0.25f, 0.25f), 12345, GeneCell::FromReal(0.25f)},
        {"real odd top", RealGene(0.3f, -0.7f), 32767, GeneCell::FromReal(0.3f)},
    };
    for (const Case& c : cases) {
        Gene g = c.gene;
        ScriptedRand script({c.draw});
        ASSERT_EQ(g.Randomise(), GA_SUCCESS) << c.what;
        EXPECT_TRUE(g.ValueSet()) << c.what;
        // Comparing raw bits covers the three types with one check and allows no rounding error at
        // the bounds.
        EXPECT_EQ(g.Value().bits, c.expected.bits) << c.what;
        EXPECT_EQ(script.Draws(), 1) << c.what;
    }
}

TEST(GeneRandomise, RefusesWithoutRangeAndWithALeftoverRangeOfAnotherType) {
    Gene g = MakeGene(GENE_REAL);
    EXPECT_EQ(g.Randomise(), GA_RANGE_NOT_SET);
    // An integer range reinterpreted as reals: -5 is a NaN pattern, never a value.
    Gene leftover = IntGene(5, -5);
    ASSERT_EQ(leftover.SetType(GENE_REAL), GA_SUCCESS);
    EXPECT_EQ(leftover.Randomise(), GA_BAD_RANGE);
    EXPECT_FALSE(leftover.ValueSet());
    // A real range reinterpreted as integers may be inverted: no division by zero.
    Gene inverted = RealGene(-1.0f, -2.0f);
    // Read as signed integers, the bits of -1.0f are -1082130432 and those of -2.0f are
    // -1073741824, so the maximum lies below the minimum and the width max - min + 1 comes out
    // negative.
    ASSERT_EQ(inverted.SetType(GENE_INT), GA_SUCCESS);
    EXPECT_EQ(inverted.Randomise(), GA_BAD_RANGE);
}

TEST(GeneRandomise, WideIntegerRangesReachEveryValue) {
    // Up to 32768 values one draw decides; wider ranges combine draws of 15 bits.
    Gene wide = IntGene(99999, 0);
    {
        ScriptedRand script({3, 1695});  // 3 x 32768 + 1695 = 99999
        ASSERT_EQ(wide.Randomise(), GA_SUCCESS);
        EXPECT_EQ(wide.Value().Int(), 99999);
    }
    Gene full = IntGene(INT_MAX, INT_MIN);  // its width does not fit 32 bits
    {
        // Two draws give only 2^30 combinations, fewer than the 2^32 values of the full range, so
        // three are taken. They are joined with the first draw as the highest part: 0, 0, 5 is
        // offset 5 from the minimum.
        ScriptedRand script({0, 0, 5});
        ASSERT_EQ(full.Randomise(), GA_SUCCESS);
        EXPECT_EQ(full.Value().Int(), INT_MIN + 5);
    }
    {
        // Taken modulo 2^32, 2^45 - 1 leaves 2^32 - 1, the largest offset.
        ScriptedRand script({32767, 32767, 32767});  // 2^45 - 1 wraps onto the top
        ASSERT_EQ(full.Randomise(), GA_SUCCESS);
        EXPECT_EQ(full.Value().Int(), INT_MAX);
    }
    Gene exact = IntGene(32767, 0);  // exactly 32768 values: one draw
    ScriptedRand script({32767});
    ASSERT_EQ(exact.Randomise(), GA_SUCCESS);
    EXPECT_EQ(exact.Value().Int(), 32767);
}

TEST(GeneRandomise, FarApartBoundsStayInsideTheRange) {
    // At this scale 1e-30 vanishes when added to 3e38, in double as well as in float. The check
    // therefore asks for a value inside the bounds, not an exact one, and it also fails on NaN
    // because comparisons with NaN are false.
    Gene g = RealGene(1e-30f, -3e38f);
    for (int draw : {0, 1, 16383, 32766, 32767}) {
        ScriptedRand script({draw});
        ASSERT_EQ(g.Randomise(), GA_SUCCESS);
        float v = g.Value().Real();
        EXPECT_TRUE(v >= -3e38f && v <= 1e-30f) << draw << " gave " << v;
    }
}

TEST(GeneClone, CopiesTypeRangeAndValue) {
    Gene g = RealGene(4.0f, 1.0f);
    ASSERT_EQ(g.SetRealValue(2.5f), GA_SUCCESS);
    auto c = g.Clone();
    EXPECT_EQ(c->Type(), GENE_REAL);
    EXPECT_TRUE(c->RangeSet());
    EXPECT_EQ(c->Max().Real(), 4.0f);
    EXPECT_EQ(c->Min().Real(), 1.0f);
    EXPECT_EQ(c->Value().Real(), 2.5f);
    Gene bare = MakeGene(GENE_INT);
    EXPECT_FALSE(bare.Clone()->RangeSet());
    EXPECT_FALSE(bare.Clone()->ValueSet());
}

TEST(MetaChromTest, PositionsAndCodes) {
    MetaChrom def(3);
    EXPECT_EQ(def.Count(), 3);
    int32_t type = 0;
    ASSERT_EQ(def.GetType(2, type), GA_SUCCESS);
    EXPECT_EQ(type, GENE_UNDEFINED);
    EXPECT_EQ(def.GetType(0, type), GA_DEF_BAD_POSITION);
    EXPECT_EQ(def.GetType(4, type), GA_DEF_BAD_POSITION);
    EXPECT_EQ(def.SetIntRange(1, 2, 1), GA_TYPE_UNDEFINED);
    ASSERT_EQ(def.SetType(1, GENE_INT), GA_SUCCESS);
    EXPECT_EQ(def.SetIntRange(1, 1, 2), GA_BAD_RANGE);
    EXPECT_EQ(def.SetIntRange(1, 2, 1), GA_SUCCESS);
    EXPECT_EQ(def.SetType(2, 15), GA_BAD_TYPE);
    EXPECT_EQ(def.SetRealRange(4, 1, 0), GA_DEF_BAD_POSITION);
    EXPECT_EQ(def.Append(nullptr), GA_NO_METAGENE);
    auto extra = std::make_unique<MetaGene>();
    ASSERT_EQ(extra->SetType(GENE_BOOL), GA_SUCCESS);
    ASSERT_EQ(extra->SetBoolProbability(0.25f), GA_SUCCESS);
    ASSERT_EQ(def.Append(std::move(extra)), GA_SUCCESS);
    float p = 0;
    ASSERT_EQ(def.GetBoolProbability(4, p), GA_SUCCESS);
    EXPECT_EQ(p, 0.25f);
    EXPECT_EQ(def.Remove(5), GA_NO_ELEMENT);
    EXPECT_EQ(def.Remove(0), GA_NO_ELEMENT);
    // Removing the first gene moves the others down by one, so the appended boolean gene goes from
    // position 4 to 3.
    ASSERT_EQ(def.Remove(1), GA_SUCCESS);
    ASSERT_EQ(def.GetType(3, type), GA_SUCCESS);
    EXPECT_EQ(type, GENE_BOOL);

    auto copy = def.Clone();
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->Count(), 3);
    ASSERT_EQ(copy->GetBoolProbability(3, p), GA_SUCCESS);
    EXPECT_EQ(p, 0.25f);
    EXPECT_EQ(MetaChrom(-4).Count(), 0);
}
