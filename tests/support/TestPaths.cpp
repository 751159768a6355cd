#include "support/TestPaths.h"

#include <QDir>
#include <QSysInfo>

namespace fahuo::test {

QString BinDir() {
    return qEnvironmentVariable("FAHUO_BIN_DIR");
}

QString SourcePath(const QString& relative) {
    return QDir(qEnvironmentVariable("FAHUO_SOURCE_DIR")).filePath(relative);
}

bool OnWindows() {
    return QSysInfo::productType() == QLatin1String("windows");
}

}  // namespace fahuo::test
