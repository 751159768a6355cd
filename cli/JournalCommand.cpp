// fahuo-cli journal: the delivery journal of a data folder as JSON, what each order got and what
// became of each step, for scripts and for answering a buyer who writes "I got nothing".
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cstdio>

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
        {"status", e.status},
        {"note", e.note},
        {"counted", e.counted},
        {"nextTry", e.nextTry ? QDateTime::fromSecsSinceEpoch(e.nextTry).toString(
                                    QStringLiteral("yyyy-MM-dd HH:mm:ss"))
                              : QString()},
    };
}

QJsonArray HistoryJson(const QList<StepAttempt>& history) {
    QJsonArray out;
    for (const StepAttempt& a : history)
        out.append(QJsonObject{{"time", a.time},
                               {"step", a.step},
                               {"outcome", a.outcome.state},
                               {"detail", a.outcome.detail},
                               {"to", a.to}});
    return out;
}

// The array is written entry by entry as the rows are read, so a journal of any size prints in
// the memory of one entry.
class JsonArrayOut {
  public:
    JsonArrayOut() { std::fputs("[", stdout); }
    ~JsonArrayOut() { std::fputs(first_ ? "]\n" : "\n]\n", stdout); }
    void Add(const QJsonObject& entry) {
        std::fputs(first_ ? "\n" : ",\n", stdout);
        first_ = false;
        const QByteArray bytes = QJsonDocument(entry).toJson(QJsonDocument::Compact);
        std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
    }

  private:
    bool first_ = true;
};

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
    // A journal of an earlier version is brought up to date first (nothing is lost).
    if (!journal.Ready() && !DeliveryJournal::EnsureTables(store, &error))
        return Fail(QStringLiteral("读不了 %1 的发货记录：%2").arg(path, error));
    if (args.Has(QStringLiteral("--order"))) {
        // One order: each of its sub-orders with the history of every step.
        const QList<JournalEntry> entries =
            journal.FindOrder(args.Value(QStringLiteral("--order")));
        if (!journal.LastError().isEmpty())
            return Fail(journal.LastError());
        JsonArrayOut out;
        for (const JournalEntry& e : entries) {
            QJsonObject json = EntryJson(e);
            json.insert(QStringLiteral("history"), HistoryJson(journal.History(e.id)));
            out.Add(json);
        }
        return 0;
    }
    bool ok = true;
    {
        JsonArrayOut out;
        ok = journal.ForEach({}, [&out](const JournalEntry& e) { out.Add(EntryJson(e)); });
    }
    return ok ? 0 : Fail(journal.LastError());
}

const bool registered = RegisterCommand(
    {QStringLiteral("journal"),
     QStringLiteral(
         "journal [--data-dir 文件夹] [--order 订单编号]\n"
         "      以 JSON 列出发货记录：每单发了什么、邮件、淘宝发货、千牛和网站各步的结果"),
     RunJournal});

}  // namespace
}  // namespace fahuo::cli
