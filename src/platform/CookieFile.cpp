#include "platform/CookieFile.h"

#include <QFile>
#include <QSaveFile>

namespace fahuo {

QList<QNetworkCookie> CookieFile::Load(const QDateTime& now) {
    cookies_.clear();
    QFile file(path_);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // One cookie per line, as a Set-Cookie header carries it.
    for (const QByteArray& line : file.readAll().split('\n')) {
        for (const QNetworkCookie& cookie : QNetworkCookie::parseCookies(line.trimmed())) {
            if (cookie.isSessionCookie() || cookie.expirationDate() > now)
                Added(cookie);
        }
    }
    return cookies_;
}

bool CookieFile::Save() const {
    QSaveFile file(path_);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    for (const QNetworkCookie& cookie : cookies_)
        file.write(cookie.toRawForm(QNetworkCookie::Full) + '\n');
    return file.commit();
}

void CookieFile::Added(const QNetworkCookie& cookie) {
    for (QNetworkCookie& held : cookies_) {
        if (held.hasSameIdentifier(cookie)) {
            held = cookie;
            return;
        }
    }
    cookies_.append(cookie);
}

void CookieFile::Removed(const QNetworkCookie& cookie) {
    cookies_.removeIf([&](const QNetworkCookie& held) {
        return held.hasSameIdentifier(cookie) && held.value() == cookie.value();
    });
}

}  // namespace fahuo
