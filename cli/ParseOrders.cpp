// fahuo-cli parse-orders: what the order reader sees in a saved logistics order list page, so a
// seller whose orders stop arriving can tell whether the page changed.
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "cli/CliCommand.h"
#include "cli/SavedPage.h"
#include "taobao/OrderListReader.h"

namespace fahuo::cli {
namespace {

int RunParseOrders(const QStringList& argv) {
    CliArgs args;
    QString page;
    QString error;
    if (!ReadSavedPage(argv, {}, &args, &page, &error))
        return Fail(error);
    QJsonArray out;
    const OrderListRead read = ReadOrderPage(page);
    if (read.state == OrderPageState::NoOrders)
        NotePage(QStringLiteral("页面上写着“%1”：没有等待发货的订单")
                     .arg(QString::fromUtf16(kNoOrdersText)));
    else if (read.state == OrderPageState::LoginPage)
        NotePage(QStringLiteral("这是登录页：没有读到订单（淘宝登录失效了？）"));
    else if (read.state == OrderPageState::Unrecognised)
        NotePage(
            QStringLiteral("既没有订单也没有“没有订单”的字样：认不出这个页面（淘宝改版了？）"));
    for (const OrderRecord& o : read.orders) {
        out.append(QJsonObject{{"itemTitle", o.itemTitle},
                               {"buyerNick", o.buyerNick},
                               {"buyerEmail", o.buyerEmail},
                               {"orderNumber", o.orderNumber},
                               {"unitPrice", o.unitPrice},
                               {"quantity", o.quantity},
                               {"amount", o.amount},
                               {"orderId", o.orderId}});
    }
    Print(QString::fromUtf8(QJsonDocument(out).toJson()));
    return 0;
}

const bool registered = RegisterCommand(
    {QStringLiteral("parse-orders"),
     QStringLiteral("parse-orders 文件\n"
                    "      保存下来的等待发货订单页（order_list_new.htm，GBK）里读到的订单"),
     RunParseOrders});

}  // namespace
}  // namespace fahuo::cli
