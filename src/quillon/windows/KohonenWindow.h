#pragma once
// The Kohonen window: creates or loads a self-organising map in the engine,
// trains it epoch by epoch on labelled data, shows the feature map on a grid
// (which label each unit stands for), recalls new data to map coordinates,
// labels the recalled rows by the map, and saves networks, maps and results.
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QGroupBox>

#include "quillon/client/NB3Lib.h"
#include "quillon/windows/WindowBase.h"
#include "quillon/windows/WindowKit.h"

namespace quillon {

class Tsomfrm : public WindowBase {
public:
    // The aliases this window owns, in the order Close All destroys them.
    static constexpr const char* kNetwork = "TheKohonen";
    static constexpr const char* kTrainer = "TheKohonenTrainer";
    static constexpr const char* kTrainData = "TheKohonenTrainData";
    static constexpr const char* kLabel = "TheKohonenLabel";
    static constexpr const char* kOutput = "TheKohonenOutput";
    static constexpr const char* kMap = "TheKohonenMap";
    static constexpr const char* kCoords = "TheKohonenCoords";
    static constexpr const char* kRecallData = "TheKohonenRecallData";
    // The most units the grid shows: one row query is sent per unit.
    static constexpr int kMaxGridUnits = 65536;
    // The grid's column width when no label needs more.
    static constexpr int kMinColumnWidth = 20;

    explicit Tsomfrm(Context& context, QWidget* parent = nullptr);

    void LockCreateControls();
    void UnlockCreateControls();
    void LockTrainControls();
    void UnlockTrainControls();
    void LockMapControls();
    void UnlockMapControls();
    // The label group holds no edit: its buttons and items are the offer's.
    void LockLabelControls() {}
    void UnlockLabelControls() {}
    void ClearCreateControls();
    void ClearTrainControls();
    void ClearMapControls();
    void ClearLabelControls();
    // The training data set goes, and with it its name and all that trains or
    // maps on it. Also when the launcher locks training: no file is named
    // beside a Train that cannot use it until a training file is loaded again.
    void DropTrainingFile();

    bool TrainingActive() const { return trainingActive_; }
    bool MapGenerated() const { return mapGenerated_; }
    const QString& NetworkFileName() const { return networkFileName_; }
    const QString& MapFileName() const { return mapFileName_; }

    // The learning rate as sent: held as a 6-byte real (a 39-bit fraction), so
    // 0.1 goes out as 0.100000000000023. Empty when out of that real's range.
    static std::optional<double> AsSixByteReal(double value);

    QLabel* LblTrainingFile;
    QTabWidget* NBsom;
    // Create page.
    QLineEdit* EdtSominputs;
    QRadioButton* RdoDimension2;
    QRadioButton* RdoDimensionN;
    QGroupBox* GrpTwoDimensions;
    QLineEdit* EdtDim2x;
    QLineEdit* EdtDim2y;
    QGroupBox* GrpThreeDimensions;
    QLineEdit* EdtDimNx;
    QLineEdit* EdtDimNy;
    QLineEdit* EdtDimNz;
    QLineEdit* EdtDimN;
    QPushButton* BtnCreate;
    QPushButton* BtnViewCreate;
    // Training page.
    QProgressBar* PrgSOMcycles;
    QLabel* LblEpochscomplete;
    QLineEdit* EdtLearningRate;
    QLineEdit* EdtNeigbour1;
    QLineEdit* EdtNeigbour2;
    QLineEdit* EdtNeigbour3;
    QLineEdit* EdtEpochs;
    QPushButton* BtnViewTrain;
    QPushButton* BtnTrain;
    QPushButton* BtnViewNetwork;
    // Feature Map page.
    QLabel* LblOutputFile;
    QPushButton* BtnKohonenMap;
    QTableWidget* GrdSomMap;
    QPushButton* BtnKohonenPlot;
    // Label / Recall page.
    QLineEdit* EdtRecallFile;
    QLineEdit* EdtRecallOutFile;
    QLineEdit* EdtLabelFile;
    QPushButton* BtnOpenRecallFile;
    QPushButton* BtnViewRecallFile;
    QPushButton* BtnSOMRecall;
    QPushButton* BtnOpenOutput;
    QPushButton* BtnViewOutput;
    QPushButton* BtnSOMlabel;
    QPushButton* BtnOpenLabel;
    QPushButton* BtnViewLabel;
    // Menus.
    QAction* MnuCreateNetwork;
    QAction* MnuLoadNetwork;
    QAction* MnuViewNetwork;
    QAction* MnuSave;
    QAction* MnuSaveAs;
    QAction* MnuCloseAll;
    QAction* MnuExit;
    QAction* MnuLoadTrain;
    QAction* MnuTrain;
    QAction* MnuLoadMap;
    QAction* MnuMap;
    QAction* MnuPlot;
    QAction* MnuSaveMap;
    QAction* MnuSaveAsMap;
    QAction* MnuViewMap;
    QAction* MnuLoadRecall;
    QAction* MnuLoadOutput;
    QAction* MnuSaveOutput;
    QAction* MnuSaveAsOutput;
    QAction* MnuViewRecallFile;
    QAction* MnuViewOutputFile;
    QAction* MnuLabel;
    QAction* MnuSaveLabel;
    QAction* MnuSaveAsLabel;
    QAction* MnuViewLabel;
    QAction* MnuContents;
    QAction* MnuAbout;

    static const QString kOpenNetworkFilter;
    static const QString kSaveNetworkFilter;
    static const QString kTrainingFilter;
    static const QString kRecallFilter;
    static const QString kOpenMapFilter;
    static const QString kSaveMapFilter;
    static const QString kRecallOutputMenuFilter;
    static const QString kRecallOutputButtonFilter;
    static const QString kLabelFilter;

protected:
    // The one place that decides every button and item of the window: each
    // is offered exactly when its action can run on what the engine holds.
    void TakeBackControls() override;
    // Exit and the close box clear the window as Close All does.
    void EndWindow() override { CloseAll(); }

private:
    // What the engine holds of this window's objects, as far as the window
    // may use them: each set fits the network held, the recall output and the
    // label result are those of the recall data shown.
    struct Held {
        bool network = false;
        bool trainer = false;
        bool training = false;
        // A map of two dimensions, the only kind MAP can draw on the grid.
        bool flat = false;
        bool map = false;
        // The map held can label: it carries labels, and one coordinate
        // column per dimension of the network's map.
        bool labellingMap = false;
        bool recall = false;
        bool coords = false;
        bool labels = false;
    };
    Held WhatIsHeld();
    // Why the map held cannot label the network's recall output; empty when it can.
    QString MapCannotLabel();
    // The same, with the network already asked for.
    QString MapCannotLabel(const KohonenStructure& network);

    // The file each viewer shows; empty when its condition does not hold.
    QString NetworkViewFile() const;
    QString MapViewFile() const;
    QString TrainingViewFile() const { return Shown(LblTrainingFile->text(), trainingDialog_.Last()); }
    QString RecallViewFile() const { return Shown(EdtRecallFile->text(), recallDialog_.Last()); }
    QString OutputViewFile() const { return Shown(EdtRecallOutFile->text(), lastRecallOutput_); }
    QString LabelViewFile() const { return Shown(EdtLabelFile->text(), labelDialog_.Last()); }
    static QString Shown(const QString& shown, const QString& chosen) {
        return !chosen.isEmpty() && shown == chosen ? chosen : QString();
    }
    void ViewIfShown(const QString& file, const QString& status);

    void BuildCreatePage();
    void BuildTrainingPage();
    void BuildMapPage();
    void BuildLabelPage();
    void BuildMenus();
    void ConnectChecks();
    void ShowDimensions(bool three);
    void EmptyCells();

    void LocalSOMCreateNetwork();
    void LocalLoadSOM();
    void LocalSaveSOM();
    void LocalSaveSOMas();
    void LocalSOMLoadTrainData();
    // The training data set is gone: nothing may train or map on it or show its name.
    void ForgetTrainingFile();
    // The loaded training data set has the network's inputs and carries labels.
    bool TrainingFileFits();
    // A training file loaded for an earlier network stays only when it fits
    // the one now held, and then trains it; else it goes.
    void KeepFittingTrainingFile();
    // What an earlier network left (progress, feature map, recall and
    // labelling) belongs to no network now: its objects go and nothing shows it.
    void ForgetNetworkResults();
    void ShowNoResults();
    // The recall output was made from recall data that is gone or replaced:
    // neither it nor its name is offered, and Label waits for a fresh Recall.
    // The label result was made from that output, so it goes with it.
    void ForgetRecallOutput();
    void ShowNoLabelResult();
    void ShowNoRecallOutput();
    // An engine failure: its text in the status line and in a message box.
    void ReportEngineError();
    // Success in the status line and in a message box.
    void Report(const QString& text);
    void LocalSOMTrain();
    void LocalSOMmap();
    void LocalSOMLoadMapFile();
    void SaveMap(bool saveAs);
    void LocalSOMLoadRecallData();
    // The loaded recall data set has the network's inputs.
    bool RecallFileFits();
    void Recall();
    void LocalSOMLoadRecallOutput();
    // Both recall-output items: the name gets ".out" as from the button.
    void SaveRecallOutput();
    void LocalSOMLabel();
    void SaveLabelResult(bool showName);
    void CloseAll();
    void ViewNetwork();

    QString networkFileName_;
    QString mapFileName_;
    QString labelFileName_;
    QString recallOutputFileName_;
    QString lastRecallOutput_; // the file last chosen in either recall-output dialog
    bool networkExists_ = false;
    bool trainDataLoaded_ = false;
    bool mapGenerated_ = false;
    bool recallDone_ = false;
    bool trainingActive_ = false;

    DialogMemory networkDialog_;
    DialogMemory trainingDialog_;
    DialogMemory recallDialog_;
    DialogMemory mapOpenDialog_;
    DialogMemory mapSaveDialog_;
    DialogMemory labelDialog_;
    // The save dialog of the recall output, from the button and the menu items.
    DialogMemory recallOutputDialog_;
};

} // namespace quillon
