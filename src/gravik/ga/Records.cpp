/*
 * Translates between population objects and flat records, in both directions. On the way out the
 * range of individuals is checked, a RecordSet is sized for it, and ids, parents, fitness and
 * cells are copied in position order. On the way in the definition is built first, because the new
 * population is made from it and the gene types decide how each cell is read. Population positions
 * count from 1 and record indexes from 0, so the conversions shift by one. Results built as new
 * objects reach the caller's out parameter only once they are complete.
 */
#include "gravik/ga/Records.h"

#include <algorithm>

#include "gravik/ga/GaSupport.h"
#include "gravik/ga/MetaChrom.h"
#include "gravik/ga/Population.h"

namespace nimbrel {

// Moving a vector hands over its buffer, so the `values` pointers inside the records still point
// into the cells, which now belong to this set. The source is then freed so that its counts drop
// to 0 together with its vectors.
RecordSet::RecordSet(RecordSet&& other) noexcept
    : MbrNdxGeneCount(other.MbrNdxGeneCount),
      MbrNdxIndividualCount(other.MbrNdxIndividualCount),
      MbrRecords(std::move(other.MbrRecords)),
      MbrCells(std::move(other.MbrCells)) {
    other.Free();
}

RecordSet& RecordSet::operator=(RecordSet&& other) noexcept {
    // Without this test a self-assignment would end in Free and lose the contents.
    if (this != &other) {
        MbrNdxGeneCount = other.MbrNdxGeneCount;
        MbrNdxIndividualCount = other.MbrNdxIndividualCount;
        MbrRecords = std::move(other.MbrRecords);
        MbrCells = std::move(other.MbrCells);
        other.Free();
    }
    return *this;
}

// Negative or oversized requests return before the set is touched, while a failed allocation
// leaves it empty. The number of individuals has a limit of its own because with 0 genes the cell
// product is 0 however many records are asked for.
int RecordSet::Allocate(int32_t genes, int32_t individuals) noexcept {
    if (genes < 0 || individuals < 0) return GA_BAD_ARGUMENT;
    const int64_t cells = static_cast<int64_t>(genes) * individuals;
    if (cells > GA_MAX_TOTAL_GENES || individuals > GA_MAX_TOTAL_GENES) return GA_NO_MEMORY;
    int rc = gaguard::Code([&] {
        MbrCells.assign(static_cast<size_t>(cells), GeneCell{});
        MbrRecords.assign(static_cast<size_t>(individuals), IndividualRecord{});
        return GA_SUCCESS;
    });
    if (rc != GA_SUCCESS) {
        Free();
        return rc;
    }
    // The assign above may have moved the cell block, so the pointers are set after it. With 3
    // genes and 2 individuals there are 6 cells, and the records point at cells 0 and 3.
    for (int32_t k = 0; k < individuals; ++k)
        MbrRecords[static_cast<size_t>(k)].values = MbrCells.data() + static_cast<int64_t>(k) * genes;
    MbrNdxGeneCount = genes;
    MbrNdxIndividualCount = individuals;
    return GA_SUCCESS;
}

int RecordSet::CopyFrom(const RecordSet& other) noexcept {
    // Allocate would zero the very cells that are to be copied.
    if (&other == this) return GA_SUCCESS;
    if (int rc = Allocate(other.MbrNdxGeneCount, other.MbrNdxIndividualCount)) return rc;
    std::copy(other.MbrCells.begin(), other.MbrCells.end(), MbrCells.begin());
    // `values` is not copied, since theirs points into the other set's cells; Allocate has already
    // pointed mine into this set's block.
    for (int32_t k = 0; k < MbrNdxIndividualCount; ++k) {
        IndividualRecord& mine = MbrRecords[static_cast<size_t>(k)];
        const IndividualRecord& theirs = other.MbrRecords[static_cast<size_t>(k)];
        mine.id = theirs.id;
        mine.parent1 = theirs.parent1;
        mine.parent2 = theirs.parent2;
        mine.fitness = theirs.fitness;
    }
    return GA_SUCCESS;
}

// clear() keeps the vectors' capacity, which is what lets a later Allocate of no greater size do
// without new memory. Pointers into the old records and cells must not be used afterwards.
void RecordSet::Free() noexcept {
    MbrNdxGeneCount = 0;
    MbrNdxIndividualCount = 0;
    MbrRecords.clear();
    MbrCells.clear();
}

void FreeRecords(RecordSet& records) noexcept { records.Free(); }

namespace {

// Without a definition the first individual sets the length that the others are held to.
int32_t DefinitionLength(const Population& population) {
    if (population.Definition()) return population.Definition()->Count();
    return population.Count() > 0 ? population.At(1)->TheChromosome().Length() : 0;
}

// Individuals first..last (1-based, valid) of the population into out.
int RangeToRecords(const Population& population, int32_t first, int32_t last, RecordSet& out) {
    const int32_t genes = DefinitionLength(population);
    // Checking every length first leaves out untouched on a mismatch and keeps the copy below from
    // reading past a shorter chromosome.
    for (int32_t i = first; i <= last; ++i)
        if (population.At(i)->TheChromosome().Length() != genes) return GA_BAD_ARGUMENT;
    // An empty population arrives as the range 1..0, which gives 0 records and success.
    if (int rc = out.Allocate(genes, last - first + 1)) return rc;
    for (int32_t i = first; i <= last; ++i) {
        const Individual& individual = *population.At(i);
        IndividualRecord& record = out[i - first];
        record.id = individual.GetId();
        record.parent1 = individual.GetParent1();
        record.parent2 = individual.GetParent2();
        record.fitness = individual.GetFitness();
        const auto cells = individual.TheChromosome().Genes();
        for (int32_t g = 0; g < genes; ++g) record.values[g] = cells[static_cast<size_t>(g)].Value();
    }
    return GA_SUCCESS;
}

// The gene's type, taken from the definition, picks both the reading of the cell and the setter;
// the setter's code goes back to the caller, so a refused value stops the conversion.
int SetValue(Chromosome& chromosome, int32_t position, GeneCell cell) {
    Gene* gene = chromosome.At(position);
    switch (gene->Type()) {
    case GENE_INT: return gene->SetIntValue(cell.Int());
    case GENE_REAL: return gene->SetRealValue(cell.Real());
    case GENE_BOOL: return gene->SetBoolValue(cell.Bool());
    default: return GA_SUCCESS;  // an undefined gene has no value
    }
}

} // namespace

int PopulationToRecords(const Population* population, RecordSet& out) noexcept {
    if (!population) return GA_POP_MISSING;
    return gaguard::Code([&] { return RangeToRecords(*population, 1, population->Count(), out); });
}

int RecordsToMetaChrom(int32_t count, const GeneRecord* geneRecords, std::unique_ptr<MetaChrom>& out) noexcept {
    if (count < 0 || (count > 0 && !geneRecords)) return GA_BAD_ARGUMENT;
    if (count > GA_MAX_TOTAL_GENES) return GA_NO_MEMORY;
    return gaguard::Code([&] {
        auto definition = std::make_unique<MetaChrom>(count);
        for (int32_t i = 1; i <= count; ++i) {
            const GeneRecord& r = geneRecords[i - 1];
            int rc = definition->SetType(i, r.type);
            if (rc == GA_SUCCESS) {
                switch (r.type) {
                case GENE_INT: rc = definition->SetIntRange(i, r.max.Int(), r.min.Int()); break;
                case GENE_REAL: rc = definition->SetRealRange(i, r.max.Real(), r.min.Real()); break;
                // The probability travels in the maximum; the minimum of a boolean record is
                // ignored.
                case GENE_BOOL: rc = definition->SetBoolProbability(i, r.max.Real()); break;
                default: break;
                }
            }
            if (rc != GA_SUCCESS) return rc;
        }
        // Reached only when each position was accepted; after an earlier return out still holds
        // what it held before.
        out = std::move(definition);
        return GA_SUCCESS;
    });
}

int RecordsToPopulation(int32_t geneCount, int32_t individualCount, const IndividualRecord* records,
                        int32_t definitionCount, const GeneRecord* geneRecords,
                        std::unique_ptr<Population>& out) noexcept {
    if (individualCount < 0 || (individualCount > 0 && !records)) return GA_BAD_ARGUMENT;
    if (geneCount != definitionCount) return GA_BAD_ARGUMENT;
    std::unique_ptr<MetaChrom> definition;
    if (int rc = RecordsToMetaChrom(definitionCount, geneRecords, definition)) return rc;
    return gaguard::Code([&] {
        // Every individual exists with its typed genes from here on, so the loop only overwrites
        // identities, fitness and values.
        auto population = std::make_unique<Population>(0, individualCount, geneCount, definition.get());
        for (int32_t k = 0; k < individualCount; ++k) {
            const IndividualRecord& record = records[k];
            Individual& individual = *population->At(k + 1);
            individual.SetId(record.id);
            individual.SetParents(record.parent1, record.parent2);
            if (int rc = individual.SetFitness(record.fitness)) return rc;
            for (int32_t g = 0; g < geneCount; ++g)
                if (int rc = SetValue(individual.TheChromosome(), g + 1, record.values[g])) return rc;
        }
        out = std::move(population);
        return GA_SUCCESS;
    });
}

int DefinitionToRecords(const MetaChrom* definition, std::vector<GeneRecord>& out) noexcept {
    // A missing definition is not an error here: it is reported as an empty list.
    if (!definition) {
        out.clear();
        return GA_SUCCESS;
    }
    return gaguard::Code([&] {
        std::vector<GeneRecord> records(static_cast<size_t>(definition->Count()));
        for (int32_t i = 1; i <= definition->Count(); ++i) {
            const MetaGene* meta = definition->At(i);
            records[static_cast<size_t>(i - 1)] = GeneRecord{meta->Type(), meta->Max(), meta->Min()};
        }
        out = std::move(records);
        return GA_SUCCESS;
    });
}

int PopulationStatistics(Population* population, StatisticsRecord& out) noexcept {
    if (!population) return GA_POP_MISSING;
    int32_t best = 0;
    int32_t worst = 0;
    out.generation = population->Generation();
    out.best = population->GetBest(best);
    out.worst = population->GetWorst(worst);
    out.average = population->GetAverage();
    // Positions start at 1, so position 3 becomes index 2. An empty population reports position 0,
    // which stays 0 instead of becoming -1.
    out.bestIndex = best > 0 ? best - 1 : 0;
    out.worstIndex = worst > 0 ? worst - 1 : 0;
    // The record is filled in either case; for an empty population it holds zeros beside the error
    // code.
    return population->Count() > 0 ? GA_SUCCESS : GA_BAD_ARGUMENT;
}

int BestIndividuals(Population* population, int32_t n, RecordSet& out) noexcept {
    if (!population) return GA_POP_MISSING;
    if (n < 1 || n > population->Count()) return GA_POP_BAD_POSITION;
    return gaguard::Code([&] {
        if (n == 1) {
            int32_t best = 0;
            population->GetBest(best);
            return RangeToRecords(*population, best, best, out);
        }
        if (int rc = population->Sort()) return rc;
        // The sort is ascending, so the best are at the end: with 50 individuals and n = 5 this
        // copies positions 46 to 50.
        return RangeToRecords(*population, population->Count() - n + 1, population->Count(), out);
    });
}

} // namespace nimbrel
