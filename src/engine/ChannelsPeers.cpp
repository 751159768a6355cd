#include "engine/ChannelsPeers.h"

#include "channels/ChannelsModule.h"
#include "channels/QianniuChat.h"
#include "channels/SellerNoticeChannels.h"
#include "engine/Signatures.h"

namespace fahuo::peers {

ChannelsMail::ChannelsMail(ChannelsModule& channels) : channels_(channels) {
    channels_.SetLongSignature(LongSignature());
}

std::optional<SendingMailbox> ChannelsMail::PickSendingMailbox() {
    const channels::SendingMailbox row = channels_.PickSendingMailbox();
    return SendingMailbox{row.address, row.password, row.server, row.port};
}

bool ChannelsMail::SendMail(const DeliveryMail& m, QString* error) {
    return channels_.SendMail(m.from.address, m.from.password, m.subject, m.body, m.attachmentName,
                              m.attachmentFile, m.recipient, m.from.server, m.from.port,
                              m.replyWait, error, m.beforeEnd);
}

bool ChannelsChat::SendChatMessage(const QString& sellerNick, const QString& buyerNick,
                                   const QString& text, const QString& wwcmdPath, QString* why) {
    const ChatOutcome outcome = channels_.SendChatMessage(sellerNick, buyerNick, text, wwcmdPath);
    if (why)
        *why = ChatOutcomeText(outcome, sellerNick, wwcmdPath);
    return outcome == ChatOutcome::Typed;
}

QString ChannelsChat::WwcmdPath() const {
    return channels_.WwcmdPath();
}

void ChannelsSellerNotices::Tell(const SellerNotice& notice) {
    channels_.Notices().Tell(
        {QString::number(static_cast<int>(notice.event)), notice.subject, notice.text});
}

}  // namespace fahuo::peers
