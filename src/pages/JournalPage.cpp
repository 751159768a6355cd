#include "pages/JournalPage.h"

#include <QDir>
#include <algorithm>

#include "store/JournalExport.h"
#include "store/JournalText.h"
#include "store/StoreBackup.h"
#include "text/TextRules.h"

namespace fahuo {

using namespace journal_page;

namespace {

bool LooksLikeAddress(const QString& text) {
    const qsizetype at = text.indexOf(QLatin1Char('@'));
    return at > 0 && at < text.size() - 1 && !text.contains(QLatin1Char(' '));
}

// What reading the order list gave when it did not give the list.
bool FailedRead(const QString& outcome) {
    for (OrderPageState state :
         {OrderPageState::LoginPage, OrderPageState::Unrecognised, OrderPageState::ReadFailed}) {
        OrderListRead read;
        read.state = state;
        if (outcome == OrderReadText(read))
            return true;
    }
    return false;
}

}  // namespace

JournalPage::JournalPage(Controls& controls, UserDialogs& dialogs, Clock& clock,
                         Deliveries& deliveries, MonitorCycle& cycle)
    : controls_(controls),
      dialogs_(dialogs),
      clock_(clock),
      deliveries_(deliveries),
      cycle_(cycle),
      journal_(deliveries.journal()),
      stock_(StockColumns()),
      passes_(PassColumns()),
      unmatched_(UnmatchedColumns()) {}

const QList<ViewColumn>& JournalPage::StockColumns() {
    static const QList<ViewColumn> columns = {{QStringLiteral("产品"), 118, {}},
                                              {QStringLiteral("卡期"), 36, {}},
                                              {QStringLiteral("未用"), 44, {}}};
    return columns;
}

const QList<ViewColumn>& JournalPage::PassColumns() {
    static const QList<ViewColumn> columns = {{QStringLiteral("时间"), 94, {}},
                                              {QStringLiteral("结果"), 64, {}},
                                              {QStringLiteral("订单"), 32, {}},
                                              {QStringLiteral("做了什么"), 260, {}}};
    return columns;
}

const QList<ViewColumn>& JournalPage::UnmatchedColumns() {
    static const QList<ViewColumn> columns = {{QStringLiteral("宝贝标题"), 120, {}},
                                              {QStringLiteral("订单编号"), 66, {}},
                                              {QStringLiteral("买家"), 48, {}}};
    return columns;
}

ControlActions JournalPage::Actions() {
    using Event = ControlAction::Event;
    return {
        {kPage, Event::Shown,
         [this] {
             RefreshStock();
             RefreshPasses();
             journal_.Update();
             ShowCount();
         }},
        {kSearch, Event::Clicked, [this] { ApplyFilter(); }},
        {kProblemsOnly, Event::Clicked, [this] { ApplyFilter(); }},
        {view::kJournal, Event::RowClicked, [this] { ShowSelected(); }},
        {kResendMail, Event::Clicked, [this] { ResendMail(); }},
        {kResendChat, Event::Clicked, [this] { ResendChat(); }},
        {kDeliverMissing, Event::Clicked, [this] { DeliverMissingKeys(); }},
        {kExport, Event::Clicked, [this] { Export(); }},
        {kBackup, Event::Clicked, [this] { Backup(); }},
        {kSaveThreshold, Event::Clicked, [this] { SaveThreshold(); }},
        {kCopyTitle, Event::Clicked, [this] { CopyUnmatchedTitle(); }},
        // Enter in a filter box runs 查询.
        {kOrderBox, Event::Entered, [this] { ApplyFilter(); }},
        {kBuyerBox, Event::Entered, [this] { ApplyFilter(); }},
        {kProductBox, Event::Entered, [this] { ApplyFilter(); }},
    };
}

void JournalPage::Open() {
    controls_.SetText(kThresholdBox, QString::number(deliveries_.journal().StockThreshold()));
    ApplyFilter();
    RefreshStock();
    RefreshPasses();
}

void JournalPage::PassDone() {
    RefreshPasses();
    RefreshUnmatched();
    journal_.Update();
    ShowCount();
    RefreshStock();
}

void JournalPage::KeysChanged() {
    RefreshStock();
    cycle_.ShowStock();
}

void JournalPage::ApplyFilter() {
    JournalFilter filter;
    filter.orderNumber = Trim(controls_.Text(kOrderBox));
    filter.buyer = Trim(controls_.Text(kBuyerBox));
    filter.product = Trim(controls_.Text(kProductBox));
    filter.problemsOnly = controls_.Ticked(kProblemsOnly);
    journal_.SetFilter(filter);
    ShowCount();
    controls_.SetText(kDetails, QString());
}

void JournalPage::ShowCount() {
    DeliveryJournal& journal = deliveries_.journal();
    controls_.SetText(kCount, journal.store().IsOpen()
                                  ? QStringLiteral("共%1单").arg(journal.Count(journal_.filter()))
                                  : QString());
}

std::optional<JournalEntry> JournalPage::Selected() {
    const JournalEntry* shown = journal_.EntryAt(controls_.SelectedRow(view::kJournal));
    if (!shown) {
        dialogs_.ShowMessage(QStringLiteral("请先在上面的列表里点一下要处理的订单。"));
        return std::nullopt;
    }
    // The row may be older than the journal: a pass may have run since it was read.
    std::optional<JournalEntry> now = deliveries_.journal().FindById(shown->id);
    if (!now) {
        dialogs_.ShowMessage(QStringLiteral("发货记录里读不到订单%1：%2")
                                 .arg(shown->orderNumber, deliveries_.journal().LastError()));
    } else if (deliveries_.Busy(now->id)) {
        dialogs_.ShowMessage(QStringLiteral("自动发货正在处理这个订单，请过几秒再点。"));
        return std::nullopt;
    }
    return now;
}

void JournalPage::Show(const JournalEntry& entry) {
    journal_.UpdateEntry(entry);
    controls_.SetText(kDetails, DetailsText(entry, deliveries_.journal().History(entry.id)));
}

void JournalPage::ShowSelected() {
    const JournalEntry* shown = journal_.EntryAt(controls_.SelectedRow(view::kJournal));
    if (!shown)
        return;
    const std::optional<JournalEntry> now = deliveries_.journal().FindById(shown->id);
    Show(now ? *now : *shown);
}

template <typename Work>
void JournalPage::RunButton(Work work) {
    if (busy_)
        return;
    busy_ = true;
    const QStringList buttons = {kResendMail, kResendChat, kDeliverMissing, kExport, kBackup};
    for (const QString& b : buttons)
        controls_.SetEnabled(b, false);
    work();
    for (const QString& b : buttons)
        controls_.SetEnabled(b, true);
    busy_ = false;
}

template <typename Work>
void JournalPage::RunOnSelected(Work work) {
    RunButton([this, &work] {
        if (const std::optional<JournalEntry> entry = Selected())
            work(*entry);
    });
}

void JournalPage::ResendMail() {
    RunOnSelected([this](const JournalEntry& entry) {
        const QString to = Trim(controls_.Text(kResendTo));
        if (!to.isEmpty() && !LooksLikeAddress(to)) {
            dialogs_.ShowMessage(QStringLiteral("收件人邮箱填得不对：%1").arg(to));
            return;
        }
        if (to.isEmpty() && Trim(entry.buyerEmail).isEmpty()) {
            dialogs_.ShowMessage(
                QStringLiteral("这个订单没有买家邮箱，请在“重发邮件”左边的框里填一个收件人。"));
            return;
        }
        const std::optional<JournalEntry> after = deliveries_.ResendMail(entry.id, to);
        if (!after)
            return;
        Show(*after);
        // To another address the outcome is in the history; the delivery's own mail stays.
        const QList<StepAttempt> history = deliveries_.journal().History(entry.id);
        dialogs_.ShowMessage(history.isEmpty() ? StepText(stepname::kMail, after->mail)
                                               : StepText(stepname::kMail, history.last().outcome));
    });
}

void JournalPage::ResendChat() {
    RunOnSelected([this](const JournalEntry& entry) {
        const std::optional<JournalEntry> after = deliveries_.ResendChat(entry.id);
        if (!after)
            return;
        Show(*after);
        dialogs_.ShowMessage(StepText(stepname::kChat, after->chat));
    });
}

void JournalPage::DeliverMissingKeys() {
    RunOnSelected([this](const JournalEntry& entry) {
        if (entry.KeysMissing() == 0) {
            dialogs_.ShowMessage(QStringLiteral("这个订单不缺卡密，没有要补发的。"));
            return;
        }
        const std::optional<JournalEntry> after = deliveries_.DeliverMissingKeys(entry.id);
        if (!after)
            return;
        Show(*after);
        const qsizetype taken = after->keys.size() - entry.keys.size();
        if (taken > 0) {
            // The buyer gets the keys in one mail, once they are all there.
            if (after->KeysMissing() > 0)
                dialogs_.ShowMessage(
                    QStringLiteral("补上了%1个卡密，还缺%2个：库存补齐后一起发给买家。")
                        .arg(taken)
                        .arg(after->KeysMissing()));
            else
                dialogs_.ShowMessage(QStringLiteral("补发了%1个卡密。").arg(taken) +
                                     StepText(stepname::kMail, after->mail));
        } else if (const QString error = deliveries_.LastStoreError(); !error.isEmpty()) {
            dialogs_.ShowMessage(QStringLiteral("补发失败，本地数据库：%1").arg(error));
        } else {
            dialogs_.ShowMessage(
                QStringLiteral("库存里没有可补的卡密，还缺%1个。请先添加卡密再点补发缺货。")
                    .arg(after->KeysMissing()));
        }
        if (taken > 0)
            KeysChanged();
    });
}

void JournalPage::Export() {
    RunButton([this] {
        const JournalExported out = ExportJournal(deliveries_.journal(), journal_.filter(), clock_);
        if (out.ok)
            dialogs_.ShowMessage(QStringLiteral("发货记录导出完毕，共%1单，保存在：%2")
                                     .arg(out.rows)
                                     .arg(QDir::toNativeSeparators(out.path)));
        else
            dialogs_.ShowMessage(QStringLiteral("发货记录导出失败：%1").arg(out.error));
    });
}

void JournalPage::Backup() {
    RunButton([this] {
        LocalStore& store = deliveries_.journal().store();
        const QString target = QDir(store.DataDir()).filePath(BackupFileName(clock_.Now()));
        const StoreResult copied = BackupStore(store, target);
        if (copied)
            dialogs_.ShowMessage(
                QStringLiteral(
                    "数据备份完毕，保存在：%1\n（它是MDBfahuo.mdb的完整副本，发货进行中也一致）")
                    .arg(QDir::toNativeSeparators(target)));
        else
            dialogs_.ShowMessage(QStringLiteral("数据备份失败：%1").arg(copied.error));
    });
}

void JournalPage::SaveThreshold() {
    const QString text = Trim(controls_.Text(kThresholdBox));
    const bool digits = !text.isEmpty() &&
                        std::all_of(text.begin(), text.end(), [](QChar c) { return c.isDigit(); });
    const qint64 threshold = TextToInteger(text);
    if (!digits || threshold < 0) {
        dialogs_.ShowMessage(QStringLiteral("库存下限只能填0或正整数。"));
        return;
    }
    if (!deliveries_.journal().SetStockThreshold(threshold)) {
        dialogs_.ShowMessage(QStringLiteral("库存下限没有保存：本地数据库写不进去。"));
        return;
    }
    KeysChanged();
    dialogs_.ShowMessage(
        QStringLiteral("库存下限已保存：未用卡密少于%1个的产品标红，并在下面状态栏提醒。")
            .arg(threshold));
}

void JournalPage::RefreshStock() {
    DeliveryJournal& journal = deliveries_.journal();
    if (!journal.store().IsOpen()) {
        stock_.SetRows({});
        return;
    }
    const qint64 threshold = journal.StockThreshold();
    QList<QStringList> rows;
    QList<bool> low;
    for (const StockLine& line : journal.Stock()) {
        rows.append({line.product, line.period, QString::number(line.unused)});
        low.append(line.unused < threshold);
    }
    stock_.SetRows(rows, low);
}

void JournalPage::RefreshUnmatched() {
    const QList<PassRecord>& passes = cycle_.passes();
    QList<QStringList> rows;
    if (!passes.isEmpty()) {
        for (const OrderRecord& order : passes.last().unmatched)
            rows.append({order.itemTitle, order.orderNumber, order.buyerNick});
    }
    unmatched_.SetRows(rows, QList<bool>(rows.size(), true));
    controls_.SetText(kUnmatchedLabel, rows.isEmpty()
                                           ? QString()
                                           : QStringLiteral("没有对应产品：%1").arg(rows.size()));
}

void JournalPage::CopyUnmatchedTitle() {
    const int row = controls_.SelectedRow(view::kUnmatched);
    const QList<QStringList>& rows = unmatched_.rows();
    if (row < 0 || row >= rows.size()) {
        dialogs_.ShowMessage(
            QStringLiteral("请先在“没有对应产品的订单”里点一下要复制标题的订单。"));
        return;
    }
    dialogs_.SetClipboardText(rows.at(row).first());
}

void JournalPage::RefreshPasses() {
    QList<QStringList> rows;
    QList<bool> failed;
    const QList<PassRecord>& passes = cycle_.passes();
    for (auto p = passes.crbegin(); p != passes.crend(); ++p) {
        // The year goes: the log holds the hours since start.
        rows.append({p->time.mid(5), p->outcome, QString::number(p->orders), p->note});
        failed.append(FailedRead(p->outcome));
    }
    passes_.SetRows(rows, failed);
}

}  // namespace fahuo
