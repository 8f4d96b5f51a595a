/*
 * Turns the fee program rows of the current unit into compiled column expressions that pricing can
 * run. composefeeformulas reads the rows and hands them to FeePrograms::compile, which groups them
 * by fee file; FileCompiler then puts each group in evaluation order and gives every row its text,
 * and compileColumn parses it. The result replaces session.feeformulas, and the column counts and
 * division rates in the session are rebuilt in the same call. Problems are collected on the way
 * and gathered in file-level state, to be told at once or when the outermost FeeProblemRun ends.
 */
#include "calc/fee_program.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <QSet>
#include <QTimer>
#include <algorithm>
#include <utility>

#include "calc/expression_lexer.h"
#include "calc/fee_problem_run.h"
#include "calc/tjb_fields.h"
#include "platform/db/recordset.h"
#include "platform/numbers/numbers.h"
#include "platform/ui/messages.h"
#include "project/project_schema.h"
#include "project/project_session.h"

namespace gj::calc {

namespace {

// A row's number is also the number of the fee column that holds its value, so rows numbered
// outside 1 to this limit are reported and left out.
constexpr int kMaxFeeColumn = 40;
// A wider range cannot name fee columns only; it is refused before it is
// written out.
constexpr int kMaxRangeWidth = 100;

int compareLayer(const QString& a, const QString& b) { return QString::compare(a, b, Qt::CaseInsensitive); }

// A code starts with itself, so a subtree gathered with this test includes its own root row.
bool startsWithLayer(const QString& id, const QString& prefix) {
    return id.startsWith(prefix, Qt::CaseInsensitive);
}

// Deepest first, then by code.
bool deeperFirst(const FeeProgramRow* a, const FeeProgramRow* b) {
    // Each level adds three characters to the code, so a longer code is a deeper row and has to be
    // evaluated before the rows that sum it.
    if (a->layerid.size() != b->layerid.size()) return a->layerid.size() > b->layerid.size();
    return compareLayer(a->layerid, b->layerid) < 0;
}

bool byLayer(const FeeProgramRow* a, const FeeProgramRow* b) {
    return compareLayer(a->layerid, b->layerid) < 0;
}

QString rowText(const std::optional<int>& row) { return row ? QString::number(*row) : QString(); }

// The rows of one fee file and the order and texts compilation gives them.
class FileCompiler {
public:
    // Keeps bare row pointers and a reference to the problem list, so both must outlive this
    // object.
    FileCompiler(const QString& feefile, QList<const FeeProgramRow*> rows, QList<FeeProgramProblem>& problems)
        : m_file(feefile), m_rows(std::move(rows)), m_problems(problems) {}

    // Program rows in evaluation order.
    QList<const FeeProgramRow*> order() {
        // Gives children before their parents. Rows 001, 001001, 001001001 and 001002 come out as
        // 001001001, 001001, 001002, 001, so a sum over children finds their values already there.
        QList<const FeeProgramRow*> tops;
        for (const FeeProgramRow* r : m_rows)
            if (r->layerid.size() == 3) tops << r;
        std::stable_sort(tops.begin(), tops.end(), byLayer);

        QList<const FeeProgramRow*> out;
        QSet<const FeeProgramRow*> done;
        for (const FeeProgramRow* top : tops) {
            QList<const FeeProgramRow*> group = childrenOf(top);
            group << top;  // the top row comes last
            for (const FeeProgramRow* member : group) {
                QList<const FeeProgramRow*> subtree;
                if (member == top) {
                    subtree << top;
                } else {
                    // Below a second-level row the prefix alone decides, so rows at any depth are
                    // reached, even when a level between them is absent.
                    for (const FeeProgramRow* r : m_rows)
                        if (startsWithLayer(r->layerid, member->layerid)) subtree << r;
                    std::stable_sort(subtree.begin(), subtree.end(), deeperFirst);
                }
                for (const FeeProgramRow* r : subtree) {
                    // The set holds row pointers, not codes: two rows coded 001001 both come out,
                    // once each, when the first one's subtree is walked, and the second one's walk
                    // adds nothing.
                    if (done.contains(r)) continue;  // a duplicated code is compiled once
                    done.insert(r);
                    out << r;
                }
            }
        }
        // What is left has no chain to a top row, for example 001001 without a 001, or 001001001
        // without a 001001.
        for (const FeeProgramRow* r : m_rows) {
            if (done.contains(r)) continue;
            m_problems.append({m_file, r->row, r->layerid,
                               QStringLiteral("编码“%1”不在费用程序的层次中，未计算").arg(r->layerid)});
        }
        return out;
    }

    // The rows one level below a row, by code.
    QList<const FeeProgramRow*> childrenOf(const FeeProgramRow* parent) const {
        QList<const FeeProgramRow*> children;
        for (const FeeProgramRow* r : m_rows)
            if (r->layerid.size() == parent->layerid.size() + 3 &&
                startsWithLayer(r->layerid, parent->layerid))
                children << r;
        std::stable_sort(children.begin(), children.end(), byLayer);
        return children;
    }

    // The expression of a row before its rate; empty with *error on refusal.
    QString baseExpression(const FeeProgramRow* r, QString* error) const {
        // A row's own formula takes precedence over its children. Without one, the direct children
        // are added up, so children numbered 3 and 4 give "F3+F4"; deeper rows are not named, as
        // they already count in their parents. A childless row without a formula gives "0", which
        // leaves an empty result to mean a refused range.
        const QString gs = r->gs.trimmed();
        if (!gs.isEmpty()) return expandRanges(gs, error);
        QStringList refs;
        for (const FeeProgramRow* c : childrenOf(r)) refs << QStringLiteral("F") + rowText(c->row);
        return refs.isEmpty() ? QStringLiteral("0") : refs.join(QLatin1Char('+'));
    }

private:
    QString m_file;
    QList<const FeeProgramRow*> m_rows;
    QList<FeeProgramProblem>& m_problems;
};

// Parses one column's text against the row fields; bracketed names become
// slots.
FeeColumn compileColumn(const QString& text, const QString& target, int row, QString* error) {
    const TjbFields& tf = TjbFields::get();
    FeeColumn c;
    c.expression = text;
    c.target = target;
    c.row = row;
    // targetField is set only for a name that is both a row field and writable; the caller reads a
    // negative value as "kept in the fee column only".
    if (!target.isEmpty()) {
        const int i = tf.set.indexOf(target);
        if (i >= 0 && tf.writable[size_t(i)]) c.targetField = i;
    }
    QStringList codes;
    // Two names have fixed slots; any other gets the next slot from SlotFirstCode on, and a repeat
    // in either letter case shares it. "[a]+[b]*[A]" uses the first, second and first slot, with
    // codes holding a and b. The position in codes is the slot offset, so its order must not
    // change.
    const FieldExpression::BracketResolver brackets = [&codes](const QString& name) {
        if (name.compare(QLatin1String("gjf"), Qt::CaseInsensitive) == 0) return int(SlotGjf);
        if (name.compare(QLatin1String("spt"), Qt::CaseInsensitive) == 0) return int(SlotSpt);
        for (int k = 0; k < codes.size(); ++k)
            if (codes.at(k).compare(name, Qt::CaseInsensitive) == 0) return int(SlotFirstCode) + k;
        codes << name;
        return int(SlotFirstCode) + int(codes.size()) - 1;
    };
    // The resolver fills codes during this call, so they can be copied into the column only
    // afterwards.
    c.program = FieldExpression::compile(text, tf.set, error, brackets);
    c.codes = codes;
    // The price-difference rate scales the whole expression.
    if (c.program.isValid() && target == QLatin1String("jctz"))
        c.program = c.program.timesSlotOver(SlotJctzRate, 100.0);
    // For jctz the extra rate factor is in the compiled program only; the expression text is kept
    // without it.
    return c;
}

}  // namespace

QString FeePrograms::key(const QString& feefile) {
    // Numbers equal in value get the same key however they are written, and other names match
    // without regard to case or outer spaces. programFor passes a finished key through here again,
    // so a key must map to itself.
    const QString t = feefile.trimmed();
    double v = 0;
    if (num::isNumeric(t, &v)) return num::plainText(v);
    return t.toLower();
}

// The pointer leads into the stored programs. Don't keep it across composefeeformulas, which
// replaces the whole FeePrograms object.
const FeeProgram* FeePrograms::program(const QString& feefile) const {
    const auto it = m_programs.constFind(key(feefile));
    return it == m_programs.constEnd() ? nullptr : &*it;
}

std::vector<const FeeProgram*> FeePrograms::allPrograms() const {
    std::vector<const FeeProgram*> all;
    for (const FeeProgram& p : m_programs) all.push_back(&p);
    if (m_hasZeroSheet1) all.push_back(&m_zeroSheet1);
    if (m_hasZeroOther) all.push_back(&m_zeroOther);
    return all;
}

// An empty fee file means the one numbered like the sheet, so sheet 10 uses file 10. File "0"
// means the zero-rate copy: that of file 1 on sheet 1, that of file 10 on any other sheet. Null
// when the unit has no such program.
const FeeProgram* FeePrograms::programFor(const QString& feefile, int sheet) const {
    const QString k = feefile.trimmed().isEmpty() ? QString::number(sheet) : key(feefile);
    if (k == QLatin1String("0")) {
        if (sheet == 1) return m_hasZeroSheet1 ? &m_zeroSheet1 : nullptr;
        return m_hasZeroOther ? &m_zeroOther : nullptr;
    }
    return program(k);
}

int FeePrograms::feecolumncount(const QString& feefile) const {
    const FeeProgram* p = program(feefile);
    return p ? int(p->columns.size()) : 0;
}

double FeePrograms::equipmentFreightRate(const QString& feefile) const {
    return m_freightRates.value(key(feefile), 0.0);
}

QString FeePrograms::problemText() const {
    if (m_problems.isEmpty()) return {};
    QStringList lines;
    lines << QStringLiteral("费用程序中以下行无法计算，其值按0计：");
    for (const FeeProgramProblem& p : m_problems) {
        lines << QStringLiteral("取费文件 %1 第 %2 行（编码 %3）：%4")
                     .arg(p.feefile, p.row ? QString::number(*p.row) : QStringLiteral("空"), p.layerid,
                          p.reason);
    }
    return lines.join(QLatin1Char('\n'));
}

FeePrograms FeePrograms::compile(const QList<FeeProgramRow>& rows, std::optional<qint64> unit) {
    FeePrograms out;
    out.m_unit = unit;
    out.m_compiled = true;

    // Rows by fee file, in the given order.
    QList<QString> files;
    // The hash has no order of its own; files remembers the first appearance of each fee file, so
    // problems are listed in the order of the rows. The pointers lead into rows and are used only
    // within this call.
    QHash<QString, QList<const FeeProgramRow*>> byFile;
    for (const FeeProgramRow& r : rows) {
        const QString k = key(r.fy);
        if (!byFile.contains(k)) files << k;
        byFile[k] << &r;
        // The first sbyf row of a file decides its freight rate, even when its rate is not a
        // number and counts as 0. It is read before the row is compiled, so a formula that fails
        // does not affect it.
        if (!out.m_freightRates.contains(k) &&
            r.dh.trimmed().compare(QLatin1String("sbyf"), Qt::CaseInsensitive) == 0) {
            double rate = 0;
            out.m_freightRates.insert(k, num::isNumeric(r.fl1, &rate) ? rate : 0.0);
        }
    }

    for (const QString& file : files) {
        FileCompiler fc(file, byFile.value(file), out.m_problems);
        FeeProgram program;
        FeeProgram zero;
        const bool wantsZero = file == QLatin1String("1") || file == QLatin1String("10");
        for (const FeeProgramRow* r : fc.order()) {
            if (!r->row || *r->row < 1 || *r->row > kMaxFeeColumn) {
                out.m_problems.append({file, r->row, r->layerid,
                                       QStringLiteral("行号不在1至40之间，没有费用列可存放，未计算")});
                continue;
            }
            QString error;
            const QString base = fc.baseExpression(r, &error);
            const QString target = r->dh.trimmed().toLower();
            const QString rate = r->fl1.trimmed();
            // The brackets make the rate apply to the whole formula: "F1+F2" with rate 5 becomes
            // "(F1+F2)*5/100". A refused, empty base stays empty.
            const QString text =
                rate.isEmpty() || base.isEmpty() ? base : QStringLiteral("(%1)*%2/100").arg(base, rate);
            // With an empty base, error already holds the reason from expandRanges; passing null
            // keeps the parser from replacing it.
            FeeColumn column = compileColumn(text, target, *r->row, base.isEmpty() ? nullptr : &error);
            if (!column.program.isValid()) {
                out.m_problems.append(
                    {file, r->row, r->layerid, QStringLiteral("公式“%1”无法计算：%2").arg(text, error)});
            } else if (!target.isEmpty() && column.targetField < 0) {
                out.m_problems.append({file, r->row, r->layerid,
                                       QStringLiteral("代号“%1”不是可写入的子目字段，只存入费用列 F%2")
                                           .arg(r->dh.trimmed())
                                           .arg(*r->row)});
            }
            // A column that failed to compile is added too, so it still counts in the column count
            // of the file.
            program.columns << column;
            // The copy repeats the columns one for one, with 0 in place of each rate; rows without
            // a rate keep their formula. Errors are not collected, since the ordinary column has
            // reported them.
            if (wantsZero) {
                const QString zeroText =
                    rate.isEmpty() || base.isEmpty() ? base : QStringLiteral("(%1)*0/100").arg(base);
                zero.columns << compileColumn(zeroText, target, *r->row, nullptr);
            }
        }
        // A file whose rows were all refused gets no program, so look-ups return null and its
        // column count is 0.
        if (program.columns.isEmpty()) continue;
        if (file == QLatin1String("1")) {
            out.m_zeroSheet1 = zero;
            out.m_hasZeroSheet1 = true;
        } else if (file == QLatin1String("10")) {
            out.m_zeroOther = zero;
            out.m_hasZeroOther = true;
        }
        out.m_programs.insert(file, program);
    }
    return out;
}

// Writes each range out as a sum: "F2:F4-F1" becomes "F2+F3+F4-F1". An empty result for a
// non-empty formula means a range was refused, with the reason in *error if given.
QString expandRanges(const QString& formula, QString* error) {
    static const QRegularExpression range(QStringLiteral("[Ff](\\d+)\\s*:\\s*[Ff](\\d+)"));
    QString out;
    qsizetype last = 0;
    auto it = range.globalMatch(formula);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        const qsizetype start = m.capturedStart();
        // "xf1:f3" is no range: the F must begin a name.
        if (start > 0 && lex::isNameChar(formula.at(start - 1))) continue;
        bool okA = false;
        bool okB = false;
        // The pattern lets only digits through, so conversion fails just for numbers too large for
        // 64 bits; these are refused together with reversed ranges.
        const qlonglong a = m.captured(1).toLongLong(&okA);
        const qlonglong b = m.captured(2).toLongLong(&okB);
        if (!okA || !okB || a > b) {
            if (error) *error = QStringLiteral("范围“%1”起止颠倒").arg(m.captured(0));
            return {};
        }
        if (b - a > kMaxRangeWidth) {
            if (error) *error = QStringLiteral("范围“%1”过大").arg(m.captured(0));
            return {};
        }
        // last moves only past ranges written out, so a match skipped above is copied unchanged
        // with the next piece of text.
        out += formula.mid(last, start - last);
        QStringList refs;
        for (qlonglong n = a; n <= b; ++n) refs << QStringLiteral("F%1").arg(n);
        out += refs.join(QLatin1Char('+'));
        last = m.capturedEnd();
    }
    out += formula.mid(last);
    return out;
}

// Fills rates[chapter][kind], with bg 1, 10 and 19 as kinds 0, 1 and 2. A row with bg 10, zj "3"
// and jcxs 1.2 sets rates[3][1] to 1.2. When several rows name the same place the last one wins,
// so the order of the query matters.
DivisionRates compileDivisionRates(const QList<DivisionRow>& rows) {
    DivisionRates rates{};
    for (const DivisionRow& d : rows) {
        int kind;
        switch (d.bg) {
            case 1:
                kind = 0;
                break;
            case 10:
                kind = 1;
                break;
            case 19:
                kind = 2;
                break;
            default:
                continue;
        }
        // A division without a chapter number counts as chapter 1.
        int chapter = 1;
        const QString zj = d.zj.trimmed();
        if (!zj.isEmpty()) {
            double v = 0;
            // The number becomes an array index, so text, fractions and values outside 0 to 50
            // skip the row.
            if (!num::isNumeric(zj, &v) || v != std::floor(v) || v < 0 || v > 50) continue;
            chapter = int(v);
        }
        rates[size_t(chapter)][size_t(kind)] = d.jcxs;
    }
    return rates;
}

namespace {

// The pricing runs open (FeeProblemRun), and the problems their
// compilations found, each text once. The program is single-threaded: one
// command runs at a time, whatever window it works in.
int openruns = 0;
QStringList& foundproblems() {
    static QStringList texts;
    return texts;
}
// True while a delayed message is waiting. Problems found meanwhile join that message instead of
// posting another.
bool tellposted = false;

void tellfoundproblems() {
    tellposted = false;
    // The list is emptied before the box opens, so problems added while it waits for the user are
    // kept for the next message and these are not told twice.
    const QStringList texts = std::exchange(foundproblems(), {});
    if (!texts.isEmpty()) ui::tell(texts.join(QStringLiteral("\n\n")), ui::Style::Exclamation);
}

// The problems found told now or, while the project's database is inside a
// transaction, as soon as the program is back in its event loop.
void tellfeeproblems(const project::ProjectSession& session) {
    if (foundproblems().isEmpty() || tellposted) return;
    const bool intransaction =
        session.projectdb && session.projectdb->isOpen() && session.projectdb->transactionDepth() > 0;
    // Without an application object there is no event loop to wait for, so the message is told
    // directly even inside a transaction.
    if (!intransaction || !QCoreApplication::instance()) {
        tellfoundproblems();
        return;
    }
    tellposted = true;
    // The delayed call uses only the file-level list and not the session, which may be gone by
    // then.
    QTimer::singleShot(0, QCoreApplication::instance(), &tellfoundproblems);
}

}  // namespace

QList<FeeProgramProblem> composefeeformulas(project::ProjectSession& session) {
    // Cleared first, so that without an open database or a current unit the session is left with
    // zero counts, zero rates and an empty compiled set, not the values of the previous unit.
    session.feecolumncount.fill(0);
    session.divisionrates = DivisionRates{};
    if (!session.projectdb || !session.projectdb->isOpen() || !session.curunit) {
        session.feeformulas = FeePrograms::compile({}, session.curunit);
        session.feetablesdirty = false;
        return {};
    }
    db::Database& db = *session.projectdb;
    const qint64 unit = *session.curunit;

    QList<FeeProgramRow> rows;
    {
        // The order by stid decides which sbyf row of a fee file counts and in which order
        // problems are listed.
        db::Recordset rs = db.query(
            QStringLiteral("SELECT fy, LayerID, \"row\", gs, fl1, dh FROM zjb WHERE glid = ? ORDER BY stid"),
            {unit});
        for (; !rs.eof(); rs.moveNext()) {
            FeeProgramRow r;
            r.fy = rs.text(QStringLiteral("fy"));
            r.layerid = rs.text(QStringLiteral("LayerID"));
            // An empty, fractional or huge number leaves row unset, and compile then reports the
            // row. The bound keeps the conversion within the range of int.
            if (const auto n = rs.numberOrNull(QStringLiteral("row"));
                n && *n == std::floor(*n) && std::fabs(*n) < 1e9)
                r.row = int(*n);
            r.gs = rs.text(QStringLiteral("gs"));
            r.fl1 = rs.text(QStringLiteral("fl1"));
            r.dh = rs.text(QStringLiteral("dh"));
            rows << r;
        }
    }
    session.feeformulas = FeePrograms::compile(rows, unit);
    // Pricing finds a row, its children and its resources by id; without
    // the indexes every look-up reads the whole table.
    project::ensureprojectindexes(db);
    {
        // Notes which known fields this project's tjb really has. This must follow the assignment
        // of feeformulas above, which would discard the list.
        const TjbFields& tf = TjbFields::get();
        QSet<QString> present;
        for (const db::ColumnInfo& c : db.columns(QStringLiteral("tjb"))) present.insert(c.name.toLower());
        std::vector<int> stored;
        for (int i = 0; i < tf.set.size(); ++i)
            if (present.contains(tf.set.name(i).toLower())) stored.push_back(i);
        session.feeformulas.setStoredFields(std::move(stored));
    }

    // The array view of the counts: 0 and 31 hold the zero-rate copies of
    // fee files 1 and 10, as the roll-up reads them.
    const FeePrograms& p = session.feeformulas;
    for (int f = 1; f <= 30; ++f) session.feecolumncount[size_t(f)] = p.feecolumncount(QString::number(f));
    // The ordinary counts serve for the zero-rate copies, because a copy has exactly as many
    // columns as its original.
    session.feecolumncount[0] = p.feecolumncount(QStringLiteral("1"));
    session.feecolumncount[31] = p.feecolumncount(QStringLiteral("10"));

    QList<DivisionRow> divisions;
    {
        // Rows without a jcxs are left out so they cannot overwrite a rate with 0. Within a bg the
        // highest syid comes last and so wins for its chapter.
        db::Recordset rs =
            db.query(QStringLiteral("SELECT bg, zj, jcxs FROM tjb WHERE glid = ? AND delb <= 2 "
                                    "AND lb = ? AND jcxs IS NOT NULL ORDER BY bg, syid"),
                     {unit, QStringLiteral("分部")});
        for (; !rs.eof(); rs.moveNext())
            divisions << DivisionRow{int(rs.number(QStringLiteral("bg"))), rs.text(QStringLiteral("zj")),
                                     rs.number(QStringLiteral("jcxs"))};
    }
    session.divisionrates = compileDivisionRates(divisions);
    session.feetablesdirty = false;

    const QString text = p.problemText();
    // The whole text of one compilation is compared, so units with identical problems add it once
    // per message.
    if (!text.isEmpty() && !foundproblems().contains(text)) foundproblems() << text;
    if (openruns == 0) tellfeeproblems(session);
    return p.problems();
}

// Runs may be nested; only the count returning to 0 tells the problems. The session is held by
// reference and must outlive the run.
FeeProblemRun::FeeProblemRun(const project::ProjectSession& session) : m_session(session) { ++openruns; }

FeeProblemRun::~FeeProblemRun() {
    if (--openruns == 0) tellfeeproblems(m_session);
}

}  // namespace gj::calc
