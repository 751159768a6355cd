#pragma once

#include <QString>
#include <QStringList>
#include <optional>

namespace fahuo {

class LocalStore;

// The keys one order takes: count keys of a product, or card keys of a product and period.
struct KeyRequest {
    enum class Kind { None, CountKeys, CardKeys };
    Kind kind = Kind::None;
    QString title;   // the order's item title, which is the product's title
    QString period;  // card keys only
    qint64 count = 0;

    bool TakesKeys() const { return kind != Kind::None && count > 0; }
};

// Inside a transaction the caller holds: up to request.count of the first unused keys, each
// marked 已用 by the buyer together with every other row of its table holding the same key
// text. Fewer when the stock runs out; nothing (and the store's words in error) when the store
// fails, and the caller must then roll back.
std::optional<QStringList> TakeKeysWithin(LocalStore& store, const KeyRequest& request,
                                          const QString& buyerNick, QString* error = nullptr);

// The keys such a request would take now, without taking them.
std::optional<QStringList> PeekKeys(LocalStore& store, const KeyRequest& request);

}  // namespace fahuo
