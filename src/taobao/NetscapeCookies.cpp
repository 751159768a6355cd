#include "taobao/NetscapeCookies.h"

#include <QDateTime>

namespace fahuo {

std::optional<QList<QNetworkCookie>> ReadNetscapeCookies(const QByteArray& text, QString* error) {
    static const QByteArray kHttpOnly = "#HttpOnly_";
    QList<QNetworkCookie> cookies;
    const QList<QByteArray> lines = text.split('\n');
    for (qsizetype n = 0; n < lines.size(); ++n) {
        QByteArray line = lines[n];
        if (line.endsWith('\r'))
            line.chop(1);
        bool httpOnly = false;
        if (line.startsWith(kHttpOnly)) {
            httpOnly = true;
            line = line.mid(kHttpOnly.size());
        } else if (line.trimmed().isEmpty() || line.startsWith('#')) {
            continue;
        }
        const QList<QByteArray> f = line.split('\t');
        // Python's cookie jar leaves the expiry of a session cookie empty; curl writes 0.
        bool expiryOk = f.size() == 7 && f[4].isEmpty();
        const qint64 expiry = f.size() == 7 && !expiryOk ? f[4].toLongLong(&expiryOk) : 0;
        if (f.size() != 7 || f[0].isEmpty() || f[5].isEmpty() || !expiryOk) {
            if (error)
                *error =
                    QStringLiteral("line %1 is not a cookie of a Netscape cookie file").arg(n + 1);
            return std::nullopt;
        }
        QNetworkCookie cookie(f[5], f[6]);
        QString domain = QString::fromUtf8(f[0]);
        // A cookie its subdomains share is written with a leading dot, as Qt's jar expects.
        if (f[1].toUpper() == "TRUE" && !domain.startsWith(QLatin1Char('.')))
            domain.prepend(QLatin1Char('.'));
        cookie.setDomain(domain);
        cookie.setPath(QString::fromUtf8(f[2]));
        cookie.setSecure(f[3].toUpper() == "TRUE");
        cookie.setHttpOnly(httpOnly);
        if (expiry > 0)
            cookie.setExpirationDate(QDateTime::fromSecsSinceEpoch(expiry));
        cookies.append(cookie);
    }
    return cookies;
}

}  // namespace fahuo
