// The named values of a unit's fee formulas: stored variables, the summary
// rows, the building and installation totals, the derived families (ticks,
// earthwork, fee files, divisions, provisional items) and the fee bases; a
// small unit worked by hand from its item rows through the roll-up, the
// unit totals and the variables.
#include "calc/fee_tables.h"
#include "calc/rollup.h"
#include "calc/unit_values.h"
#include "fee_tables_fixture.h"
#include "platform/db/recordset.h"

#include <bit>

using namespace gj;
using namespace gj::calc;

namespace {

struct UnitVariables : test::FeeTablesFixture {
    void SetUp() override {
        FeeTablesFixture::SetUp();
        s.curgrid = 13;  // fee summary: values in the total format
        s.cursheet = 1;
        rollupstate(s) = {};
    }
    // A row of unit 3; deh and zj empty unless given.
    void row(qint64 id, const QString& lb, int delb, int lbid, qint64 parent, double gcl, int bg = 1,
             const QString& more = {}, const QVariantList& values = {}) {
        d().execute(
            "INSERT INTO tjb (id, glid, bg, syid, lbid, dwxs, lb, delb, gcl, zjid, mc, fy) "
            "VALUES (?,3,?,?,?,?,?,?,?,1,?,?)",
            {id, bg, id, lbid, parent, lb, delb, gcl, QStringLiteral("行%1").arg(id), QString::number(bg)});
        if (!more.isEmpty()) {
            QVariantList p = values;
            p << id;
            d().execute("UPDATE tjb SET " + more + " WHERE id = ?", p);
        }
    }
    std::optional<double> value(const QString& name) { return s.parser.constant(name); }
    QStringList column(const QString& sql) {
        QStringList out;
        for (db::Recordset rs = d().query(sql); !rs.eof(); rs.moveNext()) out << rs.field(0).toString();
        return out;
    }
    // Names of the parser starting with a prefix (case as stored: upper).
    QStringList names(const QString& prefix) {
        QStringList out;
        for (const QString& n : s.parser.constantNames())
            if (n.startsWith(prefix.toUpper())) out << n;
        out.sort();
        return out;
    }
};

#define EXPECT_VALUE(name, expected)                 \
    do {                                             \
        const auto v_ = value(QStringLiteral(name)); \
        ASSERT_TRUE(v_.has_value()) << name;         \
        EXPECT_DOUBLE_EQ(*v_, (expected)) << name;   \
    } while (0)
#define EXPECT_UNDEFINED(name) EXPECT_FALSE(value(QStringLiteral(name)).has_value()) << name

}  // namespace

// Top row 1 > division A (id 2) > items 3 (ticked in check3) and 4, both in
// fee file 1:
//   item 3: 2 × (rgf 18.1825 + clf 50 + jxf 2.5) = hj 141.365, scrgf 20
//   item 4: 1.5 × (rgf 20 + clf 8.01 + jxf 0)   = hj  42.015, scrgf 24
// Σrgf·gcl = 36.365 + 30 = 66.365, Σclf·gcl = 100 + 12.015 = 112.015,
// Σjxf·gcl = 5, Σhj = 183.38, Σscrgf·gcl = 40 + 36 = 76.
TEST_F(UnitVariables, SmallUnitWorkedByHandFromItsRows) {
    d().execute("INSERT INTO zjb (glid, fy, LayerID, \"row\", gs) VALUES (3, '1', '001', 1, 'hj')");
    row(1, "工程", 0, 0, 0, 1);
    row(2, "分部", 0, 1, 1, 1, 1, "deh = 'A', zj = '1'");
    row(3, "子目", 3, 2, 2, 2, 1,
        "rgf = 18.1825, clf = 50, jxf = 2.5, scrgf = 20, hj = 141.365, fbid = 2, check3 = -1");
    row(4, "子目", 3, 2, 2, 1.5, 1, "rgf = 20, clf = 8.01, jxf = 0, scrgf = 24, hj = 42.015, fbid = 2");
    for (auto [syid, bl] : {std::pair{"0101", "zjf"}, std::pair{"0102", "rgf"}, std::pair{"0103", "clf"},
                            std::pair{"0104", "jxf"}, std::pair{"0109", "scrgf"}, std::pair{"0301", "dezjf"}})
        variable(syid, bl);
    variable("0901", "gj_zjf", 2);
    s.libraries.featureflags[2] = true;  // the layout has the check3 column

    rollupsheet(s, 1);
    ASSERT_TRUE(sumunittotals(s).ok);
    loadunitvars(s);

    // Unit totals: each sum to 2 decimals, a tie to the even digit.
    EXPECT_MONEY_EQ(var("zjf").toDouble(), 183.38);
    EXPECT_DOUBLE_EQ(var("rgf").toDouble(), 66.36);   // 66.365
    EXPECT_DOUBLE_EQ(var("clf").toDouble(), 112.02);  // 112.015
    EXPECT_DOUBLE_EQ(var("jxf").toDouble(), 5);
    EXPECT_DOUBLE_EQ(var("scrgf").toDouble(), 76);
    EXPECT_MONEY_EQ(var("dezjf").toDouble(), 183.38);
    EXPECT_MONEY_EQ(unitfield("jzf"), 183.38);
    // Summary rows from the stored totals, in the parser and in xtbl.
    EXPECT_VALUE("dezjfhj", 183.38);  // 66.36 + 112.02 + 5
    EXPECT_DOUBLE_EQ(var("dezjfhj").toDouble(), 183.38);
    EXPECT_VALUE("rgfhj", 76);
    EXPECT_VALUE("jzzj", 183.38);
    // Families: cents, a tie away from zero.
    EXPECT_VALUE("fy1", 183.38);
    EXPECT_VALUE("fy1rgf", 66.37);  // 66.365
    EXPECT_VALUE("fy1clf", 112.02);
    EXPECT_VALUE("fy1zjf", 183.38);
    EXPECT_VALUE("fy1rgjc", 9.64);  // 76 - 66.365 = 9.635
    EXPECT_VALUE("bqf", 141.37);    // 141.365
    EXPECT_VALUE("bqf_rgf", 36.37);
    EXPECT_VALUE("bqf_zjf", 141.37);
    EXPECT_VALUE("A", 183.38);
    EXPECT_VALUE("Argf", 66.37);
    EXPECT_VALUE("Argjc", 9.64);
    EXPECT_VALUE("Abqf_rgf", 36.37);
    // zgcf = dezjfhj - bqf_zjf - gj_zjf (stored) = 183.38 - 141.37 - 2.
    EXPECT_VALUE("zgcf", 40.01);
    EXPECT_VALUE("zgcf_rgf", 29.99);  // 66.36 - 36.37
}

TEST_F(UnitVariables, ParserRebuiltStoredValuesWinSummaryRowsMadeOnce) {
    s.fees.jrbl("left", 9.0);  // from the unit shown before
    variable("0101", "zjf", 1000);
    variable("0102", "rgf", 300);
    variable("0103", "clf", 200);
    variable("0104", "jxf", 50);
    variable("0109", "scrgf", 330);
    variable("0210", "srgf", 20);
    variable("0201", "jzjf", 400);
    variable("0301", "sbf", 7);
    variable("0920", "jgc", 11);       // stored under a derived name: wins
    variable("0921", "zjfhj", 99999);  // a summary name: replaced
    d().execute("INSERT INTO xtbl (glid, syid, bl, mc, je) VALUES (3, '0922', 'nothing', 'x', NULL)");
    d().execute(
        "INSERT INTO rcj (cjid, lb, shl, scdj, xs, sc, zcf) VALUES ('M1', 1, 2, 50, 1, -1, '甲供材')");
    row(1, "工程", 0, 0, 0, 1, 1, "qyglf = 12.5");
    row(2, "工程", 0, 0, 0, 1, 10, "qyglf = 0.25");

    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        loadunitvars(s);
        EXPECT_UNDEFINED("left");
        EXPECT_UNDEFINED("PI");
        EXPECT_UNDEFINED("nothing");
        EXPECT_VALUE("jgc", 11);
        EXPECT_VALUE("rgfhj", 350);
        EXPECT_VALUE("dezjfhj", 550);
        EXPECT_VALUE("zjfhj", 350);  // rgfhj + clfhj + jxfhj, clfhj and jxfhj 0
        EXPECT_DOUBLE_EQ(var("zjfhj").toDouble(), 350);
        EXPECT_VALUE("fsf", 12.75);
        EXPECT_DOUBLE_EQ(var("fsf").toDouble(), 12.75);
        // No fee summary with a building or installation total.
        EXPECT_VALUE("jzzj", 1000);
        EXPECT_VALUE("azzj", 400);
        EXPECT_VALUE("xmzj", 1407);
        EXPECT_FALSE(var("jzzj").isValid());  // the parser only
        // The seven rows, once, with their codes and captions.
        EXPECT_EQ(column("SELECT syid || ' ' || bl || ' ' || mc FROM xtbl WHERE glid = 3 AND syid BETWEEN "
                         "'0310' AND '0316' ORDER BY syid"),
                  (QStringList{"0310 rgfhj 总市场人工费", "0311 clfhj 总市场材料费",
                               "0312 jxfhj 总市场机械费", "0313 zjfhj 总市场直接费",
                               "0314 dezjfhj 定额直接费", "0315 js_dezjfhj 措施直接费", "0316 fsf 风险费"}));
    }
    // One of the seven is enough to make none.
    d().execute("DELETE FROM xtbl WHERE bl <> 'rgfhj'");
    loadunitvars(s);
    EXPECT_EQ(d().scalar("SELECT count(*) FROM xtbl WHERE glid = 3").toInt(), 1);
    // The report copy is not written.
    EXPECT_EQ(d().scalar("SELECT count(*) FROM sxtbl").toInt(), 0);
}

TEST_F(UnitVariables, BuildingAndInstallationTotalsFromFeeSummaries) {
    variable("0101", "zjf", 1000);
    variable("0201", "jzjf", 400);
    struct Case {
        const char* name;
        const char* jzzjnote;
        const char* azzjnote;
        double jzzj, azzj, xmzj;
    };
    const Case cases[] = {
        {"both computed", "1234.5", "200", 1234.5, 200, 1434.5},
        // "修改" is no number: jzzj is left as stored (undefined here).
        {"one changed", "修改", "200", 0, 200, 200},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        d().execute("DELETE FROM fylist");
        d().execute("INSERT INTO fylist (id, lb, mc, zj, note, glid) VALUES (1, -1, '建筑', 'jzzj', ?, 3)",
                    {QString::fromUtf8(c.jzzjnote)});
        d().execute("INSERT INTO fylist (id, lb, mc, zj, note, glid) VALUES (2, -1, '安装', 'azzj', ?, 3)",
                    {QString::fromUtf8(c.azzjnote)});
        d().execute("INSERT INTO fylist (id, lb, mc, zj, note, glid) VALUES (1, -1, '别的', 'jzzj', '5', 4)");
        loadunitvars(s);
        EXPECT_DOUBLE_EQ(value("jzzj").value_or(0), c.jzzj);
        EXPECT_VALUE("azzj", c.azzj);
        EXPECT_VALUE("xmzj", c.xmzj);
    }
}

TEST_F(UnitVariables, EarthworkAndRockworkFromTheirThresholds) {
    // 子目 rows of sheet 1: earthwork 60 + 2 × 20 (unitxs) = 100 m3, rockwork 30.
    row(1, "子目", 3, 0, 0, 60, 1, "hzlb1 = 90, unitxs = 1, hj = 600, rgf = 4, scrgf = 5");
    row(2, "子目", 3, 0, 0, 2, 1, "hzlb1 = 90, unitxs = 20, hj = 400, rgf = 50");
    row(3, "子目", 3, 0, 0, 30, 1, "hzlb1 = 91, unitxs = 1, hj = 90, rgf = 1");
    row(4, "子目", 3, 0, 0, 500, 10, "hzlb1 = 90, unitxs = 1, hj = 1");  // another sheet
    variable("0102", "rgf", 1000);
    struct Case {
        double earth, rock;
        bool tf, sf;
    };
    const Case cases[] = {{100, 30, true, true}, {101, 31, false, false}, {0, 0, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.earth);
        s.libraries.earthqty = c.earth;
        s.libraries.earthqtyvalue = c.rock;
        loadunitvars(s);
        if (c.tf) {
            EXPECT_VALUE("tf", 1000);
            EXPECT_VALUE("tfrgf", 340);   // 60 × 4 + 2 × 50
            EXPECT_VALUE("tfrgjc", -40);  // 300 - 340
            EXPECT_VALUE("sfrgf", 30);
        } else {
            EXPECT_TRUE(names("tf").isEmpty());
            EXPECT_TRUE(names("sf").isEmpty());
        }
        EXPECT_VALUE("zgcf_rgf", c.tf ? 630 : 1000);  // 1000 - 340 - 30
    }
}

TEST_F(UnitVariables, DivisionsAndChaptersByCodeThenChapterNumber) {
    struct Row {
        qint64 id;
        int bg;
        const char* deh;
        const char* zj;
        double hj;
    };
    const Row rows[] = {
        {1, 1, "3", nullptr, 10},      // numeric code: j3
        {2, 1, "11", nullptr, 20},     // j11
        {3, 1, "1", nullptr, 30},      // a code 1 after 11 is new: j1
        {4, 1, "3", "2", 40},          // code used: chapter 2 on sheet 1 gives j2
        {5, 10, nullptr, "2", 50},     // chapter 2 used already: nothing
        {6, 10, nullptr, "5", 60},     // chapter on sheet 10: js5
        {7, 1, "A-1", nullptr, 70},    // not a name: nothing
        {8, 1, nullptr, nullptr, 80},  // neither: nothing
        {9, 10, "B", "7", 90},         // B
    };
    for (const Row& r : rows)
        row(r.id, "分部", 0, 0, 0, 1, r.bg, "deh = ?, zj = ?, hj = ?, rgf = ?, scrgf = ?, dezcf = 1.005",
            {r.deh ? QVariant(QString::fromLatin1(r.deh)) : QVariant(),
             r.zj ? QVariant(QString::fromLatin1(r.zj)) : QVariant(), r.hj, r.hj / 10, r.hj / 5});
    loadunitvars(s);
    EXPECT_VALUE("j3", 10);
    EXPECT_VALUE("j3rgf", 1);
    EXPECT_VALUE("j3scrgf", 2);
    EXPECT_VALUE("j3rgjc", 1);
    EXPECT_VALUE("j3dzcf", 1.01);
    EXPECT_VALUE("j11", 20);
    EXPECT_VALUE("j1", 30);
    EXPECT_VALUE("j2", 40);
    EXPECT_VALUE("js5", 60);
    EXPECT_VALUE("js5rgf", 6);
    EXPECT_VALUE("B", 90);
    EXPECT_UNDEFINED("js2");
    EXPECT_UNDEFINED("j7");
    EXPECT_UNDEFINED("js7");
    // Without the tick flags no division gets tick families.
    EXPECT_TRUE(names("j3bqf").isEmpty());
    EXPECT_TRUE(names("bqf").isEmpty());
}

TEST_F(UnitVariables, TicksAndProvisionalItems) {
    row(1, "子目", 3, 0, 0, 1, 1, "hj = 100, rgf = 10, check1 = -1, check2 = -1");
    row(2, "子目", 3, 0, 0, 1, 1, "hj = 50, rgf = 5, check1 = -1");
    row(3, "子目", 3, 0, 0, 1, 10, "hj = 7, rgf = 7, check1 = -1");  // sheet 10: not summed
    s.libraries.featureflags = {true, false, true};
    loadunitvars(s);
    EXPECT_VALUE("gjf", 150);
    EXPECT_VALUE("gjf_rgf", 15);
    EXPECT_UNDEFINED("spt");    // flag 1 off
    EXPECT_UNDEFINED("bqf");    // flag on, nothing ticked
    EXPECT_UNDEFINED("zdzjf");  // no provisional rows
    EXPECT_UNDEFINED("zbq_zjf");
    EXPECT_UNDEFINED("zqf_zjf");

    row(4, "估价", 3, 0, 0, 2, 1, "hj = 40, rgf = 3, clf = 7, jxf = 0, check3 = -1");
    row(5, "估价", 3, 0, 0, 1, 10, "hj = 25, rgf = 1.005, clf = 0, jxf = 0");
    loadunitvars(s);
    EXPECT_VALUE("zdrgf", 7.01);   // 6 + 1.005
    EXPECT_VALUE("zdzjf", 21.01);  // 6 + 14 + 1.005
    EXPECT_UNDEFINED("zd");
    EXPECT_VALUE("zbq_rgf", 6);
    EXPECT_VALUE("zbq_clf", 14);
    EXPECT_VALUE("zqf_rgf", 1.01);
    EXPECT_UNDEFINED("zqf");
}

TEST_F(UnitVariables, ResourceAndInformationValues) {
    d().execute(
        "INSERT INTO rcj (cjid, lb, shl, scdj, xs, sc, zcf) VALUES "
        "('M1', 1, 2, 50, 1.1, -1, '甲供材'), ('M2', 1, 1, 1000, 1, 0, '甲供材'), "
        "('M3', 2, 3, 10, 1, -1, '甲供材')");
    d().execute("INSERT INTO gcxx (syid, id, bl, mc, nr) VALUES ('0101', 6, 'jzmj', '建筑面积', '1250.5')");
    loadunitvars(s);
    EXPECT_VALUE("jgc", 110);  // the market price applies only to M1
    EXPECT_VALUE("jjgc", 30);
    EXPECT_VALUE("jzmj", 1250.5);
}

// The fee-file families summed in one pass over the unit's rows must be
// what a statement per file gives, to the last bit. Items of file a (spelled
// a and A) in rowid order hold 1e16, 0.1, -1e16, which the files' statements
// add in the sheet's order (sheet, kind, bill number): 1e16 - 1e16 + 0.1 =
// 0.1, not the 0 of rowid order. Files 1 and 1zjf both make FY1ZJF: the
// first file in name order wins. File n has no amount, file m no labour,
// file x a labour sum of +inf and -inf (NULL); file B is another unit's,
// the empty name and a bill's file count nowhere.
TEST_F(UnitVariables, FeeFilesSummedInOnePassGiveWhatEachFileStatementGives) {
    const char* const rows =
        "INSERT INTO tjb (id, glid, bg, lb, id1, fy, hj, rgf, clf, jxf, gcl) VALUES "
        "(11, 3, 1, '子目', 1, 'a', 1e16, 1e16, 0, 0, 1), (12, 3, 10, '子目', 1, 'A', 0.1, 0.1, 0, 0, 1), "
        "(13, 3, 1, '子目', 2, 'a', -1e16, -1e16, 0, 0, 1), (14, 4, 1, '子目', 1, 'A', 5, 5, 0, 0, 1), "
        "(15, 3, 1, '清单', 1, 'a', 100, 100, 0, 0, 1), "
        "(21, 3, 1, '子目', 3, '1zjf', 7, 1, 0, 0, 1), (22, 3, 1, '子目', 4, '1', 5, 1, 0, 0, 2), "
        "(31, 3, 1, '子目', 5, 'n', NULL, 1, 0, 0, 1), (32, 3, 1, '子目', 6, 'm', 3, NULL, 0, 0, 1), "
        "(33, 3, 1, '子目', 7, 'x', 1, 1e300, 0, 0, 1e300), (34, 3, 1, '子目', 8, 'x', 1, -1e300, 0, 0, 1e300), "
        "(35, 4, 1, '子目', 1, 'B', 4, 1, 0, 0, 1), (36, 3, 1, '子目', 9, '', 9, 1, 0, 0, 1), "
        "(37, 3, 1, '子目', 10, '甲', 2, 1, 0, 0, 1), (38, 3, 1, '子目', 11, 'Z', 1, 1, 0, 0, 1);";
    // Every name of the parser and its value's bits.
    const auto constants = [&](bool onepass) {
        setfeefilesums(onepass);
        loadunitvars(s);
        setfeefilesums(true);
        QStringList out;
        for (const QString& n : s.parser.constantNames())
            out << n + QLatin1Char(' ') + QString::number(std::bit_cast<quint64>(*s.parser.constant(n)), 16);
        out.sort();
        return out;
    };
    const struct {
        const char* name;
        const char* more;
    } cases[] = {
        {"one pass", ""},
        // The pass gives up on an amount stored as text.
        {"a text amount", "INSERT INTO tjb (id, glid, bg, lb, id1, fy, hj) VALUES (40, 3, 1, '子目', 12, 'a', 'abc');"},
        // A file's statement and the pass would read the rows by other plans.
        {"an index on the file", "CREATE INDEX tjb_fy ON tjb (fy);"},
    };
    for (const auto& c : cases) {
        d().execute("DELETE FROM tjb");
        d().execute("DROP INDEX IF EXISTS tjb_fy");
        d().executeScript(QString::fromUtf8(rows) + QString::fromUtf8(c.more));
        const QStringList plain = constants(false);
        EXPECT_EQ(constants(true), plain) << c.name;
    }
    // What the files' statements give on the first case's rows.
    d().execute("DELETE FROM tjb");
    d().execute("DROP INDEX tjb_fy");
    d().executeScript(QString::fromUtf8(rows));
    loadunitvars(s);
    EXPECT_VALUE("fya", 0.1);
    EXPECT_VALUE("fyargf", 0.1);
    EXPECT_VALUE("fy1zjf", 2);
    EXPECT_VALUE("fy1", 5);
    EXPECT_VALUE("fym", 3);
    EXPECT_UNDEFINED("fymrgf");
    EXPECT_VALUE("fyx", 2);
    EXPECT_UNDEFINED("fyxrgf");
    EXPECT_VALUE("fyz", 1);
    EXPECT_UNDEFINED("fyn");
    EXPECT_UNDEFINED("fyb");
    EXPECT_UNDEFINED("fy");
}

// The statements over one kind of row of the unit (estimates, top rows,
// fee rows) read through a seek per sheet must add the rows as the unit-wide
// statement does: by sheet, then bill number. Sheet 19's estimate is stored
// first, so rowid order would add 0.1 + 1e16 - 1e16 + 2 = 2, sheet order
// gives 1e16 + 2 - 1e16 + 0.1 = 2.1; a sheet left out or read in descending
// order shows as well. Unit 4's
// rows count nowhere; a row without a sheet number, or with a text one,
// keeps the unit-wide statements.
TEST_F(UnitVariables, SeeksBySheetGiveWhatTheUnitWideStatementsGive) {
    const char* const rows =
        "INSERT INTO tjb (glid, bg, lb, lbid, id1, hj, rgf, gcl, qyglf, mc, check3) VALUES "
        "(3, 19, '估价', 1, 1, 0.1, 0.1, 1, NULL, NULL, 0), (3, 1, '估价', 1, 2, 1e16, 1e16, 1, NULL, NULL, -1), "
        "(3, 10, '估价', 1, 1, -1e16, -1e16, 1, NULL, NULL, 0), (3, 5, '估价', 1, 1, 2, 2, 1, NULL, NULL, 0), "
        "(4, 1, '估价', 1, 1, 50, 50, 1, NULL, NULL, 0), (3, 5, '子目', 1, 1, 7, 7, 1, NULL, NULL, 0), "
        "(3, 19, '工程', 0, 1, 0.1, 0.1, 1, 0.1, NULL, 0), (3, 1, '工程', 0, 1, 1e16, 1e16, 1, 1e16, NULL, 0), "
        "(3, 10, '工程', 0, 1, -1e16, -1e16, 1, -1e16, NULL, 0), "
        "(3, 19, '费用', 1, 1, 0.1, NULL, 1, NULL, '运费', 0), (3, 1, '费用', 1, 1, 1e16, NULL, 1, NULL, '运费', 0), "
        "(3, 10, '费用', 1, 1, -1e16, NULL, 1, NULL, '运费', 0), (3, 10, '费用', 1, 2, 4, NULL, 1, NULL, '税', 0);";
    for (auto [syid, bl] : {std::pair{"0301", "dezjf"}, std::pair{"0302", "dergf"}, std::pair{"0392", "dezdj"},
                            std::pair{"0316", "fsf"}})
        variable(syid, bl, -1);
    // Every variable of the unit and every name of the parser, with its
    // value's bits.
    const auto results = [&](bool seeks) {
        setunitsheetseeks(seeks);
        const bool ok = sumunittotals(s).ok;
        loadunitvars(s);
        setunitsheetseeks(true);
        QStringList out{ok ? QStringLiteral("ok") : QStringLiteral("failed")};
        for (db::Recordset rs = d().query("SELECT bl, je FROM xtbl WHERE glid = 3 ORDER BY rowid"); !rs.eof();
             rs.moveNext())
            out << rs.text(QStringLiteral("bl")) + QLatin1Char(' ') +
                       QString::number(std::bit_cast<quint64>(rs.number(QStringLiteral("je"))), 16);
        for (const QString& n : s.parser.constantNames())
            out << n + QLatin1Char(' ') + QString::number(std::bit_cast<quint64>(*s.parser.constant(n)), 16);
        return out;
    };
    const struct {
        const char* name;
        const char* more;
        bool seeks;  // whether the statements are narrowed to the sheets
    } cases[] = {
        {"by sheet", "", true},
        {"a row without a sheet", "INSERT INTO tjb (glid, bg, lb, id1, hj) VALUES (3, NULL, '估价', 1, 0.5);", false},
        {"a sheet named by text", "INSERT INTO tjb (glid, bg, lb, id1, hj) VALUES (3, 'x', '估价', 1, 0.5);", false},
    };
    const QString estimates = QStringLiteral("SELECT sum(hj) FROM tjb WHERE glid = ? AND lb = '估价'");
    for (const auto& c : cases) {
        d().execute("DELETE FROM tjb");
        d().executeScript(QString::fromUtf8(rows) + QString::fromUtf8(c.more));
        EXPECT_EQ(UnitSheets(d(), 3).narrowed(estimates, {3}).sql != estimates, c.seeks) << c.name;
        const QStringList plain = results(false);
        EXPECT_EQ(results(true), plain) << c.name;
    }
    // What the unit-wide statements give on the first case's rows.
    d().execute("DELETE FROM tjb");
    d().executeScript(QString::fromUtf8(rows));
    ASSERT_TRUE(sumunittotals(s).ok);
    EXPECT_DOUBLE_EQ(var("dezdj").toDouble(), 2.1);
    EXPECT_DOUBLE_EQ(var("dezjf").toDouble(), 0.1);
    loadunitvars(s);
    EXPECT_VALUE("zdrgf", 2.1);
    EXPECT_VALUE("fsf", 0.1);
}
