#pragma once
// The membership-count editors of the Nerix window: one count edit per input
// (TInMF) or per output (TOutMF), run modally from "Edit Input MFs" and
// "Edit Output MFs"; what the user leaves in them becomes the counts Create sends.
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <vector>

namespace quillon {

class MFCountEditor : public QDialog {
public:
    // The most count edits one editor builds; more would only freeze the desktop.
    static constexpr int kMaxCount = 500;

    const std::vector<QLineEdit*>& Edits() const { return edits_; }
    QPushButton* CloseButton() const { return close_; }
    // The editor was left with its Close button (not the system menu).
    bool ClosedByButton() const { return closedByButton_; }
    // The counts in the edits, in order; a text that is not an integer raises
    // ConversionError, the counts read before it kept in counts.
    void ReadCounts(std::vector<int>& counts) const;

protected:
    // prefix: "Input" or "Output"; value: the window's single count, as typed.
    MFCountEditor(const QString& caption, const QString& heading, const QString& prefix, QWidget* parent);
    // Frees the previous edits and builds count new ones holding value (an
    // integer text; ConversionError otherwise).
    void SetCount(int count, const QString& value);
    virtual void EditChanged(QLineEdit* edit) = 0;

private:
    void AddEdit(int index, const QString& text);

    QString prefix_;
    std::vector<QLineEdit*> edits_;
    std::vector<QWidget*> labels_;
    QWidget* area_;
    QPushButton* close_;
    bool closedByButton_ = false;
};

class TInMF : public MFCountEditor {
public:
    explicit TInMF(QWidget* parent = nullptr);
    void SetInputCount(int count, const QString& members) { SetCount(count, members); }

protected:
    // A count being typed is left as it is; Create reads it when the editor closes.
    void EditChanged(QLineEdit*) override {}
};

class TOutMF : public MFCountEditor {
public:
    explicit TOutMF(QWidget* parent = nullptr);
    void SetOutputCount(int count, const QString& actions) { SetCount(count, actions); }

protected:
    // A text that is not an integer becomes "2".
    void EditChanged(QLineEdit* edit) override;
};

} // namespace quillon
