/*
 * Does the work behind the fee dialogs: it reads rates, macro variables and notes, and writes what
 * the user picks. A picked rate or variable goes through storecurrentcell into the session's
 * current cell, after which a fee table is recalculated or, for a rate in grid 6, marked as
 * changed. A new fee file takes two calls, addfeefile and then loadfeetemplate. The functions
 * share state through the ProjectSession: its databases, current grid, current unit and pricing
 * mode.
 */
#include "libraries/fee_dialogs.h"

#include <QFile>
#include <QTextStream>

#include "calc/fee_grid_files.h"
#include "calc/fee_table_rows.h"
#include "calc/fee_tables.h"
#include "platform/common/shared_procedures.h"
#include "platform/db/database.h"
#include "platform/db/recordset.h"
#include "platform/grid/grid_data.h"
#include "platform/numbers/numbers.h"
#include "platform/ui/messages.h"
#include "project/project_session.h"
#include "project/settings_tables.h"
#include "project/unit_load.h"
#include "sheet/detail_grids.h"
#include "sheet/sheet_services.h"

namespace gj::libraries {

namespace {

constexpr int kFeeProgramGrid = 6, kFeeTablesGrid = 11;

// Folds a missing and a closed project database into null, so callers test one pointer. The
// session keeps ownership.
db::Database* projectdb(project::ProjectSession& s) {
    return s.projectdb && s.projectdb->isOpen() ? s.projectdb.get() : nullptr;
}

grid::GridData* currentgrid(project::ProjectSession& s) { return s.window.mstj(s.curgrid); }

// Stores `text` in the current cell of the current grid.
bool storecurrentcell(project::ProjectSession& s, const QString& text) {
    grid::GridData* g = currentgrid(s);
    if (!g || g->currentRow() < g->fixedRows() || g->currentCol() < 0) return false;
    const sheet::AuxCellResult r =
        sheet::saveauxcell(s, *g, s.curgrid, QString(), QString(), -1, QVariant(g->currentCol()), text);
    if (!r.stored()) {
        if (!r.message.isEmpty()) ui::tell(r.message, ui::Style::Exclamation);
        return false;
    }
    return true;
}

// The fee table behind the current grid, recalculated and shown again.
void recalculate(project::ProjectSession& s) {
    // In grid 11 the kind number serves as the table name, so feetablekind 3 gives "3". Other
    // grids recalculate "hzb".
    const QString table = s.curgrid == kFeeTablesGrid ? QString::number(s.feetablekind) : QStringLiteral("hzb");
    calc::jfjs(s, table, QString(), 1);
}

std::vector<FeeRateNode> children(db::Database& lib, qint64 parent, int depth) {
    std::vector<FeeRateNode> out;
    // The first call passes depth 1, so levels 1 to 4 are read and a call at depth 5 returns
    // empty. The limit also ends the recursion should PID values form a loop.
    if (depth > 4) return out;
    for (db::Recordset r = lib.query(QStringLiteral("SELECT id, FLMC FROM flxx WHERE PID = ? ORDER BY ORD"), {parent});
         !r.eof(); r.moveNext()) {
        FeeRateNode n;
        n.id = qint64(r.number(QStringLiteral("id")));
        n.name = r.text(QStringLiteral("FLMC"));
        n.children = children(lib, n.id, depth + 1);
        out.push_back(std::move(n));
    }
    return out;
}

}  // namespace

std::optional<std::vector<FeeRateNode>> feerateinfo(project::ProjectSession& s) {
    db::Database* lib = s.libraries.quotalibdb.get();
    if (!lib || !lib->isOpen() || !lib->hasTable(QStringLiteral("flxx"))) return std::nullopt;
    try {
        std::vector<FeeRateNode> top = children(*lib, 0, 1);
        if (top.empty()) return std::nullopt;
        return top;
    } catch (const db::DbError&) {
        return std::nullopt;
    }
}

QString feeratetext(project::ProjectSession& s, qint64 id, const QString& name) {
    db::Database* lib = s.libraries.quotalibdb.get();
    if (!lib || !lib->isOpen()) return {};
    try {
        return lib->scalar(QStringLiteral("SELECT FLXX FROM flxx WHERE id = ? AND FLMC = ? LIMIT 1"), {id, name})
            .toString();
    } catch (const db::DbError&) {
        return {};
    }
}

QStringList rateentries(project::ProjectSession& s) {
    grid::GridData* g = currentgrid(s);
    // Four columns are needed to keep the index from going negative. With 10 columns the cell read
    // is column 6; "3.5[a]|3.2" there gives two entries.
    if (!g || g->currentRow() < 0 || g->colCount() < 4) return {};
    const QString cell = g->text(g->currentRow(), g->colCount() - 4);
    if (cell.isEmpty()) return {};
    return cell.split(QLatin1Char('|'));
}

std::optional<QString> parserate(const QString& entry) {
    QString t = entry;
    if (const qsizetype bracket = t.indexOf(QLatin1Char('[')); bracket >= 0) t = t.left(bracket);
    t = t.trimmed();
    if (num::isNumeric(t)) return t;
    // Reached when other text follows the number without a bracket: for "3.5x" the run stops at
    // "x" and "3.5" is returned. Text that starts with a letter leaves an empty run.
    qsizetype n = 0;
    while (n < t.size() && (t.at(n).isDigit() || t.at(n) == QLatin1Char('.'))) ++n;
    t = t.left(n);
    if (num::isNumeric(t)) return t;
    return std::nullopt;
}

bool applyrate(project::ProjectSession& s, const QString& rate) {
    if (!storecurrentcell(s, rate)) return false;
    if (s.curgrid == kFeeProgramGrid) {
        // Grid 6 is not recalculated here: the dirty flag and the note on the fylist row record
        // the change. The flag is set even when no unit is current.
        s.feetablesdirty = true;
        if (db::Database* d = projectdb(s); d && s.curunit)
            d->execute(QStringLiteral("UPDATE fylist SET note = '修改' WHERE id = ? AND glid = ?"),
                       {calc::shownprogram(s), *s.curunit});
    } else {
        recalculate(s);
    }
    return true;
}

std::vector<MacroVariable> loadbl(project::ProjectSession& s) {
    std::vector<MacroVariable> out;
    db::Database* d = projectdb(s);
    if (!d || !s.curunit) return out;
    for (db::Recordset r = d->query(QStringLiteral("SELECT syid, bl, mc, je FROM xtbl WHERE glid = ? ORDER BY syid"),
                                    {*s.curunit});
         !r.eof(); r.moveNext()) {
        const QString syid = r.text(QStringLiteral("syid"));
        // Two characters make one level: "0102" gives 4 / 2 = 2. An empty code would give 0, hence
        // the fixed 1. Sorting by syid has put a code ahead of the longer codes that begin with
        // it.
        out.push_back({r.text(QStringLiteral("bl")), r.text(QStringLiteral("mc")), r.number(QStringLiteral("je")),
                       syid.isEmpty() ? 1 : int(syid.size() / 2)});
    }
    return out;
}

QString withvariable(const QString& celltext, const QString& name) {
    return celltext.isEmpty() ? name : celltext + QLatin1Char('+') + name;
}

bool insertvariable(project::ProjectSession& s, const QString& name) {
    grid::GridData* g = currentgrid(s);
    if (!g || name.isEmpty()) return false;
    // The variable is appended after the existing text: "a" with "b" stores "a+b". Unlike in
    // applyrate, the recalculation follows in grid 6 too.
    if (!storecurrentcell(s, withvariable(g->text(g->currentRow(), g->currentCol()), name))) return false;
    recalculate(s);
    return true;
}

std::optional<QStringList> variablenotes(const QString& programfolder) {
    const QString path = programfolder + QStringLiteral("/变量说明.txt");
    if (!common::fileexists(path)) return std::nullopt;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text)) return std::nullopt;
    QTextStream in(&f);
    QStringList lines;
    while (lines.size() < 100 && !in.atEnd()) lines << in.readLine();
    return lines;
}

QString proposefeefilecode(project::ProjectSession& s) {
    db::Database* d = projectdb(s);
    int count = 0;
    if (d && s.curunit)
        count = d->scalar(QStringLiteral("SELECT count(*) FROM fylist WHERE lb = -1 AND glid = ?"), {*s.curunit}).toInt();
    // With two files counted the proposal is "FYWJ3". The check against codes in use is made in
    // addfeefile.
    return QStringLiteral("FYWJ") + QString::number(count + 1);
}

NewFeeFile addfeefile(project::ProjectSession& s, const QString& name, const QString& code) {
    NewFeeFile out;
    if (name.isEmpty()) out.message = kNeedFeeFileName;
    else if (code.isEmpty()) out.message = kNeedFeeFileCode;
    db::Database* d = projectdb(s);
    // Without a database or a current unit the result has id 0 and an empty message, so callers
    // must test both fields.
    if (!out.message.isEmpty() || !d || !s.curunit) return out;
    const qint64 unit = *s.curunit;
    // zj has to be unique among the lb -1 rows of one unit; the same code in another unit is
    // accepted.
    if (d->scalar(QStringLiteral("SELECT 1 FROM fylist WHERE lb = -1 AND zj = ? AND glid = ? LIMIT 1"), {code, unit})
            .isValid()) {
        out.message = kFeeFileCodeTaken;
        return out;
    }
    // The maximum runs over every lb, since applyrate finds a row by id and glid alone. A top id
    // of 7 gives 8, and a unit without rows starts at 1.
    const QVariant top = d->scalar(QStringLiteral("SELECT max(id) FROM fylist WHERE glid = ?"), {unit});
    out.id = top.isNull() ? 1 : int(top.toDouble()) + 1;
    d->execute(QStringLiteral("INSERT INTO fylist (glid, id, lb, zj, mc) VALUES (?, ?, -1, ?, ?)"),
               {unit, out.id, code, name});
    s.feesummaryfile = out.id;
    return out;
}

void loadfeetemplate(project::ProjectSession& s, const QString& path) {
    if (!path.isEmpty() && common::fileexists(path)) {
        calc::loadfeegridfile(s, 5, path);
        return;
    }
    if (grid::GridData* g = s.window.mstj(13)) g->setRowCount(g->fixedRows());
}

QString pricingmodecaption(int mode) {
    switch (mode) {
    case 1: return QStringLiteral("招   标");
    case 2: return QStringLiteral("投   标");
    case 3: return QStringLiteral("标   底");
    default: return {};
    }
}

bool setpricingmode(project::ProjectSession& s, int mode) {
    if (mode == s.pricingmode) return false;
    // The order is saved while the session still holds the old mode, and loadbb runs last, when
    // the new mode is set and written.
    sheet::savesheetorder(s, 0);
    s.pricingmode = mode;
    // The mode is written even when the project has no row for it yet, so
    // it reopens in the mode chosen.
    if (db::Database* d = projectdb(s))
        project::writextxx(*d, QStringLiteral("计价方式"), QString::number(mode), project::RowWrite::AddWhenMissing);
    if (const auto& loadbb = project::unitloadhooks().loadbb) loadbb(s);
    return true;
}

}  // namespace gj::libraries
