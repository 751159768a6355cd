#include "app/CommandLine.h"

#include "app/MainWindow.h"
#include "taobao/TaobaoHosts.h"

namespace fahuo {
namespace {

const QString kDataDir = QStringLiteral("--data-dir");
const QString kTaobaoBase = QStringLiteral("--taobao-base");

}  // namespace

CommandLine ParseCommandLine(const QStringList& arguments) {
    CommandLine line;
    bool help = false;
    bool version = false;
    QString fault;
    auto fail = [&](const QString& text) {
        if (fault.isEmpty())
            fault = text;
    };
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& a = arguments.at(i);
        if (a == QLatin1String("--webEngineArgs"))
            break;
        if (a == QLatin1String("--help") || a == QLatin1String("-h")) {
            help = true;
            continue;
        }
        if (a == QLatin1String("--version")) {
            version = true;
            continue;
        }
        QString* into = nullptr;
        QString flag;
        for (auto [name, target] : {std::pair{kDataDir, &line.options.dataDir},
                                    std::pair{kTaobaoBase, &line.options.taobaoBase}}) {
            if (a == name || a.startsWith(name + QLatin1Char('='))) {
                into = target;
                flag = name;
            }
        }
        if (!into) {
            fail(a.startsWith(QLatin1Char('-'))
                     ? QStringLiteral("不认识的选项 %1（fahuo --help 列出全部选项）").arg(a)
                     : QStringLiteral("多余的参数 %1（fahuo --help 列出全部选项）").arg(a));
            continue;
        }
        QString value;
        if (a.size() > flag.size()) {
            value = a.mid(flag.size() + 1);
        } else if (i + 1 < arguments.size() && !arguments.at(i + 1).startsWith(QLatin1Char('-'))) {
            value = arguments.at(++i);
        }
        if (value.isEmpty()) {
            fail(flag == kDataDir ? QStringLiteral("%1 后面要跟一个文件夹").arg(flag)
                                  : QStringLiteral("%1 后面要跟一个网址").arg(flag));
            continue;
        }
        if (flag == kTaobaoBase && !TaobaoHosts::ForBase(value)) {
            fail(QStringLiteral("%1 %2 不是 http 或 https 网址").arg(flag, value));
            continue;
        }
        *into = value;
    }
    if (help) {
        line.action = CommandLine::Action::Help;
    } else if (version) {
        line.action = CommandLine::Action::Version;
    } else if (!fault.isEmpty()) {
        line.action = CommandLine::Action::Fail;
        line.error = QStringLiteral("fahuo: ") + fault;
    }
    return line;
}

QStringList WithoutQtOptions(const QStringList& arguments) {
    // QGuiApplication's and QApplication's options, with one dash or two.
    static const QStringList withValue = {QStringLiteral("platform"),
                                          QStringLiteral("platformpluginpath"),
                                          QStringLiteral("platformtheme"),
                                          QStringLiteral("plugin"),
                                          QStringLiteral("qwindowgeometry"),
                                          QStringLiteral("geometry"),
                                          QStringLiteral("qwindowtitle"),
                                          QStringLiteral("title"),
                                          QStringLiteral("qwindowicon"),
                                          QStringLiteral("icon"),
                                          QStringLiteral("style"),
                                          QStringLiteral("stylesheet"),
                                          QStringLiteral("session"),
                                          QStringLiteral("display"),
                                          QStringLiteral("name"),
                                          QStringLiteral("qmljsdebugger")};
    static const QStringList flags = {QStringLiteral("reverse"), QStringLiteral("widgetcount"),
                                      QStringLiteral("nograb"),  QStringLiteral("dograb"),
                                      QStringLiteral("sync"),    QStringLiteral("testability")};
    QStringList kept;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& a = arguments.at(i);
        if (i == 0 || !a.startsWith(QLatin1Char('-'))) {
            kept.append(a);
            continue;
        }
        if (a == QLatin1String("--webEngineArgs")) {
            kept += arguments.mid(i);
            break;
        }
        QString name = a.mid(a.startsWith(QLatin1String("--")) ? 2 : 1);
        const bool hasEquals = name.contains(QLatin1Char('='));
        name = name.section(QLatin1Char('='), 0, 0);
        if (flags.contains(name))
            continue;
        if (withValue.contains(name)) {
            if (!hasEquals)
                ++i;  // its value follows
            continue;
        }
        kept.append(a);
    }
    return kept;
}

QString UsageText() {
    return kProgramName + QStringLiteral(
                              "：登录淘宝后自动给付款的订单发货。\n"
                              "\n"
                              "用法：fahuo [--data-dir 文件夹] [--taobao-base 网址]\n"
                              "\n"
                              "  --data-dir 文件夹    MDBfahuo.mdb、confi.ini、卡密文件、导出文件和"
                              "淘宝登录都放在这个文件夹\n"
                              "                       （默认：软件所在的文件夹）\n"
                              "  --taobao-base 网址   所有淘宝页面都到这个地址去取，"
                              "如 http://127.0.0.1:8080 上的 taobao-sim\n"
                              "  -h, --help           显示这段说明\n"
                              "  --version            显示版本\n"
                              "\n"
                              "Qt 自己的选项（如 -platform、-style）照常可用；--webEngineArgs "
                              "后面的都交给内嵌浏览器。\n");
}

QString VersionText() {
    return kProgramName + QStringLiteral(" (fahuo) ") + QStringLiteral(FAHUO_VERSION) +
           QLatin1Char('\n');
}

}  // namespace fahuo
