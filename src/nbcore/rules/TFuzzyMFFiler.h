#pragma once
// The membership-function list blocks of the rule file: one MFList block per
// list, one MFSet block per variable, one MF block per function.
//
// The writers check the whole list before writing anything and refuse what
// would not read back: unnamed lists, sets and functions, names that are not
// one word, names repeated within a list or set, non-finite numbers, an upper
// bound below the lower one, empty slots and functions of unknown classes.
#include <cstdint>
#include <iosfwd>
#include <memory>
#include <string_view>

#include "nbcore/filehandler/FileTools.h"
#include "nbcore/rules/MembershipFunctions.h"

namespace nimbrel {

class TFuzzyMFFiler {
public:
    // Limits on counts read from a file, checked before anything is allocated.
    static constexpr int32_t kMaxSets = 1 << 20;
    static constexpr int32_t kMaxFunctions = 1 << 20;

    void SaveMFList(std::ostream& out, const TMFSetList& list);
    void SaveMFSet(std::ostream& out, const TBasicMFSet& set, int32_t index);

    // Reads one list block. The new list is stored in `out` before its sets
    // are read, so after a failure the caller holds what was read so far.
    // enclosing: the block the list stands in, if any.
    void LoadMFList(std::istream& in, std::unique_ptr<TMFSetList>& out, std::string_view enclosing = {});
    // Whether a set without membership functions is refused as it is read
    // ("NumberOfMF must be > 0"), for readers that build neurons of them.
    void RequireFunctions(bool on) { requireFunctions_ = on; }

    // The refusals of the writers, without writing.
    static void CheckMFList(const TMFSetList& list);
    static void CheckMFSet(const TBasicMFSet& set);

private:
    void WriteSet(std::ostream& out, const TBasicMFSet& set, int32_t index);
    std::unique_ptr<TBasicMFSet> LoadSet(std::istream& in, std::string_view listBlock);
    std::unique_ptr<TBasicMF> LoadFunction(std::istream& in, std::string_view setBlock, int32_t& index);

    FileTools tools_;
    bool requireFunctions_ = false;
};

} // namespace nimbrel
