#pragma once

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTcpSocket>
#include <memory>

namespace fahuo::test {

// A Linux program a test starts and talks to (taobao-sim, the SMTP server, Python): a QProcess,
// or, under Wine, the same program started by scripts/host-runner.py on the Linux side (when
// FAHUO_HOST_RUNNER holds its port), since Wine cannot give a Linux program its pipes. The
// calls are QProcess's, as far as the tests use them.
class HostProcess {
  public:
    HostProcess();
    ~HostProcess();
    HostProcess(const HostProcess&) = delete;
    HostProcess& operator=(const HostProcess&) = delete;

    void setProgram(const QString& program) { program_ = program; }
    void setArguments(const QStringList& arguments) { arguments_ = arguments; }
    void setProcessChannelMode(QProcess::ProcessChannelMode mode) { mode_ = mode; }
    void start();
    void start(const QString& program, const QStringList& arguments);
    bool waitForStarted(int msecs = 30000);
    bool waitForReadyRead(int msecs = 30000);
    bool waitForFinished(int msecs = 30000);
    QByteArray readAllStandardOutput();
    QByteArray readAllStandardError();
    QByteArray readAll() { return readAllStandardOutput(); }
    QByteArray readLine();
    QProcess::ProcessState state() const;
    int exitCode() const;
    QProcess::ExitStatus exitStatus() const;
    QString errorString() const;
    void terminate();
    void kill();

  private:
    bool Remote() const { return !runner_.isEmpty(); }
    // Reads what the runner sent; false when nothing came within msecs.
    bool Receive(int msecs);

    QString runner_;  // "" runs the program here
    QString program_;
    QStringList arguments_;
    QProcess::ProcessChannelMode mode_ = QProcess::SeparateChannels;
    std::unique_ptr<QProcess> local_;
    std::unique_ptr<QTcpSocket> socket_;
    QByteArray frames_, out_, err_;
    bool started_ = false, finished_ = false;
    int exitCode_ = -1;
    QString error_;
};

}  // namespace fahuo::test
