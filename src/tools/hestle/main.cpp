// Hestle: a new Nerix network with random rule and action weights, shaped by
// a parameter file.
#include <fstream>
#include <optional>
#include <vector>

#include "nbcore/base/Random.h"
#include "nbcore/nerix/Nerix.h"
#include "tools/common/ParamFile.h"
#include "tools/common/ToolMain.h"

using namespace nimbrel;

namespace {

// A list given with exactly count numbers, each at least 2.
bool ValidMFList(const std::optional<std::vector<int32_t>>& list, int32_t count) {
    // A missing list and one that ended early both fail here: Inputs = 3 with "InputMF = 3 3"
    // holds two numbers and is refused.
    if (!list || static_cast<int64_t>(list->size()) != count) return false;
    for (int32_t n : *list)
        if (n < 2) return false;
    return true;
}

int Job(int argc, char** argv) {
    if (argc != 2) {
        ToolError("Usage: Hestle parameter.file");
        return 1;
    }
    std::ifstream file;
    if (!OpenForReading(argv[1], file)) {
        ToolError(std::string("Unable to open parameter file ") + argv[1]);
        return 1;
    }

    // The zeros decide what may be left out: inputs and outputs must be at least 1, so their
    // keywords are required, while 0 rules passes the check.
    int32_t inputs = 0, rules = 0, outputs = 0;
    std::optional<std::vector<int32_t>> inputMF, outputMF;
    float minWeight = -5.0f, maxWeight = 5.0f;
    std::string fileName = "new.wgt";

    TParamFile params;
    params.Integer("Inputs", inputs);
    // The list reads inputs when its keyword is met, so "Inputs" must stand before "InputMF" in
    // the file; the same holds for "Outputs" and "OutputMF".
    params.List("InputMF", inputs, inputMF);
    params.Integer("Rules", rules);
    params.Integer("Outputs", outputs);
    params.List("OutputMF", outputs, outputMF);
    params.Real("MinWeight", minWeight);
    params.Real("MaxWeight", maxWeight);
    params.Word("FileName", fileName);
    params.Read(file, argv[1]);

    // The first failing check gives the only message. The counts are tested before the lists that
    // are measured against them.
    const char* refusal = nullptr;
    if (inputs < 1)
        refusal = "#Inputs not specified or invalid";
    else if (rules < 0)
        refusal = "#Rules not specified or invalid";
    else if (outputs < 1)
        refusal = "#Outputs not specified or invalid";
    else if (!ValidMFList(inputMF, inputs))
        refusal = "Invalid # Input MF specified";
    else if (!ValidMFList(outputMF, outputs))
        refusal = "Invalid # Output MF specified";
    else if (minWeight > maxWeight)
        refusal = "MaxWeight must be > MinWeight";
    if (refusal) {
        ToolError(refusal);
        return 1;
    }

    // Both lists may be dereferenced here because ValidMFList has refused an absent one.
    TNerix network(inputs, *inputMF, rules, *outputMF, outputs);
    // Seeding must come before Initialise, which sets the random weights.
    SeedRandFromClock();
    network.Initialise(minWeight, maxWeight);
    SaveNetwork(fileName, network);
    return 0;
}

} // namespace

int main(int argc, char** argv) { return RunTool(Job, argc, argv); }
