// The close box of each window on the real desktop, pressed as the window
// manager presses it (a WM_DELETE_WINDOW message over X): it ends the window
// as Exit does. Opened again from the launcher, the window holds nothing of
// before, and Exit chosen then changes nothing and sends no order.
#include <QLabel>
#include <QTemporaryDir>
#include <QTimer>

#include "display/CloseBox.h"
#include "display/DisplayKit.h"
#include "quillon/app/Windows.h"
#include "quillon/data/DataWindow.h"
#include "windows/WalkKit.h"
#include "windows/WindowTestKit.h"

using namespace quillon;
using namespace quillon::test;

class CloseBoxDisplayTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<Desktop> desktop_;
    ModalDriver driver_;
    QTemporaryDir dir_;
    QString train_, labelled_, mlp_, nerix_, som_;

    // The window of a row, its launcher button, and the aliases of its objects.
    struct Row {
        QWidget* window;
        QToolButton* button;
        std::vector<std::string> aliases;
    };
    Row RowOf(const QString& window) {
        Application& app = desktop_->App();
        Tnimbmain* launcher = desktop_->Launcher();
        if (window == "MLP") return {app.MLPWindow(), launcher->ffwd(), {"TheMLP", "TheBPTrainer", "TrainingData"}};
        if (window == "Nerix")
            return {app.NerixWindow(), launcher->BtnNerix(), {"TheNerix", "TheNerixBPTrainer", "NerixTrainingData"}};
        if (window == "Kohonen")
            return {app.KohonenWindow(), launcher->BtnSom(),
                    {"TheKohonen", "TheKohonenTrainer", "TheKohonenTrainData"}};
        return {app.DataWindow(), launcher->BtnData(), {TFrmData::kSourceData, TFrmData::kStatsAlias}};
    }

    QWidget* window_ = nullptr;
    QLineEdit* Edit(const char* name) { return Child<QLineEdit>(window_, name); }
    QAbstractButton* Button(const char* name) { return Child<QAbstractButton>(window_, name); }
    QAction* Item(const char* name) { return Child<QAction>(window_, name); }

    // A network loaded, a training file loaded and two epochs trained.
    void LoadAndTrain(const QString& network, const QString& training, const char* epochs, const QString& done) {
        DRIVE(Choose(Item("MnuLoadNetwork")), File(network));
        DRIVE(Choose(Item("MnuLoadTraining")), File(training));
        Type(Edit(epochs), "2");
        DRIVE(Press(Button("BtnTrain")), Message(done));
    }

private slots:
    void initTestCase() {
        QVERIFY(dir_.isValid());
        train_ = WriteDataFile(dir_, "train.trn", 2, "1", {"0 0 0", "0 1 1", "1 0 1", "1 1 0"});
        labelled_ = WriteDataFile(dir_, "som.trn", 2, "Labels", {"0.1 0.2 [a]", "0.9 0.8 [b]", "0.5 0.5 [c]"});
        RealEngine::Instance().Send("purge");
        mlp_ = WriteNetworkFile(dir_, "mlp.wgt", "MLP", "layers 3 inputs 2 hidden {3} outputs 1 bias off");
        nerix_ = WriteNetworkFile(dir_, "nerix.wgt", "Nerix", "inputs 2 condition {3, 3} rules 4 action {2} outputs 1");
        som_ = WriteNetworkFile(dir_, "som.wgt", "Kohonen", "inputs 2 dimensions 2 mapdim {3, 3}");
        for (const QString& file : {mlp_, nerix_, som_}) QVERIFY(QFileInfo::exists(file));
        desktop_ = std::make_unique<Desktop>();
        QVERIFY(QTest::qWaitForWindowExposed(desktop_->Launcher()));
    }

    void cleanupTestCase() { desktop_.reset(); }

    // Each window given work, then its close box pressed.
    void closeBoxEndsTheWindowAsExit_data() {
        QTest::addColumn<QString>("window");
        for (const char* window : {"MLP", "Nerix", "Kohonen", "Data"}) QTest::newRow(window) << QString(window);
    }
    void closeBoxEndsTheWindowAsExit() {
        QFETCH(QString, window);
        const Row row = RowOf(window);
        window_ = row.window;
        QVERIFY(OpenFromLauncher(row.button, window_));
        QLabel* error = nullptr;
        if (window == "MLP") {
            LoadAndTrain(mlp_, train_, "EdtEpochs", "MLP BackPropagation Training Completed");
            error = Child<QLabel>(window_, "LblRMSError");
        } else if (window == "Nerix") {
            LoadAndTrain(nerix_, train_, "EdtEpochsNerix", "Nerix Training Successful");
            error = Child<QLabel>(window_, "LblRMSErrorNerix");
        } else if (window == "Kohonen") {
            DRIVE(Choose(Item("MnuLoadNetwork")), File(som_));
            DRIVE(Choose(Item("MnuLoadTrain")), File(labelled_));
        } else {
            DRIVE(Choose(Item("MnuOpen")), File(train_));
            QCOMPARE(window_->windowTitle(), "Data Analysis Tools " + train_);
        }
        if (error) QVERIFY(!error->text().isEmpty());
        for (const std::string& alias : row.aliases) QVERIFY2(Exists(alias), alias.c_str());

        QCOMPARE(PressCloseBox(window_), QString());
        QTRY_VERIFY(!window_->isVisible());
        for (const std::string& alias : row.aliases) QVERIFY2(!Exists(alias), alias.c_str());

        QVERIFY(OpenFromLauncher(row.button, window_));
        if (error) QCOMPARE(error->text(), QString());
        if (window == "Data") {
            QCOMPARE(window_->windowTitle(), QString("Data Analysis Tools"));
        } else {
            // The next network is made on the Create page.
            QVERIFY(Item("MnuCreateNetwork")->isEnabled());
            QVERIFY(!Item("MnuSave")->isEnabled());
        }
        QCOMPARE(WhatExitStillChanges(row.button, window_, Item("MnuExit")), QString());
        DRIVE(Choose(Item("MnuExit")));
        QTRY_VERIFY(!window_->isVisible());
    }

    // Pressed while the Kohonen window trains, the close box stops the
    // training once its current epoch is done, and the window ends as Exit
    // ends it.
    void closeBoxDuringATraining() {
        const Row row = RowOf("Kohonen");
        window_ = row.window;
        QVERIFY(OpenFromLauncher(row.button, window_));
        DRIVE(Choose(Item("MnuLoadNetwork")), File(som_));
        DRIVE(Choose(Item("MnuLoadTrain")), File(labelled_));
        const int epochs = 100000;
        Type(Edit("EdtEpochs"), QString::number(epochs));
        RealEngine::Instance().Clear();
        QString pressed = "not pressed";
        QTimer::singleShot(50, window_, [&] { pressed = PressCloseBox(window_); });
        // A training the close box left running ends the test here.
        QTimer::singleShot(60000, window_, [this] {
            if (desktop_->App().KohonenWindow()->TrainingActive()) Item("MnuCloseAll")->trigger();
        });
        DRIVE(Press(Button("BtnTrain")), Message("Training Not Complete"));
        QCOMPARE(pressed, QString());
        const int trained = Count(RealEngine::Instance().commands, "train ");
        QVERIFY2(trained > 0 && trained < epochs, qPrintable(QString::number(trained)));
        QVERIFY(!desktop_->App().KohonenWindow()->TrainingActive());
        QVERIFY(!window_->isVisible());
        for (const std::string& alias : row.aliases) QVERIFY2(!Exists(alias), alias.c_str());

        QVERIFY(OpenFromLauncher(row.button, window_));
        QVERIFY(Item("MnuCreateNetwork")->isEnabled());
        QVERIFY(!Button("BtnTrain")->isEnabled());
        DRIVE(Choose(Item("MnuExit")));
        QTRY_VERIFY(!window_->isVisible());
    }
};

QUILLON_DISPLAY_MAIN(CloseBoxDisplayTest)
#include "CloseBoxDisplayTest.moc"
