#pragma once

#include <QAbstractTableModel>
#include <QList>

#include "store/DeliveryJournal.h"
#include "store/StoreViews.h"

namespace fahuo {

// The delivery journal as the journal page lists it: newest first, read in batches as the view
// scrolls (each batch continues below the last id read), so that 100,000 orders open at once.
// Rows with a failed or missing step answer kMarkedRole; the full entry of a row is at hand for
// the details and the buttons.
class JournalTableModel : public QAbstractTableModel {
    Q_OBJECT
  public:
    static constexpr int kBatchRows = 200;
    // Update() re-reads the rows it holds; beyond this many it starts again from the newest.
    static constexpr int kMostRowsUpdated = 5000;

    explicit JournalTableModel(DeliveryJournal& journal, QObject* parent = nullptr);

    // The list's columns: header and width.
    static const QList<ViewColumn>& Columns();

    // Reads from the newest again with this filter: the first batch is there on return.
    void SetFilter(const JournalFilter& filter);
    const JournalFilter& filter() const { return filter_; }
    void Refresh();
    // Reads the rows held again without a reset, so the selection and the scroll position stay:
    // orders delivered since come in on top, changed ones change in place, ones the filter no
    // longer lets through go.
    void Update();
    // One entry as it stands now (after a button's work); false when no row holds it.
    bool UpdateEntry(const JournalEntry& entry);

    // The entry shown in a row; nullptr for a row that is not there.
    const JournalEntry* EntryAt(int row) const;
    // How many batches were read since the model was made (the page reads one to open).
    int batchesRead() const { return batchesRead_; }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;

  private:
    // One batch of the filter's entries below beforeId; ok false when the store failed.
    QList<JournalEntry> ReadBatch(qint64 beforeId, int limit, bool* ok);
    QString Cell(const JournalEntry& entry, int column) const;

    DeliveryJournal& journal_;
    JournalFilter filter_;
    QList<JournalEntry> rows_;
    qint64 nextBeforeId_ = 0;  // where the next batch continues; 0: from the newest
    bool atEnd_ = true;
    int batchesRead_ = 0;
};

}  // namespace fahuo
