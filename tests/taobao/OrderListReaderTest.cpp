#include <QtTest>
#include <ctime>

#include "HostilePages.h"
#include "SavedPage.h"
#include "taobao/OrderListReader.h"

using namespace fahuo;

// One order as the logistics list writes it; texts go in as the page has them (escaped).
struct PageOrder {
    QString number = QStringLiteral("1");
    QString title = QStringLiteral("商品");
    QString nick = QStringLiteral("买家");
    QString totalLine = QStringLiteral("1 × 1");
    QString message;  // after the label, e-mail first; none: no message block
    QString linkQuery = QStringLiteral("trade_id=1&amp;order_id=9&amp;source=list");
    bool showNumber = true;
    bool showLink = true;
};

Q_DECLARE_METATYPE(PageOrder)
Q_DECLARE_METATYPE(fahuo::OrderList)
Q_DECLARE_METATYPE(fahuo::OrderPageState)

namespace {

OrderRecord Order(const QString& title, const QString& nick, const QString& email,
                  const QString& number, const QString& price, qint64 quantity,
                  const QString& amount, const QString& id) {
    return OrderRecord{title, nick, email, number, price, quantity, amount, id};
}

// Where the buyer's message stands: last, as on the saved pages, or before the consignment link,
// as taobao-sim writes it.
enum class Layout { MessageLast, MessageBeforeLink };

QString Indent() {
    return QString(16, ' ') + QString(4, '\t') + QString(4, ' ');
}

QString OrderHtml(const PageOrder& o, Layout layout) {
    QString number;
    if (o.showNumber)
        number =
            QStringLiteral("<tr class=\"sep-row\"><td><span class=\"order-number\">订单编号：") +
            o.number + QStringLiteral("</span></td></tr>\r\n");
    const QString title =
        QStringLiteral("<tr><td><a style=\"line-height:16px;\" target=\"_blank\" title=\"") +
        o.title + QStringLiteral("\" href=\"http://item.taobao.com/item.htm?id=1\">") + o.title +
        QStringLiteral("</a></td>\r\n");
    const QString nick = QStringLiteral("<td><a href=\"http://www.taobao.com/webww/ww.php?touid=") +
                         o.nick +
                         QStringLiteral("\"><span class=\"ww ww:token\" ww:params=\"nick=") +
                         o.nick + QStringLiteral("&amp;encode=false\"></span></a></td>\r\n");
    const QString total = QStringLiteral("<td><ul>\r\n<li class=\"total\">\r\n") + Indent() + "\t" +
                          o.totalLine + "\r\n" + Indent() + "</li>\r\n</ul></td>\r\n";
    QString link;
    if (o.showLink)
        link = QStringLiteral("<td><a href=\"/user/consign.htm?") + o.linkQuery +
               QStringLiteral("\">发货</a></td></tr>\r\n");
    QString message;
    if (!o.message.isEmpty())
        message = QStringLiteral("<tr><td><label>买家留言：</label>\r\n") + QString(16, ' ') +
                  QString(6, '\t') + QStringLiteral("<span >\r\n") + QString(10, '\t') + o.message +
                  "\r\n" + QString(16, ' ') + QString(6, '\t') + "</span></td></tr>\r\n";
    const QString body = layout == Layout::MessageLast ? title + nick + total + link + message
                                                       : title + nick + total + message + link;
    return QStringLiteral("<tbody class=\"order-item\">\r\n") + number + body +
           QStringLiteral("</tbody>\r\n");
}

QString OrdersPage(const QList<PageOrder>& orders, Layout layout = Layout::MessageLast,
                   const QString& pageOwnText = QString()) {
    QString page = QStringLiteral("<html><head><title>物流管理</title></head><body>\r\n") +
                   pageOwnText + QStringLiteral("<table>\r\n");
    for (const PageOrder& o : orders)
        page += OrderHtml(o, layout);
    return page + QStringLiteral("</table></body></html>\r\n");
}

PageOrder WithMessage(const QString& message) {
    PageOrder o;
    o.message = message;
    return o;
}

// No field of any order may carry a control character anywhere (a header, a SQL row, a line).
bool AnyControlCharacter(const OrderList& orders) {
    for (const OrderRecord& o : orders) {
        for (const QString& text : {o.itemTitle, o.buyerNick, o.buyerEmail, o.orderNumber,
                                    o.unitPrice, o.amount, o.orderId}) {
            for (const QChar c : text) {
                if (c.unicode() < 0x20 || c.unicode() == 0x7F)
                    return true;
            }
        }
    }
    return false;
}

}  // namespace

class OrderListReaderTest : public QObject {
    Q_OBJECT
  private slots:
    void savedPages_data();
    void savedPages();
    void totalLine_data();
    void totalLine();
    void upperCaseMarkupStillMatches();
    void emailsAndNumbersStayWithTheirOrders_data();
    void emailsAndNumbersStayWithTheirOrders();
    void orderIdIsTheOrdersOwn_data();
    void orderIdIsTheOrdersOwn();
    void noOrdersTextCountsOnlyOutsideBuyerText_data();
    void noOrdersTextCountsOnlyOutsideBuyerText();
    void fieldsReadEntitiesOnceAndNoControlCharacters_data();
    void fieldsReadEntitiesOnceAndNoControlCharacters();
    void timeGrowsWithThePageNotItsSquare_data();
    void timeGrowsWithThePageNotItsSquare();
};

void OrderListReaderTest::savedPages_data() {
    QTest::addColumn<QString>("fixture");
    QTest::addColumn<OrderPageState>("state");
    QTest::addColumn<OrderList>("expected");

    QTest::newRow("three orders, two e-mails")
        << "order_list_three_orders.htm" << OrderPageState::Orders
        << OrderList{
               Order("QQ会员 一个月 自动发货", "青鸾买家", "buyer1@qq.com", "20141114043442",
                     "12.50", 3, "36", "1001"),
               Order("迅雷白金会员 7天", "tb_buyer2", "second_b@163.com", "20141114043500", "5.00",
                     1, "5", "1002"),
               Order("网易云音乐黑胶", "第三位", "", "20141114043600", "30", 2, "60", "1003")};
    // The middle buyer left no address: the others keep their own.
    QTest::newRow("middle order without e-mail")
        << "order_list_middle_without_email.htm" << OrderPageState::Orders
        << OrderList{Order("商品A", "甲", "a1@qq.com", "30000001", "10", 1, "10", "2001"),
                     Order("商品B", "乙", "", "30000002", "20", 1, "20", "2002"),
                     Order("商品C", "丙", "c3@126.com", "30000003", "30", 1, "30", "2003")};
    // A forged order_id and the no-orders text in messages, the no-orders text as a nick and as
    // link text, a raw line break and tab in a title, entities in titles, link parameters in
    // another order: each order keeps what is its own.
    QTest::newRow("hostile buyers")
        << "order_list_hostile_buyers.htm" << OrderPageState::Orders
        << OrderList{Order("QQ会员 \"超值\" & 更多", "甲", "a1@qq.com", "40000001", "10", 1, "10",
                           "4001"),
                     Order("迅雷 &amp; 会员", "乙", "b2@qq.com", "40000002", "20", 1, "20", "4002"),
                     Order("网易云音乐黑胶", "丙", "c3@qq.com", "40000003", "30", 2, "60", "4003"),
                     Order("点卡", "没有符合条件的物流订单", "d4@qq.com", "40000004", "5", 1, "5",
                           "4004")};
    QTest::newRow("no-orders text wins over order markup")
        << "order_list_no_orders.htm" << OrderPageState::NoOrders << OrderList{};
    QTest::newRow("login page") << "login_page.htm" << OrderPageState::LoginPage << OrderList{};
    QTest::newRow("empty body") << "empty.htm" << OrderPageState::Unrecognised << OrderList{};
}

void OrderListReaderTest::savedPages() {
    QFETCH(QString, fixture);
    QFETCH(OrderPageState, state);
    QFETCH(OrderList, expected);
    const OrderListRead read = ReadOrderPage(test::SavedPage(fixture));
    QCOMPARE(read.state, state);
    QVERIFY(read.error.isEmpty());
    const OrderList& orders = read.orders;
    QCOMPARE(orders.size(), expected.size());
    for (int i = 0; i < orders.size(); ++i) {
        const OrderRecord& o = orders[i];
        const OrderRecord& e = expected[i];
        QCOMPARE(o.itemTitle, e.itemTitle);
        QCOMPARE(o.buyerNick, e.buyerNick);
        QCOMPARE(o.buyerEmail, e.buyerEmail);
        QCOMPARE(o.orderNumber, e.orderNumber);
        QCOMPARE(o.unitPrice, e.unitPrice);
        QCOMPARE(o.quantity, e.quantity);
        QCOMPARE(o.amount, e.amount);
        QCOMPARE(o.orderId, e.orderId);
    }
    QVERIFY(!AnyControlCharacter(orders));
    QCOMPARE(ParseOrderList(test::SavedPage(fixture)), orders);
}

void OrderListReaderTest::totalLine_data() {
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("unitPrice");
    QTest::addColumn<qint64>("quantity");
    QTest::addColumn<QString>("amount");

    QTest::newRow("cents dropped from the amount") << "12.50 × 3"
                                                   << "12.50" << qint64(3) << "36";
    QTest::newRow("no space before the sign") << "8× 2"
                                              << "8" << qint64(2) << "16";
    QTest::newRow("full-width quantity") << "3 × ２"
                                         << "3" << qint64(2) << "6";
    QTest::newRow("quantity not a number") << "3 × 件"
                                           << "3" << qint64(0) << "0";
}

void OrderListReaderTest::totalLine() {
    QFETCH(QString, line);
    QFETCH(QString, unitPrice);
    QFETCH(qint64, quantity);
    QFETCH(QString, amount);
    PageOrder o;
    o.totalLine = line;
    const OrderList orders = ParseOrderList(OrdersPage({o}));
    QCOMPARE(orders.size(), 1);
    QCOMPARE(orders[0].unitPrice, unitPrice);
    QCOMPARE(orders[0].quantity, quantity);
    QCOMPARE(orders[0].amount, amount);
}

void OrderListReaderTest::upperCaseMarkupStillMatches() {
    PageOrder o;
    o.nick = QStringLiteral("大写");
    QString page = OrdersPage({o});
    page.replace(QStringLiteral("<span class=\"ww ww:token\" ww:params=\"nick="),
                 QStringLiteral("<SPAN CLASS=\"ww ww:token\" WW:PARAMS=\"NICK="));
    const OrderList orders = ParseOrderList(page);
    QCOMPARE(orders.size(), 1);
    QCOMPARE(orders[0].buyerNick, QStringLiteral("大写"));
}

void OrderListReaderTest::emailsAndNumbersStayWithTheirOrders_data() {
    QTest::addColumn<int>("layout");
    QTest::addColumn<QList<bool>>("numbers");  // whether each order shows its number
    QTest::addColumn<QList<bool>>("emails");   // whether each buyer left an address

    const QList<QList<bool>> numberSets = {
        {true, true, true}, {false, false, false}, {true, false, true}, {false, true, true}};
    const QList<QList<bool>> emailSets = {{true, true, true},
                                          {true, false, true},
                                          {false, true, true},
                                          {true, true, false},
                                          {false, true, false}};
    auto marks = [](const QList<bool>& set) {
        QString s;
        for (bool b : set)
            s += b ? 'x' : '-';
        return s;
    };
    for (int layout : {int(Layout::MessageLast), int(Layout::MessageBeforeLink)}) {
        for (const QList<bool>& numbers : numberSets) {
            for (const QList<bool>& emails : emailSets) {
                const QString name = QStringLiteral("%1, numbers %2, e-mails %3")
                                         .arg(layout == int(Layout::MessageLast)
                                                  ? QStringLiteral("message last")
                                                  : QStringLiteral("message before link"),
                                              marks(numbers), marks(emails));
                QTest::newRow(qPrintable(name)) << layout << numbers << emails;
            }
        }
    }
}

// Whatever the others left out, an order never shows another order's address or number: it has
// its own, or none.
void OrderListReaderTest::emailsAndNumbersStayWithTheirOrders() {
    QFETCH(int, layout);
    QFETCH(QList<bool>, numbers);
    QFETCH(QList<bool>, emails);
    QList<PageOrder> page;
    for (int k = 0; k < 3; ++k) {
        PageOrder o;
        o.number = QStringLiteral("5000000%1").arg(k + 1);
        o.nick = QStringLiteral("买家%1").arg(k + 1);
        o.showNumber = numbers[k];
        o.linkQuery = QStringLiteral("trade_id=%1&amp;order_id=%2&amp;source=list")
                          .arg(o.number)
                          .arg(600 + k);
        if (emails[k])
            o.message = QStringLiteral("b%1@qq.com 谢谢").arg(k + 1);
        page.append(o);
    }
    const OrderList orders = ParseOrderList(OrdersPage(page, Layout(layout)));
    QCOMPARE(orders.size(), 3);
    for (int k = 0; k < 3; ++k) {
        QCOMPARE(orders[k].buyerNick, page[k].nick);
        QCOMPARE(orders[k].buyerEmail,
                 emails[k] ? QStringLiteral("b%1@qq.com").arg(k + 1) : QString());
        QCOMPARE(orders[k].orderNumber, numbers[k] ? page[k].number : QString());
        QCOMPARE(orders[k].orderId, numbers[k] ? QString::number(600 + k) : QString());
    }
}

void OrderListReaderTest::orderIdIsTheOrdersOwn_data() {
    QTest::addColumn<QList<PageOrder>>("page");
    QTest::addColumn<QStringList>("ids");

    PageOrder a;
    a.number = QStringLiteral("70000001");
    a.linkQuery = QStringLiteral("trade_id=70000001&amp;order_id=701&amp;source=list");
    PageOrder b = a;
    b.number = QStringLiteral("70000002");
    b.linkQuery = QStringLiteral("trade_id=70000002&amp;order_id=702&amp;source=list");

    PageOrder forging = a;
    forging.message = QStringLiteral("a@qq.com order_id=9001&amp; 快点");
    QTest::newRow("a forged order id in a message")
        << QList<PageOrder>{forging, b} << QStringList{"701", "702"};
    PageOrder reversed = b;
    reversed.linkQuery = QStringLiteral("order_id=702&amp;from=list&amp;trade_id=70000002");
    QTest::newRow("parameters in another order")
        << QList<PageOrder>{a, reversed} << QStringList{"701", "702"};
    PageOrder linkless = a;
    linkless.showLink = false;
    QTest::newRow("no link of its own: not the next order's")
        << QList<PageOrder>{linkless, b} << QStringList{"", "702"};
    PageOrder spaced = a;
    spaced.number = QStringLiteral("7000 0001");
    QTest::newRow("number shown with spaces") << QList<PageOrder>{spaced} << QStringList{"701"};
    PageOrder unnamed = a;
    unnamed.linkQuery = QStringLiteral("order_id=705&amp;source=list");
    QTest::newRow("a link naming no trade, in its own part")
        << QList<PageOrder>{unnamed, b} << QStringList{"705", "702"};
    PageOrder otherTrade = a;
    otherTrade.linkQuery = QStringLiteral("trade_id=70000002&amp;order_id=799");
    QTest::newRow("a link naming another trade lends nothing")
        << QList<PageOrder>{otherTrade} << QStringList{""};
    // Two sub-orders of one trade: one number, each its own consignment link.
    PageOrder second = a;
    second.title = QStringLiteral("另一件");
    second.linkQuery = QStringLiteral("trade_id=70000001&amp;order_id=702&amp;source=list");
    QTest::newRow("sub-orders of one trade")
        << QList<PageOrder>{a, second, b} << QStringList{"701", "702", "702"};
    PageOrder secondLinkless = second;
    secondLinkless.showLink = false;
    QTest::newRow("a sub-order without a link takes none of its sibling's")
        << QList<PageOrder>{a, secondLinkless} << QStringList{"701", ""};
}

void OrderListReaderTest::orderIdIsTheOrdersOwn() {
    QFETCH(QList<PageOrder>, page);
    QFETCH(QStringList, ids);
    for (Layout layout : {Layout::MessageLast, Layout::MessageBeforeLink}) {
        const OrderList orders = ParseOrderList(OrdersPage(page, layout));
        QCOMPARE(orders.size(), ids.size());
        for (int k = 0; k < ids.size(); ++k)
            QCOMPARE(orders[k].orderId, ids[k]);
    }
}

void OrderListReaderTest::noOrdersTextCountsOnlyOutsideBuyerText_data() {
    QTest::addColumn<QList<PageOrder>>("page");
    QTest::addColumn<QString>("pageOwnText");
    QTest::addColumn<OrderPageState>("state");

    const QString none = QStringLiteral("没有符合条件的物流订单");
    QTest::newRow("in a message") << QList<PageOrder>{WithMessage("a@qq.com " + none), PageOrder()}
                                  << QString() << OrderPageState::Orders;
    QTest::newRow("as a whole message")
        << QList<PageOrder>{WithMessage(none)} << QString() << OrderPageState::Orders;
    PageOrder nick;
    nick.nick = none;
    QTest::newRow("as a nick") << QList<PageOrder>{nick} << QString() << OrderPageState::Orders;
    PageOrder title;
    title.title = QStringLiteral("点卡 ") + none;
    QTest::newRow("in a title and its link text")
        << QList<PageOrder>{title} << QString() << OrderPageState::Orders;
    QTest::newRow("the page's own") << QList<PageOrder>{PageOrder()}
                                    << QStringLiteral("<p class=\"no-result\">") + none + "</p>\r\n"
                                    << OrderPageState::NoOrders;
    QTest::newRow("the page's own, no order")
        << QList<PageOrder>{} << QStringLiteral("<td>") + none + "</td>\r\n"
        << OrderPageState::NoOrders;
    QTest::newRow("neither") << QList<PageOrder>{} << QStringLiteral("<p>系统繁忙</p>")
                             << OrderPageState::Unrecognised;
}

void OrderListReaderTest::noOrdersTextCountsOnlyOutsideBuyerText() {
    QFETCH(QList<PageOrder>, page);
    QFETCH(QString, pageOwnText);
    QFETCH(OrderPageState, state);
    const OrderListRead read = ReadOrderPage(OrdersPage(page, Layout::MessageLast, pageOwnText));
    QCOMPARE(read.state, state);
    QCOMPARE(read.orders.size(), state == OrderPageState::Orders ? page.size() : 0);
}

void OrderListReaderTest::fieldsReadEntitiesOnceAndNoControlCharacters_data() {
    QTest::addColumn<QString>("onPage");
    QTest::addColumn<QString>("read");

    QTest::newRow("quote and ampersand") << "QQ会员 &quot;超值&quot; &amp; 更多"
                                         << "QQ会员 \"超值\" & 更多";
    QTest::newRow("decoded once") << "a &amp;amp; b &amp;quot;"
                                  << "a &amp; b &quot;";
    QTest::newRow("angle brackets and apostrophe") << "&lt;b&gt;&#39;x&#39;&apos;"
                                                   << "<b>'x''";
    QTest::newRow("numeric, decimal and hex") << "&#20013;&#x6587;&#X41;"
                                              << "中文A";
    QTest::newRow("not entities stay as written") << "&copy; & &#xD800; &#; &zz"
                                                  << "&copy; & &#xD800; &#; &zz";
    QTest::newRow("raw line break and tab") << "网易\r\n云音乐\t黑胶"
                                            << "网易云音乐黑胶";
    QTest::newRow("line break as entities") << "点卡&#13;&#10;X-Injected: 1&#9;&#127;"
                                            << "点卡X-Injected: 1";
}

// Titles and nicks, the texts a buyer or the seller wrote, read as they were typed.
void OrderListReaderTest::fieldsReadEntitiesOnceAndNoControlCharacters() {
    QFETCH(QString, onPage);
    QFETCH(QString, read);
    PageOrder o;
    o.title = onPage;
    o.nick = onPage;
    const OrderList orders = ParseOrderList(OrdersPage({o}));
    QCOMPARE(orders.size(), 1);
    QCOMPARE(orders[0].itemTitle, read);
    if (!onPage.contains(QStringLiteral("&amp;")))  // the nick's own pattern ends at "&amp;"
        QCOMPARE(orders[0].buyerNick, read);
    QVERIFY(!AnyControlCharacter(orders));
}

void OrderListReaderTest::timeGrowsWithThePageNotItsSquare_data() {
    QTest::addColumn<int>("shape");  // into HostilePages()
    const QList<test::HostilePage> pages = test::HostilePages();
    for (int i = 0; i < pages.size(); ++i)
        QTest::newRow(pages[i].name) << i;
}

// The reader runs on the window's thread: a page of a few hundred kilobytes must not hold it for
// minutes. Measured against itself rather than a clock, so a slow machine does not matter: a page
// eight times the size may take about eight times as long (three times that is allowed), where a
// reader quadratic in the page takes sixty-four times as long (and once took 72 s at 200 KB).
void OrderListReaderTest::timeGrowsWithThePageNotItsSquare() {
    QFETCH(int, shape);
    const test::HostilePage page = test::HostilePages()[shape];
    const QString small = page.make(25000);
    const QString large = page.make(200000);
    // Processor time per read, the best of three batches: other work on the machine does not
    // count. A batch repeats the read for at least 100 ms of the clock, whose grain is a
    // millisecond here and some 15 ms on Windows.
    auto cpuMs = [](const QString& text, OrderListRead* read) {
        double best = 1e300;
        for (int batch = 0; batch < 3; ++batch) {
            const std::clock_t start = std::clock();
            int reads = 0;
            std::clock_t now = start;
            do {
                *read = ReadOrderPage(text);
                ++reads;
                now = std::clock();
            } while (now - start < CLOCKS_PER_SEC / 10);
            best = qMin(best, 1000.0 * double(now - start) / CLOCKS_PER_SEC / reads);
        }
        return best;
    };
    OrderListRead smallRead;
    OrderListRead largeRead;
    const double smallMs = cpuMs(small, &smallRead);
    const double largeMs = cpuMs(large, &largeRead);
    const double sizeRatio = double(large.size()) / double(small.size());
    QVERIFY2(largeMs < 3 * sizeRatio * smallMs,
             qPrintable(QStringLiteral("%1 characters: %2 ms, %3 characters: %4 ms")
                            .arg(small.size())
                            .arg(smallMs)
                            .arg(large.size())
                            .arg(largeMs)));
    QCOMPARE(largeRead.state, smallRead.state);  // a longer page is not read otherwise
}

QTEST_GUILESS_MAIN(OrderListReaderTest)
#include "OrderListReaderTest.moc"
