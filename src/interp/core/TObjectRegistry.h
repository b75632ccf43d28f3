#pragma once
// The registry of named objects: every object a command makes is owned here
// under its alias until "destroy", "purge" or the end of the interpreter.
// Objects that refer to others (trainers, statistics) hold weak_ptrs, so
// removing a node never cascades and is never refused.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <typeinfo>
#include <vector>

#include "nbcore/base/StrCase.h"
#include "nbcore/base/TException.h"

namespace nimbrel {

// Kind codes of registered objects.
enum : int32_t {
    TYPE_DATA = 1,            // Data
    TYPE_NERIX = 2,           // TNerix
    TYPE_NERIXBP = 3,         // TNerixBP
    TYPE_NERIXLWF = 4,        // TNerixLWF
    TYPE_NERIXGA = 5,         // GA trainer of a Nerix network
    TYPE_MLP = 6,             // TMLPNetwork
    TYPE_KOHONEN = 7,         // TKohonenNetwork
    TYPE_BP = 8,              // TBackpropModule
    TYPE_MLPGA = 9,           // GA trainer of an MLP
    TYPE_DATASTATS = 10,      // TDataStats
    TYPE_KOHONENTRAINER = 11, // TKohonenModule
    TYPE_NERIXLABELS = 12,    // TNetLabel
    TYPE_FUZZYRULES = 13,     // TFuzzyRuleSet
};

// The "query classof" text of a kind; empty for a code that is no kind.
const char* ClassOfText(int32_t kind);

// The machine's physical memory in bytes (INT64_MAX when it cannot be told).
int64_t PhysicalMemoryBytes();

class TRegistryNode {
public:
    // The node shares ownership of the object; T is remembered so that Get
    // casts back to exactly the type that was stored.
    template <class T>
    TRegistryNode(std::string alias, std::shared_ptr<T> object, int32_t kind)
        : object_(std::move(object)), name_(std::move(alias)), kind_(kind), type_(&typeid(T)) {
        NB_CHECK(object_ != nullptr);
    }

    int32_t GetType() const { return kind_; }
    const std::string& Name() const { return name_; }

    template <class T>
    bool Holds() const { return *type_ == typeid(T); }

    // The object as the type it was registered with. Callers check GetType
    // first; asking for another type is an internal fault.
    template <class T>
    std::shared_ptr<T> Get() const {
        NB_CHECK(Holds<T>());
        return std::static_pointer_cast<T>(object_);
    }

private:
    std::shared_ptr<void> object_;
    std::string name_;
    int32_t kind_;
    const std::type_info* type_;
};

class TObjectRegistry {
public:
    TObjectRegistry() = default;
    TObjectRegistry(const TObjectRegistry&) = delete;
    TObjectRegistry& operator=(const TObjectRegistry&) = delete;
    ~TObjectRegistry();

    // Whether an object of that name exists (names compare without regard to case).
    bool Seek(std::string_view name) const;
    TRegistryNode* Find(std::string_view name);
    const TRegistryNode* Find(std::string_view name) const;
    // Adds a node; the caller has made sure the name is new.
    void Insert(TRegistryNode node);
    template <class T>
    void Register(std::string alias, std::shared_ptr<T> object, int32_t kind) {
        Insert(TRegistryNode(std::move(alias), std::move(object), kind));
    }
    // Removes the node of that name with its object; nothing when there is none.
    void Remove(std::string_view name);
    void Clear();

    int32_t Count() const { return static_cast<int32_t>(nodes_.size()); }
    // The registered names in registry order (ascending, case ignored).
    std::vector<std::string> Names() const;
    template <class F>
    void ForEachNode(F visit) const {
        for (const auto& entry : nodes_) visit(entry.second);
    }

    // Bytes the registered objects may hold together; the physical memory
    // unless set lower (tests do, to reach the limit cheaply).
    int64_t MemoryLimit() const { return memoryLimit_; }
    void SetMemoryLimit(int64_t bytes) { memoryLimit_ = bytes; }

private:
    struct NoCaseLess {
        using is_transparent = void;
        bool operator()(std::string_view a, std::string_view b) const { return strcasecmp(a, b) < 0; }
    };
    std::map<std::string, TRegistryNode, NoCaseLess> nodes_;
    int64_t memoryLimit_ = PhysicalMemoryBytes();
};

} // namespace nimbrel
