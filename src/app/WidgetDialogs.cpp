#include "app/WidgetDialogs.h"

#include <QApplication>
#include <QClipboard>
#include <QDesktopServices>
#include <QGridLayout>
#include <QMessageBox>
#include <QPushButton>
#include <QUrl>

#include "app/MainWindow.h"

namespace fahuo {
namespace {

// Room in the title bar besides the title: the icon and the close button.
constexpr int kTitleBarExtra = 160;

// A box is as wide as its text needs, which may cut the title; a spacer across the bottom of its
// grid makes it at least as wide as the whole title.
void FitTitle(QMessageBox& box) {
    const int needed = box.fontMetrics().horizontalAdvance(box.windowTitle()) + kTitleBarExtra;
    if (auto* grid = qobject_cast<QGridLayout*>(box.layout()))
        grid->addItem(new QSpacerItem(needed, 0, QSizePolicy::Minimum, QSizePolicy::Minimum),
                      grid->rowCount(), 0, 1, grid->columnCount());
}

// A box of ours still up with that text: repeating a message adds no second box.
QMessageBox* ShowingAlready(const QString& text) {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        auto* box = qobject_cast<QMessageBox*>(widget);
        if (box && box->isVisible() && box->text() == text &&
            box->testAttribute(Qt::WA_DeleteOnClose))
            return box;
    }
    return nullptr;
}

}  // namespace

std::unique_ptr<QMessageBox> MakeMessageBox(const QString& text, QWidget* parent) {
    auto box = std::make_unique<QMessageBox>(QMessageBox::NoIcon, kProgramName, text,
                                             QMessageBox::Ok, parent);
    box->setDefaultButton(QMessageBox::Ok);
    FitTitle(*box);
    return box;
}

std::unique_ptr<QMessageBox> MakeQuestionBox(const Question& question, QWidget* parent) {
    auto box = std::make_unique<QMessageBox>(
        QMessageBox::Question, question.title.isEmpty() ? kProgramName : question.title,
        question.text, QMessageBox::Yes | QMessageBox::No, parent);
    const QMessageBox::StandardButton byDefault =
        question.yesByDefault ? QMessageBox::Yes : QMessageBox::No;
    box->setDefaultButton(byDefault);
    box->setEscapeButton(byDefault);
    FitTitle(*box);
    return box;
}

QWidget* WidgetDialogs::VisibleParent() const {
    return parent_ && parent_->isVisible() ? parent_.data() : nullptr;
}

void WidgetDialogs::ShowMessage(const QString& text) {
    if (QMessageBox* shown = ShowingAlready(text)) {
        shown->raise();
        return;
    }
    QMessageBox* box = MakeMessageBox(text, VisibleParent()).release();
    box->setAttribute(Qt::WA_DeleteOnClose);
    // Modal to the window, without a loop of its own: the call returns at once.
    box->open();
}

void WidgetDialogs::ShowNotice(const QString& text) {
    if (QMessageBox* shown = ShowingAlready(text)) {
        shown->raise();
        return;
    }
    QMessageBox* box = MakeMessageBox(text, VisibleParent()).release();
    box->setWindowTitle(QString());
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setAttribute(Qt::WA_ShowWithoutActivating);
    // A message box is modal unless told otherwise.
    box->setWindowModality(Qt::NonModal);
    box->show();
}

void WidgetDialogs::Ask(const Question& question, std::function<void(bool yes)> answered) {
    QMessageBox* box = MakeQuestionBox(question, VisibleParent()).release();
    box->setAttribute(Qt::WA_DeleteOnClose);
    QObject::connect(box, &QMessageBox::finished, box, [box, answered = std::move(answered)](int) {
        if (answered)
            answered(box->clickedButton() == box->button(QMessageBox::Yes));
    });
    box->open();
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
