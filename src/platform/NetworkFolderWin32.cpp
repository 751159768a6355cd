#include <windows.h>

#include <QDir>

#include "platform/NetworkFolder.h"

namespace fahuo {

bool IsNetworkFolder(const QString& folder) {
    const QString path = QDir::toNativeSeparators(QDir(folder).absolutePath());
    // \\server\share\… and \\?\UNC\server\… name a shared folder; \\?\C:\… and \\.\ do not.
    if (path.startsWith(QLatin1String("\\\\?\\UNC\\"), Qt::CaseInsensitive))
        return true;
    if (path.startsWith(QLatin1String("\\\\")) && !path.startsWith(QLatin1String("\\\\?\\")) &&
        !path.startsWith(QLatin1String("\\\\.\\")))
        return true;
    // A mapped drive letter (Z:\ for \\server\share) is a remote drive.
    wchar_t volume[MAX_PATH + 1] = {};
    const std::wstring wide = path.toStdWString();
    if (!GetVolumePathNameW(wide.c_str(), volume, MAX_PATH))
        return false;
    return GetDriveTypeW(volume) == DRIVE_REMOTE;
}

}  // namespace fahuo
