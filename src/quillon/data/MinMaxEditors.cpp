/*
 * Builds one modal editor dialog in four variants, chosen by Kind, that holds a minimum and a
 * maximum edit for each data column. A table row per Kind supplies captions, object names and
 * vertical positions, so the code below branches on Kind for little more than the owner's default
 * edits and its edited flags. CreateEdits drops old edits, sizes the canvas and then fills it; the
 * owner later reads the edits back through the lists. The edits sit on a scrolling canvas, while
 * the row captions and the Close button sit on the dialog itself.
 */
#include "quillon/data/MinMaxEditors.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <algorithm>

#include "quillon/client/NumberText.h"
#include "quillon/data/DataWindow.h"

namespace quillon {

namespace {

struct KindInfo {
    const char* caption;
    const char* minName;
    const char* maxName;
    const char* column;
    const char* labelName;
    const char* closeName;
    // Offsets from the canvas top. The scroll area has no frame and starts at y = 0, so the
    // constructor uses the same numbers to line up the "Minimum" and "Maximum" captions on the
    // dialog.
    int labelTop, minTop, maxTop;
};

const KindInfo& Info(MinMaxEditor::Kind kind) {
    // Indexed by the numeric value of Kind, so the rows must stay in the order of its enumerators.
    static const KindInfo infos[] = {
        {"Normalisation Inputs", "InputMin", "InputMax", "Input", "LblInputMinMax", "BtnInputNormClose", 60, 90, 120},
        {"Normalisation Outputs", "OutputMin", "OutputMax", "Output", "LblOutputMinMax", "BtnOutputNormClose", 60, 90,
         120},
        {"De-Normalisation Inputs", "InputMin", "InputMax", "Input", "LblInputMinMax", "BtnDeNormInClose", 85, 100,
         135},
        {"De-Normalisation Outputs", "OutputMin", "OutputMax", "Output", "LblOutputMinMax", "BtnDeNormOutClose", 85,
         100, 135},
    };
    return infos[static_cast<int>(kind)];
}

// Column i starts at x = 45 * i with i counted from 1; edits 40 wide leave a gap of 5.
constexpr int kColumnStep = 45;
constexpr int kEditWidth = 40;
constexpr int kStripWidth = 70; // the "Minimum" and "Maximum" labels left of the columns

} // namespace

MinMaxEditor::MinMaxEditor(Kind kind, TFrmData& owner, QWidget* parent) : QDialog(parent), kind_(kind), owner_(owner) {
    const KindInfo& info = Info(kind);
    setWindowTitle(QString::fromLatin1(info.caption));
    setModal(true);
    if (IsNormalisation())
        setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                       Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);

    auto* minimum = new QLabel(QStringLiteral("Minimum"), this);
    minimum->move(8, info.minTop + 4);
    auto* maximum = new QLabel(QStringLiteral("Maximum"), this);
    maximum->move(8, info.maxTop + 4);

    // The columns scroll, so a set of many columns still fits on the screen.
    scroll_ = new QScrollArea(this);
    scroll_->setFrameShape(QFrame::NoFrame);
    // Made without a parent because setWidget below hands it to the scroll area, which then owns
    // it.
    canvas_ = new QWidget;
    auto* title = new QLabel(QString::fromLatin1(info.caption), canvas_);
    QFont font = title->font();
    font.setBold(true);
    title->setFont(font);
    QPalette palette = title->palette();
    palette.setColor(QPalette::WindowText, Qt::blue);
    title->setPalette(palette);
    title->move(8, 16);
    scroll_->setWidget(canvas_);

    close_ = new QPushButton(QStringLiteral("Close"), this);
    close_->setObjectName(QString::fromLatin1(info.closeName));
    connect(close_, &QPushButton::clicked, this, [this] { CloseClicked(); });
    // Comes last because it moves and sizes scroll_, canvas_ and close_, which must all exist by
    // now.
    ResizeCanvas(0);
}

// Connected to the Close button alone. Only the two normalisation kinds tell the owner that limits
// were edited.
void MinMaxEditor::CloseClicked() {
    if (kind_ == Kind::NormInputs) owner_.SetInputLimitsEdited();
    if (kind_ == Kind::NormOutputs) owner_.SetOutputLimitsEdited();
    close();
}

QLineEdit* MinMaxEditor::MinDefaultEdit() const {
    switch (kind_) {
    case Kind::NormInputs: return owner_.EdtDefaultInputMins();
    case Kind::NormOutputs: return owner_.EdtDefaultOutputMins();
    case Kind::DeNormInputs: return owner_.EdtDefaultDenormInputMins();
    case Kind::DeNormOutputs: return owner_.EdtDefaultDenormOutputMins();
    }
    // Reached only for a value outside the enum. AddMinEdit uses the result unchecked, so a new
    // Kind needs a case here, in MaxDefaultEdit and a row in Info.
    return nullptr;
}

QLineEdit* MinMaxEditor::MaxDefaultEdit() const {
    switch (kind_) {
    case Kind::NormInputs: return owner_.EdtDefaultInputMax();
    case Kind::NormOutputs: return owner_.EdtDefaultOutputMax();
    case Kind::DeNormInputs: return owner_.EdtDefaultDenormInputMax();
    case Kind::DeNormOutputs: return owner_.EdtDefaultDenormOutputMax();
    }
    return nullptr;
}

void MinMaxEditor::CreateEdits(int n) {
    if (!IsNormalisation() && built_) return; // a de-normalisation editor keeps its edits
    DiscardEdits();
    // Set before the loops, so HasEdits() is true even when n is 0 or a conversion stops the build
    // part-way.
    built_ = true;
    ResizeCanvas(std::max(n, 0));
    for (int i = 1; i <= n; ++i) AddMinEdit(i);
    for (int i = 1; i <= n; ++i) AddMaxEdit(i);
}

QLineEdit* MinMaxEditor::NewEdit(const QString& name, int i, int top, int value) {
    auto* edit = new QLineEdit(canvas_);
    edit->setObjectName(name + QString::number(i));
    // The height follows the font, so the minimum and maximum rows never overlap.
    edit->setGeometry(kColumnStep * i, top, kEditWidth, edit->sizeHint().height());
    edit->setText(QString::number(value));
    // Text that is not a number stays as typed; it is shown in red until it reads.
    connect(edit, &QLineEdit::textChanged, edit, [edit](const QString& text) {
        double unused = 0;
        edit->setStyleSheet(TryParseReal(text.toStdString(), unused) ? QString() : QStringLiteral("color: red"));
    });
    // A child added to a parent that is already visible stays hidden until it is shown explicitly.
    edit->setVisible(true);
    return edit;
}

void MinMaxEditor::AddMinEdit(int i) {
    const KindInfo& info = Info(kind_);
    auto* label = new QLabel(QString::fromLatin1(info.column) + QString::number(i), canvas_);
    label->setObjectName(QString::fromLatin1(info.labelName) + QString::number(i));
    label->setGeometry(kColumnStep * i, info.labelTop, kEditWidth, label->sizeHint().height());
    label->setVisible(true);
    labels_.append(label);
    // Read again for each column. The label is already in labels_, so DiscardEdits still removes
    // it if this conversion throws.
    defaultMin_ = ParseInteger(MinDefaultEdit()->text().toStdString());
    minEdits_.append(NewEdit(QString::fromLatin1(info.minName), i, info.minTop, defaultMin_));
}

void MinMaxEditor::AddMaxEdit(int i) {
    const KindInfo& info = Info(kind_);
    defaultMax_ = ParseInteger(MaxDefaultEdit()->text().toStdString());
    maxEdits_.append(NewEdit(QString::fromLatin1(info.maxName), i, info.maxTop, defaultMax_));
}

void MinMaxEditor::DiscardEdits() {
    for (QLineEdit* edit : minEdits_) delete edit;
    for (QLineEdit* edit : maxEdits_) delete edit;
    for (QLabel* label : labels_) delete label;
    // The lists hold plain pointers that dangle after the deletes, so they are emptied at once.
    minEdits_.clear();
    maxEdits_.clear();
    labels_.clear();
    built_ = false;
}

// With 3 columns, 45 * 4 = 180 is raised to 260 and no scrolling is needed. With 20 columns, 45 *
// 21 = 945 exceeds the 900 limit, so the view stays at 900 and gains 20 in height for the
// horizontal scroll bar.
void MinMaxEditor::ResizeCanvas(int columns) {
    const KindInfo& info = Info(kind_);
    const int canvasWidth = std::max(kColumnStep * (columns + 1), 260);
    const int canvasHeight = info.maxTop + 40;
    canvas_->resize(canvasWidth, canvasHeight);
    const int viewWidth = std::min(canvasWidth, 900);
    const int scrollHeight = canvasHeight + (canvasWidth > viewWidth ? 20 : 0);
    scroll_->setGeometry(kStripWidth, 0, viewWidth + 2, scrollHeight);
    close_->move(kStripWidth + kColumnStep, scrollHeight + 8);
    resize(kStripWidth + viewWidth + 10, scrollHeight + 8 + close_->sizeHint().height() + 12);
}

} // namespace quillon
