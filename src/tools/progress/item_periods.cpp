/*
 * Moves the resources of chosen items to a period, or back, by rewriting their codes and names in
 * the project. applyitemperiods reads the hlb rows of each item, derives the new code through
 * taggedcode or untaggedcode, and writes code and name back; where asked, the item's own name in
 * tjb follows. Both code functions strip an existing tag first, so a second run with another
 * period of the same letter replaces the tag instead of adding to it. The updates share one
 * transaction, and the new item names are returned by id.
 */
#include "tools/progress/item_periods.h"

#include <QRegularExpression>

#include "platform/db/database.h"
#include "platform/db/recordset.h"

namespace gj::tools {

namespace {

// The base of a code and its suffix from the first "-".
std::pair<QString, QString> splitcode(const QString& code) {
    const int dash = int(code.indexOf(QLatin1Char('-')));
    if (dash < 0) return {code, QString()};
    // The dash stays with the suffix, so "C0101-2" gives "C0101" and "-2".
    return {code.left(dash), code.mid(dash)};
}

// The base without a tag of `letter` at its end: the letter followed by
// digits not starting with 0 (C0101q1 → C0101; Cq0101 keeps its q).
QString basewithouttag(const QString& base, QChar letter) {
    if (letter.isNull()) return base;
    const QRegularExpression tag(QRegularExpression::escape(QString(letter)) + QStringLiteral("[1-9][0-9]*$"));
    const QRegularExpressionMatch m = tag.match(base);
    return m.hasMatch() ? base.left(m.capturedStart()) : base;
}

}  // namespace

QStringList itemperiodlist() {
    return {QStringLiteral("q1:第一期"), QStringLiteral("q2:第二期"), QStringLiteral("q3:第三期"),
            QStringLiteral("q4:第四期"), QStringLiteral("q5:第五期"), QStringLiteral("q6:第六期"),
            QStringLiteral("q7:第七期"), QStringLiteral("q8:第八期")};
}

ItemPeriod itemperiodof(const QString& listtext) {
    ItemPeriod p;
    const int colon = int(listtext.indexOf(QLatin1Char(':')));
    if (colon < 0) {
        p.code = listtext;
        p.name = listtext;
    } else {
        p.code = listtext.left(colon);
        p.name = listtext.mid(colon + 1);
    }
    // An empty code falls back to q1, while the name stays as read.
    if (p.code.isEmpty()) p.code = QStringLiteral("q1");
    return p;
}

// "C0101q1-2" with period q3 splits into C0101q1 and -2, loses its q1 and becomes "C0101q3-2": the
// tag goes before the dash.
QString taggedcode(const QString& code, const QString& periodcode) {
    const auto [base, suffix] = splitcode(code);
    const QChar letter = periodcode.isEmpty() ? QChar() : periodcode.at(0);
    return basewithouttag(base, letter) + periodcode + suffix;
}

// Only the letter of the period counts: with q3, a tag q1 is removed as well.
QString untaggedcode(const QString& code, const QString& periodcode) {
    const auto [base, suffix] = splitcode(code);
    const QChar letter = periodcode.isEmpty() ? QChar() : periodcode.at(0);
    return basewithouttag(base, letter) + suffix;
}

QString withoutlabel(const QString& name) {
    const int brace = int(name.indexOf(QLatin1Char('{')));
    return brace < 0 ? name : name.left(brace);
}

QMap<qint64, QString> applyitemperiods(db::Database& project, const QList<qint64>& ids, const ItemPeriodRun& run) {
    QMap<qint64, QString> names;
    const QString label = QLatin1Char('{') + run.period.name + QLatin1Char('}');
    db::Transaction tx(project);
    for (const qint64 id : ids) {
        if (id <= 0) continue;
        // The coalesce calls keep rows whose cjid or dw is NULL, which the comparisons would
        // otherwise drop.
        db::Recordset rs = project.query(
            QStringLiteral("SELECT stid, cjid, mc, cjlb FROM hlb WHERE id = ? AND cjlb <= 6 "
                           "AND coalesce(cjid, '') NOT IN ('rgtz', 'cltz', 'jxtz') AND coalesce(dw, '') <> '元' "
                           "ORDER BY stid"),
            {id});
        for (; !rs.eof(); rs.moveNext()) {
            const QString oldcode = rs.text(QStringLiteral("cjid"));
            const QString newcode =
                run.restore ? untaggedcode(oldcode, run.period.code) : taggedcode(oldcode, run.period.code);
            QString name = rs.text(QStringLiteral("mc"));
            // Restoring cuts the label whether or not labelresources is set. Labelling cuts the
            // old one first, so 水泥{第一期} becomes 水泥{第二期}.
            if (run.restore)
                name = withoutlabel(name);
            else if (run.labelresources)
                name = withoutlabel(name) + label;
            project.execute(QStringLiteral("UPDATE hlb SET cjid = ?, mc = ? WHERE stid = ?"),
                            {newcode, name, rs.field(QStringLiteral("stid"))});
            const int kind = int(rs.number(QStringLiteral("cjlb")));
            // Kinds 3 and 4 can have component rows in cjphb under their code, so a new code needs
            // a copy of them. The count keeps a second resource row with the same code from adding
            // the components twice.
            if (!run.restore && (kind == 3 || kind == 4) && newcode != oldcode &&
                project.scalar(QStringLiteral("SELECT count(*) FROM cjphb WHERE phid = ?"), {newcode}).toInt() == 0)
                project.execute(
                    QStringLiteral("INSERT INTO cjphb (phid, cjid, sl) SELECT ?, cjid, sl FROM cjphb WHERE phid = ?"),
                    {newcode, oldcode});
        }
        if (run.restore || run.labelitems) {
            const QVariant old = project.scalar(QStringLiteral("SELECT mc FROM tjb WHERE id = ?"), {id});
            if (!old.isValid()) continue;
            QString name = withoutlabel(old.toString());
            if (!run.restore) name += label;
            project.execute(QStringLiteral("UPDATE tjb SET mc = ? WHERE id = ?"), {name, id});
            names.insert(id, name);
        }
    }
    tx.commit();
    return names;
}

}  // namespace gj::tools
