// Training commands: "create BPTrainer", "create LWFTrainer", "create
// KohonenTrainer", and "train" and "gettrained", which hand genetic trainers
// over to the genetic training commands (TrainingCommands.h).
#include "interp/core/TrainingCommands.h"

#include <memory>
#include <string>
#include <vector>

#include "interp/core/CommandError.h"
#include "interp/core/TInterpreter.h"
#include "nbcore/base/TKQstructure.h"
#include "nbcore/data/Data.h"
#include "nbcore/kohonen/KohonenModule.h"
#include "nbcore/kohonen/KohonenNetwork.h"
#include "nbcore/neuralnets/MLPNetwork.h"
#include "nbcore/nerix/Nerix.h"
#include "nbcore/training/TNerixBP.h"
#include "nbcore/training/TNerixLWF.h"
#include "nbcore/training/TTrainModule.h"

namespace nimbrel {

namespace {

// An alias tag without a word after it names nothing.
bool GetAlias(std::string_view line, const char* tag, std::string& alias) {
    return GetValueToken(line, tag, alias) == TOKEN_OK && !alias.empty();
}

bool IsTrainer(int32_t kind) {
    return kind == TYPE_NERIXBP || kind == TYPE_NERIXLWF || kind == TYPE_NERIXGA || kind == TYPE_BP ||
           kind == TYPE_MLPGA || kind == TYPE_KOHONENTRAINER;
}

// An optional tag counts only when it stands with a blank on each side.
bool HasOptionalTag(std::string_view line, const std::string& tag) {
    return ContainsText(line, " " + tag + " ");
}

double OptionalReal(std::string_view line, const char* tag, double fallback) {
    double value = fallback;
    if (HasOptionalTag(line, tag)) GetRealValue(line, tag, value);
    return value;
}

// The gradient trainers' record from the tags of "train" (kind: the trainer's).
// A decay or mode that could not train soundly is refused (TCommandError).
TKQstructure GradientParams(std::string_view line, int32_t kind) {
    const double rate = OptionalReal(line, "LearningRate", 0.8);
    const double momentum = OptionalReal(line, "Momentum", 0.5);
    // A negative step climbs the error instead of descending it.
    if (rate < 0.0) throw TCommandError("LearningRate must not be negative");
    if (momentum < 0.0) throw TCommandError("Momentum must not be negative");
    OptionalReal(line, "terminating", 0.0);  // read, and not used: the caller stops on it
    TKQstructure params("Params");
    params.SetDouble("LearningRate", rate);
    params.SetDouble("Momentum", momentum);
    if (HasOptionalTag(line, "decay")) {
        // A negative forgetting rate makes the penalty undefined.
        const double decay = OptionalReal(line, "decay", 0.0);
        if (decay < 0.0) throw TCommandError("decay must not be negative");
        // Nerix back-propagation trains without forgetting.
        if (kind != TYPE_NERIXBP) {
            auto lwf = std::make_unique<TKQstructure>("LWF");
            lwf->SetDouble("ForgettingRate", decay);
            lwf->SetDouble("LearningRate", rate);
            params.SetStructure("WeightPenalty", std::move(lwf));
        }
    }
    if (HasOptionalTag(line, "mode")) {
        std::string mode;
        GetValueToken(line, "mode", mode);
        if (EqualsNoCase(mode, "batch"))
            params.SetString("batch", "true");
        else if (!EqualsNoCase(mode, "pattern"))
            throw TCommandError("mode must be batch or pattern");
    }
    return params;
}

} // namespace

int TInterpreter::CreateBPTrainer(std::string_view line) {
    std::string alias, network;
    if (!GetAlias(line, "alias", alias)) return Fail("cannot find alias tag");
    if (RefuseReserved(alias) || RefuseExisting(alias)) return -1;
    if (!GetAlias(line, "network", network)) return Fail("cannot find network tag");
    if (RefuseReserved(network)) return -1;
    const TRegistryNode* node = Find(network);
    if (!node) return Fail("cannot find network " + network);
    // The trainer borrows the network: it fails cleanly once the network is destroyed.
    if (node->GetType() == TYPE_MLP)
        Register(alias, std::make_shared<TBackpropModule>(node->Get<TMLPNetwork>()), TYPE_BP);
    else if (node->GetType() == TYPE_NERIX)
        Register(alias, std::make_shared<TNerixBP>(node->Get<TNerix>()), TYPE_NERIXBP);
    else
        return Fail("cannot BP train this object");
    return SUCCESS;
}

int TInterpreter::CreateLWFTrainer(std::string_view line) {
    std::string alias, network;
    if (!GetAlias(line, "alias", alias)) return Fail("tag alias not found");
    if (RefuseReserved(alias) || RefuseExisting(alias)) return -1;
    if (!GetAlias(line, "network", network)) return Fail("tag network not found");
    if (RefuseReserved(network) || RefuseMissing(network)) return -1;
    const TRegistryNode* node = Find(network);
    if (node->GetType() != TYPE_NERIX) return Fail("object " + network + " is not of type Nerix");
    // The trainer takes its private copy now.
    Register(alias, std::make_shared<TNerixLWF>(*node->Get<TNerix>()), TYPE_NERIXLWF);
    return SUCCESS;
}

int TInterpreter::CreateKohonenTrainer(std::string_view line) {
    std::string alias, network;
    if (!GetAlias(line, "alias", alias)) return Fail("tag alias not found");
    if (RefuseReserved(alias) || RefuseExisting(alias)) return -1;
    if (!GetAlias(line, "network", network)) return Fail("tag network not found");
    if (RefuseReserved(network) || RefuseMissing(network)) return -1;
    const TRegistryNode* node = Find(network);
    if (node->GetType() != TYPE_KOHONEN) return Fail(network + " is not a Kohonen network");
    Register(alias, std::make_shared<TKohonenModule>(node->Get<TKohonenNetwork>()), TYPE_KOHONENTRAINER);
    return SUCCESS;
}

int TInterpreter::Train(std::string_view line) {
    std::string alias, dataAlias;
    if (!GetAlias(line, "alias", alias)) return Fail("tag alias not found");
    if (RefuseReserved(alias) || RefuseMissing(alias)) return -1;
    const TRegistryNode& trainer = *Find(alias);
    const int32_t kind = trainer.GetType();
    if (!IsTrainer(kind)) return Fail(alias + " is not a training object");
    if (!GetAlias(line, "data", dataAlias)) return Fail("tag data not found");
    if (RefuseReserved(dataAlias) || RefuseMissing(dataAlias)) return -1;
    const TRegistryNode& dataNode = *Find(dataAlias);
    if (dataNode.GetType() != TYPE_DATA) return Fail(dataAlias + " is not of type data");
    // Held for the length of the command.
    const std::shared_ptr<Data> data = dataNode.Get<Data>();

    if (kind == TYPE_MLPGA || kind == TYPE_NERIXGA) return TrainGATrainer(*this, line, trainer, *data);

    if (kind == TYPE_KOHONENTRAINER) {
        int epochs = 0;
        if (GetIntegerValue(line, "epochs", epochs) != TOKEN_OK) return Fail("tag epochs not found");
        if (epochs < 0) return Fail("epochs must not be negative");
        double rate = 0.0;
        if (GetRealValue(line, "LearningRate", rate) != TOKEN_OK) return Fail("tag LearningRate not found");
        // A negative rate moves the units away from the rows they win.
        if (rate < 0.0) return Fail("LearningRate must not be negative");
        std::vector<double> radii;
        if (int rc = GetRealList(line, "neighbourhood", radii); rc != TOKEN_OK)
            return Fail(ListRefusal(rc, "neighbourhood", "tag Neighbourhood not found"));
        // At least one radius per map dimension: the trainer refuses too few
        // itself, and radii beyond the map's dimensions are unused.
        if (epochs > 0) trainer.Get<TKohonenModule>()->Train(data.get(), rate, &radii, epochs, 1.0, 1.0);
        return SUCCESS;
    }

    int epochs = 0;
    if (GetIntegerValue(line, "epochs", epochs) != TOKEN_OK) return Fail("tag epochs not found");
    if (epochs < 0) return Fail("epochs must not be negative");
    TKQstructure params = GradientParams(line, kind);
    // No epoch runs, so there is no error to give: a plain OK, never a figure
    // that would read as an error of 0. (Timing harnesses run zero epochs to
    // measure everything but the training.)
    if (epochs == 0) return SUCCESS;
    double error = 0.0;
    if (kind == TYPE_BP)
        error = trainer.Get<TBackpropModule>()->Train(*data, params, epochs);
    else if (kind == TYPE_NERIXBP)
        error = trainer.Get<TNerixBP>()->Train(*data, params, epochs);
    else
        error = trainer.Get<TNerixLWF>()->Train(*data, params, epochs);
    SetResultFixed(static_cast<float>(error));
    return 1;
}

int TInterpreter::GetTrained(std::string_view line) {
    std::string source, destination;
    if (!GetAlias(line, "source", source)) return Fail("tag source not found");
    if (RefuseReserved(source) || RefuseMissing(source)) return -1;
    if (!GetAlias(line, "destination", destination)) return Fail("tag destination not found");
    if (RefuseReserved(destination) || RefuseExisting(destination)) return -1;
    const TRegistryNode& node = *Find(source);
    switch (node.GetType()) {
    case TYPE_NERIXLWF:
        Register(destination, std::shared_ptr<TNerix>(node.Get<TNerixLWF>()->GetTrained()), TYPE_NERIX);
        return SUCCESS;
    case TYPE_NERIXGA:
    case TYPE_MLPGA:
        return GetTrainedGA(*this, node, destination);
    default:
        return Fail("cannot gettrained from this type of object");
    }
}

} // namespace nimbrel
