// Commands whose handlers are not built yet. Each answers -1 with a clear
// text, never a fake success. A handler moves out of this file into its own
// (DataCommands.cpp, NetworkCommands.cpp, ...) when it is built.
#include "interp/core/TInterpreter.h"
#include "interp/core/TrainingCommands.h"

namespace nimbrel {

int TInterpreter::CreateMLP(std::string_view) { return Pending("create MLP"); }
int TInterpreter::CreateNerix(std::string_view) { return Pending("create Nerix"); }
int TInterpreter::CreateKohonen(std::string_view) { return Pending("create Kohonen"); }
int TInterpreter::CreateGATrainer(std::string_view) { return Pending("create GATrainer"); }

int TInterpreter::SaveNetwork(std::string_view) { return Pending("save of a network"); }
int TInterpreter::LoadNetwork(std::string_view) { return Pending("load of a network"); }

int TInterpreter::Recall(std::string_view) { return Pending("recall"); }

// The genetic part of "train" and "gettrained" until the genetic training
// commands are linked in: weak, so their definitions take its place.
[[gnu::weak]] int TrainGATrainer(TInterpreter& in, std::string_view, const TRegistryNode&, Data&) {
    return in.Fail("genetic training is not available yet");
}
[[gnu::weak]] int GetTrainedGA(TInterpreter& in, const TRegistryNode&, const std::string&) {
    return in.Fail("genetic training is not available yet");
}

int TInterpreter::StructureOfNerix(const TRegistryNode&) { return Pending("query structureof of a Nerix network"); }
int TInterpreter::StructureOfMLP(const TRegistryNode&) { return Pending("query structureof of an MLP"); }
int TInterpreter::StructureOfKohonen(const TRegistryNode&) { return Pending("query structureof of a Kohonen network"); }

int TInterpreter::CopyNerix(const TRegistryNode&, const std::string&) { return Pending("copy of a Nerix network"); }
int TInterpreter::CopyMLP(const TRegistryNode&, const std::string&) { return Pending("copy of an MLP"); }

} // namespace nimbrel
