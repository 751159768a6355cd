#include "taobao/TopShipping.h"

#include "taobao/TopGateway.h"

namespace fahuo {
namespace {

const QString kDummyServiceError = QStringLiteral("isv.logistics-dummy-service-error");

bool IsSuccess(const QJsonValue& v) {
    return v.isBool() ? v.toBool() : v.toString() == QLatin1String("true");
}

}  // namespace

TopShipment SendDummyShipment(TopGateway& gateway, const QString& tid) {
    TopShipment shipment;
    const TopAnswer answer =
        gateway.Call(QStringLiteral("taobao.logistics.dummy.send"), {{QStringLiteral("tid"), tid}});
    if (!answer.ok()) {
        shipment.error = answer.error;
        const QString& sub = answer.error.subCode;
        if (sub.startsWith(kDummyServiceError + QLatin1Char(':')))
            shipment.refusal = sub.mid(kDummyServiceError.size() + 1);
        if (shipment.refusal == QLatin1String("B04")) {
            shipment.confirmed = true;
            shipment.alreadyShipped = true;
            shipment.error = TopError();
        } else if (shipment.refusal == QLatin1String("P03")) {
            shipment.error.kind = TopFailure::InvalidSession;
        }
        return shipment;
    }
    const QJsonObject shipping = answer.body.value(QStringLiteral("shipping")).toObject();
    if (IsSuccess(shipping.value(QStringLiteral("is_success")))) {
        shipment.confirmed = true;
        return shipment;
    }
    // An answer without an error that does not say it shipped: the trade is still to confirm.
    shipment.error.kind = TopFailure::BadAnswer;
    shipment.error.detail = QStringLiteral("没有说发货成功");
    return shipment;
}

}  // namespace fahuo
