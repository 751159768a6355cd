#include "channels/WebHook.h"

#include <QEventLoop>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QTimer>
#include <QUrl>

namespace fahuo {

bool IsFeishuHook(const QString& hookAddress) {
    const QString host = QUrl(hookAddress.trimmed()).host().toLower();
    return host == QLatin1String("open.feishu.cn") || host == QLatin1String("open.larksuite.com");
}

QByteArray RobotTextMessage(const QString& hookAddress, const QString& text) {
    QJsonObject message;
    if (IsFeishuHook(hookAddress)) {
        message.insert(QStringLiteral("msg_type"), QStringLiteral("text"));
        message.insert(QStringLiteral("content"), QJsonObject{{QStringLiteral("text"), text}});
    } else {
        message.insert(QStringLiteral("msgtype"), QStringLiteral("text"));
        message.insert(QStringLiteral("text"), QJsonObject{{QStringLiteral("content"), text}});
    }
    return QJsonDocument(message).toJson(QJsonDocument::Compact);
}

namespace {

// WeCom and DingTalk answer {"errcode":0,"errmsg":"ok"}, Feishu {"code":0,"msg":"success"}
// (older hooks {"StatusCode":0}); anything else not 0 is the robot refusing the message.
QString RobotRefusal(const QByteArray& body) {
    const QJsonObject answer = QJsonDocument::fromJson(body).object();
    for (const auto& [code, words] : {std::pair{"errcode", "errmsg"}, std::pair{"code", "msg"},
                                      std::pair{"StatusCode", "StatusMessage"}}) {
        const QJsonValue value = answer.value(QLatin1String(code));
        if (!value.isUndefined() && value.toInt() != 0)
            return QStringLiteral("机器人拒收（%1）：%2")
                .arg(value.toInt())
                .arg(answer.value(QLatin1String(words)).toString());
    }
    return {};
}

}  // namespace

QString PostToWebHook(const QString& hookAddress, const QByteArray& json, int timeoutMs) {
    const QUrl url(hookAddress.trimmed());
    if (!url.isValid() ||
        (url.scheme() != QLatin1String("http") && url.scheme() != QLatin1String("https")) ||
        url.host().isEmpty())
        return QStringLiteral("提醒网址不是 http 或 https 网址：%1").arg(hookAddress);
    QNetworkAccessManager manager;
    manager.setProxy(QNetworkProxy::NoProxy);  // as every other request of the program
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::ContentTypeHeader,
                      QStringLiteral("application/json; charset=utf-8"));
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::NoLessSafeRedirectPolicy);
    QNetworkReply* reply = manager.post(request, json);
    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    bool timedOut = false;
    QObject::connect(&timer, &QTimer::timeout, &loop, [&] {
        timedOut = true;
        loop.quit();
    });
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    timer.start(timeoutMs);
    if (!reply->isFinished())
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    QString failure;
    if (timedOut && !reply->isFinished()) {
        reply->abort();
        failure = QStringLiteral("等待回应超时（%1 秒）").arg((timeoutMs + 999) / 1000);
    } else {
        const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        if (!status.isValid())
            failure = reply->errorString();
        else if (status.toInt() < 200 || status.toInt() > 299)
            failure = QStringLiteral("网址回答 HTTP %1").arg(status.toInt());
        else
            failure = RobotRefusal(reply->readAll());
    }
    delete reply;
    return failure;
}

}  // namespace fahuo
