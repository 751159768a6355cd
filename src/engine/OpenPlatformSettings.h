#pragma once

#include <QString>
#include <memory>

#include "taobao/TopGateway.h"

namespace fahuo {

class Clock;
class Controls;
class HttpClient;

// The seller's settings of the open platform, on its own page of the window.
namespace top_setting {
inline const QString kOrderSource = QStringLiteral("组合框_订单来源");
inline const QString kAppKey = QStringLiteral("编辑框_开放平台AppKey");
inline const QString kAppSecret = QStringLiteral("编辑框_开放平台AppSecret");
inline const QString kSessionKey = QStringLiteral("编辑框_开放平台SessionKey");
inline const QString kGateway = QStringLiteral("编辑框_开放平台网关");
// The two choices of 组合框_订单来源.
inline const QString kWebPages = QStringLiteral("淘宝网页");
inline const QString kOpenPlatform = QStringLiteral("淘宝开放平台");
}  // namespace top_setting

// Whether the seller chose the open platform as the order source (anything else is the pages).
bool ChoosesOpenPlatform(const Controls& controls);

// The AppKey, AppSecret and SessionKey as typed now, spaces at the ends dropped.
TopCredentials TopCredentialsOf(const Controls& controls);
// The gateway's address as typed now; the platform's own when the box is empty.
QString TopGatewayUrlOf(const Controls& controls);
// What the seller still has to fill in before a call can be made, in Chinese; empty when
// nothing.
QString MissingTopSettings(const Controls& controls);

// A gateway over the settings as they are now.
std::unique_ptr<TopGateway> MakeTopGateway(HttpClient& http, Clock& clock,
                                           const Controls& controls);

}  // namespace fahuo
