#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

#include "taobao/Consignment.h"
#include "taobao/OrderListReader.h"
#include "taobao/OrderRecord.h"

namespace fahuo {

// Where the paid orders come from: the seller's web pages, or the Taobao Open Platform.
enum class OrderRoute {
    WebPages,      // read and consigned per sub-order, with the pages' fixed waits
    OpenPlatform,  // a consignment ships the whole trade; a message service announces payments
};

// Whether a sub-order the journal still owes something may get it now.
struct SubOrderCheck {
    enum class Standing {
        Deliverable,
        Stopped,  // a refund was asked for, or the trade or sub-order was closed
        Unknown,  // the shop could not be asked now: try again later
    };
    Standing standing = Standing::Deliverable;
    QString why;  // Stopped and Unknown: in the seller's words
};

// What the deliveries need from the shop: the paid orders awaiting shipment, the shipment
// confirmation, and keeping the seller's web login alive. The web pages keep the defaults of
// what only the open platform can do.
class OrderSource {
  public:
    virtual ~OrderSource() = default;
    virtual OrderListRead ReadOrderList() = 0;
    // The pages' answer is all there is: the order leaving the list at the next pass is what
    // confirms the shipment. The open platform ships the order's whole trade and says so.
    virtual ConsignmentReply ConfirmShipment(const OrderRecord& order) = 0;
    virtual void RefreshBrowser() = 0;

    virtual OrderRoute Route() const { return OrderRoute::WebPages; }
    // The trades paid since the last call, as announced by the message service, read as the list
    // is; nothing from the pages.
    virtual OrderListRead ReadNewlyPaid() { return {OrderPageState::NoOrders, {}, {}, {}, {}}; }
    // The sub-orders of these order numbers are in the journal (or were decided on): what
    // announced them need not come again.
    virtual void NewlyPaidHandled(const QStringList& orderNumbers) { Q_UNUSED(orderNumbers); }
    // Asked before the journal's own list sends what a sub-order that left the list still owed.
    virtual SubOrderCheck Check(const OrderRecord& order) {
        Q_UNUSED(order);
        return {};
    }
};

// The key list views, refreshed after a delivery took keys so the seller sees the stock left.
class KeyViews {
  public:
    virtual ~KeyViews() = default;
    virtual void RefreshCountKeyView() = 0;
    virtual void RefreshCardKeyView() = 0;
};

// One sending mailbox of the outbox list.
struct SendingMailbox {
    QString address;
    QString password;
    QString server;
    QString port;
};

struct DeliveryMail {
    SendingMailbox from;
    QString subject;
    QString body;
    QString attachmentName;
    QString attachmentFile;
    QString recipient;
    QString replyWait;  // text of 编辑框_发件箱延时
    // Called once the server has the whole mail but its end, the point after which it cannot be
    // known whether the mail arrived if the program ends; false drops the mail unsent. Empty: no
    // such check.
    std::function<bool()> beforeEnd;
};

class MailChannel {
  public:
    virtual ~MailChannel() = default;
    // A random row of the outbox list; nothing when the list is empty.
    virtual std::optional<SendingMailbox> PickSendingMailbox() = 0;
    // True when the server accepted the mail; otherwise error says why.
    virtual bool SendMail(const DeliveryMail& mail, QString* error) = 0;
};

class ChatChannel {
  public:
    virtual ~ChatChannel() = default;
    // True when the text was typed into the buyer's chat; otherwise why lands in why.
    virtual bool SendChatMessage(const QString& sellerNick, const QString& buyerNick,
                                 const QString& text, const QString& wwcmdPath, QString* why) = 0;
    // Where the Qianniu command program was found; empty until then.
    virtual QString WwcmdPath() const = 0;
};

// What the seller must hear of when away from the screen.
enum class SellerEvent {
    StepFailed,         // a step of a delivery still fails after its retries
    LowStock,           // a product (or card period) fell below the stock threshold
    LoginLost,          // Taobao ended the seller's web login
    AuthorisationLost,  // the open platform's session key is no longer valid
    StoreUnusable,      // MDBfahuo.mdb cannot be written (or opened)
    UnmatchedTitle,     // a paid order's title matches no product
};

struct SellerNotice {
    SellerEvent event;
    // What it is about (an order number, a product and period, a title): the same event about
    // the same subject is told at most once in 30 minutes.
    QString subject;
    // In Chinese: what happened and what to do. The channel adds the shop's name.
    QString text;
};

// Notifications to the seller (a mail to the seller's own address, a group robot's web hook).
class SellerNotices {
  public:
    virtual ~SellerNotices() = default;
    virtual void Tell(const SellerNotice& notice) = 0;
};

}  // namespace fahuo
