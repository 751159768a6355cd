#include "taobao/TopJson.h"

#include <QVariant>

#include "text/TextRules.h"

namespace fahuo {
namespace {

constexpr qsizetype kLongestSafeInteger = 15;  // digits a double always holds exactly

bool IsNumberChar(char c) {
    return (c >= '0' && c <= '9') || c == '-' || c == '+' || c == '.' || c == 'e' || c == 'E';
}

// "-" and digits only, with more digits than a double keeps.
bool IsLongInteger(QByteArrayView token) {
    const QByteArrayView digits = token.startsWith('-') ? token.sliced(1) : token;
    if (digits.size() <= kLongestSafeInteger)
        return false;
    for (char c : digits) {
        if (c < '0' || c > '9')
            return false;
    }
    return true;
}

QByteArray QuoteLongIntegers(const QByteArray& json) {
    QByteArray out;
    out.reserve(json.size() + 64);
    bool inString = false;
    for (qsizetype i = 0; i < json.size(); ++i) {
        const char c = json[i];
        if (inString) {
            out += c;
            if (c == '\\' && i + 1 < json.size())
                out += json[++i];
            else if (c == '"')
                inString = false;
            continue;
        }
        if (c == '"') {
            inString = true;
            out += c;
            continue;
        }
        // Outside strings only numbers hold digits or "-".
        if (c == '-' || (c >= '0' && c <= '9')) {
            qsizetype end = i;
            while (end < json.size() && IsNumberChar(json[end]))
                ++end;
            const QByteArrayView token(json.constData() + i, end - i);
            if (IsLongInteger(token))
                out += '"' + token.toByteArray() + '"';
            else
                out += token;
            i = end - 1;
            continue;
        }
        out += c;
    }
    return out;
}

}  // namespace

QJsonDocument ParseTopJson(const QByteArray& json, QJsonParseError* error) {
    return QJsonDocument::fromJson(QuoteLongIntegers(json), error);
}

QString TopJsonText(const QJsonValue& value) {
    switch (value.type()) {
        case QJsonValue::String:
            return value.toString();
        case QJsonValue::Bool:
            return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
        case QJsonValue::Double: {
            const QVariant v = value.toVariant();
            if (v.typeId() == QMetaType::LongLong)
                return QString::number(v.toLongLong());
            return NumberToText(value.toDouble());
        }
        default:
            return {};
    }
}

}  // namespace fahuo
