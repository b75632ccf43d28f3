// The MLP window on the real desktop: opened from the launcher, a network
// created, trained both ways, saved, recalled into a file, closed and loaded
// again, every file chosen in Qt's own dialogs and every message box closed
// as a user closes it.
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "display/DisplayKit.h"
#include "display/NetworkGone.h"
#include "quillon/app/Windows.h"
#include "windows/WindowTestKit.h"

using namespace quillon;
using namespace quillon::test;

// Drives the MLP window through the launcher, its own controls and real dialogs, against the one
// shared engine. A test slot calls Open, types into edits found by object name and acts through
// DRIVE, whose further arguments are the dialogs and messages it expects in turn; the outcome is
// then read from the window, the engine and the files written. Desktop, engine and temporary
// directory are set up once, so the slots run in declared order on what earlier ones left, and
// their file names must stay distinct. QVERIFY and QCOMPARE return only from the function they
// stand in, so after a failed helper a slot goes on unless it asks currentTestFailed.
class MLPDisplayTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<Desktop> desktop_;
    ModalDriver driver_;
    QTemporaryDir dir_;
    QString trainFile_, recallFile_;

    // Asked of the application at each call rather than kept in a member, so it is usable only
    // between initTestCase and cleanupTestCase, while desktop_ is set.
    QWidget* W() { return desktop_->App().MLPWindow(); }
    QLineEdit* Edit(const char* name) { return Child<QLineEdit>(W(), name); }
    QAbstractButton* Button(const char* name) { return Child<QAbstractButton>(W(), name); }
    QAction* Item(const char* name) { return Child<QAction>(W(), name); }
    // Looks for a label first and for a line edit second, so a test need not know which of the two
    // shows a value. For a name that is neither, the result is a text such as "<no BPinputs>",
    // which makes a comparison fail with the missing name in its output instead of following a
    // null pointer.
    QString Text(const char* name) {
        if (auto* label = Child<QLabel>(W(), name)) return label->text();
        if (auto* edit = Edit(name)) return edit->text();
        return QStringLiteral("<no %1>").arg(QLatin1String(name));
    }

    void Open() { QVERIFY(OpenFromLauncher(desktop_->Launcher()->ffwd(), W())); }

    // A radio button clicked on its mark, as the user does.
    static void Tick(QAbstractButton* radio) {
        // The click lands 6 pixels from the left edge at half height, (6, 10) for a button 20
        // pixels high. The default position is the widget's centre, which on a radio button wider
        // than its text can fall outside the area that reacts.
        QTest::mouseClick(radio, Qt::LeftButton, {}, QPoint(6, radio->height() / 2));
    }

    // Takes the counts as text because they are typed: "2", "3", "1" gives two inputs, three nodes
    // in layer1node and one output. The message has to be closed before the status line can be
    // compared, so the order of the two checks is fixed.
    void CreateOneLayer(const QString& inputs, const QString& hidden, const QString& outputs) {
        Type(Edit("BPinputs"), inputs);
        Type(Edit("layer1node"), hidden);
        Type(Edit("BPoutputs"), outputs);
        DRIVE(Press(Button("BtnCreate")), Message("MLP Network Created Successfully, Remember to Save it"));
        QCOMPARE(StatusOf(W()), QString("MLP Network Created"));
    }

    // The same window as W(), but with its concrete type, for members such as ImgError, PrgEpoch
    // and TrainingActive that a QWidget pointer does not offer.
    Tfwrdfrm* Window() { return desktop_->App().MLPWindow(); }

    // The test:: qualifier is needed: inside the class the plain name finds this member, which
    // takes no argument and hides the free function.
    bool PlotBlank() { return test::PlotBlank(*Window()->ImgError); }

    // Needs a network and a fitting training file already in the window. The run must go its full
    // length, so Train("4") expects the label to read 4 afterwards, along with an error value and
    // a plot that is no longer blank.
    void Train(const QString& epochs) {
        Type(Edit("EdtEpochs"), epochs);
        DRIVE(Press(Button("BtnTrain")), Message("MLP BackPropagation Training Completed"));
        QCOMPARE(Text("LblEpochsCompleted"), epochs);
        QVERIFY(!Text("LblRMSError").isEmpty());
        QVERIFY(!PlotBlank());
    }

    // Nothing of an earlier training is shown.
    void NoResultsShown() {
        // The cleared values differ by field: the RMS error is empty, the epoch count is 0 and the
        // GA error reads None. A failure here ends only this helper, so a caller with more steps
        // to come has to check currentTestFailed itself.
        QCOMPARE(Text("LblRMSError"), QString());
        QCOMPARE(Text("LblEpochsCompleted"), QString("0"));
        QCOMPARE(Text("LblTrainingRMS"), QString("None"));
        QCOMPARE(Window()->PrgEpoch->value(), 0);
        QVERIFY(PlotBlank());
    }

    void LoadTraining(const QString& file) {
        DRIVE(Choose(Item("MnuLoadTraining")), File(file));
        QCOMPARE(StatusOf(W()), QString("MLP Training File Loaded"));
        // The label must show the full path just as it was given to the file dialog, not the bare
        // file name.
        QCOMPARE(Text("BPtrainFile2"), file);
    }

private slots:
    void initTestCase() {
        QVERIFY(dir_.isValid());
        // Rows of two inputs and one output: the four XOR cases, then two rows with values in
        // between. The recall file below has the same two inputs and no output column, and its
        // three rows are what the recall test later counts.
        trainFile_ = WriteDataFile(dir_, "mlp.trn", 2, "1",
                                   {"0 0 0", "0 1 1", "1 0 1", "1 1 0", "0.5 0.5 0.5", "0.2 0.8 0.6"});
        recallFile_ = WriteDataFile(dir_, "mlp.rcl", 2, "0", {"0 1", "1 1", "0.5 0.2"});
        // The engine instance is shared, so the purge goes out before the Desktop is built and
        // cannot touch anything the windows set up.
        RealEngine::Instance().Send("purge");
        desktop_ = std::make_unique<Desktop>();
        QVERIFY(QTest::qWaitForWindowExposed(desktop_->Launcher()));
    }

    // Members are destroyed in reverse order of declaration, which would leave the desktop until
    // after the driver and the temporary directory. Resetting it here takes the windows down
    // first, while both still exist.
    void cleanupTestCase() { desktop_.reset(); }

    void createTrainSaveRecallAndLoad() {
        Open();
        QCOMPARE(W()->windowTitle(), QString("Mult-Layer Perceptron"));
        CreateOneLayer("2", "3", "1");
        LoadTraining(trainFile_);

        Type(Edit("EdtEpochs"), "5");
        DRIVE(Press(Button("BtnTrain")), Message("MLP BackPropagation Training Completed"));
        QCOMPARE(Text("LblEpochsCompleted"), QString("5"));
        QVERIFY(!Text("LblRMSError").isEmpty());

        Type(Edit("EdtMLPpopGA"), "6");
        Type(Edit("EdtMLPminGA"), "-1");
        Type(Edit("EdtMLPmaxGA"), "1");
        Type(Edit("EdtMLPgenerations"), "2");
        // The expected text ends in a space; trimming it would change what Message is asked to
        // match.
        DRIVE(Press(Button("BtnGATrain")), Message("MLP GA Training Completed "));
        QVERIFY(Text("LblTrainingRMS") != QString("None"));

        // The name is given without an extension, and the file is expected as net.wgt. The caption
        // must carry the name with the extension, since that is the file on disk.
        const QString network = dir_.filePath("net");
        DRIVE(Choose(Item("MnuSaveAs")), File(network));
        QVERIFY(QFileInfo::exists(network + ".wgt"));
        QCOMPARE(W()->windowTitle(), "MLP " + network + ".wgt");
        QCOMPARE(StatusOf(W()), QString("MLP Network Saved"));

        DRIVE(Press(Button("BtnOpenRecall")), File(recallFile_));
        QCOMPARE(Text("EdtRecallFilename"), recallFile_);
        // Here the edit keeps the name as chosen, res, while the recall writes res.out; hence the
        // different names in the two checks.
        const QString output = dir_.filePath("res");
        DRIVE(Press(Button("BtnOpenOutput")), File(output));
        QCOMPARE(Text("EdtOutputFilename"), output);
        DRIVE(Press(Button("BtnRecall")), Message("MLP Recall Successful"));
        const QString written = FileText(output + ".out");
        // Three rows went in from the recall file, so the output must state three.
        QVERIFY2(written.contains("[Rows = 3]"), qPrintable(written));
        QVERIFY(Screenshot(W(), "mlp-recall"));

        DRIVE(Choose(Item("MnuCloseAll")));
        QCOMPARE(StatusOf(W()), QString("MLP Files All Closed"));
        // The fields are shown to be empty before the load, so the 2, 3 and 1 found after it can
        // only have come from the file.
        QCOMPARE(Text("BPinputs"), QString());
        QVERIFY(!Exists("TheMLP"));

        DRIVE(Choose(Item("MnuLoadNetwork")), File(network + ".wgt"));
        QCOMPARE(StatusOf(W()), QString("MLP Network Loaded"));
        QCOMPARE(W()->windowTitle(), "MLP " + network + ".wgt");
        QCOMPARE(Text("BPinputs"), QString("2"));
        QCOMPARE(Text("layer1node"), QString("3"));
        QCOMPARE(Text("BPoutputs"), QString("1"));
        QVERIFY(Screenshot(W(), "mlp-loaded"));

        DRIVE(Choose(Item("MnuExit")));
        // QTRY_VERIFY polls until the window is hidden or its time runs out, so the test does not
        // rely on Exit hiding it at once.
        QTRY_VERIFY(!W()->isVisible());
        QVERIFY(desktop_->Launcher()->isVisible());
    }
    // The window opened a second time: a failed Save As leaves the current file
    // as it was, and a Nerix file refused on load names neither caption nor file.
    void secondUseWithRefusals() {
        Open();
        CreateOneLayer("2", "3", "1");
        const QString kept = dir_.filePath("kept");
        DRIVE(Choose(Item("MnuSaveAs")), File(kept));
        QCOMPARE(W()->windowTitle(), "MLP " + kept + ".wgt");
        const QString lost = dir_.filePath("no such folder/lost");
        // The folder is never created, so the save has to fail. The wording of the message is left
        // open; what counts is that the caption still names the kept file.
        DRIVE(Choose(Item("MnuSaveAs")), File(lost), AnyMessage());
        QCOMPARE(W()->windowTitle(), "MLP " + kept + ".wgt");
        // With the file removed, its return proves that Save wrote it. No File step is given to
        // DRIVE, so Save must use the current name without asking.
        QVERIFY(QFile::remove(kept + ".wgt"));
        DRIVE(Choose(Item("MnuSave")));
        QVERIFY(QFileInfo::exists(kept + ".wgt"));
        QCOMPARE(StatusOf(W()), QString("MLP Network Saved"));

        RealEngine& engine = RealEngine::Instance();
        const QString nerix = dir_.filePath("nerix.wgt");
        // The foreign file is made by the engine directly, and the network is destroyed after the
        // save so that only the file remains for the load to find.
        engine.Send("create Nerix alias N inputs 2 condition {3, 3} rules 4 action {2} outputs 1");
        engine.Send("save Nerix alias N filename (" + nerix.toStdString() + ")");
        engine.Send("destroy N");
        DRIVE(Choose(Item("MnuLoadNetwork")), File(nerix));
        QCOMPARE(StatusOf(W()), QString("Error! MLP Network Not Loaded."));
        QVERIFY(!W()->windowTitle().contains("nerix"));
        // The refused load has also taken the network created above: nothing is left to save, in
        // the window or in the engine.
        QVERIFY(!Item("MnuSaveAs")->isEnabled());
        QVERIFY(!Exists("TheMLP"));

        DRIVE(Choose(Item("MnuCloseAll")));
    }
    // A layer count out of range is told once, rightly; a node-count error on
    // the status line does not outlive Close All or the window's reopening.
    void layerCountAndStaleStatus() {
        Open();
        Tick(Button("RdoMultiLayer"));
        QVERIFY(Button("RdoMultiLayer")->isChecked());
        Type(Edit("BPinputs"), "2");
        Type(Edit("BPoutputs"), "1");
        // Typing 7 is what raises the range message, so the step is driven as a dialog. Create
        // then gives only its own refusal; a second range message would not match the single one
        // expected there, while the status line keeps the reason.
        DRIVE(Type(Edit("layerNnum"), "7"), Message("Error! Must have between 2 and 5 layers"));
        DRIVE(Press(Button("BtnCreate")), Message("MLP Network NOT Created"));
        QCOMPARE(StatusOf(W()), QString("Error! Must have between 2 and 5 layers"));
        QVERIFY(!Exists("TheMLP"));

        Type(Edit("layerNnum"), "3");
        QVERIFY(Edit("layerNnode3")->isVisible());
        Type(Edit("layerNnode3"), "x");
        QCOMPARE(StatusOf(W()), QString("Error! Number of nodes in Layer 3 should be a positive integer"));
        DRIVE(Choose(Item("MnuCloseAll")));
        QCOMPARE(StatusOf(W()), QString("MLP Files All Closed"));

        // Ticked again so that the second half does not depend on which page Close All leaves
        // chosen. The same error is then put on the status line, this time for Exit and reopening
        // to clear.
        Tick(Button("RdoMultiLayer"));
        Type(Edit("layerNnum"), "3");
        Type(Edit("layerNnode3"), "x");
        QCOMPARE(StatusOf(W()), QString("Error! Number of nodes in Layer 3 should be a positive integer"));
        DRIVE(Choose(Item("MnuExit")));
        QTRY_VERIFY(!W()->isVisible());
        Open();
        QCOMPARE(StatusOf(W()), QString());
        QVERIFY(Button("RdoOneLayer")->isChecked());
        QVERIFY(!Item("MnuSaveAs")->isEnabled());
        DRIVE(Choose(Item("MnuExit")));
        QTRY_VERIFY(!W()->isVisible());
    }
    // After Load the Train button and menu item agree: both train a training
    // file that fits the loaded network, with the training edits usable, and
    // neither trains one that does not fit. A recall whose output cannot be
    // saved is no success.
    void loadKeepsTrainingUsableAndRecallHonest() {
        Open();
        CreateOneLayer("2", "3", "1");
        LoadTraining(trainFile_);
        const QString fits = dir_.filePath("fits");
        DRIVE(Choose(Item("MnuSaveAs")), File(fits));

        DRIVE(Choose(Item("MnuLoadNetwork")), File(fits + ".wgt"));
        QCOMPARE(StatusOf(W()), QString("MLP Network Loaded"));
        // The training file was loaded before the network was replaced. It has two inputs and one
        // output, as the loaded network has, so it must still be named here and usable below
        // without loading it again.
        QCOMPARE(Text("BPtrainFile2"), trainFile_);
        QVERIFY(Button("BtnTrain")->isEnabled());
        QVERIFY(Item("MnuBackPropagation")->isEnabled());
        QVERIFY(Button("BtnGATrain")->isEnabled());
        QVERIFY(Item("MnuGeneticAlgorithm")->isEnabled());
        Type(Edit("EdtEpochs"), "2");
        // Read back because an edit that had stayed read-only would not show the typed value.
        QCOMPARE(Text("EdtEpochs"), QString("2"));
        DRIVE(Press(Button("BtnTrain")), Message("MLP BackPropagation Training Completed"));
        QCOMPARE(Text("LblEpochsCompleted"), QString("2"));
        DRIVE(Choose(Item("MnuBackPropagation")), Message("MLP BackPropagation Training Completed"));
        Type(Edit("EdtMLPpopGA"), "6");
        QCOMPARE(Text("EdtMLPpopGA"), QString("6"));
        QVERIFY(Screenshot(W(), "mlp-trained-after-load"));

        DRIVE(Press(Button("BtnOpenRecall")), File(recallFile_));
        DRIVE(Press(Button("BtnOpenOutput")), File(dir_.filePath("no such folder/res")));
        // Two boxes come in turn: one about the file that could not be written, in any wording,
        // then the window's own verdict.
        DRIVE(Press(Button("BtnRecall")), AnyMessage(), Message("MLP Recall NOT Successful"));
        // On a string list, contains compares whole entries, so the "NOT Successful" text does not
        // count as a match.
        QVERIFY2(!driver_.Texts().contains("MLP Recall Successful"), qPrintable(driver_.Texts().join('|')));
        QCOMPARE(StatusOf(W()), QString("MLP Recall NOT Successful"));

        RealEngine& engine = RealEngine::Instance();
        const QString wide = dir_.filePath("wide.wgt");
        // Three inputs against the two of the training file: the network itself loads, but the
        // training file no longer fits, so its name goes and both ways to train are disabled, on
        // the buttons and in the menu.
        engine.Send("create MLP alias M layers 3 inputs 3 hidden {2} outputs 1 bias off");
        engine.Send("save MLP alias M filename (" + wide.toStdString() + ")");
        engine.Send("destroy M");
        DRIVE(Choose(Item("MnuLoadNetwork")), File(wide));
        QCOMPARE(StatusOf(W()), QString("MLP Network Loaded"));
        QCOMPARE(Text("BPtrainFile2"), QString("None"));
        QVERIFY(!Button("BtnTrain")->isEnabled());
        QVERIFY(!Item("MnuBackPropagation")->isEnabled());
        QVERIFY(!Button("BtnGATrain")->isEnabled());
        QVERIFY(!Item("MnuGeneticAlgorithm")->isEnabled());

        DRIVE(Choose(Item("MnuExit")));
        QTRY_VERIFY(!W()->isVisible());
    }
    // A loaded network shows none of the results of the network before it,
    // and neither does a refused file that left no network at all.
    void loadShowsNoResultsOfTheNetworkBefore() {
        Open();
        CreateOneLayer("2", "3", "1");
        const QString network = dir_.filePath("untrained");
        // Saved before any training, so loading it later brings back a network of the same shape
        // that has no results of its own.
        DRIVE(Choose(Item("MnuSaveAs")), File(network));
        LoadTraining(trainFile_);
        Train("4");
        Type(Edit("EdtMLPpopGA"), "6");
        Type(Edit("EdtMLPminGA"), "-1");
        Type(Edit("EdtMLPmaxGA"), "1");
        Type(Edit("EdtMLPgenerations"), "2");
        DRIVE(Press(Button("BtnGATrain")), Message("MLP GA Training Completed "));
        QVERIFY(Text("LblTrainingRMS") != QString("None"));

        DRIVE(Choose(Item("MnuLoadNetwork")), File(network + ".wgt"));
        QCOMPARE(StatusOf(W()), QString("MLP Network Loaded"));
        NoResultsShown();
        if (QTest::currentTestFailed()) return;

        // Trains without loading the training file again, which the load above must have kept. It
        // also puts results back on show, so that the refused load below has something to clear.
        Train("3");
        DRIVE(Choose(Item("MnuLoadNetwork")), File(trainFile_), AnyMessage());
        QVERIFY(!Exists("TheMLP"));
        NoResultsShown();

        DRIVE(Choose(Item("MnuExit")));
        QTRY_VERIFY(!W()->isVisible());
    }

    // Shown again from the launcher while it trains, the window still lets the
    // user stop the training: back in the window, Esc reaches Train, which
    // kept the focus. (Close All stops a training that Esc could not.)
    void launcherDuringTrainingStillStopsWithEsc() {
        Open();
        CreateOneLayer("2", "3", "1");
        LoadTraining(trainFile_);
        Type(Edit("EdtEpochs"), "1000000");
        bool onTrain = false, escaped = false;
        // Set up before Train is pressed, because DRIVE does not return until the training has
        // ended; the timer fires from events handled during the run. A million epochs keep that
        // run going past the 50 ms.
        QTimer::singleShot(50, W(), [&] {
            QTest::mouseClick(desktop_->Launcher()->ffwd(), Qt::LeftButton);
            desktop_->Launcher()->activateWindow();
            (void)QTest::qWaitForWindowActive(desktop_->Launcher(), 2000);
            W()->activateWindow();
            (void)QTest::qWaitForWindowActive(W(), 2000);
            QWidget* focus = W()->focusWidget();
            // Noted before the key is sent, so a lost focus is reported as such and not just as a
            // training that failed to stop.
            onTrain = focus == Button("BtnTrain");
            if (focus) QTest::keyClick(focus, Qt::Key_Escape);
            escaped = true;
        });
        // A way out if Esc did not work, so the test does not wait for a million epochs. The
        // TrainingActive check makes it do nothing once the run has ended.
        QTimer::singleShot(5000, W(), [this] {
            if (Window()->TrainingActive()) Item("MnuCloseAll")->trigger();
        });
        DRIVE(Press(Button("BtnTrain")), Message("MLP BackPropagation Training UnSuccessful"));
        QVERIFY(escaped);
        QVERIFY2(onTrain, "Train lost the focus when the launcher showed the window again");
        // Tells the two ways of stopping apart: Close All would have destroyed the network, Esc
        // leaves it.
        QVERIFY(Exists("TheMLP"));
        QVERIFY(Text("LblEpochsCompleted").toInt() < 1000000);
        QCOMPARE(StatusOf(W()), QString("MLP BackPropagation Training Unsuccessful"));

        DRIVE(Choose(Item("MnuExit")));
        QTRY_VERIFY(!W()->isVisible());
    }

    // Once the saved network is gone, closed or destroyed by a load that was
    // then refused, no file is current: Save of a new network asks for a name
    // and leaves the earlier network's file as it was.
    void saveAfterTheNetworkWentAsksForAName_data() { NetworkGoneRows(); }
    void saveAfterTheNetworkWentAsksForAName() {
        QFETCH(bool, closeAll);
        Open();
        // The shared helper does the steps and calls back for the networks. The first has the
        // shape 2, 3, 1 and the later one 4, 5, 2, so the two are of different shapes. The
        // trailing space in the last name is that of the captions, "MLP " before the path.
        SaveAfterTheNetworkWentAsksForAName(driver_, W(), dir_, closeAll, trainFile_, {"TheMLP", "MLP", "MLP "},
                                            [this](bool first) {
                                                if (first)
                                                    CreateOneLayer("2", "3", "1");
                                                else
                                                    CreateOneLayer("4", "5", "2");
                                            });
        if (QTest::currentTestFailed()) return;
        QCOMPARE(StatusOf(W()), QString("MLP Network Saved"));

        DRIVE(Choose(Item("MnuExit")));
        QTRY_VERIFY(!W()->isVisible());
    }
};

// The Q_OBJECT class is declared in a .cpp, so the moc output has to be included after it; without
// that include the class's meta-object code is missing at link time.
QUILLON_DISPLAY_MAIN(MLPDisplayTest)
#include "MLPDisplayTest.moc"
