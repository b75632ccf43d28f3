// The data-analysis window on the real desktop: opened from the launcher, a
// data file loaded, shuffled, normalised with a bound changed in the modal
// min/max editor, saved and closed, every file chosen in Qt's own dialogs and
// every message box closed as a user closes it.
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QTemporaryDir>

#include "display/DisplayKit.h"
#include "quillon/app/Windows.h"
#include "quillon/data/DataWindow.h"
#include "windows/WindowTestKit.h"

using namespace quillon;
using namespace quillon::test;

namespace {

// The numbers of each data row of a data-set file, in order.
std::vector<std::vector<double>> Rows(const QString& text) {
    std::vector<std::vector<double>> rows;
    const QString data = text.section(QStringLiteral("[Data]"), 1).section(QStringLiteral("[~Data]"), 0, 0);
    for (const QString& line : data.split('\n', Qt::SkipEmptyParts)) {
        std::vector<double> row;
        for (const QString& word : line.split(' ', Qt::SkipEmptyParts)) row.push_back(word.toDouble());
        rows.push_back(row);
    }
    return rows;
}

} // namespace

class DataDisplayTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<Desktop> desktop_;
    ModalDriver driver_;
    QTemporaryDir dir_;
    QString dataFile_;

    QWidget* W() { return desktop_->App().DataWindow(); }
    QLineEdit* Edit(const char* name) { return Child<QLineEdit>(W(), name); }
    QAbstractButton* Button(const char* name) { return Child<QAbstractButton>(W(), name); }
    QAction* Item(const char* name) { return Child<QAction>(W(), name); }
    QString Text(const char* name) { return Edit(name) ? Edit(name)->text() : QStringLiteral("<none>"); }

    void Open() { QVERIFY(OpenFromLauncher(desktop_->Launcher()->BtnData(), W())); }

    void Load(const QString& file) {
        DRIVE(Choose(Item("MnuOpen")), File(file));
        QCOMPARE(W()->windowTitle(), "Data Analysis Tools " + file);
    }

private slots:
    void initTestCase() {
        QVERIFY(dir_.isValid());
        dataFile_ = WriteDataFile(dir_, "six_rows.trn", 2, "1",
                                  {"1 10 100", "2 20 200", "3 30 300", "4 40 400", "5 50 500", "6 60 600"});
        RealEngine::Instance().Send("purge");
        desktop_ = std::make_unique<Desktop>();
        QVERIFY(QTest::qWaitForWindowExposed(desktop_->Launcher()));
    }

    void cleanupTestCase() { desktop_.reset(); }

    void loadShuffleNormaliseAndSave() {
        Open();
        QCOMPARE(W()->windowTitle(), QString("Data Analysis Tools"));
        Load(dataFile_);
        QCOMPARE(Text("EdtInputs"), QString("2"));
        QCOMPARE(Text("EdtOutputs"), QString("1"));
        QCOMPARE(Text("EdtDataRows"), QString("6"));

        DRIVE(Press(Button("BtnShuffle")), Message("shuffle successful"));

        Type(Edit("EdtDefaultInputMins"), "0");
        Type(Edit("EdtDefaultInputMax"), "10");
        Type(Edit("EdtDefaultOutputMins"), "0");
        Type(Edit("EdtDefaultOutputMax"), "1000");
        // The second input gets its own maximum in the modal editor.
        DRIVE(Press(Button("BtnInputEdit")), Form([](QWidget* editor) {
                  QCOMPARE(editor->windowTitle(), QString("Normalisation Inputs"));
                  auto* max2 = Child<QLineEdit>(editor, "InputMax2");
                  QVERIFY(max2 && max2->text() == QString("10"));
                  Type(max2, "20");
                  Press(Child<QAbstractButton>(editor, "BtnInputNormClose"));
              }));
        DRIVE(Press(Button("BtnNormalisation")), Message("Normalisation Successful"));

        const QString saved = dir_.filePath("normalised.trn");
        DRIVE(Choose(Item("MnuSaveAs")), File(saved));
        QCOMPARE(W()->windowTitle(), "DATA " + saved);
        const auto rows = Rows(FileText(saved));
        QCOMPARE(int(rows.size()), 6);
        // Each value is scaled from its column's bounds to 0..1 (capped), the
        // second input by the bound typed in the editor; the rows are shuffled
        // but keep their columns together.
        QSet<int> seen;
        for (const auto& row : rows) {
            QCOMPARE(int(row.size()), 3);
            const int k = qRound(row[0] * 10);
            QVERIFY(qAbs(row[0] - k / 10.0) < 1e-9);
            QVERIFY(qAbs(row[1] - qMin(k * 10 / 20.0, 1.0)) < 1e-9);
            QVERIFY(qAbs(row[2] - k * 100 / 1000.0) < 1e-9);
            seen << k;
        }
        QCOMPARE(seen, (QSet<int>{1, 2, 3, 4, 5, 6}));
        QVERIFY(Screenshot(W(), "data-normalised"));

        DRIVE(Choose(Item("MnuClose")));
        QCOMPARE(W()->windowTitle(), QString("Data Analysis Tools"));
        QCOMPARE(Text("EdtInputs"), QString());
        QVERIFY(!Button("BtnShuffle")->isEnabled());
        QVERIFY(!Exists("SourceData"));

        DRIVE(Choose(Item("MnuExit")));
        QTRY_VERIFY(!W()->isVisible());
    }
    // The window opened a second time: a file refused after a good one leaves
    // nothing of the good one shown or offered; a good one after it works.
    void secondUseWithARefusedFile() {
        Open();
        Load(dataFile_);
        QCOMPARE(Text("EdtDataRows"), QString("6"));
        const QString broken = dir_.filePath("broken.trn");
        QFile file(broken);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("not a data set\n");
        file.close();
        DRIVE(Choose(Item("MnuOpen")), File(broken), Message("Data file is not in Nimbrel3 format!!"));
        QCOMPARE(Text("EdtInputs"), QString());
        QCOMPARE(Text("EdtDataRows"), QString());
        QCOMPARE(W()->windowTitle(), QString("Data Analysis Tools"));
        QVERIFY(!Button("BtnShuffle")->isEnabled());
        QVERIFY(!Item("MnuSaveAs")->isEnabled());
        Load(dataFile_);
        DRIVE(Press(Button("BtnShuffle")), Message("shuffle successful"));
        DRIVE(Choose(Item("MnuExit")));
        QTRY_VERIFY(!W()->isVisible());
    }
    // Bounds are judged when their edit is left, not at each keystroke; after
    // a new load the bounds kept enable their buttons at once.
    void boundsJudgedWhenLeftAndKeptOverALoad() {
        Open();
        Load(dataFile_);
        W()->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(W()));
        Type(Edit("EdtDefaultInputMins"), "5");
        // "2" on the way to "20" is below the minimum: no message may appear.
        DRIVE(Type(Edit("EdtDefaultInputMax"), "20"));
        QCOMPARE(Text("EdtDefaultInputMax"), QString("20"));
        QVERIFY(Button("BtnInputEdit")->isEnabled());

        // A maximum left below its minimum is refused then.
        DRIVE(Type(Edit("EdtDefaultInputMax"), "3"); Type(Edit("EdtDefaultOutputMins"), "0"), Message("Mins > Max"));
        QVERIFY(!Button("BtnInputEdit")->isEnabled());
        QVERIFY(!Button("BtnNormalisation")->isEnabled());

        DRIVE(Type(Edit("EdtDefaultInputMax"), "20"); Type(Edit("EdtDefaultOutputMax"), "1000"));
        QVERIFY(Button("BtnInputEdit")->isEnabled());
        QVERIFY(Button("BtnOutputEdit")->isEnabled());

        Load(dataFile_);
        QCOMPARE(Text("EdtDefaultInputMins"), QString("5"));
        QCOMPARE(Text("EdtDefaultInputMax"), QString("20"));
        QVERIFY(Button("BtnInputEdit")->isEnabled());
        QVERIFY(Button("BtnOutputEdit")->isEnabled());
        QVERIFY(Button("BtnNormalisation")->isEnabled());
        DRIVE(Press(Button("BtnNormalisation")), Message("Normalisation Successful"));
        const auto rows = Rows(FileText(dataFile_));
        QVERIFY(Screenshot(W(), "data-bounds-kept"));

        const QString saved = dir_.filePath("bounds_kept.trn");
        DRIVE(Choose(Item("MnuSaveAs")), File(saved));
        const auto scaled = Rows(FileText(saved));
        QCOMPARE(scaled.size(), rows.size());
        // The first input runs 1..6 against the bounds 5..20, capped at 0.
        for (size_t i = 0; i < rows.size(); ++i)
            QVERIFY(qAbs(scaled[i][0] - qMax((rows[i][0] - 5) / 15.0, 0.0)) < 1e-9);

        DRIVE(Choose(Item("MnuExit")));
        QTRY_VERIFY(!W()->isVisible());
    }
    // Bounds typed out of order, and the data window left for another
    // window and its dialog without leaving the edit: no box comes over
    // them. Back in the data window, leaving the edit tells it there.
    void boundsSpeakInTheirOwnWindow() {
        Open();
        Load(dataFile_);
        W()->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(W()));
        Type(Edit("EdtDefaultInputMins"), "5");
        DRIVE(Type(Edit("EdtDefaultInputMax"), "3"));
        QVERIFY(Edit("EdtDefaultInputMax")->hasFocus());
        QWidget* kohonen = desktop_->App().KohonenWindow();
        DRIVE(QTest::mouseClick(desktop_->Launcher()->BtnSom(), Qt::LeftButton);
              QVERIFY(QTest::qWaitForWindowActive(kohonen)));
        const auto cancel = Form([](QWidget* dialog) { qobject_cast<QDialog*>(dialog)->reject(); });
        DRIVE(Choose(Child<QAction>(kohonen, "MnuLoadNetwork")), cancel);

        W()->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(W()));
        DRIVE(QTest::keyClick(Edit("EdtDefaultInputMax"), Qt::Key_Tab), Message("Mins > Max"));
        QVERIFY(!Button("BtnInputEdit")->isEnabled());
        DRIVE(Choose(Child<QAction>(kohonen, "MnuExit")));
        DRIVE(Choose(Item("MnuExit")));
        QTRY_VERIFY(!W()->isVisible());
    }

    // Both kinds checked and a bound typed as "x" in the input editor: the
    // box comes once, when the editor closes; Normalisation waits until the
    // bound is put right, then runs.
    void unreadableBoundIsToldOnce() {
        Open();
        Load(dataFile_);
        Type(Edit("EdtDefaultInputMins"), "0");
        Type(Edit("EdtDefaultInputMax"), "10");
        Type(Edit("EdtDefaultOutputMins"), "0");
        Type(Edit("EdtDefaultOutputMax"), "1000");
        const auto bound = [](const QString& text) {
            return Form([text](QWidget* editor) {
                Type(Child<QLineEdit>(editor, "InputMin1"), text);
                Press(Child<QAbstractButton>(editor, "BtnInputNormClose"));
            });
        };
        DRIVE(Press(Button("BtnInputEdit")), bound("x"), Message("'x' is not a valid floating point value"));
        QVERIFY(!Button("BtnNormalisation")->isEnabled());
        QVERIFY(!Item("MnuNormalisation")->isEnabled());
        DRIVE(Press(Button("BtnInputEdit")), bound("1"));
        DRIVE(Press(Button("BtnNormalisation")), Message("Normalisation Successful"));
        DRIVE(Choose(Item("MnuExit")));
        QTRY_VERIFY(!W()->isVisible());
    }

    // Save As onto a file that exists asks first; a no gives the dialog back
    // and leaves the file as it was, a yes replaces it.
    void saveAsOverAFileAsks() {
        Open();
        Load(dataFile_);
        DRIVE(Press(Button("BtnShuffle")), Message("shuffle successful"));
        const QString target = dir_.filePath("keep.trn");
        QVERIFY(QFile::copy(dataFile_, target));
        const QString before = FileText(target);
        const auto cancel = Form([](QWidget* dialog) { qobject_cast<QDialog*>(dialog)->reject(); });
        DRIVE(Choose(Item("MnuSaveAs")), File(target),
              ModalDriver::Answer(ReplaceQuestion(target), QMessageBox::No), cancel);
        QCOMPARE(FileText(target), before);
        QCOMPARE(W()->windowTitle(), "Data Analysis Tools " + dataFile_);

        DRIVE(Choose(Item("MnuSaveAs")), File(target), ModalDriver::Answer(ReplaceQuestion(target), QMessageBox::Yes));
        QCOMPARE(W()->windowTitle(), "DATA " + target);
        QCOMPARE(Rows(FileText(target)).size(), size_t(6));
        DRIVE(Choose(Item("MnuExit")));
        QTRY_VERIFY(!W()->isVisible());
    }
};

QUILLON_DISPLAY_MAIN(DataDisplayTest)
#include "DataDisplayTest.moc"
