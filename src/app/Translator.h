#pragma once

#include <QStringList>

class QCoreApplication;

namespace fahuo {

// Qt's own texts in Chinese, as the rest of the window: the standard buttons of the message
// boxes (是/否/确定/取消), the edit boxes' context menus and the browser's.
class Translator {
  public:
    // Installs Qt's zh_CN translations into app, taken from Qt's translation folder or from a
    // "translations" folder beside the program (where a Windows installation carries them).
    // False when Qt's base translation is not found: Qt's texts then stay English.
    static bool Install(QCoreApplication& app);

    // The folders searched, in order.
    static QStringList Folders();
};

}  // namespace fahuo
