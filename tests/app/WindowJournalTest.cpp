#include <QAbstractButton>
#include <QHeaderView>
#include <QLineEdit>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QUuid>

#include "ShowControl.h"
#include "app/MainWindow.h"
#include "app/Program.h"
#include "app/WidgetControls.h"
#include "engine/DeliveryEngine.h"
#include "pages/JournalPage.h"
#include "store/DeliveryJournal.h"
#include "store/StoreSchema.h"
#include "support/CsvFile.h"
#include "support/Peers.h"
#include "support/RecordingDialogs.h"
#include "support/SavedMails.h"

using namespace fahuo;
using fahuo::test::RecordingDialogs;
namespace jp = fahuo::journal_page;

namespace {

const QString kQq = QStringLiteral("QQ会员 一个月");
const QString kCard = QStringLiteral("迅雷年卡");

// A row the list paints in the red of failed steps.
bool RowIsRed(QTableView* view, int row) {
    view->clearSelection();
    const QModelIndex first = view->model()->index(row, 0);
    view->scrollTo(first);
    QCoreApplication::processEvents();
    QRect cells = view->visualRect(first);
    cells.setRight(view->viewport()->width() - 1);
    const QImage image = view->viewport()->grab(cells).toImage();
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = image.pixel(x, y);
            if (qRed(p) > 150 && qGreen(p) < 90 && qBlue(p) < 90)
                return true;
        }
    }
    return false;
}

}  // namespace

// The journal page driven through the real window over a store file that three orders went
// through; mail goes to the SMTP server of ./test when there is one.
class WindowJournalTest : public QObject {
    Q_OBJECT
  private slots:
    void init();
    void cleanup();

    void listFiltersAndDetails();
    void resendMailToATypedAddress();
    void missingKeysAfterAPaste();
    void exportOpensInPython();
    void stockInTheListAndTheStrip();
    void passesFollowTheCycle();
    void columnsStayWholeInAWideWindow();

  private:
    void PrepareStore() {
        LocalStore store;
        QVERIFY(store.Open(dir_->path()));
        QVERIFY(DeliveryJournal::EnsureTables(store));
        const QStringList productColumns = {"产品",     "方式",     "最低价",
                                            "最低价天", "邮件标题", "邮件内容"};
        QVERIFY(store.Insert(table::kProducts, productColumns,
                             {kQq, "直接计数", "1", "1", "您的QQ号", "{email_Q}"}));
        QVERIFY(store.Insert(table::kProducts, productColumns,
                             {kCard, "卡密有卡期", "10", "365", "您的年卡", "{email_kami}"}));
        QList<QStringList> keys;
        for (int i = 1; i <= 14; ++i)
            keys.append({kCard, QStringLiteral("XL-%1").arg(i), "365", kUnused});
        QCOMPARE(store.InsertEach(table::kCardKeys, {"产品", "卡密", "卡期", "使用"}, keys), 14);
        QVERIFY(store.Insert(table::kCountKeys, {"产品", "卡密", "使用"}, {kQq, "qq-1", kUnused}));
        const QString port = qEnvironmentVariableIsEmpty("FAHUO_SMTP_PORT")
                                 ? QStringLiteral("9")
                                 : qEnvironmentVariable("FAHUO_SMTP_PORT");
        QVERIFY(store.Insert(table::kOutbox, {"产品", "发件箱", "密码", "邮箱服务器", "端口"},
                             {"", "shop@fahuo.test", "pw", "127.0.0.1", port}));

        DeliveryJournal journal(store);
        auto add = [&](const QString& number, const QString& buyer, const QString& title,
                       qint64 owed, const StepOutcome& mail) {
            JournalEntry e;
            e.orderNumber = number;
            e.orderId = "id" + number;
            e.buyerNick = buyer;
            e.buyerEmail = buyer + "@qq.test";
            e.itemTitle = e.productTitle = title;
            e.method = title == kQq ? "直接计数" : "卡密有卡期";
            e.period = title == kQq ? "" : "365";
            e.unitPrice = "1";
            e.quantity = owed;
            e.amount = QString::number(owed);
            e.keysOwed = owed;
            e.firstDelivered = e.lastAttempt = "2014-11-14 04:34:42";
            e.attempts = 1;
            KeyRequest request;
            request.kind = title == kQq ? KeyRequest::Kind::CountKeys : KeyRequest::Kind::CardKeys;
            request.title = title;
            request.period = e.period;
            request.count = owed;
            QVERIFY(journal.Start(e, request));
            e.mailTo = e.buyerEmail;
            e.mailSubject = title == kQq ? "您的QQ号" : "您的年卡";
            e.mailBody = e.keys.join("\r\n") + "\r\n";
            e.mail = mail;
            e.consignment = {step::kConfirmed, {}};
            e.chat = {step::kTyped, {}};
            e.remoteRow = {step::kNone, {}};
            e.status = e.KeysMissing() > 0         ? status::kShort
                       : mail.state == step::kSent ? status::kDone
                                                   : status::kWaiting;
            QVERIFY(journal.Save(e));
        };
        const StepOutcome sent{step::kSent, "由 shop@fahuo.test 发往 x"};
        add("20241101", "张三", kCard, 1, sent);
        add("20241102", "李四", kQq, 2, sent);  // one short
        add("20241103", "王五", kCard, 1, {step::kFailed, "535 认证失败"});
    }

    void StartProgram() {
        PrepareStore();
        ProgramOptions options;
        options.dataDir = dir_->path();
        options.withBrowser = false;
        options.findQianniu = false;
        options.taobaoBase = QStringLiteral("http://127.0.0.1:9");
        program_ = new Program(options, &dialogs_);
        program_->SetEndProgram([]() {});
        program_->Start();
        QVERIFY(QTest::qWaitForWindowExposed(&program_->Window()));
        QVERIFY(program_->Unwired().isEmpty());
    }
    WidgetControls& Controls() { return program_->Controls(); }
    QWidget* Show(const QString& name) {
        return fahuo::test::ShowControl(program_->Window(), name);
    }
    void Click(const QString& button) { fahuo::test::ClickButton(program_->Window(), button); }
    void Type(const QString& box, const QString& text) {
        auto* edit = qobject_cast<QLineEdit*>(Show(box));
        edit->setFocus();
        edit->clear();
        edit->insert(text);  // as an input method puts Chinese in
    }
    QTableView* Journal() { return qobject_cast<QTableView*>(Show(view::kJournal)); }
    int RowOf(const QString& orderNumber) {
        for (int r = 0; r < Journal()->model()->rowCount(); ++r) {
            if (Journal()->model()->index(r, 0).data().toString() == orderNumber)
                return r;
        }
        return -1;
    }
    void ClickOrder(const QString& orderNumber) {
        const int row = RowOf(orderNumber);
        QVERIFY(row >= 0);
        const QRect cell = Journal()->visualRect(Journal()->model()->index(row, 1));
        QTest::mouseClick(Journal()->viewport(), Qt::LeftButton, {}, cell.center());
    }
    QStringList Shown() {
        QStringList numbers;
        for (int r = 0; r < Journal()->model()->rowCount(); ++r)
            numbers.append(Journal()->model()->index(r, 0).data().toString());
        return numbers;
    }
    QString TakeMessage() {
        return dialogs_.messages.isEmpty() ? QString() : dialogs_.messages.takeFirst();
    }

    QTemporaryDir* dir_ = nullptr;
    RecordingDialogs dialogs_;
    Program* program_ = nullptr;
};

void WindowJournalTest::init() {
    dir_ = new QTemporaryDir;
    dialogs_ = RecordingDialogs();
}

void WindowJournalTest::cleanup() {
    delete program_;
    program_ = nullptr;
    delete dir_;
}

void WindowJournalTest::listFiltersAndDetails() {
    StartProgram();
    QCOMPARE(Shown(), (QStringList{"20241103", "20241102", "20241101"}));
    QCOMPARE(Controls().Text(jp::kCount), QStringLiteral("共3单"));
    QVERIFY(RowIsRed(Journal(), 0));   // the mail failed
    QVERIFY(RowIsRed(Journal(), 1));   // a key short
    QVERIFY(!RowIsRed(Journal(), 2));  // all went well

    // Enter in a filter box runs 查询.
    Type(jp::kBuyerBox, QStringLiteral("李四"));
    QTest::keyClick(Show(jp::kBuyerBox), Qt::Key_Return);
    QCOMPARE(Shown(), QStringList{"20241102"});
    QCOMPARE(Controls().Text(jp::kCount), QStringLiteral("共1单"));

    Type(jp::kBuyerBox, QString());
    Click(jp::kProblemsOnly);
    QCOMPARE(Shown(), (QStringList{"20241103", "20241102"}));
    ClickOrder("20241103");
    const QString details = Controls().Text(jp::kDetails);
    for (const char* part : {"订单编号：20241103", "买家：王五", "方式：卡密有卡期", "卡期：365",
                             "卡密：应发1个，已发1个", "    XL-2", "邮件没有发出：535 认证失败",
                             "淘宝已发货（订单已离开待发货列表）", "千牛已发出",
                             "收件人：王五@qq.test", "标题：您的年卡", "内容：\r\nXL-2\r\n"})
        QVERIFY2(details.contains(QString::fromUtf8(part)), part);
    QVERIFY(dialogs_.messages.isEmpty());
}

void WindowJournalTest::resendMailToATypedAddress() {
    if (qEnvironmentVariableIsEmpty("FAHUO_SMTP_PORT"))
        FAHUO_PEER_MISSING("needs the SMTP server of ./test (FAHUO_SMTP_*)");
    StartProgram();
    ClickOrder("20241101");
    const QString to = QStringLiteral("journal-%1@fahuo.test")
                           .arg(QUuid::createUuid().toString(QUuid::Id128).left(12));
    Type(jp::kResendTo, to);
    Click(jp::kResendMail);
    QCOMPARE(TakeMessage(), QStringLiteral("邮件已发出：由 shop@fahuo.test 发往 ") + to);
    const QList<test::SavedMail> mails = test::SavedMailsTo(to);
    QCOMPARE(mails.size(), 1);
    QCOMPARE(mails[0].subject, QStringLiteral("您的年卡"));
    QVERIFY2(mails[0].text.contains(QStringLiteral("XL-1")), qPrintable(mails[0].text));
    // The delivery mail stays as it went; the details show the mail to the typed address in the
    // order's history.
    const QString mailCell = Journal()->model()->index(RowOf("20241101"), 6).data().toString();
    QVERIFY2(!mailCell.contains(to), qPrintable(mailCell));
    const QString details = Controls().Text(jp::kDetails);
    QVERIFY(!details.contains(QStringLiteral("收件人：") + to));
    QVERIFY2(
        details.contains(QStringLiteral("邮件已发出：由 shop@fahuo.test 发往 %1 → %1").arg(to)),
        qPrintable(details));
}

void WindowJournalTest::missingKeysAfterAPaste() {
    StartProgram();
    ClickOrder("20241102");
    QCOMPARE(Journal()->model()->index(RowOf("20241102"), 4).data().toString(),
             QStringLiteral("1/2"));

    // Two keys pasted on the count-key page; the order owes one.
    Controls().SetText(QStringLiteral("组合框_直接计数产品"), kQq);
    dialogs_.clipboard = QStringLiteral("qq-2\r\nqq-3\r\n");
    Click(QStringLiteral("按钮_粘贴Q"));
    QCOMPARE(TakeMessage(), QStringLiteral("添加记录成功！共加：2个"));

    ClickOrder("20241102");
    Click(jp::kDeliverMissing);
    const QString said = TakeMessage();
    QVERIFY2(said.startsWith(QStringLiteral("补发了1个卡密。邮件已发出")), qPrintable(said));
    QCOMPARE(Journal()->model()->index(RowOf("20241102"), 4).data().toString(),
             QStringLiteral("2/2"));
    const QString keyView = QStringLiteral("超级列表框_直接计数");
    QStringList keys;
    for (int r = 0; r < Controls().RowCount(keyView); ++r)
        keys.append(QStringList{Controls().Cell(keyView, r, 2), Controls().Cell(keyView, r, 3),
                                Controls().Cell(keyView, r, 4)}
                        .join('|'));
    QCOMPARE(keys, (QStringList{"qq-1|已用|李四", "qq-2|已用|李四", "qq-3|未用|"}));

    Click(jp::kDeliverMissing);
    QCOMPARE(TakeMessage(), QStringLiteral("这个订单不缺卡密，没有要补发的。"));
    QCOMPARE(Controls().Cell(keyView, 2, 3), QStringLiteral("未用"));
}

void WindowJournalTest::exportOpensInPython() {
    StartProgram();
    Click(jp::kProblemsOnly);
    Click(jp::kExport);
    const QString said = TakeMessage();
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral("^发货记录导出完毕，共2单，保存在：(.+)$")).match(said);
    QVERIFY2(m.hasMatch(), qPrintable(said));
    const QString path = QDir::fromNativeSeparators(m.captured(1));
    QCOMPARE(QFileInfo(path).absolutePath(), QDir(dir_->path()).absolutePath());
    QVERIFY(path.endsWith(QStringLiteral("发货记录.csv")));
    const QList<QStringList> rows = test::CsvRows(path);
    QCOMPARE(rows.size(), 3);
    QCOMPARE(rows[0].mid(0, 3), (QStringList{"订单编号", "订单id", "买家"}));
    QCOMPARE(rows[1].mid(0, 5),
             (QStringList{"20241103", "id20241103", "王五", "王五@qq.test", kCard}));
    QCOMPARE(rows[2][2], QStringLiteral("李四"));
    QCOMPARE(rows[2][rows[0].indexOf("卡密")], QStringLiteral("qq-1"));
}

void WindowJournalTest::stockInTheListAndTheStrip() {
    StartProgram();
    // Before any pass: the QQ product has no key left, the card has 12 of 365 days.
    QCOMPARE(Controls().Text(jp::kStockLabel), QStringLiteral("库存不足：1"));
    auto* stock = qobject_cast<QTableView*>(Show(view::kStock));
    QCOMPARE(stock->model()->rowCount(), 2);
    QCOMPARE(stock->model()->index(0, 0).data().toString(), kQq);
    QCOMPARE(stock->model()->index(0, 2).data().toString(), QStringLiteral("0"));
    QCOMPARE(stock->model()->index(1, 2).data().toString(), QStringLiteral("12"));
    QVERIFY(RowIsRed(stock, 0));
    QVERIFY(!RowIsRed(stock, 1));

    Type(jp::kThresholdBox, QStringLiteral("13"));
    Click(jp::kSaveThreshold);
    QVERIFY(TakeMessage().startsWith(QStringLiteral("库存下限已保存")));
    QCOMPARE(Controls().Text(jp::kStockLabel), QStringLiteral("库存不足：2"));
    QVERIFY(RowIsRed(stock, 1));

    // Keys pasted on the count-key page: the stock follows without a click here.
    Controls().SetText(QStringLiteral("组合框_直接计数产品"), kQq);
    QStringList many;
    for (int i = 0; i < 20; ++i)
        many.append(QStringLiteral("more-%1").arg(i));
    dialogs_.clipboard = many.join("\r\n");
    Click(QStringLiteral("按钮_粘贴Q"));
    QCOMPARE(TakeMessage(), QStringLiteral("添加记录成功！共加：20个"));
    QTRY_COMPARE(Controls().Text(jp::kStockLabel), QStringLiteral("库存不足：1"));
    Show(view::kStock);
    QCOMPARE(stock->model()->index(0, 2).data().toString(), QStringLiteral("20"));
    QVERIFY(!RowIsRed(stock, 0));
}

// The shop cannot be reached (nothing listens at its address): the pass says so in the strip and
// heads the page's pass log, in red.
void WindowJournalTest::passesFollowTheCycle() {
    StartProgram();
    auto* passes = qobject_cast<QTableView*>(Show(view::kPasses));
    QCOMPARE(passes->model()->rowCount(), 0);
    program_->Engine().cycle().RunPass();
    QCOMPARE(passes->model()->rowCount(), 1);
    QCOMPARE(passes->model()->index(0, 1).data().toString(), QStringLiteral("读取失败"));
    QVERIFY(RowIsRed(passes, 0));
    const QString strip = Controls().Text(jp::kPassLabel);
    QVERIFY2(strip.startsWith(QStringLiteral("上次扫描 ")) && strip.endsWith("读取失败"),
             qPrintable(strip));
    QCOMPARE(program_->Window().Control(jp::kPassLabel)->toolTip(), strip);
}

// Maximised on a 1280-pixel screen the journal has room for nearly every column: none of them
// is then cut short to fit the rest in (a title or a step's outcome the seller would have to drag
// open); each is as wide as its heading and what it shows, up to 320 pixels.
void WindowJournalTest::columnsStayWholeInAWideWindow() {
    StartProgram();
    program_->Window().resize(1280, 760);
    QTableView* list = Journal();
    QHeaderView* header = list->horizontalHeader();
    QTRY_VERIFY(header->sectionSize(0) > header->defaultSectionSize() / 2);
    QTest::qWait(20);
    for (int c = 0; c < header->count(); ++c) {
        const int shown = std::max(static_cast<QAbstractItemView*>(list)->sizeHintForColumn(c),
                                   header->sectionSizeHint(c));
        QVERIFY2(header->sectionSize(c) >= std::min(shown, 320),
                 qPrintable(QStringLiteral("%1: %2 of %3 pixels")
                                .arg(list->model()->headerData(c, Qt::Horizontal).toString())
                                .arg(header->sectionSize(c))
                                .arg(shown)));
    }
}

QTEST_MAIN(WindowJournalTest)
#include "WindowJournalTest.moc"
