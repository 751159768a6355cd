#pragma once

#include <QPointer>
#include <QWidget>
#include <memory>

#include "platform/UserDialogs.h"

class QMessageBox;

namespace fahuo {

// The boxes as the seller sees them, not yet shown: a message with 确定 under the program's
// name, a question with 是 and 否 under its title or else the program's name. Each is wide
// enough for its whole title.
std::unique_ptr<QMessageBox> MakeMessageBox(const QString& text, QWidget* parent = nullptr);
std::unique_ptr<QMessageBox> MakeQuestionBox(const Question& question, QWidget* parent = nullptr);

// Real message boxes over the main window, the system clipboard and the default browser. No box
// runs an event loop of its own: each is opened and the call returns, so the monitor cycle's
// waits go on underneath; a question's answer arrives through its callback.
class WidgetDialogs : public UserDialogs {
  public:
    explicit WidgetDialogs(QWidget* parent = nullptr) : parent_(parent) {}
    void SetParent(QWidget* parent) { parent_ = parent; }

    // In front of the window (the window takes no clicks while it is up); deletes itself when
    // closed.
    void ShowMessage(const QString& text) override;
    // A box of its own that is not modal, does not take the keyboard from what the seller is
    // typing, and deletes itself when closed.
    void ShowNotice(const QString& text) override;
    void Ask(const Question& question, std::function<void(bool yes)> answered) override;
    QString ClipboardText() const override;
    void SetClipboardText(const QString& text) override;
    void OpenInBrowser(const QString& address) override;

  private:
    // A hidden (tray) window would make the box appear nowhere near; no parent then.
    QWidget* VisibleParent() const;

    QPointer<QWidget> parent_;
};

}  // namespace fahuo
