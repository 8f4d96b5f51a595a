/*
 * Each public operation checks that the project is open, opens the other file read-only, looks for
 * usable rows there, and only then deletes and copies inside one transaction on the project
 * database. Problems with the source file are told while it is opened and probed, before the
 * project is touched. Failures during the copy are told by the transaction wrapper. Window state
 * and recalculation follow only after a commit, so an Empty or Failed outcome leaves them alone.
 */
#include "project/project_references.h"

#include <functional>

#include "calc/fee_files.h"
#include "calc/fee_tables.h"
#include "platform/db/database.h"
#include "platform/db/recordset.h"
#include "platform/ui/messages.h"
#include "project/project_schema.h"
#include "project/project_session.h"
#include "project/unit_load.h"
#include "sheet/row_details.h"

namespace gj::project {

namespace {

const QString kStid = QStringLiteral("stid");

// Opens the other file read-only; a file that cannot be opened as a project
// is told and changes nothing.
bool opensource(db::Database& src, const QString& file) {
    try {
        src.open(file, db::OpenMode::ReadOnly);
        if (src.hasTable(QStringLiteral("gcgl"))) return true;
    } catch (const db::DbError& e) {
        ui::tell(badprojectfile(file, e), ui::Style::Exclamation);
        return false;
    }
    // Reached when the file opens as a database but has no gcgl table, the one table required of a
    // project here; later steps look up the source unit in it.
    ui::tell(badprojectfile(file, QStringList{QStringLiteral("gcgl")}), ui::Style::Exclamation);
    return false;
}

// Runs `read` over the opened source; a file whose pages cannot be read
// there is told as damaged and changes nothing.
bool readsource(const QString& file, const std::function<void()>& read) {
    try {
        read();
        return true;
    } catch (const db::DbError& e) {
        ui::tell(badprojectfile(file, e), ui::Style::Exclamation);
        return false;
    }
}

// Counts the whole table when key is empty (unit is then ignored), otherwise the rows of that
// unit. A missing table or key column counts as no rows, so the caller reports Empty instead of a
// damaged file.
bool hasrows(db::Database& src, const QString& table, const QString& key, qint64 unit) {
    if (!src.hasTable(table)) return false;
    QString sql = QStringLiteral("SELECT COUNT(*) FROM %1").arg(src.quotedTable(table));
    QVariantList p;
    if (!key.isEmpty()) {
        if (!src.hasColumn(table, key)) return false;
        sql += QStringLiteral(" WHERE %1 = ?").arg(db::quoteIdentifier(key));
        p << unit;
    }
    return src.scalar(sql, p).toInt() > 0;
}

// Replaces the rows of table (all, or those whose key is the current unit)
// by the source's rows (all, or those of the source unit), key set to the
// current unit, the AutoNumber stid left to the project.
void replace(db::Database& src, db::Database& d, const QString& table, const QString& key, qint64 srcunit,
             qint64 unit, const QString& order) {
    // Checked before the delete; the throw ends the caller's transaction and comes back as Failed.
    if (!d.hasTable(table))
        throw db::DbError(db::DbFault::MissingTable, d.path(), QStringLiteral("The project has no table %1.").arg(table), table);
    // The rowid breaks ties, so rows with equal order values keep the sequence they have in the
    // source.
    const QString ordered =
        order.isEmpty() ? QStringLiteral("rowid") : db::quoteIdentifier(order) + QStringLiteral(", rowid");
    if (key.isEmpty()) {
        d.execute(QStringLiteral("DELETE FROM %1").arg(d.quotedTable(table)));
        sheet::copyrowsbyname(src, d, table, {}, {}, {kStid}, {}, ordered);
        return;
    }
    // The delete comes first, so the caller must hold a transaction: a copy that fails afterwards
    // would otherwise lose the unit's rows. With srcunit 4 and unit 7, the project's rows keyed 7
    // go, and the source's rows keyed 4 arrive keyed 7.
    d.execute(
        QStringLiteral("DELETE FROM %1 WHERE %2 = ?").arg(d.quotedTable(table), d.quotedColumn(table, key)),
        {unit});
    sheet::copyrowsbyname(src, d, table, db::quoteIdentifier(key) + QStringLiteral(" = ?"), {srcunit},
                          {kStid}, {{key, unit}}, ordered);
}

// The transaction lives inside the try block, so an exception from work or from the commit
// destroys it before the error box is shown. Only DbError becomes Failed; other exceptions pass
// through.
ReferenceOutcome intransaction(ProjectSession& s, const QString& file,
                               const std::function<void(db::Database&)>& work) {
    db::Database& d = *s.projectdb;
    try {
        db::Transaction t(d);
        work(d);
        t.commit();
        return ReferenceOutcome::Replaced;
    } catch (const db::DbError& e) {
        ui::tellfailure(e, QStringLiteral("引用文件失败，工程未作改动：%1\n").arg(file));
        return ReferenceOutcome::Failed;
    }
}

bool ready(const ProjectSession& s) { return s.projectdb && s.projectdb->isOpen(); }

// Several units may share a quota library; the lowest rowid wins. No match gives a null value and
// so unit 3.
qint64 sourceunit(db::Database& src, const QString& quotalib) {
    const QVariant v =
        src.scalar(QStringLiteral("SELECT stid FROM gcgl WHERE dek = ? ORDER BY rowid LIMIT 1"), {quotalib});
    return v.isNull() ? 3 : v.toLongLong();
}

}  // namespace


// Errors are swallowed and give 3, without a message. The replacing functions call sourceunit
// inside readsource instead, so there a read failure is told and stops the work.
qint64 referencesourceunit(const ProjectSession& session, const QString& file) {
    db::Database src;
    try {
        src.open(file, db::OpenMode::ReadOnly);
        return sourceunit(src, session.quotalibname);
    } catch (const db::DbError&) {
        return 3;
    }
}

// Needs no current unit, because bb is replaced as a whole with an empty key.
ReferenceOutcome yybbwj(ProjectSession& s, const QString& file) {
    if (!ready(s)) return ReferenceOutcome::Failed;
    db::Database src;
    if (!opensource(src, file)) return ReferenceOutcome::Failed;
    bool has = false;
    if (!readsource(file, [&] { has = hasrows(src, QStringLiteral("bb"), {}, 0); })) return ReferenceOutcome::Failed;
    // Stopping here matters: replace would delete the project's rows and put nothing in their
    // place.
    if (!has) {
        ui::tell(kReferenceNoReports, ui::Style::Information);
        return ReferenceOutcome::Empty;
    }
    const ReferenceOutcome r = intransaction(s, file, [&](db::Database& d) {
        replace(src, d, QStringLiteral("bb"), {}, 0, 0, QStringLiteral("syid"));
    });
    if (r == ReferenceOutcome::Replaced)
        if (const auto& loadbb = unitloadhooks().loadbb) loadbb(s);
    return r;
}

// Without an open project or a current unit this returns Failed with no message.
ReferenceOutcome yyqtwj(ProjectSession& s, const QString& file) {
    if (!ready(s) || !s.curunit) return ReferenceOutcome::Failed;
    db::Database src;
    if (!opensource(src, file)) return ReferenceOutcome::Failed;
    const QString table = calc::feetablename(s.feetablekind);
    qint64 from = 0;
    bool has = false;
    // The source unit and the row check are read under one guard; the results leave the lambda
    // through the captured from and has.
    if (!readsource(file, [&] {
            from = sourceunit(src, s.quotalibname);
            has = hasrows(src, table, QStringLiteral("syid"), from);
        }))
        return ReferenceOutcome::Failed;
    if (!has) {
        ui::tell(kReferenceNoContent, ui::Style::Information);
        return ReferenceOutcome::Empty;
    }
    const ReferenceOutcome r = intransaction(s, file, [&](db::Database& d) {
        replace(src, d, table, QStringLiteral("syid"), from, *s.curunit, QStringLiteral("LayerID"));
    });
    // Recalculated after the commit, on the same table name that was read and replaced.
    if (r == ReferenceOutcome::Replaced)
        calc::jfjs(s, table, {}, 2);
    return r;
}

// Only zjb decides whether the source has content; fylist is optional there.
ReferenceOutcome yyzjwj(ProjectSession& s, const QString& file) {
    if (!ready(s) || !s.curunit) return ReferenceOutcome::Failed;
    db::Database src;
    if (!opensource(src, file)) return ReferenceOutcome::Failed;
    qint64 from = 0;
    bool has = false;
    if (!readsource(file, [&] {
            from = sourceunit(src, s.quotalibname);
            has = hasrows(src, QStringLiteral("zjb"), QStringLiteral("glid"), from);
        }))
        return ReferenceOutcome::Failed;
    if (!has) {
        ui::tell(kReferenceNoContent, ui::Style::Information);
        return ReferenceOutcome::Empty;
    }
    const qint64 unit = *s.curunit;
    const ReferenceOutcome r = intransaction(s, file, [&](db::Database& d) {
        // Both tables change in the same transaction, so the fee programs and their fee-file list
        // cannot come from different files after a failure. A source without fylist leaves the
        // unit's own list in place, while one whose fylist has no rows for the source unit empties
        // it.
        replace(src, d, QStringLiteral("zjb"), QStringLiteral("glid"), from, unit, QStringLiteral("row"));
        if (src.hasTable(QStringLiteral("fylist")))
            replace(src, d, QStringLiteral("fylist"), QStringLiteral("glid"), from, unit, {});
        // The rows priced with the current fee file are repriced.
        d.execute(QStringLiteral("UPDATE fylist SET note = '修改' WHERE id = ? AND glid = ?"),
                  {s.curfeefile, unit});
    });
    // Leaves before the dirty flag is set and the lists are refilled, as the unit's rows are still
    // the old ones.
    if (r != ReferenceOutcome::Replaced) return r;
    s.feetablesdirty = true;
    calc::loadfylist(s);
    return r;
}

}  // namespace gj::project
