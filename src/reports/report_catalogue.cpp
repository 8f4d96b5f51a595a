/*
 * Keeps the rows of a project's report catalogue table: it adds, renames, reads and loads entries
 * that the report tree shows. A selected node carries just a title and a key, so each operation
 * first finds its row again by title and class, taking the lowest rowid when several match. New
 * entries then get a code computed from the selected row's code, while edits write back by rowid.
 * The editing functions catch database errors and tell the user, so callers judge success by the
 * returned value. A stored definition takes precedence over the template file on loading, which is
 * why changing the template empties it.
 */
#include "reports/report_catalogue.h"

#include <QSet>

#include "platform/db/database.h"
#include "platform/db/recordset.h"
#include "platform/ui/messages.h"
#include "project/project_session.h"
#include "reports/engine/report.h"
#include "reports/report_services.h"

namespace gj::reports {

namespace {

// Two digits a level, so the largest usable code is 99999999; codelevel gives 0 for anything
// longer.
constexpr int kMaxLevel = 4;

// A stored code as a number: a number column gives it as it is; a text
// ("0103") is read as its digits.
qint64 codenumber(const QVariant& v) {
    if (v.isNull()) return 0;
    bool ok = false;
    const qint64 n = v.toString().trimmed().toLongLong(&ok);
    // Text that is no number, and zero or negative values, all become 0, which the callers read as
    // "no code".
    return ok && n > 0 ? n : 0;
}

// `found` is kept apart from `code` because a row can exist and still hold no usable code.
struct SelectedRow {
    bool found = false;
    qint64 code = 0;
    bool folder = false;
};

// Reads the folder mark from the row itself (lb "2"), so the caller need not rely on the tree node
// alone.
SelectedRow findrow(db::Database& db, const QString& name, int cls) {
    db::Recordset rs =
        db.query(QStringLiteral("SELECT syid, lb FROM bb WHERE mc = ? AND jjlb = ? ORDER BY rowid"), {name, cls});
    if (rs.eof()) return {};
    return SelectedRow{true, codenumber(rs.field(QStringLiteral("syid"))),
                       rs.text(QStringLiteral("lb")).trimmed() == QLatin1String("2")};
}

// `except` is the rowid of the entry being renamed, so that saving it under its unchanged title is
// not refused; a new entry leaves it at 0.
bool nametaken(db::Database& db, const QString& name, int cls, qint64 except = 0) {
    return db.scalar(QStringLiteral("SELECT count(*) FROM bb WHERE mc = ? AND jjlb = ? AND rowid <> ?"),
                     {name, cls, except})
               .toLongLong() > 0;
}

// The codes in use under `parent` (0: level 1) in a class.
QSet<qint64> childcodes(db::Database& db, int cls, qint64 parent) {
    QSet<qint64> codes;
    for (db::Recordset rs = db.query(QStringLiteral("SELECT syid FROM bb WHERE jjlb = ?"), {cls}); !rs.eof();
         rs.moveNext()) {
        const qint64 c = codenumber(rs.field(QStringLiteral("syid")));
        // Dividing by 100 drops the last level: 103 / 100 = 1 is a child of 1, while 10203 / 100 =
        // 102 is not. Level 1 codes give 0, the parent number used for the top. Rows without a
        // code are skipped, or they would count as top entries.
        if (c > 0 && c / 100 == parent) codes.insert(c);
    }
    return codes;
}

// The first free code under `parent` after `after` (a two-digit number),
// 0 when the level is full.
qint64 freecode(db::Database& db, int cls, qint64 parent, int after) {
    const QSet<qint64> used = childcodes(db, cls, parent);
    // Stops at 99 because one more would carry into the next parent: 1 × 100 + 100 = 200 no longer
    // begins with 1.
    for (int k = after + 1; k <= 99; ++k)
        if (!used.contains(parent * 100 + k)) return parent * 100 + k;
    return 0;
}

// A key without "-" names no class, so the caller's class stands in.
int selectedclass(const std::optional<ReportNode>& selected, int fallbackclass) {
    if (!selected || !selected->key.contains(QLatin1Char('-'))) return fallbackclass;
    return keyclass(selected->key);
}

// The number column takes the number; a text column the code as shown.
QVariant storedcode(db::Database& db, qint64 code) {
    // The column's kind is looked up in the open database, as it decides whether 103 is written as
    // a number or as "0103".
    for (const db::ColumnInfo& c : db.columns(QStringLiteral("bb")))
        if (c.name.compare(QStringLiteral("syid"), Qt::CaseInsensitive) == 0)
            return db::isNumberKind(c.kind) ? QVariant(code) : QVariant(codetext(code));
    return QVariant(code);
}

}  // namespace

QStringList reportclasses() {
    return {QStringLiteral("1-招标报表"), QStringLiteral("2-投标报表"), QStringLiteral("3-标底报表"),
            QStringLiteral("4-预算报表"), QStringLiteral("5-特殊报表"), QStringLiteral("6-用户报表")};
}

int classofentry(const QString& text) {
    // The number is taken from before the first dash, so "3-标底报表" gives 3; text there that is no
    // number gives 0.
    const qsizetype dash = text.indexOf(QLatin1Char('-'));
    if (dash < 0) return 0;
    bool ok = false;
    const int n = text.left(dash).trimmed().toInt(&ok);
    return ok ? n : 0;
}

QString codetext(qint64 code) {
    if (code <= 0) return {};
    QString t = QString::number(code);
    // The leading zero makes every level two digits wide, so 5 becomes "05" and 103 becomes
    // "0103"; codelevel relies on the even length.
    if (t.size() % 2 != 0) t.prepend(QLatin1Char('0'));
    return t;
}

int codelevel(qint64 code) {
    // Counts pairs of digits: 103 is "0103", four characters, level 2. Code 0 has an empty text
    // and so level 0.
    const int level = int(codetext(code).size() / 2);
    return level <= kMaxLevel ? level : 0;
}

CatalogueChange newcatalogueentry(db::Database& db, const std::optional<ReportNode>& selected, int fallbackclass,
                                  NewEntry kind, const QString& name, const QString& templatepath,
                                  const QString& remark) {
    CatalogueChange change;
    const int cls = selectedclass(selected, fallbackclass);
    try {
        const SelectedRow row =
            selected && db.hasTable(QStringLiteral("bb")) ? findrow(db, selected->text, cls) : SelectedRow{};
        // Past this check `selected` is set, since a row is looked up only for a selected node;
        // the code below dereferences it on that ground.
        if (!row.found || codelevel(row.code) == 0) {
            ui::tell(kChooseTheRightPlace, ui::Style::Exclamation);
            return change;
        }
        const QString title = name.trimmed();
        if (title.isEmpty()) {
            ui::tell(kNameNeeded, ui::Style::Exclamation);
            return change;
        }
        if (nametaken(db, title, cls)) {
            ui::tell(QStringLiteral("新建[") + title + QStringLiteral("],已经存在！"), ui::Style::Exclamation);
            return change;
        }
        // A folder is placed beside the selection even when that is itself a folder; just a report
        // goes inside.
        const bool inside = kind == NewEntry::Report && (row.folder || selected->folder);
        qint64 code = 0;
        if (inside) {
            if (codelevel(row.code) >= kMaxLevel) {
                ui::tell(kLevelFull, ui::Style::Exclamation);
                return change;
            }
            code = freecode(db, cls, row.code, 0);
        } else {
            // Splits the selected code into parent and own number: 103 gives parent 1 and 3, so
            // the search starts at 104. A level 1 code such as 5 gives parent 0 and starts at 6.
            code = freecode(db, cls, row.code / 100, int(row.code % 100));
        }
        if (code == 0) {
            ui::tell(kSiblingsFull, ui::Style::Exclamation);
            return change;
        }
        // The definition starts empty, so the entry loads from its template file until a design is
        // saved.
        db.execute(QStringLiteral("INSERT INTO bb (syid, lb, mc, jjlb, path, bb, note) VALUES (?, ?, ?, ?, ?, '', ?)"),
                   {storedcode(db, code), kind == NewEntry::Folder ? QStringLiteral("2") : QStringLiteral("1"), title,
                    cls, templatepath.trimmed(), remark});
        change = {true, title, cls, code};
    } catch (const db::DbError& e) {
        ui::tell(QStringLiteral("未能新建[") + name.trimmed() + QStringLiteral("]：") + e.message(),
                 ui::Style::Exclamation);
        change = {};
    }
    return change;
}

CatalogueChange setreportproperties(db::Database& db, const std::optional<ReportNode>& selected, int fallbackclass,
                                    const QString& name, const QString& templatepath, const QString& remark) {
    CatalogueChange change;
    if (!selected) return change;
    const int cls = selectedclass(selected, fallbackclass);
    const QString title = name.trimmed();
    try {
        if (!db.hasTable(QStringLiteral("bb"))) return change;
        // The rowid is fetched first because the title, half of the lookup key, may be what
        // changes; the update then touches this one row.
        db::Recordset rs = db.query(
            QStringLiteral("SELECT rowid, path, syid FROM bb WHERE mc = ? AND jjlb = ? ORDER BY rowid"),
            {selected->text, cls});
        if (rs.eof()) return change;
        const qint64 rowid = qint64(rs.number(QStringLiteral("rowid")));
        const QString oldpath = rs.text(QStringLiteral("path"));
        const qint64 code = codenumber(rs.field(QStringLiteral("syid")));
        if (title.isEmpty()) {
            ui::tell(kNameNeeded, ui::Style::Exclamation);
            return change;
        }
        if (nametaken(db, title, cls, rowid)) {
            ui::tell(QStringLiteral("[") + title + QStringLiteral("],已经存在！"), ui::Style::Exclamation);
            return change;
        }
        // A designed report keeps its design while it keeps its template.
        const bool newtemplate = oldpath.trimmed() != templatepath.trimmed();
        // A stored definition would otherwise keep being loaded in place of the newly chosen
        // template. Paths are compared trimmed, so stray blanks do not discard a design.
        if (newtemplate)
            db.execute(QStringLiteral("UPDATE bb SET jjlb = ?, mc = ?, path = ?, bb = '', note = ? WHERE rowid = ?"),
                       {cls, title, templatepath.trimmed(), remark, rowid});
        else
            db.execute(QStringLiteral("UPDATE bb SET jjlb = ?, mc = ?, path = ?, note = ? WHERE rowid = ?"),
                       {cls, title, templatepath.trimmed(), remark, rowid});
        change = {true, title, cls, code};
    } catch (const db::DbError& e) {
        ui::tell(QStringLiteral("未能保存[") + selected->text + QStringLiteral("]的属性：") + e.message(),
                 ui::Style::Exclamation);
        change = {};
    }
    return change;
}

std::optional<ReportRow> selectedreportrow(db::Database& db, const std::optional<ReportNode>& selected) {
    if (!selected) return std::nullopt;
    // With no fallback class to offer, a key without "-" looks for class 0.
    const int cls = selectedclass(selected, 0);
    try {
        if (!db.hasTable(QStringLiteral("bb"))) return std::nullopt;
        db::Recordset rs = db.query(
            QStringLiteral("SELECT mc, jjlb, path, note, bb, lb FROM bb WHERE mc = ? AND jjlb = ? ORDER BY rowid"),
            {selected->text, cls});
        if (rs.eof()) return std::nullopt;
        return ReportRow{rs.text(QStringLiteral("mc")), int(rs.number(QStringLiteral("jjlb"))),
                         rs.text(QStringLiteral("path")), rs.text(QStringLiteral("note")),
                         rs.text(QStringLiteral("bb")), rs.text(QStringLiteral("lb")).trimmed() == QLatin1String("2")};
    } catch (const db::DbError&) {
        // A failed read looks the same to the caller as a missing row, and no message is told.
        return std::nullopt;
    }
}

bool savedefinition(db::Database& db, const std::optional<ReportNode>& selected, Report& report,
                    const QString& query) {
    if (!selected || !report.isloaded()) return false;
    try {
        if (!db.hasTable(QStringLiteral("bb"))) return false;
        // Uses the same order as selectedreportrow, so among equal titles the row written is the
        // one that was read.
        const QVariant rowid =
            db.scalar(QStringLiteral("SELECT rowid FROM bb WHERE mc = ? AND jjlb = ? ORDER BY rowid"),
                      {selected->text, keyclass(selected->key)});
        if (!rowid.isValid() || rowid.isNull()) return false;
        // Must come before text() is taken, so that the stored definition includes the new query.
        // The loaded report keeps that query even if the update fails.
        if (!query.isEmpty()) report.setquery(query);
        db.execute(QStringLiteral("UPDATE bb SET bb = ? WHERE rowid = ?"),
                   {QString::fromUtf8(report.text()), rowid});
        return true;
    } catch (const db::DbError& e) {
        ui::tell(QStringLiteral("未能保存报表[") + selected->text + QStringLiteral("]的设计：") + e.message(),
                 ui::Style::Exclamation);
        return false;
    }
}

bool loadselecteddefinition(project::ProjectSession& session, Report& report) {
    if (!session.projectdb || !session.projectdb->isOpen()) return false;
    const std::optional<ReportRow> row = selectedreportrow(*session.projectdb, session.window.reportselected);
    // Folders hold no report, so they end here without a message, as does a missing row.
    if (!row || row->folder) return false;
    TemplateError error;
    bool loaded = false;
    // A text of ten characters or fewer counts as no definition, and the template file is tried
    // instead.
    if (row->definition.size() > 10) {
        loaded = report.loadfromtext(row->definition.toUtf8(), row->name, &error);
    } else if (const auto file = templatefile(row->path)) {
        loaded = report.loadfromfile(*file, &error);
    } else {
        ui::tell(kNoReportFile, ui::Style::Information);
        return false;
    }
    // Reached only when a source was found; the reason it was refused comes from the loader
    // through `error`.
    if (!loaded) ui::tell(error.message, ui::Style::Exclamation);
    return loaded;
}

}  // namespace gj::reports
