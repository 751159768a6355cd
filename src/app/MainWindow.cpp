#include "app/MainWindow.h"

#include <QAbstractItemModel>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSystemTrayIcon>
#include <QTabWidget>
#include <QTableView>
#include <algorithm>

#include "app/CaptionWithGap.h"
#include "app/ConnectActions.h"
#include "app/ControlTable.h"
#include "app/ListViews.h"
#include "app/WidgetControls.h"
#include "store/StoreViews.h"
#include "text/TextRules.h"

namespace fahuo {
namespace {

const QString kWindowName = QStringLiteral("窗口");
const QString kTabsName = QStringLiteral("选择夹2");
const QString kStripName = QStringLiteral("分组框1");
const QString kCollapseButton = QStringLiteral("按钮1");
const QString kBrowserName = QStringLiteral("互联网浏览器1");
const QRect kBrowserPlace(8, 44, 840, 408);
const QString kNoBrowserName = QStringLiteral("标签_没有内置浏览器");
const QRect kNoBrowserPlace(8, 204, 840, 96);

const QColor kTierColour(0xC0, 0x10, 0x10);
const QColor kLinkColour(0x10, 0x50, 0xC0);
const QColor kHintColour(0x60, 0x60, 0x60);

void SetTextColour(QWidget* w, const QColor& colour) {
    QPalette p = w->palette();
    p.setColor(QPalette::Active, QPalette::Text, colour);
    p.setColor(QPalette::Inactive, QPalette::Text, colour);
    p.setColor(QPalette::Active, QPalette::WindowText, colour);
    p.setColor(QPalette::Inactive, QPalette::WindowText, colour);
    w->setPalette(p);
}

QPixmap PromotionPicture(const QSize& size) {
    QPixmap picture(size);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient fill(0, 0, size.width(), 0);
    fill.setColorAt(0, QColor(0x0E, 0x6B, 0x78));
    fill.setColorAt(1, QColor(0x3C, 0xA5, 0x8C));
    painter.fillRect(picture.rect(), fill);
    painter.setPen(Qt::white);
    QFont big = painter.font();
    big.setPointSize(12);
    big.setBold(true);
    painter.setFont(big);
    painter.drawText(QRect(12, 0, size.width() - 24, size.height()),
                     Qt::AlignVCenter | Qt::AlignLeft, kProgramName);
    QFont small = painter.font();
    small.setPointSize(9);
    small.setBold(false);
    painter.setFont(small);
    painter.drawText(QRect(12, 0, size.width() - 24, size.height()),
                     Qt::AlignVCenter | Qt::AlignRight,
                     QStringLiteral("点这里看使用说明和新版本 >"));
    return picture;
}

}  // namespace

QIcon ProgramIcon() {
    QPixmap pixmap(64, 64);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(2, 2, 60, 60), 14, 14);
    painter.fillPath(shape, QColor(0x0E, 0x6B, 0x78));
    painter.setPen(Qt::white);
    QFont font = painter.font();
    font.setPixelSize(40);
    font.setBold(true);
    painter.setFont(font);
    painter.drawText(pixmap.rect(), Qt::AlignCenter, QStringLiteral("青"));
    return QIcon(pixmap);
}

MainWindow::MainWindow(UserDialogs& dialogs, QWidget* parent) : QWidget(parent), dialogs_(dialogs) {
    setObjectName(kWindowName);
    setWindowTitle(QStringLiteral(
        "青鸾自动发货软件V3  使用时电脑要安装千牛并打开 点一下监控淘宝窗口上登录一下 点开始"));
    setWindowIcon(ProgramIcon());
    QFont look = font();
    look.setFamilies({QStringLiteral("Microsoft YaHei UI"), QStringLiteral("Microsoft YaHei"),
                      QStringLiteral("SimSun"), QStringLiteral("Noto Sans CJK SC"),
                      QStringLiteral("WenQuanYi Micro Hei")});
    look.setPointSize(9);
    setFont(look);
    // The first size is the design's; the seller may make it larger or maximise it.
    setMinimumSize(kDesignWidth, kDesignHeight);
    resize(kDesignWidth, kDesignHeight);

    Build();

    trayAvailable_ = QSystemTrayIcon::isSystemTrayAvailable();
    tray_ = new QSystemTrayIcon(windowIcon(), this);
    connect(tray_, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason r) {
        if (r == QSystemTrayIcon::DoubleClick)
            RestoreFromTray();
    });
    successCount_ = [this]() {
        QLabel* counter = qobject_cast<QLabel*>(Control(QStringLiteral("标签_成功次数")));
        return counter ? TextToInteger(counter->text()) : 0;
    };
    ConnectActions(this, OwnActions());
}

void MainWindow::Build() {
    tabs_ = new QTabWidget(this);
    tabs_->setObjectName(kTabsName);
    tabs_->setGeometry(2, 2, kDesignWidth - 4, kStripTopExpanded - 4);
    named_.insert(kWindowName, this);
    named_.insert(kTabsName, tabs_);

    const QList<ControlSpec>& table = WindowControls();
    QWidget* previous = nullptr;
    for (int i = 0; i < table.size(); ++i) {
        const ControlSpec& spec = table.at(i);
        const QString parentName = QString::fromUtf8(spec.parent);
        QWidget* parent = nullptr;
        if (spec.kind != ControlKind::Page) {
            parent = named_.value(parentName);
            Q_ASSERT_X(parent, "MainWindow", spec.name);
            if (!parent)
                continue;
        }
        QWidget* created = CreateControl(i, parent, previous);
        if (spec.kind != ControlKind::Page && parentName != kWindowName) {
            int flags = spec.flags;
            // A control in another's gap moves with that one.
            if (spec.flags & kInGap && !placed_.isEmpty())
                flags |= placed_.last().flags & (kMoveRight | kHalf);
            const int host = spec.flags & kInGap ? int(placed_.size()) - 1 : -1;
            placed_.append({created, created->geometry(), flags, false, host});
        }
        if (const QString name = QString::fromUtf8(spec.name); !name.isEmpty()) {
            created->setObjectName(name);
            named_.insert(name, created);
        }
        if (spec.flags & kEmptiedByDoubleClick)
            WatchDoubleClick(created);
        previous = created;
    }
    // The seller may select several keys, products or mailboxes (Ctrl, Shift) to delete them.
    for (const QString& view : ViewNames()) {
        if (QTableView* table = View(view))
            table->setSelectionMode(QAbstractItemView::ExtendedSelection);
    }
    strip_ = named_.value(kStripName);
    // Collapsed, the strip lies over the tabs and is all that shows.
    strip_->setAutoFillBackground(true);
    strip_->raise();
    stripHeight_ = strip_->height();
    // What lies below a list that grows down moves down with it.
    for (const Placed& grows : std::as_const(placed_)) {
        if (!(grows.flags & kGrowDown))
            continue;
        for (Placed& other : placed_) {
            if (other.widget->parentWidget() == grows.widget->parentWidget() &&
                other.design.top() >= grows.design.bottom())
                other.movesDown = true;
        }
    }
    for (int i = 0; i < placed_.size(); ++i) {
        if (placed_[i].host >= 0)
            placed_[i].movesDown = placed_[placed_[i].host].movesDown;
    }
}

void MainWindow::Relayout() {
    const int grownWide = std::max(0, width() - kDesignWidth);
    const int grownHigh = collapsed_ ? 0 : std::max(0, height() - kExpandedHeight);
    tabs_->setGeometry(2, 2, kDesignWidth - 4 + grownWide, kStripTopExpanded - 4 + grownHigh);
    if (collapsed_)
        // Taller, so that nothing of the tabs peeps out below it.
        strip_->setGeometry(strip_->x(), kStripTopCollapsed, kDesignWidth - 4 + grownWide,
                            kCollapsedHeight - kStripTopCollapsed);
    else
        strip_->setGeometry(strip_->x(), kStripTopExpanded + grownHigh,
                            kDesignWidth - 4 + grownWide, stripHeight_);
    QHash<QWidget*, QSize> grew;
    for (int page = 0; page < tabs_->count(); ++page)
        grew.insert(tabs_->widget(page), QSize(grownWide, grownHigh));
    grew.insert(strip_, QSize(grownWide, 0));
    for (const Placed& p : std::as_const(placed_)) {
        if (!p.widget || p.widget == strip_)
            continue;
        const QSize parentGrew = grew.value(p.widget->parentWidget());
        const int across = p.flags & kHalf ? parentGrew.width() / 2 : parentGrew.width();
        QRect place = p.design;
        if (p.flags & kMoveRight)
            place.translate(across, 0);
        if (p.flags & kGrowRight)
            place.setWidth(place.width() + across);
        if (p.movesDown)
            place.translate(0, parentGrew.height());
        if (p.flags & kGrowDown)
            place.setHeight(place.height() + parentGrew.height());
        p.widget->setGeometry(place);
        grew.insert(p.widget, QSize(p.flags & kGrowRight ? across : 0,
                                    p.flags & kGrowDown ? parentGrew.height() : 0));
    }
}

void MainWindow::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    Relayout();
}

QWidget* MainWindow::CreateControl(int index, QWidget* parent, QWidget* previous) {
    const ControlSpec& spec = WindowControls().at(index);
    const QString text = QString::fromUtf8(spec.text);
    QWidget* w = nullptr;
    switch (spec.kind) {
        case ControlKind::Page: {
            w = new QWidget;
            tabs_->addTab(w, text);
            return w;
        }
        case ControlKind::Group:
            w = new QGroupBox(text, parent);
            break;
        case ControlKind::Label: {
            QLabel* label = spec.flags & kGapHost ? new GapLabel(text, spec.w, parent)
                                                  : new QLabel(text, parent);
            label->setWordWrap(spec.flags & kWrap);
            if (spec.flags & kInGap)
                label->setAlignment(Qt::AlignCenter);
            if (spec.flags & kHint)
                SetTextColour(label, kHintColour);
            if (spec.flags & kTierText)
                SetTextColour(label, kTierColour);
            if (spec.flags & kAppendLabel) {
                SetTextColour(label, kLinkColour);
                label->setCursor(Qt::PointingHandCursor);
                label->setToolTip(QStringLiteral("点一下加到下面框的末尾"));
            }
            w = label;
            break;
        }
        case ControlKind::Link: {
            auto* link = new QLabel(text, parent);
            QFont underlined = link->font();
            underlined.setUnderline(true);
            link->setFont(underlined);
            SetTextColour(link, kLinkColour);
            link->setCursor(Qt::PointingHandCursor);
            w = link;
            break;
        }
        case ControlKind::Picture: {
            auto* picture = new QLabel(parent);
            picture->setPixmap(PromotionPicture(QSize(spec.w, spec.h)));
            picture->setCursor(Qt::PointingHandCursor);
            w = picture;
            break;
        }
        case ControlKind::Edit: {
            auto* edit = new QLineEdit(spec.flags & kPlaceholder ? QString() : text, parent);
            if (spec.flags & kPlaceholder)
                edit->setPlaceholderText(text);
            edit->setCursorPosition(0);
            if (spec.flags & kPassword)
                edit->setEchoMode(QLineEdit::Password);
            if (spec.flags & kTierText)
                SetTextColour(edit, kTierColour);
            w = edit;
            break;
        }
        case ControlKind::Memo: {
            auto* memo = new QPlainTextEdit(parent);
            memo->setPlainText(ToWidgetLineBreaks(text));
            memo->setReadOnly(spec.flags & kReadOnly);
            w = memo;
            break;
        }
        case ControlKind::Combo: {
            auto* combo = new QComboBox(parent);
            combo->setEditable(true);
            // The seller's typing is a product title: never complete it to another item.
            combo->setCompleter(nullptr);
            combo->setInsertPolicy(QComboBox::NoInsert);
            combo->setMaxVisibleItems(20);
            if (const QString items = QString::fromUtf8(spec.items); !items.isEmpty())
                combo->addItems(items.split(QLatin1Char('|')));
            combo->setEditText(text);
            w = combo;
            break;
        }
        case ControlKind::Check: {
            QCheckBox* box = spec.flags & kGapHost ? new GapCheckBox(text, spec.w, parent)
                                                   : new QCheckBox(text, parent);
            box->setChecked(spec.flags & kTicked);
            w = box;
            break;
        }
        case ControlKind::Button:
            w = new QPushButton(text, parent);
            break;
        case ControlKind::List: {
            auto* view = new QTableView(parent);
            SetUpListView(view, kTierColour);
            w = view;
            break;
        }
    }

    if (spec.flags & kInGap) {
        QRect gap;
        if (auto* label = dynamic_cast<GapLabel*>(previous))
            gap = label->GapRect();
        else if (auto* box = dynamic_cast<GapCheckBox*>(previous))
            gap = box->GapRect();
        Q_ASSERT_X(previous && gap.isValid(), "MainWindow", spec.name);
        const QPoint at = previous ? previous->pos() : QPoint();
        const int top = previous ? previous->height() : spec.h;
        w->setGeometry(at.x() + gap.x(), at.y() + (top - spec.h) / 2, gap.width(), spec.h);
    } else if (spec.flags & kGapHost) {
        const int width = spec.kind == ControlKind::Check
                              ? static_cast<GapCheckBox*>(w)->PreferredWidth()
                              : static_cast<GapLabel*>(w)->PreferredWidth();
        w->setGeometry(spec.x, spec.y, width, spec.h);
    } else {
        w->setGeometry(spec.x, spec.y, spec.w, spec.h);
    }
    return w;
}

void MainWindow::AppendToBox(const QString& box, const QString& text) {
    // At the end whatever the caret position, and the box scrolls there.
    if (auto* memo = qobject_cast<QPlainTextEdit*>(Control(box))) {
        memo->moveCursor(QTextCursor::End);
        memo->insertPlainText(text);
        memo->ensureCursorVisible();
    } else if (auto* edit = qobject_cast<QLineEdit*>(Control(box))) {
        edit->end(false);
        edit->insert(text);
    }
}

ControlActions MainWindow::OwnActions() {
    using Event = ControlAction::Event;
    ControlActions actions;
    for (const AppendLabel& label : TemplateAppendLabels()) {
        actions.append({QString::fromUtf8(label.label), Event::Clicked,
                        [this, box = QString::fromUtf8(label.box),
                         text = QString::fromUtf8(label.appended)]() { AppendToBox(box, text); }});
    }
    return actions +
           ControlActions{
               {kCollapseButton, Event::Clicked, [this]() { ToggleCollapse(); }},
               // Asking for large direct-count attachments only makes sense with the key switch on.
               {QStringLiteral("选择框_量大生附件"), Event::Clicked,
                [this]() {
                    if (auto* box =
                            qobject_cast<QCheckBox*>(Control(QStringLiteral("选择框_发卡开关"))))
                        box->setChecked(true);
                }},
               {QStringLiteral("超级链接框_帮助"), Event::Clicked,
                [this]() { dialogs_.OpenInBrowser(kShareAddress); }},
               {QStringLiteral("图片框1"), Event::Clicked,
                [this]() { dialogs_.OpenInBrowser(kHomeAddress); }},
           };
}

void MainWindow::WatchDoubleClick(QWidget* control) {
    QObject* target = control;
    if (auto* memo = qobject_cast<QPlainTextEdit*>(control))
        target = memo->viewport();
    else if (auto* combo = qobject_cast<QComboBox*>(control); combo && combo->lineEdit())
        target = combo->lineEdit();
    emptiedBy_.insert(target, control);
    target->installEventFilter(this);
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonDblClick) {
        if (QWidget* box = emptiedBy_.value(watched)) {
            if (auto* edit = qobject_cast<QLineEdit*>(box))
                edit->clear();
            else if (auto* memo = qobject_cast<QPlainTextEdit*>(box))
                memo->clear();
            else if (auto* combo = qobject_cast<QComboBox*>(box))
                combo->setEditText(QString());
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

QTableView* MainWindow::View(const QString& name) const {
    return qobject_cast<QTableView*>(Control(name));
}

void MainWindow::SetBrowser(QWidget* browser) {
    QWidget* page = named_.value(PageName(0));
    browser->setParent(page);
    browser->setObjectName(kBrowserName);
    browser->setGeometry(kBrowserPlace);
    placed_.append({browser, kBrowserPlace, kGrowRight | kGrowDown, false, -1});
    browser->raise();
    browser->show();
    named_.insert(kBrowserName, browser);
}

void MainWindow::ShowNoBrowserNotice() {
    auto* notice = new QLabel(named_.value(PageName(0)));
    notice->setObjectName(kNoBrowserName);
    notice->setGeometry(kNoBrowserPlace);
    notice->setWordWrap(true);
    notice->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    SetTextColour(notice, kTierColour);
    notice->setText(QStringLiteral(
        "这个版本的软件没有内置浏览器，不能在本页登录淘宝网页，也就不能从淘宝网页上读订单、"
        "取在售宝贝。请用淘宝开放平台（open.taobao.com）接单：在淘宝开放平台申请应用、取得"
        "店铺授权，再在软件里把订单来源设为淘宝开放平台，软件就通过开放平台读取付款订单并确认"
        "发货。需要在本页登录淘宝网页的，请用带内置浏览器的完整版。"));
    notice->show();
    named_.insert(kNoBrowserName, notice);
}

void MainWindow::SetViewModel(const QString& view, QAbstractItemModel* model,
                              const QList<int>& widths) {
    QTableView* table = View(view);
    if (!table)
        return;
    table->setModel(model);
    for (int column = 0; column < widths.size(); ++column)
        table->setColumnWidth(column, widths.at(column));
    FitColumnsWhenShown(table);
}

void MainWindow::ToggleCollapse() {
    auto* button = qobject_cast<QPushButton*>(Control(kCollapseButton));
    if (height() < 600) {
        collapsed_ = false;
        setMinimumSize(kDesignWidth, kDesignHeight);
        setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        resize(width(), kExpandedHeight);
        button->setText(QStringLiteral("<<收缩"));
    } else {
        if (isMaximized())
            showNormal();
        collapsed_ = true;
        setMinimumSize(kDesignWidth, kCollapsedHeight);
        setMaximumHeight(kCollapsedHeight);
        resize(width(), kCollapsedHeight);
        button->setText(QStringLiteral("展开>>"));
    }
    Relayout();
}

void MainWindow::SetWarning(const QString& label, bool red) {
    QWidget* w = Control(label);
    if (!w)
        return;
    if (red && !ownColours_.contains(label)) {
        ownColours_.insert(label, w->palette());
        SetTextColour(w, kTierColour);
    } else if (!red && ownColours_.contains(label)) {
        w->setPalette(ownColours_.take(label));
    }
}

}  // namespace fahuo
