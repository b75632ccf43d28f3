#pragma once
// Small pieces shared by the network windows: making labelled controls,
// read-only switching, the number tests of the edit checks, and the record of
// the file last chosen in each dialog (the viewers compare against it).
#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QString>
#include <initializer_list>
#include <optional>
#include <string>

#include "quillon/adapters/Context.h"
#include "quillon/adapters/Text.h"

class QGridLayout;
class QWidget;

namespace quillon {

// A named control, so tests and the window's own code can find it by name.
template <typename W>
W* Named(W* widget, const char* name) {
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

QLineEdit* MakeEdit(const char* name, const QString& text = QString(), QWidget* parent = nullptr);
QPushButton* MakeButton(const char* name, const QString& caption, QWidget* parent = nullptr);
QRadioButton* MakeRadio(const char* name, const QString& caption);
// The bold navy heading above a window's pages.
QLabel* MakeTitle(const QString& text);
QAction* MakeItem(QMenu* menu, const char* name, const QString& caption);
// A caption label and an edit on one row of a grid.
void AddRow(QGridLayout* grid, int row, const QString& caption, QWidget* control);

void SetReadOnly(std::initializer_list<QLineEdit*> edits, bool readOnly);
void SetEnabled(std::initializer_list<QWidget*> controls, bool enabled);
void SetEnabled(std::initializer_list<QAction*> items, bool enabled);

// The edit checks' number tests: decimal text only, whatever the locale.
bool IsIntegerText(const QString& text);
bool IsRealText(const QString& text);
bool ReadInteger(const QString& text, int& value);
bool ReadReal(const QString& text, double& value);
// "0" and "0." pass the real checks unread: the user is still typing.
bool StillTypingZero(const QString& text);
// A text that typing more characters can still make a real ("", "-", "1e", ".").
bool IsRealPrefix(const QString& text);

// The engine's error text of the command that just failed.
QString EngineError(NB3Lib& engine);

// The data set under the alias holds rows with these input counts (and these
// output counts, unless outputs is negative): what a training or a recall on
// it needs before the engine can run it.
bool DataReady(NB3Lib& engine, const std::string& data, int inputs, int outputs = -1);

// The file a dialog last returned; empty until one was chosen. A name that no
// engine command can carry (NB3Lib::UnusableFileName) is refused as the
// dialog returns it, before anything is sent: its reason is shown in a
// message box, the dialog gives nothing, as when cancelled, and the name is
// not remembered; Refused() tells the two apart.
class DialogMemory {
public:
    std::optional<QString> Open(Ui& ui, QWidget* owner, const QString& filter);
    std::optional<QString> Save(Ui& ui, QWidget* owner, const QString& filter);
    // A save dialog whose name is written exactly as chosen (Ui::SaveFileAsChosen).
    std::optional<QString> SaveAsChosen(Ui& ui, QWidget* owner, const QString& filter);
    bool Refused() const { return refused_; }
    const QString& Last() const { return last_; }
    // The name the file was saved under, after its extension was completed,
    // so the viewer shows the file that exists.
    void Complete(const QString& extension);

private:
    std::optional<QString> Take(Ui& ui, QWidget* owner, std::optional<QString> name);

    QString last_;
    bool refused_ = false;
};

} // namespace quillon
