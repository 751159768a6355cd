#pragma once

#include <QString>
#include <functional>

#include "store/LocalStore.h"

namespace fahuo {

// A single-file copy of the open store, made through SQLite's backup interface: consistent even
// while deliveries write (a change this program makes meanwhile goes into the copy, one made by
// another program starts the copy again), unlike copying MDBfahuo.mdb in the middle of a
// transaction. The copy is made beside the target and takes its name only once complete; an
// existing file, the store itself included, is never replaced. `between` runs between steps
// (the window services its events there); by default the store's clock processes events.
StoreResult BackupStore(LocalStore& store, const QString& target,
                        const std::function<void()>& between = {});

// "<stamp>数据备份.mdb" in the store's data folder, for the journal page's button.
QString BackupFileName(const QDateTime& now);

}  // namespace fahuo
