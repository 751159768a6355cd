#pragma once

#include "engine/EngineSeams.h"

namespace fahuo {
class StoreModule;
}  // namespace fahuo

// The engine's peers over the program's modules, for the window and the end-to-end test.
namespace fahuo::peers {

// The key views of the store module.
class StoreKeys : public KeyViews {
  public:
    explicit StoreKeys(StoreModule& store) : store_(store) {}
    void RefreshCountKeyView() override;
    void RefreshCardKeyView() override;

  private:
    StoreModule& store_;
};

}  // namespace fahuo::peers
