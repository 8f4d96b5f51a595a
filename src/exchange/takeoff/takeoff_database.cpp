#include "exchange/takeoff/takeoff_database.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <optional>
#include <set>

#include "calc/rollup.h"
#include "calc/rollup_state.h"
#include "exchange/foreign/import_report.h"
#include "exchange/foreign/import_target.h"
#include "exchange/takeoff/grid_rows.h"
#include "exchange/journals_in_memory.h"
#include "libraries/quota_library.h"
#include "platform/common/shared_procedures.h"
#include "platform/common/short_list.h"
#include "platform/common/tjb_id_run.h"
#include "platform/files/program_folder.h"
#include "platform/db/database.h"
#include "platform/db/recordset.h"
#include "platform/db/table_source.h"
#include "platform/grid/grid_data.h"
#include "platform/numbers/numbers.h"
#include "platform/ui/progress_bar.h"
#include "sheet/sheet_loader.h"
#include "platform/ui/messages.h"
#include "project/project_copy.h"
#include "project/project_error.h"
#include "project/project_open.h"
#include "project/project_session.h"
#include "project/window_slots.h"
#include "sheet/cell_edit.h"
#include "sheet/code_entry.h"
#include "sheet/library_reads.h"
#include "sheet/row_batch.h"
#include "sheet/row_insert.h"
#include "sheet/row_quantity.h"
#include "sheet/sheet_layout.h"
#include "sheet/sheet_services.h"

namespace gj::exchange {
namespace {

const QString kRowsTable = QStringLiteral("分部分项");
const QString kLibrariesTable = QStringLiteral("定额信息");

QString failedtext(const QString& why) { return QStringLiteral("算量数据未能导入，工程未作改动：") + why; }

// The libraries of the takeoff file by number (its first two fields); the
// first row's name is the file's main library.
struct TakeoffLibraries {
    QHash<QString, QString> byid;
    QString main;
};
TakeoffLibraries readlibraries(const db::TableSource& source) {
    TakeoffLibraries l;
    const db::SourceTable t = source.read(kLibrariesTable);
    if (t.columns().size() < 2) return l;
    for (int r = 0; r < t.rowCount(); ++r) {
        const QString id = db::sourcetext(t.cell(r, 0)).trimmed();
        const QString name = db::sourcetext(t.cell(r, 1)).trimmed();
        if (r == 0) l.main = name;
        if (!l.byid.contains(id)) l.byid.insert(id, name);
    }
    return l;
}

// The rows of the file the import brings, sheet by sheet in the order the
// kind takes them, and the rows it cannot use, each with why. The root row
// (lbid 0) is never imported, nor are bills into a quota budget.
struct TakeoffRows {
    QList<db::SourceRow> sheets[2];
    QStringList leftout;
    qsizetype count() const { return sheets[0].size() + sheets[1].size(); }
};

TakeoffRows readrows(const db::SourceTable& t, int kind) {
    TakeoffRows out;
    for (const db::SourceRow& r : t.rows()) {
        const QString where = QStringLiteral("表[%1]第%2行").arg(kRowsTable).arg(r.index() + 1);
        const auto lbid = r.number(QStringLiteral("lbid"));
        if (lbid && *lbid == 0) continue;
        const auto bg = r.number(QStringLiteral("bg"));
        if (!bg || (*bg != 1 && *bg != 2)) {
            out.leftout << where + QStringLiteral("：bg[%1]不是1或2").arg(r.text(QStringLiteral("bg")));
            continue;
        }
        if (!lbid || (*lbid != 1 && *lbid != 2 && *lbid != 3)) {
            out.leftout << where + QStringLiteral("：lbid[%1]不是1、2或3").arg(r.text(QStringLiteral("lbid")));
            continue;
        }
        if (kind == 3 && *lbid == 2) continue;  // a quota budget has no bills
        if (!r.isNull(QStringLiteral("gcl")) && !r.text(QStringLiteral("gcl")).trimmed().isEmpty() &&
            !r.number(QStringLiteral("gcl"))) {
            out.leftout << where + QStringLiteral("：工程量[%1]不是数值").arg(r.text(QStringLiteral("gcl")));
            continue;
        }
        out.sheets[*bg == 1 ? 0 : 1] << r;
    }
    for (int pass = 0; pass < 2; ++pass) {
        if (kind == 3)
            db::sortrows(out.sheets[pass], {QStringLiteral("zj"), QStringLiteral("syid")});
        else if (pass == 0)
            db::sortrows(out.sheets[pass], {QStringLiteral("debh"), QStringLiteral("lbid")});
        else
            db::sortrows(out.sheets[pass], {QStringLiteral("zj"), QStringLiteral("debh"), QStringLiteral("lbid")});
    }
    return out;
}

// The kind the rows go in as: the file's, but a quota budget takes its
// rows as from a quota budget's file (no bills), whatever program measured
// them.
int kindfor(const project::ProjectSession& s, int kind) { return s.pricingmode == 4 ? 3 : kind; }

// A file that brings no row is told, with the rows it could not use.
QString nothingtoimport(const QString& file, const QStringList& leftout) {
    QString text = QStringLiteral("算量文件[%1]中没有可以导入的数据，工程未作改动。").arg(QDir::toNativeSeparators(file));
    if (!leftout.isEmpty())
        text += QStringLiteral("\n%1行数据不能使用：\n").arg(leftout.size()) + common::shortlist(leftout);
    return text;
}

// A file named by data (a library, a template) in a folder of the program
// folder: a plain name only.
std::optional<QString> plainfile(const QString& home, const QString& folder, const QString& name) {
    if (name.trimmed().isEmpty()) return std::nullopt;
    const auto dir = files::ProgramFolder::inside(home, folder);
    return dir ? files::ProgramFolder::fileIn(*dir, name) : std::nullopt;
}

// The window's quota library while rows of another library are looked up.
class LibrarySwitch {
public:
    LibrarySwitch(project::ProjectSession& s, QString programfolder)
        : m_s(s), m_home(std::move(programfolder)), m_path(s.libraries.quotalibpath),
          m_name(s.libraries.quotalibname) {}
    ~LibrarySwitch() {
        restore();
        m_reads.reset();
    }
    // The window's library is read in one transaction while the rows go
    // in (again after each switch): its file is locked once for the
    // import, not once per read.
    void holdreads() {
        m_holding = true;
        m_reads.reset();
        if (m_s.libraries.quotalibdb && m_s.libraries.quotalibdb->isOpen()) m_reads.emplace(*m_s.libraries.quotalibdb);
    }
    // The reads end as the import completes (whatever the row engine may
    // have written into the library stays).
    void endreads() {
        m_holding = false;
        if (m_reads) m_reads->commit();
        m_reads.reset();
    }
    // The library of that name becomes the window's quota library, unless
    // it is already. False when it is neither open nor could be: its file
    // is missing (told once, in `missing`) or cannot be opened.
    bool use(const QString& name) {
        if (name.isEmpty() || isopen(name)) return true;
        if (m_missing.contains(name)) return false;
        const auto file = plainfile(m_home, libraries::kQuotaFolder, name + QStringLiteral(".dde"));
        if (!file || !QFileInfo(*file).isFile() || !open(*file, name)) {
            m_missing << name;
            return false;
        }
        m_switched = true;
        return true;
    }
    void restore() {
        if (!m_switched || m_path.isEmpty()) return;
        m_switched = false;
        open(m_path, m_name);
    }
    // The libraries that could not be opened, in the order first met.
    const QStringList& missing() const { return m_missing; }

private:
    // Whether the window's quota library is the one of that name: the
    // name it was opened under, or its file's own name.
    bool isopen(const QString& name) const {
        return m_s.libraries.quotalibdb && m_s.libraries.quotalibdb->isOpen() &&
               (m_s.libraries.quotalibname == name || QFileInfo(m_s.libraries.quotalibpath).completeBaseName() == name);
    }
    bool open(const QString& path, const QString& name) {
        libraries::OpenDekContext ctx;
        ctx.project = m_s.projectdb.get();
        ctx.curunit = m_s.curunit.value_or(0);
        ctx.pricingmode = m_s.pricingmode;
        // The transaction ends with the connection it was begun on.
        m_reads.reset();
        const bool opened = libraries::opendek(m_s.libraries, path, ctx, name);
        if (opened) m_s.libraries.quotalibpath = path;
        if (m_holding) holdreads();
        return opened;
    }
    project::ProjectSession& m_s;
    QString m_home, m_path, m_name;
    QStringList m_missing;
    bool m_switched = false;
    bool m_holding = false;
    std::optional<db::Transaction> m_reads;
};

// The last quota item of the rows that is looked up in a library: the
// lower tabs follow that one alone, as they show it when the import ends.
const db::SourceRow* lastquota(const TakeoffRows& rows) {
    for (int pass = 1; pass >= 0; --pass)
        for (auto r = rows.sheets[pass].crbegin(); r != rows.sheets[pass].crend(); ++r)
            if (r->number(QStringLiteral("lbid")).value_or(0) == 3 && !r->text(QStringLiteral("deh")).trimmed().isEmpty())
                return &*r;
    return nullptr;
}

// The rows the sheet has refused so far, whatever the refusal.
int heldrows(const sheet::HeldRefusals& refusals) {
    int rows = 0;
    for (const auto& [text, n] : refusals.refusals()) rows += n;
    return rows;
}

// Step 3 for one sheet of the current unit: every row below the anchor
// (the first 单项 row, else the root) goes with its details; the anchor's id.
qint64 clearsheet(db::Database& d, qint64 unit, int sheet) {
    qint64 anchor = d.scalar(QStringLiteral("SELECT id FROM tjb WHERE glid = ? AND bg = ? AND lb = '单项' "
                                            "ORDER BY syid LIMIT 1"),
                             {unit, sheet})
                        .toLongLong();
    QList<std::pair<QVariant, QString>> doomed;
    for (db::Recordset rs = d.query(QStringLiteral("SELECT id, lb FROM tjb WHERE glid = ? AND bg = ? AND lbid > 0 "
                                                   "AND id <> ?"),
                                    {unit, sheet, anchor});
         !rs.eof(); rs.moveNext())
        doomed.append({rs.field(0), rs.field(1).toString()});
    for (const auto& [id, lb] : doomed) sheet::deleterow(d, QString(), id, lb);
    if (anchor == 0)
        anchor = d.scalar(QStringLiteral("SELECT id FROM tjb WHERE glid = ? AND bg = ? ORDER BY syid LIMIT 1"),
                          {unit, sheet})
                     .toLongLong();
    return anchor;
}

}  // namespace

QString takeoffreplacequestion(const QString& title) {
    return QStringLiteral("要生成的工程文件[") + title + QStringLiteral("]已存在,是否替换?");
}

TakeoffTarget takeofftarget(project::ProjectSession* current, const QString& file, int kind,
                            const QString& programfolder, db::Database* region,
                            const std::function<bool(const QString& path)>& isopen) {
    TakeoffTarget t;
    TakeoffLibraries libs;
    const bool intoopen =
        current && current->projectdb && current->projectdb->isOpen() && !current->projectpath.isEmpty();
    try {
        const std::unique_ptr<db::TableSource> source = db::TableSource::open(file);
        libs = readlibraries(*source);
        const db::SourceTable table = source->read(kRowsTable);
        // Nothing is asked, made or cleared for a file that brings no row
        // (to the open project, as the project takes them).
        if (const TakeoffRows rows = readrows(table, intoopen ? kindfor(*current, kind) : kind); rows.count() == 0) {
            ui::tell(nothingtoimport(file, rows.leftout), ui::Style::Exclamation);
            return t;
        }
    } catch (const db::DbError& e) {
        ui::tell(failedtext(e.message()), ui::Style::Exclamation);
        return t;
    }
    if (intoopen) {
        t.go = ui::ask(kTakeoffIntoOpen, ui::Style::QuestionExclamation) == ui::Answer::Yes;
        return t;
    }
    QString name;
    try {
        if (region)
            name = region->scalar(QStringLiteral("SELECT file FROM filegl WHERE dek = ? AND jjlb = ? ORDER BY rowid"),
                                  {libs.main, kind})
                       .toString();
    } catch (const db::DbError&) {
    }
    const auto templates = plainfile(programfolder, QStringLiteral("模板文件"), name + QStringLiteral(".vxqd"));
    if (name.isEmpty() || !templates) {
        ui::tell(kTakeoffNoTemplateRow, ui::Style::Exclamation);
        return t;
    }
    if (!QFileInfo(*templates).isFile()) {
        ui::tell(kTakeoffNoTemplateFile, ui::Style::Exclamation);
        return t;
    }
    const QString title = common::filetitle(file);
    const QString folder = QDir(programfolder).filePath(QStringLiteral("我的工程文件"));
    const QString target = QDir(folder).filePath(title + QStringLiteral(".vxqd"));
    if (QFileInfo::exists(target)) {
        if (isopen && isopen(target)) {
            ui::tell(QStringLiteral("工程文件[") + QDir::toNativeSeparators(target) +
                         QStringLiteral("]已在窗口中打开，不能替换！"),
                     ui::Style::Exclamation);
            return t;
        }
        if (ui::ask(takeoffreplacequestion(title), ui::Style::QuestionExclamation) != ui::Answer::Yes) return t;
    }
    t.go = true;
    t.newproject = target;
    t.templatefile = *templates;
    return t;
}

namespace {

// importtakeoffrows, telling `stopped` when the user stops it.
TakeoffImport importrows(project::ProjectSession& s, const QString& file, int kind, const QString& programfolder,
                         const std::function<void(int sheet)>& showsheet, const QString& stopped) {
    TakeoffImport result;
    if (!s.projectdb || !s.projectdb->isOpen() || !s.curunit) return result;
    db::Database& d = *s.projectdb;
    const qint64 unit = *s.curunit;
    LibrarySwitch library(s, programfolder);
    try {
        std::unique_ptr<db::TableSource> source = db::TableSource::open(file);
        const TakeoffLibraries libs = readlibraries(*source);
        const db::SourceTable table = source->read(kRowsTable);
        // The rows are known before anything is cleared.
        const TakeoffRows rows = readrows(table, kindfor(s, kind));
        result.skipped = rows.leftout;
        if (rows.count() == 0) {
            ui::tell(nothingtoimport(file, rows.leftout), ui::Style::Exclamation);
            result.skipped.clear();
            return result;
        }
        // The rows show on the progress bar; Esc stops the import.
        ui::StoppableRun run(sheet::loadprogress());
        qint64 done = 0;
        const qint64 total = rows.count();
        // Each row's code entry leaves the roll-up of its parents to the
        // roll-up of both sheets at the end, which prices and totals every
        // row as those short ones would have: the import's cost grows with
        // its rows, not with their square.
        const calc::ShortRollupsDeferred deferred(s.rollup);
        // The quotas met again and again are read from the library once.
        const sheet::LibraryReadScope libraryreads(s);
        const JournalsInMemory journals(d);
        const db::SourceRow* const tabsfollow = lastquota(rows);
        // Each row is filled as it stands in the library, without a dialog;
        // the window shows both sheets again once the rows are in.
        sheet::RowBatch rowbatch(s, {s.window.mstj(1), s.window.mstj(10)});
        db::Transaction tx(d);
        library.holdreads();
        // Each new row's id: the mark of used ids is read once for the
        // import, not once per row.
        const common::TjbIdRun ids(d);
        const qint64 anchors[2] = {clearsheet(d, unit, 1), clearsheet(d, unit, 10)};
        sheet::settjb(s, 0);
        // A row the sheet refuses (a quota item with no bill above it) is
        // told once at the end with the number of rows refused alike, not
        // in a box of its own for every such row.
        sheet::HeldRefusals refusals;
        int refused = 0;
        for (int pass = 0; pass < 2; ++pass) {
            const int sheet = pass == 0 ? 1 : 10;
            if (showsheet) showsheet(sheet);
            grid::GridData* g = s.window.mstj(sheet);
            if (!g) continue;
            // The bills are numbered by the roll-up at the end.
            const sheet::DeferredBillNumbers billnumbers(*g);
            GridRows gridrows(*g);
            const qint64 anchor = anchors[pass];
            QHash<QString, qint64> divisions;  // by the takeoff's syid
            std::set<qsizetype> divisionlengths;  // of those syids, but the empty one
            QHash<QString, qint64> bills;      // by the bill code
            qint64 lastdivision = 0, last = 0;
            for (const db::SourceRow& r : rows.sheets[pass]) {
                if (run(done++, total)) throw db::ReadStopped();
                s.cursheet = sheet;
                s.curgrid = sheet;
                const int lbid = int(r.number(QStringLiteral("lbid")).value_or(0));
                const QString mc = r.text(QStringLiteral("mc"));
                // A quota item is looked up in its own library; a library
                // that cannot be opened leaves its items as the file gives
                // them (never priced from another library).
                bool lookup = true;
                if (lbid == 3) {
                    QString id = r.text(QStringLiteral("deid")).trimmed();
                    if (id.isEmpty()) id = QStringLiteral("1");
                    lookup = library.use(libs.byid.value(id));
                }
                const QString code = r.text(lbid == 2 ? QStringLiteral("debh") : QStringLiteral("deh")).trimmed();
                // The row goes under its own parent: a division under the
                // anchor, a bill under the division whose code starts its
                // own (else the last division, else the anchor), a quota
                // item under its bill (else under the last row placed, or
                // the sheet's last row).
                const QString syid = r.text(QStringLiteral("syid")).trimmed();
                qint64 parent = 0;
                int kindcode = lbid;
                if (lbid == 1) {
                    parent = anchor;
                    kindcode = 0;
                } else if (lbid == 2) {
                    // The division whose syid is the longest that starts the bill's.
                    for (auto n = divisionlengths.crbegin(); n != divisionlengths.crend() && !parent; ++n)
                        if (*n <= syid.size()) parent = divisions.value(syid.left(*n));
                    if (!parent) parent = lastdivision ? lastdivision : anchor;
                } else if (lbid == 3) {
                    parent = bills.value(r.text(QStringLiteral("debh")).trimmed(), last);
                }
                int at = parent ? gridrows.of(parent) : -1;
                if (at < g->fixedRows()) {
                    at = g->rowCount() - 1;
                    parent = at >= g->fixedRows() ? g->text(at, g->colCount() - 1).toLongLong() : 0;
                }
                if (at >= g->fixedRows()) g->setCurrentCell(at, 2);
                s.currowid = parent;
                if (sheet::insertrow(s, kindcode, sheet) <= 0) {
                    const int held = heldrows(refusals);
                    if (held == refused)  // not a refusal: a failure, told where it happened
                        result.skipped << (code.isEmpty() ? mc : code) + QStringLiteral(": 当前位置不能插入");
                    refused = held;
                    continue;
                }
                const qint64 id = s.currowid;
                if (lbid == 1) {
                    divisions.insert(syid, id);
                    if (!syid.isEmpty()) divisionlengths.insert(syid.size());
                    lastdivision = id;
                } else if (lbid == 2) {
                    bills.insert(code, id);
                }
                if (lbid == 2 || lbid == 3) last = id;
                if (lbid == 1) {
                    // A division is numbered by the measure whose name holds its own.
                    const QString text = mc.contains(QStringLiteral("模板")) ? QStringLiteral("模板") : mc.left(4);
                    const QString gs = d.scalar(QStringLiteral("SELECT gs FROM csxmb WHERE mc LIKE ? ESCAPE '\\' "
                                                               "AND gs IS NOT NULL ORDER BY rowid"),
                                                {db::likeContains(text)})
                                           .toString();
                    if (!gs.isEmpty()) {
                        d.execute(QStringLiteral("UPDATE tjb SET deh = ? WHERE id = ?"), {gs, id});
                        if (const int row = gridrows.of(id); row >= 0) g->setText(row, 2, gs);
                    }
                } else if (lbid == 2 || lbid == 3) {
                    // A bill code with its running number is looked up without it.
                    QString key = lbid == 2 && code.size() >= 12 ? code.left(code.size() - 3) : code;
                    if (lookup && !key.isEmpty()) {
                        sheet::BatchFill batch;
                        batch.lowertabsskipped = &r != tabsfollow;
                        // The bill's code from the file is written below.
                        batch.billcodeafter = true;
                        const sheet::CodeEntryResult filled = sheet::fillrowfromcode(s, lbid, sheet, key, false, batch);
                        if (filled.outcome == sheet::CodeEntryOutcome::Failed) throw db::DbError(filled.message);
                        if (filled.outcome == sheet::CodeEntryOutcome::NotFound)
                            result.skipped << code + QStringLiteral(": 库中没有，只写入了名称、单位和工程量");
                    }
                    d.execute(QStringLiteral("UPDATE tjb SET deh = ? WHERE id = ?"), {code, id});
                    if (const int row = gridrows.of(id); row >= 0) g->setText(row, 2, code);
                }
                const int row = gridrows.of(id);
                if (row < 0) continue;
                if (!(lbid == 3 && g->text(row, 4).contains(QLatin1Char('^'))))
                    sheet::applycelledit(s, *g, sheet, id, 4, mc);
                const QString dw = r.text(QStringLiteral("dw"));
                sheet::applycelledit(s, *g, sheet, id, 5, dw);
                if (lbid == 3) sheet::applycelledit(s, *g, sheet, id, 7, QString());
                const double gcl = r.number(QStringLiteral("gcl")).value_or(0);
                sheet::applycelledit(s, *g, sheet, id, 8, num::plainText(gcl));
                QString unittext = dw;
                if (lbid == 3) {
                    // A quota item was priced at the quantity its code entry
                    // gave it: it is priced at the one it now holds, and the
                    // rows that follow it take it over, as after a quantity
                    // typed into the cell.
                    sheet::carryquantity(s, *g, row, id, gcl, common::unitfactor(unittext));
                } else if (d.scalar(QStringLiteral("SELECT count(*) FROM tjb WHERE tz = ?"), {QString::number(id)})
                               .toInt() > 0) {
                    sheet::autogcl(s, id, gcl, common::unitfactor(unittext));
                }
                ++result.rows;
            }
        }
        for (qsizetype k = refusals.refusals().size(); k-- > 0;) {
            const auto& [text, rows] = refusals.refusals()[k];
            result.skipped.prepend(QStringLiteral("%1（%2行未导入）").arg(text).arg(rows));
        }
        library.restore();
        for (int sheet : {1, 10}) {
            s.cursheet = sheet;
            calc::rollupsheet(s, 1);
        }
        s.cursheet = 1;
        if (run(total, total)) throw db::ReadStopped();
        library.endreads();
        tx.commit();
        rowbatch.end();
        result.ok = true;
        for (const QString& name : library.missing())
            result.skipped.prepend(QStringLiteral("定额库[") + name +
                                   QStringLiteral("]不存在或不能打开，其子目只写入了编号、名称、单位和工程量"));
        if (showsheet) showsheet(1);
    } catch (const db::DbError& e) {
        library.restore();
        result.skipped.clear();  // nothing came in: the failure is all there is to tell
        s.cursheet = 1;
        if (showsheet) showsheet(1);
        try {
            sheet::settjb(s, 0);
        } catch (const db::DbError&) {
        }
        if (dynamic_cast<const db::ReadStopped*>(&e))
            ui::tell(stopped, ui::Style::Information);
        else
            ui::tell(failedtext(e.message()), ui::Style::Exclamation);
    }
    return result;
}

}  // namespace

TakeoffImport importtakeoffrows(project::ProjectSession& s, const QString& file, int kind,
                                const QString& programfolder, const std::function<void(int sheet)>& showsheet) {
    return importrows(s, file, kind, programfolder, showsheet, kImportStopped);
}

TakeoffImport importtakeoffproject(const TakeoffTarget& target, const QString& file, int kind,
                                   const QString& programfolder, const QString& regioncode) {
    TakeoffImport result;
    try {
        QDir().mkpath(QFileInfo(target.newproject).absolutePath());
        NewProjectFile building(target.templatefile, target.newproject);
        // The session opens the temporary file itself: it is the project's
        // only copy until it is put in place.
        building.db().close();
        {
            project::ProjectSession s(project::WindowSlots::kSlotCount);
            project::OpenContext context;
            context.programfolder = programfolder;
            context.regioncode = regioncode;
            context.userfile = target.newproject;
            if (!project::openfile(s, building.temporary(), context).ok()) return result;  // the opening told why
            result = importrows(s, file, kind, programfolder, {}, kNewProjectStopped);
            s.closedatabases();
        }
        if (result.ok) building.place();
    } catch (const project::CopyError& e) {
        result = {};
        ui::tell(e.textwith(QStringLiteral("工程文件未能生成：")), ui::Style::Exclamation);
    } catch (const db::DbError& e) {
        result = {};
        ui::tell(failedtext(e.message()), ui::Style::Exclamation);
    }
    return result;
}

}  // namespace gj::exchange
