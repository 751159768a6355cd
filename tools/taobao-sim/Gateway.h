#pragma once

#include <QHttpServerRequest>
#include <QHttpServerResponse>
#include <QString>

#include "TopShop.h"
#include "taobao/TopSignature.h"

using fahuo::TopParameters;

// A refusal as the platform writes it: {"error_response": {code, msg, sub_code, sub_msg}}.
struct Refusal {
    Refusal(int c = 0, QString m = {}, QString sc = {}, QString sm = {})
        : code(c), msg(std::move(m)), subCode(std::move(sc)), subMsg(std::move(sm)) {}
    int code;
    QString msg;
    QString subCode;
    QString subMsg;
};

// The application the sim's gateway knows, and the session key of the seller's authorisation.
struct GatewayOptions {
    QString appKey = QStringLiteral("12345678");
    QString appSecret = QStringLiteral("sim-app-secret");
    QString session = QStringLiteral("sim-session-key");
};

// The open platform's REST gateway (/router/rest) over the shop's trades and messages: it checks
// the system parameters, the signature (md5, hmac, hmac-sha256), the timestamp within 10 minutes
// of its own clock, the app key and the session, then answers the methods the program uses in
// the platform's JSON shapes.
class Gateway {
  public:
    Gateway(TopShop& shop, GatewayOptions options);
    QHttpServerResponse Answer(const QHttpServerRequest& request);

  private:
    struct MethodEntry {
        const char* name;
        bool needsSession;  // acts for a seller
        QJsonObject (Gateway::*run)(const TopParameters&, Refusal*);
    };
    static const MethodEntry kMethods[];

    QJsonObject TradesSoldGet(const TopParameters& p, Refusal* r);
    QJsonObject TradeFullInfoGet(const TopParameters& p, Refusal* r);
    QJsonObject DummySend(const TopParameters& p, Refusal* r);
    QJsonObject MessagesConsume(const TopParameters& p, Refusal* r);
    QJsonObject MessagesConfirm(const TopParameters& p, Refusal* r);
    QJsonObject UserPermit(const TopParameters& p, Refusal* r);

    TopShop& shop_;
    GatewayOptions options_;
};
