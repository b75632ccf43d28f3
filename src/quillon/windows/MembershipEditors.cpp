/*
 * Builds a dialog holding one small count edit per input or output, and turns the texts left in
 * those edits back into integers. The base class owns the layout and the edits. SetCount fills it
 * and has to run before ReadCounts, which returns one value for each edit SetCount made. The two
 * derived classes supply the wording and the name prefix, and differ in how they answer a change
 * of text.
 */
#include "quillon/windows/MembershipEditors.h"

#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

#include "quillon/adapters/Text.h"
#include "quillon/client/NumberText.h"
#include "quillon/windows/IntegerEdit.h"
#include "quillon/windows/WindowKit.h"

namespace quillon {

MFCountEditor::MFCountEditor(const QString& caption, const QString& heading, const QString& prefix, QWidget* parent)
    : QDialog(parent), prefix_(prefix) {
    setWindowTitle(caption);
    setWindowFlags(Qt::Dialog | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(heading));
    // Edits and labels are placed by position, as their sizes are fixed.
    area_ = new QWidget;
    area_->setMinimumSize(100, 150);
    // Many inputs make a wide row of edits: it scrolls rather than stretching the editor.
    auto* scroll = new QScrollArea;
    scroll->setWidget(area_);
    scroll->setWidgetResizable(false);
    scroll->setMinimumHeight(180);
    layout->addWidget(scroll);
    close_ = MakeButton("BtnClose", QStringLiteral("Close"));
    layout->addWidget(close_);
    connect(close_, &QPushButton::clicked, this, [this] {
        // Set before close() so the flag is already right when the modal run returns to its
        // caller.
        closedByButton_ = true;
        close();
    });
}

void MFCountEditor::SetCount(int count, const QString& value) {
    // Deleting a child widget also takes it out of area_. The lists are emptied straight after, so
    // no dead pointer stays in them.
    for (QWidget* widget : edits_) delete widget;
    for (QWidget* widget : labels_) delete widget;
    edits_.clear();
    labels_.clear();
    // The value read as an integer and written back as one.
    const QString text = QString::number(ParseInteger(ToStd(value)));
    for (int i = 1; i <= count; ++i) AddEdit(i, text);
    // Room for one slot more than there are edits, plus a margin: 3 edits give 45 * 4 + 40 = 220,
    // while the last edit ends at 45 * 3 + 40 = 175.
    area_->resize(45 * (static_cast<int>(edits_.size()) + 1) + 40, 150);
}

void MFCountEditor::AddEdit(int index, const QString& text) {
    auto* edit = MakeEdit("", text, area_);
    edit->setObjectName(prefix_ + QString::number(index));
    edit->setGeometry(45 * index, 90, 40, 50);
    // A digit past what an int holds is taken back, not turned into "2".
    KeepWithinInteger({edit});
    // Connected after the starting text is in place, so only later changes reach EditChanged.
    connect(edit, &QLineEdit::textChanged, this, [this, edit] { EditChanged(edit); });
    edits_.push_back(edit);
    auto* label = new QLabel(prefix_ + QString::number(index), area_);
    label->setObjectName(QStringLiteral("Lbl") + prefix_ + QString::number(index));
    label->setGeometry(45 * index, 60, 40, 50);
    labels_.push_back(label);
    // Qt keeps a child hidden when it is added to a parent already on screen, so each one is shown
    // explicitly.
    edit->show();
    label->show();
}

void MFCountEditor::ReadCounts(std::vector<int>& counts) const {
    // Sized and zeroed first, so a ConversionError leaves zeros from the failing edit on: "4",
    // "x", "3" leaves 4, 0, 0.
    counts.assign(edits_.size(), 0);
    for (size_t i = 0; i < edits_.size(); ++i) counts[i] = ParseInteger(ToStd(edits_[i]->text()));
}

TInMF::TInMF(QWidget* parent)
    : MFCountEditor(QStringLiteral("Input Membership Functions"), QStringLiteral("Number of Input MemberShip Functions"),
                    QStringLiteral("Input"), parent) {
    setObjectName(QStringLiteral("InMF"));
}

TOutMF::TOutMF(QWidget* parent)
    : MFCountEditor(QStringLiteral("Output Membership Functions"),
                    QStringLiteral("Number of Output MemberShip Functions"), QStringLiteral("Output"), parent) {
    setObjectName(QStringLiteral("OutMF"));
}

void TOutMF::EditChanged(QLineEdit* edit) {
    // setText emits textChanged again, but "2" is an integer, so the nested call changes nothing
    // and the recursion ends there.
    if (!IsIntegerText(edit->text())) edit->setText(QStringLiteral("2"));
}

} // namespace quillon
