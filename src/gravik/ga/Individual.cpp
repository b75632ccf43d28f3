/*
 * Creates, copies and crosses individuals, each of which owns one chromosome. Mate is the core: it
 * starts from an empty child, notes both parents' ids, and fills the gene vector from the two
 * parents by one of three crossover schemes chosen by the number of points. The parents are only
 * read. Create, Mate and Clone turn exceptions into a null result, while the constructors let them
 * through.
 */
#include "gravik/ga/Individual.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "gravik/ga/GaSupport.h"
#include "nbcore/base/Random.h"

namespace nimbrel {

Individual::Individual(int32_t length, const MetaChrom* definition)
    : MbrPtrChmTheChromosome(std::make_unique<Chromosome>(length, definition)) {}

// The copy gets a chromosome object of its own. Because this constructor is declared, the class
// has no implicit move, so even std::move copies and the source keeps its chromosome.
Individual::Individual(const Individual& other)
    : MbrNdxId(other.MbrNdxId),
      MbrNdxParent1(other.MbrNdxParent1),
      MbrNdxParent2(other.MbrNdxParent2),
      MbrFltFitness(other.MbrFltFitness),
      MbrPtrChmTheChromosome(std::make_unique<Chromosome>(*other.MbrPtrChmTheChromosome)) {}

std::unique_ptr<Individual> Individual::Create(int32_t length, const MetaChrom* definition) noexcept {
    return gaguard::Ptr([&] { return std::make_unique<Individual>(length, definition); });
}

int Individual::SetFitness(float f) noexcept {
    // A NaN fails the first comparison; isfinite is there for positive infinity.
    if (!(f >= 0.0f) || !std::isfinite(f)) return GA_BAD_FITNESS;
    MbrFltFitness = f;
    return GA_SUCCESS;
}

std::unique_ptr<Individual> Individual::Mate(const Individual* mate, int32_t points) const noexcept {
    if (!mate) return nullptr;
    const int32_t L = TheChromosome().Length();
    if (mate->TheChromosome().Length() != L) return nullptr;
    // The return type is spelled out because the body returns both nullptr and a unique_ptr. The
    // child keeps id 0 and fitness 0 until the caller sets them.
    return gaguard::Ptr([&]() -> std::unique_ptr<Individual> {
        auto child = std::make_unique<Individual>();
        child->MbrNdxParent1 = MbrNdxId;
        child->MbrNdxParent2 = mate->MbrNdxId;

        const std::vector<Gene>* A = &TheChromosome().MbrGenes;
        const std::vector<Gene>* B = &mate->TheChromosome().MbrGenes;
        // Swapping the roles about half the time keeps either parent from being favoured as the
        // source of the first or last genes.
        if (Rand() % 1001 > 500) std::swap(A, B);

        std::vector<Gene>& out = child->MbrPtrChmTheChromosome->MbrGenes;
        out.reserve(static_cast<size_t>(L));
        // Appends genes first..last (1-based, inclusive) of `from`.
        auto take = [&out](const std::vector<Gene>& from, int32_t first, int32_t last) {
            if (first <= last) out.insert(out.end(), from.begin() + (first - 1), from.begin() + last);
        };

        if (points == 1) {
            // L >= 1 here unless the chromosome is empty, where nothing is copied.
            int32_t c = L > 0 ? 1 + static_cast<int32_t>(gaguard::RandBelow(L)) : 1;
            // With L = 5 and c = 3, genes 1..2 come from A and 3..5 from B. With c = 1 the first
            // range is empty and the child is all B.
            take(*A, 1, c - 1);
            take(*B, c, L);
        } else if (points >= 0 && points < L - 1) {
            // b holds the first gene of each segment plus the end mark L + 1. The branch condition
            // leaves L - points at 2 or more, so RandBelow gets a valid bound.
            std::vector<int32_t> b(static_cast<size_t>(points) + 2);
            b[0] = 1;
            b[static_cast<size_t>(points) + 1] = L + 1;
            for (int32_t k = 1; k <= points; ++k) b[static_cast<size_t>(k)] = 1 + static_cast<int32_t>(gaguard::RandBelow(L - points));
            std::sort(b.begin(), b.begin() + points + 1);
            // Adding k makes equal draws distinct, so no segment is empty. For L = 6 and two
            // points, draws 3 and 1 sort to 1, 1, 3 and become starts 1, 2, 5: gene 1 from B, 2..4
            // from A, 5..6 from B.
            for (int32_t k = 1; k <= points; ++k) b[static_cast<size_t>(k)] += k;
            for (int32_t k = 0; k <= points; ++k)
                take(k % 2 == 1 ? *A : *B, b[static_cast<size_t>(k)], b[static_cast<size_t>(k) + 1] - 1);
        } else {
            // Uniform crossover, one draw per gene; negative points and points of L - 1 or more
            // come here.
            for (int32_t g = 0; g < L; ++g)
                out.push_back(Rand() % 1001 <= 500 ? (*A)[static_cast<size_t>(g)] : (*B)[static_cast<size_t>(g)]);
        }
        int32_t NdxNewLength = child->TheChromosome().Length();
        int32_t NdxChromLength = L;
        if (NdxNewLength != NdxChromLength) return nullptr;
        return child;
    });
}

std::unique_ptr<Individual> Individual::Clone() const noexcept {
    return gaguard::Ptr([&] { return std::make_unique<Individual>(*this); });
}

} // namespace nimbrel
