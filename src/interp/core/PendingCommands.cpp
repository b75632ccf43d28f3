// Commands whose handlers are not built yet. Each answers -1 with a clear
// text, never a fake success. A handler moves out of this file into its own
// (DataCommands.cpp, NetworkCommands.cpp, ...) when it is built.
#include "interp/core/TInterpreter.h"
#include "interp/core/TrainingCommands.h"

namespace nimbrel {

int TInterpreter::CreateGATrainer(std::string_view) { return Pending("create GATrainer"); }

// The genetic part of "train" and "gettrained" until the genetic training
// commands are linked in: weak, so their definitions take its place.
[[gnu::weak]] int TrainGATrainer(TInterpreter& in, std::string_view, const TRegistryNode&, Data&) {
    return in.Fail("genetic training is not available yet");
}
[[gnu::weak]] int GetTrainedGA(TInterpreter& in, const TRegistryNode&, const std::string&) {
    return in.Fail("genetic training is not available yet");
}

} // namespace nimbrel
