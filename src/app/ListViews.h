#pragma once

#include <QColor>

class QTableView;

namespace fahuo {

// How every list of the window looks and behaves: whole rows selected one at a time, nothing
// edited in place, rows the model marks shown in the given colour.
void SetUpListView(QTableView* view, const QColor& marked);
// Fits the list's columns to what they show each time it comes into view, until the seller drags
// one; set up once per list, however often it gets a model.
void FitColumnsWhenShown(QTableView* view);

}  // namespace fahuo
