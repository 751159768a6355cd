#include "app/Translator.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QTranslator>

namespace fahuo {
namespace {

const QString kLocale = QStringLiteral("zh_CN");

}  // namespace

QStringList Translator::Folders() {
    return {QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("translations")),
            QLibraryInfo::path(QLibraryInfo::TranslationsPath)};
}

bool Translator::Install(QCoreApplication& app) {
    bool base = false;
    // The browser's texts are welcome but not needed.
    for (const QString& catalogue : {QStringLiteral("qtbase"), QStringLiteral("qtwebengine")}) {
        for (const QString& folder : Folders()) {
            auto* translator = new QTranslator(&app);
            if (translator->load(catalogue + QLatin1Char('_') + kLocale, folder) &&
                QCoreApplication::installTranslator(translator)) {
                base = base || catalogue == QLatin1String("qtbase");
                break;
            }
            delete translator;
        }
    }
    return base;
}

}  // namespace fahuo
