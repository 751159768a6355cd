#include "pages/StoreExport.h"

#include <QDir>
#include <QSaveFile>

#include "text/DateTimeText.h"
#include "text/Gbk.h"

namespace fahuo {

bool WriteExport(PageContext& context, const QStringList& lines, const QString& baseName) {
    constexpr int kRowsBetweenEvents = 1000;
    QString text;
    qsizetype size = 0;
    for (const QString& line : lines)
        size += line.size() + 2;
    text.reserve(size);
    int sinceEvents = 0;
    for (const QString& line : lines) {
        text += line;
        text += QLatin1String("\r\n");
        if (++sinceEvents == kRowsBetweenEvents) {
            sinceEvents = 0;
            context.clock.ProcessEvents();
        }
    }
    const QString name = ExportStamp(context.clock.Now()) + baseName;
    QSaveFile file(QDir(context.store.DataDir()).filePath(name));
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // An export is the seller's backup: a key GBK cannot hold must not come out as "?", so such
    // a file is written in UTF-8, marked as such for the editors that read it.
    const bool gbk = FitsGbk(text);
    file.write(EncodeTextFile(text));
    if (!file.commit())
        return false;
    // The folder named as it is: with --data-dir it is not the program's.
    QString message = name + QStringLiteral("导出完毕，保存在文件夹：") +
                      QDir::toNativeSeparators(QDir(context.store.DataDir()).absolutePath());
    if (!gbk)
        message += QStringLiteral("（其中有GBK表示不了的字符，文件已存为UTF-8）");
    context.dialogs.ShowMessage(message);
    return true;
}

}  // namespace fahuo
