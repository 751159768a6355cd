#include "taobao/TopError.h"

#include <QRegularExpression>
#include <limits>

#include "taobao/TopJson.h"

namespace fahuo {
namespace {

int Bounded(const QString& digits) {
    bool ok = false;
    const qlonglong n = digits.toLongLong(&ok);
    if (!ok || n > std::numeric_limits<int>::max())
        return std::numeric_limits<int>::max();
    return static_cast<int>(n);
}

TopFailure KindOf(int code, const QString& subCode) {
    switch (code) {
        case 7:
            return TopFailure::CallLimited;
        case 25:
            return TopFailure::BadSignature;
        case 26:
        case 27:
            return TopFailure::InvalidSession;
        case 28:
        case 29:
            return TopFailure::BadAppKey;
        case 30:
        case 31:
            return TopFailure::BadTimestamp;
        default:
            break;
    }
    if (subCode.startsWith(QLatin1String("isp.")))
        return TopFailure::RetryLater;
    if (subCode.startsWith(QLatin1String("isv.")))
        return TopFailure::RequestRejected;
    // 10 "service currently unavailable", 15 "remote service error" without a sub-code, and the
    // gateway's unknown error 1 are outages on Taobao's side.
    if (code == 1 || code == 10 || code == 15)
        return TopFailure::RetryLater;
    return TopFailure::RequestRejected;
}

}  // namespace

TopError ErrorFromResponse(const QJsonObject& e) {
    TopError error;
    error.code = TopJsonText(e.value(QStringLiteral("code")));
    error.msg = TopJsonText(e.value(QStringLiteral("msg")));
    error.subCode = TopJsonText(e.value(QStringLiteral("sub_code")));
    error.subMsg = TopJsonText(e.value(QStringLiteral("sub_msg")));
    error.requestId = TopJsonText(e.value(QStringLiteral("request_id")));
    bool numeric = false;
    const int code = error.code.toInt(&numeric);
    error.kind = KindOf(numeric ? code : -1, error.subCode);
    if (error.kind == TopFailure::CallLimited)
        error.waitSeconds = WaitSecondsOf(error.subMsg);
    return error;
}

int WaitSecondsOf(const QString& subMsg) {
    static const QRegularExpression beforeUnit(
        QStringLiteral("(\\d+)\\s*(?:more\\s+)?(?:seconds?|secs?|s\\b|秒)"),
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = beforeUnit.match(subMsg);
    if (m.hasMatch())
        return Bounded(m.captured(1));
    static const QRegularExpression number(QStringLiteral("\\d+"));
    QRegularExpressionMatchIterator it = number.globalMatch(subMsg);
    if (!it.hasNext())
        return 0;
    const QString only = it.next().captured(0);
    return it.hasNext() ? 0 : Bounded(only);
}

QString TopErrorText(const TopError& e) {
    // The gateway's own words, for the seller to quote when asking for help.
    const QString words = e.subMsg.isEmpty() ? e.msg : e.subMsg;
    const QString said = QStringLiteral("（%1 %2 %3）").arg(e.code, e.subCode, words).simplified();
    switch (e.kind) {
        case TopFailure::None:
            return {};
        case TopFailure::CallLimited:
            return e.waitSeconds > 0
                       ? QStringLiteral("开放平台调用次数超限，需等待%1秒").arg(e.waitSeconds)
                       : QStringLiteral("开放平台调用次数超限") + said;
        case TopFailure::BadSignature:
            return QStringLiteral("开放平台签名错误：AppSecret 与 AppKey 不符") + said;
        case TopFailure::InvalidSession:
            return QStringLiteral("开放平台授权已失效");
        case TopFailure::BadAppKey:
            return QStringLiteral("开放平台 AppKey 无效") + said;
        case TopFailure::BadTimestamp:
            return QStringLiteral("电脑时间与淘宝相差超过10分钟，请校准时间") + said;
        case TopFailure::RetryLater:
            return QStringLiteral("淘宝开放平台暂时出错，稍后重试") + said;
        case TopFailure::RequestRejected:
            return QStringLiteral("淘宝开放平台拒绝了请求") + said;
        case TopFailure::NetworkFailure:
            return QStringLiteral("连不上淘宝开放平台：") + e.detail;
        case TopFailure::BadAnswer:
            return QStringLiteral("淘宝开放平台的回应无法识别：") + e.detail;
    }
    return {};
}

}  // namespace fahuo
