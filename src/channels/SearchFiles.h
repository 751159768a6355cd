#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <atomic>
#include <functional>

namespace fahuo {

// What the handler of a found file wants next.
enum class SearchNext { GoOn, Stop };

// One entry of a folder as the walk sees it.
struct FolderEntry {
    enum class Kind {
        File,    // a regular file, or a link to one
        Folder,  // a real folder (never a link or junction to one: those make loops)
        Other,   // anything else: broken links, devices, pipes, sockets
    };
    QString name;
    Kind kind = Kind::Other;
};

// Lists a folder once; what cannot be listed gives nothing.
using FolderLister = std::function<QList<FolderEntry>(const QString& folder)>;

// The file system's listing: every entry, hidden and system ones included, without "." and "..".
QList<FolderEntry> ListFolder(const QString& folder);

struct SearchOptions {
    // Checked between entries; set from another thread to end the walk at the next one.
    const std::atomic_bool* stop = nullptr;
    // Folders never entered (other mount points), as absolute paths.
    QStringList doNotEnter;
    // Where the entries come from (tests give a listing of their own).
    FolderLister list = ListFolder;
};

// Reports every file of that name (letter case not counting) in the folder and below, depth
// first: a folder's files first, then each of its subfolders, both in name order whatever order
// the file system lists them in. Each folder is listed once. Folders whose name begins with "."
// and links or junctions to folders are not entered. The handler gets the folder with a trailing
// separator and the file's name as listed. False when the handler or the stop flag ended the walk.
bool SearchFiles(
    const QString& folder, const QString& name,
    const std::function<SearchNext(const QString& folder, const QString& fileName)>& handler,
    const SearchOptions& options = {});

}  // namespace fahuo
