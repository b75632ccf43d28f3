#pragma once
// The Nerix window: creates or loads one Nerix fuzzy neural network in the
// engine, trains it by back-propagation epoch by epoch or by the genetic
// algorithm, recalls it into an output file, saves it, and moves knowledge
// between it and fuzzy rules. Every request goes through the engine client.
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "quillon/windows/EpochLoop.h"
#include "quillon/windows/ErrorPlot.h"
#include "quillon/windows/GAPage.h"
#include "quillon/windows/RecallPage.h"
#include "quillon/windows/TrainingFile.h"
#include "quillon/windows/WindowBase.h"
#include "quillon/windows/WindowKit.h"

namespace quillon {

class MFCountEditor;

class Tnerixfrm : public WindowBase {
public:
    // The aliases this window owns in the engine.
    static constexpr const char* kNetwork = "TheNerix";
    static constexpr const char* kTrainingData = "NerixTrainingData";
    static constexpr const char* kRecallData = "NerixRecallData";
    static constexpr const char* kBPTrainer = "TheNerixBPTrainer";
    static constexpr const char* kGATrainer = "TheNerixGATrainer";
    static constexpr const char* kLWFTrainer = "TheLWFTrainer";
    static constexpr const char* kLabels = "NerixLabelData";
    static constexpr const char* kRules = "NerixRulesData";
    static constexpr const char* kOutput = "OutputDataSet";
    // Rule insertion builds its network here first; it exists only during an
    // insertion or its trial.
    static constexpr const char* kInserted = "TheNerixInserted";
    // A trial extraction tells whether loaded labels fit the network; its
    // rules exist only during the trial.
    static constexpr const char* kLabelTrial = "NerixLabelTrial";

    explicit Tnerixfrm(Context& context, QWidget* parent = nullptr);

    // Control groups (the launcher locks and unlocks them as it opens the window).
    void LockCreateControls();
    void UnlockCreateControls();
    void LockBPTrainControls();
    void UnlockBPTrainControls();
    void LockGATrainControls();
    void UnlockGATrainControls();
    void LockRecallControls();
    void UnlockRecallControls();
    void LockRulesControls();
    void ClearCreateControls();
    void ClearBPTrainControls();
    void ClearGATrainControls();
    void ClearRecallControls();
    void ClearRulesControls();

    // Window state, read by tests.
    const QString& NetworkFileName() const { return networkFileName_; }
    bool TrainingActive() const { return trainingActive_; }
    const std::vector<int>& ConditionCounts() const { return conditionCounts_; }
    const std::vector<int>& ActionCounts() const { return actionCounts_; }
    bool InputMFsEdited() const { return inputMFsEdited_; }
    bool OutputMFsEdited() const { return outputMFsEdited_; }

    // Create page.
    QTabWidget* NerixNotebook;
    QLineEdit* EdtInputs;
    QLineEdit* EdtOutputs;
    QLineEdit* EdtMembers;
    QLineEdit* EdtActions;
    QLineEdit* EdtRules;
    QPushButton* BtnEditInputMFs;
    QPushButton* BtnEditOutputMFs;
    QPushButton* BtnViewNetwork;
    QPushButton* BtnCreate;
    // Train page.
    QProgressBar* PrgRMSErrorNerix;
    ErrorPlot* ImgRMSErrorNerix;
    QLabel* LblTrainName;
    QLabel* LblRMSErrorNerix;
    QLabel* LblNumberEpochsNerix;
    QLineEdit* EdtLearningRateNerix;
    QLineEdit* EdtMomentumNerix;
    QLineEdit* EdtEpochsNerix;
    QLineEdit* EdtTerminatingNerix;
    QRadioButton* RdoPattern;
    QRadioButton* RdoBatch;
    QCheckBox* ChkLWF;
    QLineEdit* EdtDecay;
    QLabel* LblDecay;
    QPushButton* BtnViewTrainingFile;
    QPushButton* BtnTrain;
    // Genetic Algorithms page.
    QLabel* LblTrainingError;
    QRadioButton* RdoTournament;
    QRadioButton* RdoRoulette;
    QLineEdit* EdtNerixGenerations;
    QLineEdit* EdtNerixRMSError;
    QLineEdit* EdtNerixPopSize;
    QLineEdit* EdtNerixMutation;
    QLineEdit* EdtNerixMinWeight;
    QLineEdit* EdtNerixMaxWeight;
    QCheckBox* ChkFitnessNormalisation;
    QCheckBox* ChkElitism;
    QRadioButton* Rdo1Point;
    QRadioButton* RdoUniform;
    QRadioButton* RdoNPoint;
    QLineEdit* EdtNerixGAPointN;
    QPushButton* BtnGATrain;
    QPushButton* BtnViewTraining;
    // Recall page.
    QLineEdit* EdtRecallNerix;
    QLineEdit* EdtOutputNerix;
    QPushButton* BtnOpenRecall;
    QPushButton* BtnViewRecall;
    QPushButton* BtnOpenOutput;
    QPushButton* BtnViewOutput;
    QPushButton* BtnRecall;
    // Extract/Insert Rules page.
    QLineEdit* EdtThresIn;
    QLineEdit* EdtThresOut;
    QPushButton* BtnExtractRules;
    QLineEdit* EdtLabelFile;
    QPushButton* BtnOpenLabel;
    QPushButton* BtnViewLabel;
    QPushButton* BtnLabelNerix;
    QPushButton* ViewOutRulesBtn;
    QPushButton* BtnSaveRules;
    QPushButton* BtnLoadRules;
    QPushButton* BtnInsertRules;
    QPushButton* ViewInRulesBtn;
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
    QAction* MnuRecall;
    QAction* MnuViewRecall;
    QAction* MnuViewOutput;
    QAction* MnuLoadLabel;
    QAction* MnuSaveAsLabel;
    QAction* MnuSaveAsRule;
    QAction* MnuViewLabel;
    QAction* MnuViewRule;
    QAction* MnuContents;
    QAction* MnuAbout;

    // Dialog filters.
    static const QString kNetworkFilter;
    static const QString kTrainingFilter;
    static const QString kRecallFilter;
    static const QString kOutputFilter;
    static const QString kLabelFilter;
    static const QString kRuleSaveFilter;
    static const QString kRuleOpenFilter;

protected:
    void EndWindow() override;
    void TakeBackControls() override;

private:
    void BuildCreatePage();
    void BuildTrainPage();
    void BuildGAPage();
    void BuildRecallPage();
    void BuildRulesPage();
    void BuildMenus();
    // The menu items that wait for a network, as the window opens.
    void DisableNetworkMenus();
    void ConnectChecks();
    void ClearPlot() { ImgRMSErrorNerix->Clear(); }

    // Network.
    void Create();
    void LoadNetwork();
    // A load, Create or rule insertion failed after the old network was
    // destroyed: no network is left to save, train or recall, no file is
    // current, and Create is offered again.
    void ForgetNetwork();
    // The Create edits show the network's shape.
    void ShowStructure(const NerixStructure& structure);
    // Another network holds none of the training results shown.
    void ClearResults();
    // The network changed shape: a training or recall file that no longer
    // fits it is dropped, with what would use it.
    void DropDataThatNoLongerFits(const NerixStructure& structure);
    void Save();
    void SaveAs();
    void CloseAll();
    void ResetState();
    // Close All and Exit: the menus, flags and status line as the window opens.
    void ResetMenusAndFlags();
    void DestroyAliases();
    void EditInputMFs();
    void EditOutputMFs();
    // What the input and output editors share: the count checked, the editor
    // (built by makeEditor) shown modal, its counts read back.
    void EditCounts(QLineEdit* countEdit, QLineEdit* eachEdit, QPushButton* button, const QString& missing,
                    const QString& tooMany, const std::function<std::unique_ptr<MFCountEditor>(int)>& makeEditor,
                    bool& closedValid, std::vector<int>& counts);
    // Training (back-propagation and GA).
    void LoadTrainingData();
    void TrainBackPropagation();
    void TrainGenetic();
    // Recall.
    void Recall();
    void LoadRecallData();
    void ChooseOutputFile();
    // Labels and rules.
    static std::array<int, 4> LabelCounts(const NerixStructure& network);
    // After labels were loaded: whether they fit the network held.
    void TryLabelsOnNetwork();
    void Label();
    void LoadLabelFile();
    void SaveLabelFile();
    void ExtractRules();
    void SaveRules();
    void LoadRules();
    // The status of a rule set just made or loaded (done), which also says
    // when no network can be built from it.
    void StatusOfRulesHeld(const QString& done);
    void InsertRules();
    // Viewers.
    void ViewNetwork();
    void ViewTraining();
    void ViewRecall();
    void ViewOutput();
    void ViewSavedLabel();
    void ViewOpenedLabel();
    void ViewSavedRules();
    void ViewLoadedRules();
    // Edit checks.
    void CheckCountEdit(QLineEdit* edit, int minimum, const QString& message, const QString& reset, bool twoCharsOnly);
    void UpdateEditorButtons();
    void DropEditedCounts(QLineEdit* countEdit, bool& edited, bool& closedValid, const std::vector<int>& counts);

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
    std::vector<int> conditionCounts_;
    std::vector<int> actionCounts_;
    bool inputMFsEdited_ = false;
    bool outputMFsEdited_ = false;
    bool inputsValid_ = false;  // set by the input editor's Close
    bool outputsValid_ = false; // set by the output editor's Close
    bool createdOnce_ = false;  // from the first Create on, the inputs check is the plain one
    bool rulesSaved_ = false;
    bool rulesLoaded_ = false;
    bool rulesInsertable_ = false; // a trial insertion of the rule set held worked
    // The variable and membership-function counts of the network the label
    // set was made for or found to fit (as the engine compares them); empty
    // when no label set is known to fit any.
    std::optional<std::array<int, 4>> labelsFit_;

    DialogMemory networkDialog_;
    DialogMemory trainingDialog_;
    DialogMemory recallDialog_;
    DialogMemory outputDialog_;
    DialogMemory labelOpenDialog_;
    DialogMemory labelSaveDialog_;
    DialogMemory ruleOpenDialog_;
    DialogMemory ruleSaveDialog_;
};

} // namespace quillon
