// The data-analysis window and its min/max editors driving the real engine.
#include <QAction>
#include <QCheckBox>
#include <QFile>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTextStream>
#include <QtTest>
#include <algorithm>
#include <memory>

#include "quillon/adapters/Guard.h"
#include "quillon/data/DataWindow.h"
#include "quillon/data/MinMaxEditors.h"
#include "support/FakeUi.h"
#include "support/RealEngine.h"
#include "windows/WindowTestKit.h"

using namespace quillon;
using quillon::test::FakeUi;
using quillon::test::RealEngine;

namespace {

// Three rows of two inputs and one output.
const char* const kDataFile =
    "[FormatVersion = 1.0]\n\n[DataSet]\n[Rows = 3]\n[Inputs = 2]\n[ExpectedOutputs = 1]\n[GeneratedOutputs = 0]\n"
    "[Error = 0]\n\n[Data]\n1 2   3\n4 8   6\n7 5   9\n[~Data]\n\n[~DataSet]\n";

// Passing 0 to rfind lets it match at the start of the string and nowhere else, so this is a
// "starts with" test. With the prefix "save", a command that merely has the word inside a file
// name is not counted.
int Count(const std::vector<std::string>& commands, const std::string& prefix) {
    return static_cast<int>(std::count_if(commands.begin(), commands.end(),
                                          [&](const std::string& c) { return c.rfind(prefix, 0) == 0; }));
}

} // namespace

// Qt Test runs the private slots as test functions, with init before and cleanup after each of
// them and again for each data row. A slot ending in _data supplies the rows of the slot it is
// named after. The engine behind RealEngine::Instance() outlives a single test, so what one test
// leaves in it would reach the next.
class DataWindowTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void loadShowsStructure();
    void cancelledOpenSendsNothing();
    void loadRefusesOtherFiles();
    void shuffleKeepsOnlyTheWindowsAliases();
    void normaliseInputsWithDefaults();
    void minimumAboveMaximum();
    void boundsJudgedWhenLeftWithinTheWindow_data();
    void boundsJudgedWhenLeftWithinTheWindow();
    void editedBoundIsUsedUntilCloseAll();
    void normaliseBothAndFailure();
    void denormaliseBoth();
    void editorNeedsIntegerDefaults();
    void editorLayout();
    void deNormEditorKeepsItsEdits();
    void editorWithoutColumns();
    void saveAsAndSave();
    void closeAllAndExit();
    void checkBoxRules();
    void refusedFileOffersNoBounds();
    void editorKeepsEntriesAfterAConversionError();
    void unreadableBoundIsToldOnce();
    void closedWindowOffersNothingOfItsSet();
    void saveWritesOnlyTheFileHeld_data();
    void saveWritesOnlyTheFileHeld();
    void unusableFileNamesAreRefused_data();
    void unusableFileNamesAreRefused();

private:
    // Feeds a file to the window the way a user does, through the Open item, so the whole handler
    // runs, refusals included. It checks nothing itself: a test must look at the messages or the
    // aliases to know whether the file was taken.
    void Load(const QString& file);
    std::vector<std::vector<double>> Rows(const char* alias);
    bool Exists(const char* alias) { return Engine().AliasExists(alias); }
    NB3Lib& Engine() { return RealEngine::Instance().Client(); }
    QString WriteFile(const QString& name, const char* text);

    // One directory serves the whole test object, not one per test, so files written by earlier
    // tests are still there. That is why the tests give their files different names. The directory
    // goes when the object is destroyed.
    QTemporaryDir dir_;
    // The order of these four matters. The window is built from the context, and the context from
    // the first two. Members are destroyed in reverse order, so the window goes first and does not
    // outlive what it was built on.
    std::unique_ptr<FakeUi> ui_;
    std::unique_ptr<SharedForms> shared_;
    std::unique_ptr<Context> context_;
    std::unique_ptr<TFrmData> window_;
};

// Replaces the objects from the bottom up: ui_ and shared_ must exist before the context is made
// from them. Replacing ui_ while a window of the previous test still lived would pull it from
// under that window, which is why cleanup resets window_.
void DataWindowTest::init() {
    ui_ = std::make_unique<FakeUi>();
    shared_ = std::make_unique<SharedForms>();
    context_ = std::make_unique<Context>(Context{Engine(), *ui_, shared_.get()});
    window_ = std::make_unique<TFrmData>(*context_);
    // Cleared after the window is built, so that commands sent during its construction do not
    // count in a test's log.
    RealEngine::Instance().Clear();
}

// Runs after a failed test as well. It closes the set through the window before destroying it,
// then asks the engine itself whether both aliases are gone. An alias left behind fails here, in
// the test that caused it, rather than confusing the next one.
void DataWindowTest::cleanup() {
    window_->MnuCloseClick();
    window_.reset();
    QVERIFY(!Exists(TFrmData::kSourceData));
    QVERIFY(!Exists(TFrmData::kStatsAlias));
}

// Overwrites a file of the same name and returns its full path. The QFile closes when it goes out
// of scope at the return, so the text is on disk before the engine reads it.
QString DataWindowTest::WriteFile(const QString& name, const char* text) {
    const QString path = dir_.filePath(name);
    QFile file(path);
    // QVERIFY returns without a value and so cannot be used in a function that returns a string;
    // qFatal ends the run instead.
    if (!file.open(QIODevice::WriteOnly)) qFatal("cannot write %s", qPrintable(path));
    file.write(text);
    return path;
}

void DataWindowTest::Load(const QString& file) {
    // The answer is queued before the trigger because the handler asks for the file name while
    // trigger() is still running. Queued afterwards, it would be left over for the next dialog.
    ui_->openAnswers.push_back(file);
    // Enabled by hand so that the trigger is not lost, whatever state the window has left the item
    // in.
    window_->MnuOpen()->setEnabled(true);
    window_->MnuOpen()->trigger();
}

// Reads the set back from the engine, not from the window. Each row is the inputs followed by the
// outputs, so the first row of the data file reads {1, 2, 3}. An alias whose structure cannot be
// queried gives no rows at all.
std::vector<std::vector<double>> DataWindowTest::Rows(const char* alias) {
    NB3Lib& engine = Engine();
    DataStructure shape;
    if (engine.QueryDataStructure(alias, shape) != SUCCESS) return {};
    // The rows are fetched one after another from a position the engine keeps, so reading must go
    // back to the start first. Without it a second call on the same alias could carry on where the
    // last one stopped.
    engine.ResetDataSet(alias);
    std::vector<std::vector<double>> rows;
    for (int r = 0; r < shape.datarows; ++r) {
        DataRow row;
        engine.QueryNextRow(alias, row);
        std::vector<double> values = row.inputs;
        values.insert(values.end(), row.outputs.begin(), row.outputs.end());
        rows.push_back(values);
    }
    return rows;
}

void DataWindowTest::loadShowsStructure() {
    const QString file = WriteFile("three rows.trn", kDataFile);
    Load(file);
    // A copy, not a reference: the log is cleared and filled again further down, and the checks in
    // between talk to the same engine.
    const std::vector<std::string> sent = RealEngine::Instance().commands;
    QCOMPARE(ui_->messages, QStringList());
    QCOMPARE(ui_->openFilters.last(),
             QStringLiteral("Train File (*.trn)|*.trn|Recall File (*.rcl)|*.rcl|All Files(*.*)|*.*"));
    QCOMPARE(window_->EdtInputs()->text(), QStringLiteral("2"));
    QCOMPARE(window_->EdtOutputs()->text(), QStringLiteral("1"));
    QCOMPARE(window_->EdtDataRows()->text(), QStringLiteral("3"));
    QCOMPARE(window_->windowTitle(), "Data Analysis Tools " + file);
    QVERIFY(Exists(TFrmData::kSourceData));
    QVERIFY(Exists(TFrmData::kStatsAlias));
    // The largest value of each input column: 1, 4, 7 gives 7 and 2, 8, 5 gives 8. The output
    // column is not part of this list.
    QCOMPARE(window_->InputMaximaStats(), (std::vector<double>{7, 8}));
    // Save writes the file opened.
    for (QAction* a : {window_->MnuSave(), window_->MnuSaveAs(), window_->MnuShuffling()}) QVERIFY(a->isEnabled());
    QCOMPARE(window_->SavedFileName(), file);
    // View File has no action.
    QVERIFY(!window_->ViewOutput1()->isEnabled());
    // After a load, shuffling and the check boxes are offered at once. Normalising, de-normalising
    // and the bound editors wait, since no default bounds have been typed yet.
    QVERIFY(window_->BtnShuffle()->isEnabled());
    QVERIFY(window_->ChkInputsNorm()->isEnabled());
    QVERIFY(!window_->BtnNormalisation()->isEnabled());
    QVERIFY(!window_->BtnInputEdit()->isEnabled());
    QVERIFY(!window_->BtnDeNormalisation()->isEnabled());
    QVERIFY(!window_->EdtDefaultInputMins()->isReadOnly());
    QVERIFY(window_->EdtInputs()->isReadOnly());

    // The file name travels between parentheses, which keeps the space in "three rows.trn" inside
    // the name.
    const std::string load = "load Data alias SourceData filename (" + file.toStdString() + ")";
    // The order is part of what is checked. Both aliases are looked for before anything is
    // created, the load comes before the statistics made from it, and the maxima, minima and
    // averages are asked for after that, inputs before outputs each time.
    const std::vector<std::string> expected = {
        "query aliasexists SourceData",
        "query aliasexists StatsAlias",
        load,
        "create DataStats alias StatsAlias source SourceData",
        "query structureof SourceData",
        "query getstats max alias StatsAlias inputs true outputs false",
        "query getstats max alias StatsAlias inputs false outputs true",
        "query getstats min alias StatsAlias inputs true outputs false",
        "query getstats min alias StatsAlias inputs false outputs true",
        "query getstats average alias StatsAlias inputs true outputs false",
        "query getstats average alias StatsAlias inputs false outputs true",
        "query structureof SourceData",
    };
    // Stops at the shorter of the two lists, so a log that is too short is not read past its end.
    // The first wrong command is then reported by its text, and the length is checked afterwards.
    for (size_t i = 0; i < std::min(sent.size(), expected.size()); ++i)
        QCOMPARE(QString::fromStdString(sent[i]), QString::fromStdString(expected[i]));
    QVERIFY(sent.size() >= expected.size());
    // Then only the questions of what the window may offer.
    for (size_t i = expected.size(); i < sent.size(); ++i) QVERIFY2(sent[i].rfind("query ", 0) == 0, sent[i].c_str());

    // Loading again replaces both aliases.
    RealEngine::Instance().Clear();
    Load(file);
    // The second load finds both aliases present. Each existence query is now followed by a
    // destroy, which puts the destroys at positions 1 and 3, the source before its statistics.
    QCOMPARE(RealEngine::Instance().commands[1], std::string("destroy SourceData"));
    QCOMPARE(RealEngine::Instance().commands[3], std::string("destroy StatsAlias"));
    QCOMPARE(ui_->messages, QStringList());
}

// No answer is queued, so the dialog counts as cancelled. Queries are allowed because they change
// nothing in the engine; a load, create or destroy would fail the test.
void DataWindowTest::cancelledOpenSendsNothing() {
    window_->MnuOpen()->trigger();
    for (const std::string& command : RealEngine::Instance().commands)
        QVERIFY2(command.rfind("query ", 0) == 0, command.c_str());
    QVERIFY(!window_->BtnShuffle()->isEnabled());
}

// A good set is loaded first so that there is something to lose. The file is refused after the old
// set has been given up, so both aliases must be gone. This differs from a file name that cannot
// be used, which is turned down while the old set is still held.
void DataWindowTest::loadRefusesOtherFiles() {
    Load(WriteFile("good.trn", kDataFile));
    const QString bad = WriteFile("notes.txt", "this is not a data set\n");
    Load(bad);
    QCOMPARE(ui_->messages, QStringList{"Data file is not in Nimbrel3 format!!"});
    QVERIFY(!Exists(TFrmData::kSourceData));
    QVERIFY(!Exists(TFrmData::kStatsAlias));
    // The set shown before is gone: nothing of it is shown or offered.
    QCOMPARE(window_->EdtInputs()->text(), QString());
    QCOMPARE(window_->EdtDataRows()->text(), QString());
    QCOMPARE(window_->windowTitle(), QStringLiteral("Data Analysis Tools"));
    QVERIFY(!window_->ChkInputsNorm()->isEnabled());
    QVERIFY(!window_->ChkInputsDeNorm()->isEnabled());
    QVERIFY(!window_->BtnShuffle()->isEnabled());
    QVERIFY(!window_->MnuShuffling()->isEnabled());
    QVERIFY(!window_->MnuSave()->isEnabled());
    QVERIFY(!window_->MnuSaveAs()->isEnabled());
    // A good file after it is taken as the first one was.
    Load(WriteFile("again.trn", kDataFile));
    QCOMPARE(window_->EdtDataRows()->text(), QStringLiteral("3"));
    QVERIFY(window_->BtnShuffle()->isEnabled());
}

// The order after a shuffle is not predictable, so both row lists are sorted before they are
// compared. Since a row holds its inputs and its output together, equal lists also prove that no
// output was moved to another row's inputs. The test does not ask for a changed order, as three
// rows may come back as they were.
void DataWindowTest::shuffleKeepsOnlyTheWindowsAliases() {
    Load(WriteFile("shuffle.trn", kDataFile));
    auto before = Rows(TFrmData::kSourceData);
    window_->BtnShuffle()->click();
    QCOMPARE(ui_->messages, QStringList{"shuffle successful"});
    QVERIFY(Exists(TFrmData::kSourceData));
    QVERIFY(Exists(TFrmData::kStatsAlias));
    // The shuffle goes through this second alias, and a copy left under it would stay in the
    // engine after the window has gone.
    QVERIFY(!Exists("LocalShuffledDataAlias"));
    auto after = Rows(TFrmData::kSourceData);
    std::sort(before.begin(), before.end());
    std::sort(after.begin(), after.end());
    QCOMPARE(after, before);
    // The statistics follow the shuffled set.
    std::vector<double> maxima;
    QCOMPARE(Engine().GetInputMaxima(TFrmData::kStatsAlias, maxima), SUCCESS);
    QCOMPARE(maxima, (std::vector<double>{7, 8}));
    // The menu item does the same.
    window_->MnuShuffling()->trigger();
    // One message from the button and one from the menu item.
    QCOMPARE(ui_->messages.size(), 2);
}

// Follows the inputs alone through a normalisation. The defaults 0 and 10 are a single pair for
// the whole side, and the command repeats them per column: two inputs give {10, 10} and {0, 0}.
void DataWindowTest::normaliseInputsWithDefaults() {
    Load(WriteFile("norm.trn", kDataFile));
    window_->EdtDefaultInputMins()->setText("0");
    window_->EdtDefaultInputMax()->setText("10");
    QVERIFY(window_->BtnInputEdit()->isEnabled());
    // The outputs are still wanted but have no bounds: not yet.
    QVERIFY(!window_->BtnNormalisation()->isEnabled());
    // Both boxes are checked after a load, so this click takes the outputs out. The inputs' bounds
    // are then all that is needed and the button comes on.
    window_->ChkOutputsNorm()->click();
    QVERIFY(window_->BtnNormalisation()->isEnabled());
    RealEngine::Instance().Clear();
    window_->BtnNormalisation()->click();
    QCOMPARE(ui_->messages, QStringList{"Normalisation Inputs Successful"});
    // A reference to the live log, so the checks on it come before Exists and Rows talk to the
    // engine again.
    const auto& sent = RealEngine::Instance().commands;
    QCOMPARE(std::count_if(sent.begin(), sent.end(), [](const std::string& c) { return c.rfind("normalise", 0) == 0; }),
             1);
    QCOMPARE(sent[0], std::string("normalise method linear source SourceData destination LocalNormaliseInputsAlias "
                                  "inputcmaxs {10, 10} inputcmins {0, 0}"));
    QVERIFY(ui_->shownModal.isEmpty()); // the editor was built, not shown
    QVERIFY(!Exists("LocalNormaliseInputsAlias"));
    const auto rows = Rows(TFrmData::kSourceData);
    QCOMPARE(rows.size(), size_t(3));
    // Row 1 2 3 with bounds 0 and 10: (1 - 0) / 10 = 0.1 and (2 - 0) / 10 = 0.2. The output stays
    // 3 because it was not chosen. The result stands under SourceData again, the alias the window
    // works with.
    QCOMPARE(rows[0], (std::vector<double>{0.1, 0.2, 3}));
}

// Separates two moments: while a bound is being typed, the buttons follow its value silently; when
// the edit is left or the operation is started, a wrong pair is told in a box.
void DataWindowTest::minimumAboveMaximum() {
    Load(WriteFile("minmax.trn", kDataFile));
    // Typing "20" with a minimum of 5: no message at the first digit.
    window_->EdtDefaultInputMins()->setText("5");
    // After the first key the maximum reads 2, below the minimum of 5. A check with a message on
    // each change would interrupt the user there, before the 0 is typed.
    QTest::keyClicks(window_->EdtDefaultInputMax(), "20");
    QCOMPARE(ui_->messages, QStringList());
    QTest::keyClick(window_->EdtDefaultInputMax(), Qt::Key_Return);
    QCOMPARE(ui_->messages, QStringList());
    QVERIFY(window_->BtnInputEdit()->isEnabled());

    // A maximum below the minimum is refused when the edit is left.
    window_->EdtDefaultInputMax()->clear();
    QTest::keyClicks(window_->EdtDefaultInputMax(), "3");
    QVERIFY(!window_->BtnInputEdit()->isEnabled());
    QCOMPARE(ui_->messages, QStringList());
    QTest::keyClick(window_->EdtDefaultInputMax(), Qt::Key_Return);
    QCOMPARE(ui_->messages, QStringList{"Mins > Max"});
    // Leaving it again with the same bounds says it once only.
    QFocusEvent tabbedAway(QEvent::FocusOut, Qt::TabFocusReason);
    QCoreApplication::sendEvent(window_->EdtDefaultInputMax(), &tabbedAway);
    QCOMPARE(ui_->messages.size(), 1);
    // The fault is put on the maximum, not on the minimum, even though the pair is what does not
    // fit.
    QVERIFY(!window_->DefaultValid(TFrmData::kNormInMax));
    QVERIFY(window_->DefaultValid(TFrmData::kNormInMin));
    QVERIFY(!window_->BtnInputEdit()->isEnabled());
    // Half-typed texts are no error and no message.
    window_->EdtDefaultOutputMins()->setText("-");
    window_->EdtDefaultOutputMax()->setText("0.");
    window_->EdtDefaultOutputMins()->setText("-1");
    QCOMPARE(ui_->messages.size(), 1);
    // Applied without leaving the edit, the bounds are judged all the same.
    window_->EdtDefaultOutputMax()->setText("-5");
    window_->ChkOutputsNorm()->setChecked(false);
    window_->EdtDefaultInputMax()->setText("9");
    window_->EdtDefaultInputMins()->setText("10");
    ui_->messages.clear();
    RealEngine::Instance().Clear();
    // A disabled button ignores click(), so it is forced on to reach the check made when the
    // operation starts. That check has to hold by itself, without relying on the button's state.
    window_->BtnNormalisation()->setEnabled(true);
    window_->BtnNormalisation()->click();
    QCOMPARE(ui_->messages, QStringList{"Mins > Max"});
    const auto& sent = RealEngine::Instance().commands;
    QVERIFY(std::none_of(sent.begin(), sent.end(), [](const std::string& c) { return c.rfind("normalise", 0) == 0; }));

    // A new load keeps the bound edits, and their buttons follow their values.
    window_->EdtDefaultInputMins()->setText("0");
    Load(WriteFile("minmax2.trn", kDataFile));
    QVERIFY(window_->DefaultValid(TFrmData::kNormInMax));
    QVERIFY(window_->BtnInputEdit()->isEnabled());
    QVERIFY(window_->BtnNormalisation()->isEnabled());
}

// A maximum below its minimum is told when its edit is left for another
// control of the window, not when the window itself gives up the focus to
// another window, a dialog or a popup (the box would come over those).
void DataWindowTest::boundsJudgedWhenLeftWithinTheWindow_data() {
    QTest::addColumn<Qt::FocusReason>("reason");
    QTest::addColumn<QStringList>("messages");
    const QStringList told{"Mins > Max"};
    QTest::newRow("Tab") << Qt::TabFocusReason << told;
    QTest::newRow("Shift+Tab") << Qt::BacktabFocusReason << told;
    QTest::newRow("a click") << Qt::MouseFocusReason << told;
    QTest::newRow("an access key") << Qt::ShortcutFocusReason << told;
    QTest::newRow("the menu bar") << Qt::MenuBarFocusReason << told;
    QTest::newRow("another window") << Qt::ActiveWindowFocusReason << QStringList();
    QTest::newRow("a popup") << Qt::PopupFocusReason << QStringList();
}

void DataWindowTest::boundsJudgedWhenLeftWithinTheWindow() {
    QFETCH(Qt::FocusReason, reason);
    QFETCH(QStringList, messages);
    Load(WriteFile("left.trn", kDataFile));
    // Leaving either edit of the pair judges the pair, so both are tried. Whichever was left, the
    // maximum is the one marked as wrong.
    for (QLineEdit* edit : {window_->EdtDefaultOutputMins(), window_->EdtDefaultOutputMax()}) {
        window_->EdtDefaultOutputMins()->setText("5");
        window_->EdtDefaultOutputMax()->setText("3");
        ui_->messages.clear();
        QFocusEvent left(QEvent::FocusOut, reason);
        QCoreApplication::sendEvent(edit, &left);
        QCOMPARE(ui_->messages, messages);
        // When nothing is told, the maximum still counts as valid although 3 is below 5: the mark
        // is set by the judging, not by the typing.
        QCOMPARE(window_->DefaultValid(TFrmData::kNormOutMax), messages.isEmpty());
        // Emptied so that the second pass starts with a fresh pair. The same bounds left twice are
        // told once, which could silence the other edit's turn.
        window_->EdtDefaultOutputMins()->clear();
        window_->EdtDefaultOutputMax()->clear();
    }
}

// Follows one edited bound through the editor, the window and the engine. Once the editor has been
// closed its columns replace the defaults in the command, and they stay in force until Close All.
void DataWindowTest::editedBoundIsUsedUntilCloseAll() {
    const QString file = WriteFile("edited.trn", kDataFile);
    Load(file);
    window_->EdtDefaultInputMins()->setText("0");
    window_->EdtDefaultInputMax()->setText("10");
    // The fake UI calls this in place of showing the dialog, so it plays the user while the editor
    // is open. A QVERIFY failing in here leaves the lambda and not the test function, though the
    // test is still marked as failed.
    ui_->onModal = [](QWidget* form) {
        auto* editor = qobject_cast<MinMaxEditor*>(form);
        QVERIFY(editor);
        QCOMPARE(editor->MaxEdits().size(), 2);
        // Changes the second column and leaves the first at its default, so the maxima become {10,
        // 20}. One value per side would not be enough to show this.
        editor->MaxEdits()[1]->setText("20");
        editor->CloseButton()->click();
    };
    window_->BtnInputEdit()->click();
    QCOMPARE(ui_->shownModal.size(), 1);
    QVERIFY(window_->InputLimitsEdited());
    QCOMPARE(window_->InputMaxima(), (std::vector<double>{10, 20}));
    window_->ChkOutputsNorm()->click();
    RealEngine::Instance().Clear();
    window_->BtnNormalisation()->click();
    QCOMPARE(RealEngine::Instance().commands[0],
             std::string("normalise method linear source SourceData destination LocalNormaliseInputsAlias "
                         "inputcmaxs {10, 20} inputcmins {0, 0}"));

    // Shown again, the editor keeps what the user left in it.
    ui_->onModal = [](QWidget* form) {
        auto* editor = qobject_cast<MinMaxEditor*>(form);
        QCOMPARE(editor->MaxEdits()[1]->text(), QStringLiteral("20"));
    };
    window_->BtnInputEdit()->click();

    // After Close All and a new load the editor starts from the defaults again.
    window_->MnuCloseClick();
    window_->MnuClose()->trigger();
    Load(file);
    window_->EdtDefaultInputMins()->setText("0");
    window_->EdtDefaultInputMax()->setText("10");
    // The box was left unchecked before the close, and this click must uncheck it again for the
    // command below to name the inputs alone. So closing and loading have to bring the box back to
    // checked.
    window_->ChkOutputsNorm()->click();
    RealEngine::Instance().Clear();
    window_->BtnNormalisation()->click();
    QCOMPARE(RealEngine::Instance().commands[0],
             std::string("normalise method linear source SourceData destination LocalNormaliseInputsAlias "
                         "inputcmaxs {10, 10} inputcmins {0, 0}"));
}

void DataWindowTest::normaliseBothAndFailure() {
    Load(WriteFile("both.trn", kDataFile));
    window_->EdtDefaultInputMins()->setText("0");
    window_->EdtDefaultInputMax()->setText("10");
    window_->EdtDefaultOutputMins()->setText("0");
    window_->EdtDefaultOutputMax()->setText("100");
    QVERIFY(window_->BtnNormalisation()->isEnabled());
    RealEngine::Instance().Clear();
    window_->MnuNormalisation()->setEnabled(true);
    window_->BtnNormalisation()->click();
    QCOMPARE(ui_->messages, QStringList{"Normalisation Successful"});
    // With both boxes checked, one command carries all four lists and uses an alias of its own,
    // rather than one command for the inputs and another for the outputs.
    QCOMPARE(RealEngine::Instance().commands[0],
             std::string("normalise method linear source SourceData destination LocalNormaliseAlias inputcmaxs {10, "
                         "10} inputcmins {0, 0} outputcmaxs {100} outputcmins {0}"));
    // The third row 7 5 9 with inputs 0 to 10 and the output 0 to 100 becomes 0.7, 0.5 and 9 / 100
    // = 0.09.
    QCOMPARE(Rows(TFrmData::kSourceData)[2], (std::vector<double>{0.7, 0.5, 0.09}));
    QVERIFY(!Exists("LocalNormaliseAlias"));

    // With its data set gone the command fails and says so; then nothing that
    // acts on the set is offered.
    RealEngine::Instance().Send("destroy SourceData");
    window_->BtnNormalisation()->click();
    QCOMPARE(ui_->messages.last(), QStringLiteral("Normalisation Not Successful"));
    for (QWidget* control : std::initializer_list<QWidget*>{window_->BtnNormalisation(), window_->ChkInputsNorm(),
                                                            window_->BtnShuffle(), window_->BtnDeNormalisation()})
        QVERIFY2(!control->isEnabled(), qPrintable(control->objectName()));
    QVERIFY(!window_->MnuSaveAs()->isEnabled());
    window_->ChkInputsNorm()->setChecked(false);
    // The handler is called directly because the button is off by now and would swallow a click.
    // With the inputs unchecked the message names the outputs, so the wording follows the boxes on
    // failure too.
    window_->BtnNormalisationClick();
    QCOMPARE(ui_->messages.last(), QStringLiteral("Normalisation Outputs Not Successful"));
    // Neither box: nothing is sent.
    window_->ChkOutputsNorm()->setChecked(false);
    RealEngine::Instance().Clear();
    window_->BtnNormalisationClick();
    QVERIFY(RealEngine::Instance().commands.empty());
}

// The same rules as for normalising, on a separate set of edits, boxes and buttons: one finished
// side enables its own edit button, and the operation waits for both sides while both are checked.
void DataWindowTest::denormaliseBoth() {
    Load(WriteFile("denorm.trn", kDataFile));
    window_->EdtDefaultDenormInputMins()->setText("0");
    window_->EdtDefaultDenormInputMax()->setText("10");
    QVERIFY(window_->BtnDeNormInputEdit()->isEnabled());
    QVERIFY(!window_->BtnDeNormalisation()->isEnabled());
    window_->EdtDefaultDenormOutputMins()->setText("0");
    window_->EdtDefaultDenormOutputMax()->setText("10");
    QVERIFY(window_->BtnDeNormalisation()->isEnabled());
    RealEngine::Instance().Clear();
    window_->BtnDeNormalisation()->click();
    QCOMPARE(ui_->messages, QStringList{"DeNormalisation Successful"});
    QCOMPARE(RealEngine::Instance().commands[0],
             std::string("denormalise method linear source SourceData destination LocalDeNormaliseAlias inputcmaxs "
                         "{10, 10} inputcmins {0, 0} outputcmaxs {10} outputcmins {0}"));
    QVERIFY(!Exists("LocalDeNormaliseAlias"));
    QVERIFY(Exists(TFrmData::kSourceData));

    // The de-normalisation edit buttons mark their side and enable the operation when both are done.
    window_->ChkInputsDeNorm()->setChecked(false);
    RealEngine::Instance().Clear();
    window_->BtnDeNormalisation()->click();
    QCOMPARE(ui_->messages.last(), QStringLiteral("DeNormalisation Outputs Successful"));
    QCOMPARE(RealEngine::Instance().commands[0],
             std::string("denormalise method linear source SourceData destination LocalDeNormaliseOutputsAlias "
                         "outputcmaxs {10} outputcmins {0}"));
}

// Two readings of the same text are told apart. As a default bound 0.5 is a proper number under 1,
// so the edit button stays on; building the editor's columns asks for an integer, so the click
// ends in a message and no editor is shown.
void DataWindowTest::editorNeedsIntegerDefaults() {
    Load(WriteFile("real.trn", kDataFile));
    window_->EdtDefaultInputMins()->setText("0");
    window_->EdtDefaultInputMax()->setText("1");
    window_->EdtDefaultInputMins()->setText("0.5"); // not an integer: kept as typed, no message
    QCOMPARE(ui_->messages, QStringList());
    QVERIFY(window_->BtnInputEdit()->isEnabled());
    window_->BtnInputEdit()->click();
    QCOMPARE(ui_->messages, QStringList{"'0.5' is not a valid integer value"});
    QVERIFY(ui_->shownModal.isEmpty());

    // A letter typed into the editor fails the normalisation's reading of it.
    window_->EdtDefaultInputMins()->setText("0");
    ui_->onModal = [](QWidget* form) { qobject_cast<MinMaxEditor*>(form)->MinEdits()[1]->setText("x"); };
    window_->BtnInputEdit()->click();
    QCOMPARE(ui_->messages.last(), QStringLiteral("'x' is not a valid floating point value"));
    // The text that could not be read stays in the editor, so the user finds it there to correct.
    QCOMPARE(window_->InputEditor()->MinEdits()[1]->text(), QStringLiteral("x"));
}

// Builds editors directly from a window without data, since the layout depends on the column count
// passed to CreateEdits and on the default bounds. The exact positions and object names are fixed
// here, so a change in the layout must be made here as well.
void DataWindowTest::editorLayout() {
    window_->EdtDefaultInputMins()->setText("0");
    window_->EdtDefaultInputMax()->setText("1");
    TInputMinMax editor(*window_);
    QCOMPARE(editor.windowTitle(), QStringLiteral("Normalisation Inputs"));
    QCOMPARE(editor.CloseButton()->text(), QStringLiteral("Close"));
    QCOMPARE(editor.CloseButton()->objectName(), QStringLiteral("BtnInputNormClose"));
    editor.CreateEdits(3);
    QCOMPARE(editor.MinEdits().size(), 3);
    QCOMPARE(editor.MaxEdits().size(), 3);
    for (int i = 0; i < 3; ++i) {
        // Columns start at 45, 90 and 135. With edits 40 wide that leaves a gap of 5 between
        // neighbours.
        const int left = 45 * (i + 1);
        QLineEdit* min = editor.MinEdits()[i];
        QLineEdit* max = editor.MaxEdits()[i];
        QCOMPARE(min->objectName(), QStringLiteral("InputMin%1").arg(i + 1));
        QCOMPARE(max->objectName(), QStringLiteral("InputMax%1").arg(i + 1));
        QCOMPARE(min->text(), QStringLiteral("0"));
        QCOMPARE(max->text(), QStringLiteral("1"));
        QCOMPARE(min->geometry().topLeft(), QPoint(left, 90));
        QCOMPARE(max->geometry().topLeft(), QPoint(left, 120));
        QCOMPARE(min->width(), 40);
        // Equal corners alone would not show whether a tall edit in the upper row runs into the
        // lower one, so the edges are compared too.
        QVERIFY(min->geometry().bottom() < max->geometry().top());
        auto* label = editor.Canvas()->findChild<QLabel*>(QStringLiteral("LblInputMinMax%1").arg(i + 1));
        QVERIFY(label);
        QCOMPARE(label->text(), QStringLiteral("Input%1").arg(i + 1));
        QCOMPARE(label->geometry().topLeft(), QPoint(left, 60));
    }
    QCOMPARE(editor.DefaultMin(), 0);
    QCOMPARE(editor.DefaultMax(), 1);
    // Closing marks the input limits as edited in the window.
    QVERIFY(!window_->InputLimitsEdited());
    // Nothing was changed in the editor; closing it is what sets the mark.
    editor.CloseButton()->click();
    QVERIFY(window_->InputLimitsEdited());

    window_->EdtDefaultDenormOutputMins()->setText("-2");
    window_->EdtDefaultDenormOutputMax()->setText("2");
    TDeNormOutputMinMax deNorm(*window_);
    QCOMPARE(deNorm.windowTitle(), QStringLiteral("De-Normalisation Outputs"));
    deNorm.CreateEdits(2);
    QCOMPARE(deNorm.MinEdits()[1]->objectName(), QStringLiteral("OutputMin2"));
    // The second column starts at 45 * 2 = 90. The rows of this editor lie at 100 and 135, unlike
    // the 90 and 120 of the input editor above, so the two layouts cannot share their row
    // positions.
    QCOMPARE(deNorm.MinEdits()[1]->geometry().topLeft(), QPoint(90, 100));
    QCOMPARE(deNorm.MaxEdits()[0]->geometry().topLeft(), QPoint(45, 135));
    QCOMPARE(deNorm.MaxEdits()[0]->text(), QStringLiteral("2"));
    QVERIFY(deNorm.Canvas()->findChild<QLabel*>("LblOutputMinMax2"));
    deNorm.CloseButton()->click();
    // Closing a de-normalisation editor must leave this mark alone, because it speaks for the
    // normalisation's output bounds.
    QVERIFY(!window_->OutputLimitsEdited());

    // A default that is not an integer stops the build at that column.
    window_->EdtDefaultOutputMins()->setText("0.5");
    window_->EdtDefaultOutputMax()->setText("1");
    TOutputMinMax failing(*window_);
    FakeUi ui;
    // CreateEdits is called here without a window handler around it, so the guard turns its error
    // into a message. A separate FakeUi receives it, which keeps it apart from the window's own
    // messages.
    RunGuarded(ui, nullptr, [&] { failing.CreateEdits(2); });
    QCOMPARE(ui.messages, QStringList{"'0.5' is not a valid integer value"});
    // The text fails at the first column already, so no edit is added, not even half a pair.
    QCOMPARE(failing.MinEdits().size(), 0);
}

// The two families of editors treat a second CreateEdits differently. The de-normalisation editor
// keeps the edits it has, their texts and their number, even when asked for 4 columns instead of
// 2; the normalisation editor builds anew.
void DataWindowTest::deNormEditorKeepsItsEdits() {
    window_->EdtDefaultDenormInputMins()->setText("0");
    window_->EdtDefaultDenormInputMax()->setText("5");
    TDeNormInputMinMax editor(*window_);
    editor.CreateEdits(2);
    editor.MinEdits()[0]->setText("3");
    editor.CreateEdits(4);
    QCOMPARE(editor.MinEdits().size(), 2);
    QCOMPARE(editor.MinEdits()[0]->text(), QStringLiteral("3"));
    // A normalisation editor starts new lists.
    window_->EdtDefaultInputMins()->setText("0");
    window_->EdtDefaultInputMax()->setText("5");
    TInputMinMax norm(*window_);
    norm.CreateEdits(2);
    norm.CreateEdits(4);
    QCOMPARE(norm.MinEdits().size(), 4);
    // Four minima and four maxima. If the two pairs of the first call were still on the canvas
    // there would be 12, so they must be removed from it and not just dropped from the lists.
    QCOMPARE(norm.Canvas()->findChildren<QLineEdit*>().size(), 8);
}

void DataWindowTest::editorWithoutColumns() {
    // Editing before any data is not offered; reached all the same, nothing is built.
    window_->UnlockNormControls();
    window_->EdtDefaultInputMins()->setText("0");
    window_->EdtDefaultInputMax()->setText("1");
    QVERIFY(!window_->BtnInputEdit()->isEnabled());
    // The handler is called directly, as the disabled button would ignore a click. It has to find
    // for itself that there are no columns.
    window_->BtnInputEditClick();
    QCOMPARE(ui_->messages, QStringList{"Inputs not defined"});
    window_->EdtDefaultOutputMins()->setText("0");
    window_->EdtDefaultOutputMax()->setText("1");
    window_->BtnOutputEditClick();
    QCOMPARE(ui_->messages.last(), QStringLiteral("Outputs not defined"));
    // No de-normalisation bounds have been typed here, yet the message is about the missing
    // columns and not about an empty bound.
    window_->BtnDeNormInputEditClick();
    QCOMPARE(ui_->messages.last(), QStringLiteral("Inputs not defined"));
    window_->BtnDeNormOutputEditClick();
    QCOMPARE(ui_->messages.last(), QStringLiteral("Outputs not defined"));
    QVERIFY(ui_->shownModal.isEmpty());
}

void DataWindowTest::saveAsAndSave() {
    // Before any Save As, Save writes the set back to the file it was opened as.
    const QString opened = WriteFile("save.trn", kDataFile);
    Load(opened);
    // With the file deleted, finding it again after Save proves that it was written and is not
    // simply the old one.
    QFile::remove(opened);
    RealEngine::Instance().Clear();
    window_->MnuSave()->trigger();
    QCOMPARE(Count(RealEngine::Instance().commands, "save"), 1);
    QVERIFY(QFile::exists(opened));
    QCOMPARE(ui_->messages, QStringList());
    QVERIFY(ui_->saveFilters.isEmpty());
    // Reached without a file held, Save asks for a name rather than send an empty one.
    window_->MnuCloseClick();
    RealEngine::Instance().Clear();
    // A save dialog must appear, and with no answer queued it counts as cancelled. So one dialog
    // and no save command is the expected outcome.
    window_->LocalSaveDATA();
    QCOMPARE(ui_->saveFilters.size(), 1);
    QCOMPARE(Count(RealEngine::Instance().commands, "save"), 0);
    // This reads what Save wrote, not the original text, so it also shows that a saved set can be
    // opened again.
    Load(opened);

    const QString target = dir_.filePath("saved copy.trn");
    ui_->saveAnswers.push_back(target);
    window_->MnuSaveAs()->trigger();
    QCOMPARE(ui_->saveFilters.last(),
             QStringLiteral("Train File(*.trn)|*.trn|Recall File(*.rcl)|*.rcl|All Files(*.*)|*.*"));
    QCOMPARE(ui_->messages, QStringList());
    QCOMPARE(window_->windowTitle(), "DATA " + target);
    QVERIFY(QFile::exists(target));
    QCOMPARE(window_->SavedFileName(), target);
    // Removed for the same reason as the opened file: Save must now bring back the new name.
    QFile::remove(target);
    QVERIFY(window_->MnuSave()->isEnabled());
    window_->MnuSave()->trigger();
    QVERIFY(QFile::exists(target));

    // The folder does not exist, so the engine's save fails after the name has been chosen. The
    // window may take over a new name and title after a successful save, not before.
    ui_->saveAnswers.push_back(QStringLiteral("/nonexistent dir/x.trn"));
    window_->MnuSaveAs()->trigger();
    QCOMPARE(ui_->messages.last(), QStringLiteral("cannot save to file /nonexistent dir/x.trn: No such file or directory"));
    // A failed Save As keeps the name that was saved to.
    QCOMPARE(window_->SavedFileName(), target);
    QCOMPARE(window_->windowTitle(), "DATA " + target);
    // A cancelled dialog changes nothing.
    window_->MnuSaveAs()->trigger();
    // Still the one message of the failed save before it.
    QCOMPARE(ui_->messages.size(), 1);
    QCOMPARE(window_->SavedFileName(), target);
}

// Takes the three ways of letting a set go in turn: Close All, Exit and the window's close box. A
// new file is loaded before each of them, so each has aliases of its own to destroy.
void DataWindowTest::closeAllAndExit() {
    Load(WriteFile("close.trn", kDataFile));
    window_->EdtDefaultInputMins()->setText("0");
    window_->MnuClose()->trigger();
    QVERIFY(!Exists(TFrmData::kSourceData));
    QVERIFY(!Exists(TFrmData::kStatsAlias));
    QVERIFY(window_->EdtInputs()->text().isEmpty());
    QVERIFY(window_->EdtDefaultInputMins()->text().isEmpty());
    QCOMPARE(window_->windowTitle(), QStringLiteral("Data Analysis Tools"));
    QVERIFY(!window_->BtnShuffle()->isEnabled());
    QVERIFY(!window_->ChkInputsNorm()->isEnabled());
    // Nothing is left to save or view, and no file is current.
    for (QAction* item : {window_->MnuSave(), window_->MnuSaveAs(), window_->ViewOutput1()})
        QVERIFY2(!item->isEnabled(), qPrintable(item->objectName()));
    QCOMPARE(window_->SavedFileName(), QString());

    Load(WriteFile("exit.trn", kDataFile));
    // Shown first because a window that was never shown is invisible anyway, and the check after
    // Exit would prove nothing.
    window_->show();
    window_->MnuExit()->trigger();
    QVERIFY(!window_->isVisible());
    QVERIFY(!Exists(TFrmData::kSourceData));
    QVERIFY(!Exists(TFrmData::kStatsAlias));
    QVERIFY(!window_->MnuSave()->isEnabled());
    QVERIFY(!window_->ViewOutput1()->isEnabled());

    // Closing the window with its close box destroys the aliases too.
    Load(WriteFile("closebox.trn", kDataFile));
    window_->show();
    window_->close();
    QVERIFY(!Exists(TFrmData::kSourceData));
}

// Walks the boxes with all four bounds in place, so the bounds cannot be what turns a button off.
// The steps build on one another, and moving one changes what the later ones start from.
void DataWindowTest::checkBoxRules() {
    Load(WriteFile("boxes.trn", kDataFile));
    window_->EdtDefaultInputMins()->setText("0");
    window_->EdtDefaultInputMax()->setText("1");
    window_->EdtDefaultOutputMins()->setText("0");
    window_->EdtDefaultOutputMax()->setText("1");
    QVERIFY(window_->BtnInputEdit()->isEnabled());
    QVERIFY(window_->BtnOutputEdit()->isEnabled());
    QVERIFY(window_->BtnNormalisation()->isEnabled());
    window_->ChkInputsNorm()->click(); // unchecked
    QVERIFY(!window_->BtnInputEdit()->isEnabled());
    // The outputs alone are enough here: their box is checked and their bounds are good.
    QVERIFY(window_->BtnNormalisation()->isEnabled());
    window_->ChkOutputsNorm()->click(); // both unchecked: no edit button is on
    QVERIFY(!window_->BtnOutputEdit()->isEnabled());
    QVERIFY(!window_->BtnNormalisation()->isEnabled());
    window_->ChkInputsNorm()->click(); // checked again, the outputs' edit button still off
    QVERIFY(window_->BtnInputEdit()->isEnabled());
    QVERIFY(!window_->BtnNormalisation()->isEnabled());
    window_->ChkOutputsNorm()->click();
    QVERIFY(window_->BtnOutputEdit()->isEnabled());
    QVERIFY(window_->BtnNormalisation()->isEnabled());
    // Close Normalisation locks the group.
    window_->MnuNormClose()->setEnabled(true);
    // Locking takes away the check boxes as well as the button, so the group cannot be switched on
    // again by clicking a box.
    window_->MnuNormClose()->trigger();
    QVERIFY(!window_->BtnNormalisation()->isEnabled());
    QVERIFY(!window_->ChkInputsNorm()->isEnabled());
    window_->MnuShuffleClose()->trigger();
    QVERIFY(!window_->BtnShuffle()->isEnabled());
}


// A refused file after a good one: the bounds of the set gone can be neither
// typed nor edited, and its editor is not shown again.
void DataWindowTest::refusedFileOffersNoBounds() {
    Load(WriteFile("bounds.trn", kDataFile));
    window_->EdtDefaultInputMins()->setText("0");
    window_->EdtDefaultInputMax()->setText("10");
    window_->BtnInputEdit()->click();
    // The count is taken before the refused file and compared again at the end. It staying at 1
    // shows that the old editor was not brought up a second time.
    QCOMPARE(ui_->shownModal.size(), 1);

    Load(WriteFile("bounds.txt", "not a data set\n"));
    for (QLineEdit* edit : {window_->EdtDefaultInputMins(), window_->EdtDefaultInputMax(),
                            window_->EdtDefaultOutputMins(), window_->EdtDefaultOutputMax(),
                            window_->EdtDefaultDenormInputMins(), window_->EdtDefaultDenormInputMax(),
                            window_->EdtDefaultDenormOutputMins(), window_->EdtDefaultDenormOutputMax()})
        QVERIFY2(edit->isReadOnly(), qPrintable(edit->objectName()));
    for (QPushButton* button : {window_->BtnInputEdit(), window_->BtnOutputEdit(), window_->BtnNormalisation()})
        QVERIFY2(!button->isEnabled(), qPrintable(button->objectName()));
    // Reached all the same, the editing finds no data.
    window_->BtnInputEditClick();
    QCOMPARE(ui_->shownModal.size(), 1);
    QCOMPARE(ui_->messages.last(), QStringLiteral("Inputs not defined"));
}

// An entry that does not convert is reported; the editor opened again shows
// every entry as the user left it, and a normalisation stops at that entry
// instead of sending bounds it never read.
void DataWindowTest::editorKeepsEntriesAfterAConversionError() {
    Load(WriteFile("entries.trn", kDataFile));
    window_->ChkOutputsNorm()->click(); // inputs only
    window_->EdtDefaultInputMins()->setText("0");
    window_->EdtDefaultInputMax()->setText("10");
    ui_->onModal = [](QWidget* form) {
        auto* editor = qobject_cast<MinMaxEditor*>(form);
        // One good entry and one bad one in the same visit. The good one must survive too, so an
        // error in one column may not throw away or reset the others.
        editor->MinEdits()[0]->setText("3");
        editor->MaxEdits()[1]->setText("x");
    };
    window_->BtnInputEdit()->click();
    QCOMPARE(ui_->messages.last(), QStringLiteral("'x' is not a valid floating point value"));

    QStringList seen;
    ui_->onModal = [&seen](QWidget* form) {
        auto* editor = qobject_cast<MinMaxEditor*>(form);
        seen << editor->MinEdits()[0]->text() << editor->MaxEdits()[1]->text();
    };
    window_->BtnInputEdit()->click();
    QCOMPARE(seen, (QStringList{"3", "x"}));

    RealEngine::Instance().Clear();
    // Counted from here because the two visits to the editor have already left messages of their
    // own.
    const int messages = ui_->messages.size();
    // Forced on to reach the reading done by the operation itself; a disabled button would ignore
    // the click and the test would pass without trying it.
    window_->BtnNormalisation()->setEnabled(true);
    window_->BtnNormalisation()->click();
    QCOMPARE(ui_->messages.size(), messages + 1);
    QCOMPARE(ui_->messages.last(), QStringLiteral("'x' is not a valid floating point value"));
    for (const std::string& command : RealEngine::Instance().commands)
        QVERIFY2(command.rfind("normalise", 0) != 0, command.c_str());

    ui_->onModal = [](QWidget* form) { qobject_cast<MinMaxEditor*>(form)->MaxEdits()[1]->setText("7"); };
    window_->BtnInputEdit()->click();
    // The values come from three places: 3 from the first visit, 7 from the last, and 0 and 10
    // from the defaults that were not touched.
    QCOMPARE(window_->InputMinima(), (std::vector<double>{3, 0}));
    QCOMPARE(window_->InputMaxima(), (std::vector<double>{10, 7}));
}

// Both kinds checked and a bound in the input editor that does not read: the
// box comes once, when the editor closes; Normalisation waits until the bound
// is put right instead of telling it again.
void DataWindowTest::unreadableBoundIsToldOnce() {
    Load(WriteFile("once.trn", kDataFile));
    window_->EdtDefaultInputMins()->setText("0");
    window_->EdtDefaultInputMax()->setText("10");
    window_->EdtDefaultOutputMins()->setText("0");
    window_->EdtDefaultOutputMax()->setText("100");
    QVERIFY(window_->ChkInputsNorm()->isChecked() && window_->ChkOutputsNorm()->isChecked());
    ui_->onModal = [](QWidget* form) { qobject_cast<MinMaxEditor*>(form)->MinEdits()[0]->setText("x"); };
    window_->BtnInputEdit()->click();
    // The button and the menu item are both tried, and neither may add a second box to the one
    // from the editor.
    window_->BtnNormalisation()->click();
    window_->MnuNormalisation()->trigger();
    QCOMPARE(ui_->messages, QStringList{"'x' is not a valid floating point value"});

    ui_->onModal = [](QWidget* form) { qobject_cast<MinMaxEditor*>(form)->MinEdits()[0]->setText("1"); };
    window_->BtnInputEdit()->click();
    QVERIFY(window_->BtnNormalisation()->isEnabled());
    QVERIFY(window_->MnuNormalisation()->isEnabled());
    window_->BtnNormalisation()->click();
    QCOMPARE(ui_->messages.last(), QStringLiteral("Normalisation Successful"));
    // The conversion error and the success; nothing was told in between.
    QCOMPARE(ui_->messages.size(), 2);

    // A bad entry of a kind the user then leaves unchanged is not read again:
    // the other kind is normalised, with no second box.
    ui_->messages.clear();
    ui_->onModal = [](QWidget* form) { qobject_cast<MinMaxEditor*>(form)->MinEdits()[0]->setText("x"); };
    window_->BtnOutputEdit()->click();
    // With the outputs out, their unreadable bound no longer matters. The input bounds were put
    // right in the visit before, so the button comes on again.
    window_->ChkOutputsNorm()->setChecked(false);
    QVERIFY(window_->BtnNormalisation()->isEnabled());
    window_->BtnNormalisation()->click();
    QCOMPARE(ui_->messages, (QStringList{"'x' is not a valid floating point value", "Normalisation Inputs Successful"}));
}

// Closed with its close box, the window lets its set go; shown again it
// offers nothing that would act on it, and no item without an action.
void DataWindowTest::closedWindowOffersNothingOfItsSet() {
    Load(WriteFile("closed.trn", kDataFile));
    ui_->saveAnswers.push_back(dir_.filePath("closed copy.trn"));
    window_->MnuSaveAs()->trigger();
    // Checked before closing, so that finding Save disabled afterwards shows a change and not a
    // state it always had.
    QVERIFY(window_->MnuSave()->isEnabled());
    window_->show();
    window_->close();
    QVERIFY(!Exists(TFrmData::kSourceData));
    window_->show();
    for (QAction* item : {window_->MnuSave(), window_->MnuSaveAs(), window_->ViewOutput1(), window_->MnuShuffling(),
                          window_->MnuNormalisation(), window_->MnuDeNormalisation(), window_->MnuDeNormClose()})
        QVERIFY2(!item->isEnabled(), qPrintable(item->objectName()));
    QVERIFY(!window_->BtnShuffle()->isEnabled());
}

// A file saved as kept.trn, then what comes between (between), then
// two-out.trn opened: Save writes two-out.trn, the file held, and never kept.trn.
void DataWindowTest::saveWritesOnlyTheFileHeld_data() {
    QTest::addColumn<QString>("between");
    // Each text is both the name of its row and its value; a plain C string streamed into a row is
    // stored as a QString, which fits the column type.
    for (const char* between : {"Exit", "Close All", "a refused file", "nothing"}) QTest::newRow(between) << between;
}

void DataWindowTest::saveWritesOnlyTheFileHeld() {
    QFETCH(QString, between);
    Load(WriteFile("train.trn", kDataFile));
    const QString kept = dir_.filePath("kept.trn");
    ui_->saveAnswers.push_back(kept);
    window_->MnuSaveAs()->trigger();
    // Removed right after it was saved, so if it exists at the end, the last Save wrote to the
    // wrong name.
    QVERIFY(QFile::remove(kept));
    window_->show();
    if (between == "Exit") {
        window_->MnuExit()->trigger();
        // Nothing held is left, its name included.
        QCOMPARE(window_->SavedFileName(), QString());
        window_->show();
    } else if (between == "Close All") {
        window_->MnuClose()->trigger();
    } else if (between == "a refused file") {
        Load(WriteFile("not data.trn", "not a data set\n"));
        QCOMPARE(window_->SavedFileName(), QString());
    }
    // The row "nothing" matches no branch above and comes straight here, opening the file over a
    // set still held under the kept name.
    const QString other = WriteFile("two-out.trn", kDataFile);
    Load(other);
    QVERIFY(QFile::remove(other));
    QVERIFY(window_->MnuSave()->isEnabled());
    window_->MnuSave()->trigger();
    // The one answer was used up by Save As, so this Save had to find its file name without a
    // dialog.
    QVERIFY(ui_->saveAnswers.empty());
    QVERIFY(QFile::exists(other));
    QVERIFY(!QFile::exists(kept));
    QCOMPARE(window_->SavedFileName(), other);
}

// A name with ")" or a line break, chosen in Open or Save As, is refused before
// any command is sent: the box says why, and the set held, its name and the
// user's file x are as they were.
void DataWindowTest::unusableFileNamesAreRefused_data() {
    QTest::addColumn<bool>("open");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("reason");
    const QString parenthesis = "File names with ')' cannot be used";
    const QString lineBreak = "File names with a line break cannot be used";
    QTest::newRow("Open, )") << true << "x) y.trn" << parenthesis;
    QTest::newRow("Open, line break") << true << "x\ny.trn" << lineBreak;
    QTest::newRow("Save As, )") << false << "x) y.trn" << parenthesis;
    QTest::newRow("Save As, line break") << false << "x\ry.trn" << lineBreak;
}

void DataWindowTest::unusableFileNamesAreRefused() {
    QFETCH(bool, open);
    QFETCH(QString, name);
    QFETCH(QString, reason);
    // Called x because that is what remains of the test names when they are cut at the ")" or at
    // the line break. A command that ended the name there would act on this file, and its text
    // would show it.
    const QString victim = WriteFile("x", "the user's own file\n");
    const QString file = WriteFile("held.trn", kDataFile);
    Load(file);
    const QString title = window_->windowTitle();
    RealEngine::Instance().Clear();
    ui_->messages.clear();
    (open ? ui_->openAnswers : ui_->saveAnswers).push_back(dir_.filePath(name));
    (open ? window_->MnuOpen() : window_->MnuSaveAs())->trigger();
    // An emptied queue proves that the dialog was asked and the name handed over, so the refusal
    // was not just a trigger that did nothing.
    QVERIFY((open ? ui_->openAnswers : ui_->saveAnswers).empty());
    QCOMPARE(ui_->messages, QStringList{reason});
    for (const std::string& command : RealEngine::Instance().commands)
        QVERIFY2(command.rfind("query ", 0) == 0, command.c_str());
    QCOMPARE(quillon::test::FileText(victim), QStringLiteral("the user's own file\n"));
    QCOMPARE(window_->windowTitle(), title);
    QCOMPARE(window_->SavedFileName(), file);
    // The shown row count, like the title and the name, still belongs to held.trn: the refusal
    // comes before the old set is given up.
    QCOMPARE(window_->EdtDataRows()->text(), QStringLiteral("3"));
    QVERIFY(Exists(TFrmData::kSourceData));
}

// Supplies main with the QApplication that widgets need and runs the slots of the class. The class
// is declared in this source file, so its moc output has to be included below.
QTEST_MAIN(DataWindowTest)
#include "DataWindowTest.moc"
