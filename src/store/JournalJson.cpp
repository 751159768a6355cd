#include "store/JournalJson.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>

#include "store/JournalRows.h"
#include "store/StoreSchema.h"

namespace fahuo {

using namespace journal_rows;

namespace {

// Where the buffer goes out: the sink gets the text in pieces of about this size.
constexpr qsizetype kFlushBytes = 64 * 1024;

int Column(const char* name) {
    return int(Columns().indexOf(QString::fromUtf8(name))) + 1;  // after id
}

// The column of each field, by name.
struct RowColumns {
    int amount = Column("金额"), attempts = Column("尝试次数"), bought = Column("购买数"),
        buyerEmail = Column("买家邮箱"), buyerNick = Column("买家"), chat = Column("千牛"),
        chatDetail = Column("千牛说明"), consignment = Column("发货"),
        consignmentDetail = Column("发货说明"), counted = Column("已计数"), days = Column("天数"),
        end = Column("结束"), firstDelivered = Column("首次发货"), given = Column("赠送数"),
        itemTitle = Column("宝贝标题"), keys = Column("卡密"), keysOwed = Column("应发"),
        keysText = Column("卡密文本"), kind = Column("类型"), lastAttempt = Column("最后尝试"),
        mail = Column("邮件"), mailAttachment = Column("邮件附件"), mailBody = Column("邮件内容"),
        mailDetail = Column("邮件说明"), mailSubject = Column("邮件标题"),
        mailTo = Column("收件人"), method = Column("方式"), nextTry = Column("下次尝试"),
        note = Column("说明"), orderId = Column("订单id"), orderNumber = Column("订单编号"),
        period = Column("卡期"), product = Column("产品"), quantity = Column("数量"),
        remoteRow = Column("网站"), remoteRowDetail = Column("网站说明"), start = Column("开始"),
        status = Column("状态"), unitPrice = Column("单价");
};

const RowColumns& Cols() {
    static const RowColumns columns;
    return columns;
}

char HexDigit(unsigned value) {
    return "0123456789abcdef"[value & 15];
}

// The length of the well-formed UTF-8 sequence at p (as Qt's decoder accepts it: no overlong
// forms, no surrogates, nothing past U+10FFFF), or 0.
int SequenceLength(const unsigned char* p, const unsigned char* end) {
    const unsigned char b = p[0];
    auto tail = [&](int i) { return p + i < end && (p[i] & 0xC0) == 0x80; };
    if (b >= 0xC2 && b <= 0xDF)
        return tail(1) ? 2 : 0;
    if (b >= 0xE0 && b <= 0xEF) {
        if (!tail(1) || !tail(2))
            return 0;
        if ((b == 0xE0 && p[1] < 0xA0) || (b == 0xED && p[1] >= 0xA0))
            return 0;
        return 3;
    }
    if (b >= 0xF0 && b <= 0xF4) {
        if (!tail(1) || !tail(2) || !tail(3))
            return 0;
        if ((b == 0xF0 && p[1] < 0x90) || (b == 0xF4 && p[1] >= 0x90))
            return 0;
        return 4;
    }
    return 0;
}

// Escapes well-formed UTF-8; false, with json left as it was, at the first malformed byte.
bool AppendEscaped(QByteArray& json, QByteArrayView utf8) {
    const qsizetype start = json.size();
    const auto* p = reinterpret_cast<const unsigned char*>(utf8.data());
    const auto* end = p + utf8.size();
    json.reserve(json.size() + utf8.size() + 2);
    json += '"';
    while (p < end) {
        const unsigned char c = *p;
        if (c >= 0x80) {
            const int n = SequenceLength(p, end);
            if (n == 0) {
                json.truncate(start);
                return false;
            }
            json.append(reinterpret_cast<const char*>(p), n);
            p += n;
            continue;
        }
        if (c == '"' || c == '\\') {
            json += '\\';
            json += char(c);
        } else if (c < 0x20) {
            json += '\\';
            switch (c) {
                case '\b':
                    json += 'b';
                    break;
                case '\f':
                    json += 'f';
                    break;
                case '\n':
                    json += 'n';
                    break;
                case '\r':
                    json += 'r';
                    break;
                case '\t':
                    json += 't';
                    break;
                default:
                    json += "u00";
                    json += HexDigit(c >> 4);
                    json += HexDigit(c);
            }
        } else {
            json += char(c);
        }
        ++p;
    }
    json += '"';
    return true;
}

// Whether a stored key list is an array of strings with nothing to escape in them: Qt's JSON
// writer writes such a list back byte for byte. count is how many strings it holds.
bool PlainStringArray(QByteArrayView s, int* count) {
    if (s.size() < 2 || s.front() != '[' || s.back() != ']')
        return false;
    const auto* p = reinterpret_cast<const unsigned char*>(s.data());
    const qsizetype end = s.size() - 1;
    qsizetype i = 1;
    int n = 0;
    while (i < end) {
        if (p[i] != '"')
            return false;
        ++i;
        while (i < end && p[i] != '"') {
            if (p[i] == '\\' || p[i] < 0x20)
                return false;
            const int length = p[i] < 0x80 ? 1 : SequenceLength(p + i, p + end);
            if (length == 0)
                return false;
            i += length;
        }
        if (i >= end)
            return false;
        ++i;
        ++n;
        if (i < end && (p[i] != ',' || ++i == end))
            return false;
    }
    *count = n;
    return true;
}

// A stored key list as Qt's JSON writer writes it, and how many keys it holds. The program
// stores exactly that text, which then goes out as it is; anything else is read and written
// again (an element that is not a text as an empty one).
int AppendKeys(QByteArray& json, QByteArrayView stored) {
    int count = 0;
    if (PlainStringArray(stored, &count)) {
        json.append(stored);
        return count;
    }
    QStringList keys;
    for (const QJsonValue& v : QJsonDocument::fromJson(stored.toByteArray()).array())
        keys.append(v.toString());
    json.append(QJsonDocument(QJsonArray::fromStringList(keys)).toJson(QJsonDocument::Compact));
    return int(keys.size());
}

// One object's fields, in name order, straight from the row.
class ObjectWriter {
  public:
    ObjectWriter(QByteArray& json, const SqlStatement& row) : json_(json), row_(row) {}

    void Text(const char* name, int column) {
        Name(name);
        AppendJsonString(json_, row_.Utf8(column));
    }
    void Number(const char* name, qint64 value) {
        Name(name);
        json_ += QByteArray::number(value);
    }
    void Bool(const char* name, bool value) {
        Name(name);
        json_ += value ? "true" : "false";
    }
    void Raw(const char* name, QByteArrayView text) {
        Name(name);
        json_ += text;
    }
    void Name(const char* name) {
        json_ += first_ ? "{\"" : ",\"";
        first_ = false;
        json_ += name;
        json_ += "\":";
    }
    void End() { json_ += '}'; }

  private:
    QByteArray& json_;
    const SqlStatement& row_;
    bool first_ = true;
};

void AppendHistory(QByteArray& json, const QList<StepAttempt>& history) {
    json += '[';
    bool first = true;
    for (const StepAttempt& a : history) {
        json += first ? "{\"detail\":" : ",{\"detail\":";
        first = false;
        AppendJsonString(json, a.outcome.detail.toUtf8());
        json += ",\"outcome\":";
        AppendJsonString(json, a.outcome.state.toUtf8());
        json += ",\"step\":";
        AppendJsonString(json, a.step.toUtf8());
        json += ",\"time\":";
        AppendJsonString(json, a.time.toUtf8());
        json += ",\"to\":";
        AppendJsonString(json, a.to.toUtf8());
        json += '}';
    }
    json += ']';
}

// One sub-order; its history when one is given.
void AppendEntry(QByteArray& json, const SqlStatement& row, const QList<StepAttempt>* history) {
    const RowColumns& c = Cols();
    ObjectWriter o(json, row);
    o.Text("amount", c.amount);
    o.Number("attempts", row.Integer(c.attempts));
    o.Text("bought", c.bought);
    o.Text("buyerEmail", c.buyerEmail);
    o.Text("buyerNick", c.buyerNick);
    o.Text("chat", c.chat);
    o.Text("chatDetail", c.chatDetail);
    o.Text("consignment", c.consignment);
    o.Text("consignmentDetail", c.consignmentDetail);
    o.Bool("counted", row.Integer(c.counted) != 0);
    o.Number("days", row.Integer(c.days));
    o.Text("end", c.end);
    o.Text("firstDelivered", c.firstDelivered);
    o.Text("given", c.given);
    if (history) {
        o.Name("history");
        AppendHistory(json, *history);
    }
    o.Text("itemTitle", c.itemTitle);
    o.Name("keys");
    const int keys = AppendKeys(json, row.Utf8(c.keys));
    o.Number("keysFound", keys);
    o.Number("keysOwed", row.Integer(c.keysOwed));
    o.Text("keysText", c.keysText);
    o.Text("kind", c.kind);
    o.Text("lastAttempt", c.lastAttempt);
    o.Text("mail", c.mail);
    o.Text("mailAttachment", c.mailAttachment);
    o.Text("mailBody", c.mailBody);
    o.Text("mailDetail", c.mailDetail);
    o.Text("mailSubject", c.mailSubject);
    o.Text("mailTo", c.mailTo);
    o.Text("method", c.method);
    const qint64 nextTry = row.Integer(c.nextTry);
    o.Name("nextTry");
    AppendJsonString(json, nextTry ? QDateTime::fromSecsSinceEpoch(nextTry)
                                         .toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))
                                         .toUtf8()
                                   : QByteArray());
    o.Text("note", c.note);
    o.Text("orderId", c.orderId);
    o.Text("orderNumber", c.orderNumber);
    o.Text("period", c.period);
    // Worked out as the journal page does, from what the row holds now.
    JournalEntry e;
    e.keysOwed = row.Integer(c.keysOwed);
    e.keys.resize(keys);
    e.status = row.Text(c.status);
    e.mail.state = row.Text(c.mail);
    e.chat.state = row.Text(c.chat);
    e.remoteRow.state = row.Text(c.remoteRow);
    e.consignment.state = row.Text(c.consignment);
    e.attempts = int(row.Integer(c.attempts));
    o.Bool("problem", e.HasProblem());
    o.Text("product", c.product);
    o.Number("quantity", row.Integer(c.quantity));
    o.Text("remoteRow", c.remoteRow);
    o.Text("remoteRowDetail", c.remoteRowDetail);
    o.Text("start", c.start);
    o.Text("status", c.status);
    o.Text("unitPrice", c.unitPrice);
    o.End();
}

// "[", the entries one per line, "]": the layout the command has always printed.
class ArrayOut {
  public:
    explicit ArrayOut(const JsonSink& out) : out_(out) { buffer_ = "["; }
    ~ArrayOut() {
        buffer_ += first_ ? "]\n" : "\n]\n";
        out_(buffer_);
    }
    QByteArray& Next() {
        buffer_ += first_ ? "\n" : ",\n";
        first_ = false;
        return buffer_;
    }
    void Written() {
        if (buffer_.size() >= kFlushBytes) {
            out_(buffer_);
            buffer_.clear();
        }
    }

  private:
    const JsonSink& out_;
    QByteArray buffer_;
    bool first_ = true;
};

}  // namespace

void AppendJsonString(QByteArray& json, QByteArrayView utf8) {
    if (!AppendEscaped(json, utf8))
        AppendEscaped(json, QString::fromUtf8(utf8).toUtf8());
}

bool WriteJournalJson(DeliveryJournal& journal, const JsonSink& out, QString* error) {
    ArrayOut array(out);
    SqlStatement q = journal.store().Statement(
        QStringLiteral("select %1 from %2 order by id").arg(SelectColumns(), QuotedName(kJournal)));
    while (q.Next()) {
        AppendEntry(array.Next(), q, nullptr);
        array.Written();
    }
    if (q.Failed() && error)
        *error = q.Error();
    return !q.Failed();
}

bool WriteOrderJson(DeliveryJournal& journal, const QString& orderNumber, const JsonSink& out,
                    QString* error) {
    ArrayOut array(out);
    SqlStatement q = journal.store().Statement(
        QStringLiteral("select %1 from %2 where \"订单编号\" = ? order by id")
            .arg(SelectColumns(), QuotedName(kJournal)));
    q.Bind(1, orderNumber);
    while (q.Next()) {
        const QList<StepAttempt> history = journal.History(q.Integer(0));
        AppendEntry(array.Next(), q, &history);
        array.Written();
    }
    if (q.Failed() && error)
        *error = q.Error();
    return !q.Failed();
}

}  // namespace fahuo
