/*
 * Replaces the pricing data of the session's current unit with that of a unit in a template
 * project file. openmbfile checks the file, chooses the source unit and a length, and
 * templatetables turns that length into the list of tables that replacetable then swaps one by
 * one, with copytjb renumbering the rows of tjb. All writes to the project share one transaction,
 * so a failure or a stop by the watch leaves no half-replaced unit. In mode 0 the template's
 * settings are read before it is closed and applied to the window only after the commit.
 */
#include "project/pricing_template.h"

#include <QHash>
#include <QVariantMap>
#include <optional>

#include "platform/common/shared_procedures.h"
#include "calc/fee_display.h"
#include "calc/fee_files.h"
#include "calc/fee_tables.h"
#include "calc/rate_classes.h"
#include "calc/rollup.h"
#include "platform/db/database.h"
#include "platform/db/recordset.h"
#include "platform/numbers/numbers.h"
#include "platform/ui/messages.h"
#include "project/password.h"
#include "project/project_schema.h"
#include "project/project_session.h"
#include "project/settings_tables.h"
#include "project/unit_load.h"
#include "project/unit_tree.h"
#include "sheet/row_details.h"
#include "sheet/lower_tabs.h"
#include "sheet/sheet_services.h"

namespace gj::project {

namespace {

const QString kStid = QStringLiteral("stid");

// The template's settings rows that mode 0 applies to the window, read
// before the template is closed.
struct TemplateSettings {
    // Unset means the template has no such row, and the session then keeps its own setting.
    std::optional<QString> uppertabs, lowertabs, othertools, options;
};

// Ids may be stored as text, so they are parsed as numbers and cut to whole ones: " 12 " gives 12,
// while null or "abc" gives nothing.
std::optional<qint64> asid(const QVariant& v) {
    double d = 0;
    if (v.isNull() || !num::isNumeric(v.toString().trimmed(), &d)) return std::nullopt;
    return qint64(d);
}

bool emptyvalue(const QVariant& v) { return v.isNull() || v.toString().trimmed().isEmpty(); }

// The rows of one table copied for the unit; tjb rows get new ids and their
// detail records, and their parents and links are remapped once every row
// is in.
void copytjb(db::Database& src, db::Database& d, qint64 srcunit, qint64 unit, qint64 base, const db::ReadWatch& watch) {
    // id and glid are named here because the loop below supplies both for every row instead of
    // taking the template's values.
    sheet::RowCopier copier(src, d, QStringLiteral("tjb"), {},
                            {QStringLiteral("id"), QStringLiteral("glid")});
    struct Copied {
        // The new id together with the old parent and link, which can be translated only when the
        // map is complete: a row may refer to one that comes later in the order.
        qint64 id;
        QVariant dwxs, tz;
    };
    QList<Copied> rows;
    QHash<qint64, qint64> map;
    // The count serves just the progress report, so the query is skipped when nobody watches.
    const qint64 total =
        watch ? src.scalar(QStringLiteral("SELECT count(*) FROM tjb WHERE glid = ?"), {srcunit}).toLongLong() : 0;
    db::Recordset rs =
        src.query(QStringLiteral("SELECT * FROM tjb WHERE glid = ? ORDER BY syid, rowid"), {srcunit});
    for (; !rs.eof(); rs.moveNext()) {
        if (watch && watch(rows.size(), total)) throw db::ReadStopped();
        // Ids run on from base without gaps: with base 501 the first three rows get 501, 502 and
        // 503.
        const qint64 newid = base + rows.size();
        const std::optional<qint64> oldid = asid(rs.field(QStringLiteral("id")));
        // A row without a numeric id is still copied under a new one, but nothing can refer to it
        // and it brings no detail records.
        if (oldid) map.insert(*oldid, newid);
        copier.insert(rs, {{QStringLiteral("id"), newid}, {QStringLiteral("glid"), unit}});
        rows.append({newid, rs.field(QStringLiteral("dwxs")), rs.field(QStringLiteral("tz"))});
        const QString lb = rs.text(QStringLiteral("lb")).trimmed();
        if (oldid) {
            // The details are stored under the new id. For 主材 and 设备 rows the code that comes back
            // replaces deh, so that the row names its copied record.
            const QString code = sheet::copyrowdetails(src, d, lb, *oldid, newid);
            if (!code.isEmpty() && (lb == QStringLiteral("主材") || lb == QStringLiteral("设备")))
                d.execute(QStringLiteral("UPDATE tjb SET deh = ? WHERE id = ?"), {code, newid});
        }
    }
    // A parent that was not copied makes a top row; a link to a row that was
    // not copied is dropped rather than left pointing at a stranger.
    for (const Copied& r : rows) {
        // If old row 12 became 501, a row whose dwxs was 12 now gets 501; a parent missing from
        // the map gives 0.
        const std::optional<qint64> parent = asid(r.dwxs);
        const qint64 dwxs = parent && map.contains(*parent) ? map.value(*parent) : 0;
        QVariant tz = r.tz;
        // Only a nonzero numeric link is translated, and it is written back as text. An empty,
        // zero or non-numeric tz is stored again unchanged.
        if (const std::optional<qint64> link = asid(r.tz); link && *link != 0)
            tz = map.contains(*link) ? QVariant(QString::number(map.value(*link))) : QVariant(QString());
        d.execute(QStringLiteral("UPDATE tjb SET dwxs = ?, tz = ? WHERE id = ?"), {dwxs, tz, r.id});
    }
}

void replacetable(db::Database& src, db::Database& d, const TemplateTable& t, qint64 srcunit, qint64 unit,
                  const db::ReadWatch& watch) {
    // A table that either side lacks is skipped before anything is deleted, so the unit keeps what
    // it has there.
    if (!d.hasTable(t.table) || !src.hasTable(t.table)) return;
    const QString table = d.quotedTable(t.table);
    if (t.table == QStringLiteral("tjb")) {
        // New ids follow the project's highest id as it stood before the
        // unit's rows went.
        const qint64 base = common::nexttjbid(d);
        // The detail records go with the rows they belong to.
        for (const char* detail : {"hlb", "hsb", "gcf", "gcl", "cjhlb", "tznr"}) {
            const QString name = QString::fromLatin1(detail);
            if (d.hasTable(name))
                d.execute(QStringLiteral("DELETE FROM %1 WHERE id IN (SELECT id FROM tjb WHERE glid = ?)")
                              .arg(d.quotedTable(name)),
                          {unit});
        }
        // These rows go after their details, because the deletes above find the ids through them.
        d.execute(QStringLiteral("DELETE FROM tjb WHERE glid = ?"), {unit});
        copytjb(src, d, srcunit, unit, base, watch);
        return;
    }
    // rowid breaks ties, so rows with equal order values keep the sequence they have in the
    // template.
    const QString order = t.order.isEmpty() ? QStringLiteral("rowid")
                                            : db::quoteIdentifier(t.order) + QStringLiteral(", rowid");
    // A table without a unit key belongs to the whole project: all its rows are replaced, not just
    // those of the current unit.
    if (t.key.isEmpty()) {
        d.execute(QStringLiteral("DELETE FROM %1").arg(table));
        sheet::copyrowsbyname(src, d, t.table, {}, {}, {kStid}, {}, order);
        return;
    }
    d.execute(QStringLiteral("DELETE FROM %1 WHERE %2 = ?").arg(table, d.quotedColumn(t.table, t.key)),
              {unit});
    // Without the key column the template's rows cannot be assigned to a unit, so none are copied
    // and the current unit is left with no rows in this table.
    if (!src.hasColumn(t.table, t.key)) return;
    sheet::copyrowsbyname(src, d, t.table, db::quoteIdentifier(t.key) + QStringLiteral(" = ?"), {srcunit},
                          {kStid}, {{t.key, unit}}, order);
}

// Mode 0: the template's tab, band and option settings become the window's.
void applysettings(ProjectSession& s, const TemplateSettings& t) {
    // The product name overrides the eighth caption, index 7, and only when the template's string
    // was read and has that many captions.
    if (t.uppertabs && readtabstring(*t.uppertabs, s.tabvisible)) {
        if (s.tabvisible.captions.size() > 7 && !templateproductname().isEmpty())
            s.tabvisible.captions[7] = templateproductname();
    }
    if (t.lowertabs) readtabstring(*t.lowertabs, s.detailtabvisible);
    if (t.othertools) readtabstring(*t.othertools, s.othertools);
    // An empty options text counts as no setting and leaves the current flags alone.
    if (t.options && !t.options->isEmpty()) readoptionstring(*t.options, s.optionflags);
}

// Mode 0: the window shows the unit as the template left it.
void refreshwindow(ProjectSession& s) {
    // Each hook is optional and tested before its call, so this also runs where no window has
    // installed them.
    UnitLoadHooks& h = unitloadhooks();
    if (h.showsettings) h.showsettings(s);
    if (h.loadbb) h.loadbb(s);
    calc::loadfylist(s);
    if (h.rateclasses && s.projectdb)
        for (const QString& cls : h.rateclasses(s)) calc::changelb(s, 1, cls);
    // The rollup is run with cursheet set to 1 and then 10. The user's own sheet is remembered
    // here and put back before the display calls that follow.
    const int sheet = s.cursheet;
    for (int n : {1, 10}) {
        s.cursheet = n;
        calc::rollupsheet(s, 1);
    }
    s.cursheet = sheet;
    calc::xscsb(s, QString::number(s.feetablekind));
    calc::xsjfb(s, 0);
    calc::xsxmb(s);
    sheet::seletab(s);
    calc::recalcunitfees(s);
    showtreetotals(s);
}

}  // namespace

// Returned by reference so that the program can assign it; while it is empty, applysettings keeps
// the template's own caption.
QString& templateproductname() {
    static QString name;
    return name;
}

// Each entry is table, unit key, order column. The first twelve are always included. Length 13
// adds tjb, 14 adds tjb and tbl土方计算, and 15 adds xtxx, bb and bg but not tjb, so the unit's own
// rows survive there.
QList<TemplateTable> templatetables(int length) {
    const QString glid = QStringLiteral("glid"), syid = QStringLiteral("syid");
    QList<TemplateTable> t = {{QStringLiteral("hzb"), glid, {}},   {QStringLiteral("zjb"), glid, {}},
                              {QStringLiteral("csxmb"), syid, {}}, {QStringLiteral("qtcsf"), syid, {}},
                              {QStringLiteral("qtgzf"), syid, {}}, {QStringLiteral("jzjc"), syid, {}},
                              {QStringLiteral("azjc"), syid, {}},  {QStringLiteral("fylist"), glid, {}},
                              {QStringLiteral("qtxmf"), syid, {}}, {QStringLiteral("xtbl"), glid, {}},
                              {QStringLiteral("xmb"), glid, {}},   {QStringLiteral("zlje"), glid, {}}};
    // Position 13 holds a different table for length 15 than for 13 and 14, so the longer list is
    // not simply an extension of the shorter ones.
    if (length >= 13)
        t << (length == 15 ? TemplateTable{QStringLiteral("xtxx"), {}, {}}
                           : TemplateTable{QStringLiteral("tjb"), glid, syid});
    if (length >= 14)
        t << (length == 14 ? TemplateTable{QStringLiteral("tbl土方计算"), glid, QStringLiteral("layerid")}
                           : TemplateTable{QStringLiteral("bb"), {}, {}});
    if (length >= 15) t << TemplateTable{QStringLiteral("bg"), {}, {}};
    return t;
}

// lb is the mode. A numeric xmstid names the template unit directly; any other text is a value of
// the gcgl column lb to search for, used only outside mode 1. The watch is consulted only while
// tjb rows are copied, so only lengths 13 and 14 can be stopped by it.
TemplateOutcome openmbfile(ProjectSession& s, const QString& file, int lb, const QString& xmstid,
                           const db::ReadWatch& watch) {
    if (!s.projectdb || !s.projectdb->isOpen() || !s.curunit) return TemplateOutcome::Failed;
    db::Database& d = *s.projectdb;
    const qint64 unit = *s.curunit;

    db::Database src;
    const QStringList tables = {QStringLiteral("xtxx"), QStringLiteral("gcgl"), QStringLiteral("tjb")};
    try {
        src.open(file, db::OpenMode::ReadOnly);
        // The tables are checked before anything is read from them, so a database of another kind
        // gets a clear message instead of a failed query.
        for (const QString& t : tables)
            if (!src.hasTable(t)) {
                ui::tell(badprojectfile(file, tables), ui::Style::Exclamation);
                return TemplateOutcome::BadFile;
            }
        // A file without a version row passes; one that reads 6.5 is refused.
        if (const auto version = readxtxx(src, QStringLiteral("文件版本"));
            version && num::val(*version) < 7) {
            ui::tell(kTemplateTooOld, ui::Style::Exclamation);
            return TemplateOutcome::TooOld;
        }
    } catch (const db::DbError& e) {
        ui::tell(badprojectfile(file, e), ui::Style::Exclamation);
        return TemplateOutcome::BadFile;
    }
    // A locked template asks for its password; a cancel stops silently.
    if (checkprojectpassword(src, false) == PasswordCheck::Cancelled) return TemplateOutcome::Cancelled;

    // The template unit and how far the table sequence runs.
    double number = 0;
    // " 12 " selects the unit with stid 12, whereas an empty text is not numeric and leads to one
    // of the searches below.
    const bool byid = num::isNumeric(xmstid.trimmed(), &number);
    qint64 srcunit = 0;
    int length = 12;
    QString unitsql;  // what the current unit's gcgl row takes from it
    QVariantList unitparams;
    QVariantMap unitcolumns;
    try {
        // The unit must use the same quota library as the session. The first match in rowid order
        // wins, and an empty xmstid drops the condition on lb.
        if (!byid && lb != 1) {
            QString sql = QStringLiteral("SELECT stid FROM gcgl WHERE dek = ?");
            QVariantList p{s.quotalibname};
            if (!xmstid.isEmpty()) {
                sql += QStringLiteral(" AND lb = ?");
                p << xmstid;
            }
            const QVariant found = src.scalar(sql + QStringLiteral(" ORDER BY rowid LIMIT 1"), p);
            if (found.isNull()) {
                ui::tell(kTemplateWrongLibrary, ui::Style::Exclamation);
                return TemplateOutcome::WrongLibrary;
            }
            srcunit = found.toLongLong();
            // Only prepared here. It runs inside the transaction below, so that gcgl and the
            // tables change together or not at all.
            unitsql = QStringLiteral("UPDATE gcgl SET dek = ? WHERE stid = ?");
            unitparams = {s.quotalibname, unit};
            length = lb == 2 ? 15 : 12;
        } else if (!byid) {
            // Mode 1 without an id takes the first unit that names any library, and the current
            // unit adopts that library and kind.
            db::Recordset rs = src.query(QStringLiteral(
                "SELECT stid, dek, lb FROM gcgl WHERE trim(coalesce(dek, '')) <> '' ORDER BY rowid LIMIT 1"));
            if (rs.eof()) {
                ui::tell(kTemplateNoData, ui::Style::Exclamation);
                return TemplateOutcome::NoData;
            }
            srcunit = rs.field(kStid).toLongLong();
            unitsql = QStringLiteral("UPDATE gcgl SET dek = ?, lb = ? WHERE stid = ?");
            unitparams = {rs.field(QStringLiteral("dek")), rs.field(QStringLiteral("lb")), unit};
            length = 13;
        } else {
            srcunit = qint64(number);
            // An id with lb 2 gives 15, lb 1 gives 14 or 13 depending on libhasgjde, and mode 0
            // gives 12. The id is not checked against gcgl.
            length = lb == 2 ? 15 : lb == 1 ? (s.libraries.libhasgjde ? 14 : 13) : 12;
            if (lb == 1) {
                // Every filled column of the template unit from the sixth on,
                // and its kind (lb): a unit brought in stays a unit project
                // of its class, never a grouping node.
                db::Recordset rs = src.query(QStringLiteral("SELECT * FROM gcgl WHERE stid = ?"), {srcunit});
                if (!rs.eof()) {
                    const QStringList names = rs.fieldNames();
                    // Index 5 is the sixth column. Empty values are passed over so that they do
                    // not blank what the current unit has, and columns the project lacks are left
                    // out.
                    for (int i = 5; i < names.size(); ++i)
                        if (!emptyvalue(rs.field(i)) && d.hasColumn(QStringLiteral("gcgl"), names[i]))
                            unitcolumns.insert(names[i], rs.field(i));
                    // lb is taken by name because it may stand before the sixth column, where the
                    // loop does not look.
                    if (const QVariant kind = rs.field(QStringLiteral("lb")); !emptyvalue(kind))
                        unitcolumns.insert(QStringLiteral("lb"), kind);
                }
            }
        }
    } catch (const db::DbError& e) {
        ui::tell(badprojectfile(file, e), ui::Style::Exclamation);
        return TemplateOutcome::BadFile;
    }

    TemplateSettings settings;
    try {
        // Everything up to the commit counts as one change; an exception leaves the block without
        // committing.
        db::Transaction t(d);
        if (!unitsql.isEmpty()) d.execute(unitsql, unitparams);
        // A column name cannot be bound as a parameter, so it is quoted into the statement while
        // its value is bound.
        for (auto it = unitcolumns.cbegin(); it != unitcolumns.cend(); ++it)
            d.execute(QStringLiteral("UPDATE gcgl SET %1 = ? WHERE stid = ?")
                          .arg(d.quotedColumn(QStringLiteral("gcgl"), it.key())),
                      {it.value(), unit});
        for (const TemplateTable& table : templatetables(length)) replacetable(src, d, table, srcunit, unit, watch);
        // Mode 0 always has length 12, so tjb was not replaced: the unit keeps its own rows, and
        // clearing zjid below detaches them from the programs they used before.
        if (lb == 0) {
            settings.uppertabs = readxtxx(src, QStringLiteral("选项页"));
            settings.lowertabs = readxtxx(src, QStringLiteral("分项选项页"));
            settings.othertools = readxtxx(src, QStringLiteral("其他项目"));
            settings.options = readxtxx(src, QStringLiteral("报表设置"));
            // Every row of the unit is priced again from the new programs.
            d.execute(QStringLiteral("UPDATE tjb SET zjid = 0 WHERE glid = ?"), {unit});
        }
        t.commit();
    } catch (const db::ReadStopped&) {
        throw;  // the caller's watch stopped it: the caller tells
    } catch (const db::DbError& e) {
        ui::tellfailure(e, QStringLiteral("应用计价模板失败，工程未作改动：%1\n").arg(file));
        return TemplateOutcome::Failed;
    }
    // Nothing after this point may read from the template, which is why its settings were
    // collected above.
    src.close();
    if (lb != 0) return TemplateOutcome::Applied;

    // The session must hold the new settings before the refresh, since the hooks and calculations
    // there work from it.
    applysettings(s, settings);
    refreshwindow(s);
    return TemplateOutcome::Applied;
}

}  // namespace gj::project
