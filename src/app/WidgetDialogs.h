#pragma once

#include <QPointer>
#include <QWidget>
#include <memory>

#include "platform/UserDialogs.h"

class QMessageBox;

namespace fahuo {

// The boxes as the seller sees them, not yet shown: a message with 确定 under the program's
// name, a question with 是 and 否 (否 the default) under its title or else the program's name.
std::unique_ptr<QMessageBox> MakeMessageBox(const QString& text, QWidget* parent = nullptr);
std::unique_ptr<QMessageBox> MakeQuestionBox(const QString& text, const QString& title,
                                             QWidget* parent = nullptr);

// Real message boxes over the main window, the system clipboard and the default browser.
class WidgetDialogs : public UserDialogs {
  public:
    explicit WidgetDialogs(QWidget* parent = nullptr) : parent_(parent) {}
    void SetParent(QWidget* parent) { parent_ = parent; }

    void ShowMessage(const QString& text) override;
    // A box of its own that is not modal and deletes itself when closed.
    void ShowNotice(const QString& text) override;
    bool AskYesNo(const QString& text, const QString& title) override;
    QString ClipboardText() const override;
    void SetClipboardText(const QString& text) override;
    void OpenInBrowser(const QString& address) override;

  private:
    // A hidden (tray) window would make the box appear nowhere near; no parent then.
    QWidget* VisibleParent() const;

    QPointer<QWidget> parent_;
};

}  // namespace fahuo
