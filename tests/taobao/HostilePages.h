#pragma once

// Order list pages a buyer's texts or a broken page could make, each built to a chosen size, with
// whatever would make the reader go over the rest of the page again and again. The unclosed
// links, the nick of ampersands and the many orders each took a time that grew with the square of
// the page's size (200 KB of unclosed links: over 30 s); the others guard the patterns that search
// from each opening to the end of the page.
#include <QList>
#include <QString>
#include <functional>

namespace fahuo::test {

struct HostilePage {
    const char* name;
    // The page, about `size` characters long.
    std::function<QString(qsizetype size)> make;
};

// `unit` repeated until the page has `size` characters, between head and tail.
inline QString Repeated(const QString& head, const QString& unit, const QString& tail,
                        qsizetype size) {
    QString page = head;
    page.reserve(size + unit.size() + tail.size());
    while (page.size() + tail.size() < size)
        page += unit;
    return page + tail;
}

inline QList<HostilePage> HostilePages() {
    const QString noOrders = QStringLiteral("<p>没有符合条件的物流订单</p>");
    const QString opening = QStringLiteral("<li class=\"total\">\r\n") +
                            QString(16, QLatin1Char(' ')) + QString(4, QLatin1Char('\t')) +
                            QString(4, QLatin1Char(' ')) + QLatin1Char('\t');
    return {
        // The no-orders text and links never closed: each link's text was blanked to the end.
        {"no-orders text and unclosed links",
         [=](qsizetype size) {
             return Repeated(QStringLiteral("<html><body>") + noOrders, QStringLiteral("<a>x"), {},
                             size);
         }},
        {"unclosed links, then the no-orders text",
         [=](qsizetype size) {
             return Repeated(QStringLiteral("<html><body>"), QStringLiteral("<a href=\"#\">x"),
                             noOrders, size);
         }},
        // Nick and order-number openings whose end never comes.
        {"buyer nicks without an end",
         [](qsizetype size) {
             return Repeated({}, QStringLiteral("<span class=\"ww ww:token\" ww:params=\"nick=x"),
                             QStringLiteral("&amq;"), size);
         }},
        {"order numbers without an end",
         [](qsizetype size) {
             return Repeated({}, QStringLiteral("<span class=\"order-number\">订单编号：1"),
                             QStringLiteral("</span"), size);
         }},
        // One total line of many "× " whose closing never comes.
        {"a total line full of multiplication signs",
         [=](qsizetype size) {
             return Repeated(opening, QStringLiteral("1× "), QStringLiteral("\r\n</li>"), size);
         }},
        // A field value of ampersands: each looked for its ";" to the end.
        {"a nick of ampersands",
         [](qsizetype size) {
             return Repeated(QStringLiteral("<span class=\"ww ww:token\" ww:params=\"nick="),
                             QStringLiteral("&"), QStringLiteral("&amp;"), size);
         }},
        // Input tags that never close, on a page that is neither orders nor no orders.
        {"unclosed input tags",
         [](qsizetype size) {
             return Repeated(QStringLiteral("<html><body>"), QStringLiteral("<input name=a "),
                             QStringLiteral("type=text id=d"), size);
         }},
        // An honest page of many orders: each order looked through every link for its id (the
        // bench shows it; under the sanitizer the links' own reading outweighs it up to 200 KB).
        {"many orders, each with its links",
         [](qsizetype size) {
             QString page = QStringLiteral("<html><body>");
             for (int k = 1; page.size() < size; ++k) {
                 const QString number = QStringLiteral("2014%1").arg(k, 10, 10, QLatin1Char('0'));
                 page += QStringLiteral(
                             "<span class=\"order-number\">订单编号：%1</span>"
                             "<span class=\"ww ww:token\" ww:params=\"nick=b%2&amp;\">"
                             "<a href=\"/user/consign_dummy.htm?trade_id=%1&order_id=%2\">"
                             "发货</a>\r\n")
                             .arg(number)
                             .arg(k);
             }
             return page;
         }},
    };
}

}  // namespace fahuo::test
