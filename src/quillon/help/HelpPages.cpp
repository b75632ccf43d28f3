/*
 * Builds the help dialogs for the MLP part: five text pages and an index that opens them. Each
 * page class only passes its caption, title and lines to HelpPage, which does all the widget work.
 * The index keeps five page pointers in numbered slots, and each of its buttons carries the number
 * of its slot. A click looks the slot up and hands the page to Ui to show, so buttons do nothing
 * until SetPages has filled the slots.
 */
#include "quillon/help/HelpPages.h"

#include <QGridLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "quillon/adapters/Ui.h"

namespace quillon {

namespace {

// Changes a copy of the label's font, which takes effect only through setFont. The size is
// relative, so titles follow the application font.
QLabel* Title(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    QFont font = label->font();
    font.setBold(true);
    font.setPointSize(font.pointSize() + 2);
    label->setFont(font);
    return label;
}

// One list row per string; the leading blanks indent the tags inside their block. The sample
// agrees with itself: Rows = 10 matches the ten data lines, and Inputs = 2 with ExpectedOutputs =
// 1 gives three numbers on each. Change the counts and the data lines together.
const QStringList kTrainFileLines = {
    QStringLiteral("A training file may begin with the tag [FormatVersion = 1.0]."),
    QStringLiteral("Tag names and words such as Labels may be written in any case."),
    QStringLiteral("Blanks, newlines, tabs and commas all separate values."),
    QStringLiteral("Comments are written between /* and */ and may be nested."),
    QStringLiteral("The file holds one DataSet block:"),
    QStringLiteral("[DataSet]"),
    QStringLiteral("  [Rows = 10]             number of rows (required)"),
    QStringLiteral("  [Inputs = 2]            input columns (default 0)"),
    QStringLiteral("  [ExpectedOutputs = 1]   output columns, or Labels (default 0)"),
    QStringLiteral("  [GeneratedOutputs = 0]  recall output columns (default 0)"),
    QStringLiteral("  [Error = 0]             error columns (default 0)"),
    QStringLiteral("Inputs, ExpectedOutputs, GeneratedOutputs and Error come in this"),
    QStringLiteral("order, each at most once; Rows may stand anywhere among them."),
    QStringLiteral("Then the Data block holds one row per line: the inputs,"),
    QStringLiteral("then the expected outputs."),
    QStringLiteral("[Data]"),
    QStringLiteral("0 0   0"),
    QStringLiteral("0 1   1"),
    QStringLiteral("1 0   1"),
    QStringLiteral("1 1   0"),
    QStringLiteral("0.5 0.5   0.5"),
    QStringLiteral("0.25 0.75   0.75"),
    QStringLiteral("0.75 0.25   0.75"),
    QStringLiteral("0.1 0.9   0.9"),
    QStringLiteral("0.9 0.1   0.9"),
    QStringLiteral("0.2 0.2   0.1"),
    QStringLiteral("[~Data]"),
    QStringLiteral("[~DataSet]"),
    QStringLiteral("A labelled set writes ExpectedOutputs = Labels and ends each row"),
    QStringLiteral("with its labels in brackets, for example [ red green=0.5 ]."),
    QStringLiteral("Numbers use a point as the decimal separator."),
    QStringLiteral("Rows that the file does not fill are read as zeros."),
};

// Layers = 3 goes with the three numbers in Sizes. The 2 inputs and 1 output also match the sample
// in kTrainFileLines.
const QStringList kCreatingLines = {
    QStringLiteral("An MLP can be created from a parameter file:"),
    QStringLiteral(""),
    QStringLiteral("Layers = 3"),
    QStringLiteral("Sizes = 2 5 1"),
    QStringLiteral("Bias = true"),
    QStringLiteral("MinWeight = -0.5"),
    QStringLiteral("MaxWeight = 0.5"),
    QStringLiteral("FileName = xor.wgt"),
    QStringLiteral(""),
    QStringLiteral("Layers: the number of layers, input and output layers included."),
    QStringLiteral("Sizes: the number of neurons of each layer, input layer first."),
    QStringLiteral("Bias: true to give the network a bias neuron."),
    QStringLiteral("MinWeight, MaxWeight: the range of the random starting weights."),
    QStringLiteral("FileName: the network file to write."),
};

// The samples form a chain: xor.wgt is the file the creating sample writes, and xortrained.wgt is
// the one the recalling sample reads. Renaming a file in one page means renaming it in the others.
const QStringList kTrainingLines = {
    QStringLiteral("An MLP can be trained from a parameter file by back-propagation,"),
    QStringLiteral("optionally with learning with forgetting (LWF):"),
    QStringLiteral(""),
    QStringLiteral("WeightFile = xor.wgt"),
    QStringLiteral("DestinationFile = xortrained.wgt"),
    QStringLiteral("TrainingFile = xor.trn"),
    QStringLiteral("Epochs = 1000"),
    QStringLiteral("LearningRate = 0.3"),
    QStringLiteral("Momentum = 0.8"),
    QStringLiteral("Batch = false"),
    QStringLiteral("LWF = false"),
    QStringLiteral("ForgettingRate = 0.0001"),
    QStringLiteral(""),
    QStringLiteral("WeightFile: the network to train."),
    QStringLiteral("DestinationFile: where the trained network is written."),
    QStringLiteral("TrainingFile: the training data."),
    QStringLiteral("Epochs: how many passes through the training data."),
    QStringLiteral("LearningRate, Momentum: the step size and the share of the last step kept."),
    QStringLiteral("Batch: true to update the weights once per epoch, false once per row."),
    QStringLiteral("LWF: true to train with forgetting; ForgettingRate: how fast weights decay."),
};

// Recalling needs the trained network, hence DestinationFile of the training sample appears here
// as WeightFile.
const QStringList kRecallingLines = {
    QStringLiteral("An MLP can be recalled from a parameter file:"),
    QStringLiteral(""),
    QStringLiteral("WeightFile = xortrained.wgt"),
    QStringLiteral("RecallFile = xor.rcl"),
    QStringLiteral("OutputFile = xor.out"),
    QStringLiteral(""),
    QStringLiteral("The network of WeightFile is run on every row of RecallFile"),
    QStringLiteral("and its outputs are written to OutputFile."),
};

} // namespace

// The dialog is the parent of its label, list and button, so they are deleted with it. The strings
// are copied into list items, which is why a caller may pass a temporary list.
HelpPage::HelpPage(const QString& caption, const QString& title, const QStringList& lines, QWidget* parent)
    : QDialog(parent) {
    setWindowTitle(caption);
    setModal(false);
    title_ = Title(title, this);
    lines_ = new QListWidget(this);
    lines_->addItems(lines);
    ok_ = new QPushButton(QStringLiteral("OK"), this);
    // Closing only hides the page, since delete-on-close is not set here; the index can show the
    // same object again.
    connect(ok_, &QPushButton::clicked, this, &QDialog::close);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(title_);
    layout->addWidget(lines_);
    layout->addWidget(ok_, 0, Qt::AlignHCenter);
    resize(520, 420);
}

// The line lists are namespace-scope objects filled during static initialisation. Pages should
// therefore be constructed once main is running, not as global objects of another source file,
// where the order is not fixed.
TFrmTrainFile::TFrmTrainFile(QWidget* parent)
    : HelpPage(QStringLiteral("Training File"), QStringLiteral("Training File Format"), kTrainFileLines, parent) {}

TFrmCreating::TFrmCreating(QWidget* parent)
    : HelpPage(QStringLiteral("Creating A MLP"), QStringLiteral("Creating A Network"), kCreatingLines, parent) {}

TFrmTraining::TFrmTraining(QWidget* parent)
    : HelpPage(QStringLiteral("Training an MLP"), QStringLiteral("Training A Network"), kTrainingLines, parent) {}

TFrmRecalling::TFrmRecalling(QWidget* parent)
    : HelpPage(QStringLiteral("Recal an MLP"), QStringLiteral("Recalling an MLP Network"), kRecallingLines, parent) {}

// Has no list of its own: the title is passed again as the single line of text.
TFrmLoad::TFrmLoad(QWidget* parent)
    : HelpPage(QStringLiteral("Loading an MLP"), QStringLiteral("Loading an MLP Network"),
               {QStringLiteral("Loading an MLP Network")}, parent) {}

// Keeps a reference to ui, which must outlive this dialog because the click handlers use it.
TFrmMlpHelp::TFrmMlpHelp(Ui& ui, QWidget* parent) : QDialog(parent), ui_(ui) {
    setWindowTitle(QStringLiteral("MLP Help"));
    setModal(false);
    auto* title = Title(QStringLiteral("Nimbrel/3"), this);
    auto* name = new QLabel(QStringLiteral("MLP Help"), this);
    create_ = new QPushButton(QStringLiteral("Create"), this);
    // A disabled button emits no clicked signal, so slot 1, and likewise slot 4 behind load_,
    // cannot be opened from here. Both are still wired below, and enabling the button is enough to
    // make its page reachable.
    create_->setEnabled(false);
    training_ = new QPushButton(QStringLiteral("BtnTraining"), this);
    recall_ = new QPushButton(QStringLiteral("Recall"), this);
    load_ = new QPushButton(QStringLiteral("Loading Files"), this);
    load_->setEnabled(false);
    fileFormat_ = new QPushButton(QStringLiteral("File Format"), this);
    ok_ = new QPushButton(QStringLiteral("OK"), this);
    connect(ok_, &QPushButton::clicked, this, &QDialog::close);

    // Pages in the order of SetPages: file format, creating, training, recalling, loading.
    const std::pair<QPushButton*, int> buttons[] = {{fileFormat_, 0}, {create_, 1}, {training_, 2}, {recall_, 3}, {load_, 4}};
    for (const auto& [button, index] : buttons) {
        // The index is copied into the lambda because the buttons array is gone once the
        // constructor returns. Writing index = index makes a real variable of the structured
        // binding, which lambdas cannot capture directly before C++20.
        connect(button, &QPushButton::clicked, this, [this, index = index] {
            // Reads the slot at click time, not at connection time, so pages set after
            // construction are found. An empty slot is skipped.
            if (pages_[index]) ui_.ShowModeless(pages_[index]);
        });
    }

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(title);
    layout->addWidget(name);
    // Created without a parent; addLayout below gives it to the outer layout.
    auto* grid = new QGridLayout;
    grid->addWidget(create_, 0, 0);
    grid->addWidget(training_, 0, 1);
    grid->addWidget(recall_, 1, 0);
    grid->addWidget(load_, 1, 1);
    grid->addWidget(fileFormat_, 2, 0);
    layout->addLayout(grid);
    layout->addWidget(ok_, 0, Qt::AlignHCenter);
}

// The slot numbers must match the pairs in the constructor, for example 3 for recalling and
// recall_. Only the pointers are stored: ownership stays with the caller, and a slot is not reset
// when its page is deleted. A page must therefore outlive the index or be replaced by another
// call, and a null argument switches its button's action off.
void TFrmMlpHelp::SetPages(QWidget* trainFile, QWidget* creating, QWidget* training, QWidget* recalling,
                           QWidget* load) {
    pages_[0] = trainFile;
    pages_[1] = creating;
    pages_[2] = training;
    pages_[3] = recalling;
    pages_[4] = load;
}

} // namespace quillon
