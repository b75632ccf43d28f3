// The tools' parameter-file reader, with keywords of every kind: integers,
// reals, words (one of them short) and lists sized by an earlier count.
#include <cstdint>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "nbcore/base/TException.h"
#include "tools/common/ParamFile.h"

using namespace nimbrel;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    int32_t inputs = 0, outputs = 0, rules = 0, epochs = 0;
    float rate = 0, momentum = 0;
    std::string network, dataFile, mode;
    std::optional<std::vector<int32_t>> inputMF, outputMF;
    TParamFile params;
    params.Integer("Inputs", inputs);
    params.Integer("Outputs", outputs);
    params.Integer("Rules", rules);
    params.Integer("Epochs", epochs);
    params.Real("LearningRate", rate);
    params.Real("Momentum", momentum);
    params.Word("FileName", network);
    params.Word("DataFile", dataFile);
    params.Word("Mode", mode, 8);
    params.List("InputMF", inputs, inputMF);
    params.List("OutputMF", outputs, outputMF);
    std::istringstream in{std::string(fuzz::AsText(data, size))};
    try {
        params.Read(in, "in.par");
    } catch (const TException&) {
    }
    return 0;
}
