#include "store/JournalText.h"

#include "store/DeliveryMethod.h"

namespace fahuo {
namespace {

const QString kCrLf = QStringLiteral("\r\n");

bool IsWebsiteMethod(const QString& m) {
    return m == method::kTimedAccount || m == method::kCountedOrder;
}

QString Field(const char* label, const QString& value) {
    return QString::fromUtf8(label) + QStringLiteral("：") + value;
}

// Fields that belong together on one line.
QString Line(std::initializer_list<QString> fields) {
    QStringList shown(fields);
    return shown.join(QStringLiteral("    ")) + kCrLf;
}

}  // namespace

QString MethodText(const JournalEntry& e) {
    if (!e.period.isEmpty())
        return e.method + QStringLiteral("（卡期%1）").arg(e.period);
    if (IsWebsiteMethod(e.method))
        return e.method + QStringLiteral("（%1天）").arg(e.days);
    return e.method;
}

QString KeysCell(const JournalEntry& e) {
    if (e.keysOwed == 0 && e.keys.isEmpty())
        return {};
    return QStringLiteral("%1/%2").arg(e.keys.size()).arg(e.keysOwed);
}

QString AttemptText(const StepAttempt& a) {
    QString line = a.time + QLatin1Char(' ') + StepText(a.step, a.outcome);
    if (!a.to.isEmpty())
        line += QStringLiteral(" → ") + a.to;
    return line;
}

QString DetailsText(const JournalEntry& e, const QList<StepAttempt>& history) {
    QString t;
    t += Line({Field("状态", StatusText(e))});
    if (!e.note.isEmpty())
        t += Line({Field("说明", e.note)});
    t += Line({Field("订单编号", e.orderNumber), Field("订单id", e.orderId)});
    t += Line({Field("买家", e.buyerNick), Field("买家邮箱", e.buyerEmail)});
    t += Line({Field("宝贝标题", e.itemTitle)});
    if (e.productTitle != e.itemTitle)
        t += Line({Field("产品", e.productTitle)});
    t += Line({Field("单价", e.unitPrice), Field("数量", QString::number(e.quantity)),
               Field("金额", e.amount)});
    t += e.period.isEmpty() ? Line({Field("方式", e.method)})
                            : Line({Field("方式", e.method), Field("卡期", e.period)});
    // What the seller looks for first: how each step went.
    t += Line({StepText(stepname::kMail, e.mail)});
    t += Line({StepText(stepname::kConsignment, e.consignment)});
    t += Line({StepText(stepname::kChat, e.chat)});
    t += Line({StepText(stepname::kRemoteRow, e.remoteRow)});
    if (e.keysOwed > 0 || !e.keys.isEmpty()) {
        QString keys = QStringLiteral("应发%1个，已发%2个").arg(e.keysOwed).arg(e.keys.size());
        if (e.KeysMissing() > 0)
            keys += QStringLiteral("，还缺%1个").arg(e.KeysMissing());
        t += Line({Field("卡密", keys)});
        for (const QString& key : e.keys)
            t += QStringLiteral("    ") + key + kCrLf;
    }
    if (IsWebsiteMethod(e.method)) {
        t += Line(
            {Field("天数", QString::number(e.days)), Field("开始", e.start), Field("结束", e.end)});
        if (e.method == method::kCountedOrder)
            t += Line({Field("购买数", e.bought), Field("赠送数", e.given), Field("类型", e.kind)});
    }
    t += Line({Field("首次发货", e.firstDelivered), Field("最后尝试", e.lastAttempt),
               Field("尝试次数", QString::number(e.attempts))});
    t += kCrLf + QStringLiteral("—— 发出的邮件 ——") + kCrLf;
    t += Line({Field("收件人", e.mailTo)}) + Line({Field("标题", e.mailSubject)}) +
         Line({Field("附件", e.mailAttachment)});
    t += QStringLiteral("内容：") + kCrLf + e.mailBody + kCrLf;
    t += kCrLf + QStringLiteral("—— 千牛消息 ——") + kCrLf + e.chatText + kCrLf;
    if (!history.isEmpty()) {
        t += kCrLf + QStringLiteral("—— 每一步的经过 ——") + kCrLf;
        for (const StepAttempt& a : history)
            t += AttemptText(a) + kCrLf;
    }
    return t;
}

const QStringList& JournalCsvHeader() {
    static const QStringList header = {
        QStringLiteral("订单编号"), QStringLiteral("订单id"),   QStringLiteral("买家"),
        QStringLiteral("买家邮箱"), QStringLiteral("宝贝标题"), QStringLiteral("单价"),
        QStringLiteral("数量"),     QStringLiteral("金额"),     QStringLiteral("产品"),
        QStringLiteral("方式"),     QStringLiteral("卡期"),     QStringLiteral("应发"),
        QStringLiteral("已发"),     QStringLiteral("卡密"),     QStringLiteral("卡密文本"),
        QStringLiteral("天数"),     QStringLiteral("开始"),     QStringLiteral("结束"),
        QStringLiteral("购买数"),   QStringLiteral("赠送数"),   QStringLiteral("类型"),
        QStringLiteral("邮件"),     QStringLiteral("淘宝发货"), QStringLiteral("千牛"),
        QStringLiteral("网站"),     QStringLiteral("收件人"),   QStringLiteral("邮件标题"),
        QStringLiteral("邮件内容"), QStringLiteral("邮件附件"), QStringLiteral("千牛内容"),
        QStringLiteral("首次发货"), QStringLiteral("最后尝试"), QStringLiteral("尝试次数"),
        QStringLiteral("有问题"),   QStringLiteral("状态"),     QStringLiteral("说明"),
    };
    return header;
}

QStringList JournalCsvFields(const JournalEntry& e) {
    return {e.orderNumber,
            e.orderId,
            e.buyerNick,
            e.buyerEmail,
            e.itemTitle,
            e.unitPrice,
            QString::number(e.quantity),
            e.amount,
            e.productTitle,
            e.method,
            e.period,
            QString::number(e.keysOwed),
            QString::number(e.keys.size()),
            e.keys.join(kCrLf),
            e.keysText,
            IsWebsiteMethod(e.method) ? QString::number(e.days) : QString(),
            e.start,
            e.end,
            e.bought,
            e.given,
            e.kind,
            StepText(stepname::kMail, e.mail),
            StepText(stepname::kConsignment, e.consignment),
            StepText(stepname::kChat, e.chat),
            StepText(stepname::kRemoteRow, e.remoteRow),
            e.mailTo,
            e.mailSubject,
            e.mailBody,
            e.mailAttachment,
            e.chatText,
            e.firstDelivered,
            e.lastAttempt,
            QString::number(e.attempts),
            e.HasProblem() ? QStringLiteral("是") : QString(),
            StatusText(e),
            e.note};
}

QString CsvLine(const QStringList& fields) {
    QStringList quoted;
    quoted.reserve(fields.size());
    for (QString f : fields) {
        if (!f.isEmpty() && QStringLiteral("=+-@").contains(f.front()))
            f.prepend(QLatin1Char('\''));
        f.replace(QLatin1Char('"'), QLatin1String("\"\""));
        quoted.append(QLatin1Char('"') + f + QLatin1Char('"'));
    }
    return quoted.join(QLatin1Char(','));
}

}  // namespace fahuo
