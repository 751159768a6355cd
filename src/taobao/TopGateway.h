#pragma once

#include <QJsonObject>
#include <QString>
#include <functional>

#include "taobao/TopError.h"
#include "taobao/TopSignature.h"

namespace fahuo {

class Clock;
class HttpClient;

inline constexpr char kTopDefaultGateway[] = "https://eco.taobao.com/router/rest";

// What the seller gets from the open platform for the program: the application's key and
// secret, and the session key the seller's authorisation gave.
struct TopCredentials {
    QString appKey;
    QString appSecret;
    QString sessionKey;
};

// The answer of one call: the object inside {"<method>_response": {...}} when it succeeded.
struct TopAnswer {
    TopError error;
    QJsonObject body;
    bool ok() const { return error.ok(); }
};

// Signed calls to the open platform's REST gateway: a form-encoded UTF-8 POST of the system
// parameters (method, app_key, session, timestamp in GMT+8 from the clock, v 2.0, format json,
// sign_method, sign) and the method's own, through the program's HTTP client without the
// seller's Taobao cookies. Errors come back as values; nothing is retried here.
class TopGateway {
  public:
    TopGateway(HttpClient& http, Clock& clock, QString gatewayUrl, TopCredentials credentials,
               TopSignMethod signMethod = TopSignMethod::HmacSha256);

    TopAnswer Call(const QString& method, const TopParameters& parameters);

    // The form body of a call made now, signed; what Call sends.
    QByteArray SignedForm(const QString& method, const TopParameters& parameters) const;

    void SetTimeoutSeconds(int seconds) { timeoutSeconds_ = seconds; }
    // Told of every call limit (code 7) a call meets, with the wait the gateway asks for; true
    // calls again (a call meets at most kCallLimitRetries of them), false hands the error back.
    void SetOnCallLimited(std::function<bool(const TopError&)> wait) {
        onCallLimited_ = std::move(wait);
    }
    static constexpr int kCallLimitRetries = 3;
    const QString& gatewayUrl() const { return gatewayUrl_; }

    // "taobao.trades.sold.get" answers under "trades_sold_get_response".
    static QString ResponseKey(const QString& method);

  private:
    HttpClient& http_;
    Clock& clock_;
    QString gatewayUrl_;
    TopCredentials credentials_;
    TopSignMethod signMethod_;
    int timeoutSeconds_ = 30;
    std::function<bool(const TopError&)> onCallLimited_;

    TopAnswer CallOnce(const QString& method, const TopParameters& parameters);
};

}  // namespace fahuo
