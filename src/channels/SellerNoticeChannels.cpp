#include "channels/SellerNoticeChannels.h"

#include "channels/ChannelsModule.h"
#include "channels/MailMessage.h"
#include "channels/WebHook.h"
#include "text/DateTimeText.h"
#include "text/TextRules.h"

namespace fahuo {
namespace {

const QString kMailBox = QStringLiteral("编辑框_提醒邮箱");
const QString kHookBox = QStringLiteral("编辑框_提醒网址");
const QString kShopBox = QStringLiteral("编辑框_卖家旺旺");

QString Outcome(bool set, const QString& error, const QString& sent) {
    if (!set)
        return QStringLiteral("没有填写");
    return error.isEmpty() ? sent : QStringLiteral("没有发出：") + error;
}

}  // namespace

SellerNoticeChannels::SellerNoticeChannels(Controls& controls, UserDialogs& dialogs, Clock& clock,
                                           ChannelsModule& channels)
    : controls_(controls), dialogs_(dialogs), clock_(clock), channels_(channels) {}

QString SellerNoticeChannels::FullText(const QString& text) const {
    QString shop = Trim(controls_.Text(kShopBox));
    if (shop.isEmpty())
        shop = QStringLiteral("（没有填写卖家旺旺）");
    return QStringLiteral("【青鸾自动发货】店铺：%1\n%2\n时间：%3")
        .arg(shop, text, FormatDateTime(clock_.Now()));
}

NoticeSent SellerNoticeChannels::Send(const QString& text) {
    NoticeSent sent;
    const QString to = RemoveAllSpaces(controls_.Text(kMailBox));
    const QString hook = Trim(controls_.Text(kHookBox));
    const QString full = FullText(text);
    sent.mailSet = !to.isEmpty();
    if (sent.mailSet) {
        if (!IsMailAddress(to)) {
            sent.mailError = QStringLiteral("提醒邮箱 %1 不是邮箱地址").arg(to);
        } else {
            const channels::SendingMailbox box = channels_.PickSendingMailbox();
            const QString subject = QStringLiteral("青鸾自动发货提醒：%1 %2")
                                        .arg(Trim(controls_.Text(kShopBox)),
                                             text.section(QLatin1Char('\n'), 0, 0).left(40));
            QString error;
            if (box.address.isEmpty())
                sent.mailError = QStringLiteral("发件箱列表是空的，没有发件箱可用");
            else if (!channels_.SendMail(
                         box.address, box.password, subject,
                         QString(full).replace(QLatin1Char('\n'), QLatin1String("\r\n")), QString(),
                         QString(), to, box.server, box.port,
                         controls_.Text(QStringLiteral("编辑框_发件箱延时")), &error))
                sent.mailError = error.isEmpty() ? QStringLiteral("邮件没有发出") : error;
        }
    }
    sent.hookSet = !hook.isEmpty();
    if (sent.hookSet)
        sent.hookError = PostToWebHook(hook, RobotTextMessage(hook, full), kHookTimeoutMs);
    return sent;
}

NoticeSent SellerNoticeChannels::Tell(const NoticeToSend& notice) {
    const QString key = notice.kind + QLatin1Char('\n') + notice.subject;
    const qint64 now = clock_.UptimeMs();
    if (const auto it = toldAt_.constFind(key); it != toldAt_.constEnd() && now - *it < kQuietMs) {
        NoticeSent repeated;
        repeated.repeated = true;
        return repeated;
    }
    toldAt_.insert(key, now);
    const NoticeSent sent = Send(notice.text);
    if (report_ && (sent.mailSet || sent.hookSet))
        report_(QStringLiteral("提醒卖家：%1（提醒邮箱：%2；提醒网址：%3）")
                    .arg(notice.text,
                         Outcome(sent.mailSet, sent.mailError, QStringLiteral("已发出")),
                         Outcome(sent.hookSet, sent.hookError, QStringLiteral("已收到"))));
    // The seller hears of a channel that does not work, once per fault while it lasts.
    if (sent.mailSet && !sent.mailError.isEmpty())
        dialogs_.ShowNotice(QStringLiteral("提醒邮件没有发出：%1。请检查“数据库及加订单设置”页的"
                                           "提醒邮箱和发件箱，点“试发提醒”试一试。")
                                .arg(sent.mailError));
    if (sent.hookSet && !sent.hookError.isEmpty())
        dialogs_.ShowNotice(QStringLiteral("提醒没有发到提醒网址：%1。请检查“数据库及加订单设置”页"
                                           "的提醒网址，点“试发提醒”试一试。")
                                .arg(sent.hookError));
    return sent;
}

NoticeSent SellerNoticeChannels::Test() {
    return Send(
        QStringLiteral("这是一条试发的提醒：收到它，说明库存不足、淘宝登录失效或订单找不到产品时，"
                       "青鸾自动发货能找到您。"));
}

void SellerNoticeChannels::TestClicked() {
    if (Trim(controls_.Text(kMailBox)).isEmpty() && Trim(controls_.Text(kHookBox)).isEmpty()) {
        dialogs_.ShowMessage(QStringLiteral("提醒邮箱和提醒网址都没有填写，没有可以试发的。"));
        return;
    }
    const NoticeSent sent = Test();
    dialogs_.ShowMessage(
        QStringLiteral("试发提醒：\n提醒邮箱：%1\n提醒网址：%2")
            .arg(
                Outcome(sent.mailSet, sent.mailError,
                        QStringLiteral("已发出，请到 %1 查收").arg(Trim(controls_.Text(kMailBox)))),
                Outcome(sent.hookSet, sent.hookError, QStringLiteral("机器人已收到"))));
}

}  // namespace fahuo
