// fahuo-cli parse-onsale: what the on-sale reader sees in a saved auction_list.htm page.
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "cli/CliCommand.h"
#include "cli/SavedPage.h"
#include "taobao/OnSaleReader.h"
#include "taobao/TaobaoHosts.h"

namespace fahuo::cli {
namespace {

int RunParseOnSale(const QStringList& argv) {
    CliArgs args;
    QString page;
    QString error;
    const QString baseOption = QStringLiteral("--taobao-base");
    if (!ReadSavedPage(argv, {baseOption}, &args, &page, &error))
        return Fail(error);
    TaobaoHosts hosts;
    if (args.Has(baseOption)) {
        const std::optional<TaobaoHosts> given = TaobaoHosts::ForBase(args.Value(baseOption));
        if (!given)
            return Fail(QStringLiteral("--taobao-base %1 不是 http 或 https 网址")
                            .arg(args.Value(baseOption)));
        hosts = *given;
    }
    QJsonArray out;
    // The window lists nothing from such a page, whatever links it shows besides.
    if (SaysNothingOnSale(page)) {
        NotePage(QStringLiteral("页面上写着“%1”：没有出售中的宝贝")
                     .arg(QString::fromUtf16(kNothingOnSaleText)));
        Print(QString::fromUtf8(QJsonDocument(out).toJson()));
        return 0;
    }
    for (const OnSaleItem& item : ParseOnSaleItems(page, hosts.itemHost))
        out.append(QJsonObject{{"title", item.title}, {"id", item.id}, {"price", item.price}});
    Print(QString::fromUtf8(QJsonDocument(out).toJson()));
    return 0;
}

const bool registered = RegisterCommand(
    {QStringLiteral("parse-onsale"),
     QStringLiteral("parse-onsale 文件 [--taobao-base 网址]\n"
                    "      保存下来的出售中宝贝页（auction_list.htm，GBK）里读到的标题、ID 和单价"),
     RunParseOnSale});

}  // namespace
}  // namespace fahuo::cli
