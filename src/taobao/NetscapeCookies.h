#pragma once

#include <QByteArray>
#include <QList>
#include <QNetworkCookie>
#include <QString>
#include <optional>

namespace fahuo {

// Cookies in the Netscape cookie-file format that curl and browser extensions write: one cookie
// per line, seven fields separated by tabs (domain, whether subdomains share it, path, secure,
// expiry in seconds since 1970 with 0 or nothing for a session cookie, name, value). Lines
// beginning "#" are comments, except "#HttpOnly_", which marks an HttpOnly cookie before its
// domain. A line that is not a cookie is a fault: nothing is read and error names the line.
std::optional<QList<QNetworkCookie>> ReadNetscapeCookies(const QByteArray& text,
                                                         QString* error = nullptr);

}  // namespace fahuo
