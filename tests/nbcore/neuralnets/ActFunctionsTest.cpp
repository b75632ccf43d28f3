/*
 * Checks the activation functions and the registry that maps them to names and back. A function
 * takes a neuron and a net input and delivers its result through the neuron's output pointer, so
 * each test has to supply that slot before calling. The registry tests cover lookup in both
 * directions, duplicate names and growth beyond the built-in entries. The others compare single
 * values, the array kernels against the per-neuron functions, and the triangular memberships,
 * including centres so far apart that their difference overflows.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "nbcore/base/TException.h"
#include "nbcore/neuralnets/FnRegistry.h"
#include "nbcore/neuralnets/Neuron.h"

using namespace nimbrel;

namespace {

// Runs fn on a neuron whose output slot is a local double.
double Apply(TActivationFn fn, double x, double gain = 1.0) {
    // A start value that no case expects, so a function that forgets to write its output is
    // noticed. The neuron points at this local only during the call, and the result is returned by
    // value.
    double out = -12345.0;
    TGainNeuron n;
    n.gain = gain;
    n.output = &out;
    fn(n, x);
    return out;
}

} // namespace

TEST(FnRegistry, BuiltinsInOrderAndCaseInsensitiveLookup) {
    TFnRegistry reg;
    EXPECT_EQ(reg.Count(), 0);
    reg.RegisterBuiltins();
    const char* names[] = {"error", "null", "bias", "linear", "saturated-linear", "sigmoid", "tanh",
                           "linear-gain", "sigmoid-gain", "tanh-gain", "cog", "Nerix-condition"};
    TActivationFn fns[] = {ActError, ActNull, ActBias, ActLinear, ActSaturatedLinear, ActSigmoid, ActTanh,
                           ActLinearGain, ActSigmoidGain, ActTanhGain, ActCog, ActNerixCondition};
    ASSERT_EQ(reg.Count(), 12);
    // The two arrays are matched by index, so a new built-in needs an entry at the same place in
    // both. GetName must return the registered spelling, such as "Nerix-condition", though lookup
    // ignores case.
    for (int i = 0; i < 12; ++i) {
        EXPECT_EQ(reg.GetFunction(names[i]), fns[i]) << names[i];
        EXPECT_EQ(reg.GetName(fns[i]), names[i]);
    }
    EXPECT_EQ(reg.GetFunction("SIGMOID"), ActSigmoid);
    EXPECT_EQ(reg.GetFunction("Sigmoid"), ActSigmoid);
    EXPECT_EQ(reg.GetFunction("NERIX-CONDITION"), ActNerixCondition);
    EXPECT_EQ(reg.GetFunction("softmax"), nullptr);
    EXPECT_EQ(reg.GetFunction(""), nullptr);
}

TEST(FnRegistry, DuplicateNameIsAnInternalErrorAndGrowthKeepsEntries) {
    TFnRegistry reg;
    reg.RegisterBuiltins();
    // Differs from "linear" only in case and still collides. The count stays at 12, so a refused
    // name leaves no entry behind.
    EXPECT_THROW(reg.Register(ActLinear, "LINEAR"), TInternalError);
    EXPECT_EQ(reg.Count(), 12);
    // 12 + 25 = 37 entries. Only names have to be unique: the same function may be registered
    // under many of them.
    for (int i = 0; i < 25; ++i) reg.Register(ActTanh, "extra" + std::to_string(i));
    EXPECT_EQ(reg.Count(), 37);
    EXPECT_GE(reg.Capacity(), 37);
    EXPECT_EQ(reg.GetFunction("sigmoid"), ActSigmoid);
    EXPECT_EQ(reg.GetFunction("EXTRA24"), ActTanh);
    // Names are searched from the last entry: the latest name of a function wins.
    EXPECT_EQ(reg.GetName(ActTanh), "extra24");
}

TEST(ActivationFunctions, Values) {
    // The sigmoid rows fix its cut-off: at exactly -500 the formula still applies (about 7e-218),
    // just below it the result is the constant 1.0e-300. The gain multiplies the input, so
    // tanh-gain at 0.25 with gain 2 equals tanh(0.5).
    struct Case { TActivationFn fn; double x; double gain; double expected; } cases[] = {
        {ActBias, -7.0, 1.0, 1.0},
        {ActBias, 1e300, 1.0, 1.0},
        {ActLinear, -2.5, 1.0, -2.5},
        {ActSaturatedLinear, 0.0, 1.0, 0.0},
        {ActSaturatedLinear, 0.5, 1.0, 0.5},
        {ActSaturatedLinear, 1.0, 1.0, 1.0},
        {ActSaturatedLinear, 3.0, 1.0, 1.0},
        {ActSaturatedLinear, -3.0, 1.0, 0.0},
        {ActSigmoid, 0.0, 1.0, 0.5},
        {ActSigmoid, -500.0, 1.0, 1.0 / (1.0 + std::exp(500.0))},
        {ActSigmoid, -500.0000001, 1.0, 1.0e-300},
        {ActSigmoid, -1e6, 1.0, 1.0e-300},
        {ActTanh, 0.5, 1.0, std::tanh(0.5)},
        {ActLinearGain, 2.0, 1.5, 3.0},
        {ActSigmoidGain, 1.0, 2.0, 1.0 / (1.0 + std::exp(-2.0))},
        {ActTanhGain, 0.25, 2.0, std::tanh(0.5)},
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(Apply(c.fn, c.x, c.gain), c.expected) << "x=" << c.x;
    // NaN fails ordinary comparisons, so clamping could easily let it through; the required result
    // is 0.0.
    EXPECT_EQ(Apply(ActSaturatedLinear, std::numeric_limits<double>::quiet_NaN()), 0.0);
    // Array kernels agree with the per-neuron functions.
    for (TActivationFn fn : {ActBias, ActLinear, ActSaturatedLinear, ActSigmoid, ActTanh}) {
        TActivationKernel k = GetActivationKernel(fn);
        ASSERT_NE(k, nullptr);
        // -600 lies below the sigmoid's cut-off, so the kernel must have the same limit. Results
        // are compared exactly, not within a tolerance.
        double xs[] = {-600.0, -1.0, 0.0, 0.3, 2.0};
        double out[5];
        k(xs, out, 5);
        for (int i = 0; i < 5; ++i) EXPECT_EQ(out[i], Apply(fn, xs[i]));
    }
    // A kernel receives inputs, outputs and a count but no gain, so a gain function has none and
    // callers must expect nullptr.
    EXPECT_EQ(GetActivationKernel(ActSigmoidGain), nullptr);
    EXPECT_EQ(GetActivationKernel(ActError), nullptr);
}

TEST(ActivationFunctions, MarkerFunctionsThrowInsteadOfEndingTheProgram) {
    for (TActivationFn fn : {ActError, ActNull, ActCog}) EXPECT_THROW(Apply(fn, 0.0), TException);
    // The condition function refuses a neuron that is not a condition neuron.
    EXPECT_THROW(Apply(ActNerixCondition, 0.0), TException);
    try {
        Apply(ActError, 0.0);
    } catch (const TException& e) {
        EXPECT_EQ(e.where, "ActError");
        EXPECT_FALSE(e.detail.empty());
    }
}

TEST(ActivationFunctions, NerixConditionTriangles) {
    // Three MFs of one input with centres 0.0, 0.5, 1.0.
    double outs[3];
    // Each neuron points to its neighbours, whose centres are the feet of its triangle. A null
    // pointer marks an outer end, where the degree stays at 1 beyond the centre.
    TConditionNeuron n[3];
    const double centres[] = {0.0, 0.5, 1.0};
    for (int i = 0; i < 3; ++i) {
        n[i].centre = centres[i];
        n[i].output = &outs[i];
        n[i].left = i > 0 ? &n[i - 1] : nullptr;
        n[i].right = i < 2 ? &n[i + 1] : nullptr;
    }
    auto mu = [&](int i, double x) {
        ActNerixCondition(n[i], x);
        return outs[i];
    };
    // For the middle triangle x = 0.25 gives (0.25 - 0.0) / (0.5 - 0.0) = 0.5. The first has no
    // left neighbour, so -5.0 still gives 1, and it reaches 0 at its neighbour's centre, 0.5.
    struct Case { int mf; double x; double expected; } cases[] = {
        {1, 0.5, 1.0}, {1, 0.25, 0.5}, {1, 0.75, 0.5}, {1, 0.0, 0.0}, {1, 1.0, 0.0}, {1, 2.0, 0.0},
        {0, 0.0, 1.0}, {0, -5.0, 1.0}, {0, 0.25, 0.5}, {0, 0.5, 0.0}, {0, 0.9, 0.0},
        {2, 1.0, 1.0}, {2, 7.0, 1.0}, {2, 0.75, 0.5}, {2, 0.5, 0.0}, {2, -1.0, 0.0},
    };
    for (const auto& c : cases) EXPECT_DOUBLE_EQ(mu(c.mf, c.x), c.expected) << c.mf << " at " << c.x;
}

// Neighbouring centres further apart than the double range reaches give the
// true degrees, not 1 or NaN from an overflowing difference.
TEST(ActivationFunctions, NerixTrianglesBetweenFarApartCentres) {
    // p is 2^1023, so p - (-p) would be 2^1024, which is infinite in a double. For x = p / 2
    // between -p and p the true degree is (p / 2) / (2p) = 0.25. These are powers of two, so
    // EXPECT_EQ can ask for exact results.
    const double p = std::ldexp(1.0, 1023);
    const double left = -p, right = p, c = 0.0;
    struct Case { double x, c; const double* left; const double* right; double expected; } cases[] = {
        {0.0, -p, nullptr, &right, 0.5},  {p / 2, -p, nullptr, &right, 0.25}, {-p, -p, nullptr, &right, 1.0},
        {0.0, p, &left, nullptr, 0.5},    {-p / 2, p, &left, nullptr, 0.25},
        {p / 2, c, &left, &right, 0.5},   {-p / 2, c, &left, &right, 0.5},
    };
    for (const Case& k : cases) EXPECT_EQ(NerixMembership(k.x, k.c, k.left, k.right), k.expected) << k.x << " " << k.c;
}
