#pragma once

#include "engine/EngineSeams.h"

namespace fahuo {
class Controls;
}  // namespace fahuo

namespace fahuo::peers {

// The order source the seller chose in 组合框_订单来源: the web pages or the open platform. The
// choice is taken at each read of the list, so a pass works with one source from its read to its
// end and a change takes effect at the next pass.
class ChosenOrderSource : public OrderSource {
  public:
    ChosenOrderSource(const Controls& controls, OrderSource& webPages, OrderSource& openPlatform)
        : controls_(controls), webPages_(webPages), openPlatform_(openPlatform) {}

    OrderListRead ReadOrderList() override;
    ConsignmentReply ConfirmShipment(const OrderRecord& order) override {
        return Current().ConfirmShipment(order);
    }
    void RefreshBrowser() override { Current().RefreshBrowser(); }
    OrderRoute Route() const override { return Current().Route(); }
    OrderListRead ReadNewlyPaid() override { return Current().ReadNewlyPaid(); }
    void NewlyPaidHandled(const QStringList& orderNumbers) override {
        Current().NewlyPaidHandled(orderNumbers);
    }
    SubOrderCheck Check(const OrderRecord& order) override { return Current().Check(order); }

  private:
    // The source of the last read; before the first, the one chosen now.
    OrderSource& Current() const;

    const Controls& controls_;
    OrderSource& webPages_;
    OrderSource& openPlatform_;
    OrderSource* current_ = nullptr;
};

}  // namespace fahuo::peers
