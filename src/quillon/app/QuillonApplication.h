#pragma once
// The application object. Besides the guard around every window event, it
// catches what escapes any event handler, shows its message and goes on, so
// no error ends the program.
#include <QApplication>

namespace quillon {

class Ui;

class QuillonApplication : public QApplication {
public:
    QuillonApplication(int& argc, char** argv);
    // Where escaped errors are shown; none: the standard error stream.
    void SetUi(Ui* ui) { ui_ = ui; }
    bool notify(QObject* receiver, QEvent* event) override;

private:
    Ui* ui_ = nullptr;
};

} // namespace quillon
