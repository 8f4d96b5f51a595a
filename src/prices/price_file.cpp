/*
 * Makes, checks and reads price files, which are small databases with the tables jgk, jgsy and xt.
 * A file built from a library, from a project's changed prices or from another price file takes
 * one path: it is made under a scratch name beside the target, reopened as a check, synced, and
 * only then renamed over the target. PriceFile is the reading side, and its factories refuse a
 * file whose tables or columns do not fit, so its queries can rely on them. Functions that write
 * files return an empty text for success and otherwise the message to show.
 */
#include "prices/price_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <functional>

#include "platform/common/shared_procedures.h"
#include "platform/db/recordset.h"
#include "platform/files/durable_files.h"
#include "project/project_session.h"

namespace gj::prices {

namespace {

QString shown(const QString& path) { return QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath()); }

QString badfile(const QString& path, const QString& why) {
    return QStringLiteral("价格文件格式不对：%1\n%2").arg(shown(path), why);
}

// The width of a text column, 0 when the table or column is not there.
int textwidth(db::Database& db, const QString& table, const QString& column) {
    // Only a text column counts, its name compared without regard to case. createtables turns the
    // 0 into its default width of 20.
    if (!db.hasTable(table)) return 0;
    for (const db::ColumnInfo& c : db.columns(table))
        if (c.name.compare(column, Qt::CaseInsensitive) == 0 && c.kind == db::ColumnKind::Text) return c.size;
    return 0;
}

// The three tables of a price file, in the order they are made.
void createtables(db::Database& db, int codewidth) {
    using db::ColumnKind;
    db.createTable(QStringLiteral("jgk"), {{QStringLiteral("cjid"), ColumnKind::Text, codewidth > 0 ? codewidth : 20},
                                           {QStringLiteral("scdj"), ColumnKind::Double}});
    db.createTable(QStringLiteral("jgsy"), {{QStringLiteral("cjid"), ColumnKind::Text, 20},
                                            {QStringLiteral("cjid1"), ColumnKind::Text, 20},
                                            {QStringLiteral("scdj"), ColumnKind::Double},
                                            {QStringLiteral("note"), ColumnKind::Text, 60}});
    db.createTable(QStringLiteral("xt"), {{QStringLiteral("mc"), ColumnKind::Text, 50},
                                          {QStringLiteral("yj"), ColumnKind::Text, 50},
                                          {QStringLiteral("Version"), ColumnKind::Text, 10},
                                          {QStringLiteral("zy"), ColumnKind::Text, 40}});
}

// Emptying the table first keeps the header to a single row. The version written is the constant,
// whatever h.version holds. No transaction is opened here, so callers need one around the pair of
// statements.
void writeheader(db::Database& db, const PriceFileHeader& h) {
    db.execute(QStringLiteral("DELETE FROM xt"));
    db.execute(QStringLiteral("INSERT INTO xt (mc, yj, Version, zy) VALUES (?, ?, ?, ?)"),
               {h.mc, h.yj, kPriceFileVersion, h.zy});
}

// A new file beside the target that nobody else uses: "~$" + target name +
// a random tail. Empty when none could be made.
QString scratchbeside(const QString& target) {
    const QFileInfo fi(target);
    // createexclusive can fail because the name is taken or because the folder cannot be written,
    // so the tries are limited. The random number is padded to eight hexadecimal digits: 255 for a
    // target a.db gives ~$a.db.000000ff.tmp.
    for (int attempt = 0; attempt < 8; ++attempt) {
        const QString name = QStringLiteral("~$%1.%2.tmp")
                                 .arg(fi.fileName())
                                 .arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0'));
        // The same folder as the target, so the later rename stays on one file system.
        const QString path = fi.absoluteDir().filePath(name);
        if (files::createexclusive(path)) return path;
    }
    return {};
}

// Builds a price file under a scratch name beside `target`: `make` turns the
// empty scratch file into the price file. The result must open as a price
// file; it is synced and renamed over the target. Any failure removes the
// scratch file and leaves the target as it was. `make` returns an empty text
// or the message to show.
QString makebeside(const QString& target, const std::function<QString(const QString& scratch)>& make) {
    if (target.isEmpty()) return QStringLiteral("没有给出价格文件名称！");
    if (QFileInfo(target).isDir()) return badfile(target, QStringLiteral("这是一个文件夹。"));
    const QString scratch = scratchbeside(target);
    if (scratch.isEmpty())
        return QStringLiteral("不能在%1中写入价格文件！").arg(shown(QFileInfo(target).absolutePath()));
    QString error;
    try {
        error = make(scratch);
    } catch (const db::DbError& e) {
        // A database error becomes an ordinary message, so the clean-up at the end still runs.
        error = e.message();
    }
    if (error.isEmpty()) {
        QString why;
        // The opened file is a temporary that is destroyed within this condition, so the database
        // is closed again before the sync and the rename.
        if (!PriceFile::open(scratch, &why, true)) error = why;
    }
    // Each step runs only while no error is set. Syncing before the rename keeps the target's name
    // from pointing at contents that have not reached the disk.
    if (error.isEmpty() && !files::syncfile(scratch)) error = QStringLiteral("不能写入%1。").arg(shown(scratch));
    if (error.isEmpty()) {
        const QString why = files::replacefile(scratch, target);
        if (!why.isEmpty()) error = QStringLiteral("不能保存价格文件%1：%2").arg(shown(target), why);
    }
    // After a successful rename the scratch name no longer exists, so there is something to remove
    // only on failure.
    if (!error.isEmpty()) QFile::remove(scratch);
    return error;
}

// The scratch file opened read-write for `fill` (an empty file is an empty
// database).
template <typename Fill>
QString buildbeside(const QString& target, Fill fill) {
    return makebeside(target, [&](const QString& scratch) {
        db::Database db;
        db.open(scratch, db::OpenMode::ReadWrite);
        const QString error = fill(db);
        // Closed here because makebeside reopens the file under the same name; the text from fill
        // is passed on only after that.
        db.close();
        return error;
    });
}

bool samefile(const QString& a, const QString& b) {
    const QFileInfo fa(a), fb(b);
    // canonicalFilePath is empty for a missing file, so without this test two missing files would
    // compare equal. For existing ones it resolves links and relative parts, so two spellings of
    // one file match.
    if (!fa.exists() || !fb.exists()) return false;
    return fa.canonicalFilePath() == fb.canonicalFilePath();
}

}  // namespace

PriceFile::~PriceFile() = default;

std::unique_ptr<PriceFile> PriceFile::openchecked(const QString& path, QString* error, bool readOnly,
                                                  const QStringList& needed) {
    auto fail = [&](const QString& why) -> std::unique_ptr<PriceFile> {
        if (error) *error = badfile(path, why);
        return nullptr;
    };
    if (path.isEmpty() || !QFileInfo(path).isFile())
        return fail(QStringLiteral("文件不存在。"));
    std::unique_ptr<PriceFile> f(new PriceFile);
    try {
        f->m_db.open(path, readOnly ? db::OpenMode::ReadOnly : db::OpenMode::ReadWrite);
    } catch (const db::DbError& e) {
        return fail(e.message());
    }
    QStringList missing;
    try {
        // A view under a needed name is refused with its own message, before the test for missing
        // tables.
        const QStringList views = f->m_db.views();
        for (const QString& t : needed)
            if (views.contains(t, Qt::CaseInsensitive))
                return fail(QStringLiteral("表[%1]不是数据表（是视图），文件已被其他程序改动过。").arg(t));
    } catch (const db::DbError& e) {
        return fail(e.message());
    }
    // The missing tables are gathered first so that one message names them all.
    for (const QString& t : needed)
        if (!f->m_db.hasTable(t)) missing << t;
    if (!missing.isEmpty()) return fail(QStringLiteral("缺少表：%1").arg(missing.join(QStringLiteral("、"))));
    // An adjusted list is read for its codes only.
    const bool adjusted = needed.size() == 1;
    // Entry i lists the columns needed in tables[i] below, so the two arrays must keep the same
    // order. The list of needed tables having a single entry is what marks an adjusted list. For
    // xt only yj and zy are demanded; header copes without the others.
    const QStringList columns[] = {adjusted ? QStringList{QStringLiteral("cjid")}
                                            : QStringList{QStringLiteral("cjid"), QStringLiteral("scdj")},
                                   {QStringLiteral("cjid"), QStringLiteral("cjid1"), QStringLiteral("scdj"),
                                    QStringLiteral("note")},
                                   {QStringLiteral("yj"), QStringLiteral("zy")}};
    const QString tables[] = {QStringLiteral("jgk"), QStringLiteral("jgsy"), QStringLiteral("xt")};
    for (int i = 0; i < 3; ++i) {
        if (!needed.contains(tables[i])) continue;
        for (const QString& c : columns[i])
            if (!f->m_db.hasColumn(tables[i], c)) return fail(QStringLiteral("表%1缺少字段%2。").arg(tables[i], c));
    }
    if (error) error->clear();
    return f;
}

std::unique_ptr<PriceFile> PriceFile::open(const QString& path, QString* error, bool readOnly) {
    return openchecked(path, error, readOnly, {QStringLiteral("jgk"), QStringLiteral("jgsy"), QStringLiteral("xt")});
}

std::unique_ptr<PriceFile> PriceFile::openadjustedlist(const QString& path, QString* error) {
    return openchecked(path, error, true, {QStringLiteral("jgk")});
}

std::optional<double> PriceFile::price(const QString& code) {
    // When a code occurs twice, the row stored first decides. NOCASE ignores case for ASCII
    // letters only, so abc1 finds ABC1. No value comes back when the code is not in the file.
    db::Recordset rs =
        m_db.query(QStringLiteral("SELECT scdj FROM jgk WHERE cjid = ? COLLATE NOCASE ORDER BY rowid LIMIT 1"), {code});
    if (rs.eof()) return std::nullopt;
    return rs.numberOrNull(QStringLiteral("scdj"));
}

QList<PriceAlternative> PriceFile::alternatives(const QString& code) {
    QList<PriceAlternative> out;
    // A file opened by openadjustedlist need not have this table; it then simply has no
    // alternatives.
    if (!m_db.hasTable(QStringLiteral("jgsy"))) return out;
    for (db::Recordset rs = m_db.query(
             QStringLiteral("SELECT cjid1, scdj, note FROM jgsy WHERE cjid = ? COLLATE NOCASE ORDER BY rowid"), {code});
         !rs.eof(); rs.moveNext())
        out.append({rs.text(QStringLiteral("cjid1")), rs.number(QStringLiteral("scdj")),
                    rs.text(QStringLiteral("note"))});
    return out;
}

QSet<QString> PriceFile::codes() {
    // Codes are kept as stored, and the set distinguishes case: abc1 and ABC1 are two entries
    // here, although price treats them as the same code.
    QSet<QString> out;
    for (db::Recordset rs = m_db.query(QStringLiteral("SELECT cjid FROM jgk")); !rs.eof(); rs.moveNext())
        out.insert(rs.text(QStringLiteral("cjid")));
    return out;
}

PriceFileHeader PriceFile::header() {
    PriceFileHeader h;
    if (!m_db.hasTable(QStringLiteral("xt"))) return h;
    // All columns are selected and each is looked up by name, because naming one that the file
    // lacks would make the query fail. Such a column leaves its text empty.
    db::Recordset rs = m_db.query(QStringLiteral("SELECT * FROM xt ORDER BY rowid LIMIT 1"));
    if (rs.eof()) return h;
    auto read = [&](const char* name) {
        const QString n = QString::fromLatin1(name);
        return rs.hasField(n) ? rs.text(n) : QString();
    };
    h.mc = read("mc");
    h.yj = read("yj");
    h.version = read("Version");
    h.zy = read("zy");
    return h;
}

void PriceFile::setheader(const PriceFileHeader& header) {
    // The old header row is deleted before the new one is inserted; the transaction keeps a
    // failure in between from leaving the file without a header.
    db::Transaction t(m_db);
    writeheader(m_db, header);
    t.commit();
}

QString PriceFile::path() const { return m_db.path(); }

QString createpricefile(const QString& target, const QString& library, const PriceFileHeader& header) {
    // The library is read first: one that cannot be read makes no file at all.
    db::Database lib;
    try {
        lib.open(library, db::OpenMode::ReadOnly);
        // Only the columns copied below are checked, so a library may differ in everything else.
        if (!lib.hasTable(QStringLiteral("cjb")) || !lib.hasColumn(QStringLiteral("cjb"), QStringLiteral("cjid")) ||
            !lib.hasColumn(QStringLiteral("cjb"), QStringLiteral("scdj")))
            return QStringLiteral("定额文件格式不对，请与当地代理商联系！\n%1").arg(shown(library));
    } catch (const db::DbError& e) {
        return QStringLiteral("定额文件格式不对，请与当地代理商联系！\n%1").arg(e.message());
    }
    return buildbeside(target, [&](db::Database& db) -> QString {
        // The code column takes the library's width, so the codes have the same room as where they
        // came from.
        createtables(db, textwidth(lib, QStringLiteral("cjb"), QStringLiteral("cjid")));
        db::Transaction t(db);
        // The library's order is kept, and with it the row that price picks for a code listed
        // twice.
        for (db::Recordset rs = lib.query(QStringLiteral("SELECT cjid, scdj FROM cjb ORDER BY rowid")); !rs.eof();
             rs.moveNext())
            db.execute(QStringLiteral("INSERT INTO jgk (cjid, scdj) VALUES (?, ?)"),
                       {rs.field(QStringLiteral("cjid")), rs.field(QStringLiteral("scdj"))});
        writeheader(db, header);
        t.commit();
        return {};
    });
}

QString copypricefile(const QString& source, const QString& target) {
    if (samefile(source, target))
        return QStringLiteral("不能把价格文件复制到它自身：%1").arg(shown(source));
    // The source is checked as a price file before anything is copied, and it is closed again by
    // the time the copy starts.
    QString why;
    if (!PriceFile::open(source, &why, true)) return why;
    // The copy goes through a file beside the target, so an existing target
    // is replaced only by a complete copy.
    if (!common::shellcopy(source, target)) return QStringLiteral("不能复制价格文件到%1！").arg(shown(target));
    return {};
}

QString pricefilesaved(const QString& target, int prices) {
    return QStringLiteral("价格文件已保存！共[%1]条市场价格\n%2").arg(prices).arg(shown(target));
}

QString savepricefile(project::ProjectSession& session, const QString& target, int* written) {
    if (!session.projectdb || !session.projectdb->isOpen() || !session.projectdb->hasTable(QStringLiteral("cjb")))
        return QStringLiteral("没有打开的工程！");
    db::Database& project = *session.projectdb;
    const QString title = common::filetitle(target);
    const PriceFileHeader header{title, title, kPriceFileVersion, session.libraries.quotalibname};
    return buildbeside(target, [&](db::Database& db) -> QString {
        createtables(db, textwidth(project, QStringLiteral("cjb"), QStringLiteral("cjid")));
        db::Transaction t(db);
        int count = 0;
        // Resources only: the adjustment, management-fee and balancing
        // lines an item or a composite carries are no resources a price
        // file could price.
        for (db::Recordset rs = project.query(
                 QStringLiteral("SELECT cjid, scdj FROM cjb WHERE dedj <> scdj AND coalesce(cjid, '') NOT IN "
                                "('glf', 'rgtz', 'cltz', 'jxtz', 'phbtz') ORDER BY rowid"));
             !rs.eof(); rs.moveNext(), ++count)
            db.execute(QStringLiteral("INSERT INTO jgk (cjid, scdj) VALUES (?, ?)"),
                       {rs.field(QStringLiteral("cjid")), rs.field(QStringLiteral("scdj"))});
        writeheader(db, header);
        t.commit();
        // Set while the file is still under its scratch name. The check, sync or rename may yet
        // fail, so the count means a saved file only when the returned text is empty.
        if (written) *written = count;
        return {};
    });
}

QString derivepricefile(PriceFile& source, const QString& target, const std::function<QString(db::Database&)>& change) {
    // Replacing the source while it is open here is ruled out before any work is done.
    if (samefile(source.path(), target))
        return QStringLiteral("不能把价格文件保存到它自身：%1").arg(shown(target));
    return makebeside(target, [&](const QString& scratch) {
        // SQLite's VACUUM INTO accepts an existing output file only if it is empty, which the
        // fresh scratch file is. It writes a complete copy, so change works on that and never on
        // the source.
        source.db().vacuumInto(scratch);
        db::Database db;
        db.open(scratch, db::OpenMode::ReadWrite);
        db::Transaction t(db);
        const QString error = change ? change(db) : QString();
        // Leaving here skips the commit, and makebeside then removes the scratch file, so a
        // refused change leaves no trace. With no change given, the result is a plain copy of the
        // source.
        if (!error.isEmpty()) return error;
        t.commit();
        db.close();
        return QString();
    });
}

}  // namespace gj::prices
