/*
 * Copies a resource line or a quota row from the open project into the quota library file that the
 * session points to. The entry point picks the grid by focus, and each of the two paths then
 * checks the row and its code, asks the user, opens the library, asks again if the code is taken,
 * and writes. Every refusal or No returns before the first write. The delete of an old entry and
 * the inserts that replace it share one transaction, so an error on the way does not leave the old
 * entry removed without its successor.
 */
#include "sheet/user_library.h"

#include <QFileInfo>

#include "libraries/library_browse.h"
#include "platform/db/database.h"
#include "platform/db/recordset.h"
#include "platform/grid/grid_data.h"
#include "platform/numbers/numbers.h"
#include "platform/ui/messages.h"
#include "project/project_session.h"
#include "sheet/refresh_row.h"

namespace gj::sheet {

namespace {

// The first xtb row's field at `index` (by position): 3 the supplementary
// material chapter, 4 the supplementary quota chapter.
QString supplementchapter(db::Database& lib, int index) {
    if (!lib.hasTable(QStringLiteral("xtb"))) return {};
    db::Recordset rs = lib.query(QStringLiteral("SELECT * FROM xtb ORDER BY rowid LIMIT 1"));
    // A library without the table, without a row in it or with too few columns gives an empty
    // chapter, and the save goes on.
    if (rs.eof() || index >= rs.fieldCount()) return {};
    return rs.field(index).toString();
}

// The library's own read-write connection; nullptr (and told) when the
// file cannot be opened.
std::unique_ptr<db::Database> openforwriting(const QString& path) {
    auto lib = std::make_unique<db::Database>();
    try {
        // Thrown inside the try on purpose: a missing file is told by the same catch as one that
        // fails to open, and the caller sees only nullptr.
        if (path.isEmpty() || !QFileInfo::exists(path))
            throw db::DbError(db::DbFault::Missing, path, QStringLiteral("The user library %1 does not exist.").arg(path));
        lib->open(path, db::OpenMode::ReadWrite);
    } catch (const db::DbError& err) {
        ui::tellfailure(err, kUserLibraryFailed + QLatin1Char('\n'));
        return nullptr;
    }
    return lib;
}

// Looks the key up and asks only when it is found; true means the save may go on. `exists` is set
// before the question, and the caller uses it later to decide whether there are old rows to
// delete.
bool confirmreplace(db::Database& lib, const QString& sql, const QVariant& key, const QString& question,
                    bool& exists) {
    exists = lib.scalar(sql, {key}).isValid();
    return !exists || ui::ask(question, ui::Style::QuestionExclamation) == ui::Answer::Yes;
}

// Saves the current composition line under its code. Name, specification, unit and the two prices
// come from the grid's text, while the class is looked up in the project's hlb.
UserLibrarySave material(project::ProjectSession& s, grid::GridData& lines) {
    const int r = lines.currentRow();
    if (r < lines.fixedRows() || r >= lines.rowCount()) return UserLibrarySave::Nothing;
    const QString code = lines.text(r, 0).trimmed();
    if (code.isEmpty()) {
        ui::tell(kMaterialWithoutCode, ui::Style::Exclamation);
        return UserLibrarySave::Refused;
    }
    if (ui::ask(QStringLiteral("你是否要把[") + code + QStringLiteral("]做为补充材料？"), ui::Style::Question) !=
        ui::Answer::Yes)
        return UserLibrarySave::Cancelled;
    auto lib = openforwriting(s.libraries.quotalibpath);
    if (!lib) return UserLibrarySave::Failed;
    bool exists = false;
    if (!confirmreplace(*lib, QStringLiteral("SELECT cjid FROM cjb WHERE cjid = ?"), code, kMaterialCodeExists, exists))
        return UserLibrarySave::Cancelled;
    // The class the code has among the project's resources (material when none).
    const QVariant cls = s.projectdb->scalar(QStringLiteral("SELECT cjlb FROM hlb WHERE cjid = ? LIMIT 1"), {code});
    try {
        db::Transaction t(*lib);
        // Must come before the insert and in its transaction, so the code is never held twice.
        if (exists) lib->execute(QStringLiteral("DELETE FROM cjb WHERE cjid = ?"), {code});
        lib->execute(QStringLiteral("INSERT INTO cjb (cjid, sybh, mc, xhgg, dw, dedj, scdj, cjlb, sc) "
                                    "VALUES (?, ?, ?, ?, ?, ?, ?, ?, -1)"),
                     {code, supplementchapter(*lib, 3), lines.text(r, 1), lines.text(r, 2), lines.text(r, 3),
                      num::val(lines.text(r, 4)), num::val(lines.text(r, 5)),
                      cls.isValid() && !cls.isNull() ? cls.toInt() : 2});
        t.commit();
    } catch (const db::DbError& err) {
        ui::tellfailure(err, kUserLibraryFailed + QLatin1Char('\n'));
        return UserLibrarySave::Failed;
    }
    return UserLibrarySave::Saved;
}

// Saves the current sheet row as a deb row plus one decjb row for each hlb row of the item. Rows 0
// and 1 of the grid are not accepted.
UserLibrarySave quota(project::ProjectSession& s, grid::GridData& sheet) {
    const int r = sheet.currentRow();
    if (r < 2 || r >= sheet.rowCount()) return UserLibrarySave::Nothing;
    const QString code = sheet.text(r, 2).trimmed();
    if (code.isEmpty()) {
        ui::tell(kNotAValidQuota, ui::Style::Exclamation);
        return UserLibrarySave::Refused;
    }
    if (ui::ask(QStringLiteral("你是否要把[") + code + QStringLiteral("]定额做为补充定额？"), ui::Style::Question) !=
        ui::Answer::Yes)
        return UserLibrarySave::Cancelled;
    auto lib = openforwriting(s.libraries.quotalibpath);
    if (!lib) return UserLibrarySave::Failed;
    // Read before anything is deleted: once the deb row is gone, its id could no longer be found
    // to remove the decjb rows keyed by it.
    const QVariant oldid = lib->scalar(QStringLiteral("SELECT id FROM deb WHERE deh = ?"), {code});
    bool exists = false;
    if (!confirmreplace(*lib, QStringLiteral("SELECT id FROM deb WHERE deh = ?"), code, kQuotaCodeExists, exists))
        return UserLibrarySave::Cancelled;
    db::Recordset item = s.projectdb->query(QStringLiteral("SELECT * FROM tjb WHERE id = ?"), {s.currowid});
    if (item.eof()) return UserLibrarySave::Nothing;
    const qint64 rowid = gridrowid(sheet, r).value_or(s.currowid);
    // A library looked up by id (libversionflag) keys its compositions by
    // the quota's id, any other by its code.
    const bool byid = s.libraries.libversionflag;
    try {
        db::Transaction t(*lib);
        if (exists) {
            lib->execute(QStringLiteral("DELETE FROM deb WHERE deh = ?"), {code});
            // With lookup by id, an old quota with id 57 has its lines under "57"; otherwise they
            // are under the code itself.
            lib->execute(QStringLiteral("DELETE FROM decjb WHERE deh = ?"), {byid ? oldid.toString() : code});
        }
        // Taken after the delete, so replacing the quota with the highest id reuses that id: with
        // 50 the highest and 49 next, the new row gets 50 again. An empty table gives 1.
        const qint64 id = lib->scalar(QStringLiteral("SELECT max(id) FROM deb")).toLongLong() + 1;
        // The column that receives glf depends on the region class. A column name cannot be a
        // bound parameter, so it is put into the SQL text.
        const QString fee = libraries::quotafeecolumn(s.regionclass);
        lib->execute(QStringLiteral("INSERT INTO deb (id, deh, mc, dw, sybh, dergf, declf, dejxf, %1) "
                                    "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)")
                         .arg(fee),
                     {id, code, item.field(QStringLiteral("mc")), item.field(QStringLiteral("dw")),
                      supplementchapter(*lib, 4), item.number(QStringLiteral("rgf")),
                      item.number(QStringLiteral("clf")), item.number(QStringLiteral("jxf")),
                      item.number(QStringLiteral("glf"))});
        // Has to follow the same rule as the delete above, or a later replacement would not find
        // these lines.
        const QString key = byid ? QString::number(id) : code;
        for (db::Recordset res =
                 s.projectdb->query(QStringLiteral("SELECT cjid, shl FROM hlb WHERE id = ? ORDER BY stid"), {rowid});
             !res.eof(); res.moveNext())
            lib->execute(QStringLiteral("INSERT INTO decjb (deh, cjid, sl) VALUES (?, ?, ?)"),
                         {key, res.field(0), res.field(1)});
        t.commit();
    } catch (const db::DbError& err) {
        ui::tellfailure(err, kUserLibraryFailed + QLatin1Char('\n'));
        return UserLibrarySave::Failed;
    }
    return UserLibrarySave::Saved;
}

}  // namespace

// Focus on grid 4 saves a material; any other grid saves the current item sheet's row, even when
// the focus is elsewhere.
UserLibrarySave savetouserlib(project::ProjectSession& session) {
    const int tab = session.window.uppertab;
    if ((tab != 1 && tab != 2) || !session.projectdb) return UserLibrarySave::Nothing;
    if (session.curgrid == 4) {
        grid::GridData* lines = session.window.mstj(4);
        return lines ? material(session, *lines) : UserLibrarySave::Nothing;
    }
    grid::GridData* sheet = session.window.mstj(session.cursheet);
    return sheet ? quota(session, *sheet) : UserLibrarySave::Nothing;
}

}  // namespace gj::sheet
