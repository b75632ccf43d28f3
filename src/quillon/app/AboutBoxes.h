#pragma once
// The about boxes: a title line, the window's name, a small picture, credit
// lines and an OK button that closes the box. Shown without blocking.
#include <QDialog>
#include <QStringList>

class QLabel;
class QListWidget;
class QPushButton;

namespace quillon {

class AboutBox : public QDialog {
public:
    AboutBox(const QString& caption, const QString& name, QWidget* parent = nullptr);

    QLabel* TitleLabel() const { return title_; }
    QLabel* NameLabel() const { return name_; }
    QListWidget* Credits() const { return credits_; }
    QPushButton* OkButton() const { return ok_; }

private:
    QLabel* title_;
    QLabel* name_;
    QListWidget* credits_;
    QPushButton* ok_;
};

// MLP window, Help > About.
class TBPabout : public AboutBox {
public:
    explicit TBPabout(QWidget* parent = nullptr);
};

// Nerix window, Help > About.
class TNerixAbout : public AboutBox {
public:
    explicit TNerixAbout(QWidget* parent = nullptr);
};

// Kohonen window, Help > About.
class TSomabout : public AboutBox {
public:
    explicit TSomabout(QWidget* parent = nullptr);
};

// Data-analysis window, Help > About.
class TForm1 : public AboutBox {
public:
    explicit TForm1(QWidget* parent = nullptr);
};

} // namespace quillon
