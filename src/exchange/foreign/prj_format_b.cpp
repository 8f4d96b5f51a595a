// The .prj layout with the project tree GC: other costs (SumCostValue),
// survey and design settings, unit rows, items and resources (GC,
// WorkItem, CLItem) and fee programs (Cost).
#include <QHash>

#include "exchange/foreign/prj_steps.h"
#include "platform/common/shared_procedures.h"
#include "platform/db/database.h"
#include "platform/db/recordset.h"
#include "platform/numbers/numbers.h"
#include "project/settings_tables.h"

namespace gj::exchange::prj {

namespace {

// The local meaning of a foreign term: text goes into the formula and lb replaces the row's kind.
// An empty text adds nothing, and an empty lb leaves the kind as it is.
struct TermText {
    const char* term;
    const char* text;
    const char* lb;
};

// Terms of the other-cost formulas.
const TermText* othercostterm(const QString& term) {
    static const TermText terms[] = {
        {"建筑工程新建直接费", "", ""}, {"设备购置费", "sbf+jsbf", ""}, {"建筑工程费", "zjf", ""},
        {"安装工程费", "jzjf", ""},     {"建筑设备费", "sbf", ""},      {"安装设备费", "sbf+jsbf", ""},
        {"勘察费", "KCF", "计算"},      {"设计费", "SJF", "计算"},      {"基本设计费", "SJF", ""},
        {"定额调试费", "STTS", "定额"}, {"整套调试费", "ZTTS", "定额"}, {"单系统调试费", "DTTS", "定额"},
    };
    // The comparison is exact, so the caller must trim the term first. The pointer refers to a
    // static table and stays valid.
    for (const TermText& t : terms)
        if (term == QString::fromUtf8(t.term)) return &t;
    return nullptr;
}

QVariant orempty(const QString& t) { return t.isEmpty() ? QVariant() : QVariant(t); }

// Class of a resource by CLItem.Kind; nullopt for a kind none of the six.
std::optional<int> classofkind(const std::optional<double>& kind) {
    // A missing kind has no class. A fraction is cut off before the switch, and kinds 5 and 6
    // share class 3. Class 6 matters most to sheetb, which gives such a resource a row of its own.
    if (!kind) return std::nullopt;
    switch (int(*kind)) {
        case 1:
            return 6;
        case 2:
            return 5;
        case 3:
            return 1;
        case 4:
            return 2;
        case 5:
        case 6:
            return 3;
        default:
            return std::nullopt;
    }
}
// A resource of a kind the file does not name is imported as a material:
// its cost stays in the item's material cost.
constexpr int kUnknownClass = 2;

}  // namespace

// ---- other costs ----

void othercostsb(Import& im) {
    im.step(QStringLiteral("其他费用"));
    if (!im.has(kSumCost)) {
        im.table(kSumCost);
        return;
    }
    // Rows of another Kind and rows with a NULL name are dropped before numbering, so they do not
    // count in the ids given below.
    QList<db::SourceRow> rows = im.table(kSumCost).select([](const db::SourceRow& r) {
        return r.number(QStringLiteral("Kind")) == 1.0 && !r.isNull(QStringLiteral("B"));
    });
    // The position in this order becomes the id of the row and thus its F number, so sorting has
    // to come before the loop.
    db::sortrows(rows, {QStringLiteral("Seq")});
    im.d.execute(QStringLiteral("DELETE FROM csxmb WHERE syid = ?"), {im.unit});

    // Holds only rows already inserted, so a formula can refer to earlier rows but not to itself
    // or later ones. When a bl occurs twice, later formulas get the id of the latest row.
    QHash<QString, int> written;  // bl -> id of the rows written so far
    // The first row in Seq order is not imported, and the second gets id 1. A row with an empty
    // name is passed over but keeps its number, so ids may have gaps.
    for (int i = 1; i < rows.size(); ++i) {
        const db::SourceRow& r = rows.at(i);
        const int id = i;
        const QString bl = r.text(QStringLiteral("A")).trimmed();
        const QString mc = r.text(QStringLiteral("B")).trimmed();
        if (mc.isEmpty()) continue;
        QString lb = QStringLiteral("费用");
        QVariant gs, fl;
        int hj = 0;
        QString f = r.text(QStringLiteral("C")).trimmed();
        // A subtotal ignores its own formula and adds the rows whose bl is 1 to 9. If these were
        // written as ids 2, 5 and 8 for bl 1, 2 and 3, the result is "F2+F5+F8".
        if (mc == QStringLiteral("小计")) {
            f = QStringLiteral("1+2+3+4+5+6+7+8+9");
            hj = -1;
        }
        // Without a formula the fixed amount in D is used. A zero or missing amount leaves gs
        // NULL.
        if (f.isEmpty()) {
            const std::optional<double> d = r.number(QStringLiteral("D"));
            if (d && *d != 0) gs = num::plainText(*d);
        } else {
            // Splits a rate from its base: "（勘察费+设计费）×5%" gives fl 5, the percentage itself and
            // not 0.05, and the base "勘察费+设计费" once the outer brackets are removed.
            const qsizetype times = f.indexOf(QChar(0x00D7));  // "×"
            if (times >= 0) {
                const QString rate = f.mid(times + 1).trimmed();
                f = f.left(times).trimmed();
                const qsizetype percent = rate.indexOf(QLatin1Char('%'));
                double v = 0;
                if (percent < 0)
                    fl = 0.0;
                else if (num::isNumeric(rate.left(percent).trimmed(), &v))
                    fl = v;
                else
                    im.report.skip(rowplace(kSumCost, r.index()),
                                   QStringLiteral("“%1”的费率“%2”不是数字，未导入").arg(mc, rate));
                // The brackets must go before the split at "+", or the first and last terms would
                // keep one each and match no known term.
                if (f.contains(QChar(0xFF09)) && f.size() >= 2) f = f.mid(1, f.size() - 2);
            }
            QStringList parts;
            for (QString term : f.split(QLatin1Char('+'))) {
                term = term.trimmed();
                if (term.isEmpty()) continue;
                // Named terms are tried before row references. A match may also change lb for the
                // whole row; with several such terms the last one decides.
                if (const TermText* t = othercostterm(term)) {
                    if (*t->text) parts << QString::fromLatin1(t->text);
                    if (*t->lb) lb = QString::fromUtf8(t->lb);
                    continue;
                }
                // A reference may be written "[3]" or "3"; both look up bl "3" among the written
                // rows.
                const QString key = term.contains(QLatin1Char('[')) && term.size() >= 2 ? term.mid(1, term.size() - 2).trimmed()
                                                                                     : term;
                if (const auto it = written.constFind(key); it != written.constEnd()) {
                    parts << QStringLiteral("F%1").arg(*it);
                    continue;
                }
                // Unknown terms are reported except in a subtotal, whose fixed list names nine
                // rows whether or not the sheet has them.
                if (mc != QStringLiteral("小计"))
                    im.report.skip(rowplace(kSumCost, r.index()),
                                   QStringLiteral("“%1”的计算项“%2”无法识别，未计入").arg(mc, term));
            }
            // When no term was recognised gs stays NULL, so the row is imported without a formula.
            if (!parts.isEmpty()) gs = parts.join(QLatin1Char('+'));
        }
        othercostnamerules(mc, bl, QLatin1Char('.'), gs, lb);
        // gs1 keeps the foreign formula text from C beside the translated gs, also for a subtotal,
        // where f was replaced.
        im.d.execute(QStringLiteral("INSERT INTO csxmb (syid, id, bl, mc, lb, gs, gs1, fl, hj) "
                                    "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                     {im.unit, id, bl, mc, lb, gs, orempty(r.text(QStringLiteral("C")).trimmed()), fl, hj});
        written.insert(bl, id);
        im.report.count(QStringLiteral("其他费用"));
    }

    // Runs after the loop, when all cost rows of the unit are in csxmb. The separator "." is the
    // same one given to othercostnamerules.
    othercostsecondpass(im, QLatin1Char('.'), false);
}

// ---- survey and design settings ----

void surveysettingsb(Import& im) {
    im.step(QStringLiteral("勘察设计费"));
    // The specialty counts from 0 and must be 0 to 2, since it also indexes categories below. The
    // foreign tables count from 1, so specialty 1 reads rows of type 2 and gives "2-变电".
    const int n = im.choices.specialty + 1;
    static const char* categories[] = {"1-火电", "2-变电", "3-送电"};
    const QString category = QString::fromUtf8(categories[im.choices.specialty]);
    // A flag may arrive as a number or as text. Any nonzero number counts as yes, and so do "true"
    // and "yes" in any case; other text and an empty field count as no.
    const auto yes = [](const db::SourceRow& r, const QString& f) {
        const auto v = r.number(f);
        if (v) return *v != 0;
        const QString t = r.text(f).trimmed().toLower();
        return t == QStringLiteral("true") || t == QStringLiteral("yes");
    };

    QList<db::SourceRow> complexity = im.table(kComplexity).select(
        [n](const db::SourceRow& r) { return r.number(QStringLiteral("电力类型")) == double(n); });
    // With no row for this specialty the setting is not written at all, rather than written empty.
    if (!complexity.isEmpty()) {
        db::sortrows(complexity, {QStringLiteral("因素分类")});
        // One entry per factor, each opened by "@" and closed by "|": level "2", factor "A" and
        // score "5" give "@2@A@5|".
        QString value;
        for (const db::SourceRow& r : complexity)
            value += QStringLiteral("@%1@%2@%3|").arg(r.text(QStringLiteral("复杂程度")), r.text(QStringLiteral("因素")),
                                                      r.text(QStringLiteral("分值")));
        project::writextxx(im.d, QStringLiteral("复杂程度"), value, project::RowWrite::AddWhenMissing);
    }
    QList<db::SourceRow> factors = im.table(kAdjustment).select(
        [n](const db::SourceRow& r) { return r.number(QStringLiteral("电力类型")) == double(n); });
    if (!factors.isEmpty()) {
        db::sortrows(factors, {QStringLiteral("序号")});
        const QChar sep(0xFF1B);  // "；"
        QString value;
        // k counts the unselected factors too, so the stored number is the place in the full
        // sorted list: if the first and third are selected, the entries begin with 1 and 3.
        for (int k = 0; k < factors.size(); ++k) {
            const db::SourceRow& r = factors.at(k);
            if (!yes(r, QStringLiteral("选用"))) continue;
            const auto tick = [&](const char* f) { return yes(r, QString::fromUtf8(f)) ? QStringLiteral("1") : QStringLiteral("0"); };
            // The entry has seven fields: number, a constant 1, work content, factor and three
            // ticks. For the third factor at 1.2 with only the first tick set, it ends
            // "；1.2；1；0；0|".
            value += QString::number(k + 1) + sep + QStringLiteral("1") + sep + r.text(QStringLiteral("工作内容")) + sep +
                     r.text(QStringLiteral("系数")) + sep + tick("初设") + sep + tick("施工图") + sep + tick("独立计算") +
                     QLatin1Char('|');
        }
        project::writextxx(im.d, QStringLiteral("附加系数"), value, project::RowWrite::AddWhenMissing);
    }
    // Must be read before the next line writes the setting, or it would always be found. The table
    // sjf is created only when the setting was absent and the table does not exist.
    const bool had = project::readxtxx(im.d, QStringLiteral("电力类别")).has_value();
    project::writextxx(im.d, QStringLiteral("电力类别"), category, project::RowWrite::AddWhenMissing);
    if (!had && !im.d.hasTable(QStringLiteral("sjf")))
        im.d.execute(QStringLiteral("CREATE TABLE sjf (id INTEGER, bl TEXT(50), mc TEXT(100), gs TEXT(100), je DOUBLE)"));
    project::writextxx(im.d, QStringLiteral("是否计算勘察"), QStringLiteral("1|1"), project::RowWrite::AddWhenMissing);
}

// ---- unit rows, items and resources ----

bool sheetb(Import& im) {
    im.step(QStringLiteral("分部分项"));
    const db::SourceTable& gc = im.table(kGc);
    // Returning here, before emptysheet is called, means that a file without unit rows gets no
    // further in this sheet.
    if (gc.isEmpty()) return false;
    // Foreign ids are shifted by base to form tjb ids. With base 1000, a row with ID 7 and PID 3
    // becomes 1007 under 1003, so a child can be inserted before its parent.
    const qint64 base = emptysheet(im);
    const int s = im.sheet;

    // The IDs actually inserted. A work item whose GCID is not among them is reported and left
    // out, since its parent row would not exist.
    QSet<double> units;
    for (int i = 0; i < gc.rowCount(); ++i) {
        const db::SourceRow r = gc.row(i);
        const std::optional<double> id = r.number(QStringLiteral("ID"));
        if (!id) {
            im.report.skip(rowplace(kGc, i), QStringLiteral("没有ID"));
            continue;
        }
        const std::optional<double> pid = r.number(QStringLiteral("PID"));
        // A missing PID or -1 marks a top row, which is stored with parent 0 and lbid 0.
        const bool root = !pid || *pid == -1;
        const QString name = unitrowname(r.text(QStringLiteral("Name")));
        QVariant deh;
        // Only sheet 19 takes a code derived from the row's name, and its first two rows are left
        // without one.
        if (s == 19 && i >= 2) {
            const QString code = commissioningcode(name);
            if (!code.isEmpty()) deh = code;
        }
        im.d.execute(QStringLiteral("INSERT INTO tjb (id, glid, bg, syid, lbid, dwxs, lb, delb, deh, mc, gcl, dj, hj, "
                                    "zjid) VALUES (?, ?, ?, ?, ?, ?, '工程', 0, ?, ?, 1, 0, 0, 0)"),
                     {base + qint64(*id), im.unit, s, r.number(QStringLiteral("Seq")).value_or(0), root ? 0 : 1,
                      root ? qint64(0) : base + qint64(*pid), deh, name});
        units.insert(*id);
        im.report.count(QStringLiteral("工程行"));
    }
    // Asked only after the unit rows are in, because those took ids from base upward. The 1 is
    // subtracted because each use increments first.
    qint64 itemid = common::nexttjbid(im.d) - 1;
    int order = 0;
    // Both counters run through the whole sheet and are not reset per item, so the codes "sb-1",
    // "sb-2" and "bc-1", "bc-2" made here do not repeat.
    int k = 1;  // equipment codes
    int m = 1;  // codes of resources without one
    // Marks are set only when fee files are imported and each unit row is to use its own. feesb
    // later replaces them with real file numbers.
    const bool provisional = im.choices.feefiles && im.choices.usedfeefiles;
    const QVariant jcxs = s == 19 ? QVariant(1) : QVariant();
    const QList<db::SourceRow> items = im.table(kWorkItem).rows();
    for (const db::SourceRow& w : items) {
        im.rowsdone(&w - items.constData(), items.size());
        const std::optional<double> gcid = w.number(QStringLiteral("GCID"));
        if (!gcid || !units.contains(*gcid)) {
            im.report.skip(rowplace(kWorkItem, w.index()),
                           QStringLiteral("所属工程行“%1”不存在，子目“%2”未导入").arg(w.text(QStringLiteral("GCID")),
                                                                                    w.text(QStringLiteral("Name"))));
            continue;
        }
        const qint64 parent = base + qint64(*gcid);
        const qint64 id = ++itemid;
        ++order;
        QVariant fy;
        // The mark for unit row 12 is "12-". feesb searches for exactly this text, so the number
        // must be written the same way in both places.
        if (provisional) fy = QStringLiteral("%1-").arg(num::plainText(*gcid));
        // This comes after the mark and overrides it: such an item gets file "0" and is not
        // touched by the update in feesb.
        if (w.number(QStringLiteral("DEType1ID")) == 1.0) fy = QStringLiteral("0");
        const std::optional<double> amount = w.number(QStringLiteral("Amount"));
        im.d.execute(QStringLiteral("INSERT INTO tjb (id, glid, bg, syid, lbid, dwxs, lb, delb, jcxs, deh, debh, mc, gcl, "
                                    "dw, fy, dezcf, dejgc, jgc, dj, hj, zjid) "
                                    "VALUES (?, ?, ?, ?, 1, ?, '子目', 3, ?, ?, ?, ?, ?, ?, ?, 0, 0, 0, 0, 0, 0)"),
                     {id, im.unit, s, order, parent, jcxs, w.text(QStringLiteral("ItemID")),
                      w.text(QStringLiteral("OldItemID")), w.text(QStringLiteral("Name")),
                      amount ? QVariant(*amount) : QVariant(), w.text(QStringLiteral("Unit")), fy});
        im.report.count(QStringLiteral("子目"));
        if (const auto seq = w.number(QStringLiteral("Seq"))) order = int(*seq);

        // The resources of this item only, in Seq order, which also fixes the order in which
        // equipment rows and codes are created.
        QList<db::SourceRow> resources = im.rowsby(kClItem, QStringLiteral("WorkItemID"), w.value(QStringLiteral("ID")));
        db::sortrows(resources, {QStringLiteral("Seq")});
        for (const db::SourceRow& c : resources) {
            std::optional<int> cls = classofkind(c.number(QStringLiteral("Kind")));
            if (!cls) {
                im.report.note(QStringLiteral("%1：类别“%2”不明，按材料导入").arg(rowplace(kClItem, c.index()),
                                                                                c.text(QStringLiteral("Kind"))));
                cls = kUnknownClass;
            }
            QString code = c.text(QStringLiteral("CLID")).trimmed();
            qint64 owner = id;
            // A NULL quantity is stored as NULL and not turned into 0.
            QVariant shl = c.isNull(QStringLiteral("Amount")) ? QVariant() : c.value(QStringLiteral("Amount"));
            // Equipment leaves its item: it becomes a tjb row of its own under the same unit row,
            // with the item's amount as quantity. Its resource hangs on that new row with quantity
            // 1, and the foreign code is replaced by "sb-1" and so on.
            if (*cls == 6) {
                code = QStringLiteral("sb-%1").arg(k++);
                owner = ++itemid;
                ++order;
                shl = 1.0;
                im.d.execute(QStringLiteral("INSERT INTO tjb (id, glid, bg, syid, lbid, dwxs, lb, delb, deh, debh, fy, mc, "
                                            "gcl, dw, dezcf, dejgc, jgc, dj, hj, zjid) "
                                            "VALUES (?, ?, ?, ?, 1, ?, '设备', 4, ?, ?, '30', ?, ?, ?, 0, 0, 0, 0, 0, 0)"),
                             {owner, im.unit, s, order, parent, code, code, c.text(QStringLiteral("Name")),
                              amount ? QVariant(*amount) : QVariant(), c.text(QStringLiteral("Unit"))});
                im.report.count(QStringLiteral("设备"));
            } else if (code.isEmpty()) {
                // Only a resource that is not equipment and has no code gets a made-up one; an
                // existing CLID is kept.
                code = QStringLiteral("bc-%1").arg(m++);
            }
            // owner is the work item, or the new equipment row for class 6. Missing prices are
            // stored as NULL.
            im.d.execute(QStringLiteral("INSERT INTO hlb (id, lb, cjid, mc, xhgg, dw, dedj, scdj, shl, cjlb, sc, xs) "
                                        "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, -1, 1)"),
                         {owner, s, code, c.text(QStringLiteral("Name")), c.text(QStringLiteral("Spec")),
                          c.text(QStringLiteral("Unit")), c.isNull(QStringLiteral("Price")) ? QVariant() : c.value(QStringLiteral("Price")),
                          c.isNull(QStringLiteral("MarketPrice")) ? QVariant() : c.value(QStringLiteral("MarketPrice")), shl,
                          *cls});
            im.report.count(QStringLiteral("工料机"));
        }
    }
    // Runs when all rows are inserted, because items and equipment are added after the unit rows
    // they belong to.
    levelpass(im);
    return true;
}

// ---- fee programs ----

void feesb(Import& im) {
    im.step(QStringLiteral("取费文件"));
    // This already removes the unit's earlier fee files of the sheet, so it must come before the
    // new ones are written.
    FeeFiles files(im);
    QList<db::SourceRow> rows = im.table(kCost).rows();
    // The loop finds a group by comparing neighbours, so rows with the same gcid have to stand
    // together. Seq then gives the row order inside the program.
    db::sortrows(rows, {QStringLiteral("gcid"), QStringLiteral("Seq")});
    std::optional<double> general, mainrate;
    bool first = true;
    qsizetype i = 0;
    while (i < rows.size()) {
        const QVariant gcid = rows.at(i).value(QStringLiteral("gcid"));
        qsizetype end = i + 1;  // a row without gcid is a group of its own
        while (end < rows.size() && db::sourceequal(rows.at(end).value(QStringLiteral("gcid")), gcid)) ++end;
        // Without separate fee files per unit row only the first group is imported. sheetb set no
        // marks in that case, so the update below has nothing to replace.
        if (!first && !im.choices.usedfeefiles) break;
        first = false;
        const int f = files.next();
        // Gives the items marked for this unit row the new file number, for example "12-" becomes
        // "10". Equipment rows keep the file they were given.
        im.d.execute(QStringLiteral("UPDATE tjb SET fy = ? WHERE fy = ? AND lb = '子目' AND glid = ? AND bg = ?"),
                     {QString::number(f), db::sourcetext(gcid) + QLatin1Char('-'), im.unit, im.sheet});

        // Rows of the group in Seq order; a reference names the row written
        // for a foreign code.
        QHash<QString, int> written;  // RefID (lower case) -> row
        // All references are collected before any formula is translated, so a formula can also
        // name a later row. Numbers count from 1 within the group, as FeeFiles::write numbers the
        // rows; for a repeated RefID the first row counts.
        for (qsizetype j = i; j < end; ++j) {
            const QString ref = rows.at(j).text(QStringLiteral("RefID")).trimmed().toLower();
            if (!ref.isEmpty() && !written.contains(ref)) written.insert(ref, int(j - i) + 1);
        }
        // Compares in lower case because getbl1 passes names in upper case. A name not found lets
        // getbl1 fall back to the bare name.
        const auto refrow = [&written](const QString& name) -> std::optional<int> {
            const auto it = written.constFind(name.trimmed().toLower());
            if (it == written.constEnd()) return std::nullopt;
            return *it;
        };
        QList<FeeLine> lines;
        for (qsizetype j = i; j < end; ++j) {
            const db::SourceRow& c = rows.at(j);
            FeeLine line;
            line.mc = c.text(QStringLiteral("Name"));
            line.mc1 = c.text(QStringLiteral("RefID"));
            line.formula = line.note = c.text(QStringLiteral("Formula"));
            line.where = rowplace(kCost, c.index());
            const std::optional<double> rate = c.number(QStringLiteral("Rate"));
            // A rate of 100 changes nothing and is left NULL; other rates are stored as
            // percentages in plain text.
            if (rate && *rate != 100) line.fl1 = num::plainText(*rate);
            if (!line.formula.trimmed().isEmpty()) line.gs = getjs1(line.formula, refrow);
            // Freight rates are picked out by the row's name, across all groups read. If several
            // rows match, the last one wins; a missing rate or 100 is ignored.
            if (line.mc.contains(QStringLiteral("运杂费")) && rate && *rate != 100) {
                if (line.mc.contains(QStringLiteral("一般设备"))) general = *rate;
                if (line.mc.contains(QStringLiteral("主设备"))) mainrate = *rate;
            }
            // Every row is appended, even one without a formula, so that its position agrees with
            // the numbers in written.
            lines << line;
        }
        files.write(f, lines);
        i = end;
    }
    // Must wait until the loop has replaced the marks of all imported groups, or it would clear
    // marks still needed.
    files.clearprovisional();
    // The keys are fee file numbers: 30 is the one sheetb gives to equipment rows. A rate that was
    // not found leaves the entry as it was.
    if (general) im.freight[30] = *general;
    if (mainrate) im.freight[29] = *mainrate;
    bwepc::freightrates(im);
}

}  // namespace gj::exchange::prj
