// Taking keys for an order: the part of the store the deliveries use.
#include <sqlite3.h>

#include "store/KeyRequest.h"
#include "store/LocalStore.h"
#include "store/StoreSchema.h"

namespace fahuo {
namespace {

QString TableOf(const KeyRequest& request) {
    return request.kind == KeyRequest::Kind::CardKeys ? table::kCardKeys : table::kCountKeys;
}

// The unused keys of the request's product (and period), first ones first: parameters 1 to 3
// (or 2) are the title, the period and 未用, then the limit. A row without key text (only a
// hand-made store can hold one) cannot be marked by its key and would be picked again and again.
QString PickedRows(const KeyRequest& request, const QString& what) {
    const bool card = request.kind == KeyRequest::Kind::CardKeys;
    return QStringLiteral(
               "select %1 from %2 where \"产品\" = ?%3 and \"使用\" = ? and \"卡密\" <> '' "
               "order by \"id\" limit ?")
        .arg(what, QuotedName(TableOf(request)),
             card ? QStringLiteral(" and \"卡期\" = ?") : QString());
}

// Binds the pick's values from parameter `first` on; the number of the next parameter.
int BindPick(SqlStatement& q, int first, const KeyRequest& request, qint64 limit) {
    int at = first;
    q.Bind(at++, request.title);
    if (request.kind == KeyRequest::Kind::CardKeys)
        q.Bind(at++, request.period);
    q.Bind(at++, kUnused);
    q.Bind(at++, limit);
    return at;
}

std::optional<QStringList> Failed(const SqlStatement& q, QString* error) {
    if (error)
        *error = q.Error();
    return std::nullopt;
}

// The first n unused keys are read, then marked by one statement that picks the same rows: both
// run in the caller's write transaction, so nothing can come between them.
std::optional<QStringList> TakeUniqueKeys(LocalStore& store, const KeyRequest& request,
                                          const QString& buyerNick, QString* error) {
    QStringList taken;
    {
        SqlStatement pick = store.Statement(PickedRows(request, QStringLiteral("\"卡密\"")));
        BindPick(pick, 1, request, request.count);
        while (pick.Next())
            taken.append(pick.Text(0));
        if (pick.Failed())
            return Failed(pick, error);
    }
    if (taken.isEmpty())
        return taken;
    SqlStatement mark = store.Statement(
        QStringLiteral("update %1 set \"使用\" = ?, \"买家\" = ? where \"id\" in (%2)")
            .arg(QuotedName(TableOf(request)), PickedRows(request, QStringLiteral("\"id\""))));
    mark.Bind(1, kUsed);
    mark.Bind(2, buyerNick);
    BindPick(mark, 3, request, request.count);
    if (!mark.Run())
        return Failed(mark, error);
    return taken;
}

// Where a key text may stand in several rows: the first unused key, and every row holding its
// text marked, one key at a time.
std::optional<QStringList> TakeKeysOneByOne(LocalStore& store, const KeyRequest& request,
                                            const QString& buyerNick, QString* error) {
    SqlStatement pick = store.Statement(PickedRows(request, QStringLiteral("\"卡密\"")));
    SqlStatement mark = store.Statement(
        QStringLiteral("update %1 set \"使用\" = ?, \"买家\" = ? where \"卡密\" = ?")
            .arg(QuotedName(TableOf(request))));
    BindPick(pick, 1, request, 1);
    mark.Bind(1, kUsed);
    mark.Bind(2, buyerNick);
    QStringList taken;
    for (qint64 i = 0; i < request.count; ++i) {
        if (!pick.Next()) {
            if (pick.Failed())
                return Failed(pick, error);
            break;  // none left
        }
        const QString key = pick.Text(0);
        pick.Reset();
        mark.Bind(3, key);
        if (!mark.Run())
            return Failed(mark, error);
        mark.Reset();
        taken.append(key);
    }
    return taken;
}

}  // namespace

bool LocalStore::KeyTextUnique(const QString& table) {
    // Read again whenever the schema changed, by this program or another.
    SqlStatement version = Statement(QStringLiteral("PRAGMA schema_version"));
    const qint64 schema = version.Next() ? version.Integer(0) : -1;
    if (schema != keyIndexSchema_) {
        keyTextUnique_.clear();
        keyIndexSchema_ = schema;
    }
    if (const auto known = keyTextUnique_.constFind(table); known != keyTextUnique_.cend())
        return *known;
    // A unique index on the key column alone, whole (not partial), comparing texts exactly as
    // the column does: then no other row can hold a key's text.
    const QString key = QStringLiteral("卡密");
    const QByteArray tableUtf8 = table.toUtf8(), keyUtf8 = key.toUtf8();
    const char* columnCollation = nullptr;
    bool unique = false;
    if (sqlite3_table_column_metadata(Handle(), "main", tableUtf8.constData(), keyUtf8.constData(),
                                      nullptr, &columnCollation, nullptr, nullptr,
                                      nullptr) == SQLITE_OK &&
        qstricmp(columnCollation, "BINARY") == 0) {
        SqlStatement indexes = Statement(QStringLiteral(
            "select i.name from pragma_index_list(?) as i where i.\"unique\" = 1 and i.partial = 0 "
            "and (select count(*) from pragma_index_xinfo(i.name) as x where x.key = 1) = 1 and "
            "exists (select 1 from pragma_index_xinfo(i.name) as x where x.key = 1 and x.name = ? "
            "and x.coll = 'BINARY')"));
        indexes.Bind(1, table);
        indexes.Bind(2, key);
        unique = indexes.Next();
    }
    keyTextUnique_.insert(table, unique);
    return unique;
}

std::optional<QStringList> TakeKeysWithin(LocalStore& store, const KeyRequest& request,
                                          const QString& buyerNick, QString* error) {
    if (!request.TakesKeys())
        return QStringList{};
    const QString table = TableOf(request);
    if (store.KeyTextUnique(table)) {
        std::optional<QStringList> taken = TakeUniqueKeys(store, request, buyerNick, error);
        if (taken)
            store.Tally().Change(
                table, request.title,
                request.kind == KeyRequest::Kind::CardKeys ? request.period : QString(),
                -taken->size());
        return taken;
    }
    // Rows of other products holding the same texts may have been marked too.
    store.Tally().Forget();
    return TakeKeysOneByOne(store, request, buyerNick, error);
}

std::optional<QStringList> PeekKeys(LocalStore& store, const KeyRequest& request) {
    if (!request.TakesKeys())
        return QStringList{};
    SqlStatement q = store.Statement(PickedRows(request, QStringLiteral("\"卡密\"")));
    BindPick(q, 1, request, request.count);
    QStringList keys;
    while (q.Next())
        keys.append(q.Text(0));
    if (q.Failed())
        return std::nullopt;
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
