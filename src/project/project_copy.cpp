#include "project/project_copy.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <sqlite3.h>

#include <atomic>
#include <functional>
#include <future>
#include <optional>

#include "platform/db/value_limit.h"
#include "platform/db/write_ahead_log.h"
#include "platform/files/durable_files.h"
#include "project/file_companions.h"
#include "project/project_error.h"

namespace gj::project {

namespace {

QString shown(const QString& file) { return QDir::toNativeSeparators(QFileInfo(file).absoluteFilePath()); }

const QString kCopyLead = QStringLiteral("工程文件复制失败：");

// The program's text, the file and the reason; the engine's own words go
// to the detail.
QString compose(const QString& lead, const QString& file, const QString& why) {
    return lead + shown(file) + QLatin1Char('\n') + why;
}

// Removes the temporary file (with its journals) however the write ends.
struct TempFile {
    QString path;
    ~TempFile() { removedatabasefile(path); }
};

// The copy keeps its changes in a rollback journal, as every file the
// program writes does: a file in write-ahead mode (made so by another
// program) would leave "-wal" and "-shm" files beside the copy, and beside
// every later working copy made from it.
void rollbackjournalmode(const QString& temp, const QString& source) {
    try {
        db::Database copy;
        copy.open(temp, db::OpenMode::ReadWrite);
        if (copy.scalar(QStringLiteral("PRAGMA journal_mode")).toString().compare(QLatin1String("wal"),
                                                                                  Qt::CaseInsensitive) == 0)
            copy.scalar(QStringLiteral("PRAGMA journal_mode = DELETE"));
        copy.close();
    } catch (const db::DbError& e) {
        throw CopyError(source, QStringLiteral("文件已损坏。"), e.detail());
    }
    for (const QString& side : journalsof(temp)) QFile::remove(side);
}

// How much of a copy is checked before it replaces anything.
enum class Check {
    // Every page, every row against every index: bytes copied from a file
    // the program has not read through yet (a source left with a journal).
    Full,
    // Every page and row, every index against its table (filesound): VACUUM
    // INTO copies an index's entries as they are when the copy's index is
    // defined as the source's, so a damaged index lives on in the copy.
    Rebuilt,
    // A database that opens and names the project's tables: a page copy of
    // the program's own working copy, checked whole when it was made and
    // written since only by SQLite in this program.
    Complete,
    // Every page and row of the source, and its indexes against their
    // tables, checked on connections of their own while VACUUM INTO reads
    // it: a source that passes gives a sound copy. A source that fails only in what the copy does not carry (its
    // free pages, pages no table uses) is judged by its copy, as Rebuilt.
    Source,
    // The source's own bytes, copied under a read lock while its every page,
    // row and index was checked (filesound): a source that passes gives a
    // sound copy; one that fails is compacted instead, and judged by that.
    Copied,
};

// A read-only connection of its own on a file being checked, as careful
// as every connection of the program: a hostile file runs nothing.
struct CheckConnection {
    sqlite3* h = nullptr;
    explicit CheckConnection(const QByteArray& file) {
        if (sqlite3_open_v2(file.constData(), &h, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) return;
        sqlite3_db_config(h, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
        sqlite3_db_config(h, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
        sqlite3_db_config(h, SQLITE_DBCONFIG_ENABLE_TRIGGER, 0, nullptr);
        sqlite3_limit(h, SQLITE_LIMIT_LENGTH, db::kMostValueBytes);
        sqlite3_exec(h, "PRAGMA cell_size_check = ON", nullptr, nullptr, nullptr);
    }
    ~CheckConnection() { sqlite3_close(h); }
    CheckConnection(const CheckConnection&) = delete;
    CheckConnection& operator=(const CheckConnection&) = delete;

    // The rows of a query, each as texts; nullopt when it fails.
    std::optional<QList<QStringList>> rows(const QString& sql) const {
        sqlite3_stmt* st = nullptr;
        if (!h || sqlite3_prepare_v2(h, sql.toUtf8().constData(), -1, &st, nullptr) != SQLITE_OK) {
            sqlite3_finalize(st);
            return std::nullopt;
        }
        QList<QStringList> out;
        int rc = SQLITE_ROW;
        while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
            QStringList row;
            for (int k = 0; k < sqlite3_column_count(st); ++k)
                row << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, k)));
            out << row;
        }
        sqlite3_finalize(st);
        if (rc != SQLITE_DONE) return std::nullopt;
        return out;
    }
};

// keyhash(rowid, values...): a 32-bit hash of a row's id and values, a
// number and the same number written as a real alike (FNV-1a).
void keyhash(sqlite3_context* context, int n, sqlite3_value** values) {
    quint32 h = 2166136261u;
    const auto add = [&h](const void* data, int size) {
        for (int k = 0; k < size; ++k) h = (h ^ static_cast<const uchar*>(data)[k]) * 16777619u;
    };
    for (int k = 0; k < n; ++k) {
        const int type = sqlite3_value_type(values[k]);
        const uchar tag = uchar(type == SQLITE_INTEGER ? SQLITE_FLOAT : type);
        add(&tag, 1);
        if (type == SQLITE_INTEGER || type == SQLITE_FLOAT) {
            const double d = sqlite3_value_double(values[k]);
            add(&d, sizeof d);
        } else if (type != SQLITE_NULL) {
            add(sqlite3_value_blob(values[k]), sqlite3_value_bytes(values[k]));
        }
    }
    sqlite3_result_int64(context, h);
}

QString quotedname(const QString& name) { return QLatin1Char('"') + QString(name).replace(QLatin1Char('"'), QLatin1String("\"\"")) + QLatin1Char('"'); }

// Whether every index of `table` holds exactly the values of its columns
// that the table's rows hold, row for row: the rows and the ids read
// through each index, with a hash of their values, against the same read
// from the table itself. PRAGMA quick_check does not look at this (an
// index whose stored definition names other columns than it was built
// from passes it), and the full integrity_check looks each row up in each
// index, several times slower; these are plain scans. Indexes on
// expressions or of some rows only (the program makes none) are left out.
bool indexesmatch(const QByteArray& file, const QString& table) {
    CheckConnection c(file);
    if (!c.h) return false;
    sqlite3_create_function(c.h, "gj_keyhash", -1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, keyhash, nullptr,
                            nullptr);
    const QString t = quotedname(table);
    const auto indexes = c.rows(QStringLiteral("SELECT name FROM pragma_index_list(%1) WHERE \"partial\" = 0")
                                    .arg(QLatin1Char('\'') + QString(table).replace(QLatin1Char('\''), QLatin1String("''")) +
                                         QLatin1Char('\'')));
    if (!indexes) return false;
    if (indexes->isEmpty() || !c.rows(QStringLiteral("SELECT rowid FROM %1 LIMIT 0").arg(t))) return true;
    QStringList sums, names;
    for (const QStringList& index : *indexes) {
        const QString name = index.value(0);
        const auto columns = c.rows(QStringLiteral("SELECT cid, name FROM pragma_index_xinfo('%1') WHERE key = 1")
                                        .arg(QString(name).replace(QLatin1Char('\''), QLatin1String("''"))));
        if (!columns) return false;
        QStringList keys{QStringLiteral("rowid")};
        bool plain = !columns->isEmpty();
        for (const QStringList& col : *columns) {
            if (col.value(0).toInt() < 0) plain = false;
            keys << quotedname(col.value(1));
        }
        if (!plain) continue;
        sums << QStringLiteral("sum(gj_keyhash(%1))").arg(keys.join(u','));
        names << name;
    }
    if (names.isEmpty()) return true;
    const auto whole = c.rows(QStringLiteral("SELECT count(*), %1 FROM %2 NOT INDEXED").arg(sums.join(u','), t));
    if (!whole || whole->size() != 1) return false;
    for (qsizetype k = 0; k < names.size(); ++k) {
        const auto through = c.rows(QStringLiteral("SELECT count(*), %1 FROM %2 INDEXED BY %3")
                                        .arg(sums[k], t, quotedname(names[k])));
        if (!through || through->size() != 1 || through->at(0).value(0) != whole->at(0).value(0) ||
            through->at(0).value(1) != whole->at(0).value(k + 1))
            return false;
    }
    return true;
}

bool quickcheckok(const QByteArray& file) {
    const auto result = CheckConnection(file).rows(QStringLiteral("PRAGMA quick_check"));
    return result && result->size() == 1 && result->at(0).value(0) == QLatin1String("ok");
}

// Whether a file is sound as far as the program relies on it: every page
// and row (PRAGMA quick_check) and every index against its table, the
// tables shared out over a few threads, each with a connection of its own.
bool filesound(const QString& path) {
    const QByteArray file = QFile::encodeName(path);
    const auto tables = CheckConnection(file).rows(
        QStringLiteral("SELECT DISTINCT tbl_name FROM sqlite_schema WHERE type = 'index' ORDER BY tbl_name"));
    if (!tables) return false;
    QStringList names;
    for (const QStringList& t : *tables) names << t.value(0);
    std::atomic<qsizetype> next{0};
    std::atomic<bool> sound{true};
    const auto work = [&] {
        for (qsizetype k = next++; k < names.size() && sound; k = next++)
            if (!indexesmatch(file, names[k])) sound = false;
    };
    std::future<void> helpers[] = {std::async(std::launch::async, work), std::async(std::launch::async, work)};
    if (!quickcheckok(file)) sound = false;
    work();
    for (auto& h : helpers) h.get();
    return sound;
}

// filesound on another thread.
std::future<bool> checkinbackground(const QString& path) {
    return std::async(std::launch::async, [path] { return filesound(path); });
}

bool passes(db::Database& copy, Check check) {
    switch (check) {
        case Check::Full:
            return copy.integrityOk();
        case Check::Rebuilt:
            return filesound(copy.path());
        case Check::Complete:
        case Check::Source:
        case Check::Copied:
            return true;  // opened, its schema read; the tables are looked at below
    }
    return false;
}

// A copy that fails its check tells of a damaged or foreign source.
void checkCopy(const QString& temp, const QString& source, Check check) {
    db::Database copy;
    try {
        copy.open(temp, db::OpenMode::ReadOnly);
    } catch (const db::DbError& e) {
        throw CopyError(source, QStringLiteral("文件已损坏。"), e.detail());
    }
    if (!passes(copy, check)) throw CopyError(source, QStringLiteral("文件已损坏。"));
    if (!copy.hasTable(QStringLiteral("tjb")) || !copy.hasTable(QStringLiteral("zjb")))
        throw CopyError(source, QStringLiteral("不是工程文件。"));
    copy.close();
}

void checkTarget(const QString& from, const QString& to) {
    if (const QString problem = targetproblem(to); !problem.isEmpty())
        throw CopyError(to, problem);
    if (QFileInfo::exists(to) && QFileInfo(from).exists() &&
        QFileInfo(from).canonicalFilePath() == QFileInfo(to).canonicalFilePath())
        throw CopyError(to, QStringLiteral("源文件与目标文件相同。"));
}

// Writes `to` through its temporary companion: `fill` puts the new content
// into the (empty) temporary file; it may change the check the copy gets. narrow or widen the check the copy gets.
void writethrough(const QString& source, const QString& to, Check check,
                  const std::function<void(const QString&, Check&)>& fill,
                  const std::function<void(const QString&)>& beforereplace = {}) {
    checkTarget(source, to);
    removeleftovers(to);
    TempFile temp{savingnameof(to)};
    if (!files::createexclusive(temp.path)) {
        const QString why = QFileInfo::exists(temp.path)
                                ? QStringLiteral("另一个程序正在写入这个文件，请稍后再试。")
                                : QStringLiteral("文件夹不能写入。");
        temp.path.clear();  // not ours: left alone
        throw CopyError(to, why);
    }
    fill(temp.path, check);
    rollbackjournalmode(temp.path, source);
    checkCopy(temp.path, source, check);
    if (QFileInfo::exists(to)) files::copyattributes(to, temp.path);
    if (!files::syncfile(temp.path))
        throw CopyError(to, QStringLiteral("文件不能写到磁盘上。"));
    if (beforereplace) beforereplace(temp.path);
    if (const QString why = files::replacefile(temp.path, to); !why.isEmpty())
        throw CopyError(to, QStringLiteral("文件不能替换。"), why);
    temp.path.clear();
}

void vacuuminto(db::Database& from, const QString& source, const QString& temp) {
    try {
        from.vacuumInto(temp);
    } catch (const db::DbError& e) {
        throw CopyError(source, writefailure(e), e.detail());
    }
}

// Whether the file's bytes are already what a compaction writes: a file in
// rollback-journal mode with no free pages and nothing past its last page.
bool compactasitis(db::Database& source, const QString& file) {
    try {
        if (source.scalar(QStringLiteral("PRAGMA journal_mode")).toString().compare(QLatin1String("wal"),
                                                                                   Qt::CaseInsensitive) == 0)
            return false;
        if (source.scalar(QStringLiteral("PRAGMA freelist_count")).toLongLong() != 0) return false;
        const qint64 pages = source.scalar(QStringLiteral("PRAGMA page_count")).toLongLong();
        const qint64 size = source.scalar(QStringLiteral("PRAGMA page_size")).toLongLong();
        return pages > 0 && pages * size == QFileInfo(file).size();
    } catch (const db::DbError&) {
        return false;  // told by the compaction
    }
}

// The source `file` (open read-only as `source`) compacted into the empty
// file `temp`; the check the copy still needs. A file already compact is
// copied as it is, its bytes under a read lock (no writer can commit
// meanwhile) while it is checked on another connection: twice as fast as
// VACUUM INTO, which writes every row and index entry anew. A file that
// fails its check, or has pages to drop, is compacted with VACUUM INTO.
Check compactinto(db::Database& source, const QString& file, const QString& temp) {
    if (compactasitis(source, file)) {
        bool copied = false, sound = false;
        try {
            db::Transaction read(source);
            source.scalar(QStringLiteral("SELECT count(*) FROM sqlite_master"));
            std::future<bool> check = checkinbackground(file);
            copied = files::copybytes(file, temp);
            sound = check.get();
        } catch (const db::DbError&) {
            // Not readable as a whole: compacted below, which tells why.
        }
        if (copied && sound) return Check::Copied;
        if (!QFile::resize(temp, 0)) throw CopyError(file, QStringLiteral("写入失败（磁盘已满，或文件夹不能写入）。"));
        if (copied) {
            // The source failed its check: judged by its compacted copy.
            vacuuminto(source, file, temp);
            return Check::Rebuilt;
        }
    }
    std::future<bool> check = checkinbackground(file);
    vacuuminto(source, file, temp);
    return check.get() ? Check::Source : Check::Rebuilt;
}

db::DbFault faultof(int code) {
    switch (code & 0xff) {
        case SQLITE_FULL: return db::DbFault::DiskFull;
        case SQLITE_PERM:
        case SQLITE_READONLY:
        case SQLITE_CANTOPEN: return db::DbFault::NoPermission;
        case SQLITE_BUSY:
        case SQLITE_LOCKED: return db::DbFault::Busy;
        case SQLITE_CORRUPT:
        case SQLITE_NOTADB: return db::DbFault::Damaged;
        case SQLITE_IOERR: return db::DbFault::ReadWrite;
        default: return db::DbFault::Other;
    }
}

// What has been committed to `from` copied into the empty file `temp`, as
// it is. A file with a rollback journal holds exactly that while no
// transaction is open: its bytes are copied under a read lock, which keeps
// any writer out until the copy is done. A file in write-ahead mode (a
// window's working copy) holds it once its log is written back into it;
// the read lock then keeps any other connection from writing back more
// while the bytes are copied. When the log cannot be written back whole (a
// reader of another connection holds part of it), SQLite's online backup
// copies the committed pages one by one.
void committedcopy(db::Database& from, const QString& source, const QString& temp, const QString& to) {
    if (from.transactionDepth() > 0) throw CopyError(source, QStringLiteral("工程正在修改中。"));
    try {
        if (!db::inwriteaheadlog(from) || db::checkpointlog(from)) {
            db::Transaction read(from);
            from.scalar(QStringLiteral("SELECT count(*) FROM sqlite_master"));
            if (!files::copybytes(source, temp))
                throw CopyError(to, QStringLiteral("写入失败（磁盘已满，或文件夹不能写入）。"));
            return;
        }
    } catch (const db::DbError& e) {
        throw CopyError(source, writefailure(e), e.detail());
    }
    sqlite3* dest = nullptr;
    int rc = sqlite3_open_v2(QFile::encodeName(temp).constData(), &dest, SQLITE_OPEN_READWRITE, nullptr);
    // The new file needs no journal of its own and no sync on the way: a
    // write that stops part-way leaves only the temporary file, and the
    // finished file is synced before it replaces anything.
    if (rc == SQLITE_OK)
        rc = sqlite3_exec(dest, "PRAGMA journal_mode = OFF; PRAGMA synchronous = OFF", nullptr, nullptr, nullptr);
    if (rc == SQLITE_OK) {
        if (sqlite3_backup* b = sqlite3_backup_init(dest, "main", from.handle(), "main")) {
            rc = sqlite3_backup_step(b, -1);
            const int finished = sqlite3_backup_finish(b);
            rc = rc == SQLITE_DONE ? finished : rc;
        } else {
            rc = sqlite3_extended_errcode(dest);
        }
    }
    const QString detail = QString::fromUtf8(dest ? sqlite3_errmsg(dest) : sqlite3_errstr(rc));
    sqlite3_close(dest);
    if (rc == SQLITE_OK) return;
    // A write stopped part-way (a full disk) leaves the new file's journal.
    for (const QString& side : journalsof(temp)) QFile::remove(side);
    throw CopyError(source, writefailure(db::DbError(faultof(rc), temp, detail)), detail);
}

}  // namespace

CopyError::CopyError(const QString& file, const QString& why, const QString& detail)
    : ProjectError(compose(kCopyLead, file, why), detail), m_file(file), m_why(why) {}

QString CopyError::textwith(const QString& lead) const { return compose(lead, m_file, m_why); }

ProjectError CopyError::retold(const QString& lead, const QString& file) const {
    return ProjectError(compose(lead, file, m_why), detail());
}

QString writefailure(const db::DbError& e) {
    switch (e.fault()) {
    case db::DbFault::DiskFull: return QStringLiteral("磁盘已满，写入失败。");
    case db::DbFault::NoPermission: return QStringLiteral("没有写入的权限（文件或文件夹是只读的）。");
    case db::DbFault::Damaged:
    case db::DbFault::MissingTable:
    case db::DbFault::MissingColumn: return QStringLiteral("文件已损坏。");
    case db::DbFault::ReadWrite: return QStringLiteral("读写出错（磁盘或网络故障）。");
    case db::DbFault::Busy: return QStringLiteral("文件正被另一个程序使用，请稍后再试。");
    default: return QStringLiteral("写入失败。");
    }
}

QString targetproblem(const QString& to) {
    const QFileInfo target(to);
    if (to.isEmpty() || !target.absoluteDir().exists()) return QStringLiteral("目标文件夹不存在。");
    if (target.isDir()) return QStringLiteral("目标是一个文件夹。");
    if (!files::namefits(to) || !files::namefits(savingnameof(to) + QStringLiteral("-journal")))
        return kNameTooLong;
    if (target.exists() && files::isreadonlyfile(to)) return kReadOnlyTarget;
    return {};
}

void copyprojectfile(db::Database& from, const QString& to,
                     const std::function<void(const QString& temp)>& beforereplace) {
    const QString source = from.path();
    writethrough(source, to, Check::Rebuilt, [&](const QString& temp, Check&) { vacuuminto(from, source, temp); },
                 beforereplace);
}

void saveprojectfile(db::Database& from, const QString& to,
                     const std::function<void(const QString& temp)>& beforereplace) {
    const QString source = from.path();
    writethrough(source, to, Check::Complete, [&](const QString& temp, Check&) { committedcopy(from, source, temp, to); },
                 beforereplace);
}

void copyprojectbytes(db::Database& from, const QString& to) {
    const QString source = from.path();
    if (from.transactionDepth() > 0)
        throw CopyError(source, QStringLiteral("工程正在修改中。"));
    // A file in write-ahead mode holds its last commits only once its log
    // is written back.
    try {
        if (!db::checkpointlog(from)) throw CopyError(source, writefailure(db::DbError(db::DbFault::Busy, source, {})));
    } catch (const db::DbError& e) {
        throw CopyError(source, writefailure(e), e.detail());
    }
    writethrough(source, to, Check::Full, [&](const QString& temp, Check&) {
        if (!files::copybytes(source, temp))
            throw CopyError(to, QStringLiteral("写入失败（磁盘已满，或文件夹不能写入）。"));
    });
}

void copyprojectfile(const QString& from, const QString& to) {
    if (!QFileInfo(from).isFile()) throw CopyError(from, QStringLiteral("文件不存在。"));
    checkTarget(from, to);
    if (!hasjournal(from)) {
        db::Database source;
        try {
            source.open(from, db::OpenMode::ReadOnly);
        } catch (const db::DbError& e) {
            throw CopyError(from, QStringLiteral("文件已损坏。"), e.detail());
        }
        writethrough(from, to, Check::Source,
                     [&](const QString& temp, Check& check) { check = compactinto(source, from, temp); });
        return;
    }
    // A journal beside the source: the source with its journal is copied,
    // and opening that copy for writing rolls the journal back in it.
    writethrough(from, to, Check::Full, [&](const QString& temp, Check&) {
        const QStringList journals = journalsof(from);
        const QStringList copies = journalsof(temp);
        if (!files::copybytes(from, temp))
            throw CopyError(to, QStringLiteral("写入失败（磁盘已满，或文件夹不能写入）。"));
        for (qsizetype i = 0; i < journals.size(); ++i) {
            if (!QFileInfo(journals[i]).isFile()) continue;
            if (!files::createexclusive(copies[i]) || !files::copybytes(journals[i], copies[i]))
                throw CopyError(to, QStringLiteral("写入失败（磁盘已满，或文件夹不能写入）。"));
        }
        if (!rollbackjournal(temp))
            throw CopyError(from, QStringLiteral("文件已损坏，或不是工程文件。"));
    });
}

bool rollbackjournal(const QString& database) {
    if (!anyjournalfile(database)) return true;
    try {
        db::Database d;
        d.open(database, db::OpenMode::ReadWrite);  // reading the schema rolls a hot journal back
        d.close();
    } catch (const db::DbError&) {
        return false;
    }
    // What is left was no hot journal (a process killed as it made it): with
    // the file's owner holding it, nobody else can be writing it.
    for (const QString& j : journalsof(database)) QFile::remove(j);
    return true;
}

}  // namespace gj::project
