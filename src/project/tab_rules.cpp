/*
 * Works out, as plain data, what the project window shows when a tab, a row or a pane changes, and
 * updates the session to match. switchuppertab brings the unit up to date first, then has
 * uppertabtools list the tool decisions in order, and last runs the services the tab needs. That
 * list may name a tool several times; resolvetools folds it so that the later decision wins, which
 * makes the order of the pushes part of the rules. For the lower tabs, settabsforrow reads the
 * kind of the current row and lowertabsforkind turns it into visibility and captions.
 */
#include "project/tab_rules.h"

#include "calc/load_services.h"
#include "platform/db/database.h"
#include "platform/ui/messages.h"
#include "prices/price_services.h"
#include "project/project_session.h"
#include "project/window_hooks.h"
#include "reports/report_services.h"
#include "sheet/refresh_row.h"
#include "sheet/lower_tabs.h"
#include "sheet/sheet_services.h"

namespace gj::project {

namespace {

// Sets visibility alone. Enabled and caption stay unset, so folding this state cannot disturb an
// earlier decision about them.
ToolState show(const QString& tool, bool on, const QString& band = {}) {
    ToolState s;
    s.tool = tool;
    s.band = band;
    s.visible = on;
    return s;
}

ToolState enable(const QString& tool, bool on) {
    ToolState s;
    s.tool = tool;
    s.enabled = on;
    return s;
}

// Any value but zero counts as set, -1 included. The index is not checked, so n must lie in 0 …
// 14.
bool flagset(const ProductFlags& flags, int n) { return flags[size_t(n)] != 0; }

// A library that is null or closed, or that has no such table, counts as having no rows. The
// stored name is looked up and quoted because SQL cannot bind a table name as a parameter.
bool tablehasrows(db::Database* db, const QString& table) {
    if (!db || !db->isOpen()) return false;
    try {
        const QString stored = db->tableName(table);
        if (stored.isEmpty()) return false;
        return db->scalar(QStringLiteral("SELECT count(*) FROM ") + db->quotedTable(stored)).toInt() > 0;
    } catch (const db::DbError&) {
        // A table that cannot be read hides its tool.
        return false;
    }
}

}  // namespace

// A tool with a band gets its own entry: miEzc and miEzc@popEdit are folded apart and both reach
// the result. The map is sorted by key, so the plain entry comes before its banded one, whatever
// the order of the decisions.
QMap<QString, ToolFinal> resolvetools(const ToolStates& states) {
    QMap<QString, ToolFinal> out;
    for (const ToolState& s : states) {
        const QString key = s.band.isEmpty() ? s.tool : s.tool + QLatin1Char('@') + s.band;
        ToolFinal& f = out[key];
        // These tests ask whether the part is set, not whether it is true, so a later false
        // overrides an earlier true. On tab 1 without a unit miEinsert runs false, true, false and
        // ends disabled.
        if (s.visible) f.visible = s.visible;
        if (s.enabled) f.enabled = s.enabled;
        if (s.caption) f.caption = s.caption;
    }
    return out;
}

// The two table facts query the library on each call; the others are copied from what the session
// already holds.
LibraryFacts libraryfacts(const ProjectSession& session) {
    const auto& lib = session.libraries;
    LibraryFacts f;
    f.zmlbmc = tablehasrows(lib.quotalibdb.get(), QStringLiteral("ZMLBMC"));
    f.deazjjfb1 = tablehasrows(lib.quotalibdb.get(), QStringLiteral("DEAZJJFB1"));
    f.libhasauto = lib.libhasauto;
    f.libhasgjde = lib.libhasgjde;
    f.genrowsexist = lib.genrowsexist;
    f.libhasbcptype = lib.libhasbcptype;
    f.uniformfeescaption = lib.miEazgcfcaption;
    return f;
}

bool issheettab(int tab) { return tab == 1 || tab == 2 || tab == 8; }

int gridoftab(int tab) {
    // Indexed by tab: 3 gives 11, 5 gives 13, 8 gives 19. A tab outside 0 … 8 gets the same -1 as
    // tab 6, so a caller cannot tell the two apart.
    static const int grids[] = {0, 1, 10, 11, 12, 13, -1, 18, 19};
    return tab >= 0 && tab < 9 ? grids[tab] : -1;
}

ToolStates uppertabtools(const ProjectSession& session, const LibraryFacts& facts, const ProductFlags& flags,
                         int tab) {
    ToolStates t;
    auto S = [](const char* s) { return QString::fromLatin1(s); };
    const bool sheet = issheettab(tab);
    const bool mode4 = session.pricingmode == 4;
    const bool option39 = session.optionflags[39] != 0;

    // 2. 打开 and 保存为 belong to the fee tables only.
    t << show(S("miEopen"), false) << show(S("miEbc"), false);

    // 3. / 4. The sheet tools: on a sheet tab by their conditions, on the
    // other tabs hidden (设备 only without flag 10; 工程造价调整 never).
    struct Row {
        const char* tool;
        const char* band;
        std::optional<bool> onsheet;  // nullopt: keeps its state
        bool hideelsewhere;
    };
    // An empty optional: a row carrying it pushes no visibility on a sheet tab. miEde uses it in
    // unit-price mode, where setdjtab decides about that tool in popEdit.
    const std::optional<bool> keep;
    // The last column decides whether other tabs hide the tool or leave it as it was. Two rows
    // compute it: with flag 10 set, miESB is hidden on sheet tabs and left alone elsewhere;
    // miEtzzj is left alone elsewhere except in pricing mode 4, which hides it on all tabs.
    const Row rows[] = {
        {"miEgc", "", true, true},
        {"miEfb", "", true, true},
        {"miEzc", "", !flagset(flags, 14), true},
        {"miESB", "", !flagset(flags, 10), !flagset(flags, 10)},
        {"miEcgjs", "", facts.zmlbmc, true},
        {"miEysjs", "", facts.libhasauto, true},
        {"miEgjjs", "", facts.libhasgjde, true},
        {"miEzcjs", "", facts.genrowsexist, true},
        {"miEtzhyt", "", facts.libhasbcptype, true},
        {"miEazgcf", "", facts.deazjjfb1, true},
        // A quota budget (pricing mode 4) has no bills: its bill tools are
        // hidden whatever the window before it showed, so that the project
        // shows the same tools however it was opened.
        {"miEqd", "", !mode4, true},
        {"miEtzzj", "", !mode4, mode4},
        {"miEsortqd", "", !option39 && !mode4, true},
        {"miEde", "", session.unitpricemode != 0 ? keep : std::optional<bool>(true), true},
        {"miEbaths", "", true, true},
        {"miEjl", "", true, true},
        {"miEbq", "", true, true},
        {"miEcljs", "", !flagset(flags, 7), true},
        {"miEtzgcl", "", true, true},
        {"miEgq", "", !flagset(flags, 13), true},
        {"miEfindde", "barTable", true, true},
    };
    // Without a current unit (its last one deleted) there is nothing to add
    // rows to: the sheet tools are off until there is one again.
    const bool unit = session.curunit.has_value();
    for (const Row& r : rows) {
        if (sheet) {
            if (r.onsheet) t << show(S(r.tool), *r.onsheet, S(r.band));
        } else if (r.hideelsewhere) {
            t << show(S(r.tool), false, S(r.band));
        }
        // Pushed for each row on every tab, even where no visibility was, and without a band, so a
        // tool switched off for lack of a unit comes back on at the next switch with one.
        t << enable(S(r.tool), unit);
    }
    // The uniform fees are named as the library rates them.
    ToolState uniformfees;
    uniformfees.tool = S("miEazgcf");
    // A caption is sent even when the library gives none, because an unset one would leave the
    // name from the previous library standing.
    uniformfees.caption =
        facts.uniformfeescaption.isEmpty() ? QStringLiteral("统一设置安装增加费") : facts.uniformfeescaption;
    t << uniformfees;

    // 5. For every tab.
    // 按章节自动进行排序 builds divisions from the bills' chapters: offered
    // only where there are bills to sort.
    t << show(S("miEsort"), tab == 1 && !flagset(flags, 12) && !mode4);
    const bool moving = !(tab == 0 || tab == 4 || tab == 6);
    for (const char* m : {"miEmove1", "miEmove2", "miEmove3", "miEmove4"}) t << show(S(m), moving, S("barTable"));
    // Defaults that the switch below overrides: insert and delete come back on for tabs 1, 2, 3,
    // 5, 7 and 8, and tab 6 hides miEycl.
    t << show(S("miEycl"), true) << enable(S("miEinsert"), false) << enable(S("miEDelete"), false)
      << enable(S("miEzjs"), true);

    // 6. Per tab.
    ToolState zc;
    // Bound to popEdit, so it folds apart from the miEzc row above. Sheet tabs change only its
    // caption here; tabs 3 and 5 must also show it, since the table has just hidden the plain
    // miEzc there.
    zc.tool = S("miEzc");
    zc.band = S("popEdit");
    switch (tab) {
    case 1:
    case 2:
    case 8:
        t << enable(S("miEinsert"), true) << enable(S("miEDelete"), true);
        zc.caption = QStringLiteral("插入主材");
        t << zc;
        break;
    case 3:
    case 5:
        t << show(S("miEopen"), true) << show(S("miEbc"), true);
        zc.visible = true;
        zc.caption = QStringLiteral("插入下级行");
        t << zc << enable(S("miEinsert"), true) << enable(S("miEDelete"), true);
        break;
    case 6:
        t << show(S("miEycl"), false);
        break;
    case 7:
        t << show(S("miEopen"), true) << show(S("miEbc"), true) << enable(S("miEinsert"), true)
          << enable(S("miEDelete"), true);
        break;
    default:
        break;
    }
    // Has to come last, or the enables pushed by the switch would win over it.
    if (!unit)
        for (const char* tool : {"miEinsert", "miEDelete", "miEzjs"}) t << enable(S(tool), false);
    return t;
}

// uppertab is stored and loadjs has run before anything is decided, since the row lookup below
// reads the cursheet that loadjs sets.
UpperTabSwitch switchuppertab(ProjectSession& session, const ProductFlags& flags, int tab) {
    UpperTabSwitch r;
    r.tab = tab;
    session.window.uppertab = tab;

    // 1. The unit up to date for the tab (sets the sheet and grid of 1, 2, 8).
    calc::loadjs(session, 0, tab);

    r.lowertabs = issheettab(tab);
    r.unitpricepane = r.lowertabs && session.unitpricemode != 0;
    r.tools = uppertabtools(session, libraryfacts(session), flags, tab);

    // 6. What the tab itself needs.
    switch (tab) {
    case 0:
        session.curgrid = 0;
        loadgcxx(session);
        break;
    case 1:
    case 2:
    case 8: {
        // Cleared first, so a missing grid, a cursor on a fixed row or past the end, or a row
        // without an id all leave 0. With one fixed row, a cursor on row 0 gives 0.
        session.currowid = 0;
        if (const grid::GridData* g = session.window.mstj(session.cursheet)) {
            const int row = g->currentRow();
            if (row >= g->fixedRows() && row < g->rowCount())
                session.currowid = sheet::gridrowid(*g, row).value_or(0);
        }
        break;
    }
    case 3:
    case 5:
    case 7:
        session.curgrid = gridoftab(tab);
        break;
    case 4:
        session.curgrid = 12;
        prices::tracematerial(session);
        break;
    case 6:
        // A database failure skips the remaining steps of this block and is told to the user; the
        // counters are still reset and the report is still loaded.
        try {
            sheet::relinkquotas(session);
            sheet::savesheetorder(session, 0);
            reports::preparereportrows(session);
        } catch (const db::DbError& e) {
            ui::tellfailure(e);
        }
        reports::reportstate().pagecounter = 1;
        reports::reportstate().reportsetready = 0;
        r.loadreport = true;
        r.reporttimer = session.window.reporttreetag.isEmpty();
        break;
    default:
        break;
    }
    return r;
}

// A failed repricing is told to the user, and the tab is refreshed all the same.
void switchlowertab(ProjectSession& session, int tab) {
    session.window.lowertab = tab;
    try {
        calc::chazj(session);
    } catch (const db::DbError& e) {
        ui::tellfailure(e);
    }
    sheet::seletab(session);
}

LowerTabs lowertabsforkind(const QString& kind) {
    LowerTabs t;
    // The test runs from text to kind: the kind must be a piece of the text. An empty kind
    // therefore passes every such test.
    auto in = [&kind](const char* text) { return QString::fromUtf8(text).contains(kind); };
    const bool quota = kind == QStringLiteral("子目");
    // Holds for 工程, 单项 and the empty kind. The first two show tabs 0, 5 and 9; an empty kind shows
    // tab 3 as well.
    const bool level = in("工程单项");

    t.visible[0] = true;
    t.visible[1] = kind == QStringLiteral("清单");
    t.visible[3] = in("清单子目人工材料机械设备主材估价配合比");
    t.visible[5] = true;
    t.visible[8] = false;
    t.visible[9] = level;
    if (level) {
        // Level rows keep the captions the tabs have.
        t.visible[2] = t.visible[4] = t.visible[6] = t.visible[7] = false;
        return t;
    }
    t.visible[2] = quota;
    t.visible[4] = quota;
    t.visible[6] = quota;
    t.visible[7] = in("清单子目估价");

    auto caption = [&](int tab, const char* suffix) {
        // Only visible tabs get a caption, and the index must have been decided above, since the
        // optional is read unchecked. 清单 names tab 3 清单工料机 and tab 7 清单工程量; tabs 2, 4 and 6 keep
        // their old captions.
        if (*t.visible[size_t(tab)]) t.caption[size_t(tab)] = kind + QString::fromUtf8(suffix);
    };
    caption(2, "说明");
    caption(3, "工料机");
    caption(4, "换算");
    caption(6, "增加费");
    caption(7, "工程量");
    t.caption[5] = in("子目") ? QStringLiteral("子目取费及费用设置") : QStringLiteral("工程取费及费用设置");
    return t;
}

LowerTabs settabsforrow(const ProjectSession& session) {
    if (session.unitpricemode != 0 && session.window.uppertab == 2) {
        LowerTabs t;
        t.visible[7] = true;
        return t;
    }
    QString kind;
    // Column 3 holds the kind. Without a grid, or with the cursor on a fixed row, it stays empty
    // and the tabs come out as for an empty kind.
    if (const grid::GridData* g = session.window.mstj(session.cursheet)) {
        const int row = g->currentRow();
        if (row >= g->fixedRows() && row < g->rowCount()) kind = g->text(row, 3);
    }
    return lowertabsforkind(kind);
}

DetailPaneLayout setdjtab(ProjectSession& session, int lb) {
    DetailPaneLayout d;
    auto popedit = [](const char* tool, bool on) {
        ToolState s;
        s.tool = QString::fromLatin1(tool);
        s.band = QStringLiteral("popEdit");
        s.visible = on;
        return s;
    };
    if (lb == 0 && session.window.uppertab == 2) {
        sheet::savesheetorder(session, 1);
        sheet::filloutlinegrid(session);
        d.outline = true;
        d.hidetabs = true;
        d.tools << popedit("miEinsert", false) << popedit("miEde", false);
    } else {
        // Undoes what the outline layout hid. Both layouts share grid 2, so cutting it to one row
        // also drops any outline left in it.
        d.tools << popedit("miEinsert", true) << popedit("miEde", true);
        // The library list starts empty: its header row only.
        if (grid::GridData* g = session.window.mstj(2)) g->setRowCount(1);
    }
    session.window.detailoutline = d.outline;
    d.tabs = settabsforrow(session);
    return d;
}

bool unittreetoggle(ProjectSession& session) {
    // With option 40 on, the toggle can hide the tree but not bring it back.
    if (session.optionflags[40] != 0 && !session.window.unittreeshown) return false;
    session.window.unittreeshown = !session.window.unittreeshown;
    return true;
}

// command2tag remembers the state between calls: empty means the next call collapses, "1" that it
// restores. Collapsing with a sheet of 4000, a detail grid of 2000 and a window of 8000 gives
// sheet 6500, upper 6950 and lower 1000.
PaneSplit togglelowerpane(ProjectSession& session, int windowheight, int outerheight, int sheetheight,
                          int detailgridheight) {
    PaneSplit p;
    if (session.window.command2tag.isEmpty()) {
        p.sheet = sheetheight + detailgridheight + 500;
        session.window.command2tag = QStringLiteral("1");
    } else {
        // Restoring ignores the sheet height passed in, so a height from before the collapse does
        // not come back.
        p.sheet = outerheight / 2;
        session.window.command2tag.clear();
    }
    p.upper = p.sheet + 450;
    // Stops at 0 when the window is too low: a height of 6900 with upper 6950 would give -100.
    p.lower = qMax(0, windowheight - p.upper - 50);
    return p;
}

}  // namespace gj::project
