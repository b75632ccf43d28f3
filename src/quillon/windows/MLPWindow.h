#pragma once
// The MLP window: creates (one hidden layer, or two to five) or loads one
// multi-layer perceptron in the engine, trains it by back-propagation epoch by
// epoch or by the genetic algorithm, recalls it into an output file, saves it.
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <array>

#include "quillon/windows/EpochLoop.h"
#include "quillon/windows/ErrorPlot.h"
#include "quillon/windows/GAPage.h"
#include "quillon/windows/RecallPage.h"
#include "quillon/windows/TrainingFile.h"
#include "quillon/windows/WindowBase.h"
#include "quillon/windows/WindowKit.h"

namespace quillon {

class Tfwrdfrm : public WindowBase {
public:
    static constexpr const char* kNetwork = "TheMLP";
    static constexpr const char* kTrainingData = "TrainingData";
    static constexpr const char* kRecallData = "RecallData";
    static constexpr const char* kBPTrainer = "TheBPTrainer";
    static constexpr const char* kGATrainer = "TheGATrainer";
    static constexpr const char* kOutput = "OutputDataSet";

    explicit Tfwrdfrm(Context& context, QWidget* parent = nullptr);

    void LockCreateControls();
    void UnlockCreateControls();
    void LockBPTrainControls();
    void UnlockBPTrainControls();
    void LockGATrainControls();
    void UnlockGATrainControls();
    void LockRecallControls();
    void UnlockRecallControls();
    void ClearCreateControls();
    void ClearBPTrainControls();
    void ClearGATrainControls();
    void ClearRecallControls();
    void LocalCloseNetwork();

    const QString& NetworkFileName() const { return networkFileName_; }
    bool TrainingActive() const { return trainingActive_; }

    // Create page.
    QTabWidget* BPnotebook;
    QLineEdit* BPinputs;
    QLineEdit* BPoutputs;
    QRadioButton* RdoOneLayer;
    QRadioButton* RdoMultiLayer;
    QLabel* LblLayer1Node;
    QLineEdit* layer1node;
    QCheckBox* BPbiasLbl;
    QLabel* LblLayerNnum;
    QLineEdit* layerNnum;
    std::array<QLabel*, 5> LblLayerNnode;
    std::array<QLineEdit*, 5> layerNnode; // layerNnode1 .. layerNnode5
    QPushButton* BtnCreate;
    QPushButton* BtnViewNetwork;
    // Train page.
    ErrorPlot* ImgError;
    QProgressBar* PrgEpoch;
    QLabel* BPtrainFile2;
    QLabel* LblRMSError;
    QLabel* LblEpochsCompleted;
    QLineEdit* EdtTerminating;
    QLineEdit* EdtEpochs;
    QLineEdit* EdtLearningRate;
    QLineEdit* EdtMomentum;
    QCheckBox* ChkLWF;
    QLabel* LblDecayRate;
    QLineEdit* EdtDecay;
    QRadioButton* RdoBatch;
    QRadioButton* RdoPattern;
    QPushButton* BtnViewTrainingFile;
    QPushButton* BtnTrain;
    // Genetic Algorithms page.
    QLabel* LblTrainingRMS;
    QLineEdit* EdtMLPgenerations;
    QLineEdit* EdtMLPterminatingGA;
    QLineEdit* EdtMLPpopGA;
    QLineEdit* EdtMLPmutationGA;
    QLineEdit* EdtMLPminGA;
    QLineEdit* EdtMLPmaxGA;
    QCheckBox* ChkFitnessNormalisation;
    QCheckBox* ChkElitism;
    QRadioButton* Rdo1Point;
    QRadioButton* RdoUniform;
    QRadioButton* RdoNPoint;
    QLineEdit* EdtMLPnpointGA;
    QRadioButton* RdoRoulette;
    QRadioButton* RdoTournament;
    QPushButton* BtnGATrain;
    QPushButton* BtnViewTraining;
    // Recall page.
    QLineEdit* EdtRecallFilename;
    QLineEdit* EdtOutputFilename;
    QPushButton* BtnViewRecall;
    QPushButton* BtnViewOutput;
    QPushButton* BtnOpenRecall;
    QPushButton* BtnOpenOutput;
    QPushButton* BtnRecall;
    // Menus.
    QAction* MnuCreateNetwork;
    QAction* MnuLoadNetwork;
    QAction* MnuViewNetwork;
    QAction* MnuSave;
    QAction* MnuSaveAs;
    QAction* MnuCloseAll;
    QAction* MnuExit;
    QAction* MnuLoadTraining;
    QAction* MnuViewTraining;
    QAction* MnuBackPropagation;
    QAction* MnuGeneticAlgorithm;
    QAction* MnuLoadRecall;
    QAction* MnuSaveOutput;
    QAction* MnuRecall;
    QAction* MnuViewRecall;
    QAction* MnuViewOutput;
    QAction* MnuContents;
    QAction* MnuAbout;

    static const QString kNetworkFilter;
    static const QString kTrainingFilter;
    static const QString kRecallFilter;
    static const QString kOutputFilter;

protected:
    // Closed, the window lets its training data go too: Exit keeps it.
    void closeEvent(QCloseEvent* event) override;
    void EndWindow() override { CloseNetworkAndReset(); }
    void TakeBackControls() override;

private:
    void BuildCreatePage();
    void BuildTrainPage();
    void BuildGAPage();
    void BuildRecallPage();
    void BuildMenus();
    // The menu items that wait for a network, as the window opens.
    void DisableNetworkMenus();
    void ConnectChecks();
    void ShowOneLayer();
    void ShowLayers();
    void ShowNodeEdits(int count);

    void Create();
    void LoadNetwork();
    // A load or Create failed after the old network was closed: no network is
    // left to save, train or recall, and no file is current.
    void ForgetNetwork();
    // Another network holds none of the training results shown.
    void ClearResults();
    void Save();
    void SaveAs();
    // What Close All, Exit and the close box share: the network's aliases
    // gone, every page cleared and locked.
    void CloseNetworkAndReset();
    void CloseAll();
    void LoadTrainingData();
    // A new network: the buttons and menu items of training agree, and are
    // enabled only for a loaded training file that fits it.
    void SyncTrainingActions();
    void TrainBackPropagation();
    void TrainGenetic();
    void Recall();
    void LoadRecallData();
    void ChooseOutputFile();
    void ViewNetwork();
    void ViewTraining();
    void ViewRecall();
    void ViewOutput();

    QString networkFileName_;
    GAPage* gaPage_ = nullptr;
    TrainingFile trainingFile_;
    RecallPage* recallPage_ = nullptr;
    bool trainingActive_ = false;
    // Close All or Exit locked the training controls while a training ran:
    // Train stays offered for Esc until that training ends.
    bool trainLockPending_ = false;
    bool remakeBPTrainer_ = false;
    bool trainedSinceGA_ = false;
    GATrainerMemory gaMemory_;

    DialogMemory networkDialog_;
    DialogMemory trainingDialog_;
    DialogMemory recallDialog_;
    DialogMemory outputDialog_;
};

} // namespace quillon
