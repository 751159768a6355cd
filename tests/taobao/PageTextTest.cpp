#include <QtTest>

#include "taobao/PageText.h"
#include "text/Gbk.h"

using namespace fahuo;

class PageTextTest : public QObject {
    Q_OBJECT
  private slots:
    void visibleText_data();
    void visibleText();
    void bodyDecodedByItsCharset_data();
    void bodyDecodedByItsCharset();
};

void PageTextTest::visibleText_data() {
    QTest::addColumn<QString>("html");
    QTest::addColumn<int>("maxLength");
    QTest::addColumn<QString>("text");

    QTest::newRow("body only, tags gone, white space collapsed")
        << "<html><head><title>发货</title></head><body>\r\n<p class=\"error\">该订单\r\n\t"
           "不能发货</p><div>请&nbsp;稍后</div></body></html>"
        << 200 << "该订单 不能发货 请 稍后";
    QTest::newRow("scripts, styles and comments are not shown")
        << "<body><script type=\"text/javascript\">if (a<b) x = '<p>';</script><style>p{}</style>"
           "<!-- <p>hidden</p> -->发货成功<SCRIPT>y</SCRIPT></body>"
        << 200 << "发货成功";
    QTest::newRow("entities read, a quoted > stays in its tag")
        << "<p title=\"a>b\">&lt;ok&gt; &amp;amp; &#20013;</p>" << 200 << "<ok> &amp; 中";
    QTest::newRow("a lone < is text") << "1 < 2 <3" << 200 << "1 < 2 <3";
    QTest::newRow("cut to length")
        << "<p>" + QString(300, 'x') + "</p>" << 10 << QString(9, 'x') + QChar(0x2026);
    QTest::newRow("nothing") << QString() << 200 << QString();
}

void PageTextTest::visibleText() {
    QFETCH(QString, html);
    QFETCH(int, maxLength);
    QFETCH(QString, text);
    QCOMPARE(VisibleText(html, maxLength), text);
}

void PageTextTest::bodyDecodedByItsCharset_data() {
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("headers");

    const QString text = QStringLiteral("淘宝网 - 登录");
    QTest::newRow("utf-8") << text.toUtf8()
                           << "HTTP/1.1 200 OK\r\ncontent-type: text/html; Charset=\"UTF-8\"\r\n";
    QTest::newRow("gbk") << EncodeGbk(text)
                         << "HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=gbk\r\n";
    QTest::newRow("no charset: Taobao's GBK") << EncodeGbk(text) << QString();
}

void PageTextTest::bodyDecodedByItsCharset() {
    QFETCH(QByteArray, body);
    QFETCH(QString, headers);
    QCOMPARE(DecodePageBody(body, headers), QStringLiteral("淘宝网 - 登录"));
}

QTEST_GUILESS_MAIN(PageTextTest)
#include "PageTextTest.moc"
