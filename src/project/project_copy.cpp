#include "project/project_copy.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <sqlite3.h>

#include <sched.h>
#include <sys/stat.h>
#include <time.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <functional>
#include <future>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "platform/db/value_limit.h"
#include "platform/db/write_ahead_log.h"
#include "platform/files/durable_files.h"
#include "platform/files/file_access.h"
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

    // The bytes of the first column of a query's one row (empty for a
    // null); nullopt when it fails or gives no row.
    std::optional<QByteArray> blob(const QString& sql) const {
        sqlite3_stmt* st = nullptr;
        if (!h || sqlite3_prepare_v2(h, sql.toUtf8().constData(), -1, &st, nullptr) != SQLITE_OK) {
            sqlite3_finalize(st);
            return std::nullopt;
        }
        std::optional<QByteArray> out;
        if (sqlite3_step(st) == SQLITE_ROW)
            out = QByteArray(static_cast<const char*>(sqlite3_column_blob(st, 0)), sqlite3_column_bytes(st, 0));
        if (sqlite3_step(st) != SQLITE_DONE) out.reset();
        sqlite3_finalize(st);
        return out;
    }
};

// The 64-bit finalizer of SplitMix64: every bit of `x` moves about half
// the bits of the result.
quint64 mix(quint64 x) {
    x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ull;
    x = (x ^ (x >> 27)) * 0x94d049bb133111ebull;
    return x ^ (x >> 31);
}

// A hash of one value: a number and the same number written as a real
// alike, a text and a blob of the same bytes not.
quint64 valuehash(sqlite3_value* value) {
    const int type = sqlite3_value_type(value);
    switch (type) {
        case SQLITE_NULL:
            return mix(SQLITE_NULL);
        case SQLITE_INTEGER:
        case SQLITE_FLOAT: {
            const double d = sqlite3_value_double(value);
            quint64 bits = 0;
            std::memcpy(&bits, &d, sizeof bits);
            return mix(bits ^ quint64(SQLITE_FLOAT) << 60);
        }
        default: {
            const auto* p = static_cast<const uchar*>(sqlite3_value_blob(value));
            const int size = sqlite3_value_bytes(value);
            quint64 h = mix(quint64(type) << 32 | quint32(size));
            int k = 0;
            for (; k + 8 <= size; k += 8) {
                quint64 word = 0;
                std::memcpy(&word, p + k, 8);
                h = mix(h ^ word);
            }
            if (k < size) {
                quint64 word = 0;
                std::memcpy(&word, p + k, size_t(size - k));
                h = mix(h ^ word);
            }
            return h;
        }
    }
}

// gj_colsums(rowid, v1, ..., vn), an aggregate: the rows read and, for each
// value's place, the sum of a hash of each row's id with its value there;
// a blob of n + 1 64-bit numbers (the count first), null over no rows.
// Sums of one column read from a table and through an index are equal
// exactly when (but for a hash collision) both hold the same value for
// every row id.
void colsumsstep(sqlite3_context* context, int n, sqlite3_value** values) {
    // [0] the number of values, [1] the count, then a sum for each value.
    auto* acc = static_cast<quint64*>(sqlite3_aggregate_context(context, int(sizeof(quint64)) * (n + 1)));
    if (!acc) {
        sqlite3_result_error_nomem(context);
        return;
    }
    acc[0] = quint64(n);
    ++acc[1];
    const quint64 row = mix(quint64(sqlite3_value_int64(values[0])) + 0x9e3779b97f4a7c15ull);
    for (int k = 1; k < n; ++k) acc[k + 1] += mix(row ^ valuehash(values[k]));
}

void colsumsfinal(sqlite3_context* context) {
    const auto* acc = static_cast<const quint64*>(sqlite3_aggregate_context(context, 0));
    if (!acc || acc[0] == 0) {
        sqlite3_result_null(context);
        return;
    }
    sqlite3_result_blob(context, acc + 1, int(sizeof(quint64) * acc[0]), SQLITE_TRANSIENT);
}

QString quotedname(const QString& name) { return QLatin1Char('"') + QString(name).replace(QLatin1Char('"'), QLatin1String("\"\"")) + QLatin1Char('"'); }
QString quotedtext(const QString& text) { return QLatin1Char('\'') + QString(text).replace(QLatin1Char('\''), QLatin1String("''")) + QLatin1Char('\''); }

// One read of the index comparison: a table's rows (no index named) or one
// index's entries, with the columns read and, once read, their sums.
struct Scan {
    QString table, index;
    QStringList columns;
    std::optional<QByteArray> sums;  // nullopt: the read failed
};

// The reads that compare every index of `tables` with its table: each
// table read once for every column its indexes hold, each index once for
// its own. PRAGMA quick_check does not compare an index with its table
// (an index whose stored definition names other columns than it was built
// from passes it), and the full integrity_check looks each row up in each
// index, several times slower; these are plain scans, an index's covering
// its columns. Indexes on expressions or of some rows only (the program
// makes none), and tables without row ids, are left out. nullopt when the
// schema cannot be read.
std::optional<std::vector<Scan>> indexscans(const CheckConnection& c, const QStringList& tables) {
    std::vector<Scan> scans;
    for (const QString& table : tables) {
        const auto indexes =
            c.rows(QStringLiteral("SELECT name FROM pragma_index_list(%1) WHERE \"partial\" = 0").arg(quotedtext(table)));
        if (!indexes) return std::nullopt;
        if (indexes->isEmpty() || !c.rows(QStringLiteral("SELECT rowid FROM %1 LIMIT 0").arg(quotedname(table))))
            continue;
        Scan whole{table, {}, {}, {}};
        std::vector<Scan> through;
        for (const QStringList& index : *indexes) {
            const auto columns = c.rows(
                QStringLiteral("SELECT cid, name FROM pragma_index_xinfo(%1) WHERE key = 1").arg(quotedtext(index.value(0))));
            if (!columns) return std::nullopt;
            Scan scan{table, index.value(0), {}, {}};
            bool plain = !columns->isEmpty();
            for (const QStringList& col : *columns) {
                if (col.value(0).toInt() < 0) plain = false;
                scan.columns << col.value(1);
            }
            if (!plain) continue;
            for (const QString& column : scan.columns)
                if (!whole.columns.contains(column)) whole.columns << column;
            through.push_back(std::move(scan));
        }
        if (through.empty()) continue;
        scans.push_back(std::move(whole));
        for (Scan& s : through) scans.push_back(std::move(s));
    }
    return scans;
}

void readscan(const CheckConnection& c, Scan& scan) {
    QStringList args{QStringLiteral("rowid")};
    for (const QString& column : scan.columns) args << quotedname(column);
    const QString from = scan.index.isEmpty() ? QStringLiteral("NOT INDEXED")
                                              : QStringLiteral("INDEXED BY ") + quotedname(scan.index);
    scan.sums = c.blob(QStringLiteral("SELECT gj_colsums(%1) FROM %2 %3").arg(args.join(u','), quotedname(scan.table), from));
}

// The sums of `column` in a scan's result: the count and the column's sum.
std::optional<std::pair<quint64, quint64>> columnsums(const Scan& scan, const QString& column) {
    const qsizetype k = scan.columns.indexOf(column);
    if (!scan.sums || k < 0) return std::nullopt;
    if (scan.sums->isEmpty()) return std::pair<quint64, quint64>{0, 0};  // no rows
    if (scan.sums->size() != qsizetype(sizeof(quint64)) * (scan.columns.size() + 1)) return std::nullopt;
    quint64 count = 0, sum = 0;
    std::memcpy(&count, scan.sums->constData(), sizeof count);
    std::memcpy(&sum, scan.sums->constData() + sizeof(quint64) * size_t(k + 1), sizeof sum);
    return std::pair{count, sum};
}

// Whether every index read holds, row for row, the values its table's
// rows hold: its count and each of its columns' sums are the table's.
bool indexesmatch(const std::vector<Scan>& scans) {
    const Scan* whole = nullptr;
    for (const Scan& scan : scans) {
        if (scan.index.isEmpty()) {
            whole = &scan;
            if (!scan.sums) return false;
            continue;
        }
        if (!whole || whole->table != scan.table) return false;
        for (const QString& column : scan.columns) {
            const auto read = columnsums(scan, column);
            if (!read || read != columnsums(*whole, column)) return false;
        }
    }
    return true;
}

// How many processors this process may run on.
int processors() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0) return std::max(1, CPU_COUNT(&set));
    return std::max(1, int(std::thread::hardware_concurrency()));
}

bool quickcheckok(const QByteArray& file) {
    const auto result = CheckConnection(file).rows(QStringLiteral("PRAGMA quick_check"));
    return result && result->size() == 1 && result->at(0).value(0) == QLatin1String("ok");
}

// filesound leaving `spare` of the processors the process may use to
// other work: its helpers are fewer than the processors by one more than
// that, so on two processors a check beside other work runs on one thread.
bool filesound(const QString& path, int spare) {
    const QByteArray file = QFile::encodeName(path);
    std::optional<std::vector<Scan>> planned;
    {
        const CheckConnection c(file);
        const auto tables = c.rows(
            QStringLiteral("SELECT DISTINCT tbl_name FROM sqlite_schema WHERE type = 'index' ORDER BY tbl_name"));
        if (!tables) return false;
        QStringList names;
        for (const QStringList& t : *tables) names << t.value(0);
        planned = indexscans(c, names);
    }
    if (!planned) return false;
    std::vector<Scan>& scans = *planned;
    std::atomic<size_t> next{0};
    std::atomic<bool> sound{true};
    const auto work = [&] {
        std::optional<CheckConnection> c;
        for (size_t k = next++; k < scans.size() && sound; k = next++) {
            if (!c) {
                c.emplace(file);
                sqlite3_create_function(c->h, "gj_colsums", -1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, nullptr,
                                        colsumsstep, colsumsfinal);
            }
            readscan(*c, scans[k]);
            if (!scans[k].sums) sound = false;
        }
    };
    // Page check on this thread, the reads of the comparison on helpers
    // (each with a connection of its own); this thread joins them when
    // its check is done.
    const int helpers = std::clamp(processors() - 1 - spare, 0, 3);
    std::vector<std::future<void>> running;
    for (int k = 0; k < helpers && size_t(k) < scans.size(); ++k)
        running.push_back(std::async(std::launch::async, work));
    if (!quickcheckok(file)) sound = false;
    work();
    for (auto& h : running) h.get();
    return sound && indexesmatch(scans);
}

// filesound on another thread, beside the caller's own work.
std::future<bool> checkinbackground(const QString& path, int spare = 0) {
    return std::async(std::launch::async, [path, spare] { return filesound(path, spare); });
}

bool passes(db::Database& copy, Check check) {
    switch (check) {
        case Check::Full:
            return copy.integrityOk();
        case Check::Rebuilt:
            return filesound(copy.path(), 0);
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
// into the (empty) temporary file and may narrow or widen the check the
// copy then gets.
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

// What tells one state of a file from another: the file (device and
// inode) at its path, its size, and when its content and its entry last
// changed. The entry's time cannot be set by any program: every write,
// and every setting of the content's time, moves it to the present.
struct FileStamp {
    QByteArray path;
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    qint64 changed = 0, entrychanged = 0;  // nanoseconds since the epoch
    bool operator==(const FileStamp&) const = default;
};

qint64 nanoseconds(const timespec& t) { return qint64(t.tv_sec) * 1000000000 + t.tv_nsec; }

std::optional<FileStamp> stampof(const QString& file) {
    FileStamp s;
    s.path = QFile::encodeName(QFileInfo(file).absoluteFilePath());
    struct stat st;
    if (::stat(s.path.constData(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
    s.device = st.st_dev;
    s.inode = st.st_ino;
    s.size = st.st_size;
    s.changed = nanoseconds(st.st_mtim);
    s.entrychanged = nanoseconds(st.st_ctim);
    return s;
}

// The files whose check passed, by their stamps at the time (the latest
// few), and how long a file must have stood unchanged to be remembered.
struct CheckedFiles {
    std::mutex lock;
    std::vector<FileStamp> sound;
    qint64 settle = qint64(3000) * 1000000;
};

CheckedFiles& checkedfiles() {
    static CheckedFiles files;
    return files;
}

bool knownsound(const FileStamp& stamp) {
    CheckedFiles& c = checkedfiles();
    const std::lock_guard guard(c.lock);
    return std::find(c.sound.begin(), c.sound.end(), stamp) != c.sound.end();
}

// The stamp of a file about to be checked, when the file has stood
// unchanged long enough to be remembered afterwards.
std::optional<FileStamp> settledstamp(const QString& file) {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    std::optional<FileStamp> s = stampof(file);
    if (!s) return std::nullopt;
    qint64 settle = 0;
    {
        CheckedFiles& c = checkedfiles();
        const std::lock_guard guard(c.lock);
        settle = c.settle;
    }
    const qint64 before = nanoseconds(now) - settle;
    if (s->changed >= before || s->entrychanged >= before) return std::nullopt;
    return s;
}

// A file found sound, remembered when it is still as it was stamped before
// its check.
void remembersound(const std::optional<FileStamp>& stamp) {
    if (!stamp || stampof(QFile::decodeName(stamp->path)) != stamp) return;
    CheckedFiles& c = checkedfiles();
    const std::lock_guard guard(c.lock);
    if (std::find(c.sound.begin(), c.sound.end(), *stamp) != c.sound.end()) return;
    if (c.sound.size() >= 16) c.sound.erase(c.sound.begin());
    c.sound.push_back(*stamp);
}

}  // namespace

void setcheckedfilesettle(int settled) {
    CheckedFiles& c = checkedfiles();
    const std::lock_guard guard(c.lock);
    c.settle = qint64(settled) * 1000000;
}

struct SourceCheck::State {
    db::Database source;
    std::optional<db::Transaction> read;  // keeps the source as it was copied
    std::future<bool> check;
    // The source's stamp before its check, when it may be remembered; and
    // whether the source is known sound (its check passed, or it was
    // remembered so).
    std::optional<FileStamp> stamp;
    bool known = false;
};

SourceCheck::SourceCheck(std::unique_ptr<State> state) : m_state(std::move(state)) {}

SourceCheck::~SourceCheck() = default;

bool SourceCheck::sound() {
    if (!m_sound) {
        m_sound = m_state->check.get();
        m_state->read.reset();
        if (*m_sound) remembersound(m_state->stamp);
    }
    return *m_sound;
}

namespace {

// The source `file` (open read-only in `s`) compacted into the empty file
// `temp`; the check the copy still needs. A file already compact is copied
// as it is, its bytes under a read lock (no writer can commit meanwhile)
// while it is checked on other connections: twice as fast as VACUUM INTO,
// which writes every row and index entry anew. With `later`, that check
// is left running in `s`, holding the lock. A file that fails its check,
// or has pages to drop, is compacted with VACUUM INTO.
Check compactinto(SourceCheck::State& s, const QString& file, const QString& temp, bool later) {
    if (compactasitis(s.source, file)) {
        bool copied = false;
        try {
            s.read.emplace(s.source);
            s.source.scalar(QStringLiteral("SELECT count(*) FROM sqlite_master"));
            if (!s.known) s.check = checkinbackground(file, later ? 1 : 0);
            copied = files::copybytes(file, temp);
        } catch (const db::DbError&) {
            // Not readable as a whole: compacted below, which tells why.
        }
        if (copied && s.known) {
            s.read.reset();
            return Check::Copied;
        }
        if (copied && later) return Check::Copied;
        const bool sound = s.check.valid() && s.check.get();
        s.read.reset();
        if (copied && sound) {
            s.known = true;
            return Check::Copied;
        }
        if (!QFile::resize(temp, 0)) throw CopyError(file, QStringLiteral("写入失败（磁盘已满，或文件夹不能写入）。"));
        if (copied) {
            // The source failed its check: judged by its compacted copy.
            vacuuminto(s.source, file, temp);
            return Check::Rebuilt;
        }
    }
    if (s.known) {
        vacuuminto(s.source, file, temp);
        return Check::Source;
    }
    std::future<bool> check = checkinbackground(file);
    vacuuminto(s.source, file, temp);
    s.known = check.get();
    return s.known ? Check::Source : Check::Rebuilt;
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
    return ProjectError(compose(lead, file, m_why), userfiledetail(file, m_why));
}

QString userfiledetail(const QString& file, const QString& why) {
    return QStringLiteral("出错的文件：%1\n原因：%2").arg(shown(file), why);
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

namespace {

// The reason the project file `file` could not be read, in the user's
// words: a file or folder closed to this user is told as a permission
// fault, not as damaged.
QString readfailure(const db::DbError& e, const QString& file) {
    switch (files::readproblem(file)) {
    case files::ReadProblem::FileClosed: return QStringLiteral("没有读取的权限（当前用户不能读这个文件）。");
    case files::ReadProblem::FolderClosed: return QStringLiteral("没有读取的权限（当前用户不能进入它所在的文件夹）。");
    default: break;
    }
    switch (e.fault()) {
    case db::DbFault::NoPermission: return QStringLiteral("没有读取的权限。");
    case db::DbFault::Missing: return QStringLiteral("文件不存在。");
    case db::DbFault::ReadWrite: return QStringLiteral("读写出错（磁盘或网络故障）。");
    case db::DbFault::Busy: return QStringLiteral("文件正被另一个程序使用，请稍后再试。");
    default: return QStringLiteral("文件已损坏。");
    }
}

}  // namespace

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

namespace {

// copyprojectfile, its check left running when `later` and the source
// compact: the state of that check, or nullptr when the copy was checked.
std::unique_ptr<SourceCheck::State> copyfile(const QString& from, const QString& to, bool later) {
    if (!QFileInfo(from).isFile()) throw CopyError(from, QStringLiteral("文件不存在。"));
    checkTarget(from, to);
    if (!hasjournal(from)) {
        auto s = std::make_unique<SourceCheck::State>();
        s->stamp = settledstamp(from);
        s->known = s->stamp && knownsound(*s->stamp);
        try {
            s->source.open(from, db::OpenMode::ReadOnly);
        } catch (const db::DbError& e) {
            throw CopyError(from, readfailure(e, from), e.detail().isEmpty() ? e.message() : e.detail());
        }
        writethrough(from, to, Check::Source,
                     [&](const QString& temp, Check& check) { check = compactinto(*s, from, temp, later); });
        if (s->check.valid() && !s->known) return s;
        if (s->known) remembersound(s->stamp);
        return nullptr;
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
    return nullptr;
}

}  // namespace

void copyprojectfile(const QString& from, const QString& to) { copyfile(from, to, false); }

std::unique_ptr<SourceCheck> copyprojectfilechecking(const QString& from, const QString& to) {
    auto state = copyfile(from, to, true);
    return state ? std::make_unique<SourceCheck>(std::move(state)) : nullptr;
}

bool filesound(const QString& path) { return filesound(path, 0); }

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
