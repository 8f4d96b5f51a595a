/*
 * Reads a merge expression into terms and adds the quotas they name into one quota under a new
 * code. The text is parsed first, without needing the database; the window method then weights
 * each term's costs and materials by its coefficients, sums them in memory and writes the result
 * as one deb row plus decjb rows. The work table, the delete and the writes share one transaction,
 * and the view is refreshed only after the commit.
 */
#include "libraries/quota_merge.h"

#include <QHash>

#include "libraries/quota_library.h"
#include "libraries/quota_library_window.h"
#include "platform/db/database.h"
#include "platform/db/recordset.h"
#include "platform/numbers/numbers.h"
#include "platform/ui/messages.h"

namespace gj::libraries {

// The coefficient texts live outside the loop, which is how a term without "*" inherits: in
// "1-1*2a1.5+1-5" the first term reads j=2 and a=1.5, with b and c filled in as 1, and 1-5 gets
// the same four. Empty pieces, as in "1-1++1-5", are skipped, and an empty expression gives an
// empty list.
QList<MergeTerm> mergeterms(const QString& expression) {
    QList<MergeTerm> terms;
    QString coef[4];  // j, a, b, c as read
    QString rest = expression;
    // A pass takes at least one character off rest or ends the loop, so size + 1 passes are enough
    // for any text.
    for (qsizetype guard = expression.size(); guard >= 0; --guard) {
        const qsizetype plus = rest.indexOf(QLatin1Char('+'));
        const QString head = (plus < 0 ? rest : rest.left(plus)).trimmed();
        rest = plus < 0 ? QString() : rest.mid(plus + 1);
        if (!head.isEmpty()) {
            MergeTerm t;
            const qsizetype star = head.indexOf(QLatin1Char('*'));
            if (star >= 0) {
                t.code = head.left(star).trimmed();
                for (QString& s : coef) s.clear();
                int current = 0;
                QString number;
                for (const QChar ch : head.mid(star + 1).toLower()) {
                    if (ch.isDigit() || ch == QLatin1Char('.')) {
                        number += ch;
                        // Stored after every digit, so the last number needs no closing step. A
                        // number before the first letter lands in j, since current starts at 0.
                        coef[current] = number;
                        continue;
                    }
                    number.clear();
                    if (ch == QLatin1Char('j')) current = 0;
                    else if (ch == QLatin1Char('a')) current = 1;
                    else if (ch == QLatin1Char('b')) current = 2;
                    else if (ch == QLatin1Char('c')) current = 3;
                }
            } else {
                t.code = head;
            }
            for (QString& s : coef)
                if (s.isEmpty()) s = QStringLiteral("1");
            t.j = num::val(coef[0]);
            t.a = num::val(coef[1]);
            t.b = num::val(coef[2]);
            t.c = num::val(coef[3]);
            terms << t;
        }
        if (rest.isEmpty()) break;
    }
    return terms;
}

// merge calls this inside its transaction and works from the returned list instead of reading rcj
// back.
QList<MergeTerm> parsemerge(db::Database& db, const QString& expression) {
    const QList<MergeTerm> terms = mergeterms(expression);
    db.execute(QStringLiteral("delete from rcj"));
    for (const MergeTerm& t : terms)
        db.execute(QStringLiteral("insert into rcj (cjid,dedj,nbdj,scdj,cj) values (?,?,?,?,?)"),
                   {t.code, t.j, t.a, t.b, t.c});
    return terms;
}

void QuotaLibraryWindow::merge(const QString& expression, const QString& newcode) {
    if (!isopen()) return;
    if (!m_hascurchapter) {
        showerror(QStringLiteral("请选择合并定额的位置！"));
        return;
    }
    if (expression.trimmed().isEmpty()) {
        showerror(QStringLiteral("没有发现要合成的定额，请输入要合成的定额编号！"));
        return;
    }
    if (newcode.trimmed().isEmpty()) return;
    db::Database& db = *m_lib.quotalibdb;
    try {
        // The answer also decides between update and insert further down. The question comes
        // before the transaction opens, so a No leaves nothing to undo.
        const bool exists = !db.scalar(QStringLiteral("select deh from deb where deh=?"), {newcode}).isNull();
        if (exists && ui::ask(QStringLiteral("你要合并的定额编号已经存在，是否替换？"), ui::Style::Question) != ui::Answer::Yes)
            return;
        db::Transaction t(db);
        // Only the old composition goes; the deb row stays and is updated in place, so it keeps
        // its id.
        if (exists) db.execute(QStringLiteral("delete from decjb where deh=?"), {newcode});
        const QList<MergeTerm> terms = parsemerge(db, expression);

        // Costs: labour Σ dergf·j·a, materials Σ declf·j·b, machines
        // Σ dejxf·j·c, the three management fees Σ fee·j (四类 not carried).
        const QStringList feecols{QStringLiteral("ylglf"), QStringLiteral("elglf"), QStringLiteral("slglf")};
        double sums[6] = {0, 0, 0, 0, 0, 0};
        // Stays false when no term's code is in deb; the cost columns are then written as null and
        // not as a sum of 0.
        bool any = false;
        // amounts is keyed by the upper-cased material code, so spellings that differ in case add
        // up. order keeps the first spelling and the sequence in which materials appear, which a
        // hash would lose.
        QList<QString> order;
        QHash<QString, double> amounts;
        for (const MergeTerm& term : terms) {
            db::Recordset rs = db.query(QStringLiteral("select * from deb where deh=?"), {term.code});
            if (rs.eof()) continue;
            any = true;
            sums[0] += rs.number(QStringLiteral("dergf")) * term.j * term.a;
            sums[1] += rs.number(QStringLiteral("declf")) * term.j * term.b;
            sums[2] += rs.number(QStringLiteral("dejxf")) * term.j * term.c;
            for (int i = 0; i < 3; ++i)
                if (rs.hasField(feecols[i])) sums[3 + i] += rs.number(feecols[i]) * term.j;
            // The composition of the term, scaled by the coefficient of each
            // material's class.
            db::Recordset c = db.query(QStringLiteral("select decjb.cjid,decjb.sl,cjb.cjlb from decjb inner join cjb on "
                                                      "decjb.cjid=cjb.cjid where decjb.deh=? order by decjb.rowid"),
                                       {term.code});
            for (; !c.eof(); c.moveNext()) {
                const QString cjid = c.text(QStringLiteral("cjid"));
                const QString cls = c.text(QStringLiteral("cjlb"));
                // Classes 1, 2 or 4, and 3 follow the labour, material and machine coefficients;
                // another class is scaled by j alone. With j=2 and a=1.5 a class 1 amount of 0.4
                // adds 0.4 * 3 = 1.2.
                const double k = cls == QStringLiteral("1")                                   ? term.j * term.a
                                 : cls == QStringLiteral("2") || cls == QStringLiteral("4") ? term.j * term.b
                                 : cls == QStringLiteral("3")                                   ? term.j * term.c
                                                                                                : term.j;
                // An amount that yields no number counts as 0, but its material is still listed in
                // the merged quota.
                const double sl = compositionamount(m_lib, c.field(QStringLiteral("sl"))).value_or(0);
                const QString key = cjid.toUpper();
                if (!amounts.contains(key)) order << cjid;
                amounts[key] += sl * k;
            }
        }
        QStringList names{QStringLiteral("dergf"), QStringLiteral("declf"), QStringLiteral("dejxf")};
        QVariantList values;
        for (int i = 0; i < 3; ++i) values << (any ? QVariant(sums[i]) : QVariant());
        // The fee columns may be absent from deb, so names and values must grow together: both
        // statements below bind by position.
        for (int i = 0; i < 3; ++i)
            if (db.hasColumn(QStringLiteral("deb"), feecols[i])) {
                names << feecols[i];
                values << (any ? QVariant(sums[3 + i]) : QVariant());
            }
        names << QStringLiteral("sybh");
        values << m_curchapter;
        if (exists) {
            QStringList sets;
            for (const QString& n : names) sets << n + QStringLiteral("=?");
            values << newcode;
            db.execute(QStringLiteral("update deb set %1 where deh=?").arg(sets.join(',')), values);
        } else {
            names << QStringLiteral("id") << QStringLiteral("deh");
            values << nextdebid() << newcode;
            QStringList marks;
            for (int i = 0; i < names.size(); ++i) marks << QStringLiteral("?");
            db.execute(QStringLiteral("insert into deb (%1) values (%2)").arg(names.join(','), marks.join(',')), values);
        }
        for (const QString& cjid : order)
            db.execute(QStringLiteral("insert into decjb (deh,cjid,sl) values (?,?,?)"),
                       {newcode, cjid, storedamount(amounts.value(cjid.toUpper()))});
        t.commit();
    } catch (const db::DbError& e) {
        showerror(e.message());
        return;
    }
    refill();
    selectquotarow(newcode);
    showquota(newcode);
}

}  // namespace gj::libraries
