#pragma once

#include "engine/EngineSeams.h"

namespace fahuo {
class TaobaoModule;
}  // namespace fahuo

// The engine's peers over the program's modules, for the window and the end-to-end test.
namespace fahuo::peers {

// The shop the engine reads and consigns through: the program's Taobao module.
class TaobaoOrders : public OrderSource {
  public:
    explicit TaobaoOrders(TaobaoModule& taobao) : taobao_(taobao) {}
    OrderListRead ReadOrderList() override;
    ConsignmentReply ConfirmShipment(const OrderRecord& order) override;
    void RefreshBrowser() override;

  private:
    TaobaoModule& taobao_;
};

}  // namespace fahuo::peers
