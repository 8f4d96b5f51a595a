/*
 * Serves imports steered by an interface database: it looks up which template belongs to a
 * specialty and runs that database's statements against the project. Lookups treat a table that
 * cannot be read like one without a match. Statements come in two forms, a select naming the field
 * to fill, which is rewritten as an update, and any other statement, which runs as written with at
 * most one value.
 */
#include "exchange/foreign/interface_database.h"

#include <QRegularExpression>

#include "platform/db/authorizer.h"
#include "platform/db/database.h"
#include "platform/db/table_source.h"

namespace gj::exchange {

namespace {

// Parameters "?" outside quoted text and quoted names.
int parametercount(const QString& sql) {
    // A quote character opens a stretch that ends at its partner, "]" for "[", and a ? inside is
    // text. So a = ? AND b = '?' counts 1. A doubled quote closes and reopens at once, which
    // leaves the count right.
    int count = 0;
    QChar quote;
    for (const QChar c : sql) {
        if (!quote.isNull()) {
            if (c == quote) quote = QChar();
            continue;
        }
        if (c == QLatin1Char('\'') || c == QLatin1Char('"') || c == QLatin1Char('[') || c == QLatin1Char('`'))
            quote = c == QLatin1Char('[') ? QLatin1Char(']') : c;
        else if (c == QLatin1Char('?'))
            ++count;
    }
    return count;
}

QStringList writabletables(db::Database& db) {
    QStringList out;
    // SQLite reserves the prefix sqlite_ for its own tables, so they are kept out of the list.
    for (const QString& t : db.tables())
        if (!t.startsWith(QLatin1String("sqlite_"), Qt::CaseInsensitive)) out << t;
    return out;
}

}  // namespace

std::optional<TemplateChoice> choosetemplate(const db::TableSource& iface, const QString& specialty,
                                             const QString& name) {
    try {
        const db::SourceTable t = iface.read(QStringLiteral("计价模板"));
        // The first row that matches both names wins, and case is ignored.
        for (const db::SourceRow& r : t.rows()) {
            if (r.text(QStringLiteral("zymc")).compare(specialty, Qt::CaseInsensitive) != 0) continue;
            if (r.text(QStringLiteral("dwmc")).compare(name, Qt::CaseInsensitive) != 0) continue;
            return TemplateChoice{r.text(QStringLiteral("mbmc")).trimmed(), r.text(QStringLiteral("dek")).trimmed()};
        }
    } catch (const db::DbError&) {
    }
    return std::nullopt;
}

std::optional<TemplateChoice> choosetemplatebyid(const db::TableSource& iface, const QString& specialty,
                                                 const QVariant& id) {
    if (id.isNull() || !id.isValid()) return std::nullopt;
    try {
        const db::SourceTable t = iface.read(QStringLiteral("计价模板"));
        // The id alone is not enough: a row with this ID but another specialty is passed over.
        for (const db::SourceRow& r : t.where(QStringLiteral("ID"), id)) {
            if (r.text(QStringLiteral("zymc")).compare(specialty, Qt::CaseInsensitive) != 0) continue;
            return TemplateChoice{r.text(QStringLiteral("mbmc")).trimmed(), r.text(QStringLiteral("dek")).trimmed()};
        }
    } catch (const db::DbError&) {
    }
    return std::nullopt;
}

// Returns an empty text on success and otherwise the reason, so a database error does not leave
// this function as an exception.
QString runinterfacestatement(db::Database& project, const QString& sql, const QVariant& value) {
    // Closing semicolons have to go because the where part is placed inside a subquery, where one
    // would end the statement early.
    QString statement = sql.trimmed();
    while (statement.endsWith(QLatin1Char(';'))) statement.chop(1);
    QVariantList params;
    if (statement.contains(QLatin1String("select"))) {
        // Accepts one field, one table name without blanks and an optional where, which may run
        // over several lines. A list such as select a, b from t is refused.
        static const QRegularExpression simple(
            QStringLiteral("^select\\s+([A-Za-z_][A-Za-z0-9_]*)\\s+from\\s+(\\S+)(?:\\s+where\\s+(.+))?$"),
            QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
        const QRegularExpressionMatch m = simple.match(statement);
        if (!m.hasMatch()) return QStringLiteral("语句不是“select 字段 from 表 where …”的形式");
        const QString table = db::quoteIdentifier(m.captured(2));
        const QString where = m.captured(3).trimmed();
        // Only the first row found is changed: select a from t where id = 3 sets a in the row
        // whose rowid the inner select returns. If it finds none, the comparison is with null and
        // no row changes. The three texts go into one arg() call so that a %1 inside the where, as
        // in LIKE '%1', is not replaced in turn.
        statement = QStringLiteral("UPDATE %1 SET %2 = ? WHERE rowid = (SELECT rowid FROM %1%3 LIMIT 1)")
                        .arg(table, db::quoteIdentifier(m.captured(1)),
                             where.isEmpty() ? QString() : QStringLiteral(" WHERE ") + where);
        params << value;
    } else {
        const int n = parametercount(statement);
        if (n > 1) return QStringLiteral("语句的参数多于一个");
        // A statement without a parameter runs as it stands and the value is not used.
        if (n == 1) params << value;
    }
    try {
        const QStringList tables = writabletables(project);
        // The scope lasts to the end of the try block, so it is in force while the statement runs
        // and ends on an error as well.
        db::AuthorizerScope scope(project, tables, {}, tables);
        project.execute(statement, params);
    } catch (const db::DbError& e) {
        return e.message();
    }
    return {};
}

}  // namespace gj::exchange
