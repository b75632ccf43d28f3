// Data-set commands: "create Data", "append", "resetdata", "purgedata",
// "save Data", "load Data", the data-set replies of "query structureof" and
// "query getnextrow", and "copy" of a data set.
#include <memory>
#include <string>
#include <vector>

#include "interp/core/CommandError.h"
#include "interp/core/TInterpreter.h"
#include "nbcore/base/NumText.h"
#include "nbcore/data/Data.h"
#include "nbcore/filehandler/Filer.h"

namespace nimbrel {

namespace {

std::shared_ptr<Data> DataOf(const TRegistryNode& node) { return node.Get<Data>(); }

// A data list must hold one value per place: fewer leave places with nothing
// to copy from, more would be data dropped without a word. A list of
// parameters (the weights of the labels) needs only one per place: extra
// ones are unused. Empty when it fits.
std::string CountMismatch(const char* tag, bool given, size_t count, size_t needed, bool extraUnused = false) {
    if (!given || count == needed || (extraUnused && count > needed)) return std::string();
    return count < needed ? TooFewValues(tag, needed) : TooManyValues(tag, needed);
}

int64_t StorageOf(const Data& data) {
    return Data::StorageBytes(data.Capacity(), data.InputCount(), data.OutputCount(), data.IsLabelled());
}

} // namespace

void TInterpreter::CheckRoomForData(int64_t bytes) const {
    const int64_t limit = MemoryLimit();
    if (bytes > limit)
        throw TCommandError("data set of " + std::to_string(bytes) + " bytes exceeds the memory of " +
                            std::to_string(limit) + " bytes");
    // The sets held are the bulk of what the registry holds.
    int64_t held = 0;
    ForEachNode([&held](const TRegistryNode& node) {
        if (node.GetType() == TYPE_DATA && node.Holds<Data>()) held += StorageOf(*node.Get<Data>());
    });
    if (held > limit - bytes)
        throw TCommandError("data set of " + std::to_string(bytes) + " bytes and the " + std::to_string(held) +
                            " bytes of data sets held exceed the memory of " + std::to_string(limit) + " bytes");
}

int TInterpreter::CreateData(std::string_view line) {
    std::string alias;
    // An alias tag without a word after it names nothing.
    if (GetValueToken(line, "alias", alias) != TOKEN_OK || alias.empty()) return Fail("tag alias not found");
    if (RefuseReserved(alias)) return -1;
    if (Seek(alias)) return Fail("alias " + alias + " already exists");
    int inputs = 0, outputs = 0, rows = 0;
    if (GetIntegerValue(line, "inputs", inputs) != TOKEN_OK) return Fail("tag inputs not found");
    if (GetIntegerValue(line, "outputs", outputs) != TOKEN_OK) return Fail("tag outputs not found");
    if (GetIntegerValue(line, "rows", rows) != TOKEN_OK) return Fail("tag rows not found");
    bool labels = false;
    if (GetBooleanValue(line, "labels", labels) != TOKEN_OK) return Fail("tag labels not found");
    // A set needs a row slot to hold anything; counts cannot be negative.
    if (inputs < 0) return Fail("inputs must not be negative");
    if (outputs < 0) return Fail("outputs must not be negative");
    if (rows < 1) return Fail("rows must be at least 1");
    // A set beyond what one set may ever hold the constructor refuses itself.
    const int64_t bytes = Data::StorageBytes(rows, inputs, outputs, labels);
    if (bytes <= DATA_MAX_BYTES) CheckRoomForData(bytes);
    Register(alias, std::make_shared<Data>(rows, inputs, outputs, labels), TYPE_DATA);
    return SUCCESS;
}

int TInterpreter::Append(std::string_view line) {
    std::string alias;
    if (GetValueToken(line, "alias", alias) != TOKEN_OK) return Fail("tag alias not found");
    if (RefuseReserved(alias)) return -1;
    if (!Seek(alias)) return Fail("object " + alias + " does not exist");
    const TRegistryNode& node = *Find(alias);
    if (node.GetType() != TYPE_DATA) return Fail(alias + " is not of type Data");
    Data& data = *DataOf(node);

    // Every list is read before the set changes, so a bad one changes nothing.
    std::vector<double> inputs, outputs, weights;
    std::vector<std::string> names;
    const bool hasInputs = ContainsText(line, "inputs");
    const bool hasOutputs = ContainsText(line, "outputs");
    const bool hasLabels = ContainsText(line, "labels");
    const bool hasWeights = hasLabels && ContainsText(line, "labelweights");
    if (hasInputs && GetRealList(line, "inputs", inputs) != TOKEN_OK) return Fail("bad array format");
    if (hasOutputs && GetRealList(line, "outputs", outputs) != TOKEN_OK) return Fail("bad array format");
    if (hasLabels && GetValueList(line, "labels", names) != TOKEN_OK) return Fail("bad array format");
    if (hasWeights && GetRealList(line, "labelweights", weights) != TOKEN_OK) return Fail("bad array format");

    for (const std::string& refusal :
         {CountMismatch("inputs", hasInputs, inputs.size(), static_cast<size_t>(data.InputCount())),
          CountMismatch("outputs", hasOutputs, outputs.size(), static_cast<size_t>(data.OutputCount())),
          CountMismatch("labelweights", hasWeights, weights.size(), names.size(), true)})
        if (!refusal.empty()) return Fail(refusal);

    TLabelList labels;
    if (hasLabels) {
        // AppendLabel refuses names the data-set file could not hold as one word.
        for (size_t i = 0; i < names.size(); ++i)
            labels.AppendLabel(TrimValueBlanks(names[i]), hasWeights ? weights[i] : 1.0);
    }
    data.AddRow(hasInputs ? inputs.data() : nullptr, hasOutputs ? outputs.data() : nullptr,
                hasLabels ? &labels : nullptr);
    return SUCCESS;
}

int TInterpreter::ResetData(std::string_view line) {
    std::string alias;
    if (GetValueToken(line, "alias", alias) != TOKEN_OK) return Fail("tag alias not found");
    if (RefuseReserved(alias) || RefuseMissing(alias)) return -1;
    const TRegistryNode& node = *Find(alias);
    if (node.GetType() != TYPE_DATA) return Fail(alias + " is not of type Data");
    DataOf(node)->ResetData();
    return SUCCESS;
}

int TInterpreter::PurgeData(std::string_view line) {
    std::string alias;
    if (GetValueToken(line, "alias", alias) != TOKEN_OK) return Fail("tag alias not found");
    if (RefuseReserved(alias) || RefuseMissing(alias)) return -1;
    const TRegistryNode& node = *Find(alias);
    if (node.GetType() != TYPE_DATA) return Fail(alias + " is not of type Data");
    Data& data = *DataOf(node);
    // A set without row slots holds nothing to purge.
    if (data.Capacity() > 0) data.PurgeData();
    return SUCCESS;
}

int TInterpreter::SaveData(std::string_view line) {
    std::string fileName;
    const TRegistryNode* target = SaveTarget(line, TYPE_DATA, "data", fileName);
    if (!target) return -1;
    const TRegistryNode& node = *target;
    Filer filer;
    int code = filer.WriteDataFile(TrimSpaces(fileName), DataOf(node).get(), nullptr);
    if (code != FILER_SUCCESS) {
        std::string text = "cannot save to file " + fileName;
        if (code == FILER_CANNOT_OPEN)
            text = WithSaveFailure(text);
        else if (!DataOf(node)->HoldsOnlyFiniteValues())
            text += ": the data set holds a value that is not a finite number";
        SetErrorText(text);
        return code;
    }
    return SUCCESS;
}

int TInterpreter::LoadData(std::string_view line) {
    std::string alias, fileName;
    if (!LoadTarget(line, alias, fileName)) return -1;
    const std::string name = TrimSpaces(fileName);
    std::unique_ptr<Data> data;
    Filer filer;
    int code;
    try {
        code = filer.ReadDataFile(name, data);
    } catch (const FileTools::Error& e) {
        return Fail(FileTools::Explain(e, name));
    }
    if (code != FILER_SUCCESS) return Fail("Unable to open data file " + name);
    Register(alias, std::shared_ptr<Data>(std::move(data)), TYPE_DATA);
    return SUCCESS;
}

int TInterpreter::StructureOfData(const TRegistryNode& node) {
    const Data& data = *DataOf(node);
    std::string text = "inputs ";
    AppendInteger(text, data.InputCount());
    text += " outputs ";
    AppendInteger(text, data.OutputCount());
    text += " rows ";
    AppendInteger(text, data.Capacity());
    text += " datarows ";
    AppendInteger(text, data.RowsHeld());
    text += data.IsLabelled() ? " labels on" : " labels off";
    SetResultText(std::move(text));
    return 1;
}

int TInterpreter::QueryGetNextRow(std::string_view line) {
    // The word after the question word, whatever case the question has.
    std::string alias;
    GetValueToken(line, GetWord(line, 1), alias);
    if (RefuseReserved(alias) || RefuseMissing(alias)) return -1;
    const TRegistryNode& node = *Find(alias);
    if (node.GetType() != TYPE_DATA) return Fail(alias + " is not of type Data");
    Data& data = *DataOf(node);
    // An empty set is refused by the read itself, before any row buffer is made.
    if (data.IsEmpty()) data.GetNextRow(nullptr, nullptr, nullptr);
    std::vector<double> inputs(static_cast<size_t>(data.ReadInputCount()));
    std::vector<double> outputs(static_cast<size_t>(data.ReadOutputCount()));
    const TLabelList* labels = nullptr;
    data.GetNextRow(inputs.data(), outputs.data(), &labels);

    std::string text;
    if (!inputs.empty()) text = "inputs " + FormatRealList(inputs);
    if (!outputs.empty()) text += " outputs " + FormatRealList(outputs);
    if (labels != nullptr && labels->Count() > 0) {
        std::vector<double> weights;
        text += " labels {";
        for (const TLabel& l : *labels) {
            if (!weights.empty()) text += ", ";
            text += l.name;
            weights.push_back(l.value);
        }
        text += "} labelweights " + FormatRealList(weights);
    }
    SetResultText(std::move(text));
    return 1;
}

int TInterpreter::CopyData(const TRegistryNode& source, const std::string& destination) {
    const Data& data = *DataOf(source);
    CheckRoomForData(StorageOf(data));
    Register(destination, std::shared_ptr<Data>(data.Clone()), TYPE_DATA);
    return SUCCESS;
}

} // namespace nimbrel
