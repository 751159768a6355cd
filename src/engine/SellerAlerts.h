#pragma once

#include <QSet>
#include <QString>

#include "engine/EngineSeams.h"
#include "engine/MonitorCycle.h"

namespace fahuo {

// What the monitor cycle sees that the seller must hear of away from the screen, put in words
// and handed to the notifications: the Taobao login gone, an order whose title matches no
// product, the store that cannot be written, and stock falling below its threshold (once per
// crossing: a line is told again only after it was back at or above the threshold). The
// notifications themselves keep the same event about the same subject to once in 30 minutes.
class SellerAlerts {
  public:
    explicit SellerAlerts(SellerNotices& notices) : notices_(notices) {}

    // Connects to the cycle's pass and stock reports (the caller's own reports run first).
    void Watch(MonitorCycle& cycle, std::function<void(const PassRecord&)> alsoOnPass = {});

    void PassDone(const PassRecord& pass);
    void StockCounted(const QList<StockLine>& stock, qint64 threshold);
    // MDBfahuo.mdb could not be opened (at start-up) or written.
    void StoreUnusable(const QString& why);

  private:
    SellerNotices& notices_;
    QSet<QString> low_;  // stock lines below the threshold at the last count
};

// The words of each notification, also for the tests that read them.
QString LoginLostText();
QString UnmatchedTitleText(const OrderRecord& order);
QString StoreUnusableText(const QString& why);
QString LowStockText(const StockLine& line, qint64 threshold);

}  // namespace fahuo
