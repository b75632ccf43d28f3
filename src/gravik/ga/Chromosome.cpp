/*
 * Keeps genes by value in one vector and edits them through 1-based positions, which are checked
 * before they become 0-based indexes. Genes handed in by pointer are copied into the vector and
 * the passed object is freed on return. Failures come back as a GA_ code or a null pointer, with
 * allocating steps run inside gaguard so that these noexcept methods can report them. Operations
 * that take genes out copy them first and erase afterwards, so a failed copy loses nothing.
 */
#include "gravik/ga/Chromosome.h"

#include "gravik/ga/GaSupport.h"
#include "gravik/ga/MetaChrom.h"
#include "nbcore/base/Random.h"
#include "nbcore/base/TException.h"

namespace nimbrel {

Chromosome::Chromosome(int32_t length, const MetaChrom* definition) {
    // Clamped before the casts to size_t below, where a negative length would turn into a huge
    // one.
    if (length < 0) length = 0;
    if (length > GA_MAX_TOTAL_GENES) throw std::bad_alloc();
    if (!definition) {
        MbrGenes.resize(static_cast<size_t>(length));
        return;
    }
    int32_t NdxDefLength = definition->Count();
    int32_t MbrNdxLength = length;
    // Both counts must agree, because the loop below asks the definition for positions 1 to length
    // and uses the result unchecked.
    NB_CHECK(NdxDefLength == MbrNdxLength);
    MbrGenes.reserve(static_cast<size_t>(length));
    for (int32_t i = 1; i <= length; ++i) {
        const MetaGene* meta = definition->At(i);
        // A typed gene needs its range before it can be built; an undefined one passes without.
        NB_CHECK(meta->Type() == GENE_UNDEFINED || meta->RangeSet());
        MbrGenes.emplace_back(*meta);
    }
}

std::unique_ptr<Chromosome> Chromosome::Create(int32_t length, const MetaChrom* definition) noexcept {
    return gaguard::Ptr([&] { return std::make_unique<Chromosome>(length, definition); });
}

const Gene* Chromosome::At(int32_t i) const noexcept {
    return Valid(i) ? &MbrGenes[static_cast<size_t>(i - 1)] : nullptr;
}

Gene* Chromosome::At(int32_t i) noexcept {
    return Valid(i) ? &MbrGenes[static_cast<size_t>(i - 1)] : nullptr;
}

// Returns GA_CHROM_MISSING for a null gene and GA_NO_MEMORY when the chromosome already holds
// GA_MAX_TOTAL_GENES genes.
int Chromosome::Append(std::unique_ptr<Gene> gene) noexcept {
    if (!gene) return GA_CHROM_MISSING;
    return gaguard::Code([&] {
        if (!RoomFor(1)) return GA_NO_MEMORY;
        MbrGenes.push_back(*gene);
        return GA_SUCCESS;
    });
}

int Chromosome::Insert(std::unique_ptr<Gene> gene, int32_t i) noexcept {
    if (!gene) return GA_CHROM_MISSING;
    // Length() + 1 is refused too, so a gene cannot be put at the end this way, nor into an empty
    // chromosome; Append does that.
    if (!Valid(i)) return GA_CHROM_BAD_POSITION;
    return gaguard::Code([&] {
        if (!RoomFor(1)) return GA_NO_MEMORY;
        // The gene lands at position i and later ones move up by one: inserting at 2 in A B C
        // gives A X B C. Pointers obtained earlier from At may no longer be valid.
        MbrGenes.insert(MbrGenes.begin() + (i - 1), *gene);
        return GA_SUCCESS;
    });
}

// Overwrites in place, so the length stays the same and no room check is needed.
int Chromosome::Replace(std::unique_ptr<Gene> gene, int32_t i) noexcept {
    if (!gene) return GA_CHROM_MISSING;
    if (!Valid(i)) return GA_CHROM_BAD_POSITION;
    MbrGenes[static_cast<size_t>(i - 1)] = *gene;
    return GA_SUCCESS;
}

int Chromosome::Remove(int32_t i) noexcept {
    if (!Valid(i)) return GA_CHROM_BAD_POSITION;
    MbrGenes.erase(MbrGenes.begin() + (i - 1));
    return GA_SUCCESS;
}

std::unique_ptr<Gene> Chromosome::Detach(int32_t i) noexcept {
    if (!Valid(i)) return nullptr;
    auto gene = gaguard::Ptr([&] { return std::make_unique<Gene>(MbrGenes[static_cast<size_t>(i - 1)]); });
    // Erased only once the copy exists: when memory runs out the result is null and the chromosome
    // keeps its gene. A caller that must tell this from a bad position has to check the position
    // itself.
    if (gene) MbrGenes.erase(MbrGenes.begin() + (i - 1));
    return gene;
}

std::unique_ptr<Gene> Chromosome::CloneGene(int32_t i) const noexcept {
    if (!Valid(i)) return nullptr;
    return gaguard::Ptr([&] { return MbrGenes[static_cast<size_t>(i - 1)].Clone(); });
}

int Chromosome::AppendCopies(const Chromosome* other) noexcept {
    if (!other) return GA_CHROM_MISSING;
    return gaguard::Code([&] {
        if (!RoomFor(other->Length())) return GA_NO_MEMORY;
        // Copy first: other may be this chromosome.
        std::vector<Gene> copies(other->MbrGenes);
        // Inserting straight from other would read from the vector being grown when both are the
        // same chromosome; the separate copy lets a chromosome double itself.
        MbrGenes.insert(MbrGenes.end(), copies.begin(), copies.end());
        return GA_SUCCESS;
    });
}

int Chromosome::AppendMove(Chromosome* other) noexcept {
    if (!other) return GA_CHROM_MISSING;
    // Appending to itself and then clearing the source would empty this chromosome.
    if (other == this) return GA_BAD_ARGUMENT;
    return gaguard::Code([&] {
        if (!RoomFor(other->Length())) return GA_NO_MEMORY;
        MbrGenes.insert(MbrGenes.end(), other->MbrGenes.begin(), other->MbrGenes.end());
        // Cleared last, so if the insertion fails for lack of memory other still has its genes.
        other->MbrGenes.clear();
        return GA_SUCCESS;
    });
}

std::unique_ptr<Chromosome> Chromosome::CopyRange(int32_t first, int32_t last) const noexcept {
    if (first < 1 || first > last || last > Length()) return nullptr;
    return gaguard::Ptr([&] {
        auto part = std::make_unique<Chromosome>();
        // The end iterator is exclusive, so last needs no minus one: first 2 and last 4 give
        // offsets 1 up to but not including 4, which are genes 2, 3 and 4.
        part->MbrGenes.assign(MbrGenes.begin() + (first - 1), MbrGenes.begin() + last);
        return part;
    });
}

std::unique_ptr<Chromosome> Chromosome::CutRange(int32_t first, int32_t last) noexcept {
    auto part = CopyRange(first, last);
    // A null part means a bad range or no memory, and then nothing is removed.
    if (part) MbrGenes.erase(MbrGenes.begin() + (first - 1), MbrGenes.begin() + last);
    return part;
}

int Chromosome::SetGeneType(int32_t i, int32_t type) noexcept {
    Gene* g = At(i);
    return g ? g->SetType(type) : GA_CHROM_BAD_POSITION;
}

int Chromosome::GetGeneType(int32_t i, int32_t& type) const noexcept {
    const Gene* g = At(i);
    if (!g) return GA_CHROM_BAD_POSITION;
    type = g->Type();
    return GA_SUCCESS;
}

// Shared body of the per-gene forwarders below: looks up position i, then returns the gene's own
// code or GA_CHROM_BAD_POSITION. auto* lets it serve const and non-const methods alike, as At
// returns the matching pointer type.
#define NB_GENE_CALL(expr)                        \
    do {                                          \
        auto* g = At(i);                          \
        return g ? g->expr : GA_CHROM_BAD_POSITION; \
    } while (0)

int Chromosome::SetIntRange(int32_t i, int32_t max, int32_t min) noexcept { NB_GENE_CALL(SetIntRange(max, min)); }
int Chromosome::SetRealRange(int32_t i, float max, float min) noexcept { NB_GENE_CALL(SetRealRange(max, min)); }
int Chromosome::SetBoolProbability(int32_t i, float p) noexcept { NB_GENE_CALL(SetBoolProbability(p)); }
int Chromosome::GetIntRange(int32_t i, int32_t& max, int32_t& min) const noexcept { NB_GENE_CALL(GetIntRange(max, min)); }
int Chromosome::GetRealRange(int32_t i, float& max, float& min) const noexcept { NB_GENE_CALL(GetRealRange(max, min)); }
int Chromosome::GetBoolProbability(int32_t i, float& p) const noexcept { NB_GENE_CALL(GetBoolProbability(p)); }
int Chromosome::GetIntValue(int32_t i, int32_t& v) const noexcept { NB_GENE_CALL(GetIntValue(v)); }
int Chromosome::GetRealValue(int32_t i, float& v) const noexcept { NB_GENE_CALL(GetRealValue(v)); }
int Chromosome::GetBoolValue(int32_t i, uint8_t& v) const noexcept { NB_GENE_CALL(GetBoolValue(v)); }
int Chromosome::SetIntValue(int32_t i, int32_t v) noexcept { NB_GENE_CALL(SetIntValue(v)); }
int Chromosome::SetRealValue(int32_t i, float v) noexcept { NB_GENE_CALL(SetRealValue(v)); }
int Chromosome::SetBoolValue(int32_t i, uint8_t v) noexcept { NB_GENE_CALL(SetBoolValue(v)); }
int Chromosome::RandomiseGene(int32_t i) noexcept { NB_GENE_CALL(Randomise()); }

#undef NB_GENE_CALL

// Genes before the one that failed keep their new values.
int Chromosome::Randomise() noexcept {
    for (Gene& g : MbrGenes)
        if (int rc = g.Randomise()) return rc;
    return GA_SUCCESS;
}

int Chromosome::Mutate(float rate) noexcept {
    const int threshold = gaguard::Per1000(rate);
    for (Gene& g : MbrGenes) {
        // Drawn for each visited gene whether or not it changes, so the random sequence does not
        // depend on the rate unless a failure ends the loop. A rate of 0.5 gives the threshold
        // 500, which the 501 draws from 0 to 500 satisfy, out of 1001 possible.
        int r = Rand() % 1001;
        if (threshold >= r)
            if (int rc = g.Randomise()) return rc;
    }
    return GA_SUCCESS;
}

std::unique_ptr<Chromosome> Chromosome::Clone() const noexcept {
    return gaguard::Ptr([&] { return std::make_unique<Chromosome>(*this); });
}

} // namespace nimbrel
