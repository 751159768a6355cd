#include "taobao/PageText.h"

#include <QStringList>

#include "text/Gbk.h"

namespace fahuo {
namespace {

constexpr qsizetype kLongestEntity = 16;  // "&#x0010FFFF;" and the like

bool IsControl(QChar c) {
    return c.unicode() < 0x20 || c.unicode() == 0x7F;
}

int DigitValue(QChar d, int base) {
    const char16_t c = d.unicode();
    int v = -1;
    if (c >= u'0' && c <= u'9')
        v = c - u'0';
    else if (c >= u'a' && c <= u'f')
        v = c - u'a' + 10;
    else if (c >= u'A' && c <= u'F')
        v = c - u'A' + 10;
    return v < base ? v : -1;
}

// The character an entity's name (between "&" and ";") stands for.
bool EntityCharacter(QStringView name, char32_t* code) {
    static const struct {
        const char* name;
        char32_t code;
    } kNamed[] = {{"amp", U'&'},  {"lt", U'<'},    {"gt", U'>'},
                  {"quot", U'"'}, {"apos", U'\''}, {"nbsp", U'\u00A0'}};
    for (const auto& n : kNamed) {
        if (name == QLatin1String(n.name)) {
            *code = n.code;
            return true;
        }
    }
    if (name.size() < 2 || name[0] != QLatin1Char('#'))
        return false;
    const bool hex = name[1] == QLatin1Char('x') || name[1] == QLatin1Char('X');
    const QStringView digits = name.mid(hex ? 2 : 1);
    if (digits.isEmpty())
        return false;
    const int base = hex ? 16 : 10;
    char32_t value = 0;
    for (QChar d : digits) {
        const int v = DigitValue(d, base);
        if (v < 0)
            return false;
        value = value * base + static_cast<char32_t>(v);
        if (value > 0x10FFFF)
            return false;
    }
    if (value == 0 || (value >= 0xD800 && value <= 0xDFFF))
        return false;
    *code = value;
    return true;
}

}  // namespace

QString DecodeHtmlEntities(const QString& text) {
    if (!text.contains(QLatin1Char('&')))
        return text;
    QString out;
    out.reserve(text.size());
    qsizetype i = 0;
    while (i < text.size()) {
        if (text[i] == QLatin1Char('&')) {
            // Looked for only as far as an entity can reach: a text of many "&" and no ";"
            // would otherwise be searched to its end from each of them.
            const qsizetype reach = QStringView(text).mid(i + 1, kLongestEntity).indexOf(u';');
            const qsizetype semicolon = reach < 0 ? -1 : i + 1 + reach;
            char32_t code = 0;
            if (semicolon > i && semicolon - i <= kLongestEntity &&
                EntityCharacter(QStringView(text).mid(i + 1, semicolon - i - 1), &code)) {
                out += QString::fromUcs4(&code, 1);
                i = semicolon + 1;
                continue;
            }
        }
        out += text[i];
        ++i;
    }
    return out;
}

QString WithoutControlCharacters(const QString& text) {
    QString out = text;
    out.removeIf(IsControl);
    return out;
}

QString PageFieldText(const QString& raw) {
    return WithoutControlCharacters(DecodeHtmlEntities(raw));
}

qsizetype MarkupEnd(const QString& html, qsizetype at) {
    if (at < 0 || at + 1 >= html.size() || html[at] != QLatin1Char('<'))
        return -1;
    const QChar next = html[at + 1];
    if (html.mid(at, 4) == QLatin1String("<!--")) {
        const qsizetype end = html.indexOf(QLatin1String("-->"), at + 4);
        return end < 0 ? html.size() : end + 3;
    }
    const bool tag = (next.unicode() < 0x80 && next.isLetter()) || next == QLatin1Char('/') ||
                     next == QLatin1Char('!') || next == QLatin1Char('?');
    if (!tag)
        return -1;
    QChar quote;
    for (qsizetype i = at + 1; i < html.size(); ++i) {
        const QChar c = html[i];
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
        } else if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            quote = c;
        } else if (c == QLatin1Char('>')) {
            return i + 1;
        }
    }
    return html.size();
}

QString VisibleText(const QString& html, qsizetype maxLength) {
    qsizetype i = html.indexOf(QLatin1String("<body"), 0, Qt::CaseInsensitive);
    if (i < 0)
        i = qMax<qsizetype>(0, html.indexOf(QLatin1String("</head"), 0, Qt::CaseInsensitive));
    QString text;
    while (i < html.size()) {
        const qsizetype end = MarkupEnd(html, i);
        if (end < 0) {
            qsizetype next = html.indexOf(QLatin1Char('<'), i + 1);
            next = next < 0 ? html.size() : next;
            text += QStringView(html).mid(i, next - i);
            i = next;
            continue;
        }
        text += QLatin1Char(' ');
        const QString tag = html.mid(i + 1, end - i - 1);
        i = end;
        // What a script or a style holds is not shown.
        for (const QLatin1StringView name :
             {QLatin1StringView("script"), QLatin1StringView("style")}) {
            if (tag.startsWith(name, Qt::CaseInsensitive) &&
                (tag.size() == name.size() || !tag[name.size()].isLetterOrNumber())) {
                const qsizetype close =
                    html.indexOf(QStringLiteral("</") + name, end, Qt::CaseInsensitive);
                i = close < 0 ? html.size() : close;
            }
        }
    }
    text = DecodeHtmlEntities(text);
    for (QChar& c : text) {
        if (IsControl(c) || c == QChar(0x00A0))
            c = QLatin1Char(' ');
    }
    text = text.simplified();
    if (text.size() > maxLength)
        text = text.left(maxLength - 1) + QChar(0x2026);
    return text;
}

QString DecodePageBody(const QByteArray& body, const QString& rawHeaders) {
    for (const QString& line : rawHeaders.split(QStringLiteral("\r\n"))) {
        if (!line.startsWith(QLatin1String("Content-Type:"), Qt::CaseInsensitive))
            continue;
        const qsizetype at = line.indexOf(QLatin1String("charset="), 0, Qt::CaseInsensitive);
        if (at < 0)
            break;
        QString charset = line.mid(at + 8).section(QLatin1Char(';'), 0, 0).trimmed().toLower();
        charset.remove(QLatin1Char('"'));
        if (charset == QLatin1String("utf-8") || charset == QLatin1String("utf8"))
            return QString::fromUtf8(body);
        break;
    }
    return DecodeGbk(body);
}

}  // namespace fahuo
