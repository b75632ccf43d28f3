/*
 * Turns typed calls into text commands for the engine and its text replies back into structs and
 * vectors. Requests go out through SendCommand; a query then copies the reply with FetchResultText
 * before another command can replace it, and picks values out by key. Methods that return a code
 * pass a negative one back as it is, while a structure or row reply that cannot be read throws
 * ClientError. The engine holds the objects and this class knows them only by alias, so calls must
 * come in an order that makes an alias before using it.
 */
#include "quillon/client/NB3Lib.h"

#include <utility>

#include "quillon/client/NumberText.h"

namespace quillon {

namespace {

const char* const kInternalParsingError = "Internal parsing error";

// Throws for a reply that could not be read although the engine accepted the query. A returned
// code would send the caller to the engine's error text, which does not describe a reading problem
// on this side.
void Require(int code) {
    if (code != SUCCESS) throw ClientError(kInternalParsingError);
}

// An integer list whose braces hold nothing is an empty list (the engine writes
// "hidden {}" for an MLP without hidden layers).
int ReadIntegerList(std::string_view reply, std::string_view key, std::vector<int>& values) {
    std::vector<std::string> items;
    const int code = GetReplyList(reply, key, items);
    if (code != SUCCESS) return code;
    // Empty braces are expected as one blank item, which is not a number and so must not reach the
    // integer reader. A list such as 4, 3 gives two items and falls through.
    if (items.size() == 1 && TrimBlanks(items[0]).empty()) {
        values.clear();
        return SUCCESS;
    }
    // Starts again from the reply and key; the items above served only to detect the empty list.
    return GetReplyIntegerList(reply, key, values);
}

} // namespace

NB3Lib::NB3Lib(EngineApi api) : api_(std::move(api)) {}

int NB3Lib::SendCommand(const std::string& command) {
    // A private zero-terminated copy: the library reads it during the call only.
    const std::string buffer = command;
    // sendCommand must be set: calling an empty std::function throws std::bad_function_call,
    // whereas the two fetch methods test theirs first.
    return api_.sendCommand(buffer.c_str());
}

// A missing function and a null text both give an empty string, because building a std::string
// from null is undefined. The copy stays valid after the next command.
std::string NB3Lib::FetchErrorText() {
    const char* text = api_.getErrorString ? api_.getErrorString() : nullptr;
    return text ? std::string(text) : std::string();
}

// Cannot tell whether the last command produced a text, so the structure queries call it only when
// their code is above zero.
std::string NB3Lib::FetchResultText() {
    const char* text = api_.getResultString ? api_.getResultString() : nullptr;
    return text ? std::string(text) : std::string();
}

std::string NB3Lib::UnusableFileName(const std::string& file) {
    // A file nets(1).net would be sent as (nets(1).net), and the engine would stop at the first
    // closing bracket and take nets(1 as the name. An opening bracket alone does no harm.
    if (file.find(FILE_CLOSE) != std::string::npos) return "File names with ')' cannot be used";
    if (file.find_first_of("\r\n") != std::string::npos) return "File names with a line break cannot be used";
    return std::string();
}

// Throws while the command text is still being put together, so the save and load methods send
// nothing for an unusable name. The closing bracket marks the end of the name.
std::string NB3Lib::FileArg(const std::string& file) {
    const std::string unusable = UnusableFileName(file);
    if (!unusable.empty()) throw ClientError(unusable);
    return std::string(1, FILE_OPEN) + file + FILE_CLOSE;
}

std::string NB3Lib::BoolArg(bool flag) { return flag ? "on" : "off"; }

// The separator is written before each value but the first, so 4 and 3 give one separator between
// them. An empty vector gives the two list marks with nothing inside, the form ReadIntegerList
// accepts on the way back.
std::string NB3Lib::IntListArg(const std::vector<int>& values) {
    std::string text(1, LIST_OPEN);
    for (size_t i = 0; i < values.size(); ++i) {
        if (i > 0) text += LIST_SEPARATOR_WRITTEN;
        text += FormatInteger(values[i]);
    }
    return text + LIST_CLOSE;
}

// Built like IntListArg, but the 15 significant digits can round a value: 0.1 + 0.2, held as
// 0.30000000000000004, is sent as 0.3.
std::string NB3Lib::RealListArg(const std::vector<double>& values) {
    std::string text(1, LIST_OPEN);
    for (size_t i = 0; i < values.size(); ++i) {
        if (i > 0) text += LIST_SEPARATOR_WRITTEN;
        text += FormatReal(values[i]);
    }
    return text + LIST_CLOSE;
}

// ---- objects

int NB3Lib::CopyObject(const std::string& source, const std::string& destination) {
    return SendCommand("copy source " + source + " destination " + destination);
}

int NB3Lib::DestroyAlias(const std::string& alias) { return SendCommand("destroy " + alias); }

// A failed query counts as absent, and so does a text other than exactly "true". A false result
// therefore does not prove that the alias is free.
bool NB3Lib::AliasExists(const std::string& alias) {
    if (SendCommand("query aliasexists " + alias) < 0) return false;
    return FetchResultText() == "true";
}

// The code of the destroy command is dropped, so a caller that must know whether it worked should
// use DestroyAlias.
void NB3Lib::DestroyIfExists(const std::string& alias) {
    if (AliasExists(alias)) DestroyAlias(alias);
}

// Sends a command of its own and so replaces the current result text; callers must send their
// structure query after it. An engine failure keeps the engine's code, which lets a caller tell it
// from an object of another kind.
int NB3Lib::CheckClass(const std::string& alias, const char* expected) {
    const int code = SendCommand("query classof " + alias);
    if (code < 0) return code;
    // Only a reply with a text names a class; anything else is another kind.
    if (code == 0 || FetchResultText() != expected) return WRONG_OBJECT_CLASS;
    return SUCCESS;
}

// ---- MLP

int NB3Lib::CreateMLPNetwork(const std::string& alias, int layerCount, const std::vector<int>& layerSizes, bool bias) {
    // Two sizes are the least for which the range below is valid: 3, 2 gives no hidden layers and
    // 4, 5, 3, 2 gives 5, 3. With fewer, its start would lie past its end.
    if (layerSizes.size() < 2) throw ClientError("An MLP needs an input and an output layer size");
    const std::vector<int> hidden(layerSizes.begin() + 1, layerSizes.end() - 1);
    // layerCount is sent as given and not compared with layerSizes, so the caller must keep the
    // two in step.
    return SendCommand("create MLP alias " + alias + " layers " + FormatInteger(layerCount) + " inputs " +
                       FormatInteger(layerSizes.front()) + " hidden " + IntListArg(hidden) + " outputs " +
                       FormatInteger(layerSizes.back()) + " bias " + BoolArg(bias));
}

// The class is checked first because the same structureof query also serves Nerix, Kohonen and
// data objects, whose replies share keys such as inputs.
int NB3Lib::QueryMLPStructure(const std::string& alias, MLPStructure& out) {
    int code = CheckClass(alias, "MLP");
    if (code != SUCCESS) return code;
    code = SendCommand("query structureof " + alias);
    if (code < 0) return code;
    const std::string reply = code > 0 ? FetchResultText() : std::string();
    // Filled on the side and moved to out at the end, so a reply that fails halfway throws without
    // leaving out half written. The other structure queries and QueryNextRow do the same.
    MLPStructure s;
    Require(GetReplyInteger(reply, "layers", s.layers));
    Require(GetReplyInteger(reply, "inputs", s.inputs));
    Require(ReadIntegerList(reply, "hidden", s.hidden));
    Require(GetReplyInteger(reply, "outputs", s.outputs));
    Require(GetReplyBoolean(reply, "bias", s.bias));
    out = std::move(s);
    return SUCCESS;
}

int NB3Lib::SaveMLPNetwork(const std::string& alias, const std::string& file) {
    return SendCommand("save MLP alias " + alias + " filename " + FileArg(file));
}

int NB3Lib::LoadMLPNetwork(const std::string& alias, const std::string& file) {
    return SendCommand("load MLP alias " + alias + " filename " + FileArg(file));
}

int NB3Lib::TrainMLPBP(const std::string& trainer, const std::string& data, int epochs, double learningRate,
                       double momentum, double terminating, bool batch) {
    // Sends exactly what TrainBP sends, so a change to that command reaches both.
    return TrainBP(trainer, data, epochs, learningRate, momentum, terminating, batch);
}

// ---- Nerix

int NB3Lib::CreateNerixNetwork(const std::string& alias, int inputs, const std::vector<int>& conditionCounts, int rules,
                               const std::vector<int>& actionCounts, int outputs) {
    // The list lengths are not compared with inputs and outputs here; the counts go to the engine
    // as given.
    return SendCommand("create Nerix alias " + alias + " inputs " + FormatInteger(inputs) + " condition " +
                       IntListArg(conditionCounts) + " rules " + FormatInteger(rules) + " action " +
                       IntListArg(actionCounts) + " outputs " + FormatInteger(outputs));
}

// Follows the steps of QueryMLPStructure. Both lists go through ReadIntegerList, so empty braces
// give an empty vector instead of an exception.
int NB3Lib::QueryNerixStructure(const std::string& alias, NerixStructure& out) {
    int code = CheckClass(alias, "Nerix");
    if (code != SUCCESS) return code;
    code = SendCommand("query structureof " + alias);
    if (code < 0) return code;
    const std::string reply = code > 0 ? FetchResultText() : std::string();
    NerixStructure s;
    Require(GetReplyInteger(reply, "inputs", s.inputs));
    Require(ReadIntegerList(reply, "condition", s.condition));
    Require(GetReplyInteger(reply, "rules", s.rules));
    Require(ReadIntegerList(reply, "action", s.action));
    Require(GetReplyInteger(reply, "outputs", s.outputs));
    out = std::move(s);
    return SUCCESS;
}

int NB3Lib::SaveNerixNetwork(const std::string& alias, const std::string& file) {
    return SendCommand("save Nerix alias " + alias + " filename " + FileArg(file));
}

int NB3Lib::LoadNerixNetwork(const std::string& alias, const std::string& file) {
    return SendCommand("load Nerix alias " + alias + " filename " + FileArg(file));
}

int NB3Lib::CreateLWFTrainer(const std::string& trainer, const std::string& network) {
    return SendCommand("create LWFTrainer alias " + trainer + " network " + network);
}

int NB3Lib::LabelNerixNetwork(const std::string& network, const std::string& labels) {
    return SendCommand("labelnerix network " + network + " labels " + labels);
}

// Labels have their own alias and class word. The command of SaveNerixNetwork names only the
// network, so keeping both takes two saves.
int NB3Lib::SaveNerixLabels(const std::string& alias, const std::string& file) {
    return SendCommand("save NerixLabels alias " + alias + " filename " + FileArg(file));
}

int NB3Lib::LoadNerixLabels(const std::string& alias, const std::string& file) {
    return SendCommand("load NerixLabels alias " + alias + " filename " + FileArg(file));
}

// The command word renerix differs by one letter from the rinerix of InsertRules, which takes
// rules to a network; mixing them up would send the wrong request.
int NB3Lib::ExtractRules(const std::string& network, const std::string& labels, const std::string& rules,
                         double thresholdIn, double thresholdOut) {
    return SendCommand("renerix network " + network + " labels " + labels + " rules " + rules + " ThresholdIn " +
                       FormatReal(thresholdIn) + " ThresholdOut " + FormatReal(thresholdOut));
}

int NB3Lib::InsertRules(const std::string& rules, const std::string& network) {
    return SendCommand("rinerix rules " + rules + " network " + network);
}

int NB3Lib::SaveFuzzyRules(const std::string& alias, const std::string& file) {
    return SendCommand("save FuzzyRules alias " + alias + " filename " + FileArg(file));
}

int NB3Lib::LoadFuzzyRules(const std::string& alias, const std::string& file) {
    return SendCommand("load FuzzyRules alias " + alias + " filename " + FileArg(file));
}

// ---- Kohonen

int NB3Lib::CreateKohonenNetwork(const std::string& alias, int inputs, int dimensions,
                                 const std::vector<int>& mapSizes) {
    // The number of dimensions travels apart from the list and must equal its length, as in 2 with
    // sizes 10, 8. QueryKohonenStructure insists on that match when reading back.
    return SendCommand("create Kohonen alias " + alias + " inputs " + FormatInteger(inputs) + " dimensions " +
                       FormatInteger(dimensions) + " mapdim " + IntListArg(mapSizes));
}

// Makes no CheckClass call, so an object whose reply does not fit the reads below ends in
// ClientError, not in WRONG_OBJECT_CLASS.
int NB3Lib::QueryKohonenStructure(const std::string& alias, KohonenStructure& out) {
    const int code = SendCommand("query structureof " + alias);
    if (code < 0) return code;
    // A reply without a text (a trainer) must not be read from an older text.
    const std::string reply = code > 0 ? FetchResultText() : std::string();
    KohonenStructure s;
    Require(GetReplyInteger(reply, "inputs", s.inputs));
    Require(GetReplyInteger(reply, "dimensions", s.dimensions));
    Require(ReadIntegerList(reply, "mapdim", s.mapdim));
    // Lets callers index mapdim by dimension: 2 with sizes 10, 8 passes, 2 with only 10 throws.
    // The cast keeps the comparison signed, as a dimensions value of -1 would otherwise turn into
    // a huge unsigned number.
    if (static_cast<long long>(s.mapdim.size()) != s.dimensions) throw ClientError(kInternalParsingError);
    out = std::move(s);
    return SUCCESS;
}

int NB3Lib::CreateKohonenTrainer(const std::string& trainer, const std::string& network) {
    return SendCommand("create KohonenTrainer alias " + trainer + " network " + network);
}

int NB3Lib::TrainKohonen(const std::string& trainer, const std::string& data, int epochs, double learningRate,
                         const std::vector<int>& neighbourhood) {
    return SendCommand("train alias " + trainer + " data " + data + " epochs " + FormatInteger(epochs) +
                       " LearningRate " + FormatReal(learningRate) + " neighbourhood " + IntListArg(neighbourhood));
}

// Takes the same arguments as RecallNetwork but sends another verb, so the two cannot stand in for
// each other.
int NB3Lib::MapNetwork(const std::string& network, const std::string& input, const std::string& output) {
    return SendCommand("map network " + network + " input " + input + " output " + output);
}

int NB3Lib::LabelKohonenNetwork(const std::string& network, const std::string& map, const std::string& coord,
                                const std::string& output) {
    return SendCommand("label network " + network + " map " + map + " coord " + coord + " output " + output);
}

int NB3Lib::SaveKohonenNetwork(const std::string& alias, const std::string& file) {
    return SendCommand("save Kohonen alias " + alias + " filename " + FileArg(file));
}

int NB3Lib::LoadKohonenNetwork(const std::string& alias, const std::string& file) {
    return SendCommand("load Kohonen alias " + alias + " filename " + FileArg(file));
}

// ---- training and recall

int NB3Lib::CreateBPTrainer(const std::string& trainer, const std::string& network) {
    return SendCommand("create BPTrainer alias " + trainer + " network " + network);
}

// The population comes before the weights in the parameters but last in the command. Each value
// follows its own keyword, so check the keywords, not the positions, when changing this.
int NB3Lib::CreateGATrainer(const std::string& trainer, const std::string& network, int population, double minWeight,
                            double maxWeight) {
    return SendCommand("create GATrainer alias " + trainer + " network " + network + " minweight " +
                       FormatReal(minWeight) + " maxweight " + FormatReal(maxWeight) + " population " +
                       FormatInteger(population));
}

// The train command carries no class word: the alias alone tells the engine which kind of trainer
// it is. The keywords must therefore suit that trainer, which is why TrainKohonen and TrainGA
// write different ones.
int NB3Lib::TrainBP(const std::string& trainer, const std::string& data, int epochs, double learningRate,
                    double momentum, double terminating, bool batch) {
    return SendCommand("train alias " + trainer + " data " + data + " epochs " + FormatInteger(epochs) +
                       " LearningRate " + FormatReal(learningRate) + " Momentum " + FormatReal(momentum) +
                       " terminating " + FormatReal(terminating) + " mode " + (batch ? "batch" : "pattern"));
}

// Kept apart from TrainBP so that training without decay omits the keyword altogether instead of
// sending a zero. Decay is the last parameter but is written right after Momentum.
int NB3Lib::TrainBPDecay(const std::string& trainer, const std::string& data, int epochs, double learningRate,
                         double momentum, double terminating, bool batch, double decay) {
    return SendCommand("train alias " + trainer + " data " + data + " epochs " + FormatInteger(epochs) +
                       " LearningRate " + FormatReal(learningRate) + " Momentum " + FormatReal(momentum) + " decay " +
                       FormatReal(decay) + " terminating " + FormatReal(terminating) + " mode " +
                       (batch ? "batch" : "pattern"));
}

int NB3Lib::TrainGA(const std::string& trainer, const std::string& data, int generations, double mutation,
                    int selection, int crossover, bool elitism, bool normalisation, double terminating) {
    // crossover is a number and is sent unchecked, while the two flags go out as on or off, unlike
    // the true and false that Stats writes.
    return SendCommand("train alias " + trainer + " data " + data + " generations " + FormatInteger(generations) +
                       " mutation " + FormatReal(mutation) + " selection " +
                       (selection == 1 ? "Tournament" : "Roulette") + " crossover " + FormatInteger(crossover) +
                       " elitism " + BoolArg(elitism) + " normalisation " + BoolArg(normalisation) + " terminating " +
                       FormatReal(terminating));
}

int NB3Lib::RecallNetwork(const std::string& network, const std::string& input, const std::string& output) {
    return SendCommand("recall network " + network + " input " + input + " output " + output);
}

// The source is the trainer, not the network it was made from. The train commands name only
// trainer and data, so a caller follows them with this to get the result under a network alias.
int NB3Lib::GetTrainedNetwork(const std::string& trainer, const std::string& destination) {
    return SendCommand("gettrained source " + trainer + " destination " + destination);
}

// ---- data sets

int NB3Lib::QueryDataStructure(const std::string& alias, DataStructure& out) {
    const int code = SendCommand("query structureof " + alias);
    if (code < 0) return code;
    const std::string reply = code > 0 ? FetchResultText() : std::string();
    // Tested before the first Require, so an object of another kind gives a code the caller can
    // handle. Reading inputs and outputs first would not show the difference, since an MLP reply
    // has both.
    if (!TextContains(reply, "datarows")) return WRONG_OBJECT_CLASS;
    DataStructure s;
    Require(GetReplyInteger(reply, "inputs", s.inputs));
    Require(GetReplyInteger(reply, "outputs", s.outputs));
    Require(GetReplyInteger(reply, "rows", s.rows));
    Require(GetReplyInteger(reply, "datarows", s.datarows));
    Require(GetReplyBoolean(reply, "labels", s.labels));
    out = s;
    return SUCCESS;
}

// getnextrow names no row, so the position is kept on the engine's side. Reset before walking a
// data set from its start with QueryNextRow.
int NB3Lib::ResetDataSet(const std::string& alias) { return SendCommand("resetdata alias " + alias); }

int NB3Lib::QueryNextRow(const std::string& alias, DataRow& out) {
    const int code = SendCommand("query getnextrow " + alias);
    // The caller's loop over the rows stops on a negative code; out then still holds the previous
    // row.
    if (code < 0) return code;
    const std::string reply = FetchResultText();
    DataRow row;
    // Each part is optional: a missing key leaves its vector empty, but a key that is present with
    // an unreadable list throws.
    if (TextContains(reply, "inputs")) Require(GetReplyRealList(reply, "inputs", row.inputs));
    if (TextContains(reply, "outputs")) Require(GetReplyRealList(reply, "outputs", row.outputs));
    // The word labelweights does not contain labels, since a w follows label, so a row with
    // weights alone does not trigger this read.
    if (TextContains(reply, "labels")) Require(GetReplyList(reply, "labels", row.labels));
    row.labelCount = static_cast<int>(row.labels.size());
    // Must come after the labels count, which it replaces: two labels with three weights give a
    // labelCount of 3. Code that indexes labels should use that vector's own size.
    if (TextContains(reply, "labelweights")) {
        Require(GetReplyRealList(reply, "labelweights", row.labelweights));
        row.labelCount = static_cast<int>(row.labelweights.size());
    }
    out = std::move(row);
    return SUCCESS;
}

int NB3Lib::SaveDataSet(const std::string& alias, const std::string& file) {
    return SendCommand("save Data alias " + alias + " filename " + FileArg(file));
}

int NB3Lib::LoadDataSet(const std::string& alias, const std::string& file) {
    return SendCommand("load Data alias " + alias + " filename " + FileArg(file));
}

int NB3Lib::ShuffleDataSet(const std::string& source, const std::string& destination) {
    return SendCommand("shuffle source " + source + " destination " + destination);
}

// Builds the command for both directions, with the verb passed in. A null pair leaves that side
// out of the command. The pointers are read only during the call, so passing addresses of the
// caller's vectors is enough.
int NB3Lib::Normalise(const char* command, const std::string& source, const std::string& destination,
                      const std::vector<double>* inputMinima, const std::vector<double>* inputMaxima,
                      const std::vector<double>* outputMinima, const std::vector<double>* outputMaxima) {
    std::string text = std::string(command) + " method linear source " + source + " destination " + destination;
    // Only the maxima pointer is tested, so minima must be given with it. The order also flips:
    // parameters run minima then maxima, the command maxima then minima, so a column from 0 to 10
    // is written as inputcmaxs with 10, then inputcmins with 0.
    if (inputMaxima) text += " inputcmaxs " + RealListArg(*inputMaxima) + " inputcmins " + RealListArg(*inputMinima);
    if (outputMaxima)
        text += " outputcmaxs " + RealListArg(*outputMaxima) + " outputcmins " + RealListArg(*outputMinima);
    return SendCommand(text);
}

int NB3Lib::NormaliseInputs(const std::string& source, const std::string& destination,
                            const std::vector<double>& minima, const std::vector<double>& maxima) {
    return Normalise("normalise", source, destination, &minima, &maxima, nullptr, nullptr);
}

// The null pair stands in the input places. All four pointers have one type, so swapping the pairs
// would compile and address the wrong columns.
int NB3Lib::NormaliseOutputs(const std::string& source, const std::string& destination,
                             const std::vector<double>& minima, const std::vector<double>& maxima) {
    return Normalise("normalise", source, destination, nullptr, nullptr, &minima, &maxima);
}

int NB3Lib::NormaliseData(const std::string& source, const std::string& destination,
                          const std::vector<double>& inputMinima, const std::vector<double>& inputMaxima,
                          const std::vector<double>& outputMinima, const std::vector<double>& outputMaxima) {
    return Normalise("normalise", source, destination, &inputMinima, &inputMaxima, &outputMinima, &outputMaxima);
}

// The limits are not remembered here. To undo NormaliseInputs, pass the same minima and maxima
// again, or the values come back on another scale.
int NB3Lib::DenormaliseInputs(const std::string& source, const std::string& destination,
                              const std::vector<double>& minima, const std::vector<double>& maxima) {
    return Normalise("denormalise", source, destination, &minima, &maxima, nullptr, nullptr);
}

int NB3Lib::DenormaliseOutputs(const std::string& source, const std::string& destination,
                               const std::vector<double>& minima, const std::vector<double>& maxima) {
    return Normalise("denormalise", source, destination, nullptr, nullptr, &minima, &maxima);
}

int NB3Lib::DenormaliseData(const std::string& source, const std::string& destination,
                            const std::vector<double>& inputMinima, const std::vector<double>& inputMaxima,
                            const std::vector<double>& outputMinima, const std::vector<double>& outputMaxima) {
    return Normalise("denormalise", source, destination, &inputMinima, &inputMaxima, &outputMinima, &outputMaxima);
}

// ---- statistics

int NB3Lib::CreateDataStats(const std::string& alias, const std::string& source) {
    // Makes a separate object under alias; the getters below take that alias, not the one of the
    // data set in source.
    return SendCommand("create DataStats alias " + alias + " source " + source);
}

// Asks for one side per query and reads the list under the matching key, so the flag must steer
// both the command and the read.
int NB3Lib::Stats(const std::string& statistic, const std::string& alias, bool inputs, std::vector<double>& values) {
    const int code = SendCommand("query getstats " + statistic + " alias " + alias +
                                 (inputs ? " inputs true outputs false" : " inputs false outputs true"));
    if (code < 0) return code;
    const std::string reply = FetchResultText();
    // Handed back as a code and not passed through Require, so an unreadable statistics list
    // reaches the caller as a return value, unlike in the structure queries.
    return GetReplyRealList(reply, inputs ? "inputs" : "outputs", values);
}

// The flag chooses the side: true for inputs, false for outputs. Each getter sends its own
// command, so the limits for NormaliseInputs take two calls, this one and GetInputMinima.
int NB3Lib::GetInputMaxima(const std::string& alias, std::vector<double>& values) {
    return Stats("max", alias, true, values);
}
int NB3Lib::GetOutputMaxima(const std::string& alias, std::vector<double>& values) {
    return Stats("max", alias, false, values);
}
int NB3Lib::GetInputMinima(const std::string& alias, std::vector<double>& values) {
    return Stats("min", alias, true, values);
}
int NB3Lib::GetOutputMinima(const std::string& alias, std::vector<double>& values) {
    return Stats("min", alias, false, values);
}
// The statistic is a word of the engine's command language and is sent as written, so average
// cannot be shortened to match max and min.
int NB3Lib::GetInputAverages(const std::string& alias, std::vector<double>& values) {
    return Stats("average", alias, true, values);
}
int NB3Lib::GetOutputAverages(const std::string& alias, std::vector<double>& values) {
    return Stats("average", alias, false, values);
}

} // namespace quillon
