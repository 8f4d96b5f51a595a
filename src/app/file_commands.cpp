/*
 * Carries out file commands of the main window: saving under another name, deriving a budget file,
 * taking over data from other files, storing and loading tables, previewing reports and applying
 * template scripts. The project and the window's state are read from the ProjectSession passed in.
 * Save-as writes the target, makes a fresh working copy and only then moves the session to it; the
 * budget file instead lends the session a temporary database and afterwards gives the old one
 * back. What has to be shown in the project window goes through the port of the context, which may
 * be null.
 */
#include "app/file_commands.h"

#include <QDir>
#include <QSet>
#include <QFile>
#include <QFileInfo>

#include "app/desktop_shell.h"
#include "app/file_open_dialog.h"
#include "app/open_project.h"
#include "app/project_window_port.h"
#include "app/working_copy.h"
#include "calc/fee_grid_files.h"
#include "calc/fee_tables.h"
#include "exchange/project_import.h"
#include "exchange/template_script.h"
#include "platform/common/item_file.h"
#include "platform/common/region_database.h"
#include "platform/common/shared_procedures.h"
#include "platform/db/database.h"
#include "platform/db/write_ahead_log.h"
#include "platform/db/recordset.h"
#include "platform/files/durable_files.h"
#include "platform/files/file_list.h"
#include "platform/files/program_folder.h"
#include "platform/grid/grid_file.h"
#include "platform/ui/messages.h"
#include "prices/command_hooks.h"
#include "project/copy_origin.h"
#include "project/file_companions.h"
#include "project/pricing_template.h"
#include "project/project_copy.h"
#include "project/project_error.h"
#include "project/project_references.h"
#include "project/project_session.h"
#include "project/settings_tables.h"
#include "project/window_slots.h"
#include "reports/report_services.h"
#include "sheet/refresh_row.h"

namespace gj::app {

namespace {

const QString kProjectFilter = QStringLiteral("造价文件|*.vxqd|");
const QString kProjectsFolder = QStringLiteral("我的工程文件");
const QString kTemplatesFolder = QStringLiteral("模板文件");

QString native(const QString& path) { return QDir::toNativeSeparators(path); }

// The session may hold no database object or a closed one; commands ask this before they touch
// projectdb.
bool hasproject(const project::ProjectSession& s) { return s.projectdb && s.projectdb->isOpen(); }

QString folderin(const QString& home, const QString& name) { return QDir(home).filePath(name); }

// ---- save as ----

// Whether another window works on `canonical`.
bool openelsewhere(const project::ProjectSession& s, const FileCommandContext& ctx, const QString& canonical) {
    // Without a list of windows no conflict can be found, so the answer is false. Both sides are
    // compared in canonical form, since one file can be written as several paths; `s` itself is
    // passed over.
    if (!ctx.windows) return false;
    for (int n = 0; n < project::WindowSlots::kSlotCount; ++n) {
        const project::ProjectSession* other = ctx.windows->session(n);
        if (other && other != &s && !other->projectpath.isEmpty() &&
            canonicalprojectpath(other->projectpath) == canonical)
            return true;
    }
    return false;
}

QString saveasfailed(const QString& file, const QString& why) {
    return QStringLiteral("另存工程文件失败：%1\n%2").arg(native(file), why);
}

// The new working copy of the written target, under its lock; the copy is
// opened as a project database. Throws ProjectError on any failure, after
// removing a copy it made.
std::unique_ptr<db::Database> makeworkingcopy(const QString& canonical, const QString& copy, WorkingCopyLock& lock) {
    // The lock comes first: until it is held, the copy under this name may be in use, and the
    // steps below delete and rewrite it.
    if (!lock.acquire(copy)) throw project::ProjectError(saveasfailed(canonical, kProjectInUse));
    // A copy of that name left behind belongs to the file just replaced.
    if (QFileInfo::exists(copy)) discardworkingcopy(copy);
    project::CopyOrigin origin{canonical, {}};
    // The stamp is taken from the target as just written, so it describes the very state the copy
    // is made from. Without a stamp the origin still names its file.
    if (const auto stamp = project::stampof(canonical)) origin.stamps << *stamp;
    project::writecopyorigin(copy, origin);
    try {
        project::copyprojectfile(canonical, copy);
        auto d = std::make_unique<db::Database>();
        d->open(copy, db::OpenMode::ReadWrite);
        // Switched on here because the session takes this database over as it is and does not open
        // it again.
        db::usewriteaheadlog(*d);
        return d;
    } catch (const project::CopyError& e) {
        discardworkingcopy(copy);
        // Told of the file the user chose, not of the program's copy of it.
        throw e.retold(QStringLiteral("另存工程文件失败："), canonical);
    } catch (const db::DbError& e) {
        // A copy that was made but could not be opened is removed again, and the message speaks of
        // the file the user chose.
        discardworkingcopy(copy);
        const QString why = project::writefailure(e);
        throw project::ProjectError(saveasfailed(canonical, why), project::userfiledetail(canonical, why));
    }
}

// The new name in the project: the top unit, the project's name and the
// root of the unit tree.
void nametitle(project::ProjectSession& s, const QString& title) {
    // The two rows change in one transaction, so the file cannot hold the new name in one place
    // and the old in the other. A database error is told to the user and not thrown; the caller
    // carries on.
    try {
        db::Transaction tx(*s.projectdb);
        s.projectdb->execute(QStringLiteral("UPDATE gcgl SET mc = ? WHERE stid = 1"), {title});
        s.projectdb->execute(QStringLiteral("UPDATE gcxx SET nr = ? WHERE bl = 'ysmc'"), {title});
        tx.commit();
    } catch (const db::DbError& e) {
        ui::tellfailure(e, QStringLiteral("工程名称未能改为[%1]：").arg(title));
    }
    project::UnitTree& tree = s.window.unittree;
    // first() is negative for an empty tree, which has no root to rename.
    if (tree.first() >= 0) tree.settext(tree.first(), title);
}

// The project's name as its file and its tree hold it, to be put back.
struct ProjectName {
    // Kept as QVariant so that a value which was null goes back as null and not as an empty text.
    QVariant node, title;
    QString treetext;
};

// Must run before nametitle, which overwrites all three places read here.
ProjectName projectname(project::ProjectSession& s) {
    ProjectName n;
    try {
        n.node = s.projectdb->scalar(QStringLiteral("SELECT mc FROM gcgl WHERE stid = 1"));
        n.title = s.projectdb->scalar(QStringLiteral("SELECT nr FROM gcxx WHERE bl = 'ysmc'"));
    } catch (const db::DbError&) {
    }
    const project::UnitTree& tree = s.window.unittree;
    if (tree.first() >= 0) n.treetext = tree.node(tree.first()).text;
    return n;
}

// Counterpart of nametitle with the remembered values: the same two rows in one transaction, then
// the text of the tree's root.
void restorename(project::ProjectSession& s, const ProjectName& n) {
    try {
        db::Transaction tx(*s.projectdb);
        s.projectdb->execute(QStringLiteral("UPDATE gcgl SET mc = ? WHERE stid = 1"), {n.node});
        s.projectdb->execute(QStringLiteral("UPDATE gcxx SET nr = ? WHERE bl = 'ysmc'"), {n.title});
        tx.commit();
    } catch (const db::DbError& e) {
        ui::tellfailure(e);
    }
    project::UnitTree& tree = s.window.unittree;
    if (tree.first() >= 0) tree.settext(tree.first(), n.treetext);
}

// ---- budget file ----

// The window's own database, unit and library while the budget file is
// worked on, and back on every way out.
class BudgetScope {
public:
    // Unit and library are remembered at construction, so the scope has to be created before
    // budgetfile starts setting them for each unit.
    explicit BudgetScope(project::ProjectSession& s)
        : m_s(s), m_unit(s.curunit), m_library(s.quotalibname) {}
    ~BudgetScope() { restore(); }
    void enter(std::unique_ptr<db::Database> budget) {
        // The window's database is moved aside first; assigning the budget straight away would
        // destroy it.
        m_own = std::move(m_s.projectdb);
        m_s.projectdb = std::move(budget);
        m_entered = true;
    }
    // May be called early and again by the destructor: the flag makes the second call do nothing.
    // It closes and destroys the budget database, so references to it end here, and the file can
    // be renamed or removed only afterwards.
    void restore() {
        if (!m_entered) return;
        m_entered = false;
        if (m_s.projectdb) m_s.projectdb->close();
        m_s.projectdb = std::move(m_own);
        m_s.curunit = m_unit;
        m_s.quotalibname = m_library;
    }

private:
    project::ProjectSession& m_s;
    std::optional<qint64> m_unit;
    QString m_library;
    std::unique_ptr<db::Database> m_own;
    bool m_entered = false;
};

// The budget template of a quota library: the first filegl row of jjlb 3
// of the region database, as a file of 模板文件 that exists.
QString budgettemplate(const QString& home, const QString& library) {
    // Every way of not finding a template gives an empty string: no region database, a failed
    // query, no row, a name that does not fit the folder, or a missing file. The caller then
    // passes over the unit.
    db::Database* region = common::systemdb();
    if (!region) return {};
    QString name;
    try {
        name = region->scalar(QStringLiteral("SELECT file FROM filegl WHERE dek = ? AND jjlb = 3 ORDER BY rowid"),
                              {library})
                   .toString();
    } catch (const db::DbError&) {
        return {};
    }
    if (name.isEmpty()) return {};
    const auto folder = files::ProgramFolder::inside(home, kTemplatesFolder);
    const auto file = folder ? files::ProgramFolder::fileIn(*folder, name + QStringLiteral(".jrys")) : std::nullopt;
    return file && QFileInfo::exists(*file) ? *file : QString();
}

bool islevelkind(const QString& lb) {
    // The kinds stand run together in one text and are matched as parts of it: "分部" is found and
    // so is a level row, "清单" is not. An empty kind also counts as a level.
    return lb.isEmpty() || QStringLiteral("工程单项分部分项子项").contains(lb);
}

// ---- 引用 ----

QString otherfeetablename(int kind) {
    switch (kind) {
    case 1:
        return QStringLiteral("措施项目费");
    case 2:
        return QStringLiteral("其他项目费");
    case 3:
        return QStringLiteral("零星工作费");
    case 4:
        return QStringLiteral("工程独立费");
    // Other kinds give an empty name, which leaves the dialog title at plain "引用".
    default:
        return {};
    }
}

QString askproject(const FileCommandContext& ctx, const QString& title, const QString& filter, const QString& ext2) {
    return common::filedialog({}, 1, folderin(ctx.programfolder, kProjectsFolder), title, filter,
                              QStringLiteral("vxqd"), ext2);
}

}  // namespace

QString budgetdonequestion(const QString& file) {
    return QStringLiteral("已成功生成预算文件[") + file + QStringLiteral("],需打开预算软件后重新计算？");
}

QString batchquestion(const QString& name) {
    return QStringLiteral("是否按当前文件[") + name + QStringLiteral("],对本工程进行自动设置!");
}

QString saveastargetopen(const QString& file) {
    return QStringLiteral("工程文件[") + native(file) + QStringLiteral("]已在另一个窗口中打开，不能另存为该文件！");
}

// ---------------------------------------------------------------------------
// Save as

SaveAsOutcome cgcwj(project::ProjectSession& s, const QString& file, const FileCommandContext& ctx) {
    // Ends in one of five ways: Cancelled without a project or a name, Refused for a file open in
    // another window, Saved when the target is the project's own file, Failed, or Renamed once the
    // window has moved to the new file.
    if (!hasproject(s)) return SaveAsOutcome::Cancelled;
    QString target = file;
    if (target.isEmpty()) {
        const QString folder = ctx.wizardfolder ? ctx.wizardfolder() : ctx.programfolder;
        target = common::filedialog({}, 2, folder, QStringLiteral("另存工程文件"), kProjectFilter,
                                    QStringLiteral("vxqd"), QStringLiteral("vxqd"));
    }
    if (target.isEmpty()) return SaveAsOutcome::Cancelled;
    const QString canonical = canonicalprojectpath(target);
    // Choosing the project's own file is an ordinary save. Going on from here would put a second
    // working copy of the same file under the window. The canonical form catches the same file
    // written differently.
    if (!s.projectpath.isEmpty() && canonicalprojectpath(s.projectpath) == canonical) {
        const project::SaveResult r = project::save(s, 1, ctx.save);
        return r.ok ? SaveAsOutcome::Saved : SaveAsOutcome::Failed;
    }
    // Replacing a file that another window works on would leave that window with a copy of
    // something no longer there, so this is settled before anything is changed.
    if (openelsewhere(s, ctx, canonical)) {
        ui::tell(saveastargetopen(canonical), ui::Style::Exclamation);
        return SaveAsOutcome::Refused;
    }

    // The project takes the new file's name before it is written, so that
    // the file holds the name its window shows; should the write fail, the
    // old name is put back.
    const ProjectName oldname = projectname(s);
    nametitle(s, common::filetitle(canonical));
    // Used by each failure from here to the switch of databases. The session still has its old
    // database then, so putting the name back is enough to undo the change in it.
    const auto failed = [&] {
        restorename(s, oldname);
        return SaveAsOutcome::Failed;
    };
    // The target is written beside itself and renamed; the old file stays
    // until then, and the window keeps working on its copy.
    try {
        project::writeprojectto(s, canonical);
    } catch (const project::CopyError& e) {
        ui::tellfailure(e.retold(QStringLiteral("另存工程文件失败："), canonical));
        return failed();
    } catch (const project::ProjectError& e) {
        ui::tellfailure(e);
        return failed();
    } catch (const db::DbError& e) {
        const QString why = project::writefailure(e);
        ui::tellfailure(project::ProjectError(saveasfailed(canonical, why), project::userfiledetail(canonical, why)));
        return failed();
    }

    const QString copy = workingcopyfor(ctx.programfolder, canonical);
    WorkingCopyLock lock;
    std::unique_ptr<db::Database> next;
    try {
        // The target is already complete on disk at this point. Until this call succeeds the
        // session's database and paths stay as they were.
        next = makeworkingcopy(canonical, copy, lock);
    } catch (const project::ProjectError& e) {
        ui::tellfailure(e);
        return failed();
    }

    // The window goes over to the new copy; the old one goes only now.
    const QString oldcopy = s.workcopypath;
    // No step that is expected to fail lies between here and the end: the new copy is open and
    // locked. The old path was read above because workcopypath is overwritten next.
    if (s.projectdb) s.projectdb->close();
    s.projectdb = std::move(next);
    s.workcopypath = copy;
    s.projectpath = canonical;
    // Hands the lock over to the registry of working copies; the local `lock` must not be relied
    // on afterwards.
    takeworkingcopy(&s, std::move(lock), canonical);
    // The comparison matters when both files lead to the same copy path: without it the copy just
    // opened would be discarded.
    if (!oldcopy.isEmpty() && oldcopy != copy) discardworkingcopy(oldcopy);

    // Told last, so that the window reads the new path from the session.
    if (ctx.port) ctx.port->projectrenamed(s);
    recordsavedproject(canonical);
    return SaveAsOutcome::Renamed;
}

// ---------------------------------------------------------------------------
// Budget file

void makebudgetrows(db::Database& d, int sheetonerows) {
    // One transaction spans all the steps, and the commit is the last statement, so an error on
    // the way leaves none of them half done. The order counts: sheets are merged before parents
    // are sought, and parents are set before bill rows go.
    db::Transaction tx(d);
    // Step 8: sheet 10 merged into sheet 1 when its tab is hidden.
    const QString tabs = d.scalar(QStringLiteral("SELECT nr FROM xtxx WHERE mc = '选项页'")).toString();
    // The flags follow the first "|" and are parted by backslashes. From "x|true\true\false" come
    // three flags, and the third being "false" means that sheet 10 is hidden.
    const QStringList flags = tabs.section(QLatin1Char('|'), 1).split(QLatin1Char('\\'));
    if (flags.size() > 2 && flags.at(2).trimmed().toLower() == QLatin1String("false")) {
        d.execute(QStringLiteral("UPDATE hlb SET lb = 1 WHERE lb = 10"));
        // The shift puts the moved rows behind those of sheet 1: with 40 rows there, syid 3
        // becomes 43. Rows moved here no longer carry bg 10, so the delete that follows meets only
        // the rest.
        d.execute(QStringLiteral("UPDATE tjb SET syid = syid + ?, bg = 1 WHERE bg = 10 AND delb >= 3"),
                  {sheetonerows});
        // coalesce lets rows without a kind be deleted too; compared directly, a null would match
        // nothing and the row would stay.
        d.execute(QStringLiteral("DELETE FROM tjb WHERE bg = 10 AND coalesce(lb, '') <> '工程'"));
    }
    // Step 9: every item under the level row above it.
    QSet<QString> feefiles;  // "glid/id" of the fee files that exist
    {
        // Read into a set once, so that the loop below needs no query for each row. The key joins
        // unit and fee file because ids are looked up within a unit.
        db::Recordset rs = d.query(QStringLiteral("SELECT glid, id FROM fylist"));
        for (; !rs.eof(); rs.moveNext()) feefiles.insert(rs.field(0).toString() + QLatin1Char('/') + rs.field(1).toString());
    }
    // The level row the next items go under; none at a unit's start.
    struct Parent {
        bool found = false;
        qint64 id = 0;
        int lbid = 0;
    };
    Parent parent;
    QVariant unit;
    QList<QVariantList> updates;
    {
        // The order makes one pass enough: within a unit and sheet a level row comes before the
        // items under it. Changes are gathered and carried out after the recordset is gone, so the
        // table is not altered while it is being read.
        db::Recordset rs = d.query(QStringLiteral("SELECT id, glid, lb, lbid, fy FROM tjb ORDER BY glid, bg, syid"));
        for (; !rs.eof(); rs.moveNext()) {
            // A unit's items never go under another unit's rows.
            if (rs.field(1) != unit) {
                unit = rs.field(1);
                // The reset hangs on the unit alone, not on the sheet, so rows of a later sheet
                // may still go under the last level row of the one before.
                parent = Parent{};
            }
            const QString lb = rs.field(2).toString().trimmed();
            if (islevelkind(lb)) {
                parent = Parent{true, rs.field(0).toLongLong(), rs.field(3).toInt()};
                continue;
            }
            // Items ahead of a unit's first level row have nothing to go under and keep their
            // values.
            if (!parent.found) continue;
            QVariant fy = rs.field(4);
            const QString fytext = fy.toString().trimmed();
            // A reference to a fee file the unit does not have is emptied; a valid one is written
            // back unchanged.
            if (!feefiles.contains(unit.toString() + QLatin1Char('/') + fytext)) fy = QString();
            // An item lies one level below its parent: under a level row with lbid 2 it gets lbid
            // 3.
            updates.append(QVariantList{parent.id, parent.lbid + 1, fy, rs.field(0)});
        }
    }
    // Items that stood under a bill are hung on the level row above it here, before the bills are
    // deleted. The other way round they would point at rows that are gone.
    for (const QVariantList& u : updates)
        d.execute(QStringLiteral("UPDATE tjb SET dwxs = ?, lbid = ?, zjid = 0, fy = ? WHERE id = ?"), u);
    // Step 10: a quota budget has no bills, contents or features.
    d.execute(QStringLiteral("DELETE FROM tjb WHERE lb IN ('清单', '内容')"));
    d.execute(QStringLiteral("UPDATE xtxx SET nr = '4' WHERE mc = '计价方式'"));
    d.execute(QStringLiteral("UPDATE gcxx SET nr = '预算' WHERE bl = 'yslb'"));
    d.execute(QStringLiteral("DELETE FROM tznr"));
    // Updating alone would have no effect in a project without this row, so it is added when the
    // count is 0.
    if (d.scalar(QStringLiteral("SELECT COUNT(*) FROM xtxx WHERE mc = '重算工程'")).toInt() == 0)
        d.execute(QStringLiteral("INSERT INTO xtxx (mc, nr) VALUES ('重算工程', '1')"));
    else
        d.execute(QStringLiteral("UPDATE xtxx SET nr = '1' WHERE mc = '重算工程'"));
    tx.commit();
}

// Makes a copy of the project and puts it into the session in place of its database, because
// openmbfile works on a session. Each unit is converted by the template of its library,
// makebudgetrows finishes the rows, and the copy is renamed into place. Returns the path of the
// budget file, or an empty string when the user declines or no file is made.
QString budgetfile(project::ProjectSession& s, const FileCommandContext& ctx) {
    if (!hasproject(s)) return {};
    if (ui::ask(kBudgetQuestion, ui::Style::QuestionExclamation) != ui::Answer::Yes) return {};
    project::save(s, 2, ctx.save);

    const QString folder = folderin(ctx.programfolder, kProjectsFolder);
    QDir().mkpath(folder);
    const QString target = QDir(folder).filePath(project::projecttitle(s) + QStringLiteral(".jrys"));
    // Built beside the target and renamed over it at the end, so an older
    // budget file stays until the new one is complete.
    const QString building = project::companionpath(target, QStringLiteral("budget"));
    // Clears away what an interrupted run may have left under this name before the copy is made.
    project::removedatabasefile(building);
    // Removes the unfinished file and tells why. Once the scope has been entered, restore() must
    // come first, since it closes the database on that file.
    const auto failed = [&](const QString& why) {
        project::removedatabasefile(building);
        ui::tell(why.isEmpty() ? kBudgetFailed : kBudgetFailed + QLatin1Char('\n') + why, ui::Style::Information);
        return QString();
    };

    BudgetScope scope(s);
    try {
        project::copyprojectfile(*s.projectdb, building);
        auto budget = std::make_unique<db::Database>();
        budget->open(building, db::OpenMode::ReadWrite);
        scope.enter(std::move(budget));
    } catch (const project::CopyError& e) {
        return failed(e.why());
    } catch (const db::DbError& e) {
        return failed(e.message());
    }

    // Refers to the budget copy, no longer to the project. It is valid until scope.restore() and
    // must not be touched after that.
    db::Database& d = *s.projectdb;
    struct Unit {
        qint64 stid;
        QString dek, lb;
    };
    QList<Unit> units;
    try {
        // The units are read into a list first, because the templates applied below change the
        // database. Rows without a library in dek are left out.
        db::Recordset rs = d.query(QStringLiteral("SELECT stid, dek, lb FROM gcgl WHERE dek IS NOT NULL ORDER BY rowid"));
        for (; !rs.eof(); rs.moveNext())
            units.append(Unit{rs.field(0).toLongLong(), rs.field(1).toString(), rs.field(2).toString()});
    } catch (const db::DbError& e) {
        scope.restore();
        return failed(e.message());
    }
    if (units.isEmpty()) {
        scope.restore();
        project::removedatabasefile(building);
        ui::tell(kBudgetNoUnit, ui::Style::Information);
        return {};
    }
    // The first unit converted is applied with mode 2 and each later one with 3. A unit without a
    // template does not count: if A has none and B and C do, B gets 2 and C gets 3.
    int mode = 2;
    for (const Unit& u : units) {
        // openmbfile is given no unit or library of its own here, so the session must name them
        // before the call; the scope puts the window's values back.
        s.curunit = u.stid;
        s.quotalibname = u.dek;
        const QString templatefile = budgettemplate(ctx.programfolder, u.dek);
        if (templatefile.isEmpty()) continue;
        const project::TemplateOutcome applied = project::openmbfile(s, templatefile, mode, u.lb);
        if (applied != project::TemplateOutcome::Applied) {
            // The template refused this unit (and said why, unless the copy
            // itself failed): a budget file with a unit left unconverted is
            // no budget file, so none is made.
            scope.restore();
            if (applied == project::TemplateOutcome::Failed) return failed({});
            project::removedatabasefile(building);
            return {};
        }
        mode = 3;
    }
    const grid::GridData* sheet1 = s.window.mstj(1);
    try {
        // The row count is the shift for rows coming over from sheet 10; without a sheet 1 in the
        // window it is 0.
        makebudgetrows(d, sheet1 ? sheet1->rowCount() : 0);
    } catch (const db::DbError& e) {
        scope.restore();
        return failed(e.message());
    }
    // The budget database has to be closed before its file is renamed, and the window has its
    // project back before the question appears.
    scope.restore();
    if (const QString why = files::replacefile(building, target); !why.isEmpty()) return failed(why);

    // The question is asked even without a shell; the answer then opens nothing. The file counts
    // as made either way.
    if (ui::ask(budgetdonequestion(native(target)), ui::Style::Question) == ui::Answer::Yes && ctx.shell)
        ctx.shell->opendocument(target);
    return target;
}

// ---------------------------------------------------------------------------
// 引用

void reference(project::ProjectSession& s, const FileCommandContext& ctx) {
    if (!hasproject(s)) return;
    // The report tab is tested before the grid, because curgrid still names some grid while that
    // tab is in front.
    if (s.window.uppertab == 6) {
        const QString file = askproject(ctx, QStringLiteral("引用报表文件"), kProjectFilter, QStringLiteral("vxqd"));
        if (!file.isEmpty()) project::yybbwj(s, file);
        return;
    }
    switch (s.curgrid) {
    case 1:
    case 10:
    case 19: {
        exchange::ImportSource& source = exchange::importsource();
        // The tag "1" marks a source that is already loaded, and the import window is then shown
        // again without asking for a file. It is set only after loadgc succeeds, so a cancelled or
        // failed choice leads to the question again next time.
        if (source.tag != QLatin1String("1")) {
            const QString file = askproject(ctx, QStringLiteral("导入造价文件"),
                                            QStringLiteral("造价文件|*.vxqd;*.jrys|"), QStringLiteral("jrys"));
            if (file.isEmpty() || !exchange::loadgc(file)) return;
            source.caption = QStringLiteral("导入工程数据");
            source.tag = QStringLiteral("1");
        }
        if (ctx.port) ctx.port->showimport(s);
        return;
    }
    case 6: {
        const QString file = askproject(ctx, QStringLiteral("引用子目取费表"), kProjectFilter, QStringLiteral("vxqd"));
        if (!file.isEmpty()) project::yyzjwj(s, file);
        return;
    }
    case 11: {
        const QString file = askproject(ctx, QStringLiteral("引用") + otherfeetablename(s.feetablekind),
                                        QStringLiteral("工程文件|*.vxqd|"), QStringLiteral("vxqd"));
        if (!file.isEmpty()) project::yyqtwj(s, file);
        return;
    }
    case 12:
        // The slot may be empty, and calling an empty std::function would throw; the command does
        // nothing then.
        if (const auto& press = prices::commandhooks().command1) press(8);  // 引用价格
        return;
    case 13:
        if (const auto& press = prices::commandhooks().command1) press(10);  // 引用取费文件
        return;
    default:
        return;
    }
}

// ---------------------------------------------------------------------------
// Table files

void savegrid(project::ProjectSession& s, const FileCommandContext& ctx) {
    if (!hasproject(s)) return;
    const calc::FeeGridFileKind* kind = calc::feegridfilekindofgrid(s.curgrid, s.feetablekind);
    const grid::GridData* g = s.window.mstj(s.curgrid);
    // No kind means that this grid has no table file of its own, and no grid that there is nothing
    // to write. Both end before a folder is made or a dialog shown.
    if (!kind || !g) return;
    // Only grid 13 suggests a file name, taken from the window's combo box; the others start with
    // an empty one.
    const QString name = s.curgrid == 13 && ctx.port ? ctx.port->feefilecombotext(s) : QString();
    const QString folder = folderin(ctx.programfolder, kind->folder);
    QDir().mkpath(folder);
    const QString file =
        common::filedialog(name, 2, folder, kind->savetitle, kind->filter, kind->extension, kind->extension);
    if (file.isEmpty()) return;
    const grid::GridFileResult r = grid::saveGridFile(*g, file);
    if (!r) ui::tell(r.message, ui::Style::Exclamation);
}

void opengrid(project::ProjectSession& s, const FileCommandContext& ctx) {
    if (!hasproject(s)) return;
    FileOpenDialog& dialog = frmfs();
    const calc::FeeGridFileKind* kind = calc::feegridfilekindofgrid(s.curgrid, s.feetablekind);
    // The fee files of the window's quota library come first, when it has any.
    const std::optional<QString> folder = kind ? calc::feegridfolder(*kind, s.quotalibname) : std::nullopt;
    if (kind && folder)
        dialog.setup(kind->opentitle, QStringLiteral("*.") + kind->extension, *folder);
    else
        dialog.list().refresh();
    // Picks the first file in advance; an empty list has no entry 0 to click.
    if (dialog.list().count() > 0) dialog.clickfile(0);
    if (ctx.port) ctx.port->showopenfile(s, dialog);
}

// ---------------------------------------------------------------------------
// Preview

int previewcode(const project::ProjectSession& s, int infonodeindex) {
    // Later tests overrule earlier ones, so their order is part of the rule: the upper tab wins
    // over the lower tab, and that over the plain grid number.
    int c = s.curgrid;
    if ((s.curgrid == 1 || s.curgrid == 10) && s.window.lowertab == 5) c = 6;
    if (s.window.uppertab == 0) c = infonodeindex == 1 ? -1 : -2;
    if (s.window.uppertab == 3) {
        static const int k[] = {0, 3, 1, 2, 4, 5};
        const int kind = s.feetablekind;
        // The table gives an offset for fee table kinds 1 to 6, and other kinds add 0. Grid 11
        // with kind 2 gives 10 + 11 + 3 = 24.
        c = 10 + s.curgrid + (kind >= 1 && kind <= 6 ? k[kind - 1] : 0);
    }
    return c;
}

// Picks the report in one of two ways: on the report tab the one selected in the catalogue,
// elsewhere the one the bb table lists for the code from previewcode. Both load into the window's
// report object, show the preview and then bring back what the tab showed.
void preview(project::ProjectSession& s, const FileCommandContext& ctx) {
    if (!hasproject(s)) return;
    // The window's report object, which the report tab's viewer shows too.
    reports::ProjectReport own;
    reports::ProjectReport* report = ctx.port ? ctx.port->windowreport(s) : nullptr;
    // The local object serves when there is no port or it offers no report; it lives until this
    // call returns.
    if (!report) report = &own;
    // What the report tab's viewer showed: shown again once the preview is
    // closed (the preview's load takes the report object over).
    const bool tabshowed = report != &own && report->viewer == 1 && report->isloaded();
    // Has to run after showpreview, as it loads into the same report object. The page counter is
    // set back to 1 first, as before the other loads.
    const auto showtabagain = [&] {
        if (!tabshowed) return;
        reports::reportstate().pagecounter = 1;
        reports::loadselected(s, *report, 0);
    };
    if (s.window.uppertab == 6) {
        // On the report tab the preview shows the report selected in the
        // catalogue.
        const auto& selected = s.window.reportselected;
        // Nothing selected or a folder selected leaves no report to load.
        if (!selected || selected->folder) {
            ui::tell(kPreviewNoReport, ui::Style::Information);
            return;
        }
        reports::reportstate().pagecounter = 1;
        QString key = selected->key;
        if (reports::loadview(s, *report, 3, selected->text, key) != reports::ViewLoad::Loaded) {
            report->name = selected->text;
            // After a failed load the object may still hold pages of an earlier report; they are
            // cleared so that the preview does not show them under the new name.
            report->clearpages();
        }
        if (ctx.port) ctx.port->showpreview(s, *report);
        showtabagain();
        return;
    }
    const bool sheet = s.curgrid == 1 || s.curgrid == 10;
    // The totals are brought up to date before the report is loaded, so that it does not print
    // older sums.
    if (sheet) calc::sumunittotals(s);
    reports::reportstate().pagecounter = 1;
    const int c = previewcode(s, ctx.port ? ctx.port->infonodeindex(s) : 0);
    if (sheet) {
        grid::GridData* g = s.window.mstj(s.curgrid);
        if (!g) return;
        const int row = g->currentRow();
        // A lastChild no greater than the row itself means the row has nothing below it. Code 6 is
        // exempt, so it can be previewed from a single item as well.
        if (c != 6 && g->lastChild(row) <= row) {
            ui::tell(kPreviewNeedsNode, ui::Style::Information);
            return;
        }
        // The report reads the rows in the order the sheet shows them.
        try {
            db::Transaction tx(*s.projectdb);
            // Each row from 2 on gets its row number as syid, so the row at 5 is stored with 5.
            // The condition skips rows that already fit, and coalesce makes a null differ from any
            // row number.
            for (int r = 2; r < g->rowCount(); ++r)
                if (const auto id = sheet::gridrowid(*g, r))
                    s.projectdb->execute(
                        QStringLiteral("UPDATE tjb SET syid = ? WHERE id = ? AND coalesce(syid, -1) <> ?"), {r, *id, r});
            tx.commit();
        } catch (const db::DbError& e) {
            ui::tellfailure(e, QStringLiteral("预览未能保存行的次序："));
        }
        // Row 2, where the numbering above begins, is passed as 0 instead of its id; a row without
        // an id gives 0 too.
        reports::reportstate().reportitemid = row == 2 ? 0 : sheet::gridrowid(*g, row).value_or(0);
    }
    QString name;
    try {
        // A row with jjlb 5 fits whatever the pricing mode is; among several matches the lowest
        // rowid wins. A failed query leaves the name empty and ends in the same message as no
        // match.
        name = s.projectdb
                   ->scalar(QStringLiteral("SELECT mc FROM bb WHERE (bti = ? AND jjlb = ?) OR (bti = ? AND jjlb = 5) "
                                           "ORDER BY rowid"),
                            {QString::number(c), s.pricingmode, QString::number(c)})
                   .toString();
    } catch (const db::DbError&) {
    }
    if (name.isEmpty()) {
        ui::tell(kPreviewNoReport, ui::Style::Information);
        return;
    }
    // The preview window is captioned with the title it was asked for; its
    // viewer shows only what this load made (a folder or no node selected in
    // the report tree loads nothing).
    if (reports::loadview(s, *report, 3, name) != reports::ViewLoad::Loaded) {
        report->name = name;
        report->clearpages();
    }
    if (ctx.port) ctx.port->showpreview(s, *report);
    showtabagain();
}

// ---------------------------------------------------------------------------
// Template scripts

QList<BatchFile> batchfiles(const QString& home) {
    // Lists the scripts by name with the first line of each as its title. A file that cannot be
    // read is still listed, with an empty title.
    QList<BatchFile> out;
    files::FileList list;
    list.setpattern(QStringLiteral("*.bti"));
    list.setpath(folderin(home, kTemplatesFolder));
    for (int i = 0; i < list.count(); ++i) {
        QFile f(list.filepath(i));
        QString title;
        if (f.open(QIODevice::ReadOnly))
            title = common::decodetextfile(f.read(64 * 1024)).section(QLatin1Char('\n'), 0, 0).trimmed();
        // completeBaseName cuts only the last suffix: "a.b.bti" becomes "a.b", and applybatchfile
        // gets the file name back by adding ".bti".
        out.append({QFileInfo(list.name(i)).completeBaseName(), title});
    }
    return out;
}

// Takes a name as batchfiles lists it, without extension. False means that no name was picked or
// the user declined; true means that the user agreed.
bool applybatchfile(project::ProjectSession& s, const QString& home, const QString& name) {
    if (name.isEmpty()) {
        ui::tell(kPickBatchFile, ui::Style::Information);
        return false;
    }
    if (ui::ask(batchquestion(name), ui::Style::QuestionExclamation) != ui::Answer::Yes) return false;
    // A plain name inside 模板文件, nothing else.
    const auto folder = files::ProgramFolder::inside(home, kTemplatesFolder);
    const auto file = folder ? files::ProgramFolder::fileIn(*folder, name + QStringLiteral(".bti")) : std::nullopt;
    if (file) exchange::applybti(s, 1, *file);
    return true;
}

}  // namespace gj::app
