#pragma once

#include <QString>

namespace fahuo::test {

// Folder of the built programs (fahuo, fahuo-cli, taobao-sim).
QString BinDir();
// Root of the source tree, for fixtures: SourcePath("tests/fixtures/x.htm").
QString SourcePath(const QString& relative);
// True when the tests run as Windows programs (the cross build, under Wine): file names fold
// letter case, links are shortcut files, and there is no mount table or Unix socket.
bool OnWindows();

}  // namespace fahuo::test
