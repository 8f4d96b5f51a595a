// Fee programs of .prj files: the fee files of the imported sheet, their
// rows with the closing rows of a local program, and the translation of
// the foreign fee codes of both layouts into the local formula language.
#include <QHash>
#include <QSet>
#include <algorithm>
#include <climits>

#include "exchange/foreign/fee_row_order.h"
#include "exchange/foreign/formula_check.h"
#include "exchange/foreign/prj_steps.h"
#include "platform/db/database.h"
#include "platform/db/recordset.h"
#include "platform/numbers/numbers.h"

namespace gj::exchange::prj {

namespace {

// A name without its enclosing brackets when it holds "[".
QString unbracket(const QString& name) {
    // Drops the first and last character whatever they are, so "[A1]" gives "A1". A name without
    // "[" or shorter than two characters comes back unchanged.
    if (!name.contains(QLatin1Char('[')) || name.size() < 2) return name;
    return name.mid(1, name.size() - 2);
}

// The name before its first "'" (and, for format C, its first ")").
QString cut(QString name, bool bracket) {
    // Upper case comes first because the code tables of getbl1 and getbl2 hold upper-case keys and
    // are compared exactly. With the bracket cut, "rgf)'x" becomes "RGF".
    name = name.toUpper();
    qsizetype at = name.indexOf(QLatin1Char('\''));
    if (at >= 0) name.truncate(at);
    if (bracket && (at = name.indexOf(QLatin1Char(')'))) >= 0) name.truncate(at);
    return name.trimmed();
}

// Numbers the rows of one fee program by dh1 and stores each position as three-digit text in
// LayerID. It reads zjb back, so it must run once all rows of the program are inserted.
void layoutbyorder(Import& im, const QString& fy) {
    QList<std::pair<int, int>> order;  // (dh1 or max for unordered, row)
    for (db::Recordset rs = im.d.query(QStringLiteral("SELECT \"row\", dh1 FROM zjb WHERE fy = ? AND glid = ?"),
                                       {fy, im.unit});
         !rs.eof(); rs.moveNext()) {
        const int dh1 = int(rs.number(QStringLiteral("dh1")));
        order.append({dh1 > 0 ? dh1 : INT_MAX, int(rs.number(QStringLiteral("row")))});
    }
    // Pairs compare by dh1 and then by row. Rows without a positive dh1 carry INT_MAX, so they
    // follow the closing rows 9000 and 9900 and keep their row order among themselves.
    std::stable_sort(order.begin(), order.end());
    for (int i = 0; i < order.size(); ++i)
        im.d.execute(QStringLiteral("UPDATE zjb SET LayerID = ? WHERE fy = ? AND glid = ? AND \"row\" = ?"),
                     {bwepc::threedigits(i + 1), fy, im.unit, order.at(i).second});
}

}  // namespace

// Translates one name in three steps: the fixed codes, then a row reference through refrow, then
// the bare name as it stands. A row whose reference equals a fixed code is therefore not reached
// by that name.
QString getbl1(const QString& name, const std::function<std::optional<int>(const QString&)>& refrow) {
    static const QList<std::pair<QString, QString>> codes = {
        {QStringLiteral("STRGF"), QStringLiteral("rgf*gcl")},
        {QStringLiteral("STCLF"), QStringLiteral("clf*gcl")},
        {QStringLiteral("STJXF"), QStringLiteral("jxf*gcl")},
        {QStringLiteral("STZCJC"), QStringLiteral("(zcf-dezcf)*gcl")},
        {QStringLiteral("STRGJC"), QStringLiteral("(scrgf-rgf)*gcl")},
        {QStringLiteral("STCLJC"), QStringLiteral("(scclf-clf)*gcl")},
        {QStringLiteral("STJXJC"), QStringLiteral("(scjxf-jxf)*gcl")},
        {QStringLiteral("STGLF"), QStringLiteral("glf*gcl")},
        {QStringLiteral("STZCF"), QStringLiteral("dezcf*gcl")},
        {QStringLiteral("STCZCF"), QStringLiteral("dezcf*gcl")},
        {QStringLiteral("STYGZCF"), QStringLiteral("(dezcf-dejgc)*gcl")},
        {QStringLiteral("STJGZCF"), QStringLiteral("jgc*gcl")},
        {QStringLiteral("STSBF"), QStringLiteral("0")},
        {QStringLiteral("STZYSBF"), QStringLiteral("0")},
    };
    const QString n = cut(name, false);
    if (n.isEmpty()) return {};
    for (const auto& [code, text] : codes)
        if (n == code) return text;
    const QString bare = unbracket(n).trimmed();
    if (const auto row = refrow(bare)) return QStringLiteral("F") + QString::number(*row);
    // An unknown name passes through in upper case; the formula check in FeeFiles::write then
    // decides whether the formula can be kept.
    return bare;
}

QString getjs1(const QString& formula, const std::function<std::optional<int>(const QString&)>& refrow) {
    return bwepc::scanfeeformula(formula, [&refrow](const QString& name) { return getbl1(name, refrow); });
}

// The counterpart of getbl1 for the other layout. It has no row lookup: a name outside both tables
// is taken as a row number, so "[12]" gives "F12".
QString getbl2(const QString& name) {
    static const QHash<QString, QString> codes = {
        {QStringLiteral("RGF"), QStringLiteral("rgf*gcl")},
        {QStringLiteral("RGF1"), QStringLiteral("rgf*gcl")},
        {QStringLiteral("CLF"), QStringLiteral("clf*gcl")},
        {QStringLiteral("CLF1"), QStringLiteral("clf*gcl")},
        {QStringLiteral("JXF"), QStringLiteral("jxf*gcl")},
        {QStringLiteral("JXC"), QStringLiteral("jxf*gcl")},
        {QStringLiteral("JXF1"), QStringLiteral("jxf*gcl")},
        {QStringLiteral("ZCF"), QStringLiteral("(dezcf-dejgc)*gcl")},
        {QStringLiteral("JGC"), QStringLiteral("dejgc*gcl")},
        {QStringLiteral("RGC"), QStringLiteral("(scrgf-rgf)*gcl")},
        {QStringLiteral("QSB"), QStringLiteral("(scclf-clf)*gcl")},
    };
    // These codes are recognised but become the constant 0, so a sum that contains one still has a
    // value for it.
    static const QSet<QString> zero = {QStringLiteral("DLF"),  QStringLiteral("ZSB"),  QStringLiteral("SBF"),
                                       QStringLiteral("RGF2"), QStringLiteral("RGF3"), QStringLiteral("JXF2"),
                                       QStringLiteral("JXF3"), QStringLiteral("CLF2"), QStringLiteral("CLF3")};
    const QString n = cut(name, true);
    if (const auto it = codes.constFind(n); it != codes.constEnd()) return *it;
    if (zero.contains(n)) return QStringLiteral("0");
    const QString bare = unbracket(n).trimmed();
    return bare.contains(QLatin1Char('F')) ? bare : QStringLiteral("F") + bare;
}

QString getjs2(const QString& formula) { return bwepc::scanfeeformula(formula, getbl2); }

// m_last is the number before the first candidate, because next() increments before it tests:
// sheet 1 starts at 1, the other sheets at 10. Creating the object already deletes the old
// programs.
FeeFiles::FeeFiles(Import& im) : m_im(im), m_last(im.sheet == 1 ? 0 : 9) {
    // The unit's fee files of this sheet go, the fixed ones stay.
    QList<int> gone;
    // The ids are collected first and deleted afterwards, so fylist is not changed while it is
    // being read. Ids that stay go into m_used, which keeps next() from handing them out again.
    for (db::Recordset rs = im.d.query(QStringLiteral("SELECT id, lb FROM fylist WHERE glid = ?"), {im.unit});
         !rs.eof(); rs.moveNext()) {
        const int id = int(rs.number(QStringLiteral("id")));
        // The same fixed ids are skipped in next(); the two conditions must be changed together.
        const bool fixed = id == 19 || (id >= 26 && id <= 30);
        if (!fixed && int(rs.number(QStringLiteral("lb"))) == im.sheet)
            gone << id;
        else
            m_used.insert(id);
    }
    for (int id : gone) {
        im.d.execute(QStringLiteral("DELETE FROM zjb WHERE fy = ? AND glid = ?"), {QString::number(id), im.unit});
        im.d.execute(QStringLiteral("DELETE FROM fylist WHERE id = ? AND glid = ?"), {id, im.unit});
    }
}

// Returns the next free id and reserves it at once. After 18 comes 20, and after 25 comes 31,
// provided those are not in use.
int FeeFiles::next() {
    int f = m_last;
    do {
        ++f;
    } while (f == 19 || (f >= 26 && f <= 30) || m_used.contains(f));
    m_last = f;
    m_used.insert(f);
    return f;
}

// Writes the program in a fixed order: its fylist entry, the foreign rows numbered from 1, two
// closing rows, and last the row order and layout that depend on them.
void FeeFiles::write(int id, const QList<FeeLine>& lines) {
    const QString fy = QString::number(id);
    m_im.d.execute(QStringLiteral("INSERT INTO fylist (glid, id, lb, mc, zj, note) VALUES (?, ?, ?, ?, '0', ' ')"),
                   {m_im.unit, id, m_im.sheet,
                    (m_im.sheet == 1 ? QStringLiteral("建筑取费") : QStringLiteral("安装取费")) + fy});
    m_im.report.count(QStringLiteral("取费文件"));
    int r = 1;
    for (const FeeLine& line : lines) {
        QString gs = line.gs;
        // A formula that cannot be calculated is reported and cleared, but its row is still
        // written. Dropping the row would shift the numbers that "F3" and the like refer to.
        if (const QString why = checkfeeformula(gs, feeprogramvocabulary()); !why.isEmpty()) {
            m_im.report.skip(line.where, QStringLiteral("取费文件%1“%2”的公式“%3”（译为“%4”）不能计算：%5，公式未导入")
                                             .arg(fy, line.mc, line.formula, gs, why));
            gs.clear();
        }
        // The last foreign row gets dh 'hj', the name by which the closing unit price row below
        // finds the total in 'hj/gcl'.
        m_im.d.execute(QStringLiteral("INSERT INTO zjb (glid, fy, \"row\", mc, mc1, dh, gs, fl1, st, note) "
                                      "VALUES (?, ?, ?, ?, ?, ?, ?, ?, '', ?)"),
                       {m_im.unit, fy, r, line.mc, line.mc1, r == lines.size() ? QStringLiteral("hj") : QString(),
                        gs.isEmpty() ? QVariant() : gs, line.fl1, line.note});
        ++r;
    }
    m_im.report.count(QStringLiteral("取费行"), int(lines.size()));
    // r is now one past the last foreign row, so the closing rows take the next two row numbers
    // and leave the existing F references intact.
    m_im.d.execute(QStringLiteral("INSERT INTO zjb (glid, fy, \"row\", mc, mc1, dh, dh1, gs, st) "
                                  "VALUES (?, ?, ?, '单价', ' ', 'dj', 9000, 'hj/gcl', '')"),
                   {m_im.unit, fy, r});
    m_im.d.execute(QStringLiteral("INSERT INTO zjb (glid, fy, \"row\", mc, mc1, dh, dh1, gs, fl1, st) "
                                  "VALUES (?, ?, ?, '材机系数调整', ' ', 'jctz', 9900, '(clf+jxf)*gcl', '0', '')"),
                   {m_im.unit, fy, r + 1});
    for (const QString& t : orderfeerows(m_im.d, m_im.unit, fy)) m_im.report.note(t);
    layoutbyorder(m_im, fy);
}

// Call this after the last program is written. Items still carrying a mark such as "12-" belong to
// a unit row that no program replaced; their fy is emptied so that the mark does not stay as a
// file number.
void FeeFiles::clearprovisional() {
    const int n = m_im.d.execute(
        QStringLiteral("UPDATE tjb SET fy = '' WHERE glid = ? AND bg = ? AND substr(fy, -1) = '-'"),
        {m_im.unit, m_im.sheet});
    if (n > 0)
        m_im.report.note(QStringLiteral("%1个子目所属单位工程没有导入取费程序，未指定取费文件").arg(n));
}

}  // namespace gj::exchange::prj
