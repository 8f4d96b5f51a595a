/*
 * Gives the import steps cached lookups in the source tables. A table is read on first use and a
 * column is indexed on its first lookup; rows found through the index are then compared with the
 * value itself. The outline helpers turn dotted numbers into layer codes of three digits a level.
 */
#include "exchange/foreign/bwepc_steps.h"

#include "platform/numbers/numbers.h"

namespace gj::exchange::bwepc {

// Numbers go through one spelling, so the text " 12 " and the number 12 share a key; other text
// ignores case. A key may therefore be looser than equality, which is why rowsby and firstby still
// test each candidate with sourceequal.
QString indexkey(const QVariant& value) {
    if (value.isNull() || !value.isValid()) return {};
    const QString t = db::sourcetext(value).trimmed();
    double d = 0;
    if (num::isNumeric(t, &d)) return num::plainText(d);
    return t.toLower();
}

const db::SourceTable& Import::table(const QString& name) {
    auto it = m_tables.find(name);
    if (it != m_tables.end()) return *it;
    db::SourceTable t;
    if (src.hastable(name))
        t = src.read(name);
    else
        report.note(QStringLiteral("文件中没有表[%1]，其内容未导入").arg(name));
    // A table the file lacks is stored empty, so its note is reported once and later lookups just
    // find no rows.
    return *m_tables.insert(name, t);
}

// Null means no column, a null value or no match, and leaves *column unset. A result points into
// the cached index and is not a copy.
const QList<int>* Import::hits(const QString& tablename, const QString& field, const QVariant& value, int* column) {
    const db::SourceTable& t = table(tablename);
    const int c = t.columnIndex(field);
    if (c < 0 || value.isNull() || !value.isValid()) return nullptr;
    const QString key = tablename + QLatin1Char('\n') + field.toLower();
    auto it = m_indexes.find(key);
    if (it == m_indexes.end()) {
        // Each key's rows in stored order, so a lookup takes them as they
        // stand without sorting or copying them.
        QHash<QString, QList<int>> index;
        for (int i = 0; i < t.rowCount(); ++i) {
            const QVariant& v = t.cell(i, c);
            if (!v.isNull() && v.isValid()) index[indexkey(v)].append(i);
        }
        it = m_indexes.insert(key, index);
    }
    const auto found = it->constFind(indexkey(value));
    if (found == it->cend()) return nullptr;
    *column = c;
    return &*found;
}

QList<db::SourceRow> Import::rowsby(const QString& tablename, const QString& field, const QVariant& value) {
    QList<db::SourceRow> out;
    int c = -1;
    const QList<int>* rows = hits(tablename, field, value, &c);
    if (!rows) return out;
    const db::SourceTable& t = table(tablename);
    for (int i : *rows)
        if (db::sourceequal(t.cell(i, c), value)) out << t.row(i);
    return out;
}

std::optional<db::SourceRow> Import::firstby(const QString& tablename, const QString& field, const QVariant& value) {
    int c = -1;
    const QList<int>* rows = hits(tablename, field, value, &c);
    if (!rows) return std::nullopt;
    const db::SourceTable& t = table(tablename);
    // Candidates are in stored order, so the earliest equal row wins.
    for (int i : *rows)
        if (db::sourceequal(t.cell(i, c), value)) return t.row(i);
    return std::nullopt;
}

std::optional<QString> Import::inivalue(const QString& name) {
    const std::optional<db::SourceRow> row = firstby(kIniTable, QStringLiteral("Name"), name);
    if (!row) return std::nullopt;
    return row->text(QStringLiteral("TextValue"));
}

void Import::step(const QString& name) {
    if (progress) progress(name);
}

// "1.2.13" gives "001002013". One part that is not a number from 0 to 999 makes the whole result
// empty, which layersof takes as a sign to fall back.
QString layerfromoutline(const QString& bl) {
    const QString t = bl.trimmed();
    if (t.isEmpty()) return {};
    QString out;
    for (const QString& part : t.split(QLatin1Char('.'))) {
        bool ok = false;
        const int n = part.trimmed().toInt(&ok);
        if (!ok || n < 0 || n > 999) return {};
        out += threedigits(n);
    }
    return out;
}

bool islayer(const QString& layer) { return !layer.isEmpty() && layer.size() % 3 == 0; }

QString threedigits(int n) { return QStringLiteral("%1").arg(n, 3, 10, QLatin1Char('0')); }

}  // namespace gj::exchange::bwepc
