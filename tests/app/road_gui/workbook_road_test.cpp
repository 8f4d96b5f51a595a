// The priced demo estimate handed out as workbooks, through the tools a
// cost engineer presses: the report bar's EXCEL tool on the shown report and
// on a batch of ticked reports, and 导入EXCEL reading a written workbook back
// in. Every workbook is read back with the program's own reader and held
// against the pages the report tab shows: each text of a page is a cell,
// each figure a number cell in the format it is shown in; the batch's
// sheets look as the single exports do.
#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QToolBar>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include "app/bar_model.h"
#include "demo_estimate.h"
#include "exchange/forms/frmex.h"
#include "exchange/scripts/workbook_merge.h"
#include "platform/common/shared_procedures.h"
#include "platform/numbers/numbers.h"
#include "platform/ui/desktop_open.h"
#include "platform/ui/messages.h"
#include "reports/engine/report_xlsx.h"
#include "reports/engine/xlsx_cells.h"
#include "reports/forms/report_viewer.h"
#include "reports/report_services.h"
#include "support/one_file.h"

using namespace gj;

namespace {

// A cell as the page shows it: a number in its format.
QString shown(const reports::XlsxCell& c) {
    if (!c.number) return c.value;
    const double v = c.value.toDouble();
    return c.numfmt.isEmpty() ? num::plainText(v) : num::format(v, c.numfmt);
}

// A figure as the page writes one: digits, a leading minus, decimals; no
// leading zero before other digits (that is a code).
bool figure(const QString& text) {
    static const QRegularExpression shape(QStringLiteral("^-?(0|[1-9]\\d*)(\\.\\d+)?$"));
    return shape.match(text).hasMatch();
}

// The texts the pages show, as given (without the breaks the page's
// wrapping made), page header and footer aside (a workbook has neither) and
// the column titles once (a sheet has them once).
QStringList pagetexts(const reports::Pages& pages) {
    QStringList out;
    bool titles = false;
    for (const reports::Page& page : pages) {
        bool here = false;
        for (const reports::PageItem& item : page.items) {
            if (item.kind != reports::PageItem::Kind::Text || item.text.isEmpty()) continue;
            if (item.band == QLatin1String("pageheader") || item.band == QLatin1String("pagefooter")) continue;
            if (item.band == QLatin1String("columnheader")) {
                if (titles) continue;
                here = true;
            }
            out << reports::typedtext(item);
        }
        titles = titles || here;
    }
    out.sort();
    return out;
}

QStringList celltexts(const reports::XlsxSheetContent& s) {
    QStringList out;
    for (const reports::XlsxCell& c : s.cells)
        if (c.number || !c.value.isEmpty()) out << shown(c);
    out.sort();
    return out;
}

// A sheet cell by cell with its look, its merges and widths.
QStringList described(const reports::XlsxSheetContent& s) {
    QStringList out;
    for (const reports::XlsxCell& c : s.cells)
        out << QStringLiteral("%1 %2 %3 [%4] %5%6%7 %8 %9")
                   .arg(c.ref, c.number ? QStringLiteral("n") : QStringLiteral("s"), c.value, c.numfmt)
                   .arg(c.border ? "|" : "")
                   .arg(c.bold ? "b" : "")
                   .arg(c.italic ? "i" : "")
                   .arg(c.fontsize)
                   .arg(int(c.align));
    out << QStringLiteral("merges ") + s.merges.join(QLatin1Char(','));
    for (const reports::XlsxColumns& w : s.widths) out << QStringLiteral("width %1-%2 %3").arg(w.first).arg(w.last).arg(w.width);
    for (const reports::XlsxRowHeight& h : s.heights) out << QStringLiteral("height %1 %2").arg(h.row).arg(h.points);
    return out;
}

// The texts of a report's bills, each bill's pages as pagetexts takes them
// (a bill's block of a workbook has its own column titles).
QStringList billtexts(const QList<reports::Pages>& bills) {
    QStringList out;
    for (const reports::Pages& b : bills) out << pagetexts(b);
    out.sort();
    return out;
}

// The bill codes (twelve digits) in the order met, each once in a run.
QStringList codesin(const QStringList& texts) {
    static const QRegularExpression code(QStringLiteral("\\b\\d{12}\\b"));
    QStringList out;
    for (const QString& t : texts)
        for (const auto& m : code.globalMatch(t))
            if (out.isEmpty() || out.last() != m.captured()) out << m.captured();
    return out;
}

QString pdftext(const QString& file) {
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), file, QStringLiteral("-")});
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

QByteArray bytesof(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(missing)");
}

class WorkbookRoad : public test::DemoEstimate {
protected:
    // What the desktop was asked to show, and whether a program showed it.
    QStringList opened;
    bool opens = true;

    void SetUp() override {
        DemoEstimate::SetUp();
        ui::setdocumentopener([this](const QString& path) {
            opened << path;
            return opens;
        });
    }
    void TearDown() override {
        common::setFileChooser(nullptr);
        DemoEstimate::TearDown();
    }
    QString band() const { return app::mainbars().tool(QStringLiteral("text"))->caption; }

    QTreeWidget* reporttree() { return window()->tree1(6); }
    QTreeWidgetItem* node(const QString& title) {
        const auto found = reporttree()->findItems(title, Qt::MatchExactly | Qt::MatchRecursive);
        return found.isEmpty() ? nullptr : found.first();
    }
    // A click on the report's node: the report tab shows it.
    void show(const QString& title) {
        QTreeWidgetItem* item = node(title);
        ASSERT_NE(item, nullptr) << title.toStdString();
        reporttree()->scrollToItem(item);
        QTest::mouseClick(reporttree()->viewport(), Qt::LeftButton, {}, reporttree()->visualItemRect(item).center());
        settle();
        ASSERT_EQ(reporttree()->currentItem(), item);
    }
    void tick(const QString& title, bool on) {
        QTreeWidgetItem* item = node(title);
        ASSERT_NE(item, nullptr) << title.toStdString();
        item->setCheckState(0, on ? Qt::Checked : Qt::Unchecked);
    }
    // A tool of the report bar pressed.
    void press(const char* tool) {
        QAction* a = window()->findChild<QAction*>(QString::fromLatin1(tool));
        ASSERT_NE(a, nullptr) << tool;
        ASSERT_TRUE(a->isEnabled()) << tool;
        a->trigger();
        settle();
    }
    reports::Pages shownpages() { return window()->grprintviewer1()->pages(); }
    // The shown report's pages bill by bill, as the report bar's 下页 steps
    // the viewer through them; its pages when it is not paged by bill.
    QList<reports::Pages> everybill() {
        reports::ReportViewer* v = window()->grprintviewer1();
        if (v->billcount() <= 0) return {shownpages()};
        QAction* first = v->toolbar()->findChild<QAction*>(QStringLiteral("viewfirst"));
        EXPECT_TRUE(first);
        if (!first) return {};
        first->trigger();
        settle();
        QList<reports::Pages> bills;
        for (int k = 1; k <= v->billcount(); ++k) {
            EXPECT_EQ(v->bill(), k);
            bills << shownpages();
            if (k < v->billcount()) press("butnext");
        }
        return bills;
    }

    static std::optional<QList<reports::XlsxSheetContent>> read(const QString& path) {
        QString error;
        auto book = reports::readxlsx(path, &error);
        EXPECT_TRUE(book) << error.toStdString();
        return book;
    }
};

// Three reports of the bill template, in the report tree's order.
const QStringList kReports = {QStringLiteral("分部分项工程量清单计价表"), QStringLiteral("单位工程费用汇总表"),
                              QStringLiteral("工程量清单综合单价分析表")};

TEST_F(WorkbookRoad, ReportsGoOutAsWorkbooksShowingWhatThePagesShowAndComeBackIn) {
    pricedestimate(true);
    if (HasFatalFailure()) return;
    window()->sstab1(0)->setCurrentIndex(6);
    settle();
    const QString exports = QDir(test::programFolder()).filePath(QStringLiteral("导出格式"));

    // EXCEL on each shown report: the workbook goes where the user says,
    // with every bill of a report paged by bill.
    QMap<QString, reports::XlsxSheetContent> single;
    for (const QString& title : kReports) {
        SCOPED_TRACE(title.toStdString());
        show(title);
        if (HasFatalFailure()) return;
        const QList<reports::Pages> bills = everybill();
        ASSERT_FALSE(bills.isEmpty() || bills.first().isEmpty());
        const QString path = exports + QLatin1Char('/') + title + QStringLiteral(".xlsx");
        common::setFileChooser(std::make_unique<test::OneFile>(path));
        press("butexcel");
        ASSERT_TRUE(QFile::exists(path));
        const auto book = read(path);
        ASSERT_TRUE(book && book->size() == 1);
        const reports::XlsxSheetContent& sheet = book->at(0);
        single.insert(title, sheet);
        // Every text of the pages is a cell of its own showing it, and no
        // cell shows more.
        EXPECT_EQ(celltexts(sheet), billtexts(bills));
        // Every figure the pages show is a number cell, in the format that
        // shows it so; codes with their leading zeros are texts.
        int figures = 0;
        for (const reports::XlsxCell& c : sheet.cells) {
            if (c.value.isEmpty() && !c.number) continue;
            EXPECT_EQ(c.number, figure(shown(c))) << c.ref.toStdString() << " " << c.value.toStdString();
            if (c.number) ++figures;
        }
        EXPECT_GT(figures, 0);
    }
    // The unit-price analysis is laid out in boxes: each in a cell of its
    // own, the quantity beside its label a bordered number shown to three
    // decimals.
    const reports::XlsxSheetContent& analysis = single.value(QStringLiteral("工程量清单综合单价分析表"));
    EXPECT_GT(analysis.widths.size(), 10);
    int labelrow = -1;
    for (const reports::XlsxCell& c : analysis.cells)
        if (c.value == QStringLiteral("工程量") && labelrow < 0) labelrow = reports::xlsxcellpos(c.ref)->first;
    ASSERT_GE(labelrow, 0);
    const reports::XlsxCell* quantity = nullptr;
    for (const reports::XlsxCell& c : analysis.cells)
        if (reports::xlsxcellpos(c.ref)->first == labelrow && c.number && !quantity) quantity = &c;
    ASSERT_TRUE(quantity) << described(analysis).join('\n').toStdString();
    EXPECT_EQ(quantity->numfmt, QStringLiteral("0.000"));
    EXPECT_TRUE(quantity->border);
    // The bill list's total is a number to the cent, the estimate's own.
    const double sheettotal =
        number(QStringLiteral("SELECT sum(hj) FROM tjb WHERE glid = %1 AND bg = 1 AND lb = '清单'").arg(unit));
    bool total = false;
    for (const reports::XlsxCell& c : single.value(QStringLiteral("分部分项工程量清单计价表")).cells)
        if (c.number && c.numfmt == QStringLiteral("0.00") && qAbs(c.value.toDouble() - sheettotal) < 0.005) total = true;
    EXPECT_TRUE(total) << sheettotal;

    // The three ticked, one of them selected: EXCEL exports the batch and
    // merges it into 我的工程文件/<project>.xlsx, each sheet as its report's
    // own workbook shows it.
    for (const QString& title : kReports) tick(title, true);
    show(kReports.first());
    press("butexcel");
    const QString merged = exchange::mergedworkbookpath(test::programFolder(), session()->projectpath);
    ASSERT_TRUE(QFile::exists(merged)) << test::prompts().texts().join('\n').toStdString();
    EXPECT_TRUE(opened.contains(merged));
    const auto batch = read(merged);
    ASSERT_TRUE(batch);
    ASSERT_EQ(batch->size(), kReports.size());
    for (int k = 0; k < kReports.size(); ++k) {
        SCOPED_TRACE(kReports[k].toStdString());
        EXPECT_EQ(batch->at(k).name, kReports[k]);
        EXPECT_EQ(described(batch->at(k)), described(single.value(kReports[k])));
    }

    // The batch again: the first workbook is kept unless the user says to
    // replace it; No writes the new one beside it.
    test::prompts().clear();
    test::prompts().answer(ui::Answer::No);
    press("butexcel");
    EXPECT_EQ(test::prompts().texts(), QStringList{exchange::replaceworkbookquestion(merged)});
    const QString second = merged.left(merged.size() - 5) + QStringLiteral("(2).xlsx");
    EXPECT_TRUE(QFile::exists(second));
    EXPECT_TRUE(QFile::exists(merged));

    // 导入EXCEL: the written workbook opens into the import grid, its sheets
    // listed, the first sheet's cells in the grid below the 设置 row.
    whilemodal([this] { click(QStringLiteral("miFex")); },
               [&](QWidget* m) {
                   auto* f = qobject_cast<exchange::Frmex*>(m);
                   ASSERT_NE(f, nullptr);
                   common::setFileChooser(std::make_unique<test::OneFile>(merged));
                   f->cmdex(3)->click();
                   settle();
                   QStringList listed;
                   for (int i = 0; i < f->combo1()->count(); ++i) listed << f->combo1()->itemText(i);
                   EXPECT_EQ(listed, kReports);
                   const grid::GridData& g = f->msex();
                   int compared = 0;
                   for (const reports::XlsxCell& c : batch->at(0).cells) {
                       if (c.value.isEmpty() && !c.number) continue;
                       const auto at = reports::xlsxcellpos(c.ref);
                       ASSERT_TRUE(at);
                       const QString want = c.number ? QString::number(c.value.toDouble(), 'g', 15) : c.value;
                       EXPECT_EQ(g.text(at->first + 2, at->second + 1), want) << c.ref.toStdString();
                       ++compared;
                   }
                   EXPECT_GT(compared, 20);
               });
}

// 工程量清单综合单价分析表 is paged by bill, one bill a page on screen: its
// workbook holds every bill, a block each, in the order its PDF prints
// them, and no text of it carries a figure other than as the page shows it.
TEST_F(WorkbookRoad, ABillPagedReportsWorkbookHoldsEveryBillInItsPdfsOrder) {
    pricedestimate(true);
    if (HasFatalFailure()) return;
    window()->sstab1(0)->setCurrentIndex(6);
    settle();
    const QString title = QStringLiteral("工程量清单综合单价分析表");
    show(title);
    if (HasFatalFailure()) return;
    const QList<reports::Pages> bills = everybill();
    ASSERT_GE(bills.size(), 3);
    QStringList billcodes;
    for (const reports::Pages& b : bills) {
        const QStringList codes = codesin(pagetexts(b));
        ASSERT_EQ(codes.size(), 1) << codes.join(' ').toStdString();
        billcodes << codes;
    }
    press("butup");  // the second bill on screen: the files hold them all

    const QString pdf = test::tempDir() + QStringLiteral("/表-09.pdf");
    const QString xlsx = test::tempDir() + QStringLiteral("/表-09.xlsx");
    common::setFileChooser(std::make_unique<test::OneFile>(pdf));
    press("butpdf");
    common::setFileChooser(std::make_unique<test::OneFile>(xlsx));
    press("butexcel");
    ASSERT_TRUE(QFile::exists(pdf));
    const auto book = read(xlsx);
    ASSERT_TRUE(book && book->size() == 1);
    const reports::XlsxSheetContent& sheet = book->at(0);

    const QStringList pdfcodes = codesin(pdftext(pdf).split(QLatin1Char('\f')));
    QStringList cells;
    for (const reports::XlsxCell& c : sheet.cells) cells << shown(c);
    EXPECT_EQ(pdfcodes, billcodes);
    EXPECT_EQ(codesin(cells), pdfcodes);
    EXPECT_EQ(celltexts(sheet), billtexts(bills));
    // A text holds figures as the page shows them ("综合单价 67.30"), never
    // as the number behind them.
    static const QRegularExpression noise(QStringLiteral("\\d\\.\\d{6,}"));
    for (const reports::XlsxCell& c : sheet.cells) {
        if (c.number) continue;
        EXPECT_FALSE(noise.match(c.value).hasMatch()) << c.ref.toStdString() << " " << c.value.toStdString();
    }
}

// Reports ticked, the selected one not: the user names the workbook. The
// parts are made elsewhere and only the merged workbook lands in the
// user's folder; the client's workbook and an earlier file of a part's name
// stay byte for byte, and the named workbook is replaced only after 是.
TEST_F(WorkbookRoad, ABatchIntoTheUsersFolderKeepsEveryOtherWorkbookThere) {
    pricedestimate(true);
    if (HasFatalFailure()) return;
    window()->sstab1(0)->setCurrentIndex(6);
    settle();
    const QString mine = test::tempDir() + QStringLiteral("/客户资料");
    QDir().mkpath(mine);
    // The client's list is a workbook, which an export merging every
    // workbook of the folder would take in and delete.
    reports::XlsxSheetContent client;
    client.name = QStringLiteral("客户");
    reports::XlsxCell name;
    name.ref = QStringLiteral("A1");
    name.value = QStringLiteral("客户名称");
    client.cells << name;
    QString error;
    ASSERT_TRUE(reports::writexlsxcontent({client}, mine + QStringLiteral("/客户清单.xlsx"), &error)) << error.toStdString();
    {
        QFile f(mine + QStringLiteral("/01分部分项工程量清单计价表.xlsx"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("an earlier file");
    }
    const QMap<QString, QByteArray> kept{{QStringLiteral("客户清单.xlsx"), bytesof(mine + QStringLiteral("/客户清单.xlsx"))},
                                         {QStringLiteral("01分部分项工程量清单计价表.xlsx"), QByteArray("an earlier file")}};
    for (const QString& t : kReports) tick(t, true);
    QString other;  // a report not ticked, shown
    for (QTreeWidgetItemIterator it(reporttree()); *it && other.isEmpty(); ++it)
        if ((*it)->childCount() == 0 && !kReports.contains((*it)->text(0))) other = (*it)->text(0);
    ASSERT_FALSE(other.isEmpty());
    show(other);
    if (HasFatalFailure()) return;

    const QString named = mine + QStringLiteral("/报价汇总.xlsx");
    common::setFileChooser(std::make_unique<test::OneFile>(named));
    test::prompts().clear();
    press("butexcel");
    for (auto it = kept.cbegin(); it != kept.cend(); ++it) EXPECT_EQ(bytesof(mine + QLatin1Char('/') + it.key()), it.value());
    EXPECT_EQ(QDir(mine).entryList(QDir::Files), (QStringList{"01分部分项工程量清单计价表.xlsx", "客户清单.xlsx", "报价汇总.xlsx"}));
    auto book = read(named);
    ASSERT_TRUE(book);
    QStringList names;
    for (const reports::XlsxSheetContent& sh : *book) names << sh.name;
    EXPECT_EQ(names, kReports);
    // No folder of the export's parts is left behind.
    EXPECT_EQ(QDir(QDir(test::programFolder()).filePath(QStringLiteral("导出格式")))
                  .entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden),
              QStringList{});
    EXPECT_TRUE(test::prompts().texts().isEmpty()) << test::prompts().texts().join('\n').toStdString();
    EXPECT_EQ(opened, QStringList{named});

    // The named workbook is there now: 否 leaves it as it is, 是 replaces it.
    {
        QFile f(named);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("the user's earlier summary");
    }
    for (const ui::Answer answer : {ui::Answer::No, ui::Answer::Yes}) {
        SCOPED_TRACE(answer == ui::Answer::Yes ? "是" : "否");
        test::prompts().clear();
        test::prompts().answer(answer);
        press("butexcel");
        EXPECT_EQ(test::prompts().texts(), QStringList{QStringLiteral("请注意！当前文件已存在,是否覆盖")});
        if (answer == ui::Answer::No) {
            EXPECT_EQ(bytesof(named), QByteArray("the user's earlier summary"));
        } else {
            book = read(named);
            ASSERT_TRUE(book);
            EXPECT_EQ(book->size(), kReports.size());
        }
        for (auto it = kept.cbegin(); it != kept.cend(); ++it)
            EXPECT_EQ(bytesof(mine + QLatin1Char('/') + it.key()), it.value());
    }
}

// A PDF batch into the user's folder, which holds a PDF of one report's
// name: after 否 to the question, that report goes to a "(2)" copy beside
// it, and the closing message names every file written, the copy by the
// name it got.
TEST_F(WorkbookRoad, APdfBatchNamesEveryFileItWrote) {
    pricedestimate(true);
    if (HasFatalFailure()) return;
    window()->sstab1(0)->setCurrentIndex(6);
    settle();
    const QString mine = test::tempDir() + QStringLiteral("/报价资料");
    QDir().mkpath(mine);
    {
        QFile f(mine + QStringLiteral("/02单位工程费用汇总表.pdf"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("the user's earlier pdf");
    }
    for (const QString& t : kReports) tick(t, true);
    QString other;  // a report not ticked, shown: the user names the place
    for (QTreeWidgetItemIterator it(reporttree()); *it && other.isEmpty(); ++it)
        if ((*it)->childCount() == 0 && !kReports.contains((*it)->text(0))) other = (*it)->text(0);
    ASSERT_FALSE(other.isEmpty());
    show(other);
    if (HasFatalFailure()) return;

    opens = false;  // no program shows the folder: the message tells it
    common::setFileChooser(std::make_unique<test::OneFile>(mine + QStringLiteral("/报价.pdf")));
    test::prompts().clear();
    test::prompts().answer(ui::Answer::No);
    press("butpdf");
    const QStringList written = {"01分部分项工程量清单计价表.pdf", "02单位工程费用汇总表(2).pdf",
                                 "03工程量清单综合单价分析表.pdf"};
    for (const QString& name : written) EXPECT_TRUE(QFile::exists(mine + QLatin1Char('/') + name)) << name.toStdString();
    EXPECT_EQ(bytesof(mine + QStringLiteral("/02单位工程费用汇总表.pdf")), QByteArray("the user's earlier pdf"));
    const QString told = QStringLiteral("已输出3个PDF文件（%1）到文件夹[%2]")
                             .arg(written.join(QStringLiteral("、")), QDir::toNativeSeparators(mine));
    EXPECT_EQ(test::prompts().texts(),
              (QStringList{QStringLiteral("文件夹[%1]中已有同名的PDF文件（02单位工程费用汇总表.pdf），是否替换？")
                               .arg(QDir::toNativeSeparators(mine)),
                           told + QStringLiteral("\n注：没有可以打开它的程序，请到文件所在的文件夹中打开。")}));
    EXPECT_EQ(band(), told + QStringLiteral("，没有可以打开它的程序。"));
}

// A bill typed with a code of sixteen digits and a name of two lines (its
// line break pasted in with the name): the list's page wraps the code in
// its narrow column, the workbook's cells hold the code and the name as the
// sheet shows them, the name's own line break kept.
TEST_F(WorkbookRoad, AWorkbookCellHoldsItsTextAsTypedWhereThePageWrapsIt) {
    pricedestimate(true);
    if (HasFatalFailure()) return;
    window()->sstab1(0)->setCurrentIndex(1);
    settle();
    const qint64 last = qint64(
        number(QStringLiteral(
                   "SELECT id FROM tjb WHERE glid = %1 AND bg = 1 AND lb = '清单' ORDER BY syid DESC LIMIT 1")
                   .arg(unit)));
    ASSERT_GT(last, 0);
    const QString code = QStringLiteral("1234567890123456");
    const QString name = QStringLiteral("楼梯间及公共走廊墙面\n喷刷乳胶漆两遍（含满刮腻子）");
    const qint64 bill = newrow(1, last, "miEqd");
    typeat(1, rowat(1, bill), 2, code);
    const int namecol = int(number(QStringLiteral("SELECT col FROM bg WHERE bgid = 1 AND gs = 'mc'")));
    ASSERT_GT(namecol, 0);
    typeat(1, rowat(1, bill), namecol, name);
    typeat(1, rowat(1, bill), 8, QStringLiteral("20"));
    quota(1, bill, "A9-4", 20);
    if (HasFatalFailure()) return;
    recalculate();
    const int row = rowat(1, bill);
    ASSERT_GE(row, 0);
    ASSERT_EQ(data(1).text(row, 2), code);
    ASSERT_EQ(data(1).text(row, namecol), name);

    window()->sstab1(0)->setCurrentIndex(6);
    settle();
    const QString title = QStringLiteral("分部分项工程量清单计价表");
    show(title);
    if (HasFatalFailure()) return;
    // The page breaks the code, and each line of the name, where its column
    // ends.
    QStringList codelines, namelines;
    for (const reports::Page& page : shownpages())
        for (const reports::PageItem& item : page.items) {
            const QString joined = QString(item.text).remove(QLatin1Char('\n'));
            if (item.name == QStringLiteral("项目编码") && joined == code)
                codelines = item.text.split(QLatin1Char('\n'));
            if (item.name == QStringLiteral("项目名称") && joined == QString(name).remove(QLatin1Char('\n')))
                namelines = item.text.split(QLatin1Char('\n'));
        }
    ASSERT_GE(codelines.size(), 2) << "the page shows the code on one line: nothing to keep out of the cell";
    ASSERT_GE(namelines.size(), 4) << namelines.join('|').toStdString();

    const QString path = test::tempDir() + QStringLiteral("/长编码.xlsx");
    common::setFileChooser(std::make_unique<test::OneFile>(path));
    press("butexcel");
    const auto book = read(path);
    ASSERT_TRUE(book && book->size() == 1);
    const reports::XlsxCell* codecell = nullptr;
    const reports::XlsxCell* namecell = nullptr;
    for (const reports::XlsxCell& c : book->at(0).cells) {
        if (c.value.contains(codelines.first())) codecell = &c;
        if (c.value.contains(QStringLiteral("楼梯间"))) namecell = &c;
    }
    ASSERT_TRUE(codecell && namecell) << described(book->at(0)).join('\n').toStdString();
    EXPECT_EQ(codecell->value, code);
    EXPECT_FALSE(codecell->number);
    EXPECT_EQ(namecell->value, name);
    EXPECT_EQ(reports::xlsxcellpos(codecell->ref)->first, reports::xlsxcellpos(namecell->ref)->first);
    EXPECT_TRUE(test::prompts().texts().isEmpty()) << test::prompts().texts().join('\n').toStdString();
}

// Each export says where its file went: the report bar's in the status band
// (and in a message when no program showed the file), the preview's PDF
// in a message as the print dialog's does.
TEST_F(WorkbookRoad, AnExportTellsWhereItsFileWentAndWhenNothingShowedIt) {
    pricedestimate(true);
    if (HasFatalFailure()) return;
    window()->sstab1(0)->setCurrentIndex(6);
    settle();
    show(kReports.first());
    if (HasFatalFailure()) return;
    const QString dir = test::tempDir();
    struct Case {
        const char* tool;
        bool opens;
        const char* file;
        const char* written;
    };
    for (const Case& c : {Case{"butexcel", true, "/单张.xlsx", "已输出Excel文件"}, Case{"butexcel", false, "/单张2.xlsx", "已输出Excel文件"},
                          Case{"butpdf", false, "/单张.pdf", "已输出PDF文件"}}) {
        const QString path = dir + QString::fromUtf8(c.file);
        SCOPED_TRACE(path.toStdString());
        opens = c.opens;
        opened.clear();
        test::prompts().clear();
        common::setFileChooser(std::make_unique<test::OneFile>(path));
        press(c.tool);
        ASSERT_TRUE(QFile::exists(path));
        EXPECT_EQ(opened, QStringList{path});
        const QString line = QStringLiteral("%1[%2]").arg(QString::fromUtf8(c.written), QDir::toNativeSeparators(path));
        const QString notshown = line + QStringLiteral("，没有可以打开它的程序。");
        EXPECT_EQ(band(), c.opens ? line : notshown);
        // A success: the information icon, the missing program a note on
        // its own line.
        EXPECT_EQ(test::prompts().texts(), c.opens ? QStringList{} : QStringList{line + QStringLiteral("\n注：没有可以打开它的程序，请到文件所在的文件夹中打开。")});
        if (!c.opens) {
            EXPECT_EQ(test::prompts().shown().value(0).style, ui::Style::Information);
        }
    }

    // 预览's PDF tool.
    const QString previewed = dir + QStringLiteral("/预览.pdf");
    common::setFileChooser(std::make_unique<test::OneFile>(previewed));
    test::prompts().clear();
    whilemodal([this] { click(QStringLiteral("miFview")); },
               [&](QWidget* w) {
                   auto* v = w->findChild<reports::ReportViewer*>();
                   ASSERT_TRUE(v);
                   QAction* pdf = v->toolbar()->findChild<QAction*>(QStringLiteral("viewpdf"));
                   ASSERT_TRUE(pdf);
                   pdf->trigger();
               });
    ASSERT_TRUE(QFile::exists(previewed));
    EXPECT_EQ(test::prompts().texts(),
              QStringList{QStringLiteral("已输出PDF文件[%1]").arg(QDir::toNativeSeparators(previewed))});
}

}  // namespace

