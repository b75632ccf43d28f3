// The Kohonen window's actions: network, training, feature map, recall,
// labelling, their files, and closing.
#include <QFontMetrics>
#include <QHeaderView>
#include <QStyle>
#include <algorithm>

#include "quillon/adapters/FileNames.h"
#include "quillon/adapters/Hourglass.h"
#include "quillon/client/NumberText.h"
#include "quillon/windows/EpochLoop.h"
#include "quillon/windows/KohonenWindow.h"

namespace quillon {

namespace {

const QString kRecallOutputNotSaved = QStringLiteral("Kohonen Recall Output NOT Saved");

} // namespace

// ---- network

void Tsomfrm::LocalSOMCreateNetwork() {
    int inputs = 0;
    if (!ReadInteger(EdtSominputs->text(), inputs)) {
        Report(QStringLiteral("Error! - Number of inputs should be an Integer"));
        EdtSominputs->clear();
        inputs = 0;
    }
    const bool three = RdoDimensionN->isChecked();
    const int dimensions = three ? 3 : 2;
    struct Axis {
        QLineEdit* edit;
        const char* status;
    };
    const std::vector<Axis> axes =
        three ? std::vector<Axis>{{EdtDimNx, "Error! X dimension should be a postitive integer"},
                                  {EdtDimNy, "Error! Y dimension should be a positive integer"},
                                  {EdtDimNz, "Error! Z dimension should be a positive integer"}}
              : std::vector<Axis>{{EdtDim2x, "Error! X dimension should be a postitive integer"},
                                  {EdtDim2y, "Error! Y dimension should be a positive integer"}};
    std::vector<int> sizes;
    for (const Axis& axis : axes) {
        int size = 0;
        if (!ReadInteger(axis.edit->text(), size)) {
            Status(QString::fromLatin1(axis.status));
            axis.edit->clear();
            size = 0;
        }
        sizes.push_back(size);
    }
    DestroyIfExists(kNetwork);
    DestroyIfExists(kTrainer);
    ForgetNetworkFile(networkFileName_, QStringLiteral("Kohonen"));
    ForgetNetworkResults();
    bool valid = inputs >= 1;
    for (int size : sizes) valid = valid && size > 0;
    // Counts that cannot make a map are not sent: the engine would have to refuse them.
    bool created = false;
    if (valid) {
        if (Engine().CreateKohonenNetwork(kNetwork, inputs, dimensions, sizes) < 0) {
            ReportEngineError();
        } else if (Engine().CreateKohonenTrainer(kTrainer, kNetwork) < 0) {
            ReportEngineError();
        } else {
            created = true;
        }
    }
    if (!created) {
        // The old network and trainer went first: nothing is left to train, map or save.
        DestroyIfExists(kNetwork);
        DropTrainingFile();
        networkExists_ = false;
        LockTrainControls();
        LockMapControls();
        Report(QStringLiteral("Error! Kohonen Network Not Created"));
        return;
    }
    Report(QStringLiteral("Kohonen Network Created Successfully"));
    LockCreateControls();
    UnlockTrainControls();
    UnlockMapControls();
    networkExists_ = true;
    // One neighbourhood edit per map dimension, also after a map of other dimensions.
    EdtNeigbour3->setVisible(three && sizes[2] > 0);
    KeepFittingTrainingFile();
}

void Tsomfrm::LocalLoadSOM() {
    // A cancelled dialog leaves the network held as it was, and the status.
    const auto file =
        ChooseFileToOpen(networkDialog_, kOpenNetworkFilter, QStringLiteral("Kohonen Network NOT Loaded"));
    if (!file) return;
    networkExists_ = false;
    DestroyIfExists(kNetwork);
    DestroyIfExists(kTrainer);
    ForgetNetworkFile(networkFileName_, QStringLiteral("SOM"));
    ForgetNetworkResults();
    UnlockCreateControls();
    LockTrainControls();
    LockMapControls();
    setWindowTitle(QStringLiteral("SOM"));
    if (Engine().LoadKohonenNetwork(kNetwork, ToStd(*file)) < 0) {
        ReportEngineError();
        // No network: nothing is left to train.
        DropTrainingFile();
        return;
    }
    // The trainer doubles as the test of the network's kind; a network of
    // another kind is not kept, so nothing can save it from this window.
    if (Engine().CreateKohonenTrainer(kTrainer, kNetwork) < 0) {
        Report(QStringLiteral("Error! - Not a Kohonen Network Structure"));
        DropTrainingFile();
        DestroyIfExists(kNetwork);
        return;
    }
    networkFileName_ = *file;
    setWindowTitle(QStringLiteral("Kohonen ") + *file);
    KohonenStructure structure;
    if (Engine().QueryKohonenStructure(kNetwork, structure) == SUCCESS) {
        EdtSominputs->setText(QString::number(structure.inputs));
        if (structure.dimensions == 2) {
            RdoDimension2->setChecked(true);
            ShowDimensions(false);
            EdtDim2x->setText(QString::number(structure.mapdim[0]));
            EdtDim2y->setText(QString::number(structure.mapdim[1]));
        } else if (structure.dimensions == 3) {
            RdoDimensionN->setChecked(true);
            ShowDimensions(true);
            EdtDimNx->setText(QString::number(structure.mapdim[0]));
            EdtDimNy->setText(QString::number(structure.mapdim[1]));
            EdtDimNz->setText(QString::number(structure.mapdim[2]));
        }
        LockCreateControls();
        UnlockTrainControls();
        Status(QStringLiteral("Kohonen Network Loaded"));
        networkExists_ = true;
        EdtNeigbour3->setVisible(structure.dimensions == 3);
        KeepFittingTrainingFile();
    } else {
        ReportEngineError();
    }
}

void Tsomfrm::LocalSaveSOM() {
    const QString name = WithExtension(networkFileName_, QStringLiteral(".wgt"));
    if (Engine().SaveKohonenNetwork(kNetwork, ToStd(name)) < 0) {
        ReportEngineError();
    } else {
        networkFileName_ = name;
        setWindowTitle(QStringLiteral("Kohonen ") + networkFileName_);
        Status(QStringLiteral("Kohonen Network Saved"));
    }
}

void Tsomfrm::LocalSaveSOMas() {
    const auto file =
        ChooseFileToSave(networkDialog_, kSaveNetworkFilter, QStringLiteral("Kohonen Network NOT Saved"));
    if (!file) return;
    // The current file changes only when the save succeeded.
    const QString name = WithExtension(*file, QStringLiteral(".wgt"));
    if (Engine().SaveKohonenNetwork(kNetwork, ToStd(name)) < 0) {
        ReportEngineError();
        return;
    }
    networkFileName_ = name;
    setWindowTitle(QStringLiteral("Kohonen ") + networkFileName_);
    Status(QStringLiteral("Kohonen Network Saved"));
}

QString Tsomfrm::NetworkViewFile() const {
    const QString caption = windowTitle();
    if (!networkDialog_.Last().isEmpty() && caption == QStringLiteral("Kohonen ") + networkDialog_.Last())
        return networkDialog_.Last();
    if (!networkFileName_.isEmpty() && caption == QStringLiteral("Kohonen ") + networkFileName_)
        return networkFileName_;
    return QString();
}

void Tsomfrm::ViewNetwork() { ViewIfShown(NetworkViewFile(), QStringLiteral("Kohonen Network File Viewed")); }

void Tsomfrm::ViewIfShown(const QString& file, const QString& status) {
    if (!file.isEmpty()) View(file, status);
}

// ---- training

void Tsomfrm::LocalSOMLoadTrainData() {
    bool refused = false;
    const auto file = LoadDataFile(trainingDialog_, kTrainingFilter, kTrainData,
                                   QStringLiteral("Kohonen Training File NOT Loaded"), refused);
    // Cancelled: the set held, its name and the status stay as they were.
    if (!file && !refused) return;
    // A file was chosen: the set held before is gone, whatever comes of it.
    trainDataLoaded_ = false;
    if (refused) {
        Status(EngineError(Engine()));
        ForgetTrainingFile();
        return;
    }
    if (!TrainingFileFits()) {
        DropTrainingFile();
        Status(QStringLiteral("Error! - Not a Kohonen training file"));
        Message(QStringLiteral("Error! - Not a Kohonen training file"));
        return;
    }
    LblTrainingFile->setText(*file);
    Status(QStringLiteral("Kohonen Training File Loaded"));
    trainDataLoaded_ = true;
    if (networkExists_) UnlockMapControls();
}

bool Tsomfrm::TrainingFileFits() {
    KohonenStructure network;
    DataStructure data;
    return Engine().QueryKohonenStructure(kNetwork, network) == SUCCESS &&
           Engine().QueryDataStructure(kTrainData, data) == SUCCESS && data.inputs == network.inputs && data.labels;
}

void Tsomfrm::KeepFittingTrainingFile() {
    if (!trainDataLoaded_) return;
    if (!TrainingFileFits()) {
        DropTrainingFile();
        return;
    }
    UnlockMapControls();
}

void Tsomfrm::DropTrainingFile() {
    DestroyIfExists(kTrainData);
    // The line no longer tells of a file that is held.
    if (StatusText() == QStringLiteral("Kohonen Training File Loaded")) Status(QString());
    ForgetTrainingFile();
}

void Tsomfrm::ForgetTrainingFile() {
    trainDataLoaded_ = false;
    LblTrainingFile->setText(QStringLiteral("None"));
}

void Tsomfrm::LocalSOMTrain() {
    int epochs = 0;
    double rate = 0.0;
    std::vector<int> neighbourhood(2, 0);
    bool readable = ReadInteger(EdtEpochs->text(), epochs) && ReadReal(EdtLearningRate->text(), rate);
    std::optional<double> sent = readable ? AsSixByteReal(rate) : std::nullopt;
    KohonenStructure structure;
    const bool known = Engine().QueryKohonenStructure(kNetwork, structure) == SUCCESS;
    readable = readable && sent && ReadInteger(EdtNeigbour1->text(), neighbourhood[0]) &&
               ReadInteger(EdtNeigbour2->text(), neighbourhood[1]);
    if (readable && known && structure.dimensions == 3) {
        neighbourhood.push_back(0);
        readable = ReadInteger(EdtNeigbour3->text(), neighbourhood[2]);
    }
    // The engine takes one radius per map dimension: a one-dimensional map
    // (made by the console) is trained with the first.
    if (known && structure.dimensions == 1) neighbourhood.resize(1);
    if (!readable) {
        Status(QStringLiteral("Error! One or more missing Kohonen training parameters"));
        Message(QStringLiteral("Error! One or more missing Kohonen training parameters"));
        // The flag of a training that runs stays: that training clears it.
        return;
    }
    if (trainingActive_) return;
    trainingActive_ = true;
    FlagReset active(trainingActive_);
    // What a running training holds back goes before its first epoch.
    OfferControls();
    ControlHourglass hourglass(BtnTrain);

    PrgSOMcycles->setRange(0, std::max(epochs, 0));
    PrgSOMcycles->setValue(0);
    stopTraining_ = false;
    int epoch = 1;
    int result = Engine().QueryKohonenStructure(kNetwork, structure);
    if (result < 0) Status(QStringLiteral("Get Kohonen Structure did not work"));
    while (epoch <= epochs && !stopTraining_ && result >= 0) {
        result = Engine().TrainKohonen(kTrainer, kTrainData, 1, *sent, neighbourhood);
        if (result < 0) break;
        LblEpochscomplete->setText(QString::number(epoch));
        PrgSOMcycles->setValue(epoch);
        LblEpochscomplete->repaint();
        PrgSOMcycles->repaint();
        ++epoch;
        Desktop().ProcessMessages();
    }
    if (epoch > epochs) {
        Status(QStringLiteral("Kohonen Training Completed"));
        Message(QStringLiteral("Training Complete"));
    } else {
        Status(QStringLiteral("Kohonen Training Not Completed"));
        Message(QStringLiteral("Training Not Complete"));
    }
}

// ---- feature map

void Tsomfrm::LocalSOMmap() {
    mapGenerated_ = false;
    EmptyCells();
    KohonenStructure structure;
    if (Engine().QueryKohonenStructure(kNetwork, structure) == SUCCESS) {
        if (structure.dimensions != 2) {
            Report(QStringLiteral("Can Not MAP if dimensions > 2"));
            return;
        }
        const long long units = static_cast<long long>(structure.mapdim[0]) * structure.mapdim[1];
        if (structure.mapdim[0] < 1 || structure.mapdim[1] < 1 || units > kMaxGridUnits) {
            Report(QStringLiteral("The map is too large to show (at most %1 units)").arg(kMaxGridUnits));
            return;
        }
        GrdSomMap->setColumnCount(structure.mapdim[0]);
        GrdSomMap->setRowCount(structure.mapdim[1]);
    }
    DestroyIfExists(kMap);
    // The map file named before holds the map this one replaces.
    mapFileName_.clear();
    LblOutputFile->setText(QStringLiteral("None"));
    // The first command that fails is the cause: later ones would only report
    // the map it did not make.
    DataStructure map;
    if (Engine().MapNetwork(kNetwork, kTrainData, kMap) < 0 || Engine().QueryDataStructure(kMap, map) != SUCCESS ||
        Engine().ResetDataSet(kMap) < 0) {
        ReportEngineError();
        return;
    }
    int result = SUCCESS;
    const int rows = std::min(map.datarows, kMaxGridUnits);
    int widest = 0;
    GrdSomMap->horizontalHeader()->setDefaultSectionSize(kMinColumnWidth);
    const QFontMetrics metrics(GrdSomMap->font());
    const int margins =
        2 * (GrdSomMap->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, GrdSomMap) + 1) +
        GrdSomMap->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, GrdSomMap) + 2;
    for (int i = 0; i < rows; ++i) {
        DataRow row;
        result = Engine().QueryNextRow(kMap, row);
        if (result < 0 || row.inputs.size() < 2) continue;
        // The first of the largest weights wins; a row whose weights are all at
        // or below 0 keeps its first label.
        QString text;
        if (!row.labels.empty()) {
            size_t chosen = 0;
            double maximum = 0.0;
            const size_t weighed = std::min(row.labels.size(), row.labelweights.size());
            for (size_t k = 0; k < weighed; ++k) {
                if (row.labelweights[k] > maximum) {
                    maximum = row.labelweights[k];
                    chosen = k;
                }
            }
            // The blank after the list's comma is not part of the label.
            text = FromStd(row.labels[chosen]).trimmed();
        }
        const double column = row.inputs[0];
        const double line = row.inputs[1];
        if (!(column >= 0 && column < GrdSomMap->columnCount() && line >= 0 && line < GrdSomMap->rowCount())) continue;
        GrdSomMap->setItem(static_cast<int>(line), static_cast<int>(column), new QTableWidgetItem(text));
        // Wide enough for the label in the grid's own font, with the margins
        // a cell draws its text within.
        const int width = std::max(kMinColumnWidth, metrics.horizontalAdvance(text) + margins);
        if (width > widest) {
            widest = width;
            GrdSomMap->horizontalHeader()->setDefaultSectionSize(width);
        }
    }
    if (result < 0) {
        ReportEngineError();
        return;
    }
    Report(QStringLiteral("Kohonen Mapping was Successful"));
    mapGenerated_ = true;
}

void Tsomfrm::LocalSOMLoadMapFile() {
    // Cancelled: the map held and the status stay as they were.
    const auto file = ChooseFileToOpen(mapOpenDialog_, kOpenMapFilter, QStringLiteral("Kohonen Map NOT Loaded"));
    if (!file) return;
    DestroyIfExists(kMap);
    mapFileName_ = *file;
    if (Engine().LoadDataSet(kMap, ToStd(*file)) < 0) {
        ReportEngineError();
        // The map shown before went with its alias.
        mapFileName_.clear();
        LblOutputFile->setText(QStringLiteral("None"));
        EmptyCells();
    } else {
        LblOutputFile->setText(*file);
        // Label is offered only with a map it can use: the status says why not.
        const QString unusable = MapCannotLabel();
        Status(unusable.isEmpty() ? QStringLiteral("Kohonen Map Loaded")
                                  : QStringLiteral("Kohonen Map Loaded, but it cannot label: ") + unusable);
    }
    UnlockMapControls();
    mapGenerated_ = true;
}

void Tsomfrm::SaveMap(bool saveAs) {
    const auto file = ChooseFileToSave(mapSaveDialog_, kSaveMapFilter, QStringLiteral("Kohonen Map NOT Saved"));
    if (!file) return;
    const QString name = WithExtension(*file, QStringLiteral(".map"));
    if (Engine().SaveDataSet(kMap, ToStd(name)) < 0) {
        ReportEngineError();
        return;
    }
    Status(QStringLiteral("Kohonen Map Saved"));
    mapFileName_ = name;
    LblOutputFile->setText(mapFileName_);
    if (saveAs) LblOutputFile->setEnabled(true);
}

// ---- recall

void Tsomfrm::LocalSOMLoadRecallData() {
    bool refused = false;
    const auto file = LoadDataFile(recallDialog_, kRecallFilter, kRecallData,
                                   QStringLiteral("Kohonen Recall File NOT Loaded"), refused);
    // Cancelled: the recall data shown and the status stay.
    if (!file && !refused) return;
    // The recall output and its label result were made from the data replaced.
    ForgetRecallOutput();
    recallDone_ = false;
    const bool fits = file && RecallFileFits();
    if (!fits) {
        if (refused) {
            Status(EngineError(Engine()));
        } else {
            // Recall could only fail on rows the map cannot take.
            DestroyIfExists(kRecallData);
            Report(QStringLiteral("Error! - Not a Kohonen recall file"));
        }
        // The recall data shown before is gone with its alias.
        EdtRecallFile->clear();
        return;
    }
    EdtRecallFile->setText(*file);
    Status(QStringLiteral("Kohonen Recall File Loaded"));
}

bool Tsomfrm::RecallFileFits() {
    KohonenStructure network;
    DataStructure data;
    return Engine().QueryKohonenStructure(kNetwork, network) == SUCCESS &&
           Engine().QueryDataStructure(kRecallData, data) == SUCCESS && data.inputs == network.inputs;
}

void Tsomfrm::Recall() {
    recallDone_ = false;
    if (EdtRecallFile->text().isEmpty()) {
        LocalSOMLoadTrainData();
        return;
    }
    // The output recalled before, and the labels made from it, give way to this one.
    ForgetRecallOutput();
    if (Engine().RecallNetwork(kNetwork, kRecallData, kCoords) != SUCCESS) {
        ReportEngineError();
    } else {
        Report(QStringLiteral("Recall Successful"));
    }
    recallDone_ = true;
}

void Tsomfrm::LocalSOMLoadRecallOutput() {
    const auto file = ChooseFileToSave(recallOutputDialog_, kRecallOutputButtonFilter, kRecallOutputNotSaved);
    if (!file) return;
    // The button and the menu items give the saved file the same extension.
    const QString name = WithExtension(*file, QStringLiteral(".out"));
    lastRecallOutput_ = name;
    if (Engine().SaveDataSet(kCoords, ToStd(name)) < 0) {
        ReportEngineError();
        return;
    }
    Status(QStringLiteral("Kohonen Recall Output Saved"));
    EdtRecallOutFile->setText(name);
}

void Tsomfrm::SaveRecallOutput() {
    const auto file = ChooseFileToSave(recallOutputDialog_, kRecallOutputMenuFilter, kRecallOutputNotSaved);
    if (!file) return;
    const QString name = WithExtension(*file, QStringLiteral(".out"));
    lastRecallOutput_ = name;
    if (Engine().SaveDataSet(kCoords, ToStd(name)) < 0) {
        ReportEngineError();
    } else {
        Status(QStringLiteral("Kohonen Recall Output Saved"));
        recallOutputFileName_ = name;
        EdtRecallOutFile->setText(recallOutputFileName_);
    }
}

// ---- labelling

void Tsomfrm::LocalSOMLabel() {
    // The label file shown was written from the result this one replaces.
    DestroyIfExists(kOutput);
    ShowNoLabelResult();
    if (Engine().LabelKohonenNetwork(kNetwork, kMap, kCoords, kOutput) == SUCCESS) {
        Report(QStringLiteral("Labelling Successful"));
    } else {
        ShowEngineError();
        Report(QStringLiteral("Must generate Kohonen Map before labelling"));
    }
}

void Tsomfrm::SaveLabelResult(bool showName) {
    if (!ChooseFileToSave(labelDialog_, kLabelFilter, QStringLiteral("Kohonen Label File NOT Saved"))) return;
    labelDialog_.Complete(QStringLiteral(".lbl"));
    // A label file that was not written is not named as the label file.
    if (Engine().SaveDataSet(kOutput, ToStd(labelDialog_.Last())) < 0) {
        ReportEngineError();
        return;
    }
    Status(QStringLiteral("Kohonen Label File Saved"));
    labelFileName_ = labelDialog_.Last();
    if (showName) EdtLabelFile->setText(labelFileName_);
}

// ---- closing

void Tsomfrm::CloseAll() {
    stopTraining_ = true;
    for (const char* alias : {kNetwork, kTrainer, kTrainData, kLabel, kOutput, kMap, kCoords, kRecallData})
        DestroyIfExists(alias);
    ShowNoResults();
    // No current file: a Save of the next network asks for its name.
    networkFileName_.clear();
    ClearCreateControls();
    ClearTrainControls();
    ClearMapControls();
    ClearLabelControls();
    // No network is left: the Create page is where the next one is made,
    // also when the window is shown again after Exit or its close box.
    UnlockCreateControls();
    LockTrainControls();
    LockMapControls();
    Status(QStringLiteral("Kohonen Network and Files All Closed"));
    mapGenerated_ = recallDone_ = networkExists_ = trainDataLoaded_ = false;
    EdtNeigbour3->hide();
    // Reopened, the window starts where a new network is made.
    NBsom->setCurrentIndex(0);
    EmptyCells();
}

// ---- what belongs to no network now

void Tsomfrm::ForgetNetworkResults() {
    for (const char* alias : {kOutput, kMap, kCoords, kRecallData}) DestroyIfExists(alias);
    ShowNoResults();
}

void Tsomfrm::ShowNoResults() {
    mapGenerated_ = recallDone_ = false;
    EmptyCells();
    mapFileName_.clear();
    LblOutputFile->setText(QStringLiteral("None"));
    LblEpochscomplete->setText(QStringLiteral("none"));
    PrgSOMcycles->setValue(0);
    EdtRecallFile->clear();
    ShowNoRecallOutput();
    ShowNoLabelResult();
}

void Tsomfrm::ForgetRecallOutput() {
    DestroyIfExists(kCoords);
    DestroyIfExists(kOutput);
    ShowNoRecallOutput();
    ShowNoLabelResult();
}

void Tsomfrm::ShowNoLabelResult() {
    labelFileName_.clear();
    EdtLabelFile->clear();
}

void Tsomfrm::ShowNoRecallOutput() {
    recallOutputFileName_.clear();
    lastRecallOutput_.clear();
    EdtRecallOutFile->clear();
}

void Tsomfrm::ReportEngineError() { Report(EngineError(Engine())); }

void Tsomfrm::Report(const QString& text) {
    Status(text);
    Message(text);
}

} // namespace quillon
