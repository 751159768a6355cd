#include "app/ListViews.h"

#include <QEvent>
#include <QHeaderView>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTimer>
#include <algorithm>

#include "store/StoreViews.h"

namespace fahuo {
namespace {

// Rows the model marks (a failed delivery step, stock below the threshold) in the given colour.
class MarkedRowDelegate : public QStyledItemDelegate {
  public:
    MarkedRowDelegate(const QColor& marked, QObject* parent)
        : QStyledItemDelegate(parent), marked_(marked) {}

  protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
        QStyledItemDelegate::initStyleOption(option, index);
        if (index.data(kMarkedRole).toBool())
            option->palette.setColor(QPalette::Text, marked_);
    }

  private:
    QColor marked_;
};

// Fits a list's columns to what they show each time the list comes into view, until the seller
// drags a column: from then on the widths are the seller's.
class ColumnFitter : public QObject {
  public:
    static constexpr int kWidest = 320;  // a long template must not push the rest out of view

    explicit ColumnFitter(QTableView* view) : QObject(view), view_(view) {
        view->installEventFilter(this);
        view->horizontalHeader()->viewport()->installEventFilter(this);
        // Only a resize while the seller holds the mouse on the heading row is a drag; the
        // model's resets resize sections too.
        connect(view->horizontalHeader(), &QHeaderView::sectionResized, this, [this] {
            if (pressed_)
                dragged_ = true;
        });
    }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == view_) {
            // Once shown and laid out, the rows of the first screen are there to measure.
            if (event->type() == QEvent::Show && !dragged_)
                QTimer::singleShot(0, this, [this] { Fit(); });
        } else if (event->type() == QEvent::MouseButtonPress) {
            pressed_ = true;
        } else if (event->type() == QEvent::MouseButtonRelease) {
            pressed_ = false;
        }
        return QObject::eventFilter(watched, event);
    }

  private:
    // Each column as wide as its heading and the rows in view (resizeColumnToContents measures
    // those, never a whole large table), at most kWidest. A list wider than its room scrolls: a
    // column is never cut below what it shows, which the seller would have to drag open.
    void Fit() {
        if (dragged_ || !view_->model() || !view_->isVisible())
            return;
        QHeaderView* header = view_->horizontalHeader();
        for (int c = 0; c < header->count(); ++c) {
            view_->resizeColumnToContents(c);
            view_->setColumnWidth(
                c, std::min(std::max(view_->columnWidth(c), header->sectionSizeHint(c)), kWidest));
        }
    }

    QTableView* view_;
    bool pressed_ = false;
    bool dragged_ = false;
};

}  // namespace

void SetUpListView(QTableView* view, const QColor& marked) {
    view->setItemDelegate(new MarkedRowDelegate(marked, view));
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setAlternatingRowColors(true);
    view->setWordWrap(false);
    view->setTextElideMode(Qt::ElideRight);
    view->verticalHeader()->hide();
    view->verticalHeader()->setDefaultSectionSize(20);
    view->horizontalHeader()->setHighlightSections(false);
    view->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    view->horizontalHeader()->setStretchLastSection(false);
    // The selected row stays as visible when the seller works in the boxes below the list.
    QPalette p = view->palette();
    for (auto role : {QPalette::Highlight, QPalette::HighlightedText})
        p.setColor(QPalette::Inactive, role, p.color(QPalette::Active, role));
    view->setPalette(p);
}

void FitColumnsWhenShown(QTableView* view) {
    // One fitter per list, however often it gets a model.
    if (view->property("fahuoFitted").toBool())
        return;
    view->setProperty("fahuoFitted", true);
    new ColumnFitter(view);
}

}  // namespace fahuo
