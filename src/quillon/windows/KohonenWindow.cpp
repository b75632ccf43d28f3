/*
 * Builds the window for a Kohonen network, with four tab pages and a menu bar, and wires its
 * buttons and menu items to the handlers that load, train, map, recall and label. The constructor
 * builds the pages first, then the menus, and connects the edit checks last, because each step
 * uses widgets made before it. At run time WhatIsHeld asks the engine which objects exist and fit
 * the network, and TakeBackControls turns that answer, together with a few window flags, into the
 * set of controls offered. The lock, unlock and clear groups change what can be typed or seen, and
 * one of them feeds back: the read-only state of the inputs edit tells TakeBackControls whether a
 * network may be created.
 */
#include "quillon/windows/KohonenWindow.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QMenuBar>
#include <QVBoxLayout>
#include <cmath>

#include "quillon/windows/IntegerEdit.h"

namespace quillon {

// Each filter is a run of description|pattern pairs split by bars. QFileDialog expects entries
// joined by two semicolons, so these strings cannot be handed to it as they stand. The first pair
// differs between filters to suit the kind of file being asked for.
const QString Tsomfrm::kOpenNetworkFilter = QStringLiteral("Network File(*.wgt)|*.wgt|All Files(*.*)|*.*");
const QString Tsomfrm::kSaveNetworkFilter =
    QStringLiteral("Network File(*.wgt)|*.wgt|Text File(*.txt)|*.txt|All Files(*.*)|*.*");
const QString Tsomfrm::kTrainingFilter =
    QStringLiteral("Training File(*.trn)|*.trn|Recall File(*.rcl)|*.rcl|Text File|*.txt|All Files(*.*)|*.*");
const QString Tsomfrm::kRecallFilter =
    QStringLiteral("Recall File(*.rcl)|*.rcl|Text File(*.txt)|*.txt|Training File(*.trn)|*.trn|All Files(*.*)|*.*");
const QString Tsomfrm::kOpenMapFilter =
    QStringLiteral("Map File(*.map)|*.map|Output File(*.out)|*.out|Text File(*.txt)|*.txt|All Files(*.*)|*.*");
const QString Tsomfrm::kSaveMapFilter =
    QStringLiteral("Map File(*.map)|*.map|Text File(*.txt)|*.txt|All Files(*.*)|*.*");
const QString Tsomfrm::kRecallOutputMenuFilter =
    QStringLiteral("Output File(*.out)|*.out|Text File(*.txt)|*.txt|All Files(*.*)|*.*");
const QString Tsomfrm::kRecallOutputButtonFilter =
    QStringLiteral("Output File (*.out)|*.out|Text Files (*.txt)|*.txt|All Files (*.*)|*.*");
const QString Tsomfrm::kLabelFilter =
    QStringLiteral("Label File(*.lbl)|*.lbl|Text File(*.txt)|*.txt|All Files(*.*)|*.*");

// Rounds a double to the nearest value with 40 significant bits and a narrower exponent range. No
// value comes back for infinity, NaN or a result too large, while a result too small becomes zero.
// The sign is kept, since the limits are tested on the magnitude.
std::optional<double> Tsomfrm::AsSixByteReal(double value) {
    if (!std::isfinite(value)) return std::nullopt;
    // Negative zero compares equal to zero as well, so it leaves here as plain 0.0.
    if (value == 0.0) return 0.0;
    int exponent = 0;
    const double fraction = std::frexp(value, &exponent); // 0.5 <= |fraction| < 1
    // 40 significant bits: the hidden leading bit and the 39-bit fraction.
    const double rounded = std::ldexp(std::nearbyint(std::ldexp(fraction, 40)), exponent - 40);
    const double magnitude = std::fabs(rounded);
    // The range is tested after rounding, so a value that rounding pushes over a limit is judged
    // by what would be returned.
    if (magnitude > 1.7e38) return std::nullopt;
    if (magnitude < 2.9e-39) return 0.0;
    return rounded;
}

// Lays out the frame of the window and then fills the tabs. The tab order on screen is the order
// of the Build calls, because each one appends its page to NBsom.
Tsomfrm::Tsomfrm(Context& context, QWidget* parent) : WindowBase(context, parent) {
    setObjectName(QStringLiteral("somfrm"));
    setWindowTitle(QStringLiteral("Kohonen"));
    statusBar()->setObjectName(QStringLiteral("StatusBarSOM"));
    menuBar()->setObjectName(QStringLiteral("DlgSomMainMenu"));
    auto* central = new QWidget;
    auto* layout = new QVBoxLayout(central);
    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("Training File:")));
    LblTrainingFile = Named(new QLabel(QStringLiteral("None")), "LblTrainingFile");
    top->addWidget(LblTrainingFile);
    top->addStretch();
    auto* title = new QLabel(QStringLiteral("Kohonen Network"));
    QFont font = title->font();
    font.setBold(true);
    title->setFont(font);
    top->addWidget(title);
    layout->addLayout(top);
    NBsom = Named(new QTabWidget, "NBsom");
    layout->addWidget(NBsom);
    // The central widget is created without a parent; this call hands it to the window, which then
    // owns it and everything placed in its layouts.
    setCentralWidget(central);

    BuildCreatePage();
    BuildTrainingPage();
    BuildMapPage();
    BuildLabelPage();
    BuildMenus();
    // This comes after the pages because it connects edits of both the Create and the Training
    // page, whose pointers are set only while those pages are built.
    ConnectChecks();
}

// Builds the page where the network's sizes are typed. The two- and three-dimensional groups have
// grid rows of their own, and one of them is hidden at a time, so switching needs no change to the
// layout.
void Tsomfrm::BuildCreatePage() {
    auto* page = new QWidget;
    auto* layout = new QGridLayout(page);
    EdtSominputs = MakeEdit("EdtSominputs");
    AddRow(layout, 0, QStringLiteral("Input Nodes:"), EdtSominputs);
    auto* dimensions = new QGroupBox(QStringLiteral("Dimensions"));
    auto* dimensionsLayout = new QVBoxLayout(dimensions);
    RdoDimension2 = Named(new QRadioButton(QStringLiteral(" 2 Dimensions")), "RdoDimension2");
    RdoDimensionN = Named(new QRadioButton(QStringLiteral("3 Dimensions")), "RdoDimensionN");
    // Checked before the toggled signals are connected, so no handler runs here; the matching
    // start state is set by hand further down, by hiding the three-dimensional group.
    RdoDimension2->setChecked(true);
    dimensionsLayout->addWidget(RdoDimension2);
    dimensionsLayout->addWidget(RdoDimensionN);
    layout->addWidget(dimensions, 1, 0, 1, 2);

    GrpTwoDimensions = Named(new QGroupBox(QStringLiteral("Two Dimensions")), "GrpTwoDimensions");
    auto* two = new QGridLayout(GrpTwoDimensions);
    EdtDim2x = MakeEdit("EdtDim2x");
    EdtDim2y = MakeEdit("EdtDim2y");
    two->addWidget(new QLabel(QStringLiteral("Map Dimensions:")), 0, 0, 1, 2);
    AddRow(two, 1, QStringLiteral("X"), EdtDim2x);
    AddRow(two, 2, QStringLiteral("Y"), EdtDim2y);
    layout->addWidget(GrpTwoDimensions, 2, 0, 1, 2);

    GrpThreeDimensions = Named(new QGroupBox(QStringLiteral("Three Dimensions")), "GrpThreeDimensions");
    auto* three = new QGridLayout(GrpThreeDimensions);
    EdtDimNx = MakeEdit("EdtDimNx");
    EdtDimNy = MakeEdit("EdtDimNy");
    EdtDimNz = MakeEdit("EdtDimNz");
    EdtDimN = MakeEdit("EdtDimN");
    three->addWidget(new QLabel(QStringLiteral("Map Dimensions:")), 0, 0, 1, 2);
    AddRow(three, 1, QStringLiteral("X"), EdtDimNx);
    AddRow(three, 2, QStringLiteral("Y"), EdtDimNy);
    AddRow(three, 3, QStringLiteral("Z"), EdtDimNz);
    three->addWidget(EdtDimN, 4, 1);
    // Hidden on its own and not just with its group: showing a parent does not show a child that
    // was hidden explicitly, so this edit stays out of sight when the group appears.
    EdtDimN->hide();
    GrpThreeDimensions->hide();
    layout->addWidget(GrpThreeDimensions, 3, 0, 1, 2);

    BtnCreate = MakeButton("BtnCreate", QStringLiteral("Create"));
    BtnViewCreate = MakeButton("BtnViewCreate", QStringLiteral("View Network"));
    BtnViewCreate->setEnabled(false);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(BtnViewCreate);
    buttons->addStretch();
    buttons->addWidget(BtnCreate);
    layout->addLayout(buttons, 4, 0, 1, 2);
    layout->setRowStretch(5, 1);
    NBsom->addTab(page, QStringLiteral("Create"));

    // Switching the pair makes both buttons emit toggled, one with false and one with true. Acting
    // on true alone gives one call of ShowDimensions per switch.
    connect(RdoDimension2, &QRadioButton::toggled, this, [this](bool on) {
        if (on) ShowDimensions(false);
    });
    connect(RdoDimensionN, &QRadioButton::toggled, this, [this](bool on) {
        if (on) ShowDimensions(true);
    });
    Click(BtnCreate, [this] { LocalSOMCreateNetwork(); });
    Click(BtnViewCreate, [this] { ViewNetwork(); });
}

// Builds the page with the training parameters and progress. The starting texts of the edits are
// repeated in ClearTrainControls, so a changed default has to be changed in both places.
void Tsomfrm::BuildTrainingPage() {
    auto* page = new QWidget;
    auto* layout = new QGridLayout(page);
    PrgSOMcycles = Named(new QProgressBar, "PrgSOMcycles");
    // A new QProgressBar is in its reset state, in which it shows no text. Setting a value makes
    // the format below visible, and as that format has no placeholder, the bar shows the same
    // words at every percentage.
    PrgSOMcycles->setValue(0);
    PrgSOMcycles->setFormat(QStringLiteral("Training Progress"));
    layout->addWidget(PrgSOMcycles, 0, 0, 1, 2);
    LblEpochscomplete = Named(new QLabel(QStringLiteral("none")), "LblEpochscomplete");
    AddRow(layout, 1, QStringLiteral("Completed Epochs:"), LblEpochscomplete);
    auto* params = new QGroupBox(QStringLiteral("Training Parameters"));
    auto* grid = new QGridLayout(params);
    EdtLearningRate = MakeEdit("EdtLearningRate", QStringLiteral("0.1"));
    EdtNeigbour1 = MakeEdit("EdtNeigbour1", QStringLiteral("2"));
    EdtNeigbour2 = MakeEdit("EdtNeigbour2", QStringLiteral("2"));
    EdtNeigbour3 = MakeEdit("EdtNeigbour3", QStringLiteral("2"));
    EdtEpochs = MakeEdit("EdtEpochs", QStringLiteral("10"));
    AddRow(grid, 0, QStringLiteral("Learning Rate"), EdtLearningRate);
    grid->addWidget(new QLabel(QStringLiteral("Neighbourhood")), 1, 0);
    auto* neighbourhood = new QHBoxLayout;
    neighbourhood->addWidget(EdtNeigbour1);
    neighbourhood->addWidget(EdtNeigbour2);
    neighbourhood->addWidget(EdtNeigbour3);
    grid->addLayout(neighbourhood, 1, 1);
    EdtNeigbour3->hide();
    AddRow(grid, 2, QStringLiteral("Epochs"), EdtEpochs);
    layout->addWidget(params, 2, 0, 1, 2);
    BtnViewTrain = MakeButton("BtnViewTrain", QStringLiteral("View Training File"));
    BtnTrain = MakeButton("BtnTrain", QStringLiteral("Train"));
    BtnViewNetwork = MakeButton("BtnViewNetwork", QStringLiteral("View Network File"));
    // Nothing can be viewed or trained before a network and data exist, so the page starts with
    // its buttons off; TakeBackControls turns them on later.
    SetEnabled({BtnViewTrain, BtnTrain, BtnViewNetwork}, false);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(BtnViewNetwork);
    buttons->addWidget(BtnViewTrain);
    buttons->addStretch();
    buttons->addWidget(BtnTrain);
    layout->addLayout(buttons, 3, 0, 1, 2);
    layout->setRowStretch(4, 1);
    NBsom->addTab(page, QStringLiteral("Training"));

    // Esc on the Train button stops the training after the current epoch.
    StopTrainingOnEscape(BtnTrain);
    Click(BtnTrain, [this] { LocalSOMTrain(); });
    Click(BtnViewNetwork, [this] { ViewNetwork(); });
    // The file name is asked for inside the lambda, so each click views the file that is current
    // at that moment and not the one known when the page was built.
    Click(BtnViewTrain, [this] { ViewIfShown(TrainingViewFile(), QStringLiteral("Kohonen Training File Viewed")); });
}

// Builds the page that shows the feature map as a grid of cells under the name of its output file.
void Tsomfrm::BuildMapPage() {
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    auto* output = new QGroupBox(QStringLiteral("Output File"));
    auto* outputLayout = new QHBoxLayout(output);
    LblOutputFile = Named(new QLabel(QStringLiteral("None")), "LblOutputFile");
    outputLayout->addWidget(LblOutputFile);
    layout->addWidget(output);
    BtnKohonenMap = MakeButton("BtnKohonenMap", QStringLiteral("MAP"));
    BtnKohonenMap->setEnabled(false);
    layout->addWidget(BtnKohonenMap, 0, Qt::AlignLeft);
    // Five by five is just the size of the empty grid, and ClearMapControls goes back to the same
    // size. With the headers hidden and the edit triggers off, the table serves as a plain
    // display.
    GrdSomMap = Named(new QTableWidget(5, 5), "GrdSomMap");
    GrdSomMap->horizontalHeader()->hide();
    GrdSomMap->verticalHeader()->hide();
    GrdSomMap->horizontalHeader()->setDefaultSectionSize(kMinColumnWidth);
    GrdSomMap->verticalHeader()->setDefaultSectionSize(20);
    GrdSomMap->setEditTriggers(QAbstractItemView::NoEditTriggers);
    layout->addWidget(GrdSomMap, 1);
    BtnKohonenPlot = MakeButton("BtnKohonenPlot", QStringLiteral("Plot"));
    BtnKohonenPlot->setEnabled(false);
    BtnKohonenPlot->hide();
    layout->addWidget(BtnKohonenPlot, 0, Qt::AlignLeft);
    NBsom->addTab(page, QStringLiteral("Feature Map"));

    Click(BtnKohonenMap, [this] { LocalSOMmap(); });
}

// Builds a page with one row for each step of the chain: recall data, recall output, labels. Each
// row has the file name, a button to choose the file and one to view it; the first two rows also
// carry the button that produces the next row's result.
void Tsomfrm::BuildLabelPage() {
    auto* page = new QWidget;
    auto* grid = new QGridLayout(page);
    EdtRecallFile = MakeEdit("EdtRecallFile");
    EdtRecallOutFile = MakeEdit("EdtRecallOutFile");
    EdtLabelFile = MakeEdit("EdtLabelFile");
    // The names are filled in by code and not typed. This matters for EdtRecallFile above all,
    // because WhatIsHeld takes a non-empty text there as part of its proof that recall data is in
    // use.
    SetReadOnly({EdtRecallFile, EdtRecallOutFile, EdtLabelFile}, true);
    BtnOpenRecallFile = MakeButton("BtnOpenRecallFile", QStringLiteral("Open..."));
    BtnViewRecallFile = MakeButton("BtnViewRecallFile", QStringLiteral("View"));
    BtnSOMRecall = MakeButton("BtnSOMRecall", QStringLiteral("Recall"));
    BtnOpenOutput = MakeButton("BtnOpenOutput", QStringLiteral("Save..."));
    BtnViewOutput = MakeButton("BtnViewOutput", QStringLiteral("View"));
    BtnSOMlabel = MakeButton("BtnSOMlabel", QStringLiteral("Label"));
    BtnOpenLabel = MakeButton("BtnOpenLabel", QStringLiteral("Save..."));
    BtnViewLabel = MakeButton("BtnViewLabel", QStringLiteral("View"));
    AddRow(grid, 0, QStringLiteral("Recall File:"), EdtRecallFile);
    grid->addWidget(BtnOpenRecallFile, 0, 2);
    grid->addWidget(BtnViewRecallFile, 0, 3);
    grid->addWidget(BtnSOMRecall, 0, 4);
    AddRow(grid, 1, QStringLiteral("Recall Output:"), EdtRecallOutFile);
    grid->addWidget(BtnOpenOutput, 1, 2);
    grid->addWidget(BtnViewOutput, 1, 3);
    grid->addWidget(BtnSOMlabel, 1, 4);
    AddRow(grid, 2, QStringLiteral("Label File:"), EdtLabelFile);
    grid->addWidget(BtnOpenLabel, 2, 2);
    grid->addWidget(BtnViewLabel, 2, 3);
    grid->setRowStretch(3, 1);
    SetEnabled({BtnOpenRecallFile, BtnViewRecallFile, BtnSOMRecall, BtnOpenOutput, BtnViewOutput, BtnSOMlabel,
                BtnOpenLabel, BtnViewLabel},
               false);
    NBsom->addTab(page, QStringLiteral("Label  / Recall"));

    Click(BtnOpenRecallFile, [this] { LocalSOMLoadRecallData(); });
    Click(BtnViewRecallFile, [this] { ViewIfShown(RecallViewFile(), QStringLiteral("Kohonen Recall File Viewed")); });
    Click(BtnSOMRecall, [this] { Recall(); });
    Click(BtnOpenOutput, [this] { LocalSOMLoadRecallOutput(); });
    Click(BtnViewOutput, [this] { ViewIfShown(OutputViewFile(), QStringLiteral("Kohonen Recall Output Viewed")); });
    // The handler tests both flags itself, so Label does nothing without a map and a recall output
    // even if the button is still enabled. The menu item repeats the same test.
    Click(BtnSOMlabel, [this] {
        if (mapGenerated_ && recallDone_) LocalSOMLabel();
    });
    Click(BtnOpenLabel, [this] { SaveLabelResult(true); });
    Click(BtnViewLabel, [this] { ViewIfShown(LabelViewFile(), QStringLiteral("Kohonen Label File Viewed")); });
}

// Builds the menus and connects their items, many of them to the same handlers as the page
// buttons. A changed action therefore usually affects both ways of reaching it.
void Tsomfrm::BuildMenus() {
    QMenu* network = menuBar()->addMenu(QStringLiteral("&Network"));
    MnuCreateNetwork = MakeItem(network, "MnuCreateNetwork", QStringLiteral("&Create Network"));
    MnuLoadNetwork = MakeItem(network, "MnuLoadNetwork", QStringLiteral("Load &Network"));
    MnuViewNetwork = MakeItem(network, "MnuViewNetwork", QStringLiteral("&View Network"));
    MnuSave = MakeItem(network, "MnuSave", QStringLiteral("&Save"));
    MnuSaveAs = MakeItem(network, "MnuSaveAs", QStringLiteral("Save &As"));
    MnuCloseAll = MakeItem(network, "MnuCloseAll", QStringLiteral("&Close All"));
    MnuExit = MakeItem(network, "MnuExit", QStringLiteral("E&xit"));
    QMenu* train = menuBar()->addMenu(QStringLiteral("&Train"));
    MnuLoadTrain = MakeItem(train, "MnuLoadTrain", QStringLiteral("Load &Train"));
    MnuTrain = MakeItem(train, "MnuTrain", QStringLiteral("&Train"));
    QMenu* operations = menuBar()->addMenu(QStringLiteral("&Operations"));
    MnuLoadMap = MakeItem(operations, "MnuLoadMap", QStringLiteral("&Load Map"));
    MnuMap = MakeItem(operations, "MnuMap", QStringLiteral("&Map"));
    MnuPlot = MakeItem(operations, "MnuPlot", QStringLiteral("&Plot"));
    MnuSaveMap = MakeItem(operations, "MnuSaveMap", QStringLiteral("&Save Map"));
    MnuSaveAsMap = MakeItem(operations, "MnuSaveAsMap", QStringLiteral("Save &As Map"));
    MnuViewMap = MakeItem(operations, "MnuViewMap", QStringLiteral("&View Map"));
    QMenu* recall = menuBar()->addMenu(QStringLiteral("&Recall"));
    MnuLoadRecall = MakeItem(recall, "MnuLoadRecall", QStringLiteral("Load &Recall File"));
    MnuLoadOutput = MakeItem(recall, "MnuLoadOutput", QStringLiteral("&Load Output File"));
    MnuSaveOutput = MakeItem(recall, "MnuSaveOutput", QStringLiteral("&Save Output File"));
    MnuSaveAsOutput = MakeItem(recall, "MnuSaveAsOutput", QStringLiteral("Save &As Output File"));
    MnuViewRecallFile = MakeItem(recall, "MnuViewRecallFile", QStringLiteral("&View Recall File"));
    MnuViewOutputFile = MakeItem(recall, "MnuViewOutputFile", QStringLiteral("View &Output File"));
    MnuLoadOutput->setVisible(false);
    QMenu* label = menuBar()->addMenu(QStringLiteral("&Label"));
    MnuLabel = MakeItem(label, "MnuLabel", QStringLiteral("&Label"));
    MnuSaveLabel = MakeItem(label, "MnuSaveLabel", QStringLiteral("&Save Label File"));
    MnuSaveAsLabel = MakeItem(label, "MnuSaveAsLabel", QStringLiteral("Save &As Label File"));
    MnuViewLabel = MakeItem(label, "MnuViewLabel", QStringLiteral("&View Label"));
    QMenu* help = menuBar()->addMenu(QStringLiteral("&Help"));
    MnuContents = MakeItem(help, "MnuContents", QStringLiteral("Contents"));
    MnuAbout = MakeItem(help, "MnuAbout", QStringLiteral("&About"));

    // The items missing from this list work without a network: creating or loading one, closing
    // all, leaving and the help items. Of those, TakeBackControls later switches just the first
    // two.
    SetEnabled({MnuViewNetwork, MnuSave, MnuSaveAs, MnuLoadTrain, MnuTrain, MnuLoadMap, MnuMap, MnuPlot, MnuSaveMap,
                MnuSaveAsMap, MnuViewMap, MnuLoadRecall, MnuLoadOutput, MnuSaveOutput, MnuSaveAsOutput,
                MnuViewRecallFile, MnuViewOutputFile, MnuLabel, MnuSaveLabel, MnuSaveAsLabel, MnuViewLabel},
               false);

    Trigger(MnuCreateNetwork, [this] { LocalSOMCreateNetwork(); });
    Trigger(MnuLoadNetwork, [this] { LocalLoadSOM(); });
    Trigger(MnuViewNetwork, [this] { ViewNetwork(); });
    // Save needs a name to write to. A network that has none yet, such as one just created, goes
    // through Save As instead.
    Trigger(MnuSave, [this] {
        if (networkFileName_.isEmpty())
            LocalSaveSOMas();
        else
            LocalSaveSOM();
    });
    Trigger(MnuSaveAs, [this] { LocalSaveSOMas(); });
    Trigger(MnuCloseAll, [this] { CloseAll(); });
    Trigger(MnuExit, [this] { Exit(); });
    Trigger(MnuLoadTrain, [this] { LocalSOMLoadTrainData(); });
    Trigger(MnuTrain, [this] { LocalSOMTrain(); });
    Trigger(MnuLoadMap, [this] { LocalSOMLoadMapFile(); });
    Trigger(MnuMap, [this] { LocalSOMmap(); });
    Trigger(MnuSaveMap, [this] { SaveMap(false); });
    Trigger(MnuSaveAsMap, [this] { SaveMap(true); });
    Trigger(MnuViewMap, [this] { ViewIfShown(MapViewFile(), QStringLiteral("Kohonen Map File Viewed")); });
    Trigger(MnuLoadRecall, [this] { LocalSOMLoadRecallData(); });
    Trigger(MnuLoadOutput, [this] { LocalSOMLoadRecallOutput(); });
    Trigger(MnuSaveOutput, [this] { SaveRecallOutput(); });
    Trigger(MnuSaveAsOutput, [this] { SaveRecallOutput(); });
    Trigger(MnuViewRecallFile,
            [this] { ViewIfShown(RecallViewFile(), QStringLiteral("Kohonen Recall File Viewed")); });
    Trigger(MnuViewOutputFile,
            [this] { ViewIfShown(OutputViewFile(), QStringLiteral("Kohonen Recall Output Viewed")); });
    Trigger(MnuLabel, [this] {
        if (mapGenerated_ && recallDone_) LocalSOMLabel();
    });
    Trigger(MnuSaveLabel, [this] { SaveLabelResult(false); });
    Trigger(MnuSaveAsLabel, [this] { SaveLabelResult(true); });
    Trigger(MnuViewLabel, [this] { ViewIfShown(LabelViewFile(), QStringLiteral("Kohonen Label File Viewed")); });
    Trigger(MnuContents, [this] { Ctx().HelpContents(); });
    Trigger(MnuAbout, [this] { Ctx().Show(&SharedForms::somAbout); });
}

// Swaps the two size groups. The edits of the group that disappears keep their text, so switching
// back shows the earlier entries again.
void Tsomfrm::ShowDimensions(bool three) {
    GrpTwoDimensions->setVisible(!three);
    GrpThreeDimensions->setVisible(three);
    EdtDimN->hide();
}

// ---- control groups

// The groups switch what the user may type and see; which buttons and items
// are offered is decided after every event by TakeBackControls alone.

void Tsomfrm::LockCreateControls() {
    // Read-only edits still show their text, unlike cleared ones, so the sizes of the current
    // network stay readable. TakeBackControls reads this state from EdtSominputs: once it is
    // locked, Create, its menu item and both dimension buttons are withdrawn.
    SetReadOnly({EdtSominputs, EdtDim2x, EdtDim2y, EdtDimN, EdtDimNx, EdtDimNy, EdtDimNz}, true);
}

void Tsomfrm::UnlockCreateControls() {
    // Must cover the same edits as LockCreateControls. Unlocking EdtSominputs also makes Create
    // available again at the next TakeBackControls, provided no training runs.
    SetReadOnly({EdtSominputs, EdtDim2x, EdtDim2y, EdtDimN, EdtDimNx, EdtDimNy, EdtDimNz}, false);
}

void Tsomfrm::LockTrainControls() {
    // Read-only stops typing but not setText, so code such as ClearTrainControls can still write
    // to these edits while they are locked.
    SetReadOnly({EdtLearningRate, EdtNeigbour1, EdtNeigbour2, EdtEpochs}, true);
}

void Tsomfrm::UnlockTrainControls() {
    SetReadOnly({EdtLearningRate, EdtNeigbour1, EdtNeigbour2, EdtEpochs}, false);
}

// A label and a table have no read-only switch like that of a line edit, so this pair is disabled
// as a whole.
void Tsomfrm::LockMapControls() { SetEnabled({LblOutputFile, GrdSomMap}, false); }

void Tsomfrm::UnlockMapControls() { SetEnabled({LblOutputFile, GrdSomMap}, true); }

void Tsomfrm::ClearCreateControls() {
    setWindowTitle(QStringLiteral("Kohonen"));
    for (QLineEdit* edit : {EdtSominputs, EdtDim2x, EdtDim2y, EdtDimN, EdtDimNx, EdtDimNy, EdtDimNz}) edit->clear();
    // If three dimensions were chosen, this emits toggled and so brings the two-dimensional group
    // back through ShowDimensions. If two were chosen already, no signal comes and none is needed.
    RdoDimension2->setChecked(true);
}

// Puts the page back to the values that BuildTrainingPage starts with, including the progress bar
// and the name of the training file, whose label stands above the tabs.
void Tsomfrm::ClearTrainControls() {
    EdtLearningRate->setText(QStringLiteral("0.1"));
    EdtNeigbour1->setText(QStringLiteral("2"));
    EdtNeigbour2->setText(QStringLiteral("2"));
    EdtEpochs->setText(QStringLiteral("10"));
    PrgSOMcycles->setValue(0);
    LblEpochscomplete->setText(QStringLiteral("none"));
    LblTrainingFile->setText(QStringLiteral("none"));
}

void Tsomfrm::ClearMapControls() {
    LblOutputFile->setText(QStringLiteral("none"));
    // Shrinking the table discards the cells outside the first five rows and columns. The cells
    // that remain keep their contents; emptying them is the work of EmptyCells.
    GrdSomMap->setRowCount(5);
    GrdSomMap->setColumnCount(5);
}

// Emptying EdtRecallFile does more than tidy the page: WhatIsHeld then reports no recall data, and
// with it no recall output and no labels.
void Tsomfrm::ClearLabelControls() {
    for (QLineEdit* edit : {EdtRecallFile, EdtRecallOutFile, EdtLabelFile}) edit->clear();
}

// Removes the cell contents but keeps the number of rows and columns, so the grid does not jump in
// size.
void Tsomfrm::EmptyCells() { GrdSomMap->clearContents(); }

// ---- what is offered

Tsomfrm::Held Tsomfrm::WhatIsHeld() {
    // The flags form a chain: without a network nothing else is reported, the recall output counts
    // only with recall data, and labels count only with the recall output. One failed link thus
    // withdraws all that depends on it.
    NB3Lib& engine = Engine();
    Held held;
    try {
        // Each alias is asked for first: a failed query would replace the
        // engine's error text of the action that ran.
        KohonenStructure network;
        held.network = engine.AliasExists(kNetwork) && engine.QueryKohonenStructure(kNetwork, network) == SUCCESS;
        if (!held.network) return held;
        // Data fits when it has as many input columns as the network has input nodes: with 4 input
        // nodes, a set of 3 columns is refused. When labelled is true the set must carry labels
        // too, which is asked of training data but not of recall data.
        const auto fits = [&](const char* alias, bool labelled) {
            DataStructure data;
            return engine.AliasExists(alias) && engine.QueryDataStructure(alias, data) == SUCCESS &&
                   data.inputs == network.inputs && (data.labels || !labelled);
        };
        held.trainer = engine.AliasExists(kTrainer);
        // What the engine holds decides, not what a dialog left: a load
        // cancelled keeps the set held, and a refused one destroyed it.
        held.training = fits(kTrainData, true);
        held.flat = network.dimensions == 2;
        held.map = engine.AliasExists(kMap);
        // MapCannotLabel gives a reason, so an empty answer means the map can be used. It is
        // reached only when the map exists, which keeps its query from failing on a missing alias.
        held.labellingMap = held.map && MapCannotLabel(network).isEmpty();
        // Both halves are needed: the engine must hold data that fits, and the page must show the
        // name of its file.
        held.recall = !EdtRecallFile->text().isEmpty() && fits(kRecallData, false);
        // Recall and Label replace what was made from earlier data, so the
        // output and the labels held are those of the recall data shown.
        held.coords = held.recall && engine.AliasExists(kCoords);
        held.labels = held.coords && engine.AliasExists(kOutput);
    } catch (const std::exception&) {
        // An object of another kind under the network's alias: nothing is built on it.
        return Held{};
    }
    return held;
}

void Tsomfrm::TakeBackControls() {
    // One snapshot serves the whole method, so a button and the menu item for the same action are
    // judged by the same facts.
    const Held held = WhatIsHeld();
    const bool idle = !trainingActive_;
    // A network is made from the Create page only while its sizes can be typed.
    const bool creating = !EdtSominputs->isReadOnly() && idle;
    Offer({BtnCreate, RdoDimension2, RdoDimensionN}, creating);
    Offer({MnuCreateNetwork}, creating);
    // A running training owns the map and its data: no other is loaded meanwhile.
    Offer({MnuLoadNetwork}, idle);
    Offer({MnuLoadTrain}, held.network && idle);
    Offer({MnuSave, MnuSaveAs, MnuLoadMap, MnuLoadRecall}, held.network);
    Offer({BtnOpenRecallFile}, held.network);
    // The file is looked at only when the object is held; being held is not enough for viewing,
    // because there must also be a file to show.
    const bool network = held.network && Viewable(true, NetworkViewFile());
    Offer({BtnViewCreate, BtnViewNetwork}, network);
    Offer({MnuViewNetwork}, network);

    // Training needs data that fits and a trainer in the engine. Mapping, further down, needs the
    // data but not the trainer.
    const bool training = held.training && held.trainer;
    // Train stays while its training runs, so Esc can reach it; its menu
    // item could only be refused then.
    Offer({BtnTrain}, training);
    Offer({MnuTrain}, training && idle);
    Offer({BtnViewTrain}, held.training && Viewable(true, TrainingViewFile()));
    // The grid shows two dimensions: a map of any other is never drawn.
    const bool mapping = held.training && held.flat;
    Offer({BtnKohonenMap}, mapping);
    Offer({MnuMap}, mapping);
    // Plot has no action.
    Offer({BtnKohonenPlot}, false);
    Offer({MnuPlot}, false);
    // Saving asks just for a map in the engine. Whether that map could be used for labelling plays
    // no part here.
    Offer({MnuSaveMap, MnuSaveAsMap}, held.map);
    Offer({MnuViewMap}, held.map && Viewable(true, MapViewFile()));

    Offer({BtnSOMRecall}, held.recall);
    const bool recall = held.recall && Viewable(true, RecallViewFile());
    Offer({BtnViewRecallFile}, recall);
    Offer({MnuViewRecallFile}, recall);
    Offer({BtnOpenOutput}, held.coords);
    Offer({MnuLoadOutput, MnuSaveOutput, MnuSaveAsOutput}, held.coords);
    const bool output = held.coords && Viewable(true, OutputViewFile());
    Offer({BtnViewOutput}, output);
    Offer({MnuViewOutputFile}, output);
    // Label runs on a map and a recall output both made or loaded; whether
    // the output was saved first does not matter to it.
    const bool labelling = held.labellingMap && held.coords && mapGenerated_ && recallDone_;
    // The engine's side says that the objects exist and match, the window's two flags say that map
    // and recall were carried out or loaded here. Either alone would offer Label too early.
    Offer({BtnSOMlabel}, labelling);
    Offer({MnuLabel}, labelling);
    Offer({BtnOpenLabel}, held.labels);
    Offer({MnuSaveLabel, MnuSaveAsLabel}, held.labels);
    const bool labels = held.labels && Viewable(true, LabelViewFile());
    Offer({BtnViewLabel}, labels);
    Offer({MnuViewLabel}, labels);
}

// For callers that have no network structure at hand: it fetches one and passes it on. A failed
// query is reported as a missing map, since no map can be checked without its network.
QString Tsomfrm::MapCannotLabel() {
    KohonenStructure network;
    if (Engine().QueryKohonenStructure(kNetwork, network) != SUCCESS) return QStringLiteral("no map is held");
    return MapCannotLabel(network);
}

// Returns the reason why the held map cannot be used for labelling, or an empty string if it can.
// The tests run from the most basic to the most specific, so the text names the first obstacle.
QString Tsomfrm::MapCannotLabel(const KohonenStructure& network) {
    DataStructure map;
    if (Engine().QueryDataStructure(kMap, map) != SUCCESS) return QStringLiteral("no map is held");
    if (!map.labels) return QStringLiteral("it holds no labels");
    // Each input column of the map data is one coordinate, so the count must equal the network's
    // dimensions. A map of 3 columns with a network of 2 dimensions yields "it has 3 coordinate
    // columns, the network's map 2 dimensions".
    if (map.inputs != network.dimensions)
        return QStringLiteral("it has %1 coordinate columns, the network's map %2 dimensions")
            .arg(map.inputs)
            .arg(network.dimensions);
    return QString();
}

QString Tsomfrm::MapViewFile() const {
    // A map file chosen in the open dialog comes first; mapFileName_ is the fallback for when
    // Shown gives nothing.
    const QString opened = Shown(LblOutputFile->text(), mapOpenDialog_.Last());
    return opened.isEmpty() ? mapFileName_ : opened;
}

// ---- edit checks

void Tsomfrm::ConnectChecks() {
    // An 11th digit is refused, not a reason to empty the whole edit.
    KeepWithinInteger({EdtSominputs, EdtDimN, EdtDimNx, EdtDimNy, EdtDimNz, EdtDim2x, EdtDim2y, EdtNeigbour1,
                       EdtNeigbour2, EdtNeigbour3, EdtEpochs});
    Changed(EdtSominputs, [this] { CheckIntegerEdit(EdtSominputs, QStringLiteral("Inputs should be an Integer")); });
    Changed(EdtDimN, [this] { CheckIntegerEdit(EdtDimN, QStringLiteral("Dimensions should be an Integer")); });
    // The lambda copies the pointer, because the loop variable is gone by the time the edit
    // changes.
    for (QLineEdit* edit : {EdtDimNx, EdtDimNy, EdtDimNz})
        Changed(edit, [this, edit] { CheckIntegerEdit(edit, QStringLiteral("Dimensions  should be an Integer")); });
    // The neighbourhood follows half the map size along its axis.
    const std::pair<QLineEdit*, QLineEdit*> axes[] = {{EdtDim2x, EdtNeigbour1}, {EdtDim2y, EdtNeigbour2}};
    // X drives the first neighbourhood edit and Y the second. The sizes of the three-dimensional
    // group drive none.
    for (const auto& [size, neighbourhood] : axes) {
        // Named copies: a structured binding cannot be captured by every compiler.
        Changed(size, [this, size = size, neighbourhood = neighbourhood] {
            int value = 0;
            // Integer division rounds down: a size of 11 gives 5, and a size of 1 gives 0. A text
            // that is no number, or a size of zero or less, leaves the neighbourhood as it was. A
            // value typed there by hand is overwritten at the next valid change of the size.
            if (ReadInteger(size->text(), value) && value > 0) neighbourhood->setText(QString::number(value / 2));
            CheckIntegerEdit(size, QStringLiteral("Dimensions  should be an Integer"));
        });
    }
    Changed(EdtNeigbour1,
            [this] { CheckIntegerEdit(EdtNeigbour1, QStringLiteral("Neighbour Hood should be an Integer")); });
    for (QLineEdit* edit : {EdtNeigbour2, EdtNeigbour3})
        Changed(edit,
                [this] { CheckIntegerEdit(EdtNeigbour2, QStringLiteral("Neighbour Hood should be an Integer")); });
    Changed(EdtEpochs, [this] { CheckIntegerEdit(EdtEpochs, QStringLiteral("Epochs should be an Integer")); });
    Changed(EdtLearningRate, [this] {
        // A real being typed ("0.", "1e") stays; a text no typing can make a real goes.
        if (!IsRealPrefix(EdtLearningRate->text())) EdtLearningRate->clear();
        // Runs after the possible clearing above, so it judges the text that is left and not the
        // one that was refused.
        CheckRealEdit(EdtLearningRate, QStringLiteral("Learning Rate should be a Floating Point"));
    });
}

} // namespace quillon
