// The row/column change of the project window's grids: the head every grid
// runs, then one branch per grid.
#include <QHash>
#include <functional>

#include "calc/load_services.h"
#include "platform/db/database.h"
#include "platform/db/recordset.h"
#include "platform/grid/grid_data.h"
#include "platform/numbers/numbers.h"
#include "prices/price_services.h"
#include "conversions/conversion_panel.h"
#include "project/project_session.h"
#include "project/window_slots.h"
#include "sheet/command_hooks.h"
#include "sheet/fee_edits.h"
#include "sheet/grid_events.h"
#include "sheet/item_fee_choice.h"
#include "sheet/refresh_row.h"
#include "sheet/row_clipboard.h"
#include "sheet/sheet_layout.h"
#include "sheet/lower_tabs.h"
#include "sheet/sheet_services.h"
#include "sheet/undo_edit.h"

namespace gj::sheet {

namespace {

const QString kButton = QStringLiteral("...");

// A lookup whose library or table is missing, or which the database
// refuses, leaves the list or tooltip as it was.
template <typename F>
void quietly(F&& f) {
    try {
        f();
    } catch (const db::DbError&) {
    }
}

db::Database* openlib(const std::unique_ptr<db::Database>& lib) { return lib && lib->isOpen() ? lib.get() : nullptr; }

// The row the current item sheet shows its cursor on, and the tjb id there.
struct SheetRow {
    grid::GridData* grid = nullptr;
    int row = -1;
    qint64 id = 0;
    QString kind;
};

SheetRow currentsheetrow(const project::ProjectSession& s) {
    SheetRow r;
    r.grid = s.window.mstj(s.cursheet);
    if (!r.grid) return r;
    r.row = r.grid->currentRow();
    if (r.row < r.grid->fixedRows() || r.row >= r.grid->rowCount()) {
        r.row = -1;
        return r;
    }
    r.id = gridrowid(*r.grid, r.row).value_or(0);
    r.kind = r.grid->text(r.row, 3);
    return r;
}

// A button cell (the composition's replace button, a fee table's formula
// and rate buttons) shows its button on whatever row the cursor enters it:
// moving down the column never takes the button away nor opens the editor
// by itself. Typing into the cell opens the editor beside the button.
void showbutton(grid::GridData& g) { g.setComboList(kButton); }

// The text of the cell k columns from the right of a row.
QString fromright(const grid::GridData& g, int row, int k) { return g.text(row, g.colCount() - k); }

// The values of the first field of a select, each followed by "|".
QString listof(db::Database& d, const QString& sql, const QVariantList& params = {}) {
    QString list;
    for (db::Recordset rs = d.query(sql, params); !rs.eof(); rs.moveNext())
        list += rs.field(0).toString() + QLatin1Char('|');
    return list;
}

struct Move {
    project::ProjectSession& s;
    grid::GridData& g;
    int n;
    int row;
    int col;
    GridEventResult& out;
};

// ---- grid 0: the project-information page ----

void infopage(Move& m) {
    m.g.setEditable(!(m.s.auxtable.isEmpty() && m.col != 3));
    const QString key = m.g.text(m.row, 1).toLower();
    // The button of the material price formula stands on its own row; the
    // other cells are typed into.
    if (key == QStringLiteral("yslb") && m.col == 3)
        m.g.setComboList(QStringLiteral("|招标|投标|标底|"));
    else if (key == QStringLiteral("djjs") && m.col == 3)
        m.g.setComboList(kButton);
    else
        m.g.setComboList(QString());
    if (m.s.auxtable != QStringLiteral("tbl土方计算")) return;
    static const QHash<QString, QString> lists = {
        {QStringLiteral("地形"), QStringLiteral("select mc from T_LB where lb=1")},
        {QStringLiteral("土质类别"), QStringLiteral("select mc from T_LB where lb=3")},
        {QStringLiteral("基础坑类别"), QStringLiteral("select Category from T_Spilth")},
        {QStringLiteral("基础形式"), QStringLiteral("select distinct JCXS from T_DLTSFFLB")},
        {QStringLiteral("敷设方式"), QStringLiteral("select distinct FSFF from T_DLTSFFLB")},
    };
    const auto sql = lists.constFind(m.g.text(0, m.col));
    db::Database* quotas = openlib(m.s.libraries.quotalibdb);
    if (sql == lists.constEnd() || !quotas) return;
    quietly([&] {
        const QString list = listof(*quotas, *sql);
        if (!list.isEmpty()) m.g.setComboList(list);
    });
}

// ---- grids 1, 10, 19: the item sheets ----

// Columns 10 and above by their lower header: the 主材 columns that take a
// list, and the columns locked for the row. Returns whether the column is
// locked.
bool sheetcolumnrule(Move& m, const QString& kind) {
    const QString head = m.g.fixedRows() > 1 ? m.g.text(1, m.col) : QString();
    if (m.col >= 10 && kind == QStringLiteral("主材")) {
        if (head == QStringLiteral("供材方")) m.g.setColComboList(m.col, QStringLiteral("甲供材|乙供材"));
        if (head == QStringLiteral("运输类型")) m.g.setColComboList(m.col, transporttypes());
    }
    bool locked = false;
    if (m.col >= 10) {
        static const QStringList mainonly = {QStringLiteral("供材方"), QStringLiteral("定额单价"),
                                             QStringLiteral("市场单价"), QStringLiteral("损耗"),
                                             QStringLiteral("运输类型")};
        if ((head == QStringLiteral("原价") || head == QStringLiteral("运杂费率")) && kind != QStringLiteral("设备"))
            locked = true;
        if (mainonly.contains(head) && kind != QStringLiteral("主材")) locked = true;
        if (head == QStringLiteral("单价")) locked = true;
    }
    if (head.contains(QStringLiteral("类别"))) locked = true;
    return locked;
}

bool editablecell(const project::ProjectSession& s, const grid::GridData& g, int row, int col, bool locked) {
    const QString kind = g.text(row, 3);
    if (locked || (g.fixedRows() > 0 && g.text(0, col).contains(QStringLiteral("合价")))) {
        // A category may be picked from its list on a quota row.
        const grid::GridData* cur = s.window.mstj(s.cursheet);
        const int r = cur ? cur->currentRow() : -1;
        if (!cur || r < cur->fixedRows() || cur->text(r, 3) != QStringLiteral("子目")) return false;
        const QString text = g.text(row, col);
        return !text.isEmpty() && g.colComboList(col).contains(text);
    }
    if (col == 9) {
        if (kind == QStringLiteral("设备") || kind == QStringLiteral("主材") || kind == QStringLiteral("估价"))
            return true;
        return kind == QStringLiteral("子目") && num::val(g.text(row, 9)) == 0;
    }
    return true;
}

void refreshtabs(Move& m) {
    m.out.refreshtabs = true;
    seletab(m.s);
}

void quotanotes(Move& m, qint64 id) {
    db::Database& d = *m.s.projectdb;
    quietly([&] {
        const QVariant debh = d.scalar(QStringLiteral("select debh from tjb where id=?"), {id});
        if (!debh.isValid()) return;
        if (auto tip = quotanotestip(m.s, debh.toString())) m.g.setToolTip(*tip);
    });
}

// Column 4 of a 子目, 主材 or 设备 row: the names other rows with the same
// library code carry. Returns false when the row has no library code (only
// the tabs are refreshed then).
bool samecodenames(Move& m, qint64 id) {
    db::Database& d = *m.s.projectdb;
    bool coded = true;
    quietly([&] {
        db::Recordset r = d.query(QStringLiteral("select debh, mc from tjb where id=?"), {id});
        if (r.eof()) return;
        const QString debh = r.text(QStringLiteral("debh"));
        if (debh.isEmpty()) {
            coded = false;
            return;
        }
        // Two names or more come from two records or more.
        QStringList names;
        for (db::Recordset rs = d.query(QStringLiteral("select distinct mc from tjb where debh=? order by mc"), {debh});
             !rs.eof(); rs.moveNext())
            names << rs.text(QStringLiteral("mc"));
        if (names.size() > 1)
            m.g.setComboList(QLatin1Char('|') + names.join(QLatin1Char('|')) + QLatin1Char('|'));
    });
    return coded;
}

void itemsheet(Move& m) {
    m.g.setToolTip(QString());
    quietly([&] { calc::chazj(m.s); });
    const qint64 id = gridrowid(m.g, m.row).value_or(0);
    m.s.currowid = id;
    const QString kind = m.g.text(m.row, 3);
    if (!m.g.comboList().isEmpty() && m.col != 1) m.g.setComboList(QString());
    const bool hasdb = m.s.projectdb && m.s.projectdb->isOpen();
    switch (m.col) {
    case 2:
        m.g.setColComboList(2, QString());
        if (kind == QStringLiteral("子目")) {
            const int parent = m.g.parentNode(m.row);
            if (parent >= 0 && m.g.text(parent, 3) == QStringLiteral("内容")) fillquotaguidelist(m.s, parent, m.n);
        } else if (kind == QStringLiteral("内容")) {
            fillquotaguidelist(m.s, m.row, m.n);
        } else if (kind == QStringLiteral("清单")) {
            fillworkcontentlist(m.s, m.n);
        }
        break;
    case 3:
        if (hasdb) quotanotes(m, id);
        break;
    case 4:
        if (hasdb && (kind == QStringLiteral("子目") || kind == QStringLiteral("主材") || kind == QStringLiteral("设备")) &&
            !samecodenames(m, id)) {
            refreshtabs(m);
            return;
        }
        break;
    default:
        break;
    }
    const bool locked = sheetcolumnrule(m, kind);
    m.g.setEditable(editablecell(m.s, m.g, m.row, m.col, locked));
    refreshtabs(m);
}

// ---- the detail and side grids ----

void librarylist(Move& m) {
    // Only the tick boxes take the mouse and Space (the 清单 line, its work
    // contents, the guided quotas, a quota list's lines): the ticked lines
    // go in together. The texts stay the library's.
    m.g.setEditable(m.g.effectiveCheck(m.row, m.col) != grid::CheckState::None);
    quietly([&] {
        if (auto tip = quotanotestip(m.s, m.g.text(m.row, 2)); tip && !tip->isEmpty()) m.g.setToolTip(*tip);
    });
}

const QString kUnits = QStringLiteral(
    "|100m3|10m3|m3|100m2|10m2|m2|100m|10m|延长米|樘|吨|千克|项|宗|台|台班|套|组|座|工日|米|元|扇|个|件|只|回路|付|支|片|mm|m|kg");

void features(Move& m) {
    if (!m.g.comboList().isEmpty()) {
        m.g.setComboList(QString());
        return;
    }
    if (m.col == 1) {
        m.g.setComboList(kUnits);
        return;
    }
    if (m.col != 2) return;
    db::Database* bills = openlib(m.s.libraries.billlibdb);
    const SheetRow sr = currentsheetrow(m.s);
    if (!bills || !m.s.projectdb || !sr.id) return;
    const QString feature = m.g.text(m.row, 0);
    quietly([&] {
        const QVariant debh = m.s.projectdb->scalar(QStringLiteral("select debh from tjb where id=?"), {sr.id});
        if (!debh.isValid()) return;
        const QVariant xmid = bills->scalar(QStringLiteral("select xmid from qdxm where bh=?"), {debh.toString()});
        if (!xmid.isValid()) return;
        const QVariant tzid =
            bills->scalar(QStringLiteral("select tzid from tzxm where xmid=? and mc=?"), {xmid, feature});
        if (!tzid.isValid()) return;
        const QString list = listof(*bills, QStringLiteral("select mc from tzzb where tzid=?"), {tzid});
        if (!list.isEmpty()) m.g.setComboList(list);
    });
}

void composition(Move& m) {
    const SheetRow sr = currentsheetrow(m.s);
    if (m.col == 3 || sr.kind == QStringLiteral("清单")) {
        m.g.setEditable(false);
    } else {
        m.g.setEditable(true);
        if (m.col == 0)
            showbutton(m.g);
        else
            m.g.setComboList(QString());
    }
    if (m.s.gridevents.showcomposition) {
        m.out.resourcetotals = prices::showresourcetotals(m.s);
        quietly([&] { prices::showcomposition(m.s); });
    }
}

void mixcontent(Move& m) { m.g.setEditable(m.col == 6); }

void feeprogram(Move& m) {
    m.g.setEditable(m.col != 7);
    const QString rates = fromright(m.g, m.row, 4);
    if (m.col == 5 && !rates.isEmpty() && !rates.contains(QLatin1Char('_')))
        showbutton(m.g);
    else
        m.g.setComboList(QString());
}

void conversionconditions(Move& m) {
    conversions::showconversions(m.s);
}

void itemfees(Move& m) {
    m.g.setEditable(m.col < 5);
    m.g.setComboList(QString());
    if (m.col == 0) {
        m.g.setComboList(QStringLiteral("子目费用|措施费用"));
        return;
    }
    if (m.col != 2) return;
    const QString category = m.g.text(m.row, 1);
    if (category.isEmpty()) return;
    const SheetRow sr = currentsheetrow(m.s);
    db::Database* quotas = openlib(m.s.libraries.quotalibdb);
    if (!quotas || !sr.grid || sr.row < 0 || !m.s.projectdb) return;
    const QString chapter = quotachapter(m.s, *sr.grid, sr.row);
    quietly([&] {
        const QString list = listof(
            *quotas, QStringLiteral("select qfmc, qfjs, fl from DEAZJJFB1 where lbmc=? and zjid=? order by ord"),
            {category, chapter});
        if (!list.isEmpty()) m.g.setComboList(list);
    });
}

// Grids 11 and 13: a button column and a rate column whose candidates
// stand 4 columns from the right (a button where there are candidates). A cell takes typing
// where it means something (feecelltakestyping): what the table works out
// does not; a formula, rate, quantity or price typed goes to the
// after-edit, which stores it and works the table out again.
void feetable(Move& m, int buttoncol, int ratecol) {
    m.g.setEditable(feecelltakestyping(m.g, m.row, m.col));
    if (m.col == buttoncol)
        showbutton(m.g);
    else if (m.col == ratecol && fromright(m.g, m.row, 4).contains(QLatin1Char('|')))
        showbutton(m.g);
    else
        m.g.setComboList(QString());
}

void resourcesummary(Move& m) {
    if (m.col == 14) {
        m.g.setEditable(true);
        m.g.setComboList(QStringLiteral("甲供材|乙供材|评标材料|暂定材料|三大材"));
    } else {
        m.g.setComboList(QString());
        const QString field = m.g.fixedRows() > 2 ? m.g.text(2, m.col) : QString();
        const bool marked = m.g.fixedRows() > 2 && m.g.check(2, m.col) == grid::CheckState::Ticked;
        if (marked) {
            // The tick of sc or zc is written as it stands (-1 / 0), for
            // that resource code only.
            const QString code = m.g.text(m.row, 1);
            const int value = m.g.effectiveCheck(m.row, m.col) == grid::CheckState::Ticked ? -1 : 0;
            if (m.s.projectdb && (field == QStringLiteral("sc") || field == QStringLiteral("zc"))) {
                db::Database& d = *m.s.projectdb;
                quietly([&] {
                    db::Transaction t(d);
                    for (const char* table : {"rcj", "cjb"})
                        if (d.hasTable(QString::fromLatin1(table)))
                            d.execute(QStringLiteral("update %1 set %2=? where cjid=?")
                                          .arg(QString::fromLatin1(table), field),
                                      {value, code});
                    t.commit();
                });
                if (field == QStringLiteral("sc")) m.s.recalcflags[4] = true;
            }
            m.g.setEditable(true);
        } else {
            m.g.setEditable(field == QStringLiteral("dedj") && m.s.matpricecalc != 0);
        }
    }
    quietly([&] { prices::tracematerial(m.s); });
}

void materialpanel(Move& m) { m.g.setEditable(m.col == 4 || m.s.gridevents.grid15tag == QStringLiteral("1")); }

// Grid 17: the audited row is found in sheet 1, else in sheet 10, which is
// shown with the row current and its editor open.
void auditlist(Move& m) {
    double v = 0;
    if (!num::isNumeric(m.g.text(m.row, 0), &v)) return;
    const QString id = num::plainText(v);
    for (const auto& [sheet, tab] : {std::pair{1, 1}, std::pair{10, 2}}) {
        grid::GridData* g = m.s.window.mstj(sheet);
        if (!g || g->rowCount() <= 2) continue;
        const int r = g->findRow(id, 2, g->colCount() - 1);
        if (r < 0) continue;
        if (m.s.window.uppertab != tab) m.out.uppertab = tab;
        g->setCurrentCell(r, 0);
        g->startEdit(r, 0);
        return;
    }
}

// Grid 9: the quantity lines are typed into: drawing number, formula,
// result and note; the columns after them are the line's own keys.
void quantitylines(Move& m) {
    m.g.setEditable(m.col <= prices::kLastLineColumn);
    m.g.setComboList(QString());
}

void projectsummary(Move& m) {
    m.g.setComboList(m.g.text(0, m.col) == QStringLiteral("关联工程") ? kButton : QString());
}

using Branch = std::function<void(Move&)>;

const QHash<int, Branch>& branches() {
    static const QHash<int, Branch> b = {
        {0, infopage},
        {1, itemsheet},
        {10, itemsheet},
        {19, itemsheet},
        {2, librarylist},
        {3, features},
        {4, composition},
        {5, mixcontent},
        {6, feeprogram},
        {7, conversionconditions},
        {8, itemfees},
        {9, quantitylines},
        {11, [](Move& m) { feetable(m, 5, 7); }},
        {12, resourcesummary},
        {13, [](Move& m) { feetable(m, 3, 5); }},
        {15, materialpanel},
        {17, auditlist},
        {18, projectsummary},
    };
    return b;
}

}  // namespace

GridEventResult rowcolchange(project::ProjectSession& session, int gridindex) {
    GridEventResult out;
    grid::GridData* g = session.window.mstj(gridindex);
    if (!g) return out;
    // Head.
    project::windowslots().setcurrent(session.slot());
    session.curgrid = gridindex;
    if (gridindex == 1 || gridindex == 10) session.cursheet = gridindex;
    const int row = g->currentRow();
    const int col = g->currentCol();
    if (row < g->fixedRows() || col < 0) return out;
    session.lastentryrow = 0;
    session.editoldtext = g->text(row, col);
    if (g->rowCount() <= 1) return out;
    out.undoenabled = canundo(session);
    const CopyBuffer& copied = copybuffer();
    out.pasteenabled =
        !copied.empty() && (copied.sourcegrid == gridindex || gridindex == 1 || gridindex == 10);
    const auto branch = branches().constFind(gridindex);
    if (branch == branches().constEnd()) return out;
    Move m{session, *g, gridindex, row, col, out};
    (*branch)(m);
    return out;
}

bool celleditable(const project::ProjectSession& session, int gridindex, int row, int col) {
    grid::GridData* g = session.window.mstj(gridindex);
    if (!g || row < g->fixedRows() || row >= g->rowCount() || col < 0 || col >= g->colCount()) return false;
    GridEventResult ignored;
    Move m{const_cast<project::ProjectSession&>(session), *g, gridindex, row, col, ignored};
    const bool locked = sheetcolumnrule(m, g->text(row, 3));
    return editablecell(session, *g, row, col, locked);
}

void cursormoved(project::ProjectSession& session, int gridindex) {
    GridEventState& st = session.gridevents;
    if (st.batchdepth > 0) {
        st.pendinggrid = gridindex;
        return;
    }
    const GridEventResult r = rowcolchange(session, gridindex);
    if (st.apply) st.apply(gridindex, r);
}

CursorBatch::CursorBatch(project::ProjectSession& session) : m_session(session) { ++session.gridevents.batchdepth; }

CursorBatch::~CursorBatch() {
    GridEventState& st = m_session.gridevents;
    if (--st.batchdepth > 0) return;
    const int n = st.pendinggrid;
    st.pendinggrid = -1;
    if (n < 0) return;
    // The engine kept currowid for the row it left the cursor on; the
    // dispatch reads the same row again.
    const GridEventResult r = rowcolchange(m_session, n);
    if (st.apply) st.apply(n, r);
}

std::optional<QString> quotanotestip(project::ProjectSession& session, const QString& code) {
    db::Database* quotas = openlib(session.libraries.quotalibdb);
    if (!quotas || code.isEmpty()) return std::nullopt;
    const QVariant nrid = quotas->scalar(QStringLiteral("select nrid from deb where deh=?"), {code});
    if (!nrid.isValid()) return std::nullopt;
    db::Recordset r = quotas->query(QStringLiteral("select nr, fz from dePAG where deh=?"), {nrid.toString()});
    if (r.eof()) return QString();
    return QStringLiteral("工作内容:") + r.text(QStringLiteral("nr")) + QStringLiteral("附注说明:") +
           r.text(QStringLiteral("fz"));
}

}  // namespace gj::sheet
