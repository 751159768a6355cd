#pragma once

#include <QString>
#include <functional>
#include <memory>

#include "platform/Clock.h"
#include "platform/Controls.h"
#include "platform/UserDialogs.h"
#include "store/LocalStore.h"

namespace fahuo {

// What the maintenance handlers work with: the store, the window's controls and dialogs, the
// clock, and the refresh of a list view by its name.
struct PageContext {
    LocalStore& store;
    Controls& controls;
    UserDialogs& dialogs;
    Clock& clock;
    std::function<void(const QString& viewName)> refresh;

    // After a change: on success the view is refreshed and the success text shown, otherwise
    // only the failure text, or, when the store could not be written at all, why.
    void Report(const StoreResult& result, const QString& viewName, const QString& success,
                const QString& failure);
    // Tells the seller that a change failed because the store is locked or read-only; false
    // (nothing shown) for any other outcome.
    bool ReportUnwritable(const StoreResult& result);
    // Deletes the row selected in the view, found by its id; with no row selected it fails as
    // a statement the store refuses.
    StoreResult DeleteSelected(const QString& table, const QString& viewName);

    // The text of an input box, or nothing while it still shows the hint it starts with
    // ("卡密", "发件箱", "钱1", ...): a hint is never stored as a value.
    QString Typed(const QString& box) const;
    // Asks, and runs `yes` once the seller has answered 是. While a question of these pages is
    // up, a click on another asking button asks nothing more.
    void AskThen(const Question& question, std::function<void()> yes);
    // 删除选中: one selected row goes at once; several go after a question, those selected when
    // it was asked (a row gone meanwhile is simply not there any more).
    void DeleteSelectedRows(const QString& table, const QString& viewName, const QString& success,
                            const QString& failure);
    // 全部删除: asks "确定删除全部 N 条记录吗？" (否 the default) when the table holds rows.
    void DeleteAllRows(const QString& table, const QString& viewName, const QString& success,
                       const QString& failure);

    // Deletes the rows of these ids in one transaction: all of them or none.
    StoreResult DeleteIds(const QString& table, const QList<qlonglong>& ids);

    bool asking = false;
    // Gone with the pages: an answer that arrives afterwards does nothing.
    std::shared_ptr<bool> alive = std::make_shared<bool>(true);
};

// The seller's words for a store that could not be written at all; empty when the failure was
// the statement's own (or there was none).
QString UnwritableStoreText(const StoreResult& result);

}  // namespace fahuo
