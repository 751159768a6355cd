#include "app/WidgetDialogs.h"

#include <QClipboard>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QMessageBox>
#include <QUrl>

#include "app/MainWindow.h"

namespace fahuo {

std::unique_ptr<QMessageBox> MakeMessageBox(const QString& text, QWidget* parent) {
    return std::make_unique<QMessageBox>(QMessageBox::NoIcon, kProgramName, text, QMessageBox::Ok,
                                         parent);
}

std::unique_ptr<QMessageBox> MakeQuestionBox(const QString& text, const QString& title,
                                             QWidget* parent) {
    auto box =
        std::make_unique<QMessageBox>(QMessageBox::Question, title.isEmpty() ? kProgramName : title,
                                      text, QMessageBox::Yes | QMessageBox::No, parent);
    box->setDefaultButton(QMessageBox::No);
    return box;
}

QWidget* WidgetDialogs::VisibleParent() const {
    return parent_ && parent_->isVisible() ? parent_.data() : nullptr;
}

void WidgetDialogs::ShowMessage(const QString& text) {
    MakeMessageBox(text, VisibleParent())->exec();
}

void WidgetDialogs::ShowNotice(const QString& text) {
    auto* box =
        new QMessageBox(QMessageBox::NoIcon, QString(), text, QMessageBox::Ok, VisibleParent());
    box->setAttribute(Qt::WA_DeleteOnClose);
    // A message box is modal unless told otherwise.
    box->setWindowModality(Qt::NonModal);
    box->show();
}

bool WidgetDialogs::AskYesNo(const QString& text, const QString& title) {
    return MakeQuestionBox(text, title, VisibleParent())->exec() == QMessageBox::Yes;
}

QString WidgetDialogs::ClipboardText() const {
    return QGuiApplication::clipboard()->text();
}

void WidgetDialogs::SetClipboardText(const QString& text) {
    QGuiApplication::clipboard()->setText(text);
}

void WidgetDialogs::OpenInBrowser(const QString& address) {
    QDesktopServices::openUrl(QUrl(address));
}

}  // namespace fahuo
