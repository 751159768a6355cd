#include "taobao/HttpRequest.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QTimer>

#include "taobao/RequestUrl.h"
#include "taobao/ResponseCookies.h"
#include "taobao/SharedCookieJar.h"
#include "text/Gbk.h"
#include "text/TextRules.h"

namespace fahuo {
namespace {

const QString kDefaultAccept = QStringLiteral(
    "Accept: image/gif, image/x-xbitmap, image/jpeg, image/pjpeg, application/x-shockwave-flash, "
    "application/vnd.ms-excel, application/vnd.ms-powerpoint, application/msword, */*\r\n");

// The address as a header value: a line break or another control character in it is
// percent-encoded, so it can never start a header line of its own.
QString HeaderSafe(const QString& url) {
    QString out;
    out.reserve(url.size());
    for (const QChar c : url) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            out += QLatin1Char('%') +
                   QString::number(c.unicode(), 16).rightJustified(2, QLatin1Char('0')).toUpper();
        else
            out += c;
    }
    return out;
}

// The header lines to send: the caller's, then each default whose name they do not carry.
QString HeaderText(const HttpRequestArgs& args) {
    QString text = args.extraHeaders;
    auto addUnlessPresent = [&text](const QString& name, const QString& line) {
        if (!text.contains(name, Qt::CaseInsensitive))
            text += line;
    };
    addUnlessPresent(QStringLiteral("Accept: "), kDefaultAccept);
    addUnlessPresent(QStringLiteral("Referer: "),
                     QStringLiteral("Referer: ") + HeaderSafe(args.url) + QStringLiteral("\r\n"));
    addUnlessPresent(QStringLiteral("Accept-Language: "),
                     QStringLiteral("Accept-Language: zh-cn\r\n"));
    return text;
}

void SetHeaderLines(QNetworkRequest& request, const QString& text) {
    for (const QString& line : text.split(QLatin1Char('\n'))) {
        const qsizetype colon = line.indexOf(QLatin1Char(':'));
        if (colon <= 0)
            continue;
        const QString name = line.left(colon).trimmed();
        const QString value = line.mid(colon + 1).trimmed();
        if (!name.isEmpty())
            request.setRawHeader(name.toLatin1(), EncodeGbk(value));
    }
}

// Status line and headers of the final response, one per line; each Set-Cookie on its own.
QString RawHeaders(QNetworkReply* reply) {
    QString text =
        QStringLiteral("HTTP/1.1 %1 %2\r\n")
            .arg(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt())
            .arg(QString::fromLatin1(
                reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toByteArray()));
    for (const auto& [name, value] : reply->rawHeaderPairs()) {
        const QString n = QString::fromLatin1(name);
        // Several Set-Cookie headers reach us joined by line feeds.
        for (const QByteArray& part : value.split('\n'))
            text += n + QStringLiteral(": ") + DecodeGbk(part) + QStringLiteral("\r\n");
    }
    return text + QStringLiteral("\r\n");
}

bool IsRedirect(int status) {
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

// Scheme, host and port: cookies do not tell ports apart, so the host alone is not enough.
bool SameOrigin(const QUrl& a, const QUrl& b) {
    const int defaultA = a.scheme() == QLatin1String("https") ? 443 : 80;
    const int defaultB = b.scheme() == QLatin1String("https") ? 443 : 80;
    return a.scheme() == b.scheme() && a.host().compare(b.host(), Qt::CaseInsensitive) == 0 &&
           a.port(defaultA) == b.port(defaultB);
}

// Why a redirect from `from` to `next` is not followed; empty when it is. A form (the
// consignment) never leaves the host it was posted to, and nothing goes from https to http.
QString RedirectRefusal(const QUrl& origin, const QUrl& from, const QUrl& next, bool post,
                        int redirectsSoFar) {
    constexpr int kMostRedirects = 20;
    const QString where = next.toDisplayString(QUrl::RemoveUserInfo | QUrl::RemoveQuery);
    if (redirectsSoFar >= kMostRedirects)
        return QStringLiteral("转向次数过多（%1 次以上），停在：%2").arg(kMostRedirects).arg(where);
    if (next.scheme() != QLatin1String("http") && next.scheme() != QLatin1String("https"))
        return QStringLiteral("服务器转向了无法打开的地址：") + where;
    if (from.scheme() == QLatin1String("https") && next.scheme() == QLatin1String("http"))
        return QStringLiteral("服务器从加密连接转向了不加密的地址，没有跟过去：") + where;
    if (post && !SameOrigin(origin, next))
        return QStringLiteral(
                   "服务器把提交转到了另一个网站（%1），表单和登录信息不能带过去，没有跟过去")
            .arg(next.host() + QLatin1Char(':') +
                 QString::number(next.port(next.scheme() == QLatin1String("https") ? 443 : 80)));
    return {};
}

// The proxy serves plain http only; https goes direct, as the proxy is named for http.
class HttpOnlyProxy : public QNetworkProxyFactory {
  public:
    explicit HttpOnlyProxy(QNetworkProxy proxy) : proxy_(std::move(proxy)) {}
    QList<QNetworkProxy> queryProxy(const QNetworkProxyQuery& query) override {
        if (query.url().scheme() == QLatin1String("http"))
            return {proxy_};
        return {QNetworkProxy(QNetworkProxy::NoProxy)};
    }

  private:
    QNetworkProxy proxy_;
};

}  // namespace

HttpClient::HttpClient(QObject* parent)
    : QObject(parent), jar_(new SharedCookieJar(this)), manager_(new QNetworkAccessManager(this)) {
    manager_->setProxy(QNetworkProxy::NoProxy);  // the system's proxy settings are not used
    manager_->setCookieJar(jar_);
    jar_->setParent(this);  // shared with the proxied managers, owned here
}

HttpClient::~HttpClient() = default;

QNetworkAccessManager* HttpClient::ManagerFor(const QString& proxy) {
    const QString address = RemoveAllSpaces(proxy);
    if (address.isEmpty())
        return manager_;
    if (QNetworkAccessManager* m = proxied_.value(address))
        return m;
    const qsizetype colon = address.lastIndexOf(QLatin1Char(':'));
    const QString host = colon < 0 ? address : address.left(colon);
    const int port = colon < 0 ? 80 : address.mid(colon + 1).toInt();
    auto* m = new QNetworkAccessManager(this);
    m->setProxyFactory(new HttpOnlyProxy(
        QNetworkProxy(QNetworkProxy::HttpProxy, host, static_cast<quint16>(port))));
    m->setCookieJar(jar_);
    jar_->setParent(this);
    proxied_.insert(address, m);
    return m;
}

QByteArray HttpClient::Request(const HttpRequestArgs& args) {
    auto fail = [&args](const QString& why) {
        if (args.failure)
            *args.failure = why;
        return QByteArray();
    };
    if (args.failure)
        args.failure->clear();
    const QString method = args.method.trimmed().toUpper();
    if (!method.isEmpty() && method != QLatin1String("GET") && method != QLatin1String("POST"))
        return fail(QStringLiteral("不支持的请求方法：") + args.method);
    QUrl url = RequestUrl(args.url);
    if (!url.isValid())
        return fail(QStringLiteral("地址无效：") + args.url);
    if (!RemoveAllSpaces(args.userName).isEmpty()) {
        url.setUserName(args.userName);
        url.setPassword(args.password);
    }
    const QString headers = HeaderText(args);
    const bool post = method == QLatin1String("POST");

    // One time-out for the whole way, redirects included.
    const int timeoutMs = args.timeoutSeconds > 0 ? args.timeoutSeconds * 1000 : defaultTimeoutMs_;
    QTimer timer;
    timer.setSingleShot(true);
    timer.start(timeoutMs);
    const QString timedOutText =
        QStringLiteral("等待回应超时（%1 秒）").arg((timeoutMs + 999) / 1000);

    Hop hop{url, post ? QByteArray("POST") : QByteArray("GET"), args.postData, true};
    for (int redirects = 0;; ++redirects) {
        QNetworkReply* reply = Send(hop, args, headers);
        if (!Await(reply, timer, args.serviceMessages)) {
            reply->abort();  // closes the connection; nothing of it is kept
            reply->deleteLater();
            return fail(timedOutText);
        }
        const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        const QUrl location = reply->attribute(QNetworkRequest::RedirectionTargetAttribute).toUrl();
        if (!status.isValid() || !IsRedirect(status.toInt()) || location.isEmpty())
            return Finish(reply, args);
        reply->readAll();
        reply->deleteLater();

        const QUrl next = hop.url.resolved(location);
        const QString refusal = RedirectRefusal(url, hop.url, next, post, redirects);
        if (!refusal.isEmpty())
            return fail(refusal);
        // The seller's cookies and credentials go only where the request was made for, and not
        // back there either once the way has left it: the other host chose that address.
        hop.seller = hop.seller && SameOrigin(url, next);
        hop.url = next;
        if (!hop.seller)
            hop.url.setUserInfo(QString());
        if (status.toInt() != 307 && status.toInt() != 308) {
            hop.verb = "GET";
            hop.body.clear();
        }
    }
}

QNetworkReply* HttpClient::Send(const Hop& hop, const HttpRequestArgs& args,
                                const QString& headers) {
    QNetworkRequest request(hop.url);
    request.setHeader(QNetworkRequest::UserAgentHeader, QString::fromLatin1(kUserAgent));
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute,
                         QNetworkRequest::AlwaysNetwork);
    // Each redirect is looked at here: Qt's own following would copy the Cookie header along.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::ManualRedirectPolicy);
    SetHeaderLines(request, headers);

    const QString cookieText = Trim(args.cookieText);
    if (!hop.seller || args.withoutCookies) {
        // Nothing of the jar goes, and nothing the response sets is kept with the seller's.
        request.setRawHeader("Cookie", QByteArray());
        if (!hop.seller)
            request.setRawHeader("Authorization", QByteArray());
        request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
        request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    } else if (!cookieText.isEmpty()) {
        // A cookie text of the caller's replaces the jar's cookies for this request.
        QByteArray cookieHeader = EncodeGbk(cookieText);
        if (args.storeCookies) {
            for (const QNetworkCookie& c : jar_->cookiesForUrl(hop.url))
                cookieHeader += "; " + c.toRawForm(QNetworkCookie::NameAndValueOnly);
        }
        request.setRawHeader("Cookie", cookieHeader);
        request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
        if (!args.storeCookies)
            request.setAttribute(QNetworkRequest::CookieSaveControlAttribute,
                                 QNetworkRequest::Manual);
    }

    QNetworkAccessManager* manager = ManagerFor(args.proxy);
    if (hop.verb != "POST")
        return manager->get(request);
    if (hop.body.isEmpty())
        return manager->sendCustomRequest(request, "POST");
    if (!headers.contains(QStringLiteral("Content-Type: "), Qt::CaseInsensitive))
        request.setHeader(QNetworkRequest::ContentTypeHeader,
                          QStringLiteral("application/x-www-form-urlencoded"));
    return manager->post(request, hop.body);
}

bool HttpClient::Await(QNetworkReply* reply, QTimer& timer, bool serviceMessages) {
    if (reply->isFinished())
        return true;
    if (!timer.isActive())
        return false;
    QEventLoop loop;
    QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    loop.exec(serviceMessages ? QEventLoop::AllEvents : QEventLoop::ExcludeUserInputEvents);
    QObject::disconnect(reply, nullptr, &loop, nullptr);
    return reply->isFinished();
}

QByteArray HttpClient::Finish(QNetworkReply* reply, const HttpRequestArgs& args) {
    const QByteArray body = reply->readAll();
    // A status line means the server answered; without one the network failed first.
    if (!reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid()) {
        if (args.failure)
            *args.failure =
                reply->errorString().isEmpty() ? QStringLiteral("没有回应") : reply->errorString();
    } else if (args.finalUrl) {
        *args.finalUrl = reply->url();
    }
    if (args.returnedHeaders || args.returnedCookies) {
        const QString raw = RawHeaders(reply);
        if (args.returnedHeaders)
            *args.returnedHeaders = raw;
        if (args.returnedCookies)
            *args.returnedCookies = ReturnedCookieText(raw);
    }
    reply->deleteLater();
    return body;
}

}  // namespace fahuo
