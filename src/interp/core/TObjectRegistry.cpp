/*
 * Keeps the named objects in a map ordered by name without regard to case, and drops the
 * registry's share of an object when its node goes. Callers test a name with Seek or Find before
 * Insert. The two free functions give the class text of a kind code and the default memory limit.
 */
#include "interp/core/TObjectRegistry.h"

#include <unistd.h>

#include <limits>

namespace nimbrel {

const char* ClassOfText(int32_t kind) {
    switch (kind) {
    case TYPE_DATA: return "Data";
    case TYPE_NERIX: return "Nerix";
    case TYPE_NERIXBP: return "NerixBP";
    case TYPE_NERIXLWF: return "NerixLWF";
    case TYPE_NERIXGA: return "NerixGA";
    case TYPE_MLP: return "MLP";
    case TYPE_KOHONEN: return "Kohonen";
    case TYPE_BP: return "BP";
    case TYPE_MLPGA: return "MLPGA";
    case TYPE_DATASTATS: return "DataStats";
    case TYPE_KOHONENTRAINER: return "KohonenTrainer";
    case TYPE_NERIXLABELS: return "NerixLabels";
    case TYPE_FUZZYRULES: return "FuzzyRules";
    default: return "";
    }
}

int64_t PhysicalMemoryBytes() {
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long pageSize = sysconf(_SC_PAGESIZE);
    // Dividing the maximum by the page size tests for overflow without multiplying. With 4194304
    // pages of 4096 bytes the product is 17179869184, well in range. The tests for zero come
    // first, so the division is never by zero.
    if (pages <= 0 || pageSize <= 0 || pages > std::numeric_limits<int64_t>::max() / pageSize)
        return std::numeric_limits<int64_t>::max();
    return int64_t{pages} * int64_t{pageSize};
}

TObjectRegistry::~TObjectRegistry() { Clear(); }

bool TObjectRegistry::Seek(std::string_view name) const { return nodes_.find(name) != nodes_.end(); }

// Map nodes do not move, so the pointer survives other insertions and removals and ends only with
// its own node.
TRegistryNode* TObjectRegistry::Find(std::string_view name) {
    auto it = nodes_.find(name);
    return it == nodes_.end() ? nullptr : &it->second;
}

const TRegistryNode* TObjectRegistry::Find(std::string_view name) const {
    auto it = nodes_.find(name);
    return it == nodes_.end() ? nullptr : &it->second;
}

void TObjectRegistry::Insert(TRegistryNode node) {
    // The name is copied first because node itself is moved into the map on the next line.
    std::string key = node.Name();
    bool inserted = nodes_.emplace(std::move(key), std::move(node)).second;
    NB_CHECK(inserted);
}

// The object outlives its node if another shared_ptr still holds it.
void TObjectRegistry::Remove(std::string_view name) {
    auto it = nodes_.find(name);
    if (it == nodes_.end()) return;
    // Take the node out before its object dies, so a destructor that looks
    // at the registry never sees a half-removed entry.
    auto handle = nodes_.extract(it);
}

void TObjectRegistry::Clear() {
    // Head first, as a sequence of removals.
    while (!nodes_.empty()) nodes_.erase(nodes_.begin());
}

// Returns copies, so a caller may remove nodes while walking the list.
std::vector<std::string> TObjectRegistry::Names() const {
    std::vector<std::string> names;
    names.reserve(nodes_.size());
    for (const auto& entry : nodes_) names.push_back(entry.second.Name());
    return names;
}

} // namespace nimbrel
