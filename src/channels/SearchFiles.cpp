#include "channels/SearchFiles.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <algorithm>

namespace fahuo {
namespace {

bool Stopped(const SearchOptions& options) {
    return options.stop && options.stop->load(std::memory_order_relaxed);
}

QString WithSeparator(const QString& folder) {
    const QString native = QDir::toNativeSeparators(folder);
    return native.endsWith(QDir::separator()) ? native : native + QDir::separator();
}

// The order of names in a folder: letter case counts only between names that are otherwise
// equal, so the walk goes the same way on every file system.
bool NameBefore(const FolderEntry& a, const FolderEntry& b) {
    const int folded = a.name.compare(b.name, Qt::CaseInsensitive);
    return folded != 0 ? folded < 0 : a.name < b.name;
}

bool Walk(const QString& folder, const QString& name,
          const std::function<SearchNext(const QString&, const QString&)>& handler,
          const SearchOptions& options) {
    if (Stopped(options))
        return false;
    QList<FolderEntry> entries = options.list ? options.list(folder) : ListFolder(folder);
    std::sort(entries.begin(), entries.end(), NameBefore);

    const QString here = WithSeparator(folder);
    for (const FolderEntry& entry : entries) {
        if (entry.kind != FolderEntry::Kind::File ||
            entry.name.compare(name, Qt::CaseInsensitive) != 0)
            continue;
        if (Stopped(options) || handler(here, entry.name) == SearchNext::Stop)
            return false;
    }
    const QDir dir(folder);
    for (const FolderEntry& entry : entries) {
        if (entry.kind != FolderEntry::Kind::Folder || entry.name.startsWith(QLatin1Char('.')))
            continue;
        const QString path = dir.absoluteFilePath(entry.name);
        if (options.doNotEnter.contains(path))
            continue;
        if (!Walk(path, name, handler, options))
            return false;
    }
    return true;
}

}  // namespace

QList<FolderEntry> ListFolder(const QString& folder) {
    QList<FolderEntry> entries;
    QDirIterator it(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
    while (it.hasNext()) {
        it.next();
        const QFileInfo info = it.fileInfo();
        FolderEntry entry{info.fileName(), FolderEntry::Kind::Other};
        if (info.isSymLink() || info.isJunction())
            entry.kind = info.isFile() ? FolderEntry::Kind::File : FolderEntry::Kind::Other;
        else if (info.isDir())
            entry.kind = FolderEntry::Kind::Folder;
        else if (info.isFile())
            entry.kind = FolderEntry::Kind::File;
        entries.append(entry);
    }
    return entries;
}

bool SearchFiles(
    const QString& folder, const QString& name,
    const std::function<SearchNext(const QString& folder, const QString& fileName)>& handler,
    const SearchOptions& options) {
    return Walk(folder, name, handler, options);
}

}  // namespace fahuo
