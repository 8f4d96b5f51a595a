// Opening a working copy into a window's session: refusals, upgrades, the
// password, the settings rows, trees, libraries, the summary header and the
// recalculation the project asks for.
#include <QDir>
#include <QFile>

#include "libraries/quota_library.h"
#include "open_fixture.h"
#include "platform/grid/grid_data.h"

using namespace gj;
using namespace gj::project;
using gj::test::OpenFixture;
using gj::test::prompts;

namespace {

// A tree that was not built gives the same empty list as a tree without nodes, so callers can
// compare outlines without a null check.
QStringList outline(const libraries::LibraryTree* t) { return t ? t->outline() : QStringList{}; }

// Writes each node as text:image/selected image in the order the nodes were added, so one list
// comparison covers both the order and the icons. A node 投标信息 with images 3 and 4 becomes
// "投标信息:3/4".
QStringList images(const libraries::LibraryTree& t) {
    QStringList out;
    for (const QStandardItem* n : t.addedOrder())
        out << QStringLiteral("%1:%2/%3")
                   .arg(n->text())
                   .arg(n->data(libraries::ImageRole).toInt())
                   .arg(n->data(libraries::SelectedImageRole).toInt());
    return out;
}

}  // namespace

// ---- refusals ----

TEST_F(OpenFixture, UnusableFilesAreRefusedWithTheirMessageAndTheDatabaseClosed) {
    // Each case damages a fresh file through make and names the refusal expected. An empty fault
    // asks for the message to match exactly; a non-empty one asks for the message as a prefix and
    // the fault somewhere in the text, since the file path stands in between.
    struct Case {
        const char* name;
        std::function<void(OpenFixture&)> make;
        OpenRefusal refusal;
        QString message;  // followed, for a file of the wrong format, by a line naming it and what is wrong
        const char* fault = "";
    };
    const QList<Case> cases = {
        {"not a database",
         [](OpenFixture& f) {
             QFile x(f.path);
             x.open(QIODevice::WriteOnly | QIODevice::Truncate);
             x.write("这不是工程文件 just text");
         },
         OpenRefusal::BadFormat, kBadProjectFormat, "不是工程文件（是另一种文件）。"},
        {"without tjb", [](OpenFixture& f) { f.exec(QStringLiteral("DROP TABLE tjb")); },
         OpenRefusal::BadFormat, kBadProjectFormat, "缺少数据表[tjb]"},
        {"without zjb", [](OpenFixture& f) { f.exec(QStringLiteral("DROP TABLE zjb")); },
         OpenRefusal::BadFormat, kBadProjectFormat, "缺少数据表[zjb]"},
        {"version 6", [](OpenFixture& f) { f.setting(QStringLiteral("文件版本"), QStringLiteral("6")); },
         OpenRefusal::TooOld, kProjectTooOld},
        {"version not a number",
         [](OpenFixture& f) { f.setting(QStringLiteral("文件版本"), QStringLiteral("七")); },
         OpenRefusal::TooOld, kProjectTooOld},
        // Saving a newer program's file could drop what it holds.
        {"version 8", [](OpenFixture& f) { f.setting(QStringLiteral("文件版本"), QStringLiteral("8")); },
         OpenRefusal::TooNew, projecttoonew(QStringLiteral("8"))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // GoogleTest calls SetUp once per test, so the loop calls it again: the damage done by one
        // case must not reach the next.
        SetUp();
        // The recorded prompts are shared by the cases, and the checks below expect exactly one
        // message.
        prompts().clear();
        c.make(*this);
        // Taken after make, so the comparison at the end of the loop body covers what open() does
        // and not the damage itself.
        const QByteArray before = bytes(path);
        const OpenResult r = open();
        EXPECT_EQ(r.refusal, c.refusal);
        if (*c.fault) {
            ASSERT_EQ(prompts().texts().size(), 1);
            EXPECT_TRUE(prompts().texts()[0].startsWith(c.message + QStringLiteral("\n文件[") + path + QLatin1Char(']')))
                << prompts().texts()[0].toStdString();
            EXPECT_TRUE(prompts().texts()[0].contains(QString::fromUtf8(c.fault))) << prompts().texts()[0].toStdString();
        } else {
            EXPECT_EQ(prompts().texts(), QStringList{c.message});
        }
        EXPECT_EQ(prompts().shown().first().style, ui::Style::Exclamation);
        EXPECT_EQ(s->projectdb, nullptr);
        // loaded is not cleared between cases, so a load in an early case would fail the later
        // ones too.
        EXPECT_TRUE(loaded.isEmpty());
        // Refusing changes nothing in the file: no upgrade, no row added.
        EXPECT_EQ(bytes(path), before);
    }
}

// A missing version row is accepted, unlike the row holding 七 above, which is refused as too old.
// The two dropped tables stand for upgrade steps not yet taken, so open() has to create them again
// and write both missing sub-version rows.
TEST_F(OpenFixture, AFileWithoutVersionRowOpensAndMissingStepsAreUpgradedOnce) {
    edit([](db::Database& d) {
        d.execute(QStringLiteral("DELETE FROM xtxx WHERE mc IN ('文件版本', '次版本', '子版本')"));
        d.dropTable(QStringLiteral("fbmc"));
        d.dropTable(QStringLiteral("sdclist"));
    });
    const OpenResult r = open();
    ASSERT_TRUE(r.ok());
    EXPECT_TRUE(prompts().texts().isEmpty());
    EXPECT_EQ(xtxx(QStringLiteral("次版本")), QStringLiteral("1.0"));
    EXPECT_EQ(xtxx(QStringLiteral("子版本")), QStringLiteral("1.0"));
    EXPECT_TRUE(s->projectdb->hasTable(QStringLiteral("fbmc")));
    EXPECT_TRUE(s->projectdb->hasTable(QStringLiteral("sdclist")));
    EXPECT_EQ(s->projectdb->scalar(QStringLiteral("SELECT count(*) FROM xtxx WHERE mc = '次版本'")).toInt(),
              1);
    EXPECT_EQ(s->workcopypath, path);
}

// ---- password ----

TEST_F(OpenFixture, AnEmptyPasswordAsksNothing) {
    // The key exists but its value is a null string, which has to count as no password set.
    setting(kPasswordKey, QString());
    EXPECT_TRUE(open().ok());
    EXPECT_EQ(passwords->shown, 0);
}

// Both texts are consumed inside one call of prompt(): 秘密 fails the check and brings one message,
// then 秘密1 passes. The first text is a prefix of the right one, so a match on the beginning alone
// would show up here.
TEST_F(OpenFixture, AWrongPasswordIsToldAndMayBeTypedAgain) {
    edit([](db::Database& d) { setprojectpassword(d, QStringLiteral("秘密1")); });
    passwords->typed = {QStringLiteral("秘密"), QStringLiteral("秘密1")};
    const OpenResult r = open();
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(passwords->shown, 1);  // one prompt that stayed open
    EXPECT_EQ(prompts().texts(), QStringList{kWrongPassword});
    EXPECT_EQ(prompts().shown().first().style, ui::Style::Exclamation);
}

TEST_F(OpenFixture, ACancelledPasswordRefusesWithoutMessageAndLeavesTheFile) {
    edit([](db::Database& d) { setprojectpassword(d, QStringLiteral("abc")); });
    const QByteArray before = bytes(path);
    passwords->typed = {QStringLiteral("x")};  // wrong, then cancelled
    const OpenResult r = open();
    // The list is empty after the failed text, so prompt() returns false and open() reports
    // Cancelled. The one message belongs to the wrong text; cancelling adds none and leaves
    // r.message empty.
    EXPECT_EQ(r.refusal, OpenRefusal::Cancelled);
    EXPECT_TRUE(r.message.isEmpty());
    EXPECT_EQ(prompts().texts(), QStringList{kWrongPassword});
    EXPECT_EQ(s->projectdb, nullptr);
    EXPECT_TRUE(loaded.isEmpty());
    EXPECT_EQ(bytes(path), before);
}

// The stored text starts as the plain 1234. After one successful opening the row must hold a hash
// that does not contain the clear text, still verifies 1234 and rejects the longer 12345.
TEST_F(OpenFixture, ALegacyClearPasswordIsAcceptedOnceAndReplacedByItsHash) {
    setting(kPasswordKey, QStringLiteral("1234"));
    passwords->typed = {QStringLiteral("1234")};
    ASSERT_TRUE(open().ok());
    const QString stored = xtxx(kPasswordKey).value_or(QString());
    EXPECT_TRUE(ispasswordhash(stored));
    EXPECT_FALSE(stored.contains(QStringLiteral("1234")));
    EXPECT_TRUE(verifypassword(stored, QStringLiteral("1234")));
    EXPECT_FALSE(verifypassword(stored, QStringLiteral("12345")));
}

// ---- an accepted file ----

TEST_F(OpenFixture, AcceptedFileGetsThePriceRowTheOptionDefaultsAndTheWindowStart) {
    nosetting(QStringLiteral("报表设置"));
    s->optionflags.fill(0);
    // Flags 7 and 3 start as set and the rest as 0, which tells three outcomes apart: the listed
    // flags are switched on, 7 is switched off, and 3 is left alone.
    s->optionflags[7] = -1;
    s->optionflags[3] = -1;
    const OpenResult r = open();
    ASSERT_TRUE(r.ok());
    for (int n : {5, 8, 11, 12, 25, 28, 29}) EXPECT_EQ(s->optionflags[size_t(n)], -1) << n;
    EXPECT_EQ(s->optionflags[7], 0);
    EXPECT_EQ(s->optionflags[3], -1);  // the others keep their values
    EXPECT_EQ(s->browserkind, 1);
    EXPECT_EQ(r.feetablekind, 1);
    EXPECT_EQ(s->cursheet, 1);
    EXPECT_TRUE(s->recalcflags[2]);
    db::Recordset rs =
        s->projectdb->query(QStringLiteral("SELECT mc, dw, dedj, scdj, cjlb FROM cjb WHERE cjid = 'phbtz'"));
    ASSERT_EQ(rs.recordCount(), 1);
    EXPECT_EQ(rs.text(QStringLiteral("mc")), QStringLiteral("含量调整"));
    EXPECT_EQ(rs.text(QStringLiteral("dw")), QStringLiteral("元"));
    EXPECT_EQ(rs.number(QStringLiteral("cjlb")), 2);
    // A second opening adds no second row.
    s = std::make_unique<ProjectSession>(0);
    // The new session reads a file that already holds the phbtz row, so the step that adds it must
    // notice the existing one.
    ASSERT_TRUE(open().ok());
    EXPECT_EQ(s->projectdb->scalar(QStringLiteral("SELECT count(*) FROM cjb WHERE cjid = 'phbtz'")).toInt(),
              1);
}

TEST_F(OpenFixture, SettingsRowsReachTheSessionAndTheControls) {
    // Clears the stored settings apart from the version rows, so the plain inserts below cannot
    // leave two rows for a key the new database already holds.
    edit([](db::Database& d) {
        d.execute(QStringLiteral("DELETE FROM xtxx WHERE mc NOT IN ('文件版本', '次版本', '子版本')"));
        const QList<std::pair<const char*, QVariant>> rows = {
            {"计价方式", "2"},
            {"清单库", "演示工程量清单"},
            {"定额库", "演示建筑装饰定额"},
            {"地区类别", "二类"},
            {"工程类别", "一类工程"},
            {"工程类别选择", "一类工程|二类工程|三类工程"},
            {"地区类别选择", "一类|二类"},
            {"小数位", "0.000"},
            {"合价小数位", "0"},
            {"配合比换算", "1"},
            {"容量及电压", "220kV|110kV|220kV|500kV"},
            {"编制依据", "依据某定额"},
            {"分解材料", "1"},
            {"报表设置", "1\\0\\"},
            {"编页码", "1"},
            {"下拉名称1", "价格A"},
            {"下拉名称2", "取费B"},
            {"设置3", "页眉"},
            {"设置11", "页脚"},
            {"设置12", "不是页面设置"},
            {"工程类别设置", "工程类别:"},
            {"地区类别设置", "管理类别:"},
            {"电压等级设置", "电压等级:"},
            {"外海设置", "外海工程"},
            {"是否外海", "是"},
            {"材料单价计算", "甲类"},
            {"工程单价", "1"},
            {"选项页",
             "信息\\分部\\措施\\其他\\工料机\\费用\\报表\\软件汇总\\|"
             "True\\False\\True\\True\\True\\True\\True\\False\\"},
            {"分项选项页", "工料机\\换算\\|True\\False\\"},
            {"其他项目", "措施\\其他\\|True\\False\\"},
            {"空值", QVariant()},
        };
        for (const auto& [k, v] : rows)
            d.execute(QStringLiteral("INSERT INTO xtxx (mc, nr) VALUES (?, ?)"), {QString::fromUtf8(k), v});
        // The setting 材料单价计算 holds 甲类, and this row gives the formula for that name. Opening has
        // to bring the two together to fill matpriceformula with yj*1.02.
        d.execute(QStringLiteral(
            "INSERT INTO GljMaterialCalTempletSort (CalSortID, CalSort, gs) VALUES (1, '甲类', 'yj*1.02')"));
        d.execute(QStringLiteral(
            "INSERT INTO gcxx (bl, mc, nr, syid) VALUES ('yslb', '预算类别', '清单', '0101')"));
    });
    const OpenResult r = open();
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(s->pricingmode, 2);
    EXPECT_EQ(s->billlibname, QStringLiteral("演示工程量清单"));
    EXPECT_EQ(s->quotalibname, QStringLiteral("演示建筑装饰定额"));
    EXPECT_EQ(s->regionclass, QStringLiteral("二类"));
    EXPECT_EQ(s->projectclass, QStringLiteral("一类工程"));
    EXPECT_EQ(s->pricefmt, QStringLiteral("0.000"));
    EXPECT_EQ(s->totalfmt, QStringLiteral("0"));
    EXPECT_EQ(s->mixconversions, QStringLiteral("1"));
    EXPECT_EQ(s->offshore, QStringLiteral("1"));
    EXPECT_EQ(s->unitpricemode, -1);
    EXPECT_EQ(s->matpricecalc, -1);
    EXPECT_EQ(s->matpricesort, QStringLiteral("甲类"));
    EXPECT_EQ(s->matpriceformula, QStringLiteral("yj*1.02"));
    // The number in the key is the index in pagesettings: 设置3 goes to slot 3 and 设置11 to slot 11.
    EXPECT_EQ(s->pagesettings[3], QStringLiteral("页眉"));
    EXPECT_EQ(s->pagesettings[11], QStringLiteral("页脚"));
    // Options from 报表设置, then 21 for a bill estimate.
    EXPECT_EQ(s->optionflags[0], -1);
    // The value is split at the backslashes and the position is the flag number: "1\0\" turns flag
    // 0 on, stored as -1, and flag 1 off, stored as 0.
    EXPECT_EQ(s->optionflags[1], 0);
    EXPECT_EQ(s->optionflags[21], -1);
    EXPECT_EQ(r.estimatekind, QStringLiteral("清单"));

    const ControlStates& c = r.controls;
    EXPECT_EQ(c.value("Combo1(0)").text, QStringLiteral("二类"));
    EXPECT_EQ(c.value("Combo1(0)").items, (QStringList{"一类", "二类"}));
    EXPECT_FALSE(c.value("Combo1(0)").tooltip.has_value());
    EXPECT_EQ(c.value("Combo1(1)").items, (QStringList{"一类工程", "二类工程", "三类工程"}));
    // An optional equals a plain QString only when it holds a value, so this asks for a tooltip
    // that is set and empty, whereas Combo1(0) must have none set.
    EXPECT_EQ(c.value("Combo1(1)").tooltip, QString());
    EXPECT_EQ(c.value("Combo1(5)").text, QStringLiteral("0.000"));
    EXPECT_EQ(c.value("Combo1(3)").text, QStringLiteral("0"));
    // The first field of 容量及电压 is the chosen value and the rest are the choices.
    // "220kV|110kV|220kV|500kV" gives the text 220kV, three items, and a tag that keeps the three
    // choices without the leading field.
    EXPECT_EQ(c.value("Combo1(4)").text, QStringLiteral("220kV"));
    EXPECT_EQ(c.value("Combo1(4)").items, (QStringList{"110kV", "220kV", "500kV"}));
    EXPECT_EQ(c.value("Combo1(4)").tag, QStringLiteral("110kV|220kV|500kV"));
    EXPECT_EQ(c.value("Text4").text, QStringLiteral("依据某定额"));
    EXPECT_EQ(c.value("Check4").checked, true);
    EXPECT_EQ(c.value("butline").checked, true);
    EXPECT_EQ(c.value("butblank").checked, false);
    EXPECT_EQ(c.value("butbh").checked, true);
    EXPECT_EQ(c.value("ImageCombo1(1)").text, QStringLiteral("价格A"));
    EXPECT_EQ(c.value("ImageCombo1(2)").text, QStringLiteral("取费B"));
    EXPECT_EQ(c.value("Label2(3)").caption, QStringLiteral("工程类别:"));
    EXPECT_EQ(c.value("Label2(2)").caption, QStringLiteral("管理类别:"));
    EXPECT_EQ(c.value("Label2(10)").caption, QStringLiteral("电压等级:"));
    EXPECT_EQ(c.value("Check5").caption, QStringLiteral("外海工程"));
    EXPECT_EQ(c.value("Check5").visible, true);
    // 是否外海 holds 是, which ticks this box and reaches the session as the text 1 in offshore.
    EXPECT_EQ(c.value("Check5").checked, true);
    EXPECT_EQ(c.value("cmdqd(6)").visible, true);
    for (const char* b : {"Command1(31)", "Command1(32)", "Command1(33)"})
        EXPECT_EQ(c.value(b).visible, true) << b;
    EXPECT_EQ(c.value("optrcj(1)").checked, true);
    // Both rows exist: the capacity and the class stay shown.
    EXPECT_FALSE(c.value("Label2(10)").visible.has_value());
    // An unset visible means open() asks for no change to the control; the test without these rows
    // expects false instead.
    EXPECT_FALSE(c.value("Combo1(0)").visible.has_value());
    // Main window tools: 投标 and the offshore conversion.
    ToolState ebd{QStringLiteral("miEbd"), QStringLiteral("barTable"), true, std::nullopt,
                  QStringLiteral("投   标")};
    EXPECT_TRUE(r.tools.contains(ebd));
    EXPECT_TRUE(r.tools.contains(ToolState{QStringLiteral("miEhs2"), {}, true, std::nullopt, std::nullopt}));
    // Tabs: 选项页 with the print band; tab 7 renamed; lower tabs marked.
    ASSERT_EQ(s->tabvisible.captions.size(), 8);
    // The stored caption at index 7 is 软件汇总, so this text can only come from the renaming.
    EXPECT_EQ(s->tabvisible.captions[7], QStringLiteral("费用总表"));
    ASSERT_EQ(r.printbar.size(), 8);
    // 选项页 holds captions before the bar and True or False after it, paired by position. Index 1 is
    // 分部 with False, so the tool named 1but is hidden; index 2 is 措施 with True and is shown.
    EXPECT_EQ(r.printbar[1].tool, QStringLiteral("1but"));
    EXPECT_EQ(r.printbar[1].band, QStringLiteral("print"));
    EXPECT_EQ(r.printbar[1].visible, false);
    EXPECT_EQ(r.printbar[2].visible, true);
    EXPECT_EQ(s->detailtabvisible.visible, (QList<bool>{true, false}));
    EXPECT_EQ(s->othertools.captions, (QStringList{"措施", "其他"}));
    EXPECT_EQ(r.lowertabstag, QStringLiteral("1"));
}

// Opens one fresh file per mode and follows three outcomes. Modes 1 to 3 give the bar button a
// caption, mode 4 hides it and turns the window to the quota browser, and a mode outside these,
// here 7, leaves it alone.
TEST_F(OpenFixture, PricingModeDecidesTheBarCaptionOrTheQuotaBrowser) {
    struct Case {
        QString mode;
        QString caption;  // empty: hidden (mode 4) or unchanged
    };
    const QList<Case> cases = {{"1", "招   标"}, {"2", "投   标"}, {"3", "标   底"}, {"4", ""}, {"7", ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode.toStdString());
        SetUp();
        setting(QStringLiteral("计价方式"), c.mode);
        const OpenResult r = open();
        ASSERT_TRUE(r.ok());
        const bool quota = c.mode == QLatin1String("4");
        ToolStates ebd;
        for (const ToolState& t : r.tools)
            if (t.tool == QLatin1String("miEbd")) ebd << t;
        // An empty caption stands for both 4 and 7, so quota separates them: 4 must give one state
        // that hides the tool, 7 must give no state.
        if (!c.caption.isEmpty()) {
            ASSERT_EQ(ebd.size(), 1);
            EXPECT_EQ(ebd[0].caption, c.caption);
            EXPECT_EQ(ebd[0].band, QStringLiteral("barTable"));
            EXPECT_EQ(ebd[0].visible, true);  // shown again after a quota budget hid it
        } else if (quota) {
            ASSERT_EQ(ebd.size(), 1);
            EXPECT_EQ(ebd[0].visible, false);
        } else {
            EXPECT_TRUE(ebd.isEmpty());
        }
        EXPECT_EQ(s->browserkind, quota ? 2 : 1);
        EXPECT_EQ(r.lowertab0caption.has_value(), quota);
        if (quota) {
            EXPECT_EQ(*r.lowertab0caption, QStringLiteral("浏览定额"));
            EXPECT_EQ(r.controls.value("butqd").visible, false);
            EXPECT_EQ(r.controls.value("butde").checked, true);
            EXPECT_EQ(r.controls.value("Tree1(1)").visible, false);
            EXPECT_EQ(r.controls.value("Tree1(2)").visible, true);
        }
    }
}

TEST_F(OpenFixture, CapacityAndManagementClassHideWithoutTheirRows) {
    // One row is removed and the other keeps its key with a Null value, so both ways of having no
    // choices are covered.
    nosetting(QStringLiteral("容量及电压"));
    setting(QStringLiteral("地区类别选择"), QVariant());  // a row with a Null value counts as none
    const OpenResult r = open();
    ASSERT_TRUE(r.ok());
    // Label2(10) and Combo1(4) belong to the capacity row, Label2(2) and Combo1(0) to the
    // management class. An unset visible would fail here, since it does not equal false.
    for (const char* name : {"Label2(10)", "Combo1(4)", "Label2(2)", "Combo1(0)"})
        EXPECT_EQ(r.controls.value(name).visible, false) << name;
}

TEST_F(OpenFixture, AReportSchemeNamedInTheSettingsIsImportedOnce) {
    const QString folder = gj::test::programFolder() + QStringLiteral("/报表文件");
    QDir().mkpath(folder);
    {
        // The inner scope destroys this database object before open() reads the same file.
        db::Database scheme;
        scheme.open(folder + QStringLiteral("/方案一.vxfa"), db::OpenMode::Create);
        scheme.execute(
            QStringLiteral("CREATE TABLE bb (mc TEXT, jjlb INTEGER, syid TEXT, lb TEXT, extra TEXT)"));
        scheme.execute(QStringLiteral("INSERT INTO bb VALUES ('封面', 2, '01', '1', 'x')"));
        scheme.execute(QStringLiteral("INSERT INTO bb VALUES ('汇总表', 5, '01', '1', 'y')"));
    }
    // This row must be gone afterwards: the import replaces the report list and does not add to
    // it.
    exec(QStringLiteral("INSERT INTO bb (mc, jjlb, syid, lb) VALUES ('旧报表', 2, 1, '1')"));
    setting(QStringLiteral("报表方案"), QStringLiteral("方案一"));
    ASSERT_TRUE(open().ok());
    db::Recordset rs = s->projectdb->query(QStringLiteral("SELECT mc FROM bb ORDER BY mc"));
    QStringList titles;
    for (; !rs.eof(); rs.moveNext()) titles << rs.text(QStringLiteral("mc"));
    EXPECT_EQ(titles, (QStringList{"封面", "汇总表"}));
    EXPECT_EQ(xtxx(QStringLiteral("报表方案")), QString(""));

    // A name that leaves the folder imports nothing and is emptied as well.
    s = std::make_unique<ProjectSession>(0);
    // This path leads back to the same existing scheme file, so an empty bb means that the name
    // was refused, not that the file was missing.
    setting(QStringLiteral("报表方案"), QStringLiteral("../报表文件/方案一"));
    exec(QStringLiteral("DELETE FROM bb"));
    ASSERT_TRUE(open().ok());
    EXPECT_EQ(s->projectdb->scalar(QStringLiteral("SELECT count(*) FROM bb")).toInt(), 0);
    EXPECT_EQ(xtxx(QStringLiteral("报表方案")), QString(""));
}

// ---- trees and lists ----

TEST_F(OpenFixture, PageTreeNestsByCodeLengthAndSelectsTheFourthNode) {
    edit([](db::Database& d) {
        d.execute(QStringLiteral("DELETE FROM gcxxtree"));
        // Codes take two characters a level: 0104 sits under 01 and 010401 under 0104. The row
        // without a code and the row 0201 without a name must give no node.
        for (const auto& [syid, mc] : QList<std::pair<QString, QString>>{{"01", "工程信息"},
                                                                         {"0101", "基本信息"},
                                                                         {"0103", "招标信息"},
                                                                         {"", "无编号"},
                                                                         {"0104", "投标信息"},
                                                                         {"010401", "投标人"},
                                                                         {"02", "编制说明"},
                                                                         {"0201", ""},
                                                                         {"0202", "总说明"}})
            d.execute(QStringLiteral("INSERT INTO gcxxtree (syid, mc) VALUES (?, ?)"), {syid, mc});
    });
    const OpenResult r = open();
    // 招标信息 in row 2 is the last to get the images 5/5; 投标信息 in row 4 already gets 3/4. The top
    // nodes have 1/1 in both ranges, and 投标人 on the third level has 2/3.
    ASSERT_TRUE(r.pagetree);
    EXPECT_EQ(r.pagetree->outline(), (QStringList{"工程信息", "  基本信息", "  招标信息", "  投标信息",
                                                  "    投标人", "编制说明", "  总说明"}));
    // Rows 0 to 2 of the table get the first pair; later rows the other one.
    EXPECT_EQ(images(*r.pagetree), (QStringList{"工程信息:1/1", "基本信息:5/5", "招标信息:5/5",
                                                "投标信息:3/4", "投标人:2/3", "编制说明:1/1", "总说明:3/4"}));
    // The fourth node added is 投标信息; 无编号 stands fourth in the table but made no node, so it is not
    // counted.
    ASSERT_NE(r.pageselected, nullptr);
    EXPECT_EQ(r.pageselected->text(), QStringLiteral("投标信息"));
}

TEST_F(OpenFixture, ResourceTreeAddsThePriceDifferenceNodeForPowerRegionsOnly) {
    edit([](db::Database& d) {
        d.execute(QStringLiteral("DELETE FROM cjtree"));
        for (const auto& [syid, mc] : QList<std::pair<QString, QString>>{
                 {"01", "全部"}, {"0101", "人工"}, {"010101", "普工"}, {"02", "建筑工程"}})
            d.execute(QStringLiteral("INSERT INTO cjtree (syid, mc) VALUES (?, ?)"), {syid, mc});
    });
    for (const QString& code :
         {QStringLiteral("D"), QStringLiteral("Q"), QStringLiteral("6"), QStringLiteral("G")}) {
        SCOPED_TRACE(code.toStdString());
        // Each code opens the same file again in a new session, so the node added for D must not
        // be stored in cjtree: it would then show up in the run for G.
        s = std::make_unique<ProjectSession>(0);
        const OpenResult r = open(code);
        QStringList expected{"全部", "  人工", "    普工", "建筑工程"};
        if (code != QLatin1String("G")) expected << "显示需调差项目";
        EXPECT_EQ(outline(r.resourcetree.get()), expected);
        ASSERT_NE(r.resourceselected, nullptr);
        EXPECT_EQ(r.resourceselected->text(), QStringLiteral("全部"));
        if (code != QLatin1String("G")) {
            EXPECT_EQ(images(*r.resourcetree).last(), QStringLiteral("显示需调差项目:9/8"));
        }
    }
    // Without categories nothing is added, not even for a power region.
    exec(QStringLiteral("DELETE FROM cjtree"));
    s = std::make_unique<ProjectSession>(0);
    const OpenResult r = open(QStringLiteral("D"));
    EXPECT_TRUE(outline(r.resourcetree.get()).isEmpty());
    EXPECT_EQ(r.resourceselected, nullptr);
}

TEST_F(OpenFixture, FieldListAndSubItemFeeFilesAreFilled) {
    const qint64 u = unit(QStringLiteral("001"), QStringLiteral("土建"));
    edit([u](db::Database& d) {
        d.execute(QStringLiteral("DELETE FROM gcxx"));
        d.execute(QStringLiteral("INSERT INTO gcxx (bl, mc, nr, syid) VALUES ('zbr', '招标人', '', '0103')"));
        d.execute(QStringLiteral("INSERT INTO gcxx (bl, mc, nr, syid) VALUES ('tbr', '投标人', '', '0104')"));
        // The field under 0101 must be missing from the list, while those under 0103 and 0104 are
        // expected in it.
        d.execute(
            QStringLiteral("INSERT INTO gcxx (bl, mc, nr, syid) VALUES ('xmmc', '项目名称', '', '0101')"));
        // Variables are taken for the current unit: this row belongs to u and is listed, the next
        // one belongs to u + 1 and must not appear.
        d.execute(QStringLiteral("INSERT INTO xtbl (glid, bl, mc, je) VALUES (?, 'rgf', '人工费', 0)"), {u});
        d.execute(QStringLiteral("INSERT INTO xtbl (glid, bl, mc, je) VALUES (?, 'other', '别的单位', 0)"),
                  {u + 1});
    });
    const QString fees = gj::test::programFolder() + QStringLiteral("/子目取费");
    QDir().mkpath(fees);
    // Empty files are enough here, because the list is made of names: the extension is matched
    // without regard to case and cut off, and 说明.txt is passed over.
    for (const char* n : {"土建.vxzj", "安装.VXZJ", "说明.txt"})
        QFile(fees + "/" + QString::fromUtf8(n)).open(QIODevice::WriteOnly);
    const OpenResult r = open();
    EXPECT_EQ(s->curunit, u);
    EXPECT_EQ(r.butbl, (QStringList{"zbr—招标人", "tbr—投标人", "rgf—人工费"}));
    EXPECT_EQ(r.subitemfeefiles, (QStringList{"土建", "安装"}));
    EXPECT_EQ(loaded, (QList<qint64>{u}));  // the sheets load the first unit
}

TEST_F(OpenFixture, OptionFortyHidesTheUnitTree) {
    QString options;
    // Builds 48 fields, each closed by a backslash, with 1 at index 40 and 0 elsewhere.
    for (int n = 0; n < 48; ++n) options += (n == 40 ? "1" : "0") + QStringLiteral("\\");
    setting(QStringLiteral("报表设置"), options);
    ASSERT_TRUE(open().ok());
    EXPECT_FALSE(s->window.unittreeshown);
}

// ---- libraries ----

TEST_F(OpenFixture, LibrariesOpenInOrderAndOnlyPlainNamesInTheirFolders) {
    const QString home = gj::test::programFolder();
    for (const char* f : {"定额文件/定额甲.dde", "定额文件/清单乙.qdk", "主材文件/主材丙.zck",
                          "主材文件/主材丙.zzk", "设备库/设备丁.bwsbk", "outside.dde"}) {
        const QString p = home + "/" + QString::fromUtf8(f);
        QDir().mkpath(QFileInfo(p).absolutePath());
        // Creates an empty file; for the .zck, .zzk and .bwsbk libraries this is enough to be
        // listed as opened.
        QFile(p).open(QIODevice::WriteOnly);
    }
    // The quota and bill libraries are real ones: the window opens them.
    for (const char* f : {"定额文件/定额甲.dde", "定额文件/清单乙.qdk"}) {
        const QString p = home + "/" + QString::fromUtf8(f);
        // The empty file made above is removed first, so that Create starts a new database for the
        // two tables.
        QFile::remove(p);
        gj::db::Database lib;
        lib.open(p, gj::db::OpenMode::Create);
        lib.executeScript("CREATE TABLE cjb (cjid Text(20), mc Text(100), dedj Double, cjlb Short Integer);"
                          "CREATE TABLE deb (id Long Integer, deh Text(20), mc Text(100));");
    }
    // Reports what the session holds, not what open() returned. It captures this and reads s at
    // the time of the call, so it also works for the second session below.
    const auto calls = [this] {
        QStringList out;
        if (!s->libraries.quotalibpath.isEmpty())
            out << "dek " + QFileInfo(s->libraries.quotalibpath).fileName() + " " + s->libraries.quotalibname;
        if (s->libraries.billlibdb) out << "qdk " + QFileInfo(s->libraries.billlibdb->path()).fileName();
        return out;
    };
    setting(QStringLiteral("定额库"), QStringLiteral("定额甲"));
    setting(QStringLiteral("清单库"), QStringLiteral("清单乙"));
    setting(QStringLiteral("主材库"), QStringLiteral("主材丙"));
    setting(QStringLiteral("设备库"), QStringLiteral("设备丁"));
    const OpenResult r = open();
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(calls(), (QStringList{"dek 定额甲.dde 定额甲", "qdk 清单乙.qdk"}));
    QStringList names;
    for (const QString& p : r.librariesopened) names << QFileInfo(p).fileName();
    // The single 主材库 name opens two files, first the .zck and then the .zzk, and the list keeps
    // the order of opening.
    EXPECT_EQ(names, (QStringList{"定额甲.dde", "清单乙.qdk", "主材丙.zck", "主材丙.zzk", "设备丁.bwsbk"}));

    // A name reaching out of its folder, or a missing file, opens nothing.
    s = std::make_unique<ProjectSession>(0);
    // outside.dde exists one folder above 定额文件, so an empty result here comes from refusing the
    // name and not from a missing file.
    setting(QStringLiteral("定额库"), QStringLiteral("../outside"));
    setting(QStringLiteral("清单库"), QStringLiteral("没有这个库"));
    setting(QStringLiteral("主材库"), QStringLiteral("/etc/passwd"));
    const OpenResult r2 = open();
    ASSERT_TRUE(r2.ok());
    EXPECT_TRUE(calls().isEmpty());
    names.clear();
    for (const QString& p : r2.librariesopened) names << QFileInfo(p).fileName();
    // 设备库 was not changed since the first opening, so its library still opens although the other
    // names give nothing.
    EXPECT_EQ(names, QStringList{"设备丁.bwsbk"});
}

// ---- project summary header ----

TEST_F(OpenFixture, SummaryHeaderSplitsCaptionsIntoTwoMergedRows) {
    edit([](db::Database& d) {
        d.execute(QStringLiteral("DELETE FROM bg WHERE bgid = 20"));
        // The rows are inserted with col 2 before col 1, so the order in the grid has to come from
        // col. Of the five, 隐藏列 with yc -1 and 无公式 with a Null gs must get no column.
        const QString ins =
            QStringLiteral("INSERT INTO bg (bgid, col, mc, gs, yc, xs, width) VALUES (20, ?, ?, ?, ?, ?, ?)");
        d.execute(ins,
                  {2, QStringLiteral("金额-合计"), QStringLiteral("hj"), 0, QStringLiteral("0.00"), 1500});
        d.execute(ins, {1, QStringLiteral("名称"), QStringLiteral("mc"), 0, QVariant(), 0});
        d.execute(ins,
                  {3, QStringLiteral("计入"), QStringLiteral("jr"), 0, QStringLiteral("check"), QVariant()});
        d.execute(ins, {4, QStringLiteral("隐藏列"), QStringLiteral("x"), -1, QVariant(), 900});
        d.execute(ins, {5, QStringLiteral("无公式"), QVariant(), 0, QVariant(), 900});
    });
    ASSERT_TRUE(open().ok());
    const grid::GridData& g = *s->window.mstj(18);
    EXPECT_EQ(g.colCount(), 3 + 3);
    EXPECT_TRUE(g.rowMerge(0));
    EXPECT_TRUE(g.rowMerge(1));
    EXPECT_EQ(g.text(0, 1), QStringLiteral("名称"));
    EXPECT_EQ(g.text(1, 1), QStringLiteral("名称"));
    EXPECT_EQ(g.text(0, 2), QStringLiteral("金额"));
    // A caption is split at the hyphen: 金额-合计 puts 金额 in row 0 and 合计 in row 1. One without a
    // hyphen, such as 名称, is written in both rows so that the merged column can show it as one
    // cell.
    EXPECT_EQ(g.text(1, 2), QStringLiteral("合计"));
    EXPECT_EQ(g.colWidthTwips(2), 1500);
    EXPECT_EQ(g.colFormat(2), QStringLiteral("0.00"));
    // The number format 0.00 also aligns the column to the right, while the value check makes
    // column 3 a check box column.
    EXPECT_EQ(g.colAlignment(2), Qt::AlignRight | Qt::AlignVCenter);
    EXPECT_TRUE(g.isCheckBoxCol(3));
    EXPECT_EQ(g.colFormat(1), QString());
    for (int c = 1; c <= 3; ++c) EXPECT_TRUE(g.colMerge(c)) << c;
    EXPECT_FALSE(g.isRowHidden(1));
    // The resource summary and audit grids merge their two header rows.
    for (int n : {12, 17}) {
        EXPECT_TRUE(s->window.mstj(n)->rowMerge(0)) << n;
        EXPECT_TRUE(s->window.mstj(n)->rowMerge(1)) << n;
    }
}

// With gs Null in all three rows none qualifies for the two-row header, so the header is built
// from the rows as they stand: captions are not split at the hyphen, the second header row is
// hidden, and the column with yc -1 is kept but hidden rather than left out.
TEST_F(OpenFixture, SummaryHeaderFallsBackToAllRowsInOneHeaderRow) {
    edit([](db::Database& d) {
        d.execute(QStringLiteral("DELETE FROM bg WHERE bgid = 20"));
        const QString ins =
            QStringLiteral("INSERT INTO bg (bgid, col, mc, gs, yc) VALUES (20, ?, ?, NULL, ?)");
        d.execute(ins, {1, QStringLiteral("序号"), 0});
        d.execute(ins, {2, QStringLiteral("内部"), -1});
        d.execute(ins, {3, QStringLiteral("金额-合计"), 0});
    });
    ASSERT_TRUE(open().ok());
    const grid::GridData& g = *s->window.mstj(18);
    EXPECT_TRUE(g.isRowHidden(1));
    EXPECT_EQ(g.text(0, 1), QStringLiteral("序号"));
    EXPECT_EQ(g.text(0, 2), QStringLiteral("内部"));
    EXPECT_EQ(g.text(0, 3), QStringLiteral("金额-合计"));
    EXPECT_FALSE(g.isColHidden(1));
    EXPECT_TRUE(g.isColHidden(2));
}

// ---- recalculation ----

TEST_F(OpenFixture, RecalcRequestRunsUnitsWithQuotasDescendingAndShowsTheRememberedUnit) {
    const qint64 a = unit(QStringLiteral("001"), QStringLiteral("甲"));
    const qint64 b = unit(QStringLiteral("002"), QStringLiteral("乙"));
    const qint64 c = unit(QStringLiteral("003"), QStringLiteral("丙"));
    edit([&](db::Database& d) {
        const QString ins = QStringLiteral("INSERT INTO tjb (id, glid, bg, lb) VALUES (?, ?, 1, ?)");
        d.execute(ins, {1, a, QStringLiteral("子目")});
        d.execute(ins, {2, b, QStringLiteral("清单")});  // no quota rows: passed over
        d.execute(ins, {3, c, QStringLiteral("子目")});
    });
    setting(kUnitTreeRecalcKey, QStringLiteral("1"));
    QList<int> sheets;  // the full recalculation refreshes no lower tab page
    // Set before open(), because the recalculation runs inside that call.
    s->lowertabs.refreshed = [&sheets](ProjectSession& x) { sheets << x.cursheet; };
    const OpenResult r = open();
    ASSERT_TRUE(r.ok());
    EXPECT_TRUE(r.recalculated);
    // Opening loads a; the recalculation loads c then a; a stays current and
    // shown (the last load was a itself, so it is not loaded again).
    EXPECT_EQ(loaded, (QList<qint64>{a, c, a}));
    EXPECT_EQ(s->curunit, a);
    EXPECT_TRUE(sheets.isEmpty());
    EXPECT_EQ(s->cursheet, 1);  // restored after each unit
    EXPECT_EQ(xtxx(kUnitTreeRecalcKey), QStringLiteral("0"));
}

// Only 乙 has a quota row. Opening loads a, the recalculation loads b, and since b was then the
// last one shown, a is loaded once more to match curunit.
TEST_F(OpenFixture, RecalcLoadsTheRememberedUnitAgainWhenAnotherWasShownLast) {
    const qint64 a = unit(QStringLiteral("001"), QStringLiteral("甲"));
    const qint64 b = unit(QStringLiteral("002"), QStringLiteral("乙"));
    exec(QStringLiteral("INSERT INTO tjb (id, glid, bg, lb) VALUES (1, ?, 1, '子目')"), {b});
    setting(kUnitTreeRecalcKey, QStringLiteral("1"));
    ASSERT_TRUE(open().ok());
    EXPECT_EQ(loaded, (QList<qint64>{a, b, a}));
    EXPECT_EQ(s->curunit, a);
}

TEST_F(OpenFixture, RecalcWithoutQuotaRowsStillResetsTheRequest) {
    const qint64 a = unit(QStringLiteral("001"), QStringLiteral("甲"));
    setting(kUnitTreeRecalcKey, QStringLiteral("1"));
    const OpenResult r = open();
    // With no unit to recalculate, the load made by opening stays the only one, yet the result
    // still reports the request as handled.
    EXPECT_TRUE(r.recalculated);
    EXPECT_EQ(loaded, (QList<qint64>{a}));
    EXPECT_EQ(xtxx(kUnitTreeRecalcKey), QStringLiteral("0"));
    // "0" asks for nothing.
    s = std::make_unique<ProjectSession>(0);
    // The 0 was written by the first opening and not by the test, so this also shows that one
    // request leads to one recalculation.
    EXPECT_FALSE(open().recalculated);
}
