/*
 * Turns a parameter file into checked settings, and those into what a trainer takes: a parameter
 * record, a network and a data set. StartTrainerTool opens and reads the file, gives its warning
 * and runs the checks. LoadTrainingJob relies on those checks, because it dereferences the feature
 * list whenever the count is positive. Settings that fail a check come back as an exit status,
 * while faults met in reading or loading are thrown for RunTool to report.
 */
#include "tools/common/TrainerTool.h"

#include <fstream>

#include "nbcore/base/StrCase.h"
#include "nbcore/data/Data.h"
#include "nbcore/nerix/Nerix.h"
#include "tools/common/ParamFile.h"
#include "tools/common/ToolMain.h"

namespace nimbrel {

namespace {
constexpr size_t kBatchWordLength = 15;
} // namespace

TTrainerSettings ReadTrainerSettings(TTrainerTool tool, std::istream& in, const std::string& fileName) {
    TTrainerSettings s;
    TParamFile p;
    p.Word("WeightFile", s.weightFile);
    p.Word("DestinationFile", s.destinationFile);
    p.Word("TrainingFile", s.trainingFile);
    p.Integer("Epochs", s.epochs);
    p.Integer("#Features", s.featureCount);
    // The count is taken when the list is met, so "#Features" must come first in the file. If
    // "Features" precedes "#Features = 2", the count is still 0, the list stays empty and
    // CheckTrainerSettings refuses it.
    p.List("Features", s.featureCount, s.features);
    // Only the tool's own keywords are registered. The other tool's entries are skipped as
    // comments and their settings keep the defaults, which pass the shared checks.
    if (tool == TTrainerTool::Dovel) {
        p.Word("ErrorFunction", s.errorFunction);
    } else {
        p.Real("LearningRate", s.learningRate);
        p.Real("Momentum", s.momentum);
        p.Flag("Batch", s.batch, "true", kBatchWordLength);
        p.Real("ForgettingRate", s.forgettingRate);
    }
    p.Read(in, fileName);
    return s;
}

std::string ErrorFunctionWarning(const TTrainerSettings& s) {
    const std::string& word = s.errorFunction;
    // An empty word means the keyword was not given, which is no typo; for Gallix it is always
    // empty, so that tool never gets this warning.
    if (word.empty() || EqualsNoCase(word, "CROSSENTROPY") || EqualsNoCase(word, "MEANSQUAREDERROR")) return {};
    return "Warning: ErrorFunction " + word + " is neither CROSSENTROPY nor MEANSQUAREDERROR; training on the mean "
           "squared error";
}

const char* CheckTrainerSettings(const TTrainerSettings& s) {
    if (s.weightFile.empty()) return "No weight file specified";
    if (s.trainingFile.empty()) return "No training file specified";
    if (s.epochs == 0) return "Number of epochs not specified";
    if (s.featureCount < 0) return "Invalid # Features specified";
    // A list that ended early is caught here: a count of 3 with only two numbers gives size 2 and
    // is refused. A count of 0 means no selection, and the list is not looked at.
    if (s.featureCount > 0 && (!s.features || static_cast<int64_t>(s.features->size()) != s.featureCount))
        return "Invalid Features list specified";
    // The sign is tested on the decimal as written, since a tiny one such as -1e-60 becomes -0 in
    // single precision and would pass.
    if (s.learningRate.written < 0.0) return "LearningRate must not be negative";
    if (s.momentum.written < 0.0) return "Momentum must not be negative";
    if (s.forgettingRate.written < 0.0) return "ForgettingRate must not be negative";
    return nullptr;
}

std::unique_ptr<TKQstructure> DovelRecord(const TTrainerSettings& s) {
    auto r = std::make_unique<TKQstructure>("Params");
    r->SetString("ErrorFunction", s.errorFunction);
    return r;
}

std::unique_ptr<TKQstructure> GallixRecord(const TTrainerSettings& s) {
    auto r = std::make_unique<TKQstructure>("Params");
    r->SetDouble("LearningRate", s.learningRate.written);
    r->SetDouble("Momentum", s.momentum.written);
    auto penalty = std::make_unique<TKQstructure>("LWF");
    penalty->SetDouble("ForgettingRate", s.forgettingRate.written);
    // The penalty record carries the learning rate a second time, so a change to the rate must
    // reach both places.
    penalty->SetDouble("LearningRate", s.learningRate.written);
    r->SetStructure("WeightPenalty", std::move(penalty));
    if (s.batch) r->SetString("batch", "true");
    return r;
}

TTrainingJob LoadTrainingJob(const TTrainerSettings& s) {
    TTrainingJob job;
    job.network = LoadNerix(s.weightFile);
    job.data = LoadTrainingData(s.trainingFile);
    Data& data = *job.data;
    if (s.featureCount > 0) {
        // Columns count from 0: with 4 input columns, 0 to 3 pass and 4 is refused. The whole list
        // is tested before the selection is set.
        for (int32_t column : *s.features)
            if (column < 0 || column >= data.InputCount())
                throw TToolRefusal("Feature " + std::to_string(column) + " is not an input column of " +
                                   s.trainingFile);
        data.SetInputSelection(*s.features);
    }
    // The fit is judged after the selection, so that the columns chosen, not those in the file,
    // are held against the network's inputs.
    const int inputs = job.network->InputCount(), outputs = job.network->OutputCount();
    if (data.IsEmpty()) throw TToolRefusal("The training file " + s.trainingFile + " holds no rows");
    if (data.ReadInputCount() != inputs || data.ReadOutputCount() != outputs)
        throw TToolRefusal("The training data do not fit the network: the network has " + std::to_string(inputs) +
                           " inputs and " + std::to_string(outputs) + " outputs, the data " +
                           std::to_string(data.ReadInputCount()) + " input and " +
                           std::to_string(data.ReadOutputCount()) + " output columns");
    return job;
}

int StartTrainerTool(TTrainerTool tool, int argc, char** argv, TTrainerSettings& settings) {
    if (argc != 2) {
        ToolError("Usage: Pexton parameter.file");
        return 1;
    }
    std::ifstream file;
    if (!OpenForReading(argv[1], file)) {
        ToolError(std::string("Cannot open parameter file ") + argv[1]);
        return 1;
    }
    settings = ReadTrainerSettings(tool, file, argv[1]);
    // A warning does not stop the tool; the checks below still decide.
    if (const std::string warning = ErrorFunctionWarning(settings); !warning.empty()) ToolError(warning);
    if (const char* refusal = CheckTrainerSettings(settings)) {
        ToolError(refusal);
        return 1;
    }
    // Exit statuses here are 0 or more, so the callers take a negative result as leave to go on.
    return -1;
}

} // namespace nimbrel
