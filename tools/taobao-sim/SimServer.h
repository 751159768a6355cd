#pragma once

#include <QHttpServer>
#include <QJsonObject>
#include <QSet>
#include <QString>

#include "Gateway.h"
#include "Shop.h"
#include "TopShop.h"

struct SimOptions {
    QString user = QStringLiteral("demo");
    QString password = QStringLiteral("demo");
    QString itemHost;  // empty: the sim's own address
    QJsonObject shop;  // what --shop gave, restored by a reset
    GatewayOptions gateway;
};

// The stand-in for the Taobao pages the program uses and for the open platform's gateway, plus an
// admin API under /sim/.
class SimServer {
  public:
    explicit SimServer(SimOptions options);
    // Listens on 127.0.0.1; returns the port, 0 on failure.
    quint16 Listen(quint16 port, QString* error);

  private:
    void AddShopPages();
    void AddAdminApi();
    void AddOpenPlatform();
    // The shop document's pages part and its "trades"; false with the fault named.
    bool LoadShop(const QJsonObject& shop, QString* error);
    bool LoggedIn(const QHttpServerRequest& request) const;
    QString ItemHost() const;

    SimOptions options_;
    QHttpServer server_;
    Shop shop_;
    TopShop top_;
    Gateway gateway_;
    QSet<QString> sessions_;  // values of the HttpOnly login cookie handed out
    quint16 port_ = 0;
};
