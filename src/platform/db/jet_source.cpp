// The Jet reader of TableSource, over mdbtools (libmdb): the file is opened
// without write access, the catalogue gives the user tables, and each row
// is cracked into its fields so that a NULL is told from an empty text
// (mdbtools' own binding gives both as "") and numbers are read from their
// stored bytes rather than from locale-dependent text.
// What a table's definition, rows and long texts claim is checked
// against the file before the library walks them: the library trusts them,
// and a small damaged file could make it loop or allocate without end.
// glib's headers hold C++ templates in C++ mode: included first, outside
// the C linkage block mdbtools.h opens around them.
#include <glib.h>
#include <mdbtools.h>

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QtEndian>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "platform/db/table_source.h"

namespace gj::db {

namespace {

constexpr int kOffsetMask = 0x1fff;  // a row offset without its flag bits

QString shown(const QString& path) { return QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath()); }

template <class T>
T stored(const unsigned char* buf, int start) {
    T v;
    std::memcpy(&v, buf + start, sizeof(T));
    return qFromLittleEndian(v);
}

double storeddouble(const unsigned char* buf, int start) {
    quint64 bits = stored<quint64>(buf, start);
    double d;
    std::memcpy(&d, &bits, sizeof d);
    return d;
}

float storedfloat(const unsigned char* buf, int start) {
    quint32 bits = stored<quint32>(buf, start);
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

// A text mdbtools made (UTF-8, freed with g_free).
QString taketext(char* s) {
    if (!s) return QString();
    QString out = QString::fromUtf8(s);
    g_free(s);
    return out;
}

// Days since 1899-12-30, the fraction the time of day.
QDateTime oledate(double days) {
    static const QDateTime base(QDate(1899, 12, 30), QTime(0, 0));
    return base.addMSecs(qint64(std::llround(days * 86400000.0)));
}

// Every cell of a stored row takes at least one bit of the row's null mask,
// so a page holds at most 8 cells for each of its bytes. Rows written
// before a column was added have fewer bits: a table may give this many
// cells beyond what its pages hold.
constexpr qint64 kCellsBeyondTheMasks = 1 << 20;

class JetSource : public TableSource {
public:
    explicit JetSource(const QString& path) : TableSource(Kind::Jet, path) {
        m_mdb = mdb_open(QFile::encodeName(path).constData(), MDB_NOFLAGS);
        if (!m_mdb)
            throw SourceError(QStringLiteral("不能读取文件[%1]：不是可以读取的数据库文件（格式不对或已损坏）。")
                                  .arg(shown(path)));
        try {
            m_pages = QFileInfo(path).size() / m_mdb->fmt->pg_size;
            readcatalogue();
        } catch (...) {
            mdb_close(m_mdb);
            throw;
        }
    }
    ~JetSource() override { mdb_close(m_mdb); }

    QStringList tables() const override { return m_tables; }

protected:
    QStringList readcolumns(const QString& storedname) const override {
        MdbCatalogEntry entry = entryof(storedname);
        Table t(*this, entry, storedname);
        QStringList out;
        for (unsigned i = 0; i < t.def->num_cols; ++i) out << QString::fromUtf8(column(t.def.get(), i)->name);
        return out;
    }

    SourceTable readtable(const QString& storedname) const override {
        MdbCatalogEntry entry = entryof(storedname);
        return readrows(entry, storedname);
    }

private:
    // A table's definition read for one call, freed after it. What the
    // definition claims is checked against the file before the library
    // reads its columns or rows.
    struct Table {
        Table(const JetSource& src, MdbCatalogEntry& entry, const QString& name) {
            src.checkdefinition(entry.table_pg, name);
            def.reset(mdb_read_table(&entry));
            if (!def) throw src.broken(name);
            if (!mdb_read_columns(def.get())) throw src.broken(name);
        }
        std::unique_ptr<MdbTableDef, void (*)(MdbTableDef*)> def{nullptr, mdb_free_tabledef};
    };

    static MdbColumn* column(MdbTableDef* t, unsigned i) {
        return static_cast<MdbColumn*>(g_ptr_array_index(t->columns, i));
    }

    SourceError broken(const QString& table) const {
        return SourceError(QStringLiteral("不能读取文件[%1]的表[%2]（文件已损坏）。").arg(shown(path()), table));
    }
    SourceError overfull(const QString& table) const {
        return SourceError(QStringLiteral("不能读取文件[%1]的表[%2]：表中所记的超出了文件所能容纳的（文件已损坏）。")
                               .arg(shown(path()), table));
    }

    // A catalogue entry of our own for the table whose definition starts
    // on `page`: no properties, so the library reads none.
    MdbCatalogEntry entryfor(unsigned long page, const QString& name) const {
        MdbCatalogEntry e;
        std::memset(&e, 0, sizeof e);
        e.mdb = m_mdb;
        e.object_type = MDB_TABLE;
        e.table_pg = page;
        const QByteArray n = name.toUtf8().left(MDB_MAX_OBJ_NAME);
        std::memcpy(e.object_name, n.constData(), size_t(n.size()));
        return e;
    }

    MdbCatalogEntry entryof(const QString& storedname) const {
        for (qsizetype i = 0; i < m_tables.size(); ++i)
            if (m_tables[i] == storedname) return m_entries[size_t(i)];
        throw missingtable(storedname);
    }

    // The user tables, from the catalogue's own table (MSysObjects, its
    // definition on page 2) read as any table is, which the library's
    // catalogue reading does too, and then parses every object's property
    // blob: it walks a blob's records by their stated lengths, so a record
    // stating none is met again for ever, each time kept (gigabytes from a
    // small file). The import uses no property, so no blob is read.
    void readcatalogue() {
        MdbCatalogEntry objects = entryfor(2, QStringLiteral("MSysObjects"));
        SourceTable rows;
        const auto damaged = [&] {
            return SourceError(QStringLiteral("不能读取文件[%1]的表目录（文件已损坏）。").arg(shown(path())));
        };
        try {
            rows = readrows(objects, QStringLiteral("MSysObjects"));
        } catch (const SourceError&) {
            throw damaged();
        }
        for (const char* field : {"Id", "Name", "Type", "Flags"})
            if (!rows.hasColumn(QLatin1String(field))) throw damaged();
        for (const SourceRow& r : rows.rows()) {
            // A table is an object of type 1; either flag bit makes it a
            // system table.
            if (r.number(QStringLiteral("Type")) != 1.0) continue;
            if (quint32(r.value(QStringLiteral("Flags")).toLongLong()) & 0x80000002u) continue;
            const QString name = r.text(QStringLiteral("Name"));
            m_entries.push_back(entryfor(quint32(r.value(QStringLiteral("Id")).toLongLong()) & 0x00ffffffu, name));
            m_tables << name;
        }
    }

    // A table's definition lists its index and column entries on its first
    // page and on the pages chained after it. One claiming more entries
    // than those pages hold (65,535 columns on a page chained to itself)
    // is refused before the library reads them.
    void checkdefinition(unsigned long page, const QString& name) const {
        const MdbFormatConstants& fmt = *m_mdb->fmt;
        const ssize_t size = fmt.pg_size;
        unsigned char* buf = m_mdb->pg_buf;
        if (page == 0 || qint64(page) >= m_pages || mdb_read_pg(m_mdb, page) != size || buf[0] != 0x02)
            throw broken(name);
        const qint64 columns = mdb_get_int16(buf, fmt.tab_num_cols_offset);
        const qint64 indexes = quint32(mdb_get_int32(buf, fmt.tab_num_ridxs_offset));
        qint64 room = size;
        QSet<unsigned long> chained{page};
        for (unsigned long next = quint32(mdb_get_int32(buf, 4));
             next != 0 && qint64(next) < m_pages && !chained.contains(next); next = quint32(mdb_get_int32(buf, 4))) {
            if (mdb_read_pg(m_mdb, next) != size) break;
            chained.insert(next);
            room += size - 8;  // a page after the first gives all but its header
        }
        const qint64 namelength = IS_JET3(m_mdb) ? 1 : 2;
        if (fmt.tab_cols_start_offset + indexes * fmt.tab_ridx_entry_size +
                columns * (fmt.tab_col_entry_size + namelength) >
            room)
            throw overfull(name);
    }

    SourceTable readrows(MdbCatalogEntry& entry, const QString& name) const {
        Table t(*this, entry, name);
        const unsigned n = t.def->num_cols;
        QStringList names;
        for (unsigned i = 0; i < n; ++i) names << QString::fromUtf8(column(t.def.get(), i)->name);
        QList<QVariantList> rows;
        std::vector<MdbField> fields(n > 0 ? n : 1);
        mdb_rewind_table(t.def.get());
        const qint64 total = t.def->num_rows;
        // Cells given, and the pages they came from: a table claiming more
        // rows of more columns than its pages hold is refused (20,000 rows
        // of 2,000 columns in a few pages would have taken gigabytes).
        qint64 cells = 0, pages = 0;
        guint32 page = 0;
        while (mdb_fetch_row(t.def.get())) {
            watchrow(rows.size(), total);
            if (t.def->cur_phys_pg != page) {
                page = t.def->cur_phys_pg;
                ++pages;
            }
            cells += qMax<qint64>(n, 1);
            if (cells > 8 * pages * m_mdb->fmt->pg_size + kCellsBeyondTheMasks) throw overfull(name);
            // The row just read is the one before the cursor, on the page
            // in the handle's buffer.
            int start = 0;
            size_t len = 0;
            if (t.def->cur_row == 0 || mdb_find_row(m_mdb, int(t.def->cur_row) - 1, &start, &len) != 0)
                throw broken(name);
            start &= kOffsetMask;
            const int count = mdb_crack_row(t.def.get(), start, len, fields.data());
            if (count < 0) throw broken(name);
            QVariantList values(n);
            for (int f = 0; f < count && f < int(n); ++f) {
                const MdbField& fld = fields[size_t(f)];
                if (fld.colnum < 0 || fld.colnum >= int(n)) continue;
                values[fld.colnum] = value(column(t.def.get(), unsigned(fld.colnum)), fld, name);
            }
            rows << values;
        }
        return SourceTable(name, names, rows);
    }

    QVariant value(MdbColumn* col, const MdbField& f, const QString& table) const {
        // A Yes/No field keeps its value in the null bit and is never NULL.
        if (col->col_type == MDB_BOOL) return f.is_null ? 0 : -1;
        if (f.is_null) return QVariant();
        const unsigned char* buf = m_mdb->pg_buf;
        const int s = f.start;
        const int size = f.siz;
        auto fits = [&](int bytes) { return s >= 0 && size >= bytes && s + bytes <= int(m_mdb->fmt->pg_size); };
        switch (col->col_type) {
            case MDB_BYTE:
                return fits(1) ? QVariant(int(buf[s])) : QVariant();
            case MDB_INT:
                return fits(2) ? QVariant(int(stored<qint16>(buf, s))) : QVariant();
            case MDB_LONGINT:
            case MDB_COMPLEX:
                return fits(4) ? QVariant(qlonglong(stored<qint32>(buf, s))) : QVariant();
            case MDB_MONEY:
                return fits(8) ? QVariant(double(stored<qint64>(buf, s)) / 10000.0) : QVariant();
            case MDB_FLOAT:
                return fits(4) ? QVariant(double(storedfloat(buf, s))) : QVariant();
            case MDB_DOUBLE:
                return fits(8) ? QVariant(storeddouble(buf, s)) : QVariant();
            case MDB_DATETIME:
                return fits(8) ? QVariant(oledate(storeddouble(buf, s))) : QVariant();
            case MDB_NUMERIC: {
                const QString t = taketext(mdb_numeric_to_string(m_mdb, s, col->col_scale, col->col_prec));
                bool ok = false;
                const double d = t.trimmed().toDouble(&ok);
                return ok ? QVariant(d) : QVariant(t);
            }
            case MDB_MEMO:
                if (fits(MDB_MEMO_OVERHEAD) && (stored<quint32>(buf, s) & 0xff000000u) == 0) return longmemo(s, table);
                [[fallthrough]];
            case MDB_TEXT:
                if (size == 0) return QString(QLatin1String(""));
                return taketext(mdb_col_to_string(m_mdb, m_mdb->pg_buf, s, col->col_type, size));
            case MDB_REPID:
                return fits(16) ? QVariant(taketext(mdb_uuid_to_string(m_mdb->pg_buf, s))) : QVariant();
            case MDB_BINARY:
                return fits(size) ? QVariant(QByteArray(reinterpret_cast<const char*>(buf + s), size)) : QVariant();
            default:  // OLE objects: pictures and documents an import never reads
                return QVariant(QByteArray());
        }
    }

    // A memo kept on pages of its own, behind the 12 bytes at `start`: a
    // chain of rows, each a link to the next and its piece of the text, as
    // long as the stated length. Read as the library reads it, but refused
    // as damaged where a link comes round again: the library follows links
    // that carry nothing round such a loop for ever.
    QVariant longmemo(int start, const QString& table) const {
        const qint64 length = stored<quint32>(m_mdb->pg_buf, start) & 0x00ffffffu;
        qint32 link = stored<qint32>(m_mdb->pg_buf, start + 4);
        QByteArray bytes;
        QSet<qint32> seen;
        do {
            if (seen.contains(link)) throw broken(table);
            seen.insert(link);
            void* page = nullptr;
            int at = 0;
            size_t len = 0;
            if (mdb_find_pg_row(m_mdb, link, &page, &at, &len) != 0) return QString(QLatin1String(""));
            if (len < 4 || bytes.size() + qint64(len) - 4 > length) break;
            const auto* b = static_cast<const unsigned char*>(page);
            bytes.append(reinterpret_cast<const char*>(b + at + 4), qsizetype(len) - 4);
            link = stored<qint32>(b, at);
        } while (link != 0);
        std::vector<char> text(m_mdb->bind_size + 1, '\0');
        mdb_unicode2ascii(m_mdb, bytes.constData(), size_t(bytes.size()), text.data(), m_mdb->bind_size);
        return QString::fromUtf8(text.data());
    }

    MdbHandle* m_mdb = nullptr;
    qint64 m_pages = 0;
    QStringList m_tables;
    std::vector<MdbCatalogEntry> m_entries;  // by m_tables' order
};

}  // namespace

std::unique_ptr<TableSource> openjetsource(const QString& path) { return std::make_unique<JetSource>(path); }

}  // namespace gj::db
