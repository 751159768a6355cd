#pragma once

#include <QString>

#include "engine/Deliveries.h"
#include "engine/MonitorCycle.h"
#include "platform/Clock.h"
#include "platform/ControlAction.h"
#include "platform/Controls.h"
#include "platform/UserDialogs.h"
#include "store/JournalTableModel.h"
#include "store/TextTableModel.h"

namespace fahuo {

// Object names of the journal page's controls (the page 页8 "发货记录") and of the two labels it
// shares with the status strip.
namespace journal_page {
inline const QString kPage = QStringLiteral("页8");
inline const QString kOrderBox = QStringLiteral("编辑框_记录订单号");
inline const QString kBuyerBox = QStringLiteral("编辑框_记录买家");
inline const QString kProductBox = QStringLiteral("编辑框_记录产品");
inline const QString kProblemsOnly = QStringLiteral("选择框_只看有问题");
inline const QString kSearch = QStringLiteral("按钮_记录查询");
inline const QString kCount = QStringLiteral("标签_记录条数");
inline const QString kExport = QStringLiteral("按钮_导出记录");
inline const QString kBackup = QStringLiteral("按钮_备份数据");
inline const QString kDetails = QStringLiteral("编辑框_记录详情");
inline const QString kResendTo = QStringLiteral("编辑框_重发邮箱");
inline const QString kResendMail = QStringLiteral("按钮_重发邮件");
inline const QString kResendChat = QStringLiteral("按钮_重发千牛");
inline const QString kDeliverMissing = QStringLiteral("按钮_补发缺货");
inline const QString kThresholdBox = QStringLiteral("编辑框_库存下限");
inline const QString kSaveThreshold = QStringLiteral("按钮_保存库存下限");
inline const QString kPassLabel = QStringLiteral("标签_扫描结果");
inline const QString kStockLabel = QStringLiteral("标签_库存提醒");
inline const QString kUnmatchedLabel = QStringLiteral("标签_没有对应产品");
inline const QString kCopyTitle = QStringLiteral("按钮_复制标题");
}  // namespace journal_page

// The eighth page: the journal of deliveries with its filters, the selected order's details and
// the buttons that send again by hand; the stock per product against a threshold; the last
// passes of the monitor cycle. The window shows JournalModel(), StockModel() and PassModel() in
// the page's three list views and connects Actions(); the page itself never sees a widget.
class JournalPage {
  public:
    JournalPage(Controls& controls, UserDialogs& dialogs, Clock& clock, Deliveries& deliveries,
                MonitorCycle& cycle);
    JournalPage(const JournalPage&) = delete;
    JournalPage& operator=(const JournalPage&) = delete;

    static const QList<ViewColumn>& StockColumns();
    static const QList<ViewColumn>& PassColumns();
    static const QList<ViewColumn>& UnmatchedColumns();

    JournalTableModel* JournalModel() { return &journal_; }
    TextTableModel* StockModel() { return &stock_; }
    TextTableModel* PassModel() { return &passes_; }
    TextTableModel* UnmatchedModel() { return &unmatched_; }

    ControlActions Actions();

    // Once the store is open: the threshold into its box, the three lists filled.
    void Open();
    // After each pass of the monitor cycle: new and changed orders, the stock, the pass log and
    // the orders whose title matches no product (listed, and counted in red in the strip).
    void PassDone();
    // After keys were added, taken or deleted: the stock here and in the status strip.
    void KeysChanged();

    void ApplyFilter();
    void ShowSelected();
    void ResendMail();
    void ResendChat();
    void DeliverMissingKeys();
    void Export();
    // A consistent copy of MDBfahuo.mdb in the data folder, safe while deliveries run.
    void Backup();
    void SaveThreshold();
    void RefreshStock();
    void RefreshPasses();
    void RefreshUnmatched();
    // 复制标题: the selected unmatched order's title to the clipboard, for a product of it.
    void CopyUnmatchedTitle();

  private:
    // The selected order as the journal holds it now; nullopt (and the seller told) when none
    // is selected.
    std::optional<JournalEntry> Selected();
    // Runs one button's work with the buttons disabled; the work's waits let window events
    // through, and a second click must not start another in the middle.
    template <typename Work>
    void RunButton(Work work);
    // The same for a button that works on the selected order.
    template <typename Work>
    void RunOnSelected(Work work);
    void Show(const JournalEntry& entry);
    void ShowCount();

    Controls& controls_;
    UserDialogs& dialogs_;
    Clock& clock_;
    Deliveries& deliveries_;
    MonitorCycle& cycle_;
    JournalTableModel journal_;
    TextTableModel stock_;
    TextTableModel passes_;
    TextTableModel unmatched_;
    bool busy_ = false;
};

}  // namespace fahuo
