// Applying a pricing template to the current unit.
#include "project/pricing_template.h"
#include "support/failing_writes.h"

#include "platform/files/program_folder.h"
#include "project/settings_tables.h"
#include "template_fixture.h"

using namespace gj;
using gj::test::TemplateFixture;

namespace {

// A template with one unit on another library (10) and one on the window's
// library (11), each with its fee programs, tables and rows.
void fillunits(db::Database& t) {
    t.execute(
        "INSERT INTO gcgl (stid, syid, mc, lb, dek, dw, gcbh) VALUES (10, '001', '别的库', '市政', "
        "'其他定额', 'm2', 'X')");
    t.execute(
        "INSERT INTO gcgl (stid, syid, mc, lb, dek, dw, gcbh) VALUES (11, '002', '样板', '土建', '演示定额', "
        "'m3', 'B-7')");
    for (qint64 u : {10, 11}) {
        const QString tag = QString::number(u);
        t.execute("INSERT INTO zjb (glid, row, LayerID, mc, gs) VALUES (?, 1, '001', ?, '1')",
                  {u, "费用" + tag});
        t.execute("INSERT INTO zjb (glid, row, LayerID, mc, gs) VALUES (?, 2, '002', ?, '2')",
                  {u, "税金" + tag});
        t.execute("INSERT INTO csxmb (syid, id, mc, LayerID) VALUES (?, 1, ?, '001')", {u, "措施" + tag});
        t.execute("INSERT INTO fylist (id, glid, mc) VALUES (1, ?, ?)", {u, "取费" + tag});
        t.execute("INSERT INTO xmb (glid, syid, mc) VALUES (?, 1, ?)", {u, "汇总" + tag});
        t.execute("INSERT INTO xtbl (glid, bl, mc, je) VALUES (?, 'A1', ?, 1)", {u, "变量" + tag});
    }
    // Rows of unit 11, stored out of order: the child (syid 2) names its
    // parent (syid 1) and links to the bill copied after it; one row names
    // a parent and a link the template does not copy.
    t.execute(
        "INSERT INTO tjb (id, glid, bg, syid, lb, mc, dwxs, tz) VALUES (70, 11, 1, 3, '清单', '样板清单', "
        "50, '')");
    t.execute(
        "INSERT INTO tjb (id, glid, bg, syid, lb, mc, dwxs, tz) VALUES (50, 11, 1, 1, '分部', '样板分部', 0, "
        "'')");
    t.execute(
        "INSERT INTO tjb (id, glid, bg, syid, lb, mc, dwxs, tz) VALUES (60, 11, 1, 2, '子目', '样板子目', "
        "50, '70')");
    t.execute(
        "INSERT INTO tjb (id, glid, bg, syid, lb, mc, dwxs, tz) VALUES (80, 11, 1, 4, '子目', '孤行', 999, "
        "'998')");
    t.execute(
        "INSERT INTO tjb (id, glid, bg, syid, lb, mc, dwxs, tz) VALUES (90, 10, 1, 1, '子目', '别库子目', 0, "
        "'')");
    t.execute("INSERT INTO hlb (id, cjid, mc, shl) VALUES (60, 'C1', '模板里的已有材料', 2)");
    t.execute("INSERT INTO hlb (id, cjid, mc, shl) VALUES (60, 'C9', '新材料', 3)");
    t.execute("INSERT INTO cjb (cjid, mc, dedj) VALUES ('C1', '模板价', 99)");
    t.execute("INSERT INTO cjb (cjid, mc, dedj) VALUES ('C9', '新材料', 7)");
    t.execute("INSERT INTO tznr (id, mc, tz) VALUES (70, '项目特征', '强度C20')");
    t.execute("INSERT INTO hsb (id, lb, nr) VALUES (60, 1, '换算')");
    t.execute("INSERT INTO tbl土方计算 (glid, jclx, layerid) VALUES (11, '基坑', '001')");
    t.execute("INSERT INTO bb (mc, jjlb, syid) VALUES ('模板报表', 1, 1)");
    t.execute("INSERT INTO bg (bgid, col, mc) VALUES (1, 1, '模板列')");
}

TEST_F(TemplateFixture, CommandReplacesTheTablesOfTheCurrentUnitOnly) {
    const QString file = maketemplate("清单计价", [](db::Database& t) {
        fillunits(t);
        project::writextxx(t, "选项页",
                           "工程信息\\分部分项\\措施项目\\其他项目\\人材机汇总\\费用汇总\\报表\\软件名\\|"
                           "True\\True\\False\\True\\True\\True\\True\\True\\");
        project::writextxx(t, "报表设置", "0\\1\\\\0\\");
    });
    project::templateproductname() = "演示造价软件";
    d().execute("UPDATE gcgl SET dek = NULL WHERE stid = 3");  // the unit takes the window's library
    const QByteArray before = digest(file);
    s->optionflags.fill(0);
    s->optionflags[5] = -1;

    EXPECT_EQ(project::openmbfile(*s, file, 0, QString()), project::TemplateOutcome::Applied);
    EXPECT_TRUE(test::prompts().texts().isEmpty()) << test::prompts().texts().join("\n").toStdString();

    // The current unit takes unit 11's rows of tables 1 to 12 …
    EXPECT_EQ(column("SELECT mc FROM zjb WHERE glid = 3 ORDER BY row"), (QStringList{"费用11", "税金11"}));
    EXPECT_EQ(column("SELECT mc FROM csxmb WHERE syid = 3"), QStringList{"措施11"});
    EXPECT_EQ(column("SELECT mc FROM fylist WHERE glid = 3"), QStringList{"取费11"});
    EXPECT_EQ(column("SELECT mc FROM xmb WHERE glid = 3"), QStringList{"汇总11"});
    // (The recalculation that follows adds the additional-fee and the
    // summary variables.)
    EXPECT_EQ(column("SELECT mc FROM xtbl WHERE glid = 3"),
              (QStringList{"变量11", "工程增加费", "工程增加费1", "工程增加费2", "工程增加费3", "工程增加费4", "工程增加费5",
                           "工程增加费6", "工程增加费7", "工程增加费8", "工程增加费9", "总市场人工费", "总市场材料费",
                           "总市场机械费", "总市场直接费", "定额直接费", "措施直接费", "风险费"}));
    // … the other unit keeps its own, and the rows, reports and layouts stay.
    EXPECT_EQ(column("SELECT mc FROM zjb WHERE glid = 4"), QStringList{"原费用"});
    EXPECT_EQ(column("SELECT mc FROM csxmb WHERE syid = 4"), QStringList{"原措施"});
    EXPECT_EQ(column("SELECT mc FROM tjb WHERE glid = 3 ORDER BY id"), (QStringList{"原分部", "原子目"}));
    EXPECT_EQ(column("SELECT mc FROM bb"), QStringList{"原报表"});
    // Every row of the unit lost its priced mark and the roll-up priced the
    // item again (the heading keeps 0); the other unit's rows are not touched.
    EXPECT_EQ(column("SELECT zjid FROM tjb ORDER BY id"), (QStringList{"0", "1", "1"}));
    EXPECT_EQ(value("SELECT dek FROM gcgl WHERE stid = 3").toString(), QStringLiteral("演示定额"));

    // The template's tabs and options are the window's now; tab 7 carries
    // the product name.
    ASSERT_GE(s->tabvisible.captions.size(), 8);
    EXPECT_EQ(s->tabvisible.captions[1], QStringLiteral("分部分项"));
    EXPECT_EQ(s->tabvisible.captions[7], QStringLiteral("演示造价软件"));
    EXPECT_FALSE(s->tabvisible.visible[2]);
    EXPECT_EQ(s->optionflags[0], 0);
    EXPECT_EQ(s->optionflags[1], -1);
    EXPECT_EQ(s->optionflags[2], -1);  // an empty item is on
    EXPECT_EQ(s->optionflags[3], 0);
    EXPECT_EQ(s->optionflags[5], -1);  // beyond the list: kept
    EXPECT_EQ(calls, (QStringList{"showsettings", "loadbb", "loadfylist", "seletab"}));
    // The fee grids show the unit's new tables.
    EXPECT_TRUE(gridholds(11, "措施11"));
    EXPECT_TRUE(gridholds(18, "汇总11"));
    EXPECT_EQ(digest(file), before);  // opened read-only
}

TEST_F(TemplateFixture, NewUnitTakesTheRowsWithNewIdsDetailsParentsAndLinks) {
    const QString file = maketemplate("单位模板", fillunits);
    s->libraries.libhasgjde = true;  // the sequence runs to the earthwork table

    EXPECT_EQ(project::openmbfile(*s, file, 1, "11"), project::TemplateOutcome::Applied);
    EXPECT_TRUE(calls.isEmpty());  // the caller loads the unit

    // New ids from the project's next free id (6), in syid order.
    EXPECT_EQ(
        column("SELECT id || ' ' || mc || ' ' || dwxs || ' ' || coalesce(tz, '') FROM tjb WHERE glid = 3 "
               "ORDER BY id"),
        (QStringList{"6 样板分部 0 ", "7 样板子目 6 8", "8 样板清单 6 ", "9 孤行 0 "}));
    // The replaced rows took their resources with them; the other unit's stay.
    EXPECT_EQ(column("SELECT id || ' ' || cjid FROM hlb ORDER BY id, cjid"),
              (QStringList{"5 R2", "7 C1", "7 C9"}));
    EXPECT_EQ(column("SELECT id || ' ' || nr FROM hsb"), QStringList{"7 换算"});
    EXPECT_EQ(column("SELECT id || ' ' || tz FROM tznr"), QStringList{"8 强度C20"});
    // The price list gains the missing code only; the project's own price stays.
    EXPECT_EQ(column("SELECT cjid || ' ' || CAST(dedj AS INTEGER) FROM cjb ORDER BY cjid"),
              (QStringList{"C1 5", "C9 7"}));
    EXPECT_EQ(column("SELECT jclx FROM tbl土方计算 WHERE glid = 3"), QStringList{"基坑"});
    // The template unit's filled columns from the sixth on, by name.
    EXPECT_EQ(column("SELECT dek || ' ' || dw || ' ' || gcbh || ' ' || mc FROM gcgl WHERE stid = 3"),
              QStringList{"演示定额 m3 B-7 当前单位"});
    EXPECT_EQ(column("SELECT mc FROM tjb WHERE glid = 4"), QStringList{"别的子目"});
}

TEST_F(TemplateFixture, NewUnitWithoutANamedUnitTakesTheFirstWithALibrary) {
    const QString file = maketemplate("单位模板", fillunits);
    EXPECT_EQ(project::openmbfile(*s, file, 1, QString()), project::TemplateOutcome::Applied);
    EXPECT_EQ(column("SELECT dek || ' ' || lb FROM gcgl WHERE stid = 3"), QStringList{"其他定额 市政"});
    EXPECT_EQ(column("SELECT mc FROM tjb WHERE glid = 3"), QStringList{"别库子目"});
    // Without the earthwork table in the sequence nothing of it is copied.
    EXPECT_EQ(value("SELECT COUNT(*) FROM tbl土方计算").toInt(), 0);
}

TEST_F(TemplateFixture, BudgetFileModesReplaceWholeTablesAndChooseByClass) {
    const QString file = maketemplate("预算", [](db::Database& t) {
        fillunits(t);
        t.execute(
            "INSERT INTO gcgl (stid, syid, mc, lb, dek) VALUES (12, '003', '安装样板', '安装', '演示定额')");
        t.execute("INSERT INTO zjb (glid, row, mc) VALUES (12, 1, '安装费用')");
        project::writextxx(t, "模板标记", "有");
    });
    // Mode 3 with a class: the unit of that class; no whole tables.
    EXPECT_EQ(project::openmbfile(*s, file, 3, "安装"), project::TemplateOutcome::Applied);
    EXPECT_EQ(column("SELECT mc FROM zjb WHERE glid = 3"), QStringList{"安装费用"});
    EXPECT_EQ(column("SELECT mc FROM bb"), QStringList{"原报表"});

    // Mode 2: 15 tables; xtxx, bb and bg are the template's whole.
    EXPECT_EQ(project::openmbfile(*s, file, 2, QString()), project::TemplateOutcome::Applied);
    EXPECT_EQ(column("SELECT mc FROM zjb WHERE glid = 3 ORDER BY row"), (QStringList{"费用11", "税金11"}));
    EXPECT_EQ(column("SELECT mc FROM bb"), QStringList{"模板报表"});
    EXPECT_EQ(column("SELECT mc FROM bg"), QStringList{"模板列"});
    EXPECT_EQ(project::readxtxx(d(), "模板标记"), std::optional<QString>("有"));
    EXPECT_EQ(column("SELECT mc FROM tjb WHERE glid = 3 ORDER BY id"), (QStringList{"原分部", "原子目"}));
}

TEST_F(TemplateFixture, RefusalsTellTheirMessageAndChangeNothing) {
    struct Case {
        const char* name;
        std::function<QString(TemplateFixture&)> make;
        int mode;
        project::TemplateOutcome outcome;
        QString message;  // empty: silent
        const char* fault = "";  // after the message, on a line naming the file
    };
    const QList<Case> cases = {
        {"not a project",
         [](TemplateFixture& f) {
             const QString p = QDir(f.folder).filePath("坏.vxqd");
             QFile x(p);
             x.open(QIODevice::WriteOnly);
             x.write("这不是数据库");
             return p;
         },
         0, project::TemplateOutcome::BadFile, project::kBadProjectFormat, "不是工程文件（是另一种文件）。"},
        {"missing file", [](TemplateFixture& f) { return QDir(f.folder).filePath("没有.vxqd"); }, 0,
         project::TemplateOutcome::BadFile, project::kBadProjectFormat, "不存在。"},
        {"version 6",
         [](TemplateFixture& f) {
             return f.maketemplate("旧", [](db::Database& t) {
                 fillunits(t);
                 t.execute("UPDATE xtxx SET nr = '6' WHERE mc = '文件版本'");
             });
         },
         0, project::TemplateOutcome::TooOld, project::kTemplateTooOld},
        {"no unit on the window's library",
         [](TemplateFixture& f) {
             return f.maketemplate("别库", [](db::Database& t) {
                 t.execute("INSERT INTO gcgl (stid, syid, mc, dek) VALUES (10, '001', 'x', '其他定额')");
             });
         },
         0, project::TemplateOutcome::WrongLibrary, project::kTemplateWrongLibrary},
        {"no unit with a library",
         [](TemplateFixture& f) {
             return f.maketemplate("空", [](db::Database& t) {
                 t.execute("INSERT INTO gcgl (stid, syid, mc, dek) VALUES (10, '001', 'x', '')");
             });
         },
         1, project::TemplateOutcome::NoData, project::kTemplateNoData},
        {"password cancelled",
         [](TemplateFixture& f) {
             return f.maketemplate("加锁", [](db::Database& t) {
                 fillunits(t);
                 project::setprojectpassword(t, "秘密");
             });
         },
         0,
         project::TemplateOutcome::Cancelled,
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::prompts().clear();
        passwords->typed = {"错的", ""};  // a wrong password, then cancel
        const QString file = c.make(*this);
        const QStringList before = dump();
        EXPECT_EQ(project::openmbfile(*s, file, c.mode, QString()), c.outcome);
        const QString told =
            *c.fault ? c.message + QStringLiteral("\n文件[%1]").arg(file) + QString::fromUtf8(c.fault) : c.message;
        EXPECT_EQ(test::prompts().texts(), c.message.isEmpty()
                                               ? (c.outcome == project::TemplateOutcome::Cancelled
                                                      ? QStringList{project::kWrongPassword}
                                                      : QStringList{})
                                               : QStringList{told});
        EXPECT_EQ(dump(), before);
        EXPECT_TRUE(calls.isEmpty());
    }
}

TEST_F(TemplateFixture, TemplateWithoutVersionRowAndTheRightPasswordApplies) {
    const QString file = maketemplate("无版本", [](db::Database& t) {
        fillunits(t);
        t.execute("DELETE FROM xtxx WHERE mc = '文件版本'");
        project::setprojectpassword(t, "秘密");
    });
    const QByteArray before = digest(file);
    passwords->typed = {"秘密"};
    EXPECT_EQ(project::openmbfile(*s, file, 1, "11"), project::TemplateOutcome::Applied);
    EXPECT_EQ(passwords->asked, 1);
    EXPECT_EQ(column("SELECT mc FROM zjb WHERE glid = 3 ORDER BY row"), (QStringList{"费用11", "税金11"}));
    EXPECT_EQ(digest(file), before);
}

TEST_F(TemplateFixture, AFailurePartWayLeavesTheProjectAsItWas) {
    const QString file = maketemplate("清单计价", fillunits);
    // The project summary (table 11) cannot take rows: the tables before it
    // were already replaced inside the transaction.
    gj::test::runtriggers(d());
    d().execute("CREATE TRIGGER nomore BEFORE INSERT ON xmb BEGIN SELECT RAISE(ABORT, '磁盘已满'); END");
    d().execute("UPDATE gcgl SET dek = '旧库' WHERE stid = 3");
    const QStringList before = dump();

    EXPECT_EQ(project::openmbfile(*s, file, 0, QString()), project::TemplateOutcome::Failed);
    ASSERT_EQ(test::prompts().texts().size(), 1);
    EXPECT_TRUE(test::prompts().shown()[0].detail.contains("磁盘已满"));  // the engine's words, in the details
    EXPECT_EQ(dump(), before);
    EXPECT_TRUE(calls.isEmpty());
    EXPECT_EQ(s->tabvisible, project::TabStrip{});
}

}  // namespace
