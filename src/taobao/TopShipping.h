#pragma once

#include <QString>

#include "taobao/TopError.h"

namespace fahuo {

class TopGateway;

// What confirming a trade as shipped without logistics came to.
struct TopShipment {
    bool confirmed = false;       // shipped now, or already shipped before (B04)
    bool alreadyShipped = false;  // B04
    // Taobao's refusal code after "isv.logistics-dummy-service-error:": "B01" no such trade,
    // "B98" not a virtual item, "P03" the session expired (error is then InvalidSession), …
    QString refusal;
    TopError error;  // None when confirmed
};

// taobao.logistics.dummy.send for the whole trade.
TopShipment SendDummyShipment(TopGateway& gateway, const QString& tid);

}  // namespace fahuo
