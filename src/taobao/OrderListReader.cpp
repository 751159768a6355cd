#include "taobao/OrderListReader.h"

#include <QHash>
#include <QList>
#include <QRegularExpression>
#include <algorithm>
#include <array>
#include <optional>

#include "platform/Clock.h"
#include "taobao/BuyerEmail.h"
#include "taobao/PageText.h"
#include "text/RegexMatcher.h"
#include "text/TextRules.h"

namespace fahuo {
namespace {

// The whitespace runs of the page's markup, written out: the page indents with spaces and tabs.
const QString kSpaces16 = QString(16, QLatin1Char(' '));
const QString kSpaces4 = QString(4, QLatin1Char(' '));
QString Tabs(int n) {
    return QString(n, QLatin1Char('\t'));
}

// Between "<li class="total">" and the price line, and between that line and "</li>".
QString TotalLineOpening() {
    return QStringLiteral("<li class=\"total\">\r\n") + kSpaces16 + Tabs(4) + kSpaces4 + Tabs(1);
}
QString TotalLineClosing() {
    return QStringLiteral("\r\n") + kSpaces16 + Tabs(4) + kSpaces4 + "</li>";
}

const QString kMessageLabel = QStringLiteral("买家留言：</label>");
const QString kTitleLink =
    QStringLiteral("<a style=\"line-height:16px;\" target=\"_blank\" title=\"");

enum Field { kNick, kEmail, kOrderNumber, kUnitPrice, kQuantity, kTitle, kFieldCount };

std::array<QString, kFieldCount> Patterns() {
    return {
        QStringLiteral("<span class=\"ww ww:token\" ww:params=\"nick=([\\s\\S]*?)&amp;"),
        kMessageLabel + QStringLiteral("\r\n") + kSpaces16 + Tabs(6) +
            QStringLiteral("<span >\r\n") + Tabs(10) + BuyerEmailPattern(),
        QStringLiteral("<span class=\"order-number\">订单编号：([\\s\\S]*?)</span>"),
        TotalLineOpening() + QStringLiteral("(.*?)× .*?") + TotalLineClosing(),
        TotalLineOpening() + QStringLiteral(".*?× (.*?)") + TotalLineClosing(),
        kTitleLink + QStringLiteral("([\\s\\S]*?)\""),
    };
}

// Where a field stands in an order's part of the page, seen from the order's buyer nick.
enum class Side { Before, After, Unknown };

constexpr std::array<Side, kFieldCount> kUsualSide = {
    Side::Unknown,  // the nick itself
    Side::After,    // the buyer's message follows the order it belongs to
    Side::Before,   // the order number heads its order
    Side::Unknown, Side::Unknown, Side::Unknown,
};

struct Hit {
    qsizetype at;
    QString text;
};
using Hits = QList<Hit>;

Hits HitsOf(const QString& pattern, const QString& page) {
    RegexMatcher m;
    m.Create(pattern, page);
    Hits hits;
    hits.reserve(m.MatchCount());
    for (int i = 1; i <= m.MatchCount(); ++i)
        hits.append({m.MatchStart(i), m.SubmatchText(i, 1)});
    return hits;
}

// How the page divides into orders: one per buyer nick. When every order shows its number ahead
// of its nick, the numbers head the orders' parts of the page.
struct OrderLayout {
    QList<qsizetype> nicks;
    QList<qsizetype> heads;  // empty when the numbers do not head every order
};

OrderLayout LayoutOf(const Hits& nicks, const Hits& numbers) {
    OrderLayout layout;
    for (const Hit& h : nicks)
        layout.nicks.append(h.at);
    const qsizetype n = nicks.size();
    if (numbers.size() != n)
        return layout;
    for (qsizetype k = 0; k < n; ++k) {
        if (numbers[k].at > nicks[k].at || (k + 1 < n && numbers[k + 1].at < nicks[k].at))
            return layout;
    }
    for (const Hit& h : numbers)
        layout.heads.append(h.at);
    return layout;
}

// The number of positions in the sorted list that are at or before `at`.
qsizetype CountUpTo(const QList<qsizetype>& sorted, qsizetype at) {
    return std::upper_bound(sorted.begin(), sorted.end(), at) - sorted.begin();
}

// The hit of a field that belongs to each order. When every order shows the field once, the
// k-th hit is the k-th order's. Otherwise each hit goes to the order whose part of the page it
// stands in: after its number when the numbers head the orders, else by the side of the nick the
// field stands on (seen before the first nick or after the last, or as the field usually
// stands). A field whose side the page does not tell is left empty rather than guessed, and an
// order takes the first hit in its part.
QStringList PerOrder(const Hits& hits, const OrderLayout& layout, Side usual) {
    const qsizetype n = layout.nicks.size();
    QStringList values(n);
    if (hits.size() == n) {
        for (qsizetype k = 0; k < n; ++k)
            values[k] = hits[k].text;
        return values;
    }
    if (n == 0)
        return values;
    Side side = usual;
    if (layout.heads.isEmpty()) {
        bool before = false;
        bool after = false;
        for (const Hit& h : hits) {
            before = before || h.at < layout.nicks.first();
            after = after || h.at > layout.nicks.last();
        }
        if (before != after)
            side = before ? Side::Before : Side::After;
        else if (before)
            side = Side::Unknown;
        if (side == Side::Unknown)
            return values;
    }
    QList<bool> taken(n, false);
    for (const Hit& h : hits) {
        qsizetype order = -1;
        if (!layout.heads.isEmpty())
            order = CountUpTo(layout.heads, h.at) - 1;
        else if (side == Side::After)
            order = CountUpTo(layout.nicks, h.at) - 1;
        else
            order = CountUpTo(layout.nicks, h.at);
        if (order < 0 || order >= n || taken[order])
            continue;
        taken[order] = true;
        values[order] = h.text;
    }
    return values;
}

// A value read by a pattern never reaches past the attribute or the text it stands in: a
// buyer's text is escaped on the page and holds no '"' or '<'.
QString WithinItsMarkup(const QString& raw) {
    qsizetype end = raw.size();
    for (const QChar stop : {QLatin1Char('"'), QLatin1Char('<')}) {
        const qsizetype at = raw.indexOf(stop);
        if (at >= 0)
            end = qMin(end, at);
    }
    return PageFieldText(raw.left(end));
}

// Each tag of the page, by where it starts and where it ends.
template <typename Visit>
void ForEachTag(const QString& page, Visit visit) {
    qsizetype i = page.indexOf(QLatin1Char('<'));
    while (i >= 0) {
        const qsizetype end = MarkupEnd(page, i);
        if (end < 0) {
            i = page.indexOf(QLatin1Char('<'), i + 1);
            continue;
        }
        visit(i, end);
        i = page.indexOf(QLatin1Char('<'), end);
    }
}

// The value of the named attribute in one tag's text, entities decoded; nothing when absent.
std::optional<QString> AttributeValue(QStringView tag, QLatin1StringView wanted) {
    qsizetype i = 1;
    auto isSpace = [](QChar c) { return c.isSpace(); };
    while (i < tag.size() && !isSpace(tag[i]) && tag[i] != QLatin1Char('>'))
        ++i;  // the element's name
    while (i < tag.size()) {
        while (i < tag.size() && (isSpace(tag[i]) || tag[i] == QLatin1Char('/')))
            ++i;
        const qsizetype nameStart = i;
        while (i < tag.size() && !isSpace(tag[i]) && tag[i] != QLatin1Char('=') &&
               tag[i] != QLatin1Char('>'))
            ++i;
        const QStringView name = tag.mid(nameStart, i - nameStart);
        if (name.isEmpty())
            return std::nullopt;
        while (i < tag.size() && isSpace(tag[i]))
            ++i;
        QStringView value;
        if (i < tag.size() && tag[i] == QLatin1Char('=')) {
            ++i;
            while (i < tag.size() && isSpace(tag[i]))
                ++i;
            if (i < tag.size() && (tag[i] == QLatin1Char('"') || tag[i] == QLatin1Char('\''))) {
                const QChar quote = tag[i];
                const qsizetype close = tag.indexOf(quote, i + 1);
                const qsizetype end = close < 0 ? tag.size() : close;
                value = tag.mid(i + 1, end - i - 1);
                i = end + 1;
            } else {
                const qsizetype start = i;
                while (i < tag.size() && !isSpace(tag[i]) && tag[i] != QLatin1Char('>'))
                    ++i;
                value = tag.mid(start, i - start);
            }
        }
        if (name.compare(wanted, Qt::CaseInsensitive) == 0)
            return DecodeHtmlEntities(value.toString());
    }
    return std::nullopt;
}

// A link of the page that names an order id, and the trade (order number) it names with it.
struct OrderLink {
    qsizetype at;
    std::optional<QString> tradeId;
    QString orderId;
};

QList<OrderLink> OrderLinks(const QString& page) {
    QList<OrderLink> links;
    ForEachTag(page, [&](qsizetype at, qsizetype end) {
        const std::optional<QString> href =
            AttributeValue(QStringView(page).mid(at, end - at), QLatin1StringView("href"));
        if (!href)
            return;
        const qsizetype question = href->indexOf(QLatin1Char('?'));
        if (question < 0)
            return;
        OrderLink link{at, std::nullopt, QString()};
        bool namesOrder = false;
        const QString query = href->mid(question + 1).section(QLatin1Char('#'), 0, 0);
        for (const QString& pair : query.split(QLatin1Char('&'))) {
            const QString key = pair.section(QLatin1Char('='), 0, 0);
            const QString value =
                RemoveAllSpaces(WithoutControlCharacters(pair.section(QLatin1Char('='), 1)));
            if (key.compare(QLatin1String("trade_id"), Qt::CaseInsensitive) == 0 && !link.tradeId)
                link.tradeId = value;
            else if (key.compare(QLatin1String("order_id"), Qt::CaseInsensitive) == 0 &&
                     !namesOrder) {
                namesOrder = true;
                link.orderId = value;
            }
        }
        if (!link.orderId.isEmpty())
            links.append(link);
    });
    return links;
}

// The order id of each order: from the first link in its own part of the page whose trade_id is
// the order's number; an order whose number no other order shows may take such a link from
// anywhere. The sub-orders of one trade show the same number, each with its own link. An order
// no such link names takes the order id of a link in its own part of the page that names no
// trade at all; a link naming another order's number is that order's and never lends its id.
QStringList OrderIds(const QString& page, const QList<QString>& numbers,
                     const OrderLayout& layout) {
    const QList<OrderLink> links = OrderLinks(page);
    Hits unnamed;
    // The links naming each trade, in page order: an order finds its own among them at once
    // rather than looking through every link of the page.
    QHash<QString, QList<const OrderLink*>> linksOfTrade;
    for (const OrderLink& link : links) {
        if (!link.tradeId)
            unnamed.append({link.at, link.orderId});
        else
            linksOfTrade[*link.tradeId].append(&link);
    }
    QHash<QString, int> ordersOfNumber;
    for (const QString& number : numbers)
        ++ordersOfNumber[number];
    QStringList ids = PerOrder(unnamed, layout, Side::After);
    const QList<qsizetype>& starts = layout.heads.isEmpty() ? layout.nicks : layout.heads;
    for (qsizetype k = 0; k < numbers.size(); ++k) {
        if (numbers[k].isEmpty())
            continue;
        const auto named = linksOfTrade.constFind(numbers[k]);
        if (named == linksOfTrade.constEnd())
            continue;
        const qsizetype from = starts.value(k, 0);
        const qsizetype to = k + 1 < starts.size() ? starts[k + 1] : page.size();
        const bool shared = ordersOfNumber.value(numbers[k]) > 1;
        const auto own =
            std::lower_bound(named->begin(), named->end(), from,
                             [](const OrderLink* link, qsizetype at) { return link->at < at; });
        if (own != named->end() && (*own)->at < to)
            ids[k] = (*own)->orderId;
        else if (!shared)
            ids[k] = named->first()->orderId;
    }
    return ids;
}

// The page with its markup and its buyer-written texts blanked out: the text of every link
// (item titles, nicks) and the buyer's message after its label. Attribute values, where titles
// and nicks stand too, are markup.
QString PageOwnText(const QString& page) {
    QString own = page;
    auto blank = [&own](qsizetype from, qsizetype to) {
        for (qsizetype i = from; i < to && i < own.size(); ++i)
            own[i] = QLatin1Char(' ');
    };
    // Text up to the next tag that closes an element. A walk that reaches a place an earlier
    // walk went through goes on as that one did, so it stops there: every place is walked once,
    // however many links are left open.
    QList<bool> walked(page.size(), false);
    auto blankTextUntilClosingTag = [&](qsizetype from) {
        qsizetype i = from;
        while (i < page.size() && !walked[i]) {
            walked[i] = true;
            const qsizetype end = MarkupEnd(page, i);
            if (end < 0) {
                own[i++] = QLatin1Char(' ');
                continue;
            }
            if (page[i + 1] == QLatin1Char('/'))
                return;
            i = end;
        }
    };
    ForEachTag(page, [&](qsizetype at, qsizetype end) {
        blank(at, end);
        const bool link = at + 2 < end && page[at + 1].toLower() == QLatin1Char('a') &&
                          (page[at + 2].isSpace() || page[at + 2] == QLatin1Char('>'));
        if (link)
            blankTextUntilClosingTag(end);
    });
    qsizetype label = page.indexOf(kMessageLabel, 0, Qt::CaseInsensitive);
    while (label >= 0) {
        blankTextUntilClosingTag(label + kMessageLabel.size());
        label = page.indexOf(kMessageLabel, label + 1, Qt::CaseInsensitive);
    }
    return own;
}

bool SaysNoOrders(const QString& page) {
    return page.contains(QString::fromUtf16(kNoOrdersText), Qt::CaseInsensitive) &&
           PageOwnText(page).contains(QString::fromUtf16(kNoOrdersText), Qt::CaseInsensitive);
}

// Taobao's login form asks for a password; no order list does.
bool HasPasswordField(const QString& page) {
    static const QRegularExpression input(
        QStringLiteral("<input\\b[^>]*\\btype\\s*=\\s*[\"']?password\\b"),
        QRegularExpression::CaseInsensitiveOption);
    return input.match(page).hasMatch();
}

}  // namespace

OrderListRead ReadOrderPage(const QString& page, Clock* clock) {
    OrderListRead read;
    if (SaysNoOrders(page)) {
        read.state = OrderPageState::NoOrders;
        return read;
    }
    static const std::array<QString, kFieldCount> patterns = Patterns();
    std::array<Hits, kFieldCount> hits;
    for (int f = 0; f < kFieldCount; ++f)
        hits[f] = HitsOf(patterns[f], page);

    const OrderLayout layout = LayoutOf(hits[kNick], hits[kOrderNumber]);
    std::array<QStringList, kFieldCount> v;
    for (int f = 0; f < kFieldCount; ++f) {
        v[f] = PerOrder(hits[f], layout, kUsualSide[f]);
        for (QString& text : v[f])
            text = WithinItsMarkup(text);
    }
    QStringList numbers;
    for (const QString& n : v[kOrderNumber])
        numbers.append(RemoveAllSpaces(n));
    const QStringList ids = OrderIds(page, numbers, layout);

    const qsizetype count = layout.nicks.size();
    read.orders.reserve(count);
    for (qsizetype i = 0; i < count; ++i) {
        OrderRecord o;
        o.buyerNick = Trim(v[kNick][i]);
        o.buyerEmail = Trim(v[kEmail][i]);
        o.orderNumber = numbers[i];
        o.unitPrice = Trim(v[kUnitPrice][i]);
        o.quantity = TextToInteger(Trim(v[kQuantity][i]));
        o.amount = AmountOf(o.unitPrice, o.quantity);
        o.orderId = ids[i];
        o.itemTitle = Trim(v[kTitle][i]);
        read.orders.append(o);
        if (clock)
            clock->ProcessEvents();
    }
    if (!read.orders.isEmpty())
        read.state = OrderPageState::Orders;
    else if (HasPasswordField(page))
        read.state = OrderPageState::LoginPage;
    else
        read.state = OrderPageState::Unrecognised;
    return read;
}

OrderList ParseOrderList(const QString& page, Clock* clock) {
    return ReadOrderPage(page, clock).orders;
}

}  // namespace fahuo
