// The Nerix window driven through the real engine library: create, editors,
// training epoch by epoch and by the genetic algorithm, save, load, recall,
// labels and rules, and the clean-up of its aliases.
#include <QFileInfo>
#include <QTest>
#include <map>

#include "quillon/windows/MembershipEditors.h"
#include "quillon/windows/NerixWindow.h"
#include "support/FakeUi.h"
#include "support/WindowSnapshot.h"
#include "windows/WindowTestKit.h"

using namespace quillon;
using namespace quillon::test;

namespace {

// These are the engine names the clean-up tests look for. closeAllLeavesNoAlias first asserts that
// each of them exists and then that none is left, so a name added here must also be brought into
// being by that test. Names that live for a single step, such as TheNerixInserted, NerixLabelTrial
// and OutputDataSet, are checked where they are used instead.
const std::vector<std::string> kAliases = {"TheNerix",         "TheNerixBPTrainer", "NerixTrainingData",
                                           "TheNerixGATrainer", "TheLWFTrainer",     "NerixRecallData",
                                           "NerixLabelData",   "NerixRulesData"};

// A row is two inputs followed by one output, which fits the network CreateDefault makes. Changing
// the number of columns here means changing the 2 and "1" passed to WriteDataFile in initTestCase,
// and the shape in CreateDefault with them.
std::vector<QString> NerixRows() {
    return {"0.1 0.2 0.3", "0.5 0.9 0.7", "0.3 0.4 0.1", "0.8 0.1 0.9", "0.2 0.7 0.4", "0.6 0.6 0.5"};
}

} // namespace

// Qt Test runs the private slots on one object: init and cleanup surround each test and each row
// of its _data slot, while initTestCase runs once. Tests act through the window's public widgets
// and then look at three places: the commands the engine recorded, the messages and file names the
// fake user interface collected, and the aliases the engine holds. A new test can rely on a fresh
// window and an empty engine, but not on an empty directory.
class NerixWindowTest : public QObject {
    Q_OBJECT

private:
    // One engine instance is shared by the tests, so networks and data sets outlive a window
    // unless something destroys them. init purges it for that reason.
    RealEngine& engine_ = RealEngine::Instance();
    // The fake stands in for dialogs, message boxes and message processing. Answers are queued
    // before the click that uses them, and a test can hang a handler on onModal or
    // onProcessMessages to act while the window is in the middle of something.
    FakeUi ui_;
    // The context is built from engine_ and ui_, so it must stay declared after them; members are
    // initialised in declaration order. The null third argument means there are no shared forms.
    // closingTheLauncherStopsTraining needs a main form and so builds a context of its own.
    Context context_{engine_.Client(), ui_, nullptr};
    std::unique_ptr<Tnerixfrm> window_;
    // The directory lasts for the whole run, so a file written by one test is still there for the
    // next. A test that checks that a file appeared should use a name no earlier test wrote, or
    // remove the file first.
    QTemporaryDir dir_;
    QString trainFile_;

    // The reference is valid between init and cleanup. Do not keep it across a reassignment of
    // window_, since that destroys the window it refers to.
    Tnerixfrm& W() { return *window_; }

    // As the launcher opens the window: its locks, then shown.
    void Show() {
        // The locks come before the unlock of the Create page, so the window ends with creation
        // open and the other pages closed. Some tests call this again while a network is held or a
        // training runs, to see what a second opening by the launcher does to the controls.
        W().LockBPTrainControls();
        W().LockGATrainControls();
        W().LockRecallControls();
        W().LockRulesControls();
        W().UnlockCreateControls();
        W().OfferControls();
        W().show();
    }

    // The texts go through setText, so the checks of the edits run as they would on typing and may
    // replace a value or raise a message. Tests that count messages therefore clear them after
    // this call. A new number of inputs or outputs also ends any counts edited one by one.
    void Fill(const QString& inputs, const QString& outputs, const QString& members, const QString& actions,
              const QString& rules) {
        W().EdtInputs->setText(inputs);
        W().EdtOutputs->setText(outputs);
        W().EdtMembers->setText(members);
        W().EdtActions->setText(actions);
        W().EdtRules->setText(rules);
    }

    // The result is a network with condition {3, 3}, action {2}, 10 rules and one output, and most
    // data files in this class are written to fit it. It needs an unlocked Create page. A failing
    // QVERIFY in a helper returns from the helper alone: the failure is recorded, but the calling
    // test goes on with its next line.
    void CreateDefault() {
        Fill("2", "1", "3", "2", "10");
        W().BtnCreate->click();
        QVERIFY(Exists("TheNerix"));
    }

    // The file name is queued first because the menu item opens its dialog, and takes the answer,
    // during trigger. A network of the default shape must be there already, or the file is refused
    // or the menu item is still disabled.
    void LoadTraining() {
        ui_.openAnswers.push_back(trainFile_);
        W().MnuLoadTraining->trigger();
        QVERIFY(Exists("NerixTrainingData"));
    }

private slots:
    // The training file is written once and then only read. Several tests also use it as a file of
    // the wrong kind, offering it as a network, a label file or a rule file.
    void initTestCase() {
        QVERIFY(dir_.isValid());
        trainFile_ = WriteDataFile(dir_, "nerix.trn", 2, "1", NerixRows());
    }

    // The purge is sent before the record is cleared, so it does not show up among a test's
    // commands. ui_ is assigned afresh rather than made anew, which drops old handlers, answers
    // and counters while context_ goes on referring to the same object. Messages are cleared last,
    // so that a test starts with none from the opening.
    void init() {
        engine_.Send("purge");
        engine_.Clear();
        ui_ = FakeUi();
        window_ = std::make_unique<Tnerixfrm>(context_);
        Show();
        ui_.messages.clear();
    }

    // The window goes before the next init purges the engine and resets the fake, also when the
    // test failed half way.
    void cleanup() { window_.reset(); }

    void createSendsTheCountsAndUnlocksTraining() {
        Fill("2", "1", "3", "2", "10");
        engine_.Clear();
        W().BtnCreate->click();
        // The lists in the command have one count per variable: two inputs with 3 members give
        // condition {3, 3}, and one output with 2 actions gives action {2}.
        QVERIFY(Sent(engine_.commands, "create Nerix alias TheNerix inputs 2 condition {3, 3} rules 10 action {2} outputs 1"));
        QCOMPARE(ui_.messages.last(), QString("Nerix Network Created Successfully, Remember to Save it"));
        QCOMPARE(W().StatusText(), QString("Create Nerix successful"));
        QVERIFY(W().EdtInputs->isReadOnly());
        QVERIFY(!W().BtnCreate->isEnabled());
        QVERIFY(W().BtnLabelNerix->isEnabled());
        QVERIFY(W().MnuLoadTraining->isEnabled());
        // Training waits for an accepted training file.
        QVERIFY(!W().BtnTrain->isEnabled());
        QVERIFY(!W().BtnGATrain->isEnabled());
    }

    // There are two kinds of refusal. A count that reads as a number but lies outside its range
    // gets a message of its own before the general one, while a blank count gets the general one
    // alone, which is why that text stands in the message column of those rows.
    void createRefusesCounts_data() {
        QTest::addColumn<QString>("inputs");
        QTest::addColumn<QString>("members");
        QTest::addColumn<QString>("actions");
        QTest::addColumn<QString>("rules");
        QTest::addColumn<QString>("message");
        // A single 1 can reach Create because the edit lets it stand as a number still being
        // typed; see the row "members 1 still typing" in editChecks_data. Create therefore has to
        // check the lower limit again.
        QTest::newRow("one member") << "2" << "1" << "2" << "10" << "Error! Number of membership functions must be >= 2";
        QTest::newRow("one action") << "2" << "3" << "1" << "10" << "Error! Number of Action functions must be >= 2";
        QTest::newRow("no members") << "2" << "" << "2" << "10" << "Create Nerix NOT successful";
        QTest::newRow("no rules") << "2" << "3" << "2" << "" << "Create Nerix NOT successful";
        // Two thousand million still fits a 32-bit int, whose largest value is 2147483647, so this
        // row tests the limit of 100000 and not the reading of the number.
        QTest::newRow("huge inputs") << "2000000000" << "3" << "2" << "10" << "Number of Inputs must be <= 100000";
    }

    void createRefusesCounts() {
        QFETCH(QString, inputs);
        QFETCH(QString, members);
        QFETCH(QString, actions);
        QFETCH(QString, rules);
        QFETCH(QString, message);
        // The order matters: filling the edits may raise messages of its own, so the list is
        // cleared between filling and clicking, and what remains comes from Create.
        Fill(inputs, "1", members, actions, rules);
        ui_.messages.clear();
        engine_.Clear();
        W().BtnCreate->click();
        QVERIFY(ui_.messages.contains(message));
        QCOMPARE(ui_.messages.last(), QString("Create Nerix NOT successful"));
        // No create command may reach the engine at all. The refusal is the window's own, unlike
        // the one in engineReasonsAreShown, where the count comes from the editor and the engine
        // turns it down.
        QCOMPARE(Count(engine_.commands, "create Nerix"), 0);
        QVERIFY(!Exists("TheNerix"));
        QVERIFY(!W().EdtInputs->isReadOnly());
        QVERIFY(W().BtnCreate->isEnabled());
        // Without a network nothing waits to be trained, labelled or saved.
        QVERIFY(!W().BtnLabelNerix->isEnabled());
        QVERIFY(!W().MnuSave->isEnabled());
        QVERIFY(W().EdtLearningRateNerix->isReadOnly());
    }

    // A row gives the edit's object name, the text put in, the text that must be left, the
    // messages joined into one string, and the status. An empty message means that none may
    // appear, whereas an empty status means that the status is not looked at.
    void editChecks_data() {
        QTest::addColumn<QString>("edit");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("left");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("status");
        // A leading zero shows that the number is finished and too small, so 01 is replaced by the
        // minimum 2. A plain 1 may still become 12 and is left alone, which is what the next row
        // checks.
        QTest::newRow("members 01") << "EdtMembers" << "01" << "2" << "Members need to be >= 2" << "";
        QTest::newRow("members 1 still typing") << "EdtMembers" << "1" << "1" << "" << "";
        QTest::newRow("members letters") << "EdtMembers" << "x" << "" << "" << "";
        QTest::newRow("actions 00") << "EdtActions" << "00" << "2" << "Actions need to be >= 2" << "";
        QTest::newRow("inputs 0") << "EdtInputs" << "0" << "1" << "Inputs need to be >= 1" << "";
        QTest::newRow("outputs -1") << "EdtOutputs" << "-1" << "1" << "Outputs need to be >= 1" << "";
        QTest::newRow("rules 0") << "EdtRules" << "0" << "1" << "Rules need to be >= 1" << "";
        // The rules edit treats letters differently from the other counts: the text stays and the
        // status line names the error, while members or population are emptied without a word.
        QTest::newRow("rules text") << "EdtRules" << "a" << "a" << ""
                                    << "Error - Number of Rules must be a positive integer";
        QTest::newRow("epochs 0") << "EdtEpochsNerix" << "0" << "1" << "Epochs need to be >= 1" << "";
        // Out of range and unreadable are handled apart. 1.5 is a number, so it brings a message
        // and is replaced by 0.8; the letter in the next row stays in the edit and is reported on
        // the status line.
        QTest::newRow("momentum 1.5") << "EdtMomentumNerix" << "1.5" << "0.8"
                                      << "Error! - Momentum must be between 0 and 1" << "";
        QTest::newRow("momentum text") << "EdtMomentumNerix" << "m" << "m" << ""
                                       << "Momentum should be a Floating Point";
        // A number that ends in its decimal point is unfinished, not wrong, so neither a message
        // nor a change may follow.
        QTest::newRow("rate 0.") << "EdtLearningRateNerix" << "0." << "0." << "" << "";
        QTest::newRow("rate text") << "EdtLearningRateNerix" << "fast" << "fast" << ""
                                   << "Learning Rate should be a Floating Point";
        // The decimal sign is a point whatever the user's habit: 1,5 with a comma counts as text,
        // and the status says so.
        QTest::newRow("threshold in") << "EdtThresIn" << "1,5" << "1,5" << ""
                                      << "Threshold In should be a Floating Point";
        // The whole text goes, not just the letter: 1x leaves an empty edit and not 1.
        QTest::newRow("population") << "EdtNerixPopSize" << "1x" << "" << "" << "";
        QTest::newRow("min weight") << "EdtNerixMinWeight" << "--1" << "--1" << ""
                                    << "Error! - Minimum value should be a floating point number";
    }

    void editChecks() {
        QFETCH(QString, edit);
        QFETCH(QString, typed);
        QFETCH(QString, left);
        QFETCH(QString, message);
        QFETCH(QString, status);
        // The edit is found by its object name, so the widgets must carry names equal to those in
        // the rows. A renamed widget fails at the check of the pointer below instead of crashing
        // the test.
        auto* target = W().findChild<QLineEdit*>(edit);
        QVERIFY(target);
        ui_.messages.clear();
        target->setText(typed);
        QCOMPARE(target->text(), left);
        // Joining turns an empty list into an empty string, so a row without a message also proves
        // that none was shown. Two messages would appear with a bar between them and fail the
        // comparison.
        QCOMPARE(ui_.messages.join("|"), message);
        if (!status.isEmpty()) QCOMPARE(W().StatusText(), status);
    }

    // Each row names an edit, a text that brings the complaint, a valid text that must take it
    // away, and the complaint itself. The wrong text of the momentum row is empty: for this edit a
    // missing number is a complaint too.
    void complaintGoesOnceTheEditIsValid_data() {
        ComplaintColumns();
        QTest::newRow("momentum") << "EdtMomentumNerix" << "" << "0.5" << "Momentum should be a Floating Point";
        QTest::newRow("rules") << "EdtRules" << "a" << "4" << "Error - Number of Rules must be a positive integer";
        QTest::newRow("learning rate") << "EdtLearningRateNerix" << "fast" << "0.3"
                                       << "Learning Rate should be a Floating Point";
        QTest::newRow("threshold in") << "EdtThresIn" << "1,5" << "1.5" << "Threshold In should be a Floating Point";
    }
    void complaintGoesOnceTheEditIsValid() { CheckComplaintGoes(W()); }

    // A number typed one key at a time is no error on its way ("-" before
    // "-1"), and a complaint goes once the edit holds a number.
    void realEditsComplainOnlyWhileWrong() {
        W().EdtNerixMinWeight->setText("-");
        QCOMPARE(W().StatusText(), QString());
        W().EdtNerixMinWeight->setText("-1");
        QCOMPARE(W().StatusText(), QString());
        W().EdtThresOut->setText("x");
        QCOMPARE(W().StatusText(), QString("Threshold Out should be a Floating Point"));
        // An unfinished number neither raises a complaint nor takes one away. With x the complaint
        // appears, 1e leaves it standing because no number is there yet, and 1e2 reads as a number
        // and clears it.
        W().EdtThresOut->setText("1e");
        QCOMPARE(W().StatusText(), QString("Threshold Out should be a Floating Point"));
        W().EdtThresOut->setText("1e2");
        QCOMPARE(W().StatusText(), QString());
    }

    // The editor holds one edit per input, filled from the members value. What it leaves behind
    // overrides that value until Close All or a new number of inputs.
    void inputEditorCountsAreSentByCreate() {
        Fill("3", "1", "4", "2", "5");
        QVERIFY(W().BtnEditInputMFs->isEnabled());
        // The handler runs while the window shows the form as modal, that is, inside the click on
        // the edit button further down. A QVERIFY that fails in it leaves the handler, not the
        // test.
        ui_.onModal = [](QWidget* form) {
            auto* editor = dynamic_cast<TInMF*>(form);
            QVERIFY(editor);
            QCOMPARE(editor->windowTitle(), QString("Input Membership Functions"));
            QCOMPARE(int(editor->Edits().size()), 3);
            QCOMPARE(editor->Edits()[0]->objectName(), QString("Input1"));
            QCOMPARE(editor->Edits()[2]->objectName(), QString("Input3"));
            for (QLineEdit* e : editor->Edits()) QCOMPARE(e->text(), QString("4"));
            editor->Edits()[1]->setText("5");
            editor->CloseButton()->click();
        };
        W().BtnEditInputMFs->click();
        // Members 4 filled the three edits, the handler changed the middle one to 5, and the
        // window took over 4, 5, 4 when the editor closed.
        QCOMPARE(W().ConditionCounts(), (std::vector<int>{4, 5, 4}));
        QVERIFY(W().InputMFsEdited());

        // A second opening starts again from the members value.
        ui_.onModal = [](QWidget* form) {
            auto* editor = dynamic_cast<TInMF*>(form);
            QCOMPARE(editor->Edits()[1]->text(), QString("4"));
            editor->Edits()[0]->setText("6");
            editor->CloseButton()->click();
        };
        W().BtnEditInputMFs->click();
        // The result is 6, 4, 4 and not 6, 5, 4: the 5 of the first round is lost, since the
        // second opening filled the edits from the members value again.
        QCOMPARE(W().ConditionCounts(), (std::vector<int>{6, 4, 4}));

        // The edited counts are sent; the members edit is ignored.
        W().EdtMembers->setText("9");
        engine_.Clear();
        W().BtnCreate->click();
        QVERIFY(Sent(engine_.commands, "create Nerix alias TheNerix inputs 3 condition {6, 4, 4} rules 5 action {2} outputs 1"));

        // Close All ends the editing: the members edit counts again.
        W().MnuCloseAll->trigger();
        QVERIFY(!W().InputMFsEdited());
        // The first network was made with edited counts and this one with the plain members value,
        // so condition {3, 3} in the command proves that nothing of 6, 4, 4 is left over.
        Fill("2", "1", "3", "2", "4");
        engine_.Clear();
        W().BtnCreate->click();
        QVERIFY(Sent(engine_.commands, "create Nerix alias TheNerix inputs 2 condition {3, 3} rules 4 action {2} outputs 1"));
    }

    // Counts edited one by one stay in force only while the number of inputs
    // (or outputs) they were edited for stands.
    void editedCountsFollowTheVariableCounts() {
        Fill("2", "2", "3", "2", "4");
        // One handler serves both editors because it casts to their common base MFCountEditor. It
        // changes the first count to 4 in each, so both the inputs and the outputs are marked as
        // edited.
        ui_.onModal = [](QWidget* form) {
            auto* editor = dynamic_cast<MFCountEditor*>(form);
            editor->Edits()[0]->setText("4");
            editor->CloseButton()->click();
        };
        W().BtnEditInputMFs->click();
        W().BtnEditOutputMFs->click();
        // Retyping the same count keeps them.
        W().EdtInputs->setText("");
        W().EdtInputs->setText("2");
        QVERIFY(W().InputMFsEdited());
        W().EdtInputs->setText("3");
        W().EdtOutputs->setText("1");
        QVERIFY(!W().InputMFsEdited());
        QVERIFY(!W().OutputMFsEdited());
        engine_.Clear();
        W().BtnCreate->click();
        // With the edited counts gone the lists come from the plain edits again: three inputs with
        // 3 members and one output with 2 actions. The edited 4 must not appear in either.
        QVERIFY(Sent(engine_.commands,
                     "create Nerix alias TheNerix inputs 3 condition {3, 3, 3} rules 4 action {2} outputs 1"));
    }

    void outputEditorReplacesNonIntegers() {
        Fill("2", "2", "3", "3", "5");
        ui_.onModal = [](QWidget* form) {
            auto* editor = dynamic_cast<TOutMF*>(form);
            QVERIFY(editor);
            QCOMPARE(editor->Edits()[0]->objectName(), QString("Output1"));
            // In the count editor letters are replaced at once by 2, even though the edit started
            // at 3 from the actions value, so the counts taken over on closing are integers. The
            // second edit is set to 4, which gives 2, 4 below.
            editor->Edits()[0]->setText("x");
            QCOMPARE(editor->Edits()[0]->text(), QString("2"));
            editor->Edits()[1]->setText("4");
            editor->close(); // the system menu closes it as well
        };
        W().BtnEditOutputMFs->click();
        QCOMPARE(W().ActionCounts(), (std::vector<int>{2, 4}));
    }

    void editorWithoutInputsSaysSo() {
        Fill("", "1", "3", "2", "5");
        // A click on a disabled button does nothing in Qt. Enabling it by hand makes sure the
        // click reaches the handler, whose own check for a missing count is what this test is
        // after.
        W().BtnEditInputMFs->setEnabled(true);
        W().BtnEditInputMFs->click();
        QCOMPARE(ui_.messages.last(), QString("Membership Function Inputs not defined"));
        QVERIFY(ui_.shownModal.isEmpty());
    }

    void editorRefusesMoreEditsThanItCanShow() {
        // The limit lies between these two values: 501 inputs bring the message and no form, while
        // 500 open an editor with 500 edits. If the limit is changed, both numbers and the last
        // count must follow.
        Fill("501", "1", "3", "2", "5");
        W().BtnEditInputMFs->click();
        QVERIFY(ui_.messages.last().startsWith("Too many inputs to edit one by one"));
        QVERIFY(ui_.shownModal.isEmpty());
        Fill("500", "1", "3", "2", "5");
        ui_.onModal = [](QWidget* form) {
            QCOMPARE(int(dynamic_cast<TInMF*>(form)->Edits().size()), 500);
        };
        W().BtnEditInputMFs->click();
        QCOMPARE(int(W().ConditionCounts().size()), 500);
    }

    void trainingFileOfAnotherShapeIsRefused() {
        CreateDefault();
        // The file is sound in itself but has three inputs where the network has two. Its data
        // must not stay in the engine, or a later training could pick up a set that does not fit.
        const QString wrong = WriteDataFile(dir_, "wrong.trn", 3, "1", {"0.1 0.2 0.3 0.4"});
        ui_.openAnswers.push_back(wrong);
        W().MnuLoadTraining->trigger();
        QCOMPARE(ui_.messages.last(), QString("Error - Training File is not for Nerix!!"));
        QVERIFY(!Exists("NerixTrainingData"));
        QCOMPARE(W().LblTrainName->text(), QString("None"));
    }

    // A refused training file after a good one: its data is gone, so its name
    // goes and nothing trains on it (a wrong shape, then a file the engine refuses).
    void refusedTrainingFileAfterAGoodOne() {
        CreateDefault();
        const QString wrong = WriteDataFile(dir_, "wrong3.trn", 3, "1", {"0.1 0.2 0.3 0.4"});
        // The two files fail for different reasons, one on its shape and one because it does not
        // exist, and must leave the same state. LoadTraining at the top of the loop restores a
        // good file, so the second round also starts from one that is then lost.
        for (const QString& file : {wrong, dir_.filePath("missing.trn")}) {
            LoadTraining();
            QVERIFY(W().BtnTrain->isEnabled());
            ui_.openAnswers.push_back(file);
            W().MnuLoadTraining->trigger();
            QVERIFY(!Exists("NerixTrainingData"));
            QCOMPARE(W().LblTrainName->text(), QString("None"));
            for (QWidget* control : {static_cast<QWidget*>(W().BtnTrain), static_cast<QWidget*>(W().BtnGATrain),
                                     static_cast<QWidget*>(W().BtnViewTrainingFile)})
                QVERIFY(!control->isEnabled());
            QVERIFY(!W().MnuBackPropagation->isEnabled());
            QVERIFY(!W().MnuGeneticAlgorithm->isEnabled());
        }
    }

    // The window sends one train command with epochs 1 for each epoch instead of one command for
    // them all. That gives it a chance between epochs to show progress, handle messages and stop.
    void backPropagationRunsEveryEpoch() {
        CreateDefault();
        LoadTraining();
        QCOMPARE(W().LblTrainName->text(), trainFile_);
        QVERIFY(W().BtnTrain->isEnabled());
        W().EdtEpochsNerix->setText("5");
        W().EdtLearningRateNerix->setText("0.3");
        W().RdoPattern->setChecked(true);
        engine_.Clear();
        ui_.messages.clear();
        W().BtnTrain->click();
        QCOMPARE(Count(engine_.commands, "create BPTrainer alias TheNerixBPTrainer network TheNerix"), 1);
        // The test sets just the epochs, the rate and the pattern mode. Momentum 0.8 and
        // terminating 0.001 are the values the window itself starts with, so this string must
        // follow if those are changed.
        QCOMPARE(Count(engine_.commands, "train alias TheNerixBPTrainer data NerixTrainingData epochs 1 "
                                         "LearningRate 0.3 Momentum 0.8 terminating 0.001 mode pattern"),
                 5);
        QCOMPARE(ui_.messages, QStringList{"Nerix Training Successful"});
        QCOMPARE(W().StatusText(), QString("Nerix Training Completed"));
        QCOMPARE(W().LblNumberEpochsNerix->text(), QString("5"));
        QCOMPARE(W().PrgRMSErrorNerix->value(), 5);
        QCOMPARE(W().PrgRMSErrorNerix->maximum(), 5);
        double error = 0;
        // The error depends on the training, so the test asks only that the label reads as a
        // number and does not compare its value.
        QVERIFY(ReadReal(W().LblRMSErrorNerix->text(), error));
        QVERIFY(!W().TrainingActive());
        // Messages are processed once per epoch. The tests that act at a given epoch depend on
        // this, since they use the processed counter to tell where the training stands.
        QCOMPARE(ui_.processed, 5);
    }

    void plotPointsFollowTheEpochs() {
        CreateDefault();
        LoadTraining();
        W().EdtEpochsNerix->setText("10");
        W().BtnTrain->click();
        ErrorPlot* plot = W().ImgRMSErrorNerix;
        // A width of 201 gives the columns 0 to 200, so that the last epoch, here the tenth, falls
        // on column 200 whatever the number of epochs.
        QCOMPARE(plot->PlotWidth(), 201);
        // The last point lies at x = 200, and nothing is drawn beyond the red border.
        bool inkAt200 = false;
        // The height of the last point depends on the error reached, so the whole column is
        // searched and one pixel of the curve's colour is enough.
        for (int y = 0; y < plot->PlotHeight(); ++y) inkAt200 |= plot->PixelAt(200, y) == ErrorPlot::Ink();
        QVERIFY(inkAt200);
        // Clearing leaves only the background inside the border.
        plot->Clear();
        // The first pixel lies well inside the plot, where the curve was cleared away; the second
        // is a corner and belongs to the red border, which clearing must keep.
        QCOMPARE(plot->PixelAt(100, 60), ErrorPlot::Background());
        QCOMPARE(plot->PixelAt(0, 0), QColor(Qt::red));
    }

    void escapeStopsAfterTheCurrentEpoch() {
        CreateDefault();
        LoadTraining();
        W().EdtEpochsNerix->setText("10");
        ui_.onProcessMessages = [this] {
            // The key arrives while messages are processed after the third epoch. That epoch is
            // complete and counted, and the fourth command is not sent, so three commands and the
            // label 3 agree.
            if (ui_.processed == 3) QTest::keyClick(W().BtnTrain, Qt::Key_Escape);
        };
        engine_.Clear();
        ui_.messages.clear();
        W().BtnTrain->click();
        QCOMPARE(Count(engine_.commands, "train alias TheNerixBPTrainer"), 3);
        QCOMPARE(ui_.messages, QStringList{"Nerix Training Interrupted"});
        // The status is compared exactly, with its doubled word and its trailing blank, so tidying
        // the text in the window means changing it here too.
        QCOMPARE(W().StatusText(), QString("Nerix Nerix Training Interrupted "));
        QCOMPARE(W().LblNumberEpochsNerix->text(), QString("3"));
        QVERIFY(!W().TrainingActive());
    }

    // Processing messages between epochs lets clicks through to the window while its training loop
    // is still on the stack. The window must recognise this and refuse to start a second loop
    // inside the first.
    void secondStartIsRefusedWhileTraining() {
        CreateDefault();
        LoadTraining();
        W().EdtEpochsNerix->setText("4");
        int nested = 0;
        ui_.onProcessMessages = [&] {
            // The start is tried by three ways at the second epoch: the button, the menu item and
            // the genetic training. The nested counter, checked afterwards, proves that this block
            // really ran.
            if (ui_.processed == 2) {
                QVERIFY(W().TrainingActive());
                W().BtnTrain->click();
                W().MnuBackPropagation->trigger();
                W().BtnGATrain->click();
                ++nested;
            }
        };
        engine_.Clear();
        W().BtnTrain->click();
        QCOMPARE(nested, 1);
        // The search text matches the commands of both trainers, so exactly 4 means the four
        // epochs of the outer training and nothing from the nested attempts.
        QCOMPARE(Count(engine_.commands, "train alias"), 4);
        QCOMPARE(Count(engine_.commands, "create BPTrainer"), 1);
        QCOMPARE(Count(engine_.commands, "create GATrainer"), 0);
        QVERIFY(!W().TrainingActive());
        // Loading a training file meanwhile does not release the running training.
        ui_.onProcessMessages = [&] {
            // The processed counter runs on over both trainings. The first one used 1 to 4 for its
            // four epochs, so 6 is the second epoch of the second training.
            if (ui_.processed == 6) {
                ui_.openAnswers.push_back(trainFile_);
                W().MnuLoadTraining->trigger();
                QVERIFY(W().TrainingActive());
            }
        };
        W().BtnTrain->click();
        QVERIFY(!W().TrainingActive());
    }

    // The window gets a launcher through SharedForms, and closing that launcher in mid-training
    // must end the loop after the epoch in hand: closed at the second epoch, two of the ten
    // commands are sent.
    void closingTheLauncherStopsTraining() {
        QWidget launcher;
        launcher.show();
        SharedForms forms;
        forms.main = &launcher;
        Context context{engine_.Client(), ui_, &forms};
        window_ = std::make_unique<Tnerixfrm>(context);
        Show();
        CreateDefault();
        LoadTraining();
        W().EdtEpochsNerix->setText("10");
        ui_.onProcessMessages = [&] {
            if (ui_.processed == 2) launcher.close();
        };
        engine_.Clear();
        W().BtnTrain->click();
        QCOMPARE(Count(engine_.commands, "train alias"), 2);
        // The launcher, the forms and the context are locals of this test, while the window is a
        // member. It must be destroyed here, before they go out of scope, because it was built on
        // them.
        window_.reset();
    }

    void reachingTheTerminatingErrorInterrupts() {
        CreateDefault();
        LoadTraining();
        // The training data lie between 0 and 1, so a terminating error of 2 is met by the first
        // epoch. One of the ten commands is sent, and the message is the same one that Esc brings.
        W().EdtTerminatingNerix->setText("2");
        W().EdtEpochsNerix->setText("10");
        engine_.Clear();
        ui_.messages.clear();
        W().BtnTrain->click();
        QCOMPARE(Count(engine_.commands, "train alias"), 1);
        QCOMPARE(ui_.messages, QStringList{"Nerix Training Interrupted"});
    }

    void missingParametersSendNothing() {
        CreateDefault();
        LoadTraining();
        W().EdtEpochsNerix->clear();
        engine_.Clear();
        W().BtnTrain->click();
        QCOMPARE(ui_.messages.last(), QString("Error! One or more missing Nerix Training Parameters"));
        // The message alone would not show that the check comes first. Without any order sent, no
        // trainer was made and no epoch started before the blank epochs edit was noticed.
        QVERIFY(Orders(engine_.commands).empty());
        QVERIFY(!W().TrainingActive());
    }

    void failedEpochShowsTheEngineText() {
        CreateDefault();
        LoadTraining();
        W().EdtEpochsNerix->setText("5");
        // The data disappears between epochs: the next command fails.
        ui_.onProcessMessages = [this] {
            // The data set is destroyed by a direct command, so the window knows nothing of it.
            // Two epochs are done by then and the third command is the one that fails.
            if (ui_.processed == 2) engine_.Send("destroy NerixTrainingData");
        };
        ui_.messages.clear();
        W().BtnTrain->click();
        // The messages come in a fixed order: the engine's own reason, the failure of the step,
        // and the end of the training. The epoch label stays at 2, since the failed epoch is not
        // counted.
        QCOMPARE(ui_.messages.size(), 3);
        QVERIFY(!ui_.messages[0].isEmpty());
        QCOMPARE(ui_.messages[1], QString("Training UnSuccessful"));
        QCOMPARE(ui_.messages[2], QString("Nerix Training Interrupted"));
        QCOMPARE(W().LblNumberEpochsNerix->text(), QString("2"));
    }

    // The genetic trainer is kept from one click to the next while its settings stay the same and
    // no back-propagation has changed the network in between. The steps below break these
    // conditions one at a time and look for a new create command.
    void geneticTrainingReusesItsTrainer() {
        CreateDefault();
        LoadTraining();
        W().EdtNerixPopSize->setText("6");
        W().EdtNerixMinWeight->setText("-1");
        W().EdtNerixMaxWeight->setText("1");
        W().EdtNerixGenerations->setText("2");
        W().RdoRoulette->setChecked(true);
        engine_.Clear();
        ui_.messages.clear();
        W().BtnGATrain->click();
        QVERIFY(Sent(engine_.commands,
                     "create GATrainer alias TheNerixGATrainer network TheNerix minweight -1 maxweight 1 population 6"));
        // Mutation 0.01, crossover 1, terminating 0.001 and the two switches set to off are the
        // window's own starting values. The test has set the generations and the selection.
        QVERIFY(Sent(engine_.commands, "train alias TheNerixGATrainer data NerixTrainingData generations 2 mutation 0.01 "
                                       "selection Roulette crossover 1 elitism off normalisation off terminating 0.001"));
        // The training works inside the trainer. Without this step the best network would stay
        // there, and TheNerix would be as it was before the training.
        QVERIFY(Sent(engine_.commands, "gettrained source TheNerixGATrainer destination TheNerix"));
        QCOMPARE(ui_.messages, QStringList{"Nerix GA Training Completed"});
        double error = 0;
        QVERIFY(ReadReal(W().LblTrainingError->text(), error));

        // Same values, no back-propagation between: the trainer goes on.
        engine_.Clear();
        W().BtnGATrain->click();
        QCOMPARE(Count(engine_.commands, "create GATrainer"), 0);

        // Another population: made anew.
        W().EdtNerixPopSize->setText("8");
        engine_.Clear();
        W().BtnGATrain->click();
        QCOMPARE(Count(engine_.commands, "create GATrainer"), 1);

        // The next back-propagation works on the network the GA made.
        W().EdtEpochsNerix->setText("1");
        engine_.Clear();
        ui_.messages.clear();
        W().BtnTrain->click();
        QCOMPARE(ui_.messages, QStringList{"Nerix Training Successful"});
        // At least one create is asked for, not exactly one: the genetic training has put another
        // network in place of the one an earlier trainer might belong to, and the point is that a
        // trainer is made for the present one.
        QVERIFY(Count(engine_.commands, "create BPTrainer alias TheNerixBPTrainer network TheNerix") >= 1);

        // After back-propagation the GA trainer is made anew.
        engine_.Clear();
        W().BtnGATrain->click();
        QCOMPARE(Count(engine_.commands, "create GATrainer"), 1);
    }

    // Refusals by the engine show its reason: a GA trainer it will not make (and
    // no word of completion), and counts from the editor it will not take.
    void engineReasonsAreShown() {
        CreateDefault();
        LoadTraining();
        // A population of 1 passes the window's edit and is turned down by the engine. The window
        // must stop there: one message, and no train command for a trainer that does not exist.
        W().EdtNerixPopSize->setText("1");
        W().EdtNerixMinWeight->setText("-1");
        W().EdtNerixMaxWeight->setText("1");
        engine_.Clear();
        ui_.messages.clear();
        W().BtnGATrain->click();
        QCOMPARE(ui_.messages.size(), 1);
        // The wording belongs to the engine, so the test looks for one telling word and prints the
        // whole message if it is absent.
        QVERIFY2(ui_.messages[0].contains("population"), qPrintable(ui_.messages[0]));
        QCOMPARE(Count(engine_.commands, "train alias TheNerixGATrainer"), 0);

        W().MnuCloseAll->trigger();
        Fill("2", "1", "3", "2", "4");
        ui_.onModal = [](QWidget* form) {
            auto* editor = dynamic_cast<TInMF*>(form);
            // The count editor accepts 1, and Create sends edited counts as they are. So here the
            // engine refuses, and its reason comes before the general message, where
            // createRefusesCounts sees the window's own text.
            editor->Edits()[0]->setText("1");
            editor->CloseButton()->click();
        };
        W().BtnEditInputMFs->click();
        ui_.messages.clear();
        W().BtnCreate->click();
        QCOMPARE(ui_.messages.size(), 2);
        QVERIFY(!ui_.messages[0].isEmpty());
        QCOMPARE(ui_.messages[1], QString("Create Nerix NOT successful"));
    }

    void geneticTrainingCrossoverAndSelection() {
        CreateDefault();
        LoadTraining();
        W().EdtNerixPopSize->setText("6");
        W().EdtNerixMinWeight->setText("-1");
        W().EdtNerixMaxWeight->setText("1");
        W().EdtNerixGenerations->setText("1");
        // The three kinds of crossover share one number in the command: the starting choice sends
        // 1, N points send the number in the edit, here 3, and uniform sends -1.
        W().RdoNPoint->setChecked(true);
        W().EdtNerixGAPointN->setText("");
        engine_.Clear();
        W().BtnGATrain->click();
        QCOMPARE(ui_.messages.last(), QString("Error! One or more missing GA training parameters"));
        // With N points chosen the number of points is needed, and a blank edit stops the training
        // before any order is sent.
        QVERIFY(Orders(engine_.commands).empty());
        W().EdtNerixGAPointN->setText("3");
        W().ChkElitism->setChecked(true);
        W().BtnGATrain->click();
        // No selection was chosen in this test, so Tournament is what the window starts with.
        // Elitism on comes from the box ticked above.
        QVERIFY(Count(engine_.commands, "train alias TheNerixGATrainer data NerixTrainingData generations 1 mutation "
                                        "0.01 selection Tournament crossover 3 elitism on normalisation off") == 1);
        W().RdoUniform->setChecked(true);
        engine_.Clear();
        W().BtnGATrain->click();
        QCOMPARE(Count(engine_.commands, "train alias TheNerixGATrainer data NerixTrainingData generations 1 mutation "
                                         "0.01 selection Tournament crossover -1"),
                 1);
    }

    // The genetic options unlock and lock with the rest of their page.
    void geneticOptionsFollowTheirPage() {
        QVERIFY(!W().ChkElitism->isEnabled());
        CreateDefault();
        LoadTraining();
        for (QCheckBox* box : {W().ChkElitism, W().ChkFitnessNormalisation}) {
            QVERIFY(box->isEnabled());
            // The box is clicked and not set by code, because a click on a disabled box has no
            // effect. Being checked afterwards shows that the user can really reach it.
            box->click();
            QVERIFY(box->isChecked());
        }
        QVERIFY(!W().EdtNerixMinWeight->isReadOnly());
        W().MnuCloseAll->trigger();
        QVERIFY(!W().ChkElitism->isEnabled());
        QVERIFY(!W().ChkFitnessNormalisation->isEnabled());
        QVERIFY(W().EdtNerixMaxWeight->isReadOnly());
    }

    // A Create that replaced the saved network (the Create page unlocked
    // while a network is held), or failed after it went, leaves no current
    // file: the next Save asks for a name and the earlier file stays as it was.
    void createLeavesNoCurrentFile_data() { CreateAfterSaveRows(); }
    void createLeavesNoCurrentFile() {
        QFETCH(bool, fails);
        CreateDefault();
        CheckCreateLeavesNoCurrentFile(W(), ui_.saveAnswers, dir_, "Nerix", fails, [this](bool failing) {
            Show();
            if (failing) {
                // The refused count of one member comes after the held network has been given up,
                // as the missing alias shows. The saved file therefore no longer belongs to
                // anything in the window, even though no new network has been made yet.
                Fill("2", "1", "1", "2", "10");
                W().BtnCreate->click();
                QVERIFY(!Exists("TheNerix"));
            }
            // The new network has three inputs instead of two, so writing it over the earlier file
            // would be sure to change that file's contents.
            Fill("3", "1", "2", "2", "4");
            W().BtnCreate->click();
            QVERIFY(Exists("TheNerix"));
        });
    }

    void saveAsCompletesTheExtension() {
        CreateDefault();
        ui_.saveAnswers.push_back(dir_.filePath("net"));
        W().MnuSaveAs->trigger();
        // The extension is added when the chosen name has none, so net becomes net.wgt. A name
        // that already ends in an extension, such as a.wgt.bak further down, is kept as it is.
        QVERIFY(QFileInfo::exists(dir_.filePath("net.wgt")));
        QCOMPARE(W().windowTitle(), "Nerix " + dir_.filePath("net.wgt"));
        QCOMPARE(W().NetworkFileName(), dir_.filePath("net.wgt"));
        W().BtnViewNetwork->click();
        QCOMPARE(ui_.viewed.last(), dir_.filePath("net.wgt"));
        QCOMPARE(W().StatusText(), QString("Nerix Network File Viewed"));

        ui_.saveAnswers.push_back(dir_.filePath("a.wgt.bak"));
        W().MnuSaveAs->trigger();
        QVERIFY(QFileInfo::exists(dir_.filePath("a.wgt.bak")));
        QVERIFY(!QFileInfo::exists(dir_.filePath("a.wgt.bak.wgt")));

        // After Close All there is no current file: Save of a new network asks
        // for one and leaves the closed network's file alone.
        W().MnuCloseAll->trigger();
        QCOMPARE(W().NetworkFileName(), QString());
        Fill("3", "1", "2", "2", "4");
        W().BtnCreate->click();
        // The contents are read before the Save, to be compared after it. The new network has
        // another shape, so a Save into the old file could not go unnoticed.
        const QString closed = FileText(dir_.filePath("a.wgt.bak"));
        ui_.saveAnswers.push_back(dir_.filePath("new"));
        W().MnuSave->trigger();
        // One filter is recorded for each save dialog: two for the Save As steps and a third for
        // this Save, which proves that Save asked for a name.
        QCOMPARE(ui_.saveFilters.size(), 3);
        QVERIFY(QFileInfo::exists(dir_.filePath("new.wgt")));
        QCOMPARE(FileText(dir_.filePath("a.wgt.bak")), closed);
        QCOMPARE(W().NetworkFileName(), dir_.filePath("new.wgt"));
    }

    // A failed Save As leaves the current file as it was: Save goes on writing it.
    void failedSaveAsKeepsTheCurrentFile() {
        CreateDefault();
        ui_.saveAnswers.push_back(dir_.filePath("kept"));
        W().MnuSaveAs->trigger();
        // The folder does not exist, so the engine cannot write the file. The name may become the
        // current one only after a successful save, which the two comparisons below check.
        ui_.saveAnswers.push_back(dir_.filePath("no such folder/lost"));
        W().MnuSaveAs->trigger();
        QCOMPARE(W().NetworkFileName(), dir_.filePath("kept.wgt"));
        QCOMPARE(W().windowTitle(), "Nerix " + dir_.filePath("kept.wgt"));
        // The file is removed so that its return proves which file Save wrote. No answer is queued
        // for this Save, so it cannot depend on a dialog.
        QFile::remove(dir_.filePath("kept.wgt"));
        W().MnuSave->trigger();
        QVERIFY(QFileInfo::exists(dir_.filePath("kept.wgt")));
    }

    // A new or loaded network waits for its own training file, from the Train
    // menu as from the buttons.
    void newNetworkWaitsForItsTrainingFile() {
        CreateDefault();
        LoadTraining();
        ui_.saveAnswers.push_back(dir_.filePath("again"));
        W().MnuSaveAs->trigger();
        // The loaded file holds the very network that was trained on this data, so the shape would
        // fit. The training file is dropped all the same: a load counts as a new network.
        ui_.openAnswers.push_back(dir_.filePath("again.wgt"));
        W().MnuLoadNetwork->trigger();
        QCOMPARE(W().StatusText(), QString("Nerix Network Loaded"));
        QVERIFY(!W().BtnTrain->isEnabled());
        QVERIFY(!W().MnuBackPropagation->isEnabled());
        QVERIFY(!W().MnuGeneticAlgorithm->isEnabled());
        QCOMPARE(W().LblTrainName->text(), QString("None"));
        LoadTraining();
        QVERIFY(W().BtnTrain->isEnabled());
        QVERIFY(W().MnuBackPropagation->isEnabled());
    }

    void loadShowsTheNetworkAndRefusesOtherKinds() {
        // Both networks are made and saved by direct commands under aliases of their own, so the
        // window meets their files without having seen the networks before.
        engine_.Send("create Nerix alias Other inputs 3 condition {4, 4, 4} rules 7 action {3, 3} outputs 2");
        engine_.Send("save Nerix alias Other filename (" + dir_.filePath("other.wgt").toStdString() + ")");
        engine_.Send("create MLP alias M layers 3 inputs 2 hidden {3} outputs 1 bias on");
        engine_.Send("save MLP alias M filename (" + dir_.filePath("mlp.wgt").toStdString() + ")");

        ui_.openAnswers.push_back(dir_.filePath("other.wgt"));
        W().MnuLoadNetwork->trigger();
        QCOMPARE(W().StatusText(), QString("Nerix Network Loaded"));
        QCOMPARE(W().EdtInputs->text(), QString("3"));
        QCOMPARE(W().EdtOutputs->text(), QString("2"));
        QCOMPARE(W().EdtRules->text(), QString("7"));
        // Members and actions are single edits, so the loaded network has equal counts throughout,
        // 4 for each input and 3 for each output, and one number can stand for the list.
        QCOMPARE(W().EdtMembers->text(), QString("4"));
        QCOMPARE(W().EdtActions->text(), QString("3"));
        QVERIFY(W().EdtInputs->isReadOnly());
        QVERIFY(W().BtnViewNetwork->isEnabled());
        // The counts of a loaded network are settled, so the editor for them is not offered.
        QVERIFY(!W().BtnEditInputMFs->isEnabled());

        ui_.openAnswers.push_back(dir_.filePath("mlp.wgt"));
        W().MnuLoadNetwork->trigger();
        QCOMPARE(ui_.messages.last(), QString("Error! Not a Nerix network"));
        // The held network goes before the new file is judged. After a refusal the window is
        // therefore without a network, and the checks below expect the Create page open and what
        // needs a network locked.
        QVERIFY(!Exists("TheNerix"));
        // The refused file neither names the window nor can be saved from it;
        // the network of other.wgt went before the load, so no file is current.
        QCOMPARE(W().windowTitle(), QString("Nerix"));
        QCOMPARE(W().NetworkFileName(), QString());
        QVERIFY(!W().MnuSaveAs->isEnabled());
        QVERIFY(W().BtnCreate->isEnabled());
        QVERIFY(!W().BtnOpenRecall->isEnabled());
        QVERIFY(!W().BtnLabelNerix->isEnabled());

        ui_.openAnswers.push_back(dir_.filePath("missing.wgt"));
        ui_.messages.clear();
        W().MnuLoadNetwork->trigger();
        QCOMPARE(ui_.messages.size(), 1);
        QCOMPARE(W().windowTitle(), QString("Nerix"));
    }

    void recallWritesTheOutputFile() {
        CreateDefault();
        // A recall file has rows of inputs alone, which is why its outputs are given as "0" and
        // each row has two numbers.
        const QString recall = WriteDataFile(dir_, "nerix.rcl", 2, "0", {"0.1 0.2", "0.4 0.5"});
        ui_.openAnswers.push_back(recall);
        W().BtnOpenRecall->click();
        QCOMPARE(W().EdtRecallNerix->text(), recall);
        // Recall is offered at once: it asks for the output file first.
        QVERIFY(W().BtnRecall->isEnabled());
        ui_.saveAnswers.push_back(dir_.filePath("res"));
        W().BtnOpenOutput->click();
        QVERIFY(W().BtnRecall->isEnabled());
        engine_.Clear();
        W().BtnRecall->click();
        QVERIFY(Sent(engine_.commands, "recall network TheNerix input NerixRecallData output OutputDataSet"));
        // The name was chosen without an extension. The file gets .out when it is written, while
        // the edit goes on showing the name as chosen; a label file, in contrast, is shown with
        // its extension.
        QVERIFY(QFileInfo::exists(dir_.filePath("res.out")));
        QCOMPARE(W().EdtOutputNerix->text(), dir_.filePath("res"));
        QCOMPARE(ui_.messages.last(), QString("Nerix Recall Successful"));
        // The output data set lives just for this recall: it is filled, saved to the file and
        // destroyed, so the next recall finds the name free.
        QVERIFY(!Exists("OutputDataSet"));
        W().BtnViewOutput->click();
        QCOMPARE(ui_.viewed.last(), dir_.filePath("res.out"));
        W().BtnViewRecall->click();
        QCOMPARE(ui_.viewed.last(), recall);
    }

    void recallJourneys_data() { RecallJourneyRows(); }

    // A network loaded from its file, then the recall file opened by menu or
    // by the page's Open...: Recall is offered from menu and button alike,
    // asks for the output file, then recalls; rows that do not fit the
    // network get the engine's reason and write nothing.
    void recallJourneys() {
        QFETCH(bool, loadByMenu);
        QFETCH(bool, recallByMenu);
        QFETCH(int, inputs);
        ui_.openAnswers.push_back(
            WriteNetworkFile(dir_, "journey.wgt", "Nerix", "inputs 2 condition {3, 3} rules 4 action {2} outputs 1"));
        W().MnuLoadNetwork->trigger();
        QCOMPARE(W().StatusText(), QString("Nerix Network Loaded"));
        // The row has as many numbers as the inputs column says. The network takes two, so three
        // numbers make a recall file that does not fit and the recall has to fail.
        const QString recall = WriteDataFile(dir_, "journey.rcl", inputs, "0",
                                             {inputs == 2 ? "0.1 0.2" : "0.1 0.2 0.3"});
        // The row's tag is part of the output name. The directory is shared, so with one common
        // name a file left by a successful row could be taken for output of a failing one.
        const QString output = dir_.filePath(QString("journey%1").arg(QTest::currentDataTag()));
        RecallAskingForTheOutput(W(), ui_, recall, output, loadByMenu, recallByMenu);
        CheckRecallOutcome(W(), ui_, output, inputs == 2, "Nerix Recall Successful", {}, "Nerix Recall NOT Successful");
    }

    // A running training keeps its network and training set: neither is
    // replaced from the window (nor by rule insertion) meanwhile, while the
    // viewers stay offered.
    void trainingHoldsWhatItUsesAndKeepsTheViewers() {
        CreateDefault();
        ui_.saveAnswers.push_back(dir_.filePath("held"));
        W().MnuSaveAs->trigger();
        LoadTraining();
        ui_.openAnswers.push_back(WriteRuleFile(dir_, "held.rul", "inputs 2 condition {3, 3} rules 4 action {2} outputs 1"));
        W().BtnLoadRules->click();
        // The button must be enabled before the training starts, or finding it disabled during the
        // training would prove nothing.
        QVERIFY(W().BtnInsertRules->isEnabled());
        CheckTrainingHoldsWhatItUses(W(), ui_, W().EdtEpochsNerix, dir_.filePath("held.wgt"), {W().BtnInsertRules});
    }

    // The recall edits show dialog choices only, and a refused recall file
    // takes the name of the one it replaced with it (its data is gone).
    void recallFileShownIsTheFileUsed() {
        CreateDefault();
        QVERIFY(W().EdtRecallNerix->isReadOnly());
        QVERIFY(W().EdtOutputNerix->isReadOnly());
        const QString recall = WriteDataFile(dir_, "three.rcl", 2, "0", {"0.1 0.2", "0.4 0.5", "0.3 0.3"});
        ui_.openAnswers.push_back(recall);
        W().BtnOpenRecall->click();
        QVERIFY(W().EdtRecallNerix->isReadOnly());
        ui_.openAnswers.push_back(dir_.filePath("missing.rcl"));
        // The refused file does not leave the earlier one in use. Its data are gone, so its name
        // goes from the edit too and Recall is locked, which keeps the name shown and the data
        // held in step.
        W().MnuLoadRecall->trigger();
        QVERIFY(!Exists("NerixRecallData"));
        QCOMPARE(W().EdtRecallNerix->text(), QString());
        QVERIFY(!W().MnuRecall->isEnabled());
    }

    // A recall whose output cannot be saved is not told as a success.
    void recallSucceedsOnlyWithItsOutputSaved() {
        CreateDefault();
        ui_.openAnswers.push_back(WriteDataFile(dir_, "s.rcl", 2, "0", {"0.1 0.2"}));
        W().BtnOpenRecall->click();
        // Choosing the name succeeds although the folder is missing, since nothing is written yet.
        // The failure appears during the recall, with the engine's reason first and the window's
        // text second.
        ui_.saveAnswers.push_back(dir_.filePath("no such folder/res"));
        W().BtnOpenOutput->click();
        ui_.messages.clear();
        W().BtnRecall->click();
        QCOMPARE(ui_.messages.size(), 2);
        QCOMPARE(ui_.messages[1], QString("Save NOT Successful"));
        QVERIFY(!ui_.messages.contains("Nerix Recall Successful"));
        QVERIFY(!Exists("OutputDataSet"));
    }

    void labelsAndRules() {
        CreateDefault();
        // Extraction needs labels first.
        W().EdtThresIn->setText("1.0");
        W().EdtThresOut->setText("1.0");
        // Without labels the button is normally locked. It is enabled by hand so that the click
        // goes through to the engine, which gives its reason ahead of the window's message.
        W().BtnExtractRules->setEnabled(true);
        ui_.messages.clear();
        W().BtnExtractRules->click();
        QCOMPARE(ui_.messages.size(), 2);
        QCOMPARE(ui_.messages[1], QString("Rule Extraction NOT Successful"));

        engine_.Clear();
        W().BtnLabelNerix->click();
        QVERIFY(Sent(engine_.commands, "labelnerix network TheNerix labels NerixLabelData"));
        QCOMPARE(ui_.messages.last(), QString("Label Successful"));
        QVERIFY(W().BtnExtractRules->isEnabled());

        ui_.saveAnswers.push_back(dir_.filePath("labels"));
        W().BtnOpenLabel->click();
        QVERIFY(QFileInfo::exists(dir_.filePath("labels.lab")));
        QCOMPARE(W().EdtLabelFile->text(), dir_.filePath("labels.lab"));
        W().BtnViewLabel->click();
        QCOMPARE(ui_.viewed.last(), dir_.filePath("labels.lab"));

        // The two thresholds differ so that the command shows whether each lands in its own place.
        // The outcome of this extraction is not checked, because whether any link is that strong
        // depends on the network.
        W().EdtThresIn->setText("0.5");
        W().EdtThresOut->setText("0.25");
        engine_.Clear();
        W().BtnExtractRules->click();
        QVERIFY(Sent(engine_.commands, "renerix network TheNerix labels NerixLabelData rules NerixRulesData "
                                       "ThresholdIn 0.5 ThresholdOut 0.25"));
        // Thresholds of 0 keep every link, so there are rules to save.
        W().EdtThresIn->setText("0");
        W().EdtThresOut->setText("0");
        W().BtnExtractRules->click();
        QCOMPARE(ui_.messages.last(), QString("Rule Extraction Successful"));
        QCOMPARE(W().StatusText(), QString("Nerix Rules Extracted"));
        QVERIFY(W().BtnSaveRules->isEnabled());

        ui_.saveAnswers.push_back(dir_.filePath("rules"));
        W().BtnSaveRules->click();
        QVERIFY(QFileInfo::exists(dir_.filePath("rules.rul")));
        W().ViewOutRulesBtn->click();
        QCOMPARE(ui_.viewed.last(), dir_.filePath("rules.rul"));
        QCOMPARE(W().StatusText(), QString("Nerix Rules Viewed"));

        // Loading twice replaces the first rule set; insertion replaces the network.
        ui_.openAnswers.push_back(dir_.filePath("rules.rul"));
        W().BtnLoadRules->click();
        ui_.openAnswers.push_back(dir_.filePath("rules.rul"));
        // The record is cleared between the two loads, so the destroy command found below must
        // come from the second one, making room under the same alias.
        engine_.Clear();
        W().BtnLoadRules->click();
        QVERIFY(Sent(engine_.commands, "destroy NerixRulesData"));
        QVERIFY(W().BtnInsertRules->isEnabled());
        engine_.Clear();
        W().BtnInsertRules->click();
        // The new network is built aside and then takes the window's alias.
        QVERIFY(Sent(engine_.commands, "rinerix rules NerixRulesData network TheNerixInserted"));
        QVERIFY(Sent(engine_.commands, "destroy TheNerix"));
        QVERIFY(Sent(engine_.commands, "copy source TheNerixInserted destination TheNerix"));
        QCOMPARE(ui_.messages.last(), QString("Rule Insertion Successful"));
        QCOMPARE(W().StatusText(), QString("Nerix Rules Inserted"));
        QVERIFY(Exists("TheNerix"));
        QVERIFY(!Exists("TheNerixInserted"));
        W().ViewInRulesBtn->click();
        QCOMPARE(ui_.viewed.last(), dir_.filePath("rules.rul"));

        // A failed insertion leaves the network as it was.
        ui_.saveAnswers.push_back(dir_.filePath("before"));
        W().MnuSaveAs->trigger();
        // The rules vanish by a direct command, so the button is still offered and the insertion
        // itself has to fail in the engine.
        engine_.Send("destroy NerixRulesData");
        ui_.messages.clear();
        W().BtnInsertRules->click();
        QCOMPARE(ui_.messages.size(), 2);
        QCOMPARE(ui_.messages[1], QString("Rule Insertion NOT Successful"));
        QCOMPARE(W().StatusText(), QString("Rule Insertion NOT Successful"));
        QVERIFY(Exists("TheNerix"));
        QVERIFY(!Exists("TheNerixInserted"));
        ui_.saveAnswers.push_back(dir_.filePath("after"));
        W().MnuSaveAs->trigger();
        QCOMPARE(FileText(dir_.filePath("after.wgt")), FileText(dir_.filePath("before.wgt")));
    }

    // An insertion that makes a network of another shape shows that shape,
    // drops the recall file it can no longer recall, and the GA trainer made
    // for the old network.
    void insertionOfAnotherShapeDropsWhatNoLongerFits() {
        CreateDefault();
        const QString recall = WriteDataFile(dir_, "two.rcl", 2, "0", {"0.1 0.2"});
        ui_.openAnswers.push_back(recall);
        W().BtnOpenRecall->click();
        ui_.saveAnswers.push_back(dir_.filePath("two"));
        W().BtnOpenOutput->click();
        QVERIFY(W().MnuRecall->isEnabled());
        // The trainer is made by a direct command under the window's own alias, which saves a
        // training run. An insertion must destroy it, since it was made for a network that is
        // about to be replaced.
        engine_.Send("create GATrainer alias TheNerixGATrainer network TheNerix minweight -1 maxweight 1 population 4");
        QVERIFY(Exists("TheNerixGATrainer"));
        const QString rules =
            WriteRuleFile(dir_, "wide.rul", "inputs 3 condition {2, 2, 2} rules 3 action {2, 2} outputs 2");
        QVERIFY(!rules.isEmpty());
        ui_.openAnswers.push_back(rules);
        W().BtnLoadRules->click();
        W().BtnInsertRules->click();
        QCOMPARE(ui_.messages.last(), QString("Rule Insertion Successful"));
        // The edits now describe the network built from the rules, three inputs and two outputs
        // with 2 members each, and not the numbers typed for the first one. The recall file has
        // rows of two inputs and cannot be used any more.
        QCOMPARE(W().EdtInputs->text(), QString("3"));
        QCOMPARE(W().EdtOutputs->text(), QString("2"));
        QCOMPARE(W().EdtMembers->text(), QString("2"));
        QCOMPARE(W().EdtRecallNerix->text(), QString());
        QVERIFY(!Exists("NerixRecallData"));
        QVERIFY(!W().MnuRecall->isEnabled());
        QVERIFY(!W().BtnRecall->isEnabled());
        QVERIFY(!Exists("TheNerixGATrainer"));
    }

    // A refused rule file takes the rules before it with it: nothing is left
    // to insert, view or save.
    void refusedRuleFileLeavesNothingToInsert() {
        CreateDefault();
        const QString rules = WriteRuleFile(dir_, "good.rul", "inputs 2 condition {3, 3} rules 4 action {2} outputs 1");
        ui_.openAnswers.push_back(rules);
        W().BtnLoadRules->click();
        QVERIFY(W().BtnInsertRules->isEnabled());
        // The training file exists and can be read, but it holds no rules. The load therefore
        // fails on the contents, after the earlier rule set has already been destroyed.
        ui_.openAnswers.push_back(trainFile_);
        ui_.messages.clear();
        W().BtnLoadRules->click();
        QCOMPARE(ui_.messages.size(), 1);
        QVERIFY(!Exists("NerixRulesData"));
        for (QPushButton* button : {W().BtnInsertRules, W().ViewInRulesBtn, W().BtnSaveRules})
            QVERIFY2(!button->isEnabled(), qPrintable(button->objectName()));
        QVERIFY(!W().MnuSaveAsRule->isEnabled());
        // A click on the locked button must open nothing, not even the file name left over from
        // the good rule file.
        W().ViewInRulesBtn->click();
        QVERIFY(ui_.viewed.isEmpty());
        QVERIFY(Exists("TheNerix"));
    }

    // Each action leaves its own outcome on the status line, never that of
    // the action before it.
    void statusLineTellsEachOutcome() {
        CreateDefault();
        const QString wrong = WriteDataFile(dir_, "status3.trn", 3, "1", {"0.1 0.2 0.3 0.4"});
        for (const QString& file : {wrong, dir_.filePath("missing.trn")}) {
            // A good load comes first in each round, so the status line holds a success text that
            // the refusal has to replace. Both refusals, for shape and for a missing file, end in
            // the same text.
            LoadTraining();
            QCOMPARE(W().StatusText(), QString("Nerix Training Data Loaded"));
            ui_.openAnswers.push_back(file);
            W().MnuLoadTraining->trigger();
            QCOMPARE(W().StatusText(), QString("Error - Training File is not for Nerix!!"));
        }

        ui_.openAnswers.push_back(WriteDataFile(dir_, "status.rcl", 2, "0", {"0.1 0.2"}));
        W().BtnOpenRecall->click();
        ui_.saveAnswers.push_back(dir_.filePath("status"));
        W().BtnOpenOutput->click();
        W().BtnRecall->click();
        QCOMPARE(W().StatusText(), QString("Nerix Recall Successful"));
        ui_.openAnswers.push_back(dir_.filePath("missing.rcl"));
        W().MnuLoadRecall->trigger();
        QCOMPARE(W().StatusText(), QString("Nerix Recall File NOT Loaded"));
    }

    // Its training and recall controls locked as the launcher locks them, the
    // window's Train and Recall menu items are locked with their buttons.
    void lockedControlsLockTheMenusToo() {
        CreateDefault();
        LoadTraining();
        ui_.openAnswers.push_back(WriteDataFile(dir_, "lock.rcl", 2, "0", {"0.1 0.2"}));
        W().BtnOpenRecall->click();
        ui_.saveAnswers.push_back(dir_.filePath("lock"));
        W().BtnOpenOutput->click();
        // The items are checked as enabled before the lock, so that the comparison after Show
        // tells of a change.
        QVERIFY(W().MnuBackPropagation->isEnabled());
        QVERIFY(W().MnuRecall->isEnabled());
        Show();
        // FirstEnabled gives back the name of a control that is still enabled, so an empty string
        // means that the whole list is locked, and a failure names the culprit.
        QCOMPARE(FirstEnabled({W().BtnTrain, W().BtnGATrain, W().BtnViewTrainingFile, W().BtnRecall},
                              {W().MnuBackPropagation, W().MnuGeneticAlgorithm, W().MnuViewTraining, W().MnuRecall}),
                 QString());
        // A training file loaded again offers training from both.
        LoadTraining();
        QVERIFY(W().BtnTrain->isEnabled());
        QVERIFY(W().MnuBackPropagation->isEnabled());
    }

    // A digit past what an int holds is refused as it is typed: the edit
    // keeps its number rather than lose it all.
    void digitPastTheIntegerRangeIsRefused() {
        // The training edits start locked and read-only, and a read-only line edit ignores typed
        // keys. Without the unlock the test would compare empty texts.
        W().UnlockBPTrainControls();
        W().UnlockGATrainControls();
        for (QLineEdit* edit : {W().EdtInputs, W().EdtOutputs, W().EdtEpochsNerix, W().EdtNerixPopSize,
                                W().EdtNerixGenerations, W().EdtNerixGAPointN}) {
            edit->clear();
            // Nine nines make 999999999, which fits an int; a tenth would pass the limit of
            // 2147483647. The remaining keys are refused one by one, so the edit keeps nine
            // digits. setText would not do here, as it puts in the whole text at once.
            QTest::keyClicks(edit, "99999999999");
            QVERIFY2(edit->text() == QString("999999999"), qPrintable(edit->objectName() + ": " + edit->text()));
            QTest::keyClicks(edit, "x");
            QCOMPARE(edit->text(), QString()); // the edit's own check still empties a word
        }
        // The rules count keeps its number too; a word stays for its status to name.
        W().EdtRules->clear();
        QTest::keyClicks(W().EdtRules, "12345678901");
        // The limit is the value and not the number of digits: 1234567890 has ten digits and still
        // fits an int, and only the eleventh key is refused.
        QCOMPARE(W().EdtRules->text(), QString("1234567890"));
        // The count editors' edits as well.
        W().EdtInputs->setText("2");
        W().EdtMembers->setText("3");
        QString kept;
        ui_.onModal = [&](QWidget* form) {
            auto* count = form->findChild<QLineEdit*>("Input1");
            count->clear();
            QTest::keyClicks(count, "12345678901");
            // The text is copied out and compared after the click. If the editor did not open,
            // kept stays empty and the comparison fails, which a check inside the handler could
            // not achieve.
            kept = count->text();
        };
        W().BtnEditInputMFs->click();
        QCOMPARE(kept, QString("1234567890"));
    }

    // Threshold typos are read before anything goes: the rules stay held and
    // savable. An extraction that fails leaves no rule set, and nothing that
    // saves, inserts or views rules is offered then.
    void extractionKeepsOrDropsTheRulesItReports() {
        CreateDefault();
        W().BtnLabelNerix->click();
        W().EdtThresIn->setText("0");
        W().EdtThresOut->setText("0");
        W().BtnExtractRules->click();
        ui_.saveAnswers.push_back(dir_.filePath("kept"));
        W().BtnSaveRules->click();
        ui_.openAnswers.push_back(dir_.filePath("kept.rul"));
        W().BtnLoadRules->click();
        QVERIFY(W().BtnInsertRules->isEnabled());

        // The text is read as a number before the old rules are destroyed. An unreadable threshold
        // costs nothing, and the rule set can still be saved, as the steps below prove by removing
        // the file and writing it again.
        W().EdtThresIn->setText("abc");
        ui_.messages.clear();
        W().BtnExtractRules->click();
        QCOMPARE(ui_.messages, QStringList{"'abc' is not a valid floating point value"});
        QCOMPARE(W().StatusText(), QString("Rule Extraction NOT Successful"));
        QVERIFY(Exists("NerixRulesData"));
        QFile::remove(dir_.filePath("kept.rul"));
        ui_.saveAnswers.push_back(dir_.filePath("kept"));
        W().MnuSaveAsRule->trigger();
        QCOMPARE(W().StatusText(), QString("Nerix Rules Saved"));
        QVERIFY(QFileInfo::exists(dir_.filePath("kept.rul")));

        W().EdtThresIn->setText("0");
        // This time the thresholds are fine and the engine refuses for want of labels. By then the
        // old rules have made way for the new ones, so no rule set is left and the controls that
        // need one are locked.
        engine_.Send("destroy NerixLabelData");
        W().BtnExtractRules->click();
        QCOMPARE(W().StatusText(), QString("Rule Extraction NOT Successful"));
        QVERIFY(!Exists("NerixRulesData"));
        QCOMPARE(FirstEnabled({W().BtnSaveRules, W().BtnInsertRules, W().ViewOutRulesBtn, W().ViewInRulesBtn,
                               W().BtnExtractRules, W().BtnOpenLabel},
                              {W().MnuSaveAsRule, W().MnuViewRule, W().MnuSaveAsLabel}),
                 QString());
    }

    // Labels fit the network they were made for or found to fit: after an
    // insertion of another shape, or loaded for another shape, they are not
    // offered for extraction; labels made anew are.
    void extractionWaitsForLabelsThatFit() {
        CreateDefault();
        W().BtnLabelNerix->click();
        ui_.saveAnswers.push_back(dir_.filePath("two"));
        W().BtnOpenLabel->click();
        QVERIFY(W().BtnExtractRules->isEnabled());
        // The labels in two.lab were made for two inputs with 3 members and one output. These
        // rules build three inputs with 2 members and two outputs, so the labels do not fit after
        // the insertion.
        ui_.openAnswers.push_back(
            WriteRuleFile(dir_, "wider.rul", "inputs 3 condition {2, 2, 2} rules 3 action {2, 2} outputs 2"));
        W().BtnLoadRules->click();
        W().BtnInsertRules->click();
        QCOMPARE(W().StatusText(), QString("Nerix Rules Inserted"));
        QVERIFY(!W().BtnExtractRules->isEnabled());
        W().BtnLabelNerix->click();
        QVERIFY(W().BtnExtractRules->isEnabled());

        ui_.openAnswers.push_back(dir_.filePath("two.lab"));
        W().MnuLoadLabel->trigger();
        QCOMPARE(W().StatusText(), QString("Nerix Label File Loaded: its labels do not fit the network"));
        QVERIFY(Exists("NerixLabelData"));
        // This is the alias of the trial that tells whether labels fit the network. It must be
        // gone once the answer is known.
        QVERIFY(!Exists("NerixLabelTrial"));
        // Labels that do not fit are still loaded and held. They may be saved again, as the next
        // two checks show, but they may not be used for an extraction.
        QVERIFY(!W().BtnExtractRules->isEnabled());
        QVERIFY(W().BtnOpenLabel->isEnabled());
        QVERIFY(W().MnuSaveAsLabel->isEnabled());
    }

    // Rule insertion replaces the network, as Create does: no file holds the
    // new one, so Save asks for a name and the loaded file stays as it was.
    void insertionLeavesNoCurrentFile() {
        CreateDefault();
        ui_.saveAnswers.push_back(dir_.filePath("before"));
        W().MnuSaveAs->trigger();
        const QString before = FileText(dir_.filePath("before.wgt"));
        ui_.openAnswers.push_back(dir_.filePath("before.wgt"));
        W().MnuLoadNetwork->trigger();
        QCOMPARE(W().windowTitle(), "Nerix " + dir_.filePath("before.wgt"));
        ui_.openAnswers.push_back(
            WriteRuleFile(dir_, "insert.rul", "inputs 3 condition {2, 2, 2} rules 3 action {2, 2} outputs 2"));
        W().BtnLoadRules->click();
        W().BtnInsertRules->click();
        QCOMPARE(W().NetworkFileName(), QString());
        QCOMPARE(W().windowTitle(), QString("Nerix"));
        QVERIFY(!W().BtnViewNetwork->isEnabled());
        ui_.saveAnswers.push_back(dir_.filePath("after"));
        W().MnuSave->trigger();
        // An empty queue shows that Save took the name waiting there, so it did open a dialog. The
        // next two checks tell that the name was used and the loaded file left alone.
        QVERIFY(ui_.saveAnswers.empty());
        QCOMPARE(FileText(dir_.filePath("before.wgt")), before);
        QVERIFY(QFileInfo::exists(dir_.filePath("after.wgt")));
    }

    // Labels follow the network: after a refused load no label file can be
    // loaded, and nothing extracts.
    void labelsFollowTheNetwork() {
        CreateDefault();
        W().BtnLabelNerix->click();
        ui_.saveAnswers.push_back(dir_.filePath("follow"));
        W().BtnOpenLabel->click();
        // A training file is no network, so the load is refused, and as with other refused loads
        // the network held before is gone.
        ui_.openAnswers.push_back(trainFile_);
        W().MnuLoadNetwork->trigger();
        QVERIFY(!Exists("TheNerix"));
        QCOMPARE(FirstEnabled({W().BtnLabelNerix, W().BtnExtractRules}, {W().MnuLoadLabel}), QString());
        ui_.openAnswers.push_back(dir_.filePath("follow.lab"));
        W().MnuLoadLabel->trigger();
        // The answer is still waiting, so the locked menu item opened no dialog. Had it opened
        // one, the name would have been taken.
        QVERIFY(!ui_.openAnswers.empty());
    }

    // Create Network follows the Create button: not offered after a load
    // locked the Create page, nor while a training runs, even when the page
    // is unlocked meanwhile.
    void createNetworkFollowsTheCreateButton() {
        CreateDefault();
        QVERIFY(!W().MnuCreateNetwork->isEnabled());
        LoadTraining();
        W().EdtEpochsNerix->setText("3");
        QString during;
        ui_.onProcessMessages = [&] {
            // The handler acts at the first of the three epochs and does nothing in the later
            // ones. It opens the Create page in mid-training, notes what is enabled, and tries the
            // menu item.
            if (ui_.processed != 1) return;
            Show();
            during = FirstEnabled({W().BtnCreate, W().BtnInsertRules}, {W().MnuCreateNetwork, W().MnuLoadNetwork});
            W().MnuCreateNetwork->trigger();
        };
        engine_.Clear();
        W().BtnTrain->click();
        QCOMPARE(during, QString());
        QCOMPARE(Count(engine_.commands, "create Nerix"), 0);
        // The unlock holds once the training has ended.
        QVERIFY(W().BtnCreate->isEnabled());
        QVERIFY(W().MnuCreateNetwork->isEnabled());
    }

    // Its training controls locked while it trains, the window keeps Train,
    // so Esc on it still stops the training.
    void lockDuringTrainingLeavesTrainToStopIt() {
        CreateDefault();
        LoadTraining();
        // Show serves as the lock here, as it closes the training controls the way the launcher
        // does. The epochs edit and the epoch label let the check set the length of the training
        // and see where it stopped.
        CheckLockDuringTraining(W(), ui_, W().EdtEpochsNerix, W().LblNumberEpochsNerix, [this] { Show(); },
                                    "Nerix Training Interrupted");
    }

    // Every action sets the status line to its own outcome, and a viewer that
    // no program could open says so.
    void eachActionTellsItsOwnOutcome() {
        CreateDefault();
        LoadTraining();
        const QString mlp = dir_.filePath("mlp.wgt");
        engine_.Send("create MLP alias M layers 3 inputs 2 hidden {3} outputs 1 bias off");
        engine_.Send("save MLP alias M filename (" + mlp.toStdString() + ")");
        ui_.openAnswers.push_back(mlp);
        W().MnuLoadNetwork->trigger();
        QCOMPARE(W().StatusText(), QString("Nerix Network NOT Loaded"));

        // The refused load took the first network with it and opened the Create page, so a network
        // has to be made again before the saving steps.
        CreateDefault();
        ui_.saveAnswers.push_back(dir_.filePath("told"));
        W().MnuSaveAs->trigger();
        QCOMPARE(W().StatusText(), QString("Nerix Network Saved"));
        W().BtnLabelNerix->click();
        ui_.saveAnswers.push_back(dir_.filePath("told"));
        W().BtnOpenLabel->click();
        QCOMPARE(W().StatusText(), QString("Nerix Label File Saved"));
        ui_.saveAnswers.push_back(dir_.filePath("no such folder/told"));
        W().MnuSaveAsLabel->trigger();
        QCOMPARE(W().StatusText(), QString("Nerix Label File NOT Saved"));
        W().EdtThresIn->setText("0");
        W().EdtThresOut->setText("0");
        W().BtnExtractRules->click();
        ui_.saveAnswers.push_back(dir_.filePath("told"));
        W().BtnSaveRules->click();
        QCOMPARE(W().StatusText(), QString("Nerix Rules Saved"));

        ui_.openAnswers.push_back(trainFile_);
        W().BtnLoadRules->click();
        QCOMPARE(W().StatusText(), QString("Nerix Rules NOT Loaded"));
        ui_.openAnswers.push_back(dir_.filePath("told.rul"));
        W().BtnLoadRules->click();
        QCOMPARE(W().StatusText(), QString("Nerix Rules Loaded"));
        // From here on the fake reports that no program opened the file. The status must then say
        // so, with the file's name, instead of claiming that the rules were viewed.
        ui_.viewOpens = false;
        W().ViewInRulesBtn->click();
        QCOMPARE(W().StatusText(), "Nerix Rules NOT Viewed: no program could open " + dir_.filePath("told.rul"));
        W().BtnInsertRules->click();
        QCOMPARE(W().StatusText(), QString("Nerix Rules Inserted"));
        engine_.Send("destroy NerixLabelData"); // gone behind the window's back: the engine refuses
        W().BtnExtractRules->click();
        QCOMPARE(W().StatusText(), QString("Rule Extraction NOT Successful"));
    }

    // A cancelled Load Label File changes nothing, whatever labels are held;
    // a refused label file leaves none, and Label is offered to make them.
    void cancelledLabelFileChangesNothing_data() {
        QTest::addColumn<QString>("held");
        QTest::newRow("no labels") << "none";
        QTest::newRow("labels made") << "made";
        QTest::newRow("labels loaded") << "loaded";
    }
    // The held column sets what is there before the cancel: nothing, labels made by the button, or
    // labels loaded from a file. Loaded labels lock the Label button, so the third state differs
    // from the second in the window as well.
    void cancelledLabelFileChangesNothing() {
        QFETCH(QString, held);
        CreateDefault();
        if (held != "none") {
            W().BtnLabelNerix->click();
            ui_.saveAnswers.push_back(dir_.filePath("held.lab"));
            W().BtnOpenLabel->click();
        }
        if (held == "loaded") {
            ui_.openAnswers.push_back(dir_.filePath("held.lab"));
            W().MnuLoadLabel->trigger();
            QVERIFY(!W().BtnLabelNerix->isEnabled());
        }
        // The snapshot is taken after the preparation and compared with one after the cancel, so a
        // change to a widget it covers will be named without a check of its own.
        const QStringList seen = Snapshot(&W());
        engine_.Clear();
        // No answer is queued, which the fake treats as a cancelled dialog. The window must find
        // this out before it destroys the labels it holds, so that no order is sent.
        W().MnuLoadLabel->trigger();
        QVERIFY(ui_.openAnswers.empty());
        QCOMPARE(FirstChange(seen, Snapshot(&W())), QString());
        QCOMPARE(Orders(engine_.commands), std::vector<std::string>());

        // Now a file is chosen but holds no labels. Unlike the cancel this drops the held labels,
        // and the Label button has to come back even where loaded labels had locked it.
        ui_.openAnswers.push_back(trainFile_);
        ui_.messages.clear();
        W().MnuLoadLabel->trigger();
        QCOMPARE(ui_.messages.size(), 1);
        QCOMPARE(W().StatusText(), QString("Nerix Label File NOT Loaded"));
        QVERIFY(!Exists("NerixLabelData"));
        QVERIFY(W().BtnLabelNerix->isEnabled());
        QVERIFY(!W().BtnExtractRules->isEnabled());
        W().BtnLabelNerix->click();
        QCOMPARE(W().StatusText(), QString("Nerix Label Successful"));
    }

    // Insert Rules is offered only for a rule set that builds a network, as
    // a trial insertion tells; the status of the step that made the rule set
    // gives the engine's reason when it does not.
    void insertionOfferedOnlyForRulesThatBuildANetwork_data() {
        QTest::addColumn<bool>("extracted");
        QTest::addColumn<QString>("threshold"); // of the rules extracted, or of the rule file loaded
        QTest::addColumn<QString>("cannot");
        // The expected reason is the engine's text word for word, so a change of wording there
        // shows up in this test.
        const QString none = "Rule set has no rules Bad Rule Set TNetRule::InsertRENet";
        QTest::newRow("rule file") << false << "0" << "";
        // A threshold of 0 keeps the links and gives rules, while no link reaches 100, so that row
        // ends with a rule set that exists but is empty.
        QTest::newRow("rule file without rules") << false << "100" << none;
        QTest::newRow("rules extracted") << true << "0" << "";
        QTest::newRow("no rules extracted") << true << "100" << none;
    }
    void insertionOfferedOnlyForRulesThatBuildANetwork() {
        QFETCH(bool, extracted);
        QFETCH(QString, threshold);
        QFETCH(QString, cannot);
        const std::string shape = "inputs 2 condition {3, 3} rules 4 action {2} outputs 1";
        CreateDefault();
        // When the rules are to be extracted, the file loaded first is a good one with threshold
        // 0. The extraction then replaces it, so the offer to insert has to follow the new rule
        // set and not the old one.
        ui_.openAnswers.push_back(WriteRuleFile(dir_, "rules.rul", shape, extracted ? "0" : threshold.toStdString()));
        W().BtnLoadRules->click();
        QString done = "Nerix Rules Loaded";
        if (extracted) {
            W().BtnLabelNerix->click();
            W().EdtThresIn->setText(threshold);
            W().EdtThresOut->setText(threshold);
            W().BtnExtractRules->click();
            done = "Nerix Rules Extracted";
        }
        // A rule set that builds a network gives the plain text, for example Nerix Rules Loaded.
        // Otherwise the same text goes on with the reason, so the status tells both that the step
        // worked and why Insert is locked.
        QCOMPARE(W().StatusText(), cannot.isEmpty() ? done : done + ", but they cannot be inserted: " + cannot);
        QCOMPARE(W().BtnInsertRules->isEnabled(), cannot.isEmpty());
        QVERIFY(!Exists("TheNerixInserted"));
        // The rule set itself stays, to be saved and viewed.
        QVERIFY(Exists("NerixRulesData"));
        // Saving is required for extracted rules only. In the rows that load a file the second
        // half of the condition is true and the button's state does not matter.
        QVERIFY(W().BtnSaveRules->isEnabled() || !extracted);
        if (cannot.isEmpty()) {
            W().BtnInsertRules->click();
            QCOMPARE(W().StatusText(), QString("Nerix Rules Inserted"));
        }
    }

    void loadLabelFileEnablesExtraction() {
        CreateDefault();
        W().BtnLabelNerix->click();
        ui_.saveAnswers.push_back(dir_.filePath("l2.lab"));
        W().BtnOpenLabel->click();
        W().MnuCloseAll->trigger();
        // The second network has the same shape as the one the labels were made for, so the saved
        // label file fits it and extraction is offered. extractionWaitsForLabelsThatFit covers the
        // other case.
        CreateDefault();
        ui_.openAnswers.push_back(dir_.filePath("l2.lab"));
        W().MnuLoadLabel->trigger();
        QVERIFY(Exists("NerixLabelData"));
        QCOMPARE(W().EdtLabelFile->text(), dir_.filePath("l2.lab"));
        QVERIFY(W().BtnExtractRules->isEnabled());
        // Labels read from a file take the place of made ones, so Label is locked while they are
        // held.
        QVERIFY(!W().BtnLabelNerix->isEnabled());
        W().MnuViewLabel->trigger();
        QCOMPARE(ui_.viewed.last(), dir_.filePath("l2.lab"));
    }

    // The first part brings each alias in the list into being by using the window as a user would:
    // both trainings, labels, an extraction and a recall file.
    void closeAllLeavesNoAlias() {
        CreateDefault();
        LoadTraining();
        W().EdtEpochsNerix->setText("1");
        W().BtnTrain->click();
        W().EdtNerixPopSize->setText("4");
        W().EdtNerixMinWeight->setText("-1");
        W().EdtNerixMaxWeight->setText("1");
        W().EdtNerixGenerations->setText("1");
        W().BtnGATrain->click();
        W().BtnLabelNerix->click();
        W().EdtThresIn->setText("1");
        W().EdtThresOut->setText("1");
        W().BtnExtractRules->click();
        const QString recall = WriteDataFile(dir_, "c.rcl", 2, "0", {"0.1 0.2"});
        ui_.openAnswers.push_back(recall);
        W().MnuLoadRecall->trigger();
        // This trainer is made by a direct command under the alias the window cleans up, since no
        // step above makes it.
        engine_.Send("create LWFTrainer alias TheLWFTrainer network TheNerix");
        // Without this loop the check after Close All could pass for a name that was not there in
        // the first place.
        for (const std::string& alias : kAliases) QVERIFY2(Exists(alias), alias.c_str());
        // A complaint is left on the status line and a wrong text in the edit, so that Close All
        // has something to clear and to set back to 1.0.
        W().EdtThresOut->setText("x");
        QCOMPARE(W().StatusText(), QString("Threshold Out should be a Floating Point"));

        W().MnuCloseAll->trigger();
        for (const std::string& alias : kAliases) QVERIFY2(!Exists(alias), alias.c_str());
        // The window is as it opens: texts, statuses, buttons and menus.
        QCOMPARE(W().windowTitle(), QString("Nerix"));
        QCOMPARE(W().StatusText(), QString());
        QCOMPARE(W().EdtThresIn->text(), QString("1.0"));
        QCOMPARE(W().EdtThresOut->text(), QString("1.0"));
        QCOMPARE(W().LblTrainName->text(), QString("None"));
        QCOMPARE(W().EdtLearningRateNerix->text(), QString("0.3"));
        QVERIFY(!W().EdtInputs->isReadOnly());
        QVERIFY(W().BtnCreate->isEnabled());
        for (QPushButton* button : {W().BtnTrain, W().BtnLabelNerix, W().BtnSaveRules, W().BtnLoadRules,
                                    W().BtnInsertRules, W().ViewOutRulesBtn, W().ViewInRulesBtn, W().BtnOpenLabel})
            QVERIFY2(!button->isEnabled(), qPrintable(button->objectName()));
        for (QAction* item : {W().MnuSave, W().MnuSaveAs, W().MnuLoadTraining, W().MnuBackPropagation,
                              W().MnuGeneticAlgorithm, W().MnuLoadRecall, W().MnuRecall, W().MnuLoadLabel,
                              W().MnuSaveAsRule})
            QVERIFY2(!item->isEnabled(), qPrintable(item->objectName()));
    }

    // The window can be left by its Exit item or by its close box, and both must clean up in the
    // same way. The bad learning rate leaves a complaint on the status line, which must be gone
    // after Exit.
    void exitAndCloseBoxLeaveNoAlias() {
        CreateDefault();
        LoadTraining();
        W().EdtLearningRateNerix->setText("x");
        W().MnuExit->trigger();
        QVERIFY(!W().isVisible());
        for (const std::string& alias : kAliases) QVERIFY2(!Exists(alias), alias.c_str());
        QVERIFY(!W().BtnTrain->isEnabled());
        QCOMPARE(W().StatusText(), QString());
        QVERIFY(!W().MnuLoadTraining->isEnabled());

        // The same window object is shown again after Exit, so the second half also proves that it
        // can be used once more after the clean-up.
        Show();
        CreateDefault();
        LoadTraining();
        W().close();
        for (const std::string& alias : kAliases) QVERIFY2(!Exists(alias), alias.c_str());
        QVERIFY(W().BtnCreate->isEnabled());
    }

    void helpAndAbout() {
        W().MnuContents->trigger();
        QCOMPARE(ui_.helpFile, QString("Nb3help.hlp"));
        QCOMPARE(ui_.helpContentsShown, 1);
        W().MnuAbout->trigger(); // no shared forms in this test: nothing to show, nothing fails
        QVERIFY(ui_.messages.isEmpty());
    }

    // A network, labels, rules or a recall output saved as kept is not
    // written again by the Save of that kind that follows Exit, Close All or
    // another network's load.
    void saveWritesOnlyTheFileHeld_data() { SaveRows({"labels", "rules", "recall output"}); }

    // A name kept from an earlier network would let Save write new data over a file that belongs
    // to something already closed. Each row pairs a kind of file with the step that comes between
    // two saves.
    void saveWritesOnlyTheFileHeld() {
        QFETCH(QString, kind);
        QFETCH(QString, between);
        // The three names are joined into one string, which is empty only if none of the network,
        // label and output files is still named after the step.
        const auto close = Between(W(), between, [this] { Show(); }, [this] {
            return W().NetworkFileName() + W().EdtLabelFile->text() + W().EdtOutputNerix->text();
        });
        // A network has its own check because one of the steps between is the load of another
        // network, for which the check needs the type and the shape as text.
        if (kind == "network") {
            CheckNetworkSaveWritesOnlyTheFileHeld(W(), ui_, dir_, "Nerix",
                                                  "inputs 2 condition {3, 3} rules 10 action {2} outputs 1", between,
                                                  close, [this] { CreateDefault(); });
            return;
        }
        const QString recall = WriteDataFile(dir_, "held.rcl", 2, "0", {"0.1 0.2"});
        const auto labelled = [this] {
            CreateDefault();
            W().BtnLabelNerix->click();
        };
        // The thresholds are 0 so that there are rules to save, and the status is checked at once,
        // since a failed extraction would otherwise show up later as a missing file.
        const auto extracted = [this, labelled] {
            labelled();
            W().EdtThresIn->setText("0");
            W().EdtThresOut->setText("0");
            W().BtnExtractRules->click();
            QCOMPARE(W().StatusText(), QString("Nerix Rules Extracted"));
        };
        const auto recallHeld = [this, recall] {
            CreateDefault();
            ui_.openAnswers.push_back(recall);
            W().MnuLoadRecall->trigger();
        };
        // Recall asks for the output file while none is named.
        const auto recallIntoFile = [this] {
            // With no output file named, the first click only asks for one and the second does the
            // recall. Once a name is held, a single click recalls into it.
            if (W().EdtOutputNerix->text().isEmpty()) W().BtnRecall->click();
            W().BtnRecall->click();
        };
        // Each kind is given its file extension and a round of two functions: one prepares the
        // data from a new network, the other saves them. A new kind needs an entry here as well as
        // in the rows, because at throws for a name it does not find.
        const std::map<QString, std::pair<QString, SaveRound>> rounds = {
            {"labels", {".lab", {labelled, [this] { W().BtnOpenLabel->click(); }}}},
            {"rules", {".rul", {extracted, [this] { W().BtnSaveRules->click(); }}}},
            {"recall output", {".out", {recallHeld, recallIntoFile}}}};
        const auto& [extension, round] = rounds.at(kind);
        // The same round is used before and after the step in between, so the two saves go the
        // same way and differ only in the file they are given.
        CheckSaveWritesOnlyTheFileHeld(ui_, dir_, extension, round, close, round);
    }

    // Every file dialog refuses a name no engine command can carry.
    void unusableFileNamesAreRefused_data() {
        // A row names the control, tells whether its dialog opens a file (true) or saves one
        // (false), and gives the status after the refusal. Recall is listed as saving because it
        // asks for the output file when none is named.
        UnusableNameRows({{"MnuLoadNetwork", true, "Nerix Network NOT Loaded"},
                          {"MnuSave", false, "Nerix Network NOT Saved"},
                          {"MnuSaveAs", false, "Nerix Network NOT Saved"},
                          {"MnuLoadTraining", true, "Nerix Training Data NOT Loaded"},
                          {"MnuLoadRecall", true, "Nerix Recall File NOT Loaded"},
                          {"BtnOpenRecall", true, "Nerix Recall File NOT Loaded"},
                          {"BtnOpenOutput", false, "Nerix Output File NOT Chosen"},
                          {"BtnRecall", false, "Nerix Output File NOT Chosen"},
                          {"MnuLoadLabel", true, "Nerix Label File NOT Loaded"},
                          {"MnuSaveAsLabel", false, "Nerix Label File NOT Saved"},
                          {"BtnOpenLabel", false, "Nerix Label File NOT Saved"},
                          {"BtnSaveRules", false, "Nerix Rules NOT Saved"},
                          {"MnuSaveAsRule", false, "Nerix Rules NOT Saved"},
                          {"BtnLoadRules", true, "Nerix Rules NOT Loaded"}});
    }

    // One of each kind is prepared first, a network, training data, labels, rules and a recall
    // file, so that the controls in the rows are offered. No output file is chosen, since
    // BtnRecall would otherwise recall at once and open no dialog.
    void unusableFileNamesAreRefused() {
        CreateDefault();
        LoadTraining();
        W().BtnLabelNerix->click();
        W().EdtThresIn->setText("0");
        W().EdtThresOut->setText("0");
        W().BtnExtractRules->click();
        ui_.openAnswers.push_back(WriteDataFile(dir_, "refused.rcl", 2, "0", {"0.1 0.2"}));
        W().MnuLoadRecall->trigger();
        CheckUnusableNameRefused(W(), ui_, dir_);
    }
};

// The macro supplies main, which creates the application object the widgets need and runs the test
// slots. The moc file is included after it because a class with Q_OBJECT defined in a source file
// needs its generated code in the same file.
QTEST_MAIN(NerixWindowTest)
#include "NerixWindowTest.moc"
