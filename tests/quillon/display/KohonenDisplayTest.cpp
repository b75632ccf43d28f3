// The Kohonen window on the real desktop: opened from the launcher, a map
// created and trained on a labelled file, its feature map drawn, new data
// recalled and labelled, the results and the network saved, every file chosen
// in Qt's own dialogs and every message box closed as a user closes it.
#include <QDialog>
#include <QFileInfo>
#include <QFontMetrics>
#include <QStyle>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTimer>

#include "display/DisplayKit.h"
#include "display/NetworkGone.h"
#include "support/WindowSnapshot.h"
#include "quillon/app/Windows.h"
#include "windows/WindowTestKit.h"

using namespace quillon;
using namespace quillon::test;

class KohonenDisplayTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<Desktop> desktop_;
    ModalDriver driver_;
    QTemporaryDir dir_;
    QString trainFile_, recallFile_;

    QWidget* W() { return desktop_->App().KohonenWindow(); }
    QLineEdit* Edit(const char* name) { return Child<QLineEdit>(W(), name); }
    QAbstractButton* Button(const char* name) { return Child<QAbstractButton>(W(), name); }
    QAction* Item(const char* name) { return Child<QAction>(W(), name); }
    QTableWidget* Grid() { return Child<QTableWidget>(W(), "GrdSomMap"); }
    QString Text(const char* name) {
        if (auto* label = Child<QLabel>(W(), name)) return label->text();
        if (auto* edit = Edit(name)) return edit->text();
        return QStringLiteral("<no %1>").arg(QLatin1String(name));
    }

    void Open() { QVERIFY(OpenFromLauncher(desktop_->Launcher()->BtnSom(), W())); }

    void Create(const QString& inputs, const QString& x, const QString& y) {
        Type(Edit("EdtSominputs"), inputs);
        Type(Edit("EdtDim2x"), x);
        Type(Edit("EdtDim2y"), y);
        DRIVE(Press(Button("BtnCreate")), Message("Kohonen Network Created Successfully"));
    }

    void LoadTraining(const QString& file) {
        DRIVE(Choose(Item("MnuLoadTrain")), File(file));
        QCOMPARE(StatusOf(W()), QString("Kohonen Training File Loaded"));
        QCOMPARE(Text("LblTrainingFile"), file);
    }

    QStringList GridTexts() {
        QStringList texts;
        for (int r = 0; r < Grid()->rowCount(); ++r)
            for (int c = 0; c < Grid()->columnCount(); ++c)
                if (auto* item = Grid()->item(r, c); item && !item->text().isEmpty()) texts << item->text();
        return texts;
    }

    // A recall file recalled, its output saved, labelled and the labels saved.
    void RecallAndLabel(const QString& recall, const QString& output, const QString& labels) {
        DRIVE(Press(Button("BtnOpenRecallFile")), File(recall));
        DRIVE(Press(Button("BtnSOMRecall")), Message("Recall Successful"));
        DRIVE(Press(Button("BtnOpenOutput")), File(output));
        DRIVE(Press(Button("BtnSOMlabel")), Message("Labelling Successful"));
        DRIVE(Press(Button("BtnOpenLabel")), File(labels));
    }

    void CreateTrainAndMap() {
        DRIVE(Choose(Item("MnuCloseAll")));
        Create("2", "4", "4");
        LoadTraining(trainFile_);
        Type(Edit("EdtEpochs"), "5");
        DRIVE(Press(Button("BtnTrain")), Message("Training Complete"));
        DRIVE(Press(Button("BtnKohonenMap")), Message("Kohonen Mapping was Successful"));
    }

private slots:
    void initTestCase() {
        QVERIFY(dir_.isValid());
        trainFile_ = WriteDataFile(dir_, "weather.trn", 2, "Labels",
                                   {"0.1 0.2 [sunny]", "0.9 0.8 [windy]", "0.15 0.25 [sunny]", "0.85 0.9 [windy]",
                                    "0.5 0.5 [calm]", "0.1 0.9 [rain]", "0.9 0.1 [snow]"});
        recallFile_ = WriteDataFile(dir_, "weather.rcl", 2, "0", {"0.1 0.2", "0.9 0.9", "0.5 0.4"});
        RealEngine::Instance().Send("purge");
        desktop_ = std::make_unique<Desktop>();
        QVERIFY(QTest::qWaitForWindowExposed(desktop_->Launcher()));
    }

    void cleanupTestCase() { desktop_.reset(); }

    void createTrainMapRecallLabelAndSave() {
        Open();
        QCOMPARE(W()->windowTitle(), QString("Kohonen"));
        Create("2", "4", "4");
        LoadTraining(trainFile_);

        Type(Edit("EdtEpochs"), "20");
        DRIVE(Press(Button("BtnTrain")), Message("Training Complete"));
        QCOMPARE(Text("LblEpochscomplete"), QString("20"));

        DRIVE(Press(Button("BtnKohonenMap")), Message("Kohonen Mapping was Successful"));
        QCOMPARE(Grid()->columnCount(), 4);
        QCOMPARE(Grid()->rowCount(), 4);
        const QStringList shown = GridTexts();
        for (const char* label : {"sunny", "windy"}) QVERIFY2(shown.contains(label), qPrintable(shown.join(',')));
        Reveal(Grid());
        QVERIFY(Screenshot(W(), "kohonen-map"));

        DRIVE(Press(Button("BtnOpenRecallFile")), File(recallFile_));
        QCOMPARE(StatusOf(W()), QString("Kohonen Recall File Loaded"));
        QCOMPARE(Text("EdtRecallFile"), recallFile_);
        DRIVE(Press(Button("BtnSOMRecall")), Message("Recall Successful"));
        const QString coordinates = dir_.filePath("coords.out");
        DRIVE(Press(Button("BtnOpenOutput")), File(coordinates));
        QCOMPARE(Text("EdtRecallOutFile"), coordinates);
        QVERIFY2(FileText(coordinates).contains("[Rows = 3]"), qPrintable(FileText(coordinates)));

        DRIVE(Press(Button("BtnSOMlabel")), Message("Labelling Successful"));
        const QString labels = dir_.filePath("weather");
        DRIVE(Press(Button("BtnOpenLabel")), File(labels));
        QCOMPARE(Text("EdtLabelFile"), labels + ".lbl");
        const QString labelled = FileText(labels + ".lbl");
        QVERIFY2(labelled.contains("sunny") && labelled.contains("windy"), qPrintable(labelled));
        QVERIFY(Screenshot(W(), "kohonen-label"));

        const QString network = dir_.filePath("run1");
        DRIVE(Choose(Item("MnuSaveAs")), File(network));
        QVERIFY(QFileInfo::exists(network + ".wgt"));
        QCOMPARE(W()->windowTitle(), "Kohonen " + network + ".wgt");

        DRIVE(Choose(Item("MnuCloseAll")));
        QCOMPARE(StatusOf(W()), QString("Kohonen Network and Files All Closed"));
        QVERIFY(GridTexts().isEmpty());
        QVERIFY(!Exists("TheKohonen"));

        DRIVE(Choose(Item("MnuLoadNetwork")), File(network + ".wgt"));
        QCOMPARE(StatusOf(W()), QString("Kohonen Network Loaded"));
        QCOMPARE(Text("EdtSominputs"), QString("2"));
        QCOMPARE(Text("EdtDim2x"), QString("4"));
        QCOMPARE(Text("EdtDim2y"), QString("4"));

        DRIVE(Choose(Item("MnuExit")));
        QTRY_VERIFY(!W()->isVisible());
        QVERIFY(!Exists("TheKohonen"));
    }
    // The window opened a second time reaches recall and labelling again, its
    // flags gone with the objects; a refused training file after a good one
    // takes the good one's name, Train and MAP away.
    void secondUseWithRefusals() {
        Open();
        CreateTrainAndMap();
        DRIVE(Press(Button("BtnOpenRecallFile")), File(recallFile_));
        QVERIFY(Button("BtnSOMRecall")->isEnabled());
        DRIVE(Press(Button("BtnSOMRecall")), Message("Recall Successful"));
        DRIVE(Press(Button("BtnOpenOutput")), File(dir_.filePath("again.out")));
        DRIVE(Press(Button("BtnSOMlabel")), Message("Labelling Successful"));

        const QString unlabelled = WriteDataFile(dir_, "plain.trn", 2, "1", {"0.1 0.2 0.3"});
        DRIVE(Choose(Item("MnuLoadTrain")), File(unlabelled), Message("Error! - Not a Kohonen training file"));
        QCOMPARE(Text("LblTrainingFile"), QString("None"));
        QVERIFY(!Button("BtnTrain")->isEnabled());
        QVERIFY(!Button("BtnKohonenMap")->isEnabled());
        QVERIFY(!Exists("TheKohonenTrainData"));

        DRIVE(Choose(Item("MnuExit")));
        QTRY_VERIFY(!W()->isVisible());
    }
    // Every label of the map is shown whole in the grid's own font, and the
    // recall output gets the same extension from the button and the menu.
    void mapLabelsWholeAndOutputNamesAlike() {
        Open();
        DRIVE(Choose(Item("MnuCloseAll")));
        Create("2", "4", "4");
        LoadTraining(trainFile_);
        Type(Edit("EdtEpochs"), "20");
        DRIVE(Press(Button("BtnTrain")), Message("Training Complete"));
        DRIVE(Press(Button("BtnKohonenMap")), Message("Kohonen Mapping was Successful"));
        Reveal(Grid());
        QVERIFY(QTest::qWaitForWindowExposed(Grid()));
        QVERIFY(GridTexts().contains("windy"));
        // A cell draws its text inside the focus-frame margins, less the grid
        // line; text wider than that is elided.
        QStyle* style = Grid()->style();
        const int margins = 2 * (style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, Grid()) + 1) +
                            (Grid()->showGrid() ? 1 : 0);
        for (int r = 0; r < Grid()->rowCount(); ++r)
            for (int c = 0; c < Grid()->columnCount(); ++c) {
                const QTableWidgetItem* item = Grid()->item(r, c);
                if (!item || item->text().isEmpty()) continue;
                const int needed = QFontMetrics(item->font()).horizontalAdvance(item->text()) + margins;
                QVERIFY2(needed <= Grid()->columnWidth(c),
                         qPrintable(QStringLiteral("\"%1\" needs %2 pixels, its column has %3")
                                        .arg(item->text())
                                        .arg(needed)
                                        .arg(Grid()->columnWidth(c))));
            }
        QVERIFY(Screenshot(W(), "kohonen-map-labels"));

        DRIVE(Press(Button("BtnOpenRecallFile")), File(recallFile_));
        DRIVE(Press(Button("BtnSOMRecall")), Message("Recall Successful"));
        const QString byButton = dir_.filePath("kres");
        DRIVE(Press(Button("BtnOpenOutput")), File(byButton));
        QCOMPARE(Text("EdtRecallOutFile"), byButton + ".out");
        QVERIFY(QFileInfo::exists(byButton + ".out"));
        QVERIFY(!QFileInfo::exists(byButton));
        const QString byMenu = dir_.filePath("kres2");
        DRIVE(Choose(Item("MnuSaveAsOutput")), File(byMenu));
        QCOMPARE(Text("EdtRecallOutFile"), byMenu + ".out");
        QVERIFY2(FileText(byMenu + ".out").contains("[Rows = 3]"), qPrintable(FileText(byMenu + ".out")));
        QVERIFY(!QFileInfo::exists(byMenu));

        DRIVE(Choose(Item("MnuExit")));
        QTRY_VERIFY(!W()->isVisible());
    }
    // A new recall file after a labelled recall: the old recall output and its
    // name go, Label waits for a fresh Recall, and the labels then saved are
    // those of the new file's rows.
    void newRecallFileWaitsForAFreshRecall() {
        Open();
        CreateTrainAndMap();
        RecallAndLabel(recallFile_, dir_.filePath("three.out"), dir_.filePath("three"));
        QVERIFY(FileText(dir_.filePath("three.lbl")).contains("[Rows = 3]"));

        const QString five =
            WriteDataFile(dir_, "five.rcl", 2, "0", {"0.1 0.2", "0.9 0.9", "0.5 0.4", "0.2 0.8", "0.8 0.2"});
        DRIVE(Press(Button("BtnOpenRecallFile")), File(five));
        QCOMPARE(Text("EdtRecallFile"), five);
        QCOMPARE(Text("EdtRecallOutFile"), QString());
        // The label result of the three rows went with their recall output.
        QCOMPARE(Text("EdtLabelFile"), QString());
        QVERIFY(!Exists("TheKohonenOutput"));
        QVERIFY(!Button("BtnOpenLabel")->isEnabled());
        QVERIFY(!Item("MnuSaveLabel")->isEnabled());
        QVERIFY(!Item("MnuSaveAsLabel")->isEnabled());
        QVERIFY(!Button("BtnSOMlabel")->isEnabled());
        QVERIFY(!Item("MnuLabel")->isEnabled());
        QVERIFY(!Button("BtnOpenOutput")->isEnabled());
        QVERIFY(!Exists("TheKohonenCoords"));

        const QString output = dir_.filePath("five.out");
        RecallAndLabel(five, output, dir_.filePath("five"));
        QVERIFY2(FileText(output).contains("[Rows = 5]"), qPrintable(FileText(output)));
        const QString labelled = FileText(dir_.filePath("five.lbl"));
        QVERIFY2(labelled.contains("[Rows = 5]"), qPrintable(labelled));

        DRIVE(Choose(Item("MnuExit")));
        QTRY_VERIFY(!W()->isVisible());
    }

    // Dialogs cancelled in Qt's own file dialog change nothing and leave the
    // last status; once recalled, Label is offered by its item as by its
    // button, before the output is saved, and labels.
    void cancelledDialogsAndLabelByItem() {
        Open();
        CreateTrainAndMap();
        const auto cancel = Form([](QWidget* dialog) { qobject_cast<QDialog*>(dialog)->reject(); });
        for (const char* item : {"MnuSaveAs", "MnuLoadTrain", "MnuLoadRecall"}) {
            DRIVE(Choose(Item(item)), cancel);
            QCOMPARE(StatusOf(W()), QString("Kohonen Mapping was Successful"));
        }
        QCOMPARE(Text("LblTrainingFile"), trainFile_);
        QVERIFY(Button("BtnTrain")->isEnabled());
        QVERIFY(Item("MnuMap")->isEnabled());

        DRIVE(Choose(Item("MnuLoadRecall")), File(recallFile_));
        DRIVE(Press(Button("BtnSOMRecall")), Message("Recall Successful"));
        DRIVE(Press(Button("BtnOpenOutput")), cancel);
        QCOMPARE(StatusOf(W()), QString("Recall Successful"));
        QVERIFY(Button("BtnSOMlabel")->isEnabled());
        DRIVE(Choose(Item("MnuLabel")), Message("Labelling Successful"));
        QVERIFY(Exists("TheKohonenOutput"));
        DRIVE(Choose(Item("MnuExit")));
        QTRY_VERIFY(!W()->isVisible());
    }

    // The launcher's button pressed while the window trains brings it to the
    // front and takes nothing away: the training runs all its epochs on the
    // file loaded, which stays named, with Train and MAP offered after it.
    void launcherDuringATrainingLetsItRun() {
        Open();
        DRIVE(Choose(Item("MnuCloseAll")));
        Create("2", "4", "4");
        LoadTraining(trainFile_);
        const int epochs = 1000;
        Type(Edit("EdtEpochs"), QString::number(epochs));
        int epochsAtPress = -1;
        QString changed = "not pressed";
        bool inFront = false;
        QTimer::singleShot(50, W(), [&] {
            desktop_->Launcher()->activateWindow();
            (void)QTest::qWaitForWindowActive(desktop_->Launcher(), 2000);
            epochsAtPress = Text("LblEpochscomplete").toInt();
            const QStringList seen = Snapshot(W());
            QTest::mouseClick(desktop_->Launcher()->BtnSom(), Qt::LeftButton);
            changed = FirstChange(seen, Snapshot(W()));
            inFront = QTest::qWaitForWindowActive(W(), 2000);
        });
        // A training that the press stopped or left hanging ends the test here.
        QTimer::singleShot(60000, W(), [this] {
            if (desktop_->App().KohonenWindow()->TrainingActive()) Item("MnuCloseAll")->trigger();
        });
        DRIVE(Press(Button("BtnTrain")), Message("Training Complete"));
        QVERIFY2(epochsAtPress > 0 && epochsAtPress < epochs, qPrintable(QString::number(epochsAtPress)));
        QCOMPARE(changed, QString());
        QVERIFY(inFront);
        QCOMPARE(Text("LblEpochscomplete"), QString::number(epochs));
        QCOMPARE(StatusOf(W()), QString("Kohonen Training Completed"));
        QCOMPARE(Text("LblTrainingFile"), trainFile_);
        QVERIFY(Exists("TheKohonenTrainData"));
        for (const char* name : {"BtnTrain", "BtnKohonenMap"}) QVERIFY2(Button(name)->isEnabled(), name);
        for (const char* name : {"MnuTrain", "MnuMap"}) QVERIFY2(Item(name)->isEnabled(), name);
        DRIVE(Choose(Item("MnuExit")));
        QTRY_VERIFY(!W()->isVisible());
    }

    // After Exit the window shown again by the launcher makes a new map at
    // once: its Create page takes the sizes typed and Create works.
    void exitThenANewMapFromTheLauncher() {
        Open();
        CreateTrainAndMap();
        DRIVE(Choose(Item("MnuExit")));
        QTRY_VERIFY(!W()->isVisible());
        Open();
        QVERIFY(Item("MnuCreateNetwork")->isEnabled());
        Create("3", "2", "5");
        QCOMPARE(StatusOf(W()), QString("Kohonen Network Created Successfully"));
        QVERIFY(Exists("TheKohonen"));
        DRIVE(Choose(Item("MnuExit")));
        QTRY_VERIFY(!W()->isVisible());
    }

    // Loading a network shows only what belongs to it: no map, progress,
    // recall or label of the network before; the training file stays while it
    // fits and trains it. A refused load leaves no training file named.
    void loadShowsOnlyTheNetworkHeld() {
        Open();
        CreateTrainAndMap();
        const QString map = dir_.filePath("held");
        DRIVE(Choose(Item("MnuSaveAsMap")), File(map));
        QCOMPARE(Text("LblOutputFile"), map + ".map");
        RecallAndLabel(recallFile_, dir_.filePath("held.out"), dir_.filePath("held"));
        const QString network = dir_.filePath("held");
        DRIVE(Choose(Item("MnuSaveAs")), File(network));

        DRIVE(Choose(Item("MnuLoadNetwork")), File(network + ".wgt"));
        QCOMPARE(StatusOf(W()), QString("Kohonen Network Loaded"));
        QVERIFY2(GridTexts().isEmpty(), qPrintable(GridTexts().join(',')));
        QCOMPARE(Text("LblOutputFile"), QString("None"));
        QCOMPARE(Text("LblEpochscomplete"), QString("none"));
        for (const char* name : {"EdtRecallFile", "EdtRecallOutFile", "EdtLabelFile"})
            QVERIFY2(Text(name).isEmpty(), name);
        for (const char* name : {"BtnSOMRecall", "BtnSOMlabel", "BtnOpenOutput", "BtnOpenLabel", "BtnViewLabel"})
            QVERIFY2(!Button(name)->isEnabled(), name);
        QCOMPARE(Text("LblTrainingFile"), trainFile_);
        QVERIFY(Button("BtnTrain")->isEnabled());
        Type(Edit("EdtEpochs"), "2");
        DRIVE(Press(Button("BtnTrain")), Message("Training Complete"));
        QCOMPARE(Text("LblEpochscomplete"), QString("2"));

        DRIVE(Choose(Item("MnuLoadNetwork")), File(recallFile_), AnyMessage());
        QCOMPARE(StatusOf(W()), driver_.Texts().value(0));
        QCOMPARE(Text("LblTrainingFile"), QString("None"));
        QVERIFY(!Button("BtnTrain")->isEnabled());
        QCOMPARE(Text("LblEpochscomplete"), QString("none"));
        QVERIFY(!Exists("TheKohonenTrainData"));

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
        DRIVE(Choose(Item("MnuCloseAll")));
        SaveAfterTheNetworkWentAsksForAName(driver_, W(), dir_, closeAll, recallFile_,
                                            {"TheKohonen", "SOM", "Kohonen "}, [this](bool first) {
                                                if (first)
                                                    Create("2", "3", "3");
                                                else
                                                    Create("3", "4", "2");
                                            });
        if (QTest::currentTestFailed()) return;

        DRIVE(Choose(Item("MnuExit")));
        QTRY_VERIFY(!W()->isVisible());
    }
};

QUILLON_DISPLAY_MAIN(KohonenDisplayTest)
#include "KohonenDisplayTest.moc"
