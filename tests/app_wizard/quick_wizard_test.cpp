// The quick wizard's load, its choice chain and making a new project, on a
// program folder holding the shipped data.
#include <QDir>
#include <QFile>

#include "calc/load_services.h"
#include "prices/price_wizard_list.h"
#include "project/project_save.h"
#include "support/project_db.h"
#include "wizard_fixture.h"

using namespace gj;
using gj::test::prompts;
using gj::test::WizardFixture;

TEST_F(WizardFixture, LoadOffersTheShippedChoices) {
    auto w = loaded();
    const app::WizardState& s = w->state();
    EXPECT_TRUE(w->loaded());
    // 招标 and 投标 only; 投标 selected.
    EXPECT_EQ(s.optvisible, (std::array<bool, 7>{false, false, false, false, true, true, false}));
    EXPECT_EQ(s.option, 5);
    EXPECT_EQ(s.libraries, (QStringList{QStringLiteral("演示建筑装饰定额"), QStringLiteral("电力预算 建筑工程(2001)")}));
    EXPECT_EQ(s.selectedlibrary(), QStringLiteral("演示建筑装饰定额"));
    EXPECT_EQ(s.templates, (QStringList{QStringLiteral("演示清单计价"), QStringLiteral("演示定额预算"),
                                        QStringLiteral("演示送电线路")}));
    EXPECT_EQ(s.templatetext, QStringLiteral("演示清单计价"));
    EXPECT_TRUE(s.okenabled);
    EXPECT_EQ(s.comdek, (QStringList{QStringLiteral("演示建筑装饰定额"), QStringLiteral("演示水运工程定额"),
                                     QStringLiteral("电力预算 建筑工程(2001)")}));
    EXPECT_EQ(prices::pricewizardlibraries(), s.comdek);
    EXPECT_EQ(s.comdektext, QStringLiteral("演示建筑装饰定额"));
    EXPECT_EQ(s.comqdk, QStringList{QStringLiteral("演示工程量清单")});
    EXPECT_EQ(s.comqdktext, QStringLiteral("演示工程量清单"));
    EXPECT_EQ(s.regions.first(), QStringLiteral("广州"));
    // The main-material library and the material catalogue of 主材文件.
    EXPECT_EQ(s.materials, (QStringList{QStringLiteral("演示主材库"), QStringLiteral("演示材料目录")}));
    EXPECT_EQ(s.materialtext, QStringLiteral("演示主材库"));
    EXPECT_EQ(s.startfolder, QDir(home()).filePath(QStringLiteral("我的工程文件")) + QLatin1Char('/'));
    EXPECT_TRUE(prompts().texts().isEmpty());
}

TEST_F(WizardFixture, LoadTakesCaptionsFlagsAndRemembered) {
    sys->execute(QStringLiteral("UPDATE \"set\" SET \"set\" = '/p/甲/|/p/乙/|' WHERE mc = '浏览'"));
    sys->execute(QStringLiteral("UPDATE \"set\" SET \"set\" = '3' WHERE mc = 'XP'"));
    config.wizardtendercaption = QStringLiteral("招标控制价");
    config.wizardbanner = QStringLiteral("演示横幅");
    config.wizardvoltagecaption = QStringLiteral("工程类别:");
    config.productflags[size_t(app::ProductFlag::xdsj)] = -1;
    config.productflags[size_t(app::ProductFlag::xdyf)] = -1;
    auto w = loaded(QStringLiteral("/"));
    const app::WizardState& s = w->state();
    EXPECT_TRUE(s.optvisible[2]);
    EXPECT_EQ(s.optcaption[2], QStringLiteral("报价"));
    EXPECT_EQ(s.optcaption[4], QStringLiteral("招标控制价"));
    EXPECT_EQ(s.optcaption[5], QStringLiteral("投标"));
    EXPECT_EQ(s.banner, QStringLiteral("演示横幅"));
    EXPECT_EQ(s.voltagelabel, QStringLiteral("工程类别:"));
    EXPECT_FALSE(s.taxvisible);
    EXPECT_FALSE(s.transportvisible);
    EXPECT_TRUE(s.voltagevisible);
    // The tab starts in 我的工程文件; the folders browsed before are offered.
    const QString mine = QDir(home()).filePath(QStringLiteral("我的工程文件")) + QLatin1Char('/');
    EXPECT_EQ(s.startfolder, mine);
    EXPECT_EQ(s.folders, (QStringList{QStringLiteral("/p/甲/"), QStringLiteral("/p/乙/"), mine}));
    EXPECT_EQ(s.xp, 3);
}

TEST_F(WizardFixture, AnEmptyLibraryListWarnsAndEndsLoading) {
    sys->execute(QStringLiteral("DELETE FROM filegl"));
    auto w = loaded();
    EXPECT_FALSE(w->loaded());
    EXPECT_EQ(prompts().texts(), QStringList{app::nolibrarywarning(QStringLiteral("估价"))});
    EXPECT_TRUE(w->state().templates.isEmpty());
    // Without a region database at all the same.
    app::QuickWizard none(home(), nullptr);
    EXPECT_FALSE(none.load(config, {}, QStringLiteral("估价")));
}

TEST_F(WizardFixture, WithoutTheProjectListViewTheTemplateRowGivesClassesAndRegions) {
    config.productflags[size_t(app::ProductFlag::xdck)] = -1;
    config.productflags[size_t(app::ProductFlag::xdsf)] = -1;
    auto w = loaded();
    const app::WizardState& s = w->state();
    EXPECT_FALSE(s.listsvisible);
    EXPECT_TRUE(s.provincevisible);  // the template row has regions
    EXPECT_EQ(s.regions, (QStringList{QStringLiteral("广州"), QStringLiteral("深圳"), QStringLiteral("佛山"),
                                      QStringLiteral("韶关")}));
    EXPECT_EQ(s.classes, (QStringList{QStringLiteral("一类"), QStringLiteral("二类"), QStringLiteral("三类")}));
}

TEST_F(WizardFixture, TheProjectListChainFillsClassesTemplateAndMaterial) {
    sys->execute(QStringLiteral("DELETE FROM xmfile"));  // only the lists below
    sys->execute(QStringLiteral("INSERT INTO xmfile (dek, path, path1, lb, id) VALUES "
                                "('演示建筑装饰定额', '乙目录', '', 2, 1), ('演示建筑装饰定额', '甲06目录', '附录', 1, 1)"));
    sys->execute(QStringLiteral("INSERT INTO FYFILE (mc, lb, fy) VALUES ('甲06目录', '110kV|220kV', '演示定额预算')"));
    writefile(home() + QStringLiteral("/模板文件/深圳.ini"),
              QStringLiteral("说明\n**|乙目录\n错误模板\n**|甲06目录\n演示清单计价|深圳主材\n"));
    auto w = loaded();
    const app::WizardState& s = w->state();
    ASSERT_EQ(s.projectlists.size(), 2);
    EXPECT_EQ(s.projectlists[0].name, QStringLiteral("甲06目录"));  // by lb, id
    EXPECT_EQ(s.projectlists[0].name1, QStringLiteral("附录"));
    EXPECT_TRUE(s.projectlists[0].mark06);
    EXPECT_EQ(s.projectlists[1].name1, QStringLiteral("1"));
    EXPECT_EQ(s.projectlist, 0);
    EXPECT_EQ(s.classes, (QStringList{QStringLiteral("110kV"), QStringLiteral("220kV")}));
    EXPECT_EQ(s.classtext, QStringLiteral("110kV"));
    EXPECT_EQ(s.classtag, QStringLiteral("110kV|220kV"));
    EXPECT_EQ(s.templatetext, QStringLiteral("演示定额预算"));
    // The region file overrides the template and the material library.
    w->state().regiontext = QStringLiteral("深圳");
    w->chooseregion();
    EXPECT_EQ(s.templatetext, QStringLiteral("演示清单计价"));
    EXPECT_EQ(s.materialtext, QStringLiteral("深圳主材"));
    // A list without a FYFILE row changes nothing.
    w->chooseprojectlist(1);
    EXPECT_EQ(s.classtext, QStringLiteral("110kV"));
    // A region name that is not a plain name is never a file name.
    w->state().regiontext = QStringLiteral("../模板文件/深圳");
    w->state().templatetext = QStringLiteral("x");
    w->chooseregion();
    EXPECT_EQ(s.templatetext, QStringLiteral("x"));
}

TEST_F(WizardFixture, ALibraryWithoutTemplateRowsUsesItsIniFileAndAMissingTemplateDisablesOk) {
    sys->execute(QStringLiteral("INSERT INTO filegl (dek, jjlb, file) VALUES ('乙库', 1, '没有的模板')"));
    sys->execute(QStringLiteral("INSERT INTO filegl (dek, jjlb, file) VALUES ('丙库', 2, '演示清单计价')"));
    sys->execute(QStringLiteral("INSERT INTO xmfile (dek, path, lb, id) VALUES ('丙库', '丙目录', 1, 1)"));
    auto w = loaded();
    app::WizardState& s = w->state();
    ASSERT_EQ(s.libraries.size(), 3);  // 丙库 has no jjlb 1 row
    w->chooselibrary(int(s.libraries.indexOf(QStringLiteral("乙库"))));
    EXPECT_FALSE(s.okenabled);
    EXPECT_EQ(s.templatetext, QStringLiteral("演示清单计价"));  // nothing else happened

    sys->execute(QStringLiteral("DELETE FROM filegl WHERE dek = '丙库'"));
    sys->execute(QStringLiteral("INSERT INTO filegl (dek, jjlb, file) VALUES ('丁库', 1, '演示清单计价')"));
    auto w2 = loaded();
    app::WizardState& s2 = w2->state();
    sys->execute(QStringLiteral("DELETE FROM filegl WHERE dek = '丁库'"));
    writefile(home() + QStringLiteral("/定额文件/丁库.ini"), QStringLiteral("目录一,目录二\n模板一,模板二\n"));
    w2->chooselibrary(int(s2.libraries.indexOf(QStringLiteral("丁库"))));
    ASSERT_EQ(s2.projectlists.size(), 2);
    EXPECT_EQ(s2.projectlists[1].name, QStringLiteral("目录二"));
    EXPECT_EQ(s2.projectlists[1].name1, QStringLiteral("1"));
    EXPECT_EQ(s2.templates, (QStringList{QStringLiteral("模板一"), QStringLiteral("模板二")}));
    EXPECT_EQ(s2.templatetext, QStringLiteral("模板一"));
}

TEST_F(WizardFixture, CreationWritesTheChoicesOpensAndRemovesTheTarget) {
    auto w = loaded();
    app::WizardState& s = w->state();
    s.name = QStringLiteral("综合楼");
    s.regiontext = QStringLiteral("广州");
    s.taxtext = QStringLiteral("3");
    s.transporttext = QStringLiteral("5");
    s.bidder = QStringLiteral("某建设公司");
    const QString folder = gj::test::tempDir() + QStringLiteral("/工程");
    const auto r = w->create(folder, hooks());
    ASSERT_EQ(r.outcome, app::QuickWizard::CreateOutcome::Opened) << prompts().texts().join(";").toStdString();
    EXPECT_EQ(r.target, folder + QStringLiteral("/综合楼.vxqd"));
    EXPECT_EQ(r.regionclass, QStringLiteral("一类"));  // from dqset.ini
    EXPECT_FALSE(QFile::exists(r.target));          // lives as its working copy
    EXPECT_EQ(shown, QList<int>{0});
    project::ProjectSession* session = windows->current();
    ASSERT_NE(session, nullptr);
    db::Database& d = *session->projectdb;
    EXPECT_EQ(xtxx(d, QStringLiteral("计价方式")), QStringLiteral("2"));
    EXPECT_EQ(xtxx(d, QStringLiteral("地区类别")), QStringLiteral("一类"));
    EXPECT_EQ(gcxx(d, QStringLiteral("dqlb")), QStringLiteral("一类"));
    EXPECT_EQ(xtxx(d, QStringLiteral("定额库")), QStringLiteral("演示建筑装饰定额"));
    EXPECT_EQ(xtxx(d, QStringLiteral("主材库")), QStringLiteral("演示主材库"));
    EXPECT_EQ(xtxx(d, QStringLiteral("容量及电压")), QStringLiteral("|"));  // no class, no 类 in the label
    // The demo list, offered first and chosen, was converted at opening.
    EXPECT_EQ(xtxx(d, QStringLiteral("工程目录")), QStringLiteral("项目文件\\演示建筑工程目录"));
    EXPECT_EQ(d.scalar(QStringLiteral("SELECT count(*) FROM tjb WHERE glid = 3 AND bg = 1")).toInt(), 14);
    EXPECT_EQ(gcxx(d, QStringLiteral("ysmc")), QStringLiteral("综合楼"));
    EXPECT_EQ(gcxx(d, QStringLiteral("yslb")), QStringLiteral("投标"));
    EXPECT_EQ(gcxx(d, QStringLiteral("tbr")), QStringLiteral("某建设公司"));
    EXPECT_EQ(d.scalar(QStringLiteral("SELECT mc FROM gcgl WHERE stid = 1")).toString(), QStringLiteral("综合楼"));
    EXPECT_EQ(d.scalar(QStringLiteral("SELECT dek FROM gcgl WHERE stid = 3")).toString(),
              QStringLiteral("演示建筑装饰定额"));
    // The rate typed reaches the 税金 row of the unit's one fee summary; the
    // item programs and the 价差 tables of the template carry no tax.
    EXPECT_EQ(d.scalar(QStringLiteral("SELECT count(*) FROM hzb WHERE bl = 'sj' AND fl <> 3")).toInt(), 0);
    EXPECT_EQ(d.scalar(QStringLiteral("SELECT count(*) FROM hzb WHERE bl = 'sj' AND fl = 3")).toInt(), 1);
    EXPECT_EQ(d.scalar(QStringLiteral("SELECT count(*) FROM zjb WHERE dh = 'sj'")).toInt(), 0);
    EXPECT_EQ(d.scalar(QStringLiteral("SELECT count(*) FROM jzjc WHERE mc LIKE '%税金%'")).toInt(), 0);
    EXPECT_EQ(d.scalar(QStringLiteral("SELECT fl1 FROM zjb WHERE fy = '30' AND dh = 'sbyf'")).toString(), QStringLiteral("5"));
    EXPECT_EQ(d.scalar(QStringLiteral("SELECT st FROM zjb WHERE fy = '30' AND dh = 'sbyf'")).toString(), QString());
    // The template's own specialty stays: no power template's name replaces it.
    EXPECT_EQ(gcxx(d, QStringLiteral("zylb")), QStringLiteral("建筑"));
    // changelb(一类) then the rate script: 利润 and 管理费 by class; the
    // script's 变电] line is not for a building project.
    EXPECT_DOUBLE_EQ(d.scalar(QStringLiteral("SELECT fl1 FROM zjb WHERE dh = 'lr' LIMIT 1")).toDouble(), 10);
    EXPECT_DOUBLE_EQ(d.scalar(QStringLiteral("SELECT fl1 FROM zjb WHERE dh = 'glf' LIMIT 1")).toDouble(), 15);
    EXPECT_EQ(d.scalar(QStringLiteral("SELECT note FROM zjb WHERE dh = 'glf' LIMIT 1")).toString(),
              QStringLiteral("广州地区费率(演示)"));
}

TEST_F(WizardFixture, ClassRatesFollowTheRegionAndHiddenBoxesWriteNothing) {
    config.productflags[size_t(app::ProductFlag::xdsj)] = -1;
    auto w = loaded();
    app::WizardState& s = w->state();
    s.regiontext = QStringLiteral("佛山");  // 二类 in dqset.ini; no rate script
    s.option = 4;
    s.taxtext = QStringLiteral("3");  // hidden: the template's 9 stays
    s.transporttext = QStringLiteral("abc");
    const auto r = w->create(gj::test::tempDir(), hooks());
    ASSERT_EQ(r.outcome, app::QuickWizard::CreateOutcome::Opened);
    EXPECT_EQ(r.pricingmode, 1);
    db::Database& d = *windows->current()->projectdb;
    EXPECT_EQ(gcxx(d, QStringLiteral("ysmc")), app::kUntitledProject);
    EXPECT_EQ(xtxx(d, QStringLiteral("计价方式")), QStringLiteral("1"));
    EXPECT_EQ(xtxx(d, QStringLiteral("地区类别")), QStringLiteral("二类"));
    EXPECT_DOUBLE_EQ(d.scalar(QStringLiteral("SELECT fl1 FROM zjb WHERE dh = 'glf' LIMIT 1")).toDouble(), 13);
    EXPECT_DOUBLE_EQ(d.scalar(QStringLiteral("SELECT fl FROM hzb WHERE bl = 'sj' LIMIT 1")).toDouble(), 9);
    // Transport not a number: the rate text stays, so the class chose it.
    EXPECT_DOUBLE_EQ(d.scalar(QStringLiteral("SELECT fl1 FROM zjb WHERE fy = '30' AND dh = 'sbyf'")).toDouble(), 3);
}

TEST_F(WizardFixture, CreationRefusesBadNamesExistingTargetsAndMissingTemplates) {
    auto w = loaded();
    app::WizardState& s = w->state();
    const QString folder = gj::test::tempDir();
    for (const char* bad : {"../外面", "a/b", "a\\b", "名\t称"}) {
        s.name = QString::fromUtf8(bad);
        EXPECT_EQ(w->create(folder, hooks()).outcome, app::QuickWizard::CreateOutcome::BadName) << bad;
    }
    EXPECT_EQ(prompts().texts().size(), 4);
    EXPECT_EQ(prompts().firsttext(), app::kBadProjectName);
    EXPECT_TRUE(QDir(folder).entryList(QDir::Files).isEmpty());

    writefile(folder + QStringLiteral("/已有.vxqd"), QStringLiteral("x"));
    s.name = QStringLiteral("已有");
    EXPECT_EQ(w->create(folder, hooks()).outcome, app::QuickWizard::CreateOutcome::Exists);
    EXPECT_EQ(prompts().lasttext(), app::kProjectExists);

    s.name = QStringLiteral("新工程");
    for (const char* templ : {"没有的模板", "../模板文件/演示清单计价", ""}) {
        s.templatetext = QString::fromUtf8(templ);
        EXPECT_EQ(w->create(folder, hooks()).outcome, app::QuickWizard::CreateOutcome::NoTemplate) << templ;
        EXPECT_EQ(prompts().lasttext(), app::kNoTemplate);
    }
    EXPECT_FALSE(QFile::exists(folder + QStringLiteral("/新工程.vxqd")));
    // A full path chosen with "..." is taken as it is.
    s.templatetext = home() + QStringLiteral("/模板文件/演示定额预算.vxqd");
    EXPECT_EQ(w->create(folder, hooks()).outcome, app::QuickWizard::CreateOutcome::Opened);
}

TEST_F(WizardFixture, ASecondCreationUnderAnOpenNameIsRefused) {
    auto w = loaded();
    w->state().name = QStringLiteral("同名");
    const QString folder = gj::test::tempDir();
    ASSERT_EQ(w->create(folder, hooks()).outcome, app::QuickWizard::CreateOutcome::Opened);
    prompts().clear();
    // The file is gone, but its window and working copy are not.
    const auto again = w->create(folder, hooks());
    EXPECT_EQ(again.outcome, app::QuickWizard::CreateOutcome::Exists);
    EXPECT_EQ(prompts().texts(), QStringList{app::kProjectExists});
    EXPECT_EQ(windows->count(), 1);
    EXPECT_FALSE(QFile::exists(folder + QStringLiteral("/同名.vxqd")));
}

TEST_F(WizardFixture, RememberedChoicesComeFromTheWindowState) {
    auto w = loaded();
    w->state().regiontext = QStringLiteral("深圳");
    w->state().option = 4;
    const auto c = w->remembered(QStringLiteral("/x/|"), 2);
    EXPECT_EQ(c.library, QStringLiteral("演示建筑装饰定额"));
    EXPECT_EQ(c.region, QStringLiteral("深圳"));
    EXPECT_EQ(c.option, 4);
    EXPECT_EQ(c.xp, 2);
    app::writeremembered(*sys, c);
    EXPECT_EQ(sys->scalar(QStringLiteral("SELECT \"set\" FROM \"set\" WHERE mc = '工程类别'")).toString(),
              QStringLiteral("深圳"));
    EXPECT_EQ(sys->scalar(QStringLiteral("SELECT \"set\" FROM \"set\" WHERE mc = '计价方式'")).toString(),
              QStringLiteral("4"));
}

TEST_F(WizardFixture, ChedekAnswersOkForALibraryOnly) {
    EXPECT_EQ(app::chedek(home() + QStringLiteral("/定额文件/演示建筑装饰定额.dde")), QStringLiteral("OK"));
    EXPECT_EQ(app::chedek(home() + QStringLiteral("/gdsd.sys")), QString());  // a database, not a library
    EXPECT_EQ(app::chedek(home() + QStringLiteral("/定额文件/dqset.ini")), QString());
    EXPECT_EQ(app::chedek(home() + QStringLiteral("/定额文件/没有.dde")), QString());
}

// The pricing option sets the mode of a bill project; a quota budget
// template (计价方式 4: no bills) stays a quota budget whatever is chosen.
TEST_F(WizardFixture, AQuotaBudgetTemplateKeepsItsQuotaOnlyMode) {
    const struct {
        const char* templ;
        int option;
        const char* mode;
    } cases[] = {
        {"演示清单计价", 4, "1"}, {"演示清单计价", 5, "2"}, {"演示定额预算", 4, "4"},
        {"演示定额预算", 5, "4"}, {"演示送电线路", 5, "4"},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.templ) + " " + std::to_string(c.option));
        auto w = loaded();
        app::WizardState& s = w->state();
        s.templatetext = QString::fromUtf8(c.templ);
        s.option = c.option;
        s.name = QStringLiteral("工程%1").arg(++n);
        const auto r = w->create(gj::test::tempDir(), hooks());
        ASSERT_EQ(r.outcome, app::QuickWizard::CreateOutcome::Opened) << prompts().texts().join(";").toStdString();
        EXPECT_EQ(xtxx(*windows->current()->projectdb, QStringLiteral("计价方式")), QString::fromUtf8(c.mode));
        windows->releaseslot(windows->current()->slot());
    }
}

namespace {

const QString kPowerLibrary = QStringLiteral("电力预算 建筑工程(2001)");

// The fee summary of the current unit as stored: line, amount.
QStringList feesummary(db::Database& d) {
    return gj::test::rowsof(d, QStringLiteral("SELECT mc, round(je, 2) FROM hzb WHERE glid = 3 ORDER BY row"));
}

}  // namespace

// The power library is offered with its substation templates. Chosen in
// the list, or reached by browsing to its template from the building
// library, a substation is made with the power library, the capacity chosen
// from the template row's list and the template's own transport rate, which
// only a figure the user types replaces.
TEST_F(WizardFixture, ASubstationIsMadeWithThePowerLibraryItsCapacityAndItsOwnTransportRate) {
    const struct {
        const char* name;
        bool browse;
        const char* typed;
        const char* rate;
    } roads[] = {{"列表选择", false, nullptr, "1.5"}, {"浏览模板", true, nullptr, "1.5"}, {"键入费率", false, "3", "3"}};
    for (const auto& road : roads) {
        SCOPED_TRACE(road.name);
        auto w = loaded();
        app::WizardState& s = w->state();
        EXPECT_EQ(s.libraries, (QStringList{QStringLiteral("演示建筑装饰定额"), kPowerLibrary}));
        EXPECT_EQ(s.transporttext, QStringLiteral("4"));  // the bill template's rate, offered first
        if (road.browse) {
            w->choosetemplate(home() + QStringLiteral("/模板文件/变电预算模板.vxqd"));
        } else {
            w->chooselibrary(int(s.libraries.indexOf(kPowerLibrary)));
            EXPECT_EQ(s.templates, (QStringList{QStringLiteral("变电预算模板"), QStringLiteral("变电预算模板(06)")}));
            EXPECT_EQ(s.templatetext, QStringLiteral("变电预算模板"));
        }
        EXPECT_EQ(s.selectedlibrary(), kPowerLibrary);
        EXPECT_TRUE(s.projectlists.isEmpty());  // no building list over the substation's sheets
        EXPECT_EQ(s.classes, (QStringList{QStringLiteral("35kV"), QStringLiteral("110kV"), QStringLiteral("220kV"),
                                          QStringLiteral("500kV")}));
        EXPECT_EQ(s.transporttext, QStringLiteral("1.5"));
        s.classtext = QStringLiteral("110kV");
        if (road.typed) s.transporttext = QString::fromUtf8(road.typed);
        s.name = QString::fromUtf8(road.name);
        const auto r = w->create(gj::test::tempDir(), hooks());
        ASSERT_EQ(r.outcome, app::QuickWizard::CreateOutcome::Opened) << prompts().texts().join(";").toStdString();
        db::Database& d = *windows->current()->projectdb;
        EXPECT_EQ(xtxx(d, QStringLiteral("定额库")), kPowerLibrary);
        EXPECT_EQ(d.scalar(QStringLiteral("SELECT dek FROM gcgl WHERE stid = 3")).toString(), kPowerLibrary);
        EXPECT_EQ(xtxx(d, QStringLiteral("容量及电压")), QStringLiteral("110kV|35kV|110kV|220kV|500kV"));
        EXPECT_EQ(gcxx(d, QStringLiteral("zylb")), QStringLiteral("变电"));
        EXPECT_EQ(d.scalar(QStringLiteral("SELECT fl1 FROM zjb WHERE fy = '30' AND dh = 'sbyf'")).toString(),
                  QString::fromUtf8(road.rate));
        // The template's own sheets: the three top rows, the commissioning groups
        // and the substation headings under the sheets.
        EXPECT_EQ(d.scalar(QStringLiteral("SELECT count(*) FROM tjb WHERE glid = 3")).toInt(), 16);
        windows->releaseslot(windows->current()->slot());
    }
}

// A template that holds rows in the sheet the offered project list fills
// keeps them: the list the wizard selects first is only offered, and one
// the user clicks replaces them only when he says so.
TEST_F(WizardFixture, ATemplatesOwnItemsAreReplacedOnlyByAListTheUserChoosesAndConfirms) {
    const struct {
        const char* name;
        bool clicked;
        ui::Answer answer;
        bool replaced;
    } cases[] = {{"只是选中", false, ui::Answer::No, false},
                 {"选了不替换", true, ui::Answer::No, false},
                 {"选了替换", true, ui::Answer::Yes, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        prompts().clear();
        auto w = loaded();
        app::WizardState& s = w->state();
        ASSERT_EQ(s.projectlist, 0);  // 演示建筑工程目录, selected by the wizard
        w->choosetemplate(QStringLiteral("演示送电线路"));
        if (c.clicked) {
            w->chooseprojectlist(0, true);
            s.templatetext = QStringLiteral("演示送电线路");  // its FYFILE row named the bill template
            prompts().answer(c.answer);
        }
        s.name = QString::fromUtf8(c.name);
        ASSERT_EQ(w->create(gj::test::tempDir(), hooks()).outcome, app::QuickWizard::CreateOutcome::Opened);
        EXPECT_EQ(prompts().texts(), c.clicked ? QStringList{app::kListReplacesItems} : QStringList{});
        db::Database& d = *windows->current()->projectdb;
        const QStringList names = gj::test::rowsof(d, QStringLiteral("SELECT mc FROM tjb WHERE glid = 3 AND bg = 1 ORDER BY syid"));
        EXPECT_EQ(names.size(), c.replaced ? 14 : 8);  // the building headings, or the line's own rows
        EXPECT_EQ(names.contains(QStringLiteral("1 演示住宅楼")), c.replaced);
        EXPECT_EQ(xtxx(d, QStringLiteral("工程目录")),
                  c.replaced ? QStringLiteral("项目文件\\演示建筑工程目录") : QStringLiteral("<none>"));
        windows->releaseslot(windows->current()->slot());
    }
}

// A user's own priced template (a priced project saved into 模板文件):
// made again with no list, it keeps its items and figures; made with the
// building list the user chose and confirmed, its fees are those of the
// headings it then holds, as 汇总计算 works them out, not the template's.
TEST_F(WizardFixture, AProjectFromAPricedTemplateHoldsItsItemsAndTheFeesOfWhatItHolds) {
    auto first = loaded();
    first->choosetemplate(QStringLiteral("演示送电线路"));
    first->state().name = QStringLiteral("线路");
    ASSERT_EQ(first->create(gj::test::tempDir(), hooks()).outcome, app::QuickWizard::CreateOutcome::Opened);
    project::ProjectSession* priced = windows->current();
    const QStringList pricedfees = feesummary(*priced->projectdb);
    const double pricedtotal =
        priced->projectdb->scalar(QStringLiteral("SELECT je FROM hzb WHERE glid = 3 ORDER BY row DESC LIMIT 1")).toDouble();
    ASSERT_GT(pricedtotal, 1000);
    project::writeprojectto(*priced, home() + QStringLiteral("/模板文件/我的线路.vxqd"));
    windows->releaseslot(priced->slot());

    for (const bool withlist : {false, true}) {
        SCOPED_TRACE(withlist ? "list" : "no list");
        auto w = loaded();
        w->choosetemplate(QStringLiteral("我的线路"));
        if (withlist) {
            w->chooseprojectlist(0, true);
            w->state().templatetext = QStringLiteral("我的线路");
            prompts().answer(ui::Answer::Yes);
        } else {
            w->state().projectlist = -1;
        }
        w->state().name = withlist ? QStringLiteral("换成目录") : QStringLiteral("照模板");
        ASSERT_EQ(w->create(gj::test::tempDir(), hooks()).outcome, app::QuickWizard::CreateOutcome::Opened);
        project::ProjectSession& made = *windows->current();
        db::Database& d = *made.projectdb;
        const QStringList stored = feesummary(d);
        EXPECT_EQ(d.scalar(QStringLiteral("SELECT count(*) FROM tjb WHERE glid = 3 AND lb = '子目'")).toInt() > 0, !withlist);
        if (!withlist) {
            EXPECT_EQ(stored, pricedfees);
        }
        // What the project holds is what 汇总计算 gives over its rows.
        calc::loadjs(made, 1, 1);
        calc::loadjs(made, 0, 5);
        EXPECT_EQ(stored, feesummary(d));
        if (withlist) {
            EXPECT_LT(d.scalar(QStringLiteral("SELECT je FROM hzb WHERE glid = 3 ORDER BY row DESC LIMIT 1")).toDouble(),
                      pricedtotal);
        }
        windows->releaseslot(made.slot());
    }
}
