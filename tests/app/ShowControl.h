#pragma once

#include <QAbstractButton>
#include <QCoreApplication>
#include <QTabWidget>
#include <QTest>

#include "app/MainWindow.h"

namespace fahuo::test {

// Brings the page that holds the control to the front, as the seller would, and returns it.
inline QWidget* ShowControl(MainWindow& window, const QString& name) {
    QWidget* w = window.Control(name);
    QTabWidget* tabs = window.Tabs();
    for (int page = 0; page < tabs->count(); ++page) {
        if (tabs->widget(page)->isAncestorOf(w))
            tabs->setCurrentIndex(page);
    }
    QCoreApplication::processEvents();
    return w;
}

inline void ClickButton(MainWindow& window, const QString& name) {
    QTest::mouseClick(qobject_cast<QAbstractButton*>(ShowControl(window, name)), Qt::LeftButton);
}

}  // namespace fahuo::test
