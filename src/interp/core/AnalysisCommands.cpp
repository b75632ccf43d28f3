// Data-analysis commands: "create DataStats", "query getstats", "shuffle",
// "normalise" and "denormalise".
#include <memory>
#include <string>
#include <vector>

#include "interp/core/TInterpreter.h"
#include "nbcore/base/Random.h"
#include "nbcore/data/TDataManip.h"
#include "nbcore/data/TDataStats.h"

namespace nimbrel {

namespace {

// Bytes of the set that shuffling or scaling makes of source: its rows, oldest first.
int64_t CopyOfRowsBytes(const Data& source) {
    // Counts the rows held, not the capacity: a set with 1000 row slots of which 10 are filled is
    // costed at 10 rows.
    return Data::StorageBytes(source.RowsHeld(), source.InputCount(), source.OutputCount(), source.IsLabelled());
}

// The bound tags of "normalise" and "denormalise", in the order they are read.
struct Bounds {
    // The flags tell a bound that was given from one that was not, since the default of 0 is also
    // a usable bound.
    bool hasInMax = false, hasInMin = false, hasOutMax = false, hasOutMin = false;
    double inMax = 0, inMin = 0, outMax = 0, outMin = 0;
    // Bounds per column, a list for each tag. ScaleCommand refuses a command that mixes these with
    // the single bounds above.
    bool hasInMaxs = false, hasInMins = false, hasOutMaxs = false, hasOutMins = false;
    std::vector<double> inMaxs, inMins, outMaxs, outMins;
};

} // namespace

// Registers a statistics object over a data set that is already registered. Every check comes
// before the object is made, so a refused command leaves the registry as it was.
int TInterpreter::CreateDataStats(std::string_view line) {
    std::string alias;
    if (!GetNameToken(line, "alias", alias)) return Fail("tag alias not found");
    if (RefuseReserved(alias) || RefuseExisting(alias)) return -1;
    std::string source;
    if (GetValueToken(line, "source", source) != TOKEN_OK) return Fail("tag source not found");
    if (RefuseReserved(source) || RefuseMissing(source)) return -1;
    // RefuseMissing has already answered for an unknown source, so the node can be used without a
    // null test.
    const TRegistryNode* node = Find(source);
    if (node->GetType() != TYPE_DATA) return Fail(source + " is not type Data");
    // The statistics borrow the data set: they fail cleanly once it is destroyed.
    auto stats = std::make_shared<TDataStats>(node->Get<Data>());
    Register(alias, std::move(stats), TYPE_DATASTATS);
    return SUCCESS;
}

// Answers with one statistic for the inputs, the outputs or both. Both tags must be present, even
// the one that is switched off, and the lists are put into one result text.
int TInterpreter::QueryGetStats(std::string_view line) {
    std::string alias;
    if (GetValueToken(line, "alias", alias) != TOKEN_OK) return Fail("tag alias not found");
    if (RefuseReserved(alias) || RefuseMissing(alias)) return -1;
    const TRegistryNode* node = Find(alias);
    if (node->GetType() != TYPE_DATASTATS) return Fail(alias + " is not of type DataStats");
    bool inputs = false, outputs = false;
    // Presence is tested apart from the value, so that a missing tag and an unreadable one get
    // different error texts.
    if (!ContainsText(line, "inputs")) return Fail("tag inputs not found");
    if (GetBooleanValue(line, "inputs", inputs) != TOKEN_OK) return Fail("bad argument to tag inputs");
    if (!ContainsText(line, "outputs")) return Fail("tag outputs not found");
    if (GetBooleanValue(line, "outputs", outputs) != TOKEN_OK) return Fail("bad argument to tag outputs");
    // The statistic is the word after the question word, however that is written.
    std::string statistic;
    // The question word as typed serves as the tag to look up. The return code is not needed:
    // whatever is not max, min or average is refused at the end of the chain below.
    GetValueToken(line, GetWord(line, 1), statistic);
    TDataStats& stats = *node->Get<TDataStats>();
    std::vector<double> in, out;
    if (EqualsNoCase(statistic, "max")) {
        // One call fills both lists when both sides are wanted. With both switched off no branch
        // runs, and the command answers with an empty text.
        if (inputs && outputs) stats.GetMax(in, out);
        else if (inputs) in = stats.GetMaxInputs();
        else if (outputs) out = stats.GetMaxOutputs();
    } else if (EqualsNoCase(statistic, "min")) {
        if (inputs && outputs) stats.GetMin(in, out);
        else if (inputs) in = stats.GetMinInputs();
        else if (outputs) out = stats.GetMinOutputs();
    } else if (EqualsNoCase(statistic, "average")) {
        if (inputs && outputs) stats.GetAverage(in, out);
        else if (inputs) in = stats.GetAverageInputs();
        else if (outputs) out = stats.GetAverageOutputs();
    } else {
        return Fail("unknown statistics type");
    }
    std::string text;
    if (inputs) text += "inputs " + FormatRealList(in);
    if (outputs) text += " outputs " + FormatRealList(out);
    SetResultText(std::move(text));
    return 1;
}

// Puts a shuffled copy under a new alias. The destination must be free while the source must
// exist, so a set cannot be shuffled onto its own name.
int TInterpreter::Shuffle(std::string_view line) {
    std::string source;
    if (GetValueToken(line, "source", source) != TOKEN_OK) return Fail("tag source not found");
    if (RefuseReserved(source) || RefuseMissing(source)) return -1;
    std::string destination;
    if (!GetNameToken(line, "destination", destination)) return Fail("tag destination not found");
    if (RefuseReserved(destination) || RefuseExisting(destination)) return -1;
    const TRegistryNode* node = Find(source);
    if (node->GetType() != TYPE_DATA) return Fail(source + " is not of type Data");
    // Must come before the copy is made: it throws when the copy, alone or together with the data
    // sets already held, would exceed the memory limit, and nothing has been registered by then.
    CheckRoomForData(CopyOfRowsBytes(*node->Get<Data>()));
    // The seed comes from the clock, so repeating the command need not give the same row order.
    SeedRandFromClock();
    std::shared_ptr<Data> result = TDataManip::Shuffle(*node->Get<Data>());
    Register(destination, std::move(result), TYPE_DATA);
    return SUCCESS;
}

namespace {

// Runs "normalise" (normalise true) or "denormalise" after the checks of the tags.
std::unique_ptr<Data> Scale(Data& source, const Bounds& b, bool normalise) {
    // One flag can stand for its pair, because ScaleCommand has already refused half pairs and any
    // mixture of single and per-column bounds. For example, inputgmax 10 with inputgmin 0 makes
    // global and inputs true and outputs false, which leads to the inputs-only global operation
    // with 10 and 0.
    const bool global = b.hasInMax || b.hasInMin || b.hasOutMax || b.hasOutMin;
    const bool inputs = b.hasInMax || b.hasInMin || b.hasInMaxs || b.hasInMins;
    const bool outputs = b.hasOutMax || b.hasOutMin || b.hasOutMaxs || b.hasOutMins;
    if (global) {
        // The case of both sides has to be tested first, or the inputs branch would take it and
        // drop the output bounds. Each call passes the maximum before the minimum; swapped
        // arguments would still compile.
        if (inputs && outputs)
            return normalise ? TDataManip::NormaliseBothGlobal(source, b.inMax, b.inMin, b.outMax, b.outMin)
                             : TDataManip::DenormaliseBothGlobal(source, b.inMax, b.inMin, b.outMax, b.outMin);
        if (inputs)
            return normalise ? TDataManip::NormaliseInputsGlobal(source, b.inMax, b.inMin)
                             : TDataManip::DenormaliseInputsGlobal(source, b.inMax, b.inMin);
        return normalise ? TDataManip::NormaliseOutputsGlobal(source, b.outMax, b.outMin)
                         : TDataManip::DenormaliseOutputsGlobal(source, b.outMax, b.outMin);
    }
    if (inputs && outputs)
        return normalise ? TDataManip::NormaliseBothColumns(source, b.inMaxs, b.inMins, b.outMaxs, b.outMins)
                         : TDataManip::DenormaliseBothColumns(source, b.inMaxs, b.inMins, b.outMaxs, b.outMins);
    if (inputs)
        return normalise ? TDataManip::NormaliseInputsColumns(source, b.inMaxs, b.inMins)
                         : TDataManip::DenormaliseInputsColumns(source, b.inMaxs, b.inMins);
    // Only per-column output bounds are left here, as a command without any bound never gets past
    // ScaleCommand.
    return normalise ? TDataManip::NormaliseOutputsColumns(source, b.outMaxs, b.outMins)
                     : TDataManip::DenormaliseOutputsColumns(source, b.outMaxs, b.outMins);
}

// The first of a pair given without the second, or null.
const char* MissingPartner(bool hasMax, bool hasMin, const char* maxTag, const char* minTag) {
    // The answer is the tag that is absent, ready for the error text: inputgmax without inputgmin
    // gives "inputgmin".
    if (hasMax && !hasMin) return minTag;
    if (hasMin && !hasMax) return maxTag;
    return nullptr;
}

} // namespace

// Shared by "normalise" and "denormalise": the same tags, checks and texts.
static int ScaleCommand(TInterpreter& in, std::string_view line, bool normalise) {
    std::string source;
    if (GetValueToken(line, "source", source) != TOKEN_OK) return in.Fail("tag source not found");
    if (in.RefuseReserved(source) || in.RefuseMissing(source)) return -1;
    std::string destination;
    if (!GetNameToken(line, "destination", destination)) return in.Fail("tag destination not found");
    if (in.RefuseReserved(destination) || in.RefuseExisting(destination)) return -1;
    std::string method;
    if (GetValueToken(line, "method", method) != TOKEN_OK) return in.Fail("tag method not found");
    // Linear scaling is the one method accepted, in any letter case, and the tag is still
    // required.
    if (!EqualsNoCase(method, "linear")) return in.Fail("unknown normalisation method");

    // Every bound tag that occurs is read; a bad one fails the command only
    // after the rest have been read.
    Bounds b;
    // Holds the first failure only. Which one is first depends on the order of the calls below,
    // not on the order of the tags in the command: with both inputgmin and inputgmax unreadable,
    // inputgmax is reported.
    std::string error;
    // An absent tag is no error and just leaves its flag false. The flag is set only after the
    // value has been read, so a true flag means a usable bound.
    auto real = [&](const char* tag, bool& has, double& value) {
        if (!ContainsText(line, tag)) return;
        if (GetRealValue(line, tag, value) == TOKEN_OK) {
            has = true;
        } else if (error.empty()) {
            error = std::string("bad argument to tag ") + tag;
        }
    };
    // Works like real, but the error text does not name the tag.
    auto list = [&](const char* tag, bool& has, std::vector<double>& values) {
        if (!ContainsText(line, tag)) return;
        if (GetRealList(line, tag, values) == TOKEN_OK) {
            has = true;
        } else if (error.empty()) {
            error = "error parsing array";
        }
    };
    real("inputgmax", b.hasInMax, b.inMax);
    real("inputgmin", b.hasInMin, b.inMin);
    real("outputgmax", b.hasOutMax, b.outMax);
    real("outputgmin", b.hasOutMin, b.outMin);
    list("inputcmaxs", b.hasInMaxs, b.inMaxs);
    list("inputcmins", b.hasInMins, b.inMins);
    list("outputcmaxs", b.hasOutMaxs, b.outMaxs);
    list("outputcmins", b.hasOutMins, b.outMins);
    if (!error.empty()) return in.Fail(error);

    const TRegistryNode* node = in.Find(source);
    if (node->GetType() != TYPE_DATA) return in.Fail(source + " is not of type Data");
    const bool global = b.hasInMax || b.hasInMin || b.hasOutMax || b.hasOutMin;
    const bool columns = b.hasInMaxs || b.hasInMins || b.hasOutMaxs || b.hasOutMins;
    // Equal flags cover two cases, no bounds at all and both kinds at once. The pair inputgmax and
    // inputgmin given with outputcmaxs makes both flags true and is refused here, since Scale
    // would follow the global bounds and ignore the lists.
    if (global == columns) return in.Fail("nothing to do");
    // Half a pair leaves a bound with no value.
    for (const char* missing : {MissingPartner(b.hasInMax, b.hasInMin, "inputgmax", "inputgmin"),
                                MissingPartner(b.hasOutMax, b.hasOutMin, "outputgmax", "outputgmin"),
                                MissingPartner(b.hasInMaxs, b.hasInMins, "inputcmaxs", "inputcmins"),
                                MissingPartner(b.hasOutMaxs, b.hasOutMins, "outputcmaxs", "outputcmins")})
        if (missing) return in.Fail(std::string("tag ") + missing + " not found");
    // At least one bound per column: the operations refuse too few
    // themselves, and bounds beyond the set's columns are unused.
    const Data& data = *node->Get<Data>();
    in.CheckRoomForData(CopyOfRowsBytes(data));

    // The result is registered only once Scale has returned, so an operation that refuses its
    // bounds by throwing leaves the destination alias unused.
    std::shared_ptr<Data> result = Scale(*node->Get<Data>(), b, normalise);
    in.Register(destination, std::move(result), TYPE_DATA);
    return SUCCESS;
}

// The two commands differ only in this flag, which Scale uses to choose between an operation and
// its inverse.
int TInterpreter::Normalise(std::string_view line) { return ScaleCommand(*this, line, true); }

int TInterpreter::Denormalise(std::string_view line) { return ScaleCommand(*this, line, false); }

} // namespace nimbrel
