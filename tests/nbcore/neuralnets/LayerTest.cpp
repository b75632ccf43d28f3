/*
 * Checks how layers hold their neurons, choose activation functions and compute values during
 * recall. A layer stores a common function when its neurons agree, and setting one neuron's
 * function clears it until they agree again. Recall depends on the layer's position: slot 1 takes
 * the network inputs, and a layer type that does not suit its slot writes a warning to stderr.
 * Copying, inserting and removing neurons must leave each neuron's output pointer aimed at its own
 * layer's values.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "nbcore/base/TException.h"
#include "nbcore/neuralnets/BasicNetwork.h"
#include "nbcore/neuralnets/Layer.h"

using namespace nimbrel;

namespace {

// A three-slot network: 0 bias slot, 1 input, 2 a layer above them.
struct ThreeSlots {
    TBasicNetwork net{3};
    TBasicLayer& Put(std::unique_ptr<TBasicLayer> l) {
        // The number must be read first, because the next line moves the layer into the network.
        const int i = l->LayerNumber();
        net.SetLayer(i, std::move(l));
        // Ownership has passed to the network, so callers get a reference that is good only while
        // the layer stays in its slot.
        return net.GetLayer(i);
    }
};

} // namespace

TEST(Layer, EmptyLayerGetsAndKeepsTheNullFunction) {
    ThreeSlots s;
    TBasicLayer& l = s.Put(std::make_unique<TSimpleLayer>(&s.net, 0, 0));
    EXPECT_EQ(l.StoredCommonActivation(), nullptr);
    // Asking for the common function also stores the answer, which is why the stored value changes
    // on the next line.
    EXPECT_EQ(l.GetCommonActivation(), ActNull);
    EXPECT_EQ(l.StoredCommonActivation(), ActNull);
    // Recall of a layer without neurons applies nothing (and so never reaches "null").
    EXPECT_NO_THROW(l.Recall(nullptr));
}

TEST(Layer, BiasLayerOutputsOne) {
    ThreeSlots s;
    TBasicLayer& l = s.Put(std::make_unique<TSimpleLayer>(&s.net, 0, 2));
    l.SetActivation(ActBias);
    // A leftover value shows that recall overwrites the output instead of adding to it.
    l.Values()[0] = 5.0;
    l.Recall(nullptr);
    EXPECT_EQ(l.Values()[0], 1.0);
    EXPECT_EQ(l.Values()[1], 1.0);
}

TEST(Layer, NeuronFunctionClearsCommonAndAgreementStoresItAgain) {
    ThreeSlots s;
    TBasicLayer& l = s.Put(std::make_unique<TGainLayer>(&s.net, 2, 3, 2.0));
    l.SetActivation(ActLinear);
    EXPECT_EQ(l.GetCommonActivation(), ActLinear);
    // Changing a neuron directly must drop the layer's stored function, or Activate would go on
    // applying it to each neuron.
    l.GetNeuron(1).SetActivation(ActLinearGain);
    EXPECT_EQ(l.StoredCommonActivation(), nullptr);
    EXPECT_EQ(l.GetCommonActivation(), nullptr);  // functions differ: nothing stored
    EXPECT_EQ(l.StoredCommonActivation(), nullptr);
    const double x[] = {1.0, 1.0, 1.0};
    // With no common function, each neuron applies its own: linear passes 1 through, linear with
    // gain gives 2 * 1.
    l.Activate(x);
    EXPECT_EQ(l.Values()[0], 1.0);
    EXPECT_EQ(l.Values()[1], 2.0);  // its own function, with the gain
    EXPECT_EQ(l.Values()[2], 1.0);
    l.GetNeuron(1).SetActivation(ActLinear);
    // The neurons agree again, so this call finds the shared function and stores it once more.
    EXPECT_EQ(l.GetCommonActivation(), ActLinear);
    EXPECT_EQ(l.StoredCommonActivation(), ActLinear);
}

TEST(Layer, GainFunctionsUseEachNeuronsGain) {
    ThreeSlots s;
    auto gl = std::make_unique<TGainLayer>(&s.net, 2, 2, 1.0);
    // The gain is set before the layer is handed over, since Put returns only the base type, which
    // is used here without Node.
    gl->Node(1).gain = 3.0;
    TBasicLayer& l = s.Put(std::move(gl));
    const double x[] = {0.5, 0.5};
    for (TActivationFn fn : {ActLinearGain, ActSigmoidGain, ActTanhGain}) {
        l.SetActivation(fn);
        l.Activate(x);
        double ref0 = 0, ref1 = 0;
        // Free-standing neurons supply the reference. The first keeps its default gain, which must
        // equal the layer's 1.0 for the results to match.
        TGainNeuron a, b;
        a.output = &ref0;
        b.output = &ref1;
        b.gain = 3.0;
        fn(a, 0.5);
        fn(b, 0.5);
        EXPECT_EQ(l.Values()[0], ref0);
        EXPECT_EQ(l.Values()[1], ref1);
    }
}

TEST(Layer, SimpleLayerAtInputPositionWarnsCopiesAndStillActivates) {
    ThreeSlots s;
    s.Put(std::make_unique<TSimpleLayer>(&s.net, 0, 1)).SetActivation(ActBias);
    TBasicLayer& in = s.Put(std::make_unique<TSimpleLayer>(&s.net, 1, 2));
    in.SetActivation(ActSigmoid);
    // Only the weight from the bias to neuron 1 is raised, so neuron 0 gets nothing beyond its
    // input.
    s.net.Connect(0, 1);
    *s.net.GetConnections(0, 1).GetWeight(0, 1) = 1.0;
    // The bias layer must run first so that its output is 1 when the next layer sums its links.
    s.net.GetLayer(0).Recall(nullptr);
    const double inputs[] = {0.0, 2.0};
    ::testing::internal::CaptureStderr();
    in.Recall(inputs);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "!Warning: changed input layer (TSimpleLayer)\n");
    EXPECT_DOUBLE_EQ(in.Values()[0], 0.5);
    // The copied input 2 plus the bias contribution 1 * 1 gives 3, which then goes through the
    // sigmoid.
    EXPECT_DOUBLE_EQ(in.Values()[1], 1.0 / (1.0 + std::exp(-3.0)));
}

TEST(Layer, InputLayerCopiesInputsWhateverItsFunction) {
    ThreeSlots s;
    TBasicLayer& in = s.Put(std::make_unique<TSimpleInputLayer>(&s.net, 1, 3));
    EXPECT_EQ(in.GetCommonActivation(), ActLinear);
    EXPECT_STREQ(in.GetLayerType(), "Input");
    in.SetActivation(ActSigmoid);
    const double inputs[] = {-4.0, 0.0, 9.5};
    ::testing::internal::CaptureStderr();
    in.Recall(inputs);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    // The sigmoid would have turned -4 into about 0.018; the raw input shows that the function is
    // not applied.
    EXPECT_EQ(in.Values()[0], -4.0);
    EXPECT_EQ(in.Values()[2], 9.5);
    // Away from the input position it warns and gives zeros.
    TBasicLayer& other = s.Put(std::make_unique<TSimpleInputLayer>(&s.net, 2, 2));
    // A nonzero start proves that the zero below is written by recall and not left from
    // construction.
    other.Values()[0] = 7.0;
    ::testing::internal::CaptureStderr();
    other.Recall(inputs);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "!Warning: changed input layer (TSimpleInputLayer)\n");
    EXPECT_EQ(other.Values()[0], 0.0);
}

TEST(Layer, NeuronWithoutFunctionIsRefusedAtRecall) {
    ThreeSlots s;
    s.Put(std::make_unique<TSimpleLayer>(&s.net, 0, 0));
    s.Put(std::make_unique<TSimpleInputLayer>(&s.net, 1, 1));
    TBasicLayer& l = s.Put(std::make_unique<TSimpleLayer>(&s.net, 2, 1));  // neurons start with "error"
    const double in[] = {1.0};
    EXPECT_THROW(l.Recall(in), TException);
    // A function can be set that recall still refuses, so the failure comes at use and not at
    // assignment.
    l.SetActivation(ActCog);
    EXPECT_THROW(l.Recall(in), TException);
}

TEST(Layer, CloneKeepsGainsFunctionsAndDimensions) {
    ThreeSlots s;
    auto gl = std::make_unique<TGainLayer>(&s.net, 2, 3, 1.0);
    gl->SetActivation(ActSigmoidGain);
    gl->Node(0).gain = 0.25;
    gl->Node(2).gain = 4.0;
    const int dims[] = {3, 1};
    gl->SetDimensions(2, dims);
    TBasicNetwork other(3);
    // The copy is bound to the network passed in but is not placed in it; the caller owns it.
    auto copy = gl->Clone(other);
    EXPECT_STREQ(copy->GetLayerType(), "Gain");
    EXPECT_EQ(copy->Count(), 3);
    EXPECT_EQ(copy->LayerNumber(), 2);
    EXPECT_EQ(&copy->Network(), &other);
    EXPECT_EQ(copy->StoredCommonActivation(), ActSigmoidGain);
    EXPECT_EQ(copy->Dimensions(), (std::vector<int>{3, 1}));
    double g[1];
    copy->GetNeuron(0).GetParameters(g);
    EXPECT_EQ(g[0], 0.25);
    copy->GetNeuron(2).GetParameters(g);
    EXPECT_EQ(g[0], 4.0);
    for (int i = 0; i < 3; ++i) {
        // Output pointers must aim into the copy's own values. Pointers taken over from the source
        // would make the copy write into the original layer.
        EXPECT_EQ(copy->GetNeuron(i).output, copy->Values() + i);
        EXPECT_EQ(copy->GetNeuron(i).owner, copy.get());
    }
    EXPECT_EQ(copy->GetNeuron(0).GetParameterName(0), "Gain");
    EXPECT_THROW(copy->GetNeuron(0).GetParameterName(1), TInternalError);
}

TEST(Layer, InsertAndRemoveNeurons) {
    ThreeSlots s;
    // The gain of 5 is given to the neurons made here. There are none, so it is not kept for later
    // insertions.
    TGainLayer empty(&s.net, 2, 0, 5.0);
    empty.InsertNeuron(0);
    double g[1];
    empty.GetNeuron(0).GetParameters(g);
    EXPECT_EQ(g[0], 1.0);  // no neuron to take the gain from
    EXPECT_EQ(empty.GetNeuron(0).GetActivation(), ActError);

    TGainLayer l(&s.net, 2, 2, 2.5);
    l.SetActivation(ActTanh);
    // In a layer that already has neurons, the new one takes over their gain and function.
    l.InsertNeuron(1);
    ASSERT_EQ(l.Count(), 3);
    l.GetNeuron(1).GetParameters(g);
    EXPECT_EQ(g[0], 2.5);
    EXPECT_EQ(l.GetNeuron(1).GetActivation(), ActTanh);
    // Marks the last neuron so it can be recognised after the removal shifts it from index 2 to 1.
    l.Node(2).gain = 9.0;
    l.RemoveNeuron(0);
    ASSERT_EQ(l.Count(), 2);
    EXPECT_EQ(l.Node(1).gain, 9.0);
    // Removal moves neurons and values, so each output pointer has to be matched to its new index.
    for (int i = 0; i < 2; ++i) EXPECT_EQ(l.GetNeuron(i).output, l.Values() + i);
    // Two neurons remain, so index 2 is one past the end.
    EXPECT_THROW(l.RemoveNeuron(2), TInternalError);
}

TEST(Layer, NegativeOrHugeCountIsRefused) {
    ThreeSlots s;
    EXPECT_THROW(TSimpleLayer(&s.net, 2, -1), TException);
    EXPECT_THROW(TGainLayer(&s.net, 2, 2000000000, 1.0), TException);
}
