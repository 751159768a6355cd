// Pages 5 and 6: card keys in 卡密表 and count keys in 直接计数. The two pages work alike; the
// descriptions below hold what differs.
#include "pages/MaintenancePages.h"
#include "pages/PastedText.h"
#include "pages/StoreExport.h"
#include "store/StoreSchema.h"
#include "store/StoreViews.h"
#include "text/TextRules.h"

namespace fahuo {
namespace {

struct AdvancedBoxes {
    QString button;
    QString field;
    QString op;
    QString value;
};

struct KeyPage {
    QString table;
    QString view;
    QString productBox;
    QString keyBox;
    QString periodBox;  // card keys only
    QString stateBox;
    QString buyerBox;
    QString addButton;
    QString pasteButton;
    QString modifyButton;
    QString deleteButton;
    QString clearButton;
    QString copyButton;
    QString pasteTitleButton;
    struct Export {
        QString button;
        QString used;  // the 使用 word to export, empty for all keys
        QString baseName;
    };
    QList<Export> exports;
    AdvancedBoxes advancedExport;
    QString advancedExportName;
    AdvancedBoxes advancedDelete;
    QString noStateMessage;
    QString addFailedMessage;
    QString deleteFailedMessage;
    bool trimsModifiedKey;
};

const KeyPage& CardKeyPage() {
    static const KeyPage page{
        table::kCardKeys,
        view::kCardKeys,
        QStringLiteral("组合框_卡密产品"),
        QStringLiteral("编辑框_卡密卡密"),
        QStringLiteral("编辑框_卡密卡期"),
        QStringLiteral("组合框_卡密使用"),
        QStringLiteral("编辑框_卡密买家"),
        QStringLiteral("按钮13"),
        QStringLiteral("按钮_粘贴卡密"),
        QStringLiteral("按钮_修改卡密"),
        QStringLiteral("按钮_删除选中卡"),
        QStringLiteral("按钮_清空卡密"),
        QStringLiteral("按钮15"),
        QStringLiteral("按钮16"),
        {{QStringLiteral("按钮28"), kUsed, QStringLiteral("已用卡密.txt")},
         {QStringLiteral("按钮14"), kUnused, QStringLiteral("未用卡密.txt")},
         {QStringLiteral("按钮19"), QString(), QStringLiteral("卡密.txt")}},
        {QStringLiteral("按钮10"), QStringLiteral("编辑框16"), QStringLiteral("编辑框14"),
         QStringLiteral("编辑框15")},
        QStringLiteral("高级导出卡密.txt"),
        {QStringLiteral("按钮30"), QStringLiteral("编辑框11"), QStringLiteral("编辑框13"),
         QStringLiteral("编辑框12")},
        QStringLiteral("使用方式没有选择！使用方式不要填写，只能选择！"),
        QStringLiteral("添加记录失败！卡密不能重复，也不能空"),
        QStringLiteral("删除数据失败！"),
        true,
    };
    return page;
}

const KeyPage& CountKeyPage() {
    static const KeyPage page{
        table::kCountKeys,
        view::kCountKeys,
        QStringLiteral("组合框_直接计数产品"),
        QStringLiteral("编辑框_直接计数卡密"),
        QString(),
        QStringLiteral("组合框_直接计数使用"),
        QStringLiteral("编辑框_直接计数买家"),
        QStringLiteral("按钮5"),
        QStringLiteral("按钮_粘贴Q"),
        QStringLiteral("按钮_修改选中Q"),
        QStringLiteral("按钮_删除选中Q"),
        QStringLiteral("按钮_清空Q"),
        QStringLiteral("按钮21"),
        QStringLiteral("按钮22"),
        {{QStringLiteral("按钮32"), kUsed, QStringLiteral("已用Q.txt")},
         {QStringLiteral("按钮31"), kUnused, QStringLiteral("未用Q.txt")},
         {QStringLiteral("按钮29"), QString(), QStringLiteral("全部Q.txt")}},
        {QStringLiteral("按钮33"), QStringLiteral("编辑框19"), QStringLiteral("编辑框17"),
         QStringLiteral("编辑框18")},
        QStringLiteral("高级导出Q.txt"),
        {QStringLiteral("按钮34"), QStringLiteral("编辑框22"), QStringLiteral("编辑框20"),
         QStringLiteral("编辑框21")},
        QStringLiteral("使用方式没有选择！使用不要填写，只能选择！"),
        QStringLiteral("添加记录失败！卡密不能重复,也不能空"),
        QStringLiteral("删除数据失败！@"),
        false,
    };
    return page;
}

const QString kNoChoice = QStringLiteral("请选择");
const QString kKey = QStringLiteral("卡密");

class KeyPageHandlers {
  public:
    KeyPageHandlers(PageContext& context, const KeyPage& page) : c_(context), page_(page) {}

    bool HasPeriod() const { return !page_.periodBox.isEmpty(); }

    // The editable columns in table order, without id and 备注.
    QStringList Columns() const {
        if (HasPeriod())
            return {QStringLiteral("产品"), kKey, QStringLiteral("卡期"), QStringLiteral("使用"),
                    QStringLiteral("买家")};
        return {QStringLiteral("产品"), kKey, QStringLiteral("使用"), QStringLiteral("买家")};
    }

    // The boxes' texts; for an add, a box still showing its hint counts as empty.
    QStringList EditorValues(bool trimKey, bool hintsEmpty = false) const {
        auto text = [&](const QString& box) {
            return hintsEmpty ? c_.Typed(box) : c_.controls.Text(box);
        };
        QString key = text(page_.keyBox);
        if (trimKey)
            key = Trim(key);
        QStringList values{Trim(text(page_.productBox)), key};
        if (HasPeriod())
            values.append(text(page_.periodBox));
        values << c_.controls.Text(page_.stateBox) << text(page_.buyerBox);
        return values;
    }

    bool StateChosen() {
        if (c_.controls.Text(page_.stateBox) != kNoChoice)
            return true;
        c_.dialogs.ShowMessage(page_.noStateMessage);
        return false;
    }

    // A key nobody typed (the box still reads "卡密") is refused as an empty one, and a key
    // without a product could never be delivered.
    void Add() {
        if (!StateChosen())
            return;
        const QStringList values = EditorValues(false, true);
        if (values.first().isEmpty() && !values.at(1).isEmpty()) {
            c_.dialogs.ShowMessage(
                QStringLiteral("添加记录失败！产品没有填写：请从淘宝复制宝贝标题过来，或点获取"));
            return;
        }
        c_.Report(c_.store.Insert(page_.table, Columns(), values), page_.view,
                  QStringLiteral("添加记录成功"), page_.addFailedMessage);
    }

    // The whole paste is one transaction with one lock wait; a key that exists already or is
    // empty is refused by the store and not counted. A store that cannot be written says so
    // instead of reporting a success.
    void Paste() {
        const QStringList keys = SplitPastedKeys(c_.dialogs.ClipboardText());
        QStringList columns{QStringLiteral("产品")};
        QStringList fixed{Trim(c_.controls.Text(page_.productBox))};
        if (HasPeriod()) {
            columns.append(QStringLiteral("卡期"));
            fixed.append(Trim(c_.controls.Text(page_.periodBox)));
        }
        columns.append(QStringLiteral("使用"));
        fixed.append(kUnused);
        const StoreResult added = c_.store.InsertKeys(page_.table, kKey, keys, columns, fixed);
        if (!added) {
            if (!c_.ReportUnwritable(added))
                c_.dialogs.ShowMessage(QStringLiteral("添加记录失败！") + added.error);
            return;
        }
        c_.refresh(page_.view);
        c_.dialogs.ShowMessage(QStringLiteral("添加记录成功！共加：%1个").arg(added.rowsAffected));
    }

    // The row is found by the key it showed; with no row selected nothing matches and the
    // change is reported done, as the seller is used to.
    void Modify() {
        if (!StateChosen())
            return;
        const QString old = c_.controls.SelectedCell(page_.view, 2);
        c_.Report(c_.store.Update(page_.table, Columns(), EditorValues(page_.trimsModifiedKey),
                                  StoreCondition::Equals(kKey, old)),
                  page_.view, QStringLiteral("更改数据成功！"),
                  QStringLiteral("更改数据失败，卡密不能重复！"));
    }

    void DeleteSelected() {
        c_.DeleteSelectedRows(page_.table, page_.view, QStringLiteral("删除数据成功"),
                              page_.deleteFailedMessage);
    }

    void DeleteAll() {
        c_.DeleteAllRows(page_.table, page_.view, QStringLiteral("删除数据成功"),
                         QStringLiteral("删除数据失败！@"));
    }

    void Export(const std::optional<StoreCondition>& where, const QString& baseName) {
        if (const std::optional<QByteArray> keys = c_.store.ColumnLines(page_.table, kKey, where))
            WriteExportUtf8(c_, *keys, baseName);
    }

    std::optional<StoreCondition> Advanced(const AdvancedBoxes& boxes) const {
        const Controls& in = c_.controls;
        return AdvancedCondition(page_.table, in.Text(boxes.field), in.Text(boxes.op),
                                 in.Text(boxes.value));
    }

    QString AdvancedProblem(const AdvancedBoxes& boxes) const {
        const Controls& in = c_.controls;
        return AdvancedConditionProblem(page_.table, in.Text(boxes.field), in.Text(boxes.op),
                                        in.Text(boxes.value));
    }

    // A condition naming no column of the table or an operator that is not a comparison is
    // refused, and the seller is told why: no file.
    void AdvancedExport() {
        if (const auto where = Advanced(page_.advancedExport))
            Export(where, page_.advancedExportName);
        else
            c_.dialogs.ShowMessage(QStringLiteral("导出失败！") +
                                   AdvancedProblem(page_.advancedExport));
    }

    void AdvancedDelete() {
        const auto where = Advanced(page_.advancedDelete);
        if (!where) {
            c_.dialogs.ShowMessage(QStringLiteral("删除数据失败！") +
                                   AdvancedProblem(page_.advancedDelete));
            return;
        }
        c_.Report(c_.store.Delete(page_.table, *where), page_.view, QStringLiteral("删除数据成功"),
                  QStringLiteral("删除数据失败！"));
    }

    void RowClicked() {
        const int row = c_.controls.SelectedRow(page_.view);
        if (row < 0)
            return;
        QStringList boxes{page_.productBox, page_.keyBox};
        if (HasPeriod())
            boxes.append(page_.periodBox);
        boxes << page_.stateBox << page_.buyerBox;
        for (int i = 0; i < boxes.size(); ++i)
            c_.controls.SetText(boxes[i], c_.controls.Cell(page_.view, row, i + 1));
    }

    ControlActions Actions(std::shared_ptr<KeyPageHandlers> self) const {
        using E = ControlAction::Event;
        ControlActions a{
            {page_.addButton, E::Clicked, [self] { self->Add(); }},
            {page_.pasteButton, E::Clicked, [self] { self->Paste(); }},
            {page_.modifyButton, E::Clicked, [self] { self->Modify(); }},
            {page_.deleteButton, E::Clicked, [self] { self->DeleteSelected(); }},
            {page_.clearButton, E::Clicked, [self] { self->DeleteAll(); }},
            {page_.advancedExport.button, E::Clicked, [self] { self->AdvancedExport(); }},
            {page_.advancedDelete.button, E::Clicked, [self] { self->AdvancedDelete(); }},
            {page_.copyButton, E::Clicked,
             [self] {
                 self->c_.dialogs.SetClipboardText(self->c_.controls.Text(self->page_.productBox));
             }},
            {page_.pasteTitleButton, E::Clicked,
             [self] {
                 self->c_.controls.SetText(self->page_.productBox,
                                           self->c_.dialogs.ClipboardText());
             }},
            {page_.view, E::RowClicked, [self] { self->RowClicked(); }},
        };
        for (const KeyPage::Export& e : page_.exports) {
            std::optional<StoreCondition> where;
            if (!e.used.isEmpty())
                where = StoreCondition::Equals(QStringLiteral("使用"), e.used);
            a.append({e.button, E::Clicked,
                      [self, where, name = e.baseName] { self->Export(where, name); }});
        }
        return a;
    }

  private:
    PageContext& c_;
    const KeyPage& page_;
};

ControlActions ActionsFor(PageContext& context, const KeyPage& page) {
    auto handlers = std::make_shared<KeyPageHandlers>(context, page);
    return handlers->Actions(handlers);
}

}  // namespace

ControlActions CardKeyPageActions(PageContext& context) {
    return ActionsFor(context, CardKeyPage());
}

ControlActions CountKeyPageActions(PageContext& context) {
    return ActionsFor(context, CountKeyPage());
}

}  // namespace fahuo
