/*
 * Works out the survey fee and the design fee of a power project as two chains of formula boxes,
 * where a step writes its formula into text[], evaluates it and hands the rounded value to the
 * next step. The survey chain runs from the complexity scores through surveybaseprice and
 * stageamounts to preparationfee; the design chain runs from designbasestep through jfromp10 to
 * feeitemsstep. An edit enters a chain at the step it touches and everything downstream is
 * rebuilt. Reference tables come from the fee database, while restore and store keep the user's
 * entries in the project database. Restoring has to load the type's tables first, because the
 * stored rows are laid over them.
 */
#include "tools/designfees/design_fees.h"

#include <QColor>

#include "calc/fee_formula.h"
#include "calc/fee_tables.h"
#include "calc/parse_status.h"
#include "platform/db/database.h"
#include "platform/db/recordset.h"
#include "platform/numbers/numbers.h"
#include "project/project_schema.h"
#include "project/project_session.h"
#include "project/settings_tables.h"

namespace gj::tools {
namespace {

// These name tables of the fee database and reach the SQL through quotedTable; kFeeTable further
// down is a table of the project database instead.
const QString kComplexity = QStringLiteral("复杂程度");
const QString kCategories = QStringLiteral("因素分类");
const QString kBasePrices = QStringLiteral("收费基价");
const QString kCoefficients = QStringLiteral("附加调整系数表");
const QString kPreparation = QStringLiteral("准备费比例");
const QString kDesignBases = QStringLiteral("设计费基价");
// The statements that read and fill this table spell sjf out in their SQL, so a change of the name
// has to be made there too.
const QString kFeeTable = QStringLiteral("sjf");

// The keys of the stored state.
const QString kKeyType = QStringLiteral("电力类别");
// Two flags as "survey|design": "1|0" means the survey fee is ticked and the design fee is not.
const QString kKeyTicks = QStringLiteral("是否计算勘察");
// Holds prepclass, the chosen preparation fee class.
const QString kKeyClass = QStringLiteral("机组容量");
// Holds basetag, the 说明 the user picked in the base price grid; empty when the default was left in
// place.
const QString kKeyNote = QStringLiteral("规格容量");
const QString kKeyComplexity = QStringLiteral("复杂程度");
const QString kKeyCoefficients = QStringLiteral("附加系数");
const QString kKeyData = QStringLiteral("设计数据");
// Closes a record, so splitting a stored text leaves an empty last part that the readers have to
// pass over.
const QChar kPartSep = QLatin1Char('|');
const QChar kItemSep = QLatin1Char('@');
const QChar kCoefSep = QChar(0xFF1B);  // "；", the full-width semicolon
// Boxes are stored by position, so the order of the first twelve box indexes is part of the stored
// format.
constexpr int kDataBoxes = 12;        // Text1(0) … Text1(11) are stored

// Turns a grade into its 1-based place in kGrades so that grades can be compared by size. Blanks
// around the grade do not matter.
int gradevalue(const QString& grade) {
    static const QStringList grades = kGrades.split(QLatin1Char('|'));
    return int(grades.indexOf(grade.trimmed())) + 1;  // 0 when none
}

bool ticked(const grid::GridData& g, int row, int col) {
    return g.effectiveCheck(row, col) == grid::CheckState::Ticked;
}

void settick(grid::GridData& g, int row, int col, bool on) {
    g.setCheck(grid::CellRange::cell(row, col), on ? grid::CheckState::Ticked : grid::CheckState::Cleared);
}

// A yes/no value of the fee database (-1, 1, True) as a tick.
bool yes(const QVariant& v) {
    // Anything but blank, "0" or "false" counts as yes, which is what lets -1 and 1 both come out
    // as a tick.
    const QString t = v.toString().trimmed();
    return !(t.isEmpty() || t == QLatin1String("0") || t.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0);
}

QString shown(double v) { return num::format(v, QStringLiteral("0.00")); }

// The first occurrence of `number` in `text` that stands as a whole number
// (no digit or point right before or after it); -1 when none.
qsizetype wholenumberat(const QString& text, const QString& number) {
    if (number.isEmpty()) return -1;
    // Keeps a number from matching inside a longer one: looking for "10" in "110+10" rejects
    // position 1, since a digit stands before it, and returns 4.
    auto partofnumber = [](QChar c) { return c.isDigit() || c == QLatin1Char('.'); };
    for (qsizetype at = text.indexOf(number); at >= 0; at = text.indexOf(number, at + 1)) {
        const qsizetype end = at + number.size();
        if ((at == 0 || !partofnumber(text.at(at - 1))) && (end >= text.size() || !partofnumber(text.at(end))))
            return at;
    }
    return -1;
}

}  // namespace

// ---- the calculation's own rules ----

double round2(double value) { return num::roundHalfEven(value, 2); }

QString numbertext(double value) { return num::plainText(value); }

// Nothing comes back for a blank text or a failed parse, so callers can keep the earlier value
// instead of taking a meaningless number. The failure is asked of the same parser directly after
// the parse, before another formula can run through it.
std::optional<double> evaluate(calc::ExpressionParser& parser, const QString& text) {
    if (text.trimmed().isEmpty()) return std::nullopt;
    const double v = parser.ParseExpression(text);
    if (calc::lastparsefailed(parser)) return std::nullopt;
    return v;
}

// Picks the two neighbouring grades the base price is interpolated between: the highest grade
// found and the one below it. A highest grade in third place gives the second and third names.
// Unknown grades count as 0 and so have no effect; an empty list, or nothing above the first
// grade, gives the first grade twice.
GradePair gradepair(const QStringList& grades) {
    int m = 1;
    for (const QString& g : grades) m = std::max(m, gradevalue(g));
    static const QStringList names = kGrades.split(QLatin1Char('|'));
    if (m == 1) return {names[0], names[0]};
    return {names[m - 2], names[m - 1]};
}

// Straight-line interpolation of the price by score, returned as text so the user can see and
// change it. Prices 100 and 150 at scores 10 and 20 with a score of 14 give
// (150-100)/(20-10)*(14-10)+100, which is 120.
QString interpolatedbase(double ll, double lu, double sl, double su, double s) {
    // Equal prices need no interpolation. This also covers the case where both columns hold the
    // same record, whose equal scores would make the divisor zero.
    if (ll == lu) return numbertext(lu);
    return QStringLiteral("(%1-%2)/(%3-%4)*(%5-%4)+%2")
        .arg(numbertext(lu), numbertext(ll), numbertext(su), numbertext(sl), numbertext(s));
}

// Carries a new base price into the second stage's box without losing a formula typed there. A
// blank or plain number simply becomes b1; in a formula the first whole-number occurrence of
// previousb2 is exchanged, so "120+5" with 120 becoming 130 turns into "130+5". A formula without
// that number stays as it is.
QString nextp1(const QString& p1, const QString& previousb2, const QString& b1) {
    if (p1.trimmed().isEmpty() || num::isNumeric(p1.trimmed())) return b1;
    const qsizetype at = wholenumberat(p1, previousb2);
    if (at < 0) return p1;
    QString out = p1;
    out.replace(at, previousb2.size(), b1);
    return out;
}

// Coefficients are combined by adding their excesses over 1, not by multiplying: a base of 1000
// with quantity 1 and coefficients 1.1 and 1.2 gives 1000*1*(1.1+1.2-2+1), which is 1300. The
// independent part arrives with its own leading plus and can therefore be appended directly.
QString stageformula(double b, double q, const QStringList& coefficients, const QString& independent) {
    const QString base = numbertext(b) + QLatin1Char('*') + numbertext(q);
    if (!coefficients.isEmpty())
        return base + QStringLiteral("*(") + coefficients.join(QLatin1Char('+')) + QLatin1Char('-') +
               QString::number(coefficients.size()) + QStringLiteral("+1)") + independent;
    // With independent amounts and no ordinary coefficient, the independent amounts alone make up
    // the stage and the base is left out. Their leading plus is cut off because it would now open
    // the formula.
    if (!independent.isEmpty()) return independent.startsWith(QLatin1Char('+')) ? independent.mid(1) : independent;
    return base;
}

// Finds the fee base for amount x in a table of (amount, fee) pairs, which must ascend by amount
// because the first row not below x ends the search. With rows (100, 4) and (200, 7), x = 150
// gives ((7-4)/(200-100))*(150-100)+4, which is 5.5, and marks rows 1 and 2. An x below the first
// amount is charged at 4.5 percent.
DesignBaseChoice designbaseformula(double x, const QList<std::pair<double, double>>& table) {
    DesignBaseChoice c;
    for (int k = 0; k < table.size(); ++k) {
        const auto [a, b] = table[k];
        if (a < x) continue;
        // These are grid rows, one higher than the table index because of the heading row, so grid
        // row k is the pair before table[k].
        c.firstrow = k == 0 ? 1 : k;
        c.lastrow = k + 1;
        if (x == a)
            c.p10 = numbertext(b);
        else if (k == 0)
            c.p10 = numbertext(x) + QStringLiteral("*4.5/100");
        else {
            const auto [a0, b0] = table[k - 1];
            c.p10 = QStringLiteral("((%1-%2)/(%3-%4))*(%5-%4)+%2")
                        .arg(numbertext(b), numbertext(b0), numbertext(a), numbertext(a0), numbertext(x));
        }
        return c;
    }
    // Reached for an empty table or an amount above its last row; p10 then stays unset, which
    // designbasestep takes as the sign that the user has to supply the base.
    return c;
}

// The cells are number, name, formula and amount. F3 in a formula means the amount of grid row 3,
// counted with the group headings, so inserting or moving a row means renumbering the formulas.
// The grand total has to stay last because feeitemsstep takes the design fee from the last row.
// With sfjj at 1000 and factors 1, 1.2 and 1, row 7 gives 1000*(3.2-3+1), which is 1200.
const QList<std::array<const char*, 4>>& defaultfeeitems() {
    static const QList<std::array<const char*, 4>> rows = {
        {"1", "基本设计收费", "", ""},
        {"1.1", "工程设计收费的计费额", "sjf", ""},
        {"1.2", "工程收费基价", "sfjj", ""},
        {"1.3", "专业调整系数", "", "1"},
        {"1.4", "复杂程度调整系数", "", "1"},
        {"1.5", "附加调整系数", "", "1"},
        {"", "基本设计收费合计", "F3*(F4+F5+F6-3+1)", ""},
        {"2", "其他设计收费", "", ""},
        {"2.1", "非标准设备设计费", "F7*0/100", ""},
        {"2.2", "编制施工图预算费", "F7*0/100", ""},
        {"2.3", "竣工图编制费", "F7*0/100", ""},
        {"", "其他设计收费合计", "F9+F10+F11", ""},
        {"3", "工程设计收费基准价", "F7+F12", ""},
    };
    return rows;
}

// ---- the working state ----

DesignFeeSheet::DesignFeeSheet()
    : complexity(1, 7, 1, 0), baseprice(4, 5, 1, 1), coefficients(1, 9, 1, 0), designbase(1, 2, 1, 0),
      feeitems(1, 5, 1, 1) {
    complexity.setRowTexts(0, kCategory, {QStringLiteral("因素分类"), QStringLiteral("复杂程度"),
                                          QStringLiteral("因素"), QStringLiteral("分值")});
    // The hidden columns carry database values for the lookups; the visible category column shows
    // the category's name, which the queries on the factor table cannot use.
    for (int c : {int(kCatId), int(kNumber), int(kCatKey)}) complexity.setColHidden(c, true);
    complexity.setColComboList(kGrade, kGrades);

    baseprice.setRowTexts(0, kBaseNote,
                          {QStringLiteral("规格容量及说明"), QStringLiteral("复杂程度1"), QStringLiteral("复杂程度2")});
    baseprice.setText(1, kBaseCaption, QStringLiteral("复杂程度"));
    baseprice.setText(2, kBaseCaption, QStringLiteral("分值"));
    baseprice.setText(3, kBaseCaption, QStringLiteral("收费基价"));
    baseprice.setColHidden(kBaseId, true);

    coefficients.setRowTexts(0, kChosen,
                             {QStringLiteral("选用"), QStringLiteral("工作内容"), QStringLiteral("系数"),
                              QStringLiteral("初步设计"), QStringLiteral("施工图"), QStringLiteral("计算基础"),
                              QStringLiteral("独立计算"), QStringLiteral("全局"), QStringLiteral("备注")});
    for (int c : {int(kChosen), int(kPrelim), int(kDrawing), int(kIndependent)}) coefficients.setCheckBoxCol(c, true);

    designbase.setRowTexts(0, 0, {QStringLiteral("计费额(元)"), QStringLiteral("收费基数(元)")});

    feeitems.setRowTexts(0, kFeeNumber, {QStringLiteral("序号"), QStringLiteral("项目名称"), QStringLiteral("计算基数"),
                                         QStringLiteral("金额(元)")});
    setdefaultfeeitems();

    // The stage quantities start at 1 so that the base prices pass through stageamounts unchanged
    // until the user enters something else.
    text[Q1] = QStringLiteral("1");
    text[Q2] = QStringLiteral("1");
    text[P9] = kDefaultDesignAmount;
}

DesignFeeSheet::~DesignFeeSheet() = default;

// A database that is not open, or a session without an open project database or a current unit, is
// held as null. The other methods therefore test just the pointer. Setting the sources calculates
// nothing; the figures follow with restore or a choice of type.
void DesignFeeSheet::setsources(db::Database* feedatabase, project::ProjectSession* session) {
    m_fees = feedatabase && feedatabase->isOpen() ? feedatabase : nullptr;
    m_project = session && session->projectdb && session->projectdb->isOpen() && session->curunit ? session : nullptr;
}

// Stricter than testing m_project, since the project also needs a path. Restoring and storing
// depend on this, while the calculation steps use the session whenever m_project is set.
bool DesignFeeSheet::projectopen() const { return m_project && !m_project->projectpath.isEmpty(); }

void DesignFeeSheet::setdefaultfeeitems() {
    const auto& rows = defaultfeeitems();
    feeitems.setRowCount(1 + int(rows.size()));
    for (int r = 0; r < rows.size(); ++r) {
        feeitems.setText(r + 1, kFeeRow, QString::number(r + 1));
        for (int c = 0; c < 4; ++c) feeitems.setText(r + 1, kFeeNumber + c, QString::fromUtf8(rows[r][size_t(c)]));
    }
}

// Gives both the number of factor rows and the last factor's row, as they start at 1: a subtotal
// in row 8 gives 7. Without a subtotal row, everything below the heading counts as a factor.
int DesignFeeSheet::factorrows() const {
    const int sub = complexity.findRow(kSubtotal, 1, kCategory);
    return sub < 0 ? complexity.rowCount() - 1 : sub - 1;
}

QStringList DesignFeeSheet::complexitygrades() const {
    QStringList out;
    for (int r = 1; r <= factorrows(); ++r) out << complexity.text(r, kGrade);
    return out;
}

// Reads the subtotal cell rather than adding the scores, so resumscores has to run after a score
// changes and before this is used.
double DesignFeeSheet::scoresum() const {
    const int sub = complexity.findRow(kSubtotal, 1, kCategory);
    return sub < 0 ? 0.0 : num::val(complexity.text(sub, kScore));
}

void DesignFeeSheet::resumscores() {
    const int sub = complexity.findRow(kSubtotal, 1, kCategory);
    if (sub < 0) return;
    double sum = 0;
    for (int r = 1; r < sub; ++r) sum += num::val(complexity.text(r, kScore));
    complexity.setText(sub, kScore, numbertext(sum));
}

// Leaves the old value standing when the formula is blank or cannot be evaluated, so a half-typed
// formula does not wipe out the figures behind it. Rounding happens here at each step, and later
// formulas are built from the rounded figure.
void DesignFeeSheet::setvalue(double& value, const QString& formula) {
    if (const auto v = evaluate(m_parser, formula)) value = round2(*v);
}

// ---- chains ----

void DesignFeeSheet::loadtypetables() {
    // The factor, coefficient and design base grids are replaced only when their query returns
    // rows; otherwise they keep what they show. The list of preparation classes is emptied in any
    // case once its turn comes.
    if (m_fees) {
        try {
            // The factors of grade I with their category names, then 小计.
            QList<QStringList> rows;
            for (db::Recordset rs = m_fees->query(
                     QStringLiteral("SELECT a.因素分类, a.编号, b.Content, a.复杂程度, a.因素, a.分值 FROM %1 a INNER "
                                    "JOIN %2 b ON a.因素分类 = b.id WHERE a.电力类型 = ? AND a.复杂程度 = 'I' "
                                    "ORDER BY a.rowid")
                         .arg(m_fees->quotedTable(kComplexity), m_fees->quotedTable(kCategories)),
                     {powertype});
                 !rs.eof(); rs.moveNext()) {
                QStringList cells;
                for (int c = 0; c < 6; ++c) cells << rs.field(c).toString();
                // The category id is repeated as the last cell, kCatKey, which is what the later
                // factor and grade lookups pass to the database.
                cells << rs.field(0).toString();
                rows << cells;
            }
            if (!rows.isEmpty()) {
                complexity.setRowCount(1 + int(rows.size()) + 1);
                for (int r = 0; r < rows.size(); ++r) complexity.setRowTexts(r + 1, 0, rows[r]);
                const int sub = int(rows.size()) + 1;
                // This row may have held a factor of the type shown before, so its cells are
                // emptied before it becomes the subtotal.
                complexity.clearCells(grid::CellRange::rows(sub, sub, complexity.colCount()));
                complexity.setText(sub, kCategory, kSubtotal);
                complexity.setBackColor(grid::CellRange::rows(sub, sub, complexity.colCount()), QColor(255, 255, 0));
                resumscores();
            }

            db::Recordset cf = m_fees->query(
                QStringLiteral("SELECT * FROM %1 WHERE 电力类型 = ? ORDER BY rowid").arg(m_fees->quotedTable(kCoefficients)),
                {powertype});
            if (!cf.eof()) {
                // The count is taken before the loop moves the recordset, because the grid has to
                // be sized before it is filled.
                const int n = cf.recordCount();
                coefficients.setRowCount(1 + n);
                coefficients.clearCells(grid::CellRange::rows(1, n, coefficients.colCount()));
                for (int r = 1; !cf.eof(); cf.moveNext(), ++r) {
                    settick(coefficients, r, kChosen, yes(cf.field(QStringLiteral("选用"))));
                    coefficients.setText(r, kWork, cf.text(QStringLiteral("工作内容")));
                    coefficients.setText(r, kCoef, cf.text(QStringLiteral("系数")));
                    settick(coefficients, r, kPrelim, yes(cf.field(QStringLiteral("初设"))));
                    settick(coefficients, r, kDrawing, yes(cf.field(QStringLiteral("施工图"))));
                    coefficients.setText(r, kBasis, cf.text(QStringLiteral("计算基础")));
                    settick(coefficients, r, kIndependent, yes(cf.field(QStringLiteral("独立计算"))));
                    coefficients.setText(r, kGlobal, cf.text(QStringLiteral("全局")));
                    coefficients.setText(r, kRemark, cf.text(QStringLiteral("备注")));
                }
            }

            // The stored row order is kept and must ascend by amount, since designbaseformula
            // stops at the first amount that is not below the one sought.
            db::Recordset bases = m_fees->query(
                QStringLiteral("SELECT 计费额, 收费基价 FROM %1 ORDER BY rowid").arg(m_fees->quotedTable(kDesignBases)));
            if (!bases.eof()) {
                designbase.setRowCount(1 + bases.recordCount());
                for (int r = 1; !bases.eof(); bases.moveNext(), ++r)
                    designbase.setRowTexts(r, 0, {numbertext(bases.field(0).toDouble()), numbertext(bases.field(1).toDouble())});
            }

            prepclasses.clear();
            for (db::Recordset rs = m_fees->query(
                     QStringLiteral("SELECT InfoName FROM %1 WHERE 电力类型 = ? ORDER BY rowid").arg(m_fees->quotedTable(kPreparation)),
                     {powertype});
                 !rs.eof(); rs.moveNext())
                prepclasses << rs.field(0).toString();
            // The class of the capacity the project was made for, else the first.
            const QString capacity = projectcapacity();
            // A type without any classes leaves prepclass empty.
            prepclass = prepclasses.contains(capacity) ? capacity : prepclasses.value(0);
        } catch (const db::DbError&) {
            // A damaged or incomplete fee database: what could be read stays.
        }
    }
    // Runs even without a fee database: the survey chain then works from whatever the grids hold.
    // The design chain follows only with a project, because its amounts come from the project's
    // fees.
    surveybaseprice(basetag);
    if (m_project) {
        showdesignparts();
        designbasestep();
    }
}

QString DesignFeeSheet::projectcapacity() const {
    if (!m_project || !m_project->projectdb || !m_project->projectdb->isOpen()) return {};
    try {
        // The setting holds several values joined by "|", and the first is the capacity. A missing
        // setting or a database error gives an empty text, which callers treat as no capacity
        // known.
        return project::readxtxx(*m_project->projectdb, QStringLiteral("容量及电压"))
            .value_or(QString())
            .section(QLatin1Char('|'), 0, 0)
            .trimmed();
    } catch (const db::DbError&) {
        return {};
    }
}

void DesignFeeSheet::surveybaseprice(const QString& chosennote) {
    // Taken before anything is recalculated, because nextp1 needs the old figure to find its place
    // in the second stage's formula.
    const QString previousb2 = numbertext(B2);
    const GradePair pair = gradepair(complexitygrades());
    if (m_fees) {
        try {
            const QString table = m_fees->quotedTable(kBasePrices);
            QStringList notes;
            for (db::Recordset rs = m_fees->query(
                     QStringLiteral("SELECT 说明 FROM %1 WHERE 电力类型 = ? AND 等级 = ? ORDER BY ID").arg(table),
                     {powertype, pair.lower});
                 !rs.eof(); rs.moveNext())
                notes << rs.field(0).toString();
            baseprice.setColComboList(kBaseNote, QStringLiteral("|") + notes.join(QLatin1Char('|')));
            // No 说明 chosen: the one of the project's capacity, when the
            // table has it.
            QString note = chosennote;
            // Only the local note is set. basetag stays empty, so the default is looked up afresh
            // on the next call and is not stored as if the user had picked it.
            if (note.isEmpty() && notes.contains(projectcapacity())) note = projectcapacity();
            auto record = [&](const QString& grade) {
                if (!note.isEmpty())
                    return m_fees->query(
                        QStringLiteral("SELECT * FROM %1 WHERE 电力类型 = ? AND 说明 = ? AND 等级 = ? ORDER BY ID LIMIT 1")
                            .arg(table),
                        {powertype, note, grade});
                return m_fees->query(
                    QStringLiteral("SELECT * FROM %1 WHERE 电力类型 = ? AND 等级 = ? ORDER BY ID LIMIT 1").arg(table),
                    {powertype, grade});
            };
            // A missing record blanks its column, so no price of an earlier type or grade stays
            // behind. The hidden ID and the 说明 shown come from the lower grade's record alone.
            auto fill = [&](int col, db::Recordset rs) {
                const bool found = !rs.eof();
                baseprice.setText(1, col, found ? rs.text(QStringLiteral("等级")) : QString());
                baseprice.setText(2, col, found ? rs.text(QStringLiteral("复杂程度分值")) : QString());
                baseprice.setText(3, col, found ? rs.text(QStringLiteral("收费基价")) : QString());
                if (col == kLowerCol) {
                    baseprice.setText(1, kBaseId, found ? rs.text(QStringLiteral("ID")) : QString());
                    baseprice.setText(1, kBaseNote, found ? rs.text(QStringLiteral("说明")) : QString());
                }
            };
            fill(kLowerCol, record(pair.lower));
            fill(kUpperCol, record(pair.upper));
        } catch (const db::DbError&) {
        }
    }
    // The figures are read back from the grid rather than from the records, so this part also
    // works when no fee database is open.
    const double ll = num::val(baseprice.text(3, kLowerCol)), lu = num::val(baseprice.text(3, kUpperCol));
    const double sl = num::val(baseprice.text(2, kLowerCol)), su = num::val(baseprice.text(2, kUpperCol));
    // The first box is rebuilt on each call and a formula typed there is replaced; a formula in
    // the second box is kept through nextp1.
    text[P0] = interpolatedbase(ll, lu, sl, su, scoresum());
    setvalue(B1, text[P0]);
    text[P1] = nextp1(text[P1], previousb2, numbertext(B1));
    setvalue(B2, text[P1]);
    stageamounts();
}

// Builds both stage formulas from the chosen coefficient rows. A row ticked for both stages enters
// both, and one ticked for neither has no effect. The boxes from P4 to P8 are rewritten along the
// way, which is why boxchanged does not come through here for an edit in one of them.
void DesignFeeSheet::stageamounts() {
    const double q1 = num::val(text[Q1]), q2 = num::val(text[Q2]);
    QStringList list1, list2;
    QString independent1, independent2;
    for (int r = 1; r < coefficients.rowCount(); ++r) {
        if (!ticked(coefficients, r, kChosen)) continue;
        QString c = coefficients.text(r, kCoef).trimmed();
        // Gives a coefficient entered as ".5" its leading zero, "0.5", before it becomes part of a
        // formula.
        if (c.startsWith(QLatin1Char('.'))) c.prepend(QLatin1Char('0'));
        // An independent coefficient becomes an amount of its own, "+base*quantity*coefficient",
        // instead of joining the bracket of added coefficients.
        const bool alone = ticked(coefficients, r, kIndependent);
        if (ticked(coefficients, r, kPrelim)) {
            if (alone)
                independent1 += QStringLiteral("+%1*%2*%3").arg(numbertext(B1), numbertext(q1), c);
            else
                list1 << c;
        }
        if (ticked(coefficients, r, kDrawing)) {
            if (alone)
                independent2 += QStringLiteral("+%1*%2*%3").arg(numbertext(B2), numbertext(q2), c);
            else
                list2 << c;
        }
    }
    text[P4] = stageformula(B1, q1, list1, independent1);
    setvalue(A1, text[P4]);
    text[P5] = stageformula(B2, q2, list2, independent2);
    setvalue(A2, text[P5]);
    text[P6] = numbertext(A1) + QLatin1Char('+') + numbertext(A2);
    setvalue(E, text[P6]);
    preparationfee();
}

// Adds the preparation fee to the survey amount and ends the survey chain. The ratio is a
// percentage: an amount of 2000 with ratio 8 gives 2000*8/100 = 160 and a total of 2160. The total
// shown here is the text store later reads.
void DesignFeeSheet::preparationfee() {
    // Reset first, so that a class without a ratio, or no fee database, gives no preparation fee
    // instead of the previous class's.
    prepratio = 0;
    if (m_fees) {
        try {
            const QVariant r = m_fees->scalar(QStringLiteral("SELECT InfoCost FROM %1 WHERE 电力类型 = ? AND InfoName = ?")
                                                  .arg(m_fees->quotedTable(kPreparation)),
                                              {powertype, prepclass});
            if (r.isValid() && !r.isNull()) prepratio = num::val(r.toString());
        } catch (const db::DbError&) {
        }
    }
    text[P7] = numbertext(E) + QLatin1Char('*') + numbertext(prepratio) + QStringLiteral("/100");
    setvalue(R, text[P7]);
    text[P8] = numbertext(E) + QLatin1Char('+') + numbertext(R);
    setvalue(K, text[P8]);
    text[SurveyTotal] = shown(K);
}

// Builds a text of four project fees joined by plus signs; it is for display and does not feed the
// design amount. An empty fee is written as 0 so that the others keep their places.
void DesignFeeSheet::showdesignparts() {
    if (!m_project) return;
    const calc::FormulaContext ctx = m_project->formulacontext(m_project->curgrid);
    QStringList parts;
    for (const char* name : {"zjf", "jzjf", "sbf+jsbf", "tshj"}) {
        const QString v = m_project->fees.jsbl(QString::fromLatin1(name), ctx);
        parts << (v.isEmpty() ? QStringLiteral("0") : v);
    }
    designparts = parts.join(QLatin1Char('+'));
}

void DesignFeeSheet::designbasestep() {
    // Stays empty when the formula gives no number, and X then keeps its earlier value.
    std::optional<double> x;
    if (m_project) {
        // With a project the formula may use the project's fee names, so the project's fee table
        // evaluates it in the context of the current grid; without one it goes to the sheet's own
        // parser.
        const QString v = m_project->fees.jsbl(text[P9], m_project->formulacontext(m_project->curgrid));
        double n = 0;
        if (!v.isEmpty() && num::isNumeric(v, &n)) x = n;
    } else {
        x = evaluate(m_parser, text[P9]);
    }
    if (x) X = round2(*x);

    QList<std::pair<double, double>> table;
    for (int r = 1; r < designbase.rowCount(); ++r)
        table.append({num::val(designbase.text(r, 0)), num::val(designbase.text(r, 1))});
    // An empty table leaves the fee base box and the notice untouched, and the box's present
    // content is used further on.
    if (!table.isEmpty()) {
        const DesignBaseChoice c = designbaseformula(X, table);
        if (c.p10) {
            // Selects the rows the base was taken from, so the user can see which two amounts were
            // interpolated.
            designbase.setCurrentCell(c.firstrow, 0);
            designbase.setSelectionEnd(c.lastrow, designbase.colCount() - 1);
            text[P10] = *c.p10;
            notice.clear();
        } else {
            // Above the table: no fee base of an earlier amount is carried
            // over; the user types one.
            text[P10].clear();
            notice = kAboveDesignBase;
        }
    }
    jfromp10();
}

// A cleared box clears J, so an old fee base cannot live on, while a formula that fails keeps the
// last good value. The fee items are recalculated in either case.
void DesignFeeSheet::jfromp10() {
    if (text[P10].trimmed().isEmpty())
        J.reset();
    else if (const auto v = evaluate(m_parser, text[P10]))
        J = round2(*v);
    feeitemsstep();
}

void DesignFeeSheet::feeitemsstep() {
    // The parser is shared with the formula boxes and keeps its constants between calls, so names
    // from an earlier run, such as F numbers of rows since emptied, have to go first.
    m_parser.clsConstant();
    m_parser.AddConstant(QStringLiteral("sjf"), X);
    m_parser.AddConstant(QStringLiteral("sfjj"), J.value_or(0));
    // Rows are worked from top to bottom and a row's F name is defined after its amount is known.
    // A formula can therefore refer to the rows above it but not to those below.
    for (int r = 1; r < feeitems.rowCount(); ++r) {
        const QString formula = feeitems.text(r, kFeeFormula).trimmed();
        // A row without a formula keeps the amount typed into it; that is how the adjustment
        // factors get in. A formula that fails also leaves the amount alone.
        if (!formula.isEmpty())
            if (const auto v = evaluate(m_parser, formula)) feeitems.setText(r, kFeeAmount, numbertext(round2(*v)));
        const QString amount = feeitems.text(r, kFeeAmount).trimmed();
        if (amount.isEmpty()) continue;
        std::optional<double> a = num::numberOf(amount);
        // An amount may itself be typed as an expression. Its value goes into the F name, while
        // the cell keeps the text as typed.
        if (!a) a = evaluate(m_parser, amount);
        if (a) m_parser.AddConstant(QStringLiteral("F%1").arg(r), *a);
    }
    // The last row is the total by position, whatever its name; a grid with nothing but its
    // heading gives 0.
    D = feeitems.rowCount() > 1 ? round2(num::val(feeitems.text(feeitems.rowCount() - 1, kFeeAmount))) : 0;
    text[DesignTotal] = shown(D);
}

// ---- events ----

void DesignFeeSheet::choosepowertype(const QString& choice) {
    // A choice reads as number, dash, name, and the number is the key used in the queries. A text
    // without a dash changes nothing.
    const qsizetype dash = choice.indexOf(QLatin1Char('-'));
    if (dash < 0) return;
    // The picked 说明 belongs to the type being left, so it is dropped before the new tables load
    // and the default applies again.
    basetag.clear();
    powertype = choice.left(dash).trimmed().toInt();
    powertypetext = choice;
    loadtypetables();
}

// Neither the stage amounts nor the design chain depends on the class, so recalculating from the
// preparation fee is enough.
void DesignFeeSheet::chooseprepclass(const QString& choice) {
    prepclass = choice;
    preparationfee();
}

// Enters the chain just behind the edited box. No case runs a step that writes that same box, as
// this would overwrite what the user has just typed.
void DesignFeeSheet::boxchanged(int box) {
    switch (box) {
    case Q1:
    case Q2:
        stageamounts();
        break;
    case P9:
        designbasestep();
        break;
    case P10:
        jfromp10();
        break;
    // A formula typed over: its value follows it, and what is built on it.
    case P0:
        // The second stage's box is not adjusted here, so a formula typed for the first stage
        // leaves B2 as it was.
        setvalue(B1, text[P0]);
        stageamounts();
        break;
    case P1:
        setvalue(B2, text[P1]);
        stageamounts();
        break;
    case P4:
    case P5:
        // The sum box is rebuilt because one of its two parts changed; going through stageamounts
        // would replace the typed formula.
        setvalue(box == P4 ? A1 : A2, text[box]);
        text[P6] = numbertext(A1) + QLatin1Char('+') + numbertext(A2);
        setvalue(E, text[P6]);
        preparationfee();
        break;
    case P6:
        setvalue(E, text[P6]);
        preparationfee();
        break;
    case P7:
        // The steps behind P7 are repeated here because preparationfee would rebuild P7 from the
        // ratio.
        setvalue(R, text[P7]);
        text[P8] = numbertext(E) + QLatin1Char('+') + numbertext(R);
        setvalue(K, text[P8]);
        text[SurveyTotal] = shown(K);
        break;
    case P8:
        setvalue(K, text[P8]);
        text[SurveyTotal] = shown(K);
        break;
    default:
        break;
    }
}

// Covers the visible columns of the factor rows; the subtotal row is left out because resumscores
// owns it.
bool DesignFeeSheet::complexityeditable(int row, int col) const {
    return col >= kCategory && col <= kScore && row >= 1 && row <= factorrows();
}

// Grades come from the fixed list, factors from the fee database for the row's category. An empty
// text means there is no list to offer, as on the subtotal row or without a fee database.
QString DesignFeeSheet::complexitylist(int row, int col) const {
    if (col == kGrade) return kGrades;
    if (col != kFactor || !m_fees || row < 1 || row > factorrows()) return {};
    QStringList factors;
    try {
        for (db::Recordset rs = m_fees->query(
                 QStringLiteral("SELECT 因素 FROM %1 WHERE 电力类型 = ? AND 因素分类 = ? ORDER BY rowid")
                     .arg(m_fees->quotedTable(kComplexity)),
                 {powertype, complexity.text(row, kCatKey)});
             !rs.eof(); rs.moveNext())
            factors << rs.field(0).toString();
    } catch (const db::DbError&) {
    }
    return factors.join(QLatin1Char('|'));
}

// Brings the rest of a row into line with the edited cell, then recalculates the survey chain.
// Without a fee database the lookups are passed over and the scores are still added up.
void DesignFeeSheet::complexityedited(int row, int col) {
    if (row < 1 || row > factorrows()) return;
    if (m_fees) {
        try {
            const QString table = m_fees->quotedTable(kComplexity);
            const QString category = complexity.text(row, kCatKey);
            // A changed factor first sets the row's grade, because the lookup that follows
            // searches by grade.
            if (col == kFactor) {
                const QVariant grade = m_fees->scalar(
                    QStringLiteral("SELECT 复杂程度 FROM %1 WHERE 电力类型 = ? AND 因素分类 = ? AND 因素 = ? ORDER BY rowid")
                        .arg(table),
                    {powertype, category, complexity.text(row, kFactor)});
                if (grade.isValid() && !grade.isNull()) complexity.setText(row, kGrade, grade.toString());
            }
            // A score typed by hand skips this lookup, which would replace it with the table's
            // score.
            if (col != kScore) {
                db::Recordset rs = m_fees->query(
                    QStringLiteral("SELECT 因素, 分值 FROM %1 WHERE 电力类型 = ? AND 因素分类 = ? AND 复杂程度 = ? "
                                   "ORDER BY rowid LIMIT 1")
                        .arg(table),
                    {powertype, category, complexity.text(row, kGrade)});
                if (!rs.eof()) {
                    complexity.setText(row, kScore, rs.text(QStringLiteral("分值")));
                    complexity.setText(row, kFactor, rs.text(QStringLiteral("因素")));
                }
            }
        } catch (const db::DbError&) {
        }
    }
    // The subtotal has to be renewed before the base price, since the interpolation reads the
    // score from the subtotal row.
    resumscores();
    surveybaseprice(basetag);
}

// The picked 说明 is remembered in basetag so that it holds through later recalculations. Emptying
// the cell brings back the default choice.
void DesignFeeSheet::basepriceedited(int row, int col) {
    if (col != kBaseNote) return;
    basetag = baseprice.text(row, col);
    surveybaseprice(basetag);
}

void DesignFeeSheet::coefficientsedited() { stageamounts(); }

// A changed number or name has no bearing on the amounts, so only the formula and amount columns
// start a recalculation.
void DesignFeeSheet::feeitemedited(int /*row*/, int col) {
    if (col == kFeeFormula || col == kFeeAmount) feeitemsstep();
}

// ---- stored state ----

QString DesignFeeSheet::complexitytext() const {
    // Rows are written as "category@grade@factor@score|" without a row number, so their order is
    // what ties them to the grid when restored.
    QString out;
    for (int r = 1; r <= factorrows(); ++r)
        out += complexity.text(r, kCategory) + kItemSep + complexity.text(r, kGrade) + kItemSep +
               complexity.text(r, kFactor) + kItemSep + complexity.text(r, kScore) + kPartSep;
    return out;
}

QString DesignFeeSheet::coefficientstext() const {
    auto tick = [this](int r, int c) { return ticked(coefficients, r, c) ? QStringLiteral("1") : QStringLiteral("0"); };
    QString out;
    // Only chosen rows are written, so each one carries its row number first, followed by six more
    // fields in the order restorecoefficients reads them.
    for (int r = 1; r < coefficients.rowCount(); ++r) {
        if (!ticked(coefficients, r, kChosen)) continue;
        const QStringList parts = {QString::number(r),          tick(r, kChosen),  coefficients.text(r, kWork),
                                   coefficients.text(r, kCoef), tick(r, kPrelim),  tick(r, kDrawing),
                                   tick(r, kIndependent)};
        out += parts.join(kCoefSep) + kPartSep;
    }
    return out;
}

// The first record goes to row 1, the second to row 2 and so on, so the type's factor rows must
// already be loaded. Records beyond the last factor row are dropped, and the caller has to renew
// the subtotal afterwards.
void DesignFeeSheet::restorecomplexity(const QString& stored) {
    const QStringList parts = stored.split(kPartSep);
    for (int i = 0; i < parts.size(); ++i) {
        const int row = i + 1;
        if (parts[i].isEmpty() || row > factorrows()) continue;
        const QStringList items = parts[i].split(kItemSep);
        // An empty category leaves the name loaded from the fee database; the other three cells
        // are overwritten even by an empty value.
        if (!items.value(0).isEmpty()) complexity.setText(row, kCategory, items.value(0));
        complexity.setText(row, kGrade, items.value(1));
        complexity.setText(row, kFactor, items.value(2));
        complexity.setText(row, kScore, items.value(3));
    }
}

// No stored text at all, as in a project that was not saved with this sheet, clears the stage and
// independence ticks of the loaded rows. A stored text overwrites the rows it names.
void DesignFeeSheet::restorecoefficients(const std::optional<QString>& stored) {
    if (!stored) {
        for (int r = 1; r < coefficients.rowCount(); ++r)
            for (int c : {int(kPrelim), int(kDrawing), int(kIndependent)}) settick(coefficients, r, c, false);
        return;
    }
    for (const QString& part : stored->split(kPartSep)) {
        const QStringList items = part.split(kCoefSep);
        bool ok = false;
        const int row = items.value(0).trimmed().toInt(&ok);
        // Passes over the empty part after the last separator, rows the grid does not have and
        // records cut short. The indexing up to items[6] below relies on this check.
        if (!ok || row < 1 || row >= coefficients.rowCount() || items.size() < 7) continue;
        settick(coefficients, row, kChosen, items[1].trimmed() == QLatin1String("1"));
        coefficients.setText(row, kWork, items[2]);
        coefficients.setText(row, kCoef, items[3]);
        settick(coefficients, row, kPrelim, items[4].trimmed() == QLatin1String("1"));
        settick(coefficients, row, kDrawing, items[5].trimmed() == QLatin1String("1"));
        settick(coefficients, row, kIndependent, items[6].trimmed() == QLatin1String("1"));
    }
}

void DesignFeeSheet::restore() {
    // Without a project there is nothing stored to read, so the sheet starts with the first power
    // type and its tables.
    if (!projectopen()) {
        powertype = 1;
        powertypetext = kPowerTypes.first();
        loadtypetables();
        return;
    }
    db::Database& d = *m_project->projectdb;
    // A database error counts as a missing key, so one unreadable entry does not stop the rest
    // from being restored.
    auto read = [&d](const QString& key) -> std::optional<QString> {
        try {
            return project::readxtxx(d, key);
        } catch (const db::DbError&) {
            return std::nullopt;
        }
    };
    // 2. The power type and the stored fee items.
    if (const auto type = read(kKeyType); type && type->contains(QLatin1Char('-'))) {
        powertypetext = *type;
        powertype = type->left(type->indexOf(QLatin1Char('-'))).trimmed().toInt();
        try {
            if (d.hasTable(kFeeTable)) {
                db::Recordset rs = d.query(QStringLiteral("SELECT id, bl, mc, gs, je FROM sjf ORDER BY id"));
                if (!rs.eof()) {
                    feeitems.setRowCount(1 + rs.recordCount());
                    for (int r = 1; !rs.eof(); rs.moveNext(), ++r) {
                        // A null amount stays a blank cell rather than becoming 0, because
                        // feeitemsstep gives blank amounts no F name.
                        const QVariant je = rs.field(4);
                        feeitems.setRowTexts(r, 0,
                                             {rs.field(0).toString(), rs.field(1).toString(), rs.field(2).toString(),
                                              rs.field(3).toString(),
                                              je.isNull() ? QString() : numbertext(je.toDouble())});
                    }
                }
            }
        } catch (const db::DbError&) {
        }
    }
    // 3. The tables of the type.
    loadtypetables();
    // 4, 5. Ticks, preparation class and the chosen 说明.
    if (const auto ticks = read(kKeyTicks)) {
        const QStringList t = ticks->split(kPartSep);
        surveyticked = t.value(0).trimmed() == QLatin1String("1");
        designticked = t.value(1).trimmed() == QLatin1String("1");
    }
    // Has to follow loadtypetables, which sets the class to the project's default.
    if (const auto c = read(kKeyClass)) prepclass = *c;
    if (const auto n = read(kKeyNote)) basetag = *n;
    // 6. The complexity rows.
    if (const auto c = read(kKeyComplexity)) {
        // The rows go in first, then the subtotal, then the base price that reads it.
        restorecomplexity(*c);
        resumscores();
        surveybaseprice(basetag);
    }
    // 7. The coefficients.
    restorecoefficients(read(kKeyCoefficients));
    // 8. The formula boxes as the user left them; their values follow them.
    if (const auto data = read(kKeyData)) {
        const QStringList parts = data->split(kPartSep);
        // A text with fewer parts fills just the boxes it has; the others keep what the steps
        // above put in them.
        for (int i = 0; i < kDataBoxes && i < parts.size(); ++i) text[size_t(i)] = parts[i];
        // The base prices are taken from the restored formulas, since stageamounts below builds on
        // B1 and B2 and not on the boxes.
        setvalue(B1, text[P0]);
        setvalue(B2, text[P1]);
    }
    // 9. Rebuilt from here on, keeping a typed rate of P10.
    const QString storedp10 = text[P10];
    // Both calls rewrite boxes that were just restored, the fee base among them, which is why its
    // text was copied beforehand.
    stageamounts();
    designbasestep();
    // The part up to the first "*" comes from the new formula and the rest from the stored one: a
    // new "100*4.5/100" with a stored "90*4/100" becomes "100*4/100".
    const qsizetype newstar = text[P10].indexOf(QLatin1Char('*'));
    const qsizetype oldstar = storedp10.indexOf(QLatin1Char('*'));
    if (newstar >= 0 && oldstar >= 0)
        text[P10] = text[P10].left(newstar + 1) + storedp10.mid(oldstar + 1);
    else if (text[P10].isEmpty() && !notice.isEmpty())
        text[P10] = storedp10;  // above the table: the base the user typed
    // designbasestep worked out J from the rebuilt formula, so it has to be evaluated again from
    // the text now in the box.
    jfromp10();
}

// Saves the sheet to the project and passes both fees on to its fee table. Having no open project
// counts as success, since there is nothing to save; a database error returns false with the
// message in error when the caller supplied one.
bool DesignFeeSheet::store(QString* error) {
    if (!projectopen()) return true;
    db::Database& d = *m_project->projectdb;
    const qint64 unit = *m_project->curunit;
    // An unticked fee goes to the project as 0, while its formulas and grids are stored all the
    // same and come back when the sheet is restored.
    const double survey = surveyticked ? num::val(text[SurveyTotal]) : 0.0;
    const double design = designticked ? num::val(text[DesignTotal]) : 0.0;
    try {
        // The settings, fee items and both fee records belong together, and an error in any of
        // them leaves this block before the commit.
        db::Transaction tx(d);
        project::writextxx(d, kKeyType, powertypetext, project::RowWrite::AddWhenMissing);
        // The fee items' table, made whenever a project lacks it.
        if (!d.hasTable(kFeeTable)) {
            QList<db::ColumnDef> columns;
            if (const project::SchemaTable* t = project::schematable(kFeeTable))
                for (const project::SchemaColumn& c : t->columns) columns << c.def;
            d.createTable(kFeeTable, columns);
        }
        // The rows are written anew from the grid, so rows no longer in it do not linger in the
        // table.
        d.execute(QStringLiteral("DELETE FROM sjf"));
        for (int r = 1; r < feeitems.rowCount(); ++r) {
            QVariantList v;
            for (int c = kFeeRow; c <= kFeeAmount; ++c) {
                const QString cell = feeitems.text(r, c).trimmed();
                // Blank cells are stored as null, which restore turns back into blank cells.
                if (cell.isEmpty())
                    v << QVariant();
                else if (c == kFeeRow)
                    v << qint64(num::val(cell));
                else if (c == kFeeAmount)
                    v << num::val(cell);
                else
                    v << feeitems.text(r, c);
            }
            d.execute(QStringLiteral("INSERT INTO sjf (id, bl, mc, gs, je) VALUES (?, ?, ?, ?, ?)"), v);
        }
        QString data;
        // The separator follows each box, empty ones included, so that a box keeps its position in
        // the text.
        for (int i = 0; i < kDataBoxes; ++i) data += text[size_t(i)] + kPartSep;
        const QList<std::pair<QString, QString>> keys = {
            {kKeyClass, prepclass},
            {kKeyNote, basetag},
            {kKeyComplexity, complexitytext()},
            {kKeyCoefficients, coefficientstext()},
            {kKeyData, data},
            {kKeyTicks, QStringLiteral("%1|%2").arg(surveyticked ? 1 : 0).arg(designticked ? 1 : 0)}};
        for (const auto& [key, value] : keys) project::writextxx(d, key, value, project::RowWrite::AddWhenMissing);
        project::writextbl(d, unit, QStringLiteral("KCF"), survey, QStringLiteral("0902"), QStringLiteral("勘察费"));
        project::writextbl(d, unit, QStringLiteral("SJF"), design, QStringLiteral("0903"), QStringLiteral("设计费"));
        tx.commit();
    } catch (const db::DbError& e) {
        if (error) *error = e.message();
        return false;
    }
    // The session's fee values change only once the commit has succeeded, so a failed save leaves
    // them as they were. Both are set before jfjs recalculates the fee table, so that it works
    // with the new figures.
    m_project->fees.rebl(QStringLiteral("kcf"), survey);
    m_project->fees.rebl(QStringLiteral("sjf"), design);
    calc::jfjs(*m_project, QString::number(m_project->feetablekind), {}, 1);
    return true;
}

}  // namespace gj::tools
