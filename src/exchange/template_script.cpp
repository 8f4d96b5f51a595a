/*
 * Runs a template script against a project database and brings an open window up to date with it.
 * The path starts in applybti, which reads the specialty, voltage and offshore flag through the
 * session's connection, then hands them to runbti. That one decodes the file, drops lines meant
 * for other projects and executes the rest on a second connection, which is committed and closed
 * before it returns. Only then does applybti compose the fee formulas or reload the touched views,
 * so both work on committed data.
 */
#include "exchange/template_script.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <new>
#include <optional>

#include "calc/fee_display.h"
#include "calc/fee_files.h"
#include "calc/fee_program.h"
#include "platform/db/authorizer.h"
#include "platform/db/database.h"
#include "platform/ui/messages.h"
#include "platform/ui/out_of_memory.h"
#include "sheet/sheet_layout.h"
#include "project/project_session.h"
#include "project/settings_tables.h"

namespace gj::exchange {

namespace {

// Counts the lines after the title, blank and filtered ones included, not the statements that
// really run.
constexpr int kMaxStatements = 300;

// What a script line may call besides reading and updating the tables.
const QStringList& scriptfunctions() {
    static const QStringList f = {
        QStringLiteral("iif"),   QStringLiteral("nz"),    QStringLiteral("val"),      QStringLiteral("round"),
        QStringLiteral("abs"),   QStringLiteral("format"), QStringLiteral("len"),     QStringLiteral("left"),
        QStringLiteral("right"), QStringLiteral("mid"),   QStringLiteral("instr"),    QStringLiteral("cstr"),
        QStringLiteral("cdbl"),  QStringLiteral("isnull"), QStringLiteral("coalesce"), QStringLiteral("ifnull"),
        QStringLiteral("trim"),  QStringLiteral("replace"), QStringLiteral("like"),   QStringLiteral("lower"),
        QStringLiteral("upper"), QStringLiteral("substr"), QStringLiteral("length"),  QStringLiteral("max"),
        QStringLiteral("min"),   QStringLiteral("sum"),   QStringLiteral("count")};
    return f;
}

QString readtext(const QByteArray& bytes) {
    // Our scripts are UTF-8; one written on a Chinese system is GB18030.
    QStringDecoder utf8(QStringDecoder::Utf8);
    // UTF-8 goes first because its strict byte patterns make other encodings show up as errors. If
    // Qt has no GB18030 converter, the UTF-8 result is used with its replacement characters.
    QString text = utf8(bytes);
    if (!utf8.hasError()) return text;
    QStringDecoder gb("GB18030");
    return gb.isValid() ? gb(bytes) : text;
}

}  // namespace

// Each setting is read in its own try, so a failed read of one still leaves the other usable and
// no error reaches the caller.
BtiContext bticontext(db::Database& db, const QString& offshore) {
    BtiContext c;
    try {
        c.specialty = project::readgcxx(db, QStringLiteral("zylb")).value_or(QString());
    } catch (const std::exception&) {
    }
    if (c.specialty.isEmpty()) c.specialty = QStringLiteral("变电");
    try {
        const QString v = project::readxtxx(db, QStringLiteral("容量及电压")).value_or(QString());
        // A stored value "A|B" gives "A"; a value without a bar is taken whole.
        c.voltage = v.section(QLatin1Char('|'), 0, 0);
    } catch (const std::exception&) {
    }
    c.offshore = offshore.isEmpty() ? QStringLiteral("0") : offshore;
    return c;
}

BtiResult runbti(const QString& dbpath, const QString& path, const BtiContext& context) {
    BtiResult result;
    QFile file(path);
    if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly)) return result;
    QStringList lines = readtext(file.readAll()).split(QLatin1Char('\n'));
    file.close();
    // Set before the database is opened: found with run at 0 and no failures can also mean that
    // the open or the transaction did not succeed.
    result.found = true;
    if (lines.isEmpty()) return result;
    result.title = lines.takeFirst().trimmed();

    db::Database db;
    try {
        db.open(dbpath, db::OpenMode::ReadWrite);
    } catch (const std::exception&) {
        return result;
    }
    const QStringList tables = db.tables();

    static const QStringList kTables = {QStringLiteral("tjb"), QStringLiteral("jfb"), QStringLiteral("xmb"),
                                        QStringLiteral("zjb")};
    const int count = std::min<int>(lines.size(), kMaxStatements);
    // The whole script is one transaction: a program that stops half-way
    // leaves the project as it was, never half set.
    std::optional<db::Transaction> tx;
    try {
        tx.emplace(db);
    } catch (const std::exception&) {
        return result;
    }
    for (int i = 0; i < count; ++i) {
        QString line = lines.at(i);
        const int lineno = i + 2;  // the title is line 1
        if (line.endsWith(QLatin1Char('\r'))) line.chop(1);
        // Done ahead of the filters below, so a table counts as touched even when its line is then
        // skipped or fails. At worst this costs a needless refresh.
        for (const QString& t : kTables)
            if (line.contains(t) && !result.touched.contains(t)) result.touched << t;
        // Lines without a lower-case "set" are passed over silently, not counted as failed.
        if (!line.contains(QLatin1String("set"))) continue;
        // The text before the first "]" must equal the specialty exactly, spaces included. With
        // specialty 变电, "变电]1|update ..." goes on as "1|update ...". SQL that itself holds "]"
        // therefore needs this prefix, or its start is taken for one.
        if (const int p = line.indexOf(QLatin1Char(']')); p >= 0) {
            if (line.left(p) != context.specialty) continue;
            line = line.mid(p + 1);
        }
        // One condition field serves both tests: "1|" matches an offshore flag of "1" as well as a
        // voltage text of "1". SQL containing a bar, such as "||", needs a condition in front for
        // the same reason as above.
        if (const int p = line.indexOf(QLatin1Char('|')); p >= 0) {
            const QString cond = line.left(p);
            if (cond != context.voltage && cond != context.offshore) continue;
            line = line.mid(p + 1);
        }
        try {
            // One statement per line: a second one after ";" is refused by
            // execute, so a line cannot smuggle more in.
            db::AuthorizerScope scope(db, tables, scriptfunctions(), tables);
            db.execute(line);
            ++result.run;
        } catch (const db::DbError& e) {
            // The loop goes on, so statements that succeeded before and after this one are still
            // committed together.
            ++result.failed;
            // Statement and message go in through one two-argument arg call, so a "%3" inside the
            // SQL is not mistaken for a placeholder.
            result.failures << QStringLiteral("第%1行: %2: %3").arg(lineno).arg(line.trimmed(), e.message());
        }
    }
    try {
        tx->commit();
    } catch (const db::DbError& e) {
        // Nothing was kept, so the successes become failures: run 5 and failed 2 end as run 0 and
        // failed 7, while the list gains just one entry.
        result.failed += result.run;
        result.run = 0;
        result.failures << e.message();
    }
    // The transaction refers to the connection, so it has to end before the close.
    tx.reset();
    db.close();
    return result;
}

namespace {

// Mode 1: the window shows again what the script changed.
void refreshtouched(project::ProjectSession& s, const QStringList& touched) {
    // The refreshes share one try: the first database error ends them all and is told once, while
    // the script's committed changes stay.
    db::Database* db = s.projectdb.get();
    if (!db || !db->isOpen()) return;
    try {
        if (touched.contains(QStringLiteral("tjb"))) {
            const int sheet = s.cursheet;
            sheet::settjb(s, 1);
            sheet::settjb(s, 10);
            s.cursheet = sheet;
        }
        if (touched.contains(QStringLiteral("jfb"))) calc::xsjfb(s, s.feesummaryfile);
        if (touched.contains(QStringLiteral("xmb"))) calc::xsxmb(s);
        if (touched.contains(QStringLiteral("zjb"))) {
            s.feetablesdirty = true;
            // Every fee file of the unit is repriced at the next recalculation.
            if (s.curunit)
                db->execute(QStringLiteral("UPDATE fylist SET note = '修改' WHERE glid = ?"), {*s.curunit});
            calc::xszjb(s, QString::number(s.curfeefile));
        }
    } catch (const db::DbError& e) {
        ui::tell(QStringLiteral("模板文件执行后未能刷新显示：") + e.message(), ui::Style::Exclamation);
    }
}

}  // namespace

BtiResult applybti(project::ProjectSession& session, int mode, const QString& path) {
    BtiResult result;
    if (session.projectdb && session.projectdb->isOpen()) {
        const BtiContext context = bticontext(*session.projectdb, session.offshore);
        try {
            result = runbti(session.projectdb->path(), path, context);
        } catch (const std::bad_alloc&) {
            // The script's transaction was taken back as the failure unwound.
            ui::tell(ui::outofmemoryreading(path, ui::kProjectUnchanged), ui::Style::Exclamation);
            // An empty result leaves here at once, so neither the formulas nor the window are
            // worked on after the message.
            return {};
        }
    }
    // The formulas are composed even when no script was found, and an error in doing so does not
    // alter the script's result.
    if (mode != 1) {
        try {
            calc::composefeeformulas(session);
        } catch (const std::exception&) {
        }
    } else {
        refreshtouched(session, result.touched);
    }
    if (!result.failures.isEmpty())
        ui::tell(QStringLiteral("模板文件[%1]中以下语句未能执行,已跳过:\n").arg(QFileInfo(path).fileName()) +
                     result.failures.join(QLatin1Char('\n')),
                 ui::Style::Exclamation);
    return result;
}

}  // namespace gj::exchange
