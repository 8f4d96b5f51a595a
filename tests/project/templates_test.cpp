// The two shipped templates: built from the creation routine's layout and the
// row scripts, they pass the project check and hold the default rows.
#include <QDir>

#include "platform/db/database.h"
#include "platform/db/recordset.h"
#include "project/project_copy.h"
#include "project/project_schema.h"
#include "project/settings_tables.h"
#include "support/test_support.h"

using namespace gj;
using namespace gj::project;

namespace {

// One shipped file with the captions its upper tabs must carry: sheet1 is looked for at tab 1,
// sheet10 at tab 2.
struct Template {
    const char* file;
    const char* sheet1;
    const char* sheet10;
};
// GoogleTest picks this up for failure messages; without it the parameter would be printed as the
// raw bytes of three pointers.
void PrintTo(const Template& t, std::ostream* os) { *os << t.file; }

class Templates : public ::testing::TestWithParam<Template> {
protected:
    // Opened read-only, so that no test can alter the shipped file the others read.
    db::Database d;
    void SetUp() override {
        const QString path =
            gj::test::dataBuild() + QStringLiteral("/模板文件/") + QString::fromUtf8(GetParam().file);
        // A fatal failure in SetUp keeps the test body from running, so a file that does not pass
        // the check is reported by its path instead of failing in every query.
        ASSERT_TRUE(checkprojectfile(path).ok()) << path.toStdString();
        d.open(path, db::OpenMode::ReadOnly);
    }
    int rows(const QString& sql, const QVariantList& p = {}) { return d.scalar(sql, p).toInt(); }
    QString value(const QString& sql, const QVariantList& p = {}) { return d.scalar(sql, p).toString(); }
};

TEST_P(Templates, HaveTheCreationRoutinesLayout) {
    db::Database fresh;
    fresh.openMemory();
    createprojectdatabase(fresh);
    // The loop below visits only tables named in the schema; the count is what catches a surplus
    // table in the shipped file.
    EXPECT_EQ(d.tables().size(), fresh.tables().size());
    for (const auto& t : projectschema()) {
        // Columns are compared as lists of name and declared type, so a different order fails just
        // as a missing column does.
        QStringList have, want;
        for (const auto& c : d.columns(t.name))
            have << c.name + QLatin1Char(' ') + db::declaredType(c.kind, c.size);
        for (const auto& c : fresh.columns(t.name))
            want << c.name + QLatin1Char(' ') + db::declaredType(c.kind, c.size);
        EXPECT_EQ(have, want) << t.name.toStdString();
    }
}

TEST_P(Templates, HoldTheSettingsRows) {
    struct Row {
        const char* key;
        const char* value;  // nullptr: present, any value
    };
    const QList<Row> expected = {
        {"文件版本", "7"},
        {"次版本", "1.0"},
        {"子版本", "1.0"},
        {"计价方式", nullptr},
        {"定额库", "演示建筑装饰定额"},
        {"清单库", "演示工程量清单"},
        {"地区类别", "一类"},
        {"选项页", nullptr},
        {"分项选项页", nullptr},
        {"其他项目", nullptr},
        {"报表设置", nullptr},
        {"小数位", "0.00"},
        {"合价小数位", "0.00"},
        {"行高", nullptr},
        {"重算工程", "0"},
        {"主材库", nullptr},
        {"设备库", nullptr},
        {"项目文件", nullptr},
    };
    // Every key has to be present. The values are compared only where one is given, since the
    // others may differ between the two templates.
    for (const auto& r : expected) {
        const auto v = readxtxx(d, QString::fromUtf8(r.key));
        // Fatal, because the lines after the loop dereference several of these settings without
        // asking again.
        ASSERT_TRUE(v.has_value()) << r.key;
        if (r.value) {
            EXPECT_EQ(*v, QString::fromUtf8(r.value)) << r.key;
        }
    }
    bool ok = false;
    // Text that is no number converts to 0, so this one comparison rejects both such text and a
    // height of zero or less.
    EXPECT_GT(readxtxx(d, "行高")->toInt(&ok), 0);
    const int mode = readxtxx(d, "计价方式")->toInt();
    EXPECT_TRUE(mode >= 1 && mode <= 4);

    TabStrip upper;
    ASSERT_TRUE(readtabstring(*readxtxx(d, "选项页"), upper));
    // Fatal, since the next two lines index into the list.
    ASSERT_EQ(upper.captions.size(), 9);
    EXPECT_EQ(upper.captions[1], QString::fromUtf8(GetParam().sheet1));
    EXPECT_EQ(upper.captions[2], QString::fromUtf8(GetParam().sheet10));
    TabStrip detail;
    ASSERT_TRUE(readtabstring(*readxtxx(d, "分项选项页"), detail));
    // value() gives an empty string when the list is too short, so a missing caption fails the
    // comparison and does not crash.
    EXPECT_EQ(detail.captions.value(7), QStringLiteral("工程量计算"));
    TabStrip other;
    ASSERT_TRUE(readtabstring(*readxtxx(d, "其他项目"), other));
    EXPECT_EQ(other.captions.size(), 6);
    const QString options = *readxtxx(d, "报表设置");
    EXPECT_EQ(options.count(QLatin1Char('\\')), 48);
    // A round trip: the string is parsed into flags and written again. If the reader and the
    // writer disagreed on any position, or the shipped string were not in the form the writer
    // produces, the two would differ.
    EXPECT_EQ(writeoptionstring([&] {
                  OptionFlags f{};
                  readoptionstring(options, f);
                  return f;
              }()),
              options);
}

TEST_P(Templates, HoldTheUnitTreeAndDemoInformation) {
    // The codes nest by three digits: 001 is the root, 001001 lies under it and 001001001, the
    // unit, under that. A node's parent is found by cutting off its last three digits.
    EXPECT_EQ(value("SELECT syid FROM gcgl WHERE stid=1"), QStringLiteral("001"));
    EXPECT_EQ(value("SELECT syid FROM gcgl WHERE stid=2"), QStringLiteral("001001"));
    EXPECT_EQ(value("SELECT syid FROM gcgl WHERE stid=3"), QStringLiteral("001001001"));
    // A filled lb is what sets the unit apart from the level above it, which has to leave it
    // empty.
    EXPECT_FALSE(value("SELECT lb FROM gcgl WHERE stid=3").isEmpty());  // a unit project
    EXPECT_TRUE(value("SELECT lb FROM gcgl WHERE stid=2").isEmpty());
    // The library is stored both with the unit and in the settings; the two must name the same
    // one, as must the project name on the root and in ysmc below.
    EXPECT_EQ(value("SELECT dek FROM gcgl WHERE stid=3"), *readxtxx(d, "定额库"));
    EXPECT_EQ(value("SELECT mc FROM gcgl WHERE stid=1"), *readgcxx(d, "ysmc"));

    for (const char* key : {"ysmc",
                            "ysbh",
                            "yslb",
                            "zylb",
                            "dqlb",
                            "jzmj",
                            "zzj",
                            "zjf",
                            "tbr",
                            "bjy",
                            "zbr",
                            "BZDW",
                            "ConstructVersion",
                            "Total",
                            "SuretyKind",
                            "QualityPromise",
                            "ProjectManager",
                            "Duration",
                            "Deposit",
                            "BuildUnit"})
        EXPECT_TRUE(readgcxx(d, QString::fromLatin1(key)).has_value()) << key;
    EXPECT_GE(rows("SELECT count(*) FROM gcxx WHERE nr LIKE '%演示数据%'"), 1);
    // The information tree uses two digits per level, so lengths 2 and 4 ask for at least one
    // entry on each of its first two levels.
    EXPECT_GE(rows("SELECT count(*) FROM gcxxtree WHERE length(syid)=2"), 1);
    EXPECT_GE(rows("SELECT count(*) FROM gcxxtree WHERE length(syid)=4"), 1);

    // Each variable has to exist twice, under glid 0 and under unit 3; a row under one of them
    // does not stand in for the other.
    for (const char* bl : {"scrgf", "scclf", "scjxf", "jjctz", "jgrs", "srgf", "sclf", "sjxf", "jctz", "agrs",
                           "jzljc", "azljc"}) {
        EXPECT_TRUE(readxtbl(d, 0, QString::fromLatin1(bl)).has_value()) << bl;
        EXPECT_TRUE(readxtbl(d, 3, QString::fromLatin1(bl)).has_value()) << bl;
    }
    EXPECT_EQ(value("SELECT syid FROM xtbl WHERE glid=0 AND bl='agrs'"), QStringLiteral("0214"));
}

TEST_P(Templates, LayOutTheItemSheetsAndTheSummaryGrid) {
    // One expected column of a grid. The value 1 in yc is this table's own mark for leaving the
    // check out; the database is compared only with -1 and 0.
    struct Col {
        int bgid, col;
        const char* mc;  // nullptr: not checked
        const char* gs;
        int yc;  // -1 hidden, 0 shown, 1 not checked
    };
    // The two sheets differ in their extra columns: 28 and 29 are hidden on sheet 1 but shown on
    // sheet 10, 30 and 31 are shown on both, and 32 is hidden on both.
    const QList<Col> cols = {
        {1, 2, nullptr, "deh", 1},
        {1, 3, nullptr, "lb", 1},
        {1, 4, nullptr, "mc", 1},
        {1, 5, nullptr, "dw", 1},
        {1, 6, nullptr, "fy", 1},
        {1, 7, nullptr, "jsgs", 1},
        {1, 8, nullptr, "gcl", 1},
        {1, 9, nullptr, "dj", 1},
        {10, 2, nullptr, "deh", 1},
        {10, 8, nullptr, "gcl", 1},
        {1, 28, "装材-单重(kg)", "zl", -1},
        {1, 29, "装材-总重(kg)", "zlhj", -1},
        {1, 30, "材机调整-系数", "jcxs", 0},
        {1, 31, "材机调整-合计", "jctz", 0},
        {1, 32, "总工日数", "grs", -1},
        {10, 28, "装材-单重(kg)", "zl", 0},
        {10, 29, "装材-总重(kg)", "zlhj", 0},
        {10, 30, "材机调整-系数", "jcxs", 0},
        {10, 31, "材机调整-合计", "jctz", 0},
        {10, 32, "总工日数", "grs", -1},
    };
    for (const auto& c : cols) {
        db::Recordset rs = d.query("SELECT * FROM bg WHERE bgid=? AND col=?", {c.bgid, c.col});
        // Fatal, because the checks below read fields of this record.
        ASSERT_FALSE(rs.eof()) << c.bgid << "/" << c.col;
        EXPECT_EQ(rs.text("gs"), QString::fromLatin1(c.gs)) << c.bgid << "/" << c.col;
        if (c.mc) {
            EXPECT_EQ(rs.text("mc"), QString::fromUtf8(c.mc)) << c.bgid << "/" << c.col;
        }
        if (c.yc != 1) {
            EXPECT_EQ(rs.field("yc").toInt(), c.yc) << c.bgid << "/" << c.col;
        }
        // The extra columns from 28 on also share a number format and a width, so these are
        // checked here and not repeated in every entry.
        if (c.col >= 28) {
            EXPECT_EQ(rs.text("xs"), QStringLiteral("0.00"));
            EXPECT_EQ(rs.field("width").toInt(), 800);
        }
    }
    // The sheet code finds a row's id in the last column.
    for (int bgid : {1, 10})
        EXPECT_EQ(value("SELECT gs FROM bg WHERE bgid=? ORDER BY col DESC LIMIT 1", {bgid}),
                  QStringLiteral("id"));
    // Counts only shown columns that have an expression; hidden ones would not help the summary
    // grid.
    EXPECT_GE(rows("SELECT count(*) FROM bg WHERE bgid=20 AND gs IS NOT NULL AND yc=0"), 5);

    // Every sheet column is an expression the item table can evaluate.
    db::Recordset rs = d.query("SELECT gs FROM bg WHERE bgid IN (1,10) ORDER BY bgid, col");
    // The expressions become one statement, such as SELECT deh,lb,mc FROM tjb. SQLite resolves the
    // names when it prepares it, so a misspelt column throws even if the table has no rows, and a
    // single bad expression fails the whole sheet.
    QStringList exprs;
    for (; !rs.eof(); rs.moveNext()) exprs << rs.text("gs");
    EXPECT_NO_THROW(d.query("SELECT " + exprs.join(',') + " FROM tjb"));
    // The summary grid reads from xmb, so its expressions are tried against that table and not
    // against tjb.
    db::Recordset summary = d.query("SELECT gs FROM bg WHERE bgid=20 ORDER BY col");
    QStringList sumExprs;
    for (; !summary.eof(); summary.moveNext()) sumExprs << summary.text("gs");
    EXPECT_NO_THROW(d.query("SELECT " + sumExprs.join(',') + " FROM xmb"));
}

TEST_P(Templates, HoldTheFeeFilesAndTheirPrograms) {
    EXPECT_EQ(rows("SELECT count(*) FROM fylist WHERE glid=3 AND id IN (1,10,30)"), 3);
    EXPECT_EQ(value("SELECT lb FROM fylist WHERE glid=3 AND id=30"), QStringLiteral("0"));
    for (int fy : {1, 10}) {
        // VAT stands only in the fee summaries: no item program charges it.
        EXPECT_EQ(rows("SELECT count(*) FROM zjb WHERE glid=3 AND fy=? AND (dh='sj' OR mc LIKE '%税%')",
                       {QString::number(fy)}),
                  0)
            << fy;
        // Exactly one row may carry hj in each program; a second one would leave two candidates
        // for the item's total.
        EXPECT_EQ(rows("SELECT count(*) FROM zjb WHERE glid=3 AND fy=? AND dh='hj'", {QString::number(fy)}),
                  1);
    }
    // The unit has one fee summary, the default: it charges 9 % VAT once and
    // ends in the one total row the unit's 工程造价 sums.
    EXPECT_EQ(rows("SELECT count(DISTINCT syid) FROM hzb WHERE glid=3"), 1);
    EXPECT_GE(rows("SELECT count(*) FROM hzb WHERE glid=3 AND syid=0"), 3);
    EXPECT_EQ(rows("SELECT count(*) FROM hzb WHERE glid=3 AND hj=-1"), 1);
    // The name check finds a second tax row whatever its code or rate, and the check below makes
    // sure that the charge stands at 9.
    EXPECT_EQ(rows("SELECT count(*) FROM hzb WHERE glid=3 AND syid=0 AND mc LIKE '%税%'"), 1);
    EXPECT_EQ(rows("SELECT count(*) FROM hzb WHERE glid=3 AND syid=0 AND bl='sj' AND fl=9"), 1);
    // The equipment file: 设备原价, 普通设备运杂费 at 4 percent, 设备购置费,
    // and the 综合单价 and 合价 the equipment is priced at under its bill.
    db::Recordset rs =
        d.query("SELECT row, mc, gs, fl1, dh FROM zjb WHERE glid=3 AND fy='30' ORDER BY LayerID");
    // Rows are read by LayerID but print their own number, so the list also shows that both orders
    // agree. The formulas depend on those numbers: f1 means row 1.
    QStringList lines;
    for (; !rs.eof(); rs.moveNext())
        lines << QStringList{rs.text("row"), rs.text("mc"), rs.text("gs"), rs.text("fl1"), rs.text("dh")}
                     .join('|');
    // With equipment at 1000 and a quantity of 2, the rows come to 1000, then 4 percent of it or
    // 40, then 1040 as the purchase cost, 1040 as the unit price and 2080 as the total. An empty
    // rate or code shows as nothing between the bars.
    EXPECT_EQ(lines,
              (QStringList{"1|设备原价|sbf||", "2|普通设备运杂费|f1|4|sbyf", "3|设备购置费|f1+f2||sbf",
                           "4|综合单价|f3||dj", "5|合价|f4*gcl||hj"}));

    // The 价差 tables hold the price difference only: the tax on it is the
    // summary's.
    for (const char* t : {"jzjc", "azjc"})
        EXPECT_EQ(rows(QStringLiteral("SELECT count(*) FROM %1 WHERE syid=3 AND mc LIKE '%税%'").arg(QLatin1String(t))),
                  0)
            << t;
    EXPECT_GE(rows("SELECT count(*) FROM csxmb WHERE syid=3"), 1);
}

TEST_P(Templates, HoldTheResourceTables) {
    EXPECT_EQ(rows("SELECT count(*) FROM sdclist"), 5);
    EXPECT_GE(rows("SELECT count(*) FROM cjtree WHERE length(syid)=2"), 1);
    EXPECT_EQ(value("SELECT mc FROM cjtree WHERE syid='01'"), QStringLiteral("全部"));
    // This resource is an amount of money written as a quantity: its unit is 元 and both prices are
    // 1, so a quantity of 12.5 comes to 12.5 元 at either price.
    db::Recordset rs = d.query("SELECT * FROM cjb WHERE cjid='phbtz'");
    ASSERT_FALSE(rs.eof());
    EXPECT_EQ(rs.text("mc"), QStringLiteral("含量调整"));
    EXPECT_EQ(rs.text("dw"), QStringLiteral("元"));
    EXPECT_EQ(rs.number("dedj"), 1);
    EXPECT_EQ(rs.number("scdj"), 1);
    EXPECT_EQ(rs.number("cjlb"), 2);
}

TEST_P(Templates, ANewProjectCopiedFromOneNeedsNoUpgrade) {
    const QString target = QDir(gj::test::tempDir()).filePath("新工程.vxqd");
    // The copy goes to a temporary folder because the upgrade needs a writable file and the
    // shipped one has to stay as it is.
    copyprojectfile(d.path(), target);
    db::Database copy;
    copy.open(target, db::OpenMode::ReadWrite);
    // An empty result says that the upgrade found nothing to change, so a new project starts at
    // the current layout.
    EXPECT_TRUE(upgradeprojectdatabase(copy).isEmpty());
    EXPECT_TRUE(checkprojectfile(copy).ok());
}

// GoogleTest allows only ASCII letters, digits and underscores in test names, so the Chinese file
// names cannot serve and the lambda supplies others.
INSTANTIATE_TEST_SUITE_P(Shipped, Templates,
                         ::testing::Values(Template{"演示清单计价.vxqd", "分部分项", "措施项目"},
                                           Template{"演示定额预算.vxqd", "建筑工程", "措施项目"}),
                         [](const auto& info) {
                             // The name hangs on the position in the list above, so reordering the
                             // files swaps the names. A third file would also be called
                             // QuotaBudget, and GoogleTest refuses duplicates, so it needs a name
                             // of its own here.
                             return info.index == 0 ? "BillOfQuantities" : "QuotaBudget";
                         });

}  // namespace
