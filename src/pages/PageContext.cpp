#include "pages/PageContext.h"

#include <QSqlQuery>

#include "app/ControlTable.h"

namespace fahuo {

QString UnwritableStoreText(const StoreResult& result) {
    if (result)
        return {};
    switch (result.failure) {
        case StoreFailure::Locked:
            return QStringLiteral(
                       "数据库正被别的程序占用，等了%1秒仍未让出，这次没有改动。"
                       "请关掉占用MDBfahuo.mdb的程序后再试。")
                .arg(LocalStore::kLockWaitMs / 1000);
        case StoreFailure::ReadOnly:
            return QStringLiteral(
                "数据库只能读不能写（MDBfahuo.mdb或它所在的文件夹没有写入权限），"
                "这次没有改动。");
        case StoreFailure::NotOpen:
            return QStringLiteral("数据库没有打开（启动时连接数据库失败），这次没有改动。");
        case StoreFailure::Withheld:
            return result.error + QStringLiteral("这次没有改动。");
        case StoreFailure::Refused:
            break;
    }
    return {};
}

bool PageContext::ReportUnwritable(const StoreResult& result) {
    const QString text = UnwritableStoreText(result);
    if (text.isEmpty())
        return false;
    dialogs.ShowMessage(text);
    return true;
}

void PageContext::Report(const StoreResult& result, const QString& viewName, const QString& success,
                         const QString& failure) {
    if (result) {
        refresh(viewName);
        dialogs.ShowMessage(success);
        return;
    }
    // A store that was never opened keeps each button's own failure text, as sellers know it.
    if (result.failure == StoreFailure::NotOpen || !ReportUnwritable(result))
        dialogs.ShowMessage(failure);
}

StoreResult PageContext::DeleteSelected(const QString& table, const QString& viewName) {
    bool ok = false;
    const qlonglong id = controls.SelectedCell(viewName, 0).toLongLong(&ok);
    if (!ok)
        return {false, 0, QStringLiteral("no row is selected")};
    return store.Delete(table, StoreCondition::Equals(QStringLiteral("id"), id));
}

QString PageContext::Typed(const QString& box) const {
    const QString text = controls.Text(box);
    return text == InputHint(box) ? QString() : text;
}

void PageContext::AskThen(const Question& question, std::function<void()> yes) {
    if (asking)
        return;
    asking = true;
    dialogs.Ask(question, [this, gone = std::weak_ptr<bool>(alive), yes = std::move(yes)](bool y) {
        if (gone.expired())
            return;
        asking = false;
        if (y)
            yes();
    });
}

void PageContext::DeleteSelectedRows(const QString& table, const QString& viewName,
                                     const QString& success, const QString& failure) {
    const QList<int> rows = controls.SelectedRows(viewName);
    if (rows.size() <= 1) {
        Report(DeleteSelected(table, viewName), viewName, success, failure);
        return;
    }
    QList<qlonglong> ids;
    for (int row : rows)
        ids.append(controls.Cell(viewName, row, 0).toLongLong());
    AskThen({QStringLiteral("确定删除选中的 %1 条记录吗？").arg(ids.size()), QString()},
            [this, table, viewName, success, failure, ids] {
                Report(DeleteIds(table, ids), viewName, success, failure);
            });
}

StoreResult PageContext::DeleteIds(const QString& table, const QList<qlonglong>& ids) {
    StoreTransaction transaction(store);
    if (!transaction.Active())
        return {false, 0, store.LastError(), store.LastFailure()};
    int deleted = 0;
    for (qlonglong id : ids) {
        const StoreResult one =
            store.Delete(table, StoreCondition::Equals(QStringLiteral("id"), id));
        if (!one)
            return one;
        deleted += one.rowsAffected;
    }
    if (!transaction.Commit())
        return {false, 0, store.LastError(), store.LastFailure()};
    return {true, deleted, QString()};
}

void PageContext::DeleteAllRows(const QString& table, const QString& viewName,
                                const QString& success, const QString& failure) {
    qlonglong count = 0;
    if (store.IsOpen()) {
        // The table name is one of the program's own, never the seller's text.
        QSqlQuery q = store.Prepare(QStringLiteral("select count(*) from \"%1\"").arg(table));
        if (q.exec() && q.next())
            count = q.value(0).toLongLong();
    }
    auto deleteAll = [this, table, viewName, success, failure] {
        Report(store.DeleteAll(table), viewName, success, failure);
    };
    if (count == 0) {
        deleteAll();
        return;
    }
    AskThen({QStringLiteral("确定删除全部 %1 条记录吗？").arg(count), QString()}, deleteAll);
}

}  // namespace fahuo
