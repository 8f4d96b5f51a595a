#pragma once
// Quantities from stored shape formulas (图形公式计算): the formula library
// 定额文件/澄枫公式.gsk (table gs: group in the first column, gsmc the
// formula's name, jsgs the formula in the fee formula language, bt1 the
// variable sheet as tab-and-line text, pic the picture), the 15-column
// variable sheet, the calculation and the transfer of its result into the
// current quantity line of the project window.
//
// GraphicFormulaPad is the window's state without widgets: the library it
// opened, the tree, the boxes, the sheet and the picture of the formula
// shown. The window (forms/forgs) shows it; tests drive it directly.
//
// Evaluation uses a parser made for each calculation (PI known, then the
// sheet's variables); the project window's named values are never touched.
// The library is an SQLite file without password; names are bound.
#include <QByteArray>
#include <QList>
#include <QString>
#include <memory>
#include <optional>

#include "platform/grid/grid_data.h"

namespace gj::db {
class Database;
}
namespace gj::project {
class ProjectSession;
}

namespace gj::calc {

struct FormulaContext;

// The library file under the program folder; none without a program folder.
std::optional<QString> formulalibraryfile();

// A node of the formula tree: a group (parent empty) or a formula under the
// node whose text is `parent`.
struct FormulaNode {
    QString text;
    QString parent;
    bool operator==(const FormulaNode&) const = default;
};
// The tree of a library: every record in stored order; a group node when
// the group (first column, trimmed) differs from the previous record's, then
// the name (second column, trimmed) under it. A text already in the tree is
// not added again.
QList<FormulaNode> formulatree(db::Database& library);

struct FormulaVariable {
    QString name;
    QString value;
    bool operator==(const FormulaVariable&) const = default;
};

// The formula with each variable's value put in place of its name: whole
// names only, any case (r does not touch area or r1).
QString putvalues(const QString& formula, const QList<FormulaVariable>& variables);

// What a quantity line keeps of a calculation, "name:formula:var=val:…:sl:q",
// e.g. 圆柱:PI*r*r*h:r=0.5:h=2:sl:3.
struct FormulaRecord {
    QString name;
    QString formula;
    QList<FormulaVariable> variables;
    QString quantity;
};
QString formularecordtext(const FormulaRecord& record);
// None when the text is no such record (fewer than two parts, no "sl").
std::optional<FormulaRecord> parseformularecord(const QString& text);

// The variable sheet: 15 rows (row 0 headings, rows 1 to 14 one variable
// each: column 1 name, column 2 value) and 15 columns.
inline constexpr int kFormulaSheetSize = 15;
// Fills the sheet from bt1: cleared, the text pasted from the top-left
// cell, "数值" over column 2, rows 0 to 2 of columns 1 to 14 centred, each of
// those columns hidden when its heading is empty, else 1000 twips wide.
void showformulasheet(grid::GridData& sheet, const QString& bt1);
// The named rows 1 to 14: name from column 1, value from column 2 ("0" when
// empty).
QList<FormulaVariable> sheetvariables(const grid::GridData& sheet);

struct GraphicResult {
    QString process;   // the formula with the values put in, times the quantity
    QString result;    // the value as text
    double value = 0;  // the value times the quantity
    FormulaRecord record;
};
// The calculation: the variables' values in a fresh parser, the formula
// evaluated as the fee formula language evaluates it (rounded for
// context.curgrid), then the quantity applied: every positive quantity other
// than 1 multiplies result and process ("(" process ")*" q); an empty,
// non-numeric or non-positive quantity counts 1. An empty formula gives
// empty process and result.
GraphicResult calculategraphic(const QString& name, const QString& formula, const QList<FormulaVariable>& variables,
                               const QString& quantity, const FormulaContext& context);

// Into the current line of the quantity-line grid (mstj(9)) when the window
// shows lower tab 7 and the grid has a line: process, result, formula name
// and record through saveauxcell, then the item's quantity from its lines
// (jsgcl). Returns whether the line took the result.
bool storegraphicline(project::ProjectSession& s, const GraphicResult& result);

// The boxes of the window.
struct FormulaBoxes {
    QString name;      // 公式名称
    QString formula;   // 计算公式：
    QString process;   // 计算过程：
    QString result;    // 结果：
    QString quantity = QStringLiteral("1");  // 数量：
};

class GraphicFormulaPad {
public:
    GraphicFormulaPad();
    ~GraphicFormulaPad();
    GraphicFormulaPad(const GraphicFormulaPad&) = delete;
    GraphicFormulaPad& operator=(const GraphicFormulaPad&) = delete;

    // DBOpen: opens the library and fills the tree; an empty name, a missing
    // or unreadable file leaves no library and an empty tree (false).
    bool open(const QString& file);
    bool isopen() const;
    const QList<FormulaNode>& tree() const { return m_tree; }

    // xsgs: the formula of that name in the boxes and the sheet, process and
    // result emptied; an unknown name empties name and formula. The tree's
    // selection moves to the node of that text when it names another.
    void xsgs(const QString& name);
    // A click on a tree node: nothing for an empty text; in the editing view
    // the formula shown is first stored into its library record; then xsgs.
    void treeclick(const QString& text);
    // 计算: calculates from the boxes and the sheet; the result goes into
    // the current quantity line of `session` (when given and able to take
    // it). Returns whether it did: the window then hides.
    bool calculate(project::ProjectSession* session);
    // Shows a formula as a quantity line recorded it: its values in the
    // sheet, the line's process and result and the record's quantity.
    void showline(const FormulaRecord& record, const QString& process, const QString& result);

    // Double-click on the sheet: the editing view (no fixed row, columns 1
    // to 14 shown) or back to one fixed row.
    void toggleview();
    bool editing() const { return m_sheet.fixedRows() == 0; }

    // The picture of the record shown (an image file's bytes, or XPM text);
    // setpicture replaces it, stored with the record when it is next stored
    // (another formula shown, a tree click, the window closing).
    QByteArray picture() const { return m_picture; }
    void setpicture(const QByteArray& bytes);
    // Stores a replaced picture now.
    void flush();

    FormulaBoxes boxes;
    QString selected;  // the text of the selected tree node
    grid::GridData& sheet() { return m_sheet; }
    const grid::GridData& sheet() const { return m_sheet; }

private:
    void storepicture();
    std::unique_ptr<db::Database> m_db;
    QList<FormulaNode> m_tree;
    grid::GridData m_sheet;
    std::optional<qint64> m_record;  // rowid of the formula shown
    QByteArray m_picture;
    bool m_picturechanged = false;
};

}  // namespace gj::calc
