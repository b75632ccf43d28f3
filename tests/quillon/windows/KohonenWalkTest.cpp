// A seeded random walk over the Kohonen window, opened from the launcher as
// the program does: after every action, each control offered has its object
// in the engine (a training or recall set that fits the map, a recall output
// of the recall file shown, a label result of that output), and each action
// that can run on what the engine holds is offered by its button and its menu
// item alike (MAP on a map of two dimensions, Label with a map that can
// label); Create is where a new map is made whenever none is held, and no
// status or message box tells a success the engine did not have. The
// launcher's button is one of the actions: on the window open it changes
// nothing, also during a training. So is the close box: the launcher then
// opens the window as Exit leaves it.
#include <QTest>

#include "quillon/windows/KohonenWindow.h"
#include "windows/WalkKit.h"

using namespace quillon;
using namespace quillon::test;

// Presses, types and chooses in the window at random, and after each step compares what the window
// offers and says with what the engine holds. Actions builds the steps, whose file dialogs are
// answered from the scripted desktop's queues, and RandomWalk draws from them and calls Check.
// Check asks the engine anew through the small predicates at the top, so the test keeps no model
// of its own. The data and network files are written once, before any walk, while the stage is
// opened and closed around each seed.
class KohonenWalkTest : public QObject {
    Q_OBJECT

private:
    // Declared before the three references below because members are initialised in order of
    // declaration and these bind to parts of the stage.
    WalkStage stage_{&Tnimbmain::BtnSom};
    RealEngine& engine_ = stage_.engine;
    FakeUi& ui_ = stage_.ui;
    QTemporaryDir& dir_ = stage_.dir;
    // Paths filled by initTestCase. The digit does not count one thing: train2_, train3_ and
    // recall3_ are named by inputs, recall2_ and recall4_ by rows, net2_ and net3_ by the
    // dimensions of the map, each of which has two inputs.
    QString train2_, train3_, plain_, recall2_, recall4_, recall3_, cubeMap_, net2_, net3_, mlp_;

    // Asks the app for its window at each call instead of keeping a pointer. The result is
    // dereferenced at once, so call this only while the stage is open.
    Tsomfrm& W() { return *stage_.app->KohonenWindow(); }
    NB3Lib& Client() { return engine_.Client(); }

    // Exists comes first, so the structure is queried only for an alias that is there. Read shape
    // only after a true answer.
    bool Network(KohonenStructure& shape) {
        return Exists("TheKohonen") && Client().QueryKohonenStructure("TheKohonen", shape) == SUCCESS;
    }
    // The same rule as Network for a data alias: shape counts only when the answer is true.
    bool Data(const char* alias, DataStructure& shape) {
        return Exists(alias) && Client().QueryDataStructure(alias, shape) == SUCCESS;
    }
    bool NetworkHeld() {
        KohonenStructure shape;
        return Network(shape);
    }
    // The engine holds a trainer and labelled rows that fit the map: Train and MAP can run.
    bool TrainingHeld() {
        // Network must come first in the chain, since the later comparison reads the inputs it
        // filled in. With train3_ loaded on a map of two inputs, 3 is not 2 and the answer is
        // false.
        KohonenStructure network;
        DataStructure data;
        return Network(network) && Exists("TheKohonenTrainer") && Data("TheKohonenTrainData", data) &&
               data.datarows > 0 && data.inputs == network.inputs && data.labels;
    }
    // Adds the file named on the window to what TrainingHeld asks. Check uses this stricter form
    // for what may be offered, and TrainingHeld for what must be offered.
    bool TrainingFits() { return TrainingHeld() && FileThere(W().LblTrainingFile->text()); }
    // The grid draws maps of two dimensions only.
    bool Flat() {
        // The dimensions are read only after a successful query, so no network also answers false.
        KohonenStructure network;
        return Network(network) && network.dimensions == 2;
    }
    // The map held can label: it carries labels, and a coordinate column
    // for each dimension of the network's map.
    bool MapLabels() {
        // The inputs of a map's data are its coordinate columns. The file cubeMap_ has three, so
        // it can label for a 2x2x2 map (3 equals 3) but not for a 3x3 one (3 against 2).
        KohonenStructure network;
        DataStructure map;
        return Network(network) && Data("TheKohonenMap", map) && map.labels && map.inputs == network.dimensions;
    }
    // The recall data shown fits the map; rows gives its row count.
    bool RecallFits(int* rows = nullptr) {
        // The file shown must also be there, so rows in the engine alone do not count as recall
        // data.
        KohonenStructure network;
        DataStructure data;
        const bool fits = Network(network) && Data("TheKohonenRecallData", data) && data.datarows > 0 &&
                          data.inputs == network.inputs && FileThere(W().EdtRecallFile->text());
        // Written whatever the answer is, so a caller may use rows only when this returns true.
        if (rows) *rows = data.datarows;
        return fits;
    }
    // What the alias holds was made from the recall data shown: one row each.
    bool OfRecallShown(const char* alias) {
        // The row count ties a result to its recall file. After a recall of recall2_ the output
        // has 2 rows; once recall4_ is loaded, 2 is not 4 and the old output no longer counts. The
        // recall files have 2, 4 and 1 rows, so the count tells them apart.
        int rows = 0;
        DataStructure data;
        return RecallFits(&rows) && Data(alias, data) && data.datarows == rows;
    }

    // Queues the answer for a dialog, so call it before the step that opens one. FakeUi takes one
    // answer from the front for each dialog and treats an empty queue as Cancel.
    void Open(const QString& file) { ui_.openAnswers.push_back(file); }
    void Save(const QString& file) { ui_.saveAnswers.push_back(file); }

    // Three sizes choose the N-dimension button and its three edits; any other count takes the
    // two-dimension page. Pass at least two sizes, as the loop indexes sizes by edit: {"2", "4"}
    // puts 2 in x and 4 in y.
    void Create(const QString& inputs, const QStringList& sizes) {
        const bool three = sizes.size() == 3;
        Press(&W(), three ? static_cast<QAbstractButton*>(W().RdoDimensionN) : W().RdoDimension2);
        Enter(&W(), W().EdtSominputs, inputs);
        const QList<QLineEdit*> edits = three ? QList<QLineEdit*>{W().EdtDimNx, W().EdtDimNy, W().EdtDimNz}
                                              : QList<QLineEdit*>{W().EdtDim2x, W().EdtDim2y};
        for (int i = 0; i < edits.size(); ++i) Enter(&W(), edits[i], sizes[i]);
        Press(&W(), W().BtnCreate);
    }

    // With escape, twenty epochs leave the training time to be interrupted; without it, two are
    // enough and no hook is set.
    void Train(bool escape) {
        Enter(&W(), W().EdtEpochs, escape ? "20" : "2");
        if (escape)
            ui_.onProcessMessages = [this] {
                // These checks run inside the training, from the hook that FakeUi calls in
                // ProcessMessages. A failed one leaves just the lambda, not Train; RandomWalk sees
                // the failure through currentTestFailed once the action returns.
                QVERIFY2(!W().MnuLoadNetwork->isEnabled(), "a network can be loaded under a running training");
                QVERIFY2(!W().MnuTrain->isEnabled(), "Train > Train is offered while its training runs");
                QVERIFY2(W().BtnTrain->isEnabled(), "Esc cannot reach Train while its training runs");
                // The key goes to the Train button itself, which is why the check above wants that
                // button enabled while the training runs.
                QTest::keyClick(W().BtnTrain, Qt::Key_Escape);
            };
        Press(&W(), W().BtnTrain);
        // Without this, the next plain training would run the same hook and be stopped by Esc too.
        ui_.onProcessMessages = nullptr;
    }

    // Close All chosen while a training runs: the training ends with the map.
    void CloseAllWhileTraining() {
        // Long enough that epochs are still to come when the hook chooses Close All.
        Enter(&W(), W().EdtEpochs, "20");
        ui_.onProcessMessages = [this] {
            ui_.onProcessMessages = nullptr;
            Choose(&W(), W().MnuCloseAll);
        };
        Choose(&W(), W().MnuTrain);
        // If no training started, the hook has not run and is still set. Left there, it would
        // close the map in some later training.
        ui_.onProcessMessages = nullptr;
    }

    // Call this with the stage open: many rows keep control pointers read while the list is built,
    // whereas the lambdas ask W() again when they run.
    std::vector<WalkAction> Actions() {
        Tsomfrm* w = &W();
        const QString dir = dir_.path();
        // RandomWalk draws by index, so adding, removing or moving a row changes which actions a
        // seed gives. A trail from a failed walk can be replayed only with the same list.
        std::vector<WalkAction> actions = {
            {"create 2 inputs 3x3", [this] { Create("2", {"3", "3"}); }},
            {"create 3 inputs 2x4", [this] { Create("3", {"2", "4"}); }},
            {"create 2 inputs 2x2x2", [this] { Create("2", {"2", "2", "2"}); }},
            {"create with an empty axis", [this] { Create("2", {"0", "3"}); }},
            {"create by menu",
             [this] {
                 // Only the inputs are typed; the sizes stay as earlier steps left them. That may
                 // be right after the eleven-digit step, whose 12345678901 is above 2147483647,
                 // the most a 32-bit int holds.
                 Enter(&W(), W().EdtSominputs, "2");
                 Choose(&W(), W().MnuCreateNetwork);
             }},
            {"eleven digits", [this] { Enter(&W(), W().EdtDim2x, "12345678901"); }},
            Opening("load 2-input map", ui_, w, net2_, w->MnuLoadNetwork),
            Opening("load 3-D map", ui_, w, net3_, w->MnuLoadNetwork),
            Opening("load MLP network", ui_, w, mlp_, w->MnuLoadNetwork),
            Opening("load missing network", ui_, w, dir + "/none.wgt", w->MnuLoadNetwork),
            Using("cancel network load", w, w->MnuLoadNetwork),
            Opening("training file 2", ui_, w, train2_, w->MnuLoadTrain),
            Opening("training file 3", ui_, w, train3_, w->MnuLoadTrain),
            Opening("training file without labels", ui_, w, plain_, w->MnuLoadTrain),
            Opening("missing training file", ui_, w, dir + "/none.trn", w->MnuLoadTrain),
            {"train", [this] { Train(false); }},
            {"train, Esc", [this] { Train(true); }},
            Using("train by menu", w, w->MnuTrain),
            {"train, launcher, Esc",
             [this] {
                 TrainThroughTheLauncher(ui_, &W(), W().EdtEpochs, W().BtnTrain, stage_.Launcher(),
                                         W().LblEpochscomplete);
             }},
            {"close all while training", [this] { CloseAllWhileTraining(); }},
            Using("map", w, w->BtnKohonenMap),
            Using("map by menu", w, w->MnuMap),
            Saving("save map", ui_, w, dir + "/grid", w->MnuSaveMap),
            Saving("save map into no folder", ui_, w, dir + "/no folder/grid", w->MnuSaveAsMap),
            Opening("load saved map", ui_, w, dir + "/grid.map", w->MnuLoadMap),
            Opening("load map of three columns", ui_, w, cubeMap_, w->MnuLoadMap),
            Opening("load a map without labels", ui_, w, plain_, w->MnuLoadMap),
            Opening("load missing map", ui_, w, dir + "/none.map", w->MnuLoadMap),
            Opening("recall file of 2 rows", ui_, w, recall2_, w->BtnOpenRecallFile),
            Opening("recall file of 4 rows by menu", ui_, w, recall4_, w->MnuLoadRecall),
            Opening("recall file of 3 inputs", ui_, w, recall3_, w->BtnOpenRecallFile),
            Opening("missing recall file", ui_, w, dir + "/none.rcl", w->BtnOpenRecallFile),
            Using("recall", w, w->BtnSOMRecall),
            Saving("recall output", ui_, w, dir + "/coords", w->BtnOpenOutput),
            Saving("recall output by menu", ui_, w, dir + "/coords2", w->MnuSaveOutput),
            Saving("recall output into no folder", ui_, w, dir + "/no folder/coords", w->MnuSaveAsOutput),
            Using("label", w, w->BtnSOMlabel),
            Using("label by menu", w, w->MnuLabel),
            Saving("label file", ui_, w, dir + "/labels", w->BtnOpenLabel),
            Saving("label file by menu", ui_, w, dir + "/labels2", w->MnuSaveLabel),
            Saving("label file into no folder", ui_, w, dir + "/no folder/labels", w->MnuSaveAsLabel),
            Saving("save as", ui_, w, dir + "/som", w->MnuSaveAs),
            Saving("save as into no folder", ui_, w, dir + "/no folder/som", w->MnuSaveAs),
            Saving("save", ui_, w, dir + "/named", w->MnuSave),
            Using("view network", w, w->BtnViewNetwork),
            Using("view training file", w, w->BtnViewTrain),
            Using("view map", w, w->MnuViewMap),
            Using("view recall file", w, w->BtnViewRecallFile),
            Using("view recall output", w, w->MnuViewOutputFile),
            Using("view label file", w, w->BtnViewLabel),
            {"no program opens files", [this] { ui_.viewOpens = !ui_.viewOpens; }},
            {"a new map trained and mapped",
             [this] {
                 // Single random draws seldom fall in this order, so one row does the whole chain.
                 // Close All goes first so that the Create page is open for a new map. The map is
                 // 3x3 with two inputs, so train2_ fits it and MAP, which needs two dimensions,
                 // can run.
                 Choose(&W(), W().MnuCloseAll);
                 Create("2", {"3", "3"});
                 Open(train2_);
                 Choose(&W(), W().MnuLoadTrain);
                 Train(false);
                 Press(&W(), W().BtnKohonenMap);
             }},
            {"recall 2 rows, save, label, save",
             [this, dir] {
                 // Each part feeds the next: recall makes the coordinates, which can then be saved
                 // and labelled, and the labels can then be saved. Two recall rows should give two
                 // rows in both results, which is what OfRecallShown compares.
                 Open(recall2_);
                 Press(&W(), W().BtnOpenRecallFile);
                 Press(&W(), W().BtnSOMRecall);
                 Save(dir + "/two.out");
                 Press(&W(), W().BtnOpenOutput);
                 Press(&W(), W().BtnSOMlabel);
                 Save(dir + "/two");
                 Press(&W(), W().BtnOpenLabel);
             }},
            {"recall 4 rows, label",
             [this] {
                 // When the two-row chain ran earlier, its results stop matching as soon as these
                 // four rows load, and match again only after a new recall. That makes stale Label
                 // and Save buttons show up.
                 Open(recall4_);
                 Choose(&W(), W().MnuLoadRecall);
                 Press(&W(), W().BtnSOMRecall);
                 Choose(&W(), W().MnuLabel);
             }},
            Using("close all", w, w->MnuCloseAll),
            Using("exit", w, w->MnuExit),
            CloseBoxStep(stage_.Launcher(), w, w->MnuExit),
        };
        AddLauncherSteps(actions, stage_.Launcher(), &W(), 8);
        // Comes last so that the launcher steps added just above are in the list it is given. The
        // status is passed as a function because it has to be read while the walk runs, not now.
        // The marks are handed to ToldWrongly in Check.
        MarkSteps(actions, ui_, [this] { return W().StatusText(); }, stage_.marks);
        return actions;
    }

    // The menu items and the buttons that carry out the same action.
    std::vector<std::pair<QAction*, QWidget*>> Follows() {
        // A list of pairs, not a map, because both sides repeat: MnuViewNetwork goes with two
        // buttons, and BtnOpenOutput with both Save and Save As of the output.
        Tsomfrm& w = W();
        return {{w.MnuCreateNetwork, w.BtnCreate},     {w.MnuViewNetwork, w.BtnViewNetwork},
                {w.MnuViewNetwork, w.BtnViewCreate},   {w.MnuTrain, w.BtnTrain},
                {w.MnuMap, w.BtnKohonenMap},           {w.MnuPlot, w.BtnKohonenPlot},
                {w.MnuLoadRecall, w.BtnOpenRecallFile}, {w.MnuViewRecallFile, w.BtnViewRecallFile},
                {w.MnuSaveOutput, w.BtnOpenOutput},    {w.MnuSaveAsOutput, w.BtnOpenOutput},
                {w.MnuViewOutputFile, w.BtnViewOutput}, {w.MnuLabel, w.BtnSOMlabel},
                {w.MnuSaveAsLabel, w.BtnOpenLabel},    {w.MnuViewLabel, w.BtnViewLabel}};
    }

    // Returns the first thing found wrong, in this order: controls offered without cause, controls
    // withheld without cause, a Create page that cannot make a map, and false success texts. An
    // empty text lets the walk go on.
    QString Check() {
        const auto network = [this] { return NetworkHeld(); };
        const auto training = [this] { return TrainingFits(); };
        const auto map = [] { return Exists("TheKohonenMap"); };
        const auto recall = [this] { return RecallFits(); };
        const auto coords = [this] { return OfRecallShown("TheKohonenCoords"); };
        // Labels count only while the coordinates they came from also match the recall data shown,
        // so loading a recall file with another row count rules out both at once.
        const auto labels = [this, coords] { return coords() && OfRecallShown("TheKohonenOutput"); };
        // For Plot, which must stay disabled whatever the engine holds.
        const auto never = [] { return false; };
        const auto viewNetwork = [this] {
            // A file on disk is not enough: the caption must name that same file, so the file
            // viewed is the one the window presents as its network.
            return NetworkHeld() && FileThere(W().NetworkFileName()) &&
                   W().windowTitle() == "Kohonen " + W().NetworkFileName();
        };
        const auto viewMap = [this, map] { return map() && FileThere(W().MapFileName()); };
        // Training and MAP share the same needs, except that MAP also wants two dimensions. A
        // trained 2x2x2 map may offer Train but not MAP.
        const auto mapping = [this, training] { return training() && Flat(); };
        const auto label = [this, coords] { return MapLabels() && coords(); };
        // This direction catches a control that is enabled while its condition is false. A control
        // that is disabled although its condition holds is left to the second list.
        const QString unmet = Unmet(
            {
                NeedOf(W().BtnCreate, [this] { return !W().EdtSominputs->isReadOnly(); }),
                NeedOf(W().MnuSave, network),
                NeedOf(W().MnuSaveAs, network),
                NeedOf(W().MnuLoadTrain, network),
                NeedOf(W().BtnOpenRecallFile, network),
                NeedOf(W().MnuLoadRecall, network),
                NeedOf(W().MnuLoadMap, network),
                NeedOf(W().BtnViewNetwork, viewNetwork),
                NeedOf(W().MnuViewNetwork, viewNetwork),
                NeedOf(W().BtnTrain, training),
                NeedOf(W().MnuTrain, training),
                NeedOf(W().BtnViewTrain, training),
                NeedOf(W().BtnKohonenMap, mapping),
                NeedOf(W().MnuMap, mapping),
                NeedOf(W().BtnKohonenPlot, never),
                NeedOf(W().MnuPlot, never),
                NeedOf(W().MnuSaveMap, map),
                NeedOf(W().MnuSaveAsMap, map),
                NeedOf(W().MnuViewMap,
                       [this, map] {
                           // Either file will do for offering the view. The second list is
                           // narrower and demands the item only when the map's own file is there,
                           // through viewMap.
                           return map() && (FileThere(W().LblOutputFile->text()) || FileThere(W().MapFileName()));
                       }),
                NeedOf(W().BtnSOMRecall, recall),
                NeedOf(W().BtnViewRecallFile, recall),
                NeedOf(W().MnuViewRecallFile, recall),
                NeedOf(W().BtnOpenOutput, coords),
                NeedOf(W().MnuSaveOutput, coords),
                NeedOf(W().MnuSaveAsOutput, coords),
                NeedOf(W().BtnViewOutput,
                       [this, coords] { return coords() && FileThere(W().EdtRecallOutFile->text()); }),
                NeedOf(W().MnuViewOutputFile,
                       [this, coords] { return coords() && FileThere(W().EdtRecallOutFile->text()); }),
                NeedOf(W().BtnSOMlabel, label),
                NeedOf(W().MnuLabel, label),
                NeedOf(W().BtnOpenLabel, labels),
                NeedOf(W().MnuSaveLabel, labels),
                NeedOf(W().MnuSaveAsLabel, labels),
                NeedOf(W().BtnViewLabel, [this, labels] { return labels() && FileThere(W().EdtLabelFile->text()); }),
                NeedOf(W().MnuViewLabel, [this, labels] { return labels() && FileThere(W().EdtLabelFile->text()); }),
            },
            Follows());
        if (!unmet.isEmpty()) return unmet;
        // Between steps no training runs: all that the engine holds allows is offered.
        const auto trainingHeld = [this] { return TrainingHeld(); };
        // Asks what the engine holds without looking for the training file, as trainingHeld does,
        // so a set still held must keep Train and MAP on offer.
        const auto mappable = [this] { return TrainingHeld() && Flat(); };
        // Exit and the close box are steps too, and a hidden window offers nothing to the user, so
        // this half is skipped then. Plot and the views of output and labels are not listed here,
        // so withholding them is not reported.
        const QString withheld = !W().isVisible() ? QString()
                                                  : Withheld({
                                                        NeedOf(W().MnuLoadNetwork, [] { return true; }),
                                                        NeedOf(W().MnuSave, network),
                                                        NeedOf(W().MnuSaveAs, network),
                                                        NeedOf(W().MnuLoadTrain, network),
                                                        NeedOf(W().MnuLoadMap, network),
                                                        NeedOf(W().BtnOpenRecallFile, network),
                                                        NeedOf(W().MnuLoadRecall, network),
                                                        NeedOf(W().BtnViewNetwork, viewNetwork),
                                                        NeedOf(W().BtnViewCreate, viewNetwork),
                                                        NeedOf(W().MnuViewNetwork, viewNetwork),
                                                        NeedOf(W().BtnTrain, trainingHeld),
                                                        NeedOf(W().MnuTrain, trainingHeld),
                                                        NeedOf(W().BtnKohonenMap, mappable),
                                                        NeedOf(W().MnuMap, mappable),
                                                        NeedOf(W().BtnViewTrain, training),
                                                        NeedOf(W().MnuSaveMap, map),
                                                        NeedOf(W().MnuSaveAsMap, map),
                                                        NeedOf(W().MnuViewMap, viewMap),
                                                        NeedOf(W().BtnSOMRecall, recall),
                                                        NeedOf(W().BtnViewRecallFile, recall),
                                                        NeedOf(W().MnuViewRecallFile, recall),
                                                        NeedOf(W().BtnOpenOutput, coords),
                                                        NeedOf(W().MnuSaveOutput, coords),
                                                        NeedOf(W().MnuSaveAsOutput, coords),
                                                        NeedOf(W().BtnSOMlabel, label),
                                                        NeedOf(W().MnuLabel, label),
                                                        NeedOf(W().BtnOpenLabel, labels),
                                                        NeedOf(W().MnuSaveLabel, labels),
                                                        NeedOf(W().MnuSaveAsLabel, labels),
                                                    });
        if (!withheld.isEmpty()) return withheld;
        // With no map held, the Create page is where the next one is made.
        if (W().isVisible() && !NetworkHeld() && (!W().BtnCreate->isEnabled() || W().EdtSominputs->isReadOnly()))
            return "no map is held and the Create page cannot make one";

        // Pairs each success text with what must be true once the step is over. Some conditions
        // are loose: a loaded training file has to exist in the engine but need not fit the map.
        // "Training Complete" is also the start of part of the longer training text, which does no
        // harm as both have the same condition. The last row is reversed: closing is true when the
        // network is gone.
        const Claims claims = {
            {"Kohonen Network Created Successfully", network},
            {"Kohonen Network Loaded", network},
            {"Kohonen Network Saved", [this] { return FileThere(W().NetworkFileName()); }},
            {"Kohonen Training File Loaded", [] { return Exists("TheKohonenTrainData"); }},
            {"Kohonen Training Completed", network},
            {"Training Complete", network},
            {"Kohonen Mapping was Successful", map},
            {"Kohonen Map Loaded", map},
            {"Kohonen Map Saved", [this] { return FileThere(W().MapFileName()); }},
            {"Kohonen Recall File Loaded", recall},
            {"Recall Successful", coords},
            {"Kohonen Recall Output Saved", [this] { return FileThere(W().EdtRecallOutFile->text()); }},
            {"Labelling Successful", labels},
            {"Kohonen Label File Saved", [] { return Exists("TheKohonenOutput"); }},
            {"Kohonen Network and Files All Closed", [] { return !Exists("TheKohonen"); }},
        };
        return ToldWrongly(claims, W().StatusText(), ui_, stage_.marks);
    }

private slots:
    // Runs once before the walks, and Actions depends on the paths set here. The folder is checked
    // first because all the files go into it.
    void initTestCase() {
        QVERIFY(dir_.isValid());
        train2_ = WriteDataFile(dir_, "two.trn", 2, "Labels",
                                {"0.1 0.2 [a=2 b=3]", "0.9 0.8 [c]", "0.5 0.5 [a]", "0.2 0.9 [d=4]"});
        train3_ = WriteDataFile(dir_, "three.trn", 3, "Labels", {"0.1 0.2 0.3 [a]", "0.9 0.8 0.7 [b]"});
        // Two inputs and one plain value where the other training files have a label, so it serves
        // as a training file and as a map that cannot label.
        plain_ = WriteDataFile(dir_, "plain.trn", 2, "1", {"0.1 0.2 0.3"});
        recall2_ = WriteDataFile(dir_, "two.rcl", 2, "0", {"0.1 0.1", "0.9 0.9"});
        recall4_ = WriteDataFile(dir_, "four.rcl", 2, "0", {"0.1 0.1", "0.9 0.9", "0.5 0.5", "0.2 0.8"});
        recall3_ = WriteDataFile(dir_, "three.rcl", 3, "0", {"0.1 0.2 0.3"});
        // Three coordinate columns, to be loaded on maps of two dimensions as well as of three.
        cubeMap_ = WriteDataFile(dir_, "cube.map", 3, "Labels", {"0 0 0 [a]"});
        net2_ = dir_.filePath("two.wgt");
        net3_ = dir_.filePath("cube.wgt");
        mlp_ = dir_.filePath("mlp.wgt");
        // Send goes straight to the library, past the client, so these commands are not recorded
        // in the engine's list.
        engine_.Send("purge");
        // Both Kohonen files have two inputs, so train2_ fits either. They differ in dimensions,
        // 3x2 here against 2x2x2 below, which decides whether MAP may be offered.
        engine_.Send("create Kohonen alias K inputs 2 dimensions 2 mapdim {3, 2}");
        engine_.Send("save Kohonen alias K filename (" + net2_.toStdString() + ")");
        engine_.Send("create Kohonen alias K3 inputs 2 dimensions 3 mapdim {2, 2, 2}");
        engine_.Send("save Kohonen alias K3 filename (" + net3_.toStdString() + ")");
        // A real network file of the wrong kind, for the step that tries to load an MLP into the
        // Kohonen window.
        engine_.Send("create MLP alias M layers 3 inputs 2 hidden {3} outputs 1 bias off");
        engine_.Send("save MLP alias M filename (" + mlp_.toStdString() + ")");
        // The three networks were needed just to write the files, so this comes after the last
        // save.
        engine_.Send("purge");
    }

    // Qt Test calls this before each seed's row, so the window is there by the time walk builds
    // its actions from it.
    void init() { stage_.Open(); }

    // Called after a failed walk too, so the next seed does not start on the stage of the last
    // one.
    void cleanup() { stage_.Close(); }

    // The seeds are unsigned because QFETCH in walk asks for exactly that type.
    void walk_data() { WalkSeeds(30201u, 30202u); }

    void walk() {
        QFETCH(unsigned, seed);
        // The result can be ignored: RandomWalk has already recorded the failure, and nothing
        // follows it here. Check is wrapped in a lambda so that it runs after each of the 400
        // steps.
        RandomWalk(Actions(), [this] { return Check(); }, seed, 400);
    }
};

QTEST_MAIN(KohonenWalkTest)
#include "KohonenWalkTest.moc"
