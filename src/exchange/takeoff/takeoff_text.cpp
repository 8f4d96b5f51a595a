#include "exchange/takeoff/takeoff_text.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <optional>

#include "calc/rollup.h"
#include "calc/rollup_state.h"
#include "exchange/takeoff/grid_rows.h"
#include "exchange/journals_in_memory.h"
#include "platform/common/item_file.h"
#include "platform/common/shared_procedures.h"
#include "platform/common/short_list.h"
#include "platform/common/tjb_id_run.h"
#include "platform/db/authorizer.h"
#include "platform/db/database.h"
#include "platform/db/recordset.h"
#include "platform/db/table_source.h"
#include "platform/files/file_access.h"
#include "platform/grid/grid_data.h"
#include "platform/numbers/numbers.h"
#include "platform/ui/messages.h"
#include "platform/ui/progress_bar.h"
#include "exchange/foreign/import_report.h"
#include "project/project_session.h"
#include "sheet/cell_edit.h"
#include "sheet/code_entry.h"
#include "sheet/library_reads.h"
#include "sheet/row_batch.h"
#include "sheet/row_insert.h"
#include "sheet/row_quantity.h"
#include "sheet/sheet_layout.h"
#include "sheet/sheet_loader.h"

namespace gj::exchange {
namespace {

constexpr int kMostTextEntries = 2000;
constexpr int kMostSteelEntries = 500;
constexpr int kMostScriptEntries = 100;

// Column 8 of a sheet holds the quantity, 7 its formula, 5 the unit.
constexpr int kUnitColumn = 5;
constexpr int kFormulaColumn = 7;
constexpr int kQuantityColumn = 8;

QString failedtext(const QString& why) { return QStringLiteral("算量数据未能导入，工程未作改动：") + why; }

// The entries of a file past those read, told with the limit.
QString entriesnotread(qsizetype unread) {
    return QStringLiteral("文件中第%1条以后的%2条数据未读入（每个文件最多读入%1条）")
        .arg(kMostTextEntries)
        .arg(unread);
}

// A quantity as a number's text: ".5" reads as "0.5"; empty when it is no number.
QString numbertext(QString q) {
    q = q.trimmed();
    if (q.startsWith(QLatin1Char('.'))) q.prepend(QLatin1Char('0'));
    return num::isNumeric(q) ? q : QString();
}

}  // namespace

QStringList readtextentries(const QString& text, int most, qsizetype* unread) {
    QStringList out;
    if (unread) *unread = 0;
    for (QStringView line : QStringView(text).split(QLatin1Char('\n'))) {
        if (line.endsWith(QLatin1Char('\r'))) line.chop(1);
        // An empty line holds no entry.
        if (line.trimmed().isEmpty()) continue;
        const qsizetype n = line.size();
        qsizetype i = 0;
        while (i <= n) {
            // Past the entries asked for, the rest are only counted.
            const bool kept = out.size() < most;
            if (!kept && !unread) return out;
            while (i < n && (line[i] == QLatin1Char(' ') || line[i] == QLatin1Char('\t'))) ++i;
            QStringView entry;
            if (i < n && line[i] == QLatin1Char('"')) {
                const qsizetype close = line.indexOf(QLatin1Char('"'), i + 1);
                entry = line.mid(i + 1, (close < 0 ? n : close) - i - 1);
                // What follows the closing quote up to the comma is dropped.
                i = close < 0 ? n : line.indexOf(QLatin1Char(','), close);
                if (i < 0) i = n;
            } else {
                const qsizetype comma = line.indexOf(QLatin1Char(','), i);
                const qsizetype end = comma < 0 ? n : comma;
                entry = line.mid(i, end - i).trimmed();
                i = end;
            }
            if (kept)
                out << entry.toString();
            else if (!entry.isEmpty())  // an empty entry (a comma that ends a line) holds nothing
                ++*unread;
            ++i;  // past the comma, or past the end of the line
        }
    }
    return out;
}

QString readtakeofffile(const QString& path, bool* found) {
    QFile f(path);
    const bool ok = f.open(QIODevice::ReadOnly);
    if (found) *found = ok;
    return ok ? common::decodetextfile(f.readAll()) : QString();
}

TakeoffReport appendquotarows(project::ProjectSession& s, const QList<TakeoffLine>& lines, bool byunit) {
    TakeoffReport report;
    grid::GridData* grid = s.window.mstj(1);
    if (!grid || !s.projectdb || !s.projectdb->isOpen() || !s.curunit || lines.isEmpty()) return report;
    db::Database& d = *s.projectdb;
    const int sheet = s.cursheet;
    s.cursheet = 1;
    s.curgrid = 1;
    if (grid->rowCount() > grid->fixedRows()) grid->setCurrentCell(grid->rowCount() - 1, 2);
    // The lines show on the progress bar; Esc stops the import.
    ui::StoppableRun run(sheet::loadprogress());
    // Each line's code entry leaves the roll-up to the one of the sheet at
    // the end: the cost grows with the lines, not with their square.
    const calc::ShortRollupsDeferred deferred(s.rollup);
    // The quotas met again and again are read from the library once, in
    // one transaction of the library's: its file is locked once.
    const sheet::LibraryReadScope libraryreads(s);
    std::optional<db::Transaction> libraryread;
    if (s.libraries.quotalibdb && s.libraries.quotalibdb->isOpen()) libraryread.emplace(*s.libraries.quotalibdb);
    const JournalsInMemory journals(d);
    GridRows rows(*grid);
    try {
        // Each line is filled as it stands in the library, without a
        // dialog; the window shows the sheet again once the lines are in.
        sheet::RowBatch rowbatch(s, {grid});
        db::Transaction tx(d);
        // Each new row's id: the mark of used ids is read once for the
        // import, not once per row.
        const common::TjbIdRun ids(d);
        int entry = 0;
        for (const TakeoffLine& line : lines) {
            if (run(entry, lines.size())) throw db::ReadStopped();
            ++entry;
            // A refusal (told by insertrow) holds for every line after it:
            // the import stops there, told once, with nothing added.
            if (sheet::insertrow(s, 3, 1) <= 0) {
                tx.rollback();
                report.added = 0;
                report.skipped.clear();
                report.failed = QStringLiteral("第%1条数据不能插入子目，导入已停止。").arg(entry);
                sheet::settjb(s, 1);
                rowbatch.end();
                s.cursheet = sheet == 10 || sheet == 19 ? sheet : 1;
                return report;
            }
            const qint64 id = s.currowid;
            QString code = line.code;
            // The lower tabs follow the last line alone, as they show it at the end.
            sheet::BatchFill batch;
            batch.lowertabsskipped = entry < lines.size();
            const sheet::CodeEntryResult filled = sheet::fillrowfromcode(s, 3, 1, code, false, batch);
            if (filled.outcome == sheet::CodeEntryOutcome::Failed) throw db::DbError(filled.message);
            if (filled.outcome == sheet::CodeEntryOutcome::NotFound)
                report.skipped << line.code + QStringLiteral(": 定额库中没有该子目，只写入了工程量");
            const int row = rows.of(id);
            if (row < 0) continue;
            double q = 0;
            num::isNumeric(line.quantity, &q);
            QString unit = grid->text(row, kUnitColumn);
            const double f = common::unitfactor(unit);
            if (byunit) {
                sheet::applycelledit(s, *grid, 1, id, kFormulaColumn,
                                     QStringLiteral("(") + line.quantity + QStringLiteral("*1)/") + num::plainText(f));
                q /= f;
            } else {
                // The quantity stands on its own: no formula of the bill's
                // quantity is left to bring another one back.
                sheet::applycelledit(s, *grid, 1, id, kFormulaColumn, QString());
            }
            sheet::applycelledit(s, *grid, 1, id, kQuantityColumn, num::plainText(q));
            // The row was priced at the quantity its code entry gave it: it
            // is priced at the one it now holds, and the rows that follow it
            // take it over, as after a quantity typed into the cell.
            sheet::carryquantity(s, *grid, row, id, q, f);
            ++report.added;
            const int at = rows.of(id);
            if (at >= 0 && at < grid->rowCount() - 1) grid->setCurrentCell(at + 1, 2);
        }
        calc::rollupsheet(s, 2);
        if (run(entry, lines.size())) throw db::ReadStopped();
        if (libraryread) libraryread->commit();
        tx.commit();
    } catch (const db::DbError& e) {
        const bool stopped = dynamic_cast<const db::ReadStopped*>(&e);
        report.added = 0;
        if (stopped) report.skipped.clear();
        report.failed = stopped ? kImportStopped : failedtext(e.message());
        // The sheet shows the rows as they are again.
        try {
            sheet::settjb(s, 1);
        } catch (const db::DbError&) {
        }
        ui::tell(report.failed, stopped ? ui::Style::Information : ui::Style::Exclamation);
    }
    s.cursheet = sheet == 10 || sheet == 19 ? sheet : 1;
    return report;
}

TakeoffReport importtakeofftext(project::ProjectSession& s, const QString& path) {
    QList<TakeoffLine> lines;
    TakeoffReport refused;
    const auto tell = [&refused](const QString& why) {
        refused.failed = failedtext(why);
        ui::tell(refused.failed, ui::Style::Exclamation);
        return refused;
    };
    if (const QString why = files::unreadable(path); !why.isEmpty()) return tell(why);
    bool read = false;
    qsizetype unread = 0;
    const QStringList entries = readtextentries(readtakeofffile(path, &read), kMostTextEntries, &unread);
    if (!read) return tell(QStringLiteral("文件[%1]不能读取。").arg(QDir::toNativeSeparators(path)));
    // The entries past the limit are not read, and the user is told how many.
    const QString notread = unread > 0 ? entriesnotread(unread) : QString();
    for (const QString& entry : entries) {
        const qsizetype bar = entry.indexOf(QLatin1Char('|'));
        if (bar < 0) continue;
        // The quantity field ends at the next "|" the writing program puts after it.
        QString rest = entry.mid(bar + 1);
        if (const qsizetype next = rest.indexOf(QLatin1Char('|')); next >= 0) rest.truncate(next);
        const QString q = numbertext(rest);
        const QString code = entry.left(bar).trimmed();
        if (q.isEmpty()) {
            refused.skipped << code + QStringLiteral(": 工程量[") + rest + QStringLiteral("]不是数值");
            continue;
        }
        lines.append({code, q});
    }
    if (lines.isEmpty()) {
        // Told once, with the entries that could not be used.
        QString why = QStringLiteral("文件[%1]中没有可以导入的数据（每条数据应为“定额编号|工程量|”）。")
                          .arg(QDir::toNativeSeparators(path));
        if (!notread.isEmpty()) refused.skipped.prepend(notread);
        if (!refused.skipped.isEmpty()) why += QLatin1Char('\n') + common::shortlist(refused.skipped);
        refused.skipped.clear();
        return tell(why);
    }
    TakeoffReport r = appendquotarows(s, lines, true);
    r.skipped = refused.skipped + r.skipped;
    // A stopped or failed import adds nothing: what it did not read is no news.
    if (!notread.isEmpty() && r.failed.isEmpty()) r.skipped.prepend(notread);
    return r;
}

namespace {

// Steel-bar list: entries "code\quantity" mapped through the library's
// table of 钢筋配置.gj.
TakeoffReport steellist(project::ProjectSession& s, const QString& programfolder, const QString& path) {
    TakeoffReport r;
    const QString config = QDir(programfolder).filePath(QStringLiteral("钢筋配置.gj"));
    if (!QFileInfo(config).isFile()) return r;
    db::Database gj;
    QList<TakeoffLine> lines;
    try {
        gj.open(config, db::OpenMode::ReadOnly);
        const QString table =
            gj.scalar(QStringLiteral("SELECT name FROM list WHERE mc = ?"), {s.quotalibname}).toString();
        // The table must be one of the file's own.
        if (table.isEmpty() || !gj.hasTable(table)) {
            ui::tell(kSteelNotForLibrary, ui::Style::Information);
            return r;
        }
        const QString lookup =
            QStringLiteral("SELECT deh1 FROM ") + db::quoteIdentifier(table) + QStringLiteral(" WHERE deh = ?");
        for (const QString& entry : readtextentries(readtakeofffile(path), kMostSteelEntries)) {
            const qsizetype slash = entry.indexOf(QLatin1Char('\\'));
            if (slash < 0) continue;
            const QString code = entry.left(slash).trimmed();
            const QString q = numbertext(entry.mid(slash + 1));
            const QString local = gj.scalar(lookup, {code}).toString().trimmed();
            if (local.isEmpty()) {
                r.skipped << code + QStringLiteral(": 钢筋配置中没有对应的定额");
                continue;
            }
            if (q.isEmpty()) {
                r.skipped << code + QStringLiteral(": 工程量不是数值");
                continue;
            }
            lines.append({local, q});
        }
    } catch (const db::DbError& e) {
        r.failed = failedtext(e.message());
        ui::tell(r.failed, ui::Style::Exclamation);
        return r;
    }
    TakeoffReport added = appendquotarows(s, lines, false);
    added.skipped = r.skipped + added.skipped;
    return added;
}

// One table of the takeoff database copied into memory, where the script's
// condition runs as one SELECT that may only read it.
class ScratchTable {
public:
    ScratchTable(const db::SourceTable& source) : m_name(source.name()) {
        m_db.openMemory();
        QStringList columns;
        for (const QString& c : source.columns()) columns << db::quoteIdentifier(c);
        m_db.execute(QStringLiteral("CREATE TABLE %1 (%2)").arg(db::quoteIdentifier(m_name), columns.join(u',')));
        QStringList marks;
        for (qsizetype i = 0; i < source.columns().size(); ++i) marks << QStringLiteral("?");
        const QString insert =
            QStringLiteral("INSERT INTO %1 VALUES (%2)").arg(db::quoteIdentifier(m_name), marks.join(u','));
        db::Transaction tx(m_db);
        for (int row = 0; row < source.rowCount(); ++row) {
            QVariantList values;
            for (int c = 0; c < source.columns().size(); ++c) values << source.cell(row, c);
            m_db.execute(insert, values);
        }
        tx.commit();
    }
    const QString& name() const { return m_name; }
    // The sum of field k over the rows the query gives where it is not empty.
    double sum(const QString& query, int k) {
        static const QStringList functions = {QStringLiteral("abs"),   QStringLiteral("round"), QStringLiteral("like"),
                                              QStringLiteral("lower"), QStringLiteral("upper"), QStringLiteral("trim"),
                                              QStringLiteral("length"), QStringLiteral("substr"),
                                              QStringLiteral("coalesce"), QStringLiteral("ifnull")};
        db::AuthorizerScope readonly(m_db, {m_name}, functions);
        double total = 0;
        for (db::Recordset rs = m_db.query(query); !rs.eof(); rs.moveNext()) {
            if (k < 0 || k >= rs.fieldCount()) throw db::DbError(QStringLiteral("没有第%1个字段").arg(k));
            const QVariant v = rs.field(k);
            if (v.isNull() || v.toString().trimmed().isEmpty()) continue;
            double x = 0;
            if (num::isNumeric(v.toString(), &x)) total += x;
        }
        return total;
    }

private:
    QString m_name;
    db::Database m_db;
};

// Takeoff database through the library's script.
TakeoffReport takeoffdatabase(project::ProjectSession& s, const QString& programfolder, const QString& path) {
    TakeoffReport r;
    if (s.quotalibname.isEmpty() || s.quotalibname.contains(QLatin1Char('/')) ||
        s.quotalibname.contains(QLatin1Char('\\')))
        return r;
    bool found = false;
    const QStringList entries =
        readtextentries(readtakeofffile(QDir(programfolder).filePath(s.quotalibname + QStringLiteral(".sys")), &found),
                        kMostScriptEntries);
    if (!found) return r;
    const QString lowerpath = path.toLower();
    QList<TakeoffLine> lines;
    std::unique_ptr<db::TableSource> source;
    std::unique_ptr<ScratchTable> table;
    int position = 0;  // within the applying section; 0 outside one
    try {
        for (const QString& entry : entries) {
            if (position == 0) {
                if (entry.contains(QLatin1Char('#')) && lowerpath.contains(entry.mid(1))) position = 1;
                continue;
            }
            if (entry.contains(QLatin1Char('#'))) break;  // the next section ends the script
            ++position;
            if (position == 2) {
                // The password of the takeoff database, handed to the reader only.
                source = db::TableSource::open(path, entry);
                continue;
            }
            if (position == 3 || (position >= 5 && entry.contains(QLatin1Char('@')))) {
                if (!source) break;
                table = std::make_unique<ScratchTable>(source->read(entry.section(QLatin1Char('@'), 1).trimmed()));
                continue;
            }
            if (position < 4 || !table) continue;
            const QStringList parts = entry.split(QLatin1Char('\\'));
            if (parts.size() < 3) continue;
            const QString code = parts[0].trimmed();
            const QString condition = parts[1];
            const QString query = condition.contains(QLatin1String("select"), Qt::CaseInsensitive)
                                       ? condition
                                       : QStringLiteral("select * from ") + db::quoteIdentifier(table->name()) +
                                             QLatin1Char(' ') + condition;
            bool ok = false;
            const int k = parts[2].trimmed().toInt(&ok);
            if (!ok) continue;
            const double total = table->sum(query, k);
            if (total != 0) lines.append({code, num::plainText(total)});
        }
    } catch (const db::DbError& e) {
        r.failed = failedtext(e.message());
        ui::tell(r.failed, ui::Style::Exclamation);
        return r;
    }
    return appendquotarows(s, lines, false);
}

}  // namespace

TakeoffReport importsteellist(project::ProjectSession& s, const QString& programfolder, const QString& path) {
    if (path.contains(QLatin1String("vxgj"))) return steellist(s, programfolder, path);
    return takeoffdatabase(s, programfolder, path);
}

}  // namespace gj::exchange
