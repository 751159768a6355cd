#include "pages/PageContext.h"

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

}  // namespace fahuo
