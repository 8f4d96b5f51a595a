/*
 * Fills detail grids from SQL, stores single cells back to their tables and keeps the derived
 * columns of an earthwork row in step. Loading and storing meet in the grid's layout: gridfromsql
 * puts the field names into the last fixed row, and saveauxcell reads them there to learn which
 * field a column stands for, with the row's key in the last column. saveauxcell checks table,
 * field, row and value first and then writes inside a transaction. For the earthwork table it
 * calls earthworkrow before the commit, so the typed value and what follows from it are kept or
 * lost together. The small functions at the end only set column visibility, colour and outline
 * level.
 */
#include "sheet/detail_grids.h"

#include <cmath>
#include <optional>

#include "calc/fee_tables.h"
#include "platform/common/shared_procedures.h"
#include "platform/db/authorizer.h"
#include "platform/db/recordset.h"
#include "platform/grid/grid_data.h"
#include "platform/numbers/numbers.h"
#include "platform/ui/messages.h"
#include "project/project_session.h"
#include "sheet/sheet_loader.h"
#include "sheet/sheet_select.h"

namespace gj::sheet {

namespace {


// SQL functions a detail-grid query may use besides the Jet ones.
const QStringList& readfunctions() {
    // Built once on first use, on top of sheetfunctions(). gridfromsql passes it to the
    // authorizer, so a query that needs another function needs an entry here.
    static const QStringList f = [] {
        QStringList l = sheetfunctions();
        l << QStringLiteral("count") << QStringLiteral("sum") << QStringLiteral("max") << QStringLiteral("min")
          << QStringLiteral("avg") << QStringLiteral("total") << QStringLiteral("abs") << QStringLiteral("length")
          << QStringLiteral("substr") << QStringLiteral("lower") << QStringLiteral("upper")
          << QStringLiteral("coalesce") << QStringLiteral("ifnull") << QStringLiteral("trim")
          << QStringLiteral("replace") << QStringLiteral("like");
        return l;
    }();
    return f;
}

// Tells a column number from a field name: 3 and "3" are numbers, "deh" is not. out is left alone
// when the answer is false.
bool isnumericvalue(const QVariant& v, int* out) {
    if (v.typeId() == QMetaType::Int || v.typeId() == QMetaType::LongLong) {
        *out = v.toInt();
        return true;
    }
    bool ok = false;
    const int n = v.toString().trimmed().toInt(&ok);
    if (ok) *out = n;
    return ok;
}

// Null and the empty string are empty; a stored 0 is a value.
bool emptyvalue(const QVariant& v) { return v.isNull() || v.toString().isEmpty(); }

// A rule table of the quota library; nullopt when the library or the table
// is missing or the read fails (the step then leaves its target alone).
std::optional<db::Recordset> rulequery(db::Database* lib, const QString& table, const QString& sql,
                                       const QVariantList& params) {
    if (!lib || !lib->isOpen() || !lib->hasTable(table)) return std::nullopt;
    // The error stops here because these reads happen inside saveauxcell's transaction. Let
    // through, a bad rule table would undo the user's edit of the project.
    try {
        return lib->query(sql, params);
    } catch (const db::DbError&) {
        return std::nullopt;
    }
}

}  // namespace

// offset shifts the fields to the right, so that field 0 lands in column offset. The query runs
// before the rows are cleared, and a false result leaves the old contents of the grid standing.
bool gridfromsql(db::Database& db, grid::GridData& grid, const QString& sql, int offset, const QVariantList& params) {
    const QString text = sql.trimmed();
    if (!text.startsWith(QLatin1String("select"), Qt::CaseInsensitive)) return false;
    const QString lowered = text.toLower();
    // The test looks at the SQL text, not at the result. A query that mentions layerid without
    // selecting it still gives an outline, with all rows at level 1.
    const bool outline = lowered.contains(QLatin1String("layerid"));
    // Declared outside the try block because the records are read after the authorizer scope has
    // ended.
    std::optional<db::Recordset> rs;
    try {
        db::AuthorizerScope scope(db, db.tables(), readfunctions());
        rs.emplace(db.query(text, params));
    } catch (const db::DbError&) {
        return false;
    }
    const int fixed = grid.fixedRows();
    const int namerow = fixed - 1;
    // Drops the old data rows first. Empty values are not written below, so reused rows would keep
    // showing old text in those cells.
    grid.setRowCount(fixed);
    const QStringList names = rs->fieldNames();
    if (namerow >= 0)
        for (int i = 0; i < names.size(); ++i)
            if (i + offset < grid.colCount()) grid.setText(namerow, i + offset, names.at(i));
    int layercol = -1;
    for (int i = 0; i < names.size(); ++i)
        if (names.at(i).compare(QLatin1String("layerid"), Qt::CaseInsensitive) == 0) layercol = i;
    const int count = rs->recordCount();
    if (count > 0) {
        grid.setRowCount(fixed + count);
        int r = 0;
        for (rs->moveFirst(); !rs->eof(); rs->moveNext(), ++r) {
            const int row = fixed + r;
            for (int i = 0; i < names.size() && i + offset < grid.colCount(); ++i) {
                const QVariant v = rs->field(i);
                if (emptyvalue(v)) continue;
                grid.setText(row, i + offset, detail::celltext(v));
            }
            if (outline) {
                const QString layer = layercol >= 0 ? rs->field(layercol).toString() : QString();
                // A layer id has three characters per level: 001002003 has nine and gives level 3.
                // A blank id counts as level 1.
                grid.setNode(row, true, layer.isEmpty() ? 1 : int(layer.size()) / 3);
                // Written after the fields, so the running number from 1 covers a field that
                // offset 0 has put into column 0.
                if (grid.colCount() > 0) grid.setText(row, 0, QString::number(r + 1));
            }
        }
    }
    if (outline) {
        if (namerow >= 0) grid.setRowHidden(namerow, true);
        grid.setOutlineCol(1);
        grid.setOutlineBar(true);
        // The columns are hidden, not removed, because the last one is still read as the row's
        // key. The test on c covers a grid with fewer than two columns.
        for (int c : {grid.colCount() - 1, grid.colCount() - 2})
            if (c >= 0) grid.setColHidden(c, true);
    }
    if (lowered.contains(QLatin1String("zlje"))) {
        if (namerow >= 0) grid.setRowHidden(namerow, true);
        if (grid.colCount() > 0) grid.setColHidden(grid.colCount() - 1, true);
    }
    // Three fixed rows are required here, so namerow is 2 and two header rows stay in view.
    if ((lowered.contains(QLatin1String("cjb")) || lowered.contains(QLatin1String("rcj"))) && fixed == 3)
        grid.setRowHidden(namerow, true);
    if (fixed > 0 && grid.colCount() > 0) grid.setCellAlignment({0, 0, fixed - 1, grid.colCount() - 1}, Qt::AlignCenter);
    return true;
}

// The tables that saveauxcell agrees to write. A grid over a new table needs its name here as well
// as in auxtableofgrid, or its edits are refused.
bool isauxtable(const QString& table) {
    static const QStringList allowed = {
        QStringLiteral("gcxx"),   QStringLiteral("tbl土方计算"), QStringLiteral("tznr"),   QStringLiteral("hlb"),
        QStringLiteral("cjhlb"),  QStringLiteral("zjb"),        QStringLiteral("gcf"),    QStringLiteral("gcl"),
        QStringLiteral("csxmb"),  QStringLiteral("qtcsf"),      QStringLiteral("qtxmf"),  QStringLiteral("qtgzf"),
        QStringLiteral("jzjc"),   QStringLiteral("azjc"),       QStringLiteral("hzb"),    QStringLiteral("xmb"),
        QStringLiteral("PriceManulCalFoundation"), QStringLiteral("fdjs"), QStringLiteral("fsjsb"),
        QStringLiteral("yfjs"),   QStringLiteral("yfjs1"),      QStringLiteral("yfjs2"),
        QStringLiteral("tbl工程运距设置"), QStringLiteral("tbl工程综合地形增加系数"), QStringLiteral("zlje")};
    for (const QString& t : allowed)
        if (t.compare(table, Qt::CaseInsensitive) == 0) return true;
    return false;
}

// Grid 0 depends on the page that is open and grid 11 on the fee table shown. An empty result
// means the grid has no table of its own, and the caller must then name one or nothing is stored.
QString auxtableofgrid(const project::ProjectSession& session, int gridindex) {
    switch (gridindex) {
        case 0:
            return session.auxtable.isEmpty() ? QStringLiteral("gcxx") : session.auxtable;
        case 3:
            return QStringLiteral("tznr");
        case 4:
            return QStringLiteral("hlb");
        case 5:
            return QStringLiteral("cjhlb");
        case 6:
            return QStringLiteral("zjb");
        case 8:
            return QStringLiteral("gcf");
        case 9:
            return QStringLiteral("gcl");
        case 11:
            return session.feetablekind >= 1 && session.feetablekind <= 6 ? calc::feetablename(session.feetablekind)
                                                                          : QString();
        case 13:
            return QStringLiteral("hzb");
        case 15:
            return QStringLiteral("PriceManulCalFoundation");
        case 18:
            return QStringLiteral("xmb");
        default:
            return {};
    }
}

// column is a column number or a field name, a negative row means the current one, and an empty
// key is read from the row. A refusal is not shown here, its message goes back in the result; a
// database failure is shown and returned as well.
AuxCellResult saveauxcell(project::ProjectSession& session, grid::GridData& grid, int gridindex, const QString& table,
                          const QString& key, int row, const QVariant& column, const QString& value) {
    AuxCellResult result;
    auto refuse = [&](AuxStore outcome, const QString& message = {}) {
        result.outcome = outcome;
        result.message = message;
        return result;
    };
    if (!session.projectdb || !session.projectdb->isOpen()) return refuse(AuxStore::NothingToStore);
    db::Database& db = *session.projectdb;
    const int r = row >= 0 ? row : grid.currentRow();

    int col = -1;
    QString field;
    if (isnumericvalue(column, &col)) {
        if (col < 0 || col >= grid.colCount() || grid.fixedRows() < 1) return refuse(AuxStore::NothingToStore);
        field = grid.text(grid.fixedRows() - 1, col).trimmed();
    } else {
        // With a field name there is no known column, and the -1 keeps the grid text from being
        // touched at the end.
        col = -1;
        field = column.toString().trimmed();
    }

    const QString name = table.isEmpty() ? auxtableofgrid(session, gridindex) : table;
    if (name.isEmpty()) return refuse(AuxStore::NothingToStore);
    if (!isauxtable(name)) return refuse(AuxStore::Refused, QStringLiteral("表 %1 不能在这里修改。").arg(name));
    if (!db.hasTable(name)) return refuse(AuxStore::NothingToStore);
    const QString stored = db.tableName(name);
    // Names cannot be bound as SQL parameters, so the field must be a real column before it is
    // built into the statements below.
    if (field.isEmpty() || !db.hasColumn(stored, field))
        return refuse(AuxStore::Refused, QStringLiteral("表 %1 没有字段 %2。").arg(stored, field));

    // The row: by stid; the measure and other-item tables have no key of
    // their own, their grid rows carry the rowid (of the current unit).
    QString keytext = key;
    if (keytext.isEmpty() && r >= 0 && r < grid.rowCount() && grid.colCount() > 0)
        keytext = grid.text(r, grid.colCount() - 1);
    double keyvalue = 0;
    // A row without a numeric key, such as one with a blank last cell, has no record, and the edit
    // ends without a message.
    if (!num::isNumeric(keytext.trimmed(), &keyvalue)) return refuse(AuxStore::NothingToStore);
    QString where;
    QVariantList keys;
    if (db.hasColumn(stored, QStringLiteral("stid"))) {
        where = QStringLiteral("stid = ?");
        keys = {keyvalue};
    } else if (calc::feetablenames().contains(stored, Qt::CaseInsensitive) && session.curunit) {
        where = QStringLiteral("syid = ? AND rowid = ?");
        keys = {*session.curunit, keyvalue};
    } else if (stored.compare(QLatin1String("zlje"), Qt::CaseInsensitive) == 0 && session.curunit) {
        // Provisional sums have no id of their own: their page carries the
        // rowid, and only the current unit's rows can be reached.
        where = QStringLiteral("glid = ? AND rowid = ?");
        keys = {*session.curunit, keyvalue};
    } else {
        return refuse(AuxStore::NothingToStore);
    }
    const QString qtable = db.quotedTable(stored);
    const QString qfield = db.quotedColumn(stored, field);
    // An UPDATE that meets no row raises no error, so a missing record is found here and not
    // reported as stored.
    if (db.scalar(QStringLiteral("SELECT count(*) FROM %1 WHERE %2").arg(qtable, where), keys).toInt() == 0)
        return refuse(AuxStore::NothingToStore);

    db::ColumnKind kind = db::ColumnKind::Text;
    for (const db::ColumnInfo& c : db.columns(stored))
        if (c.name.compare(field, Qt::CaseInsensitive) == 0) kind = c.kind;
    const bool numeric = db::isNumberKind(kind);
    QVariant bound;
    // For an empty value bound stays a null variant, so a field of another kind is emptied and
    // does not become 0.
    if (value.isEmpty()) {
        // A 16-bit Integer field keeps its value rather than becoming empty.
        if (kind == db::ColumnKind::Integer)
            return refuse(AuxStore::Refused, QStringLiteral("字段 %1 不能为空。").arg(field));
    } else if (numeric) {
        double n = 0;
        if (!num::isNumeric(value.trimmed(), &n))
            return refuse(AuxStore::Refused, QStringLiteral("字段 %1 只能输入数字。").arg(field));
        bound = n;
    } else {
        bound = value;
    }

    // The quota code of an earthwork row before a code is typed over it.
    std::optional<QString> formercode;
    // Has to be read before the UPDATE below overwrites it. earthworkrow uses it to judge whether
    // JS still follows the former quota.
    if (stored == QStringLiteral("tbl土方计算") && field.compare(QLatin1String("deh"), Qt::CaseInsensitive) == 0)
        formercode = db.scalar(QStringLiteral("SELECT deh FROM %1 WHERE %2").arg(qtable, where), keys).toString();

    try {
        db::Transaction t(db);
        QString sets = qfield + QStringLiteral(" = ?");
        // Emptying a cell of grid 11 clears the row's dj in the same statement, where the table
        // has that column.
        if (value.isEmpty() && gridindex == 11 && db.hasColumn(stored, QStringLiteral("dj")))
            sets += QStringLiteral(", dj = NULL");
        // The value comes before the keys, as SET stands before WHERE.
        QVariantList params = {bound};
        params << keys;
        db.execute(QStringLiteral("UPDATE %1 SET %2 WHERE %3").arg(qtable, sets, where), params);

        std::optional<QString> projectname;
        if (stored.compare(QLatin1String("gcxx"), Qt::CaseInsensitive) == 0) {
            // bl tells which value this row of the page holds. Three of them have a copy in gcgl:
            // bdmc in the current unit's record, ysmc in record 1, jzmj in xg of the current unit.
            // An empty ysmc or jzmj leaves the copy as it was.
            const QString bl =
                db.scalar(QStringLiteral("SELECT bl FROM gcxx WHERE %1").arg(where), keys).toString().toLower();
            // Without a current unit the parameter is null, and a comparison with null matches no
            // record.
            const QVariant unit = session.curunit ? QVariant(*session.curunit) : QVariant();
            if (bl == QLatin1String("bdmc")) {
                db.execute(QStringLiteral("UPDATE gcgl SET bl = ? WHERE stid = ?"), {value, unit});
            } else if (bl == QLatin1String("ysmc") && !value.isEmpty()) {
                db.execute(QStringLiteral("UPDATE gcgl SET mc = ? WHERE stid = 1"), {value});
                projectname = value;
            } else if (bl == QLatin1String("jzmj") && !value.isEmpty()) {
                double area = 0;
                if (num::isNumeric(value.trimmed(), &area))
                    db.execute(QStringLiteral("UPDATE gcgl SET xg = ? WHERE stid = ?"), {area, unit});
            }
        }
        // Runs after the UPDATE because it reads the row back from the table, and before the
        // commit so that a failure in it undoes the typed value as well.
        if (stored == QStringLiteral("tbl土方计算"))
            earthworkrow(session, qint64(keyvalue), field, session.auxtablekind, formercode);
        t.commit();
        // The tree is changed after the commit, so a failed store cannot leave it showing a name
        // that was not saved.
        if (projectname) {
            project::UnitTree& tree = session.window.unittree;
            if (tree.valid(tree.first())) tree.settext(tree.first(), *projectname);
        }
    } catch (const db::DbError& e) {
        ui::tellfailure(e);
        return refuse(AuxStore::Failed, e.message());
    }
    // The grid text follows only a successful store; a refused value is not put into the cell
    // here.
    if (col >= 0 && r >= 0 && r < grid.rowCount()) grid.setText(r, col, value);
    result.outcome = AuxStore::Stored;
    return result;
}

// Works on the stored row, not on the grid: the caller must have written the edited field already
// and must show the results itself. field tells what was typed, which decides the steps that run
// and keeps a typed code or JS from being replaced. A database error is left to the caller.
void earthworkrow(project::ProjectSession& session, qint64 stid, const QString& field, int kind,
                  const std::optional<QString>& formercode) {
    if (!session.projectdb) return;
    db::Database& db = *session.projectdb;
    db::Database* lib = session.libraries.quotalibdb.get();
    const QString f = field.toLower();
    const QString table = QStringLiteral("\"tbl土方计算\"");
    // Each call writes at once, so the later SELECTs of this function see the new values.
    auto update = [&](const QString& column, const QVariant& v) {
        db.execute(QStringLiteral("UPDATE %1 SET %2 = ? WHERE stid = ?").arg(table, db::quoteIdentifier(column)),
                   {v, stid});
    };

    // 1. The row's values after the edit.
    db::Recordset row =
        db.query(QStringLiteral("SELECT heigh, tz, jclx, fs, deh FROM %1 WHERE stid = ?").arg(table), {stid});
    if (row.eof()) return;
    // Without a former code the edit was in another field, and the code in the row is still the
    // former one.
    const QString former = formercode.value_or(row.text(QStringLiteral("deh"))).trimmed();
    const double depth = row.number(QStringLiteral("heigh"));
    const QString soil = row.text(QStringLiteral("tz"));
    const QString foundation = row.text(QStringLiteral("jclx"));
    const QVariant method = row.field(QStringLiteral("fs"));

    // 2. Defaults of the foundation type.
    if (f == QLatin1String("jclx")) {
        if (auto rs = rulequery(lib, QStringLiteral("T_Spilth"),
                                QStringLiteral("SELECT * FROM T_Spilth WHERE Category = ? ORDER BY rowid"), {foundation});
            rs && !rs->eof()) {
            // Spilth is taken over even when the rule has none, while a blank length, width, depth
            // or formula in the rule leaves the row's own value.
            update(QStringLiteral("Spilth"), rs->field(QStringLiteral("Spilth")));
            for (const auto& [from, to] : {std::pair{"Length", "Length"}, std::pair{"Width", "Width"},
                                           std::pair{"Heigh", "heigh"}, std::pair{"gs1", "jsgs1"}}) {
                const QVariant v = rs->field(QString::fromLatin1(from));
                if (!emptyvalue(v)) update(QString::fromLatin1(to), v);
            }
        }
    }

    // 3. Slope coefficient by soil type and depth, rows in table order.
    if (f == QLatin1String("tz") || f == QLatin1String("heigh")) {
        double xs = 0;
        if (auto rs = rulequery(lib, QStringLiteral("T_xs"),
                                QStringLiteral("SELECT fh, Heigh, xs FROM T_xs WHERE TZ = ? ORDER BY rowid"), {soil})) {
            // The first matching row wins, so the table order matters. With the rows <= 2, <= 4
            // and > 4, a depth of 3 takes the second. When no row matches, xs is stored as 0.
            for (; !rs->eof(); rs->moveNext()) {
                const QString fh = rs->text(QStringLiteral("fh")).trimmed();
                const double limit = rs->number(QStringLiteral("Heigh"));
                if ((fh == QLatin1String("<=") && depth <= limit) || (fh == QLatin1String(">") && depth > limit)) {
                    xs = rs->number(QStringLiteral("xs"));
                    break;
                }
            }
        }
        update(QStringLiteral("xs"), xs);
    }

    // 4. Volume and length by foundation type and method (page kind 2).
    if (kind == 2 && (f == QLatin1String("fs") || f == QLatin1String("jclx"))) {
        if (auto rs = rulequery(lib, QStringLiteral("T_DLTSFFLB"),
                                QStringLiteral("SELECT TFL, CD FROM T_DLTSFFLB WHERE JCXS = ? AND FSFF = ? ORDER BY rowid"),
                                {foundation, method});
            rs && !rs->eof()) {
            // For this page kind step 7 does not work gcl1 out again but builds gcl2 on it, so it
            // has to be written before the row is read again.
            update(QStringLiteral("gcl1"), rs->field(QStringLiteral("TFL")));
            const QVariant cd = rs->field(QStringLiteral("CD"));
            if (!emptyvalue(cd)) update(QStringLiteral("Length"), cd);
        }
    }

    // 5. Quota code by foundation type, soil type and depth band.
    QString code;
    if (f != QLatin1String("deh") && !soil.isEmpty() && !foundation.isEmpty()) {
        // Page kind 1 looks the code up by the row's foundation type; the other kinds share the
        // entries under type 2.
        const QString type = kind == 1 ? foundation : QStringLiteral("2");
        // Both ends of a depth band belong to it. A depth on the border of two bands fits both,
        // and the earlier row of the table is taken. Without a match code stays empty, and step 8
        // stores it so.
        if (auto rs = rulequery(lib, QStringLiteral("T_deh"),
                                QStringLiteral("SELECT deh FROM T_deh WHERE JCLX = ? AND tz = ? AND Heigh1 <= ? AND "
                                               "Heigh2 >= ? ORDER BY rowid"),
                                {type, soil, depth, depth});
            rs && !rs->eof())
            code = rs->text(QStringLiteral("deh"));
    }

    // 6. The row as it stands now, into the window's parser.
    db::Recordset now = db.query(
        QStringLiteral("SELECT Length, Width, heigh, Spilth, xs, jsgs1, MD, KS, gcl1 FROM %1 WHERE stid = ?").arg(table),
        {stid});
    if (now.eof()) return;
    // These five names stand for the row's measures in its formula jsgs1, so they must be set
    // before step 7 evaluates it. The values are read afresh because steps 2 to 4 may have changed
    // them.
    session.fees.rebl(QStringLiteral("L"), now.number(QStringLiteral("Length")));
    session.fees.rebl(QStringLiteral("W"), now.number(QStringLiteral("Width")));
    session.fees.rebl(QStringLiteral("H"), now.number(QStringLiteral("heigh")));
    session.fees.rebl(QStringLiteral("CZYD"), now.number(QStringLiteral("Spilth")));
    session.fees.rebl(QStringLiteral("FPXS"), now.number(QStringLiteral("xs")));

    // 7. Volumes; a row without a number of pits counts one.
    double ks = now.number(QStringLiteral("KS"));
    // Only a null counts as one pit. A typed 0 stays and makes gcl2 0.
    if (now.field(QStringLiteral("KS")).isNull()) {
        ks = 1;
        update(QStringLiteral("KS"), ks);
    }
    if (kind == 1) {
        // The volume of one pit comes from the row's formula and MD is added before multiplying:
        // MD 2, a formula value of 10 and KS 3 give a gcl2 of 36.
        const double gcl1 = session.fees.jsblValue(now.text(QStringLiteral("jsgs1")), session.formulacontext(0));
        update(QStringLiteral("gcl1"), gcl1);
        update(QStringLiteral("gcl2"), (now.number(QStringLiteral("MD")) + gcl1) * ks);
    } else {
        // Here gcl1 is a stored figure and is divided by 100: KS 4 and gcl1 250 give 10.
        update(QStringLiteral("gcl2"), ks * now.number(QStringLiteral("gcl1")) / 100);
    }

    // 8. The quota code, unless it was typed.
    if (f != QLatin1String("deh")) update(QStringLiteral("deh"), code);

    // 9. The factor into the unit of the quota, while the user has not
    // typed another one.
    const QString current =
        f == QLatin1String("deh")
            ? db.scalar(QStringLiteral("SELECT deh FROM %1 WHERE stid = ?").arg(table), {stid}).toString().trimmed()
            : code.trimmed();
    const QVariant js = db.scalar(QStringLiteral("SELECT JS FROM %1 WHERE stid = ?").arg(table), {stid});
    // The reciprocal of the number in the quota's unit: a factor of 100 gives 0.01, and a factor
    // of 0 gives 1. No value means that the quota is unknown.
    const auto ratio = [&](const QString& quota) -> std::optional<double> {
        if (quota.isEmpty()) return std::nullopt;
        auto rs = rulequery(lib, QStringLiteral("deb"), QStringLiteral("SELECT dw FROM deb WHERE deh = ?"), {quota});
        if (!rs || rs->eof()) return std::nullopt;
        QString unit = rs->text(QStringLiteral("dw"));
        const double factor = common::unitfactor(unit);
        return factor != 0 ? 1 / factor : 1;
    };
    const std::optional<double> was = ratio(former);
    // JS still follows when it is blank or equals the former quota's ratio, with a margin for
    // rounding. At a former ratio of 0.01, a JS of 0.01 changes to 0.1 for a quota with the factor
    // 10, but a JS of 0.02 is the user's own and stays.
    const bool following = emptyvalue(js) || (was && std::abs(js.toDouble() - *was) < 1e-12);
    // A typed JS is left alone, and so is the old one when the new code has no quota in the
    // library.
    if (f != QLatin1String("js") && following)
        if (const std::optional<double> now = ratio(current)) update(QStringLiteral("JS"), *now);
}

void showgridcolumns(project::ProjectSession& session, int gridindex, int key) {
    grid::GridData* g = session.window.mstj(gridindex);
    if (!g || !session.projectdb) return;
    // The keys of grid 11 from 5 upwards share the layout of key 4. Its layouts then have the ids
    // 11 to 14 for keys 1 to 4, by the sum in the next statement.
    if (gridindex == 11 && key >= 5) key = 4;
    const int bgid = gridindex + key - 1;
    try {
        db::Recordset rs = session.projectdb->query(QStringLiteral("SELECT yc FROM bg WHERE bgid = ? ORDER BY col"), {bgid});
        // The records go by their order, not by the value of col: the first one sets column 1, and
        // column 0 is not touched. A yc other than 0 hides the column.
        for (int i = 0; !rs.eof(); rs.moveNext(), ++i)
            if (i + 1 < g->colCount()) g->setColHidden(i + 1, rs.number(QStringLiteral("yc")) != 0);
    } catch (const db::DbError&) {
    }
}

void setrowcolour(grid::GridData& grid, int row, int col1, int col2, int level) {
    // Both ends must be valid cells, otherwise nothing is coloured.
    if (!grid.isValidCell(row, col1) || !grid.isValidCell(row, col2)) return;
    QColor c;
    switch (level) {
        case 1:
            c = QColor(202, 255, 202);
            break;
        case 2:
            c = QColor(240, 248, 255);
            break;
        case 3:
            c = QColor(225, 255, 255);
            break;
        // A level outside 1 to 3 gets this light yellow.
        default:
            c = QColor(255, 255, 200);
    }
    grid.setBackColor({row, col1, row, col2}, c);
}

void setoutline(grid::GridData& grid, int row, int level) {
    // Fixed rows and rows past the end are passed over, so that headers do not become outline
    // nodes.
    if (row < grid.fixedRows() || row >= grid.rowCount()) return;
    grid.setNode(row, true, level);
}

}  // namespace gj::sheet
