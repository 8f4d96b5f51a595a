/*
 * Fills the features grid of a bill, turns its ticked lines into the bill's feature text, and
 * looks up the notes for the lower tab. Lines come from the project table tznr once a bill has any
 * there, and from the bill library until then. The first save copies all lines shown into tznr,
 * and adding a line forces that save beforehand, because one stored row is enough to switch
 * loading away from the library. Saving and showing notes both leave their result in
 * session.lowertabs and then have the lower tab redrawn.
 */
#include "sheet/bill_features.h"

#include "platform/db/database.h"
#include "platform/db/recordset.h"
#include "platform/grid/grid_data.h"
#include "platform/numbers/numbers.h"
#include "platform/ui/messages.h"
#include "project/project_session.h"
#include "sheet/detail_grids.h"
#include "sheet/lower_tab_view.h"
#include "sheet/refresh_row.h"

namespace gj::sheet {

namespace {

const QString kCrlf = QStringLiteral("\r\n");
constexpr int kFeatureCols = 6;
constexpr int kTickCol = 4;

// Folds a missing and a closed library into one null pointer. The session keeps ownership.
db::Database* openlib(const std::unique_ptr<db::Database>& lib) {
    return lib && lib->isOpen() ? lib.get() : nullptr;
}

// A lookup whose library, table or record is missing gives nothing.
template <typename F>
void quietly(F&& f) {
    // Only database errors are swallowed. Whatever the callable assigned before the error stays,
    // so callers set their defaults first.
    try {
        f();
    } catch (const db::DbError&) {
    }
}

// The row's library code and library id.
struct RowCode {
    QString debh;
    QVariant deid;
    // Tells a missing row from a row whose code is empty.
    bool found = false;
};

RowCode rowcode(project::ProjectSession& s, qint64 id) {
    RowCode c;
    if (!s.projectdb || !s.projectdb->isOpen()) return c;
    quietly([&] {
        db::Recordset r = s.projectdb->query(QStringLiteral("SELECT debh, deid FROM tjb WHERE id = ?"), {id});
        if (r.eof()) return;
        c.found = true;
        c.debh = r.text(QStringLiteral("debh"));
        c.deid = r.field(QStringLiteral("deid"));
    });
    return c;
}

// Whether a line is ticked for the feature text.
bool ticked(const grid::GridData& g, int row) {
    return g.effectiveCheck(row, kTickCol) == grid::CheckState::Ticked;
}

void showstoredlines(db::Database& db, grid::GridData& g, qint64 id) {
    // The selected fields match grid columns 0 to 5 in order. Sorting by stid matters to
    // addfeatureline, which takes the last row as the new one.
    gridfromsql(db, g, QStringLiteral("select mc,dw,tz,xs,sc,stid from tznr where id=? order by stid"), 0,
                {id});
}

void paintfeaturecells(grid::GridData& g) {
    // With fewer than three rows there is no line below the two head rows to colour.
    if (g.rowCount() >= 3) g.setBackColor({1, 1, g.rowCount() - 1, 2}, kFeatureCells);
}

}  // namespace

void featuregridlayout(grid::GridData& g) {
    g.setColCount(kFeatureCols);
    // Two rows must exist before both are fixed; a grid that already has more keeps them.
    if (g.rowCount() < 2) g.setRowCount(2);
    g.setFixedRows(2);
    g.setFixedCols(0);
    g.setRowTexts(0, 0,
                  {QStringLiteral("特征"), QStringLiteral("单位"), QStringLiteral("特征值"),
                   QStringLiteral("系数"), QStringLiteral("输出"), QString()});
    g.setRowTexts(1, 0,
                  {QStringLiteral("mc"), QStringLiteral("dw"), QStringLiteral("tz"), QStringLiteral("xs"),
                   QStringLiteral("sc"), QStringLiteral("stid")});
    g.setRowHidden(1, true);
    g.setCheckBoxCol(kTickCol, true);
    g.setColHidden(kFeatureCols - 1, true);
    g.setColWidthTwips(0, 1800);
    g.setColWidthTwips(2, 2400);
}

void loadfeatures(project::ProjectSession& s, qint64 id) {
    grid::GridData* g = s.window.mstj(3);
    if (!g || id <= 0 || !s.projectdb || !s.projectdb->isOpen()) return;
    // The layout is set only when the grid does not have it yet.
    if (g->colCount() != kFeatureCols || g->fixedRows() != 2) featuregridlayout(*g);
    db::Database& db = *s.projectdb;
    // Stays false when the count fails, and the library's features are then shown.
    bool stored = false;
    quietly([&] {
        stored = db.scalar(QStringLiteral("SELECT count(*) FROM tznr WHERE id = ?"), {id}).toInt() > 0;
    });
    if (stored) {
        showstoredlines(db, *g, id);
    } else {
        // The bill library's features for the bill's code, not stored yet.
        g->setRowCount(g->fixedRows());
        db::Database* bills = openlib(s.libraries.billlibdb);
        const RowCode code = rowcode(s, id);
        if (bills && code.found)
            quietly([&] {
                // Two steps: the bill's code gives xmid, and xmid gives the feature lines. A code
                // the library does not know ends here with an empty grid.
                const QVariant xmid =
                    bills->scalar(QStringLiteral("SELECT xmid FROM qdxm WHERE bh = ?"), {code.debh});
                if (!xmid.isValid() || xmid.isNull()) return;
                QList<QStringList> lines;
                for (db::Recordset r = bills->query(
                         QStringLiteral("SELECT mc, dw FROM tzxm WHERE xmid = ? ORDER BY tzid"), {xmid});
                     !r.eof(); r.moveNext())
                    lines << QStringList{r.text(QStringLiteral("mc")), r.text(QStringLiteral("dw"))};
                // Two more rows than lines, for the captions and the hidden field names.
                g->setRowCount(lines.size() + 2);
                for (int i = 0; i < lines.size(); ++i) g->setRowTexts(2 + i, 0, lines.at(i));
            });
    }
    g->setRowHidden(1, true);
}

QString composefeatures(const grid::GridData& g) {
    QStringList lines;
    int n = 1;
    for (int r = g.fixedRows(); r < g.rowCount(); ++r) {
        const QString name = g.text(r, 0);
        if (!ticked(g, r) || name.isEmpty()) continue;
        const QString value = g.text(r, 2);
        // A blank value takes ":" without being tested as a number.
        const QString sep =
            !value.trimmed().isEmpty() && num::isNumeric(value) ? QStringLiteral("=") : QStringLiteral(":");
        // Ticked lines 深度 (1.5, m) and 土质 (三类, no unit) give "1.深度=1.5m" and "2.土质:三类".
        const QString head = name.at(0).isDigit() ? name : QString::number(n) + QLatin1Char('.') + name;
        lines << head + sep + value + g.text(r, 1);
        // A line that brings its own number is counted as well, so the line after it skips one.
        ++n;
    }
    return lines.join(kCrlf);
}

bool savefeatures(project::ProjectSession& s, qint64 id) {
    grid::GridData* g = s.window.mstj(3);
    if (!g || !s.projectdb || !s.projectdb->isOpen() || id <= 0) return false;
    db::Database& db = *s.projectdb;
    const int current = g->currentRow();
    // An edited name, unit or value ticks its line.
    if (current >= g->fixedRows() && current < g->rowCount() && g->currentCol() >= 0 &&
        g->currentCol() <= 2) {
        // A stored line has a row id and its tick goes through saveauxcell. A line from the
        // library has none yet; it is ticked in the grid only and reaches tznr with the inserts
        // below. Either way the tick must be set before the text is composed.
        if (gridrowid(*g, current))
            saveauxcell(s, *g, 3, QString(), QString(), current, kTickCol, QStringLiteral("-1"));
        else
            g->setText(current, kTickCol, QStringLiteral("-1"));
    }
    const QString text = composefeatures(*g);
    bool firstsave = false;
    bool billfound = false;
    try {
        db::Transaction t(db);
        // No updated row means the bill does not exist; the features box then keeps its text and
        // the function returns false.
        billfound = db.execute(QStringLiteral("UPDATE tjb SET xmtz = ? WHERE id = ?"), {text, id}) > 0;
        firstsave = db.scalar(QStringLiteral("SELECT count(*) FROM tznr WHERE id = ?"), {id}).toInt() == 0;
        // Unticked lines are stored as well. Later loads read tznr alone, so a line left out here
        // would vanish from the grid.
        if (firstsave)
            for (int r = g->fixedRows(); r < g->rowCount(); ++r) {
                double xs = 0;
                // A coefficient that is not numeric is stored as null, not as 0.
                const QVariant xsvalue = num::isNumeric(g->text(r, 3), &xs) ? QVariant(xs) : QVariant();
                db.execute(
                    QStringLiteral("INSERT INTO tznr (id, mc, dw, tz, xs, sc) VALUES (?, ?, ?, ?, ?, ?)"),
                    {id, g->text(r, 0), g->text(r, 1), g->text(r, 2), xsvalue, ticked(*g, r) ? 1 : 0});
            }
        t.commit();
    } catch (const db::DbError& e) {
        ui::tellfailure(e, QStringLiteral("项目特征未能保存，数据未作修改："));
        return false;
    }
    // Set only after the commit, so a failed save leaves the box as it was.
    if (billfound) {
        s.lowertabs.featuretext = text;
        s.lowertabs.featureback = kStoredText;
    }
    if (firstsave) {
        // Read before the reload, which may move the cursor. The reload is needed because the
        // database assigned the keys in stid, and without them the lines cannot be addressed in
        // later edits.
        const int col = g->currentCol();
        showstoredlines(db, *g, id);
        g->setRowHidden(1, true);
        paintfeaturecells(*g);
        if (current >= g->fixedRows() && current < g->rowCount()) g->setCurrentCell(current, qMax(0, col));
    }
    showlowertabview(s);
    return billfound;
}

int addfeatureline(project::ProjectSession& s) {
    grid::GridData* sheet = s.window.mstj(s.cursheet);
    grid::GridData* g = s.window.mstj(3);
    if (!sheet || !g || !s.projectdb || !s.projectdb->isOpen()) return 0;
    const int row = sheet->currentRow();
    const auto id =
        row >= sheet->fixedRows() && row < sheet->rowCount() ? gridrowid(*sheet, row) : std::nullopt;
    if (!id) return 0;
    db::Database& db = *s.projectdb;
    // Counted afresh on each call: before the save to see whether one is needed, and after it to
    // see whether the lines arrived.
    const auto storedlines = [&] {
        return db.scalar(QStringLiteral("SELECT count(*) FROM tznr WHERE id = ?"), {*id}).toInt();
    };
    try {
        // Without this save the new row would be the bill's only stored line, and loadfeatures
        // would show it alone in place of the library's features.
        if (storedlines() == 0 && g->rowCount() > g->fixedRows()) {
            savefeatures(s, *id);
            if (storedlines() == 0) return 0;  // the lines shown could not be stored; told
        }
        // Only the bill's id is given; name, unit and value start empty.
        db.execute(QStringLiteral("INSERT INTO tznr (id) VALUES (?)"), {*id});
    } catch (const db::DbError& e) {
        ui::tellfailure(e, QStringLiteral("项目特征未能增加："));
        return 0;
    }
    loadfeatures(s, *id);
    paintfeaturecells(*g);
    // The new line sorts last. Row 0 holds the captions, so a result of 0 cannot be mistaken for a
    // line.
    const int added = g->rowCount() - 1;
    if (added >= g->fixedRows()) g->setCurrentCell(added, 0);
    return added;
}

QString notetext(project::ProjectSession& s, qint64 id, const QString& kind, int index) {
    // Index 2 and unknown indexes give an empty text before any query runs.
    if (index != 0 && index != 1 && index != 3) return {};
    const RowCode code = rowcode(s, id);
    if (!code.found) return {};
    db::Database* quotas = openlib(s.libraries.quotalibdb);
    QString text;
    quietly([&] {
        if (index == 0 && kind == QStringLiteral("子目")) {
            if (!quotas) return;
            // The work content is found through nrid, which is matched against deh in dePAG. The
            // errata below search the same column with the quota's code itself.
            const QVariant nrid =
                quotas->scalar(QStringLiteral("SELECT nrid FROM deb WHERE deh = ?"), {code.debh});
            if (!nrid.isValid() || nrid.isNull()) return;
            db::Recordset r =
                quotas->query(QStringLiteral("SELECT nr, fz FROM dePAG WHERE deh = ?"), {nrid.toString()});
            if (r.eof()) return;
            text = QStringLiteral("[工作内容]：") + kCrlf + kCrlf + r.text(QStringLiteral("nr")) + kCrlf +
                   kCrlf + QStringLiteral("[附注说明]：") + kCrlf + kCrlf + r.text(QStringLiteral("fz"));
        } else if (index == 0) {
            // Every kind other than 子目 is looked up as a bill.
            db::Database* bills = openlib(s.libraries.billlibdb);
            if (!bills) return;
            db::Recordset r = bills->query(QStringLiteral("SELECT RULE FROM qdxm WHERE bh = ?"), {code.debh});
            if (r.eof()) return;
            text = QStringLiteral("[计算规则]：") + kCrlf + kCrlf + r.text(QStringLiteral("RULE"));
        } else if (index == 1) {
            if (!quotas) return;
            const QVariant sybh =
                s.libraries.libversionflag
                    ? quotas->scalar(QStringLiteral("SELECT sybh FROM deb WHERE id = ?"), {code.deid})
                    : quotas->scalar(QStringLiteral("SELECT sybh FROM deb WHERE deh = ?"), {code.debh});
            if (!sybh.isValid() || sybh.isNull()) return;
            const QString chapter = sybh.toString();
            // The top chapter: the first level's three characters, the rest zeros.
            const QString top = chapter.left(3) + QString(qMax(0, int(chapter.size()) - 3), QLatin1Char('0'));
            db::Recordset r = quotas->query(QStringLiteral("SELECT note FROM desyb WHERE syid = ?"), {top});
            if (!r.eof()) text = r.text(QStringLiteral("note"));
        } else {
            if (!quotas) return;
            db::Recordset r =
                quotas->query(QStringLiteral("SELECT kw FROM dePAG WHERE deh = ?"), {code.debh});
            if (r.eof()) return;
            text = QStringLiteral("[勘误记录]：") + kCrlf + r.text(QStringLiteral("kw"));
        }
    });
    return text;
}

void shownotes(project::ProjectSession& s, int index) {
    // Cleared first, so the box ends up empty when there is no current line or no row id.
    s.lowertabs.note.clear();
    // An index out of range leaves the remembered choice alone.
    if (index >= 0 && index <= 3) s.lowertabs.noteoption = index;
    if (grid::GridData* g = s.window.mstj(s.cursheet)) {
        const int row = g->currentRow();
        if (row >= g->fixedRows() && row < g->rowCount())
            if (const auto id = gridrowid(*g, row))
                s.lowertabs.note = notetext(s, *id, g->text(row, 3), index);
    }
    showlowertabview(s);
}

}  // namespace gj::sheet
