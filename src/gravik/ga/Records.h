#pragma once
// Plain records that carry definitions, individuals and statistics between the
// library and its users, and the converters between them and the library's objects.
// Whoever receives a record set owns it.
#include <cstdint>
#include <memory>
#include <vector>

#include "gravik/ga/Gene.h"

namespace nimbrel {

class MetaChrom;
class Population;

// One position of a definition: type, maximum (or probability) and minimum.
struct GeneRecord {
    int32_t type = GENE_UNDEFINED;
    GeneCell max;
    GeneCell min;
};

// One individual: identities, fitness and one cell per gene, in gene order.
// `values` points into the owning record set.
struct IndividualRecord {
    int32_t id = 0;
    int32_t parent1 = 0;
    int32_t parent2 = 0;
    float fitness = 0.0f;
    GeneCell* values = nullptr;
};

// Population statistics; positions are 0-based indexes into the record array.
struct StatisticsRecord {
    int32_t generation = 0;
    float best = 0.0f;
    float worst = 0.0f;
    float average = 0.0f;
    int32_t bestIndex = 0;
    int32_t worstIndex = 0;
};

// Individual records with their gene values in one contiguous block, so that a
// generation costs two allocations at most (none when the set is reused).
class RecordSet {
public:
    RecordSet() noexcept = default;
    RecordSet(RecordSet&& other) noexcept;
    RecordSet& operator=(RecordSet&& other) noexcept;
    RecordSet(const RecordSet&) = delete;
    RecordSet& operator=(const RecordSet&) = delete;

    // Room for `individuals` records of `genes` cells each, all zero; reuses the
    // capacity already held. GA_NO_MEMORY for sizes beyond the library's limit.
    int Allocate(int32_t genes, int32_t individuals) noexcept;
    int CopyFrom(const RecordSet& other) noexcept;
    void Free() noexcept;

    int32_t GeneCount() const noexcept { return MbrNdxGeneCount; }
    int32_t IndividualCount() const noexcept { return MbrNdxIndividualCount; }
    IndividualRecord* Records() noexcept { return MbrRecords.data(); }
    const IndividualRecord* Records() const noexcept { return MbrRecords.data(); }
    IndividualRecord& operator[](int32_t k) noexcept { return MbrRecords[static_cast<size_t>(k)]; }
    const IndividualRecord& operator[](int32_t k) const noexcept { return MbrRecords[static_cast<size_t>(k)]; }

private:
    int32_t MbrNdxGeneCount = 0;
    int32_t MbrNdxIndividualCount = 0;
    std::vector<IndividualRecord> MbrRecords;
    std::vector<GeneCell> MbrCells;
};

// Frees a record set's records and values.
void FreeRecords(RecordSet& records) noexcept;

// Every individual in position order: ids, parents, fitness and gene values.
// -52 without a population, -54 when an individual's length differs from the definition's.
int PopulationToRecords(const Population* population, RecordSet& out) noexcept;
// A generation-0 population whose definition is made from the gene records and
// whose individuals take everything from the individual records. The gene count
// must equal the definition count; values outside their range give -16.
int RecordsToPopulation(int32_t geneCount, int32_t individualCount, const IndividualRecord* records,
                        int32_t definitionCount, const GeneRecord* geneRecords,
                        std::unique_ptr<Population>& out) noexcept;
int DefinitionToRecords(const MetaChrom* definition, std::vector<GeneRecord>& out) noexcept;
int RecordsToMetaChrom(int32_t count, const GeneRecord* geneRecords, std::unique_ptr<MetaChrom>& out) noexcept;
// Statistics of the population (computed when not valid).
int PopulationStatistics(Population* population, StatisticsRecord& out) noexcept;
// Copies of the n best: for n = 1 the statistics' best; otherwise the population
// is sorted (it is reordered) and its last n are copied, ascending. -51 unless 1 <= n <= count.
int BestIndividuals(Population* population, int32_t n, RecordSet& out) noexcept;

} // namespace nimbrel
