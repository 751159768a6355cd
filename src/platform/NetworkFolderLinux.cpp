#include <sys/vfs.h>

#include <QFile>

#include "platform/NetworkFolder.h"

namespace fahuo {

bool IsNetworkFolder(const QString& folder) {
    struct statfs fs {};
    if (::statfs(QFile::encodeName(folder).constData(), &fs) != 0)
        return false;
    // The file systems that reach another machine by their magic numbers. A FUSE mount (sshfs
    // among others) cannot be told from a local one this way and counts as local.
    switch (static_cast<unsigned long>(fs.f_type)) {
        case 0x6969UL:      // NFS
        case 0x517BUL:      // SMB
        case 0xFF534D42UL:  // CIFS
        case 0xFE534D42UL:  // SMB2
        case 0x73757245UL:  // Coda
        case 0x5346414FUL:  // AFS
        case 0x6B414653UL:  // kAFS
        case 0x564CUL:      // NCP
        case 0x01021997UL:  // 9P
        case 0x00C36400UL:  // Ceph
            return true;
        default:
            return false;
    }
}

}  // namespace fahuo
