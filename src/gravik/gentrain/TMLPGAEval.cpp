/*
 * Trains an MLP by mapping gene g to trainable weight g, with one common range for all genes.
 * SetNetwork makes the working copy and its buffers, and BuildGeneDefinition must follow before
 * seeding or decoding, since both rely on the gene count. Scoring overwrites the working network's
 * weights with each individual, so that network holds whichever one was decoded last.
 */
#include "gravik/gentrain/TMLPGAEval.h"

#include "nbcore/base/TException.h"
#include "nbcore/data/Data.h"
#include "nbcore/neuralnets/LayeredRecall.h"
#include "nbcore/neuralnets/MLPNetwork.h"
#include "nbcore/neuralnets/NetData.h"

namespace nimbrel {

namespace {
const TMLPNetwork& AsMLP(const TBasicNetwork& network, const char* where) {
    const auto* mlp = dynamic_cast<const TMLPNetwork*>(&network);
    if (!mlp) throw TException("Network is not an MLP", "Bad Parameter", where, nullptr);
    return *mlp;
}
} // namespace

TMLPGAEval::~TMLPGAEval() = default;

// One weight puts no condition on another, so any combination of genes can be scored.
bool TMLPGAEval::Repair(IndividualRecord&) { return true; }

TMLPNetwork& TMLPGAEval::Working() const {
    NB_CHECK(MbrPtrNetWorking != nullptr);
    // The cast holds because SetNetwork stores only what CopyNetwork made, which is a TMLPNetwork.
    return static_cast<TMLPNetwork&>(*MbrPtrNetWorking);
}

// The kind and weight checks come before any member changes, so a refused network leaves the
// earlier working network bound.
void TMLPGAEval::SetNetwork(const TBasicNetwork& network) {
    auto copy = CopyNetwork(network);
    const int weights = copy->GetNumWeights(0);
    if (weights < 1)
        throw TException("Network has no trainable weight", "Bad Parameter", "TMLPGAEval::SetNetwork", nullptr);
    auto error = std::make_unique<TErrorRMSObj>(static_cast<TMLPNetwork&>(*copy).OutputCount());
    MbrPtrNetWorking = std::move(copy);
    MbrPtrErrRMS = std::move(error);
    MbrOutputs.assign(static_cast<size_t>(MbrPtrErrRMS->GetOutputs()), 0.0);
    MbrGroupSizes.clear();
    MbrWeights.assign(static_cast<size_t>(weights), 0.0);
}

std::unique_ptr<TBasicNetwork> TMLPGAEval::CopyNetwork(const TBasicNetwork& network) const {
    return std::make_unique<TMLPNetwork>(AsMLP(network, "TMLPGAEval::CopyNetwork"));
}

// Narrowing to float rounds, so a network decoded from its own seed can differ slightly from the
// original.
RecordSet TMLPGAEval::SeedFromNetwork(TBasicNetwork& network, int32_t id) {
    const int n = network.GetNumWeights(0);
    NB_CHECK(n == GeneCount());
    std::vector<double> weights(static_cast<size_t>(n));
    network.GetWeights(weights.data(), 0);
    RecordSet seed;
    NB_CHECK(seed.Allocate(n, 1) == GA_SUCCESS);
    seed[0].id = id;
    for (int g = 0; g < n; ++g) seed[0].values[g] = GeneCell::FromReal(ToGeneReal(weights[static_cast<size_t>(g)]));
    return seed;
}

void TMLPGAEval::DecodeIntoNetwork(TBasicNetwork& network, const IndividualRecord& record) {
    const int n = GeneCount();
    NB_CHECK(network.GetNumWeights(0) == n);
    MbrWeights.resize(static_cast<size_t>(n));
    for (int g = 0; g < n; ++g) MbrWeights[static_cast<size_t>(g)] = record.values[g].Real();
    network.SetWeights(MbrWeights.data(), 0);
}

// The range is read here, so SetWeightRange has to come first; a later change does not reach genes
// already built.
void TMLPGAEval::BuildGeneDefinition() {
    const int n = Working().GetNumWeights(0);
    MbrGenes.assign(static_cast<size_t>(n), RealGene(MbrDblMinWeight, MbrDblMaxWeight));
}

// Each set counts equally, however many rows it has: errors 0.2 and 0.3 average 0.25, giving
// fitness 4. A NaN from one set makes the whole average NaN and the fitness 0.
double TMLPGAEval::EvaluateIndividual(const IndividualRecord& record, double& error) {
    NB_CHECK(!MbrDataSets.empty());
    TMLPNetwork& net = Working();
    DecodeIntoNetwork(net, record);
    double sum = 0.0;
    for (Data* data : MbrDataSets) {
        // The accumulator is shared by all sets, so without this the rows of earlier sets would
        // count again.
        MbrPtrErrRMS->Reset();
        sum += Score(net, *data);
    }
    error = sum / static_cast<double>(MbrDataSets.size());
    return FitnessOfError(error);
}

double TMLPGAEval::Score(TMLPNetwork& net, Data& data) {
    // A set read through column selections goes the general way.
    if (data.HasInputSelection() || data.HasOutputSelection()) return net.Test(&data, MbrPtrErrRMS.get());
    // Otherwise the rows are read in place, oldest first as Test reads them,
    // so the error is the one Test gives, without the cursor's copying.
    double* out = MbrOutputs.data();
    TErrorRMSObj& err = *MbrPtrErrRMS;
    // The same recall over a copy of the weights laid out for it, when the network allows.
    if (std::unique_ptr<TLayeredRecall> layered = TLayeredRecall::For(net)) {
        // The layered copy is made anew on each call because the weights change with each
        // individual. Each row overwrites the same output buffer, so its error must be added
        // before the next recall.
        data.ForEachRowOldestFirst([&](int32_t slot) {
            layered->Recall(data.InputsOf(slot), out);
            err.AddPattern(data.OutputsOf(slot), out);
        });
        return err.GetError();
    }
    data.ForEachRowOldestFirst([&](int32_t slot) {
        net.Recall(data.InputsOf(slot), out);
        err.AddPattern(data.OutputsOf(slot), out);
    });
    return err.GetError();
}

void TMLPGAEval::CheckDataSet(const Data* data, const char* where) const {
    // The sizes come from the working network, so one must be bound before data can be checked.
    const TMLPNetwork& net = Working();
    CheckDataFits(data, net.InputCount(), net.OutputCount(), where);
}

} // namespace nimbrel
