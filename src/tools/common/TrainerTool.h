#pragma once
// What the trainer tools Dovel and Gallix share: their parameter files, the
// checks of those, the trainer parameter records they build, and loading the
// network and training data they work on.
#include <cstdint>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "nbcore/base/TKQstructure.h"
#include "tools/common/ParamFile.h"

namespace nimbrel {

class Data;
class TNerix;

enum class TTrainerTool { Dovel, Gallix };

struct TTrainerSettings {
    std::string weightFile;
    std::string destinationFile = "trained.wgt";
    std::string trainingFile;
    int32_t epochs = 0;
    int32_t featureCount = 0;
    std::optional<std::vector<int32_t>> features;
    // Dovel
    std::string errorFunction;
    // Gallix: the rates reach the trainer as written.
    TParamReal learningRate = 0.5;
    TParamReal momentum = 0.5;
    TParamReal forgettingRate = 0.005;
    bool batch = false;
};

// The keywords of the tool, read from the parameter file fileName.
TTrainerSettings ReadTrainerSettings(TTrainerTool tool, std::istream& in, const std::string& fileName);

// Dovel trains on the cross-entropy error for CROSSENTROPY and on the mean
// squared error for every other word; a word that is neither keyword
// (a typo, say) is told in a warning. Empty when there is nothing to tell.
std::string ErrorFunctionWarning(const TTrainerSettings& settings);

// The message of the first check that fails, or null. Negative rates are
// refused as "train" refuses them: they climb the error or leave the penalty
// undefined.
const char* CheckTrainerSettings(const TTrainerSettings& settings);

// Dovel's record: ErrorFunction (empty when none was given).
std::unique_ptr<TKQstructure> DovelRecord(const TTrainerSettings& settings);
// Gallix's record: LearningRate, Momentum, WeightPenalty "LWF" with
// ForgettingRate and LearningRate, and batch "true" in batch mode.
std::unique_ptr<TKQstructure> GallixRecord(const TTrainerSettings& settings);

struct TTrainingJob {
    std::shared_ptr<TNerix> network;
    std::unique_ptr<Data> data;
};

// The Nerix network and the training data, with the feature selection
// applied; refuses a network of another kind, data that cannot be read, a
// feature list that does not match its count or names columns the data lack,
// and data whose columns do not fit the network.
TTrainingJob LoadTrainingJob(const TTrainerSettings& settings);

// The common start of both tools: arguments, parameter file and its checks.
// Returns -1 to go on, or the exit status after a refusal.
int StartTrainerTool(TTrainerTool tool, int argc, char** argv, TTrainerSettings& settings);

} // namespace nimbrel
