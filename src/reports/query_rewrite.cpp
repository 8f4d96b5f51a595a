/*
 * Rewrites the text of stored report queries by finding keywords or fixed column phrases and
 * splicing new pieces in around them. The keyword rules rest on findword: a query is cut into
 * head, condition and sorting or grouping tail, the old condition is bracketed, the new one and-ed
 * to it, and the pieces are joined again. Other rules replace a literal phrase and hand the query
 * back as it came when the phrase is absent. fjgcsy goes furthest, checking the parameters before
 * it picks a filter by table. Nothing is kept between calls.
 */
#include "reports/query_rewrite.h"

#include <QStringList>

#include "reports/engine/report.h"

namespace gj::reports {
namespace {

bool wordchar(QChar c) { return c.isLetterOrNumber() || c == QLatin1Char('_'); }

// The first of several words, -1 when none.
qsizetype firstword(const QString& text, std::initializer_list<const char*> words) {
    qsizetype best = -1;
    for (const char* w : words) {
        const qsizetype at = findword(text, QString::fromLatin1(w));
        // Keeps the leftmost hit whatever the order of the words: with "order" at 40 and "group"
        // at 25 the answer is 25.
        if (at >= 0 && (best < 0 || at < best)) best = at;
    }
    return best;
}

// The text split before its "group"/"order" tail.
std::pair<QString, QString> splittail(const QString& text) {
    const qsizetype at = firstword(text, {"group", "order"});
    if (at < 0) return {text, QString()};
    return {text.left(at), text.mid(at)};
}

// Writes a "where" in every case, so the condition must not be empty. Trimming the head and adding
// the blanks here keeps words from running together, whatever blanks the cut left behind.
QString joined(const QString& head, const QString& condition, const QString& tail) {
    QString out = head.trimmed() + QStringLiteral(" where ") + condition;
    if (!tail.isEmpty()) out += QLatin1Char(' ') + tail;
    return out;
}

// The brackets keep an "or" in the old condition from getting round the new one: "a=1 or b=2" with
// "glid=7" gives "(a=1 or b=2) and glid=7"; without them every row with a=1 would pass. An empty
// condition yields the filter alone, not "()".
QString andcondition(const QString& c, const QString& f) {
    const QString cond = c.trimmed();
    return cond.isEmpty() ? f : QLatin1Char('(') + cond + QStringLiteral(") and ") + f;
}

}  // namespace

// The scan starts at 0 even when `from` is larger, because whether a position is quoted depends on
// all the quotes before it. A doubled quote inside a literal flips the state twice and so leaves
// it unchanged. Both neighbours are tested: "order" is not found in "orderno" nor "or" in "sort".
qsizetype findword(const QString& text, const QString& word, qsizetype from) {
    bool quoted = false;
    const qsizetype n = word.size();
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('\'')) {
            quoted = !quoted;
            continue;
        }
        if (quoted || i < from) continue;
        if (i > 0 && wordchar(text.at(i - 1))) continue;
        // Later positions leave even less room for the word, so the search can end here.
        if (i + n > text.size()) return -1;
        if (QStringView(text).mid(i, n).compare(word, Qt::CaseInsensitive) != 0) continue;
        if (i + n < text.size() && wordchar(text.at(i + n))) continue;
        return i;
    }
    return -1;
}

bool billpaged(const QString& query) { return query.contains(QStringLiteral("id1=1")); }

// The phrase has 5 characters and the cut takes 6, so the separator after it goes too and a blank
// is put in its place. With bill 12 and sheet 2, "where id1=1 order by xh" becomes "where id1=12
// and bg=2 order by xh". Only the first occurrence is replaced.
QString pagebill(const QString& query, qint64 bill, int sheet) {
    const qsizetype at = query.indexOf(QStringLiteral("id1=1"));
    if (at < 0) return query;
    const qsizetype end = qMin(at + 6, query.size());
    QString page = QStringLiteral("id1=") + QString::number(bill);
    if (sheet != 0) page += QStringLiteral(" and bg=") + QString::number(sheet);
    return query.left(at) + page + QLatin1Char(' ') + query.mid(end);
}

// With dedj 10, scdj 8 and xs 1.25 the difference is 0, so `onlydiffering` leaves the row out
// although the two prices differ.
QString pricedifferencequery(bool onlydiffering) {
    QString q = QStringLiteral(
        "select cjid as 编码,cjlb as 类别,mc as 名称,xhgg as 规格,dw as 单位,shl as 消耗量,dedj as 定额单价,"
        "scdj as 市场单价,dedj*shl as 定额合价,scdj*shl*xs as 市场合价,scdj*xs-dedj as 定额价差,"
        "(scdj*xs-dedj)*shl as 价差合计,zcf as 供材方,cd as 产地,yq as 要求,cj as 厂家,note as 备注,lb as 来源 "
        "from rcj");
    // The filter tests the difference the report shows, not the bare prices.
    q += onlydiffering ? QStringLiteral(" where sc<>0 and cjlb<=3 and scdj*xs-dedj<>0 order by lb,cjid")
                       : QStringLiteral(" where sc<>0 and cjlb<=3 order by lb,cjid");
    return q;
}

// Works from left to right, each search starting behind the last find, so the three phrases must
// stand in this order. "gcl as 工程量,a as 单价,b as 合价,bz" becomes "gcl as 工程量,dj as 单价,hj as 合价,bz".
// The expressions a and b go with their names, as does anything else between the quantity and the
// total.
QString compositeprices(const QString& query) {
    const QString quantity = QStringLiteral("gcl as 工程量");
    const QString price = QStringLiteral("as 单价");
    const QString total = QStringLiteral("as 合价");
    const qsizetype at = query.indexOf(quantity);
    if (at < 0) return query;
    const qsizetype split = qMin(at + quantity.size() + 1, query.size());
    const QString head = query.left(split);
    QString rest = query.mid(split);
    const qsizetype p = rest.indexOf(price);
    if (p < 0) return query;
    rest = rest.mid(p + price.size() + 1);
    const qsizetype t = rest.indexOf(total);
    if (t < 0) return query;
    // The character after the total item (a comma, or the blank before
    // "from") separates it from the rest again.
    const qsizetype after = t + total.size();
    const QChar sep = after < rest.size() ? rest.at(after) : QLatin1Char(' ');
    rest = rest.mid(after + 1);
    QString out = head;
    if (!head.endsWith(QLatin1Char(','))) out += QLatin1Char(',');
    return out + QStringLiteral("dj as 单价,hj as 合价") + sep + rest;
}

QString addcondition(const QString& query, const QString& condition) {
    const auto [body, tail] = splittail(query);
    const qsizetype where = findword(body, QStringLiteral("where"));
    if (where < 0) return joined(body, condition, tail);
    return joined(body.left(where), andcondition(body.mid(where + 5), condition), tail);
}

QString restricttoitem(const QString& query, qint64 itemid) {
    const qsizetype where = findword(query, QStringLiteral("where"));
    if (where < 0) return query;
    // Only an "order" behind the "where" counts, which keeps the length of the condition cut out
    // below positive.
    const qsizetype order = findword(query, QStringLiteral("order"), where);
    if (order < 0) return query;
    const QString c = query.mid(where + 5, order - where - 5);
    return joined(query.left(where), andcondition(c, QStringLiteral("qdid=") + QString::number(itemid)),
                  query.mid(order));
}

// The replacement brings its own blanks because the character after the phrase is swallowed. It
// holds "lb<>" and not "lb=", so a second pass over the result does not match it again.
QString contentasquotarows(const QString& query) {
    const QString content = QStringLiteral("lb='内容'");
    const qsizetype at = query.indexOf(content);
    if (at < 0) return query;
    const qsizetype end = qMin(at + content.size() + 1, query.size());
    return query.left(at) + QStringLiteral(" delb>=3 and lb<>'内容' and hj<>0 ") + query.mid(end);
}

// For unit 7, "select mc from tjb q where a=1 order by xh" becomes "select mc from tjb q where
// (a=1) and glid=7 order by xh". Callers must look at `unknown` before running the result, since
// the query returned with it carries no unit filter.
RewrittenQuery fjgcsy(const QString& query, const Report& report, qint64 unit, const QString& title) {
    RewrittenQuery out;
    // 1. Parameters: checked, kept for binding.
    QString q;
    bool quoted = false;
    int brackets = 0;
    for (qsizetype i = 0; i < query.size(); ++i) {
        const QChar c = query.at(i);
        if (c == QLatin1Char('\'')) quoted = !quoted;
        if (c != QLatin1Char('[') || brackets >= 10) {
            q += c;
            continue;
        }
        ++brackets;
        const qsizetype close = query.indexOf(QLatin1Char(']'), i + 1);
        if (close < 0) continue;  // an unclosed "[" is dropped
        const QString name = query.mid(i + 1, close - i - 1);
        if (!quoted && !report.hasparameter(name.trimmed())) {
            out.query = q + query.mid(i);
            out.unknown = name.trimmed();
            return out;
        }
        q += query.mid(i, close - i + 1);
        // Jumps to the closing bracket, so a quote within a parameter name does not change the
        // quoted state.
        i = close;
    }
    // Each later return without a filter hands back this text, with unclosed brackets already
    // removed and `filtered` still false.
    out.query = q;  // the fallback

    // 2. The tail.
    const auto [body, tail] = splittail(q);
    // 3. The table and its filter.
    const qsizetype from = findword(body, QStringLiteral("from"));
    if (from < 0) return out;
    const QString t = body.mid(from + 5);
    const qsizetype blank = t.indexOf(QLatin1Char(' '));
    if (blank < 0) return out;
    QString table = t.left(blank).toLower();
    while (table.startsWith(QLatin1Char('('))) table.remove(0, 1);
    // A name the table is given ("tjb q", "tjb as q") is what the rest of
    // the query, and so the filter, calls it.
    QString alias;
    {
        QStringList words = t.mid(blank).simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (!words.isEmpty() && words.first().compare(QStringLiteral("as"), Qt::CaseInsensitive) == 0) words.removeFirst();
        // These words may follow a table name directly; without the list, "from tjb where" would
        // take "where" for the table's alias.
        static const QStringList keywords{QStringLiteral("inner"), QStringLiteral("left"),  QStringLiteral("right"),
                                          QStringLiteral("outer"), QStringLiteral("cross"), QStringLiteral("join"),
                                          QStringLiteral("natural"), QStringLiteral("full"), QStringLiteral("where"),
                                          QStringLiteral("order"), QStringLiteral("group"), QStringLiteral("on")};
        if (!words.isEmpty() && !keywords.contains(words.first().toLower()) && wordchar(words.first().at(0)) &&
            !words.first().contains(QLatin1Char(',')))
            alias = words.first();
    }

    const bool join = findword(body, QStringLiteral("join")) >= 0;
    const qsizetype where = findword(body, QStringLiteral("where"));
    QString head = body.left(from);
    // With a join everything up to "where" has to stay, as the joined tables and their "on"
    // conditions stand there. Without one the head stops before "from", and the table and its
    // alias are written again below.
    if (join) head = where >= 0 ? body.left(where) : body;
    const QString c = where >= 0 ? body.mid(where + 5) : QString();
    if (findword(head, QStringLiteral("from")) < 0) {
        head = head.trimmed() + QStringLiteral(" from ") + table;
        if (!alias.isEmpty()) head += QLatin1Char(' ') + alias;
    }
    const QString named = alias.isEmpty() ? table : alias;

    static const QStringList byunit{QStringLiteral("tjb"), QStringLiteral("hzb"),  QStringLiteral("rcj1"),
                                    QStringLiteral("xmb"), QStringLiteral("zlje"), QStringLiteral("tbl土方计算")};
    static const QStringList bysection{QStringLiteral("azjc"),  QStringLiteral("csxmb"), QStringLiteral("jzjc"),
                                       QStringLiteral("qtcsf"), QStringLiteral("qtgzf"), QStringLiteral("qtxmf")};
    QString f;
    const QString id = QString::number(unit);
    if (byunit.contains(table)) {
        // More than one joined table may have a glid column, so the name is qualified, by the
        // alias when there is one: SQL no longer accepts the bare table name then.
        f = (join ? named + QStringLiteral(".glid=") : QStringLiteral("glid=")) + id;
    } else if (bysection.contains(table)) {
        f = QStringLiteral("syid=") + id;
    } else if (table == QLatin1String("gcgl") && title.contains(QStringLiteral("单项项目汇总表")) &&
               report.hasparameter(QStringLiteral("索引编号"))) {
        // The rows of the unit's parent and below it: a prefix compared
        // exactly, the prefix bound as a value.
        f = QStringLiteral("substr(gcgl.syid,1,length([索引编号]))=[索引编号]");
    } else {
        return out;
    }
    out.query = joined(head, andcondition(c, f), tail);
    out.filtered = true;
    return out;
}

}  // namespace gj::reports
