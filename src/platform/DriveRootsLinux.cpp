#include <QFile>

#include "platform/DriveRoots.h"

namespace fahuo {

DriveLayout SystemDriveLayout() {
    QFile mounts(QStringLiteral("/proc/mounts"));
    if (!mounts.open(QIODevice::ReadOnly))
        return {{QStringLiteral("/")}, {}};
    // A /proc file reports a size of 0, so QFile believes it is at its end before reading
    // anything: read until a read brings nothing.
    QByteArray text;
    for (QByteArray chunk; !(chunk = mounts.read(65536)).isEmpty();)
        text += chunk;
    DriveLayout layout = DriveLayoutFromMounts(text);
    if (layout.roots.isEmpty())
        layout.roots.append(QStringLiteral("/"));
    return layout;
}

}  // namespace fahuo
