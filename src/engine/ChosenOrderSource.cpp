#include "engine/ChosenOrderSource.h"

#include "engine/OpenPlatformSettings.h"

namespace fahuo::peers {

OrderListRead ChosenOrderSource::ReadOrderList() {
    current_ = ChoosesOpenPlatform(controls_) ? &openPlatform_ : &webPages_;
    return current_->ReadOrderList();
}

OrderSource& ChosenOrderSource::Current() const {
    if (current_)
        return *current_;
    return ChoosesOpenPlatform(controls_) ? openPlatform_ : webPages_;
}

}  // namespace fahuo::peers
