#pragma once
// A population: the numbered individuals (positions 1-based) of one generation
// that share one chromosome definition, with their fitness statistics and the
// genetic operators that make the next generation.
#include <cstdint>
#include <memory>
#include <vector>

#include "gravik/ga/Individual.h"
#include "gravik/ga/MetaChrom.h"

namespace nimbrel {

class Population {
public:
    // An empty population of generation 0 without a definition.
    Population() noexcept = default;
    // `count` individuals of `length` genes made from a copy of the definition,
    // numbered generation x count + 1 ... Throws like Chromosome's constructor.
    Population(int32_t generation, int32_t count, int32_t length, const MetaChrom* definition);
    static std::unique_ptr<Population> Create(int32_t generation, int32_t count, int32_t length,
                                              const MetaChrom* definition) noexcept;
    ~Population();
    Population(const Population&) = delete;
    Population& operator=(const Population&) = delete;

    int32_t Count() const noexcept { return static_cast<int32_t>(MbrIndividuals.size()); }
    int32_t Generation() const noexcept { return MbrNdxGeneration; }
    const MetaChrom* Definition() const noexcept { return MbrPtrMchChromDefinition.get(); }
    // Individual i (1-based), or null.
    Individual* At(int32_t i) noexcept;
    const Individual* At(int32_t i) const noexcept;

    // List operations. The wheel refers only to members: it is dropped whenever an
    // individual leaves and rebuilt at the next selection.
    int Append(std::unique_ptr<Individual> individual) noexcept;
    int Insert(std::unique_ptr<Individual> individual, int32_t i) noexcept;
    int Replace(std::unique_ptr<Individual> individual, int32_t i) noexcept;
    int Remove(int32_t i) noexcept;
    std::unique_ptr<Individual> Detach(int32_t i) noexcept;
    std::unique_ptr<Individual> CloneIndividual(int32_t i) const noexcept;
    int AppendClones(const Population* other) noexcept;
    int AppendMove(Population* other) noexcept;
    // Individuals first..last as a new population (generation 0, same definition):
    // null when first or last exceeds the count or first < 1, empty when first > last.
    std::unique_ptr<Population> ClonesRange(int32_t first, int32_t last) const noexcept;
    std::unique_ptr<Population> CutRange(int32_t first, int32_t last) noexcept;
    // Other's individuals replace positions 1, 2, ... (this one sorted first when
    // larger); other is left empty. -51 when other is the larger.
    int ReplaceFront(Population* other) noexcept;

    int SetFitness(int32_t i, float f) noexcept;
    int GetFitness(int32_t i, float& f) const noexcept;
    int SetId(int32_t i, int32_t id) noexcept;
    int GetId(int32_t i, int32_t& id) const noexcept;
    int SetParents(int32_t i, int32_t first, int32_t second) noexcept;
    int GetParents(int32_t i, int32_t& first, int32_t& second) const noexcept;
    int RandomiseIndividual(int32_t i) noexcept;
    int MutateIndividual(int32_t i, float rate) noexcept;
    std::unique_ptr<Individual> MateIndividuals(int32_t i, int32_t j, int32_t points) const noexcept;
    std::unique_ptr<Gene> CloneGene(int32_t i, int32_t g) const noexcept;
    int ReplaceGene(int32_t i, int32_t g, std::unique_ptr<Gene> gene) noexcept;

    int SetIntRange(int32_t i, int32_t g, int32_t max, int32_t min) noexcept;
    int SetRealRange(int32_t i, int32_t g, float max, float min) noexcept;
    int SetBoolProbability(int32_t i, int32_t g, float p) noexcept;
    int GetIntRange(int32_t i, int32_t g, int32_t& max, int32_t& min) const noexcept;
    int GetRealRange(int32_t i, int32_t g, float& max, float& min) const noexcept;
    int GetBoolProbability(int32_t i, int32_t g, float& p) const noexcept;
    int GetIntValue(int32_t i, int32_t g, int32_t& v) const noexcept;
    int GetRealValue(int32_t i, int32_t g, float& v) const noexcept;
    int GetBoolValue(int32_t i, int32_t g, uint8_t& v) const noexcept;
    int SetIntValue(int32_t i, int32_t g, int32_t v) noexcept;
    int SetRealValue(int32_t i, int32_t g, float v) noexcept;
    int SetBoolValue(int32_t i, int32_t g, uint8_t v) noexcept;

    int Randomise() noexcept;
    // Nothing for a rate <= 0 (or NaN): not even a draw.
    int Mutate(float rate) noexcept;

    // Statistics. Setting a fitness keeps them valid (the owner recomputes);
    // any change of members or order makes them invalid. An empty population
    // has all zero and positions 0 (ComputeStatistics then gives -54).
    int ComputeStatistics() noexcept;
    bool StatisticsValid() const noexcept { return MbrBytStatsValid != 0; }
    float GetBest(int32_t& position) noexcept;
    float GetWorst(int32_t& position) noexcept;
    float GetBest() noexcept;
    float GetAverage() noexcept;
    float GetTotal() noexcept;
    // Method 31 (linear) maps the fitness onto [0, 1] (all 0.5 when equal);
    // it works on freshly computed statistics.
    int NormaliseFitness(int32_t method) noexcept;

    // Selection. The wheel holds 10 x count references shared by fitness; a
    // population with no positive fitness gives everyone an equal share.
    int BuildWheel() noexcept;
    int32_t WheelSize() const noexcept { return static_cast<int32_t>(MbrWheel.size()); }
    const Individual* WheelAt(int32_t k) const noexcept;  // 0-based, for inspection
    Individual* TournamentSelect() noexcept;                // null for an empty population
    std::unique_ptr<Population> SelectClones(int32_t n, int32_t method) noexcept;
    // n children of the next generation; empty for an unknown method, null when
    // there is nobody to select from or memory runs out.
    std::unique_ptr<Population> Breed(int32_t n, int32_t points, int32_t method) noexcept;

    // Ascending fitness; among equals the later-placed individual comes first.
    int Sort() noexcept;
    // Moves old's best (n = 1) or its n best (ascending) to the end of this one.
    int AddElites(int32_t n, Population* old) noexcept;

    // Generation 1, copies of every individual; no wheel, statistics invalid.
    std::unique_ptr<Population> Clone() const noexcept;

private:
    // A population of the given generation with a copy of this one's definition.
    std::unique_ptr<Population> Sibling(int32_t generation) const;
    void MembersLeft() noexcept;   // drops the wheel and the statistics
    void MembersGrew() noexcept;   // drops the statistics
    Individual* Select(int32_t method) noexcept;
    bool RoomFor(int64_t more) const noexcept;

    int32_t MbrNdxGeneration = 0;
    std::vector<Individual*> MbrWheel;  // non-owning references to members
    float MbrFltBest = 0.0f;
    float MbrFltWorst = 0.0f;
    float MbrFltAverage = 0.0f;
    float MbrFltTotal = 0.0f;
    int32_t MbrNdxBest = 0;
    int32_t MbrNdxWorst = 0;
    uint8_t MbrBytStatsValid = 0;
    std::vector<std::unique_ptr<Individual>> MbrIndividuals;
    std::unique_ptr<MetaChrom> MbrPtrMchChromDefinition;
};

} // namespace nimbrel
