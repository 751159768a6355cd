#pragma once

#include <QHash>
#include <QString>
#include <functional>

#include "platform/Clock.h"
#include "platform/Controls.h"
#include "platform/UserDialogs.h"

namespace fahuo {

class ChannelsModule;

// One notification as the channels send it: the kind of event (a word of the caller's), what it
// is about, and the words for the seller.
struct NoticeToSend {
    QString kind;
    QString subject;
    QString text;
};

// What became of a notification on each channel.
struct NoticeSent {
    bool repeated = false;  // told less than 30 minutes ago: not sent again
    bool mailSet = false;   // 编辑框_提醒邮箱 holds an address
    bool hookSet = false;   // 编辑框_提醒网址 holds an address
    QString mailError;      // empty when the mail went out (or none was set)
    QString hookError;      // empty when the robot took it (or none was set)
    bool Reached() const {
        return (mailSet && mailError.isEmpty()) || (hookSet && hookError.isEmpty());
    }
};

// The seller's two notification channels, both optional and read at the moment of use: a mail
// to the seller's own address (编辑框_提醒邮箱) through a random sending mailbox, and a group
// robot's web hook (编辑框_提醒网址, WeCom / DingTalk / Feishu). Every text names the shop
// (编辑框_卖家旺旺) and the time. The same kind about the same subject goes out at most once in
// 30 minutes of the clock. A channel that fails is told in a notice box, which leaves the
// window and the deliveries going.
class SellerNoticeChannels {
  public:
    static constexpr qint64 kQuietMs = 30 * 60 * 1000;
    static constexpr int kHookTimeoutMs = 15000;

    SellerNoticeChannels(Controls& controls, UserDialogs& dialogs, Clock& clock,
                         ChannelsModule& channels);

    NoticeSent Tell(const NoticeToSend& notice);
    // 试发提醒: a test text through both channels, whatever was sent before; the box says what
    // happened on each.
    NoticeSent Test();
    void TestClicked();

    // The text as it goes out: the program and the shop, the words, the time.
    QString FullText(const QString& text) const;
    // Also told, in a line, what became of every notification (the command line prints it).
    void SetReport(std::function<void(const QString& line)> report) { report_ = std::move(report); }

  private:
    NoticeSent Send(const QString& text);

    Controls& controls_;
    UserDialogs& dialogs_;
    Clock& clock_;
    ChannelsModule& channels_;
    QHash<QString, qint64> toldAt_;  // kind + subject -> clock uptime
    std::function<void(const QString&)> report_;
};

}  // namespace fahuo
