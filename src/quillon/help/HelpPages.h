#pragma once
// The MLP help index and its pages: each page is a title, a list of text lines
// and an OK button that closes it. Shown without blocking.
#include <QDialog>
#include <QStringList>

class QLabel;
class QListWidget;
class QPushButton;

namespace quillon {

class Ui;

class HelpPage : public QDialog {
public:
    HelpPage(const QString& caption, const QString& title, const QStringList& lines, QWidget* parent = nullptr);

    QLabel* TitleLabel() const { return title_; }
    QListWidget* Lines() const { return lines_; }
    QPushButton* OkButton() const { return ok_; }

private:
    QLabel* title_;
    QListWidget* lines_;
    QPushButton* ok_;
};

class TFrmTrainFile : public HelpPage {
public:
    explicit TFrmTrainFile(QWidget* parent = nullptr);
};
class TFrmCreating : public HelpPage {
public:
    explicit TFrmCreating(QWidget* parent = nullptr);
};
class TFrmTraining : public HelpPage {
public:
    explicit TFrmTraining(QWidget* parent = nullptr);
};
class TFrmRecalling : public HelpPage {
public:
    explicit TFrmRecalling(QWidget* parent = nullptr);
};
class TFrmLoad : public HelpPage {
public:
    explicit TFrmLoad(QWidget* parent = nullptr);
};

// The index: buttons that show the pages without blocking ("Create" and
// "Loading Files" disabled), and "OK".
class TFrmMlpHelp : public QDialog {
public:
    TFrmMlpHelp(Ui& ui, QWidget* parent = nullptr);
    // The pages, made at start-up after the index.
    void SetPages(QWidget* trainFile, QWidget* creating, QWidget* training, QWidget* recalling, QWidget* load);

    QPushButton* CreateButton() const { return create_; }
    QPushButton* TrainingButton() const { return training_; }
    QPushButton* RecallButton() const { return recall_; }
    QPushButton* LoadButton() const { return load_; }
    QPushButton* FileFormatButton() const { return fileFormat_; }
    QPushButton* OkButton() const { return ok_; }

private:
    Ui& ui_;
    QWidget* pages_[5] = {};
    QPushButton* create_;
    QPushButton* training_;
    QPushButton* recall_;
    QPushButton* load_;
    QPushButton* fileFormat_;
    QPushButton* ok_;
};

} // namespace quillon
