#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>
#include <optional>

namespace fahuo {

// The parameters of one open-platform call by name, system and method parameters together.
using TopParameters = QMap<QString, QString>;

enum class TopSignMethod { Md5, HmacMd5, HmacSha256 };

// "md5", "hmac", "hmac-sha256": the value of the sign_method parameter.
QString SignMethodName(TopSignMethod method);
std::optional<TopSignMethod> SignMethodFromName(const QString& name);

// What is signed: every parameter except "sign" and those with an empty value, ordered by the
// bytes of their UTF-8 names, written as name1value1name2value2… in UTF-8.
QByteArray TopSigningText(const TopParameters& parameters);

// The signature in upper-case hex: md5 hashes secret + text + secret; hmac and hmac-sha256 are
// HMAC-MD5 and HMAC-SHA256 of the text keyed by the secret.
QString TopSign(const TopParameters& parameters, const QString& secret, TopSignMethod method);

}  // namespace fahuo
