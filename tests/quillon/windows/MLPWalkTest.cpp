// A seeded random walk over the MLP window, opened from the launcher as the
// program does: after every action, each control offered has its object in
// the engine, each menu item follows its button, and no status or message
// box tells a success the engine did not have.
#include <QTest>
#include <memory>

#include "quillon/adapters/FileNames.h"
#include "quillon/app/Launcher.h"
#include "quillon/app/Startup.h"
#include "quillon/windows/MLPWindow.h"
#include "support/ControlWalk.h"
#include "windows/WalkKit.h"

using namespace quillon;
using namespace quillon::test;

class MLPWalkTest : public QObject {
    Q_OBJECT

private:
    RealEngine& engine_ = RealEngine::Instance();
    FakeUi ui_;
    std::unique_ptr<Application> app_;
    QTemporaryDir dir_;
    QString train2_, train3_, recall2_, recall3_, net2_, net3_, nerix_;
    QString statusBefore_;
    int messagesBefore_ = 0;

    Tfwrdfrm& W() { return *app_->MLPWindow(); }
    NB3Lib& Client() { return engine_.Client(); }

    bool Network(MLPStructure& shape) { return Client().QueryMLPStructure("TheMLP", shape) == SUCCESS; }
    bool NetworkHeld() {
        MLPStructure shape;
        return Network(shape);
    }
    bool TrainingFits() {
        MLPStructure shape;
        return Network(shape) && DataHolds(Client(), "TrainingData", shape.inputs, shape.outputs);
    }
    bool RecallFits() {
        MLPStructure shape;
        return Network(shape) && DataHolds(Client(), "RecallData", shape.inputs);
    }
    QString OutputFile() { return WithExtension(W().EdtOutputFilename->text(), ".out"); }

    void Open(const QString& file) {
        ui_.openAnswers.push_back(file);
    }
    void Save(const QString& file) { ui_.saveAnswers.push_back(file); }

    void CreateOneLayer(const QString& inputs, const QString& hidden, bool byMenu) {
        Press(&W(), W().RdoOneLayer);
        Enter(&W(), W().BPinputs, inputs);
        Enter(&W(), W().layer1node, hidden);
        Enter(&W(), W().BPoutputs, "1");
        if (byMenu)
            Choose(&W(), W().MnuCreateNetwork);
        else
            Press(&W(), W().BtnCreate);
    }

    // A training of many epochs during which the launcher shows the window
    // again; Esc on Train must still stop it.
    void TrainThroughTheLauncher() {
        if (!W().BtnTrain->isEnabled() || !W().isVisible()) return;
        Enter(&W(), W().EdtEpochs, "50");
        bool stopped = false;
        ui_.onProcessMessages = [&] {
            if (stopped) return;
            stopped = true;
            app_->Launcher()->ffwd()->click();
            QVERIFY2(W().BtnTrain->isEnabled(), "Train locked while its training runs");
            QTest::keyClick(W().BtnTrain, Qt::Key_Escape);
        };
        W().BtnTrain->click();
        ui_.onProcessMessages = nullptr;
        if (stopped) QVERIFY2(W().LblEpochsCompleted->text().toInt() <= 1, "Esc did not stop the training");
    }

    std::vector<WalkAction> Actions() {
        const QString dir = dir_.path();
        std::vector<WalkAction> actions = {
            {"create 2-3-1", [this] { CreateOneLayer("2", "3", false); }},
            {"create 3-2-1 by menu", [this] { CreateOneLayer("3", "2", true); }},
            {"create without hidden nodes", [this] { CreateOneLayer("2", "", false); }},
            {"create two hidden layers",
             [this] {
                 Press(&W(), W().RdoMultiLayer);
                 Enter(&W(), W().BPinputs, "2");
                 Enter(&W(), W().BPoutputs, "1");
                 Enter(&W(), W().layerNnum, "2");
                 Enter(&W(), W().layerNnode[0], "3");
                 Enter(&W(), W().layerNnode[1], "2");
                 Press(&W(), W().BtnCreate);
             }},
            {"load 2-input network", [this] {
                 Open(net2_);
                 Choose(&W(), W().MnuLoadNetwork); }},
            {"load 3-input network", [this] {
                 Open(net3_);
                 Choose(&W(), W().MnuLoadNetwork); }},
            {"load Nerix network", [this] {
                 Open(nerix_);
                 Choose(&W(), W().MnuLoadNetwork); }},
            {"load missing network", [this, dir] {
                 Open(dir + "/none.wgt");
                 Choose(&W(), W().MnuLoadNetwork); }},
            {"cancel network load", [this] { Choose(&W(), W().MnuLoadNetwork); }},
            {"training file 2-1", [this] {
                 Open(train2_);
                 Choose(&W(), W().MnuLoadTraining); }},
            {"training file 3-1", [this] {
                 Open(train3_);
                 Choose(&W(), W().MnuLoadTraining); }},
            {"missing training file", [this, dir] {
                 Open(dir + "/none.trn");
                 Choose(&W(), W().MnuLoadTraining); }},
            {"train",
             [this] {
                 Enter(&W(), W().EdtEpochs, "2");
                 Press(&W(), W().BtnTrain);
             }},
            {"train by menu", [this] { Choose(&W(), W().MnuBackPropagation); }},
            {"training file 2-1, then train",
             [this] {
                 Open(train2_);
                 Choose(&W(), W().MnuLoadTraining);
                 Enter(&W(), W().EdtEpochs, "1");
                 Press(&W(), W().BtnTrain);
             }},
            {"train, launcher, Esc", [this] { TrainThroughTheLauncher(); }},
            {"GA train",
             [this] {
                 Enter(&W(), W().EdtMLPpopGA, "4");
                 Enter(&W(), W().EdtMLPminGA, "-1");
                 Enter(&W(), W().EdtMLPmaxGA, "1");
                 Enter(&W(), W().EdtMLPgenerations, "1");
                 Press(&W(), W().BtnGATrain);
             }},
            {"GA train by menu", [this] { Choose(&W(), W().MnuGeneticAlgorithm); }},
            {"recall file 2", [this] {
                 Open(recall2_);
                 Press(&W(), W().BtnOpenRecall); }},
            {"recall file 3 by menu", [this] {
                 Open(recall3_);
                 Choose(&W(), W().MnuLoadRecall); }},
            {"missing recall file", [this, dir] {
                 Open(dir + "/none.rcl");
                 Press(&W(), W().BtnOpenRecall); }},
            {"output file", [this, dir] {
                 Save(dir + "/res");
                 Press(&W(), W().BtnOpenOutput); }},
            {"output file in no folder",
             [this, dir] {
                 Save(dir + "/no folder/res");
                 Choose(&W(), W().MnuSaveOutput); }},
            {"recall", [this] { Press(&W(), W().BtnRecall); }},
            {"recall file 2, output file, recall",
             [this, dir] {
                 Open(recall2_);
                 Press(&W(), W().BtnOpenRecall);
                 Save(dir + "/out2");
                 Press(&W(), W().BtnOpenOutput);
                 Press(&W(), W().BtnRecall);
             }},
            {"recall by menu", [this] { Choose(&W(), W().MnuRecall); }},
            {"save as", [this, dir] {
                 Save(dir + "/net");
                 Choose(&W(), W().MnuSaveAs); }},
            {"save as into no folder", [this, dir] {
                 Save(dir + "/no folder/net");
                 Choose(&W(), W().MnuSaveAs); }},
            {"save", [this, dir] {
                 Save(dir + "/named");
                 Choose(&W(), W().MnuSave); }},
            {"view network", [this] { Press(&W(), W().BtnViewNetwork); }},
            {"view network by menu", [this] { Choose(&W(), W().MnuViewNetwork); }},
            {"view training file", [this] { Press(&W(), W().BtnViewTrainingFile); }},
            {"view training by menu", [this] { Choose(&W(), W().MnuViewTraining); }},
            {"view training on GA page", [this] { Press(&W(), W().BtnViewTraining); }},
            {"view recall", [this] { Press(&W(), W().BtnViewRecall); }},
            {"view output", [this] { Press(&W(), W().BtnViewOutput); }},
            {"view output by menu", [this] { Choose(&W(), W().MnuViewOutput); }},
            {"no program opens files", [this] { ui_.viewOpens = !ui_.viewOpens; }},
            {"close all", [this] { Choose(&W(), W().MnuCloseAll); }},
            {"exit", [this] { Choose(&W(), W().MnuExit); }},
            {"close the window", [this] { W().close(); }},
            {"open from the launcher", [this] { app_->Launcher()->ffwd()->click(); }},
        };
        // Hidden by Exit or its close box, the window waits for the launcher:
        // shown again often enough that the walk goes on inside it.
        for (int copy = 0; copy < 3; ++copy)
            actions.push_back({"open from the launcher", [this] { app_->Launcher()->ffwd()->click(); }});
        // Each step starts with no answers left over and its status noted.
        for (WalkAction& action : actions) {
            action.run = [this, run = std::move(action.run)] {
                ui_.openAnswers.clear();
                ui_.saveAnswers.clear();
                statusBefore_ = W().StatusText();
                messagesBefore_ = ui_.messages.size();
                run();
            };
        }
        return actions;
    }

    QString Check() {
        const auto network = [this] { return NetworkHeld(); };
        const QString unmet = Unmet(
            {
                NeedOf(W().MnuSave, network),
                NeedOf(W().MnuSaveAs, network),
                NeedOf(W().MnuLoadTraining, network),
                NeedOf(W().BtnTrain, [this] { return TrainingFits() && Exists("TheBPTrainer"); }),
                NeedOf(W().BtnGATrain, [this] { return TrainingFits(); }),
                NeedOf(W().BtnRecall,
                       [this] { return RecallFits() && !W().EdtOutputFilename->text().isEmpty(); }),
                NeedOf(W().BtnViewNetwork,
                       [this] {
                           return FileThere(W().NetworkFileName()) &&
                                  W().windowTitle() == "MLP " + W().NetworkFileName();
                       }),
                NeedOf(W().BtnViewTrainingFile, [this] { return FileThere(W().BPtrainFile2->text()); }),
                NeedOf(W().BtnViewTraining, [this] { return FileThere(W().BPtrainFile2->text()); }),
                NeedOf(W().BtnViewOutput, [this] { return FileThere(OutputFile()); }),
            },
            {{W().MnuCreateNetwork, W().BtnCreate},
             {W().MnuViewNetwork, W().BtnViewNetwork},
             {W().MnuBackPropagation, W().BtnTrain},
             {W().MnuGeneticAlgorithm, W().BtnGATrain},
             {W().MnuViewTraining, W().BtnViewTrainingFile},
             {W().MnuLoadRecall, W().BtnOpenRecall},
             {W().MnuSaveOutput, W().BtnOpenOutput},
             {W().MnuRecall, W().BtnRecall},
             {W().MnuViewRecall, W().BtnViewRecall},
             {W().MnuViewOutput, W().BtnViewOutput}});
        if (!unmet.isEmpty()) return unmet;

        const Claims claims = {
            {"MLP Network Created", network},
            {"MLP Network Created Successfully, Remember to Save it", network},
            {"MLP Network Loaded", network},
            {"MLP Training File Loaded", [] { return Exists("TrainingData"); }},
            {"MLP BackPropagation Training Completed", network},
            {"MLP GA Training Completed ", network},
            {"MLP Recall File Opened", [] { return Exists("RecallData"); }},
            {"MLP Recall Successful", [this] { return FileThere(OutputFile()); }},
            {"MLP Network Saved", [this] { return FileThere(W().NetworkFileName()); }},
            {"MLP Files All Closed", [] { return !Exists("TheMLP"); }},
        };
        const QString status = W().StatusText();
        const QString wrong = FalseClaim(claims, status, ui_.messages.mid(messagesBefore_));
        if (!wrong.isEmpty()) return wrong;
        // A file shown is told only when a program opened it.
        if (status != statusBefore_ && status.endsWith(" Viewed") && !ui_.viewOpens)
            return "\"" + status + "\" though no program opened the file";
        return QString();
    }

private slots:
    void initTestCase() {
        QVERIFY(dir_.isValid());
        train2_ = WriteDataFile(dir_, "two.trn", 2, "1", {"0 0 0", "0 1 1", "1 0 1", "1 1 0"});
        train3_ = WriteDataFile(dir_, "three.trn", 3, "1", {"0 0 0 0", "0 1 1 1"});
        recall2_ = WriteDataFile(dir_, "two.rcl", 2, "0", {"0 1", "1 1"});
        recall3_ = WriteDataFile(dir_, "three.rcl", 3, "0", {"0 1 0"});
        net2_ = dir_.filePath("two.wgt");
        net3_ = dir_.filePath("three.wgt");
        nerix_ = dir_.filePath("nerix.wgt");
        engine_.Send("purge");
        engine_.Send("create MLP alias M layers 3 inputs 2 hidden {3} outputs 1 bias off");
        engine_.Send("save MLP alias M filename (" + net2_.toStdString() + ")");
        engine_.Send("create MLP alias M3 layers 3 inputs 3 hidden {2} outputs 1 bias on");
        engine_.Send("save MLP alias M3 filename (" + net3_.toStdString() + ")");
        engine_.Send("create Nerix alias N inputs 2 condition {3, 3} rules 4 action {2} outputs 1");
        engine_.Send("save Nerix alias N filename (" + nerix_.toStdString() + ")");
        engine_.Send("purge");
    }

    void init() {
        engine_.Send("purge");
        ui_ = FakeUi();
        app_ = std::make_unique<Application>(engine_.Client(), ui_);
        app_->Launcher()->ffwd()->click();
    }

    void cleanup() { app_.reset(); }

    void walk_data() {
        QTest::addColumn<unsigned>("seed");
        QTest::newRow("first") << WalkSeed(30101u);
        QTest::newRow("second") << WalkSeed(30102u);
    }

    void walk() {
        QFETCH(unsigned, seed);
        RandomWalk(Actions(), [this] { return Check(); }, seed, 300);
    }
};

QTEST_MAIN(MLPWalkTest)
#include "MLPWalkTest.moc"
