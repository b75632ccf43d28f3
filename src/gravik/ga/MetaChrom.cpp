/*
 * Keeps an ordered list of meta-genes and gives access to them by 1-based position. Calls that
 * address a position look the meta-gene up through At or Slot and leave type and range checks to
 * it, so a type has to be set before a range. A bad position has its own code, separate from what
 * the meta-gene reports.
 */
#include "gravik/ga/MetaChrom.h"

#include "gravik/ga/GaSupport.h"

namespace nimbrel {

MetaChrom::MetaChrom(int32_t n) {
    if (n > 0) {
        // Refused before the resize, so an excessive count allocates nothing. The cap also keeps
        // the size within what Count can return as 32 bits.
        if (n > GA_MAX_TOTAL_GENES) throw std::bad_alloc();
        MbrGenes.resize(static_cast<size_t>(n));
    }
}

// The pointer goes into the vector, so it must not be kept across Append or Remove, which can move
// the elements.
const MetaGene* MetaChrom::At(int32_t i) const noexcept {
    if (i < 1 || i > Count()) return nullptr;
    return &MbrGenes[static_cast<size_t>(i - 1)];
}

// Casting const away is sound here because the list itself is not const in this method.
MetaGene* MetaChrom::Slot(int32_t i) noexcept { return const_cast<MetaGene*>(At(i)); }

int MetaChrom::Append(std::unique_ptr<MetaGene> gene) noexcept {
    if (!gene) return GA_NO_METAGENE;
    return gaguard::Code([&] {
        if (Count() >= GA_MAX_TOTAL_GENES) return GA_NO_MEMORY;
        // The meta-gene is copied into the vector; the caller's object is destroyed with the
        // argument, whether or not the append succeeded.
        MbrGenes.push_back(*gene);
        return GA_SUCCESS;
    });
}

int MetaChrom::Remove(int32_t i) noexcept {
    if (i < 1 || i > Count()) return GA_NO_ELEMENT;
    // Later positions move down by one: after removing 2, the former 3 is 2.
    MbrGenes.erase(MbrGenes.begin() + (i - 1));
    return GA_SUCCESS;
}

int MetaChrom::SetType(int32_t i, int32_t type) noexcept {
    MetaGene* g = Slot(i);
    return g ? g->SetType(type) : GA_DEF_BAD_POSITION;
}

// An undefined type is a valid answer here, not an error.
int MetaChrom::GetType(int32_t i, int32_t& type) const noexcept {
    const MetaGene* g = At(i);
    if (!g) return GA_DEF_BAD_POSITION;
    type = g->Type();
    return GA_SUCCESS;
}

int MetaChrom::SetIntRange(int32_t i, int32_t max, int32_t min) noexcept {
    MetaGene* g = Slot(i);
    return g ? g->SetIntRange(max, min) : GA_DEF_BAD_POSITION;
}

int MetaChrom::SetRealRange(int32_t i, float max, float min) noexcept {
    MetaGene* g = Slot(i);
    return g ? g->SetRealRange(max, min) : GA_DEF_BAD_POSITION;
}

int MetaChrom::SetBoolProbability(int32_t i, float p) noexcept {
    MetaGene* g = Slot(i);
    return g ? g->SetBoolProbability(p) : GA_DEF_BAD_POSITION;
}

int MetaChrom::GetIntRange(int32_t i, int32_t& max, int32_t& min) const noexcept {
    const MetaGene* g = At(i);
    return g ? g->GetIntRange(max, min) : GA_DEF_BAD_POSITION;
}

int MetaChrom::GetRealRange(int32_t i, float& max, float& min) const noexcept {
    const MetaGene* g = At(i);
    return g ? g->GetRealRange(max, min) : GA_DEF_BAD_POSITION;
}

int MetaChrom::GetBoolProbability(int32_t i, float& p) const noexcept {
    const MetaGene* g = At(i);
    return g ? g->GetBoolProbability(p) : GA_DEF_BAD_POSITION;
}

std::unique_ptr<MetaChrom> MetaChrom::Clone() const noexcept {
    return gaguard::Ptr([&] { return std::make_unique<MetaChrom>(*this); });
}

} // namespace nimbrel
