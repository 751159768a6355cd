#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <functional>

#include "store/DeliveryJournal.h"

namespace fahuo {

// The journal as JSON for scripts (`fahuo-cli journal`): an array with one object per sub-order,
// its fields in name order: amount, attempts, bought, buyerEmail, buyerNick, chat, chatDetail,
// consignment, consignmentDetail, counted, days, end, firstDelivered, given, (history,)
// itemTitle, keys, keysFound, keysOwed, keysText, kind, lastAttempt, mail, mailAttachment,
// mailBody, mailDetail, mailSubject, mailTo, method, nextTry, note, orderId, orderNumber, period,
// problem, product, quantity, remoteRow, remoteRowDetail, start, status, unitPrice. Rows are
// written as they are read, from the stored texts, so a journal of any size prints in the memory
// of a few rows; `out` receives the text piece by piece.
using JsonSink = std::function<void(QByteArrayView text)>;

// Every sub-order, first delivered first. False (and the store's words in error) when the store
// failed; the array is closed all the same.
bool WriteJournalJson(DeliveryJournal& journal, const JsonSink& out, QString* error);
// The sub-orders of one order number, each with "history": every attempt of its steps (time,
// step, outcome, detail, to), oldest first.
bool WriteOrderJson(DeliveryJournal& journal, const QString& orderNumber, const JsonSink& out,
                    QString* error);

// A text as a JSON string, quotes included, escaped as Qt's JSON writer escapes it; the text is
// UTF-8 (bytes that are not are read as Qt reads them).
void AppendJsonString(QByteArray& json, QByteArrayView utf8);

}  // namespace fahuo
