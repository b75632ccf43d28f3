/*
 * Builds the notebook pages and menu bar of the fuzzy neural network window, ties their controls
 * to the window's actions, and locks, unlocks or clears those controls in groups. Pages come
 * first, then menus, then text checks, because the later steps use widgets the earlier ones made.
 * A button and its menu item mostly call the same method, so a change to an action reaches both.
 * Part of the window's state lives in the widgets themselves: whether an edit is read-only or a
 * button enabled is read back by other methods to decide what may be offered. The checks on typed
 * counts also decide when the membership function editors can be opened.
 */
#include "quillon/windows/NerixWindow.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QMenuBar>
#include <QVBoxLayout>

#include "quillon/windows/IntegerEdit.h"

namespace quillon {

// Captions and patterns alternate between the bars, one pair per file kind. This is not the ";;"
// form that QFileDialog takes, so these texts cannot go to a Qt dialog as they stand. A new kind
// needs both halves, or the pairs after it shift.
const QString Tnerixfrm::kNetworkFilter =
    QStringLiteral("Network File (*.wgt)|*.wgt|Text File (*.txt)|*.txt|All Files(*.*)|*.*");
const QString Tnerixfrm::kTrainingFilter =
    QStringLiteral("Training File (*.trn)|*.trn|Text File (*.txt)|*.txt|All Files(*.*)|*.*");
// Recall also accepts *.trn, so a training file can be picked as recall data without renaming it.
const QString Tnerixfrm::kRecallFilter =
    QStringLiteral("Recall File (*.rcl)|*.rcl|Train File (*.trn)|*.trn|Text File (*.txt)|*.txt|All Files(*.*)|*.*");
const QString Tnerixfrm::kOutputFilter =
    QStringLiteral("Output Files (*.out)|*.out|Text Files (*.txt)|*.txt|All Files (*.*)|*.*");
const QString Tnerixfrm::kLabelFilter =
    QStringLiteral("Label File (*.lab)|*.lab|Text File (*.txt)|*.txt|All Files(*.*)|*.*");
const QString Tnerixfrm::kRuleSaveFilter =
    QStringLiteral("Rule File (*.rul)|*.rul|Text File (*.txt)|*.txt|All Files(*.*)|*.*");
// The patterns match those of kRuleSaveFilter; just the captions differ, so a new rule file
// extension has to be added to both.
const QString Tnerixfrm::kRuleOpenFilter =
    QStringLiteral("Rule Files (*.rul)|*.rul|Text Files (*.txt)|*.txt|All Files (*.*)|*.*");

// The notebook must exist before the Build methods run, since they add their tabs to it, and the
// order of those calls is the order of the tabs.
Tnerixfrm::Tnerixfrm(Context& context, QWidget* parent) : WindowBase(context, parent) {
    setObjectName(QStringLiteral("nerixfrm"));
    setWindowTitle(QStringLiteral("Nerix"));
    auto* central = new QWidget;
    auto* layout = new QVBoxLayout(central);
    auto* titles = new QHBoxLayout;
    titles->addWidget(MakeTitle(QStringLiteral("Fuzzy Neural Network")));
    titles->addStretch();
    titles->addWidget(MakeTitle(QStringLiteral("Fuzzy Neural Network")));
    layout->addLayout(titles);
    NerixNotebook = Named(new QTabWidget, "NerixNotebook");
    layout->addWidget(NerixNotebook);
    setCentralWidget(central);

    BuildCreatePage();
    BuildTrainPage();
    BuildGAPage();
    BuildRecallPage();
    BuildRulesPage();
    BuildMenus();
    // Needs the edits of the Create, Train and Rules pages and the GA edits that BuildGAPage
    // copies from its page, so it cannot move above those calls.
    ConnectChecks();
    // Takes pointers to buttons on two pages and to three menu items, so it has to follow both the
    // page builders and BuildMenus.
    trainingFile_.Attach(LblTrainName, {BtnTrain, BtnViewTrainingFile, BtnGATrain, BtnViewTraining},
                         {MnuBackPropagation, MnuGeneticAlgorithm, MnuViewTraining});

    // Creation: no network file, no GA trainer values, flags clear, plot clear.
    networkFileName_.clear();
    gaMemory_ = GATrainerMemory();
    // With remakeBPTrainer_ clear, nothing asks for a new back-propagation trainer yet;
    // TrainGenetic sets it after a genetic training that ran.
    remakeBPTrainer_ = trainedSinceGA_ = rulesLoaded_ = false;
    ClearPlot();
}

void Tnerixfrm::BuildCreatePage() {
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    auto* group = new QGroupBox(QStringLiteral("New Network Architecture"));
    auto* grid = new QGridLayout(group);
    // The five counts open empty, and Create takes its numbers from what is typed here.
    // LockCreateControls, UnlockCreateControls and ClearCreateControls list the same five edits,
    // so another count has to be added to those lists too.
    EdtInputs = MakeEdit("EdtInputs");
    EdtOutputs = MakeEdit("EdtOutputs");
    EdtMembers = MakeEdit("EdtMembers");
    EdtActions = MakeEdit("EdtActions");
    EdtRules = MakeEdit("EdtRules");
    AddRow(grid, 0, QStringLiteral("Number of Input"), EdtInputs);
    AddRow(grid, 1, QStringLiteral("Number of Outputs"), EdtOutputs);
    AddRow(grid, 2, QStringLiteral("Number of Members"), EdtMembers);
    AddRow(grid, 3, QStringLiteral("Number of Actions"), EdtActions);
    AddRow(grid, 4, QStringLiteral("Number of Rules"), EdtRules);
    BtnEditInputMFs = MakeButton("BtnEditInputMFs", QStringLiteral("Edit Input MFs"));
    BtnEditOutputMFs = MakeButton("BtnEditOutputMFs", QStringLiteral("Edit Output MFs"));
    // Each editor button stands beside the second count it depends on: Edit Input MFs in the
    // Members row, Edit Output MFs in the Actions row. UpdateEditorButtons tests those counts
    // together with Inputs and Outputs.
    grid->addWidget(BtnEditInputMFs, 2, 2);
    grid->addWidget(BtnEditOutputMFs, 3, 2);
    layout->addWidget(group);
    auto* buttons = new QHBoxLayout;
    BtnViewNetwork = MakeButton("BtnViewNetwork", QStringLiteral("View Network File"));
    BtnCreate = MakeButton("BtnCreate", QStringLiteral("Create"));
    // No network file is named yet. Later TakeBackControls offers the button while the window's
    // caption is "Nerix " followed by the file name held.
    BtnViewNetwork->setEnabled(false);
    buttons->addWidget(BtnViewNetwork);
    buttons->addStretch();
    buttons->addWidget(BtnCreate);
    layout->addLayout(buttons);
    layout->addStretch();
    NerixNotebook->addTab(page, QStringLiteral("Create"));

    Click(BtnCreate, [this] { Create(); });
    Click(BtnEditInputMFs, [this] { EditInputMFs(); });
    Click(BtnEditOutputMFs, [this] { EditOutputMFs(); });
    Click(BtnViewNetwork, [this] { ViewNetwork(); });
}

void Tnerixfrm::BuildTrainPage() {
    auto* page = new QWidget;
    auto* layout = new QGridLayout(page);
    PrgRMSErrorNerix = Named(new QProgressBar, "PrgRMSErrorNerix");
    PrgRMSErrorNerix->setValue(0);
    ImgRMSErrorNerix = Named(new ErrorPlot(201, 121), "ImgRMSErrorNerix");
    // "None" is more than a caption: TrainBackPropagation compares the label with this exact text
    // and calls LoadTrainingData when they match. Changing the word here means changing it there
    // and in ClearBPTrainControls as well.
    LblTrainName = Named(new QLabel(QStringLiteral("None")), "LblTrainName");
    LblRMSErrorNerix = Named(new QLabel, "LblRMSErrorNerix");
    LblNumberEpochsNerix = Named(new QLabel(QStringLiteral("0")), "LblNumberEpochsNerix");
    auto* info = new QGridLayout;
    AddRow(info, 0, QStringLiteral("Training File:"), LblTrainName);
    AddRow(info, 1, QStringLiteral("RMS Error:"), LblRMSErrorNerix);
    AddRow(info, 2, QStringLiteral("Epochs completed:"), LblNumberEpochsNerix);
    layout->addWidget(PrgRMSErrorNerix, 0, 0, 1, 2);
    layout->addWidget(ImgRMSErrorNerix, 1, 0);
    layout->addLayout(info, 1, 1);

    auto* params = new QGroupBox(QStringLiteral("Training  Parameters"));
    auto* grid = new QGridLayout(params);
    EdtLearningRateNerix = MakeEdit("EdtLearningRateNerix", QStringLiteral("0.1"));
    EdtMomentumNerix = MakeEdit("EdtMomentumNerix", QStringLiteral("0.8"));
    EdtEpochsNerix = MakeEdit("EdtEpochsNerix", QStringLiteral("10"));
    EdtTerminatingNerix = MakeEdit("EdtTerminatingNerix", QStringLiteral("0.001"));
    // The terminating error can be read but not typed over until UnlockBPTrainControls opens it
    // with the other parameters.
    EdtTerminatingNerix->setReadOnly(true);
    AddRow(grid, 0, QStringLiteral("Learning Rate:"), EdtLearningRateNerix);
    AddRow(grid, 1, QStringLiteral("Momentum:"), EdtMomentumNerix);
    AddRow(grid, 2, QStringLiteral("Epochs:"), EdtEpochsNerix);
    AddRow(grid, 3, QStringLiteral("Terminating Error"), EdtTerminatingNerix);
    // Learning with forgetting is not offered here: the box stays hidden.
    ChkLWF = Named(new QCheckBox(QStringLiteral("LWF")), "ChkLWF");
    // The decay edit and its label are made although they are hidden, because ConnectChecks
    // connects to the edit. Enabling ChkLWF in UnlockBPTrainControls does not bring the box back,
    // since a hidden widget stays hidden when it is enabled.
    EdtDecay = MakeEdit("EdtDecay");
    LblDecay = Named(new QLabel(QStringLiteral("Decay")), "LblDecay");
    grid->addWidget(ChkLWF, 4, 0);
    grid->addWidget(LblDecay, 5, 0);
    grid->addWidget(EdtDecay, 5, 1);
    ChkLWF->hide();
    EdtDecay->hide();
    LblDecay->hide();
    layout->addWidget(params, 2, 0);

    auto* mode = new QGroupBox(QStringLiteral("Mode"));
    auto* modeLayout = new QVBoxLayout(mode);
    RdoPattern = MakeRadio("RdoPattern", QStringLiteral("Pattern"));
    RdoBatch = MakeRadio("RdoBatch", QStringLiteral("Batch"));
    // TrainBackPropagation reads this button and not RdoPattern: checked means batch, unchecked
    // means pattern.
    RdoBatch->setChecked(true);
    modeLayout->addWidget(RdoPattern);
    modeLayout->addWidget(RdoBatch);
    layout->addWidget(mode, 2, 1);

    BtnViewTrainingFile = MakeButton("BtnViewTrainingFile", QStringLiteral("View Training File"));
    BtnTrain = MakeButton("BtnTrain", QStringLiteral("Train"));
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(BtnViewTrainingFile);
    buttons->addStretch();
    buttons->addWidget(BtnTrain);
    layout->addLayout(buttons, 3, 0, 1, 2);
    // The element type is spelled out because a bare braced list of pointers to different widget
    // classes has no common type to deduce. These four stay off until UnlockBPTrainControls
    // enables them.
    for (QWidget* w : std::initializer_list<QWidget*>{RdoPattern, RdoBatch, BtnViewTrainingFile, BtnTrain})
        w->setEnabled(false);
    NerixNotebook->addTab(page, QStringLiteral("Train"));

    // Esc on the Train button stops back-propagation after the current epoch.
    StopTrainingOnEscape(BtnTrain);
    // Esc has to reach the button during a training, so it stays enabled and can be clicked again;
    // trainingActive_ makes TrainBackPropagation turn that second call away.
    Click(BtnTrain, [this] { TrainBackPropagation(); });
    Click(BtnViewTrainingFile, [this] { ViewTraining(); });
}

// Configures the shared GA page with this window's object names and texts, then keeps direct
// pointers to its widgets so that the rest of the window can use them like its own.
void Tnerixfrm::BuildGAPage() {
    // Designated initialisers must keep the order in which the fields are declared, so a new entry
    // goes in at its declared place and not simply at the end.
    gaPage_ = new GAPage({.result = "LblTrainingError",
                          .generations = "EdtNerixGenerations",
                          .terminating = "EdtNerixRMSError",
                          .population = "EdtNerixPopSize",
                          .mutation = "EdtNerixMutation",
                          .minWeight = "EdtNerixMinWeight",
                          .maxWeight = "EdtNerixMaxWeight",
                          .points = "EdtNerixGAPointN",
                          .tournamentFirst = true,
                          .numbersCaption = QStringLiteral("Network Attributes"),
                          .terminatingText = QStringLiteral("0.001"),
                          .terminatingCleared = QStringLiteral("0.001"),
                          .terminatingReadOnly = true});
    // These are the page's own widgets, not copies: disabling BtnGATrain disables the page's
    // BtnTrain. The pointers hold as long as the page lives, and addTab gives the page to the
    // notebook, which deletes it with itself.
    LblTrainingError = gaPage_->LblResult;
    EdtNerixGenerations = gaPage_->EdtGenerations;
    EdtNerixRMSError = gaPage_->EdtTerminating;
    EdtNerixPopSize = gaPage_->EdtPopulation;
    EdtNerixMutation = gaPage_->EdtMutation;
    EdtNerixMinWeight = gaPage_->EdtMinWeight;
    EdtNerixMaxWeight = gaPage_->EdtMaxWeight;
    ChkFitnessNormalisation = gaPage_->ChkFitnessNormalisation;
    ChkElitism = gaPage_->ChkElitism;
    Rdo1Point = gaPage_->Rdo1Point;
    RdoUniform = gaPage_->RdoUniform;
    RdoNPoint = gaPage_->RdoNPoint;
    EdtNerixGAPointN = gaPage_->EdtPoints;
    RdoRoulette = gaPage_->RdoRoulette;
    RdoTournament = gaPage_->RdoTournament;
    BtnGATrain = gaPage_->BtnTrain;
    BtnViewTraining = gaPage_->BtnViewTraining;
    // The choices and both buttons wait for UnlockGATrainControls. TakeBackControls then offers
    // BtnGATrain only with a fitting training set, an unlocked page and no training running.
    SetEnabled({RdoTournament, RdoRoulette, ChkFitnessNormalisation, ChkElitism, Rdo1Point, RdoUniform, RdoNPoint,
                BtnGATrain, BtnViewTraining},
               false);
    NerixNotebook->addTab(gaPage_, QStringLiteral("Genetic Algorithms"));

    Click(BtnGATrain, [this] { TrainGenetic(); });
    // The same viewer as BtnViewTrainingFile on the Train page, as both trainings use the one
    // training set.
    Click(BtnViewTraining, [this] { ViewTraining(); });
}

void Tnerixfrm::BuildRecallPage() {
    // The values are matched by position: the two object names of the edits first, then the
    // captions. Swapping two strings would still compile.
    recallPage_ = new RecallPage({"EdtRecallNerix", "EdtOutputNerix", QStringLiteral("Recall File:"),
                                  QStringLiteral("Output File:"), QStringLiteral("Open Recall File")});
    // As with the GA page, these point at the page's own widgets, so a lock through recallPage_
    // and one through these members act on the same controls.
    EdtRecallNerix = recallPage_->EdtRecall;
    EdtOutputNerix = recallPage_->EdtOutput;
    BtnOpenRecall = recallPage_->BtnOpenRecall;
    BtnViewRecall = recallPage_->BtnViewRecall;
    BtnOpenOutput = recallPage_->BtnOpenOutput;
    BtnViewOutput = recallPage_->BtnViewOutput;
    BtnRecall = recallPage_->BtnRecall;
    NerixNotebook->addTab(recallPage_, QStringLiteral("Recall"));

    Click(BtnRecall, [this] { Recall(); });
    Click(BtnOpenRecall, [this] { LoadRecallData(); });
    Click(BtnViewRecall, [this] { ViewRecall(); });
    // Choosing the output file runs nothing by itself. Recall asks for the file when none has been
    // chosen, so the two buttons can be used in either order.
    Click(BtnOpenOutput, [this] { ChooseOutputFile(); });
    Click(BtnViewOutput, [this] { ViewOutput(); });
}

void Tnerixfrm::BuildRulesPage() {
    auto* page = new QWidget;
    auto* layout = new QGridLayout(page);
    auto* rules = new QGroupBox(QStringLiteral("Rules"));
    auto* rulesGrid = new QGridLayout(rules);
    // Both thresholds open with a number because ExtractRules parses the texts as they stand and
    // gives up when either is not a real. TryLabelsOnNetwork uses the same 1.0 for its trial
    // extraction.
    EdtThresIn = MakeEdit("EdtThresIn", QStringLiteral("1.0"));
    EdtThresOut = MakeEdit("EdtThresOut", QStringLiteral("1.0"));
    AddRow(rulesGrid, 0, QStringLiteral("Threshold In:"), EdtThresIn);
    AddRow(rulesGrid, 1, QStringLiteral("Threshold Out:"), EdtThresOut);
    BtnExtractRules = MakeButton("BtnExtractRules", QStringLiteral("Extract Rules"));
    rulesGrid->addWidget(BtnExtractRules, 2, 1);
    layout->addWidget(rules, 0, 0);

    auto* label = new QGroupBox(QStringLiteral("Label"));
    auto* labelGrid = new QGridLayout(label);
    EdtLabelFile = MakeEdit("EdtLabelFile");
    // The text is compared with the last file of the label save and open dialogs to decide which
    // viewer may work. Typing here would break that match, so the edit takes its text from code
    // alone.
    EdtLabelFile->setReadOnly(true);
    // Despite its name, this button saves: it leads to SaveLabelFile. Label files are loaded from
    // the menu, through MnuLoadLabel.
    BtnOpenLabel = MakeButton("BtnOpenLabel", QStringLiteral("Save..."));
    BtnViewLabel = MakeButton("BtnViewLabel", QStringLiteral("View"));
    BtnOpenLabel->setToolTip(QStringLiteral("Save As Label File"));
    BtnViewLabel->setToolTip(QStringLiteral("View Label File"));
    AddRow(labelGrid, 0, QStringLiteral("Label File:"), EdtLabelFile);
    labelGrid->addWidget(BtnOpenLabel, 0, 2);
    labelGrid->addWidget(BtnViewLabel, 0, 3);
    layout->addWidget(label, 0, 1);

    BtnLabelNerix = MakeButton("BtnLabelNerix", QStringLiteral("Label"));
    // Two buttons carry the caption View Rules. This one shows the file the rules were last saved
    // to, and ViewInRulesBtn shows the file they were loaded from.
    ViewOutRulesBtn = MakeButton("ViewOutRulesBtn", QStringLiteral("View Rules"));
    BtnSaveRules = MakeButton("BtnSaveRules", QStringLiteral("Save Rules"));
    BtnLoadRules = MakeButton("BtnLoadRules", QStringLiteral("Load Rules"));
    BtnInsertRules = MakeButton("BtnInsertRules", QStringLiteral("Insert Rules"));
    ViewInRulesBtn = MakeButton("ViewInRulesBtn", QStringLiteral("View Rules"));
    auto* out = new QHBoxLayout;
    out->addWidget(BtnLabelNerix);
    out->addWidget(BtnSaveRules);
    out->addWidget(ViewOutRulesBtn);
    auto* in = new QHBoxLayout;
    in->addWidget(BtnLoadRules);
    in->addWidget(BtnInsertRules);
    in->addWidget(ViewInRulesBtn);
    layout->addLayout(out, 1, 0, 1, 2);
    layout->addLayout(in, 2, 0, 1, 2);
    layout->setRowStretch(3, 1);
    // Nothing on this page works without a network or rule set, so the buttons start disabled.
    // Label, LoadLabelFile, ExtractRules and LoadRules enable the ones their results make useful.
    SetEnabled({BtnExtractRules, BtnOpenLabel, BtnViewLabel, BtnLabelNerix, ViewOutRulesBtn, BtnSaveRules,
                BtnLoadRules, BtnInsertRules, ViewInRulesBtn},
               false);
    NerixNotebook->addTab(page, QStringLiteral("Extract/Insert Rules"));

    Click(BtnLabelNerix, [this] { Label(); });
    Click(BtnOpenLabel, [this] { SaveLabelFile(); });
    // Shows a label file that was saved, not one that was opened. After opening one.lab with
    // two.lab as the last saved file, the edit reads one.lab, the names differ, and ViewSavedLabel
    // does nothing; MnuViewLabel shows one.lab instead.
    Click(BtnViewLabel, [this] { ViewSavedLabel(); });
    Click(BtnExtractRules, [this] { ExtractRules(); });
    Click(BtnSaveRules, [this] { SaveRules(); });
    Click(ViewOutRulesBtn, [this] { ViewSavedRules(); });
    Click(BtnLoadRules, [this] { LoadRules(); });
    Click(BtnInsertRules, [this] { InsertRules(); });
    Click(ViewInRulesBtn, [this] { ViewLoadedRules(); });
}

// Makes the items first, then disables those that need a network, then connects them. The item
// pointers must be set before DisableNetworkMenus and Trigger use them.
void Tnerixfrm::BuildMenus() {
    QMenu* network = menuBar()->addMenu(QStringLiteral("&Network"));
    MnuCreateNetwork = MakeItem(network, "MnuCreateNetwork", QStringLiteral("&Create Network"));
    MnuLoadNetwork = MakeItem(network, "MnuLoadNetwork", QStringLiteral("Load &Network File"));
    MnuViewNetwork = MakeItem(network, "MnuViewNetwork", QStringLiteral("&View Network"));
    MnuSave = MakeItem(network, "MnuSave", QStringLiteral("&Save "));
    MnuSaveAs = MakeItem(network, "MnuSaveAs", QStringLiteral("Save &As"));
    MnuCloseAll = MakeItem(network, "MnuCloseAll", QStringLiteral("Close &All"));
    MnuExit = MakeItem(network, "MnuExit", QStringLiteral("E&xit"));
    QMenu* train = menuBar()->addMenu(QStringLiteral("&Train"));
    MnuLoadTraining = MakeItem(train, "MnuLoadTraining", QStringLiteral("&Load Training File"));
    MnuViewTraining = MakeItem(train, "MnuViewTraining", QStringLiteral("View &Training File"));
    MnuBackPropagation = MakeItem(train, "MnuBackPropagation", QStringLiteral("&BackPropagation"));
    MnuGeneticAlgorithm = MakeItem(train, "MnuGeneticAlgorithm", QStringLiteral("Genetic &Algorithm"));
    QMenu* recall = menuBar()->addMenu(QStringLiteral("&Recall"));
    MnuLoadRecall = MakeItem(recall, "MnuLoadRecall", QStringLiteral("&Load Recall File"));
    MnuRecall = MakeItem(recall, "MnuRecall", QStringLiteral("&Recall"));
    MnuViewRecall = MakeItem(recall, "MnuViewRecall", QStringLiteral("&View Recall"));
    MnuViewOutput = MakeItem(recall, "MnuViewOutput", QStringLiteral("View &Output"));
    QMenu* rules = menuBar()->addMenu(QStringLiteral("E&xtract Rules"));
    MnuLoadLabel = MakeItem(rules, "MnuLoadLabel", QStringLiteral("Load &Label File"));
    MnuSaveAsLabel = MakeItem(rules, "MnuSaveAsLabel", QStringLiteral("&Save As Label File"));
    MnuSaveAsRule = MakeItem(rules, "MnuSaveAsRule", QStringLiteral("Save &As Rule File"));
    MnuViewLabel = MakeItem(rules, "MnuViewLabel", QStringLiteral("View La&bel File"));
    MnuViewRule = MakeItem(rules, "MnuViewRule", QStringLiteral("View R&ule File"));
    QMenu* help = menuBar()->addMenu(QStringLiteral("&Help"));
    MnuContents = MakeItem(help, "MnuContents", QStringLiteral("Contents"));
    MnuAbout = MakeItem(help, "MnuAbout", QStringLiteral("&About..."));

    // The Build methods set the buttons' first state on their own pages; this gives the menu items
    // the matching one.
    DisableNetworkMenus();

    Trigger(MnuCreateNetwork, [this] { Create(); });
    Trigger(MnuLoadNetwork, [this] { LoadNetwork(); });
    Trigger(MnuViewNetwork, [this] { ViewNetwork(); });
    Trigger(MnuSave, [this] { Save(); });
    Trigger(MnuSaveAs, [this] { SaveAs(); });
    Trigger(MnuCloseAll, [this] { CloseAll(); });
    Trigger(MnuExit, [this] { Exit(); });
    Trigger(MnuLoadTraining, [this] { LoadTrainingData(); });
    Trigger(MnuViewTraining, [this] { ViewTraining(); });
    // A menu item can start a training just as the button can, so the guard against a second start
    // sits in TrainBackPropagation and TrainGenetic and not in the button handlers.
    Trigger(MnuBackPropagation, [this] { TrainBackPropagation(); });
    Trigger(MnuGeneticAlgorithm, [this] { TrainGenetic(); });
    Trigger(MnuLoadRecall, [this] { LoadRecallData(); });
    Trigger(MnuRecall, [this] { Recall(); });
    Trigger(MnuViewRecall, [this] { ViewRecall(); });
    Trigger(MnuViewOutput, [this] { ViewOutput(); });
    Trigger(MnuLoadLabel, [this] { LoadLabelFile(); });
    Trigger(MnuSaveAsLabel, [this] { SaveLabelFile(); });
    Trigger(MnuSaveAsRule, [this] { SaveRules(); });
    // Unlike the View button on the rules page, this item shows the label file that was opened.
    // Both depend on what EdtLabelFile names, so usually just one of them applies.
    Trigger(MnuViewLabel, [this] { ViewOpenedLabel(); });
    // Follows ViewOutRulesBtn, the viewer of saved rules. Loaded rules have a button but no menu
    // item.
    Trigger(MnuViewRule, [this] { ViewSavedRules(); });
    Trigger(MnuContents, [this] { Ctx().HelpContents(); });
    Trigger(MnuAbout, [this] { Ctx().Show(&SharedForms::nerixAbout); });
}

// ---- control groups

void Tnerixfrm::DisableNetworkMenus() {
    // Create, Load Network, Close All, Exit and the Help items are left out because they make
    // sense without a network; without the first two there would be no way to get one from the
    // menu.
    SetEnabled({MnuViewNetwork, MnuSave, MnuSaveAs, MnuLoadTraining, MnuViewTraining, MnuBackPropagation,
                MnuGeneticAlgorithm, MnuLoadRecall, MnuRecall, MnuViewRecall, MnuViewOutput, MnuLoadLabel,
                MnuSaveAsLabel, MnuSaveAsRule, MnuViewLabel, MnuViewRule},
               false);
}

// View Network File is left to the window's offer: it follows the file the
// caption names.
void Tnerixfrm::LockCreateControls() {
    // The read-only state is also a signal. UpdateEditorButtons returns at once while EdtInputs is
    // read-only, and TakeBackControls does not offer BtnCreate then, so disabling the buttons
    // without this line would not last.
    SetReadOnly({EdtInputs, EdtOutputs, EdtMembers, EdtActions, EdtRules}, true);
    SetEnabled({BtnEditInputMFs, BtnEditOutputMFs, BtnCreate}, false);
}

void Tnerixfrm::UnlockCreateControls() {
    SetReadOnly({EdtInputs, EdtOutputs, EdtMembers, EdtActions, EdtRules}, false);
    BtnCreate->setEnabled(true);
    // The editors depend on the counts typed, not on the page being open. UpdateEditorButtons
    // enables them on the next change that leaves both counts of a pair as integers.
    SetEnabled({BtnEditInputMFs, BtnEditOutputMFs}, false);
}

// Can be called while a training runs. The parameters are then locked at once, but Train is only
// marked through trainLockPending_, and TrainBackPropagation disables it after RunEpochs returns.
void Tnerixfrm::LockBPTrainControls() {
    SetReadOnly({EdtLearningRateNerix, EdtMomentumNerix, EdtEpochsNerix, EdtTerminatingNerix}, true);
    SetEnabled({ChkLWF, RdoBatch, RdoPattern, BtnViewTrainingFile}, false);
    // Esc on Train is the only way to stop a running training: the button
    // is locked once that training has ended.
    if (trainingActive_)
        trainLockPending_ = true;
    else
        BtnTrain->setEnabled(false);
}

void Tnerixfrm::UnlockBPTrainControls() {
    SetReadOnly({EdtLearningRateNerix, EdtMomentumNerix, EdtEpochsNerix, EdtTerminatingNerix}, false);
    // Enables Train without asking for a training set. TakeBackControls withdraws it after the
    // event when no fitting set is held and no training runs.
    SetEnabled({ChkLWF, RdoBatch, RdoPattern, BtnTrain, BtnViewTrainingFile}, true);
}

// The page remembers that it is locked, and TakeBackControls asks it through Locked() before
// offering BtnGATrain.
void Tnerixfrm::LockGATrainControls() { gaPage_->Lock(); }

void Tnerixfrm::UnlockGATrainControls() {
    gaPage_->Unlock();
    BtnGATrain->setEnabled(true);
}

// Reaches beyond the recall page and also closes the label file's Save and View buttons, which
// stand on the rules page.
void Tnerixfrm::LockRecallControls() {
    recallPage_->Lock();
    SetEnabled({BtnOpenLabel, BtnViewLabel}, false);
}

// Does not reopen the two label buttons that LockRecallControls closed. Label, LoadLabelFile and
// SaveLabelFile enable them again when there is something to save or view.
void Tnerixfrm::UnlockRecallControls() {
    // The file edits show dialog choices only: what they show is what recall uses.
    SetReadOnly({EdtRecallNerix, EdtOutputNerix}, true);
    // The viewers and Recall follow the files the engine holds.
    BtnOpenRecall->setEnabled(true);
}

void Tnerixfrm::LockRulesControls() {
    // The recall file buttons are closed here too. Disabling BtnOpenRecall matters twice, because
    // TakeBackControls reads its state to decide whether the recall and output viewers may be
    // offered.
    SetEnabled({BtnLabelNerix, BtnExtractRules, EdtLabelFile, EdtThresIn, EdtThresOut, BtnOpenRecall, BtnViewRecall,
                BtnOpenOutput, BtnViewOutput},
               false);
    // The rule files and their viewers wait for a network as well.
    SetEnabled({BtnOpenLabel, BtnViewLabel, BtnSaveRules, ViewOutRulesBtn, BtnLoadRules, BtnInsertRules,
                ViewInRulesBtn},
               false);
}

void Tnerixfrm::ClearCreateControls() {
    for (QLineEdit* edit : {EdtInputs, EdtOutputs, EdtMembers, EdtActions, EdtRules}) edit->clear();
}

void Tnerixfrm::ClearBPTrainControls() {
    // Back to the text that makes the next back-propagation ask for a training file.
    LblTrainName->setText(QStringLiteral("None"));
    EdtLearningRateNerix->setText(QStringLiteral("0.3"));
    EdtMomentumNerix->setText(QStringLiteral("0.8"));
    EdtEpochsNerix->setText(QStringLiteral("10"));
    EdtTerminatingNerix->setText(QStringLiteral("0.001"));
    ChkLWF->setChecked(false);
    RdoBatch->setChecked(true);
    RdoPattern->setChecked(false);
    ClearPlot();
    LblRMSErrorNerix->clear();
    LblNumberEpochsNerix->setText(QStringLiteral("0"));
    PrgRMSErrorNerix->setValue(0);
}

void Tnerixfrm::ClearGATrainControls() { gaPage_->Clear(); }

void Tnerixfrm::ClearRecallControls() { recallPage_->Clear(); }

void Tnerixfrm::ClearRulesControls() {
    EdtLabelFile->clear();
    // Back to the thresholds the window opens with: an empty one is no real.
    EdtThresIn->setText(QStringLiteral("1.0"));
    EdtThresOut->setText(QStringLiteral("1.0"));
}

// ---- edit checks

void Tnerixfrm::ConnectChecks() {
    // Covers the integer edits made by this window. Those of the GA page get their own check
    // further down, which empties a bad text without a message.
    KeepWithinInteger({EdtInputs, EdtOutputs, EdtMembers, EdtActions, EdtRules, EdtEpochsNerix});
    // The order matters: edited counts are dropped first, then the text is checked, and the editor
    // buttons come last because the check may have emptied or replaced the text they depend on.
    Changed(EdtInputs, [this] {
        DropEditedCounts(EdtInputs, inputMFsEdited_, inputsValid_, conditionCounts_);
        // Once createdOnce_ is set, the minimum is no longer enforced while typing and just a text
        // that is no integer is emptied. Before that, typing 0 brings the message and puts 1 in
        // its place.
        if (createdOnce_) {
            if (!IsIntegerText(EdtInputs->text())) EdtInputs->clear();
        } else {
            CheckCountEdit(EdtInputs, 1, QStringLiteral("Inputs need to be >= 1"), QStringLiteral("1"), false);
        }
        UpdateEditorButtons();
    });
    Changed(EdtOutputs, [this] {
        DropEditedCounts(EdtOutputs, outputMFsEdited_, outputsValid_, actionCounts_);
        CheckCountEdit(EdtOutputs, 1, QStringLiteral("Outputs need to be >= 1"), QStringLiteral("1"), false);
        UpdateEditorButtons();
    });
    // Members belong to no edited list of their own, so nothing is dropped here. Inputs and
    // Outputs do drop theirs, because they set how many variables such a list must cover.
    Changed(EdtMembers, [this] {
        CheckCountEdit(EdtMembers, 2, QStringLiteral("Members need to be >= 2"), QStringLiteral("2"), true);
        UpdateEditorButtons();
    });
    Changed(EdtActions, [this] {
        CheckCountEdit(EdtActions, 2, QStringLiteral("Actions need to be >= 2"), QStringLiteral("2"), true);
        UpdateEditorButtons();
    });
    Changed(EdtRules, [this] {
        int value = 0;
        const bool integer = ReadInteger(EdtRules->text(), value);
        // Called on every change, good or bad, with the verdict as its first argument. A text that
        // is no integer is left in place here, whereas CheckCountEdit empties it.
        Complain(!integer, QStringLiteral("Error - Number of Rules must be a positive integer"));
        if (integer && value <= 0) {
            Message(QStringLiteral("Rules need to be >= 1"));
            EdtRules->setText(QStringLiteral("1"));
        }
    });
    Changed(EdtEpochsNerix, [this] {
        CheckCountEdit(EdtEpochsNerix, 1, QStringLiteral("Epochs need to be >= 1"), QStringLiteral("1"), false);
        // Enabled whatever the check found. The offer made after the event takes Train back if no
        // training set is ready.
        BtnTrain->setEnabled(true);
    });
    // The GA page's integers, as the MLP window's: a text that is not one is emptied.
    for (QLineEdit* edit : {EdtNerixPopSize, EdtNerixGenerations, EdtNerixGAPointN}) {
        // The pointer is captured by value. A reference to the loop variable would dangle by the
        // time the handler runs.
        Changed(edit, [edit] {
            if (!IsIntegerText(edit->text())) edit->clear();
        });
    }
    Changed(EdtMomentumNerix, [this] { CheckMomentumEdit(EdtMomentumNerix); });
    Changed(EdtLearningRateNerix,
            [this] { CheckRealEdit(EdtLearningRateNerix, QStringLiteral("Learning Rate should be a Floating Point")); });
    Changed(EdtTerminatingNerix, [this] {
        CheckRealEdit(EdtTerminatingNerix, QStringLiteral("Terminating Error should be a Floating Point"));
        BtnTrain->setEnabled(true);
    });
    Changed(EdtDecay, [this] { CheckRealEdit(EdtDecay, QStringLiteral("Decay Rate should be a Floating Point")); });
    Changed(EdtNerixMinWeight, [this] {
        CheckRealEdit(EdtNerixMinWeight, QStringLiteral("Error! - Minimum value should be a floating point number"));
    });
    Changed(EdtNerixMaxWeight, [this] {
        CheckRealEdit(EdtNerixMaxWeight, QStringLiteral("Error! - Maximum value should be a floating point number"));
    });
    // This judges the text as it is typed. ExtractRules still parses both thresholds itself and
    // stops before dropping the held rules if one fails.
    Changed(EdtThresIn, [this] { CheckRealEdit(EdtThresIn, QStringLiteral("Threshold In should be a Floating Point")); });
    Changed(EdtThresOut,
            [this] { CheckRealEdit(EdtThresOut, QStringLiteral("Threshold Out should be a Floating Point")); });
}

// Judges a count as it is typed: an empty text passes, a text that is no integer is emptied, and a
// value below the minimum brings the message and the reset text. Outputs with "0" gives 0 < 1, so
// the edit ends at "1".
void Tnerixfrm::CheckCountEdit(QLineEdit* edit, int minimum, const QString& message, const QString& reset,
                               bool twoCharsOnly) {
    const QString text = edit->text();
    if (text.isEmpty()) return;
    int value = 0;
    if (!ReadInteger(text, value)) {
        edit->clear();
        return;
    }
    // The member and action counts are judged at two characters only, so a
    // first digit can still be typed on ("1" on the way to "12").
    if (twoCharsOnly && text.size() != 2) return;
    if (value < minimum) {
        Message(message);
        // The callers pass the minimum itself as the reset text, so a check of the new text finds
        // nothing more to refuse.
        edit->setText(reset);
    }
}

// Serves inputs and outputs alike: the caller passes its own pair of flags, which are changed
// through the references, and its list of counts, which is only measured.
void Tnerixfrm::DropEditedCounts(QLineEdit* countEdit, bool& edited, bool& closedValid,
                                 const std::vector<int>& counts) {
    // A text still being typed decides nothing; another number of variables
    // does: counts edited one by one no longer fit, and the single count edit
    // speaks for them all again.
    int count = 0;
    // The tests run left to right, so count is filled before it is compared. With three edited
    // counts, typing "3" keeps them, while "4" clears both flags. The list itself is left as it
    // is; the cleared flags are what put it out of use.
    if (!edited || !ReadInteger(countEdit->text(), count) || count == static_cast<int>(counts.size())) return;
    edited = closedValid = false;
}

// Runs after each checked change of the four counts. While the page is locked it leaves the
// buttons as LockCreateControls set them, so filling the edits with the shape of an existing
// network cannot open the editors.
void Tnerixfrm::UpdateEditorButtons() {
    if (EdtInputs->isReadOnly()) return;
    // An editor needs the number of variables and the number of sets for each, so one count alone
    // is not enough: Inputs "3" opens it only once Members holds an integer too.
    BtnEditInputMFs->setEnabled(IsIntegerText(EdtInputs->text()) && IsIntegerText(EdtMembers->text()));
    BtnEditOutputMFs->setEnabled(IsIntegerText(EdtOutputs->text()) && IsIntegerText(EdtActions->text()));
}

} // namespace quillon
