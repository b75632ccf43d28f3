/*
 * Builds the multi-layer perceptron window: four tabbed pages, the menus, the checks on typed
 * values and the rules for what is offered. The constructor makes pages and menus first, because
 * the checks and trainingFile_ are wired to widgets created there. Buttons and menu items hand
 * over to action methods such as Create, TrainBackPropagation and Recall, which change the
 * engine's objects and use the lock, unlock and clear helpers defined here. TakeBackControls
 * settles the buttons and items from the engine's aliases, the files shown and trainingActive_,
 * and several menu items simply copy their button.
 */
#include "quillon/windows/MLPWindow.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QMenuBar>
#include <QVBoxLayout>

#include "quillon/adapters/FileNames.h"
#include "quillon/windows/IntegerEdit.h"

namespace quillon {

// Captions and patterns alternate, separated by bars: the caption "Weight File (*.wgt)" is
// followed by its pattern "*.wgt". A new entry needs both halves, or the pairs after it shift.
const QString Tfwrdfrm::kNetworkFilter =
    QStringLiteral("Weight File (*.wgt)|*.wgt|Text File (*.txt)|*.txt|All Files(*.*)|*.*");
const QString Tfwrdfrm::kTrainingFilter =
    QStringLiteral("Training File (*.trn)|*.trn|Text File (*.txt)|*.txt|All Files(*.*)|*.*");
const QString Tfwrdfrm::kRecallFilter = QStringLiteral(
    "Recall File (*.rcl)|*.rcl|Training File (*.trn)|*.trn|Text File (*.txt)|*.txt|All Files(*.*)|*.*");
const QString Tfwrdfrm::kOutputFilter =
    QStringLiteral("Output Files (*.out)|*.out|Text Files (*.txt)|*.txt|All Files (*.*)|*.*");

// The order of the steps matters. The pages appear as tabs in the order they are built, and
// ConnectChecks and Attach use pointers that the builders assign, so neither can move above them.
Tfwrdfrm::Tfwrdfrm(Context& context, QWidget* parent) : WindowBase(context, parent) {
    setObjectName(QStringLiteral("fwrdfrm"));
    setWindowTitle(QStringLiteral("Mult-Layer Perceptron"));
    auto* central = new QWidget;
    auto* layout = new QVBoxLayout(central);
    layout->addWidget(MakeTitle(QStringLiteral("Multi-Layer Perceptron")));
    BPnotebook = Named(new QTabWidget, "BPnotebook");
    layout->addWidget(BPnotebook);
    setCentralWidget(central);

    BuildCreatePage();
    BuildTrainPage();
    BuildGAPage();
    BuildRecallPage();
    BuildMenus();
    ConnectChecks();
    // Hands over the file name label and the controls that depend on a training file, taken from
    // the Train page, the genetic page and the menu. A new control that needs training data
    // belongs in these lists.
    trainingFile_.Attach(BPtrainFile2, {BtnTrain, BtnViewTrainingFile, BtnGATrain, BtnViewTraining},
                         {MnuBackPropagation, MnuGeneticAlgorithm, MnuViewTraining});

    networkFileName_.clear();
    gaMemory_ = GATrainerMemory();
    remakeBPTrainer_ = trainedSinceGA_ = false;
    ImgError->Clear();
}

void Tfwrdfrm::BuildCreatePage() {
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    auto* group = new QGroupBox(QStringLiteral("New Network Architecture"));
    auto* grid = new QGridLayout(group);
    BPinputs = MakeEdit("BPinputs");
    BPoutputs = MakeEdit("BPoutputs");
    AddRow(grid, 0, QStringLiteral("Input Nodes"), BPinputs);
    AddRow(grid, 1, QStringLiteral("Output Nodes"), BPoutputs);
    BPbiasLbl = Named(new QCheckBox(QStringLiteral("Bias")), "BPbiasLbl");
    grid->addWidget(BPbiasLbl, 2, 0);
    layout->addWidget(group);

    auto* hidden = new QGroupBox(QStringLiteral("Hidden Layers "));
    auto* hiddenGrid = new QGridLayout(hidden);
    RdoOneLayer = MakeRadio("RdoOneLayer", QStringLiteral("One Layer"));
    RdoMultiLayer = MakeRadio("RdoMultiLayer", QStringLiteral("2-5 Layers"));
    // Checked before the handlers are connected, so no signal reaches ShowOneLayer; the direct
    // call further down sets the first layout.
    RdoOneLayer->setChecked(true);
    hiddenGrid->addWidget(RdoOneLayer, 0, 0);
    hiddenGrid->addWidget(RdoMultiLayer, 0, 1);
    LblLayer1Node = new QLabel(QStringLiteral("Number of Nodes:"));
    layer1node = MakeEdit("layer1node");
    hiddenGrid->addWidget(LblLayer1Node, 1, 0);
    hiddenGrid->addWidget(layer1node, 1, 1);
    LblLayerNnum = new QLabel(QStringLiteral("Number of Layers:"));
    layerNnum = MakeEdit("layerNnum");
    hiddenGrid->addWidget(LblLayerNnum, 2, 0);
    hiddenGrid->addWidget(layerNnum, 2, 1);
    // Five pairs, matching the largest number of hidden layers Create accepts. Rows 0 to 2 are
    // taken, so layer 1 sits in row 3 and layer 5 in row 7.
    for (int k = 0; k < 5; ++k) {
        LblLayerNnode[k] = new QLabel(QStringLiteral("Layer %1:").arg(k + 1));
        layerNnode[k] = MakeEdit("");
        // Object names count from 1, layerNnode1 to layerNnode5, while the array counts from 0.
        layerNnode[k]->setObjectName(QStringLiteral("layerNnode%1").arg(k + 1));
        hiddenGrid->addWidget(LblLayerNnode[k], 3 + k, 0);
        hiddenGrid->addWidget(layerNnode[k], 3 + k, 1);
    }
    layout->addWidget(hidden);
    ShowOneLayer();

    BtnCreate = MakeButton("BtnCreate", QStringLiteral("Create"));
    BtnViewNetwork = MakeButton("BtnViewNetwork", QStringLiteral("View Network File"));
    // There is no file to view until a network has been loaded or saved under a name.
    BtnViewNetwork->setEnabled(false);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(BtnViewNetwork);
    buttons->addStretch();
    buttons->addWidget(BtnCreate);
    layout->addLayout(buttons);
    layout->addStretch();
    BPnotebook->addTab(page, QStringLiteral("Create"));

    // A change of choice toggles both radio buttons, one off and one on. Acting only on the one
    // turned on lays the page out once, for the new choice.
    connect(RdoOneLayer, &QRadioButton::toggled, this, [this](bool on) {
        if (on) ShowOneLayer();
    });
    connect(RdoMultiLayer, &QRadioButton::toggled, this, [this](bool on) {
        if (on) ShowLayers();
    });
    Click(BtnCreate, [this] { Create(); });
    Click(BtnViewNetwork, [this] { ViewNetwork(); });
}

void Tfwrdfrm::BuildTrainPage() {
    auto* page = new QWidget;
    auto* layout = new QGridLayout(page);
    ImgError = Named(new ErrorPlot(201, 121), "ImgError");
    PrgEpoch = Named(new QProgressBar, "PrgEpoch");
    PrgEpoch->setValue(0);
    // The text "None" doubles as the sign that no training file is loaded: TrainBackPropagation
    // compares the label with it and then asks for a file. A change of wording has to be made
    // there and in ClearBPTrainControls too.
    BPtrainFile2 = Named(new QLabel(QStringLiteral("None")), "BPtrainFile2");
    LblRMSError = Named(new QLabel, "LblRMSError");
    LblEpochsCompleted = Named(new QLabel(QStringLiteral("0")), "LblEpochsCompleted");
    auto* info = new QGridLayout;
    AddRow(info, 0, QStringLiteral("Training File:"), BPtrainFile2);
    AddRow(info, 1, QStringLiteral("RMS Error:"), LblRMSError);
    AddRow(info, 2, QStringLiteral("Epochs completed:"), LblEpochsCompleted);
    layout->addWidget(new QLabel(QStringLiteral("Plot of RMS Error:")), 0, 0);
    layout->addWidget(ImgError, 1, 0);
    layout->addLayout(info, 1, 1);
    layout->addWidget(PrgEpoch, 2, 0, 1, 2);

    auto* params = new QGroupBox(QStringLiteral("Training Parameters"));
    auto* grid = new QGridLayout(params);
    // These are the values of a new window. ClearBPTrainControls holds its own texts for the same
    // fields, so look at both places when a default changes.
    EdtTerminating = MakeEdit("EdtTerminating", QStringLiteral("0.001"));
    EdtEpochs = MakeEdit("EdtEpochs", QStringLiteral("10"));
    EdtLearningRate = MakeEdit("EdtLearningRate", QStringLiteral("0.1"));
    EdtMomentum = MakeEdit("EdtMomentum", QStringLiteral("0.8"));
    AddRow(grid, 0, QStringLiteral("Terminating Error"), EdtTerminating);
    AddRow(grid, 1, QStringLiteral("Epochs"), EdtEpochs);
    AddRow(grid, 2, QStringLiteral("Learning Rate"), EdtLearningRate);
    AddRow(grid, 3, QStringLiteral("Momentum"), EdtMomentum);
    ChkLWF = Named(new QCheckBox(QStringLiteral("LWF")), "ChkLWF");
    LblDecayRate = new QLabel(QStringLiteral("DecayRate"));
    EdtDecay = MakeEdit("EdtDecay");
    grid->addWidget(ChkLWF, 4, 0);
    grid->addWidget(LblDecayRate, 5, 0);
    grid->addWidget(EdtDecay, 5, 1);
    // Matches the unchecked LWF box. The toggled handler below reports changes only, so the first
    // state is set by hand.
    LblDecayRate->hide();
    EdtDecay->hide();
    layout->addWidget(params, 3, 0);

    auto* mode = new QGroupBox(QStringLiteral("Training Mode"));
    auto* modeLayout = new QVBoxLayout(mode);
    RdoBatch = MakeRadio("RdoBatch", QStringLiteral("Batch"));
    RdoPattern = MakeRadio("RdoPattern", QStringLiteral("Pattern"));
    RdoBatch->setChecked(true);
    modeLayout->addWidget(RdoBatch);
    modeLayout->addWidget(RdoPattern);
    layout->addWidget(mode, 3, 1);

    BtnViewTrainingFile = MakeButton("BtnViewTrainingFile", QStringLiteral("View Training File"));
    BtnTrain = MakeButton("BtnTrain", QStringLiteral("Train"));
    BtnTrain->setEnabled(false);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(BtnViewTrainingFile);
    buttons->addStretch();
    buttons->addWidget(BtnTrain);
    layout->addLayout(buttons, 4, 0, 1, 2);
    BPnotebook->addTab(page, QStringLiteral("Train"));

    // The box only shows and hides the decay rate; training is back-propagation either way.
    connect(ChkLWF, &QCheckBox::toggled, this, [this](bool on) {
        LblDecayRate->setVisible(on);
        EdtDecay->setVisible(on);
    });
    // Ties Esc to the Train button. This is why LockBPTrainControls and TakeBackControls keep that
    // button enabled while a training runs.
    StopTrainingOnEscape(BtnTrain);
    Click(BtnTrain, [this] { TrainBackPropagation(); });
    Click(BtnViewTrainingFile, [this] { ViewTraining(); });
}

void Tfwrdfrm::BuildGAPage() {
    // The page's widgets get object names of this window's own. The two terminating texts are
    // separate settings: "0.001" is the text given to start with, "0.0" the one given for
    // clearing.
    gaPage_ = new GAPage({.result = "LblTrainingRMS",
                          .generations = "EdtMLPgenerations",
                          .terminating = "EdtMLPterminatingGA",
                          .population = "EdtMLPpopGA",
                          .mutation = "EdtMLPmutationGA",
                          .minWeight = "EdtMLPminGA",
                          .maxWeight = "EdtMLPmaxGA",
                          .points = "EdtMLPnpointGA",
                          .tournamentFirst = false,
                          .numbersCaption = QString(),
                          .terminatingText = QStringLiteral("0.001"),
                          .terminatingCleared = QStringLiteral("0.0"),
                          .terminatingReadOnly = false});
    // These members point at the page's own widgets and are not copies. The checks connected in
    // ConnectChecks therefore act on the same edits that belong to gaPage_.
    LblTrainingRMS = gaPage_->LblResult;
    EdtMLPgenerations = gaPage_->EdtGenerations;
    EdtMLPterminatingGA = gaPage_->EdtTerminating;
    EdtMLPpopGA = gaPage_->EdtPopulation;
    EdtMLPmutationGA = gaPage_->EdtMutation;
    EdtMLPminGA = gaPage_->EdtMinWeight;
    EdtMLPmaxGA = gaPage_->EdtMaxWeight;
    ChkFitnessNormalisation = gaPage_->ChkFitnessNormalisation;
    ChkElitism = gaPage_->ChkElitism;
    Rdo1Point = gaPage_->Rdo1Point;
    RdoUniform = gaPage_->RdoUniform;
    RdoNPoint = gaPage_->RdoNPoint;
    EdtMLPnpointGA = gaPage_->EdtPoints;
    RdoRoulette = gaPage_->RdoRoulette;
    RdoTournament = gaPage_->RdoTournament;
    BtnGATrain = gaPage_->BtnTrain;
    BtnViewTraining = gaPage_->BtnViewTraining;
    BtnViewTraining->setEnabled(false);
    BPnotebook->addTab(gaPage_, QStringLiteral("Genetic Algorithms"));

    // In Qt, clicked comes from the user's action and not from setChecked, so code that selects
    // this button leaves the number of points alone. Each click puts 2 back, even over a number
    // typed before.
    connect(RdoNPoint, &QRadioButton::clicked, this, [this] { EdtMLPnpointGA->setText(QStringLiteral("2")); });
    Click(BtnGATrain, [this] { TrainGenetic(); });
    Click(BtnViewTraining, [this] { ViewTraining(); });
}

void Tfwrdfrm::BuildRecallPage() {
    recallPage_ = new RecallPage({"EdtRecallFilename", "EdtOutputFilename", QStringLiteral("Recall File"),
                                  QStringLiteral("Output File"), QStringLiteral("Load Recall File")});
    // As on the genetic page, these are pointers into recallPage_, so Recall and the viewers read
    // the text the page shows.
    EdtRecallFilename = recallPage_->EdtRecall;
    EdtOutputFilename = recallPage_->EdtOutput;
    BtnViewRecall = recallPage_->BtnViewRecall;
    BtnViewOutput = recallPage_->BtnViewOutput;
    BtnOpenRecall = recallPage_->BtnOpenRecall;
    BtnOpenOutput = recallPage_->BtnOpenOutput;
    BtnRecall = recallPage_->BtnRecall;
    BPnotebook->addTab(recallPage_, QStringLiteral("Recall"));

    // Recall calls the same load and output methods itself when a name is missing, so the two Open
    // buttons can be used beforehand or left out.
    Click(BtnRecall, [this] { Recall(); });
    Click(BtnOpenRecall, [this] { LoadRecallData(); });
    Click(BtnOpenOutput, [this] { ChooseOutputFile(); });
    Click(BtnViewRecall, [this] { ViewRecall(); });
    Click(BtnViewOutput, [this] { ViewOutput(); });
}

void Tfwrdfrm::BuildMenus() {
    QMenu* network = menuBar()->addMenu(QStringLiteral("&Network"));
    MnuCreateNetwork = MakeItem(network, "MnuCreateNetwork", QStringLiteral("Create &Network"));
    MnuLoadNetwork = MakeItem(network, "MnuLoadNetwork", QStringLiteral("&Load Network"));
    MnuViewNetwork = MakeItem(network, "MnuViewNetwork", QStringLiteral("&View Network"));
    MnuSave = MakeItem(network, "MnuSave", QStringLiteral("&Save"));
    MnuSaveAs = MakeItem(network, "MnuSaveAs", QStringLiteral("Save &As"));
    MnuCloseAll = MakeItem(network, "MnuCloseAll", QStringLiteral("Close &All"));
    MnuExit = MakeItem(network, "MnuExit", QStringLiteral("E&xit"));
    QMenu* train = menuBar()->addMenu(QStringLiteral("&Train"));
    MnuLoadTraining = MakeItem(train, "MnuLoadTraining", QStringLiteral("&Load Training File"));
    MnuViewTraining = MakeItem(train, "MnuViewTraining", QStringLiteral("&View Training File"));
    MnuBackPropagation = MakeItem(train, "MnuBackPropagation", QStringLiteral("&Back Propagation"));
    MnuGeneticAlgorithm = MakeItem(train, "MnuGeneticAlgorithm", QStringLiteral("&Genetic Algorithm"));
    QMenu* recall = menuBar()->addMenu(QStringLiteral("&Recall"));
    MnuLoadRecall = MakeItem(recall, "MnuLoadRecall", QStringLiteral("Load &Recall File"));
    MnuSaveOutput = MakeItem(recall, "MnuSaveOutput", QStringLiteral("Save &Output File"));
    MnuRecall = MakeItem(recall, "MnuRecall", QStringLiteral("&Recall"));
    MnuViewRecall = MakeItem(recall, "MnuViewRecall", QStringLiteral("&View Recall File"));
    MnuViewOutput = MakeItem(recall, "MnuViewOutput", QStringLiteral("View Out&put File"));
    QMenu* help = menuBar()->addMenu(QStringLiteral("&Help"));
    MnuContents = MakeItem(help, "MnuContents", QStringLiteral("Contents"));
    MnuAbout = MakeItem(help, "MnuAbout", QStringLiteral("&About..."));

    // A new window holds no network. Create, Load, Close All, Exit and the Help items are not in
    // that list, as they can be used without one.
    DisableNetworkMenus();

    // Items and buttons run the same methods, so a check that must hold for both belongs in the
    // method and not in these connections.
    Trigger(MnuCreateNetwork, [this] { Create(); });
    Trigger(MnuLoadNetwork, [this] { LoadNetwork(); });
    Trigger(MnuViewNetwork, [this] { ViewNetwork(); });
    Trigger(MnuSave, [this] { Save(); });
    Trigger(MnuSaveAs, [this] { SaveAs(); });
    Trigger(MnuCloseAll, [this] { CloseAll(); });
    Trigger(MnuExit, [this] { Exit(); });
    Trigger(MnuLoadTraining, [this] { LoadTrainingData(); });
    Trigger(MnuViewTraining, [this] { ViewTraining(); });
    Trigger(MnuBackPropagation, [this] { TrainBackPropagation(); });
    Trigger(MnuGeneticAlgorithm, [this] { TrainGenetic(); });
    Trigger(MnuLoadRecall, [this] { LoadRecallData(); });
    // Despite its caption the item only names the output file; the rows are written by Recall.
    Trigger(MnuSaveOutput, [this] { ChooseOutputFile(); });
    Trigger(MnuRecall, [this] { Recall(); });
    Trigger(MnuViewRecall, [this] { ViewRecall(); });
    Trigger(MnuViewOutput, [this] { ViewOutput(); });
    Trigger(MnuContents, [this] { Ctx().HelpContents(); });
    Trigger(MnuAbout, [this] { Ctx().Show(&SharedForms::bpAbout); });
}

// ---- layer edits shown

void Tfwrdfrm::ShowOneLayer() {
    // Hiding leaves the typed text in the edits. That does no harm to Create, which reads only the
    // fields of the radio button that is checked.
    LblLayer1Node->show();
    layer1node->show();
    LblLayerNnum->hide();
    layerNnum->hide();
    ShowNodeEdits(0);
}

void Tfwrdfrm::ShowLayers() {
    LblLayer1Node->hide();
    layer1node->hide();
    LblLayerNnum->show();
    layerNnum->show();
    // Two is the smallest layer count in this mode, so two node edits are shown to start with. The
    // check on layerNnum shows more once a count up to 5 is typed.
    ShowNodeEdits(2);
}

// Shows the first count pairs and hides the others: 3 shows k = 0, 1 and 2, and 0 hides all five.
void Tfwrdfrm::ShowNodeEdits(int count) {
    for (int k = 0; k < 5; ++k) {
        LblLayerNnode[k]->setVisible(k < count);
        layerNnode[k]->setVisible(k < count);
    }
}

// ---- control groups

void Tfwrdfrm::DisableNetworkMenus() {
    // The state at the start and after a close. TakeBackControls decides these same items again
    // from what the engine holds, so an item added here needs a rule there.
    SetEnabled({MnuViewNetwork, MnuSave, MnuSaveAs, MnuLoadTraining, MnuViewTraining, MnuBackPropagation,
                MnuGeneticAlgorithm, MnuLoadRecall, MnuSaveOutput, MnuRecall, MnuViewRecall, MnuViewOutput},
               false);
}

// Read-only edits, unlike disabled ones, keep the sizes of a loaded network easy to read and copy.
// BPinputs must stay in this list: TakeBackControls takes its read-only state as the sign that the
// Create page is locked.
void Tfwrdfrm::LockCreateControls() {
    SetReadOnly({BPinputs, BPoutputs, layer1node, layerNnum}, true);
    for (QLineEdit* edit : layerNnode) edit->setReadOnly(true);
    SetEnabled({BtnCreate, RdoOneLayer, RdoMultiLayer}, false);
}

// Also enables the bias box, which LockCreateControls leaves alone and LoadNetwork disables.
void Tfwrdfrm::UnlockCreateControls() {
    SetReadOnly({BPinputs, BPoutputs, layer1node, layerNnum}, false);
    for (QLineEdit* edit : layerNnode) edit->setReadOnly(false);
    SetEnabled({BtnCreate, RdoOneLayer, RdoMultiLayer, BPbiasLbl}, true);
}

// Closes the settings at once, but the Train button only when no training runs. Otherwise
// trainLockPending_ is set, and TrainBackPropagation disables the button after its loop.
void Tfwrdfrm::LockBPTrainControls() {
    SetReadOnly({EdtLearningRate, EdtMomentum, EdtEpochs, EdtTerminating, EdtDecay}, true);
    SetEnabled({ChkLWF, RdoBatch, RdoPattern, BtnViewTrainingFile}, false);
    // Esc on Train is the only way to stop a running training: the button
    // is locked once that training has ended.
    if (trainingActive_)
        trainLockPending_ = true;
    else
        BtnTrain->setEnabled(false);
}

// The Train and view buttons are left out on purpose: a network alone is not enough for them, as
// they also depend on a training file.
void Tfwrdfrm::UnlockBPTrainControls() {
    SetReadOnly({EdtLearningRate, EdtMomentum, EdtEpochs, EdtTerminating, EdtDecay}, false);
    SetEnabled({ChkLWF, RdoBatch, RdoPattern}, true);
}

// The page keeps its own lock state. TakeBackControls asks for it through Locked() and withholds
// genetic training even when network and data fit.
void Tfwrdfrm::LockGATrainControls() { gaPage_->Lock(); }

void Tfwrdfrm::UnlockGATrainControls() { gaPage_->Unlock(); }

void Tfwrdfrm::LockRecallControls() { recallPage_->Lock(); }

void Tfwrdfrm::UnlockRecallControls() {
    // The file edits show dialog choices only; the buttons wait for the files.
    SetReadOnly({EdtRecallFilename, EdtOutputFilename}, true);
}

void Tfwrdfrm::ClearCreateControls() {
    for (QLineEdit* edit : {BPinputs, BPoutputs, layer1node, layerNnum}) edit->clear();
    for (QLineEdit* edit : layerNnode) edit->clear();
    BPbiasLbl->setChecked(false);
    // If the multi-layer choice was on, this toggles the button and its handler brings back the
    // one-layer layout. If one layer was already chosen, no signal comes and none is needed.
    RdoOneLayer->setChecked(true);
}

void Tfwrdfrm::ClearBPTrainControls() {
    EdtLearningRate->setText(QStringLiteral("0.3"));
    EdtMomentum->setText(QStringLiteral("0.8"));
    EdtEpochs->setText(QStringLiteral("10"));
    EdtTerminating->setText(QStringLiteral("0.001"));
    // Unchecking a checked box also hides the decay rate, through the handler connected in
    // BuildTrainPage.
    ChkLWF->setChecked(false);
    EdtDecay->clear();
    RdoBatch->setChecked(true);
    LblRMSError->clear();
    PrgEpoch->setValue(0);
    // Puts back the text that stands for no training file, so the next Train asks for one.
    BPtrainFile2->setText(QStringLiteral("None"));
    LblEpochsCompleted->setText(QStringLiteral("0"));
    // Without the file name the title no longer matches what ViewNetwork expects, so a closed
    // network's file is not offered for viewing.
    setWindowTitle(QStringLiteral("MLP"));
}

void Tfwrdfrm::ClearGATrainControls() {
    gaPage_->Clear();
    LblEpochsCompleted->setText(QStringLiteral("None"));
}

void Tfwrdfrm::ClearRecallControls() { recallPage_->Clear(); }

// Removes the network and both trainers, but leaves the training data, the recall data and the
// typed entries. LoadNetwork relies on this: training data that fits the new network can be used
// again. CloseNetworkAndReset is the fuller close, which also clears the pages.
void Tfwrdfrm::LocalCloseNetwork() {
    for (const char* alias : {kNetwork, kBPTrainer, kGATrainer}) DestroyIfExists(alias);
    UnlockCreateControls();
    LockBPTrainControls();
    LockGATrainControls();
    LockRecallControls();
}

// ---- what is offered

void Tfwrdfrm::TakeBackControls() {
    NB3Lib& engine = Engine();
    MLPStructure network;
    // The engine is asked instead of a flag in the window, so a network that was destroyed on some
    // other path counts as gone. The counts in network may be used only when held is true.
    const bool held = engine.QueryMLPStructure(kNetwork, network) == SUCCESS;
    const bool training = trainingActive_;
    // Testing held first keeps Ready from being asked with counts that were not filled in.
    const bool trainingReady = held && trainingFile_.Ready(engine, kTrainingData, network.inputs, network.outputs);
    // Back-propagation goes on with the trainer made for this network.
    const bool trainer = remakeBPTrainer_ || engine.AliasExists(kBPTrainer);

    // A running training owns the network and its training set: nothing
    // that would replace either is offered meanwhile. The Create page is
    // open while its edits take typing.
    Offer({BtnCreate}, !training && !BPinputs->isReadOnly());
    Offer({MnuLoadNetwork}, !training);
    // LoadTrainingData matches the file against the network's inputs and outputs, so a network
    // must be there first.
    Offer({MnuLoadTraining}, held && !training);
    // Saving replaces neither the network nor its data, so a running training does not withhold
    // it.
    Offer({MnuSave, MnuSaveAs}, held);
    // Viewers harm nothing: offered during a training too.
    Offer({BtnViewNetwork}, Viewable(windowTitle() == QStringLiteral("MLP ") + networkFileName_, networkFileName_));
    // Train stays while its training runs, so Esc can reach it; its menu
    // item and the genetic training could only be refused then.
    TakeBack({BtnTrain}, training || (trainingReady && trainer));
    // Stricter than the Train button: Esc stops only back-propagation through that button, so
    // nothing needs this one while a training runs.
    Offer({BtnGATrain}, !training && trainingReady && !gaPage_->Locked());
    // The same comparison as in ViewTraining, so a button is not left on when its click would do
    // nothing.
    TakeBack({BtnViewTrainingFile, BtnViewTraining},
             Viewable(BPtrainFile2->text() == trainingDialog_.Last(), trainingDialog_.Last()));
    TakeBack({BtnOpenRecall, BtnOpenOutput}, held);
    // Recall asks for the output file when none is named yet, and shows the
    // engine's reason when the rows do not fit the network.
    const bool recall = held && recallPage_->Loaded(engine, kRecallData);
    // Both buttons need the network and the recall data. A missing output name does not hold
    // Recall back.
    Offer({BtnRecall, BtnViewRecall}, recall);
    // Reads the state of BtnOpenOutput, so it has to come after the line that settles that button.
    // The name is completed with ".out" to match the file ViewOutput opens.
    Offer({BtnViewOutput}, BtnOpenOutput->isEnabled() &&
                               Viewable(!EdtOutputFilename->text().isEmpty(),
                                        WithExtension(outputDialog_.Last(), QStringLiteral(".out"))));

    // Menu items copy the state of their button, so these lines come after the buttons are
    // settled. Moved up, an item would show the state from the time before.
    Follow(MnuCreateNetwork, BtnCreate);
    Follow(MnuViewNetwork, BtnViewNetwork);
    // Not a plain copy: while a training runs the Train button stays on for Esc, but the menu item
    // goes off because it would only be turned away.
    Offer({MnuBackPropagation}, !training && BtnTrain->isEnabled());
    Follow(MnuGeneticAlgorithm, BtnGATrain);
    Follow(MnuViewTraining, BtnViewTrainingFile);
    Follow(MnuLoadRecall, BtnOpenRecall);
    Follow(MnuSaveOutput, BtnOpenOutput);
    Follow(MnuRecall, BtnRecall);
    Follow(MnuViewRecall, BtnViewRecall);
    Follow(MnuViewOutput, BtnViewOutput);
}

// ---- edit checks

void Tfwrdfrm::ConnectChecks() {
    // Integer fields of the Create and Train pages. The five node edits are in an array and are
    // added one by one in the next line.
    KeepWithinInteger({BPinputs, BPoutputs, layer1node, layerNnum, EdtEpochs});
    for (QLineEdit* edit : layerNnode) KeepWithinInteger({edit});
    Changed(BPinputs,
            [this] { CheckIntegerEdit(BPinputs, QStringLiteral("Error! Number of inputs must be a positive integer")); });
    Changed(BPoutputs, [this] {
        CheckIntegerEdit(BPoutputs, QStringLiteral("Error! Number of outputs must be a positive integer"));
    });
    Changed(layer1node, [this] {
        CheckIntegerEdit(layer1node, QStringLiteral("Error! Number of hidden nodes must be a positive integer"));
    });
    Changed(layerNnum, [this] {
        // Three cases. Text that is not a number is reported and cleared. A number outside 2 to 5,
        // such as 6, is reported but stays in the field, and the node edits stay as they were. A
        // valid 4 clears the status and shows four node edits.
        int count = 0;
        if (!ReadInteger(layerNnum->text(), count)) {
            Status(QStringLiteral("Error! Number of hidden layers must be a positive integer"));
            layerNnum->clear();
        } else if (count < 2 || count > 5) {
            Status(QStringLiteral("Error! Must have between 2 and 5 layers"));
            Message(QStringLiteral("Error! Must have between 2 and 5 layers"));
        } else {
            // Removes the error an earlier entry may have left on the status line.
            Status(QString());
            ShowNodeEdits(count);
        }
    });
    for (int k = 0; k < 5; ++k) {
        // The handler outlives the loop, so it gets its own copies of this pointer and of the
        // text, which already holds the layer number counted from 1.
        QLineEdit* edit = layerNnode[k];
        const QString status =
            QStringLiteral("Error! Number of nodes in Layer %1 should be a positive integer").arg(k + 1);
        Changed(edit, [this, edit, status] { CheckIntegerEdit(edit, status); });
    }
    // Unlike the node edits, these fields are emptied without a message when the text is not an
    // integer. Training then finds the field empty when it reads its settings.
    for (QLineEdit* edit : {EdtEpochs, EdtMLPpopGA, EdtMLPgenerations, EdtMLPnpointGA}) {
        Changed(edit, [edit] {
            if (!IsIntegerText(edit->text())) edit->clear();
        });
    }
    Changed(EdtMomentum, [this] { CheckMomentumEdit(EdtMomentum); });
    // Real-valued fields from both training pages, each with the status its check is given.
    // Momentum is not among them because it has a check of its own.
    const std::pair<QLineEdit*, const char*> reals[] = {
        {EdtLearningRate, "Learning Rate should be a Floating Point"},
        {EdtTerminating, "Terminating Error should be a Floating Point"},
        {EdtDecay, "Decay Rate should be a Floating Point"},
        {EdtMLPminGA, "Minimum Weight should be a floating point number"},
        {EdtMLPmaxGA, "Maximum Weight should be a floating point number"},
        {EdtMLPmutationGA, "Mutuation Rate not valid"},
        {EdtMLPterminatingGA, "Terminating should be an Integer"},
    };
    for (const auto& [edit, status] : reals) {
        const QString text = QString::fromLatin1(status);
        // The form edit = edit makes a real variable for the lambda, since C++17 does not allow a
        // structured binding to be captured by name. The text is copied too, as it ends with each
        // pass of the loop.
        Changed(edit, [this, edit = edit, text] { CheckRealEdit(edit, text); });
    }
}

// ---- events of the window

void Tfwrdfrm::closeEvent(QCloseEvent* event) {
    // The base class handles the closing first. The training set is destroyed afterwards because
    // CloseNetworkAndReset leaves that alias alone, and it would otherwise stay in the engine
    // after the window has closed.
    WindowBase::closeEvent(event);
    RunEvent([this] { DestroyIfExists(kTrainingData); });
}

} // namespace quillon
