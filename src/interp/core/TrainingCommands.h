#pragma once
// The parts of "train" and "gettrained" that belong to the genetic trainers
// (kinds TYPE_MLPGA and TYPE_NERIXGA). "train" and "gettrained" make their
// common checks and hand a genetic trainer over to these.
#include <string>
#include <string_view>

namespace nimbrel {

class Data;
class TInterpreter;
class TRegistryNode;

// Reads the genetic tags of the line and trains; returns the command's integer.
int TrainGATrainer(TInterpreter& in, std::string_view line, const TRegistryNode& trainerNode, Data& data);
// Registers a copy of the trainer's best network under destination (checked
// and new); returns the command's integer.
int GetTrainedGA(TInterpreter& in, const TRegistryNode& source, const std::string& destination);

} // namespace nimbrel
