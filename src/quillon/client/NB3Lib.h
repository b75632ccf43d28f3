#pragma once
// The engine client: one operation per engine request a window makes. Each
// builds one command text of the engine's command language, hands it to the
// engine library and, for queries, reads the reply. Reals are written in general
// format with 15 significant digits and a point, whatever the locale.
//
// Results: below zero failure (an engine code, or WRONG_OBJECT_CLASS from here),
// SUCCESS (0), above zero success with a result text. After a failure the caller
// fetches the engine's text with FetchErrorText() at once: the next command may
// replace it. "Internal parsing error" (ClientError) and ConversionError are not
// caught here; they travel to the window's event guard.
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "quillon/client/ParseFunction.h"

namespace quillon {

// The engine library's three entry points (or a fake's, in tests). The texts
// returned stay valid only until the next command; null reads as empty.
struct EngineApi {
    std::function<int(const char*)> sendCommand;
    std::function<const char*()> getResultString;
    std::function<const char*()> getErrorString;
};

class ClientError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct MLPStructure {
    int layers = 0;
    int inputs = 0;
    std::vector<int> hidden;
    int outputs = 0;
    bool bias = false;
};

struct NerixStructure {
    int inputs = 0;
    std::vector<int> condition;
    int rules = 0;
    std::vector<int> action;
    int outputs = 0;
};

struct KohonenStructure {
    int inputs = 0;
    int dimensions = 0;
    std::vector<int> mapdim;
};

struct DataStructure {
    int inputs = 0;
    int outputs = 0;
    int rows = 0;     // capacity
    int datarows = 0; // rows held
    bool labels = false;
};

struct DataRow {
    std::vector<double> inputs;
    std::vector<double> outputs;
    std::vector<std::string> labels; // each after the first keeps the blank after its comma
    std::vector<double> labelweights;
    int labelCount = 0; // the labelweights count when present, else the labels count
};

class NB3Lib {
public:
    explicit NB3Lib(EngineApi api);

    // Basic operations.
    int SendCommand(const std::string& command);
    std::string FetchErrorText();
    std::string FetchResultText();

    // Objects.
    int CopyObject(const std::string& source, const std::string& destination);
    int DestroyAlias(const std::string& alias);
    bool AliasExists(const std::string& alias);
    // Destroys the alias when it exists (the windows' usual step before making one).
    void DestroyIfExists(const std::string& alias);

    // MLP. layerSizes runs input size, hidden sizes..., output size (at least two).
    int CreateMLPNetwork(const std::string& alias, int layerCount, const std::vector<int>& layerSizes, bool bias);
    int QueryMLPStructure(const std::string& alias, MLPStructure& out);
    int SaveMLPNetwork(const std::string& alias, const std::string& file);
    int LoadMLPNetwork(const std::string& alias, const std::string& file);
    int TrainMLPBP(const std::string& trainer, const std::string& data, int epochs, double learningRate,
                   double momentum, double terminating, bool batch);

    // Nerix, labels and rules.
    int CreateNerixNetwork(const std::string& alias, int inputs, const std::vector<int>& conditionCounts, int rules,
                           const std::vector<int>& actionCounts, int outputs);
    int QueryNerixStructure(const std::string& alias, NerixStructure& out);
    int SaveNerixNetwork(const std::string& alias, const std::string& file);
    int LoadNerixNetwork(const std::string& alias, const std::string& file);
    int CreateLWFTrainer(const std::string& trainer, const std::string& network);
    int LabelNerixNetwork(const std::string& network, const std::string& labels);
    int SaveNerixLabels(const std::string& alias, const std::string& file);
    int LoadNerixLabels(const std::string& alias, const std::string& file);
    int ExtractRules(const std::string& network, const std::string& labels, const std::string& rules,
                     double thresholdIn, double thresholdOut);
    int InsertRules(const std::string& rules, const std::string& network);
    int SaveFuzzyRules(const std::string& alias, const std::string& file);
    int LoadFuzzyRules(const std::string& alias, const std::string& file);

    // Kohonen.
    int CreateKohonenNetwork(const std::string& alias, int inputs, int dimensions, const std::vector<int>& mapSizes);
    int QueryKohonenStructure(const std::string& alias, KohonenStructure& out);
    int CreateKohonenTrainer(const std::string& trainer, const std::string& network);
    int TrainKohonen(const std::string& trainer, const std::string& data, int epochs, double learningRate,
                     const std::vector<int>& neighbourhood);
    int MapNetwork(const std::string& network, const std::string& input, const std::string& output);
    int LabelKohonenNetwork(const std::string& network, const std::string& map, const std::string& coord,
                            const std::string& output);
    int SaveKohonenNetwork(const std::string& alias, const std::string& file);
    int LoadKohonenNetwork(const std::string& alias, const std::string& file);

    // Training and recall.
    int CreateBPTrainer(const std::string& trainer, const std::string& network);
    int CreateGATrainer(const std::string& trainer, const std::string& network, int population, double minWeight,
                        double maxWeight);
    int TrainBP(const std::string& trainer, const std::string& data, int epochs, double learningRate, double momentum,
                double terminating, bool batch);
    int TrainBPDecay(const std::string& trainer, const std::string& data, int epochs, double learningRate,
                     double momentum, double terminating, bool batch, double decay);
    // selection 1: tournament, any other value: roulette.
    int TrainGA(const std::string& trainer, const std::string& data, int generations, double mutation, int selection,
                int crossover, bool elitism, bool normalisation, double terminating);
    int RecallNetwork(const std::string& network, const std::string& input, const std::string& output);
    int GetTrainedNetwork(const std::string& trainer, const std::string& destination);

    // Data sets.
    int QueryDataStructure(const std::string& alias, DataStructure& out);
    int ResetDataSet(const std::string& alias);
    int QueryNextRow(const std::string& alias, DataRow& out);
    int SaveDataSet(const std::string& alias, const std::string& file);
    int LoadDataSet(const std::string& alias, const std::string& file);
    int ShuffleDataSet(const std::string& source, const std::string& destination);
    int NormaliseInputs(const std::string& source, const std::string& destination, const std::vector<double>& minima,
                        const std::vector<double>& maxima);
    int NormaliseOutputs(const std::string& source, const std::string& destination, const std::vector<double>& minima,
                         const std::vector<double>& maxima);
    int NormaliseData(const std::string& source, const std::string& destination, const std::vector<double>& inputMinima,
                      const std::vector<double>& inputMaxima, const std::vector<double>& outputMinima,
                      const std::vector<double>& outputMaxima);
    int DenormaliseInputs(const std::string& source, const std::string& destination, const std::vector<double>& minima,
                          const std::vector<double>& maxima);
    int DenormaliseOutputs(const std::string& source, const std::string& destination,
                           const std::vector<double>& minima, const std::vector<double>& maxima);
    int DenormaliseData(const std::string& source, const std::string& destination,
                        const std::vector<double>& inputMinima, const std::vector<double>& inputMaxima,
                        const std::vector<double>& outputMinima, const std::vector<double>& outputMaxima);

    // Column statistics.
    int CreateDataStats(const std::string& alias, const std::string& source);
    int GetInputMaxima(const std::string& alias, std::vector<double>& values);
    int GetOutputMaxima(const std::string& alias, std::vector<double>& values);
    int GetInputMinima(const std::string& alias, std::vector<double>& values);
    int GetOutputMinima(const std::string& alias, std::vector<double>& values);
    int GetInputAverages(const std::string& alias, std::vector<double>& values);
    int GetOutputAverages(const std::string& alias, std::vector<double>& values);

    // Why no command can carry this file name, or empty when one can: the
    // engine reads a name up to its first ")", and a command (and the log line
    // that records it) ends at a line break. The windows refuse such a name as
    // it is chosen; FileArg refuses it too (ClientError), so none is sent.
    static std::string UnusableFileName(const std::string& file);

    // Pieces of command texts, exposed for the windows' own messages and for tests.
    static std::string FileArg(const std::string& file);    // "(" file ")"
    static std::string BoolArg(bool flag);                  // "on" / "off"
    static std::string IntListArg(const std::vector<int>& values);
    static std::string RealListArg(const std::vector<double>& values);

private:
    int Stats(const std::string& statistic, const std::string& alias, bool inputs, std::vector<double>& values);
    int CheckClass(const std::string& alias, const char* expected);
    int Normalise(const char* command, const std::string& source, const std::string& destination,
                  const std::vector<double>* inputMinima, const std::vector<double>* inputMaxima,
                  const std::vector<double>* outputMinima, const std::vector<double>* outputMaxima);

    EngineApi api_;
};

} // namespace quillon
