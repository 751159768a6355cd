#include "taobao/TopSignature.h"

#include <QCryptographicHash>
#include <QMessageAuthenticationCode>
#include <algorithm>
#include <utility>

namespace fahuo {

QString SignMethodName(TopSignMethod method) {
    switch (method) {
        case TopSignMethod::Md5:
            return QStringLiteral("md5");
        case TopSignMethod::HmacMd5:
            return QStringLiteral("hmac");
        case TopSignMethod::HmacSha256:
            return QStringLiteral("hmac-sha256");
    }
    return {};
}

std::optional<TopSignMethod> SignMethodFromName(const QString& name) {
    for (TopSignMethod m :
         {TopSignMethod::Md5, TopSignMethod::HmacMd5, TopSignMethod::HmacSha256}) {
        if (SignMethodName(m) == name)
            return m;
    }
    return std::nullopt;
}

QByteArray TopSigningText(const TopParameters& parameters) {
    // QString orders by UTF-16 code units, which differs from byte order above U+D7FF.
    QList<std::pair<QByteArray, QByteArray>> pairs;
    for (auto it = parameters.cbegin(); it != parameters.cend(); ++it) {
        if (it.key() == QLatin1String("sign") || it.value().isEmpty())
            continue;
        pairs.append({it.key().toUtf8(), it.value().toUtf8()});
    }
    std::sort(pairs.begin(), pairs.end());
    QByteArray text;
    for (const auto& [name, value] : pairs)
        text += name + value;
    return text;
}

QString TopSign(const TopParameters& parameters, const QString& secret, TopSignMethod method) {
    const QByteArray text = TopSigningText(parameters);
    const QByteArray key = secret.toUtf8();
    QByteArray digest;
    switch (method) {
        case TopSignMethod::Md5:
            digest = QCryptographicHash::hash(key + text + key, QCryptographicHash::Md5);
            break;
        case TopSignMethod::HmacMd5:
            digest = QMessageAuthenticationCode::hash(text, key, QCryptographicHash::Md5);
            break;
        case TopSignMethod::HmacSha256:
            digest = QMessageAuthenticationCode::hash(text, key, QCryptographicHash::Sha256);
            break;
    }
    return QString::fromLatin1(digest.toHex().toUpper());
}

}  // namespace fahuo
