#pragma once

#include <QString>

class QWidget;

namespace fahuo {

class Browser;

// The login browser as the window holds it: a widget that is also the Browser seam.
struct EmbeddedBrowser {
    QWidget* widget = nullptr;
    Browser* browser = nullptr;
};

// Whether this build has the embedded browser (QtWebEngine); the MinGW Windows build has not.
bool HasEmbeddedBrowser();
// A new browser keeping the seller's cookies in storageFolder; both members null without one.
EmbeddedBrowser MakeEmbeddedBrowser(const QString& storageFolder);

}  // namespace fahuo
