#pragma once

#include <QJsonObject>
#include <QString>

namespace fahuo {

// What went wrong with one open-platform call, for the caller to decide on.
enum class TopFailure {
    None,             // the call succeeded
    CallLimited,      // code 7: wait waitSeconds, then call again
    BadSignature,     // code 25: the AppSecret does not belong to the AppKey
    InvalidSession,   // codes 26/27: the seller must authorise the program again
    BadAppKey,        // codes 28/29: no such AppKey
    BadTimestamp,     // codes 30/31: the computer's clock is more than 10 minutes off
    RetryLater,       // isp.* sub-codes and the gateway's own outages: Taobao's side, try later
    RequestRejected,  // isv.* sub-codes and the other codes: the request itself is wrong
    NetworkFailure,   // no answer: the network's words or the time-out in detail
    BadAnswer,        // an answer that is not the expected JSON
};

struct TopError {
    TopFailure kind = TopFailure::None;
    QString code;  // the gateway's fields, as text
    QString msg;
    QString subCode;
    QString subMsg;
    QString requestId;
    int waitSeconds = 0;  // CallLimited: what sub_msg asks for; 0 when it names no time
    QString detail;       // NetworkFailure and BadAnswer: what happened, in words

    bool ok() const { return kind == TopFailure::None; }
};

// Classifies the object inside {"error_response": {...}}.
TopError ErrorFromResponse(const QJsonObject& errorResponse);

// The seconds a call-limit message asks to wait ("This ban will last for 71 more seconds",
// "请等待5秒"): the number before a word for seconds, else the only number; 0 when none.
int WaitSecondsOf(const QString& subMsg);

// What happened, in the seller's words (Chinese); empty for no error. An invalid session reads
// "开放平台授权已失效".
QString TopErrorText(const TopError& error);

}  // namespace fahuo
