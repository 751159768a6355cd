#include "cli/SavedPage.h"

#include <QFile>
#include <cstdio>

#include "cli/CliCommand.h"
#include "text/Gbk.h"

namespace fahuo::cli {

bool ReadSavedPage(const QStringList& argv, const QStringList& knownOptions, CliArgs* args,
                   QString* page, QString* error) {
    if (!args->ParseKnown(argv, knownOptions, {}, error, true))
        return false;
    if (args->Positional().size() != 1) {
        *error = QStringLiteral("要给出一个保存下来的页面文件，只要一个");
        return false;
    }
    QFile file(args->Positional().first());
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("读不了 %1：%2").arg(file.fileName(), OpenFailure(file));
        return false;
    }
    *page = DecodeGbk(file.readAll());
    return true;
}

void NotePage(const QString& remark) {
    std::fprintf(stderr, "fahuo-cli: %s\n", remark.toUtf8().constData());
}

}  // namespace fahuo::cli
