// Closing the window, the tray it hides in and the ways it comes forward again.
#include <QCloseEvent>
#include <QPointer>
#include <QSystemTrayIcon>
#include <QTabWidget>

#include "app/MainWindow.h"

namespace fahuo {

void MainWindow::closeEvent(QCloseEvent* event) {
    if (ending_) {
        event->accept();
        return;
    }
    // The window stays until the seller has answered; the deliveries go on meanwhile.
    event->ignore();
    if (askingToClose_)
        return;
    askingToClose_ = true;
    inCloseEvent_ = true;
    // Enter or Esc on the question keeps the shop delivering: 是 is the default.
    dialogs_.Ask({QStringLiteral("是否最小化？"), QStringLiteral("提示"), true},
                 [this, window = QPointer<MainWindow>(this)](bool yes) {
                     if (!window)
                         return;
                     askingToClose_ = false;
                     if (yes) {
                         MinimiseToTray();
                         return;
                     }
                     ending_ = true;
                     if (shutdown_)
                         shutdown_();
                     if (!inCloseEvent_)
                         close();
                 });
    inCloseEvent_ = false;
    if (ending_)
        event->accept();
}

void MainWindow::MinimiseToTray() {
    trayForAlert_ = false;
    if (!trayAvailable_) {
        showMinimized();
        return;
    }
    hide();
    UpdateTrayTip();
    tray_->show();
}

void MainWindow::BringPageForward(int page) {
    if (collapsed_)
        ToggleCollapse();
    if (isHidden() || isMinimized())
        RestoreFromTray();
    tabs_->setCurrentIndex(page);
    raise();
    activateWindow();
}

void MainWindow::AlertInTray(const QString& title, const QString& text) {
    if (!tray_->isVisible()) {
        trayForAlert_ = true;
        UpdateTrayTip();
        tray_->show();
    }
    tray_->showMessage(title, text, QSystemTrayIcon::Warning, 30000);
}

void MainWindow::EndTrayAlert() {
    if (trayForAlert_ && isVisible())
        tray_->hide();
    trayForAlert_ = false;
}

void MainWindow::UpdateTrayTip() {
    const qint64 count = successCount_ ? successCount_() : 0;
    tray_->setToolTip(QStringLiteral("已经成功交易") + QString::number(count) +
                      QStringLiteral("笔生意"));
}

void MainWindow::RestoreFromTray() {
    trayForAlert_ = false;
    showNormal();
    raise();
    activateWindow();
    tray_->hide();
}

}  // namespace fahuo
