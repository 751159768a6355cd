#pragma once

#include <QString>

#include "platform/ControlAction.h"

namespace fahuo {

class Clock;
class Controls;
class HttpClient;
class UserDialogs;

// The page "淘宝开放平台": the order source chosen in 组合框_订单来源 and the open platform's
// AppKey, AppSecret, SessionKey and gateway (read by the engine at each call). Its button tests
// them with one signed call and says what came back.
class OpenPlatformPage {
  public:
    static inline const QString kTestButton = QStringLiteral("按钮_测试开放平台");

    OpenPlatformPage(Controls& controls, UserDialogs& dialogs, Clock& clock, HttpClient& http)
        : controls_(controls), dialogs_(dialogs), clock_(clock), http_(http) {}

    ControlActions Actions();
    // One signed call with the settings as typed now; what the seller is told, in Chinese.
    QString TestCredentials();

  private:
    Controls& controls_;
    UserDialogs& dialogs_;
    Clock& clock_;
    HttpClient& http_;
};

}  // namespace fahuo
