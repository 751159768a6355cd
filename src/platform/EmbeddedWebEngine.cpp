#include "platform/EmbeddedBrowser.h"
#include "platform/WebEngineBrowser.h"

namespace fahuo {

bool HasEmbeddedBrowser() {
    return true;
}

EmbeddedBrowser MakeEmbeddedBrowser(const QString& storageFolder) {
    auto* browser = new WebEngineBrowser(storageFolder);
    return {browser, browser};
}

}  // namespace fahuo
