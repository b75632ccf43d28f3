// Commands on aliases of any kind: "purge", "destroy", "copy" and the
// questions "aliasexists", "classof" and "structureof".
#include "interp/core/TInterpreter.h"

namespace nimbrel {

int TInterpreter::Purge(std::string_view) {
    Clear();
    return SUCCESS;
}

int TInterpreter::Destroy(std::string_view line) {
    // The alias is the word after the command word, however it is written.
    std::string alias;
    GetValueToken(line, GetCommandWord(line), alias);
    if (!Seek(alias)) return Fail(alias + " does not exist");
    Remove(alias);
    return SUCCESS;
}

int TInterpreter::Copy(std::string_view line) {
    std::string source;
    if (!GetNameToken(line, "source", source)) return Fail("tag source not found");
    if (RefuseReserved(source) || RefuseMissing(source)) return -1;
    const TRegistryNode* node = Find(source);
    int32_t kind = node->GetType();
    if (kind != TYPE_DATA && kind != TYPE_NERIX && kind != TYPE_MLP)
        return Fail("cannot copy this type of object");
    std::string destination;
    if (!GetNameToken(line, "destination", destination)) return Fail("tag destination not found");
    if (RefuseReserved(destination) || RefuseExisting(destination)) return -1;
    switch (kind) {
    case TYPE_DATA: return CopyData(*node, destination);
    case TYPE_NERIX: return CopyNerix(*node, destination);
    default: return CopyMLP(*node, destination);
    }
}

int TInterpreter::QueryAliasExists(std::string_view line) {
    std::string alias;
    if (GetValueToken(line, "aliasexists", alias) != TOKEN_OK) return Fail("cannot get argument");
    if (RefuseReserved(alias)) return -1;
    SetResultBool(Seek(alias));
    return 1;
}

int TInterpreter::QueryClassOf(std::string_view line) {
    // The word after the question word, whatever case the question has.
    std::string alias;
    GetValueToken(line, GetWord(line, 1), alias);
    if (RefuseReserved(alias) || RefuseMissing(alias)) return -1;
    SetResultText(ClassOfText(Find(alias)->GetType()));
    return 1;
}

int TInterpreter::QueryStructureOf(std::string_view line) {
    std::string alias;
    GetValueToken(line, GetWord(line, 1), alias);
    if (RefuseReserved(alias) || RefuseMissing(alias)) return -1;
    const TRegistryNode& node = *Find(alias);
    switch (node.GetType()) {
    case TYPE_DATA: return StructureOfData(node);
    case TYPE_NERIX: return StructureOfNerix(node);
    case TYPE_MLP: return StructureOfMLP(node);
    case TYPE_KOHONEN: return StructureOfKohonen(node);
    default: return SUCCESS; // trainers and the rest have no structure reply
    }
}

} // namespace nimbrel
