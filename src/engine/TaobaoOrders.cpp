#include "engine/TaobaoOrders.h"

#include "taobao/TaobaoModule.h"

namespace fahuo::peers {

OrderListRead TaobaoOrders::ReadOrderList() {
    return taobao_.ReadOrders();
}

ConsignmentReply TaobaoOrders::ConfirmShipment(const OrderRecord& order) {
    return taobao_.ConfirmShipment(order);
}

void TaobaoOrders::RefreshBrowser() {
    taobao_.RefreshBrowser();
}

}  // namespace fahuo::peers
