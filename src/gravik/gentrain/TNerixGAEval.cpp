/*
 * Trains a Nerix network whose genes lie in four groups, one for each weight layer from 1 to 4.
 * Groups 0 and 3 are membership-function centres, held in [0, 1] and sorted within each input or
 * output; groups 1 and 2 use the evaluator's weight range. SetNetwork records the group sizes,
 * BuildGeneDefinition turns them into gene records, and seeding, repair and decoding all depend on
 * that same layout. Scoring decodes into the working network and averages the error over the data
 * sets.
 */
#include "gravik/gentrain/TNerixGAEval.h"

#include <algorithm>
#include <span>
#include <string>

#include "nbcore/base/TException.h"
#include "nbcore/neuralnets/NetData.h"
#include "nbcore/nerix/Nerix.h"

namespace nimbrel {

namespace {

const TNerix& AsNerix(const TBasicNetwork& network, const char* where) {
    const auto* nerix = dynamic_cast<const TNerix*>(&network);
    if (!nerix) throw TException("Network is not a Nerix network", "Bad Parameter", where, nullptr);
    return *nerix;
}

// Sorts consecutive runs of the given lengths, starting at `first`.
void SortRuns(GeneCell* first, const std::vector<int32_t>& lengths) {
    // Values never cross from one run to the next: with lengths 3 and 2, the cells 0.9, 0.1, 0.5,
    // 0.8, 0.2 become 0.1, 0.5, 0.9, 0.2, 0.8.
    for (int32_t n : lengths) {
        std::sort(first, first + n, [](GeneCell a, GeneCell b) { return a.Real() < b.Real(); });
        first += n;
    }
}

// The negated test refuses NaN as well. The index in the message counts through the whole layer,
// not within one input or output.
void CheckCentres(const std::vector<double>& centres, const char* what, const char* where) {
    for (size_t k = 0; k < centres.size(); ++k)
        if (!(centres[k] >= 0.0 && centres[k] <= 1.0))
            throw TException(std::string("Nerix network has ") + what + " membership-function centre " +
                                 std::to_string(k) + " outside [0, 1]",
                             "Bad Parameter", where, nullptr);
}

} // namespace

// The base destructor can no longer reach this class's override, so the call is made here.
TNerixGAEval::~TNerixGAEval() { ClearNetwork(); }

void TNerixGAEval::ClearNetwork() {
    MbrMFsPerInput.clear();
    MbrMFsPerOutput.clear();
    MbrNdxInputs = MbrNdxOutputs = 0;
}

TNerix& TNerixGAEval::Working() const {
    NB_CHECK(MbrPtrNetWorking != nullptr);
    return static_cast<TNerix&>(*MbrPtrNetWorking);
}

void TNerixGAEval::SetNetwork(const TBasicNetwork& network) {
    const char* where = "TNerixGAEval::SetNetwork";
    auto copy = CopyNetwork(network);
    auto& nerix = static_cast<TNerix&>(*copy);
    // Centre genes have the fixed range [0, 1], which is not widened for a network, so a centre
    // outside it could not be seeded.
    CheckCentres(nerix.GetWeightLayer(1), "an input", where);
    CheckCentres(nerix.GetWeightLayer(4), "an output", where);
    const TNerixStructure s = nerix.GetStructure();
    // With 4 conditions, 3 rules and 2 actions the groups hold 4, 12, 6 and 2 genes, 24 in all.
    // The products are formed in 64 bits so that they cannot overflow before the total is checked.
    const int64_t sizes[4] = {s.conditions, int64_t{s.conditions} * s.rules, int64_t{s.rules} * s.actions,
                              s.actions};
    int64_t total = 0;
    for (int64_t n : sizes) total += n;
    // A total within 32 bits also means that each size fits when it is narrowed into MbrGroupSizes
    // below.
    NB_CHECK(total <= INT32_MAX);
    MbrPtrNetWorking = std::move(copy);
    MbrNdxInputs = s.inputs;
    MbrNdxOutputs = s.outputs;
    MbrMFsPerInput.assign(s.mfPerInput.begin(), s.mfPerInput.end());
    MbrMFsPerOutput.assign(s.mfPerOutput.begin(), s.mfPerOutput.end());
    MbrGroupSizes.assign(std::begin(sizes), std::end(sizes));
    MbrWeights.assign(static_cast<size_t>(total), 0.0);
}

std::unique_ptr<TBasicNetwork> TNerixGAEval::CopyNetwork(const TBasicNetwork& network) const {
    return std::make_unique<TNerix>(AsNerix(network, "TNerixGAEval::CopyNetwork"));
}

void TNerixGAEval::BuildGeneDefinition() {
    MbrGenes.clear();
    for (size_t group = 0; group < MbrGroupSizes.size(); ++group) {
        // In the 4, 12, 6, 2 example, genes 0 to 3 and 22 to 23 are centres, and genes 4 to 21 use
        // the weight range.
        const bool centres = group == 0 || group == 3;
        const GeneRecord gene = centres ? RealGene(0.0, 1.0) : RealGene(MbrDblMinWeight, MbrDblMaxWeight);
        MbrGenes.insert(MbrGenes.end(), static_cast<size_t>(MbrGroupSizes[group]), gene);
    }
}

// Whole layers are copied, so the genes cover weights that GetNumWeights(0) may not count as
// trainable.
RecordSet TNerixGAEval::SeedFromNetwork(TBasicNetwork& network, int32_t id) {
    auto& nerix = static_cast<TNerix&>(network);
    NB_CHECK(dynamic_cast<TNerix*>(&network) != nullptr);
    RecordSet seed;
    NB_CHECK(seed.Allocate(GeneCount(), 1) == GA_SUCCESS);
    seed[0].id = id;
    int32_t g = 0;
    for (int layer = 1; layer <= 4; ++layer) {
        const std::vector<double> values = nerix.GetWeightLayer(layer);
        // The record has room for exactly the sum of the groups, so a layer of another size would
        // shift later genes or run past the end.
        NB_CHECK(static_cast<int32_t>(values.size()) == MbrGroupSizes[static_cast<size_t>(layer - 1)]);
        for (double v : values) seed[0].values[g++] = GeneCell::FromReal(ToGeneReal(v));
    }
    return seed;
}

void TNerixGAEval::DecodeIntoNetwork(TBasicNetwork& network, const IndividualRecord& record) {
    NB_CHECK(dynamic_cast<TNerix*>(&network) != nullptr);
    auto& nerix = static_cast<TNerix&>(network);
    const int32_t n = GeneCount();
    MbrWeights.resize(static_cast<size_t>(n));
    for (int32_t g = 0; g < n; ++g) MbrWeights[static_cast<size_t>(g)] = record.values[g].Real();
    // The span advances by one group per layer: sizes 4, 12, 6 and 2 start at genes 0, 4, 16 and
    // 22.
    std::span<const double> rest(MbrWeights);
    for (int layer = 1; layer <= 4; ++layer) {
        const size_t size = static_cast<size_t>(MbrGroupSizes[static_cast<size_t>(layer - 1)]);
        nerix.SetWeightLayer(layer, rest.first(size));
        rest = rest.subspan(size);
    }
}

// Sorting changes the record itself, so the stored individual is the one that was scored. Only the
// centres move; the genes of groups 1 and 2 keep their positions.
bool TNerixGAEval::Repair(IndividualRecord& record) {
    SortRuns(record.values, MbrMFsPerInput);
    // The output centres follow the first three groups, so sizes 4, 12 and 6 put their start at
    // gene 22.
    const int64_t outputStart = int64_t{MbrGroupSizes[0]} + MbrGroupSizes[1] + MbrGroupSizes[2];
    SortRuns(record.values + outputStart, MbrMFsPerOutput);
    return true;
}

double TNerixGAEval::EvaluateIndividual(const IndividualRecord& record, double& error) {
    NB_CHECK(!MbrDataSets.empty());
    TNerix& net = Working();
    DecodeIntoNetwork(net, record);
    double sum = 0.0;
    for (Data* data : MbrDataSets) {
        double e = 0.0;
        net.RecallOutputOnly(data, e);
        sum += e;
    }
    // This is the plain mean over sets, whatever their row counts: errors 0.1 and 0.3 give 0.2 and
    // a fitness of 5.
    error = sum / static_cast<double>(MbrDataSets.size());
    return FitnessOfError(error);
}

void TNerixGAEval::GetGeneWeightRange(TBasicNetwork& network, double& minimum, double& maximum) {
    NB_CHECK(dynamic_cast<TNerix*>(&network) != nullptr);
    auto& nerix = static_cast<TNerix&>(network);
    const bool anyTrainable = nerix.GetNumWeights(0) > 0;
    GetWeightRange(network, minimum, maximum);
    // With no trainable weight, GetWeightRange leaves (0, 0), which is no real weight. The flag
    // makes the first layer weight replace it, so 0.4 and 0.7 give (0.4, 0.7) rather than (0,
    // 0.7).
    bool first = !anyTrainable;
    // Layers 2 and 3 are taken whole because each of their weights becomes a gene, trainable or
    // not; centres have their own range.
    for (int layer = 2; layer <= 3; ++layer)
        for (double w : nerix.GetWeightLayer(layer)) {
            if (first || w < minimum) minimum = w;
            if (first || w > maximum) maximum = w;
            first = false;
        }
}

void TNerixGAEval::CheckDataSet(const Data* data, const char* where) const {
    const TNerix& net = Working();
    CheckDataFits(data, net.InputCount(), net.OutputCount(), where);
}

} // namespace nimbrel
