// fahuo-cli journal: the delivery journal of a data folder as JSON, what each order got and what
// became of each step, for scripts and for answering a buyer who writes "I got nothing".
#include <QDir>
#include <QFileInfo>
#include <cstdio>

#include "cli/CliCommand.h"
#include "store/DeliveryJournal.h"
#include "store/JournalJson.h"

namespace fahuo::cli {
namespace {

// Straight to stdout as the rows are read.
void ToStdout(QByteArrayView text) {
    std::fwrite(text.data(), 1, size_t(text.size()), stdout);
}

int RunJournal(const QStringList& argv) {
    CliArgs args;
    QString error;
    if (!args.ParseKnown(argv, {QStringLiteral("--data-dir"), QStringLiteral("--order")}, {},
                         &error))
        return Fail(error);
    const QString path = QDir(DataDir(args)).absoluteFilePath(LocalStore::FileName());
    LocalStore store;
    if (!QFileInfo::exists(path) || !store.OpenExisting(path))
        return Fail(QStringLiteral("%1 没有能用的数据库：%2").arg(path, store.LastError()));
    DeliveryJournal journal(store);
    // A journal of an earlier version is brought up to date first (nothing is lost).
    if (!journal.Ready() && !DeliveryJournal::EnsureTables(store, &error))
        return Fail(QStringLiteral("读不了 %1 的发货记录：%2").arg(path, error));
    // --order: each sub-order of one order with the history of every step.
    const bool ok =
        args.Has(QStringLiteral("--order"))
            ? WriteOrderJson(journal, args.Value(QStringLiteral("--order")), ToStdout, &error)
            : WriteJournalJson(journal, ToStdout, &error);
    return ok ? 0 : Fail(error);
}

const bool registered = RegisterCommand(
    {QStringLiteral("journal"),
     QStringLiteral(
         "journal [--data-dir 文件夹] [--order 订单编号]\n"
         "      以 JSON 列出发货记录：每单发了什么、邮件、淘宝发货、千牛和网站各步的结果"),
     RunJournal});

}  // namespace
}  // namespace fahuo::cli
