// The MLP window driven through the real engine library: create in both
// layer modes, load and save, back-propagation and GA training, recall, and
// which aliases Close All, Exit and closing the window leave behind.
#include <QFileInfo>
#include <QTest>

#include "quillon/windows/MLPWindow.h"
#include "support/FakeUi.h"
#include "windows/WindowTestKit.h"

using namespace quillon;
using namespace quillon::test;

// Each test works a fresh window through its controls and then looks at three places: the commands
// logged in engine_, the messages and dialogs kept by ui_, and the aliases the engine really
// holds. Dialogs are answered ahead of time from the queues openAnswers and saveAnswers, so an
// answer must be pushed before the click or trigger that asks for it. The engine is shared by all
// the tests, which is why init() purges it.
class MLPWindowTest : public QObject {
    Q_OBJECT

private:
    RealEngine& engine_ = RealEngine::Instance();
    FakeUi ui_;
    // Built from engine_ and ui_, so it must stay declared after them, and before window_, which
    // is made from it. The reverse order of destruction then takes the window down first.
    Context context_{engine_.Client(), ui_, nullptr};
    std::unique_ptr<Tfwrdfrm> window_;
    QTemporaryDir dir_;
    QString trainFile_;

    Tfwrdfrm& W() { return *window_; }

    // Locks the training and recall controls before OfferControls() brings the rest up to date.
    // Called again on a window in use it locks them once more, which the tests on locking rely on.
    void Show() {
        W().LockBPTrainControls();
        W().LockGATrainControls();
        W().LockRecallControls();
        W().OfferControls();
        W().show();
    }

    // Makes a 2-4-1 network, the shape trainFile_ fits. A QVERIFY that fails here returns from
    // this helper alone: the calling test still runs on, though it is already marked as failed.
    void CreateDefault() {
        W().BPinputs->setText("2");
        W().BPoutputs->setText("1");
        W().layer1node->setText("4");
        W().BtnCreate->click();
        QVERIFY(Exists("TheMLP"));
    }

    // Needs a network first: without one Load Training is disabled, and triggering a disabled
    // action does nothing, so the answer would stay in the queue for a later dialog.
    void LoadTraining() {
        ui_.openAnswers.push_back(trainFile_);
        W().MnuLoadTraining->trigger();
        QCOMPARE(W().StatusText(), QString("MLP Training File Loaded"));
    }

private slots:
    void initTestCase() {
        QVERIFY(dir_.isValid());
        // Two inputs and one output per row, which is what CreateDefault() makes a network for.
        // Tests that need a refused file write their own with another shape.
        trainFile_ = WriteDataFile(dir_, "mlp.trn", 2, "1",
                                   {"0 0 0", "0 1 1", "1 0 1", "1 1 0", "0.5 0.5 0.5", "0.2 0.8 0.6"});
    }

    // The purge goes before the new window, so that the window finds no alias of the test before.
    // ui_ is emptied by assignment, not replaced, so context_ still refers to the same object.
    void init() {
        engine_.Send("purge");
        engine_.Clear();
        ui_ = FakeUi();
        window_ = std::make_unique<Tfwrdfrm>(context_);
        Show();
    }

    void cleanup() { window_.reset(); }

    // isVisibleTo(&W()) asks whether the control would show if the window did, so the result does
    // not depend on the window really being on the screen.
    void startsAsMade() {
        QCOMPARE(W().windowTitle(), QString("Mult-Layer Perceptron"));
        QVERIFY(W().RdoOneLayer->isChecked());
        QVERIFY(W().RdoRoulette->isChecked());
        QVERIFY(!W().layerNnum->isVisibleTo(&W()));
        QVERIFY(W().layer1node->isVisibleTo(&W()));
        QVERIFY(!W().MnuSave->isEnabled());
        QVERIFY(W().MnuCreateNetwork->isEnabled());
    }

    // The engine counts the input and output layers too, so one hidden layer is sent as "layers
    // 3". Create also makes the back-propagation trainer, which later trainings use.
    void createOneHiddenLayer() {
        W().BPinputs->setText("4");
        W().layer1node->setText("10");
        W().BPoutputs->setText("3");
        engine_.Clear();
        W().BtnCreate->click();
        QVERIFY(Sent(engine_.commands, "create MLP alias TheMLP layers 3 inputs 4 hidden {10} outputs 3 bias off"));
        QVERIFY(Sent(engine_.commands, "create BPTrainer alias TheBPTrainer network TheMLP"));
        QCOMPARE(ui_.messages.last(), QString("MLP Network Created Successfully, Remember to Save it"));
        QCOMPARE(W().StatusText(), QString("MLP Network Created"));
        QVERIFY(!W().BPinputs->isReadOnly()); // the Create page stays unlocked
        QVERIFY(W().MnuLoadTraining->isEnabled());
        QVERIFY(W().BtnOpenRecall->isEnabled());
        // There is a network and a trainer but no training data yet, so Train must wait.
        QVERIFY(!W().BtnTrain->isEnabled());
    }

    // The count decides how many node edits show. Before one is typed the second edit shows and
    // the third does not; a count of 3 brings up index 2 and leaves index 3 hidden.
    void createSeveralHiddenLayers() {
        W().RdoMultiLayer->setChecked(true);
        QVERIFY(!W().layer1node->isVisibleTo(&W()));
        QVERIFY(W().layerNnode[1]->isVisibleTo(&W()));
        QVERIFY(!W().layerNnode[2]->isVisibleTo(&W()));
        W().layerNnum->setText("3");
        QVERIFY(W().layerNnode[2]->isVisibleTo(&W()));
        QVERIFY(!W().layerNnode[3]->isVisibleTo(&W()));
        W().BPinputs->setText("2");
        W().BPoutputs->setText("1");
        W().layerNnode[0]->setText("8");
        W().layerNnode[1]->setText("6");
        W().layerNnode[2]->setText("4");
        W().BPbiasLbl->setChecked(true);
        engine_.Clear();
        W().BtnCreate->click();
        // Three hidden layers with the input and output layers make 5, and the hidden list keeps
        // the order of the edits.
        QVERIFY(Sent(engine_.commands, "create MLP alias TheMLP layers 5 inputs 2 hidden {8, 6, 4} outputs 1 bias on"));
    }

    // An empty "layers" stands for the one-layer mode, and "none" for several layers with the
    // count left untouched. A number is typed into the count.
    void createRefusals_data() {
        QTest::addColumn<QString>("layers");
        QTest::addColumn<QString>("hidden");
        QTest::newRow("empty hidden") << "" << "";
        QTest::newRow("zero hidden") << "" << "0";
        QTest::newRow("no layer count") << "none" << "4";
        QTest::newRow("six layers") << "6" << "4";
    }

    void createRefusals() {
        QFETCH(QString, layers);
        QFETCH(QString, hidden);
        W().BPinputs->setText("2");
        W().BPoutputs->setText("1");
        if (!layers.isEmpty()) {
            W().RdoMultiLayer->setChecked(true);
            if (layers != "none") W().layerNnum->setText(layers);
            W().layerNnode[0]->setText(hidden);
            W().layerNnode[1]->setText(hidden);
        } else {
            W().layer1node->setText(hidden);
        }
        engine_.Clear();
        ui_.messages.clear();
        W().BtnCreate->click();
        // Compares the last message because a count of 6 may bring its own complaint before this
        // one. The command count then shows that the refusal came before anything was sent to the
        // engine.
        QCOMPARE(ui_.messages.last(), QString("MLP Network NOT Created"));
        QCOMPARE(Count(engine_.commands, "create MLP"), 0);
    }

    // "left" is what the edit holds after its check has run. Words in the counts are emptied, a
    // layer count out of range stays to be corrected, and a momentum of 2 goes back to 0.8. An
    // empty "status" means that the status line is not compared.
    void editChecks_data() {
        QTest::addColumn<QString>("edit");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("left");
        QTest::addColumn<QString>("status");
        QTest::newRow("inputs") << "BPinputs" << "x" << "" << "Error! Number of inputs must be a positive integer";
        QTest::newRow("hidden") << "layer1node" << "4a" << "" << "Error! Number of hidden nodes must be a positive integer";
        QTest::newRow("layer 2 nodes") << "layerNnode2" << "b" << ""
                                       << "Error! Number of nodes in Layer 2 should be a positive integer";
        QTest::newRow("layer count") << "layerNnum" << "two" << ""
                                     << "Error! Number of hidden layers must be a positive integer";
        QTest::newRow("layer count 7") << "layerNnum" << "7" << "7" << "Error! Must have between 2 and 5 layers";
        QTest::newRow("mutation") << "EdtMLPmutationGA" << "lots" << "lots" << "Mutuation Rate not valid";
        QTest::newRow("GA terminating") << "EdtMLPterminatingGA" << "t" << "t" << "Terminating should be an Integer";
        QTest::newRow("population") << "EdtMLPpopGA" << "1.5" << "" << "";
        QTest::newRow("momentum") << "EdtMomentum" << "2" << "0.8" << "";
    }

    // Finds the edit by its object name, so the names in the rows must match those the window
    // sets. setText() puts the whole text in at once, unlike the key clicks of
    // digitPastTheIntegerRangeIsRefused.
    void editChecks() {
        QFETCH(QString, edit);
        QFETCH(QString, typed);
        QFETCH(QString, left);
        QFETCH(QString, status);
        auto* target = W().findChild<QLineEdit*>(edit);
        QVERIFY(target);
        target->setText(typed);
        QCOMPARE(target->text(), left);
        if (!status.isEmpty()) QCOMPARE(W().StatusText(), status);
    }

    // Each row gives an edit, a wrong text, a right one and the complaint. The wrong text for the
    // momentum is an empty edit, not a word.
    void complaintGoesOnceTheEditIsValid_data() {
        ComplaintColumns();
        QTest::newRow("momentum") << "EdtMomentum" << "" << "0.5" << "Momentum should be a Floating Point";
        QTest::newRow("learning rate") << "EdtLearningRate" << "x" << "0.2" << "Learning Rate should be a Floating Point";
        QTest::newRow("inputs") << "BPinputs" << "x" << "3" << "Error! Number of inputs must be a positive integer";
        QTest::newRow("layer 2 nodes") << "layerNnode2" << "b" << "12"
                                       << "Error! Number of nodes in Layer 2 should be a positive integer";
        QTest::newRow("GA terminating") << "EdtMLPterminatingGA" << "t" << "0.01" << "Terminating should be an Integer";
    }
    void complaintGoesOnceTheEditIsValid() { CheckComplaintGoes(W()); }

    // The controls are unlocked first, because click() does nothing on a disabled button.
    void nPointWritesTwo() {
        W().UnlockGATrainControls();
        W().RdoNPoint->click();
        QCOMPARE(W().EdtMLPnpointGA->text(), QString("2"));
    }

    // isHidden() reads the edit's own state, so the test holds whether or not the page with the
    // edit is the one in front.
    void lwfShowsTheDecayRate() {
        W().UnlockBPTrainControls();
        W().ChkLWF->setChecked(true);
        QVERIFY(!W().EdtDecay->isHidden());
        W().ChkLWF->setChecked(false);
        QVERIFY(W().EdtDecay->isHidden());
    }

    // The refused file has two outputs where the network has one. Its data must be gone from the
    // engine afterwards, and the refusal must not stand in the way of the file that fits, which
    // opens both kinds of training.
    void trainingFileMustFit() {
        CreateDefault();
        const QString wrong = WriteDataFile(dir_, "wrong.trn", 2, "2", {"0 0 0 0"});
        ui_.openAnswers.push_back(wrong);
        W().MnuLoadTraining->trigger();
        QCOMPARE(ui_.messages.last(), QString("Error - Training File is not for MLP!!"));
        QVERIFY(!Exists("TrainingData"));
        LoadTraining();
        QCOMPARE(W().BPtrainFile2->text(), trainFile_);
        QVERIFY(W().BtnTrain->isEnabled());
        QVERIFY(W().BtnGATrain->isEnabled());
    }

    // The window sends one command per epoch instead of one for the whole run: 3 epochs give three
    // commands with "epochs 1". Rates and terminating error are not set here, so the command also
    // pins the values the window starts with.
    void backPropagationEpochByEpoch() {
        CreateDefault();
        LoadTraining();
        W().EdtEpochs->setText("3");
        engine_.Clear();
        ui_.messages.clear();
        W().BtnTrain->click();
        QCOMPARE(Count(engine_.commands, "train alias TheBPTrainer data TrainingData epochs 1 LearningRate 0.1 "
                                         "Momentum 0.8 terminating 0.001 mode batch"),
                 3);
        // The trainer made with the network goes on: no new one.
        QCOMPARE(Count(engine_.commands, "create BPTrainer"), 0);
        // The whole list is compared, so a message per epoch or an extra one from the engine would
        // fail the test.
        QCOMPARE(ui_.messages, QStringList{"MLP BackPropagation Training Completed"});
        QCOMPARE(W().LblEpochsCompleted->text(), QString("3"));
        QVERIFY(!W().TrainingActive());
    }

    // The run ends before its first epoch, and a run without an epoch is told as unsuccessful. The
    // message box and the status line spell the word differently, and both are compared to the
    // letter.
    void terminatingErrorOfFiftyRunsNoEpoch() {
        CreateDefault();
        LoadTraining();
        W().EdtTerminating->setText("50");
        engine_.Clear();
        W().BtnTrain->click();
        QCOMPARE(Count(engine_.commands, "train alias"), 0);
        QCOMPARE(ui_.messages.last(), QString("MLP BackPropagation Training UnSuccessful"));
        QCOMPARE(W().StatusText(), QString("MLP BackPropagation Training Unsuccessful"));
    }

    // The GA edits are filled in so that a second start cannot be turned down merely for a missing
    // parameter: what refuses it must be the training that runs.
    void escapeAndSecondStart() {
        CreateDefault();
        LoadTraining();
        W().EdtEpochs->setText("10");
        W().EdtMLPpopGA->setText("4");
        W().EdtMLPminGA->setText("-1");
        W().EdtMLPmaxGA->setText("1");
        // Called from within the running training, so these clicks reach the window as a user's
        // would between two epochs. Escape comes when processed is 2, and of the 10 epochs asked
        // for just 2 are sent.
        ui_.onProcessMessages = [this] {
            if (ui_.processed == 2) {
                W().BtnTrain->click(); // refused: a training runs
                W().BtnGATrain->click();
                QTest::keyClick(W().BtnTrain, Qt::Key_Escape);
            }
        };
        engine_.Clear();
        ui_.messages.clear();
        W().BtnTrain->click();
        QCOMPARE(Count(engine_.commands, "train alias"), 2);
        // The refused GA start must not even have made its trainer.
        QCOMPARE(Count(engine_.commands, "create GATrainer"), 0);
        QCOMPARE(ui_.messages, QStringList{"MLP BackPropagation Training UnSuccessful"});
        QVERIFY(!W().TrainingActive());
    }

    void failedEpochShowsOnlyTheWindowsMessage() {
        CreateDefault();
        LoadTraining();
        // Sent past the window, which does not notice: Train stays enabled and the failure comes
        // from the epoch itself.
        engine_.Send("destroy TrainingData");
        ui_.messages.clear();
        W().BtnTrain->click();
        QCOMPARE(ui_.messages, QStringList{"MLP BackPropagation Training UnSuccessful"});
    }

    // A trainer the engine will not make stops the training with the engine's reason.
    void refusedGATrainerShowsTheEngineReason() {
        CreateDefault();
        LoadTraining();
        // A population of 1 is a whole number that the edit accepts, so the refusal has to come
        // from the engine when the trainer is made.
        W().EdtMLPpopGA->setText("1");
        W().EdtMLPminGA->setText("-1");
        W().EdtMLPmaxGA->setText("1");
        engine_.Clear();
        ui_.messages.clear();
        W().BtnGATrain->click();
        // The engine's reason comes first and the window's own outcome second. No train command
        // may follow a trainer that was not made.
        QCOMPARE(ui_.messages.size(), 2);
        QVERIFY2(ui_.messages[0].contains("population"), qPrintable(ui_.messages[0]));
        QCOMPARE(ui_.messages[1], QString("MLP GA Training UnSuccessful"));
        QCOMPARE(Count(engine_.commands, "train alias TheGATrainer"), 0);
        // A population the engine takes then makes the trainer.
        W().EdtMLPpopGA->setText("4");
        W().BtnGATrain->click();
        QCOMPARE(ui_.messages.last(), QString("MLP GA Training Completed "));
    }

    // Follows one network through both kinds of training and back, then through two failures of
    // the GA training: first a missing parameter, then missing data.
    void geneticTrainingThenBackPropagation() {
        CreateDefault();
        LoadTraining();
        W().EdtMLPpopGA->setText("6");
        W().EdtMLPminGA->setText("-1");
        W().EdtMLPmaxGA->setText("1");
        W().EdtMLPgenerations->setText("2");
        engine_.Clear();
        ui_.messages.clear();
        W().BtnGATrain->click();
        QVERIFY(Sent(engine_.commands,
                     "create GATrainer alias TheGATrainer network TheMLP minweight -1 maxweight 1 population 6"));
        QVERIFY(Sent(engine_.commands, "train alias TheGATrainer data TrainingData generations 2 mutation 0.01 "
                                       "selection Roulette crossover 1 elitism off normalisation off terminating 0.001"));
        QCOMPARE(ui_.messages, QStringList{"MLP GA Training Completed "});
        QVERIFY(Exists("TheMLP"));

        W().EdtEpochs->setText("1");
        engine_.Clear();
        ui_.messages.clear();
        W().BtnTrain->click();
        // After a GA training, back-propagation needs a new trainer, so exactly one is made here.
        // Without a GA training in between, the trainer from Create goes on and the count is 0, as
        // in backPropagationEpochByEpoch.
        QCOMPARE(Count(engine_.commands, "create BPTrainer alias TheBPTrainer network TheMLP"), 1);
        QCOMPARE(ui_.messages, QStringList{"MLP BackPropagation Training Completed"});

        W().EdtMLPpopGA->clear();
        W().BtnGATrain->click();
        QCOMPARE(ui_.messages.last(), QString("Error! One of the GA training parameters is missing."));
        // Put back so that the next failure is due to the missing data and not to this edit.
        W().EdtMLPpopGA->setText("6");

        // A failing GA training says so, and with its data gone it is offered no more.
        engine_.Send("destroy TrainingData");
        ui_.messages.clear();
        W().BtnGATrain->click();
        QCOMPARE(ui_.messages.size(), 2);
        QCOMPARE(ui_.messages[1], QString("MLP GA Training UnSuccessful"));
        // FirstEnabled gives an empty string when none of the buttons and menu items listed is
        // enabled, so a failure names the one that still is.
        QCOMPARE(FirstEnabled({W().BtnGATrain, W().BtnTrain}, {W().MnuGeneticAlgorithm, W().MnuBackPropagation}),
                 QString());
    }

    // Covers the file extension on the way out and in: Save As adds ".wgt" to a bare name, a load
    // takes a file without one, and the Save after that load writes to the name with the extension
    // added.
    void saveLoadAndSaveAgain() {
        CreateDefault();
        ui_.saveAnswers.push_back(dir_.filePath("first"));
        W().MnuSaveAs->trigger();
        QVERIFY(QFileInfo::exists(dir_.filePath("first.wgt")));
        QCOMPARE(W().windowTitle(), "MLP " + dir_.filePath("first.wgt"));
        // The same network under a name without an extension, to be loaded next.
        QFile::copy(dir_.filePath("first.wgt"), dir_.filePath("plain"));

        ui_.openAnswers.push_back(dir_.filePath("plain"));
        W().MnuLoadNetwork->trigger();
        QCOMPARE(W().StatusText(), QString("MLP Network Loaded"));
        QCOMPARE(W().BPinputs->text(), QString("2"));
        QCOMPARE(W().layer1node->text(), QString("4"));
        QVERIFY(W().RdoOneLayer->isChecked());
        QVERIFY(!W().BPbiasLbl->isEnabled());
        // A loaded network fills the Create page and locks it, whereas one made there leaves the
        // page open.
        QVERIFY(W().BPinputs->isReadOnly());
        W().BtnViewNetwork->click();
        QCOMPARE(ui_.viewed.last(), dir_.filePath("plain"));
        W().MnuSave->trigger();
        QVERIFY(QFileInfo::exists(dir_.filePath("plain.wgt")));
        // The current file has moved from "plain" to "plain.wgt", so that later saves go to the
        // file just written.
        QCOMPARE(W().NetworkFileName(), dir_.filePath("plain.wgt"));
    }

    // A failed Save As leaves the current file as it was: Save goes on writing it.
    void failedSaveAsKeepsTheCurrentFile() {
        CreateDefault();
        ui_.saveAnswers.push_back(dir_.filePath("kept"));
        W().MnuSaveAs->trigger();
        // The folder does not exist, so the dialog is answered but the file cannot be written.
        ui_.saveAnswers.push_back(dir_.filePath("no such folder/lost"));
        W().MnuSaveAs->trigger();
        QCOMPARE(W().NetworkFileName(), dir_.filePath("kept.wgt"));
        QCOMPARE(W().windowTitle(), "MLP " + dir_.filePath("kept.wgt"));
        // Removed so that its return shows where Save wrote. Had it stayed, the check below would
        // pass without any save.
        QFile::remove(dir_.filePath("kept.wgt"));
        W().MnuSave->trigger();
        QVERIFY(QFileInfo::exists(dir_.filePath("kept.wgt")));
        QCOMPARE(W().StatusText(), QString("MLP Network Saved"));
    }

    // A layer count out of range is reported once, with its own words.
    // A failed Create after a good one: the old network is gone, so nothing
    // that needs one stays offered.
    void failedCreateLeavesNothingToSave() {
        CreateDefault();
        LoadTraining();
        // An empty hidden count makes the next Create fail after the first network and its
        // training data were in place.
        W().layer1node->clear();
        W().BtnCreate->click();
        QCOMPARE(ui_.messages.last(), QString("MLP Network NOT Created"));
        QVERIFY(!Exists("TheMLP"));
        for (QAction* item : {W().MnuSave, W().MnuSaveAs, W().MnuBackPropagation, W().MnuLoadRecall})
            QVERIFY2(!item->isEnabled(), qPrintable(item->objectName()));
        QVERIFY(!W().BtnTrain->isEnabled());
        QVERIFY(!W().BtnOpenRecall->isEnabled());
        // Create itself must stay offered, or there would be no way on from the failure on this
        // page.
        QVERIFY(W().BtnCreate->isEnabled());
    }

    // A Create that replaced the saved network, or failed after it went, leaves
    // no current file: the next Save asks for a name and the earlier network's
    // file stays as it was.
    void createLeavesNoCurrentFile_data() { CreateAfterSaveRows(); }
    void createLeavesNoCurrentFile() {
        QFETCH(bool, fails);
        CreateDefault();
        // With fails set, a refused Create comes first and the good one after it. In both cases
        // the last network is 3-5-1 and not 2-4-1, so an old file that was written over can be
        // told from one left alone.
        CheckCreateLeavesNoCurrentFile(W(), ui_.saveAnswers, dir_, "MLP", fails, [this](bool failing) {
            if (failing) {
                W().layer1node->clear();
                W().BtnCreate->click();
                QVERIFY(!Exists("TheMLP"));
            }
            W().BPinputs->setText("3");
            W().layer1node->setText("5");
            W().BtnCreate->click();
        });
    }

    // The complaint belongs to the edit and comes once, as the count is typed. Create then adds
    // only its own refusal to the messages, and the status line keeps the more useful reason.
    void layerCountOutOfRangeIsOneMessage() {
        W().BPinputs->setText("2");
        W().BPoutputs->setText("1");
        W().RdoMultiLayer->setChecked(true);
        W().layerNnum->setText("7");
        QCOMPARE(ui_.messages, QStringList{"Error! Must have between 2 and 5 layers"});
        ui_.messages.clear();
        engine_.Clear();
        W().BtnCreate->click();
        QCOMPARE(ui_.messages, QStringList{"MLP Network NOT Created"});
        QCOMPARE(W().StatusText(), QString("Error! Must have between 2 and 5 layers"));
        QCOMPARE(Count(engine_.commands, "create MLP"), 0);
    }

    // After a load, Train button and menu agree: both train a training file
    // that fits the loaded network, neither one that does not.
    void loadKeepsTrainButtonAndMenuAgreeing() {
        CreateDefault();
        LoadTraining();
        ui_.saveAnswers.push_back(dir_.filePath("fits"));
        W().MnuSaveAs->trigger();
        // Made and saved directly in the engine under the alias M, so TheMLP and the window are
        // left as they are. Its 3 inputs do not fit the training file's 2.
        engine_.Send("create MLP alias M layers 3 inputs 3 hidden {2} outputs 1 bias off");
        engine_.Send("save MLP alias M filename (" + dir_.filePath("wide.wgt").toStdString() + ")");

        ui_.openAnswers.push_back(dir_.filePath("fits.wgt"));
        W().MnuLoadNetwork->trigger();
        QVERIFY(W().BtnTrain->isEnabled());
        QVERIFY(W().MnuBackPropagation->isEnabled());
        QVERIFY(W().BtnGATrain->isEnabled());
        // An enabled Train button is of little use if its parameters stay locked, so the edits of
        // both trainings are checked too.
        QVERIFY(!W().EdtEpochs->isReadOnly());
        QVERIFY(!W().EdtMLPpopGA->isReadOnly());
        W().EdtEpochs->setText("1");
        W().MnuBackPropagation->trigger();
        QCOMPARE(ui_.messages.last(), QString("MLP BackPropagation Training Completed"));

        ui_.openAnswers.push_back(dir_.filePath("wide.wgt"));
        W().MnuLoadNetwork->trigger();
        QCOMPARE(W().StatusText(), QString("MLP Network Loaded"));
        QVERIFY(!W().BtnTrain->isEnabled());
        QVERIFY(!W().MnuBackPropagation->isEnabled());
        QVERIFY(!W().MnuGeneticAlgorithm->isEnabled());
        // The name must go with the buttons: a file still shown here would look loaded although
        // nothing can train on it.
        QCOMPARE(W().BPtrainFile2->text(), QString("None"));
    }

    // "layers 5" in the file has to come back as 3 hidden layers on the page, with the node counts
    // in the first three edits. The second file holds a network of another type, which the window
    // must refuse.
    void loadShowsSeveralLayersAndRefusesNerix() {
        engine_.Send("create MLP alias M layers 5 inputs 3 hidden {7, 5, 2} outputs 2 bias on");
        engine_.Send("save MLP alias M filename (" + dir_.filePath("deep.wgt").toStdString() + ")");
        engine_.Send("create Nerix alias N inputs 2 condition {3, 3} rules 4 action {2} outputs 1");
        engine_.Send("save Nerix alias N filename (" + dir_.filePath("nerix.wgt").toStdString() + ")");
        ui_.openAnswers.push_back(dir_.filePath("deep.wgt"));
        W().MnuLoadNetwork->trigger();
        QVERIFY(W().RdoMultiLayer->isChecked());
        QCOMPARE(W().layerNnum->text(), QString("3"));
        QCOMPARE(W().layerNnode[2]->text(), QString("2"));
        QVERIFY(W().BPbiasLbl->isChecked());
        QVERIFY(!W().layerNnode[3]->isVisibleTo(&W()));

        ui_.openAnswers.push_back(dir_.filePath("nerix.wgt"));
        W().MnuLoadNetwork->trigger();
        QCOMPARE(W().StatusText(), QString("Error! MLP Network Not Loaded."));
        // The refused file is neither named nor kept, so Save As cannot write it;
        // the network of deep.wgt went before the load, so no file is current.
        QVERIFY(!W().windowTitle().contains("nerix"));
        QCOMPARE(W().NetworkFileName(), QString());
        QVERIFY(!Exists("TheMLP"));
        QVERIFY(!W().MnuSave->isEnabled());
        QVERIFY(!W().MnuSaveAs->isEnabled());
    }

    void recallWritesTheOutputFile() {
        CreateDefault();
        // A recall file has no target outputs, so the output count is 0 and a row holds the inputs
        // alone.
        const QString recall = WriteDataFile(dir_, "mlp.rcl", 2, "0", {"0 1", "1 1"});
        ui_.openAnswers.push_back(recall);
        W().BtnOpenRecall->click();
        QCOMPARE(W().StatusText(), QString("MLP Recall File Opened"));
        // Recall is offered at once: it asks for the output file first.
        QVERIFY(W().BtnRecall->isEnabled());
        ui_.saveAnswers.push_back(dir_.filePath("res"));
        W().BtnOpenOutput->click();
        QCOMPARE(W().StatusText(), QString("MLP Output File Opened"));
        QVERIFY(W().BtnRecall->isEnabled());
        engine_.Clear();
        W().BtnRecall->click();
        QVERIFY(Sent(engine_.commands, "recall network TheMLP input RecallData output OutputDataSet"));
        QVERIFY(QFileInfo::exists(dir_.filePath("res.out")));
        // The edit keeps the name as chosen, while the file written and the file viewed carry
        // ".out".
        QCOMPARE(W().EdtOutputFilename->text(), dir_.filePath("res"));
        QCOMPARE(ui_.messages.last(), QString("MLP Recall Successful"));
        // The engine's copy of the results serves only to write the file and must be gone when the
        // recall ends.
        QVERIFY(!Exists("OutputDataSet"));
        W().BtnViewOutput->click();
        QCOMPARE(ui_.viewed.last(), dir_.filePath("res.out"));

        // A recall file edit that differs from the dialog's file opens the output dialog.
        W().EdtRecallFilename->setText("other");
        // Counts the save dialogs opened so far. One more after the click shows that a dialog came
        // up, whatever its answer was.
        const int saves = ui_.saveFilters.size();
        W().BtnViewRecall->click();
        QCOMPARE(ui_.saveFilters.size(), saves + 1);
    }

    void recallJourneys_data() { RecallJourneyRows(); }

    // However the recall file is opened, Recall is offered from button and
    // menu and asks for the output file first; rows that do not fit the
    // network get the engine's reason and write nothing.
    void recallJourneys() {
        QFETCH(bool, loadByMenu);
        QFETCH(bool, recallByMenu);
        QFETCH(int, inputs);
        CreateDefault();
        // The rows are written with as many values as the file has inputs. With 2 they fit the
        // default network, and with 3 the recall must fail.
        const QString recall = WriteDataFile(dir_, "journey.rcl", inputs, "0",
                                             {inputs == 2 ? "0 1" : "0 1 0", inputs == 2 ? "1 1" : "1 1 0"});
        // The row's tag is part of the name, so an output written by one row cannot pass for the
        // result of another.
        const QString output = dir_.filePath(QString("journey%1").arg(QTest::currentDataTag()));
        RecallAskingForTheOutput(W(), ui_, recall, output, loadByMenu, recallByMenu);
        CheckRecallOutcome(W(), ui_, output, inputs == 2, "MLP Recall Successful", {"MLP Recall NOT Successful"},
                           "MLP Recall NOT Successful");
    }

    // A running training keeps its network and training set: neither is
    // replaced from the window meanwhile, while the viewers stay offered.
    void trainingHoldsWhatItUsesAndKeepsTheViewers() {
        // The network is saved before the training so that its viewer has a file to show while the
        // training runs.
        CreateDefault();
        ui_.saveAnswers.push_back(dir_.filePath("held"));
        W().MnuSaveAs->trigger();
        LoadTraining();
        CheckTrainingHoldsWhatItUses(W(), ui_, W().EdtEpochs, dir_.filePath("held.wgt"));
    }

    // A refused recall file takes the name of the one it replaced with it.
    void refusedRecallFileLeavesNoName() {
        CreateDefault();
        ui_.openAnswers.push_back(WriteDataFile(dir_, "good.rcl", 2, "0", {"0 1"}));
        W().BtnOpenRecall->click();
        // This file is never written, so the engine cannot load it. The good file before it is
        // what gives the window a name to lose.
        ui_.openAnswers.push_back(dir_.filePath("missing.rcl"));
        W().MnuLoadRecall->trigger();
        QVERIFY(!Exists("RecallData"));
        QCOMPARE(W().EdtRecallFilename->text(), QString());
        QVERIFY(!W().MnuRecall->isEnabled());
        QVERIFY(!W().BtnRecall->isEnabled());
    }

    // A refused training file after a good one: its data is gone, so its name
    // goes and nothing trains on it (a wrong shape, then a file the engine refuses).
    void refusedTrainingFileAfterAGoodOne() {
        CreateDefault();
        const QString wrong = WriteDataFile(dir_, "wrong3.trn", 3, "1", {"0.1 0.2 0.3 0.4"});
        // The good file is loaded anew in each round, so both refusals start from data in the
        // engine and Train enabled.
        for (const QString& file : {wrong, dir_.filePath("missing.trn")}) {
            LoadTraining();
            QVERIFY(W().BtnTrain->isEnabled());
            ui_.openAnswers.push_back(file);
            W().MnuLoadTraining->trigger();
            QVERIFY(!Exists("TrainingData"));
            QCOMPARE(W().BPtrainFile2->text(), QString("None"));
            QVERIFY(!W().BtnTrain->isEnabled());
            QVERIFY(!W().BtnGATrain->isEnabled());
            QVERIFY(!W().MnuBackPropagation->isEnabled());
            QVERIFY(!W().MnuGeneticAlgorithm->isEnabled());
        }
    }

    // A recall whose output cannot be saved is not told as a success.
    void recallSucceedsOnlyWithItsOutputSaved() {
        CreateDefault();
        ui_.openAnswers.push_back(WriteDataFile(dir_, "s.rcl", 2, "0", {"0 1"}));
        W().BtnOpenRecall->click();
        // The name is accepted when it is chosen, and the failure comes only when Recall tries to
        // write the file.
        ui_.saveAnswers.push_back(dir_.filePath("no such folder/res"));
        W().BtnOpenOutput->click();
        ui_.messages.clear();
        W().BtnRecall->click();
        QCOMPARE(ui_.messages.size(), 2);
        QCOMPARE(ui_.messages[1], QString("MLP Recall NOT Successful"));
        QVERIFY(!ui_.messages.contains("MLP Recall Successful"));
        // The engine's copy of the results must go after a failed save as well as after a good
        // one.
        QVERIFY(!Exists("OutputDataSet"));
    }

    // Close All takes the flags about the old trainers with them: a new
    // network trains with the trainer Create made for it.
    void closeAllForgetsTheOldTrainers() {
        CreateDefault();
        LoadTraining();
        W().EdtMLPpopGA->setText("4");
        W().EdtMLPminGA->setText("-1");
        W().EdtMLPmaxGA->setText("1");
        W().EdtMLPgenerations->setText("1");
        // This training alone would make the next back-propagation ask for a new trainer. Close
        // All has to drop that, so the count of new trainers below is 0 and not 1.
        W().BtnGATrain->click();
        W().MnuCloseAll->trigger();
        CreateDefault();
        LoadTraining();
        W().EdtEpochs->setText("1");
        engine_.Clear();
        W().BtnTrain->click();
        QCOMPARE(Count(engine_.commands, "create BPTrainer"), 0);
        QCOMPARE(ui_.messages.last(), QString("MLP BackPropagation Training Completed"));
    }

    // Close All and Exit let go of the network, its trainers and the recall data but leave
    // TrainingData in the engine. The window no longer names that data, so it shows "None" and
    // does not offer to train.
    void closeAllKeepsTheTrainingData() {
        CreateDefault();
        LoadTraining();
        W().EdtMLPpopGA->setText("4");
        W().EdtMLPminGA->setText("-1");
        W().EdtMLPmaxGA->setText("1");
        W().EdtMLPgenerations->setText("1");
        W().BtnGATrain->click();
        const QString recall = WriteDataFile(dir_, "c.rcl", 2, "0", {"0 1"});
        ui_.openAnswers.push_back(recall);
        W().MnuLoadRecall->trigger();
        // Checked first, because an alias that was never made would also count as gone after Close
        // All.
        for (const char* alias : {"TheMLP", "TheBPTrainer", "TheGATrainer", "RecallData", "TrainingData"})
            QVERIFY2(Exists(alias), alias);
        W().MnuCloseAll->trigger();
        for (const char* alias : {"TheMLP", "TheBPTrainer", "TheGATrainer", "RecallData"}) QVERIFY2(!Exists(alias), alias);
        QVERIFY(Exists("TrainingData"));
        QCOMPARE(W().StatusText(), QString("MLP Files All Closed"));
        QCOMPARE(W().windowTitle(), QString("MLP"));
        QCOMPARE(W().BPtrainFile2->text(), QString("None"));
        QCOMPARE(W().EdtMLPterminatingGA->text(), QString("0.0"));
        QVERIFY(!W().BtnTrain->isEnabled());
        QVERIFY(W().BtnCreate->isEnabled());
        // The menus are as the window opens: none trains or recalls without a network.
        for (QAction* item : {W().MnuBackPropagation, W().MnuGeneticAlgorithm, W().MnuLoadTraining,
                              W().MnuLoadRecall, W().MnuRecall, W().MnuSaveOutput})
            QVERIFY2(!item->isEnabled(), qPrintable(item->objectName()));

        CreateDefault();
        // Leaves a complaint on the status line, so that the empty status after Exit shows it was
        // cleared.
        W().EdtLearningRate->setText("x");
        W().MnuExit->trigger();
        QVERIFY(!W().isVisible());
        QVERIFY(!Exists("TheMLP"));
        QVERIFY(Exists("TrainingData"));
        // Reopened, it shows no status of before.
        QCOMPARE(W().StatusText(), QString());
    }

    // The close box ends the window as Exit does, and lets the training data go too.
    void closingTheWindowLeavesNoAlias() {
        CreateDefault();
        LoadTraining();
        // window_ still owns the window after it is closed, so its title and menu items can be
        // read below.
        W().close();
        for (const char* alias : {"TheMLP", "TheBPTrainer", "TheGATrainer", "RecallData", "TrainingData"})
            QVERIFY2(!Exists(alias), alias);
        QCOMPARE(W().windowTitle(), QString("MLP"));
        // With no network there is nothing to recall.
        QVERIFY(!W().MnuLoadRecall->isEnabled());
        QVERIFY(!W().MnuSave->isEnabled());
    }

    // Each action leaves its own outcome on the status line, never that of
    // the action before it.
    void statusLineTellsEachOutcome() {
        CreateDefault();
        ui_.saveAnswers.push_back(dir_.filePath("told"));
        W().MnuSaveAs->trigger();
        QCOMPARE(W().StatusText(), QString("MLP Network Saved"));
        ui_.saveAnswers.push_back(dir_.filePath("no such folder/lost"));
        W().MnuSaveAs->trigger();
        QCOMPARE(W().StatusText(), QString("MLP Network NOT Saved"));

        const QString wrong = WriteDataFile(dir_, "status3.trn", 3, "1", {"0.1 0.2 0.3 0.4"});
        // A file of the wrong shape and one that cannot be read end in the same words, each after
        // a load that had just reported success.
        for (const QString& file : {wrong, dir_.filePath("missing.trn")}) {
            LoadTraining();
            ui_.openAnswers.push_back(file);
            W().MnuLoadTraining->trigger();
            QCOMPARE(W().StatusText(), QString("Error - Training File is not for MLP!!"));
        }

        ui_.openAnswers.push_back(WriteDataFile(dir_, "status.rcl", 2, "0", {"0 1"}));
        W().BtnOpenRecall->click();
        QCOMPARE(W().StatusText(), QString("MLP Recall File Opened"));
        ui_.openAnswers.push_back(dir_.filePath("missing.rcl"));
        W().BtnOpenRecall->click();
        QCOMPARE(W().StatusText(), QString("MLP Recall File NOT Opened"));

        // A count typed right after a wrong one takes the complaint away.
        const QString complaint("Error! Number of inputs must be a positive integer");
        W().MnuCloseAll->trigger();
        W().BPinputs->setText("x");
        QCOMPARE(W().StatusText(), complaint);
        W().BPinputs->setText("3");
        // The line becomes empty. It does not go back to the Close All message that stood there
        // before the complaint.
        QCOMPARE(W().StatusText(), QString());
    }

    // A digit past what an int holds is refused as it is typed: the edit
    // keeps its number rather than lose it all.
    void digitPastTheIntegerRangeIsRefused() {
        W().UnlockBPTrainControls();
        W().UnlockGATrainControls();
        for (QLineEdit* edit : {W().BPinputs, W().BPoutputs, W().layer1node, W().EdtEpochs, W().EdtMLPpopGA,
                                W().EdtMLPgenerations, W().EdtMLPnpointGA}) {
            edit->clear();
            QTest::keyClicks(edit, "99999999999");
            QVERIFY2(edit->text() == QString("999999999"), qPrintable(edit->objectName() + ": " + edit->text()));
            QTest::keyClicks(edit, "x");
            QCOMPARE(edit->text(), QString()); // the edit's own check still empties a word
        }
        // The largest int itself must still go in, so the limit is not simply nine digits. The
        // edit is empty here because the loop ended on a word.
        QTest::keyClicks(W().BPinputs, "2147483647");
        QCOMPARE(W().BPinputs->text(), QString("2147483647"));
        QVERIFY(W().StatusText() != QString("Error! Number of inputs must be a positive integer"));
    }

    // Create Network follows the Create button: not offered once a load
    // locked the Create page, nor while a training runs (it would replace the
    // network under the training); offered again when the training ends.
    void createNetworkFollowsTheCreateButton() {
        CreateDefault();
        LoadTraining();
        W().EdtEpochs->setText("3");
        QString during;
        // Tries Create Network at every call during the training, not just once. The item is
        // disabled, so each trigger must do nothing, and the three epochs run to their end.
        ui_.onProcessMessages = [&] {
            // Looked at in the first call, while the training surely runs. An empty result means
            // that neither Create nor the two menu items that replace the network were enabled.
            if (ui_.processed == 1)
                during = FirstEnabled({W().BtnCreate}, {W().MnuCreateNetwork, W().MnuLoadNetwork});
            W().MnuCreateNetwork->trigger();
        };
        engine_.Clear();
        W().BtnTrain->click();
        QCOMPARE(during, QString());
        QCOMPARE(Count(engine_.commands, "create MLP"), 0);
        QCOMPARE(Count(engine_.commands, "train alias"), 3);
        QVERIFY(W().BtnCreate->isEnabled());
        QVERIFY(W().MnuCreateNetwork->isEnabled());

        ui_.saveAnswers.push_back(dir_.filePath("locked"));
        W().MnuSaveAs->trigger();
        ui_.openAnswers.push_back(dir_.filePath("locked.wgt"));
        // From here the Create page is locked by the load and not by a training, and the menu item
        // must follow the button in this case too.
        W().MnuLoadNetwork->trigger();
        QCOMPARE(W().StatusText(), QString("MLP Network Loaded"));
        QVERIFY(!W().BtnCreate->isEnabled());
        QVERIFY(!W().MnuCreateNetwork->isEnabled());
    }

    // Its training controls locked while it trains, the window keeps Train,
    // so Esc on it still stops the training; once that has ended Train is
    // locked as asked.
    void lockDuringTrainingLeavesTrainToStopIt() {
        CreateDefault();
        LoadTraining();
        // Show() is passed as the locking step, since it locks the controls in the same way as
        // when the window is opened.
        CheckLockDuringTraining(W(), ui_, W().EdtEpochs, W().LblEpochsCompleted, [this] { Show(); },
                                    "MLP BackPropagation Training UnSuccessful");
    }

    // A viewer that no program could open says so instead of "Viewed".
    void viewerThatOpensNothingSaysSo() {
        CreateDefault();
        ui_.saveAnswers.push_back(dir_.filePath("shown"));
        W().MnuSaveAs->trigger();
        ui_.viewOpens = false;
        W().BtnViewNetwork->click();
        QCOMPARE(ui_.viewed.last(), dir_.filePath("shown.wgt"));
        QCOMPARE(W().StatusText(), "MLP Network File NOT Viewed: no program could open " + dir_.filePath("shown.wgt"));
        ui_.viewOpens = true;
        W().MnuViewNetwork->trigger();
        QCOMPARE(W().StatusText(), QString("MLP Network File Viewed"));
    }

    // Its training and recall controls locked as the launcher locks them, the
    // window's Train and Recall menu items are locked with their buttons.
    void lockedControlsLockTheMenusToo() {
        CreateDefault();
        LoadTraining();
        ui_.openAnswers.push_back(WriteDataFile(dir_, "lock.rcl", 2, "0", {"0 1"}));
        W().BtnOpenRecall->click();
        ui_.saveAnswers.push_back(dir_.filePath("lock"));
        W().BtnOpenOutput->click();
        // Both must be enabled before Show() locks them, or the check at the end would prove
        // nothing.
        QVERIFY(W().MnuBackPropagation->isEnabled());
        QVERIFY(W().MnuRecall->isEnabled());
        Show();
        QCOMPARE(FirstEnabled({W().BtnTrain, W().BtnGATrain, W().BtnViewTrainingFile, W().BtnRecall},
                              {W().MnuBackPropagation, W().MnuGeneticAlgorithm, W().MnuViewTraining, W().MnuRecall}),
                 QString());
    }

    // A network or a recall output saved as kept is not written again by
    // the Save of the network or the Recall that follow Exit, Close All or
    // another network's load.
    void saveWritesOnlyTheFileHeld_data() { SaveRows({"recall output"}); }

    // Runs one kind of file through one way of closing. The network has a check of its own, and
    // the other kind goes through the steps below.
    void saveWritesOnlyTheFileHeld() {
        QFETCH(QString, kind);
        QFETCH(QString, between);
        const auto close = Between(W(), between, [this] { Show(); },
                                   [this] { return W().NetworkFileName() + W().EdtOutputFilename->text(); });
        if (kind == "network") {
            CheckNetworkSaveWritesOnlyTheFileHeld(W(), ui_, dir_, "MLP",
                                                  "layers 3 inputs 2 hidden {4} outputs 1 bias off", between, close,
                                                  [this] { CreateDefault(); });
            return;
        }
        const QString recall = WriteDataFile(dir_, "held.rcl", 2, "0", {"0 1"});
        // Brings the window from empty to a network with recall data. It is used before and after
        // the close, so it must not count on anything left over.
        const auto recallHeld = [this, recall] {
            CreateDefault();
            ui_.openAnswers.push_back(recall);
            W().MnuLoadRecall->trigger();
        };
        // Recall asks for the output file while none is named.
        const auto recallIntoFile = [this] {
            if (W().EdtOutputFilename->text().isEmpty()) W().BtnRecall->click();
            W().BtnRecall->click();
        };
        CheckSaveWritesOnlyTheFileHeld(ui_, dir_, ".out", {recallHeld, recallIntoFile}, close,
                                       {recallHeld, recallIntoFile});
    }

    // Every file dialog refuses a name no engine command can carry.
    void unusableFileNamesAreRefused_data() {
        // Each row gives the control, whether it opens a file (true) or asks for one to write
        // (false), and the status its refusal leaves. Save is among them because a network just
        // made has no file yet, and Recall because it asks for an output file when none is named.
        UnusableNameRows({{"MnuLoadNetwork", true, "Error! MLP Network Not Loaded."},
                          {"MnuSave", false, "MLP Network NOT Saved"},
                          {"MnuSaveAs", false, "MLP Network NOT Saved"},
                          {"MnuLoadTraining", true, "MLP Training File NOT Loaded"},
                          {"MnuLoadRecall", true, "MLP Recall File NOT Opened"},
                          {"BtnOpenRecall", true, "MLP Recall File NOT Opened"},
                          {"MnuSaveOutput", false, "MLP Output File NOT Opened"},
                          {"BtnOpenOutput", false, "MLP Output File NOT Opened"},
                          {"BtnRecall", false, "MLP Output File NOT Opened"}});
    }

    void unusableFileNamesAreRefused() {
        // Network, training data and recall file are all put in place first, so that the controls
        // in the rows are enabled and the refusal is due to the name alone.
        CreateDefault();
        LoadTraining();
        ui_.openAnswers.push_back(WriteDataFile(dir_, "refused.rcl", 2, "0", {"0 1"}));
        W().MnuLoadRecall->trigger();
        CheckUnusableNameRefused(W(), ui_, dir_);
    }
};

// Makes the application object and runs the private slots. The class is declared in a source file,
// so the moc output has to be included after it.
QTEST_MAIN(MLPWindowTest)
#include "MLPWindowTest.moc"
