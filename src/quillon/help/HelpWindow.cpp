/*
 * Shows help as a topic list beside a rich-text view. The topics are fixed HTML built once and
 * shared by every window. ShowContents fills the list from them, and each change of the current
 * row leads to ShowTopic, which renders the matching entry. The row number is also the index into
 * the topics, so list and topics must keep the same order.
 */
#include "quillon/help/HelpWindow.h"

#include <QHBoxLayout>
#include <QKeySequence>
#include <QListWidget>
#include <QPushButton>
#include <QShortcut>
#include <QTextBrowser>
#include <QVBoxLayout>

namespace quillon {

namespace {

// The order here is the order on screen, and the contents page has to stay first because
// ShowContents opens row 0. The texts are HTML, so a literal angle bracket or ampersand must be
// written as an entity. Neighbouring string pieces are joined without a separator, hence the blank
// at the end of most of them.
QList<HelpTopic> MakeTopics() {
    return {
        {QStringLiteral("Contents"),
         QStringLiteral("<h2>Nimbrel/3</h2>"
                        "<p>Nimbrel builds, trains and uses neural networks on tables of numbers. "
                        "The launcher's four buttons open its windows:</p>"
                        "<ul><li><b>Feed Forward Network</b>: multi-layer perceptrons trained by "
                        "back-propagation or a genetic algorithm.</li>"
                        "<li><b>Nerix Network</b>: fuzzy neural networks, their training, and fuzzy rules "
                        "taken out of a network or put into a new one.</li>"
                        "<li><b>SOM Kohonen Network</b>: self-organising maps, their training, the map of "
                        "labels and recall.</li>"
                        "<li><b>Data</b>: shuffling, normalising and de-normalising data files.</li></ul>"
                        "<p>Choose a topic on the left.</p>")},
        {QStringLiteral("Data files"),
         QStringLiteral("<h2>Data files</h2>"
                        "<p>A data file holds a <tt>[DataSet]</tt> block with the tags <tt>Rows</tt>, "
                        "<tt>Inputs</tt> and <tt>ExpectedOutputs</tt> (a number, or <tt>Labels</tt> for "
                        "labelled rows), then a <tt>[Data]</tt> block with one row per line: the inputs "
                        "followed by the outputs or the labels in brackets.</p>"
                        "<p>Training files end in <tt>.trn</tt>, recall files in <tt>.rcl</tt>; recall "
                        "results are written to <tt>.out</tt> files.</p>")},
        {QStringLiteral("Multi-layer perceptron"),
         QStringLiteral("<h2>Multi-layer perceptron</h2>"
                        "<p>Create a network from its layer sizes or load a network file (<tt>.wgt</tt>), "
                        "load a training file whose inputs and outputs fit the network, and train it by "
                        "back-propagation (one epoch at a time; Esc stops after the current epoch) or by "
                        "the genetic algorithm. Recall runs the network on a recall file and writes the "
                        "outputs to an output file. Save keeps the network.</p>")},
        {QStringLiteral("Nerix fuzzy network"),
         QStringLiteral("<h2>Nerix fuzzy network</h2>"
                        "<p>A Nerix network has input membership functions, rules and output membership "
                        "functions. Give the number of inputs, outputs and rules and the number of "
                        "membership functions per input and output, or edit them one by one. Train and "
                        "recall it as an MLP.</p>"
                        "<p>The rules page makes labels for the network (<tt>.lab</tt>), extracts fuzzy "
                        "rules from it (<tt>.rul</tt>) and builds a new network from a rule file.</p>")},
        {QStringLiteral("Kohonen map"),
         QStringLiteral("<h2>Kohonen map</h2>"
                        "<p>Create a map from its number of inputs and its size, or load one. Train it on "
                        "a labelled training file epoch by epoch with a learning rate and a neighbourhood "
                        "size. The feature map shows which label each unit of the map stands for; it can "
                        "be saved as a map file (<tt>.map</tt>) and labels as a label file "
                        "(<tt>.lbl</tt>).</p>")},
        {QStringLiteral("Data analysis"),
         QStringLiteral("<h2>Data analysis</h2>"
                        "<p>Open a data file to see its number of inputs, outputs and rows. Shuffle puts "
                        "its rows in a random order. Normalisation maps every column linearly from its "
                        "minimum and maximum into the range given (the defaults apply to every column; "
                        "Edit Inputs and Edit Outputs set them column by column); De-Normalisation maps "
                        "back. Save writes the result.</p>")},
    };
}

} // namespace

// The name is accepted but not looked at, so any name gives the same list. The list is built on
// the first call and lives until the program ends, so callers may keep the reference.
const QList<HelpTopic>& HelpTopics(const QString& /*helpFile*/) {
    // Both help files of the program share one set of pages.
    static const QList<HelpTopic> topics = MakeTopics();
    return topics;
}

// Qt::Window makes this a separate top-level window even when it has a parent; without it the help
// would be drawn inside the parent.
HelpWindow::HelpWindow(QWidget* parent) : QWidget(parent, Qt::Window) {
    setWindowTitle(QStringLiteral("Nimbrel/3 Help"));
    topics_ = new QListWidget(this);
    topics_->setMaximumWidth(200);
    text_ = new QTextBrowser(this);
    close_ = new QPushButton(QStringLiteral("Close"), this);
    close_->setObjectName(QStringLiteral("BtnHelpClose"));
    auto* pages = new QHBoxLayout;
    pages->addWidget(topics_);
    // Stretch 1 gives the text the extra width when the window grows, while the topic list stops
    // at 200.
    pages->addWidget(text_, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(close_);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(pages, 1);
    layout->addLayout(buttons);
    // The signal also reports -1 when no row is current, which ShowTopic ignores.
    connect(topics_, &QListWidget::currentRowChanged, this, [this](int row) { ShowTopic(row); });
    connect(close_, &QPushButton::clicked, this, &QWidget::close);
    // Esc closes the help as it closes the program's dialogs.
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(escape, &QShortcut::activated, this, &QWidget::close);
    resize(700, 460);
}

// Refills the list and selects the first topic, but does not show the window; that is left to the
// caller.
void HelpWindow::ShowContents(const QString& helpFile) {
    // Stored before the row is set, because ShowTopic reads it when the row change arrives.
    helpFile_ = helpFile;
    // Keeps clear() and the refill from calling ShowTopic for passing row changes.
    topics_->blockSignals(true);
    topics_->clear();
    for (const HelpTopic& topic : HelpTopics(helpFile)) topics_->addItem(topic.title);
    topics_->blockSignals(false);
    topics_->setCurrentRow(0);
    // setCurrentRow signals only when the row really changes, so the page is also set directly.
    // When the signal does fire, the same HTML is just set twice.
    ShowTopic(0);
}

void HelpWindow::ShowTopic(int index) {
    const QList<HelpTopic>& topics = HelpTopics(helpFile_);
    // An index outside the list leaves the shown text as it is. With six topics, 5 is the last
    // valid index, and both -1 and 6 are ignored.
    if (index < 0 || index >= topics.size()) return;
    text_->setHtml(topics[index].html);
}

// Gives an empty string while no topic is current, as before the first ShowContents.
QString HelpWindow::CurrentTitle() const {
    const QListWidgetItem* item = topics_->currentItem();
    return item ? item->text() : QString();
}

// Returns the text as displayed, without the HTML tags.
QString HelpWindow::CurrentText() const { return text_->toPlainText(); }

} // namespace quillon
