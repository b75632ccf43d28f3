// A seeded random walk over the Kohonen window, opened from the launcher as
// the program does: after every action, each control offered has its object
// in the engine (a training or recall set that fits the map, a recall output
// of the recall file shown, a label result of that output), Create is where a
// new map is made whenever none is held, and no status or message box tells
// a success the engine did not have.
#include <QTest>

#include "quillon/windows/KohonenWindow.h"
#include "windows/WalkKit.h"

using namespace quillon;
using namespace quillon::test;

class KohonenWalkTest : public QObject {
    Q_OBJECT

private:
    WalkStage stage_{&Tnimbmain::BtnSom};
    RealEngine& engine_ = stage_.engine;
    FakeUi& ui_ = stage_.ui;
    QTemporaryDir& dir_ = stage_.dir;
    QString train2_, train3_, plain_, recall2_, recall4_, recall3_, cubeMap_, net2_, net3_, mlp_;

    Tsomfrm& W() { return *stage_.app->KohonenWindow(); }
    NB3Lib& Client() { return engine_.Client(); }

    bool Network(KohonenStructure& shape) {
        return Exists("TheKohonen") && Client().QueryKohonenStructure("TheKohonen", shape) == SUCCESS;
    }
    bool Data(const char* alias, DataStructure& shape) {
        return Exists(alias) && Client().QueryDataStructure(alias, shape) == SUCCESS;
    }
    bool NetworkHeld() {
        KohonenStructure shape;
        return Network(shape);
    }
    bool TrainingFits() {
        KohonenStructure network;
        DataStructure data;
        return Network(network) && Exists("TheKohonenTrainer") && Data("TheKohonenTrainData", data) &&
               data.datarows > 0 && data.inputs == network.inputs && data.labels &&
               FileThere(W().LblTrainingFile->text());
    }
    // The recall data shown fits the map; rows gives its row count.
    bool RecallFits(int* rows = nullptr) {
        KohonenStructure network;
        DataStructure data;
        const bool fits = Network(network) && Data("TheKohonenRecallData", data) && data.datarows > 0 &&
                          data.inputs == network.inputs && FileThere(W().EdtRecallFile->text());
        if (rows) *rows = data.datarows;
        return fits;
    }
    // What the alias holds was made from the recall data shown: one row each.
    bool OfRecallShown(const char* alias) {
        int rows = 0;
        DataStructure data;
        return RecallFits(&rows) && Data(alias, data) && data.datarows == rows;
    }

    void Open(const QString& file) { ui_.openAnswers.push_back(file); }
    void Save(const QString& file) { ui_.saveAnswers.push_back(file); }

    void Create(const QString& inputs, const QStringList& sizes) {
        const bool three = sizes.size() == 3;
        Press(&W(), three ? static_cast<QAbstractButton*>(W().RdoDimensionN) : W().RdoDimension2);
        Enter(&W(), W().EdtSominputs, inputs);
        const QList<QLineEdit*> edits = three ? QList<QLineEdit*>{W().EdtDimNx, W().EdtDimNy, W().EdtDimNz}
                                              : QList<QLineEdit*>{W().EdtDim2x, W().EdtDim2y};
        for (int i = 0; i < edits.size(); ++i) Enter(&W(), edits[i], sizes[i]);
        Press(&W(), W().BtnCreate);
    }

    void Train(bool escape) {
        Enter(&W(), W().EdtEpochs, escape ? "20" : "2");
        if (escape)
            ui_.onProcessMessages = [this] {
                QVERIFY2(!W().MnuLoadNetwork->isEnabled(), "a network can be loaded under a running training");
                QTest::keyClick(W().BtnTrain, Qt::Key_Escape);
            };
        Press(&W(), W().BtnTrain);
        ui_.onProcessMessages = nullptr;
    }

    // Close All chosen while a training runs: the training ends with the map.
    void CloseAllWhileTraining() {
        Enter(&W(), W().EdtEpochs, "20");
        ui_.onProcessMessages = [this] {
            ui_.onProcessMessages = nullptr;
            Choose(&W(), W().MnuCloseAll);
        };
        Choose(&W(), W().MnuTrain);
        ui_.onProcessMessages = nullptr;
    }

    std::vector<WalkAction> Actions() {
        const QString dir = dir_.path();
        std::vector<WalkAction> actions = {
            {"create 2 inputs 3x3", [this] { Create("2", {"3", "3"}); }},
            {"create 3 inputs 2x4", [this] { Create("3", {"2", "4"}); }},
            {"create 2 inputs 2x2x2", [this] { Create("2", {"2", "2", "2"}); }},
            {"create with an empty axis", [this] { Create("2", {"0", "3"}); }},
            {"create by menu",
             [this] {
                 Enter(&W(), W().EdtSominputs, "2");
                 Choose(&W(), W().MnuCreateNetwork);
             }},
            {"eleven digits", [this] { Enter(&W(), W().EdtDim2x, "12345678901"); }},
            {"load 2-input map", [this] { Open(net2_); Choose(&W(), W().MnuLoadNetwork); }},
            {"load 3-D map", [this] { Open(net3_); Choose(&W(), W().MnuLoadNetwork); }},
            {"load MLP network", [this] { Open(mlp_); Choose(&W(), W().MnuLoadNetwork); }},
            {"load missing network", [this, dir] { Open(dir + "/none.wgt"); Choose(&W(), W().MnuLoadNetwork); }},
            {"cancel network load", [this] { Choose(&W(), W().MnuLoadNetwork); }},
            {"training file 2", [this] { Open(train2_); Choose(&W(), W().MnuLoadTrain); }},
            {"training file 3", [this] { Open(train3_); Choose(&W(), W().MnuLoadTrain); }},
            {"training file without labels", [this] { Open(plain_); Choose(&W(), W().MnuLoadTrain); }},
            {"missing training file", [this, dir] { Open(dir + "/none.trn"); Choose(&W(), W().MnuLoadTrain); }},
            {"train", [this] { Train(false); }},
            {"train, Esc", [this] { Train(true); }},
            {"train by menu", [this] { Choose(&W(), W().MnuTrain); }},
            {"close all while training", [this] { CloseAllWhileTraining(); }},
            {"map", [this] { Press(&W(), W().BtnKohonenMap); }},
            {"map by menu", [this] { Choose(&W(), W().MnuMap); }},
            {"save map", [this, dir] { Save(dir + "/grid"); Choose(&W(), W().MnuSaveMap); }},
            {"save map into no folder", [this, dir] { Save(dir + "/no folder/grid"); Choose(&W(), W().MnuSaveAsMap); }},
            {"load saved map", [this, dir] { Open(dir + "/grid.map"); Choose(&W(), W().MnuLoadMap); }},
            {"load map of three columns", [this] { Open(cubeMap_); Choose(&W(), W().MnuLoadMap); }},
            {"load missing map", [this, dir] { Open(dir + "/none.map"); Choose(&W(), W().MnuLoadMap); }},
            {"recall file of 2 rows", [this] { Open(recall2_); Press(&W(), W().BtnOpenRecallFile); }},
            {"recall file of 4 rows by menu", [this] { Open(recall4_); Choose(&W(), W().MnuLoadRecall); }},
            {"recall file of 3 inputs", [this] { Open(recall3_); Press(&W(), W().BtnOpenRecallFile); }},
            {"missing recall file", [this, dir] { Open(dir + "/none.rcl"); Press(&W(), W().BtnOpenRecallFile); }},
            {"recall", [this] { Press(&W(), W().BtnSOMRecall); }},
            {"recall output", [this, dir] { Save(dir + "/coords"); Press(&W(), W().BtnOpenOutput); }},
            {"recall output by menu", [this, dir] { Save(dir + "/coords2"); Choose(&W(), W().MnuSaveOutput); }},
            {"recall output into no folder",
             [this, dir] { Save(dir + "/no folder/coords"); Choose(&W(), W().MnuSaveAsOutput); }},
            {"label", [this] { Press(&W(), W().BtnSOMlabel); }},
            {"label by menu", [this] { Choose(&W(), W().MnuLabel); }},
            {"label file", [this, dir] { Save(dir + "/labels"); Press(&W(), W().BtnOpenLabel); }},
            {"label file by menu", [this, dir] { Save(dir + "/labels2"); Choose(&W(), W().MnuSaveLabel); }},
            {"label file into no folder",
             [this, dir] { Save(dir + "/no folder/labels"); Choose(&W(), W().MnuSaveAsLabel); }},
            {"save as", [this, dir] { Save(dir + "/som"); Choose(&W(), W().MnuSaveAs); }},
            {"save as into no folder", [this, dir] { Save(dir + "/no folder/som"); Choose(&W(), W().MnuSaveAs); }},
            {"save", [this, dir] { Save(dir + "/named"); Choose(&W(), W().MnuSave); }},
            {"view network", [this] { Press(&W(), W().BtnViewNetwork); }},
            {"view training file", [this] { Press(&W(), W().BtnViewTrain); }},
            {"view map", [this] { Choose(&W(), W().MnuViewMap); }},
            {"view recall file", [this] { Press(&W(), W().BtnViewRecallFile); }},
            {"view recall output", [this] { Choose(&W(), W().MnuViewOutputFile); }},
            {"view label file", [this] { Press(&W(), W().BtnViewLabel); }},
            {"no program opens files", [this] { ui_.viewOpens = !ui_.viewOpens; }},
            {"a new map trained and mapped",
             [this] {
                 Choose(&W(), W().MnuCloseAll);
                 Create("2", {"3", "3"});
                 Open(train2_);
                 Choose(&W(), W().MnuLoadTrain);
                 Train(false);
                 Press(&W(), W().BtnKohonenMap);
             }},
            {"recall 2 rows, save, label, save",
             [this, dir] {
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
                 Open(recall4_);
                 Choose(&W(), W().MnuLoadRecall);
                 Press(&W(), W().BtnSOMRecall);
                 Choose(&W(), W().MnuLabel);
             }},
            {"close all", [this] { Choose(&W(), W().MnuCloseAll); }},
            {"exit", [this] { Choose(&W(), W().MnuExit); }},
            {"close the window", [this] { W().close(); }},
        };
        AddLauncherSteps(actions, stage_.Launcher(), 8);
        MarkSteps(actions, ui_, [this] { return W().StatusText(); }, stage_.marks);
        return actions;
    }

    QString Check() {
        const auto network = [this] { return NetworkHeld(); };
        const auto training = [this] { return TrainingFits(); };
        const auto map = [] { return Exists("TheKohonenMap"); };
        const auto recall = [this] { return RecallFits(); };
        const auto coords = [this] { return OfRecallShown("TheKohonenCoords"); };
        const auto labels = [this, coords] { return coords() && OfRecallShown("TheKohonenOutput"); };
        const auto never = [] { return false; };
        const QString unmet = Unmet(
            {
                NeedOf(W().BtnCreate, [this] { return !W().EdtSominputs->isReadOnly(); }),
                NeedOf(W().MnuSave, network),
                NeedOf(W().MnuSaveAs, network),
                NeedOf(W().MnuLoadTrain, network),
                NeedOf(W().BtnOpenRecallFile, network),
                NeedOf(W().MnuLoadRecall, network),
                NeedOf(W().MnuLoadMap, network),
                NeedOf(W().BtnViewNetwork,
                       [this] {
                           return NetworkHeld() && FileThere(W().NetworkFileName()) &&
                                  W().windowTitle() == "Kohonen " + W().NetworkFileName();
                       }),
                NeedOf(W().MnuViewNetwork,
                       [this] {
                           return NetworkHeld() && FileThere(W().NetworkFileName()) &&
                                  W().windowTitle() == "Kohonen " + W().NetworkFileName();
                       }),
                NeedOf(W().BtnTrain, training),
                NeedOf(W().MnuTrain, training),
                NeedOf(W().BtnViewTrain, training),
                NeedOf(W().BtnKohonenMap, training),
                NeedOf(W().MnuMap, training),
                NeedOf(W().BtnKohonenPlot, never),
                NeedOf(W().MnuPlot, never),
                NeedOf(W().MnuSaveMap, map),
                NeedOf(W().MnuSaveAsMap, map),
                NeedOf(W().MnuViewMap,
                       [this, map] {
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
                NeedOf(W().BtnSOMlabel, [map, coords] { return map() && coords(); }),
                NeedOf(W().MnuLabel, [map, coords] { return map() && coords(); }),
                NeedOf(W().BtnOpenLabel, labels),
                NeedOf(W().MnuSaveLabel, labels),
                NeedOf(W().MnuSaveAsLabel, labels),
                NeedOf(W().BtnViewLabel, [this, labels] { return labels() && FileThere(W().EdtLabelFile->text()); }),
                NeedOf(W().MnuViewLabel, [this, labels] { return labels() && FileThere(W().EdtLabelFile->text()); }),
            },
            {{W().MnuCreateNetwork, W().BtnCreate}});
        if (!unmet.isEmpty()) return unmet;
        // With no map held, the Create page is where the next one is made.
        if (W().isVisible() && !NetworkHeld() && (!W().BtnCreate->isEnabled() || W().EdtSominputs->isReadOnly()))
            return "no map is held and the Create page cannot make one";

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
    void initTestCase() {
        QVERIFY(dir_.isValid());
        train2_ = WriteDataFile(dir_, "two.trn", 2, "Labels",
                                {"0.1 0.2 [a=2 b=3]", "0.9 0.8 [c]", "0.5 0.5 [a]", "0.2 0.9 [d=4]"});
        train3_ = WriteDataFile(dir_, "three.trn", 3, "Labels", {"0.1 0.2 0.3 [a]", "0.9 0.8 0.7 [b]"});
        plain_ = WriteDataFile(dir_, "plain.trn", 2, "1", {"0.1 0.2 0.3"});
        recall2_ = WriteDataFile(dir_, "two.rcl", 2, "0", {"0.1 0.1", "0.9 0.9"});
        recall4_ = WriteDataFile(dir_, "four.rcl", 2, "0", {"0.1 0.1", "0.9 0.9", "0.5 0.5", "0.2 0.8"});
        recall3_ = WriteDataFile(dir_, "three.rcl", 3, "0", {"0.1 0.2 0.3"});
        cubeMap_ = WriteDataFile(dir_, "cube.map", 3, "Labels", {"0 0 0 [a]"});
        net2_ = dir_.filePath("two.wgt");
        net3_ = dir_.filePath("cube.wgt");
        mlp_ = dir_.filePath("mlp.wgt");
        engine_.Send("purge");
        engine_.Send("create Kohonen alias K inputs 2 dimensions 2 mapdim {3, 2}");
        engine_.Send("save Kohonen alias K filename (" + net2_.toStdString() + ")");
        engine_.Send("create Kohonen alias K3 inputs 2 dimensions 3 mapdim {2, 2, 2}");
        engine_.Send("save Kohonen alias K3 filename (" + net3_.toStdString() + ")");
        engine_.Send("create MLP alias M layers 3 inputs 2 hidden {3} outputs 1 bias off");
        engine_.Send("save MLP alias M filename (" + mlp_.toStdString() + ")");
        engine_.Send("purge");
    }

    void init() { stage_.Open(); }

    void cleanup() { stage_.Close(); }

    void walk_data() { WalkSeeds(30201u, 30202u); }

    void walk() {
        QFETCH(unsigned, seed);
        RandomWalk(Actions(), [this] { return Check(); }, seed, 400);
    }
};

QTEST_MAIN(KohonenWalkTest)
#include "KohonenWalkTest.moc"
