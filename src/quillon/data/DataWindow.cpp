/*
 * Runs a window that loads a data set into the engine, shows its shape and shuffles, normalises or
 * denormalises it. Event handlers mostly record what is allowed in rules_ and valid_, and
 * TakeBackControls combines those flags with the engine's state and the current texts to enable or
 * disable the controls. Bounds come from per-column editors kept in slots_, which are built from
 * the column counts shown and read back into minima and maxima. An operation writes its result
 * under a temporary alias, and CopyBack then puts that result in place of the source set.
 */
#include "quillon/data/DataWindow.h"

#include <QAction>
#include <QCheckBox>
#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QVBoxLayout>

#include "quillon/adapters/Guard.h"
#include "quillon/adapters/Text.h"
#include "quillon/client/NumberText.h"
#include "quillon/data/MinMaxEditors.h"

namespace quillon {

namespace {

// Aliases for the results of the operations. CopyBack destroys the one it is given once the result
// has been copied over the source set.
const char* const kShuffled = "LocalShuffledDataAlias";
const char* const kNormalise = "LocalNormaliseAlias";
const char* const kNormaliseInputs = "LocalNormaliseInputsAlias";
const char* const kNormaliseOutputs = "LocalNormaliseOutputsAlias";
const char* const kDeNormalise = "LocalDeNormaliseAlias";
const char* const kDeNormaliseInputs = "LocalDeNormaliseInputsAlias";
const char* const kDeNormaliseOutputs = "LocalDeNormaliseOutputsAlias";

const QString kCaption = QStringLiteral("Data Analysis Tools");

QLineEdit* NamedEdit(const char* name, QWidget* parent) {
    auto* edit = new QLineEdit(parent);
    // The object name is what findChild and style sheets use to reach the widget, so renaming one
    // can break a lookup by name.
    edit->setObjectName(QString::fromLatin1(name));
    return edit;
}

QPushButton* NamedButton(const char* name, const QString& caption, QWidget* parent) {
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(QString::fromLatin1(name));
    return button;
}

QCheckBox* NamedCheck(const char* name, const QString& caption, QWidget* parent) {
    auto* box = new QCheckBox(caption, parent);
    box->setObjectName(QString::fromLatin1(name));
    // Set before BuildForm connects the toggled signal, so the initial check does not run
    // CheckBoxClicked.
    box->setChecked(true);
    return box;
}

QAction* NamedAction(const char* name, const QString& caption, QObject* parent) {
    auto* action = new QAction(caption, parent);
    action->setObjectName(QString::fromLatin1(name));
    return action;
}

// Tests for presence only: a single blank or "abc" counts as filled, although neither converts to
// a number.
bool Filled(const QLineEdit* edit) { return !edit->text().isEmpty(); }

} // namespace

TFrmData::TFrmData(Context& context, QWidget* parent) : WindowBase(context, parent) {
    // No status line: the window tells only in message boxes.
    setStatusBar(nullptr);
    // The form comes first because the clear and lock calls below work on its widgets.
    BuildForm();
    ClearStatsControls();
    ClearNormControls();
    ClearDeNormControls();
    LockStatsControls();
    LockNormControls();
    LockDeNormControls();
    LockShuffleControls();
}

TFrmData::~TFrmData() = default;

// Creates the widgets and menus first and connects the handlers last, so that no handler can run
// while a member it uses is still unset.
void TFrmData::BuildForm() {
    setWindowTitle(kCaption);
    // CustomizeWindowHint switches off the default title bar hints, so the wanted ones are listed
    // one by one. The maximise button is not among them, in keeping with the fixed-size frame.
    setWindowFlags(Qt::Window | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    auto* central = new QWidget(this);
    setCentralWidget(central);
    auto* layout = new QVBoxLayout(central);

    auto* title = new QLabel(kCaption, central);
    QFont font = title->font();
    font.setBold(true);
    font.setPointSize(font.pointSize() + 4);
    title->setFont(font);
    QPalette palette = title->palette();
    palette.setColor(QPalette::WindowText, Qt::blue);
    title->setPalette(palette);
    layout->addWidget(title, 0, Qt::AlignHCenter);

    auto* top = new QHBoxLayout;
    auto* structure = new QGroupBox(QStringLiteral("Data Structure"), central);
    auto* structureGrid = new QGridLayout(structure);
    edtInputs_ = NamedEdit("EdtInputs", structure);
    edtOutputs_ = NamedEdit("EdtOutputs", structure);
    edtDataRows_ = NamedEdit("EdtDataRows", structure);
    structureGrid->addWidget(new QLabel(QStringLiteral("Inputs:"), structure), 0, 0);
    structureGrid->addWidget(edtInputs_, 0, 1);
    structureGrid->addWidget(new QLabel(QStringLiteral("Outputs:"), structure), 1, 0);
    structureGrid->addWidget(edtOutputs_, 1, 1);
    structureGrid->addWidget(new QLabel(QStringLiteral("Data Rows:"), structure), 2, 0);
    structureGrid->addWidget(edtDataRows_, 2, 1);
    top->addWidget(structure);

    auto* shuffling = new QGroupBox(QStringLiteral("Shuffling"), central);
    auto* shufflingLayout = new QVBoxLayout(shuffling);
    btnShuffle_ = NamedButton("BtnShuffle", QStringLiteral("Shuffle"), shuffling);
    shufflingLayout->addWidget(btnShuffle_);
    top->addWidget(shuffling);
    layout->addLayout(top);

    // The two bound groups are twins.
    auto makeGroup = [&](const QString& caption, const char* chkIn, const char* chkOut, int firstDefault,
                         const char* names[4], const char* editIn, const char* editOut, const char* opName,
                         const QString& opCaption, QCheckBox*& inBox, QCheckBox*& outBox, QPushButton*& inButton,
                         QPushButton*& outButton, QPushButton*& opButton) {
        // The widget pointers are reference parameters, so the lambda fills the window's own
        // members for whichever group it is building.
        auto* group = new QGroupBox(caption, central);
        auto* grid = new QGridLayout(group);
        inBox = NamedCheck(chkIn, QStringLiteral("Inputs"), group);
        outBox = NamedCheck(chkOut, QStringLiteral("Outputs"), group);
        grid->addWidget(new QLabel(QStringLiteral("Defaults:"), group), 0, 0);
        grid->addWidget(new QLabel(QStringLiteral("Min"), group), 0, 1);
        grid->addWidget(new QLabel(QStringLiteral("Max"), group), 0, 2);
        // A group occupies four consecutive places in defaults_: input minimum, input maximum,
        // output minimum, output maximum. The names must come in the same order, and the rest of
        // the class reaches a maximum as the index of its minimum plus one.
        for (int i = 0; i < 4; ++i) defaults_[firstDefault + i] = NamedEdit(names[i], group);
        grid->addWidget(inBox, 1, 0);
        grid->addWidget(defaults_[firstDefault + 0], 1, 1);
        grid->addWidget(defaults_[firstDefault + 1], 1, 2);
        grid->addWidget(outBox, 2, 0);
        grid->addWidget(defaults_[firstDefault + 2], 2, 1);
        grid->addWidget(defaults_[firstDefault + 3], 2, 2);
        inButton = NamedButton(editIn, QStringLiteral("Edit Inputs"), group);
        outButton = NamedButton(editOut, QStringLiteral("Edit Outputs"), group);
        opButton = NamedButton(opName, opCaption, group);
        grid->addWidget(inButton, 1, 3);
        grid->addWidget(outButton, 2, 3);
        grid->addWidget(opButton, 3, 0, 1, 4);
        layout->addWidget(group);
    };
    const char* normNames[4] = {"EdtDefaultInputMins", "EdtDefaultInputMax", "EdtDefaultOutputMins",
                                "EdtDefaultOutputMax"};
    makeGroup(QStringLiteral("Normalisation"), "ChkInputsNorm", "ChkOutputsNorm", kNormInMin, normNames,
              "BtnInputEdit", "BtnOutputEdit", "BtnNormalisation", QStringLiteral("Normalisation"), chkInputsNorm_,
              chkOutputsNorm_, btnInputEdit_, btnOutputEdit_, btnNormalisation_);
    btnNormalisation_->setToolTip(QStringLiteral("Normalisation"));
    const char* deNormNames[4] = {"EdtDefaultDenormInputMins", "EdtDefaultDenormInputMax",
                                  "EdtDefaultDenormOutputMins", "EdtDefaultDenormOutputMax"};
    makeGroup(QStringLiteral("Denormalisation"), "ChkInputsDeNorm", "ChkOutputsDeNorm", kDeInMin, deNormNames,
              "BtnDeNormInputEdit", "BtnDeNormOutputEdit", "BtnDeNormalisation", QStringLiteral("DeNormalisation"),
              chkInputsDeNorm_, chkOutputsDeNorm_, btnDeNormInputEdit_, btnDeNormOutputEdit_, btnDeNormalisation_);

    // Menus.
    QMenuBar* bar = menuBar();
    bar->setObjectName(QStringLiteral("DataMenu"));
    QMenu* file = bar->addMenu(QStringLiteral("&File"));
    mnuOpen_ = NamedAction("MnuOpen", QStringLiteral("&Open Source File"), this);
    viewOutput1_ = NamedAction("ViewOutput1", QStringLiteral("&View File"), this);
    mnuSave_ = NamedAction("MnuSave", QStringLiteral("&Save"), this);
    mnuSaveAs_ = NamedAction("MnuSaveAs", QStringLiteral("Save &As"), this);
    mnuClose_ = NamedAction("MnuClose", QStringLiteral("&Close All"), this);
    mnuExit_ = NamedAction("MnuExit", QStringLiteral("&Exit"), this);
    file->addAction(mnuOpen_);
    file->addSeparator();
    file->addAction(viewOutput1_);
    file->addSeparator();
    file->addAction(mnuSave_);
    file->addAction(mnuSaveAs_);
    file->addSeparator();
    file->addAction(mnuClose_);
    file->addAction(mnuExit_);
    QMenu* operations = bar->addMenu(QStringLiteral("&Operations"));
    mnuNormalisation_ = NamedAction("MnuNormalisation", QStringLiteral("&Normalisation"), this);
    mnuDeNormalisation_ = NamedAction("MnuDeNormalisation", QStringLiteral("&De-Normalisation"), this);
    mnuShuffling_ = NamedAction("MnuShuffling", QStringLiteral("&Shuffling"), this);
    mnuNormClose_ = NamedAction("MnuNormClose", QStringLiteral("Close Normalisation"), this);
    mnuDeNormClose_ = NamedAction("MnuDeNormClose", QStringLiteral("Close De-Normalisation"), this);
    mnuShuffleClose_ = NamedAction("MnuShuffleClose", QStringLiteral("Close Shuffle"), this);
    operations->addAction(mnuNormalisation_);
    operations->addAction(mnuDeNormalisation_);
    operations->addAction(mnuShuffling_);
    operations->addSeparator();
    operations->addAction(mnuNormClose_);
    operations->addAction(mnuDeNormClose_);
    operations->addAction(mnuShuffleClose_);
    QMenu* help = bar->addMenu(QStringLiteral("&Help"));
    QAction* contents = NamedAction("Contents1", QStringLiteral("&Contents"), this);
    QAction* about = NamedAction("About1", QStringLiteral("&About ..."), this);
    help->addAction(contents);
    help->addSeparator();
    help->addAction(about);
    // Nothing is held at start: nothing is offered but opening a file.
    for (QAction* item : {viewOutput1_, mnuSave_, mnuSaveAs_, mnuNormalisation_, mnuDeNormalisation_, mnuShuffling_,
                          mnuNormClose_, mnuDeNormClose_, mnuShuffleClose_})
        item->setEnabled(false);
    // The element type is spelled out because a braced list mixing QCheckBox and QPushButton
    // pointers gives the loop no single type to deduce.
    for (QWidget* control : std::initializer_list<QWidget*>{
             chkInputsNorm_, chkOutputsNorm_, chkInputsDeNorm_, chkOutputsDeNorm_, btnShuffle_, btnInputEdit_,
             btnOutputEdit_, btnNormalisation_, btnDeNormInputEdit_, btnDeNormOutputEdit_, btnDeNormalisation_})
        control->setEnabled(false);

    // Events.
    Trigger(mnuOpen_, [this] { LocalLoadData(); });
    Trigger(mnuSave_, [this] { LocalSaveDATA(); });
    Trigger(mnuSaveAs_, [this] { LocalSaveDATAas(); });
    Trigger(mnuClose_, [this] { MnuCloseClick(); });
    Trigger(mnuExit_, [this] { MnuExitClick(); });
    Click(btnShuffle_, [this] { BtnShuffleClick(); });
    Trigger(mnuShuffling_, [this] { BtnShuffleClick(); });
    // The button and the menu item share one handler, so a change to the operation reaches both.
    Click(btnNormalisation_, [this] { BtnNormalisationClick(); });
    Trigger(mnuNormalisation_, [this] { BtnNormalisationClick(); });
    Click(btnDeNormalisation_, [this] { BtnDeNormalisationClick(); });
    Click(btnInputEdit_, [this] { BtnInputEditClick(); });
    Click(btnOutputEdit_, [this] { BtnOutputEditClick(); });
    Click(btnDeNormInputEdit_, [this] { BtnDeInputEditClick(); });
    Click(btnDeNormOutputEdit_, [this] { BtnDeOutputEditClick(); });
    // Closing a group this way only lowers flags in rules_. The bounds, the check boxes and any
    // built editors stay as they are.
    Trigger(mnuNormClose_, [this] { LockNormControls(); });
    Trigger(mnuShuffleClose_, [this] { LockShuffleControls(); });
    Trigger(contents, [this] { Ctx().HelpContents(); });
    Trigger(about, [this] { Ctx().Show(&SharedForms::dataAbout); });
    for (int edit = kNormInMin; edit <= kNormOutMax; ++edit) {
        // The index is captured by value because the handler runs long after the loop variable is
        // gone.
        Changed(defaults_[edit], [this, edit] { NormDefaultChanged(edit); });
        // Judged as the edit is left (eventFilter) or its bounds are entered.
        defaults_[edit]->installEventFilter(this);
        // Pressing Return leaves the focus in the edit, so no FocusOut reaches the event filter
        // and the bounds have to be judged from this signal as well.
        const int minEdit = MinEditOf(edit);
        QObject::connect(defaults_[edit], &QLineEdit::returnPressed, this,
                         [this, minEdit] { RunEvent([this, minEdit] { NormBoundsLeft(minEdit); }); });
    }
    // These edits get neither the event filter nor a Return handler, since only the normalisation
    // bounds are compared for order.
    for (int edit = kDeInMin; edit <= kDeOutMax; ++edit)
        Changed(defaults_[edit], [this, edit] { DeNormDefaultChanged(edit); });
    // As the form's click events, these run also when the program checks a box.
    auto onToggle = [&](QCheckBox* box, bool normalisation, bool inputs) {
        // The inner lambda copies both flags and the window pointer. It must not capture by
        // reference, because the parameters of onToggle end with the call while the connection
        // lives on.
        QObject::connect(box, &QCheckBox::toggled, this, [this, normalisation, inputs] {
            RunEvent([this, normalisation, inputs] { CheckBoxClicked(normalisation, inputs); });
        });
    };
    onToggle(chkInputsNorm_, true, true);
    onToggle(chkOutputsNorm_, true, false);
    onToggle(chkInputsDeNorm_, false, true);
    onToggle(chkOutputsDeNorm_, false, false);
}

bool TFrmData::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusOut) {
        // Only focus that moves within this window leaves the edit: when the
        // window itself gives the focus up (another window, a dialog or a
        // popup comes up) the edit keeps it, and the check would speak over
        // what is now in front.
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        // Leaving with Tab or by a click on another edit is judged; switching to another
        // application is not.
        const bool withinWindow = reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason;
        for (int edit = kNormInMin; withinWindow && edit <= kNormOutMax; ++edit)
            if (watched == defaults_[edit]) {
                const int minEdit = MinEditOf(edit);
                RunEvent([this, minEdit] { NormBoundsLeft(minEdit); });
            }
    }
    // The filter only watches the event. Whether it goes on to the edit is left to the base class.
    return WindowBase::eventFilter(watched, event);
}

// Takes ownership of the four editors but leaves the built flags alone. While a slot is not built,
// EditBounds replaces the adopted editor with a fresh one, whereas the modeless handlers further
// down use the one they find.
void TFrmData::AdoptEditors(std::unique_ptr<TInputMinMax> input, std::unique_ptr<TOutputMinMax> output,
                            std::unique_ptr<TDeNormInputMinMax> deNormInput,
                            std::unique_ptr<TDeNormOutputMinMax> deNormOutput) {
    slots_[kNormIn].editor = std::move(input);
    slots_[kNormOut].editor = std::move(output);
    slots_[kDeIn].editor = std::move(deNormInput);
    slots_[kDeOut].editor = std::move(deNormOutput);
}

// These four return borrowed pointers, null while the slot is empty. BuildEditor destroys the
// earlier editor of its slot, so a pointer must not be kept across that call.
MinMaxEditor* TFrmData::InputEditor() const { return slots_[kNormIn].editor.get(); }
MinMaxEditor* TFrmData::OutputEditor() const { return slots_[kNormOut].editor.get(); }
MinMaxEditor* TFrmData::DeNormInputEditor() const { return slots_[kDeIn].editor.get(); }
MinMaxEditor* TFrmData::DeNormOutputEditor() const { return slots_[kDeOut].editor.get(); }

// ---- control groups

void TFrmData::ClearStatsControls() {
    edtInputs_->clear();
    edtOutputs_->clear();
    edtDataRows_->clear();
}

void TFrmData::ClearNormControls() {
    // The edits are emptied before the boxes are checked. Checking a box that was off runs
    // CheckBoxClicked, which then finds no bounds and switches the editor button off instead of
    // on.
    for (int edit = kNormInMin; edit <= kNormOutMax; ++edit) defaults_[edit]->clear();
    chkInputsNorm_->setChecked(true);
    chkOutputsNorm_->setChecked(true);
    // The editor object stays in its slot, but its entries no longer count, and the next opening
    // builds a fresh one.
    slots_[kNormIn].built = false;
    slots_[kNormOut].built = false;
}

void TFrmData::ClearDeNormControls() {
    for (int edit = kDeInMin; edit <= kDeOutMax; ++edit) defaults_[edit]->clear();
    chkInputsDeNorm_->setChecked(true);
    chkOutputsDeNorm_->setChecked(true);
    slots_[kDeIn].built = false;
    slots_[kDeOut].built = false;
}

void TFrmData::LockStatsControls() {
    edtInputs_->setReadOnly(true);
    edtOutputs_->setReadOnly(true);
    edtDataRows_->setReadOnly(true);
    // The normalisation bounds are made read-only here and not in LockNormControls, which touches
    // only flags.
    for (int edit = kNormInMin; edit <= kNormOutMax; ++edit) defaults_[edit]->setReadOnly(true);
}

void TFrmData::UnlockStatsControls() {
    edtInputs_->setReadOnly(false);
    edtOutputs_->setReadOnly(false);
    edtDataRows_->setReadOnly(false);
}

void TFrmData::LockNormControls() {
    rules_.normalisation = rules_.inputEdit = rules_.outputEdit = rules_.normalise = false;
}

void TFrmData::UnlockNormControls() {
    // inputEdit is left as it was. When a file is loaded, RefreshDefaults runs afterwards and
    // computes both editor buttons and the operation from the texts, so the values set here are
    // provisional.
    rules_.normalisation = rules_.outputEdit = rules_.normalise = true;
    for (int edit = kNormInMin; edit <= kNormOutMax; ++edit) defaults_[edit]->setReadOnly(false);
}

void TFrmData::LockDeNormControls() {
    rules_.deNormalisation = rules_.deInputEdit = rules_.deOutputEdit = rules_.deNormalise = false;
    for (int edit = kDeInMin; edit <= kDeOutMax; ++edit) {
        defaults_[edit]->setReadOnly(true);
        // The text may remain in the edit, but it stops counting as a valid bound until it is
        // changed or until EditBounds or RefreshDefaults looks at it again.
        valid_[edit] = false;
    }
}

void TFrmData::UnlockDeNormControls() {
    rules_.deNormalisation = rules_.deNormalise = true;
    // The editor buttons start off and RefreshDefaults raises them if the bounds already hold
    // text.
    rules_.deInputEdit = rules_.deOutputEdit = false;
    for (int edit = kDeInMin; edit <= kDeOutMax; ++edit) defaults_[edit]->setReadOnly(false);
}

// Only the flag changes here; TakeBackControls turns it into enabled or disabled controls.
void TFrmData::LockShuffleControls() { rules_.shuffling = false; }

void TFrmData::UnlockShuffleControls() { rules_.shuffling = true; }

// ---- what is offered

bool TFrmData::BoundsReady(bool normalisation) const {
    // An operation is ready when at least one kind is checked and each checked kind has bounds,
    // either in its built editor or in both of its default edits.
    const Slot in = normalisation ? kNormIn : kDeIn;
    const Slot out = normalisation ? kNormOut : kDeOut;
    const int inMin = normalisation ? kNormInMin : kDeInMin;
    const int outMin = normalisation ? kNormOutMin : kDeOutMin;
    const auto ready = [this](Slot slot, int minEdit) {
        const EditorSlot& s = slots_[slot];
        // An entry that does not read was told when its editor closed; the
        // operation waits until it is put right rather than tell it again.
        if (s.built && s.editor && s.editor->HasEdits()) return s.readable;
        // Only presence is tested, so bounds that do not convert or are out of order still pass
        // here and are dealt with when the operation runs.
        return Filled(defaults_[minEdit]) && Filled(defaults_[minEdit + 1]);
    };
    const bool inputs = (normalisation ? chkInputsNorm_ : chkInputsDeNorm_)->isChecked();
    const bool outputs = (normalisation ? chkOutputsNorm_ : chkOutputsDeNorm_)->isChecked();
    // An unchecked kind cannot block: with only inputs checked, empty output bounds do not matter.
    // With neither box checked the result is false.
    return (inputs || outputs) && (!inputs || ready(in, inMin)) && (!outputs || ready(out, outMin));
}

void TFrmData::TakeBackControls() {
    bool held = false;
    try {
        DataStructure shape;
        // The existence test comes first, so an absent alias is not queried. An alias that exists
        // but does not answer with a structure counts as nothing held.
        held = Engine().AliasExists(kSourceData) && Engine().QueryDataStructure(kSourceData, shape) == SUCCESS;
    } catch (const std::exception&) {
        held = false; // not a data set: nothing acts on it
    }
    // The operations build their editors from the shape shown.
    const bool shown = held && Filled(edtInputs_) && Filled(edtOutputs_);
    // These items have no action.
    Offer({viewOutput1_, mnuDeNormalisation_, mnuDeNormClose_}, false);
    // Save writes the set held under its file's name, or asks for one.
    Offer({mnuSave_, mnuSaveAs_}, held);
    // A menu item offers what its button does, exactly when the button does.
    const bool shuffling = shown && rules_.shuffling;
    // The shuffling flag alone is not enough: a data set must be held and both column counts
    // shown.
    Offer({btnShuffle_}, shuffling);
    Offer({mnuShuffling_, mnuShuffleClose_}, shuffling);
    const bool normalisation = shown && rules_.normalisation;
    Offer({chkInputsNorm_, chkOutputsNorm_}, normalisation);
    Offer({mnuNormClose_}, normalisation);
    // The bound edits stay writable when the group is closed: what is typed
    // there still enables the editors and the operation, as the rules say.
    Offer({btnInputEdit_}, shown && rules_.inputEdit);
    Offer({btnOutputEdit_}, shown && rules_.outputEdit);
    // NormDefaultChanged ignores an emptied edit and leaves the normalise flag up, so BoundsReady
    // has to look at the current texts and editors as well.
    const bool normalise = shown && rules_.normalise && BoundsReady(true);
    Offer({btnNormalisation_}, normalise);
    Offer({mnuNormalisation_}, normalise);
    const bool deNormalisation = shown && rules_.deNormalisation;
    Offer({chkInputsDeNorm_, chkOutputsDeNorm_}, deNormalisation);
    Offer({btnDeNormInputEdit_}, shown && rules_.deInputEdit);
    Offer({btnDeNormOutputEdit_}, shown && rules_.deOutputEdit);
    // A change to a de-normalisation bound raises its valid_ entry even when the edit becomes
    // empty. Without BoundsReady the button could be offered with a bound missing.
    Offer({btnDeNormalisation_}, shown && rules_.deNormalise && BoundsReady(false));
}

void TFrmData::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    // Qt sends the show event also when a minimised window is restored, so the offers are worked
    // out again then too.
    RunGuarded(Desktop(), this, [this] { OfferControls(); });
}

// ---- engine helpers

void TFrmData::DestroySourceAndStats() {
    // The statistics are computed from the source set, so the two are destroyed together.
    DestroyIfExists(kSourceData);
    DestroyIfExists(kStatsAlias);
}

// Replaces the source set with the result of an operation. Call it only after that operation has
// succeeded: the source is destroyed first, and from then until the copy is made the temporary
// alias holds the only data.
void TFrmData::CopyBack(const char* temporary) {
    NB3Lib& engine = Engine();
    engine.DestroyAlias(kSourceData);
    engine.DestroyAlias(kStatsAlias);
    engine.CopyObject(temporary, kSourceData);
    engine.DestroyAlias(temporary);
    // Comes last because the statistics have to describe the new contents of the source alias.
    engine.CreateDataStats(kStatsAlias, kSourceData);
}

// ---- loading and saving

void TFrmData::LocalLoadData() {
    const std::optional<QString> file = openDialog_.Open(
        Desktop(), this, QStringLiteral("Train File (*.trn)|*.trn|Recall File (*.rcl)|*.rcl|All Files(*.*)|*.*"));
    if (!file) return;
    NB3Lib& engine = Engine();
    // The old set goes before the load is tried, as both use the same alias. A failed load
    // therefore leaves no set at all, while a cancelled dialog above changes nothing.
    DestroySourceAndStats();
    // The name held before belongs to the set just destroyed.
    savedFileName_.clear();
    if (engine.LoadDataSet(kSourceData, ToStd(*file)) != SUCCESS) {
        Message(QStringLiteral("Data file is not in Nimbrel3 format!!"));
        // The set shown before is gone: the window shows and offers nothing of
        // it, neither its bounds to edit nor its editors.
        ClearStatsControls();
        setWindowTitle(kCaption);
        for (EditorSlot& slot : slots_) slot.built = false;
        LockStatsControls();
        LockNormControls();
        LockDeNormControls();
        LockShuffleControls();
        return;
    }
    setWindowTitle(kCaption + QLatin1Char(' ') + *file);
    // Save writes the set back to the file it came from.
    savedFileName_ = *file;
    // A new data set: the editors are built afresh for its columns.
    for (EditorSlot& slot : slots_) slot.built = false;
    // Fills in the column counts, from which the editors are later built.
    FetchStructureAndStats();
    // This also makes the normalisation bounds read-only, so it has to run before
    // UnlockNormControls, which makes them writable again.
    LockStatsControls();
    UnlockNormControls();
    UnlockDeNormControls();
    UnlockShuffleControls();
    // The bound edits keep their values for the new set: their buttons follow them.
    RefreshDefaults();
}

void TFrmData::FetchStructureAndStats() {
    NB3Lib& engine = Engine();
    // Made before the lists are fetched, since the maxima, minima and averages below are read from
    // this alias.
    engine.CreateDataStats(kStatsAlias, kSourceData);
    DataStructure shape;
    if (engine.QueryDataStructure(kSourceData, shape) != SUCCESS) {
        ShowEngineError();
        return;
    }
    edtOutputs_->setText(QString::number(shape.outputs));
    // The lists go in pairs, inputs before outputs: maxima at 0 and 1, minima at 2 and 3, averages
    // at 4 and 5. They are emptied first so that a kind without columns, whose calls are skipped,
    // does not keep the figures of the previous set.
    for (auto& list : stats_) list.clear();
    if (shape.inputs > 0) engine.GetInputMaxima(kStatsAlias, stats_[0]);
    if (shape.outputs > 0) engine.GetOutputMaxima(kStatsAlias, stats_[1]);
    if (shape.inputs > 0) engine.GetInputMinima(kStatsAlias, stats_[2]);
    if (shape.outputs > 0) engine.GetOutputMinima(kStatsAlias, stats_[3]);
    if (shape.inputs > 0) engine.GetInputAverages(kStatsAlias, stats_[4]);
    if (shape.outputs > 0) engine.GetOutputAverages(kStatsAlias, stats_[5]);
    if (engine.QueryDataStructure(kSourceData, shape) != SUCCESS) {
        ShowEngineError();
        return;
    }
    edtInputs_->setText(QString::number(shape.inputs));
    edtDataRows_->setText(QString::number(shape.datarows));
}

void TFrmData::LocalSaveDATAas() {
    // The set is written under the name as chosen, whatever kind was picked.
    const std::optional<QString> file = saveDialog_.SaveAsChosen(
        Desktop(), this, QStringLiteral("Train File(*.trn)|*.trn|Recall File(*.rcl)|*.rcl|All Files(*.*)|*.*"));
    // A cancelled dialog leaves the set, the kept name and the title as they were.
    if (!file) return;
    // The kept name changes only when the save succeeded.
    if (Engine().SaveDataSet(kSourceData, ToStd(*file)) != SUCCESS) {
        ShowEngineError();
        return;
    }
    savedFileName_ = *file;
    setWindowTitle(QStringLiteral("DATA ") + savedFileName_);
}

void TFrmData::LocalSaveDATA() {
    // Without a file of its own the set is saved under a name chosen for it.
    if (savedFileName_.isEmpty()) {
        LocalSaveDATAas();
        return;
    }
    // The name is already known, so no dialog comes up, and neither the title nor the kept name
    // needs to change.
    if (Engine().SaveDataSet(kSourceData, ToStd(savedFileName_)) != SUCCESS) ShowEngineError();
}

// ---- closing

void TFrmData::DiscardEditorLists(Slot slot) {
    // A slot may hold no editor, for example when none was adopted and its bounds were never
    // opened.
    if (slots_[slot].editor) slots_[slot].editor->DiscardEdits();
}

void TFrmData::MnuCloseClick() {
    ClearStatsControls();
    DestroySourceAndStats();
    // The editors discard their edits but stay in their slots; the clear calls below mark those
    // slots as not built.
    for (Slot slot : {kNormIn, kNormOut, kDeIn, kDeOut}) DiscardEditorLists(slot);
    inputLimitsEdited_ = outputLimitsEdited_ = editorOpened_ = false;
    ClearStatsControls();
    ClearNormControls();
    ClearDeNormControls();
    setWindowTitle(kCaption);
    LockStatsControls();
    // The locks follow the clear calls because re-checking a box runs CheckBoxClicked, which
    // writes to rules_. Locking last leaves the flags down whatever that handler decided.
    LockNormControls();
    LockDeNormControls();
    LockShuffleControls();
    // No file is current: a later set is saved under a name chosen for it.
    savedFileName_.clear();
}

void TFrmData::MnuExitClick() { Exit(); }

void TFrmData::EndWindow() {
    inputLimitsEdited_ = outputLimitsEdited_ = editorOpened_ = false;
    savedFileName_.clear();
    ClearStatsControls();
    ClearNormControls();
    ClearDeNormControls();
    DiscardEditorLists(kNormIn);
    DiscardEditorLists(kNormOut);
    setWindowTitle(kCaption);
    // The aliases belong to the engine and not to the form, so they have to be destroyed
    // explicitly. The set is not saved here.
    DestroySourceAndStats();
}

// ---- shuffling

void TFrmData::BtnShuffleClick() {
    // The shuffled set is made under a second alias, so after a failure the source alias has not
    // been replaced and there is nothing to undo here.
    if (Engine().ShuffleDataSet(kSourceData, kShuffled) == SUCCESS) {
        Message(QStringLiteral("shuffle successful"));
        CopyBack(kShuffled);
    } else {
        ShowEngineError();
    }
}

// ---- bounds

void TFrmData::BuildEditor(Slot slot) {
    // Needs the column count on show. Both callers mark the slot as built only after this returns,
    // so an exception on the way does not leave an unfinished editor marked as ready.
    EditorSlot& s = slots_[slot];
    // A fresh form each time; the earlier one is dropped.
    switch (slot) {
    case kNormIn: s.editor = std::make_unique<TInputMinMax>(*this); break;
    case kNormOut: s.editor = std::make_unique<TOutputMinMax>(*this); break;
    case kDeIn: s.editor = std::make_unique<TDeNormInputMinMax>(*this); break;
    case kDeOut: s.editor = std::make_unique<TDeNormOutputMinMax>(*this); break;
    }
    const bool inputs = slot == kNormIn || slot == kDeIn;
    // The count is taken from the text of the edit and not from the engine; a text that is not an
    // integer throws ConversionError.
    s.columns = ParseInteger(ToStd((inputs ? edtInputs_ : edtOutputs_)->text()));
    s.editor->CreateEdits(s.columns);
}

void TFrmData::ReadEditor(Slot slot) {
    // Requires an editor in the slot; the callers have tested for one or have just built it.
    EditorSlot& s = slots_[slot];
    const QList<QLineEdit*>& mins = s.editor->MinEdits();
    const QList<QLineEdit*>& maxs = s.editor->MaxEdits();
    // Entries read before a bad one keep their new values.
    if (s.minima.size() != static_cast<size_t>(mins.size())) s.minima.assign(mins.size(), 0.0);
    if (s.maxima.size() != static_cast<size_t>(maxs.size())) s.maxima.assign(maxs.size(), 0.0);
    // Lowered first and raised last. ParseReal throws at the first bad entry, so the flag then
    // stays down and BoundsReady withholds the operation while the editor has edits.
    s.readable = false;
    // With minima "0", "x" and "2", the first is stored and the second throws, so the third and
    // all the maxima keep their earlier values.
    for (int i = 0; i < mins.size(); ++i) s.minima[i] = ParseReal(ToStd(mins[i]->text()));
    for (int i = 0; i < maxs.size(); ++i) s.maxima[i] = ParseReal(ToStd(maxs[i]->text()));
    s.readable = true;
}

void TFrmData::EditBounds(Slot slot) {
    const bool inputs = slot == kNormIn || slot == kDeIn;
    const bool normalisation = slot == kNormIn || slot == kNormOut;
    const int minEdit = normalisation ? (inputs ? kNormInMin : kNormOutMin) : (inputs ? kDeInMin : kDeOutMin);
    // The reference picks one of four flags in rules_, so the assignment to button below writes
    // straight into the window's rules.
    bool& button = normalisation ? (inputs ? rules_.inputEdit : rules_.outputEdit)
                                 : (inputs ? rules_.deInputEdit : rules_.deOutputEdit);
    // 1. Edits that hold text count as valid here.
    if (Filled(defaults_[minEdit])) valid_[minEdit] = true;
    if (Filled(defaults_[minEdit + 1])) valid_[minEdit + 1] = true;
    // Opening the editor can itself switch the button off: it stays on only when both default
    // bounds count as valid.
    button = valid_[minEdit] && valid_[minEdit + 1];

    EditorSlot& s = slots_[slot];
    // Bounds put right in the editor let the operation run again.
    bool& operation = normalisation ? rules_.normalise : rules_.deNormalise;
    // An editor already built is shown again as it is, with the entries left in it. Only a slot
    // not yet built needs the column count.
    if (s.built && s.editor) {
        Desktop().ShowModal(s.editor.get());
        // Reading must wait until the modal call has returned, or the entries would be taken
        // before the user had changed them.
        ReadEditor(slot);
    } else if (!Filled(inputs ? edtInputs_ : edtOutputs_)) {
        Message(inputs ? QStringLiteral("Inputs not defined") : QStringLiteral("Outputs not defined"));
    } else {
        BuildEditor(slot);
        // Built before it is read: an entry that does not convert leaves the
        // user's other entries in the editor for the next opening.
        s.built = true;
        Desktop().ShowModal(s.editor.get());
        // Emptying the vectors makes ReadEditor refill them with zeros for the present column
        // count. Otherwise, after a bad entry, bounds from an earlier set with the same number of
        // columns would remain behind it.
        s.minima.clear();
        s.maxima.clear();
        ReadEditor(slot);
    }
    // Not reached when an entry fails to convert, because ReadEditor throws. The test is for the
    // branch above that only gave a message and built nothing.
    if (s.built && s.readable) operation = true;
    editorOpened_ = true;
}

void TFrmData::BtnInputEditClick() { EditBounds(kNormIn); }

void TFrmData::BtnOutputEditClick() {
    EditBounds(kNormOut);
    if (outputLimitsEdited_) rules_.normalise = true;
}

void TFrmData::BtnDeInputEditClick() {
    EditBounds(kDeIn);
    // Reached only when EditBounds returned normally. NormaliseOrDenormalise overwrites the same
    // flag from the check box when the operation runs.
    deNormaliseInputs_ = true;
    if (deNormaliseInputs_ && deNormaliseOutputs_) rules_.deNormalise = true;
}

void TFrmData::BtnDeOutputEditClick() {
    EditBounds(kDeOut);
    deNormaliseOutputs_ = true;
    // Once both kinds have been through their editors the operation is allowed, whichever was
    // opened first.
    if (deNormaliseInputs_ && deNormaliseOutputs_) rules_.deNormalise = true;
}

// Bound to no control: the de-normalisation editors shown without waiting.
void TFrmData::BtnDeNormInputEditClick() {
    if (!Filled(edtInputs_)) {
        Message(QStringLiteral("Inputs not defined"));
        return;
    }
    EditorSlot& s = slots_[kDeIn];
    s.columns = ParseInteger(ToStd(edtInputs_->text()));
    // An editor already in the slot is kept, unlike in BuildEditor, which always makes a new one.
    if (!s.editor) s.editor = std::make_unique<TDeNormInputMinMax>(*this);
    // The built flag is not raised here, so in a slot not yet built the entries typed in this form
    // do not count as bounds for the operation.
    s.editor->CreateEdits(s.columns);
    Desktop().ShowModeless(s.editor.get());
}

void TFrmData::BtnDeNormOutputEditClick() {
    if (!Filled(edtOutputs_)) {
        Message(QStringLiteral("Outputs not defined"));
        return;
    }
    EditorSlot& s = slots_[kDeOut];
    s.columns = ParseInteger(ToStd(edtOutputs_->text()));
    if (!s.editor) s.editor = std::make_unique<TDeNormOutputMinMax>(*this);
    // As with the inputs, this fills the editor without marking the slot as built.
    s.editor->CreateEdits(s.columns);
    Desktop().ShowModeless(s.editor.get());
    rules_.deOutputEdit = true;
}

// Carries out either operation in four steps: note which kinds are checked, see that their bounds
// have been read, have the engine write the result under a temporary alias, and copy it back on
// success. The argument only selects the slots, flags, aliases and engine calls.
void TFrmData::NormaliseOrDenormalise(bool normalise) {
    const Slot in = normalise ? kNormIn : kDeIn;
    const Slot out = normalise ? kNormOut : kDeOut;
    const int inMin = normalise ? kNormInMin : kDeInMin;
    const int outMin = normalise ? kNormOutMin : kDeOutMin;
    bool& doInputs = normalise ? normaliseInputs_ : deNormaliseInputs_;
    bool& doOutputs = normalise ? normaliseOutputs_ : deNormaliseOutputs_;
    // The references point at members, so these assignments also replace what the editor buttons
    // recorded in the same flags.
    doInputs = (normalise ? chkInputsNorm_ : chkInputsDeNorm_)->isChecked();
    doOutputs = (normalise ? chkOutputsNorm_ : chkOutputsDeNorm_)->isChecked();
    // Bounds typed and applied without leaving their edit are judged here.
    if (normalise && ((doInputs && BoundsOutOfOrder(kNormInMin)) || (doOutputs && BoundsOutOfOrder(kNormOutMin)))) {
        // One pair is reported at a time, the inputs first. Nothing has been built or sent to the
        // engine at this point.
        NormBoundsLeft(doInputs && BoundsOutOfOrder(kNormInMin) ? kNormInMin : kNormOutMin);
        return;
    }

    // Columns whose editor was never opened take the default bounds.
    for (const auto& [slot, minEdit] : {std::pair{in, inMin}, std::pair{out, outMin}}) {
        EditorSlot& s = slots_[slot];
        if (Filled(defaults_[minEdit]) && Filled(defaults_[minEdit + 1]) && !s.built) {
            // The editor is built and read without being shown, so default bounds reach the engine
            // by the same path as typed ones. This happens for an unchecked kind too if both its
            // default edits are filled.
            BuildEditor(slot);
            // From now on the slot counts as built, so changing the default edits does not rebuild
            // it. Loading a file or closing the data set lowers the flag again.
            s.built = true;
            s.minima.clear();
            s.maxima.clear();
            ReadEditor(slot);
        } else if (s.built && s.editor && s.editor->HasEdits() && (slot == in ? doInputs : doOutputs)) {
            // An entry left unconvertible stops the operation here again
            // rather than sending the bounds read before it; the bounds of a
            // kind left unchanged are not sent, nor read.
            ReadEditor(slot);
        }
    }

    NB3Lib& engine = Engine();
    const EditorSlot& i = slots_[in];
    const EditorSlot& o = slots_[out];
    const QString prefix = normalise ? QStringLiteral("Normalisation") : QStringLiteral("DeNormalisation");
    const char* temporary = nullptr;
    // Stays empty when both kinds are processed, giving "Normalisation Successful"; with inputs
    // alone the message reads "Normalisation Inputs Successful".
    QString what;
    int code = 0;
    if (doInputs && !doOutputs) {
        temporary = normalise ? kNormaliseInputs : kDeNormaliseInputs;
        what = QStringLiteral(" Inputs");
        code = normalise ? engine.NormaliseInputs(kSourceData, temporary, i.minima, i.maxima)
                         : engine.DenormaliseInputs(kSourceData, temporary, i.minima, i.maxima);
    } else if (doOutputs && !doInputs) {
        temporary = normalise ? kNormaliseOutputs : kDeNormaliseOutputs;
        what = QStringLiteral(" Outputs");
        code = normalise ? engine.NormaliseOutputs(kSourceData, temporary, o.minima, o.maxima)
                         : engine.DenormaliseOutputs(kSourceData, temporary, o.minima, o.maxima);
    } else if (doInputs && doOutputs) {
        temporary = normalise ? kNormalise : kDeNormalise;
        code = normalise ? engine.NormaliseData(kSourceData, temporary, i.minima, i.maxima, o.minima, o.maxima)
                         : engine.DenormaliseData(kSourceData, temporary, i.minima, i.maxima, o.minima, o.maxima);
    } else {
        // With neither box checked there is nothing to send, and no message is given. BoundsReady
        // already keeps the buttons disabled in that case.
        return;
    }
    if (code == SUCCESS) {
        Message(prefix + what + QStringLiteral(" Successful"));
        // The alias is set in the three branches that lead here, so it is not null. After a
        // failure the source alias is left alone and only the message appears.
        CopyBack(temporary);
    } else {
        Message(prefix + what + QStringLiteral(" Not Successful"));
    }
}

void TFrmData::BtnNormalisationClick() { NormaliseOrDenormalise(true); }

void TFrmData::BtnDeNormalisationClick() { NormaliseOrDenormalise(false); }

// ---- enabling rules

bool TFrmData::BoundsOutOfOrder(int minEdit) const {
    // Speaks only when both texts are whole integers: a minimum of 20 with a maximum of 5 is out
    // of order, while equal bounds, an empty edit or "2.5" are not reported as such.
    int low = 0, high = 0;
    return TryParseInteger(ToStd(defaults_[minEdit]->text()), low) &&
           TryParseInteger(ToStd(defaults_[minEdit + 1]->text()), high) && high < low;
}

// Updates the editor buttons and the operation while a normalisation bound is being typed. It
// gives no message itself; that is left to NormBoundsLeft.
void TFrmData::NormDefaultChanged(int edit) {
    const bool inputs = edit == kNormInMin || edit == kNormInMax;
    const int minEdit = inputs ? kNormInMin : kNormOutMin;
    bool& ownButton = inputs ? rules_.inputEdit : rules_.outputEdit;
    const bool& otherButton = inputs ? rules_.outputEdit : rules_.inputEdit;
    bool& operation = rules_.normalise;
    QCheckBox* otherBox = inputs ? chkOutputsNorm_ : chkInputsNorm_;

    int value = 0;
    // A text that is not yet an integer, such as "" or "-", changes nothing: valid_ and the rules
    // keep what the last readable text gave them.
    if (!TryParseInteger(ToStd(defaults_[edit]->text()), value)) return;
    valid_[edit] = true;
    // The bounds are judged when the edit is left or applied, not at each
    // keystroke ("2" on the way to "20" is no error); meanwhile bounds out of
    // order do not enable the editor.
    if (BoundsOutOfOrder(minEdit)) {
        ownButton = operation = false;
    } else if (valid_[minEdit] && valid_[minEdit + 1]) {
        ownButton = operation = true;
    }
    // The other kind has its say last. If outputs are checked but their editor is not enabled,
    // typing 0 and 1 as input bounds raises the operation just above and this lowers it again.
    // With outputs unchecked, the input bounds are enough.
    if (otherBox->isChecked() && !otherButton) operation = false;
    if (!otherBox->isChecked() && ownButton) operation = true;
}

void TFrmData::NormBoundsLeft(int minEdit) {
    // Bounds that are in order, or that do not both read as integers, pass without a message.
    if (!BoundsOutOfOrder(minEdit)) return;
    const bool inputs = minEdit == kNormInMin;
    // Leaving the edit again (the message box itself takes the focus) does not
    // repeat the message for the same bounds.
    QString& refused = refusedBounds_[inputs ? 0 : 1];
    const QString bounds = defaults_[minEdit]->text() + QLatin1Char('/') + defaults_[minEdit + 1]->text();
    // Shown for a new pair of texts, or when the maximum was marked valid again since the last
    // refusal. Leaving "20/5" twice tells it once, while retyping the 5 lets it be told again.
    if (bounds != refused || valid_[minEdit + 1]) Message(QStringLiteral("Mins > Max"));
    refused = bounds;
    // Typing an integer in the maximum marks it valid again through NormDefaultChanged.
    valid_[minEdit + 1] = false;
    (inputs ? rules_.inputEdit : rules_.outputEdit) = false;
    // An unchecked kind takes no part in the operation, so its bad bounds do not stop the other
    // one.
    if ((inputs ? chkInputsNorm_ : chkOutputsNorm_)->isChecked()) rules_.normalise = false;
}

// Works out valid_ and the rules of both groups afresh from the texts as they stand. It is needed
// after a load, when the bounds keep their values and no edit event comes to update the flags.
void TFrmData::RefreshDefaults() {
    for (int edit = kNormInMin; edit <= kNormOutMax; ++edit) {
        int value = 0;
        // TryParseInteger is called only for its answer; the number itself is not used.
        valid_[edit] = TryParseInteger(ToStd(defaults_[edit]->text()), value);
    }
    for (int minEdit : {kNormInMin, kNormOutMin})
        if (BoundsOutOfOrder(minEdit)) valid_[minEdit + 1] = false;
    // Here any text will do, so "2.5" is valid as a de-normalisation bound but not as a
    // normalisation bound.
    for (int edit = kDeInMin; edit <= kDeOutMax; ++edit) valid_[edit] = Filled(defaults_[edit]);
    // Holds pointers to the flags, so that one loop body can write the results of both groups into
    // rules_.
    struct Group {
        int inMin, outMin;
        QCheckBox *inBox, *outBox;
        bool *inButton, *outButton, *operation;
    };
    for (const Group& g : {Group{kNormInMin, kNormOutMin, chkInputsNorm_, chkOutputsNorm_, &rules_.inputEdit,
                                 &rules_.outputEdit, &rules_.normalise},
                           Group{kDeInMin, kDeOutMin, chkInputsDeNorm_, chkOutputsDeNorm_, &rules_.deInputEdit,
                                 &rules_.deOutputEdit, &rules_.deNormalise}}) {
        // Each result decides its own editor button, and together they decide the operation. If
        // both boxes are checked but only the input bounds are valid, the input editor is offered
        // and the operation is not; with outputs unchecked, it would be.
        const bool in = g.inBox->isChecked() && valid_[g.inMin] && valid_[g.inMin + 1];
        const bool out = g.outBox->isChecked() && valid_[g.outMin] && valid_[g.outMin + 1];
        *g.inButton = in;
        *g.outButton = out;
        *g.operation = (in || out) && (in || !g.inBox->isChecked()) && (out || !g.outBox->isChecked());
    }
}

void TFrmData::DeNormDefaultChanged(int edit) {
    // Unlike the normalisation bounds, the text is neither parsed nor compared, so any change
    // counts as a valid bound.
    valid_[edit] = true;
    const bool inputs = edit == kDeInMin || edit == kDeInMax;
    // Counted from kDeInMin, minima have even offsets and maxima odd ones. The output minimum at
    // offset 2 therefore has its partner at 3, and the input maximum at 1 has its partner at 0.
    const int partner = (edit - kDeInMin) % 2 == 0 ? edit + 1 : edit - 1;
    bool& ownButton = inputs ? rules_.deInputEdit : rules_.deOutputEdit;
    bool& operation = rules_.deNormalise;
    // This only raises the flags; a missing partner leaves them as they were.
    if (valid_[partner]) ownButton = operation = true;
    if (inputs) {
        // Checked outputs without an enabled editor hold the operation back, and unchecked outputs
        // let the inputs go alone.
        if (chkOutputsDeNorm_->isChecked() && !rules_.deOutputEdit) operation = false;
        if (!chkOutputsDeNorm_->isChecked() && rules_.deInputEdit) operation = true;
    } else {
        if (chkOutputsDeNorm_->isChecked() && !rules_.deOutputEdit) operation = false;
        QCheckBox* box = edit == kDeOutMin ? chkInputsDeNorm_ : chkOutputsDeNorm_;
        if (!box->isChecked() && rules_.deOutputEdit) operation = true;
    }
}

void TFrmData::CheckBoxClicked(bool normalisation, bool inputs) {
    QCheckBox* box = normalisation ? (inputs ? chkInputsNorm_ : chkOutputsNorm_)
                                   : (inputs ? chkInputsDeNorm_ : chkOutputsDeNorm_);
    const int minEdit = normalisation ? (inputs ? kNormInMin : kNormOutMin) : (inputs ? kDeInMin : kDeOutMin);
    bool& inButton = normalisation ? rules_.inputEdit : rules_.deInputEdit;
    bool& outButton = normalisation ? rules_.outputEdit : rules_.deOutputEdit;
    // The references select the clicked kind's flag and the other kind's flag within one group, so
    // the same rules serve all four boxes.
    bool& ownButton = inputs ? inButton : outButton;
    const bool& otherButton = inputs ? outButton : inButton;
    bool& operation = normalisation ? rules_.normalise : rules_.deNormalise;

    // The bounds need only be present here; they are neither converted nor checked for order.
    if (box->isChecked() && Filled(defaults_[minEdit]) && Filled(defaults_[minEdit + 1])) {
        ownButton = true;
        if (normalisation) (inputs ? normaliseInputs_ : normaliseOutputs_) = true;
    } else {
        ownButton = false;
    }
    const bool anyEdit = inButton || outButton;
    // Unchecking a box has just lowered its own button, so the result is then the state of the
    // other one: the operation stays allowed while the other kind's editor is enabled. BoundsReady
    // still checks the bounds before the button is offered.
    operation = (!box->isChecked() || otherButton) && anyEdit;
}

} // namespace quillon
