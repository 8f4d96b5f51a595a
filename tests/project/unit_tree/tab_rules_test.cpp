// Tab switching of the project window as data: the lower tabs of a row, the
// main window's tools of each upper tab, the unit-price layout and the pane
// toggles.
#include "project/tab_rules.h"
#include "reports/report_services.h"
#include "unit_fixture.h"

using namespace gj;
using namespace gj::project;
using gj::test::UnitFixture;

namespace {

// ---- settabsforrow ----

struct RowKind {
    // Passed through fromUtf8 in the test, so the literals must be UTF-8.
    const char* kind;
    QList<int> visible;  // lower tabs shown, of 0 … 9
    // caption per tab (tabs 2, 3, 4, 5, 6, 7); nullptr: left as it is
    std::array<const char*, 6> captions;
};
// Googletest finds this overload by argument-dependent lookup and names the case by its kind;
// without it a failure would show the raw bytes of the struct.
void PrintTo(const RowKind& k, std::ostream* os) { *os << '"' << k.kind << '"'; }

class LowerTabsForKind : public ::testing::TestWithParam<RowKind> {};

TEST_P(LowerTabsForKind, FollowTheSubstringRule) {
    const RowKind& k = GetParam();
    const LowerTabs t = lowertabsforkind(QString::fromUtf8(k.kind));
    QList<int> shown;
    for (int i = 0; i < 10; ++i) {
        // Every tab must be decided one way or the other for a row's kind; an unset value would
        // mean "leave as it is". The assertion also protects the dereference below it.
        ASSERT_TRUE(t.visible[size_t(i)].has_value()) << "tab " << i;
        if (*t.visible[size_t(i)]) shown << i;
    }
    EXPECT_EQ(shown, k.visible);
    // Translates the position in RowKind::captions into the tab number, as the captions start at
    // tab 2.
    const int tabs[] = {2, 3, 4, 5, 6, 7};
    for (int j = 0; j < 6; ++j) {
        const auto& c = t.caption[size_t(tabs[j])];
        // A null pointer demands that no caption is set at all, which is not the same as an empty
        // caption. The message that dereferences c is evaluated only on failure, when c does hold
        // a value.
        if (k.captions[size_t(j)])
            EXPECT_EQ(c, std::optional<QString>(QString::fromUtf8(k.captions[size_t(j)]))) << "tab " << tabs[j];
        else
            EXPECT_FALSE(c.has_value()) << "tab " << tabs[j] << " " << c->toStdString();
    }
}

// Tabs 3 and 7 put the kind before a fixed ending: 估价 gives 估价工料机 and 估价工程量. A hidden tab gets no
// caption, and a shown one need not get one either: 工程 shows tab 5 but leaves its name alone.
INSTANTIATE_TEST_SUITE_P(
    Kinds, LowerTabsForKind,
    ::testing::Values(
        RowKind{"清单", {0, 1, 3, 5, 7}, {nullptr, "清单工料机", nullptr, "工程取费及费用设置", nullptr, "清单工程量"}},
        RowKind{"子目",
                {0, 2, 3, 4, 5, 6, 7},
                {"子目说明", "子目工料机", "子目换算", "子目取费及费用设置", "子目增加费", "子目工程量"}},
        RowKind{"工程", {0, 5, 9}, {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr}},
        RowKind{"单项", {0, 5, 9}, {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr}},
        RowKind{"估价", {0, 3, 5, 7}, {nullptr, "估价工料机", nullptr, "工程取费及费用设置", nullptr, "估价工程量"}},
        RowKind{"人工", {0, 3, 5}, {nullptr, "人工工料机", nullptr, "工程取费及费用设置", nullptr, nullptr}},
        RowKind{"配合比", {0, 3, 5}, {nullptr, "配合比工料机", nullptr, "工程取费及费用设置", nullptr, nullptr}},
        RowKind{"分部", {0, 5}, {nullptr, nullptr, nullptr, "工程取费及费用设置", nullptr, nullptr}},
        // "子" is in "子目": the fee tab reads as the item's.
        RowKind{"子", {0, 3, 5, 7}, {nullptr, "子工料机", nullptr, "子目取费及费用设置", nullptr, "子工程量"}},
        // An empty kind is in every text, also in "工程单项".
        RowKind{"", {0, 3, 5, 9}, {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr}}));

class TabRules : public UnitFixture {
protected:
    // Value-initialised, so each product flag starts at 0; a test switches one on with -1.
    ProductFlags flags{};
    // A sheet grid whose current row has the kind and the id given.
    void currentrow(int sheet, const QString& kind, qint64 id) {
        // The kind is read from column 3 and the id from column 7, so eight columns are the fewest
        // that will do. Row 0 is the fixed heading and row 2 becomes the current row.
        grid::GridData* g = s->window.mstj(sheet);
        g->setColCount(8);
        g->setFixedRows(1);
        g->setRowCount(3);
        g->setText(2, 3, kind);
        g->setText(2, 7, QString::number(id));
        g->setCurrentCell(2, 2);
    }
};

TEST_F(TabRules, SettabsforrowReadsTheCurrentRowOfTheCurrentSheet) {
    currentrow(10, QStringLiteral("子目"), 7);
    // The row is looked up in the grid of cursheet, so this must name the sheet that currentrow
    // filled.
    s->cursheet = 10;
    const LowerTabs t = settabsforrow(*s);
    EXPECT_EQ(t.caption[4], std::optional<QString>(QStringLiteral("子目换算")));

    // Unit-price mode on upper tab 2: only tab 7 is made visible.
    s->unitpricemode = -1;
    s->window.uppertab = 2;
    const LowerTabs u = settabsforrow(*s);
    // An unset value leaves the tab as it is and must not be confused with false, which would hide
    // it. In this mode the row's kind plays no part: 子目 would otherwise rename tab 4.
    for (int i = 0; i < 10; ++i) {
        if (i == 7)
            EXPECT_EQ(u.visible[7], std::optional<bool>(true));
        else
            EXPECT_FALSE(u.visible[size_t(i)].has_value()) << i;
        EXPECT_FALSE(u.caption[size_t(i)].has_value());
    }
}

// ---- the tool table ----

struct ToolCase {
    const char* name;
    const char* tool;
    // Limits the entry to one bar or popup menu; the key then reads tool@band. An empty band
    // stands for the tool itself.
    const char* band;
    // Changes the defaults for one case; null keeps them.
    std::function<void(ProjectSession&, LibraryFacts&, ProductFlags&)> setup;
    std::optional<bool> onsheet;  // state on tab 1; nullopt: untouched
    std::optional<bool> onother;  // state on tab 3; nullopt: untouched
};
void PrintTo(const ToolCase& c, std::ostream* os) { *os << c.name; }

class ToolTable : public ::testing::TestWithParam<ToolCase> {};

// uppertabtools gives the settings for a tab and resolvetools turns them into one final state per
// key. The test looks only at that final state, so the order and number of the settings may change
// freely.
TEST_P(ToolTable, ShowsOnSheetTabsByItsConditionAndHidesElsewhere) {
    const ToolCase& c = GetParam();
    // A session of its own, since this parameterised test does not derive from UnitFixture and
    // needs no database.
    ProjectSession session(0);
    // Mode 2 is the starting point; the cases for a quota budget replace it with 4, which is why
    // setup runs after this line.
    session.pricingmode = 2;
    LibraryFacts facts;
    ProductFlags flags{};
    if (c.setup) c.setup(session, facts, flags);
    const QString key = QString::fromLatin1(c.tool) + (*c.band ? QStringLiteral("@") + QString::fromLatin1(c.band) : QString());
    // The three sheet tabs must agree: one expected state covers them all.
    for (int tab : {1, 2, 8}) {
        const auto tools = resolvetools(uppertabtools(session, facts, flags, tab));
        EXPECT_EQ(tools.value(key).visible, c.onsheet) << "tab " << tab;
    }
    for (int tab : {0, 4, 6, 7}) {
        const auto tools = resolvetools(uppertabtools(session, facts, flags, tab));
        EXPECT_EQ(tools.value(key).visible, c.onother) << "tab " << tab;
    }
}

// Three outcomes, not two: kKept requires that nothing is said about the tool's visibility, so
// that it stays as the previous tab left it.
const std::optional<bool> kShown = true, kHidden = false, kKept = std::nullopt;
auto flag(int n) {
    // The number is captured by value because the lambda is stored in a ToolCase and outlives this
    // call. A flag counts as set with -1.
    return [n](ProjectSession&, LibraryFacts&, ProductFlags& f) { f[size_t(n)] = -1; };
}

// Each setup changes a single fact, flag or option, so a different result can be traced to it:
// miEzc goes from shown to hidden on the sheet tabs through flag 14 alone. Some changes reach the
// other tabs as well: miEtzzj is untouched there by default but hidden in mode 4.
INSTANTIATE_TEST_SUITE_P(
    Tools, ToolTable,
    ::testing::Values(
        ToolCase{"gc", "miEgc", "", nullptr, kShown, kHidden}, ToolCase{"fb", "miEfb", "", nullptr, kShown, kHidden},
        ToolCase{"zc", "miEzc", "", nullptr, kShown, kHidden},
        ToolCase{"zc_flag14", "miEzc", "", flag(14), kHidden, kHidden},
        ToolCase{"SB", "miESB", "", nullptr, kShown, kHidden},
        // With flag 10 the equipment tool is neither shown nor hidden.
        ToolCase{"SB_flag10", "miESB", "", flag(10), kHidden, kKept},
        ToolCase{"cgjs_none", "miEcgjs", "", nullptr, kHidden, kHidden},
        ToolCase{"cgjs_ZMLBMC", "miEcgjs", "",
                 [](ProjectSession&, LibraryFacts& f, ProductFlags&) { f.zmlbmc = true; }, kShown, kHidden},
        ToolCase{"azgcf_DEAZJJFB1", "miEazgcf", "",
                 [](ProjectSession&, LibraryFacts& f, ProductFlags&) { f.deazjjfb1 = true; }, kShown, kHidden},
        ToolCase{"ysjs_auto", "miEysjs", "",
                 [](ProjectSession&, LibraryFacts& f, ProductFlags&) { f.libhasauto = true; }, kShown, kHidden},
        ToolCase{"gjjs", "miEgjjs", "", nullptr, kHidden, kHidden},
        ToolCase{"zcjs_gen", "miEzcjs", "",
                 [](ProjectSession&, LibraryFacts& f, ProductFlags&) { f.genrowsexist = true; }, kShown, kHidden},
        ToolCase{"tzhyt", "miEtzhyt", "",
                 [](ProjectSession&, LibraryFacts& f, ProductFlags&) { f.libhasbcptype = true; }, kShown, kHidden},
        ToolCase{"qd", "miEqd", "", nullptr, kShown, kHidden},
        // A quota budget hides its bill tools whatever the tools were before.
        ToolCase{"qd_mode4", "miEqd", "", [](ProjectSession& s, LibraryFacts&, ProductFlags&) { s.pricingmode = 4; },
                 kHidden, kHidden},
        ToolCase{"tzzj", "miEtzzj", "", nullptr, kShown, kKept},
        ToolCase{"tzzj_mode4", "miEtzzj", "",
                 [](ProjectSession& s, LibraryFacts&, ProductFlags&) { s.pricingmode = 4; }, kHidden, kHidden},
        ToolCase{"sortqd", "miEsortqd", "", nullptr, kShown, kHidden},
        ToolCase{"sortqd_option39", "miEsortqd", "",
                 [](ProjectSession& s, LibraryFacts&, ProductFlags&) { s.optionflags[39] = -1; }, kHidden, kHidden},
        ToolCase{"sortqd_mode4", "miEsortqd", "",
                 [](ProjectSession& s, LibraryFacts&, ProductFlags&) { s.pricingmode = 4; }, kHidden, kHidden},
        ToolCase{"de", "miEde", "", nullptr, kShown, kHidden},
        ToolCase{"de_unitprice", "miEde", "",
                 [](ProjectSession& s, LibraryFacts&, ProductFlags&) { s.unitpricemode = -1; }, kKept, kHidden},
        ToolCase{"baths", "miEbaths", "", nullptr, kShown, kHidden},
        ToolCase{"jl", "miEjl", "", nullptr, kShown, kHidden},
        ToolCase{"bq", "miEbq", "", nullptr, kShown, kHidden},
        ToolCase{"cljs", "miEcljs", "", nullptr, kShown, kHidden},
        ToolCase{"cljs_flag7", "miEcljs", "", flag(7), kHidden, kHidden},
        ToolCase{"tzgcl", "miEtzgcl", "", nullptr, kShown, kHidden},
        ToolCase{"gq_flag13", "miEgq", "", flag(13), kHidden, kHidden},
        ToolCase{"findde", "miEfindde", "barTable", nullptr, kShown, kHidden}));

// 统一设置安装增加费 is named as the library rates its fees: by terrain
// (a library with AUTO) 统一设置地形增加费, and back to its own caption for
// the next library, on every tab.
TEST_F(TabRules, TheUniformFeesToolIsNamedAsTheLibraryRatesItsFees) {
    LibraryFacts terrain;
    terrain.uniformfeescaption = QStringLiteral("统一设置地形增加费");
    // One sheet tab and one other tab stand for both branches of the tool table.
    for (int tab : {1, 4}) {
        EXPECT_EQ(resolvetools(uppertabtools(*s, terrain, flags, tab)).value(QStringLiteral("miEazgcf")).caption,
                  std::optional<QString>(QStringLiteral("统一设置地形增加费")))
            << tab;
        // Default facts must yield the ordinary caption explicitly. Were it left unset, the
        // terrain name of the library used before would remain on the tool.
        EXPECT_EQ(resolvetools(uppertabtools(*s, {}, flags, tab)).value(QStringLiteral("miEazgcf")).caption,
                  std::optional<QString>(QStringLiteral("统一设置安装增加费")))
            << tab;
    }
}

TEST_F(TabRules, EveryTabSetsTheEditTools) {
    // One line of expectations per upper tab. One field may cover several tools: moving stands for
    // the four miEmove entries of barTable, insert for miEinsert and miEDelete, and open for
    // miEopen and miEbc.
    struct Case {
        int tab;
        bool sort;
        bool moving;
        bool ycl;
        bool insert;
        // Unset on tabs 0, 4 and 6, where the two tools must not be mentioned at all; false on the
        // sheet tabs, where they are actively hidden.
        std::optional<bool> open;
        std::optional<QString> zccaption;  // of popEdit
    };
    const Case cases[] = {
        {0, false, false, true, false, false, std::nullopt},
        {1, true, true, true, true, false, QStringLiteral("插入主材")},
        {2, false, true, true, true, false, QStringLiteral("插入主材")},
        {3, false, true, true, true, true, QStringLiteral("插入下级行")},
        {4, false, false, true, false, false, std::nullopt},
        {5, false, true, true, true, true, QStringLiteral("插入下级行")},
        {6, false, false, false, false, false, std::nullopt},
        {7, false, true, true, true, true, std::nullopt},
        {8, false, true, true, true, false, QStringLiteral("插入主材")},
    };
    // No row with this id is created; for the tool states it is enough that a current unit is set.
    s->curunit = 3;  // a window on a unit
    for (const Case& c : cases) {
        const auto t = resolvetools(uppertabtools(*s, {}, flags, c.tab));
        EXPECT_EQ(t.value(QStringLiteral("miEsort")).visible, std::optional<bool>(c.sort)) << c.tab;
        for (const char* m : {"miEmove1", "miEmove2", "miEmove3", "miEmove4"})
            EXPECT_EQ(t.value(QString::fromLatin1(m) + QStringLiteral("@barTable")).visible, std::optional<bool>(c.moving))
                << c.tab << m;
        EXPECT_EQ(t.value(QStringLiteral("miEycl")).visible, std::optional<bool>(c.ycl)) << c.tab;
        EXPECT_EQ(t.value(QStringLiteral("miEinsert")).enabled, std::optional<bool>(c.insert)) << c.tab;
        EXPECT_EQ(t.value(QStringLiteral("miEDelete")).enabled, std::optional<bool>(c.insert)) << c.tab;
        // Enabled on every tab while there is a unit, unlike miEinsert and miEDelete, which depend
        // on the tab.
        EXPECT_EQ(t.value(QStringLiteral("miEzjs")).enabled, std::optional<bool>(true)) << c.tab;
        EXPECT_EQ(t.value(QStringLiteral("miEopen")).visible, c.open) << c.tab;
        EXPECT_EQ(t.value(QStringLiteral("miEbc")).visible, c.open) << c.tab;
        EXPECT_EQ(t.value(QStringLiteral("miEzc@popEdit")).caption, c.zccaption) << c.tab;
    }
    // Without a current unit (its last one deleted) the sheet tools, 插入,
    // 删除 and 汇总计算 are off on every tab.
    s->curunit.reset();
    // The same tabs again, now with one expected answer: the missing unit overrides the tab's own
    // rule, even where insert is true. Tools are disabled here, not hidden, so it is the enabled
    // state that is checked.
    for (const Case& c : cases) {
        const auto t = resolvetools(uppertabtools(*s, {}, flags, c.tab));
        for (const char* tool : {"miEinsert", "miEDelete", "miEzjs", "miEgc", "miEqd", "miEfb"})
            EXPECT_EQ(t.value(QString::fromLatin1(tool)).enabled, std::optional<bool>(false)) << c.tab << tool;
    }
    // The unit is put back first, so that the hidden 排序 below can be blamed on the flag and not on
    // the missing unit.
    s->curunit = 3;
    // Product flag 12 keeps 排序 hidden on tab 1 too, and so does a quota
    // budget (no bills to sort).
    flags[12] = -1;
    EXPECT_EQ(resolvetools(uppertabtools(*s, {}, flags, 1)).value(QStringLiteral("miEsort")).visible,
              std::optional<bool>(false));
    // Cleared before the mode changes; otherwise the flag alone would explain the hidden tool and
    // the mode would go untested.
    flags[12] = 0;
    s->pricingmode = 4;
    EXPECT_EQ(resolvetools(uppertabtools(*s, {}, flags, 1)).value(QStringLiteral("miEsort")).visible,
              std::optional<bool>(false));
}

TEST_F(TabRules, LibraryFactsComeFromTheQuotaLibrarysTables) {
    auto& lib = s->libraries;
    // An in-memory database takes the place of the quota library, holding just the tables that the
    // facts are read from.
    lib.quotalibdb = std::make_unique<db::Database>();
    lib.quotalibdb->openMemory();
    lib.quotalibdb->execute(QStringLiteral("CREATE TABLE ZMLBMC (ZMLB TEXT, MC TEXT)"));
    lib.quotalibdb->execute(QStringLiteral("CREATE TABLE deazjjfb1 (x TEXT)"));
    // The table exists but has no rows yet: existence alone does not make the fact true, it takes
    // at least one record.
    EXPECT_FALSE(libraryfacts(*s).zmlbmc);
    lib.quotalibdb->execute(QStringLiteral("INSERT INTO ZMLBMC VALUES ('1', '一类')"));
    lib.quotalibdb->execute(QStringLiteral("INSERT INTO deazjjfb1 VALUES ('a')"));
    // This fact is not looked up in a table but passed on from the state of the loaded libraries.
    lib.libhasgjde = true;
    const LibraryFacts f = libraryfacts(*s);
    EXPECT_TRUE(f.zmlbmc);
    EXPECT_TRUE(f.deazjjfb1);  // any case of the name
    EXPECT_TRUE(f.libhasgjde);
    // No library: the tools stay hidden.
    lib.quotalibdb.reset();
    EXPECT_FALSE(libraryfacts(*s).zmlbmc);
}

// ---- switching ----

TEST_F(TabRules, TheCurrentGridFollowsTheTab) {
    // Pairs of upper tab and grid number. For the sheet tabs 1, 2 and 8 the number equals the
    // sheet's; tab 6 is absent because it sets no grid of its own and is checked after the loop.
    const std::pair<int, int> cases[] = {{1, 1}, {2, 10}, {8, 19}, {0, 0}, {3, 11}, {4, 12}, {5, 13}, {7, 18}};
    for (auto [tab, grid] : cases) {
        const UpperTabSwitch r = switchuppertab(*s, flags, tab);
        EXPECT_EQ(s->curgrid, grid) << tab;
        // The switch changes the session itself and returns only what the window still has to do;
        // the lower tabs are wanted for the sheet tabs alone.
        EXPECT_EQ(r.lowertabs, issheettab(tab)) << tab;
        EXPECT_EQ(s->window.uppertab, tab);
    }
    // The report tab keeps the grid the recalculation left.
    s->curgrid = 19;
    switchuppertab(*s, flags, 6);
    EXPECT_EQ(s->curgrid, 19);
}

TEST_F(TabRules, ASheetTabTakesTheCurrentRowsId) {
    // The id in column 7 of the current row must arrive in currowid, so it has to be a number that
    // no default would produce.
    currentrow(10, QStringLiteral("清单"), 4711);
    switchuppertab(*s, flags, 2);
    EXPECT_EQ(s->cursheet, 10);
    EXPECT_EQ(s->currowid, 4711);
    s->unitpricemode = -1;
    // The pane needs both the unit-price mode and a sheet tab: with the mode still on, tab 3 does
    // not show it.
    EXPECT_TRUE(switchuppertab(*s, flags, 1).unitpricepane);
    EXPECT_FALSE(switchuppertab(*s, flags, 3).unitpricepane);
}

TEST_F(TabRules, TabServicesRun) {
    int pages = 0;
    // The hook replaces the real page loader, so the test can count the calls without a window.
    windowhooks().loadgcxx = [&](ProjectSession&) { ++pages; };

    switchuppertab(*s, flags, 0);
    EXPECT_EQ(pages, 1);

    // Filled beforehand so that the emptying shows: no resource is current, and tab 4 must leave
    // just the fixed rows, the same outcome as for tracematerial.
    s->window.mstj(15)->setRowCount(5);
    switchuppertab(*s, flags, 4);
    EXPECT_EQ(s->window.mstj(15)->rowCount(), s->window.mstj(15)->fixedRows());

    // The report tab: relink, sheet order, report rows, counters, report and
    // the deferred tick only while the report tree is unused.
    const qint64 u = unit("001", "单位", QStringLiteral("土建"));
    s->curunit = u;
    // The stored syid 1 and lbid 0 differ from what the grid holds, so the values found later
    // prove the write-back. The non-zero hj lets the row pass into the report rows, and gcl 7 is
    // the quantity expected in xs.
    d().execute(QStringLiteral("INSERT INTO tjb (id, glid, bg, syid, delb, hj, lb, gcl, lbid) "
                               "VALUES (1, ?, 1, 1, 0, 10, '清单', 7, 0)"),
                {u});
    // The pair is the row's id and its outline level in the grid; the level 2 is what must turn up
    // in lbid.
    showinsheet(1, {{1, 2}});
    // Seeded with values other than the expected 1 and 0, so that both resets can be seen.
    reports::reportstate().pagecounter = 9;
    reports::reportstate().reportsetready = 1;
    UpperTabSwitch r = switchuppertab(*s, flags, 6);
    // Relinked: the bill's own number and quantity; the order and tree of
    // the grid written back: its grid row and outline level.
    EXPECT_EQ(field(1, "id1").toInt(), 1);
    EXPECT_EQ(field(1, "xs").toDouble(), 7);
    EXPECT_EQ(field(1, "syid").toInt(), 2);
    EXPECT_EQ(field(1, "lbid").toInt(), 2);
    // Exactly the one inserted row: the report rows were prepared as part of the tab switch.
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM fbmc")), 1);
    EXPECT_EQ(reports::reportstate().pagecounter, 1);
    EXPECT_EQ(reports::reportstate().reportsetready, 0);
    EXPECT_TRUE(r.loadreport);
    EXPECT_TRUE(r.reporttimer);
    EXPECT_FALSE(r.lowertabs);
    // A tag that is not empty marks the report tree as in use, and then the deferred tick is no
    // longer asked for.
    s->window.reporttreetag = QStringLiteral("1");
    EXPECT_FALSE(switchuppertab(*s, flags, 6).reporttimer);
    // The report state is shared beyond this test, so it goes back to its defaults for the tests
    // that follow.
    reports::reportstate() = {};
}

TEST_F(TabRules, ALowerTabSwitchRepricesChangedFeeFilesAndRefreshes) {
    const qint64 u = unit("001", "单位", QStringLiteral("土建"));
    s->curunit = u;
    d().execute(QStringLiteral("INSERT INTO fylist (id, lb, note, glid) VALUES (1, 1, '修改', ?)"), {u});
    s->feetablesdirty = true;  // a fee file was edited
    int refreshed = 0;
    s->lowertabs.refreshed = [&](ProjectSession&) { ++refreshed; };
    // One call both reprices and refreshes: the cleared mark in fylist is the visible trace of the
    // repricing, and the counter shows that the refresh happens once and not once per step.
    switchlowertab(*s, 3);
    EXPECT_EQ(refreshed, 1);
    EXPECT_EQ(s->window.lowertab, 3);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM fylist WHERE note = '修改'")), 0);
}

TEST_F(TabRules, SetdjtabShowsTheOutlineOnlyOnTab2) {
    const qint64 u = unit("001", "单位", QStringLiteral("土建"));
    s->curunit = u;
    // syid 9 and lbid 0 are deliberately out of step with the grid, which has the row at 2 and
    // level 2, so a write-back can be told from no write-back.
    d().execute(QStringLiteral("INSERT INTO tjb (id, glid, bg, syid, delb, lb, deh, mc, lbid) "
                               "VALUES (5, ?, 1, 9, 2, '清单', '010101001001', '平整场地', 0)"),
                {u});
    showinsheet(1, {{5, 2}});
    s->unitpricemode = -1;
    // The outline needs the unit-price mode and upper tab 2 together, and both must be set before
    // the call because setdjtab reads them from the session.
    s->window.uppertab = 2;
    const DetailPaneLayout d0 = setdjtab(*s, 0);
    EXPECT_TRUE(d0.outline);
    EXPECT_TRUE(d0.hidetabs);
    // Sheet 1's order written back, then its outline in the library list.
    EXPECT_EQ(field(5, "syid").toInt(), 2);
    EXPECT_EQ(field(5, "lbid").toInt(), 2);
    const grid::GridData& outline = *s->window.mstj(2);
    // One fixed heading row and the one bill row. Grid 2 serves both as the outline here and as
    // the library list after the second call.
    ASSERT_EQ(outline.rowCount(), 2);
    EXPECT_EQ(outline.text(1, 1), QStringLiteral("010101001001"));
    // The row has level 2 in sheet 1 but sits at level 1 in the outline, so the level is not
    // simply copied across.
    EXPECT_EQ(outline.outlineLevel(1), 1);
    const auto tools = resolvetools(d0.tools);
    EXPECT_EQ(tools.value(QStringLiteral("miEinsert@popEdit")).visible, std::optional<bool>(false));
    EXPECT_EQ(tools.value(QStringLiteral("miEde@popEdit")).visible, std::optional<bool>(false));
    // The layout also carries the lower tab settings for this mode, in which tab 7 is the one made
    // visible.
    EXPECT_EQ(d0.tabs.visible[7], std::optional<bool>(true));

    // The settings dialog's call brings the library pane back, empty, and
    // writes no order.
    d().execute(QStringLiteral("UPDATE tjb SET syid = 9 WHERE id = 5"));
    // Extra rows stand in for an outline left behind; the call must cut the list down to its
    // heading row.
    s->window.mstj(2)->setRowCount(9);
    // Mode and upper tab are the same as before, so the argument 1 alone is what switches the
    // outline off.
    const DetailPaneLayout d1 = setdjtab(*s, 1);
    EXPECT_FALSE(d1.outline);
    EXPECT_FALSE(s->window.detailoutline);
    EXPECT_EQ(s->window.mstj(2)->rowCount(), 1);
    EXPECT_EQ(resolvetools(d1.tools).value(QStringLiteral("miEinsert@popEdit")).visible, std::optional<bool>(true));
    // Still the 9 written just above; a write-back as in the first call would have made it 2
    // again.
    EXPECT_EQ(field(5, "syid").toInt(), 9);
}

TEST_F(TabRules, TheUnitTreeToggleRespectsOption40) {
    // The result tells whether the toggle took effect, and the new state is in unittreeshown. The
    // tree starts out shown, so this call hides it.
    EXPECT_TRUE(unittreetoggle(*s));
    EXPECT_FALSE(s->window.unittreeshown);
    s->optionflags[40] = -1;
    EXPECT_FALSE(unittreetoggle(*s));  // hidden and option 40 on: nothing
    EXPECT_FALSE(s->window.unittreeshown);
    // With the option off again the same call succeeds, which shows that the refusal came from the
    // option and not from the hidden state.
    s->optionflags[40] = 0;
    EXPECT_TRUE(unittreetoggle(*s));
    EXPECT_TRUE(s->window.unittreeshown);
    s->optionflags[40] = -1;
    EXPECT_TRUE(unittreetoggle(*s));  // a shown tree can still be hidden
}

TEST_F(TabRules, CollapsingAndRestoringTheLowerTabsSplitsAtHalfTheHeight) {
    // The direction is taken from command2tag: empty means the pane is open and gets collapsed,
    // "1" means it is collapsed and gets restored.
    const PaneSplit c = togglelowerpane(*s, 9000, 9400, 4000, 2500);
    EXPECT_EQ(s->window.command2tag, QStringLiteral("1"));
    EXPECT_EQ(c.sheet, 7000);
    EXPECT_EQ(c.upper, 7450);
    // The lower part takes what is left of 9000 after the upper part and a gap of 50: 9000 - 7450
    // - 50 = 1500. The upper part is the sheet plus 450.
    EXPECT_EQ(c.lower, 1500);
    const PaneSplit r = togglelowerpane(*s, 9000, 9400, c.sheet, 2500);
    EXPECT_TRUE(s->window.command2tag.isEmpty());
    // Half of 9400, not the 4000 in force before the collapse: the earlier split is not
    // remembered. The same sums follow: 4700 + 450 = 5150 for the upper part, and 3800 remains for
    // the lower.
    EXPECT_EQ(r.sheet, 4700);
    EXPECT_EQ(r.upper, 5150);
    EXPECT_EQ(r.lower, 9000 - 5150 - 50);
}

}  // namespace
