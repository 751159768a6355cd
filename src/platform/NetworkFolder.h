#pragma once

#include <QString>

namespace fahuo {

// Whether the folder lies on another computer (a shared folder, a mapped network drive, NFS or
// SMB): SQLite's write-ahead log needs memory shared between the programs using the file, which
// a network file system does not give.
bool IsNetworkFolder(const QString& folder);

}  // namespace fahuo
