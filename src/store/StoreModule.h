#pragma once

#include <QAbstractItemModel>
#include <QString>
#include <memory>

#include "platform/Clock.h"
#include "store/DeliveryJournal.h"
#include "store/LocalStore.h"
#include "store/StoreTableModel.h"
#include "store/StoreViews.h"

namespace fahuo {

// What StoreModule::Open found. True when the store can be used; a store that can be read but
// not written is usable, and the window says so at start.
struct StoreOpened {
    StoreAccess access = StoreAccess::Unusable;
    explicit operator bool() const { return access != StoreAccess::Unusable; }
    bool ReadOnly() const { return access == StoreAccess::ReadOnly; }
};

// The local store as the window sees it. The window makes one StoreModule at start-up, calls
// Open(dataDir) (false: show "连接数据库失败！"; read-only: tell the seller), creates QTableViews
// with the object names 超级列表框_发货, 超级列表框_卡密, 超级列表框_直接计数 and 超级列表框_发件箱
// over ViewModel(name) (widths and headers from ViewColumns(name)); the maintenance pages
// (pages/StorePages.h) work on it. The deliveries take keys through store() and refresh the key
// views through the Refresh calls.
class StoreModule {
  public:
    explicit StoreModule(Clock& clock);
    ~StoreModule();
    StoreModule(const StoreModule&) = delete;
    StoreModule& operator=(const StoreModule&) = delete;

    // Opens (or, when missing, creates) MDBfahuo.mdb in the data folder and fills the four
    // views. False when the file is not a usable store; it is then left untouched, the views
    // stay empty and every maintenance button reports its failure. A store that cannot be
    // written opens ReadOnly: the views fill, every change reports why it failed. So does a
    // store whose writes are withheld (store().WritesWithheld()).
    StoreOpened Open(const QString& dataDir);
    // Removes the triggers and views the program did not write (store().Audit()), then adds the
    // journal's tables if they were missing and fills the views again.
    StoreResult RemoveForeignSql();

    LocalStore& store() { return store_; }
    DeliveryJournal& journal() { return journal_; }
    // The model of a list view by its object name; nullptr for an unknown name.
    StoreTableModel* ViewModel(const QString& viewName);

    void RefreshView(const QString& viewName);
    void RefreshCardKeyView() { RefreshView(view::kCardKeys); }
    void RefreshCountKeyView() { RefreshView(view::kCountKeys); }

  private:
    LocalStore store_;
    DeliveryJournal journal_{store_};
    QList<StoreTableModel*> models_;
};

}  // namespace fahuo
