// The Jet reader of TableSource, over mdbtools (libmdb): the file is opened
// without write access, the catalogue gives the user tables, and each row
// is cracked into its fields so that a NULL is told from an empty text
// (mdbtools' own binding gives both as "") and numbers are read from their
// stored bytes rather than from locale-dependent text.
// glib's headers hold C++ templates in C++ mode: included first, outside
// the C linkage block mdbtools.h opens around them.
#include <glib.h>
#include <mdbtools.h>

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtEndian>
#include <cmath>
#include <cstring>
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

class JetSource : public TableSource {
public:
    explicit JetSource(const QString& path) : TableSource(Kind::Jet, path) {
        m_mdb = mdb_open(QFile::encodeName(path).constData(), MDB_NOFLAGS);
        if (!m_mdb)
            throw SourceError(QStringLiteral("不能读取文件[%1]：不是可以读取的数据库文件（格式不对或已损坏）。")
                                  .arg(shown(path)));
        if (!mdb_read_catalog(m_mdb, MDB_TABLE)) {
            mdb_close(m_mdb);
            m_mdb = nullptr;
            throw SourceError(QStringLiteral("不能读取文件[%1]的表目录（文件已损坏）。").arg(shown(path)));
        }
        for (unsigned i = 0; i < m_mdb->num_catalog; ++i) {
            auto* entry = static_cast<MdbCatalogEntry*>(g_ptr_array_index(m_mdb->catalog, i));
            if (entry->object_type == MDB_TABLE && mdb_is_user_table(entry))
                m_tables << QString::fromUtf8(entry->object_name);
        }
    }
    ~JetSource() override {
        if (m_mdb) mdb_close(m_mdb);
    }

    QStringList tables() const override { return m_tables; }

protected:
    QStringList readcolumns(const QString& storedname) const override {
        Table t(*this, storedname);
        QStringList out;
        for (unsigned i = 0; i < t.def->num_cols; ++i) out << QString::fromUtf8(column(t.def, i)->name);
        return out;
    }

    SourceTable readtable(const QString& storedname) const override {
        Table t(*this, storedname);
        const unsigned n = t.def->num_cols;
        QStringList names;
        for (unsigned i = 0; i < n; ++i) names << QString::fromUtf8(column(t.def, i)->name);
        QList<QVariantList> rows;
        std::vector<MdbField> fields(n > 0 ? n : 1);
        mdb_rewind_table(t.def);
        const qint64 total = t.def->num_rows;
        while (mdb_fetch_row(t.def)) {
            watchrow(rows.size(), total);
            // The row just read is the one before the cursor, on the page
            // in the handle's buffer.
            int start = 0;
            size_t len = 0;
            if (t.def->cur_row == 0 || mdb_find_row(m_mdb, int(t.def->cur_row) - 1, &start, &len) != 0)
                throw broken(storedname);
            start &= kOffsetMask;
            const int count = mdb_crack_row(t.def, start, len, fields.data());
            if (count < 0) throw broken(storedname);
            QVariantList values(n);
            for (int f = 0; f < count && f < int(n); ++f) {
                const MdbField& fld = fields[size_t(f)];
                if (fld.colnum < 0 || fld.colnum >= int(n)) continue;
                values[fld.colnum] = value(column(t.def, unsigned(fld.colnum)), fld);
            }
            rows << values;
        }
        return SourceTable(storedname, names, rows);
    }

private:
    // A table definition read for one call, freed after it.
    struct Table {
        Table(const JetSource& src, const QString& name) {
            QByteArray n = name.toUtf8();
            def = mdb_read_table_by_name(src.m_mdb, n.data(), MDB_TABLE);
            if (!def) throw src.missingtable(name);
            if (!mdb_read_columns(def)) {
                mdb_free_tabledef(def);
                throw src.broken(name);
            }
        }
        ~Table() { mdb_free_tabledef(def); }
        Table(const Table&) = delete;
        Table& operator=(const Table&) = delete;
        MdbTableDef* def = nullptr;
    };

    static MdbColumn* column(MdbTableDef* t, unsigned i) {
        return static_cast<MdbColumn*>(g_ptr_array_index(t->columns, i));
    }

    SourceError broken(const QString& table) const {
        return SourceError(QStringLiteral("不能读取文件[%1]的表[%2]（文件已损坏）。").arg(shown(path()), table));
    }

    QVariant value(MdbColumn* col, const MdbField& f) const {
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
            case MDB_TEXT:
            case MDB_MEMO:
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

    MdbHandle* m_mdb = nullptr;
    QStringList m_tables;
};

}  // namespace

std::unique_ptr<TableSource> openjetsource(const QString& path) { return std::make_unique<JetSource>(path); }

}  // namespace gj::db
