#pragma once

#include <QList>
#include <QStringList>
#include <functional>

#include "platform/UserDialogs.h"

namespace fahuo::test {

// Records every message (and, apart, every notice) and keeps a clipboard of its own. Questions
// are answered from a queue (Yes when it is empty) as soon as they are asked, or, with
// holdQuestions, stay open until the test answers them with Answer, as a seller who walked
// away would leave them.
class RecordingDialogs : public UserDialogs {
  public:
    void ShowMessage(const QString& text) override { messages.append(text); }
    void ShowNotice(const QString& text) override { notices.append(text); }
    void Ask(const Question& question, std::function<void(bool yes)> answered) override {
        questions.append(question.title + QLatin1Char('|') + question.text);
        yesByDefault.append(question.yesByDefault);
        if (holdQuestions) {
            open.append(std::move(answered));
            return;
        }
        const bool yes = answers.isEmpty() ? true : answers.takeFirst();
        if (answered)
            answered(yes);
    }
    QString ClipboardText() const override { return clipboard; }
    void SetClipboardText(const QString& text) override { clipboard = text; }
    void OpenInBrowser(const QString& address) override { opened.append(address); }

    QString LastMessage() const { return messages.isEmpty() ? QString() : messages.last(); }
    // Answers the oldest question still open.
    void Answer(bool yes) {
        if (open.isEmpty())
            return;
        std::function<void(bool)> answered = open.takeFirst();
        if (answered)
            answered(yes);
    }

    QStringList messages;
    QStringList notices;
    QStringList questions;
    QList<bool> yesByDefault;  // per question
    QList<bool> answers;
    bool holdQuestions = false;
    QList<std::function<void(bool)>> open;
    QString clipboard;
    QStringList opened;
};

}  // namespace fahuo::test
