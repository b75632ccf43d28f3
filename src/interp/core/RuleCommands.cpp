// Fuzzy-rule commands: "labelnerix", "renerix", "rinerix", and "save" and
// "load" of label sets (NerixLabels) and rule sets (FuzzyRules).
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "interp/core/TInterpreter.h"
#include "nbcore/base/TKQstructure.h"
#include "nbcore/filehandler/FileTools.h"
#include "nbcore/nerix/Nerix.h"
#include "nbcore/rules/LabelFile.h"
#include "nbcore/rules/TNetRule.h"
#include "nbcore/rules/TRuleFile.h"

namespace nimbrel {

namespace {

// Opens a file for reading; a folder counts as a file that cannot be opened.
bool OpenForReading(const std::string& name, std::ifstream& in) {
    // The error_code overload does not throw: a path that cannot be examined counts as no folder
    // and is left for open() to refuse. The folder test comes first because some platforms let a
    // stream open a folder and fail only when reading.
    std::error_code ec;
    if (std::filesystem::is_directory(name, ec)) return false;
    in.open(name, std::ios::binary);
    return in.is_open();
}

} // namespace

// Derives a default label set from the network and registers it as an object of its own, which
// "renerix" can then take through its labels tag.
int TInterpreter::LabelNerix(std::string_view line) {
    std::string network;
    if (GetValueToken(line, "network", network) != TOKEN_OK) return Fail("tag network not found");
    if (RefuseReserved(network) || RefuseMissing(network)) return -1;
    const TRegistryNode& node = *Find(network);
    if (node.GetType() != TYPE_NERIX) return Fail(network + " is not of type Nerix");
    std::string labels;
    if (!GetNameToken(line, "labels", labels)) return Fail("tag labels not found");
    if (RefuseReserved(labels) || RefuseExisting(labels)) return -1;
    std::shared_ptr<TNetLabel> made = TNetRule::MakeDefaultLabels(*node.Get<TNerix>());
    Register(labels, std::move(made), TYPE_NERIXLABELS);
    return SUCCESS;
}

// Reads a rule set out of a Nerix network. The network and rules tags are required, while the
// labels and the two thresholds are optional, and their absence reaches the extraction as a null
// pointer.
int TInterpreter::ExtractRules(std::string_view line) {
    std::string network;
    if (GetValueToken(line, "network", network) != TOKEN_OK) return Fail("tag network not found");
    if (RefuseReserved(network) || RefuseMissing(network)) return -1;
    const TRegistryNode& netNode = *Find(network);
    if (netNode.GetType() != TYPE_NERIX) return Fail(network + " is not type Nerix");

    std::shared_ptr<TNetLabel> labels;
    // ContainsTag separates "no labels wanted" from "labels named but unusable": without the tag
    // the pointer stays null, while a named alias must exist and hold a label set.
    if (ContainsTag(line, "labels")) {
        std::string alias;
        GetValueToken(line, "labels", alias);
        if (RefuseMissing(alias)) return -1;
        const TRegistryNode& labelNode = *Find(alias);
        if (labelNode.GetType() != TYPE_NERIXLABELS) return Fail(alias + " is not of type NerixLabel");
        labels = labelNode.Get<TNetLabel>();
    }

    std::string rules;
    if (!GetNameToken(line, "rules", rules)) return Fail("tag rules not found");
    if (RefuseReserved(rules) || RefuseExisting(rules)) return -1;

    // Thresholds go to the extraction only when the command gives them.
    std::unique_ptr<TKQstructure> params;
    // One threshold is enough to create the parameters, and only the given ones are entered. With
    // ThresholdIn alone, params has no ThresholdOut entry, which differs from an entry of 0.0.
    const bool hasIn = ContainsTag(line, "ThresholdIn");
    const bool hasOut = ContainsTag(line, "ThresholdOut");
    if (hasIn || hasOut) {
        params = std::make_unique<TKQstructure>("Params");
        double value = 0.0;
        if (hasIn) {
            GetRealValue(line, "ThresholdIn", value);
            params->SetDouble("ThresholdIn", value);
        }
        if (hasOut) {
            GetRealValue(line, "ThresholdOut", value);
            params->SetDouble("ThresholdOut", value);
        }
    }

    std::unique_ptr<TFuzzyRuleSet> set;
    // The new set comes back through the second argument. The parameters are handed over for good,
    // whereas the label set is only lent and is kept alive by the local shared_ptr during the
    // call.
    TNetRule::ExtractRules(*netNode.Get<TNerix>(), set, std::move(params), labels.get());
    Register(rules, std::shared_ptr<TFuzzyRuleSet>(std::move(set)), TYPE_FUZZYRULES);
    return SUCCESS;
}

// Works the other way round from ExtractRules: the rule set must exist already, and the network
// alias must be free because a new Nerix network is built under it.
int TInterpreter::InsertRules(std::string_view line) {
    std::string rules;
    if (GetValueToken(line, "rules", rules) != TOKEN_OK) return Fail("tag rules not found");
    if (RefuseReserved(rules) || RefuseMissing(rules)) return -1;
    const TRegistryNode& node = *Find(rules);
    if (node.GetType() != TYPE_FUZZYRULES) return Fail(rules + " is not of type FuzzyRules");
    std::string network;
    if (!GetNameToken(line, "network", network)) return Fail("tag network not found");
    if (RefuseReserved(network) || RefuseExisting(network)) return -1;
    // Every rule link that no rule names starts at 0.0.
    std::shared_ptr<TNerix> net = TNetRule::InsertRENet(*node.Get<TFuzzyRuleSet>(), 0.0, 0.0);
    Register(network, std::move(net), TYPE_NERIX);
    return SUCCESS;
}

// ---- save and load ------------------------------------------------------------------------------

int TInterpreter::SaveNerixLabels(std::string_view line) {
    std::string fileName;
    const TRegistryNode* target = SaveTarget(line, TYPE_NERIXLABELS, "NerixLabels", fileName);
    if (!target) return -1;
    const TRegistryNode& node = *target;
    // A label set that cannot be written so that it reads back is refused
    // (TException) before the file is touched.
    if (!WriteNerixLabelFile(TrimSpaces(fileName), *node.Get<TNetLabel>()))
        return Fail(WithSaveFailure("cannot save to file " + fileName));
    return SUCCESS;
}

int TInterpreter::SaveFuzzyRules(std::string_view line) {
    std::string fileName;
    const TRegistryNode* target = SaveTarget(line, TYPE_FUZZYRULES, "FuzzyRules", fileName);
    if (!target) return -1;
    const TRegistryNode& node = *target;
    // A false return is the failure signal here, and WithSaveFailure builds the reply from the
    // basic text.
    if (!TRuleFile().SaveRules(TrimSpaces(fileName), *node.Get<TFuzzyRuleSet>()))
        return Fail(WithSaveFailure("cannot save to file " + fileName));
    return SUCCESS;
}

// LoadTarget settles alias and file name before the file is opened. The labels are read into a
// local pointer and registered only when complete, so a failed load leaves the alias unused.
int TInterpreter::LoadNerixLabels(std::string_view line) {
    std::string alias, fileName;
    if (!LoadTarget(line, alias, fileName)) return -1;
    std::ifstream in;
    if (!OpenForReading(TrimSpaces(fileName), in)) return Fail("Unable to open label file " + fileName);
    std::unique_ptr<TNetLabel> labels;
    try {
        LoadNerixLabelFile(in, labels);
    } catch (const FileTools::Error& e) {
        // Only the tag-file reader's errors are turned into a reply here; other exceptions go on
        // to the caller.
        return Fail(FileTools::Explain(e, TrimSpaces(fileName)));
    }
    // A reader can end without an exception and still deliver no set, so the pointer is tested
    // before a null object could be registered.
    if (!labels) return Fail("Unable to open label file " + fileName);
    Register(alias, std::shared_ptr<TNetLabel>(std::move(labels)), TYPE_NERIXLABELS);
    return SUCCESS;
}

// Follows the same steps as LoadNerixLabels, except that the reader returns the set instead of
// filling an argument.
int TInterpreter::LoadFuzzyRules(std::string_view line) {
    std::string alias, fileName;
    if (!LoadTarget(line, alias, fileName)) return -1;
    std::ifstream in;
    if (!OpenForReading(TrimSpaces(fileName), in)) return Fail("Unable to open fuzzy rules file " + fileName);
    std::unique_ptr<TFuzzyRuleSet> set;
    try {
        set = TRuleFile().LoadRules(in);
    } catch (const FileTools::Error& e) {
        return Fail(FileTools::Explain(e, TrimSpaces(fileName)));
    }
    if (!set) return Fail("Unable to open fuzzy rules file " + fileName);
    // Ownership moves from the reader's unique_ptr into the shared_ptr handed to Register, so the
    // rules are not copied.
    Register(alias, std::shared_ptr<TFuzzyRuleSet>(std::move(set)), TYPE_FUZZYRULES);
    return SUCCESS;
}

} // namespace nimbrel
