#pragma once
// Quillon's help: a window with a list of topics and the text of the chosen one.
#include <QString>
#include <QWidget>

class QListWidget;
class QPushButton;
class QTextBrowser;

namespace quillon {

struct HelpTopic {
    QString title;
    QString html;
};

// The topics of a help file; the contents page comes first. An unknown file
// name gives the topics of "Nb3help.hlp".
const QList<HelpTopic>& HelpTopics(const QString& helpFile);

class HelpWindow : public QWidget {
public:
    explicit HelpWindow(QWidget* parent = nullptr);

    // Shows the contents page of the help file.
    void ShowContents(const QString& helpFile);
    QString CurrentTitle() const;
    QString CurrentText() const;
    QPushButton* CloseButton() const { return close_; }

private:
    void ShowTopic(int index);

    QString helpFile_;
    QListWidget* topics_;
    QTextBrowser* text_;
    QPushButton* close_;
};

} // namespace quillon
