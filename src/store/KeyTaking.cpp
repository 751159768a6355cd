// Taking keys for an order: the part of the store the deliveries use.
#include <QSqlError>

#include "store/KeyRequest.h"
#include "store/LocalStore.h"
#include "store/StoreSchema.h"

namespace fahuo {
namespace {

struct PickStatement {
    QString text;
    QStringList values;
};

// The unused keys of the request's product (and period), first ones first. A row without key
// text (only a hand-made store can hold one) cannot be marked by its key and would be picked
// again and again.
PickStatement Pick(const KeyRequest& request, const QString& limit) {
    const bool card = request.kind == KeyRequest::Kind::CardKeys;
    PickStatement pick;
    pick.text = QStringLiteral(
                    "select \"卡密\" from %1 where \"产品\" = ?%2 and \"使用\" = ? and "
                    "\"卡密\" <> '' order by \"id\" limit %3")
                    .arg(QuotedName(card ? table::kCardKeys : table::kCountKeys),
                         card ? QStringLiteral(" and \"卡期\" = ?") : QString(), limit);
    pick.values = {request.title};
    if (card)
        pick.values.append(request.period);
    pick.values.append(kUnused);
    return pick;
}

QString TableOf(const KeyRequest& request) {
    return request.kind == KeyRequest::Kind::CardKeys ? table::kCardKeys : table::kCountKeys;
}

}  // namespace

// One select of the first unused key and one update per key, as many as the order is owed.
std::optional<QStringList> TakeKeysWithin(LocalStore& store, const KeyRequest& request,
                                          const QString& buyerNick, QString* error) {
    if (!request.TakesKeys())
        return QStringList{};
    auto fail = [error](const QSqlQuery& q) -> std::optional<QStringList> {
        if (error)
            *error = q.lastError().text();
        return std::nullopt;
    };
    QString prepareError;
    const PickStatement pickText = Pick(request, QStringLiteral("1"));
    QSqlQuery pick = store.Prepare(pickText.text, &prepareError);
    QSqlQuery mark =
        store.Prepare(QStringLiteral("update %1 set \"使用\" = ?, \"买家\" = ? where \"卡密\" = ?")
                          .arg(QuotedName(TableOf(request))),
                      &prepareError);
    if (!prepareError.isEmpty()) {
        if (error)
            *error = prepareError;
        return std::nullopt;
    }
    pick.setForwardOnly(true);

    QStringList taken;
    for (qint64 i = 0; i < request.count; ++i) {
        for (int k = 0; k < pickText.values.size(); ++k)
            pick.bindValue(k, pickText.values[k]);
        if (!pick.exec())
            return fail(pick);
        if (!pick.next())
            break;  // none left
        const QString key = pick.value(0).toString();
        pick.finish();
        mark.bindValue(0, kUsed);
        mark.bindValue(1, buyerNick.isNull() ? QStringLiteral("") : buyerNick);
        mark.bindValue(2, key);
        if (!mark.exec())
            return fail(mark);
        taken.append(key);
    }
    pick.finish();
    return taken;
}

std::optional<QStringList> PeekKeys(LocalStore& store, const KeyRequest& request) {
    if (!request.TakesKeys())
        return QStringList{};
    const PickStatement pickText = Pick(request, QStringLiteral("?"));
    QString error;
    QSqlQuery q = store.Prepare(pickText.text, &error);
    if (!error.isEmpty())
        return std::nullopt;
    q.setForwardOnly(true);
    for (const QString& v : pickText.values)
        q.addBindValue(v);
    q.addBindValue(request.count);
    if (!q.exec())
        return std::nullopt;
    QStringList keys;
    while (q.next())
        keys.append(q.value(0).toString());
    return keys;
}

QStringList LocalStore::TakeCountKeys(const QString& title, const QString& buyerNick, qint64 n) {
    return TakeKeys({KeyRequest::Kind::CountKeys, title, {}, n}, buyerNick);
}

QStringList LocalStore::TakeCardKeys(const QString& title, const QString& period,
                                     const QString& buyerNick, qint64 n) {
    return TakeKeys({KeyRequest::Kind::CardKeys, title, period, n}, buyerNick);
}

// All or nothing: an order gets all its keys marked or none.
QStringList LocalStore::TakeKeys(const KeyRequest& request, const QString& buyerNick) {
    if (!request.TakesKeys())
        return {};
    StoreTransaction transaction(*this);
    if (!transaction.Active())
        return {};
    const std::optional<QStringList> taken = TakeKeysWithin(*this, request, buyerNick, &lastError_);
    if (!taken || !transaction.Commit())
        return {};
    return *taken;
}

}  // namespace fahuo
