#pragma once
// The launcher, Quillon's main window: four buttons that open the MLP, Nerix,
// Kohonen and data-analysis windows. Closing it ends the program.
#include <QToolButton>
#include <QWidget>
#include <functional>

namespace quillon {

class Tnimbmain : public QWidget {
public:
    explicit Tnimbmain(QWidget* parent = nullptr);

    QToolButton* ffwd() const { return ffwd_; }
    QToolButton* BtnNerix() const { return nerix_; }
    QToolButton* BtnSom() const { return som_; }
    QToolButton* BtnData() const { return data_; }

    // What the buttons do, set once the windows exist (they are made after the launcher).
    void SetActions(std::function<void()> openMLP, std::function<void()> openNerix, std::function<void()> openSom,
                    std::function<void()> openData);
    // Run when the launcher has been closed.
    void SetOnClosed(std::function<void()> onClosed) { onClosed_ = std::move(onClosed); }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    QToolButton* ffwd_;
    QToolButton* nerix_;
    QToolButton* som_;
    QToolButton* data_;
    std::function<void()> openMLP_, openNerix_, openSom_, openData_;
    std::function<void()> onClosed_;
};

} // namespace quillon
