#include <QCoreApplication>
#include <QDir>
#include <QTextStream>
#include <algorithm>
#include <cstdio>

#include "cli/CliCommand.h"
#include "platform/DataFolderLock.h"
#include "platform/StandardStreams.h"

namespace fahuo::cli {
namespace {

QList<CliCommand>& Commands() {
    static QList<CliCommand> commands;
    return commands;
}

}  // namespace

bool RegisterCommand(CliCommand command) {
    Commands().append(std::move(command));
    return true;
}

bool CliArgs::Parse(const QStringList& args, const QStringList& flagsWithoutValue, QString* error) {
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        if (a.startsWith(QLatin1String("--"))) {
            const qsizetype eq = a.indexOf(QLatin1Char('='));
            if (eq > 0) {
                given_.append({a.left(eq), a.mid(eq + 1)});
            } else if (flagsWithoutValue.contains(a)) {
                given_.append({a, QStringLiteral("1")});
            } else if (i + 1 < args.size()) {
                given_.append({a, args[++i]});
            } else {
                *error = QStringLiteral("选项 %1 后面要跟一个值").arg(a);
                return false;
            }
            options_.insert(given_.last().first, given_.last().second);
        } else {
            positional_.append(a);
        }
    }
    return true;
}

QStringList CliArgs::Values(const QString& option) const {
    QStringList values;
    for (const auto& [name, value] : given_) {
        if (name == option)
            values.append(value);
    }
    return values;
}

QStringList CliArgs::Unknown(const QStringList& known) const {
    QStringList unknown;
    for (auto it = options_.cbegin(); it != options_.cend(); ++it) {
        if (!known.contains(it.key()))
            unknown.append(it.key());
    }
    return unknown;
}

bool CliArgs::ParseKnown(const QStringList& args, const QStringList& known,
                         const QStringList& flagsWithoutValue, QString* error,
                         bool takesPositional) {
    if (!Parse(args, flagsWithoutValue, error))
        return false;
    if (const QStringList unknown = Unknown(known); !unknown.isEmpty()) {
        *error =
            QStringLiteral("不认识的选项 %1（fahuo-cli help 列出全部命令）").arg(unknown.first());
        return false;
    }
    if (!takesPositional && !positional_.isEmpty()) {
        *error = QStringLiteral("多余的参数 %1").arg(positional_.first());
        return false;
    }
    return true;
}

int Fail(const QString& message) {
    std::fprintf(stderr, "fahuo-cli: %s\n", message.simplified().toUtf8().constData());
    return 2;
}

void Print(const QString& text) {
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stdout);
    std::fflush(stdout);
}

QString OpenFailure(const QFile& file) {
    return file.exists() ? file.errorString() : QStringLiteral("No such file or directory");
}

QString DataDir(const CliArgs& args) {
    if (args.Has(QStringLiteral("--data-dir")))
        return QDir(args.Value(QStringLiteral("--data-dir"))).absolutePath();
    return QCoreApplication::applicationDirPath();
}

bool LockDataFolder(DataFolderLock& lock) {
    if (lock.TryLock())
        return true;
    Fail(lock.Refusal());
    return false;
}

}  // namespace fahuo::cli

int main(int argc, char** argv) {
    using namespace fahuo::cli;
    fahuo::UseBinaryStandardStreams();
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    auto& commands = Commands();
    std::sort(commands.begin(), commands.end(),
              [](const CliCommand& a, const CliCommand& b) { return a.name < b.name; });
    if (args.isEmpty() || args.first() == QLatin1String("help") ||
        args.first() == QLatin1String("--help") || args.first() == QLatin1String("-h")) {
        QString text = QStringLiteral(
            "用法：fahuo-cli 命令 [选项]\n"
            "不开窗口，做和青鸾自动发货软件窗口里一样的事：扫描订单发货、查发货记录、试算价格档位。"
            "\n"
            "\n命令：\n");
        for (const CliCommand& c : commands)
            text += QStringLiteral("  %1\n").arg(c.usage);
        text += QStringLiteral(
            "\n  fahuo-cli help          显示这段说明\n"
            "  fahuo-cli --version     显示版本\n"
            "\n出错时 stderr 上有一行说明，退出码为 2。\n");
        Print(text);
        return args.isEmpty() ? 2 : 0;
    }
    if (args.first() == QLatin1String("--version")) {
        Print(
            QStringLiteral("青鸾自动发货软件 (fahuo-cli) %1\n").arg(QStringLiteral(FAHUO_VERSION)));
        return 0;
    }
    const QString name = args.takeFirst();
    for (const CliCommand& c : commands) {
        if (c.name == name)
            return c.run(args);
    }
    return Fail(QStringLiteral("不认识的命令 %1（fahuo-cli help 列出全部命令）").arg(name));
}
