/*
 * Reads shape formulas from a library table, evaluates one with the values of a variable sheet and
 * writes the outcome into a quantity line of the project. Control runs from open, which fills the
 * tree, through treeclick or showline to xsgs, which loads a record into the boxes and the sheet,
 * and on to calculate, which passes both to calculategraphic and the result to storegraphicline.
 * The pad holds the library, the rowid of the formula shown and a replaced picture waiting to be
 * written. Updates go to that rowid, so pending changes must be written before it moves on.
 */
#include "calc/graphic_formulas.h"

#include <QSet>

#include "calc/expression_lexer.h"
#include "calc/expression_parser.h"
#include "calc/fee_formula.h"
#include "platform/db/database.h"
#include "platform/db/recordset.h"
#include "platform/files/program_folder.h"
#include "platform/numbers/numbers.h"
#include "platform/ui/messages.h"
#include "prices/panel_commands.h"
#include "project/project_session.h"
#include "sheet/detail_grids.h"
#include "sheet/row_quantity.h"

namespace gj::calc {

namespace {

const QString kTable = QStringLiteral("gs");
constexpr int kQuantityLines = 9;  // mstj(9)
constexpr int kQuantityTab = 7;    // lower tab 工程量

bool hastable(db::Database& d) { return d.isOpen() && d.hasTable(kTable); }

// The quantity a calculation applies: the box's number when it is positive,
// else 1.
double quantityof(const QString& text) {
    double q = 0;
    return num::isNumeric(text.trimmed(), &q) && q > 0 ? q : 1.0;
}

}  // namespace

// Builds the path only; whether the file exists shows when open tries it.
std::optional<QString> formulalibraryfile() {
    if (files::ProgramFolder::home().isEmpty()) return std::nullopt;
    return files::ProgramFolder::inside(QStringLiteral("定额文件/澄枫公式.gsk"));
}

QList<FormulaNode> formulatree(db::Database& library) {
    QList<FormulaNode> nodes;
    if (!hastable(library)) return nodes;
    // Holds group and formula texts together, since a parent is named by its text alone. Records
    // (A, x), (A, y), (B, x) give A, x under A, y under A and B; the second x is dropped.
    QSet<QString> keys;
    QString group;
    bool first = true;
    for (db::Recordset rs = library.query(QStringLiteral("SELECT * FROM gs ORDER BY rowid")); !rs.eof();
         rs.moveNext()) {
        if (rs.fieldCount() < 2) break;
        const QString g = rs.field(0).toString().trimmed();
        const QString name = rs.field(1).toString().trimmed();
        // Without first, an empty group on the first record would equal the initial empty group
        // and get no node.
        if (first || g != group) {
            if (!keys.contains(g)) {
                keys.insert(g);
                nodes.append({g, {}});
            }
            // Set even when the node existed already, so that names after a recurring group still
            // go under it.
            group = g;
            first = false;
        }
        if (!keys.contains(name)) {
            keys.insert(name);
            nodes.append({name, group});
        }
    }
    return nodes;
}

// Copies the formula token by token into a new string. Values put in are not scanned again, so a
// value that looks like a variable's name stays as it is. With r=0.5 and h=2, PI*r*r*h becomes
// PI*0.5*0.5*2; PI matches no variable and is kept.
QString putvalues(const QString& formula, const QList<FormulaVariable>& variables) {
    QString out;
    qsizetype i = 0;
    const qsizetype n = formula.size();
    while (i < n) {
        const QChar c = formula.at(i);
        if (lex::isDigit(c) || c == QLatin1Char('.')) {
            const qsizetype end = lex::scanNumber(formula, i, nullptr);
            out += formula.mid(i, end - i);
            i = end;
            continue;
        }
        if (!lex::isLetter(c)) {
            out += c;
            ++i;
            continue;
        }
        const qsizetype end = lex::scanName(formula, i);
        const QString name = formula.mid(i, end - i);
        QString replaced = name;
        for (const FormulaVariable& v : variables)
            if (!v.name.trimmed().isEmpty() && v.name.trimmed().compare(name, Qt::CaseInsensitive) == 0) {
                // The first variable of a matching name wins.
                replaced = v.value.isEmpty() ? QStringLiteral("0") : v.value;
                break;
            }
        out += replaced;
        i = end;
    }
    return out;
}

QString formularecordtext(const FormulaRecord& r) {
    QString out = r.name + QLatin1Char(':') + r.formula + QLatin1Char(':');
    for (const FormulaVariable& v : r.variables) out += v.name + QLatin1Char('=') + v.value + QLatin1Char(':');
    return out + QStringLiteral("sl:") + r.quantity;
}

std::optional<FormulaRecord> parseformularecord(const QString& text) {
    const QStringList parts = text.split(QLatin1Char(':'));
    // The shortest record has four parts: name, formula, sl and quantity. In
    // 圆柱:PI*r*r*h:r=0.5:h=2:sl:3 there are six, with sl at index 4 and the variables at 2 and 3.
    if (parts.size() < 4 || parts.at(parts.size() - 2) != QLatin1String("sl")) return std::nullopt;
    FormulaRecord r;
    r.name = parts.at(0);
    r.formula = parts.at(1);
    for (qsizetype i = 2; i < parts.size() - 2; ++i) {
        // Splits at the first equals sign, so a value may itself contain one; a part without any
        // is skipped.
        const qsizetype eq = parts.at(i).indexOf(QLatin1Char('='));
        if (eq < 0) continue;
        r.variables.append({parts.at(i).left(eq), parts.at(i).mid(eq + 1)});
    }
    r.quantity = parts.last();
    return r;
}

void showformulasheet(grid::GridData& g, const QString& bt1) {
    // Grows a short grid but never cuts rows off a longer one.
    g.setRowCount(std::max(g.rowCount(), kFormulaSheetSize));
    g.setColCount(kFormulaSheetSize);
    // Clearing comes before the paste, because cells that the new text does not reach would keep
    // the previous formula's content.
    g.clearCells(grid::CellRange::rows(0, g.rowCount() - 1, g.colCount()));
    QString text = bt1;
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    g.setClipText(grid::CellRange{0, 0, g.rowCount() - 1, g.colCount() - 1}, text);
    // Written after the paste, so it replaces whatever heading the text brought; column 2 is
    // therefore never hidden below.
    g.setText(0, 2, QStringLiteral("数值"));
    g.setCellAlignment(grid::CellRange{0, 1, std::min(2, g.rowCount() - 1), kFormulaSheetSize - 1}, Qt::AlignCenter);
    for (int c = 1; c < kFormulaSheetSize; ++c) {
        const bool empty = g.text(0, c).trimmed().isEmpty();
        g.setColHidden(c, empty);
        if (!empty) g.setColWidthTwips(c, 1000);
    }
}

QList<FormulaVariable> sheetvariables(const grid::GridData& g) {
    QList<FormulaVariable> out;
    // Row 0 is skipped as the headings, in the editing view too, where it is no longer a fixed
    // row.
    for (int r = 1; r < std::min(g.rowCount(), kFormulaSheetSize); ++r) {
        const QString name = g.text(r, 1).trimmed();
        if (name.isEmpty()) continue;
        const QString value = g.text(r, 2).trimmed();
        out.append({name, value.isEmpty() ? QStringLiteral("0") : value});
    }
    return out;
}

GraphicResult calculategraphic(const QString& name, const QString& formula, const QList<FormulaVariable>& variables,
                               const QString& quantity, const FormulaContext& context) {
    GraphicResult out;
    const double q = quantityof(quantity);
    // The record keeps the quantity as applied, not as typed: an entry of 0 or abc is recorded as
    // 1. It is filled before the check for an empty formula, so that early return still carries
    // it.
    out.record = {name, formula, variables, num::plainText(q)};
    if (formula.trimmed().isEmpty()) return out;
    // A parser of the calculation's own: PI, then the sheet's values.
    ExpressionParser parser;
    FeeFormulaEvaluator evaluator(parser);
    // The values must be in the parser before jsbl evaluates the formula that uses them.
    for (const FormulaVariable& v : variables) evaluator.jrbl(v.name, v.value);
    out.process = putvalues(formula, variables);
    out.result = evaluator.jsbl(formula, context);
    // A formula that cannot be evaluated counts 0.
    if (!num::isNumeric(out.result, &out.value)) out.result = QStringLiteral("0");
    // With quantity 1 the evaluator's own text stays untouched. Otherwise a value of 2.5 and a
    // quantity of 3 give 7.5, and the process text is wrapped as (...)*3.
    if (q != 1.0) {
        out.process = QStringLiteral("(") + out.process + QStringLiteral(")*") + num::plainText(q);
        out.value = num::roundHalfEven(out.value * q, 5);
        out.result = num::plainText(out.value);
    }
    return out;
}

bool storegraphicline(project::ProjectSession& s, const GraphicResult& r) {
    grid::GridData* lines = s.window.mstj(kQuantityLines);
    grid::GridData* items = s.window.mstj(s.cursheet);
    if (s.window.lowertab != kQuantityTab || !lines || !items || !s.projectdb) return false;
    // The line the grid's cursor is on (the first line when it sits on the
    // headings) when it is empty or holds this window's calculation. A line
    // the user typed (a quantity typed into the sheet is one) keeps its
    // formula: the result goes on a new line after it and adds to it, as
    // it does for an item without lines.
    int row = std::max(lines->currentRow(), lines->fixedRows());
    // True when the grid has no line below its headings; row then points at nothing and must not
    // be read.
    bool newline = lines->rowCount() <= lines->fixedRows();
    if (!newline)
        newline = !lines->text(row, 1).trimmed().isEmpty() && !lines->text(row, 4).contains(QLatin1Char(':'));
    if (newline) {
        // The cursor is put on the line first, because addquantityline receives just the session
        // and takes its position from there.
        if (lines->rowCount() > lines->fixedRows()) lines->setCurrentCell(row, 1);
        row = prices::addquantityline(s);
        if (row < lines->fixedRows() || row >= lines->rowCount()) return false;
    }
    // The line's key: its stid column when the field-name row names one,
    // else the last column.
    QString key;
    // The last heading row carries the field names; without headings this is -1 and the loop does
    // not run, leaving the key empty.
    const int names = lines->fixedRows() - 1;
    for (int c = 0; names >= 0 && c < lines->colCount(); ++c)
        if (lines->text(names, c).trimmed().compare(QLatin1String("stid"), Qt::CaseInsensitive) == 0)
            key = lines->text(row, c).trimmed();
    const QString values[] = {r.process, r.result, r.record.name, formularecordtext(r.record)};
    // Columns 1 to 4 take process, result, name and record in that order. The first cell that is
    // not stored ends the transfer, and the cells before it keep their new content.
    for (int c = 1; c <= 4; ++c)
        if (!sheet::saveauxcell(s, *lines, kQuantityLines, {}, key, row, c, values[c - 1]).stored()) return false;
    try {
        // Runs after the four cells are stored, since the item's quantity is worked out from its
        // lines.
        sheet::jsgcl(s, *items, *lines);
    } catch (const db::DbError& e) {
        ui::tellfailure(e);
        return false;
    }
    return true;
}

// ---- the pad ----

GraphicFormulaPad::GraphicFormulaPad() : m_sheet(kFormulaSheetSize, kFormulaSheetSize, 1, 1) {
    m_sheet.setEditable(true);
}

// Defined here, where db::Database is a complete type, as the unique_ptr member needs. It writes
// nothing, so flush has to be called beforehand to keep a replaced picture.
GraphicFormulaPad::~GraphicFormulaPad() = default;

bool GraphicFormulaPad::open(const QString& file) {
    m_tree.clear();
    m_record.reset();
    m_db.reset();
    if (file.isEmpty()) return false;
    auto d = std::make_unique<db::Database>();
    try {
        d->open(file, db::OpenMode::ReadWrite);
        if (!hastable(*d)) return false;
        m_tree = formulatree(*d);
    } catch (const db::DbError&) {
        m_tree.clear();
        return false;
    }
    // Handed over last: a file without the table, or one that fails while the tree is read, is
    // closed with the local pointer and never becomes the pad's library.
    m_db = std::move(d);
    return true;
}

bool GraphicFormulaPad::isopen() const { return m_db && m_db->isOpen(); }

void GraphicFormulaPad::xsgs(const QString& name) {
    // Must come first, while m_record still names the record that the replaced picture belongs to.
    flush();
    m_record.reset();
    m_picture.clear();
    std::optional<QString> formula, bt1;
    if (isopen()) {
        try {
            db::Recordset rs = m_db->query(
                QStringLiteral("SELECT rowid AS rid, gsmc, jsgs, bt1, pic FROM gs WHERE gsmc = ? ORDER BY rowid"),
                {name});
            if (!rs.eof()) {
                m_record = qint64(rs.number(QStringLiteral("rid")));
                boxes.name = rs.text(QStringLiteral("gsmc"));
                formula = rs.text(QStringLiteral("jsgs")).trimmed();
                bt1 = rs.text(QStringLiteral("bt1"));
                const QVariant pic = rs.field(QStringLiteral("pic"));
                m_picture = pic.typeId() == QMetaType::QString ? pic.toString().toUtf8() : pic.toByteArray();
            }
        } catch (const db::DbError&) {
            // Also covers a failure halfway through reading: formula and bt1 are dereferenced
            // below only while m_record is set.
            m_record.reset();
        }
    }
    if (!m_record) {
        boxes.name.clear();
        boxes.formula.clear();
    } else {
        // After treeclick the selection already equals the name. For other callers it moves to the
        // matching node, or becomes empty when the tree has none.
        if (selected != name) {
            selected.clear();
            for (const FormulaNode& n : m_tree)
                if (n.text == name) selected = name;
        }
        boxes.formula = *formula;
        showformulasheet(m_sheet, *bt1);
        // The editing view stays, with every column open to editing.
        if (editing())
            for (int c = 1; c < kFormulaSheetSize; ++c) m_sheet.setColHidden(c, false);
    }
    boxes.process.clear();
    boxes.result.clear();
}

void GraphicFormulaPad::treeclick(const QString& text) {
    if (text.isEmpty()) return;
    selected = text;
    // Saves before xsgs changes m_record, boxes and sheet. The sheet goes back as whole rows,
    // headings included, in the form showformulasheet reads. If the update fails the user is told
    // and the clicked formula is shown all the same.
    if (editing() && m_record && isopen()) {
        try {
            m_db->execute(QStringLiteral("UPDATE gs SET jsgs = ?, bt1 = ? WHERE rowid = ?"),
                          {boxes.formula, m_sheet.clipText(grid::CellRange::rows(0, m_sheet.rowCount() - 1,
                                                                                  m_sheet.colCount())),
                           *m_record});
        } catch (const db::DbError& e) {
            ui::tellfailure(e, QStringLiteral("公式未能保存："));
        }
    }
    xsgs(text);
}

bool GraphicFormulaPad::calculate(project::ProjectSession* session) {
    const QList<FormulaVariable> variables = sheetvariables(m_sheet);
    FormulaContext context;
    if (session) context = session->formulacontext(session->curgrid);
    const QString name = selected.isEmpty() ? boxes.name : selected;
    const GraphicResult r = calculategraphic(name, boxes.formula, variables, boxes.quantity, context);
    // Leaves the process and result boxes as they were when there is nothing to calculate.
    if (boxes.formula.trimmed().isEmpty()) return false;
    boxes.process = r.process;
    boxes.result = r.result;
    // Without a session the boxes still show the result, but the return is false.
    return session && storegraphicline(*session, r);
}

void GraphicFormulaPad::showline(const FormulaRecord& record, const QString& process, const QString& result) {
    // Comes before the rest because it loads the library's sheet and empties process and result.
    // The recorded values then replace column 2 where names match; a recorded variable with no row
    // in the sheet is not shown.
    xsgs(record.name);
    for (int row = 1; row < std::min(m_sheet.rowCount(), kFormulaSheetSize); ++row) {
        const QString name = m_sheet.text(row, 1).trimmed();
        for (const FormulaVariable& v : record.variables)
            if (!name.isEmpty() && v.name.trimmed().compare(name, Qt::CaseInsensitive) == 0) m_sheet.setText(row, 2, v.value);
    }
    boxes.process = process;
    boxes.result = result;
    boxes.quantity = record.quantity.isEmpty() ? QStringLiteral("1") : record.quantity;
}

void GraphicFormulaPad::toggleview() {
    if (!editing()) {
        // editing() is derived from the fixed row count, so this call is what switches the view.
        m_sheet.setFixedRows(0);
        m_sheet.setFixedCols(0);
        m_sheet.setColCount(kFormulaSheetSize);
        for (int c = 1; c < kFormulaSheetSize; ++c) m_sheet.setColHidden(c, false);
    } else {
        m_sheet.setFixedRows(1);
        m_sheet.setFixedCols(1);
        for (int c = 1; c < kFormulaSheetSize; ++c) {
            // Checked afresh, as the headings may have been edited meanwhile.
            const bool empty = m_sheet.text(0, c).trimmed().isEmpty();
            m_sheet.setColHidden(c, empty);
        }
    }
}

void GraphicFormulaPad::setpicture(const QByteArray& bytes) {
    m_picture = bytes;
    m_picturechanged = true;
}

void GraphicFormulaPad::flush() { storepicture(); }

void GraphicFormulaPad::storepicture() {
    if (!m_picturechanged) return;
    // Cleared before the write, so a failed update is reported once and not repeated at each later
    // flush.
    m_picturechanged = false;
    if (!m_record || !isopen()) return;
    try {
        m_db->execute(QStringLiteral("UPDATE gs SET pic = ? WHERE rowid = ?"), {m_picture, *m_record});
    } catch (const db::DbError& e) {
        ui::tellfailure(e, QStringLiteral("公式图象未能保存："));
    }
}

}  // namespace gj::calc
