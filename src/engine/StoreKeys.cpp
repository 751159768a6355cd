#include "engine/StoreKeys.h"

#include "store/StoreModule.h"

namespace fahuo::peers {

void StoreKeys::RefreshCountKeyView() {
    store_.RefreshCountKeyView();
}

void StoreKeys::RefreshCardKeyView() {
    store_.RefreshCardKeyView();
}

}  // namespace fahuo::peers
