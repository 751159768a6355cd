// fahuo-cli journal: the delivery journal of a data folder as JSON, what each order got and what
// became of each step, for scripts and for answering a buyer who writes "I got nothing".
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "cli/CliCommand.h"
#include "store/DeliveryJournal.h"

namespace fahuo::cli {
namespace {

QJsonObject EntryJson(const JournalEntry& e) {
    return {
        {"orderNumber", e.orderNumber},
        {"orderId", e.orderId},
        {"buyerNick", e.buyerNick},
        {"buyerEmail", e.buyerEmail},
        {"itemTitle", e.itemTitle},
        {"unitPrice", e.unitPrice},
        {"quantity", e.quantity},
        {"amount", e.amount},
        {"product", e.productTitle},
        {"method", e.method},
        {"keys", QJsonArray::fromStringList(e.keys)},
        {"keysOwed", e.keysOwed},
        {"keysFound", qint64(e.keys.size())},
        {"keysText", e.keysText},
        {"period", e.period},
        {"days", e.days},
        {"start", e.start},
        {"end", e.end},
        {"bought", e.bought},
        {"given", e.given},
        {"kind", e.kind},
        {"mail", e.mail.state},
        {"mailDetail", e.mail.detail},
        {"mailTo", e.mailTo},
        {"mailSubject", e.mailSubject},
        {"mailBody", e.mailBody},
        {"mailAttachment", e.mailAttachment},
        {"consignment", e.consignment.state},
        {"consignmentDetail", e.consignment.detail},
        {"chat", e.chat.state},
        {"chatDetail", e.chat.detail},
        {"remoteRow", e.remoteRow.state},
        {"remoteRowDetail", e.remoteRow.detail},
        {"attempts", e.attempts},
        {"firstDelivered", e.firstDelivered},
        {"lastAttempt", e.lastAttempt},
        {"problem", e.HasProblem()},
    };
}

int RunJournal(const QStringList& argv) {
    CliArgs args;
    QString error;
    if (!args.Parse(argv, {}, &error))
        return Fail(error);
    if (const QStringList unknown =
            args.Unknown({QStringLiteral("--data-dir"), QStringLiteral("--order")});
        !unknown.isEmpty())
        return Fail(
            QStringLiteral("不认识的选项 %1（fahuo-cli help 列出全部命令）").arg(unknown.first()));
    if (!args.Positional().isEmpty())
        return Fail(QStringLiteral("多余的参数 %1").arg(args.Positional().first()));
    const QString path = QDir(DataDir(args)).absoluteFilePath(LocalStore::FileName());
    LocalStore store;
    if (!QFileInfo::exists(path) || !store.OpenExisting(path))
        return Fail(QStringLiteral("%1 没有能用的数据库：%2").arg(path, store.LastError()));
    DeliveryJournal journal(store);
    QList<JournalEntry> entries;
    if (args.Has(QStringLiteral("--order"))) {
        if (std::optional<JournalEntry> e = journal.Find(args.Value(QStringLiteral("--order"))))
            entries.append(*e);
    } else if (journal.Ready()) {
        // Newest first in pages; printed in the order the orders were first delivered.
        for (qint64 before = 0;;) {
            const QList<JournalEntry> page = journal.List({}, before, 1000);
            if (page.isEmpty())
                break;
            entries += page;
            before = page.last().id;
        }
        std::reverse(entries.begin(), entries.end());
    }
    QJsonArray out;
    for (const JournalEntry& e : entries)
        out.append(EntryJson(e));
    Print(QString::fromUtf8(QJsonDocument(out).toJson()));
    return 0;
}

const bool registered = RegisterCommand(
    {QStringLiteral("journal"),
     QStringLiteral(
         "journal [--data-dir 文件夹] [--order 订单编号]\n"
         "      以 JSON 列出发货记录：每单发了什么、邮件、淘宝发货、千牛和网站各步的结果"),
     RunJournal});

}  // namespace
}  // namespace fahuo::cli
