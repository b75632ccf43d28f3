// A seeded random walk over the Nerix window, opened from the launcher as the
// program does: after every action, each control offered has its object in
// the engine (labels that fit the network, a rule set, data that fits), each
// menu item follows its button, and no status or message box tells a success
// the engine did not have.
#include <QTest>
#include <memory>

#include "quillon/adapters/FileNames.h"
#include "quillon/app/Launcher.h"
#include "quillon/app/Startup.h"
#include "quillon/windows/NerixWindow.h"
#include "support/ControlWalk.h"
#include "windows/WalkKit.h"

using namespace quillon;
using namespace quillon::test;

namespace {

const std::string kShape2 = "inputs 2 condition {3, 3} rules 4 action {2} outputs 1";
const std::string kShape3 = "inputs 3 condition {2, 2, 2} rules 3 action {2, 2} outputs 2";

} // namespace

class NerixWalkTest : public QObject {
    Q_OBJECT

private:
    RealEngine& engine_ = RealEngine::Instance();
    FakeUi ui_;
    std::unique_ptr<Application> app_;
    QTemporaryDir dir_;
    QString train2_, train3_, recall2_, recall3_, net2_, net3_, mlp_, labels2_, labels3_, rules2_, rules3_;
    QString statusBefore_;
    int messagesBefore_ = 0;

    Tnerixfrm& W() { return *app_->NerixWindow(); }
    NB3Lib& Client() { return engine_.Client(); }

    bool Network(NerixStructure& shape) { return Client().QueryNerixStructure("TheNerix", shape) == SUCCESS; }
    bool NetworkHeld() {
        NerixStructure shape;
        return Network(shape);
    }
    bool TrainingFits() {
        NerixStructure shape;
        return Network(shape) && DataHolds(Client(), "NerixTrainingData", shape.inputs, shape.outputs);
    }
    bool RecallFits() {
        NerixStructure shape;
        return Network(shape) && DataHolds(Client(), "NerixRecallData", shape.inputs);
    }
    // The engine's own verdict on the labels: an extraction from them works.
    bool LabelsFit() {
        if (!NetworkHeld() || !Exists("NerixLabelData")) return false;
        const bool fits = engine_.Send("renerix network TheNerix labels NerixLabelData rules WalkTrial "
                                       "ThresholdIn 1 ThresholdOut 1") >= 0;
        engine_.Send("destroy WalkTrial");
        return fits;
    }
    QString OutputFile() { return WithExtension(W().EdtOutputNerix->text(), ".out"); }

    void Open(const QString& file) { ui_.openAnswers.push_back(file); }
    void Save(const QString& file) { ui_.saveAnswers.push_back(file); }

    void Create(const QString& inputs, const QString& outputs, const QString& members, bool byMenu) {
        Enter(&W(), W().EdtInputs, inputs);
        Enter(&W(), W().EdtOutputs, outputs);
        Enter(&W(), W().EdtMembers, members);
        Enter(&W(), W().EdtActions, "2");
        Enter(&W(), W().EdtRules, "3");
        if (byMenu)
            Choose(&W(), W().MnuCreateNetwork);
        else
            Press(&W(), W().BtnCreate);
    }

    // A training of many epochs during which the launcher shows the window
    // again; Esc on Train must still stop it.
    void TrainThroughTheLauncher() {
        if (!W().BtnTrain->isEnabled() || !W().isVisible()) return;
        Enter(&W(), W().EdtEpochsNerix, "50");
        bool stopped = false;
        ui_.onProcessMessages = [&] {
            if (stopped) return;
            stopped = true;
            app_->Launcher()->BtnNerix()->click();
            QVERIFY2(W().BtnTrain->isEnabled(), "Train locked while its training runs");
            QVERIFY2(!W().BtnCreate->isEnabled(), "Create offered while a training runs");
            QTest::keyClick(W().BtnTrain, Qt::Key_Escape);
        };
        W().BtnTrain->click();
        ui_.onProcessMessages = nullptr;
        if (stopped) QVERIFY2(W().LblNumberEpochsNerix->text().toInt() <= 1, "Esc did not stop the training");
    }

    std::vector<WalkAction> Actions() {
        const QString dir = dir_.path();
        std::vector<WalkAction> actions = {
            {"create 2 inputs", [this] { Create("2", "1", "3", false); }},
            {"create 3 inputs by menu", [this] { Create("3", "2", "2", true); }},
            {"create without members", [this] { Create("2", "1", "", false); }},
            {"edit input counts", [this] { Press(&W(), W().BtnEditInputMFs); }},
            {"load 2-input network",
             [this] {
                 Open(net2_);
                 Choose(&W(), W().MnuLoadNetwork);
             }},
            {"load 3-input network",
             [this] {
                 Open(net3_);
                 Choose(&W(), W().MnuLoadNetwork);
             }},
            {"load MLP network",
             [this] {
                 Open(mlp_);
                 Choose(&W(), W().MnuLoadNetwork);
             }},
            {"load missing network",
             [this, dir] {
                 Open(dir + "/none.wgt");
                 Choose(&W(), W().MnuLoadNetwork);
             }},
            {"training file 2-1",
             [this] {
                 Open(train2_);
                 Choose(&W(), W().MnuLoadTraining);
             }},
            {"training file 3-2",
             [this] {
                 Open(train3_);
                 Choose(&W(), W().MnuLoadTraining);
             }},
            {"missing training file",
             [this, dir] {
                 Open(dir + "/none.trn");
                 Choose(&W(), W().MnuLoadTraining);
             }},
            {"train",
             [this] {
                 Enter(&W(), W().EdtEpochsNerix, "2");
                 Press(&W(), W().BtnTrain);
             }},
            {"train by menu", [this] { Choose(&W(), W().MnuBackPropagation); }},
            {"training file 2-1, then train",
             [this] {
                 Open(train2_);
                 Choose(&W(), W().MnuLoadTraining);
                 Enter(&W(), W().EdtEpochsNerix, "1");
                 Press(&W(), W().BtnTrain);
             }},
            {"train, launcher, Esc", [this] { TrainThroughTheLauncher(); }},
            {"GA train",
             [this] {
                 Enter(&W(), W().EdtNerixPopSize, "4");
                 Enter(&W(), W().EdtNerixMinWeight, "-1");
                 Enter(&W(), W().EdtNerixMaxWeight, "1");
                 Enter(&W(), W().EdtNerixGenerations, "1");
                 Press(&W(), W().BtnGATrain);
             }},
            {"GA train by menu", [this] { Choose(&W(), W().MnuGeneticAlgorithm); }},
            {"recall file 2",
             [this] {
                 Open(recall2_);
                 Press(&W(), W().BtnOpenRecall);
             }},
            {"recall file 3 by menu",
             [this] {
                 Open(recall3_);
                 Choose(&W(), W().MnuLoadRecall);
             }},
            {"missing recall file",
             [this, dir] {
                 Open(dir + "/none.rcl");
                 Press(&W(), W().BtnOpenRecall);
             }},
            {"output file",
             [this, dir] {
                 Save(dir + "/res");
                 Press(&W(), W().BtnOpenOutput);
             }},
            {"output file in no folder",
             [this, dir] {
                 Save(dir + "/no folder/res");
                 Press(&W(), W().BtnOpenOutput);
             }},
            {"recall", [this] { Press(&W(), W().BtnRecall); }},
            {"recall file 2, output file, recall",
             [this, dir] {
                 Open(recall2_);
                 Press(&W(), W().BtnOpenRecall);
                 Save(dir + "/out2");
                 Press(&W(), W().BtnOpenOutput);
                 Press(&W(), W().BtnRecall);
             }},
            {"label, thresholds 0, extract",
             [this] {
                 Press(&W(), W().BtnLabelNerix);
                 Enter(&W(), W().EdtThresIn, "0");
                 Enter(&W(), W().EdtThresOut, "0");
                 Press(&W(), W().BtnExtractRules);
             }},
            {"recall by menu", [this] { Choose(&W(), W().MnuRecall); }},
            {"label", [this] { Press(&W(), W().BtnLabelNerix); }},
            {"save labels",
             [this, dir] {
                 Save(dir + "/labels");
                 Press(&W(), W().BtnOpenLabel);
             }},
            {"save labels by menu into no folder",
             [this, dir] {
                 Save(dir + "/no folder/labels");
                 Choose(&W(), W().MnuSaveAsLabel);
             }},
            {"load labels of 2 inputs",
             [this] {
                 Open(labels2_);
                 Choose(&W(), W().MnuLoadLabel);
             }},
            {"load labels of 3 inputs",
             [this] {
                 Open(labels3_);
                 Choose(&W(), W().MnuLoadLabel);
             }},
            {"load missing labels",
             [this, dir] {
                 Open(dir + "/none.lab");
                 Choose(&W(), W().MnuLoadLabel);
             }},
            {"thresholds 0",
             [this] {
                 Enter(&W(), W().EdtThresIn, "0");
                 Enter(&W(), W().EdtThresOut, "0");
             }},
            {"threshold typo", [this] { Enter(&W(), W().EdtThresIn, "abc"); }},
            {"extract rules", [this] { Press(&W(), W().BtnExtractRules); }},
            {"save rules",
             [this, dir] {
                 Save(dir + "/rules");
                 Press(&W(), W().BtnSaveRules);
             }},
            {"save rules by menu into no folder",
             [this, dir] {
                 Save(dir + "/no folder/rules");
                 Choose(&W(), W().MnuSaveAsRule);
             }},
            {"load rules of 2 inputs",
             [this] {
                 Open(rules2_);
                 Press(&W(), W().BtnLoadRules);
             }},
            {"load rules of 3 inputs",
             [this] {
                 Open(rules3_);
                 Press(&W(), W().BtnLoadRules);
             }},
            {"load a file that holds no rules",
             [this] {
                 Open(train2_);
                 Press(&W(), W().BtnLoadRules);
             }},
            {"insert rules", [this] { Press(&W(), W().BtnInsertRules); }},
            {"save as",
             [this, dir] {
                 Save(dir + "/net");
                 Choose(&W(), W().MnuSaveAs);
             }},
            {"save as into no folder",
             [this, dir] {
                 Save(dir + "/no folder/net");
                 Choose(&W(), W().MnuSaveAs);
             }},
            {"save",
             [this, dir] {
                 Save(dir + "/named");
                 Choose(&W(), W().MnuSave);
             }},
            {"view network", [this] { Press(&W(), W().BtnViewNetwork); }},
            {"view training file", [this] { Choose(&W(), W().MnuViewTraining); }},
            {"view training on GA page", [this] { Press(&W(), W().BtnViewTraining); }},
            {"view recall", [this] { Press(&W(), W().BtnViewRecall); }},
            {"view output", [this] { Choose(&W(), W().MnuViewOutput); }},
            {"view saved labels", [this] { Press(&W(), W().BtnViewLabel); }},
            {"view loaded labels", [this] { Choose(&W(), W().MnuViewLabel); }},
            {"view saved rules", [this] { Choose(&W(), W().MnuViewRule); }},
            {"view loaded rules", [this] { Press(&W(), W().ViewInRulesBtn); }},
            {"no program opens files", [this] { ui_.viewOpens = !ui_.viewOpens; }},
            {"close all", [this] { Choose(&W(), W().MnuCloseAll); }},
            {"exit", [this] { Choose(&W(), W().MnuExit); }},
            {"close the window", [this] { W().close(); }},
            {"open from the launcher", [this] { app_->Launcher()->BtnNerix()->click(); }},
        };
        // Hidden by Exit or its close box, the window waits for the launcher:
        // shown again often enough that the walk goes on inside it.
        for (int copy = 0; copy < 3; ++copy)
            actions.push_back({"open from the launcher", [this] { app_->Launcher()->BtnNerix()->click(); }});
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
        const auto labels = [] { return Exists("NerixLabelData"); };
        const auto rules = [] { return Exists("NerixRulesData"); };
        const QString unmet = Unmet(
            {
                NeedOf(W().MnuSave, network),
                NeedOf(W().MnuSaveAs, network),
                NeedOf(W().MnuLoadTraining, network),
                NeedOf(W().MnuLoadLabel, network),
                NeedOf(W().BtnLabelNerix, network),
                NeedOf(W().BtnTrain, [this] { return TrainingFits(); }),
                NeedOf(W().BtnGATrain, [this] { return TrainingFits(); }),
                NeedOf(W().BtnRecall, [this] { return RecallFits() && !W().EdtOutputNerix->text().isEmpty(); }),
                NeedOf(W().BtnViewNetwork,
                       [this] {
                           return FileThere(W().NetworkFileName()) &&
                                  W().windowTitle() == "Nerix " + W().NetworkFileName();
                       }),
                NeedOf(W().BtnViewTrainingFile, [this] { return FileThere(W().LblTrainName->text()); }),
                NeedOf(W().BtnViewTraining, [this] { return FileThere(W().LblTrainName->text()); }),
                NeedOf(W().BtnViewRecall, [this] { return FileThere(W().EdtRecallNerix->text()); }),
                NeedOf(W().BtnViewOutput, [this] { return FileThere(OutputFile()); }),
                NeedOf(W().BtnExtractRules, [this] { return LabelsFit(); }),
                NeedOf(W().BtnOpenLabel, labels),
                NeedOf(W().BtnViewLabel, [this] { return FileThere(W().EdtLabelFile->text()); }),
                NeedOf(W().MnuViewLabel, [this] { return FileThere(W().EdtLabelFile->text()); }),
                NeedOf(W().BtnSaveRules, rules),
                NeedOf(W().BtnInsertRules, rules),
                NeedOf(W().ViewOutRulesBtn, rules),
                NeedOf(W().ViewInRulesBtn, rules),
            },
            {{W().MnuCreateNetwork, W().BtnCreate},
             {W().MnuViewNetwork, W().BtnViewNetwork},
             {W().MnuBackPropagation, W().BtnTrain},
             {W().MnuGeneticAlgorithm, W().BtnGATrain},
             {W().MnuViewTraining, W().BtnViewTrainingFile},
             {W().MnuLoadRecall, W().BtnOpenRecall},
             {W().MnuRecall, W().BtnRecall},
             {W().MnuViewRecall, W().BtnViewRecall},
             {W().MnuViewOutput, W().BtnViewOutput},
             {W().MnuSaveAsLabel, W().BtnOpenLabel},
             {W().MnuSaveAsRule, W().BtnSaveRules},
             {W().MnuViewRule, W().ViewOutRulesBtn}});
        if (!unmet.isEmpty()) return unmet;

        const Claims claims = {
            {"Create Nerix successful", network},
            {"Nerix Network Created Successfully, Remember to Save it", network},
            {"Nerix Network Loaded", network},
            {"Nerix Training Data Loaded", [] { return Exists("NerixTrainingData"); }},
            {"Nerix Training Completed", network},
            {"Nerix Training Successful", network},
            {"Nerix GA Training Completed", network},
            {"Nerix Recall File Loaded", [] { return Exists("NerixRecallData"); }},
            {"Nerix Recall Successful", [this] { return FileThere(OutputFile()); }},
            {"Nerix Network Saved", [this] { return FileThere(W().NetworkFileName()); }},
            {"Label Successful", labels},
            {"Nerix Label Successful", labels},
            {"Nerix Label File Loaded", labels},
            {"Nerix Label File Saved", [this, labels] { return labels() && FileThere(W().EdtLabelFile->text()); }},
            {"Rule Extraction Successful", rules},
            {"Nerix Rules Extracted", rules},
            {"Nerix Rules Saved", rules},
            {"Nerix Rules Loaded", rules},
            {"Rule Insertion Successful", [rules, network] { return rules() && network(); }},
            {"Nerix Rules Inserted", [rules, network] { return rules() && network(); }},
        };
        const QString status = W().StatusText();
        const QString wrong = FalseClaim(claims, status, ui_.messages.mid(messagesBefore_));
        if (!wrong.isEmpty()) return wrong;
        // A file shown is told only when a program opened it.
        if (status != statusBefore_ && status.endsWith(" Viewed") && !ui_.viewOpens)
            return "\"" + status + "\" though no program opened the file";
        return QString();
    }

    QString LabelFile(const QString& name, const std::string& shape) {
        const QString path = dir_.filePath(name);
        engine_.Send("create Nerix alias LabelSource " + shape);
        engine_.Send("labelnerix network LabelSource labels LabelSet");
        const bool saved = engine_.Send("save NerixLabels alias LabelSet filename (" + path.toStdString() + ")") >= 0;
        engine_.Send("destroy LabelSource");
        engine_.Send("destroy LabelSet");
        return saved ? path : QString();
    }

private slots:
    void initTestCase() {
        QVERIFY(dir_.isValid());
        engine_.Send("purge");
        train2_ = WriteDataFile(dir_, "two.trn", 2, "1", {"0.1 0.2 0.3", "0.5 0.9 0.7", "0.3 0.4 0.1"});
        train3_ = WriteDataFile(dir_, "three.trn", 3, "2", {"0.1 0.2 0.3 0.4 0.5", "0.5 0.9 0.7 0.1 0.2"});
        recall2_ = WriteDataFile(dir_, "two.rcl", 2, "0", {"0.1 0.2", "0.4 0.5"});
        recall3_ = WriteDataFile(dir_, "three.rcl", 3, "0", {"0.1 0.2 0.3"});
        net2_ = dir_.filePath("two.wgt");
        net3_ = dir_.filePath("three.wgt");
        mlp_ = dir_.filePath("mlp.wgt");
        engine_.Send("create Nerix alias N2 " + kShape2);
        engine_.Send("save Nerix alias N2 filename (" + net2_.toStdString() + ")");
        engine_.Send("create Nerix alias N3 " + kShape3);
        engine_.Send("save Nerix alias N3 filename (" + net3_.toStdString() + ")");
        engine_.Send("create MLP alias M layers 3 inputs 2 hidden {3} outputs 1 bias off");
        engine_.Send("save MLP alias M filename (" + mlp_.toStdString() + ")");
        engine_.Send("purge");
        labels2_ = LabelFile("two.lab", kShape2);
        labels3_ = LabelFile("three.lab", kShape3);
        rules2_ = WriteRuleFile(dir_, "two.rul", kShape2);
        rules3_ = WriteRuleFile(dir_, "three.rul", kShape3);
        for (const QString& file : {labels2_, labels3_, rules2_, rules3_}) QVERIFY(FileThere(file));
    }

    void init() {
        engine_.Send("purge");
        ui_ = FakeUi();
        app_ = std::make_unique<Application>(engine_.Client(), ui_);
        app_->Launcher()->BtnNerix()->click();
    }

    void cleanup() { app_.reset(); }

    void walk_data() {
        QTest::addColumn<unsigned>("seed");
        QTest::newRow("first") << WalkSeed(30201u);
        QTest::newRow("second") << WalkSeed(30202u);
    }

    void walk() {
        QFETCH(unsigned, seed);
        RandomWalk(Actions(), [this] { return Check(); }, seed, 300);
    }
};

QTEST_MAIN(NerixWalkTest)
#include "NerixWalkTest.moc"
