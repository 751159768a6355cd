#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include "pages/PageContext.h"

namespace fahuo {

// Writes the lines, each followed by CR LF, as GBK bytes to the file stamp + baseName in the
// data folder, replacing one of that name, and then tells the seller the folder it went to. Lines
// with a character GBK cannot hold make the whole file UTF-8 with a byte-order mark, and the
// message says so. An export that cannot be written shows nothing; returns whether it was
// written.
bool WriteExport(PageContext& context, const QStringList& lines, const QString& baseName);
// The same for lines already joined, as UTF-8 with CR LF after each (as the store reads them).
bool WriteExportUtf8(PageContext& context, const QByteArray& lines, const QString& baseName);

}  // namespace fahuo
