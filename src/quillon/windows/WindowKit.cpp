/*
 * Makes the named controls, reads numbers from edit texts and remembers the last usable name of
 * each file dialog. The Is tests run the same parsers as the Read functions, so a text that passes
 * a check can also be read. Open, Save and SaveAsChosen differ in the dialog they show; all three
 * hand its answer to Take, which tests the name before storing it.
 */
#include "quillon/windows/WindowKit.h"

#include <QGridLayout>
#include <QRegularExpression>

#include "quillon/adapters/FileNames.h"
#include "quillon/client/NumberText.h"

namespace quillon {

QLineEdit* MakeEdit(const char* name, const QString& text, QWidget* parent) {
    auto* edit = Named(new QLineEdit(text, parent), name);
    return edit;
}

QRadioButton* MakeRadio(const char* name, const QString& caption) {
    return Named(new QRadioButton(caption), name);
}

QLabel* MakeTitle(const QString& text) {
    auto* label = new QLabel(text);
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
    label->setStyleSheet(QStringLiteral("color: navy"));
    return label;
}

QPushButton* MakeButton(const char* name, const QString& caption, QWidget* parent) {
    return Named(new QPushButton(caption, parent), name);
}

QAction* MakeItem(QMenu* menu, const char* name, const QString& caption) {
    // The menu owns the action it adds, so callers need not delete it.
    QAction* item = menu->addAction(caption);
    item->setObjectName(QString::fromLatin1(name));
    return item;
}

void AddRow(QGridLayout* grid, int row, const QString& caption, QWidget* control) {
    grid->addWidget(new QLabel(caption), row, 0);
    grid->addWidget(control, row, 1);
}

void SetReadOnly(std::initializer_list<QLineEdit*> edits, bool readOnly) {
    for (QLineEdit* edit : edits) edit->setReadOnly(readOnly);
}

void SetEnabled(std::initializer_list<QWidget*> controls, bool enabled) {
    for (QWidget* control : controls) control->setEnabled(enabled);
}

void SetEnabled(std::initializer_list<QAction*> items, bool enabled) {
    for (QAction* item : items) item->setEnabled(enabled);
}

bool IsIntegerText(const QString& text) {
    int value = 0;
    return ReadInteger(text, value);
}

bool IsRealText(const QString& text) {
    double value = 0.0;
    return ReadReal(text, value);
}

bool ReadInteger(const QString& text, int& value) { return TryParseInteger(ToStd(text), value); }

bool ReadReal(const QString& text, double& value) { return TryParseReal(ToStd(text), value); }

bool StillTypingZero(const QString& text) { return text == QLatin1String("0") || text == QLatin1String("0."); }

bool IsRealPrefix(const QString& text) {
    // Each part is optional, so "", "-", "." and "1e-" match, while "abc" and "1,5" do not.
    // Finished numbers such as "2.5" match as well, so a match alone does not mean the text is
    // incomplete.
    static const QRegularExpression prefix(QStringLiteral("^ *[+-]?[0-9]*\\.?[0-9]*([eE][+-]?[0-9]*)? *$"));
    return prefix.match(text).hasMatch();
}

QString EngineError(NB3Lib& engine) { return FromStd(engine.FetchErrorText()); }

bool DataReady(NB3Lib& engine, const std::string& data, int inputs, int outputs) {
    DataStructure shape;
    // The shape is looked at once the query has succeeded. With inputs 4 and outputs -1, a set of
    // 4 inputs, 2 outputs and 10 rows is ready; with outputs 3 it is not.
    return engine.QueryDataStructure(data, shape) == SUCCESS && shape.datarows > 0 && shape.inputs == inputs &&
           (outputs < 0 || shape.outputs == outputs);
}

std::optional<QString> DialogMemory::Open(Ui& ui, QWidget* owner, const QString& filter) {
    return Take(ui, owner, ui.OpenFile(owner, filter));
}

std::optional<QString> DialogMemory::Save(Ui& ui, QWidget* owner, const QString& filter) {
    return Take(ui, owner, ui.SaveFile(owner, filter));
}

std::optional<QString> DialogMemory::SaveAsChosen(Ui& ui, QWidget* owner, const QString& filter) {
    return Take(ui, owner, ui.SaveFileAsChosen(owner, filter));
}

std::optional<QString> DialogMemory::Take(Ui& ui, QWidget* owner, std::optional<QString> name) {
    // Cleared first, so a dialog cancelled after an earlier refusal is not taken for refused.
    refused_ = false;
    if (!name) return name;
    // The text returned is the reason for refusing, empty when the name can be used. A refusal,
    // like a cancel, leaves the name remembered earlier in last_.
    const std::string unusable = NB3Lib::UnusableFileName(ToStd(*name));
    if (!unusable.empty()) {
        refused_ = true;
        ui.Message(owner, FromStd(unusable));
        return std::nullopt;
    }
    last_ = *name;
    return name;
}

void DialogMemory::Complete(const QString& extension) {
    // Without a chosen name nothing is completed, so Last() stays empty instead of becoming a bare
    // extension.
    if (!last_.isEmpty()) last_ = WithExtension(last_, extension);
}

} // namespace quillon
