// An auditor's first comparison, driven offscreen through the widgets: a
// project is typed into sheet 1, recalculated (汇总计算) and saved, a copy of
// it is kept as the submitted file, the bill's quantity is then typed over
// in the window and saved (the approved file), and 工具 → 文件审核比较器
// opens the two side by side: 分析对比 marks the changed figures, 分析报告
// writes the audit workbook. With GUJIA_GALLERY set, the comparer is saved
// as a picture there.
#include <QDir>
#include <QFile>
#include <QFontMetrics>
#include <QRegularExpression>
#include <QStyleOptionViewItem>
#include <QAbstractItemDelegate>
#include <QMap>

#include "platform/grid/grid_data.h"
#include "platform/grid/grid_view.h"
#include "platform/numbers/numbers.h"
#include "platform/ui/desktop_open.h"
#include "reports/engine/xlsx_cells.h"
#include "demo_estimate.h"
#include "road_fixture.h"
#include "support/cut_cells.h"
#include "support/one_file.h"
#include "tools/comparer/comparer.h"
#include "tools/forms/frmvs.h"

namespace gj::test {
namespace {

void closecomparers() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (qobject_cast<tools::Frmvs*>(w)) w->deleteLater();
}

tools::Frmvs* showncomparer() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* f = qobject_cast<tools::Frmvs*>(w); f && f->isVisible()) return f;
    return nullptr;
}

// With GUJIA_GALLERY set, the comparer as a person sees it is saved there
// as a picture.
void picture(tools::Frmvs* w, const QString& file) {
    const QString gallery = qEnvironmentVariable("GUJIA_GALLERY");
    if (gallery.isEmpty()) return;
    QDir().mkpath(gallery);
    w->showNormal();
    w->resize(1600, 900);
    w->arrange();
    for (int i = 0; i < 5; ++i) QApplication::processEvents();
    EXPECT_TRUE(w->grab().save(gallery + QLatin1Char('/') + file));
}

class AuditRoad : public RoadFixture {
protected:
    void TearDown() override {
        closecomparers();
        settle();
        RoadFixture::TearDown();
    }
    static tools::Frmvs* comparer() { return showncomparer(); }
};

TEST_F(AuditRoad, AnEditedCopyIsComparedMarkedAndReported) {
    startwithnewproject(QStringLiteral("审核工程"));
    if (HasFatalFailure()) return;
    const QList<qint64> ids =
        typebillwithquotas(QStringLiteral("010101002"), 50, {{QStringLiteral("A1-1"), 50}, {QStringLiteral("A1-21"), 20}});
    ASSERT_EQ(ids.size(), 4) << prompts().texts().join('\n').toStdString();
    const qint64 bill = ids[1];
    // The submitted file as 汇总计算 leaves it.
    click(QStringLiteral("miEzjs"));
    click(QStringLiteral("miFSave"));
    const QString submitted = tempDir() + QStringLiteral("/送审工程.vxqd");
    ASSERT_TRUE(QFile::copy(session()->projectpath, submitted));
    const double submittedprice = number(bill, "dj");
    const double submittedtotal = number(bill, "hj");

    // The approved quantity is 45: typed over the bill's 50 and saved,
    // without 汇总计算.
    typeinto(rowof(bill), 8, QStringLiteral("45"));
    ASSERT_DOUBLE_EQ(number(bill, "gcl"), 45);
    const double approvedprice = number(bill, "dj");
    const double approvedtotal = number(bill, "hj");
    click(QStringLiteral("miFSave"));
    const QString approved = session()->projectpath;
    const QByteArray approvedbytes = [&] {
        QFile f(approved);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();

    // 工具 → 文件审核比较器 asks for the submitted file.
    common::setFileChooser(std::make_unique<OneFile>(submitted));
    prompts().clear();
    click(QStringLiteral("Toolvs"));
    tools::Frmvs* w = comparer();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->text1(0)->text(), submitted);
    // The browse button of the approved side, which starts in 我的工程文件.
    auto chooser = std::make_unique<OneFile>(approved);
    const OneFile* asked = chooser.get();
    common::setFileChooser(std::move(chooser));
    w->command1(1)->click();
    settle();
    EXPECT_EQ(asked->folders, QStringList{QDir(programFolder()).filePath(QStringLiteral("我的工程文件"))});
    common::setFileChooser(nullptr);
    EXPECT_EQ(w->text1(1)->text(), approved);
    EXPECT_TRUE(prompts().texts().isEmpty()) << prompts().texts().join('\n').toStdString();

    w->tabtool(1)->trigger();
    w->tool(QStringLiteral("but1"))->trigger();
    settle();
    const grid::GridData& R = w->comparer().mstj(1);
    const int rrow = R.findRow(QStringLiteral("010101002001"), 2, 2);
    ASSERT_GE(rrow, 2);
    // The 编号 column of either side shows the bill's code whole, beside
    // the outline's indent and box.
    for (int side : {0, 1}) {
        grid::GridView* view = w->mstj(side);
        const grid::GridData& g = w->comparer().mstj(side);
        const int row = g.findRow(QStringLiteral("010101002001"), 2, 2);
        ASSERT_GE(row, 2);
        QStyleOptionViewItem option;
        option.font = view->font();
        option.fontMetrics = QFontMetrics(view->font());
        const QModelIndex cell = view->cellIndex(row, 2);
        const int needed = view->itemDelegateForIndex(cell)->sizeHint(option, cell).width();
        EXPECT_GE(view->columnWidth(2), needed) << side;
        EXPECT_GT(needed, QFontMetrics(view->font()).horizontalAdvance(QStringLiteral("010101002001")));
    }
    // Every figure, code and unit of both sides shows whole (100m3 too).
    for (int side : {0, 1}) EXPECT_EQ(cutcells(*w->mstj(side)), QStringList()) << side;
    // A quota row's resources below: their prices in money (普工 92.00).
    const grid::GridData& L = w->comparer().mstj(0);
    const int quotarow = L.findRow(QStringLiteral("A1-1"), 2, 2);
    ASSERT_GE(quotarow, 2);
    w->mstj(0)->setCurrentIndex(w->mstj(0)->cellIndex(quotarow, 2));
    settle();
    const grid::GridData& resources = w->comparer().mstj(2);
    ASSERT_GT(resources.rowCount(), resources.fixedRows());
    const QRegularExpression money(QStringLiteral("^[0-9]+\\.[0-9]{2}$"));
    for (int r = resources.fixedRows(); r < resources.rowCount(); ++r)
        for (int c : {4, 5}) {
            EXPECT_TRUE(money.match(resources.displayText(r, c)).hasMatch()) << resources.displayText(r, c).toStdString();
        }
    // The approved figures that differ are bold, nothing else of the row.
    // The quota quantities follow the bill's, so its unit price is shown
    // alike on both sides (28.27) and is stored alike, whether 汇总计算 or
    // the typed quantity priced the bill: no difference. The quantity and
    // the total are.
    ASSERT_EQ(num::format(approvedprice, QStringLiteral("0.00")), num::format(submittedprice, QStringLiteral("0.00")));
    EXPECT_EQ(approvedprice, submittedprice);
    ASSERT_NE(approvedtotal, submittedtotal);
    QStringList boldtexts;
    const QStringList expectedbold{QStringLiteral("45"), num::plainText(approvedtotal)};
    const QStringList expectedremark{QStringLiteral("工程量不相同"), QStringLiteral("合价不相同")};
    for (int col = 0; col < R.colCount(); ++col)
        if (R.isBold(rrow, col)) boldtexts << R.text(rrow, col);
    EXPECT_EQ(boldtexts, expectedbold);
    const grid::GridData& S = w->comparer().vsgrid1();
    const int srow = S.findRow(QStringLiteral("010101002001"), 1, 2);
    ASSERT_GE(srow, 1);
    EXPECT_EQ(S.text(srow, S.colCount() - 1), expectedremark.join(QLatin1Char(';')));
    EXPECT_EQ(S.text(srow, 10), QStringLiteral("45"));
    EXPECT_EQ(S.text(srow, 13), QStringLiteral("-5"));
    // The bill's row as the comparison grid shows it, column by column.
    QStringList gridrow;
    for (int c = 1; c < S.colCount(); ++c)
        if (!S.isColHidden(c)) gridrow << S.displayText(srow, c);

    // 项目汇总: the approved file was saved without 汇总计算, yet holds the
    // smaller total its bills come to.
    w->tabtool(7)->trigger();
    w->tool(QStringLiteral("but1"))->trigger();
    settle();
    int investrow = -1;
    for (int r = 1; r < S.rowCount() && investrow < 0; ++r)
        for (int c = 1; c < S.colCount(); ++c)
            if (S.text(r, c) == QStringLiteral("工程总投资")) investrow = r;
    ASSERT_GE(investrow, 1);
    EXPECT_TRUE(S.text(investrow, S.colCount() - 1).contains(QStringLiteral("金额不相同")))
        << S.text(investrow, S.colCount() - 1).toStdString();
    EXPECT_LT(num::val(S.text(investrow, 15)), 0) << S.text(investrow, 15).toStdString();

    picture(w, QStringLiteral("40_audit_compared.png"));

    // 分析报告: one workbook named after the submitted file, its first sheet
    // with the changed bill's remark; neither project file changed.
    // The workbook is opened in the desktop's program and told by its path;
    // when no program shows it, the message says so.
    QStringList opened;
    ui::setdocumentopener([&opened](const QString& path) {
        opened << path;
        return false;
    });
    prompts().clear();
    w->tool(QStringLiteral("but2"))->trigger();
    settle();
    const QString book = QDir(programFolder()).filePath(QStringLiteral("我的工程文件/送审工程(分析报告).xlsx"));
    ASSERT_TRUE(QFileInfo::exists(book)) << prompts().texts().join('\n').toStdString();
    EXPECT_EQ(opened, QStringList{book});
    EXPECT_EQ(prompts().texts(),
              QStringList{QStringLiteral("已生成分析报告[%1]\n注：没有可以打开它的程序，请到文件所在的文件夹中打开。").arg(QDir::toNativeSeparators(book))});
    EXPECT_EQ(prompts().shown().value(0).style, ui::Style::Information);
    QString error;
    const auto sheets = reports::readxlsx(book, &error);
    ASSERT_TRUE(sheets) << error.toStdString();
    QStringList names;
    for (const auto& sheet : *sheets) names << sheet.name;
    // The measures (the items of 措施项目 and the measure fee table, which
    // the project's fee-table bar also names 措施项目) share one sheet.
    EXPECT_EQ(names, (QStringList{"分部分项", "措施项目", "工料机汇总", "费用汇总", "其他项目费", "项目汇总"}));
    const auto rowcells = [](const reports::XlsxSheetContent& sheet, int row) {
        QMap<int, const reports::XlsxCell*> out;
        for (const auto& cell : sheet.cells)
            if (const auto at = reports::xlsxcellpos(cell.ref); at && at->first == row) out.insert(at->second, &cell);
        return out;
    };
    // 送审 over the submitted file's columns, 审定 over the approved file's.
    QStringList sides;
    for (const auto* cell : rowcells(sheets->first(), 0)) sides << cell->value;
    EXPECT_EQ(sides.mid(0, 1), QStringList{"送审"});
    EXPECT_TRUE(sides.contains(QStringLiteral("审定"))) << sides.join('|').toStdString();
    // The bill's row holds what the grid shows: figures as numbers rounded
    // as shown, the remark.
    int billrow = -1;
    for (const auto& cell : sheets->first().cells)
        if (cell.value == QStringLiteral("010101002001")) billrow = reports::xlsxcellpos(cell.ref)->first;
    ASSERT_GE(billrow, 2);
    QStringList workbookrow;
    for (const auto* cell : rowcells(sheets->first(), billrow))
        workbookrow << (cell->number && !cell->numfmt.isEmpty() ? num::format(cell->value.toDouble(), cell->numfmt)
                                                                : cell->value);
    EXPECT_EQ(workbookrow, gridrow);
    EXPECT_TRUE(workbookrow.last().contains(QStringLiteral("工程量不相同")));
    bool measures = false;
    for (const auto& cell : sheets->at(1).cells)
        if (cell.value == QStringLiteral("安全文明施工费")) measures = true;
    EXPECT_TRUE(measures);
    QFile f(approved);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), approvedbytes);

    // The report compared every tab and left the grids on the last one: the
    // tab bar shows that tab as the current one, and the lower grids follow.
    const int last = w->comparer().curtab();
    QList<int> checked;
    for (int k = 1; k <= tools::kComparerTabs; ++k)
        if (w->tabtool(k)->isChecked()) checked << k;
    EXPECT_EQ(checked, QList<int>{last});
    EXPECT_NE(last, 1);
    EXPECT_EQ(w->mstj(2)->isVisible(), last == 1 || last == 2 || last == 8);
    // A click on 分部分项 brings its grids back.
    w->tabtool(1)->trigger();
    settle();
    EXPECT_EQ(w->comparer().curtab(), 1);
    EXPECT_GE(w->comparer().mstj(0).findRow(QStringLiteral("010101002001"), 2, 2), 2);
}

// The audit workbook's sheets as the auditor reads them: each block of a
// sheet (a tab's comparison; the measures sheet holds two, one below the
// other) starts with the sides' row (送审 …) and the column captions, then
// its rows, each cell as it shows (a number in its format).
struct AuditRow {
    QStringList captions;  // of the row's block
    QStringList texts;
    // The cells under a caption, in their order.
    QStringList under(const QString& caption) const {
        QStringList out;
        for (int c = 0; c < captions.size(); ++c)
            if (captions[c] == caption) out << texts.value(c);
        return out;
    }
    QString text(const QString& caption) const { return under(caption).value(0); }
};
struct AuditSheet {
    QString name;
    QList<AuditRow> rows;
};

QList<AuditSheet> auditsheets(const QString& book) {
    QString error;
    const auto sheets = reports::readxlsx(book, &error);
    EXPECT_TRUE(sheets) << error.toStdString();
    QList<AuditSheet> out;
    if (!sheets) return out;
    for (const auto& sheet : *sheets) {
        QMap<int, QMap<int, QString>> cells;
        int cols = 0;
        for (const auto& cell : sheet.cells) {
            const auto at = reports::xlsxcellpos(cell.ref);
            if (!at) continue;
            cells[at->first][at->second] = cell.number && !cell.numfmt.isEmpty()
                                               ? num::format(cell.value.toDouble(), cell.numfmt)
                                               : cell.value;
            cols = std::max(cols, at->second + 1);
        }
        AuditSheet a;
        a.name = sheet.name;
        QStringList captions;
        for (auto row = cells.cbegin(); row != cells.cend(); ++row) {
            QStringList texts;
            for (int c = 0; c < cols; ++c) texts << row->value(c);
            if (texts.value(0) == QStringLiteral("送审")) {
                // A caption that says no more than its side (对比意见)
                // stands in the sides' row, merged over both.
                const QMap<int, QString> below = cells.value(row.key() + 1);
                captions.clear();
                for (int c = 0; c < cols; ++c) captions << (below.value(c).isEmpty() ? texts[c] : below.value(c));
                ++row;
                if (row == cells.cend()) break;
                continue;
            }
            if (!texts.join(QString()).isEmpty()) a.rows << AuditRow{captions, texts};
        }
        out << a;
    }
    return out;
}

// A figure of a difference column that says "no difference": empty or 0.
bool nodifference(const QString& text) { return text.isEmpty() || num::val(text) == 0; }

class AuditEstimate : public DemoEstimate {
protected:
    void TearDown() override {
        closecomparers();
        settle();
        ui::setdocumentopener(nullptr);
        common::setFileChooser(nullptr);
        DemoEstimate::TearDown();
    }
    // 分析报告 pressed: the workbook's sheets.
    QList<AuditSheet> auditreport(tools::Frmvs* w) {
        ui::setdocumentopener([](const QString&) { return true; });
        prompts().clear();
        w->tool(QStringLiteral("but2"))->trigger();
        settle();
        const QString book =
            QDir(programFolder()).filePath(QStringLiteral("我的工程文件/送审综合楼(分析报告).xlsx"));
        EXPECT_TRUE(QFileInfo::exists(book)) << prompts().texts().join('\n').toStdString();
        const QList<AuditSheet> sheets = auditsheets(book);
        QFile::remove(book);
        return sheets;
    }
    // The approved side chosen (again) with its browse button.
    void chooseapproved(tools::Frmvs* w, const QString& file) {
        common::setFileChooser(std::make_unique<OneFile>(file));
        w->command1(1)->click();
        settle();
        common::setFileChooser(nullptr);
    }
    // The code of the unit's resource (rcj1) of that name.
    QString unitresource(const char* name) {
        return text(QStringLiteral("SELECT cjb.cjid FROM cjb INNER JOIN rcj1 ON rcj1.cjid = cjb.cjid "
                                   "WHERE cjb.mc = '%1' AND rcj1.glid = %2 ORDER BY cjb.cjid")
                        .arg(QString::fromUtf8(name))
                        .arg(unit));
    }
    // 保存, the saved file copied as the submitted side (送审综合楼.vxqd),
    // the comparer (Toolvs) opened on the copy and the saved file chosen as
    // the approved side: the comparer, the saved file in `approved`.
    tools::Frmvs* compareagainstcopy(QString& approved) {
        approved = saveestimate();
        const QString submitted = QDir(programFolder()).filePath(QStringLiteral("我的工程文件/送审综合楼.vxqd"));
        EXPECT_TRUE(QFile::copy(approved, submitted));
        common::setFileChooser(std::make_unique<OneFile>(submitted));
        click(QStringLiteral("Toolvs"));
        tools::Frmvs* w = showncomparer();
        EXPECT_NE(w, nullptr);
        if (w) chooseapproved(w, approved);
        return w;
    }
};

// Two files of the same figures, one a copy of the other, 水泥 bought at a
// price of three decimals (0.513 a kg): every difference of the audit
// workbook is nothing and no row has a remark, the approved columns of the
// resource sheet show what the submitted ones show. Then the approved file
// buys it at 0.520: the resource sheet tells the market price of the cement
// (and of the mortars made with it) and prints the price difference its
// consumption makes, and the bills priced with it differ in total. After each 分析报告 the right grid's captions stand
// merged as the left grid's do.
TEST_F(AuditEstimate, EqualFiguresReportNoDifferenceAndAChangedPriceIsReported) {
    pricedestimate(true);
    if (HasFatalFailure() || HasFailure()) return;
    // The cement of the unit's resources (the screed's mortar takes it).
    const QString cement = unitresource("水泥");
    ASSERT_FALSE(cement.isEmpty());
    changemarketprice(QStringLiteral("材料"), cement, 0.513);
    recalculate();
    if (HasFatalFailure()) return;
    QString approved;
    tools::Frmvs* w = compareagainstcopy(approved);
    ASSERT_NE(w, nullptr);
    ASSERT_EQ(w->text1(1)->text(), approved);
    // The auditor looks at the project summary before the report.
    w->tabtool(7)->trigger();
    settle();

    const auto captionsmerged = [&](const char* when) {
        SCOPED_TRACE(when);
        const grid::GridData& L = w->comparer().mstj(0);
        const grid::GridData& R = w->comparer().mstj(1);
        ASSERT_FALSE(L.mergedRanges().isEmpty());
        EXPECT_EQ(R.mergedRanges(), L.mergedRanges());
        for (int r = 0; r < L.fixedRows(); ++r) EXPECT_EQ(R.rowMerge(r), L.rowMerge(r)) << r;
    };
    const QStringList differences{"工程量差额", "合价差额", "差额", "消耗量差额", "价差差额"};
    const auto sheetnamed = [](const QList<AuditSheet>& sheets, const QString& name) -> const AuditSheet* {
        for (const AuditSheet& s : sheets)
            if (s.name == name) return &s;
        return nullptr;
    };

    {
        SCOPED_TRACE("equal figures");
        const QList<AuditSheet> sheets = auditreport(w);
        captionsmerged("after the report");
        ASSERT_FALSE(sheets.isEmpty());
        for (const AuditSheet& sheet : sheets) {
            SCOPED_TRACE(sheet.name.toStdString());
            ASSERT_FALSE(sheet.rows.isEmpty());
            for (const AuditRow& row : sheet.rows) {
                for (const QString& caption : differences)
                    for (const QString& figure : row.under(caption))
                        EXPECT_TRUE(nodifference(figure)) << caption.toStdString() << " " << row.texts.join('|').toStdString();
                EXPECT_EQ(row.text(QStringLiteral("对比意见")), QString()) << row.texts.join('|').toStdString();
            }
        }
        // The approved columns of the resources show what the submitted
        // ones beside them show: 数量 … the totals at market price.
        const AuditSheet* resources = sheetnamed(sheets, QStringLiteral("工料机汇总"));
        ASSERT_TRUE(resources);
        bool cementshown = false;
        for (const AuditRow& row : resources->rows) {
            const int at = int(row.captions.indexOf(QStringLiteral("数量")));
            const int approvedat = int(row.captions.lastIndexOf(QStringLiteral("数量")));
            ASSERT_LT(at, approvedat);
            if (row.texts.value(0) == cement) {
                cementshown = true;
                EXPECT_EQ(row.texts.value(at + 2), QStringLiteral("0.51")) << row.texts.join('|').toStdString();
            }
            for (int k = 0; k < 7; ++k)
                EXPECT_EQ(row.texts.value(approvedat + k), row.texts.value(at + k))
                    << row.captions.value(at + k).toStdString() << " " << row.texts.join('|').toStdString();
        }
        EXPECT_TRUE(cementshown);
    }

    // The approved file buys the cement dearer.
    changemarketprice(QStringLiteral("材料"), cement, 0.52);
    recalculate();
    if (HasFatalFailure()) return;
    EXPECT_EQ(saveestimate(), approved);
    chooseapproved(w, approved);
    {
        SCOPED_TRACE("a changed price");
        const QList<AuditSheet> sheets = auditreport(w);
        captionsmerged("after the report");
        // The submitted consumption as the submitted file holds it, which
        // the resource tab shows.
        w->tabtool(4)->trigger();
        settle();
        const grid::GridData& L = w->comparer().mstj(0);
        const int at = L.findRow(cement, L.fixedRows(), 1);
        ASSERT_GE(at, L.fixedRows());
        const double q = num::val(L.text(at, 5));
        ASSERT_GT(q, 0);
        const QString expected = num::format(q * (0.513 - 0.52), QStringLiteral("0.00"));
        ASSERT_NE(expected, QStringLiteral("0.00"));

        const AuditSheet* resources = sheetnamed(sheets, QStringLiteral("工料机汇总"));
        ASSERT_TRUE(resources);
        bool cementshown = false;
        for (const AuditRow& row : resources->rows) {
            SCOPED_TRACE(row.texts.join('|').toStdString());
            if (row.texts.value(0) != cement) {
                // The mortars made with it are dearer too; nothing else.
                const QString remark = row.text(QStringLiteral("对比意见"));
                if (remark.isEmpty())
                    EXPECT_TRUE(nodifference(row.text(QStringLiteral("价差差额"))));
                else
                    EXPECT_TRUE(remark == QStringLiteral("市场价不相同") && row.texts.value(1).contains(QStringLiteral("水泥")));
                EXPECT_TRUE(nodifference(row.text(QStringLiteral("消耗量差额"))));
                continue;
            }
            cementshown = true;
            EXPECT_EQ(row.text(QStringLiteral("对比意见")), QStringLiteral("市场价不相同"));
            const QStringList quantities = row.under(QStringLiteral("数量"));
            ASSERT_EQ(quantities.size(), 2);
            EXPECT_EQ(quantities[1], quantities[0]);
            EXPECT_EQ(row.under(QStringLiteral("市场价")).value(2), QStringLiteral("0.52"));
            EXPECT_EQ(row.text(QStringLiteral("价差差额")), expected);
            EXPECT_EQ(row.text(QStringLiteral("合价差额")), expected);
        }
        EXPECT_TRUE(cementshown);
        // The bills priced with the cement cost more.
        const AuditSheet* bills = sheetnamed(sheets, QStringLiteral("分部分项"));
        ASSERT_TRUE(bills);
        int dearer = 0;
        for (const AuditRow& row : bills->rows)
            if (row.text(QStringLiteral("对比意见")).contains(QStringLiteral("合价不相同"))) {
                ++dearer;
                EXPECT_GT(num::val(row.text(QStringLiteral("合价差额"))), 0) << row.texts.join('|').toStdString();
            }
        EXPECT_GE(dearer, 1);
    }
    picture(w, QStringLiteral("41_audit_after_report.png"));
}

// Two files of the same figures whose prices are stored to their last digit
// as a price calculator leaves them: 水泥 at 1/3 and 水 at 0.1 + 0.2
// (0.30000000000000004) a unit. The resource sheet of 分析报告 reads both
// sides from their files, so no row differs and none has a remark, though
// the grids show the prices rounded.
TEST_F(AuditEstimate, EqualFilesWithPricesStoredUnroundedReportNoDifference) {
    pricedestimate(true);
    if (HasFatalFailure() || HasFailure()) return;
    const QString cement = unitresource("水泥"), water = unitresource("水");
    ASSERT_FALSE(cement.isEmpty());
    ASSERT_FALSE(water.isEmpty());
    changemarketprice(QStringLiteral("材料"), cement, 1.0 / 3);
    changemarketprice(QStringLiteral("材料"), water, 0.1 + 0.2);
    recalculate();
    if (HasFatalFailure()) return;
    QString approved;
    tools::Frmvs* w = compareagainstcopy(approved);
    ASSERT_NE(w, nullptr);
    const QList<AuditSheet> sheets = auditreport(w);
    const AuditSheet* resources = nullptr;
    for (const AuditSheet& s : sheets)
        if (s.name == QStringLiteral("工料机汇总")) resources = &s;
    ASSERT_TRUE(resources);
    QStringList shown;
    for (const AuditRow& row : resources->rows) {
        SCOPED_TRACE(row.texts.join('|').toStdString());
        shown << row.texts.value(0);
        EXPECT_EQ(row.text(QStringLiteral("对比意见")), QString());
        for (const char* caption : {"消耗量差额", "价差差额", "合价差额"})
            for (const QString& figure : row.under(QString::fromUtf8(caption))) EXPECT_TRUE(nodifference(figure)) << caption;
    }
    EXPECT_TRUE(shown.contains(cement));
    EXPECT_TRUE(shown.contains(water));
}

// The looks of a grid's rows: kind colours, outline levels, folding, marks.
QStringList rowlooks(const grid::GridData& g) {
    QStringList out;
    for (int r = 0; r < g.rowCount(); ++r) {
        QString line = g.text(r, 2) + QLatin1Char('|') + g.backColor(r, 2).name() + QLatin1Char('|') +
                       g.foreColor(r, 2).name() + QStringLiteral("|L%1").arg(g.outlineLevel(r));
        if (g.isCollapsed(r)) line += QStringLiteral("|folded");
        if (g.isRowHidden(r)) line += QStringLiteral("|hidden");
        for (int c = 0; c < g.colCount(); ++c)
            if (g.isBold(r, c)) line += QStringLiteral("|bold%1").arg(c);
        out << line;
    }
    return out;
}

// The estimate beside its copy on 分部分项, the rows coloured by their kind
// and folded below the bills: shown again from its comparison file after
// 项目汇总, it keeps its colours, outline and folding on both sides. While
// 分析报告 tells its workbook, the tab bar marks the tab the grids show (the
// last one compared), where it still marked 分部分项.
TEST_F(AuditEstimate, ATabShownAgainKeepsItsLooksAndTheBarMarksTheTabShown) {
    pricedestimate(true);
    if (HasFatalFailure() || HasFailure()) return;
    QString approved;
    tools::Frmvs* w = compareagainstcopy(approved);
    ASSERT_NE(w, nullptr);
    settle();
    ASSERT_EQ(w->comparer().curtab(), 1);
    const QStringList left = rowlooks(w->comparer().mstj(0)), right = rowlooks(w->comparer().mstj(1));
    for (const QStringList& side : {left, right})
        ASSERT_TRUE(side.join(QLatin1Char('\n')).contains(QStringLiteral("folded"))) << side.join(QLatin1Char('\n')).toStdString();
    w->tabtool(7)->trigger();
    settle();
    w->tabtool(1)->trigger();
    settle();
    EXPECT_EQ(rowlooks(w->comparer().mstj(0)), left);
    EXPECT_EQ(rowlooks(w->comparer().mstj(1)), right);
    picture(w, QStringLiteral("41_audit_tab_shown_again.png"));

    QList<int> marked;
    int shown = 0;
    w->comparer().inform = [&](const QString&) {
        shown = w->comparer().curtab();
        for (int k = 1; k <= tools::kComparerTabs; ++k)
            if (w->tabtool(k)->isChecked()) marked << k;
    };
    ui::setdocumentopener([](const QString&) { return true; });
    w->tool(QStringLiteral("but2"))->trigger();
    settle();
    ASSERT_NE(shown, 0) << "分析报告 told nothing";
    EXPECT_NE(shown, 1);
    EXPECT_EQ(marked, QList<int>{shown}) << "as the workbook is told";
}
}  // namespace
}  // namespace gj::test
