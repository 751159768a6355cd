#pragma once

#include <QString>
#include <functional>
#include <memory>

#include "platform/ControlAction.h"
#include "taobao/Consignment.h"
#include "taobao/OnSaleReader.h"
#include "taobao/OrderListReader.h"
#include "taobao/OrderRecord.h"
#include "taobao/TaobaoHosts.h"

class QNetworkCookieJar;

namespace fahuo {

class Browser;
class Clock;
class Controls;
class HttpClient;
struct HttpRequestArgs;
class LoginSession;
class SharedCookieJar;
class UserDialogs;

// Everything the window and the engine need of Taobao, in one place.
//
// Wiring in the window (src/app):
//   TaobaoModule taobao(controls, dialogs, ProgramClock(), *HostsFromArguments(args));
//   auto* browser = new WebEngineBrowser(page1);        // object name "互联网浏览器1"
//   browser->setGeometry(...);  browser->raise();       // 840 × 408, over page 1's controls
//   taobao.AttachBrowser(*browser, [=] { /* show page 1's controls */ });
//   taobao.OpenLoginPage();                             // at start-up, after the settings load
//   for (const ControlAction& a : taobao.Actions()) connect a.control's a.event to a.run;
//   taobao.SetWaitNotice(...);                          // busy cursor and text while it waits
// The engine takes the module by reference and, at every pass, calls RefreshBrowser(),
// ReadOrders() (or ReadOrderList()) and, per delivered order with 淘宝发货开关 ticked,
// ConfirmShipment(order).
// Without a browser (the engine's tests) a login form posted through Http() puts the login
// cookies into the same jar, so the readers see the orders all the same.
class TaobaoModule {
  public:
    TaobaoModule(Controls& controls, UserDialogs& dialogs, Clock& clock, TaobaoHosts hosts);
    ~TaobaoModule();
    TaobaoModule(const TaobaoModule&) = delete;
    TaobaoModule& operator=(const TaobaoModule&) = delete;

    // The browser the seller logs in with; whenHidden runs once it hides at the seller's pages
    // (the window then shows the controls it covered). The browser must outlive the module or
    // be detached by attaching another.
    void AttachBrowser(Browser& browser, std::function<void()> whenHidden = {});
    // Opens the login host's root page in the attached browser (nothing without one).
    void OpenLoginPage();
    // The login is gone: the browser shows again at the login page (nothing without one).
    void ShowLoginPage();
    // Reloads the browser's page, which keeps the login fresh (nothing without a browser).
    void RefreshBrowser();

    // The paid orders awaiting shipment, in page order, and what the read came to: orders, none,
    // the login page (not logged in, or the login expired), a page not recognised, or no page.
    OrderListRead ReadOrders();
    // The orders alone: empty when not logged in, on a time-out or when the page changed.
    OrderList ReadOrderList();
    // Marks the order shipped without logistics and returns what Taobao answered. The answer does
    // not say whether the order was shipped: an order that stays in the list was not.
    ConsignmentReply ConfirmShipment(const OrderRecord& order);
    // Fills the combo box's drop-down list with the titles of the items on sale and keeps them
    // with their ids and prices; clears the combo box's text.
    void ReadOnSaleItems(const QString& comboBox);
    const OnSaleList& onSaleList() const { return onSale_; }

    // The five "获取" buttons, the selection in 组合框_在售产品 and the copy button 按钮3.
    ControlActions Actions();

    // Told what a request is about to wait for ("正在读取订单…", "正在确认发货…",
    // "正在获取在售宝贝…") before it starts, and an empty text once it has ended, so the window
    // can say why it does not answer.
    void SetWaitNotice(std::function<void(const QString& waitingFor)> notice);

    QString SessionCookieText() const;
    HttpClient& Http() { return *http_; }
    QNetworkCookieJar* cookieJar() const;
    const TaobaoHosts& hosts() const { return hosts_; }

  private:
    QByteArray Fetch(const HttpRequestArgs& args, const QString& waitingFor);
    void FetchInto(const QString& comboBox);
    void ShowChosenItem();

    Controls& controls_;
    UserDialogs& dialogs_;
    Clock& clock_;
    TaobaoHosts hosts_;
    std::unique_ptr<HttpClient> http_;
    std::unique_ptr<LoginSession> login_;
    Browser* browser_ = nullptr;
    OnSaleList onSale_;
    std::function<void(const QString&)> waitNotice_;
};

}  // namespace fahuo
