#include "taobao/TopGateway.h"

#include <QJsonParseError>
#include <QUrl>

#include "platform/Clock.h"
#include "taobao/HttpRequest.h"
#include "taobao/TopJson.h"
#include "taobao/TopTimestamp.h"

namespace fahuo {
namespace {

TopAnswer Failed(TopFailure kind, const QString& detail) {
    TopAnswer answer;
    answer.error.kind = kind;
    answer.error.detail = detail;
    return answer;
}

// The start of an answer that is not JSON, enough to recognise an error page.
QString Excerpt(const QByteArray& body) {
    return QString::fromUtf8(body.left(200)).simplified();
}

}  // namespace

TopGateway::TopGateway(HttpClient& http, Clock& clock, QString gatewayUrl,
                       TopCredentials credentials, TopSignMethod signMethod)
    : http_(http),
      clock_(clock),
      gatewayUrl_(std::move(gatewayUrl)),
      credentials_(std::move(credentials)),
      signMethod_(signMethod) {}

QString TopGateway::ResponseKey(const QString& method) {
    QString key = method;
    if (key.startsWith(QLatin1String("taobao.")))
        key.remove(0, 7);
    return key.replace(QLatin1Char('.'), QLatin1Char('_')) + QStringLiteral("_response");
}

QByteArray TopGateway::SignedForm(const QString& method, const TopParameters& parameters) const {
    TopParameters all = parameters;
    all.insert(QStringLiteral("method"), method);
    all.insert(QStringLiteral("app_key"), credentials_.appKey);
    all.insert(QStringLiteral("session"), credentials_.sessionKey);
    all.insert(QStringLiteral("timestamp"), TopTimestamp(clock_.NowUtc()));
    all.insert(QStringLiteral("v"), QStringLiteral("2.0"));
    all.insert(QStringLiteral("format"), QStringLiteral("json"));
    all.insert(QStringLiteral("sign_method"), SignMethodName(signMethod_));
    all.remove(QStringLiteral("sign"));
    all.insert(QStringLiteral("sign"), TopSign(all, credentials_.appSecret, signMethod_));
    QByteArray form;
    for (auto it = all.cbegin(); it != all.cend(); ++it) {
        if (it.value().isEmpty())
            continue;  // not signed, so not sent
        if (!form.isEmpty())
            form += '&';
        form += QUrl::toPercentEncoding(it.key()) + '=' + QUrl::toPercentEncoding(it.value());
    }
    return form;
}

TopAnswer TopGateway::Call(const QString& method, const TopParameters& parameters) {
    TopAnswer answer = CallOnce(method, parameters);
    for (int retry = 0; retry < kCallLimitRetries && answer.error.kind == TopFailure::CallLimited &&
                        onCallLimited_ && onCallLimited_(answer.error);
         ++retry)
        answer = CallOnce(method, parameters);  // signed again: a new timestamp
    return answer;
}

TopAnswer TopGateway::CallOnce(const QString& method, const TopParameters& parameters) {
    HttpRequestArgs args;
    args.url = gatewayUrl_;
    args.method = QStringLiteral("POST");
    args.postData = SignedForm(method, parameters);
    args.extraHeaders = QStringLiteral(
        "Content-Type: application/x-www-form-urlencoded;charset=utf-8\r\n"
        "Accept: application/json\r\n");
    args.withoutCookies = true;
    args.timeoutSeconds = timeoutSeconds_;
    QString failure;
    args.failure = &failure;
    const QByteArray body = http_.Request(args);
    if (!failure.isEmpty())
        return Failed(TopFailure::NetworkFailure, failure);

    QJsonParseError parseError;
    const QJsonDocument doc = ParseTopJson(body, &parseError);
    if (!doc.isObject())
        return Failed(TopFailure::BadAnswer,
                      body.isEmpty() ? QStringLiteral("空白回应") : Excerpt(body));
    const QJsonObject root = doc.object();
    const QJsonValue error = root.value(QStringLiteral("error_response"));
    if (error.isObject()) {
        TopAnswer answer;
        answer.error = ErrorFromResponse(error.toObject());
        return answer;
    }
    const QJsonValue content = root.value(ResponseKey(method));
    if (!content.isObject())
        return Failed(TopFailure::BadAnswer, QStringLiteral("缺少 ") + ResponseKey(method) +
                                                 QStringLiteral("：") + Excerpt(body));
    TopAnswer answer;
    answer.body = content.toObject();
    return answer;
}

}  // namespace fahuo
