#pragma once

#include <QString>
#include <functional>

namespace fahuo {

// A question with 是 and 否. The default button is also what Esc or closing the box answers.
struct Question {
    QString text;
    QString title;  // empty: the program's name
    bool yesByDefault = false;
};

// What the seller is shown or asked, and the clipboard: the window shows real message boxes,
// tests answer them. Nothing here waits for the seller: every call returns at once, so no box
// left open holds up the deliveries.
class UserDialogs {
  public:
    virtual ~UserDialogs() = default;

    // A message box with one OK button under the program's name, in front of the window until
    // the seller closes it. The same text already showing is not shown twice.
    virtual void ShowMessage(const QString& text) = 0;
    // A box that leaves the window usable while it stays up: for what the seller should read
    // without anything (such as the deliveries) waiting for the click.
    virtual void ShowNotice(const QString& text) = 0;
    // Asks and returns; `answered` runs once the seller has answered (true for 是), maybe after
    // many other events, so it must check that what it acts on is still there.
    virtual void Ask(const Question& question, std::function<void(bool yes)> answered) = 0;

    virtual QString ClipboardText() const = 0;
    virtual void SetClipboardText(const QString& text) = 0;

    virtual void OpenInBrowser(const QString& address) = 0;
};

}  // namespace fahuo
