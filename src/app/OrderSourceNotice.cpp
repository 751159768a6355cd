#include "app/OrderSourceNotice.h"

#include <QComboBox>
#include <QLabel>

#include "app/MainWindow.h"
#include "engine/OpenPlatformSettings.h"
#include "text/TextRules.h"

namespace fahuo {

void FollowOrderSourceChoice(MainWindow& window) {
    auto* choice = qobject_cast<QComboBox*>(window.Control(top_setting::kOrderSource));
    auto* notice = qobject_cast<QLabel*>(window.Control(QStringLiteral("标签_开放平台浏览器")));
    if (!choice || !notice)
        return;
    notice->setAlignment(Qt::AlignCenter);
    notice->setAutoFillBackground(true);
    notice->setMargin(40);
    auto follow = [choice, notice] {
        notice->setVisible(Trim(choice->currentText()) == top_setting::kOpenPlatform);
        notice->raise();  // over the browser, which is laid over page 1 after the controls
    };
    QObject::connect(choice, &QComboBox::currentTextChanged, notice, follow);
    QObject::connect(choice, &QComboBox::editTextChanged, notice, follow);
    follow();
}

}  // namespace fahuo
