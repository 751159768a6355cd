#pragma once

#include <QFile>
#include <QList>
#include <QNetworkCookie>
#include <QString>

namespace fahuo::test {

// Writes cookies as the Netscape cookie file fahuo-cli pass --cookies reads (a browser's export).
inline bool WriteCookieFile(const QString& path, const QList<QNetworkCookie>& cookies) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write("# Netscape HTTP Cookie File\n");
    for (const QNetworkCookie& c : cookies)
        file.write((c.isHttpOnly() ? "#HttpOnly_" : "") + c.domain().toLatin1() + "\tFALSE\t" +
                   c.path().toLatin1() + "\tFALSE\t0\t" + c.name() + "\t" + c.value() + "\n");
    return true;
}

}  // namespace fahuo::test
