/*
 * Reads page rows from gcxxtree and turns them into a plan for a data grid or into the text of a
 * document. For data pages planpage rewrites the stored definition into a query, applyplan leaves
 * it in the session, and readpagequery runs it under an authorizer. For text pages pagetext picks
 * the stored text or a file, and loaddescpage puts the figures of fieldvalues into its markers
 * through fillfields. infopages, readpage and fieldvalues swallow database errors, so their
 * callers cannot tell a failed read from absent rows.
 */
#include "project/info_pages.h"

#include <sqlite3.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QTextCursor>
#include <QTextDocument>

#include "platform/db/authorizer.h"
#include "platform/db/query.h"
#include "platform/db/recordset.h"
#include "platform/numbers/numbers.h"
#include "platform/files/file_access.h"
#include "platform/files/program_folder.h"
#include "platform/ui/messages.h"
#include "project/project_session.h"
#include "project/settings_tables.h"

namespace gj::project {

namespace {

// pagefrom fetches its values by these column names, so the two must change together.
const QString kPageColumns = QStringLiteral("syid, mc, path, nr, row1, row2");
const QString kEarthwork = QStringLiteral("tbl土方计算");
const QString kProvisional = QStringLiteral("zlje");

InfoPage pagefrom(const db::Recordset& rs) {
    return InfoPage{rs.text(QStringLiteral("syid")), rs.text(QStringLiteral("mc")),  rs.text(QStringLiteral("path")),
                    rs.text(QStringLiteral("nr")),   rs.text(QStringLiteral("row1")), rs.text(QStringLiteral("row2"))};
}

// The where text is spliced into the statement, so it must be built from constants of this code,
// with values going through params. The lowest rowid wins when several rows match; no match and a
// database error both give nullopt.
std::optional<InfoPage> firstpage(db::Database& db, const QString& where, const QVariantList& params) {
    try {
        db::Recordset rs = db.query(
            QStringLiteral("SELECT %1 FROM gcxxtree WHERE %2 ORDER BY rowid").arg(kPageColumns, where), params);
        if (rs.eof()) return std::nullopt;
        return pagefrom(rs);
    } catch (const db::DbError&) {
        return std::nullopt;
    }
}

// Pages whose code is a unit's stid belong to that unit.
const QString kNotUnitPage = QStringLiteral("syid NOT IN (SELECT CAST(stid AS TEXT) FROM gcgl)");

// The functions a page definition may call.
QStringList pagefunctions() {
    // SQLite carries out the LIKE operator as a call of its like function, so like has to be
    // listed for definitions that use the operator.
    return {QStringLiteral("format"), QStringLiteral("round"),  QStringLiteral("iif"),    QStringLiteral("nz"),
            QStringLiteral("val"),    QStringLiteral("mid"),    QStringLiteral("left"),   QStringLiteral("right"),
            QStringLiteral("instr"),  QStringLiteral("cstr"),   QStringLiteral("cdbl"),   QStringLiteral("isnull"),
            QStringLiteral("len"),    QStringLiteral("sum"),    QStringLiteral("count"),  QStringLiteral("max"),
            QStringLiteral("min"),    QStringLiteral("avg"),    QStringLiteral("abs"),    QStringLiteral("coalesce"),
            QStringLiteral("ifnull"), QStringLiteral("trim"),   QStringLiteral("substr"), QStringLiteral("length"),
            QStringLiteral("upper"),  QStringLiteral("lower"),  QStringLiteral("like")};
}

// Exactly one statement, and SQLite says it writes nothing.
bool singlereadonly(db::Database& db, const QString& sql) {
    const QByteArray text = sql.toUtf8();
    sqlite3_stmt* stmt = nullptr;
    const char* tail = nullptr;
    // SQLite compiles the first statement and points tail at what follows it inside text, so text
    // must stay alive until tail has been examined. Blank or comment-only input compiles to a null
    // stmt and is refused too.
    if (sqlite3_prepare_v2(db.handle(), text.constData(), int(text.size()), &stmt, &tail) != SQLITE_OK || !stmt) {
        if (stmt) sqlite3_finalize(stmt);
        return false;
    }
    const bool readonly = sqlite3_stmt_readonly(stmt) != 0;
    sqlite3_finalize(stmt);
    if (!readonly) return false;
    // "SELECT 1;" leaves an empty tail and "SELECT 1;;" leaves ";", and both pass; "SELECT 1;
    // SELECT 2" leaves the second select and is refused. A null tail is settled by the first test,
    // so the second does not see it.
    return QByteArray(tail ? tail : "").trimmed().isEmpty() ||
           QByteArray(tail).trimmed() == QByteArray(";");
}

}  // namespace

QList<InfoPage> infopages(db::Database& db) {
    QList<InfoPage> pages;
    try {
        // Pages sharing a syid come in rowid order. An error midway keeps the pages appended so
        // far.
        db::Recordset rs = db.query(
            QStringLiteral("SELECT %1 FROM gcxxtree WHERE %2 ORDER BY syid, rowid").arg(kPageColumns, kNotUnitPage));
        for (; !rs.eof(); rs.moveNext()) pages.append(pagefrom(rs));
    } catch (const db::DbError&) {
    }
    return pages;
}

std::optional<InfoPage> readpage(db::Database& db, const QString& name, std::optional<qint64> curunit) {
    // For unit 12 the row with syid "12" is tried first, then a row that belongs to no unit. The
    // last lookup goes by name alone and can therefore return a page owned by another unit.
    if (curunit)
        if (auto own = firstpage(db, QStringLiteral("mc=? AND syid=?"), {name, QString::number(*curunit)})) return own;
    if (auto page = firstpage(db, QStringLiteral("mc=? AND ") + kNotUnitPage, {name})) return page;
    return firstpage(db, QStringLiteral("mc=?"), {name});
}

std::optional<InfoPage> readpagebycode(db::Database& db, const QString& code) {
    return firstpage(db, QStringLiteral("syid=?"), {code});
}

PageGridLayout setuppagegrid(const InfoPage& page) {
    PageGridLayout l;
    l.row1 = page.row1.split(QLatin1Char('|'));
    // The check guards the list as well as the row count: splitting an empty string gives one
    // empty caption, and row2 would no longer be empty.
    if (!page.row2.isEmpty()) {
        l.rows = l.fixedrows = 3;
        l.row2 = page.row2.split(QLatin1Char('|'));
    }
    // Position is the column number, so an unreadable or negative width becomes 0 instead of being
    // dropped: "1200|x|-5|800" gives 1200, 0, 0, 800. Empty parts are skipped, so a trailing bar
    // adds no column.
    for (const QString& w : page.nr.split(QLatin1Char('|'), Qt::SkipEmptyParts)) {
        bool ok = false;
        const int twips = w.trimmed().toInt(&ok);
        l.widths.append(ok && twips >= 0 ? twips : 0);
    }
    return l;
}

PagePlan planpage(db::Database& db, int position, const QString& nodetext, std::optional<qint64> curunit) {
    PagePlan plan;
    // The first three nodes are decided by place alone; neither the name nor the database is
    // consulted.
    if (position <= 3) {
        plan.kind = PageKind::Text;
        return plan;
    }
    const auto page = readpage(db, nodetext, curunit);
    if (!page) return plan;
    const QString def = page->path;
    // The blank belongs to the search text. A definition without it, an empty one included, makes
    // the page a gcxx section named by the page's syid.
    const int from = def.indexOf(QStringLiteral("from "), 0, Qt::CaseInsensitive);
    if (from < 0) {
        plan.kind = PageKind::Info;
        plan.section = page->syid;
        plan.auxtable = QStringLiteral("gcxx");
        return plan;
    }
    const QString rest = def.mid(from + 5);
    const int blank = rest.indexOf(QLatin1Char(' '));
    const QString table = (blank < 0 ? rest : rest.left(blank)).trimmed();
    // Checked before kind is set, so an unknown table leaves the plan Missing. It also keeps a
    // name that is no table of the project out of the query assembled below.
    if (!validauxtable(db, table)) return plan;  // the grid stays as it was
    plan.kind = PageKind::Side;
    plan.layout = setuppagegrid(*page);
    plan.auxtable = table;
    plan.rowsediting = true;
    const bool provisional = table.compare(kProvisional, Qt::CaseInsensitive) == 0;
    const bool unitrows = table.compare(kEarthwork, Qt::CaseInsensitive) == 0 || provisional;
    // The row key goes last, where the grid's cell saving looks for it.
    if (db.hasColumn(db.tableName(table), QStringLiteral("stid"))) plan.keycolumn = QStringLiteral("stid");
    else if (provisional) plan.keycolumn = QStringLiteral("rowid");
    // With key rowid, "SELECT mc, je from zlje" yields the columns "SELECT mc, je, rowid ".
    // Without a key column the list stays exactly as the definition has it.
    const QString columns = plan.keycolumn.isEmpty() ? def.left(from)
                                                     : def.left(from).trimmed() + QStringLiteral(", ") +
                                                           plan.keycolumn + QLatin1Char(' ');
    // The offset skips one blank and the five letters of "where". For "tbl土方计算 where lb=1" the
    // blank is at 7, so the text from 13 on, trimmed, is "lb=1", and the query ends in "where
    // glid=? and lb=1".
    if (unitrows) {
        // Only the current unit's rows; the unit is bound.
        const QString condition = blank < 0 ? QString() : rest.mid(blank + 1 + 5).trimmed();
        plan.query = columns + QStringLiteral(" from ") + table + QStringLiteral(" where glid=?");
        if (!condition.isEmpty()) plan.query += QStringLiteral(" and ") + condition;
        plan.params = {curunit ? QVariant(*curunit) : QVariant()};
    } else {
        // The definition's own tail is kept whole, with its conditions and ordering; params stays
        // empty because no unit is bound.
        plan.query = columns + def.mid(from);
        plan.colourfirstrow = true;
    }
    if (table.compare(kEarthwork, Qt::CaseInsensitive) == 0) {
        plan.earthwork = true;
        // Looks at the finished query, so it has to follow the block that builds it. The match is
        // on the literal text lb=1, without blanks around the equals sign.
        plan.auxtablekind = plan.query.contains(QStringLiteral("lb=1"), Qt::CaseInsensitive) ? 1 : 2;
    }
    return plan;
}

void applyplan(ProjectSession& session, const PagePlan& plan) {
    if (plan.kind != PageKind::Info && plan.kind != PageKind::Side) return;
    session.auxtable = plan.auxtable;
    // An Info plan empties the query and its parameters; otherwise those of an earlier side page
    // would remain beside the table gcxx.
    session.auxpagequery = plan.kind == PageKind::Side ? plan.query : QString();
    session.auxpageparams = plan.kind == PageKind::Side ? plan.params : QVariantList();
    if (plan.earthwork) session.auxtablekind = plan.auxtablekind;
}

bool readpagequery(db::Database& db, const QString& sql, const QVariantList& params,
                   const std::function<void(const QStringList& columns)>& columns,
                   const std::function<void(const db::Query& row)>& row) {
    if (!db.isOpen() || sql.trimmed().isEmpty()) return false;
    try {
        if (!singlereadonly(db, sql)) return false;
        // The scope is declared before the query and lasts to the end of the try block, so
        // compiling and stepping both fall under it, and an exception ends it as well. The table
        // list is fetched before the restrictions take hold.
        db::AuthorizerScope scope(db, db.tables(), pagefunctions());
        db::Query q(db, sql);
        q.bind(params);
        QStringList names;
        for (int c = 0; c < q.columnCount(); ++c) names << q.columnName(c);
        // Handed over before the first row, so a reader learns the columns even when the result
        // has no rows.
        columns(names);
        while (q.next()) row(q);
        return true;
    } catch (const db::DbError&) {
        return false;
    }
}

std::optional<PageData> runpagequery(db::Database& db, const QString& sql, const QVariantList& params) {
    PageData data;
    const bool ran = readpagequery(
        db, sql, params, [&data](const QStringList& columns) { data.columns = columns; },
        [&data](const db::Query& q) {
            QVariantList values;
            values.reserve(q.columnCount());
            for (int c = 0; c < q.columnCount(); ++c) values.append(q.value(c));
            data.rows.append(std::move(values));
        });
    // Rows gathered before a failure are discarded with data; the caller gets a whole result or
    // none.
    return ran ? std::optional<PageData>(std::move(data)) : std::nullopt;
}

PageData infosection(db::Database& db, const QString& section) {
    // When the query cannot run, the fallback still names the five columns, so the caller has the
    // same shape with no rows.
    return runpagequery(db, QStringLiteral("SELECT id, bl, mc, nr, stid FROM gcxx WHERE syid=? ORDER BY id"), {section})
        .value_or(PageData{{QStringLiteral("id"), QStringLiteral("bl"), QStringLiteral("mc"), QStringLiteral("nr"),
                            QStringLiteral("stid")},
                           {}});
}

bool validauxtable(db::Database& db, const QString& name) {
    return !name.isEmpty() && !db.tableName(name).isEmpty();
}

// ---- fields ----

namespace {

// The variables the project summary writes into every unit are figures of
// the whole project already (its total, its static total, its cost per
// square metre): taken as they stand, never added up over the units.
bool projectfigure(const QString& key) {
    // The comparison is exact and in lower case, so keys must be lowered first, as the xtbl query
    // in fieldvalues does.
    return key == QLatin1String("xzzj") || key == QLatin1String("jtzzj") || key == QLatin1String("jjzb");
}

// The decimals the fee summary shows totals with (合价小数位), 2 by default.
int totaldecimals(db::Database& db) {
    const int decimals = num::patternDecimals(readxtxx(db, QStringLiteral("合价小数位")).value_or(QString()));
    // A negative count means no usable pattern; 0 is a valid setting and is kept.
    return decimals >= 0 ? decimals : 2;
}

}  // namespace

// Works in three passes: totals from the units, then the gcxx rows in their order, then the
// variables gcxx did not name. Keys in totals are lower case, while the result keeps the spelling
// gcxx uses. After a database error the values collected so far are returned.
QList<QPair<QString, QString>> fieldvalues(db::Database& db, std::optional<qint64> curunit) {
    QList<QPair<QString, QString>> values;
    QStringList seen;
    try {
        // Every figure a page shows is the project's: a unit variable is
        // the sum over the units of what each unit's fee summary shows for
        // it (rounded to its decimals first, so the page adds up with the
        // units' summaries), zzj the units' totals; never a figure typed
        // into (or kept by) the project's information, nor one unit's.
        const int decimals = totaldecimals(db);
        const auto shown = [decimals](double v) { return num::roundHalfAway(v, decimals); };
        const auto text = [decimals](double v) { return num::formatDecimals(v, decimals); };
        const QString units = QStringLiteral("SELECT stid FROM gcgl WHERE trim(coalesce(dek, '')) <> ''");
        QHash<QString, double> totals;
        QStringList order;  // the variables in the order the units list them
        QHash<QString, double> projectfigures;
        for (db::Recordset rs = db.query(QStringLiteral("SELECT lower(bl), je, glid FROM xtbl WHERE glid IN (%1) AND "
                                                        "trim(coalesce(bl, '')) <> '' ORDER BY glid, rowid")
                                             .arg(units));
             !rs.eof(); rs.moveNext()) {
            const QString key = rs.field(0).toString();
            const double je = rs.field(1).toDouble();
            // Has to come before totals is written, since both branches below create the entry.
            if (!totals.contains(key)) order.append(key);
            if (projectfigure(key)) {
                // The current unit's, else the first unit's.
                if (!projectfigures.contains(key) || (curunit && rs.field(2).toLongLong() == *curunit))
                    projectfigures.insert(key, je);
                // Overwrites instead of adding: three units that each hold 500 show 500, not 1500.
                // With units 3, 7 and 9 and unit 7 current, the figure of 3 is taken first, 7
                // replaces it, and 9 is ignored.
                totals.insert(key, shown(projectfigures.value(key)));
            } else {
                // Rounding comes before adding: at 2 decimals 100.004 and 200.004 give 300.00,
                // where the raw sum would round to 300.01.
                totals[key] += shown(je);
            }
        }
        double zzj = 0;
        // Tells a project without such units from one whose units total zero; the latter still
        // shows a zzj of zero.
        bool anyunit = false;
        for (db::Recordset rs = db.query(QStringLiteral("SELECT zj FROM gcgl WHERE stid IN (%1)").arg(units)); !rs.eof();
             rs.moveNext()) {
            zzj += shown(rs.field(0).toDouble());
            anyunit = true;
        }
        if (anyunit) {
            if (!totals.contains(QStringLiteral("zzj"))) order.prepend(QStringLiteral("zzj"));
            // Replaces whatever sum a unit variable named zzj may have built up in the loop above.
            totals.insert(QStringLiteral("zzj"), zzj);
        }
        if (totals.contains(QStringLiteral("zzj"))) {
            // Entering zzj as seen before gcxx is read puts it first in the result and makes a
            // gcxx row of that name drop out.
            seen.append(QStringLiteral("zzj"));
            values.append({QStringLiteral("zzj"), text(totals.value(QStringLiteral("zzj")))});
        }
        db::Recordset rs = db.query(QStringLiteral("SELECT bl, nr FROM gcxx WHERE bl IS NOT NULL ORDER BY syid, id"));
        for (; !rs.eof(); rs.moveNext()) {
            const QString key = rs.text(QStringLiteral("bl"));
            // The first row of a key in syid, id order wins; later ones are skipped whatever their
            // case.
            if (key.isEmpty() || seen.contains(key, Qt::CaseInsensitive)) continue;
            seen.append(key);
            // A unit total takes precedence over the text in nr, which is used just for keys no
            // unit carries.
            const auto total = totals.constFind(key.toLower());
            values.append({key, total != totals.cend() ? text(*total) : rs.text(QStringLiteral("nr"))});
        }
        // Variables the information does not name: the project's figures too.
        for (const QString& key : order) {
            if (seen.contains(key, Qt::CaseInsensitive)) continue;
            seen.append(key);
            values.append({key, text(totals.value(key))});
        }
    } catch (const db::DbError&) {
    }
    return values;
}

QStringList fielditems(db::Database& db, std::optional<qint64> curunit) {
    QStringList items;
    // fieldinsertion splits on this same character, so both must change together.
    const QString dash = QStringLiteral("—");
    try {
        db::Recordset rs = db.query(
            QStringLiteral("SELECT bl, mc FROM gcxx WHERE syid IN ('0103','0104') ORDER BY syid, id"));
        for (; !rs.eof(); rs.moveNext())
            items.append(rs.text(QStringLiteral("bl")) + dash + rs.text(QStringLiteral("mc")));
        if (curunit) {
            db::Recordset vs = db.query(QStringLiteral("SELECT bl, mc FROM xtbl WHERE glid=? ORDER BY rowid"), {*curunit});
            for (; !vs.eof(); vs.moveNext())
                items.append(vs.text(QStringLiteral("bl")) + dash + vs.text(QStringLiteral("mc")));
        }
    } catch (const db::DbError&) {
    }
    return items;
}

int fillfields(QTextDocument& doc, const QList<QPair<QString, QString>>& values, UnknownField unknown) {
    // The short marker is its own alternative because "<#>" has a single # and cannot match the
    // second form. Excluding #, < and > from the key stops a match from running across into a
    // neighbouring marker.
    static const QRegularExpression field(QStringLiteral("<#>|<#([^#<>]*)#>"));
    int count = 0;
    QTextCursor at(&doc);
    for (;;) {
        QTextCursor found = doc.find(field, at);
        if (found.isNull()) break;
        const QString text = found.selectedText();
        // "<#zjf#>" has 7 characters, so 3 are taken from position 2: zjf. "<##>" gives an empty
        // key, and "<#>" is too short to cut and counts as empty too.
        const QString key = text.size() > 3 ? text.mid(2, text.size() - 4) : QString();
        const auto it = key.isEmpty() ? values.end()
                                      : std::find_if(values.begin(), values.end(), [&](const QPair<QString, QString>& v) {
                                            return v.first.compare(key, Qt::CaseInsensitive) == 0;
                                        });
        // With Blanks an empty value is treated like a missing one, so the form keeps its width.
        // In the other modes an empty value is inserted and counted.
        if (it != values.end() && (unknown != UnknownField::Blanks || !it->second.isEmpty())) {
            // Inserted as text: a value holding "<" or "&" stays text.
            found.insertText(it->second);
            ++count;
        } else if (unknown == UnknownField::Remove) {
            found.removeSelectedText();
        } else if (unknown == UnknownField::Blanks) {
            // An unknown "<#zjf#>" becomes seven blanks. Inserting an empty string still deletes
            // the selected marker.
            found.insertText(key.isEmpty() ? QString() : QString(text.size(), QLatin1Char(' ')));
        }
        // The search resumes behind the inserted text, so a value that itself contains "<#x#>" is
        // not expanded again, and a kept marker is not found twice.
        at = found;
        at.clearSelection();
    }
    return count;
}

QString fieldinsertion(const QString& item) {
    const int dash = item.indexOf(QStringLiteral("—"));
    if (dash < 0) return {};
    // The first dash ends the key: "zjf—a—b" gives "<#zjf#>". An item starting with the dash gives
    // "<##>", which fillfields treats as an empty key.
    return QStringLiteral("<#") + item.left(dash) + QStringLiteral("#>");
}

namespace {

bool htmpage(const QString& path) {
    const QString suffix = QFileInfo(path).suffix();
    return suffix.compare(QStringLiteral("htm"), Qt::CaseInsensitive) == 0 ||
           suffix.compare(QStringLiteral("html"), Qt::CaseInsensitive) == 0;
}

// The page file of a stored path (see pagetext).
std::optional<QString> pagefile(const QString& stored, const QString& programfolder, int position) {
    const QString path = stored.trimmed();
    if (path.isEmpty() || !htmpage(path)) return std::nullopt;
    // An absolute path whose file does not exist is not given up here; its file name is still
    // looked up below.
    if (QFileInfo(path).isAbsolute() && QFileInfo(path).isFile()) return path;
    if (programfolder.isEmpty()) return std::nullopt;
    const QDir pages(QDir(programfolder).filePath(QStringLiteral("用户报表")));
    static const QString kinds[] = {QStringLiteral("封面"), QStringLiteral("填表说明"), QStringLiteral("总说明")};
    QStringList folders;
    // The range check protects the index into kinds. Position 1 searches 封面 and then 用户报表; a
    // position outside 1 to 3 searches 用户报表 alone.
    if (position >= 1 && position <= 3) folders << pages.filePath(kinds[position - 1]);
    folders << pages.path();
    // A path written on another machine is looked up by its file name.
    QString slashed = path;
    slashed.replace(QLatin1Char('\\'), QLatin1Char('/'));
    // Backslashes are turned first, since they separate nothing outside Windows: "D:\x\a.htm"
    // gives "a.htm".
    const QString name = slashed.section(QLatin1Char('/'), -1);
    for (const QString& folder : folders) {
        // A relative path is tried with its subfolders before its bare name, and both are tried in
        // one folder before the next folder's turn.
        if (!QFileInfo(slashed).isAbsolute())
            if (const auto file = files::ProgramFolder::inside(folder, slashed); file && QFileInfo(*file).isFile())
                return file;
        if (const auto file = files::ProgramFolder::fileIn(folder, name); file && QFileInfo(*file).isFile())
            return file;
    }
    return std::nullopt;
}

}  // namespace

QString pagetext(const InfoPage& page, const QString& programfolder, int position) {
    // Stored text wins without touching the disk. A file that cannot be read gives an empty text,
    // and the reason is not passed on.
    if (!page.nr.isEmpty()) return page.nr;
    const auto path = pagefile(page.path, programfolder, position);
    if (!path) return {};
    return readpagefile(*path).value_or(QString());
}

std::optional<QString> readpagefile(const QString& path, QString* error) {
    const QString shown = QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath());
    const auto refuse = [error](const QString& why) {
        if (error) *error = why;
        return std::nullopt;
    };
    const auto toolarge = [&](qint64 bytes) {
        return refuse(QStringLiteral("文件[%1]过大（%2 KB），超过页面文件的上限 %3 KB，未能读入。")
                          .arg(shown)
                          .arg(bytes / 1024)
                          .arg(kMostPageBytes / 1024));
    };
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        const QString why = files::unreadable(path);
        return refuse(why.isEmpty() ? QStringLiteral("文件[%1]不能读取：%2").arg(shown, f.errorString()) : why);
    }
    if (f.size() > kMostPageBytes) return toolarge(f.size());
    // In pieces up to one past the limit: a file that grows meanwhile, or
    // a device that never ends, is refused as well.
    QByteArray bytes;
    // A file of exactly kMostPageBytes is accepted after 64 full pieces. One more piece ends the
    // loop, so the buffer holds at most 64 KB beyond the limit.
    while (bytes.size() <= kMostPageBytes) {
        const QByteArray piece = f.read(64 * 1024);
        if (piece.isEmpty()) break;
        bytes += piece;
    }
    if (bytes.size() > kMostPageBytes) return toolarge(bytes.size());
    return QString::fromUtf8(bytes);
}

QString loaddescpage(db::Database& db, const InfoPage& page, std::optional<qint64> curunit,
                     const QString& programfolder, int position, bool filled) {
    const QString text = pagetext(page, programfolder, position);
    // Editing must get the text with its markers. The filled version has lost them, so storing it
    // would freeze the figures into the page.
    if (!filled || text.isEmpty()) return text;
    QTextDocument doc;
    // Plain text has to go in as such, because setHtml would collapse its line breaks.
    if (Qt::mightBeRichText(text)) doc.setHtml(text);
    else doc.setPlainText(text);
    fillfields(doc, fieldvalues(db, curunit), UnknownField::Blanks);
    return doc.toHtml();
}

bool savedescpage(db::Database& db, const InfoPage& page, const QString& html) {
    try {
        // Both syid and mc must match, and rows sharing both are updated together. SQLite counts a
        // matched row even if the text is unchanged, so false means no such row or an error.
        return db.execute(QStringLiteral("UPDATE gcxxtree SET nr=? WHERE syid=? AND mc=?"), {html, page.syid, page.mc}) >
               0;
    } catch (const db::DbError&) {
        return false;
    }
}

// ---- basis and unit pages ----

void writebasis(db::Database& db, const QString& text) {
    try {
        // The row is added when the setting does not exist yet. A database error is dropped
        // without telling the caller.
        writextxx(db, QStringLiteral("编制依据"), text, RowWrite::AddWhenMissing);
    } catch (const db::DbError&) {
    }
}

QString readbasis(db::Database& db) {
    try {
        // A missing setting and a failed read both come back as an empty text.
        return readxtxx(db, QStringLiteral("编制依据")).value_or(QString());
    } catch (const db::DbError&) {
        return {};
    }
}

UnitPageResult createunitdescription(ProjectSession& session) {
    db::Database* db = session.projectdb.get();
    if (!db || !db->isOpen()) return UnitPageResult::NoProjectPage;
    const auto master = readpagebycode(*db, QStringLiteral("0101"));
    // NoProjectPage also covers a missing current unit, a closed database and a failed insert.
    // These checks and the one for an existing page precede the question, so the user is not asked
    // in vain.
    if (!master || !session.curunit) return UnitPageResult::NoProjectPage;
    const QString code = QString::number(*session.curunit);
    if (readpagebycode(*db, code)) return UnitPageResult::Existed;
    if (ui::ask(QStringLiteral("是否为当前工程创建单独的编制说明?"), ui::Style::QuestionInformation) != ui::Answer::Yes)
        return UnitPageResult::Declined;
    try {
        // The unit's stid as syid is what makes readpage prefer this row and infopages leave it
        // out. The name is copied so the same node finds it; the text is a copy, so later edits of
        // either page leave the other alone.
        db->execute(QStringLiteral("INSERT INTO gcxxtree (syid, mc, path, nr) VALUES (?, ?, ?, ?)"),
                    {code, master->mc, master->path, master->nr});
    } catch (const db::DbError& e) {
        ui::tellfailure(e);
        return UnitPageResult::NoProjectPage;
    }
    return UnitPageResult::Created;
}

// ---- lower trees ----

TreeAction treeaction(int tree, int image) {
    switch (tree) {
    case 0: return TreeAction::LoadPage;
    // Tree 4 is the one tree where the image decides; the others go by their number alone.
    case 4: return image == 6 ? TreeAction::Workbook : TreeAction::BrowseLibrary;
    case 1: case 2: case 3: case 7: case 8: return TreeAction::BrowseLibrary;
    case 5: return TreeAction::ResourceFilter;
    case 6: return TreeAction::Report;
    default: return TreeAction::None;
    }
}

std::optional<QString> workbookpath(const QString& programfolder, const QString& nodetext) {
    // With both separators refused, the node text can name just a file directly in 主材文件, not a
    // path through other folders.
    if (nodetext.isEmpty() || nodetext.contains(QLatin1Char('/')) || nodetext.contains(QLatin1Char('\\')))
        return std::nullopt;
    const auto path = files::ProgramFolder::inside(QDir(programfolder).filePath(QStringLiteral("主材文件")),
                                                   nodetext + QStringLiteral(".xls"));
    if (!path || !QFileInfo(*path).isFile()) return std::nullopt;
    return path;
}

}  // namespace gj::project
