#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace fahuo {

// The outcome of one step of a delivery: a state word (see step:: below) and, where there is
// one, the reason or the answer in words (the mail client's error, Taobao's answer page, why the
// chat was not typed, the MySQL server's error).
struct StepOutcome {
    QString state;
    QString detail;
    bool operator==(const StepOutcome&) const = default;
};

// The state words of the steps, as the journal stores them and `fahuo-cli journal` prints them.
namespace step {
inline const QString kNotYet = QStringLiteral("");          // the step has not run for this order
inline const QString kOff = QStringLiteral("off");          // its switch was off at the delivery
inline const QString kSent = QStringLiteral("sent");        // mail accepted; consignment answered
inline const QString kRefused = QStringLiteral("refused");  // Taobao answered without a success
inline const QString kFailed = QStringLiteral("failed");    // see the detail
inline const QString kNoMailbox = QStringLiteral("no-mailbox");
inline const QString kConfirmed = QStringLiteral("confirmed");  // the order left the list after it
inline const QString kTyped = QStringLiteral("typed");          // the chat text went in
inline const QString kWritten = QStringLiteral("written");      // the seller's MySQL took the row
inline const QString kPending = QStringLiteral("pending");      // the row is being written
inline const QString kSending = QStringLiteral("sending");      // past the point of no return
inline const QString kUnknown = QStringLiteral("unknown");      // the program ended while sending
inline const QString kNone = QStringLiteral("none");            // the method writes no row
}  // namespace step

// Where a sub-order stands as a whole, in the 状态 column.
namespace status {
inline const QString kOpen = QStringLiteral("open");        // steps still to run now
inline const QString kShort = QStringLiteral("short");      // keys still owed: waits for stock
inline const QString kRetry = QStringLiteral("retry");      // a step failed: tried again later
inline const QString kWaiting = QStringLiteral("waiting");  // waits for the seller
inline const QString kDone = QStringLiteral("done");        // nothing more to do
}  // namespace status

// The names of the steps in the history of attempts.
namespace stepname {
inline const QString kKeys = QStringLiteral("keys");
inline const QString kRemoteRow = QStringLiteral("remoteRow");
inline const QString kMail = QStringLiteral("mail");
inline const QString kConsignment = QStringLiteral("consignment");
inline const QString kChat = QStringLiteral("chat");
}  // namespace stepname

// One attempt of one step, kept for the order's history.
struct StepAttempt {
    QString time;  // "yyyy-MM-dd HH:mm:ss"
    QString step;  // stepname::
    StepOutcome outcome;
    QString to;  // the mail's recipient
    bool operator==(const StepAttempt&) const = default;
};

// What the program did for one sub-order (an order number and an order id): the order as read,
// the goods exactly as delivered, the outcome of every step, and where it stands.
struct JournalEntry {
    qint64 id = 0;

    QString orderNumber;
    QString orderId;
    QString buyerNick;
    QString buyerEmail;
    QString itemTitle;
    QString unitPrice;
    qint64 quantity = 0;
    QString amount;

    QString productTitle;
    QString method;

    // The goods: the keys taken (in the order taken) of the number owed, the card period, the
    // keys as the buyer reads them; or the account grant of a web-site method.
    QStringList keys;
    qint64 keysOwed = 0;
    QString period;
    QString keysText;
    qint64 days = 0;
    QString start;
    QString end;
    QString bought;
    QString given;
    QString kind;

    StepOutcome mail;
    StepOutcome consignment;
    StepOutcome chat;
    StepOutcome remoteRow;
    // The delivery mail and chat as composed for the buyer, sent (and sent again) as they are.
    QString mailTo;
    QString mailSubject;
    QString mailBody;
    QString mailAttachment;
    QString chatText;

    QString firstDelivered;  // "yyyy-MM-dd HH:mm:ss"
    QString lastAttempt;
    int attempts = 0;

    QString status = status::kOpen;
    QString note;          // why it waits, in the seller's words
    bool counted = false;  // counted in 已经成功发货 and 总货款
    qint64 nextTry = 0;    // seconds since 1970 when failed steps run again; 0: none due
    qint64 failingSince = 0;
    int retries = 0;

    // Attempts made since the entry was read, written with it.
    QList<StepAttempt> newAttempts;

    qint64 KeysMissing() const { return keysOwed > keys.size() ? keysOwed - keys.size() : 0; }
    // A key still owed, a step that failed or whose outcome is unknown, a sub-order that waits
    // for the seller; an order whose consignment was sent and that nevertheless came back to the
    // list counts too.
    bool HasProblem() const;
    // The goods reached the buyer: the mail went out or the chat was typed.
    bool Reached() const { return mail.state == step::kSent || chat.state == step::kTyped; }
};

}  // namespace fahuo
