#include "support/HostProcess.h"

#include <QDeadlineTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace fahuo::test {

HostProcess::HostProcess() : runner_(qEnvironmentVariable("FAHUO_HOST_RUNNER")) {
    if (!Remote())
        local_ = std::make_unique<QProcess>();
}

HostProcess::~HostProcess() {
    if (local_ && local_->state() != QProcess::NotRunning) {
        local_->kill();
        local_->waitForFinished(5000);
    }
    // Closing the connection ends the program on the Linux side.
}

void HostProcess::start(const QString& program, const QStringList& arguments) {
    program_ = program;
    arguments_ = arguments;
    start();
}

void HostProcess::start() {
    if (!Remote()) {
        local_->setProcessChannelMode(mode_);
        local_->start(program_, arguments_);
        return;
    }
    socket_ = std::make_unique<QTcpSocket>();
    socket_->connectToHost(QStringLiteral("127.0.0.1"), runner_.toUShort());
    if (!socket_->waitForConnected(10000)) {
        error_ = QStringLiteral("host runner: ") + socket_->errorString();
        finished_ = true;
        return;
    }
    const QJsonObject request{{QStringLiteral("program"), program_},
                              {QStringLiteral("arguments"), QJsonArray::fromStringList(arguments_)},
                              {QStringLiteral("merged"), mode_ == QProcess::MergedChannels}};
    socket_->write(QJsonDocument(request).toJson(QJsonDocument::Compact) + '\n');
    socket_->flush();
    started_ = true;
}

bool HostProcess::waitForStarted(int msecs) {
    return Remote() ? started_ : local_->waitForStarted(msecs);
}

bool HostProcess::Receive(int msecs) {
    const QDeadlineTimer deadline(msecs);
    for (;;) {
        bool got = false;
        // Whole frames: "o N\n" bytes, "e N\n" bytes, "x CODE\n".
        for (;;) {
            const qsizetype eol = frames_.indexOf('\n');
            if (eol < 0)
                break;
            const QByteArray head = frames_.left(eol);
            const char tag = head.isEmpty() ? 0 : head.at(0);
            const qsizetype size = head.mid(2).toLongLong();
            if (tag == 'x') {
                exitCode_ = int(size);
                finished_ = true;
                frames_.remove(0, eol + 1);
                got = true;
                continue;
            }
            if (frames_.size() < eol + 1 + size)
                break;
            (tag == 'e' ? err_ : out_) += frames_.mid(eol + 1, size);
            frames_.remove(0, eol + 1 + size);
            got = true;
        }
        if (got || finished_ || !socket_)
            return got;
        if (socket_->state() != QAbstractSocket::ConnectedState && socket_->bytesAvailable() == 0) {
            finished_ = true;
            return false;
        }
        if (!socket_->waitForReadyRead(int(qMax<qint64>(0, deadline.remainingTime()))) &&
            socket_->bytesAvailable() == 0) {
            if (deadline.hasExpired())
                return false;
        }
        frames_ += socket_->readAll();
    }
}

bool HostProcess::waitForReadyRead(int msecs) {
    if (!Remote())
        return local_->waitForReadyRead(msecs);
    const QDeadlineTimer deadline(msecs);
    while (out_.isEmpty() && err_.isEmpty() && !finished_) {
        if (!Receive(int(qMax<qint64>(0, deadline.remainingTime()))) && deadline.hasExpired())
            break;
    }
    return !out_.isEmpty() || !err_.isEmpty();
}

bool HostProcess::waitForFinished(int msecs) {
    if (!Remote())
        return local_->waitForFinished(msecs);
    const QDeadlineTimer deadline(msecs);
    while (!finished_) {
        if (!Receive(int(qMax<qint64>(0, deadline.remainingTime()))) && deadline.hasExpired())
            break;
    }
    return finished_ && exitCode_ != -1;
}

QByteArray HostProcess::readAllStandardOutput() {
    if (!Remote())
        return local_->readAllStandardOutput();
    Receive(0);
    return std::exchange(out_, {});
}

QByteArray HostProcess::readAllStandardError() {
    if (!Remote())
        return local_->readAllStandardError();
    Receive(0);
    return std::exchange(err_, {});
}

QByteArray HostProcess::readLine() {
    if (!Remote())
        return local_->readLine();
    Receive(0);
    const qsizetype eol = out_.indexOf('\n');
    const QByteArray line = eol < 0 ? out_ : out_.left(eol + 1);
    out_.remove(0, line.size());
    return line;
}

QProcess::ProcessState HostProcess::state() const {
    if (!Remote())
        return local_->state();
    return started_ && !finished_ ? QProcess::Running : QProcess::NotRunning;
}

int HostProcess::exitCode() const {
    return Remote() ? exitCode_ : local_->exitCode();
}

QProcess::ExitStatus HostProcess::exitStatus() const {
    if (!Remote())
        return local_->exitStatus();
    // The runner reports a program killed by a signal with a negative code.
    return exitCode_ >= 0 ? QProcess::NormalExit : QProcess::CrashExit;
}

QString HostProcess::errorString() const {
    return Remote() ? error_ : local_->errorString();
}

void HostProcess::terminate() {
    if (!Remote()) {
        local_->terminate();
    } else if (socket_ && !finished_) {
        socket_->write("t\n");
        socket_->flush();
    }
}

void HostProcess::kill() {
    if (!Remote()) {
        local_->kill();
    } else if (socket_ && !finished_) {
        socket_->write("k\n");
        socket_->flush();
    }
}

}  // namespace fahuo::test
