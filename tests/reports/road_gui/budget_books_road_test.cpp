// The budget books with fees (建筑工程预算书(带取费) of the quota, bill and
// power catalogues) over sheets as a cost engineer makes them: with the
// quick wizard's project
// list (工程 › 单项 › 分部 › 分项 › items, bills under the 分项 or straight
// under a 分部), or divisions typed under a single work (a flat sheet). The
// project is made through the window (the wizard, code entry, typed
// quantities, prices typed in 工料机汇总, 汇总计算), the book clicked in
// the report tab's catalogue and what its pages print added up:
//   - each division's 小计 is its own heading's line, which is the sum of
//     the item lines within it (a bill's rounding line with them);
//   - its fee program's total line (合计, 综合合价) is that line too;
//   - 总计 is the sheet's top line;
//   - the fee lines of the divisions side by side that the fee summary
//     also prints (企业管理费, 利润) add up to the fee summary's figures,
//     and a division's fee prints the figure the fee budget prints.
#include <QDir>
#include <QPainter>

#include "../report_tab.h"
#include "../whole_figures.h"

namespace gj::test {
namespace {

// A quota or bill typed under a heading of the sheet (by its name), or
// under the row typed before it (heading empty).
struct Typed {
    const char* heading;
    const char* code;
    double quantity;
    bool bill = false;
};

// The estimate of the walk: quotas under the list's 分项 and two straight
// under the 分部 1.1.4, which has none.
const std::vector<Typed> kListQuotas = {
    {"1.1.1.1 土方工程", "A1-5", 150},    {"", "A1-23", 200},
    {"1.1.1.2 回填", "A1-25", 80},         {"", "A1-26", 40},
    {"1.1.2.1 砖砌体", "A2-1", 12},        {"", "A2-4", 25},
    {"1.1.3.1 现浇混凝土基础", "A3-2", 18}, {"", "A3-1", 6},
    {"1.1.4 其他工程", "A1-24", 300},      {"", "A3-18", 50}};

// The money columns of the books, as they name them.
const char* const kMoney[] = {"合价",     "人工合计", "材料合计", "机械合计",
                              "主材合计", "主材合价", "设备合价", "取费合计"};

using Line = QHash<QString, QString>;

bool itemline(const Line& l) {
    static const QRegularExpression item(QStringLiteral("^(子目|主材|设备|估价|人工|材料|机械|配合比|费用)$"));
    return item.match(l.value(QStringLiteral("@类别"))).hasMatch() ||
           l.value(QStringLiteral("名称")) == QStringLiteral("综合单价尾差");
}

// A printed amount; nought for an empty cell.
double money(const Line& l, const char* column) { return num::val(l.value(QString::fromUtf8(column))); }

QString describebook(const Line& l) {
    QStringList cells;
    for (const char* c : {"序号", "编码", "名称", "合价", "人工合计", "材料合计", "机械合计", "主材合价", "主材合计",
                          "设备合价", "取费合计"})
        cells << l.value(QString::fromUtf8(c));
    return cells.join(QLatin1Char('|'));
}

class BudgetBooksRoad : public ReportTabEstimate {
protected:
    QHash<qint64, qint64> parents;  // sheet 1's rows: each row's parent

    int sheetrow(const QString& name) { return data(1).findRow(name, data(1).fixedRows(), 4); }

    // The rows typed into sheet 1, each under its heading (found by name)
    // or after the row typed before it.
    void typeinto(const std::vector<Typed>& rows) {
        unit = *session()->curunit;
        window()->sstab1(0)->setCurrentIndex(1);
        settle();
        qint64 last = 0, bill = 0;
        for (const Typed& t : rows) {
            SCOPED_TRACE(t.code);
            qint64 at = last;
            if (*t.heading) {
                const int row = sheetrow(QString::fromUtf8(t.heading));
                ASSERT_GE(row, 0) << t.heading;
                at = idat(1, row);
                bill = 0;
            }
            if (t.bill) {
                last = bill = this->bill(bill ? bill : at, t.code, t.quantity);
            } else {
                last = quota(1, at, t.code, t.quantity);
            }
            ASSERT_FALSE(HasFailure());
        }
    }

    // 普工 bought at 110.00 and 标准砖 at 520.00, then 汇总计算.
    void priceit() {
        changemarketprice(QStringLiteral("000101"), 110);
        changemarketprice(QStringLiteral("材料"), QStringLiteral("020401"), 520);
        recalculate();
        EXPECT_TRUE(prompts().texts().isEmpty()) << prompts().texts().join('\n').toStdString();
    }

    // The fee summary tab's amount of a line, by name.
    double feesummary(const QString& name) {
        window()->sstab1(0)->setCurrentIndex(5);
        settle();
        grid::GridData& g = data(13);
        const int mc = fieldcolumn(13, "mc"), je = fieldcolumn(13, "je");
        for (int r = g.fixedRows(); r < g.rowCount(); ++r)
            if (g.text(r, mc) == name) return num::val(g.text(r, je));
        ADD_FAILURE() << "no " << name.toStdString() << " on the fee summary";
        return 0;
    }

    // The book clicked in the report tab's catalogue: its printed lines,
    // each with its record's 类别 and 索引 (as "@类别", "@索引").
    QList<Line> book(const QString& title) {
        parents.clear();
        for (db::Recordset rs =
                 session()->projectdb->query(QStringLiteral("SELECT id, dwxs FROM tjb WHERE glid = ?"), {unit});
             !rs.eof(); rs.moveNext())
            parents.insert(qint64(rs.number(QStringLiteral("id"))), qint64(rs.number(QStringLiteral("dwxs"))));
        openreporttab();
        EXPECT_TRUE(showreport(title)) << title.toStdString();
        QMap<int, Line> byrecord;
        for (const reports::Page& page : report().pages())
            for (const reports::PageItem& item : page.items)
                if (item.band == QLatin1String("detail") && item.record >= 0 &&
                    item.kind == reports::PageItem::Kind::Text)
                    byrecord[item.record].insert(item.name, reports::typedtext(item));
        QList<Line> lines;
        for (int r = 0; r < report().recordcount(); ++r) {
            Line l = byrecord.value(r);
            for (const char* field : {"类别", "索引"}) {
                const QString name = QString::fromUtf8(field);
                l.insert(QLatin1Char('@') + name, report().value(r, report().fieldindex(name)).toString());
            }
            lines << l;
        }
        return lines;
    }

    bool within(qint64 row, qint64 division) const {
        for (int depth = 0; row != 0 && depth < 64; ++depth, row = parents.value(row))
            if (row == division) return true;
        return false;
    }

    // What a book's pages print adds up as a checker adds it. The
    // divisions' lines (by line, with their 小计 and total fee line) are
    // returned for further checks.
    struct Division {
        int line = 0, sub = -1, carrier = -1;
        QList<int> fees;  // its fee lines
        bool outermost = true;
    };
    QList<Division> checkbook(const QList<Line>& lines) {
        QList<Division> divisions;
        for (int i = 0; i < lines.size(); ++i) {
            if (lines[i].value(QStringLiteral("@类别")) != QStringLiteral("分部")) continue;
            Division d;
            d.line = i;
            // Under the division: a blank line, transport lines, 小计, a
            // blank line, the fee lines.
            for (int j = i + 1; j < lines.size() && lines[j].value(QStringLiteral("@类别")).isEmpty(); ++j) {
                if (lines[j].value(QStringLiteral("名称")) == QStringLiteral("小计：")) d.sub = j;
                else if (d.sub >= 0 && !lines[j].value(QStringLiteral("名称")).isEmpty()) d.fees << j;
                if (!lines[j].value(QStringLiteral("人工合计")).isEmpty() && d.sub >= 0 && j != d.sub) d.carrier = j;
            }
            divisions << d;
        }
        for (Division& d : divisions)
            for (const Division& o : divisions)
                if (&o != &d && within(lines[d.line].value(QStringLiteral("@索引")).toLongLong(),
                                       lines[o.line].value(QStringLiteral("@索引")).toLongLong()))
                    d.outermost = false;
        for (const Division& d : divisions) {
            const Line& heading = lines[d.line];
            SCOPED_TRACE(heading.value(QStringLiteral("名称")).toStdString());
            EXPECT_GE(d.sub, 0) << "no 小计";
            // (A division of nothing prints no fee of no amount.)
            if (money(heading, "合价") != 0) {
                EXPECT_GE(d.carrier, 0) << "no fee line carries the division's totals";
            }
            const qint64 id = heading.value(QStringLiteral("@索引")).toLongLong();
            for (const char* column : kMoney) {
                if (!heading.contains(QString::fromUtf8(column))) continue;
                // The heading is the sum of the item lines within it.
                double items = 0;
                for (const Line& l : lines)
                    if (itemline(l) && within(l.value(QStringLiteral("@索引")).toLongLong(), id))
                        items += money(l, column);
                EXPECT_NEAR(money(heading, column), items, 1e-6) << column << " of the heading";
                if (d.sub >= 0) {
                    EXPECT_EQ(lines[d.sub].value(QString::fromUtf8(column)), heading.value(QString::fromUtf8(column)))
                        << column << " of 小计";
                }
                if (d.carrier >= 0) {
                    EXPECT_EQ(lines[d.carrier].value(QString::fromUtf8(column)),
                              heading.value(QString::fromUtf8(column)))
                        << column << " of the total fee line "
                        << lines[d.carrier].value(QStringLiteral("名称")).toStdString();
                }
            }
        }
        // 总计 is the top line, and the divisions side by side make it.
        if (lines.isEmpty()) {
            ADD_FAILURE() << "the book prints nothing";
            return divisions;
        }
        const Line& grand = lines.last();
        EXPECT_EQ(grand.value(QStringLiteral("名称")), QStringLiteral("总计："));
        for (const char* column : kMoney) {
            if (!grand.contains(QString::fromUtf8(column))) continue;
            EXPECT_EQ(grand.value(QString::fromUtf8(column)), lines.first().value(QString::fromUtf8(column)))
                << column << " of 总计 and of the top line";
            double outer = 0;
            for (const Division& d : divisions)
                if (d.outermost) outer += money(lines[d.line], column);
            EXPECT_NEAR(money(grand, column), outer, 1e-6) << column << " of 总计 and of the divisions";
        }
        return divisions;
    }

    // The fee lines named as lines of the fee summary add up over the
    // divisions side by side to its figures.
    void feesaddup(const QList<Line>& lines, const QList<Division>& divisions, const QStringList& names) {
        for (const QString& name : names) {
            double sum = 0;
            int found = 0;
            for (const Division& d : divisions)
                for (const int f : d.fees)
                    if (d.outermost && lines[f].value(QStringLiteral("名称")) == name) {
                        sum += money(lines[f], "合价");
                        ++found;
                    }
            EXPECT_GT(found, 0) << name.toStdString();
            EXPECT_NEAR(sum, feesummary(name), 1e-6)
                << name.toStdString() << " of the divisions and of the fee summary";
        }
    }

    // The numbers the list makes (1.1.1.1) and the codes of the bills
    // (12 digits) stand whole, each on one line of its column.
    void codeswhole() {
        const QStringList cut = brokencodes(report().pages(), {QStringLiteral("序号"), QStringLiteral("编码")});
        EXPECT_TRUE(cut.isEmpty()) << cut.join(QLatin1Char('\n')).toStdString();
    }

    static QString printed(const QList<Line>& lines) {
        QStringList out;
        for (const Line& l : lines) out << describebook(l);
        return out.join(QLatin1Char('\n'));
    }
};

// The quota project the wizard makes with the list 演示建筑工程目录, its
// quotas under the 分项 (and two under the 分部 1.1.4, which has none):
// each division's 小计 is its heading (砌筑工程 17,490.78, its labour
// 6,595.57), not the sum of rows that slid onto the division above
// (29,894.82); 总计 is the top line, 38,385.18 with labour 19,099.79.
TEST_F(BudgetBooksRoad, TheQuotaBookWithTheProjectListClosesEachDivisionOnItsHeading) {
    startwithnewproject(QStringLiteral("目录定额"), QStringLiteral("演示定额预算"), true);
    if (HasFatalFailure()) return;
    typeinto(kListQuotas);
    if (HasFatalFailure() || HasFailure()) return;
    priceit();
    const QList<Line> lines = book(QStringLiteral("建筑工程预算书(带取费)"));
    SCOPED_TRACE(printed(lines).toStdString());
    const QList<Division> divisions = checkbook(lines);
    codeswhole();
    ASSERT_EQ(divisions.size(), 4);
    const Line& masonry = lines[divisions[1].sub];
    EXPECT_EQ(describebook(masonry), QStringLiteral("||小计：|17490.78|6595.57|10661.61|233.60|0.00||0.00|"));
    EXPECT_EQ(lines[divisions[2].carrier].value(QStringLiteral("合价")), QStringLiteral("9409.10"));
    EXPECT_EQ(describebook(lines.last()), QStringLiteral("||总计：|38385.18|19099.79|18388.69|896.70|0.00||0.00|"));
    feesaddup(lines, divisions, {QStringLiteral("企业管理费"), QStringLiteral("利润")});
}

// The same estimate typed on a flat sheet (插入子项: the single work, under
// it a division for each part): 总计 is the top line's 38,385.18, not the
// fee programs' 38,385.17, and 1.1.3's 合计 its heading's 9,409.10.
TEST_F(BudgetBooksRoad, TheQuotaBookOfAFlatSheetTotalsItsRows) {
    startwithnewproject(QStringLiteral("平铺定额"), QStringLiteral("演示定额预算"));
    if (HasFatalFailure()) return;
    unit = *session()->curunit;
    window()->sstab1(0)->setCurrentIndex(1);
    settle();
    click(QStringLiteral("miEgc"));
    const qint64 top = idat(1, data(1).currentRow());
    const int name = int(number(QStringLiteral("SELECT col FROM bg WHERE bgid = 1 AND gs = 'mc'")));
    const qint64 single = newrow(1, top, "miEgc");
    typeat(1, rowat(1, single), name, QStringLiteral("1.1 建筑与装饰工程"));
    for (const char* division :
         {"1.1.1 土石方工程", "1.1.2 砌筑工程", "1.1.3 混凝土及钢筋混凝土工程", "1.1.4 其他工程"}) {
        const qint64 d = newrow(1, single, "miEgc");
        typeat(1, rowat(1, d), name, QString::fromUtf8(division));
        ASSERT_EQ(text(QStringLiteral("SELECT lb FROM tjb WHERE id = %1").arg(d)), QStringLiteral("分部"));
    }
    std::vector<Typed> flat;
    for (const Typed& t : kListQuotas) {
        static const QHash<QString, const char*> divisionof{{"1.1.1.1 土方工程", "1.1.1 土石方工程"},
                                                            {"1.1.1.2 回填", ""},
                                                            {"1.1.2.1 砖砌体", "1.1.2 砌筑工程"},
                                                            {"1.1.3.1 现浇混凝土基础", "1.1.3 混凝土及钢筋混凝土工程"},
                                                            {"1.1.4 其他工程", "1.1.4 其他工程"}};
        flat.push_back({*t.heading ? divisionof.value(QString::fromUtf8(t.heading)) : "", t.code, t.quantity});
    }
    typeinto(flat);
    if (HasFatalFailure() || HasFailure()) return;
    priceit();
    const QList<Line> lines = book(QStringLiteral("建筑工程预算书(带取费)"));
    SCOPED_TRACE(printed(lines).toStdString());
    const QList<Division> divisions = checkbook(lines);
    ASSERT_EQ(divisions.size(), 4);
    EXPECT_EQ(lines[divisions[2].carrier].value(QStringLiteral("合价")), QStringLiteral("9409.10"));
    EXPECT_EQ(lines.last().value(QStringLiteral("合价")), QStringLiteral("38385.18"));
    feesaddup(lines, divisions, {QStringLiteral("企业管理费"), QStringLiteral("利润")});
}

// The bill project the wizard makes with the list, its bills under the
// 分项 and one straight under the 分部 1.1.4, each with its quota, and the
// book of the bill catalogue with its fee program's lines (option 27, which
// no window offers: the project's own setting, as a template carries it):
// each bill and its quota rows count once (总计 is the top line), and the
// 综合合价 line is its division's bills, not its quotas' totals.
TEST_F(BudgetBooksRoad, TheBillBookWithTheProjectListCountsEachBillOnce) {
    startwithnewproject(QStringLiteral("目录清单"), QStringLiteral("演示清单计价"), true);
    if (HasFatalFailure()) return;
    typeinto({{"1.1.1.1 土方工程", "010101003", 150, true}, {"", "A1-5", 150},
              {"", "010101001", 200, true},               {"", "A1-23", 200},
              {"1.1.2.1 砖砌体", "010401001", 12, true},   {"", "A2-1", 12},
              {"", "010401003", 25, true},                {"", "A2-4", 25},
              {"1.1.4 其他工程", "010103001", 80, true},   {"", "A1-25", 80}});
    if (HasFatalFailure() || HasFailure()) return;
    session()->optionflags[27] = -1;
    priceit();
    const QList<Line> lines = book(QStringLiteral("建筑工程预算书(带取费)"));
    SCOPED_TRACE(printed(lines).toStdString());
    const QList<Division> divisions = checkbook(lines);
    codeswhole();
    ASSERT_EQ(divisions.size(), 4);
    for (const Division& d : divisions) {
        if (d.carrier < 0) continue;
        EXPECT_EQ(lines[d.carrier].value(QStringLiteral("名称")), QStringLiteral("综合合价"));
    }
    EXPECT_EQ(lines.last().value(QStringLiteral("合价")), QStringLiteral("33796.15"));
    EXPECT_EQ(lines.last().value(QStringLiteral("人工合计")), QStringLiteral("17406.57"));
    // With GUJIA_GALLERY set, the book's first page is saved there as
    // printed (6 dots a mm).
    if (const QString gallery = qEnvironmentVariable("GUJIA_GALLERY"); !gallery.isEmpty()) {
        QDir().mkpath(gallery);
        const reports::Page& page = report().pages().first();
        QImage picture(int(page.size.width() * 6), int(page.size.height() * 6), QImage::Format_RGB32);
        picture.fill(Qt::white);
        QPainter painter(&picture);
        painter.scale(0.06, 0.06);
        reports::paintpage(painter, page);
        painter.end();
        EXPECT_TRUE(picture.save(gallery + QStringLiteral("/68_bill_budget_book_with_fees.png")));
    }
}

// The power line from its template (two divisions side by side, the first
// with a division of its own within it, 普工 bought dearer, 汇总计算): the
// book with fees and the fee budget (费用预算表) print each division's
// 企业管理费 and 利润 as one figure (not 696.10 in the book and 696.11 in the
// fee budget), and the divisions' figures add up to the fee summary's.
TEST_F(BudgetBooksRoad, TheLinesBookAndFeeBudgetPrintEachDivisionsFeesAlike) {
    pricedline();
    if (HasFatalFailure() || HasFailure()) return;
    const QList<Line> lines = book(QStringLiteral("建筑工程预算书(带取费)"));
    SCOPED_TRACE(printed(lines).toStdString());
    const QList<Division> divisions = checkbook(lines);
    feesaddup(lines, divisions, {QStringLiteral("企业管理费"), QStringLiteral("利润")});
    // Each division side by side: its fee lines by name.
    QHash<QString, QHash<QString, QString>> inbook;  // division → fee → amount
    for (const Division& d : divisions)
        if (d.outermost)
            for (const int f : d.fees)
                inbook[lines[d.line].value(QStringLiteral("名称"))].insert(lines[f].value(QStringLiteral("名称")),
                                                                         lines[f].value(QStringLiteral("合价")));
    ASSERT_EQ(inbook.size(), 2);
    // The fee budget: a column per division, titled by its name.
    const QList<Line> budget = book(QStringLiteral("费用预算表"));
    int compared = 0;
    for (const reports::ColumnDef& col : report().definition().detail.columns) {
        if (!col.visible || !inbook.contains(col.title)) continue;
        for (const Line& l : budget)
            for (const char* fee : {"企业管理费", "利润"})
                if (l.value(QStringLiteral("名称")) == QString::fromUtf8(fee)) {
                    EXPECT_EQ(l.value(col.name), inbook[col.title].value(QString::fromUtf8(fee)))
                        << fee << " of " << col.title.toStdString() << " in the fee budget and in the book";
                    ++compared;
                }
    }
    EXPECT_EQ(compared, 4);
}

}  // namespace
}  // namespace gj::test
