#include "pages/StoreExport.h"

#include <QDir>
#include <QSaveFile>
#include <algorithm>

#include "text/DateTimeText.h"
#include "text/Gbk.h"

namespace fahuo {

namespace {

bool Ascii(const QByteArray& bytes) {
    return std::all_of(bytes.cbegin(), bytes.cend(), [](char c) { return (c & 0x80) == 0; });
}

}  // namespace

bool WriteExport(PageContext& context, const QStringList& lines, const QString& baseName) {
    QByteArray text;
    for (const QString& line : lines) {
        text += line.toUtf8();
        text += "\r\n";
    }
    return WriteExportUtf8(context, text, baseName);
}

bool WriteExportUtf8(PageContext& context, const QByteArray& lines, const QString& baseName) {
    const QString name = ExportStamp(context.clock.Now()) + baseName;
    QSaveFile file(QDir(context.store.DataDir()).filePath(name));
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // Text in ASCII is the same bytes in GBK: most exports hold nothing else. An export is the
    // seller's backup: a key GBK cannot hold must not come out as "?", so such a file is written
    // in UTF-8, marked as such for the editors that read it.
    bool gbk = true;
    if (Ascii(lines)) {
        file.write(lines);
    } else {
        const QString text = QString::fromUtf8(lines);
        gbk = FitsGbk(text);
        file.write(EncodeTextFile(text));
    }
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
