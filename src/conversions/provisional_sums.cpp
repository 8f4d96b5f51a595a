/*
 * Keeps the detail rows of one fee line the same in a grid and in the zlje records that share its
 * key (syid) and the current unit (glid). Cell edits and deletions go to the database first and
 * then show in the grid, while an inserted row gets its record from renumberzlje, which also
 * brings every id back to the row's number. A detail file replaces all records of the key in one
 * transaction before the grid takes its content. On closing, the sum of the amount column goes to
 * the fee grid and the fee table is recalculated.
 */
#include "conversions/provisional_sums.h"

#include <QDir>
#include <QFileInfo>

#include "calc/fee_tables.h"
#include "platform/db/database.h"
#include "platform/db/recordset.h"
#include "platform/files/program_folder.h"
#include "platform/grid/grid_data.h"
#include "platform/grid/grid_file.h"
#include "platform/numbers/numbers.h"
#include "platform/ui/messages.h"
#include "project/project_session.h"
#include "sheet/detail_grids.h"

namespace gj::conversions {

namespace {

// Grid row r holds detail r - 1, so row 2 is detail 1. Column 0, the id cells and the stored ids
// all use this same number, and a change here has to reach each place that computes r - 1.
constexpr int kFirstDetail = 2;
constexpr int kAmountCol = 7;
constexpr int kIdCol = 9;

// Callers dereference projectdb and curunit right after this test, so it has to come before any
// database work.
bool ready(const project::ProjectSession& s) { return s.projectdb && s.projectdb->isOpen() && s.curunit; }

bool numberfield(const QString& field) {
    return field == QLatin1String("gcl") || field == QLatin1String("dj") || field == QLatin1String("je");
}

// A cell of a number field: empty is NULL, a number its value, anything else
// no value at all (nullopt).
std::optional<QVariant> fieldvalue(const QString& field, const QString& text) {
    // The trimmed copy only decides whether the cell is blank or a number. A text field is stored
    // as typed, blanks included, and becomes NULL only when nothing but blanks is in it.
    const QString t = text.trimmed();
    if (!numberfield(field)) return t.isEmpty() ? QVariant() : QVariant(text);
    if (t.isEmpty()) return QVariant();
    if (const auto v = num::numberOf(t)) return QVariant(*v);
    return std::nullopt;
}

// Row 1 is what storezljecell reads to learn which field a column edits, so the names are written
// again whenever the grid may have been replaced or shortened. The grid only grows here: existing
// rows and columns stay.
void showfieldnames(grid::GridData& grid) {
    if (grid.colCount() < kIdCol + 1) grid.setColCount(kIdCol + 1);
    if (grid.rowCount() < kFirstDetail) grid.setRowCount(kFirstDetail);
    const QStringList& fields = zljefields();
    for (int c = 0; c < fields.size(); ++c) grid.setText(1, c + 1, fields[c]);
    grid.setRowHidden(1, true);
}

// Inside folder (as resolved on disk), not the folder itself.
bool inside(const QString& folder, const QString& path) {
    // canonicalFilePath resolves links and gives an empty text for a folder that does not exist,
    // which counts as outside.
    const QString root = QDir::cleanPath(QFileInfo(folder).canonicalFilePath());
    if (root.isEmpty()) return false;
    const QFileInfo info(path);
    // The file may not exist yet (另存): judge its folder, then its name.
    const QString dir = QDir::cleanPath(QFileInfo(info.absolutePath()).canonicalFilePath());
    if (dir.isEmpty() || info.fileName().isEmpty()) return false;
    // An existing path must be a file; a folder of that name is refused, while a name not yet on
    // disk passes for saving.
    if (info.exists() && !info.isFile()) return false;
    // A link lying in the folder may point elsewhere, so its target has to be below the root too.
    // A link to nothing resolves to an empty target and is refused.
    if (info.isSymLink()) {
        const QString target = QDir::cleanPath(info.canonicalFilePath());
        if (!target.startsWith(root + QLatin1Char('/'))) return false;
    }
    // The slash is part of the comparison so that a neighbour whose name only begins the same is
    // not taken as inside: with root /p/a, the folder /p/a/b passes and /p/ab does not.
    return dir == root || dir.startsWith(root + QLatin1Char('/'));
}

const QString kOutside = QStringLiteral("明细表文件只能放在程序的“措施文件”文件夹中。");

}  // namespace

const QStringList& zljefields() {
    static const QStringList fields = {QStringLiteral("bl"), QStringLiteral("mc"), QStringLiteral("gs1"),
                                       QStringLiteral("dw"), QStringLiteral("gcl"), QStringLiteral("dj"),
                                       QStringLiteral("je"), QStringLiteral("note"), QStringLiteral("id")};
    return fields;
}

void preparezljegrid(grid::GridData& grid) {
    // The fixed counts are dropped before the grid is resized and set again once the two head rows
    // exist.
    grid.setFixedRows(0);
    grid.setFixedCols(0);
    grid.setColCount(kIdCol + 1);
    grid.setRowCount(kFirstDetail);
    grid.setFixedRows(kFirstDetail);
    grid.setFixedCols(1);
    const QStringList heads = {QStringLiteral("序号"), QStringLiteral("编号"), QStringLiteral("名称"),
                               QStringLiteral("计算式"), QStringLiteral("单位"), QStringLiteral("数量"),
                               QStringLiteral("单价"), QStringLiteral("金额"), QStringLiteral("备注"),
                               QStringLiteral("id")};
    grid.setRowTexts(0, 0, heads);
    showfieldnames(grid);
    grid.setColHidden(kIdCol, true);
}

int loadzlje(project::ProjectSession& session, grid::GridData& grid, const QString& key) {
    if (!ready(session)) return 0;
    const QStringList& fields = zljefields();
    // All records are read before the grid is touched, so a query that fails halfway leaves the
    // grid as it was and returns 0.
    QList<QStringList> rows;
    try {
        db::Recordset rs = session.projectdb->query(
            QStringLiteral("select bl,mc,gs1,dw,gcl,dj,je,note,id from zlje where syid=? and glid=? order by id"),
            {key, *session.curunit});
        for (; !rs.eof(); rs.moveNext()) {
            QStringList r;
            for (const QString& f : fields) r << rs.text(f);
            rows << r;
        }
    } catch (const db::DbError&) {
        return 0;
    }
    showfieldnames(grid);
    if (rows.isEmpty()) return 0;
    grid.setRowCount(kFirstDetail + int(rows.size()));
    for (int i = 0; i < rows.size(); ++i) {
        // Column 0 shows the position in the result, which equals the id only while the ids run
        // from 1 without gaps, the state renumberzlje restores.
        grid.setText(i + kFirstDetail, 0, QString::number(i + 1));
        grid.setRowTexts(i + kFirstDetail, 1, rows[i]);
    }
    return int(rows.size());
}

DetailEdit storezljecell(project::ProjectSession& session, grid::GridData& grid, const QString& key, int row,
                         int col, const QString& oldtext) {
    // Column 0 (the number) and column 9 (the id) are not editable details, nor are the two head
    // rows.
    if (row < kFirstDetail || row >= grid.rowCount() || col < 1 || col >= kIdCol) return DetailEdit::Unchanged;
    const QString text = grid.text(row, col);
    if (text == oldtext) return DetailEdit::Unchanged;
    // The field named in row 1, and only a field of the details.
    const QString field = grid.text(1, col).trimmed().toLower();
    // The field name is put into the update statement as text, because a column name cannot be a
    // bound parameter. It is therefore checked against the fixed list first, with the last entry,
    // id, left out.
    if (!zljefields().mid(0, kIdCol - 1).contains(field)) return DetailEdit::Unchanged;
    const std::optional<QVariant> value = fieldvalue(field, text);
    if (!value) {
        grid.setText(row, col, oldtext);
        return DetailEdit::NotNumber;
    }
    if (!ready(session)) return DetailEdit::NoRecord;
    bool idok = false;
    const qint64 id = grid.text(row, kIdCol).trimmed().toLongLong(&idok);
    // A row without a numeric id has no record to update; the typed text stays in the grid.
    if (!idok) return DetailEdit::NoRecord;
    db::Database& db = *session.projectdb;
    const QVariantList where = {key, id, *session.curunit};
    try {
        db::Recordset rs =
            db.query(QStringLiteral("select gcl,dj from zlje where syid=? and id=? and glid=? order by rowid"), where);
        if (rs.eof()) return DetailEdit::NoRecord;
        // The stored values are taken, not the cells, and only the edited one is replaced. With
        // gcl 3 and dj 20 stored, typing 4 as gcl gives je = 4 × 20 = 80. A NULL value converts to
        // 0, so clearing the quantity makes the amount 0.
        double gcl = rs.number(QStringLiteral("gcl"));
        double dj = rs.number(QStringLiteral("dj"));
        if (field == QLatin1String("gcl")) gcl = value->toDouble();
        if (field == QLatin1String("dj")) dj = value->toDouble();
        const double je = gcl * dj;
        // The first record of the id only (rowid order), as the grid shows it.
        db.execute(QStringLiteral("update zlje set %1=?, je=? where rowid=(select rowid from zlje where syid=? "
                                  "and id=? and glid=? order by rowid limit 1)")
                       .arg(field),
                   {*value, je, key, id, *session.curunit});
        grid.setText(row, kAmountCol, num::plainText(je));
    } catch (const db::DbError& e) {
        // The write failed, so the cell goes back to the text that matches the record.
        grid.setText(row, col, oldtext);
        ui::tellfailure(e);
        return DetailEdit::NoRecord;
    }
    return DetailEdit::Stored;
}

bool deletezljerow(project::ProjectSession& session, grid::GridData& grid, const QString& key, int row) {
    if (row < kFirstDetail || row >= grid.rowCount()) return false;
    bool idok = false;
    const qint64 id = grid.text(row, kIdCol).trimmed().toLongLong(&idok);
    // A row without a numeric id has no record, so only the grid row goes. A failed delete returns
    // before the grid row is removed, which keeps the two alike.
    if (idok && ready(session)) {
        try {
            session.projectdb->execute(QStringLiteral("delete from zlje where syid=? and id=? and glid=?"),
                                       {key, id, *session.curunit});
        } catch (const db::DbError& e) {
            ui::tellfailure(e);
            return false;
        }
    }
    grid.removeRows(row, 1);
    // The records below still carry their old ids at this point: after detail 2 of 3 is deleted,
    // row 3 shows id 3 and has to become 2.
    renumberzlje(session, grid, key);
    return true;
}

int insertzljerow(project::ProjectSession& session, grid::GridData& grid, const QString& key, int row) {
    showfieldnames(grid);
    // A row past the end is pulled back to the row count, which appends. showfieldnames has made
    // sure of two rows, so row 2 is a valid place even in an empty grid.
    const int at = row < kFirstDetail ? kFirstDetail : std::min(row, grid.rowCount());
    // The new row's id cell is empty, and that is how renumberzlje recognises it as needing a
    // record.
    grid.insertRows(at, 1);
    renumberzlje(session, grid, key);
    return at;
}

// The grid's order decides: the id cells say which record each row has now, and the row says which
// id it should have. Only rows where the two differ are written.
void renumberzlje(project::ProjectSession& session, grid::GridData& grid, const QString& key) {
    if (!ready(session)) return;
    db::Database& db = *session.projectdb;
    const qint64 unit = *session.curunit;
    int emptyrow = -1;
    struct Move {
        int row;
        qint64 from;
    };
    QList<Move> moves;
    for (int r = kFirstDetail; r < grid.rowCount(); ++r) {
        grid.setText(r, 0, QString::number(r - 1));
        const QString idtext = grid.text(r, kIdCol).trimmed();
        if (idtext.isEmpty()) {
            // A later row without an id overwrites an earlier one, so one call creates at most one
            // record. Insert one row at a time and renumber after each.
            emptyrow = r;
            continue;
        }
        bool ok = false;
        const qint64 id = idtext.toLongLong(&ok);
        // Row 3 with id 3 gives the move 3 to 2; row 3 with id 2 needs none. An id cell that is no
        // number is looked up as id 0.
        if (!ok || id != r - 1) moves.append({r, ok ? id : 0});
    }
    try {
        db::Transaction t(db);
        // Two steps: every moved record first goes to the negative of its new
        // id, which no record holds, then all of them turn positive.
        for (const Move& m : moves)
            db.execute(QStringLiteral("update zlje set id=? where syid=? and id=? and glid=?"),
                       {-(m.row - 1), key, m.from, unit});
        if (!moves.isEmpty())
            db.execute(QStringLiteral("update zlje set id=-id where syid=? and glid=? and id<0"), {key, unit});
        // The insert waits until the moved records have left the id it needs.
        if (emptyrow >= 0)
            db.execute(QStringLiteral("insert into zlje (glid, syid, id, gcl, dj, je, hj) values (?, ?, ?, 1, 0, 0, 0)"),
                       {unit, key, emptyrow - 1});
        t.commit();
    } catch (const db::DbError& e) {
        ui::tellfailure(e);
        return;
    }
    // The id cells change only after the commit, so after a failure they still name the ids that
    // are stored.
    for (const Move& m : moves) grid.setText(m.row, kIdCol, QString::number(m.row - 1));
    if (emptyrow >= 0) {
        grid.setText(emptyrow, kIdCol, QString::number(emptyrow - 1));
        // Columns 5, 6 and 7 are gcl, dj and je, shown with the values just inserted.
        grid.setText(emptyrow, 5, QStringLiteral("1"));
        grid.setText(emptyrow, 6, QStringLiteral("0"));
        grid.setText(emptyrow, 7, QStringLiteral("0"));
    }
}

QString detailfolder() {
    const auto folder = files::ProgramFolder::inside(QString::fromUtf8(kDetailFolder));
    if (!folder) return {};
    QDir().mkpath(*folder);
    return *folder;
}

std::optional<QString> detailfile(const QString& chosen) {
    const QString folder = detailfolder();
    if (folder.isEmpty() || chosen.trimmed().isEmpty() || !inside(folder, chosen)) return std::nullopt;
    // The path is returned absolute, but links in it are not resolved; inside has already judged
    // where they lead.
    return QFileInfo(chosen).absoluteFilePath();
}

bool openzljefile(project::ProjectSession& session, grid::GridData& grid, const QString& key, const QString& path) {
    if (!ready(session)) return false;
    const std::optional<QString> file = detailfile(path);
    if (!file) {
        ui::tell(kOutside, ui::Style::Exclamation);
        return false;
    }
    grid::GridData::Content content;
    if (const grid::GridFileResult r = grid::readGridFile(*file, content); !r) {
        ui::tell(r.message, ui::Style::Exclamation);
        return false;
    }
    // The rows to store, checked whole before anything changes.
    const QStringList& fields = zljefields();
    QList<QVariantList> records;
    for (int r = kFirstDetail; r < content.rows.size(); ++r) {
        const QStringList& cells = content.rows[r].cells;
        QVariantList values;
        // Column c belongs to field c - 1 of the list. A row shorter than the grid gives empty
        // cells here, which are stored as NULL.
        for (int c = 1; c < kIdCol; ++c) {
            const QString text = cells.value(c);
            const std::optional<QVariant> v = fieldvalue(fields[c - 1], text);
            if (!v) {
                // Only the number fields can fail, and those are columns 5, 6 and 7, so the last
                // choice is the amount. The row is told by its detail number: grid row 4 is detail
                // 3.
                ui::tell(QStringLiteral("明细表文件 %1 第 %2 行的%3不是数字，未读入。")
                             .arg(QFileInfo(*file).fileName())
                             .arg(r - 1)
                             .arg(c == 5 ? QStringLiteral("数量") : c == 6 ? QStringLiteral("单价") : QStringLiteral("金额")),
                         ui::Style::Exclamation);
                return false;
            }
            values << *v;
        }
        records << values;
    }
    db::Database& db = *session.projectdb;
    const qint64 unit = *session.curunit;
    try {
        db::Transaction t(db);
        // The old records go in the same transaction as the new ones arrive. A file without detail
        // rows leaves the key with no records.
        db.execute(QStringLiteral("delete from zlje where syid=? and glid=?"), {key, unit});
        for (int i = 0; i < records.size(); ++i) {
            QVariantList params = records[i];
            // The order follows the insert statement: eight fields, then glid, syid and id. Record
            // i comes from grid row i + 2 and gets id i + 1, the number its row shows below.
            params << unit << key << i + 1;
            db.execute(QStringLiteral("insert into zlje (bl, mc, gs1, dw, gcl, dj, je, note, glid, syid, id, hj) "
                                      "values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 0)"),
                       params);
        }
        t.commit();
    } catch (const db::DbError& e) {
        ui::tellfailure(e);
        return false;
    }
    // The database is committed before the grid takes over the content, so a failed write leaves
    // the old details on screen.
    grid.setContent(content);
    if (grid.rowCount() >= kFirstDetail) grid.setFixedRows(kFirstDetail);
    // The grid stays the window's: field names and ids as stored.
    showfieldnames(grid);
    grid.setColHidden(kIdCol, true);
    for (int r = kFirstDetail; r < grid.rowCount(); ++r) {
        grid.setText(r, 0, QString::number(r - 1));
        grid.setText(r, kIdCol, QString::number(r - 1));
    }
    return true;
}

bool savezljefile(const grid::GridData& grid, const QString& path) {
    const std::optional<QString> file = detailfile(path);
    if (!file) {
        ui::tell(kOutside, ui::Style::Exclamation);
        return false;
    }
    // The grid is written whole, head rows included, which is why openzljefile skips the first two
    // rows of a file.
    const grid::GridFileResult r = grid::saveGridFile(grid, *file);
    if (!r) ui::tell(r.message, ui::Style::Exclamation);
    return r.ok();
}

double zljetotal(const grid::GridData& grid) {
    double total = 0;
    for (int r = kFirstDetail; r < grid.rowCount(); ++r) total += num::val(grid.text(r, kAmountCol));
    return total;
}

double closezlje(project::ProjectSession& session, const grid::GridData& grid, const QString& key) {
    const double total = zljetotal(grid);
    // Without a fee grid, an open project or a usable current row the total is still returned, but
    // nothing is written.
    grid::GridData* fee = session.window.mstj(11);
    if (!fee || !ready(session)) return total;
    const int row = fee->currentRow();
    // Column 5 is written below, so at least six columns are needed.
    if (row < fee->fixedRows() || row >= fee->rowCount() || fee->colCount() < 6) return total;
    sheet::saveauxcell(session, *fee, 11, {}, {}, row, fee->colCount() - 4, key);
    sheet::saveauxcell(session, *fee, 11, {}, {}, row, 4, QStringLiteral("明细"));
    sheet::saveauxcell(session, *fee, 11, {}, {}, row, 5, num::plainText(total));
    // The recalculation comes last because it has to see the three cells just stored.
    calc::jfjs(session, QString::number(session.feetablekind), QString(), 1);
    return total;
}

}  // namespace gj::conversions
