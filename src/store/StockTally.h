#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <optional>

namespace fahuo {

// The unused keys of one product (and period, for card keys).
struct StockLine {
    QString product;
    QString method;
    QString period;  // empty for count keys
    qint64 unused = 0;
};

// What the store knows of its unused keys per product and period without counting them again:
// the program's own deliveries and single additions change the counts as they commit; any other
// change to the key or product tables, a transaction rolled back, or a write by another program
// to the file makes them forgotten, and they are counted afresh at the next read.
class StockTally {
  public:
    // The stock lines as last read from the products (counts not filled in), if still known.
    const std::optional<QList<StockLine>>& Lines() const { return lines_; }
    void SetLines(const QList<StockLine>& lines) { lines_ = lines; }

    std::optional<qint64> Known(const QString& table, const QString& product,
                                const QString& period) const;
    void Counted(const QString& table, const QString& product, const QString& period,
                 qint64 unused);
    // Unused keys added (or, negative, taken) in the transaction under way.
    void Change(const QString& table, const QString& product, const QString& period, qint64 delta);
    void Committed();
    void Forget();

    // The file's data version as SQLite counts writes by other connections: a new one means the
    // counts may be wrong. Returns whether they are still what was counted.
    bool SameVersion(qint64 dataVersion);

  private:
    static QString KeyOf(const QString& table, const QString& product, const QString& period);

    std::optional<QList<StockLine>> lines_;
    QHash<QString, qint64> counts_;
    QHash<QString, qint64> pending_;
    qint64 dataVersion_ = -1;
};

}  // namespace fahuo
