#pragma once
// The four min/max editors of the data-analysis window: a minimum and a maximum
// edit per column, pre-filled with the window's default bounds. The window
// builds an editor's edits, shows it (or not) and reads the edits back.
#include <QDialog>
#include <QList>

class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;

namespace quillon {

class TFrmData;

class MinMaxEditor : public QDialog {
    Q_OBJECT

public:
    enum class Kind { NormInputs, NormOutputs, DeNormInputs, DeNormOutputs };

    MinMaxEditor(Kind kind, TFrmData& owner, QWidget* parent = nullptr);

    // Builds the edits for n columns: the n minimum edits with their column
    // labels, then the n maximum edits. A de-normalisation editor that already
    // holds its edits keeps them. A default edit that is not an integer raises
    // ConversionError (the edits made before it stay).
    void CreateEdits(int n);
    void AddMinEdit(int i);
    void AddMaxEdit(int i);
    // Drops the edits (Close All and Exit of the data window).
    void DiscardEdits();
    bool HasEdits() const { return built_; }

    const QList<QLineEdit*>& MinEdits() const { return minEdits_; }
    const QList<QLineEdit*>& MaxEdits() const { return maxEdits_; }
    int DefaultMin() const { return defaultMin_; }
    int DefaultMax() const { return defaultMax_; }
    QPushButton* CloseButton() const { return close_; }
    // The widget the edits are placed on; positions are within it.
    QWidget* Canvas() const { return canvas_; }

private:
    bool IsNormalisation() const { return kind_ == Kind::NormInputs || kind_ == Kind::NormOutputs; }
    QLineEdit* MinDefaultEdit() const;
    QLineEdit* MaxDefaultEdit() const;
    QLineEdit* NewEdit(const QString& name, int i, int top, int value);
    void ResizeCanvas(int columns);
    void CloseClicked();

    Kind kind_;
    TFrmData& owner_;
    QScrollArea* scroll_;
    QWidget* canvas_;
    QPushButton* close_;
    QList<QLineEdit*> minEdits_;
    QList<QLineEdit*> maxEdits_;
    QList<QLabel*> labels_;
    bool built_ = false;
    int defaultMin_ = 0;
    int defaultMax_ = 0;
};

class TInputMinMax : public MinMaxEditor {
public:
    explicit TInputMinMax(TFrmData& owner, QWidget* parent = nullptr) : MinMaxEditor(Kind::NormInputs, owner, parent) {}
};

class TOutputMinMax : public MinMaxEditor {
public:
    explicit TOutputMinMax(TFrmData& owner, QWidget* parent = nullptr) : MinMaxEditor(Kind::NormOutputs, owner, parent) {}
};

class TDeNormInputMinMax : public MinMaxEditor {
public:
    explicit TDeNormInputMinMax(TFrmData& owner, QWidget* parent = nullptr)
        : MinMaxEditor(Kind::DeNormInputs, owner, parent) {}
};

class TDeNormOutputMinMax : public MinMaxEditor {
public:
    explicit TDeNormOutputMinMax(TFrmData& owner, QWidget* parent = nullptr)
        : MinMaxEditor(Kind::DeNormOutputs, owner, parent) {}
};

} // namespace quillon
