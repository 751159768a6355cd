#pragma once

#include <QByteArray>
#include <QString>

namespace fahuo {

// The JSON a group robot's web hook takes for a plain text: Feishu's (and Lark's) form for an
// address of theirs, else the form of WeCom and DingTalk, which most other robots accept too.
QByteArray RobotTextMessage(const QString& hookAddress, const QString& text);

// Whether the address is a Feishu or Lark bot hook (open.feishu.cn, open.larksuite.com).
bool IsFeishuHook(const QString& hookAddress);

// One HTTP POST of JSON to a web hook, waited for at most timeoutMs (the window paints but
// takes no clicks meanwhile). Empty when the robot took it; else why not: no answer, an HTTP
// status other than 2xx, or the robot's own refusal (errcode / code not 0, with its words).
QString PostToWebHook(const QString& hookAddress, const QByteArray& json, int timeoutMs);

}  // namespace fahuo
