// A cost file with the project tree GC imported as a new project and into
// the current unit of a saved project: project information, other costs,
// survey settings, the sheet's unit rows, items, equipment and resources,
// fee programs with translated formulas; and what ends an import early
// leaves every file as it was.
#include "calc/load_services.h"
#include "exchange/command_hooks.h"
#include "exchange/foreign/import_target.h"
#include "platform/grid/grid_data.h"
#include "prj_fixture.h"
#include "project/password.h"
#include "project/settings_tables.h"

namespace gj::test {
namespace {

const char* kSheetRows =
    "SELECT t.mc, t.lb, t.lbid, coalesce(t.deh, ''), coalesce(t.fy, ''), coalesce(t.zj, ''), coalesce(p.mc, ''), t.gcl "
    "FROM tjb t LEFT JOIN tjb p ON p.id = t.dwxs WHERE t.glid = ? AND t.bg = ? ORDER BY t.syid, t.id";

class PrjFormatB : public PrjFixture {
protected:
    QStringList rows(db::Database& d, const QString& sql, const QVariantList& params = {}) { return rowsof(d, sql, params); }
};

TEST_F(PrjFormatB, NewProjectTakesWhatTheDialogChose) {
    interface(QStringLiteral("INSERT INTO \"计价模板\" VALUES (1, '发电', '', '变电预算模板', '发电库');"
                             "INSERT INTO \"计价模板\" VALUES (1, '变电', '', '变电预算模板(06)', '测试定额库');"));
    const exchange::PrjResult r = run(prjfile(QStringLiteral("substation"), QStringLiteral("某变电站土建")));
    ASSERT_TRUE(r.imported) << prompts().texts().join('\n').toStdString();
    EXPECT_TRUE(r.newproject);
    EXPECT_EQ(r.format, exchange::PrjFormat::B);
    EXPECT_EQ(r.sheet, 1);
    EXPECT_EQ(r.newpath, myprojects() + QStringLiteral("/某变电站土建.vxqd"));
    EXPECT_TRUE(prompts().texts().isEmpty());
    EXPECT_FALSE(QFile::exists(exchange::importingnameof(r.newpath)));
    // The dialog was shown once, preset from the path, its boxes unticked.
    EXPECT_EQ(dialog.shown, 1);
    EXPECT_EQ(dialog.presets.kind, 0);
    EXPECT_EQ(dialog.presets.specialty, 1);
    EXPECT_FALSE(dialog.presets.othercosts || dialog.presets.feefiles);

    db::Database d;
    d.open(r.newpath, db::OpenMode::ReadOnly);
    // The library of the interface row of the specialty and DEDBID; the
    // information of the first GC row and of info.
    EXPECT_EQ(project::readxtxx(d, QStringLiteral("定额库")), QStringLiteral("测试定额库"));
    EXPECT_EQ(rows(d, QStringLiteral("SELECT bl, nr FROM gcxx WHERE lower(bl) IN ('ysmc', 'ysbh', 'zbr', 'bzdw', 'tbr', "
                                     "'bzsj', 'jzmj', 'jzdw') ORDER BY lower(bl)")),
              (QStringList{"BZDW|某设计院", "BZSJ|2020-05-01", "JZDW|m2", "jzmj|2500", "tbr|某施工单位", "ysbh|BD-2020-01",
                           "ysmc|某220kV变电站(审定)", "zbr|某供电公司"}));
    const QString password = project::readxtxx(d, QStringLiteral("密码")).value_or(QString());
    EXPECT_TRUE(project::ispasswordhash(password)) << "never stored in the clear";
    EXPECT_TRUE(project::verifypassword(password, QStringLiteral("abc123")));

    // Survey and design settings of the specialty 变电.
    EXPECT_EQ(project::readxtxx(d, QStringLiteral("复杂程度")), QStringLiteral("@II@地形@3|@I@地质@2|"));
    EXPECT_EQ(project::readxtxx(d, QStringLiteral("附加系数")),
              QStringLiteral("1；1；初设；1.1；1；0；0|3；1；独立；1.3；0；1；1|"));
    EXPECT_EQ(project::readxtxx(d, QStringLiteral("电力类别")), QStringLiteral("2-变电"));
    EXPECT_EQ(project::readxtxx(d, QStringLiteral("是否计算勘察")), QStringLiteral("1|1"));

    // Other costs: the first row not imported, an empty name keeps its
    // number, rates after "×", terms, [n] references to earlier rows, name
    // rules, classes and sums of direct sub-rows.
    EXPECT_EQ(rows(d, QStringLiteral("SELECT id, bl, mc, coalesce(lb, ''), coalesce(gs, ''), coalesce(fl, ''), hj, "
                                     "coalesce(st, '') FROM csxmb WHERE syid = 3 ORDER BY id")),
              (QStringList{"1|1|建设场地征用及清理费|费用|50000||0|_1",
                           "2|2|项目建设管理费|费用|zjf+jzjf|2|0|_2",
                           "3|2.1|勘察费|计算|KCF|1|0|",
                           "4|2.2|设计费|计算|SJF|0|0|",
                           "6|3|技术服务费|费用|||0|_3",
                           "7|4|调试费||F8+F9||0|_4",
                           "8|4.1|分系统调试|定额|STTS||0|",
                           "9|4.2|整套启动调试|定额|ZTTS||0|",
                           "10|4.2.1|特殊项目|定额|TSTS||0|",
                           "11|5|基本预备费|费用|F1+F2|3|0|_5",
                           "12|6|小计|费用|F1+F2+F6+F7+F11||-1|"}));

    // The sheet: unit rows, items under them, equipment rows of their own,
    // levels from the level pass.
    EXPECT_EQ(rows(d, QString::fromLatin1(kSheetRows), {3, 1}),
              (QStringList{"某220kV变电站|工程|0|||||1",
                           "人工挖土方|子目|3|YT1-1|1||主变基础|100",
                           "（一） 主变压器系统|单项|1||||某220kV变电站|1",
                           "主变基础|分部|2|||1|（一） 主变压器系统|1",
                           "（二） 配电装置|单项|1||||某220kV变电站|1",
                           "主变压器|设备|3|sb-1|30||主变基础|100",
                           "断路器|设备|3|sb-2|30||主变基础|100",
                           "构架安装|子目|2|YD1-1|0|2|（二） 配电装置|2",
                           "混凝土基础|子目|3|YT2-2|1||主变基础|20"}));
    EXPECT_EQ(rows(d, QStringLiteral("SELECT t.deh, h.cjid, h.mc, h.cjlb, h.shl, h.dedj, h.scdj, h.sc FROM hlb h JOIN tjb t "
                                     "ON t.id = h.id WHERE t.glid = 3 AND t.bg = 1 ORDER BY t.syid, t.id, h.stid")),
              (QStringList{"YT1-1|R001|普通工|1|0.5|50|80|-1", "YT1-1|J001|挖掘机|3|0.01|800|900|-1",
                           "sb-1|sb-1|主变压器|6|1|1e+06|1e+06|-1", "sb-2|sb-2|断路器|6|1|50000|52000|-1",
                           "YD1-1|R001|普通工|1|3|50|80|-1", "YT2-2|C001|商品混凝土|2|1.015|400|450|-1",
                           "YT2-2|bc-1|钢模板|2|2|5|5|-1", "YT2-2|Z001|钢筋|5|0.1|4000|4200|-1"}));
    // The other sheets of the template stay.
    EXPECT_EQ(d.scalar(QStringLiteral("SELECT count(*) FROM tjb WHERE glid = 3 AND bg = 19")).toInt(), 5);

    // Fee programs: one fee file a group, the items attached, rates, the
    // foreign formula kept in note, closing rows, formulas that cannot be
    // evaluated left empty.
    EXPECT_EQ(rows(d, QStringLiteral("SELECT id, lb, mc FROM fylist WHERE glid = 3 ORDER BY id")),
              (QStringList{"1|1|建筑取费1", "2|1|建筑取费2", "10|10|安装工程取费", "19|19|调试工程取费",
                           "26|0|甲供设备费", "27|0|进口设备购置费", "28|0|设备购置费（不计运杂费）",
                           "29|0|设备购置费（运杂费率1%及以下）", "30|0|设备购置费（运杂费率1%以上）"}));
    EXPECT_EQ(rows(d, QStringLiteral("SELECT \"row\", mc, mc1, coalesce(gs, ''), coalesce(fl1, ''), coalesce(dh, ''), "
                                     "coalesce(note, '') FROM zjb WHERE glid = 3 AND fy = '1' ORDER BY \"row\"")),
              (QStringList{"1|直接费|A01|rgf*gcl+clf*gcl+jxf*gcl|||STRGF+STCLF+STJXF",
                           "2|措施费|A02|F1*0.05|3.5||[A01]*0.05", "3|其他|A03||||XYZ1+STRGF",
                           "4|设备费|A04|rgf*gcl|||STRGF+STSBF", "5|一般设备运杂费|A05||1.2||",
                           "6|主设备运杂费|A06||0.8||", "7|合计|A09|F1+F2+0.5*clf*gcl||hj|A01+A02+0.5*STCLF",
                           "8|单价| |hj/gcl||dj|", "9|材机系数调整| |(clf+jxf)*gcl|0|jctz|"}));
    EXPECT_EQ(rows(d, QStringLiteral("SELECT \"row\", mc, coalesce(gs, ''), coalesce(fl1, ''), coalesce(dh, '') FROM zjb "
                                     "WHERE glid = 3 AND fy = '2' ORDER BY \"row\"")),
              (QStringList{"1|直接费|rgf*gcl||", "2|利润|F1|5|hj", "3|单价|hj/gcl||dj", "4|材机系数调整|(clf+jxf)*gcl|0|jctz"}));
    // Every row is evaluated after the rows it reads, and laid out so.
    for (const char* fy : {"1", "2"}) {
        EXPECT_EQ(rows(d, QStringLiteral("SELECT \"row\" FROM zjb WHERE glid = 3 AND fy = ? ORDER BY LayerID"), {fy}),
                  rows(d, QStringLiteral("SELECT \"row\" FROM zjb WHERE glid = 3 AND fy = ? ORDER BY dh1"), {fy}))
            << fy;
    }
    // Three digits a level, as every fee table's rows.
    EXPECT_EQ(rows(d, QStringLiteral("SELECT LayerID FROM zjb WHERE glid = 3 AND fy = '2' ORDER BY LayerID")),
              (QStringList{"001", "002", "003", "004"}));
    const auto dh1 = [&d](int row) {
        return d.scalar(QStringLiteral("SELECT dh1 FROM zjb WHERE glid = 3 AND fy = '1' AND \"row\" = ?"), {row}).toInt();
    };
    EXPECT_LT(dh1(1), dh1(2));
    EXPECT_LT(dh1(2), dh1(7));
    EXPECT_LT(dh1(7), dh1(8));
    // The equipment freight rates into the fixed files 30 and 29.
    EXPECT_EQ(rows(d, QStringLiteral("SELECT fy, fl1 FROM zjb WHERE glid = 3 AND fy IN ('29', '30') AND fl1 IS NOT NULL "
                                     "ORDER BY fy")),
              (QStringList{"29|0.8", "30|1.2"}));

    // The account names what was left out.
    const QString skipped = r.report.skipped().join('\n');
    EXPECT_TRUE(skipped.contains(QStringLiteral("WorkItem 第4行"))) << skipped.toStdString();
    EXPECT_TRUE(skipped.contains(QStringLiteral("XYZ1"))) << skipped.toStdString();
    EXPECT_TRUE(skipped.contains(QStringLiteral("[6]"))) << skipped.toStdString();
    EXPECT_TRUE(r.report.notes().join('\n').contains(QStringLiteral("CLItem 第6行"))) << "the unknown class is told";
}

TEST_F(PrjFormatB, IntoTheCurrentUnitOnlyItsSheetAndFeeFilesChange) {
    auto s = savedpower06project();
    db::Database& d = *s->projectdb;
    const QStringList otherunit = rows(d, QStringLiteral("SELECT * FROM tjb WHERE glid = 4")) +
                                  rows(d, QStringLiteral("SELECT * FROM fylist WHERE glid = 4"));
    const QStringList sheet1 = rows(d, QStringLiteral("SELECT * FROM tjb WHERE glid = 3 AND bg = 1"));
    const QStringList costs = rows(d, QStringLiteral("SELECT * FROM csxmb ORDER BY syid, id"));
    const QString category = project::readxtxx(d, QStringLiteral("电力类别")).value_or(QString());
    dialog.kind = 1;  // 安装工程
    dialog.boxes[0] = dialog.boxes[1] = dialog.boxes[3] = false;
    prompts().answer(ui::Answer::Yes);
    const exchange::PrjResult r = run(prjfile(QStringLiteral("substation"), QStringLiteral("某变电站")), s.get());
    ASSERT_TRUE(r.imported) << prompts().texts().join('\n').toStdString();
    EXPECT_FALSE(r.newproject);
    EXPECT_EQ(prompts().texts(), QStringList{QStringLiteral("导入数据是否直接导入数据到本工程中!")});
    EXPECT_EQ(prompts().shown().first().style, ui::Style::QuestionInformation);
    EXPECT_FALSE(QDir(myprojects()).exists(QStringLiteral("某变电站.vxqd")));

    // Sheet 10 of unit 3 replaced; its other sheets, the other unit, the
    // other costs and the settings kept.
    EXPECT_EQ(rows(d, QString::fromLatin1(kSheetRows), {3, 10}).size(), 9);
    EXPECT_EQ(d.scalar(QStringLiteral("SELECT count(*) FROM tjb WHERE glid = 3 AND bg = 10 AND mc = '安装工程'")).toInt(), 0);
    EXPECT_EQ(rows(d, QStringLiteral("SELECT * FROM tjb WHERE glid = 3 AND bg = 1")), sheet1);
    EXPECT_EQ(rows(d, QStringLiteral("SELECT * FROM tjb WHERE glid = 4")) +
                  rows(d, QStringLiteral("SELECT * FROM fylist WHERE glid = 4")),
              otherunit);
    EXPECT_EQ(rows(d, QStringLiteral("SELECT * FROM csxmb ORDER BY syid, id")), costs);
    EXPECT_EQ(project::readxtxx(d, QStringLiteral("电力类别")).value_or(QString()), category);
    // Only the first group became a fee file (导入所用费用取费 unticked), no
    // item attached to it; the unit's fee file of sheet 1 stays.
    EXPECT_EQ(rows(d, QStringLiteral("SELECT id, lb, mc FROM fylist WHERE glid = 3 AND id < 19 ORDER BY id")),
              (QStringList{"1|1|建筑工程取费", "10|10|安装取费10"}));
    EXPECT_EQ(rows(d, QStringLiteral("SELECT deh, coalesce(fy, '') FROM tjb WHERE glid = 3 AND bg = 10 AND lb = '子目' "
                                     "ORDER BY syid")),
              (QStringList{"YT1-1|", "YD1-1|0", "YT2-2|"}));
    EXPECT_EQ(d.scalar(QStringLiteral("SELECT count(*) FROM zjb WHERE glid = 3 AND fy = '10'")).toInt(), 9);

    // The window shows the sheet, rolled up, machine prices by hand.
    EXPECT_EQ(s->cursheet, 10);
    EXPECT_EQ(s->optionflags[13], -1);
    EXPECT_GE(s->window.mstj(10)->rowCount(), 9);
    EXPECT_GT(d.scalar(QStringLiteral("SELECT hj FROM tjb WHERE glid = 3 AND bg = 10 AND deh = 'YT1-1'")).toDouble(), 0.0);
}

// Sheet 10 with 17 fee groups: the ids skip the fixed files 19 and 26 to
// 30 and the id 12 the unit still uses for sheet 1.
// Sheet 19: commissioning codes from the third unit row on, items with
// their factor, and no fee programs.
TEST_F(PrjFormatB, FeeFileIdsAndTheCommissioningSheet) {
    auto s = savedpower06project();
    db::Database& d = *s->projectdb;
    d.execute(QStringLiteral("INSERT INTO fylist (id, lb, mc, zj, note, glid) VALUES (12, 1, '建筑另用', '', ' ', 3)"));
    dialog.kind = 1;
    dialog.boxes[0] = dialog.boxes[1] = false;
    const QString many = prjfile(QStringLiteral("substation"), QStringLiteral("多组"),
                                 QStringLiteral("DELETE FROM Cost WHERE gcid = 4;"
                                                "WITH RECURSIVE g(n) AS (SELECT 10 UNION ALL SELECT n + 1 FROM g WHERE n < 24) "
                                                "INSERT INTO Cost SELECT n, 1, '直接费', 'STRGF', NULL, 'X' FROM g;"
                                                "INSERT INTO Cost VALUES (4, 1, '直接费', 'STRGF', NULL, 'B01');"
                                                "UPDATE WorkItem SET DEType1ID = 0 WHERE ID = 12;"));
    prompts().answer(ui::Answer::Yes);
    ASSERT_TRUE(run(many, s.get()).imported) << prompts().texts().join('\n').toStdString();
    EXPECT_EQ(rows(d, QStringLiteral("SELECT group_concat(id, ' ') FROM (SELECT CAST(id AS INTEGER) AS id FROM fylist "
                                     "WHERE glid = 3 AND lb = 10 ORDER BY id)")),
              QStringList{QStringLiteral("10 11 13 14 15 16 17 18 20 21 22 23 24 25 31 32 33")});
    EXPECT_EQ(d.scalar(QStringLiteral("SELECT mc FROM fylist WHERE glid = 3 AND id = 12")).toString(),
              QStringLiteral("建筑另用")) << "a file of another sheet keeps its id";
    // gcid 3 is the first group, gcid 4 the second.
    EXPECT_EQ(rows(d, QStringLiteral("SELECT deh, fy FROM tjb WHERE glid = 3 AND bg = 10 AND lb = '子目' ORDER BY syid")),
              (QStringList{"YT1-1|10", "YD1-1|11", "YT2-2|10"}));

    // The commissioning sheet.
    prompts().clear();
    prompts().answer(ui::Answer::Yes);
    dialog.kind = 2;
    const QString commissioning = prjfile(QStringLiteral("substation"), QStringLiteral("调试"),
                                          QStringLiteral("UPDATE GC SET Name = '单体调试' WHERE ID = 2;"
                                                         "UPDATE GC SET Name = '分系统整套调试' WHERE ID = 4;"));
    const QStringList feefiles = rows(d, QStringLiteral("SELECT * FROM fylist ORDER BY rowid"));
    ASSERT_TRUE(run(commissioning, s.get()).imported);
    EXPECT_EQ(rows(d, QStringLiteral("SELECT mc, coalesce(deh, ''), coalesce(jcxs, '') FROM tjb WHERE glid = 3 AND bg = 19 "
                                     "AND lb <> '设备' ORDER BY syid, id")),
              (QStringList{"某220kV变电站||", "人工挖土方|YT1-1|1", "单体调试||", "主变基础||", "分系统整套调试|STTS|",
                           "构架安装|YD1-1|1", "混凝土基础|YT2-2|1"}));
    EXPECT_EQ(rows(d, QStringLiteral("SELECT * FROM fylist ORDER BY rowid")), feefiles) << "no fee programs for sheet 19";
}

// Every way an import ends before it is done leaves the files as they were.
TEST_F(PrjFormatB, RefusalsAndCancelsChangeNothing) {
    auto s = savedpower06project();
    const QStringList before = snapshot(*s->projectdb);
    const QString good = prjfile(QStringLiteral("substation"), QStringLiteral("站"));
    const QString empty = prjfile(QStringLiteral("substation"), QStringLiteral("空站"), QStringLiteral("DELETE FROM GC;"));
    struct Case {
        const char* what;
        QString file;
        bool window;
        ui::Answer answer;
        bool cancel;
        const char* told;  // part of the message; empty: nothing told
    };
    const QList<Case> cases = {
        {"answered No", good, true, ui::Answer::No, false, ""},
        {"dialog cancelled", good, true, ui::Answer::Yes, true, ""},
        {"no unit rows into the window", empty, true, ui::Answer::Yes, false, "没有工程项目"},
        {"dialog cancelled, new project", good, false, ui::Answer::Yes, true, ""},
        {"no unit rows, new project", empty, false, ui::Answer::Yes, false, "没有工程项目"},
    };
    for (const Case& c : cases) {
        prompts().clear();
        dialog = {};
        dialog.cancel = c.cancel;
        if (c.window) prompts().answer(c.answer);
        const exchange::PrjResult r = run(c.file, c.window ? s.get() : nullptr);
        EXPECT_FALSE(r.imported) << c.what;
        EXPECT_EQ(snapshot(*s->projectdb), before) << c.what;
        EXPECT_TRUE(QDir(myprojects()).entryList(QDir::Files).isEmpty()) << c.what;
        const QStringList told = prompts().texts().mid(c.window ? 1 : 0);
        if (*c.told) {
            EXPECT_TRUE(told.size() == 1 && told.first().contains(QString::fromUtf8(c.told))) << c.what;
        } else {
            EXPECT_TRUE(told.isEmpty()) << c.what;
        }
        if (QByteArray(c.what).contains("no unit rows, new")) {
            EXPECT_EQ(dialog.shown, 0) << "refused before the dialog";
        }
    }
}

// A stop asked midway, or memory running out there, leaves the current
// project as it was; through the menu command's road, a file of either
// layout stopped by Esc or by memory running out leaves the project it
// would replace as it was and no file behind.
TEST_F(PrjFormatB, StoppedMidwayEveryFileStaysAsItWas) {
    auto s = savedpower06project();
    const QStringList before = snapshot(*s->projectdb);
    const QByteArray bytes = digest(s->workcopypath);
    const QString file = prjfile(QStringLiteral("substation"), QStringLiteral("站"));
    const auto intowindow = [&](exchange::ImportProgress& progress) {
        exchange::PrjRequest req;
        req.file = file;
        req.programfolder = programFolder();
        req.window = s.get();
        req.chooser = chooser();
        req.progress = &progress;
        return exchange::importprj(req);
    };
    for (int at : {1, 20}) {
        SCOPED_TRACE(at);
        prompts().clear();
        prompts().answer(ui::Answer::Yes);
        StopAtRow stop(at);
        EXPECT_FALSE(intowindow(stop).imported);
        EXPECT_EQ(prompts().lasttext(), exchange::kImportStopped);
        EXPECT_EQ(snapshot(*s->projectdb), before);
        EXPECT_EQ(digest(s->workcopypath), bytes);
        // Memory running out there is taken back as the stop is, and told.
        prompts().clear();
        prompts().answer(ui::Answer::Yes);
        MemoryOutAtRow out(at);
        EXPECT_FALSE(intowindow(out).imported);
        EXPECT_EQ(out.told, at);
        EXPECT_EQ(prompts().lasttext(), QStringLiteral("造价文件[%1]未能导入，工程未作修改：内存不足。")
                                            .arg(QDir::toNativeSeparators(file)));
        EXPECT_EQ(snapshot(*s->projectdb), before);
        EXPECT_EQ(digest(s->workcopypath), bytes);
    }
    // Unstopped, the import tells more rows than the stops waited for.
    StopAtRow counting;
    prompts().answer(ui::Answer::Yes);
    ASSERT_TRUE(intowindow(counting).imported);
    EXPECT_GT(counting.told, 20);

    exchange::commandhooks().frmzhwj = chooser();
    QDir().mkpath(myprojects());
    for (const char* fixture : {"substation", "line"}) {
        SCOPED_TRACE(fixture);
        const QString name = QString::fromUtf8(fixture);
        int all = 0;
        {
            EscapeAtCall never(0);
            ASSERT_TRUE(exchange::zhhwwj(prjfile(name, QStringLiteral("计数") + name)).imported);
            all = never.calls;
            EXPECT_TRUE(never.ended);
        }
        ASSERT_GT(all, 10);
        const QString target = myprojects() + QLatin1Char('/') + name + QStringLiteral(".vxqd");
        QFile old(target);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("old project");
        old.close();
        const QStringList files = QDir(myprojects()).entryList(QDir::Files | QDir::Hidden);
        EscapeAtCall esc(all / 2);
        prompts().clear();
        prompts().answer(ui::Answer::Yes);  // replace it
        EXPECT_FALSE(exchange::zhhwwj(prjfile(name, name)).imported);
        EXPECT_EQ(esc.calls, all / 2);
        EXPECT_EQ(prompts().lasttext(), exchange::kNewProjectStopped);
        EXPECT_EQ(digest(target), QCryptographicHash::hash("old project", QCryptographicHash::Sha256));
        EXPECT_EQ(QDir(myprojects()).entryList(QDir::Files | QDir::Hidden), files);
        // Memory running out halfway leaves them so too.
        MemoryOutAtCall out(all / 2);
        prompts().clear();
        prompts().answer(ui::Answer::Yes);
        const QString again = prjfile(name, name);
        EXPECT_FALSE(exchange::zhhwwj(again).imported);
        EXPECT_EQ(out.calls, all / 2);
        EXPECT_EQ(prompts().lasttext(), QStringLiteral("造价文件[%1]未能导入，工程未作修改：内存不足。")
                                            .arg(QDir::toNativeSeparators(again)));
        EXPECT_EQ(digest(target), QCryptographicHash::hash("old project", QCryptographicHash::Sha256));
        EXPECT_EQ(QDir(myprojects()).entryList(QDir::Files | QDir::Hidden), files);
    }
}

// An existing project file of the name is replaced only after Yes; a file
// without GC goes to the other layout's import with that answer and is
// not asked again.
TEST_F(PrjFormatB, ReplaceQuestionAndTheHandOverToTheOtherLayout) {
    QDir().mkpath(myprojects());
    const QString target = myprojects() + QStringLiteral("/线路.vxqd");
    QFile old(target);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("old project");
    old.close();
    const QString file = prjfile(QStringLiteral("line"), QStringLiteral("线路"));

    prompts().answer(ui::Answer::No);
    EXPECT_FALSE(run(file).imported);
    EXPECT_EQ(prompts().texts(), QStringList{QStringLiteral("生成[线路]工程文件已存在!是否替换?")});
    EXPECT_EQ(prompts().shown().first().style, ui::Style::QuestionExclamation);
    EXPECT_EQ(dialog.shown, 0);
    EXPECT_EQ(digest(target), QCryptographicHash::hash("old project", QCryptographicHash::Sha256));

    prompts().clear();
    prompts().answer(ui::Answer::Yes);
    const exchange::PrjResult r = run(file);
    ASSERT_TRUE(r.imported);
    EXPECT_EQ(r.format, exchange::PrjFormat::C);
    EXPECT_EQ(prompts().texts().size(), 1) << "asked once";
    EXPECT_EQ(dialog.shown, 1);
    db::Database d;
    d.open(target, db::OpenMode::ReadOnly);
    EXPECT_EQ(project::readgcxx(d, QStringLiteral("ysmc")), QStringLiteral("某110kV线路工程"));
}

// A quota library the interface does not list: the 2006 template, its own
// library setting, and the account says so.
TEST_F(PrjFormatB, AnUnlistedLibraryTakesTheDefaultTemplate) {
    interface(QStringLiteral("INSERT INTO \"计价模板\" VALUES (7, '变电', '', '变电预算模板', '别的库');"));
    dialog.boxes[0] = dialog.boxes[1] = dialog.boxes[2] = dialog.boxes[3] = false;
    const exchange::PrjResult r = run(prjfile(QStringLiteral("substation"), QStringLiteral("变电站")));
    ASSERT_TRUE(r.imported);
    db::Database d;
    d.open(r.newpath, db::OpenMode::ReadOnly);
    EXPECT_EQ(project::readgcxx(d, QStringLiteral("ysmc")), QStringLiteral("某220kV变电站(审定)"));
    EXPECT_EQ(d.scalar(QStringLiteral("SELECT count(*) FROM fylist WHERE id = 26")).toInt(), 1) << "made from (06)";
    EXPECT_EQ(project::readxtxx(d, QStringLiteral("定额库")), QStringLiteral("电力预算 建筑工程(2001)"));
    EXPECT_TRUE(r.report.notes().join('\n').contains(QStringLiteral("变电预算模板(06)")));
    // Nothing the boxes did not ask for: the template's other costs and fee files.
    EXPECT_EQ(d.scalar(QStringLiteral("SELECT mc FROM csxmb WHERE syid = 3 AND id = 1")).toString(),
              QStringLiteral("项目建设管理费"));
    EXPECT_EQ(d.scalar(QStringLiteral("SELECT mc FROM fylist WHERE glid = 3 AND id = 1")).toString(),
              QStringLiteral("建筑工程取费"));
    EXPECT_EQ(project::readxtxx(d, QStringLiteral("是否计算勘察")), QStringLiteral("0|0"));
}

}  // namespace
}  // namespace gj::test
