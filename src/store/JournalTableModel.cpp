#include "store/JournalTableModel.h"

#include "store/JournalText.h"

namespace fahuo {
namespace {

enum Column {
    kOrderNumber,
    kBuyer,
    kTitle,
    kMethod,
    kKeys,
    kStatus,
    kMail,
    kConsignment,
    kChat,
    kWebsite,
    kAttempts,
    kFirstDelivered,
    kLastAttempt,
};

}  // namespace

JournalTableModel::JournalTableModel(DeliveryJournal& journal, QObject* parent)
    : QAbstractTableModel(parent), journal_(journal) {}

const QList<ViewColumn>& JournalTableModel::Columns() {
    static const QList<ViewColumn> columns = {
        {QStringLiteral("订单编号"), 128, {}}, {QStringLiteral("买家"), 84, {}},
        {QStringLiteral("宝贝标题"), 150, {}}, {QStringLiteral("方式"), 112, {}},
        {QStringLiteral("卡密"), 44, {}},      {QStringLiteral("状态"), 56, {}},
        {QStringLiteral("邮件"), 84, {}},      {QStringLiteral("发货"), 84, {}},
        {QStringLiteral("千牛"), 64, {}},      {QStringLiteral("网站"), 56, {}},
        {QStringLiteral("尝试次数"), 56, {}},  {QStringLiteral("首次发货"), 124, {}},
        {QStringLiteral("最后尝试"), 124, {}},
    };
    return columns;
}

void JournalTableModel::SetFilter(const JournalFilter& filter) {
    filter_ = filter;
    Refresh();
}

void JournalTableModel::Refresh() {
    // The first batch is read before the reset, so that a view asking for more while it resets
    // does not run into the middle of it.
    bool ok = false;
    QList<JournalEntry> batch = ReadBatch(0, kBatchRows, &ok);
    beginResetModel();
    atEnd_ = !ok || batch.size() < kBatchRows;
    nextBeforeId_ = batch.isEmpty() ? 0 : batch.last().id;
    rows_ = std::move(batch);
    endResetModel();
}

QList<JournalEntry> JournalTableModel::ReadBatch(qint64 beforeId, int limit, bool* ok) {
    *ok = journal_.store().IsOpen();
    if (!*ok)
        return {};
    ++batchesRead_;
    QList<JournalEntry> batch = journal_.List(filter_, beforeId, limit);
    *ok = batch.size() > 0 || journal_.LastError().isEmpty();
    return batch;
}

void JournalTableModel::Update() {
    if (rows_.isEmpty() || rows_.size() > kMostRowsUpdated) {
        Refresh();
        return;
    }
    const qint64 oldest = rows_.last().id;
    QList<JournalEntry> fresh;
    qint64 beforeId = 0;
    for (bool more = true; more;) {
        bool ok = false;
        const QList<JournalEntry> batch = ReadBatch(beforeId, kBatchRows, &ok);
        if (!ok)
            return;  // the store failed: what is shown stays
        more = batch.size() == kBatchRows;
        for (const JournalEntry& e : batch) {
            if (e.id < oldest) {
                more = false;
                break;
            }
            fresh.append(e);
        }
        if (more)
            beforeId = batch.last().id;
    }

    // Both lists run from the highest id down: walk them side by side.
    int r = 0;
    for (qsizetype f = 0; f < fresh.size();) {
        int gone = r;
        while (gone < rows_.size() && rows_[gone].id > fresh[f].id)
            ++gone;
        if (gone > r) {
            beginRemoveRows({}, r, gone - 1);
            rows_.remove(r, gone - r);
            endRemoveRows();
        }
        if (r < rows_.size() && rows_[r].id == fresh[f].id) {
            rows_[r++] = fresh[f++];
            continue;
        }
        qsizetype added = f;
        while (added < fresh.size() && (r >= rows_.size() || fresh[added].id > rows_[r].id))
            ++added;
        beginInsertRows({}, r, r + int(added - f) - 1);
        for (; f < added; ++f)
            rows_.insert(r++, fresh[f]);
        endInsertRows();
    }
    if (r < rows_.size()) {
        beginRemoveRows({}, r, int(rows_.size()) - 1);
        rows_.remove(r, rows_.size() - r);
        endRemoveRows();
    }
    if (!rows_.isEmpty())
        emit dataChanged(index(0, 0), index(int(rows_.size()) - 1, columnCount() - 1));
}

bool JournalTableModel::UpdateEntry(const JournalEntry& entry) {
    for (int r = 0; r < rows_.size(); ++r) {
        if (rows_[r].id == entry.id) {
            rows_[r] = entry;
            emit dataChanged(index(r, 0), index(r, columnCount() - 1));
            return true;
        }
    }
    return false;
}

const JournalEntry* JournalTableModel::EntryAt(int row) const {
    return row >= 0 && row < rows_.size() ? &rows_[row] : nullptr;
}

int JournalTableModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int JournalTableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(Columns().size());
}

QString JournalTableModel::Cell(const JournalEntry& e, int column) const {
    switch (column) {
        case kOrderNumber:
            return e.orderNumber;
        case kBuyer:
            return e.buyerNick;
        case kTitle:
            return e.itemTitle;
        case kMethod:
            return MethodText(e);
        case kKeys:
            return KeysCell(e);
        case kStatus:
            return StatusText(e);
        case kMail:
            return StepText(stepname::kMail, e.mail);
        case kConsignment:
            return StepText(stepname::kConsignment, e.consignment);
        case kChat:
            return StepText(stepname::kChat, e.chat);
        case kWebsite:
            return StepText(stepname::kRemoteRow, e.remoteRow);
        case kAttempts:
            return QString::number(e.attempts);
        case kFirstDelivered:
            return e.firstDelivered;
        case kLastAttempt:
            return e.lastAttempt;
    }
    return {};
}

QVariant JournalTableModel::data(const QModelIndex& index, int role) const {
    const JournalEntry* e = index.isValid() ? EntryAt(index.row()) : nullptr;
    if (!e)
        return {};
    if (role == Qt::DisplayRole || role == Qt::ToolTipRole)
        return Cell(*e, index.column());
    if (role == kMarkedRole)
        return e->HasProblem();
    return {};
}

QVariant JournalTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (const std::optional<QVariant> heading =
            ColumnHeading(Columns(), section, orientation, role))
        return *heading;
    return QAbstractTableModel::headerData(section, orientation, role);
}

bool JournalTableModel::canFetchMore(const QModelIndex& parent) const {
    return !parent.isValid() && !atEnd_;
}

void JournalTableModel::fetchMore(const QModelIndex& parent) {
    if (parent.isValid() || atEnd_)
        return;
    bool ok = false;
    QList<JournalEntry> batch = ReadBatch(nextBeforeId_, kBatchRows, &ok);
    atEnd_ = !ok || batch.size() < kBatchRows;
    if (batch.isEmpty())
        return;
    nextBeforeId_ = batch.last().id;
    const int first = static_cast<int>(rows_.size());
    beginInsertRows({}, first, first + static_cast<int>(batch.size()) - 1);
    rows_.append(std::move(batch));
    endInsertRows();
}

}  // namespace fahuo
