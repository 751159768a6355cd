#include "engine/SellerAlerts.h"

namespace fahuo {

QString LoginLostText() {
    return QStringLiteral(
        "淘宝登录已失效，读不到付款的订单，自动发货停下了。请到电脑上青鸾自动发货软件的"
        "“监控淘宝”页重新登录淘宝，登录后会自动接着发货。");
}

QString UnmatchedTitleText(const OrderRecord& order) {
    return QStringLiteral(
               "订单%1（买家%2）的宝贝标题“%3”找不到对应的产品，这个订单没有发货。请在"
               "“淘宝后台产品添加过来”页添加一个标题一字不差的产品（“发货记录”页可以复制这个标题）"
               "，"
               "下次扫描就会发货。")
        .arg(order.orderNumber, order.buyerNick, order.itemTitle);
}

QString StoreUnusableText(const QString& why) {
    return QStringLiteral(
               "本地数据库MDBfahuo.mdb用不了（%1），要取卡密的订单没有发货。请关掉占用它的程序，"
               "或检查软件文件夹能否写入，然后重新打开青鸾自动发货软件。")
        .arg(why);
}

QString LowStockText(const StockLine& line, qint64 threshold) {
    const QString period =
        line.period.isEmpty() ? QString() : QStringLiteral("（卡期%1）").arg(line.period);
    return QStringLiteral(
               "产品“%1”%2的未用卡密只剩%3个，少于库存下限%4个，卖完后的订单会缺货。请尽快在"
               "“发送卡密添加”或“直接计数如卖QQ号添加”页补充卡密。")
        .arg(line.product, period)
        .arg(line.unused)
        .arg(threshold);
}

void SellerAlerts::Watch(MonitorCycle& cycle, std::function<void(const PassRecord&)> alsoOnPass) {
    cycle.SetPassDone([this, also = std::move(alsoOnPass)](const PassRecord& pass) {
        if (also)
            also(pass);
        PassDone(pass);
    });
    cycle.SetStockCounted([this](const QList<StockLine>& stock, qint64 threshold) {
        StockCounted(stock, threshold);
    });
}

void SellerAlerts::PassDone(const PassRecord& pass) {
    if (pass.read == OrderPageState::LoginPage)
        notices_.Tell({SellerEvent::LoginLost, QStringLiteral("淘宝登录"), LoginLostText()});
    for (const OrderRecord& order : pass.unmatched)
        notices_.Tell({SellerEvent::UnmatchedTitle, order.itemTitle, UnmatchedTitleText(order)});
    if (!pass.storeError.isEmpty())
        StoreUnusable(pass.storeError);
}

void SellerAlerts::StoreUnusable(const QString& why) {
    notices_.Tell(
        {SellerEvent::StoreUnusable, QStringLiteral("MDBfahuo.mdb"), StoreUnusableText(why)});
}

void SellerAlerts::StockCounted(const QList<StockLine>& stock, qint64 threshold) {
    QSet<QString> low;
    for (const StockLine& line : stock) {
        if (line.unused >= threshold)
            continue;
        const QString key = line.product + QLatin1Char('\n') + line.period;
        low.insert(key);
        if (!low_.contains(key))
            notices_.Tell({SellerEvent::LowStock, key, LowStockText(line, threshold)});
    }
    low_ = low;
}

}  // namespace fahuo
