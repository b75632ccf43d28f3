// Genetic training commands: "create GATrainer", and "train" and "gettrained"
// of a genetic trainer (kinds TYPE_MLPGA and TYPE_NERIXGA).
#include <algorithm>
#include <memory>
#include <string>

#include "gravik/gentrain/TGenTrain.h"
#include "gravik/gentrain/TMLPGAEval.h"
#include "gravik/gentrain/TNerixGAEval.h"
#include "interp/core/TInterpreter.h"
#include "interp/core/TrainingCommands.h"
#include "nbcore/data/Data.h"
#include "nbcore/neuralnets/MLPNetwork.h"
#include "nbcore/nerix/Nerix.h"

namespace nimbrel {

namespace {

// An alias tag without a word after it names nothing.
bool GetAlias(std::string_view line, const char* tag, std::string& alias) {
    return GetValueToken(line, tag, alias) == TOKEN_OK && !alias.empty();
}

// The network a node holds, whichever network type it was registered as.
const TBasicNetwork* NetworkOf(const TRegistryNode& node) {
    if (node.Holds<TMLPNetwork>()) return node.Get<TMLPNetwork>().get();
    if (node.Holds<TNerix>()) return node.Get<TNerix>().get();
    if (node.Holds<TBasicNetwork>()) return node.Get<TBasicNetwork>().get();
    // Reached for a node that holds no network, such as a data set. CreateGATrainer tests for this
    // null before it uses the pointer.
    return nullptr;
}

// An independent copy of the trainer's best network as its own kind.
template <class N>
std::shared_ptr<N> CopyOfBest(const TGenTrain& trainer) {
    // The cast gives null both when there is no best network and when it is of another kind, so
    // the check below covers both cases.
    const auto* best = dynamic_cast<const N*>(trainer.BestNetwork());
    NB_CHECK(best != nullptr);
    return std::make_shared<N>(*best);
}

} // namespace

// Builds a genetic trainer for a registered MLP or Nerix network. All tags are checked before the
// trainer is made, and it is registered only once its population exists, so a step that fails or
// throws leaves the alias free.
int TInterpreter::CreateGATrainer(std::string_view line) {
    std::string alias, network;
    if (!GetAlias(line, "alias", alias)) return Fail("tag alias not found");
    if (RefuseReserved(alias) || RefuseExisting(alias)) return -1;
    if (!GetAlias(line, "network", network)) return Fail("tag network not found");
    if (RefuseReserved(network) || RefuseMissing(network)) return -1;
    const TRegistryNode& node = *Find(network);
    const int32_t kind = node.GetType();
    const TBasicNetwork* net = NetworkOf(node);
    // Both tests are needed: the kind selects the evaluator below, and the pointer is dereferenced
    // for SetNetwork.
    if ((kind != TYPE_MLP && kind != TYPE_NERIX) || !net) return Fail("cannot GA train this type of object");

    double minWeight = 0.0, maxWeight = 0.0;
    if (GetRealValue(line, "minweight", minWeight) != TOKEN_OK) return Fail("tag minweight not found");
    if (GetRealValue(line, "maxweight", maxWeight) != TOKEN_OK) return Fail("tag maxweight not found");
    // Written as a negated comparison so that a bound that is not a number is refused as well.
    // Equal bounds fail too, as they leave the weights no range.
    if (!(maxWeight > minWeight)) return Fail("minweight must be < maxweight");
    int population = 0;
    if (GetIntegerValue(line, "population", population) != TOKEN_OK) return Fail("tag population not found");
    if (population < 2) return Fail("population must be at least 2");

    // The trainer copies the network: it does not depend on the alias afterwards.
    auto trainer = std::make_shared<TGenTrain>();
    // The evaluator keeps to the kind of the network and is handed the address of the trainer's
    // own reporter. Moving the shared pointer into the registry later does not move the trainer,
    // so that address stays valid.
    if (kind == TYPE_MLP)
        trainer->SetEvaluator(std::make_unique<TMLPGAEval>(&trainer->Reporter(), minWeight, maxWeight));
    else
        trainer->SetEvaluator(std::make_unique<TNerixGAEval>(&trainer->Reporter(), minWeight, maxWeight));
    trainer->SetNetwork(*net);
    trainer->InitPopulation(population);
    Register(alias, std::move(trainer), kind == TYPE_MLP ? TYPE_MLPGA : TYPE_NERIXGA);
    return SUCCESS;
}

// Reads the options, runs the trainer on one data set and answers with the error that Run returns.
// Only generations is required; the other tags keep the defaults set at their declarations. The
// caller must pass a node of one of the two genetic trainer kinds.
int TrainGATrainer(TInterpreter& in, std::string_view line, const TRegistryNode& trainerNode, Data& data) {
    NB_CHECK(trainerNode.GetType() == TYPE_MLPGA || trainerNode.GetType() == TYPE_NERIXGA);
    // Optional tags count only when they stand as words of their own.
    double terminating = 0.0;
    if (ContainsTag(line, "terminating")) GetRealValue(line, "terminating", terminating);
    bool elitism = true;
    if (ContainsTag(line, "elitism") && GetBooleanValue(line, "elitism", elitism) != TOKEN_OK)
        return in.Fail("bad argument to tag elitism");
    int crossover = 1;
    if (ContainsTag(line, "crossover")) GetIntegerValue(line, "crossover", crossover);
    double mutation = 0.001;
    if (ContainsTag(line, "mutation")) GetRealValue(line, "mutation", mutation);
    int32_t selection = SELECT_ROULETTE;
    std::string word;
    // Only the word Tournament, in any letter case, changes the selection; without it roulette
    // stays.
    if (ContainsTag(line, "selection") && GetValueToken(line, "selection", word) == TOKEN_OK &&
        EqualsNoCase(word, "Tournament"))
        selection = SELECT_TOURNAMENT;
    bool normalisation = true;
    if (ContainsTag(line, "normalisation") &&
        GetBooleanValue(line, "normalisation", normalisation) != TOKEN_OK)
        return in.Fail("bad argument to tag normalisation");
    int generations = 0;
    if (GetIntegerValue(line, "generations", generations) != TOKEN_OK) return in.Fail("tag generations not found");
    if (generations < 1) return in.Fail("generations must be at least 1");
    // Zero, the default, is accepted.
    if (terminating < 0.0) return in.Fail("terminating error must not be negative");

    TGenTrain& trainer = *trainerNode.Get<TGenTrain>();
    // Run takes a list of data sets, so the single one is wrapped in an array of one pointer.
    Data* sets[] = {&data};
    // Any rate beyond 1 mutates every gene; clamped so that it converts to single precision.
    const float rate = static_cast<float>(std::clamp(mutation, -2.0, 2.0));
    const double error =
        trainer.Run(sets, terminating, generations, elitism ? 1 : 0, crossover, rate, selection, normalisation);
    in.SetResultReal(error);
    return 1;
}

// Registers a copy of the best network under the type of the network, not of the trainer: a
// TYPE_MLPGA source gives a TYPE_MLP object. The destination alias is not checked here, so that is
// up to the caller.
int GetTrainedGA(TInterpreter& in, const TRegistryNode& source, const std::string& destination) {
    const TGenTrain& trainer = *source.Get<TGenTrain>();
    if (source.GetType() == TYPE_MLPGA)
        in.Register(destination, CopyOfBest<TMLPNetwork>(trainer), TYPE_MLP);
    else if (source.GetType() == TYPE_NERIXGA)
        in.Register(destination, CopyOfBest<TNerix>(trainer), TYPE_NERIX);
    else
        return in.Fail("cannot gettrained from this type of object");
    return SUCCESS;
}

} // namespace nimbrel
