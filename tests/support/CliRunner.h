#pragma once

#include <QByteArray>
#include <QProcess>
#include <QStringList>
#include <QTest>

#include "support/TestPaths.h"

namespace fahuo::test {

struct CliResult {
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

// Runs one of the built programs with the arguments (in workingDir when given) and waits for it;
// serving, the wait runs this process's event loop, so servers of its own keep answering.
inline CliResult RunProgram(const QString& program, const QStringList& args,
                            const QString& workingDir = QString(), int timeoutMs = 60000,
                            bool serving = false) {
    QProcess p;
    if (!workingDir.isEmpty())
        p.setWorkingDirectory(workingDir);
    p.start(BinDir() + QLatin1Char('/') + program, args);
    CliResult r;
    const bool finished =
        serving ? QTest::qWaitFor([&] { return p.state() == QProcess::NotRunning; }, timeoutMs)
                : p.waitForFinished(timeoutMs);
    if (!finished) {
        p.kill();
        p.waitForFinished();
        return r;
    }
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = p.readAllStandardOutput();
    r.err = p.readAllStandardError();
    return r;
}

// Runs fahuo-cli with the arguments and waits for it.
inline CliResult RunCli(const QStringList& args, int timeoutMs = 60000) {
    return RunProgram(QStringLiteral("fahuo-cli"), args, QString(), timeoutMs);
}

}  // namespace fahuo::test
