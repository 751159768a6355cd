#include "pages/OpenPlatformPage.h"

#include "engine/OpenPlatformSettings.h"
#include "platform/UserDialogs.h"
#include "taobao/TopGateway.h"
#include "taobao/TopTrades.h"

namespace fahuo {

ControlActions OpenPlatformPage::Actions() {
    return {{kTestButton, ControlAction::Event::Clicked,
             [this] { dialogs_.ShowMessage(TestCredentials()); }}};
}

QString OpenPlatformPage::TestCredentials() {
    if (const QString missing = MissingTopSettings(controls_); !missing.isEmpty())
        return missing + QStringLiteral("，再点测试。");
    const std::unique_ptr<TopGateway> gateway = MakeTopGateway(http_, clock_, controls_);
    gateway->SetTimeoutSeconds(15);
    // One page of one trade: a call that needs the seller's session and changes nothing.
    const TopAnswer answer =
        gateway->Call(QStringLiteral("taobao.trades.sold.get"),
                      {{QStringLiteral("fields"), QStringLiteral("tid")},
                       {QStringLiteral("status"), QString::fromLatin1(kWaitSellerSendGoods)},
                       {QStringLiteral("page_no"), QStringLiteral("1")},
                       {QStringLiteral("page_size"), QStringLiteral("1")},
                       {QStringLiteral("use_has_next"), QStringLiteral("true")}});
    const QString where = QStringLiteral("（网关 %1）").arg(gateway->gatewayUrl());
    if (answer.ok()) {
        const bool waiting = !answer.body.value(QStringLiteral("trades")).isUndefined();
        return QStringLiteral(
                   "测试成功：AppKey、AppSecret和SessionKey都有效，能读取店铺的订单，"
                   "现在%1等待发货的交易。")
                   .arg(waiting ? QStringLiteral("有") : QStringLiteral("没有")) +
               where;
    }
    QString text = QStringLiteral("测试没有通过：") + TopErrorText(answer.error);
    if (answer.error.kind == TopFailure::InvalidSession)
        text += QStringLiteral("。请在淘宝开放平台重新授权本软件，把新的SessionKey填进来");
    return text + where;
}

}  // namespace fahuo
