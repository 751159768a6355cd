#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <memory>

#include "engine/EngineSeams.h"
#include "taobao/TopError.h"

namespace fahuo {
class Clock;
class Controls;
class HttpClient;
class TopGateway;
struct TopTrade;
}  // namespace fahuo

namespace fahuo::peers {

// The shop through the Taobao Open Platform's gateway, with the AppKey, AppSecret, SessionKey
// and gateway of the window's settings as they are at each call. The list is every page of the
// paid trades awaiting shipment, one order per sub-order; a trade's buyer message (where the
// buyer leaves the e-mail address) is read once, when the trade is first seen. A consignment
// ships the order's whole trade (taobao.logistics.dummy.send). The message service announces
// payments between two reads of the list. A call limit is waited out on the clock, as long as
// the gateway asks (up to ten minutes), and the next read's notes say so.
class OpenPlatformOrders : public OrderSource {
  public:
    OpenPlatformOrders(HttpClient& http, Clock& clock, const Controls& controls);
    ~OpenPlatformOrders() override;

    OrderListRead ReadOrderList() override;
    ConsignmentReply ConfirmShipment(const OrderRecord& order) override;
    // No web login to keep alive.
    void RefreshBrowser() override {}
    OrderRoute Route() const override { return OrderRoute::OpenPlatform; }
    OrderListRead ReadNewlyPaid() override;
    void NewlyPaidHandled(const QStringList& orderNumbers) override;
    SubOrderCheck Check(const OrderRecord& order) override;

    static constexpr int kMessagesPerPull = 100;
    static constexpr int kLongestWaitSeconds = 600;

  private:
    // A gateway over the settings as they are now, whose call limits wait on the clock; null
    // (and why in missing) when a setting is not filled in.
    std::unique_ptr<TopGateway> Gateway(QString* missing);
    bool WaitOutCallLimit(const TopError& error);
    // The deliverable sub-orders of the trade go into the read as orders, the others withheld.
    static void AddTrade(const TopTrade& trade, OrderListRead& read);
    // Fills in the trade's buyer message, read once per trade; false (and why) when it could
    // not be read now.
    bool WithMessage(TopGateway& gateway, TopTrade& trade, QString* why);
    // Opts the seller in to the message service, once; tried at each read of the list until
    // then (the message service announces nothing of the shop before).
    void EnsurePermitted(TopGateway& gateway);
    OrderListRead Failed(const TopError& error);
    OrderListRead Failed(const QString& missing);
    QStringList TakeNotes();

    HttpClient& http_;
    Clock& clock_;
    const Controls& controls_;
    QHash<QString, QString> messages_;       // trade → buyer message, for the trades listed
    QHash<QString, QStringList> announced_;  // trade → message ids announcing its payment
    QStringList ignored_;                    // ids of messages of no use to the deliveries
    QStringList notes_;
    bool permitted_ = false;
};

}  // namespace fahuo::peers
