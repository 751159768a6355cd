#pragma once

// Stand-ins for the shop, the mail and the chat, recording what the engine asks of them, and a
// real store file for the keys and the journal. The end-to-end test runs the same engine against
// the real modules.
#include <QHash>
#include <QStandardItemModel>
#include <QStringList>
#include <functional>

#include <QTemporaryDir>

#include "engine/Deliveries.h"
#include "engine/EngineSeams.h"
#include "engine/ProductRecord.h"
#include "store/DeliveryJournal.h"
#include "store/StoreSchema.h"
#include "support/MapControls.h"
#include "support/RecordingDialogs.h"
#include "support/VirtualClock.h"

namespace fahuo::test {

class FakeOrderSource : public OrderSource {
  public:
    OrderListRead ReadOrderList() override {
        ++reads;
        OrderListRead read;
        read.state = state;
        if (state == OrderPageState::Orders || state == OrderPageState::NoOrders) {
            read.orders = orders;
            read.withheld = withheld;
            read.state = orders.isEmpty() && withheld.isEmpty() ? OrderPageState::NoOrders
                                                                : OrderPageState::Orders;
        }
        return read;
    }
    // A confirmed order leaves the list, as the shop's page does, unless the shop refuses it.
    // The open platform ships its whole trade and says so.
    ConsignmentReply ConfirmShipment(const OrderRecord& order) override {
        confirmed.append(order.orderNumber);
        if (refused.contains(order.orderNumber))
            return {true, QStringLiteral("该订单不能发货")};
        if (unanswered)
            return {false, QStringLiteral("读取超时")};
        const bool wholeTrade = route == OrderRoute::OpenPlatform;
        orders.removeIf([&](const OrderRecord& o) {
            return wholeTrade ? o.orderNumber == order.orderNumber : o.orderId == order.orderId;
        });
        return {true, QStringLiteral("发货成功"), wholeTrade};
    }
    void RefreshBrowser() override { ++refreshes; }

    // The open platform's side.
    OrderRoute Route() const override { return route; }
    OrderListRead ReadNewlyPaid() override {
        ++pulls;
        if (onPull)
            onPull();
        return newlyPaid.isEmpty() ? OrderListRead{OrderPageState::NoOrders, {}, {}, {}, {}}
                                   : newlyPaid.takeFirst();
    }
    void NewlyPaidHandled(const QStringList& orderNumbers) override {
        if (onHandled)
            onHandled(orderNumbers);
        handled += orderNumbers;
    }
    SubOrderCheck Check(const OrderRecord& order) override {
        checked.append(order.orderId);
        return checks.value(order.orderId);
    }

    OrderRoute route = OrderRoute::WebPages;
    QList<WithheldOrder> withheld;
    QList<OrderListRead> newlyPaid;  // what the next pulls bring, one each
    std::function<void()> onPull;    // before each pull
    std::function<void(const QStringList&)> onHandled;
    QStringList handled;                   // order numbers handed back after pulls
    QHash<QString, SubOrderCheck> checks;  // by order id; Deliverable otherwise
    QStringList checked;
    int pulls = 0;

    OrderList orders;
    OrderPageState state = OrderPageState::Orders;  // LoginPage and the others give no order
    QStringList refused;                            // order numbers whose consignment is refused
    bool unanswered = false;
    QStringList confirmed;
    int reads = 0;
    int refreshes = 0;
};

class FakeKeyViews : public KeyViews {
  public:
    void RefreshCountKeyView() override { ++countViewRefreshes; }
    void RefreshCardKeyView() override { ++cardViewRefreshes; }
    int countViewRefreshes = 0;
    int cardViewRefreshes = 0;
};

// A real store file in a folder of its own, with the delivery journal over it.
class TestStore {
  public:
    TestStore() { opened_ = store.Open(dir.path()) && DeliveryJournal::EnsureTables(store); }
    bool Opened() const { return opened_; }
    QString Dir() const { return dir.path(); }

    void AddCountKeys(const QString& title, const QStringList& keys) {
        QList<QStringList> rows;
        for (const QString& k : keys)
            rows.append({title, k, kUnused});
        store.InsertEach(table::kCountKeys, {"产品", "卡密", "使用"}, rows);
    }
    void AddCardKeys(const QString& title, const QString& period, const QStringList& keys) {
        QList<QStringList> rows;
        for (const QString& k : keys)
            rows.append({title, k, period, kUnused});
        store.InsertEach(table::kCardKeys, {"产品", "卡密", "卡期", "使用"}, rows);
    }
    // "key|使用|买家" of every row of a key table, in stored order.
    QStringList Keys(const QString& table) {
        QStringList out;
        for (const QStringList& r :
             store.Select(table, {"卡密", "使用", "买家"}).value_or(QList<QStringList>{}))
            out.append(r.join('|'));
        return out;
    }
    int Unused(const QString& table) {
        int n = 0;
        for (const QString& k : Keys(table))
            n += k.section('|', 1, 1) == kUnused ? 1 : 0;
        return n;
    }
    // The keys of the table a buyer was given.
    QStringList UsedBy(const QString& table, const QString& nick) {
        QStringList out;
        for (const QString& k : Keys(table)) {
            if (k.section('|', 1, 1) == kUsed && k.section('|', 2) == nick)
                out.append(k.section('|', 0, 0));
        }
        return out;
    }

    QTemporaryDir dir;
    LocalStore store;
    DeliveryJournal journal{store};

  private:
    bool opened_ = false;
};

class FakeMail : public MailChannel {
  public:
    std::optional<SendingMailbox> PickSendingMailbox() override {
        if (!hasMailbox)
            return std::nullopt;
        return SendingMailbox{QStringLiteral("shop@example.com"), QStringLiteral("pw"),
                              QStringLiteral("smtp.example.com"), QStringLiteral("25")};
    }
    // Every mail handed over lands in `sent`; one the server refuses before its end, or that
    // the journal did not let end, is not in `delivered`.
    bool SendMail(const DeliveryMail& mail, QString* error) override {
        sent.append(mail);
        if (!refusal.isEmpty()) {
            if (error)
                *error = refusal;
            return false;
        }
        if (mail.beforeEnd && !mail.beforeEnd()) {
            if (error)
                *error = QStringLiteral("dropped before its end");
            return false;
        }
        delivered.append(mail);
        return true;
    }
    bool hasMailbox = true;
    QString refusal;  // the server's words when it refuses every mail
    QList<DeliveryMail> sent;
    QList<DeliveryMail> delivered;
};

class FakeChat : public ChatChannel {
  public:
    struct Message {
        QString seller, buyer, text, path;
    };
    bool SendChatMessage(const QString& seller, const QString& buyer, const QString& text,
                         const QString& path, QString* why) override {
        sent.append({seller, buyer, text, path});
        if (!notTyped.isEmpty() && why)
            *why = notTyped;
        return notTyped.isEmpty();
    }
    QString WwcmdPath() const override { return path; }
    QString path = QStringLiteral("  C:/Qianniu/WWcmd.exe ");
    QString notTyped;  // why no chat is typed, when none is
    QList<Message> sent;
};

class RecordingNotices : public SellerNotices {
  public:
    void Tell(const SellerNotice& notice) override { told.append(notice); }
    QList<SellerNotice> told;
};

// Everything a delivery works with: map controls, a virtual clock, the fakes above and a real
// store file, handed over as DeliveryPeers.
struct FakePeers {
    MapControls controls;
    VirtualClock clock;
    RecordingDialogs dialogs;
    FakeOrderSource orders;
    TestStore store;
    FakeKeyViews views;
    FakeMail mail;
    FakeChat chat;
    RecordingNotices notices;

    DeliveryPeers Peers() {
        return {controls, clock, dialogs, orders,      store.journal,
                views,    mail,  chat,    store.Dir(), &notices};
    }
};

// The product list view as the window shows it: column 0 the id, 1 to 26 the product's fields,
// 27 the note.
inline void AddProductRow(QStandardItemModel& view, const ProductRecord& product) {
    QList<QStandardItem*> row;
    row.append(new QStandardItem(QString::number(view.rowCount() + 1)));
    for (int k = 1; k <= ProductRecord::kFieldCount; ++k)
        row.append(new QStandardItem(product.field(k)));
    row.append(new QStandardItem(QStringLiteral("备注")));
    view.appendRow(row);
}

inline ProductRecord MakeProduct(const QString& title, const QString& method) {
    ProductRecord p;
    p.setField(ProductRecord::Title, title);
    p.setField(ProductRecord::Method, method);
    p.setField(ProductRecord::LowestPrice, QStringLiteral("1"));
    p.setField(ProductRecord::LowestValue, QStringLiteral("1"));
    return p;
}

inline OrderRecord MakeOrder(const QString& title, const QString& number, const QString& nick,
                             const QString& unitPrice = QStringLiteral("10.00"),
                             qint64 quantity = 1) {
    OrderRecord o;
    o.itemTitle = title;
    o.orderNumber = number;
    o.orderId = QStringLiteral("id") + number;
    o.buyerNick = nick;
    o.buyerEmail = nick + QStringLiteral("@example.com");
    o.unitPrice = unitPrice;
    o.quantity = quantity;
    o.amount = AmountOf(unitPrice, quantity);
    return o;
}

}  // namespace fahuo::test

#include "platform/Controls.h"

namespace fahuo::test {

// The window's settings at their defaults, as far as the deliveries read them.
inline void SetDefaultSettings(Controls& c) {
    for (const char16_t* on : {u"选择框_发送邮件开关", u"选择框_淘宝发货开关",
                               u"选择框_发千牛消息开关", u"选择框_发卡开关", u"选择框_量大生附件"})
        c.SetTicked(QString::fromUtf16(on), true);
    c.SetTicked(QStringLiteral("选择框_网验开关"), false);
    c.SetText(QStringLiteral("编辑框_量大生附件"), QStringLiteral("100"));
    c.SetText(QStringLiteral("编辑框_发件箱延时"), QStringLiteral("5000"));
    c.SetText(QStringLiteral("编辑框_发后延迟"), QStringLiteral("60000"));
    c.SetText(QStringLiteral("编辑框_卖家旺旺"), QStringLiteral("小店 掌柜"));
    c.SetText(QStringLiteral("标签_成功次数"), QStringLiteral("0"));
    c.SetText(QStringLiteral("标签_总金额"), QStringLiteral("0"));
    c.SetText(QStringLiteral("编辑框_计时网验数据库"), QStringLiteral("daili"));
    c.SetText(QStringLiteral("编辑框_计时网验数据表"), QStringLiteral("yonghu"));
    c.SetText(QStringLiteral("编辑框_数据库订单表"), QStringLiteral("proxy_proxy_order"));
}

}  // namespace fahuo::test
