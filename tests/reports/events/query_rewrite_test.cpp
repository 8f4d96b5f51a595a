// The text rules that adapt a report's query before its records are
// fetched: parameters and the unit filter, bill paging, composite prices,
// one item's rows, content rows and the price-difference query.
#include <gtest/gtest.h>

#include "reports/engine/report.h"
#include "reports/query_rewrite.h"

using namespace gj;
using namespace gj::reports;

namespace {

void withparameters(Report& r, const QStringList& names) {
    ReportTemplate t;
    t.title = QStringLiteral("清单计价表");
    for (const QString& n : names) t.parameters.append({n, false, QStringLiteral("v")});
    r.load(t);
}

}  // namespace

TEST(QueryRewrite, TheUnitFilterByTableAndShape) {
    Report r;
    withparameters(r, {QStringLiteral("索引编号"), QStringLiteral("编码")});
    struct Case {
        const char* query;
        const char* title;
        const char* expected;
        bool filtered;
    };
    const Case cases[] = {
        // Tables of a unit, with and without a condition and an order tail.
        {"select deh,mc from tjb where bg=1 order by syid", "", "select deh,mc from tjb where (bg=1) and glid=7 order by syid",
         true},
        {"select * from hzb order by LayerID", "", "select * from hzb where glid=7 order by LayerID", true},
        {"select * from rcj1 where lb=1", "", "select * from rcj1 where (lb=1) and glid=7", true},
        // Fee tables are filtered by syid; a condition of two parts joined by
        // "or" is filtered as a whole.
        {"select * from csxmb where lb='a' or lb='b' order by id", "",
         "select * from csxmb where (lb='a' or lb='b') and syid=7 order by id", true},
        // "or" inside a word (sort, orderno) or inside quotes splits nothing.
        {"select * from qtxmf where sort=1 and mc='or' order by id", "",
         "select * from qtxmf where (sort=1 and mc='or') and syid=7 order by id", true},
        // A join is kept and the filter names its table.
        {"select tjb.mc,hlb.cjid from tjb inner join hlb on tjb.id=hlb.id where tjb.bg=1 order by tjb.id", "",
         "select tjb.mc,hlb.cjid from tjb inner join hlb on tjb.id=hlb.id where (tjb.bg=1) and tjb.glid=7 order by tjb.id",
         true},
        {"select tjb.mc from tjb inner join hlb on tjb.id=hlb.id order by tjb.id", "",
         "select tjb.mc from tjb inner join hlb on tjb.id=hlb.id where tjb.glid=7 order by tjb.id", true},
        // A table's own name in the query is the filter's.
        {"select f.mc,q.deh from tjb q inner join tjb f on q.dwxs = f.id where q.bg=1 order by q.syid", "",
         "select f.mc,q.deh from tjb q inner join tjb f on q.dwxs = f.id where (q.bg=1) and q.glid=7 order by q.syid", true},
        {"select q.deh from tjb as q where q.bg=1 order by q.syid", "",
         "select q.deh from tjb q where (q.bg=1) and glid=7 order by q.syid", true},
        // A group tail keeps the filter before it.
        {"select lb,sum(hj) from tjb where bg=1 group by lb", "",
         "select lb,sum(hj) from tjb where (bg=1) and glid=7 group by lb", true},
        // A table with nothing after its name gets no filter.
        {"select * from tjb", "", "select * from tjb", false},
        // Other tables are not filtered.
        {"select * from cjb where cjlb=1", "", "select * from cjb where cjlb=1", false},
        {"select 1", "", "select 1", false},
        // The project tree below the unit's parent, on the sheet of single items.
        {"select mc from gcgl order by syid", "单项项目汇总表",
         "select mc from gcgl where substr(gcgl.syid,1,length([索引编号]))=[索引编号] order by syid", true},
        {"select mc from gcgl order by syid", "工程项目汇总表", "select mc from gcgl order by syid", false},
        // Parameters stay for binding; an unclosed bracket is dropped.
        {"select mc from tjb where deh=[编码] order by id", "",
         "select mc from tjb where (deh=[编码]) and glid=7 order by id", true},
        {"select mc from tjb where deh=[编码 order by id", "", "select mc from tjb where (deh=编码) and glid=7 order by id",
         true},
    };
    for (const Case& c : cases) {
        const RewrittenQuery got = fjgcsy(QString::fromUtf8(c.query), r, 7, QString::fromUtf8(c.title));
        EXPECT_EQ(got.query, QString::fromUtf8(c.expected)) << c.query;
        EXPECT_EQ(got.filtered, c.filtered) << c.query;
        EXPECT_TRUE(got.unknown.isEmpty()) << c.query;
    }
}

TEST(QueryRewrite, AnUnknownParameterStopsTheRewriteAndIsNamed) {
    Report r;
    withparameters(r, {QStringLiteral("编码")});
    const RewrittenQuery got =
        fjgcsy(QStringLiteral("select mc from tjb where deh=[编码] and mc=[没有] order by id"), r, 7, {});
    EXPECT_EQ(got.unknown, QStringLiteral("没有"));
    EXPECT_FALSE(got.filtered);
    // Inside quotes an unknown bracket is a pattern class, not a parameter.
    const RewrittenQuery pattern = fjgcsy(QStringLiteral("select mc from tjb where deh like '[0-9]*' order by id"), r, 7, {});
    EXPECT_TRUE(pattern.unknown.isEmpty());
    EXPECT_TRUE(pattern.filtered);
    // Only ten brackets are looked at: the eleventh stays as written, unknown or not.
    QString q = QStringLiteral("select mc from tjb where ");
    for (int i = 0; i < 10; ++i) q += QStringLiteral("deh=[编码] or ");
    q += QStringLiteral("deh=[第十一] order by id");
    const RewrittenQuery eleven = fjgcsy(q, r, 7, {});
    EXPECT_TRUE(eleven.unknown.isEmpty());
    EXPECT_TRUE(eleven.query.contains(QStringLiteral("deh=[第十一]")));
}

TEST(QueryRewrite, BillPagingCompositePricesItemRowsAndContentRows) {
    // A bill-paged query reads the bill shown.
    EXPECT_TRUE(billpaged(QStringLiteral("select * from tjb where id1=1 and lbid=2")));
    EXPECT_FALSE(billpaged(QStringLiteral("select * from tjb where id1=2")));
    EXPECT_EQ(pagebill(QStringLiteral("select * from tjb where id1=1 and lbid=2"), 3),
              QStringLiteral("select * from tjb where id1=3 and lbid=2"));
    EXPECT_EQ(pagebill(QStringLiteral("select * from tjb where lbid=2 and id1=1"), 12),
              QStringLiteral("select * from tjb where lbid=2 and id1=12 "));
    // Each sheet numbers its bills from 1: the page names its sheet too.
    EXPECT_EQ(pagebill(QStringLiteral("select * from tjb where id1=1 and lb='清单' order by syid"), 1, 10),
              QStringLiteral("select * from tjb where id1=1 and bg=10 and lb='清单' order by syid"));

    struct Case {
        const char* query;
        const char* expected;
    };
    const Case composite[] = {
        {"select deh as 编码,gcl as 工程量,dj1 as 单价,hj1 as 合价,note as 备注 from tjb",
         "select deh as 编码,gcl as 工程量,dj as 单价,hj as 合价,note as 备注 from tjb"},
        {"select deh as 编码,gcl as 工程量,dj1 as 单价,hj1 as 合价 from tjb where bg=1",
         "select deh as 编码,gcl as 工程量,dj as 单价,hj as 合价 from tjb where bg=1"},
        // Without both columns the query stands.
        {"select deh as 编码,gcl as 工程量,dj1 as 单价 from tjb", "select deh as 编码,gcl as 工程量,dj1 as 单价 from tjb"},
        {"select deh as 编码,hj as 合价 from tjb", "select deh as 编码,hj as 合价 from tjb"},
    };
    for (const Case& c : composite) EXPECT_EQ(compositeprices(QString::fromUtf8(c.query)), QString::fromUtf8(c.expected));

    const Case item[] = {
        {"select * from tjb where bg=1 and 索引>0 order by syid", "select * from tjb where (bg=1 and 索引>0) and qdid=42 order by syid"},
        // Parts joined by "or" are restricted as a whole.
        {"select * from tjb where lb='子目' or lb='清单' order by syid",
         "select * from tjb where (lb='子目' or lb='清单') and qdid=42 order by syid"},
        {"select * from tjb where bg=1", "select * from tjb where bg=1"},
        {"select * from tjb order by syid", "select * from tjb order by syid"},
    };
    for (const Case& c : item) EXPECT_EQ(restricttoitem(QString::fromUtf8(c.query), 42), QString::fromUtf8(c.expected));

    EXPECT_EQ(contentasquotarows(QStringLiteral("select * from tjb where lb='内容' and id1=1")),
              QStringLiteral("select * from tjb where  delb>=3 and lb<>'内容' and hj<>0 and id1=1"));
    EXPECT_EQ(addcondition(QStringLiteral("select gcl.gs from gcl where gcl.id=3 order by row"), QStringLiteral("gcl.gcl<>0")),
              QStringLiteral("select gcl.gs from gcl where (gcl.id=3) and gcl.gcl<>0 order by row"));
    EXPECT_EQ(addcondition(QStringLiteral("select gcl.gs from gcl"), QStringLiteral("gcl.gcl<>0")),
              QStringLiteral("select gcl.gs from gcl where gcl.gcl<>0"));
}

TEST(QueryRewrite, PriceDifferencesFilterOnTheShownDifference) {
    const QString all = pricedifferencequery(false);
    const QString differing = pricedifferencequery(true);
    EXPECT_TRUE(all.contains(QStringLiteral("where sc<>0 and cjlb<=3 order by lb,cjid")));
    EXPECT_TRUE(differing.contains(QStringLiteral("scdj*xs-dedj<>0")));
    EXPECT_FALSE(differing.contains(QStringLiteral("dedj<>scdj")));
}

TEST(QueryRewrite, WordsAreWholeAndOutsideQuotes) {
    EXPECT_EQ(findword(QStringLiteral("select fromx from t"), QStringLiteral("from")), 13);
    EXPECT_EQ(findword(QStringLiteral("select 'from' FROM t"), QStringLiteral("from")), 14);
    EXPECT_EQ(findword(QStringLiteral("select a from t where b=1"), QStringLiteral("where"), 20), -1);
    EXPECT_EQ(findword(QStringLiteral("a or b"), QStringLiteral("or")), 2);
    EXPECT_EQ(findword(QStringLiteral("sort"), QStringLiteral("or")), -1);
}
