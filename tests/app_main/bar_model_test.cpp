// The bars as data: bands, tools with their start states, one tool in many
// bands, and closecd's three tables.
#include <QSet>

#include "app/bar_model.h"
#include "app/tool_states.h"
#include "support/test_support.h"

namespace {

using gj::app::BarModel;
using gj::app::ToolProperty;

// The names are compared as one whole list, so a band that is added, dropped, renamed or moved in
// the layout fails here, and a new band has to be entered at its exact place.
TEST(BarLayout, BandsInLayoutOrder) {
    QStringList names;
    for (const gj::app::Band& b : gj::app::barlayout()) names << b.name;
    EXPECT_EQ(names, (QStringList{"mnuMain", "popFile", "popEdit", "popWindows", "popfzgl", "popHelp", "popdegl",
                                  "barTable", "barStatus", "barbz", "popde", "popsj", "popjfgl", "popcd", "popbq",
                                  "popgcgl"}));
    BarModel m;
    EXPECT_EQ(m.band("barTable")->kind, gj::app::BandKind::Toolbar);
    EXPECT_EQ(m.band("barbz")->kind, gj::app::BandKind::Toolbar);
    EXPECT_EQ(m.band("barStatus")->kind, gj::app::BandKind::StatusBar);
    EXPECT_EQ(m.band("mnuMain")->kind, gj::app::BandKind::MenuBar);
    // The number in this caption is not the band's position: popsj stands twelfth in the list
    // above. Code should find a band by its name, not by its caption.
    EXPECT_EQ(m.band("popsj")->caption, QStringLiteral("带区13"));
}

// A row is keyed by band and tool together, because one tool can sit in several bands with its own
// texts in each. miFnew, for example, has the tooltip 新建工程 in popFile but 新建项目文件 in barTable.
struct StartCase {
    const char* band;
    const char* tool;
    const char* caption;
    const char* tooltip;  // nullptr: not checked
    bool visible;
    bool enabled;
};

TEST(BarLayout, ToolsStartWithTheirCaptionsAndStates) {
    const QList<StartCase> cases = {
        {"mnuMain", "munsj", "造价接口(&S)", nullptr, true, true},
        {"popFile", "miFnew", "新建", "新建工程", true, true},
        {"barTable", "miFnew", "新建", "新建项目文件", true, true},
        {"popFile", "miFSaveAs", "另存为...", "另存文件", true, false},
        {"popFile", "miFdcbs", "导出广东省电子评标文件(XML)", nullptr, false, true},
        {"popFile", "file5", "5", nullptr, false, true},
        {"popFile", "miFExit", "退出系统(&E)", nullptr, true, true},
        {"popEdit", "miEfb", "插入注释行", nullptr, false, true},
        {"barTable", "miEfb", "插入分部", "插入分部项目", false, true},
        {"popEdit", "miEinsert", "插入子目", "插入", true, false},
        {"barTable", "miEinsert", "插入", "插入子目", true, false},
        {"popEdit", "miEtzhyt", "统一调整商品砼<->普通砼", nullptr, false, true},
        {"barTable", "miEsort", "排序", "分部分项排序", false, false},
        {"barTable", "miEex", "导出Excel", "导出标准Excel格式", false, false},
        {"barTable", "miEbd", "标   底", "选择计价方式", true, false},
        {"barTable", "miExj", "材料询价", "最新最全材料查阅平台,一查就知", true, true},
        {"barTable", "miEvcd", "软件学习教程", "请在使用前先学习软件教程", true, true},
        {"popde", "miEhs1", "子目加\"换\"字", nullptr, true, true},
        {"popde", "miEhs2", "外海及内海换算", nullptr, false, true},
        {"popde", "miEbcde", "补充为定额或材料", "补充定额", true, true},
        {"popbq", "miEsetbq2", "下一个书签", nullptr, true, true},
        {"popWindows", "miWss", "窗口（上下）排列", nullptr, true, true},
        {"barbz", "miWzc", "窗口（最小化）排列", nullptr, true, true},
        {"barbz", "miHbz", "帮助", "软件使用帮助", true, true},
        {"barbz", "miHwz", "网站", nullptr, true, true},
        {"popcd", "Toolxp4", "VisualStudio2005", nullptr, true, true},
        {"popdegl", "middek", "定额库维护", "编辑定额库", true, true},
        {"popdegl", "midsbk", "设备库维护", nullptr, false, true},
        {"popsj", "miFex", "导入EXCEL电子表格数据...", nullptr, true, false},
        {"popsj", "miFhw", "导入电力造价[2002\\2006版]Prj文件", nullptr, true, true},
        {"popgcgl", "Toolpase", "粘贴工程", nullptr, true, false},
        {"popjfgl", "tooljfdel", "删除取费文件", nullptr, true, true},
        {"barStatus", "comqdk", "选择清单库", "在此更换清单库", false, true},
        {"barStatus", "comdek", "选择定额库", "在此更换定额库", true, true},
    };
    BarModel m;
    for (const StartCase& c : cases) {
        // The lookup gives a pointer that is null when the band does not hold the tool. The ASSERT
        // on the next line ends the test then, since the checks below dereference it.
        const gj::app::ToolInstance* t = m.instance(c.band, c.tool);
        ASSERT_TRUE(t) << c.band << " " << c.tool;
        EXPECT_EQ(t->caption, QString::fromUtf8(c.caption)) << c.tool;
        if (c.tooltip) {
            EXPECT_EQ(t->tooltip, QString::fromUtf8(c.tooltip)) << c.tool;
        }
        // Visible and enabled are separate flags, and neither follows from the other. miFdcbs in
        // popFile starts hidden yet enabled, while miFSaveAs starts shown but disabled.
        EXPECT_EQ(t->visible, c.visible) << c.band << " " << c.tool;
        EXPECT_EQ(t->enabled, c.enabled) << c.band << " " << c.tool;
    }
    // A tool that opens a menu belongs to the parent band and names the opened band in its submenu
    // field. So mnuFile is found in mnuMain, with submenu popFile, and not inside popFile itself.
    EXPECT_EQ(m.instance("popFile", "mnuFile"), nullptr);
    EXPECT_EQ(m.instance("mnuMain", "mnuFile")->submenu, QStringLiteral("popFile"));
    EXPECT_EQ(m.instance("popfzgl", "mifxp")->submenu, QStringLiteral("popcd"));
    // popgc is not among the bands listed in the first test, so a submenu name cannot be taken for
    // a band that barlayout() is sure to contain.
    EXPECT_EQ(m.instance("popgcgl", "Toolnewgc")->submenu, QStringLiteral("popgc"));
    QStringList status;
    for (const auto& t : m.band("barStatus")->tools) status << t.name;
    EXPECT_EQ(status, (QStringList{"comqdk", "comdek", "PrgBar1", "text", "text1"}));
}

TEST(BarModelTest, AToolChangeReachesEveryBandUnlessABandIsNamed) {
    BarModel m;
    QStringList changes;
    // Each notification is logged as band/tool, so comparing the log checks which instances were
    // told, in what order, and that none was told twice.
    m.setlistener([&](const QString& band, const QString& tool) { changes << band + "/" + tool; });
    EXPECT_EQ(m.bandsof("miEsort"), (QStringList{"popEdit", "barTable"}));

    // Both instances are expected in the log, which also shows that miEsort starts hidden in
    // popEdit as it does in barTable: an instance that already had the value would not be
    // reported.
    m.setvisible("miEsort", true);
    EXPECT_TRUE(m.visible("popEdit", "miEsort"));
    EXPECT_TRUE(m.visible("barTable", "miEsort"));
    EXPECT_EQ(changes, (QStringList{"popEdit/miEsort", "barTable/miEsort"}));

    changes.clear();
    // setinband touches the one named band, so from here the two instances of miEsort differ:
    // shown in popEdit, hidden in barTable. The next step relies on that state.
    m.setinband("barTable", "miEsort", ToolProperty::Visible, false);
    EXPECT_TRUE(m.visible("popEdit", "miEsort"));
    EXPECT_FALSE(m.visible("barTable", "miEsort"));
    EXPECT_EQ(changes, QStringList{"barTable/miEsort"});

    // Nothing changes, nothing is told; a tool or band that is not there is
    // skipped.
    changes.clear();
    // These three calls cover three ways to have no effect: the value is already false from the
    // step above, popFile holds no miEsort, and no band holds noSuchTool.
    m.setinband("barTable", "miEsort", ToolProperty::Visible, false);
    m.setinband("popFile", "miEsort", ToolProperty::Visible, true);
    m.setvisible("noSuchTool", true);
    EXPECT_TRUE(changes.isEmpty());

    // Captions of one band stay that band's.
    m.apply({QStringLiteral("popHelp"), QStringLiteral("miHwz"), gj::app::ToolChange::Kind::Caption,
             QStringLiteral("访问acme网站")});
    EXPECT_EQ(m.instance("popHelp", "miHwz")->caption, QStringLiteral("访问acme网站"));
    EXPECT_EQ(m.instance("barbz", "miHwz")->caption, QStringLiteral("网站"));
    // An empty band name in a change means every band that has the tool, so miWss is hidden in
    // popWindows and in barbz by this one call. The caption change above named its band and stayed
    // there.
    m.apply({QString(), QStringLiteral("miWss"), gj::app::ToolChange::Kind::Hide, {}});
    EXPECT_FALSE(m.visible("popWindows", "miWss"));
    EXPECT_FALSE(m.visible("barbz", "miWss"));

    // reset() has to undo both kinds of change made above, the hiding in every band and the
    // caption of a single band, by going back to the values of the layout.
    m.reset();
    EXPECT_TRUE(m.visible("barbz", "miWss"));
    EXPECT_EQ(m.instance("popHelp", "miHwz")->caption, QStringLiteral("访问澄枫软件网站"));
}

TEST(BarModelTest, CombosKeepTextListAndRecentPaths) {
    BarModel m;
    // The list and the chosen text are stored separately, so setting the text must leave the list
    // in its order and complete.
    m.setcombolist("comdek", {"库一", "库二"});
    m.setcombotext("comdek", "库二");
    EXPECT_EQ(m.combotext("comdek"), QStringLiteral("库二"));
    EXPECT_EQ(m.combolist("comdek"), (QStringList{"库一", "库二"}));
    // comqdk has the caption 选择清单库 from the layout, yet its combo text is empty until something
    // sets it. Caption and combo text must not be read in place of each other.
    EXPECT_TRUE(m.combotext("comqdk").isEmpty());
    m.setpath("file1", "/a/b.vxqd");
    EXPECT_EQ(m.instance("popFile", "file1")->path, QStringLiteral("/a/b.vxqd"));
}

// ---- closecd ----

// The expected value of one property after closecd, written from the three
// tables: nullopt when closecd leaves the instance alone.
struct Expect {
    QStringList tools;
    ToolProperty property;
    std::function<bool(bool on, const QString& region, int sbf)> value;  // nullptr: row skipped
    // Empty means the row applies in every band that holds the tool. miEex and miEfindde name
    // barTable, so their instances in other bands have to keep their state.
    QString band;
    int part;  // 0 common, 1 full set only, 2 always
};

// No tool appears twice for the same property, so the order of the rows does not matter. Keep it
// that way when adding one: the loop in the test below would let the later row win without a word.
QList<Expect> expectations() {
    const auto on = [](bool o, const QString&, int) { return o; };
    const auto off = [](bool, const QString&, int) { return false; };
    const auto V = ToolProperty::Visible;
    const auto E = ToolProperty::Enabled;
    // The miFdcbs row is the one whose value depends on the region: with on set it gives true for
    // "G" and false for "D". The others follow on or are fixed to false.
    return {
        {{"miFSave", "miFSaveAs", "miFex", "miFyy", "miFview"}, E, on, {}, 0},
        {{"miFrar", "miFdcwj", "miFdc"}, V, on, {}, 0},
        {{"miFdcbs"}, V, [](bool o, const QString& r, int) { return o && r == "G"; }, {}, 0},
        {{"miEundo", "miEPaste"}, E, off, {}, 0},
        {{"miECut", "miECopy"}, E, on, {}, 0},
        {{"miEmove1", "miEmove2", "miEmove3", "miEmove4", "miEbq", "miEfb", "miEsort", "miEtzgcl", "miEgq",
          "miEysjs", "miEgjjs", "miEzcjs"},
         V, off, {}, 0},
        {{"miEopen", "miEbc", "miEde", "miEzc", "miEycl", "miEsortqd", "miEqd"}, V, on, {}, 1},
        {{"miEgc"}, V, off, {}, 1},
        {{"miEinsert", "miEDelete", "miEzjs"}, E, on, {}, 1},
        {{"miEclby"}, E, on, {}, 0},
        {{"miEtzhyt"}, V, off, {}, 0},
        {{"miEcgjs"}, V, off, {}, 1},
        {{"miEcljs", "miEtzzj", "miEbaths", "miEjl", "miEazgcf"}, V, off, {}, 2},
        {{"miEex"}, E, on, "barTable", 2},
        {{"miEfindde"}, V, on, "barTable", 2},
        {{"mifycl", "miEbd", "miFmb"}, E, on, {}, 2},
    };
}

// The four arguments of one closecd call. The rows of part 1 are expected only when i is 1, so the
// cases with i 0 and 2 show that those tools are left alone.
struct CloseCdCase {
    int i;
    bool on;
    QString region;
    int sbf;
};

TEST(CloseCd, SetsExactlyTheStatesOfItsTables) {
    const QList<CloseCdCase> cases = {
        {1, true, "G", 0}, {1, true, "D", 0}, {1, false, "G", 0}, {0, true, "G", 0},
        {0, false, "", 0}, {1, true, "", -1}, {1, false, "", -1}, {2, true, "G", 0},
    };
    for (const CloseCdCase& c : cases) {
        // Both start values are needed. If a row sets a tool to true and it already was true, the
        // run cannot tell setting from skipping; the run that starts from false can. Eight cases
        // with two starts make sixteen runs.
        for (const bool start : {false, true}) {
            BarModel m;
            // Every instance starts at `start`, so every row shows whether it
            // ran, and an instance no row names must keep it.
            for (const gj::app::Band& b : m.bands())
                for (const auto& t : b.tools) {
                    m.setinband(b.name, t.name, ToolProperty::Visible, start);
                    m.setinband(b.name, t.name, ToolProperty::Enabled, start);
                }
            gj::app::closecd(m, c.i, c.on, c.region, c.sbf);

            for (const gj::app::Band& b : m.bands()) {
                for (const auto& t : b.tools) {
                    // The expectation begins as the start value and is replaced only by a matching
                    // row. A tool that closecd changes without a row in the table is therefore
                    // caught as well.
                    bool visible = start, enabled = start;
                    for (const Expect& e : expectations()) {
                        // Only part 1 is conditional here. Parts 0 and 2 are both expected for any
                        // i, so a row moved between those two changes nothing in this test.
                        if (e.part == 1 && c.i != 1) continue;
                        if (!e.tools.contains(t.name)) continue;
                        if (!e.band.isEmpty() && e.band != b.name) continue;
                        (e.property == ToolProperty::Visible ? visible : enabled) = e.value(c.on, c.region, c.sbf);
                    }
                    // miESB: shown with on unless productflags(10) is set.
                    if (t.name == "miESB" && c.i == 1 && c.sbf == 0) visible = c.on;
                    // The same check line runs for every tool in every band over all the runs, so
                    // a failure can be traced only through this text, which holds the arguments,
                    // the start value and the instance.
                    const std::string where = QStringLiteral("closecd(%1,%2) region %3 sbf %4 start %5: %6/%7")
                                                  .arg(c.i)
                                                  .arg(c.on)
                                                  .arg(c.region)
                                                  .arg(c.sbf)
                                                  .arg(start)
                                                  .arg(b.name, t.name)
                                                  .toStdString();
                    EXPECT_EQ(t.visible, visible) << where;
                    EXPECT_EQ(t.enabled, enabled) << where;
                }
            }
        }
    }
}

TEST(CloseCd, EdgeCasesOfThePart) {
    BarModel m;
    gj::app::closecd(m, 1, true, "G", 0);
    EXPECT_TRUE(m.visible("popFile", "miFdcbs"));
    // The second call works on the model left by the first, so it shows that an unfitting region
    // actively hides miFdcbs again and does not just leave it unshown.
    gj::app::closecd(m, 1, true, "Z", 0);
    EXPECT_FALSE(m.visible("popFile", "miFdcbs"));

    // closecd(0, true): saving, cutting and copying on; inserting, deleting
    // and recalculation as they were.
    BarModel fresh;
    gj::app::closecd(fresh, 0, true, "G", 0);
    EXPECT_TRUE(fresh.enabled("popFile", "miFSave"));
    EXPECT_TRUE(fresh.enabled("barTable", "miECut"));
    EXPECT_TRUE(fresh.enabled("popEdit", "miECopy"));
    EXPECT_FALSE(fresh.enabled("popEdit", "miEinsert"));
    EXPECT_FALSE(fresh.enabled("barTable", "miEDelete"));
    EXPECT_FALSE(fresh.enabled("barTable", "miEzjs"));

    BarModel sbf;
    // With sbf -1 miESB is left as the layout has it, which is hidden, while the rest of the full
    // set still runs: miEqd is shown in both of its bands.
    gj::app::closecd(sbf, 1, true, "G", -1);
    EXPECT_FALSE(sbf.visible("popEdit", "miESB"));
    EXPECT_TRUE(sbf.visible("barTable", "miEqd"));
    EXPECT_TRUE(sbf.visible("popEdit", "miEqd"));
    EXPECT_TRUE(sbf.enabled("barTable", "miEex"));
    EXPECT_TRUE(sbf.visible("barTable", "miEfindde"));
}

}  // namespace
