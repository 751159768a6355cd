#include "platform/EmbeddedBrowser.h"

namespace fahuo {

bool HasEmbeddedBrowser() {
    return false;
}

EmbeddedBrowser MakeEmbeddedBrowser(const QString&) {
    return {};
}

}  // namespace fahuo
