#include "exchange/foreign/bwepc_steps.h"

#include "platform/numbers/numbers.h"

namespace gj::exchange::bwepc {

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
    return *m_tables.insert(name, t);
}

QList<db::SourceRow> Import::rowsby(const QString& tablename, const QString& field, const QVariant& value) {
    const db::SourceTable& t = table(tablename);
    QList<db::SourceRow> out;
    const int c = t.columnIndex(field);
    if (c < 0 || value.isNull() || !value.isValid()) return out;
    const QString key = tablename + QLatin1Char('\n') + field.toLower();
    auto it = m_indexes.find(key);
    if (it == m_indexes.end()) {
        QMultiHash<QString, int> index;
        for (int i = 0; i < t.rowCount(); ++i) {
            const QVariant& v = t.cell(i, c);
            if (!v.isNull() && v.isValid()) index.insert(indexkey(v), i);
        }
        it = m_indexes.insert(key, index);
    }
    QList<int> hits = it->values(indexkey(value));
    std::sort(hits.begin(), hits.end());
    for (int i : hits)
        if (db::sourceequal(t.cell(i, c), value)) out << t.row(i);
    return out;
}

std::optional<QString> Import::inivalue(const QString& name) {
    const QList<db::SourceRow> rows = rowsby(kIniTable, QStringLiteral("Name"), name);
    if (rows.isEmpty()) return std::nullopt;
    return rows.first().text(QStringLiteral("TextValue"));
}

void Import::step(const QString& name) {
    if (progress) progress(name);
}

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
