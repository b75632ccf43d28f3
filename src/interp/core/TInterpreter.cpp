/*
 * Takes a command line through to its integer reply. ExecuteCommand cuts out the first word,
 * Dispatch finds it in a table and calls the handler there, or goes on to a second table keyed by
 * the next word for create, save, load and query. Handlers get the whole line, as each reads its
 * own tags from it. An exception from this path becomes -1 with an error text, and the outcome
 * then passes through the log. The alias and target helpers at the end set the error text
 * themselves, so a handler only has to stop when they refuse.
 */
#include "interp/core/TInterpreter.h"

#include <array>
#include <utility>

#include "nbcore/base/NumText.h"
#include "nbcore/base/StrCase.h"

namespace nimbrel {

namespace {

using Handler = int (TInterpreter::*)(std::string_view);

// One row of a dispatch table. The words are string literals, so the views stay valid for the
// whole run.
struct Entry {
    std::string_view word;
    Handler handler; // null for the words dispatched on their second word
};

} // namespace

TInterpreter::TInterpreter() = default;

// The base destructor clears the registry too, but it runs only after log_ and the other members
// are gone. Clearing here lets the objects die while those members still exist.
TInterpreter::~TInterpreter() {
    // Objects first (as "purge"), then the log closes with the members.
    Clear();
}

void TInterpreter::SetResultFixed(float value) { SetResultText(FormatFixed(value, 8)); }

void TInterpreter::SetResultReal(double value) { SetResultText(FormatG(value, 8)); }

void TInterpreter::SetResultBool(bool value) { SetResultText(value ? "true" : "false"); }

// Returning -1 lets a handler end with a single "return Fail(...)". Helpers that answer with null
// or false call it for the text and drop the integer.
int TInterpreter::Fail(std::string text) {
    SetErrorText(std::move(text));
    return -1;
}

int TInterpreter::ExecuteCommand(std::string_view line) {
    // A NUL byte would cut the line short wherever it is taken as a C text,
    // and the command would run on a part of what was sent.
    const bool hasNul = line.find('\0') != std::string_view::npos;
    int result = -1;
    // Declared outside the try because LogCommand needs it after a failure as well; it is still
    // empty if reading the word threw.
    std::string word;
    try {
        if (hasNul) {
            result = Fail("NUL byte in command line");
        } else {
            word = GetCommandWord(line);
            result = Dispatch(line, word);
        }
    } catch (...) {
        // Building the error text allocates and may throw in turn, so it needs a try of its own to
        // keep that inside this method.
        try {
            result = ReportException(std::current_exception());
        } catch (...) {
            result = -1; // no memory even for the text
        }
    }
    // A line with a NUL ran nothing, and "run" would refuse a log holding it.
    if (hasNul) return result;
    // Failed and unknown commands come here as well as successful ones, since a failure up to this
    // point only sets result.
    return LogCommand(line, word, result);
}

// Scans the table from the top and ignores case. For "SAVE mlp alias a" the row "save" matches but
// has no handler, so DispatchSave goes on with "mlp".
int TInterpreter::Dispatch(std::string_view line, const std::string& word) {
    // The order of comparison is the command table's.
    static constexpr std::array<Entry, 23> kCommands = {{
        {"create", nullptr},
        {"save", nullptr},
        {"load", nullptr},
        {"recall", &TInterpreter::Recall},
        {"map", &TInterpreter::Map},
        {"label", &TInterpreter::Label},
        {"purge", &TInterpreter::Purge},
        {"train", &TInterpreter::Train},
        {"gettrained", &TInterpreter::GetTrained},
        {"destroy", &TInterpreter::Destroy},
        {"copy", &TInterpreter::Copy},
        {"log", &TInterpreter::Log},
        {"run", &TInterpreter::Run},
        {"query", nullptr},
        {"append", &TInterpreter::Append},
        {"resetdata", &TInterpreter::ResetData},
        {"purgedata", &TInterpreter::PurgeData},
        {"shuffle", &TInterpreter::Shuffle},
        {"normalise", &TInterpreter::Normalise},
        {"denormalise", &TInterpreter::Denormalise},
        {"labelnerix", &TInterpreter::LabelNerix},
        {"renerix", &TInterpreter::ExtractRules},
        {"rinerix", &TInterpreter::InsertRules},
    }};
    for (const Entry& e : kCommands) {
        if (!EqualsNoCase(word, e.word)) continue;
        if (e.handler) return (this->*e.handler)(line);
        // An exact comparison is enough here: e.word is the table's own spelling, not what the
        // user typed.
        if (e.word == "create") return DispatchCreate(line);
        if (e.word == "save") return DispatchSave(line);
        if (e.word == "load") return DispatchLoad(line);
        // Only "query" is left among the rows without a handler. Another such row would land here
        // unless it gets its own test above.
        return DispatchQuery(line);
    }
    // An empty or blank line ends here too, because its command word is empty and equals no row.
    return Fail("Unknown command");
}

int TInterpreter::DispatchCreate(std::string_view line) {
    static constexpr std::array<Entry, 9> kKinds = {{
        {"MLP", &TInterpreter::CreateMLP},
        {"Nerix", &TInterpreter::CreateNerix},
        {"Kohonen", &TInterpreter::CreateKohonen},
        {"BPTrainer", &TInterpreter::CreateBPTrainer},
        {"LWFTrainer", &TInterpreter::CreateLWFTrainer},
        {"GATrainer", &TInterpreter::CreateGATrainer},
        {"KohonenTrainer", &TInterpreter::CreateKohonenTrainer},
        {"Data", &TInterpreter::CreateData},
        {"DataStats", &TInterpreter::CreateDataStats},
    }};
    // Words count from 0, so 1 is the one after "create". When it is absent GetWord gives an empty
    // string, which matches no row and leads to the refusal below.
    std::string kind = GetWord(line, 1);
    for (const Entry& e : kKinds)
        if (EqualsNoCase(kind, e.word)) return (this->*e.handler)(line);
    return Fail("unknown argument to create");
}

int TInterpreter::DispatchSave(std::string_view line) {
    // The three network kinds share one handler, which can still tell them apart because it
    // receives the full line. Trainers and DataStats can be created but have no row, so saving
    // them is refused as an unknown type.
    static constexpr std::array<Entry, 6> kKinds = {{
        {"MLP", &TInterpreter::SaveNetwork},
        {"Nerix", &TInterpreter::SaveNetwork},
        {"Kohonen", &TInterpreter::SaveNetwork},
        {"Data", &TInterpreter::SaveData},
        {"NerixLabels", &TInterpreter::SaveNerixLabels},
        {"FuzzyRules", &TInterpreter::SaveFuzzyRules},
    }};
    std::string kind = GetWord(line, 1);
    for (const Entry& e : kKinds)
        if (EqualsNoCase(kind, e.word)) return (this->*e.handler)(line);
    return Fail("unknown object type");
}

int TInterpreter::DispatchLoad(std::string_view line) {
    // Holds the same words as the save table, so what was saved under a word is loaded under it. A
    // new kind needs a row in both.
    static constexpr std::array<Entry, 6> kKinds = {{
        {"MLP", &TInterpreter::LoadNetwork},
        {"Nerix", &TInterpreter::LoadNetwork},
        {"Kohonen", &TInterpreter::LoadNetwork},
        {"Data", &TInterpreter::LoadData},
        {"NerixLabels", &TInterpreter::LoadNerixLabels},
        {"FuzzyRules", &TInterpreter::LoadFuzzyRules},
    }};
    std::string kind = GetWord(line, 1);
    for (const Entry& e : kKinds)
        if (EqualsNoCase(kind, e.word)) return (this->*e.handler)(line);
    return Fail("unknown object type");
}

int TInterpreter::DispatchQuery(std::string_view line) {
    static constexpr std::array<Entry, 5> kQuestions = {{
        {"aliasexists", &TInterpreter::QueryAliasExists},
        {"classof", &TInterpreter::QueryClassOf},
        {"structureof", &TInterpreter::QueryStructureOf},
        {"getnextrow", &TInterpreter::QueryGetNextRow},
        {"getstats", &TInterpreter::QueryGetStats},
    }};
    std::string question = GetWord(line, 1);
    for (const Entry& e : kQuestions)
        if (EqualsNoCase(question, e.word)) return (this->*e.handler)(line);
    return Fail("unknown query");
}

bool TInterpreter::RefuseReserved(const std::string& alias) {
    if (!IsReservedWord(alias)) return false;
    SetErrorText(alias + " is a reserved word");
    return true;
}

bool TInterpreter::RefuseMissing(const std::string& alias) {
    if (Seek(alias)) return false;
    SetErrorText(alias + " does not exist");
    return true;
}

// Insert treats a duplicate name as an internal fault, so a clash has to be caught before it. Case
// is ignored: "net" is refused while "NET" is registered.
bool TInterpreter::RefuseExisting(const std::string& alias) {
    if (!Seek(alias)) return false;
    SetErrorText(alias + " already exists");
    return true;
}

// The first check that fails decides the error text. The node stays owned by the registry, so the
// pointer is good only until that alias is removed. fileName is written only when all checks have
// passed.
const TRegistryNode* TInterpreter::SaveTarget(std::string_view line, int32_t type, const char* typeName,
                                              std::string& fileName) {
    std::string alias;
    if (GetValueToken(line, "alias", alias) != TOKEN_OK) {
        Fail("tag alias not found");
        return nullptr;
    }
    if (RefuseReserved(alias)) return nullptr;
    if (!Seek(alias)) {
        Fail("object not found");
        return nullptr;
    }
    // Seek has just found the alias, so Find cannot return null here.
    const TRegistryNode* node = Find(alias);
    if (node->GetType() != type) {
        Fail(std::string("object not type ") + typeName);
        return nullptr;
    }
    if (GetParenthesisedValue(line, "filename", fileName) != TOKEN_OK) {
        Fail("cannot find tag filename or bad format");
        return nullptr;
    }
    return node;
}

// Unlike fileName, alias may already be overwritten when this returns false.
bool TInterpreter::LoadTarget(std::string_view line, std::string& alias, std::string& fileName) {
    const char* refusal = nullptr;
    // A tag at the very end of the line reads as TOKEN_OK with an empty value, hence the separate
    // test for an empty alias. RefuseReserved has set its own text, so that branch returns at once
    // instead of going through Fail.
    if (GetValueToken(line, "alias", alias) != TOKEN_OK || alias.empty())
        refusal = "cannot find tag alias";
    else if (RefuseReserved(alias))
        return false;
    else if (Seek(alias))
        refusal = "alias already exists";
    else if (GetParenthesisedValue(line, "filename", fileName) != TOKEN_OK)
        refusal = "tag filename not found";
    if (refusal) Fail(refusal);
    return refusal == nullptr;
}

} // namespace nimbrel
