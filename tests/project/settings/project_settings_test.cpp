// The project settings: option rules, what OK writes and in which order,
// and the settings row of upper tab 0. The sheets' layout, roll-up, class
// rates and rate scripts are watched through what they do to the project.
#include "project/project_settings.h"

#include <QDir>
#include <QFile>

#include "calc/fee_program.h"
#include "calc/rollup.h"
#include "platform/db/database.h"
#include "platform/db/recordset.h"
#include "platform/grid/grid_data.h"
#include "project/password.h"
#include "project/project_schema.h"
#include "project/project_session.h"
#include "support/project_db.h"
#include "support/test_support.h"

using namespace gj;
using namespace gj::project;

namespace {

struct SettingsFixture : ::testing::Test {
    ProjectSession session{0};
    common::RowColours colours = common::defaultrowcolours();
    QStringList calls;
    SettingsServices services;

    void SetUp() override {
        session.projectdb = std::make_unique<db::Database>();
        session.projectdb->openMemory();
        createprojectdatabase(*session.projectdb);
        session.tabvisible.captions = {"工程信息", "分部分项", "措施项目", "工料机", "费用汇总", "其他", "报表", "项目汇总", "安装"};
        session.tabvisible.visible = QList<bool>(9, true);
        session.detailtabvisible.captions = {"定额库", "工料机", "特征"};
        session.detailtabvisible.visible = QList<bool>(3, true);
        services.colours = &colours;
        services.colourfile = QDir(gj::test::tempDir()).filePath("设置.ini");
        services.setdjtab = [this](ProjectSession&, int lb) { calls << QStringLiteral("setdjtab%1").arg(lb); };
        services.applyuppertabs = [this](ProjectSession&) { calls << "upper"; };
        services.applylowertabs = [this](ProjectSession&) { calls << "lower"; };
        services.applyfeetools = [this](ProjectSession&) { calls << "tools"; };
    }
    db::Database& d() { return *session.projectdb; }
    QString xtxx(const QString& key) { return readxtxx(d(), key).value_or("<none>"); }
    void addrow(qint64 id, int bg, const QString& lb, const QString& debh, int zjid = 1) {
        d().execute("INSERT INTO tjb (id, glid, bg, lb, debh, zjid) VALUES (?, 7, ?, ?, ?, ?)", {id, bg, lb, debh, zjid});
    }
    int unpriced() { return d().scalar("SELECT count(*) FROM tjb WHERE zjid=0").toInt(); }
};

TEST(OptionRules, TableHidesAndPlacesTheOptions) {
    const auto& defs = optiondefs();
    for (int i = 0; i < kOptionCount; ++i) EXPECT_EQ(defs[size_t(i)].index, i);
    for (int i : {12, 17, 25, 27, 28, 29, 30, 44}) EXPECT_TRUE(defs[size_t(i)].hidden) << i;
    for (int i : {0, 21, 38, 40, 41, 46, 47}) EXPECT_FALSE(defs[size_t(i)].hidden) << i;
    EXPECT_EQ(defs[41].tab, SettingsTab::Analysis);
    EXPECT_EQ(defs[47].tab, SettingsTab::Operation);
    EXPECT_EQ(defs[46].caption, QStringLiteral("定额组价不计取补差"));
    EXPECT_EQ(option38caption(true), QStringLiteral("清单合价=子目合价"));
    EXPECT_EQ(option38caption(false), QStringLiteral("清单合价=综合单价*工程量"));
}

TEST(OptionRules, AnalysisOptionsExcludeEachOther) {
    struct Case {
        int first, second;
        std::array<bool, 3> checks;   // 41, 42, 43 after both clicks
        std::array<bool, 3> enabled;  // Text2(0..2)
    };
    const Case cases[] = {
        {41, 42, {false, true, false}, {false, false, false}},
        {42, 41, {true, false, false}, {true, true, false}},
        {41, 43, {false, false, true}, {false, false, true}},
        {43, 42, {false, true, false}, {false, false, false}},
        {43, 41, {true, false, false}, {true, true, false}},
    };
    for (const Case& c : cases) {
        SettingsForm f;
        clickoption(f, c.first, true);
        clickoption(f, c.second, true);
        EXPECT_EQ((std::array<bool, 3>{f.checks[41], f.checks[42], f.checks[43]}), c.checks) << c.first << c.second;
        EXPECT_EQ(f.analysisenabled, c.enabled) << c.first << c.second;
        EXPECT_TRUE(f.optionstouched);
    }
    SettingsForm f;
    clickoption(f, 43, true);
    clickoption(f, 43, false);
    EXPECT_FALSE(f.analysisenabled[2]);
    clickoption(f, 38, true);
    EXPECT_EQ(f.optioncaption(38), QStringLiteral("清单合价=子目合价"));
}

TEST(OptionRules, EffectsAreTheUnionOfTheChangedOptions) {
    struct Case {
        QList<int> turnedon;
        bool relayout, reprice, rollup;
    };
    const Case cases[] = {
        {{21}, true, false, false},  {{23}, false, true, true},      {{38}, false, false, true},
        {{18}, false, false, false}, {{21, 38}, true, false, true},  {{23, 21}, true, true, true},
        {{46}, false, true, true},   {{12}, false, true, true},      {{3}, false, false, false},
    };
    for (const Case& c : cases) {
        OptionFlags before{};
        std::array<bool, kOptionCount> after{};
        for (int i : c.turnedon) after[size_t(i)] = true;
        const auto e = optioneffects(before, after);
        EXPECT_EQ(e.relayout, c.relayout) << c.turnedon.first();
        EXPECT_EQ(e.reprice, c.reprice) << c.turnedon.first();
        EXPECT_EQ(e.rollup, c.rollup) << c.turnedon.first();
    }
}

TEST_F(SettingsFixture, LoadReadsTheWindowsSettings) {
    session.optionflags[42] = -1;
    session.optionflags[38] = -1;
    session.tabvisible.visible[3] = false;
    writextxx(d(), "单价分析", "5|2");
    writextxx(d(), "单价上限", "20");
    SettingsForm f = loadsettingsform(session, colours);
    EXPECT_TRUE(f.checks[42]);
    EXPECT_FALSE(f.optionstouched);
    EXPECT_EQ(f.optioncaption(38), QStringLiteral("清单合价=子目合价"));
    EXPECT_EQ(f.analysis, (std::array<QString, 3>{"5", "2", "20"}));
    EXPECT_TRUE(f.listticked[0][3]);
    EXPECT_EQ(f.listtexts[1].size(), 6);
    EXPECT_EQ(f.listtexts[1][0], QStringLiteral("措施项目费"));
    EXPECT_FALSE(f.visible[47]);  // no row 工程单价
    EXPECT_FALSE(f.visible[17]);

    writextxx(d(), "工程单价", "1");
    session.unitpricemode = -1;
    f = loadsettingsform(session, colours);
    EXPECT_TRUE(f.visible[47]);
    EXPECT_TRUE(f.checks[47]);
}

TEST_F(SettingsFixture, PasswordMismatchKeepsTheDialogAndWritesNothingFurther) {
    SettingsForm f = loadsettingsform(session, colours);
    defaultcolours(f);
    choosecolour(f, 2, 0x123456);
    f.password1 = "a";
    f.password2 = "b";
    clickoption(f, 23, true);
    const auto r = applysettingsform(session, f, services);
    EXPECT_FALSE(r.accepted);
    EXPECT_EQ(gj::test::prompts().texts(), QStringList{"密码设置不正确"});
    // Colours come first and are kept; nothing after the password is.
    EXPECT_EQ(colours[2], 0x123456u);
    EXPECT_EQ(xtxx("单价分析"), "<none>");
    EXPECT_EQ(xtxx("报表设置"), "<none>");
    EXPECT_EQ(session.optionflags[23], 0);
    EXPECT_TRUE(calls.isEmpty());
}

TEST_F(SettingsFixture, PasswordIsStoredHashedAndEmptyRemovesIt) {
    SettingsForm f = loadsettingsform(session, colours);
    f.password1 = f.password2 = "秘密1";
    ASSERT_TRUE(applysettingsform(session, f, services).accepted);  // no 密码 row before: added
    const QString stored = xtxx("密码");
    EXPECT_NE(stored, "秘密1");
    EXPECT_TRUE(ispasswordhash(stored));
    EXPECT_TRUE(verifypassword(stored, "秘密1"));

    f.password1 = f.password2 = "";
    ASSERT_TRUE(applysettingsform(session, f, services).accepted);
    EXPECT_EQ(xtxx("密码"), "");
}

TEST_F(SettingsFixture, OkWritesRowsInTheStoredForms) {
    SettingsForm f = loadsettingsform(session, colours);
    f.analysis = {"4", "2", "12"};
    renamelistitem(f, 0, 2, "措施费");
    ticklistitem(f, 0, 5, true);
    ticklistitem(f, 2, 1, true);
    clickoption(f, 0, true);
    clickoption(f, 40, true);
    bool line = false, blank = true;
    services.reportbar = [&](ProjectSession&, bool l, bool b) { line = l; blank = b; };
    const auto r = applysettingsform(session, f, services);
    ASSERT_TRUE(r.accepted);
    EXPECT_EQ(xtxx("单价分析"), "4|2");
    EXPECT_EQ(xtxx("单价上限"), "12");
    EXPECT_EQ(xtxx("选项页"), "工程信息\\分部分项\\措施费\\工料机\\费用汇总\\其他\\报表\\项目汇总\\安装\\|"
                              "True\\True\\True\\True\\True\\False\\True\\True\\True\\");
    EXPECT_EQ(session.tabvisible.captions[2], "措施费");
    EXPECT_FALSE(session.tabvisible.visible[5]);
    EXPECT_EQ(xtxx("分项选项页"), "定额库\\工料机\\特征\\|True\\False\\True\\");
    EXPECT_EQ(xtxx("其他项目"), "<none>");  // tool list untouched
    QString options = QString("1\\").repeated(1) + QString("0\\").repeated(39) + "1\\" + QString("0\\").repeated(7);
    EXPECT_EQ(xtxx("报表设置"), options);
    EXPECT_EQ(session.optionflags[40], -1);
    EXPECT_TRUE(line);
    EXPECT_FALSE(blank);
    EXPECT_EQ(calls, (QStringList{"upper", "lower"}));
}

TEST_F(SettingsFixture, CancelledOrUntouchedFormWritesNoTabs) {
    SettingsForm f = loadsettingsform(session, colours);
    ASSERT_TRUE(applysettingsform(session, f, services).accepted);
    EXPECT_EQ(xtxx("选项页"), "<none>");
    EXPECT_EQ(xtxx("报表设置"), "<none>");
    EXPECT_FALSE(QFile::exists(services.colourfile));
}

TEST_F(SettingsFixture, ColoursFileHoldsEightSignedLines) {
    SettingsForm f = loadsettingsform(session, colours);
    choosecolour(f, 0, 0x00FF00);
    choosecolour(f, 1, 0);  // a cancelled dialog changes nothing
    ASSERT_TRUE(applysettingsform(session, f, services).accepted);
    QFile file(services.colourfile);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 8);
    EXPECT_EQ(lines[0], "65280");
    EXPECT_EQ(lines[6], QString::number(qint32(0x80000001u)));
    // The start-up reader reads them back.
    EXPECT_EQ(common::readrowcolours(services.colourfile), colours);
    EXPECT_EQ(colours[1], common::defaultrowcolours()[1]);
}

// The demo bill-of-quantities template (its layouts and the fee program of
// unit 3) with a bill and two items in sheet 1 and an item in sheet 10,
// each under its sheet's top row,
// each item with one labour resource at 100.
struct SettingsOnTemplate : SettingsFixture {
    void SetUp() override {
        SettingsFixture::SetUp();
        test::templatecopy(session, "演示清单计价");
        session.loadsettings();
        session.curunit = 3;
        calc::rollupstate(session) = {};
        calc::composefeeformulas(session);
        row(1, 1, "工程", 0, 0, 0, 0);
        row(10, 1, "清单", 2, 1, 1, 2);
        row(11, 1, "子目", 3, 2, 10, 1);
        row(12, 1, "子目", 3, 2, 10, 2);
        row(2, 10, "工程", 0, 0, 0, 0);
        row(20, 10, "子目", 3, 1, 2, 1);
    }
    void row(qint64 id, int bg, const QString& lb, int delb, int lbid, qint64 parent, double gcl) {
        d().execute("INSERT INTO tjb (id, glid, bg, syid, lbid, dwxs, lb, delb, gcl, zjid, deh, mc, fy) "
                    "VALUES (?,3,?,?,?,?,?,?,?,1,?,?,?)",
                    {id, bg, id, lbid, parent, lb, delb, gcl, QStringLiteral("1-%1").arg(id),
                     QStringLiteral("项目%1").arg(id), QString::number(bg)});
        if (lb == "子目")
            d().execute("INSERT INTO hlb (id, lb, cjid, mc, dw, dedj, scdj, shl, xs, cjlb) "
                        "VALUES (?,1,'rg','人工','工日',100,100,1,1,1)",
                        {id});
    }
    double num(qint64 id, const QString& field) {
        return d().scalar("SELECT " + field + " FROM tjb WHERE id = ?", {id}).toDouble();
    }
    int unpricedItems() { return d().scalar("SELECT count(*) FROM tjb WHERE zjid=0 AND lb='子目'").toInt(); }
    bool shown(int sheet, qint64 id) {
        const grid::GridData& g = *session.window.mstj(sheet);
        return g.colCount() > 0 && g.findRow(QString::number(id), 2, g.colCount() - 1) >= 0;
    }
};

TEST_F(SettingsOnTemplate, ChangedOptionsRepriceRelayAndRollUp) {
    session.cursheet = 10;
    // 21 alone (the template ships it on) lays sheets 1 and 10 out again and
    // loads them; nothing is priced.
    SettingsForm f = loadsettingsform(session, colours);
    clickoption(f, 21, false);
    auto r = applysettingsform(session, f, services);
    EXPECT_TRUE(r.relayout && !r.reprice && !r.rollup);
    EXPECT_TRUE(shown(1, 11));
    EXPECT_TRUE(shown(1, 12));
    EXPECT_TRUE(shown(10, 20));
    EXPECT_EQ(num(11, "hj"), 0.0);
    EXPECT_EQ(session.cursheet, 1);  // the loaded sheet, as after every layout

    // 23 clears every priced mark, and the roll-up of both sheets prices the
    // items and totals the bill; the current sheet is kept.
    session.cursheet = 10;

    f = loadsettingsform(session, colours);
    clickoption(f, 23, true);
    r = applysettingsform(session, f, services);
    EXPECT_TRUE(!r.relayout && r.reprice && r.rollup);
    EXPECT_EQ(unpricedItems(), 0);
    EXPECT_GT(num(11, "hj"), 0.0);
    EXPECT_GT(num(20, "hj"), 0.0);
    // The bill's total is its rounded unit price times its quantity.
    EXPECT_NEAR(num(10, "hj"), num(11, "hj") + num(12, "hj"), 0.05);
    EXPECT_EQ(session.cursheet, 10);

    // 38 alone: rolled up without repricing. A changed resource price is not
    // taken, a stale bill total is.
    const double item = num(11, "hj");
    d().execute("UPDATE hlb SET scdj=200 WHERE id=11");
    d().execute("UPDATE tjb SET hj=999 WHERE id=10");
    f = loadsettingsform(session, colours);
    clickoption(f, 38, true);
    r = applysettingsform(session, f, services);
    EXPECT_TRUE(!r.relayout && !r.reprice && r.rollup);
    EXPECT_EQ(unpricedItems(), 0);
    EXPECT_EQ(num(11, "hj"), item);
    EXPECT_DOUBLE_EQ(num(10, "hj"), num(11, "hj") + num(12, "hj"));  // 清单合价=子目合价
}

TEST_F(SettingsFixture, Option46SetsAdjustmentPrices) {
    for (const char* cjid : {"rgtz", "cltz", "jxtz", "glf"})
        d().execute("INSERT INTO hlb (id, cjid, dedj, scdj) VALUES (1, ?, 5, 5)", {QString::fromLatin1(cjid)});
    SettingsForm f = loadsettingsform(session, colours);
    clickoption(f, 46, true);
    applysettingsform(session, f, services);
    EXPECT_EQ(d().scalar("SELECT count(*) FROM hlb WHERE dedj=0 AND scdj=0").toInt(), 3);
    EXPECT_EQ(d().scalar("SELECT scdj FROM hlb WHERE cjid='glf'").toDouble(), 5.0);
    f = loadsettingsform(session, colours);
    clickoption(f, 46, false);
    applysettingsform(session, f, services);
    EXPECT_EQ(d().scalar("SELECT count(*) FROM hlb WHERE dedj=1 AND scdj=1").toInt(), 3);
}

TEST_F(SettingsFixture, Option47ShowsTabOneAndFollowsTheMode) {
    writextxx(d(), "工程单价", "0");
    SettingsForm f = loadsettingsform(session, colours);
    ASSERT_TRUE(f.visible[47]);
    clickoption(f, 47, true);
    ticklistitem(f, 0, 1, true);  // the option wins over the list
    applysettingsform(session, f, services);
    EXPECT_EQ(session.unitpricemode, -1);
    EXPECT_EQ(xtxx("工程单价"), "1");
    EXPECT_TRUE(session.tabvisible.visible[1]);
    EXPECT_FALSE(calls.contains("setdjtab1"));

    calls.clear();
    f = loadsettingsform(session, colours);
    clickoption(f, 47, false);
    applysettingsform(session, f, services);
    EXPECT_EQ(session.unitpricemode, 0);
    EXPECT_EQ(xtxx("工程单价"), "0");
    EXPECT_FALSE(session.tabvisible.visible[1]);
    EXPECT_EQ(calls.first(), "setdjtab1");
}

TEST_F(SettingsFixture, Option40TogglesThePaneOnlyWhenItDisagrees) {
    bool treevisible = true;
    int toggles = 0;
    services.unittreevisible = [&](ProjectSession&) { return treevisible; };
    services.toggleunittree = [&](ProjectSession&) { ++toggles; treevisible = !treevisible; };
    SettingsForm f = loadsettingsform(session, colours);
    clickoption(f, 40, true);
    applysettingsform(session, f, services);
    EXPECT_EQ(toggles, 1);
    EXPECT_FALSE(treevisible);
    f = loadsettingsform(session, colours);
    applysettingsform(session, f, services);
    EXPECT_EQ(toggles, 1);
}

TEST_F(SettingsFixture, OneWindowsOptionsLeaveAnotherAlone) {
    ProjectSession other(1);
    SettingsForm f = loadsettingsform(session, colours);
    clickoption(f, 21, true);
    applysettingsform(session, f, services);
    EXPECT_EQ(session.optionflags[21], -1);
    EXPECT_EQ(other.optionflags[21], 0);
}

// ---- the settings row ----

struct SettingsRow : SettingsFixture {
    SettingsRowServices row;
    db::Database lib;
    void SetUp() override {
        SettingsFixture::SetUp();
        // The rate scripts run on a connection of their own: a project file.
        test::newprojectdb(session, gj::test::tempDir() + "/settings row.vxqd");
        session.curunit = 7;
        lib.openMemory();
        lib.execute("CREATE TABLE deb (deh TEXT, ylglf REAL, elglf REAL, slglf REAL)");
        lib.execute("INSERT INTO deb VALUES ('A1-1', 30, 20, 10), ('A1-2', 300, 200, 100)");
        row.regioncode = "1";
        row.programfolder = gj::test::programFolder();
        // The unit's overhead rate, with the rate of each class.
        d().execute("INSERT INTO zjb (glid, fy, \"row\", LayerID, dh, gs, fl1, st) "
                    "VALUES (7, '1', 1, '001', 'glf', 'rgf*gcl', '10', '10[一类]|8[二类]|6[三类]')");
        addrow(1, 1, "子目", "A1-1");
        addrow(2, 10, "子目", "A1-2");
        addrow(3, 1, "清单", "A1-1");
        // A quota item the sheets do not show (another unit's row, not priced).
        d().execute("INSERT INTO tjb (id, glid, bg, lb, debh, zjid) VALUES (4, 8, 1, '子目', 'A1-1', 0)");
        d().execute("INSERT INTO gcgl (stid, syid, mc, lb) VALUES (7, '001', '甲', '定额预算'), (8, '002', '乙', '定额预算')");
        for (qint64 id : {1, 2, 3, 4}) d().execute("INSERT INTO hlb (id, cjid, shl) VALUES (?, 'glf', 1)", {id});
        // The sheet grids: kind in column 3, the tjb id in the last column;
        // rows 0 and 1 are headings, and a 子目 row without an id is passed over.
        showrows(1, {{"子目", "1"}, {"清单", "3"}, {"子目", ""}});
        showrows(10, {{"子目", "2"}});
        writextxx(d(), "地区类别", "一类");
        writegcxx(d(), "dqlb", "一类");
    }
    void showrows(int sheet, const QList<QPair<QString, QString>>& rows) {
        grid::GridData* g = session.window.mstj(sheet);
        g->setColCount(6);
        g->setRowCount(2 + int(rows.size()));
        g->setText(1, 3, "子目");  // a heading row is never an item
        g->setText(1, 5, "4");
        for (int i = 0; i < rows.size(); ++i) {
            g->setText(2 + i, 3, rows[i].first);
            g->setText(2 + i, 5, rows[i].second);
        }
    }
    void withlibrary() {
        auto owned = std::make_unique<db::Database>(std::move(lib));
        session.libraries.quotalibdb = std::move(owned);
    }
    // The class's rate script: it sets the overhead rate to `rate`.
    void maketemplate(const QString& cls, const QString& rate) {
        QDir(row.programfolder).mkpath("模板文件");
        QFile f(QDir(row.programfolder).filePath("模板文件/" + cls + "费率.bti"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(("演示费率\nUPDATE zjb set fl1 = '" + rate + "' WHERE dh = 'glf'\n").toUtf8());
    }
    QString overheadrate() { return d().scalar("SELECT fl1 FROM zjb WHERE dh='glf'").toString(); }
};

TEST_F(SettingsRow, ManagementClassYesWritesOverheadsAndRollsUp) {
    withlibrary();
    maketemplate("二类", "7.5");
    gj::test::prompts().answer(ui::Answer::Yes);
    EXPECT_TRUE(changemanagementclass(session, "二类", row));
    EXPECT_EQ(gj::test::prompts().texts(), QStringList{"是否统一设置管理类别:[二类]?"});
    EXPECT_EQ(session.regionclass, "二类");
    EXPECT_EQ(d().scalar("SELECT shl FROM hlb WHERE id=1").toDouble(), 20.0);
    EXPECT_EQ(d().scalar("SELECT shl FROM hlb WHERE id=2").toDouble(), 200.0);
    EXPECT_EQ(d().scalar("SELECT shl FROM hlb WHERE id=3").toDouble(), 1.0);  // not a 子目
    // Another unit's item, which the sheets do not show, too: the class is
    // the whole project's.
    EXPECT_EQ(d().scalar("SELECT shl FROM hlb WHERE id=4").toDouble(), 20.0);
    // The class's rate script changed the fee programs of every unit, so
    // every item of every unit is priced again at once, the other unit's
    // too; the window stays on its unit.
    EXPECT_EQ(d().scalar("SELECT group_concat(id) FROM tjb WHERE zjid=0 AND lb='子目'").toString(), "");
    EXPECT_EQ(session.cursheet, 1);
    EXPECT_EQ(session.curunit, 7);
    EXPECT_EQ(xtxx("地区类别"), "二类");
    EXPECT_EQ(readgcxx(d(), "dqlb"), QStringLiteral("二类"));
    EXPECT_EQ(overheadrate(), "7.5");  // the class's rate script ran
}

// Without a rate script of the class, the overheads written into another
// unit's items still price them at once, and the fee program takes the
// rate its rate text lists for the class (6 for 三类).
TEST_F(SettingsRow, ManagementClassWithoutARateScriptPricesEveryUnitsItems) {
    withlibrary();
    gj::test::prompts().answer(ui::Answer::Yes);
    EXPECT_TRUE(changemanagementclass(session, "三类", row));
    EXPECT_EQ(d().scalar("SELECT group_concat(CAST(shl AS INTEGER)) FROM hlb WHERE id IN (1, 2, 4) ORDER BY id").toString(), "10,100,10");
    EXPECT_EQ(overheadrate(), "6");
    EXPECT_EQ(d().scalar("SELECT group_concat(id) FROM tjb WHERE zjid=0 AND lb='子目'").toString(), "");
    EXPECT_EQ(session.curunit, 7);
}

// A file saved by an earlier version holds, in the units its class change
// did not reach, the overheads of another class than the project's: the
// change works every item's overhead out of its quota, whatever class's
// overhead the row held and whatever class the project names. A row that
// holds what no class gives its quota was converted (a coefficient on
// labour and overhead) and keeps its share.
TEST_F(SettingsRow, ManagementClassWorksEachOverheadOutOfItsQuotaWhateverTheRowHeld) {
    withlibrary();
    struct Case {
        const char* named;     // the class the project names
        double held[3];        // what items 1, 2 and 4 hold
        const char* chosen;
        const char* written;   // their overheads after the change
    };
    const Case cases[] = {
        {"二类", {30, 200, 30}, "一类", "30,300,30"},  // 1 and 4 kept 一类's
        {"二类", {30, 200, 30}, "三类", "10,100,10"},
        {"三类", {20, 100, 12}, "二类", "20,200,24"},  // 4 converted: 1.2 times 三类's
        {"一类", {30, 300, 45}, "三类", "10,100,15"},  // 4 converted: 1.5 times 一类's
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.chosen);
        session.regionclass = c.named;
        writextxx(d(), "地区类别", c.named);
        for (int i = 0; i < 3; ++i)
            d().execute("UPDATE hlb SET shl = ? WHERE id = ? AND cjid = 'glf'", {c.held[i], QList<int>{1, 2, 4}[i]});
        gj::test::prompts().answer(ui::Answer::Yes);
        EXPECT_TRUE(changemanagementclass(session, c.chosen, row));
        EXPECT_EQ(d().scalar("SELECT group_concat(CAST(shl AS INTEGER)) FROM (SELECT shl FROM hlb WHERE id IN (1, 2, 4) "
                             "ORDER BY id)")
                      .toString(),
                  c.written);
        EXPECT_EQ(d().scalar("SELECT group_concat(id) FROM tjb WHERE zjid=0 AND lb='子目'").toString(), "");
    }
}

TEST_F(SettingsRow, ManagementClassNoChangesNothing) {
    withlibrary();
    session.regionclass = "一类";
    gj::test::prompts().answer(ui::Answer::No);
    EXPECT_FALSE(changemanagementclass(session, "三类", row));
    EXPECT_EQ(session.regionclass, "一类");
    EXPECT_EQ(d().scalar("SELECT sum(shl) FROM hlb").toDouble(), 4.0);
    EXPECT_EQ(xtxx("地区类别"), "一类");
    EXPECT_EQ(overheadrate(), "10");
}

TEST_F(SettingsRow, RegionSixOnlyReselectsRates) {
    row.regioncode = "6";
    maketemplate("二类", "7.5");
    EXPECT_TRUE(changemanagementclass(session, "二类", row));
    EXPECT_TRUE(gj::test::prompts().texts().isEmpty());
    EXPECT_EQ(session.regionclass, "二类");
    EXPECT_EQ(overheadrate(), "8");  // the class's rate from the fee row; no script
    EXPECT_EQ(xtxx("地区类别"), "一类");
}

TEST_F(SettingsRow, OtherClassTextSkipsOverheadsButDoesTheCommonStep) {
    withlibrary();
    gj::test::prompts().answer(ui::Answer::Yes);
    EXPECT_TRUE(changemanagementclass(session, "特类", row));
    EXPECT_EQ(d().scalar("SELECT sum(shl) FROM hlb").toDouble(), 4.0);
    EXPECT_EQ(xtxx("地区类别"), "特类");
    EXPECT_EQ(overheadrate(), "10");  // no script 特类费率.bti
    EXPECT_EQ(d().scalar("SELECT group_concat(id) FROM tjb WHERE zjid=0").toString(), "4");
}

TEST_F(SettingsRow, ProjectClassCapacityAndOffshore) {
    session.regionclass = "一类";
    writextxx(d(), "工程类别", "一类");
    changeprojectclass(session, "三类", row);
    EXPECT_EQ(session.projectclass, "三类");
    EXPECT_EQ(xtxx("工程类别"), "三类");
    EXPECT_EQ(overheadrate(), "6");  // the project class's rate

    // With the management class's rate script, each change runs it after
    // the class's rates.
    maketemplate("一类", "9");
    changeprojectclass(session, "二类", row);
    EXPECT_EQ(overheadrate(), "9");
    d().execute("UPDATE zjb SET fl1='1'");
    changecapacityvoltage(session, "220kV", {"110kV", "220kV"}, row);
    EXPECT_EQ(xtxx("容量及电压"), "<none>");  // existing rows only
    writextxx(d(), "容量及电压", "110kV|110kV|220kV");
    changecapacityvoltage(session, "220kV", {"110kV", "220kV"}, row);
    EXPECT_EQ(xtxx("容量及电压"), "220kV|110kV|220kV");
    EXPECT_EQ(overheadrate(), "9");
    d().execute("UPDATE zjb SET fl1='1'");

    changeoffshore(session, true, row);
    EXPECT_EQ(session.offshore, "1");
    EXPECT_EQ(xtxx("是否外海"), "<none>");
    EXPECT_EQ(overheadrate(), "9");
    writextxx(d(), "是否外海", "否");
    changeoffshore(session, true, row);
    EXPECT_EQ(xtxx("是否外海"), "是");
    changeoffshore(session, false, row);
    EXPECT_EQ(session.offshore, "0");
    EXPECT_EQ(xtxx("是否外海"), "否");
}

TEST_F(SettingsRow, DecimalsRepriceEveryRow) {
    changetotaldecimals(session, "0.000");
    EXPECT_EQ(session.totalfmt, "0.000");
    EXPECT_EQ(xtxx("合价小数位"), "0.000");
    EXPECT_EQ(unpriced(), 4);
    d().execute("UPDATE tjb SET zjid=1");
    changepricedecimals(session, "0");
    EXPECT_EQ(session.pricefmt, "0");
    EXPECT_EQ(xtxx("小数位"), "0");
    EXPECT_EQ(unpriced(), 4);
    d().execute("UPDATE tjb SET zjid=1");
    changepricedecimals(session, "0.0'); DROP TABLE tjb; --");
    EXPECT_EQ(session.pricefmt, "0");
    EXPECT_EQ(unpriced(), 0);
}

TEST(RateTemplate, PlainNamesInsideTheTemplateFolder) {
    const QString home = gj::test::programFolder();
    QDir(home).mkpath("模板文件");
    QFile f(QDir(home).filePath("模板文件/二类费率.bti"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    EXPECT_TRUE(ratetemplate(home, "二类").has_value());
    EXPECT_FALSE(ratetemplate(home, "三类").has_value());
    EXPECT_FALSE(ratetemplate(home, "../二类").has_value());
    EXPECT_FALSE(ratetemplate(home, "").has_value());
}

}  // namespace
