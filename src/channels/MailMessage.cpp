#include "channels/MailMessage.h"

#include <QUuid>

#include "text/Gbk.h"

namespace fahuo {
namespace {

const QByteArray kCrLf = "\r\n";
const QByteArray kFold = "\r\n ";
const QByteArray kBoundary = "#BOUNDARY#";
// No line of a mail may pass 998 characters (servers refuse it); a plain text this long plus
// its header's name stays well under.
constexpr int kPlainHeaderText = 900;

bool IsAscii(const QString& text) {
    for (QChar c : text)
        if (c.unicode() > 127)
            return false;
    return true;
}

// The occupied cells of GB2312's symbol rows (A1 to A9). A1A4 and A1AA are left out: GBK
// holds "·" and "—" there, which a GB2312 decoder reads as "・" and "―".
struct SymbolCells {
    unsigned char lead, from, to;
};
constexpr SymbolCells kSymbolCells[] = {
    {0xA1, 0xA1, 0xA3}, {0xA1, 0xA5, 0xA9}, {0xA1, 0xAB, 0xFE}, {0xA2, 0xB1, 0xE2},
    {0xA2, 0xE5, 0xEE}, {0xA2, 0xF1, 0xFC}, {0xA3, 0xA1, 0xFE}, {0xA4, 0xA1, 0xF3},
    {0xA5, 0xA1, 0xF6}, {0xA6, 0xA1, 0xB8}, {0xA6, 0xC1, 0xD8}, {0xA7, 0xA1, 0xC1},
    {0xA7, 0xD1, 0xF1}, {0xA8, 0xA1, 0xBA}, {0xA8, 0xC5, 0xE9}, {0xA9, 0xA4, 0xEF},
};

bool IsGb2312Cell(unsigned char lead, unsigned char trail) {
    if (lead >= 0xB0 && lead <= 0xF7)  // the hanzi rows, full but for the end of row D7
        return trail >= 0xA1 && trail <= (lead == 0xD7 ? 0xF9 : 0xFE);
    for (const SymbolCells& cells : kSymbolCells)
        if (cells.lead == lead && trail >= cells.from && trail <= cells.to)
            return true;
    return false;
}

// GBK bytes that a GB2312 decoder reads back as the same text. GBK's additions (ń ň ɑ ɡ,
// ⅰ to ⅹ, the traditional characters ...) sit in cells GB2312 leaves empty.
bool IsGb2312(const QByteArray& gbk) {
    for (int i = 0; i < gbk.size(); ++i) {
        const auto lead = static_cast<unsigned char>(gbk[i]);
        if (lead < 0x80)
            continue;
        if (i + 1 >= gbk.size() || !IsGb2312Cell(lead, static_cast<unsigned char>(gbk[++i])))
            return false;
    }
    return true;
}

QByteArray Encode(const QString& text, const QByteArray& charset) {
    if (charset == "gb2312")
        return EncodeGbk(text);
    if (charset == "utf-8")
        return text.toUtf8();
    return text.toLatin1();
}

QByteArray Base64Lines(const QByteArray& data) {
    const QByteArray encoded = data.toBase64();
    QByteArray out;
    for (int i = 0; i < encoded.size(); i += 76)
        out += encoded.mid(i, 76) + kCrLf;
    return out;
}

QByteArray ContentTypeText(const QByteArray& charset) {
    return "Content-type: text/plain; charset=\"" + charset + "\"" + kCrLf;
}

// A characters' run for one encoded word, never splitting a surrogate pair.
QList<QString> Pieces(const QString& text, const QByteArray& charset, int maxBytes) {
    QList<QString> pieces;
    QString piece;
    int bytes = 0;
    for (int i = 0; i < text.size(); ++i) {
        QString ch = text.mid(i, 1);
        if (text[i].isHighSurrogate() && i + 1 < text.size())
            ch = text.mid(i++, 2);
        const int size = int(Encode(ch, charset).size());
        if (bytes + size > maxBytes && !piece.isEmpty()) {
            pieces.append(piece);
            piece.clear();
            bytes = 0;
        }
        piece += ch;
        bytes += size;
    }
    if (!piece.isEmpty())
        pieces.append(piece);
    return pieces;
}

// Encoded words of at most 75 characters each; every word carries the charset of the whole
// text, so a piece that alone would fit a narrower one is not mislabelled.
QByteArray EncodedWords(const QString& text, const QByteArray& separator) {
    const QByteArray charset = TextInCharset(text).charset;
    QByteArray out;
    for (const QString& piece : Pieces(text, charset, 45)) {
        if (!out.isEmpty())
            out += separator;
        out += "=?" + charset + "?B?" + Encode(piece, charset).toBase64() + "?=";
    }
    return out;
}

QString OneLine(const QString& text) {
    QString line = text;
    line.replace(QLatin1String("\r\n"), QLatin1String(" "));
    line.replace(QLatin1Char('\r'), QLatin1Char(' '));
    line.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return line;
}

// The attachment's name as a quoted parameter value: a full path carries "\\" and ":" and
// encoded words carry "?" and "=", none of which may stand unquoted. A long name is folded
// between its encoded words so that no line of the part's header grows past the limit.
QByteArray QuotedName(const QString& name) {
    const QString line = OneLine(name);
    if (IsAscii(line)) {
        QByteArray escaped;
        for (char c : line.toLatin1()) {
            if (c == '"' || c == '\\')
                escaped += '\\';
            escaped += c;
        }
        if (escaped.size() <= kPlainHeaderText)
            return "\"" + escaped + "\"";
    }
    return "\"" + EncodedWords(line, kFold) + "\"";
}

QByteArray MessageId(const QString& senderAddress) {
    const QString domain = senderAddress.section(QLatin1Char('@'), 1);
    return "<" + QUuid::createUuid().toByteArray(QUuid::WithoutBraces) + "@" +
           (IsAscii(domain) && !domain.isEmpty() ? domain.toLatin1() : QByteArray("fahuo")) + ">";
}

}  // namespace

CharsetBytes TextInCharset(const QString& text) {
    if (IsAscii(text))
        return {"us-ascii", text.toLatin1()};
    if (FitsGbk(text)) {
        const QByteArray gbk = EncodeGbk(text);
        if (IsGb2312(gbk))
            return {"gb2312", gbk};
    }
    return {"utf-8", text.toUtf8()};
}

QByteArray HeaderText(const QString& text) {
    const QString line = OneLine(text);
    if (IsAscii(line) && line.size() <= kPlainHeaderText)
        return line.toLatin1();
    return EncodedWords(line, kFold);
}

QByteArray MailDate(const QDateTime& when) {
    static const char* const days[] = {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};
    static const char* const months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    const QDate d = when.date();
    const QTime t = when.time();
    const int offsetMinutes = when.offsetFromUtc() / 60;
    const int zoneHours = offsetMinutes / 60;
    const int zoneMinutes = (offsetMinutes < 0 ? -offsetMinutes : offsetMinutes) % 60;
    return QString::asprintf("%s, %02d %s %04d %02d:%02d:%02d %c%02d%02d", days[d.dayOfWeek() - 1],
                             d.day(), months[d.month() - 1], d.year(), t.hour(), t.minute(),
                             t.second(), offsetMinutes < 0 ? '-' : '+',
                             zoneHours < 0 ? -zoneHours : zoneHours, zoneMinutes)
        .toLatin1();
}

bool IsMailAddress(const QString& address) {
    // The longest address an SMTP path can carry.
    if (address.size() > 254)
        return false;
    const int at = address.indexOf(QLatin1Char('@'));
    if (at <= 0 || at != address.lastIndexOf(QLatin1Char('@')) || at == address.size() - 1)
        return false;
    for (QChar c : address)
        if (c.isSpace() || c == QLatin1Char('<') || c == QLatin1Char('>') ||
            c == QLatin1Char(',') || c.unicode() < 32 || c.unicode() == 127)
            return false;
    return true;
}

QByteArray ComposeMail(const MailContent& mail) {
    const CharsetBytes text = TextInCharset(mail.body);
    QByteArray out;
    const QByteArray name = HeaderText(mail.senderName);
    const QByteArray address = "<" + mail.senderAddress.toUtf8() + ">";
    const qsizetype lastLine = name.size() - (name.lastIndexOf('\n') + 1);
    out += "From: " + name + (lastLine + address.size() < 900 ? " " : kFold) + address + kCrLf;
    out += "To: " + mail.recipient.toUtf8() + kCrLf;
    out += "Subject: " + HeaderText(mail.subject) + kCrLf;
    out += "Date: " + MailDate(mail.date) + kCrLf;
    out += "Message-ID: " + MessageId(mail.senderAddress) + kCrLf;
    out += "MIME-Version: 1.0" + kCrLf;
    if (mail.attachments.isEmpty()) {
        out += ContentTypeText(text.charset);
        out += "Content-Transfer-Encoding: base64" + kCrLf + kCrLf;
        out += Base64Lines(text.bytes);
        return out;
    }
    out += "Content-type: multipart/mixed; boundary=\"" + kBoundary + "\"" + kCrLf + kCrLf;
    out += "--" + kBoundary + kCrLf;
    out += ContentTypeText(text.charset);
    out += "Content-Transfer-Encoding: base64" + kCrLf + kCrLf;
    out += Base64Lines(text.bytes);
    for (const MailAttachment& attachment : mail.attachments) {
        const QByteArray name = QuotedName(attachment.name);
        out += "--" + kBoundary + kCrLf;
        out += "Content-Type: application/octet-stream; name=" + name + kCrLf;
        out += "Content-Transfer-Encoding: base64" + kCrLf;
        out += "Content-Disposition: attachment; filename=" + name + kCrLf + kCrLf;
        out += Base64Lines(attachment.data);
    }
    out += "--" + kBoundary + "--" + kCrLf;
    return out;
}

QByteArray DotStuff(const QByteArray& message) {
    QByteArray out;
    out.reserve(message.size() + 16);
    bool lineStart = true;
    for (char c : message) {
        if (lineStart && c == '.')
            out += '.';
        out += c;
        lineStart = c == '\n';
    }
    return out;
}

}  // namespace fahuo
