#include "reports/report_events.h"

#include <QHash>
#include <QMap>
#include <QRegularExpression>
#include <array>
#include <cmath>
#include <optional>
#include <vector>
#include <sqlite3.h>

#include "platform/db/recordset.h"
#include "platform/grid/grid_data.h"
#include "platform/numbers/numbers.h"
#include "project/project_session.h"
#include "reports/builders/bill_unit_parts.h"
#include "reports/builders/printed_figures.h"
#include "reports/command_hooks.h"
#include "reports/query_rewrite.h"
#include "reports/report_params.h"
#include "reports/report_records.h"
#include "reports/report_services.h"
#include "sheet/refresh_row.h"

namespace gj::reports {
namespace {

const QString kAnalysis = QStringLiteral("工程量清单综合单价分析表");

ProjectReport* projectreport(Report& report) { return dynamic_cast<ProjectReport*>(&report); }

int billtag(Report& report) {
    const ProjectReport* pr = projectreport(report);
    const int tag = pr ? int(num::val(pr->viewertag)) : 1;
    return tag < 1 ? 1 : tag;
}

ProjectReport::Toggles toggles(Report& report) {
    const ProjectReport* pr = projectreport(report);
    return pr ? pr->toggles : ProjectReport::Toggles{};
}

// The running number of the page being started: the report's first page
// number as loaded, on by the pages before this run in the whole it belongs
// to (the bills before it of a report paged by bill).
int runningpage(Report& report) {
    const ProjectReport* pr = projectreport(report);
    const int first = pr ? pr->firstpage : reportstate().pagecounter;
    return first + report.pagenumbering().first - 1 + report.pagenumber() - 1;
}

// A failing statement is skipped; the report shows what the others gave.
// `failed`, when given, takes what the database said.
template <typename F>
void step(F&& run, QString* failed = nullptr) {
    try {
        run();
    } catch (const db::DbError& e) {
        if (failed) *failed = e.message();
    }
}

// Adds to what the run could not do (ProjectReport::status).
void addstatus(Report& report, const QString& text) {
    ProjectReport* pr = projectreport(report);
    if (!pr || text.isEmpty()) return;
    if (!pr->status.isEmpty()) pr->status += QLatin1Char(' ');
    pr->status += text;
}

// The unit's bills counted sheet by sheet in sheet order, each sheet's in
// its own order: read in one pass and kept while no row of the connection
// changes, so that a run per page does not read them all again.
const std::vector<PagedBill>& unitbills(project::ProjectSession& s, ProjectReportEvents::BillPages& cache) {
    db::Database& db = *s.projectdb;
    const qint64 unit = s.curunit.value_or(0);
    const qint64 changes = sqlite3_total_changes64(db.handle());
    if (cache.database == db.handle() && cache.unit == unit && cache.changes == changes) return cache.bills;
    cache = {db.handle(), unit, changes, {}};
    step([&] {
        for (db::Recordset rs = db.query(QStringLiteral("SELECT bg, id1, id FROM tjb WHERE glid = ? AND lb = '清单' "
                                                        "ORDER BY bg, syid, id"),
                                         {unit});
             !rs.eof(); rs.moveNext())
            cache.bills.push_back(PagedBill{int(rs.number(QStringLiteral("bg"))),
                                            qint64(rs.number(QStringLiteral("id1"))),
                                            qint64(rs.number(QStringLiteral("id")))});
    });
    return cache.bills;
}

// The bill on page `page` of a bill-paged report; none when the unit has
// fewer bills.
std::optional<PagedBill> billonpage(project::ProjectSession& s, ProjectReportEvents::BillPages& cache, int page) {
    if (!s.projectdb || !s.projectdb->isOpen() || page < 1) return std::nullopt;
    const std::vector<PagedBill>& bills = unitbills(s, cache);
    if (size_t(page) > bills.size()) return std::nullopt;
    return bills[size_t(page) - 1];
}

// The sheet a bill number of a page belongs to: the paged bill's when the
// number is its, else 0 (any sheet).
int billsheet(const std::optional<PagedBill>& paged, qint64 bill) {
    return paged && paged->number == bill ? paged->sheet : 0;
}

// The bill's or supplementary item's own parameters (initialise 8–12).
void billparameters(project::ProjectSession& s, ProjectReportEvents::BillPages& cache, Report& report, int tag) {
    ReportState& st = reportstate();
    db::Database& db = *s.projectdb;
    const qint64 unit = s.curunit.value_or(0);
    const QString columns = QStringLiteral(
        "SELECT deh, mc, dw, gcl, dj, hj, rgf, clf, jxf, zcf, sbf, glf, lr, rgf+clf+jxf, nr, note, xmtz FROM tjb ");
    QString sql;
    QVariantList params;
    qint64 itemnumber = tag;
    int itemsheet = 0;
    if (report.title().contains(QStringLiteral("补充子目"))) {
        if (const auto& choose = commandhooks().frmbcde) st.supplementcode = choose(s);
        if (st.supplementcode.isEmpty()) return;
        st.supplementmode = -1;
        sql = columns + QStringLiteral("WHERE lbid = 3 AND deh = ? AND glid = ?");
        params = {st.supplementcode, unit};
    } else {
        st.supplementmode = 0;
        const std::optional<PagedBill> bill = billonpage(s, cache, tag);
        if (!bill) return;
        sql = columns + QStringLiteral("WHERE id = ?");
        params = {bill->row};
        itemsheet = bill->sheet;
        itemnumber = bill->number;
    }
    db::Recordset row = db.query(sql, params);
    if (row.eof()) return;
    report.setparameter(QStringLiteral("清单工作内容"), row.text(QStringLiteral("nr")));
    report.setparameter(QStringLiteral("清单项目特征"), row.text(QStringLiteral("xmtz")));
    report.setparameter(QStringLiteral("页数"), tag);
    if (const ProjectReport* pr = projectreport(report)) report.setparameter(QStringLiteral("总页数"), pr->billpagecount);
    db::Recordset codes = db.query(QStringLiteral("SELECT deh FROM tjb WHERE id1 = ? AND (? = 0 OR bg = ?) AND delb >= 3 "
                                                  "AND glid = ? ORDER BY syid, id"),
                                   {itemnumber, itemsheet, itemsheet, unit});
    if (codes.eof()) return;
    QStringList list;
    for (; !codes.eof(); codes.moveNext())
        if (const QString deh = codes.text(QStringLiteral("deh")); !deh.isEmpty()) list << deh;
    report.setparameter(QStringLiteral("清单定额号"), list.join(QLatin1Char(',')));
}

// The figures of a bill's analysis sheet, one pair of boxes each: per unit
// of the bill (单价 …) and for the item's quantity per bill unit (合价 …).
struct AnalysisPair {
    QString unit;
    QString total;
    QStringList sums;  // the boxes of the page's 小计 that sum it
};
const QList<AnalysisPair>& analysispairs() {
    static const QList<AnalysisPair> pairs{
        {QStringLiteral("人工费"), QStringLiteral("人工合计"), {QStringLiteral("人工总计")}},
        {QStringLiteral("材料费"),
         QStringLiteral("材料合计"),
         {QStringLiteral("材料总计"), QStringLiteral("材料费总计")}},
        {QStringLiteral("机械费"), QStringLiteral("机械合计"), {QStringLiteral("机械总计")}},
        {QStringLiteral("管理费"), QStringLiteral("管理合计"), {QStringLiteral("管理总计")}},
        {QStringLiteral("管理利润费"), QStringLiteral("管理利润合计"), {QStringLiteral("管理利润总计")}},
        {QStringLiteral("利润费"), QStringLiteral("利润合计"), {QStringLiteral("利润总计")}},
        {QStringLiteral("主材费"),
         QStringLiteral("主材合计"),
         {QStringLiteral("主材总计"), QStringLiteral("材料费总计")}},
        {QStringLiteral("设备费"), QStringLiteral("设备合计"), {QStringLiteral("设备总计")}},
        {QStringLiteral("单价"), QStringLiteral("合价"), {QStringLiteral("合价")}},
    };
    return pairs;
}
enum Pair {
    Labour,
    Material,
    Machine,
    Overhead,
    OverheadProfit,
    Profit,
    MainMaterial,
    Equipment,
    Price,
    Pairs
};

// One line of a bill's analysis sheet: a quota item, a main material or a
// piece of equipment, its
// quantity per unit of the bill (or its own, in a sheet per quota) and each
// pair's figures as printed (nullopt: the box stays empty); or a line of
// the bill's rounding.
struct AnalysisLine {
    qint64 id = 0;
    QString deh, mc, dw, quantity;
    std::array<std::optional<double>, Pairs> unit{}, total{};
};

// A bill's lines as its analysis sheet prints them: its quota items and
// main materials, each amount (合价 …) the item's quantity times its figure
// per unit (单价 …) as printed. The sheet's 小计 is the bill's 综合单价 and
// its parts as every report prints them (bill_unit_parts.h): where the
// items' amounts, each rounded on its own, do not make them, a last line
// kRoundingLine holds what they lack, column by column. (Where the bill's
// parts do not make its 综合单价, the line holds only what the 综合单价 holds
// beyond its items' amounts.)
QList<AnalysisLine> analysislines(db::Database& db, qint64 unit, qint64 bill, int sheet, const QString& title) {
    QList<AnalysisLine> lines;
    // A title that counts the main materials among the materials.
    const bool mainismaterial = title.contains(QStringLiteral("主材材料"));
    const QString material = mainismaterial ? QStringLiteral("scclf+zcf") : QStringLiteral("scclf");
    const bool perquota = title.contains(QStringLiteral("定额"));
    double billquantity = 0;
    std::optional<BillUnitParts> billparts;
    step([&] {
        db::Recordset b = db.query(QStringLiteral("SELECT gcl, %1 FROM tjb WHERE id1 = ? AND (? = 0 OR bg = ?) AND "
                                                  "lb = '清单' AND glid = ? ORDER BY bg, syid, id")
                                       .arg(billunitcolumns()),
                                   {bill, sheet, sheet, unit});
        if (b.eof()) return;
        billquantity = b.number(QStringLiteral("gcl"));
        if (b.isNull(QStringLiteral("dj"))) return;
        QList<double> figures;
        for (const QString& column : billunitnames()) figures << b.number(column);
        billparts = billunitparts(figures);
    });
    step([&] {
        for (db::Recordset rs = db.query(
                 QStringLiteral(
                     "SELECT deh, mc, dw, gcl, scrgf, %1 AS cl, scjxf, glf, lr, zcf, dj, id, xs, lb FROM tjb "
                     "WHERE id1 = ? AND (? = 0 OR bg = ?) AND hj <> 0 AND glid = ? AND "
                     "lb IN ('子目', '估价', '主材', '设备') ORDER BY syid, id")
                     .arg(material),
                 {bill, sheet, sheet, unit});
             !rs.eof(); rs.moveNext()) {
            AnalysisLine l;
            l.id = qint64(rs.number(QStringLiteral("id")));
            l.deh = rs.text(QStringLiteral("deh"));
            l.mc = rs.text(QStringLiteral("mc"));
            l.dw = rs.text(QStringLiteral("dw"));
            // Per unit of the bill: a quota row's xs holds its bill's
            // quantity where it is set, else the bill's own quantity divides;
            // the quantity is worked with as printed, to four places.
            const double xs = rs.number(QStringLiteral("xs"));
            const double divisor = xs != 0 ? xs : billquantity;
            const double gcl = rs.number(QStringLiteral("gcl"));
            // A few pieces of equipment over many bill units are a share that
            // four places would make cents off its amount: six.
            const bool isequipment = rs.text(QStringLiteral("lb")) == QStringLiteral("设备");
            const double q =
                num::roundHalfAway(perquota ? gcl : (divisor != 0 ? gcl / divisor : 0), isequipment ? 6 : 4);
            l.quantity = num::plainText(q);
            std::array<double, Pairs> v{};
            v[Labour] = rs.number(QStringLiteral("scrgf"));
            v[Material] = rs.number(QStringLiteral("cl"));
            v[Machine] = rs.number(QStringLiteral("scjxf"));
            v[Overhead] = rs.number(QStringLiteral("glf"));
            v[Profit] = rs.number(QStringLiteral("lr"));
            // A main material's price is its own 主材费 (counted among the
            // materials where the title says so).
            if (!mainismaterial) v[MainMaterial] = rs.number(QStringLiteral("zcf"));
            v[OverheadProfit] = v[Overhead] + v[Profit];
            v[Price] = rs.number(QStringLiteral("dj"));
            // Equipment's price beyond the parts it holds is its 设备费 (the
            // whole of it where a program of its own prices it).
            if (isequipment)
                v[Equipment] = v[Price] - v[Labour] - v[Material] - v[Machine] - v[Overhead] - v[Profit] -
                               v[MainMaterial];
            for (int k = 0; k < Pairs; ++k)
                if (v[size_t(k)] != 0) {
                    l.unit[size_t(k)] = num::roundHalfAway(v[size_t(k)], 2);
                    l.total[size_t(k)] = num::roundHalfAway(q * *l.unit[size_t(k)], 2);
                }
            lines << l;
        }
    });
    if (lines.isEmpty() || !billparts || perquota) return lines;
    // The bill's figure of a column.
    const auto billfigure = [&](int k) {
        switch (k) {
        case Labour: return billparts->labour;
        case Material: return billparts->material + (mainismaterial ? billparts->mainmaterial : 0);
        case Machine: return billparts->machine;
        case Overhead: return billparts->overhead;
        case OverheadProfit: return billparts->overhead + billparts->profit;
        case Profit: return billparts->profit;
        case MainMaterial: return mainismaterial ? 0 : billparts->mainmaterial;
        case Equipment:
            return billparts->equipment;
        default: return billparts->price;
        }
    };
    AnalysisLine tail;
    tail.mc = kRoundingLine;
    tail.dw = QStringLiteral("元");
    bool any = false;
    for (int k = 0; k < Pairs; ++k) {
        // Where the bill's parts do not make its 综合单价, the 小计 sums its
        // items' parts: the line holds what the 综合单价 holds beyond its
        // items' amounts alone.
        if (k != Price && !billparts->closes) continue;
        double sum = 0;
        for (const AnalysisLine& l : lines) sum += l.total[size_t(k)].value_or(0);
        if (const double d = num::roundHalfAway(billfigure(k) - sum, 2); d != 0) {
            tail.total[size_t(k)] = d;
            any = true;
        }
    }
    if (any) lines << tail;
    return lines;
}

// The analysis sheet shows a bill's items in a fixed number of slots: a
// bill with more items than slots gets one record (page) per slot block,
// numbered in the field "分页" when the template has it.
void splitanalysisrecords(project::ProjectSession& s, Report& report, const std::optional<PagedBill>& paged) {
    const int bill = report.fieldindex(QStringLiteral("分类"));
    const int part = report.fieldindex(QStringLiteral("分页"));
    if (bill < 0 || part < 0 || !s.projectdb) return;
    const QString slottext = report.property(QStringLiteral("slotcount"));
    const int n = slottext.isEmpty() ? 20 : int(num::val(slottext));
    if (n <= 0) return;
    QList<QVariantList> records;
    for (int r = 0; r < report.recordcount(); ++r) {
        QVariantList row;
        for (int f = 0; f < report.fieldcount(); ++f) row << report.value(r, f);
        records << row;
    }
    report.clearrecords();
    for (const QVariantList& row : records) {
        const qint64 number = qint64(num::val(row[bill].toString()));
        const int items = int(analysislines(*s.projectdb, s.curunit.value_or(0), number, billsheet(paged, number),
                                            report.title())
                                  .size());
        const int blocks = items <= n ? 1 : (items + n - 1) / n;
        for (int k = 1; k <= blocks; ++k) {
            report.append();
            for (int f = 0; f < row.size(); ++f) report.setvalue(f, f == part ? QVariant(double(k)) : row[f]);
            report.post();
        }
    }
}

}  // namespace

const QStringList& analysisslotboxes() {
    static const QStringList names{
        QStringLiteral("编号"),     QStringLiteral("名称"),         QStringLiteral("单位"),
        QStringLiteral("数量"),     QStringLiteral("人工费"),       QStringLiteral("材料费"),
        QStringLiteral("机械费"),   QStringLiteral("管理费"),       QStringLiteral("管理利润费"),
        QStringLiteral("利润费"),   QStringLiteral("主材费"),       QStringLiteral("单价"),
        QStringLiteral("人工合计"), QStringLiteral("材料合计"),     QStringLiteral("机械合计"),
        QStringLiteral("管理合计"), QStringLiteral("管理利润合计"), QStringLiteral("主材合计"),
        QStringLiteral("利润合计"), QStringLiteral("合价"),         QStringLiteral("设备费"),
        QStringLiteral("设备合计")};
    return names;
}

void markitemrows(project::ProjectSession& session, qint64 itemid) {
    grid::GridData* g = session.window.mstj(session.cursheet);
    if (!g || !session.projectdb) return;
    const int r0 = g->currentRow();
    const int end = g->subtreeEnd(r0);
    const int r1 = end < r0 ? r0 : end;
    step([&] {
        db::Transaction t(*session.projectdb);
        for (int r = r1; r >= r0; --r)
            if (const auto id = sheet::gridrowid(*g, r))
                session.projectdb->execute(QStringLiteral("UPDATE tjb SET qdid = ? WHERE id = ?"), {itemid, *id});
        t.commit();
    });
}

void ProjectReportEvents::initialize(Report& report) {
    if (ProjectReport* pr = projectreport(report)) pr->status.clear();
    if (!session) return;
    project::ProjectSession& s = *session;
    const auto& ps = s.pagesettings;
    const ProjectReport::Toggles bar = toggles(report);

    // Page set-up of the project.
    if (ps[10] == QLatin1String("1") && !ps[11].isEmpty()) report.setlandscape(ps[11] == QLatin1String("0"));
    report.setlineweight(bar.boldgrid ? 2 : 1);
    if (bar.blankrows) report.setfillblank(true);
    report.setpageheaderband(!ps[0].isEmpty() || !ps[1].isEmpty() || !ps[2].isEmpty(), 0.8);
    report.setreportfootervisible(1, !ps[3].isEmpty() || !ps[4].isEmpty() || !ps[5].isEmpty());
    // The page header's boxes: the project's three page-header texts. When
    // the last run made the same boxes they stand, so that the report's
    // index of boxes lasts from bill to bill.
    const HAlign aligns[] = {HAlign::Left, HAlign::Center, HAlign::Right};
    const Dock docks[] = {Dock::Left, Dock::Center, Dock::Right};
    QList<Control> boxes;
    for (int i = 0; i < 3; ++i) {
        if (ps[size_t(i)].isEmpty()) continue;
        Control box;
        box.name = QStringLiteral("bb") + QString::number(i + 1);
        box.text = ps[size_t(i)];
        box.box = Box{0, 0, 10, 0.8};
        box.font.size = 9;
        box.align = aligns[i];
        box.valign = VAlign::Center;
        box.dock = docks[i];
        boxes << box;
    }
    if (std::as_const(report).pageheader().controls != boxes) {
        report.removepageheadercontrols();
        for (const Control& box : boxes) report.addpageheadercontrol(box);
    }

    const int tag = billtag(report);
    if (tag == 1) {
        loadreportparams(s, report);
        // The first bill's run reads the unit's bills again: a report paged
        // by bill starts there, and the project may have been opened anew.
        billpages = {};
    }
    report.setcontroltext(QStringLiteral("表尾左"), ps[3]);
    report.setcontroltext(QStringLiteral("表尾中"), ps[4]);
    report.setcontroltext(QStringLiteral("表尾右"), ps[5]);

    if (!s.projectdb || !s.projectdb->isOpen()) return;
    step([&] { billparameters(s, billpages, report, tag); });
}

void ProjectReportEvents::fetchrecord(Report& report) {
    if (!session) return;
    project::ProjectSession& s = *session;
    ReportState& st = reportstate();
    ProjectReport* pr = projectreport(report);
    const QString title = report.title();
    const qint64 unit = s.curunit.value_or(0);
    const bool open = s.projectdb && s.projectdb->isOpen();
    QString q = report.query();
    if (q.trimmed().isEmpty()) return;
    int plain = 0;
    int& billpagecount = pr ? pr->billpagecount : plain;

    // 1. Paging by bill.
    if (billpaged(q)) {
        if (st.supplementmode != 0) {
            billpagecount = st.supplementitems.isEmpty() ? 1 : int(st.supplementitems.size());
            int position = 0;
            for (int i = 0; i < st.supplementitems.size(); ++i)
                if (st.supplementitems[i].section(QLatin1Char('\\'), 0, 0) == st.supplementcode) {
                    position = i + 1;
                    break;
                }
            report.setparameter(QStringLiteral("页数"), position);
        } else {
            // The unit's bills wherever they sit in a sheet's outline, one
            // page each, sheet by sheet.
            const int count = open ? int(unitbills(s, billpages).size()) : 0;
            billpagecount = count == 0 ? 1 : count;
            const int tag = billtag(report);
            report.setparameter(QStringLiteral("页数"), tag);
            pagedbill = billonpage(s, billpages, tag);
            q = pagedbill ? pagebill(q, pagedbill->number, pagedbill->sheet) : pagebill(q, tag);
        }
        report.setparameter(QStringLiteral("总页数"), billpagecount);
    } else {
        billpagecount = 0;
        pagedbill.reset();
    }
    // 2.
    st.fetchprepared = 0;
    // 3. Quantity-formula lines without a quantity are left out (the
    // project's lines are never deleted for a report).
    static const QRegularExpression formulalines(QStringLiteral("(^|[^\\w])gcl\\."));
    if (formulalines.match(q).hasMatch()) q = addcondition(q, QStringLiteral("gcl.gcl<>0"));

    // 4.–5. The resource-quantity work tables.
    const bool supplementary = title.contains(QStringLiteral("补充子目"));
    if (supplementary && st.supplementcode.isEmpty()) return;
    // A work table that cannot be filled again still holds an earlier
    // run's rows: the report says so.
    QString workfailure, worktable = QStringLiteral("rcjsl");
    if (q.contains(QStringLiteral("rcjsl.shl")) && q.contains(QStringLiteral("cjb"))) {
        if (open)
            step([&] {
                db::Transaction t(*s.projectdb);
                s.projectdb->execute(QStringLiteral("DELETE FROM rcjsl"));
                if (title.contains(QStringLiteral("项目汇总工料机")))
                    s.projectdb->execute(QStringLiteral("INSERT INTO rcjsl (cjid, shl) SELECT cjid, sum(shl) FROM rcj1 "
                                                        "GROUP BY cjid"));
                else
                    s.projectdb->execute(QStringLiteral("INSERT INTO rcjsl (cjid, shl) SELECT cjid, sum(shl) FROM rcj "
                                                        "WHERE sc <> 0 GROUP BY cjid"));
                t.commit();
            }, &workfailure);
        // The report reads the resources' quantities this fetch wrote: its
        // fields are found by the names of the prepared list (消耗量 …), so
        // the builders group its classes as its title asks.
        st.fetchprepared = 1;
    } else if (q.contains(QStringLiteral("rcjsl"))) {
        if (st.supplementmode == -1) {
            if (st.supplementcode.isEmpty()) return;
            if (open)
                step([&] {
                    const QVariant id = s.projectdb->scalar(
                        QStringLiteral("SELECT id FROM tjb WHERE deh = ? AND glid = ? ORDER BY id"),
                        {st.supplementcode, unit});
                    if (!id.isValid() || id.isNull()) return;
                    db::Transaction t(*s.projectdb);
                    s.projectdb->execute(QStringLiteral("DELETE FROM rcjsl"));
                    s.projectdb->execute(QStringLiteral("INSERT INTO rcjsl (id1, cjid, shl) SELECT tjb.id1, hlb.cjid, "
                                                        "sum(hlb.shl * hlb.xs * tjb.gcl) FROM hlb INNER JOIN tjb ON "
                                                        "hlb.id = tjb.id WHERE tjb.id = ? AND tjb.glid = ? "
                                                        "GROUP BY tjb.id1, hlb.cjid"),
                                         {id, unit});
                    t.commit();
                }, &workfailure);
        } else {
            worktable = QStringLiteral("rcjsl1");
            loadbbset(s, &workfailure);
        }
        st.fetchprepared = 1;
        billpagecount = 0;
    }
    if (!workfailure.isEmpty())
        addstatus(report, QStringLiteral("报表“%1”取数前不能重建工作表[%2]，报表中的数据不是本单位工程当前的数据：%3")
                              .arg(title, worktable, workfailure));

    // 6. Price differences.
    if (title.contains(QStringLiteral("价差")) && s.optionflags[22] != 0 && q.contains(QStringLiteral("rcjsl.")) &&
        !q.contains(QStringLiteral("from rcj")))
        q = pricedifferencequery(s.optionflags[8] != 0);
    // 7. Composite prices.
    if (pr && pr->toggles.compositeprices && q.contains(QStringLiteral("from tjb"))) {
        q = compositeprices(q);
        report.setparameter(QStringLiteral("yslb"), QStringLiteral("报价"));
    }
    // 8. One item's rows.
    if (st.reportitemid != 0 && q.contains(QStringLiteral("tjb")) && q.contains(QStringLiteral("索引"))) {
        if (open) markitemrows(s, st.reportitemid);
        q = restricttoitem(q, st.reportitemid);
    }
    // 9. Content rows shown as the quota rows.
    if (s.optionflags[14] != 0 && title.contains(QStringLiteral("综合单价分析表")) &&
        q.contains(QStringLiteral("lb='内容'")))
        q = contentasquotarows(q);
    // 10. Parameters and the unit filter.
    const RewrittenQuery rewritten = fjgcsy(q, report, unit, title);
    if (!rewritten.unknown.isEmpty()) {
        addstatus(report, QStringLiteral("报表“%1”的查询用到参数[%2]，报表没有这个参数，没有取数。")
                              .arg(title, rewritten.unknown));
        return;
    }
    if (rewritten.query.trimmed().isEmpty()) return;
    // 11.
    QString query = rewritten.query;
    QString said;
    fetchreportrecords(s, report, query, st.fetchprepared, fetchprogress(), &said);
    addstatus(report, said);
    if (title.contains(kAnalysis)) splitanalysisrecords(s, report, pagedbill);
}

void ProjectReportEvents::pagestart(Report& report) {
    ReportState& st = reportstate();
    const ProjectReport::Toggles bar = toggles(report);
    if (!bar.pagenumbers)
        report.setparameter(QStringLiteral("编页"), QString());
    else if (st.excelexporting == 0)
        report.setparameter(QStringLiteral("编页"), QStringLiteral("第%1页").arg(runningpage(report)));

    const QString title = report.title();
    if (!title.contains(kAnalysis) || !session || !session->projectdb) return;
    project::ProjectSession& s = *session;
    db::Database& db = *s.projectdb;

    // The page's bill, and which block of its items this page shows.
    const QVariant billvalue = report.currentvalue(QStringLiteral("分类"));
    const qint64 bill = billvalue.isValid() ? qint64(num::val(billvalue.toString())) : 0;
    const QVariant partvalue = report.currentvalue(QStringLiteral("分页"));
    const int part = partvalue.isValid() && num::val(partvalue.toString()) >= 1 ? int(num::val(partvalue.toString())) : 1;

    const QList<AnalysisLine> items = analysislines(db, s.curunit.value_or(0), bill, billsheet(pagedbill, bill), title);

    const QString slottext = report.property(QStringLiteral("slotcount"));
    const int n = slottext.isEmpty() ? 20 : qMax(0, int(num::val(slottext)));
    const QStringList& boxes = analysisslotboxes();
    // The sums of the page: a sum nothing was added to stays empty.
    const QList<AnalysisPair>& pairs = analysispairs();
    QMap<QString, std::optional<double>> sums;
    for (const AnalysisPair& p : pairs)
        for (const QString& name : p.sums) sums.insert(name, std::nullopt);
    const auto writesums = [&] {
        for (auto it = sums.cbegin(); it != sums.cend(); ++it)
            report.setcontroltext(it.key(), it.value() ? num::formatDecimals(*it.value(), 2) : QString());
    };

    // The block of this page, sized by the template's first slot: its top
    // (the block's titles above it) and its height.
    const int first = (part - 1) * n;
    const int shown = qMax(0, qMin<int>(n, int(items.size()) - first));
    const Control* firstslot = report.control(boxes.first() + QStringLiteral("1"));
    const double slottop = firstslot ? firstslot->box.top : 2.9;
    const double slotheight = firstslot ? firstslot->box.height : 0.79;
    if (shown == 0) {
        if (slottext.isEmpty()) {
            report.setgroupheaderheight(2, slottop);
            for (int i = 1; i <= n; ++i)
                for (const QString& box : boxes) report.setcontrolvisible(box + QString::number(i), false);
        }
        writesums();
        return;
    }
    step([&] {
        if (items[first].id == 0) return;  // the line of the bill's rounding
        const QVariant price = db.scalar(
            QStringLiteral("SELECT scdj FROM hlb WHERE id = ? AND cjlb = 1 AND dw = '工日' ORDER BY rowid"),
            {items[first].id});
        if (price.isValid() && !price.isNull())
            report.setcontroltext(QStringLiteral("人工费单价"), num::plainText(price.toDouble()) + QStringLiteral("元/工日"));
    });
    if (slottext.isEmpty()) report.setgroupheaderheight(2, slottop + shown * slotheight);

    // Each slot's boxes are named by a box of analysisslotboxes() and the
    // slot's number; the names are made once, and each box of the page is
    // found once.
    static std::vector<QStringList> slotnames;
    while (int(slotnames.size()) < n) {
        const QString suffix = QString::number(slotnames.size() + 1);
        QStringList names;
        for (const QString& box : boxes) names << box + suffix;
        slotnames.push_back(names);
    }
    const auto at = [&boxes](const QString& box) { return int(boxes.indexOf(box)); };
    const int code = at(QStringLiteral("编号")), name = at(QStringLiteral("名称")),
              unitof = at(QStringLiteral("单位")), quantity = at(QStringLiteral("数量"));
    std::vector<std::pair<int, int>> pairboxes;  // each pair's unit box and total box
    for (const AnalysisPair& p : pairs) pairboxes.emplace_back(at(p.unit), at(p.total));
    std::vector<Control*> slot(size_t(boxes.size()), nullptr);
    for (int i = 1; i <= n; ++i) {
        const bool hasrow = i <= shown;
        const QStringList& names = slotnames[size_t(i - 1)];
        for (qsizetype b = 0; b < boxes.size(); ++b) {
            Control* c = report.control(names[b]);
            slot[size_t(b)] = c;
            if (!c) continue;
            if (slottext.isEmpty()) {
                c->visible = hasrow;
            } else {
                c->visible = true;
                c->text.clear();
            }
        }
        if (!hasrow) continue;
        const auto settext = [&slot](int box, const QString& text) {
            if (box >= 0)
                if (Control* c = slot[size_t(box)]) c->text = text;
        };
        const AnalysisLine& it = items[first + i - 1];
        settext(code, it.deh);
        settext(name, it.mc);
        settext(unitof, it.dw);
        settext(quantity, it.quantity);
        for (qsizetype k = 0; k < pairs.size(); ++k) {
            const AnalysisPair& p = pairs[k];
            const auto [unitbox, totalbox] = pairboxes[size_t(k)];
            const std::optional<double>& v = it.unit[size_t(k)];
            const std::optional<double>& total = it.total[size_t(k)];
            settext(unitbox, v ? num::formatDecimals(*v, 2) : QString());
            settext(totalbox, total ? num::formatDecimals(*total, 2) : QString());
            if (total)
                for (const QString& sum : p.sums) sums[sum] = sums.value(sum).value_or(0) + *total;
        }
    }
    writesums();
}

}  // namespace gj::reports
