#pragma once
// A scripted desktop for window tests: records messages, answers file dialogs
// from queues, runs modal forms through a hook instead of waiting for a user.
#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <deque>
#include <functional>
#include <optional>

#include "quillon/adapters/Ui.h"

namespace quillon::test {

class FakeUi : public Ui {
public:
    QStringList messages;             // every message box text, in order
    QStringList questions;            // every question asked
    bool answer = true;               // the answer to every question
    std::deque<std::optional<QString>> openAnswers; // next open dialog results (empty queue: cancel)
    std::deque<std::optional<QString>> saveAnswers; // next save dialog results
    QStringList openFilters, saveFilters;
    QStringList viewed;               // files shown with the viewer
    bool viewOpens = true;            // whether a program could open them
    QList<QWidget*> shownModeless;
    QList<QWidget*> shownModal;
    // Runs while a form is "modal": the test plays the user here, then the form closes.
    std::function<void(QWidget*)> onModal;
    // Runs at every ProcessMessages (between training epochs).
    std::function<void()> onProcessMessages;
    QString helpFile;
    int helpContentsShown = 0;
    int processed = 0;

    void Message(QWidget*, const QString& text) override { messages << text; }
    bool Question(QWidget*, const QString& text) override {
        questions << text;
        return answer;
    }
    std::optional<QString> OpenFile(QWidget*, const QString& filter) override {
        openFilters << filter;
        return Next(openAnswers);
    }
    std::optional<QString> SaveFile(QWidget*, const QString& filter) override {
        saveFilters << filter;
        return Next(saveAnswers);
    }
    void ShowModal(QWidget* form) override {
        shownModal << form;
        if (onModal) onModal(form);
        form->hide();
    }
    void ShowModeless(QWidget* form) override {
        shownModeless << form;
        form->show();
    }
    bool ViewFile(const QString& path) override {
        viewed << path;
        return viewOpens;
    }
    void SetHelpFile(const QString& name) override { helpFile = name; }
    QString HelpFile() const override { return helpFile; }
    void HelpContents() override { ++helpContentsShown; }
    void ProcessMessages() override {
        ++processed;
        if (onProcessMessages) onProcessMessages();
    }

private:
    static std::optional<QString> Next(std::deque<std::optional<QString>>& answers) {
        if (answers.empty()) return std::nullopt;
        const bool chosen = answers.front().has_value();
        const QString name = chosen ? *answers.front() : QString();
        answers.pop_front();
        return chosen ? std::optional<QString>(name) : std::nullopt;
    }
};

} // namespace quillon::test
