#pragma once
// The grid every sheet, fee table and summary is edited in, as data: cells,
// fixed rows and columns, column formats, outline tree, combo lists, current
// cell and selection, and the grid's events by role. Engines fill and read a
// GridData and never touch a view; GridView (grid_view.h) shows one. Qt Core
// and Gui only, so tests build and drive it without a window.
//
// Indexes are those of the grid as a whole: fixed rows and columns are part of
// the model (an item sheet's first data row is row 2, below its two header
// rows), so code that counts rows from the top keeps its numbers.
#include <QByteArrayView>
#include <QColor>
#include <QImage>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVector>
#include <map>
#include <memory>
#include <vector>

namespace gj::grid {

// Widths and heights are kept in twips (1/1440 inch), the unit the layouts
// store; views convert once, at 96 dots per inch.
inline constexpr int kTwipsPerPixel = 15;
int twipsToPixels(int twips);
int pixelsToTwips(int pixels);

// A cell's check box: none shown, shown cleared, shown ticked.
enum class CheckState : quint8 { None, Cleared, Ticked };

// A rectangle of cells, inclusive. row2/col2 may lie above/left of row1/col1
// (a selection made upwards); normalized() orders them.
struct CellRange {
    int row1 = 0;
    int col1 = 0;
    int row2 = -1;
    int col2 = -1;

    static CellRange cell(int row, int col) { return {row, col, row, col}; }
    static CellRange rows(int first, int last, int colCount) { return {first, 0, last, colCount - 1}; }
    CellRange normalized() const;
    bool isValid() const { return row1 >= 0 && col1 >= 0 && row2 >= 0 && col2 >= 0; }
    bool contains(int row, int col) const;
    int rowCount() const { return normalized().row2 - normalized().row1 + 1; }
    int colCount() const { return normalized().col2 - normalized().col1 + 1; }
    bool operator==(const CellRange& o) const = default;
};

// A drop-down list in the grid's list syntax: items separated by "|", a
// leading "|" allows typed values, a tab separates the columns of one item
// (the first column goes into the cell), "..." shows a cell button instead.
struct ComboList {
    bool editable = false;
    bool button = false;
    QList<QStringList> items;

    static ComboList parse(const QString& text);
    bool isEmpty() const { return !button && items.isEmpty() && !editable; }
    int columnCount() const;
    // The text a pick of entry `index` puts into the cell ("" when out of range).
    QString cellText(int index) const;
    // The first entry whose first column equals text, -1 when none.
    int indexOf(const QString& text) const;
};

class GridData : public QObject {
    Q_OBJECT
public:
    // The grid file writer reads rows and columns where they are kept.
    struct FileParts;

    explicit GridData(QObject* parent = nullptr);
    GridData(int rows, int cols, int fixedRows = 1, int fixedCols = 1, QObject* parent = nullptr);
    ~GridData() override;

    // ---- Shape --------------------------------------------------------
    int rowCount() const { return int(m_rows.size()); }
    int colCount() const { return m_colCount; }
    int fixedRows() const { return m_fixedRows; }
    int fixedCols() const { return m_fixedCols; }
    bool isFixed(int row, int col) const { return row < m_fixedRows || col < m_fixedCols; }
    bool isValidCell(int row, int col) const;
    // Counts change keeping the cells that remain; the fixed counts never
    // exceed the row and column counts.
    void setRowCount(int rows);
    void setColCount(int cols);
    void setFixedRows(int rows);
    void setFixedCols(int cols);
    // Inserts empty rows before `pos` (pos == rowCount() appends); returns pos.
    int insertRows(int pos, int count = 1);
    int appendRow() { return insertRows(rowCount(), 1); }
    void removeRows(int pos, int count = 1);
    // Rows first … become the rows listed (indexes of the grid as it was,
    // each from first on and at most once), in that order; the rows from
    // first on that are not listed go. The current cell returns to the top.
    // Views re-read the grid.
    void reorderRows(int first, const std::vector<int>& rows);
    // Moves rows first … first + count - 1 (data rows, with their cells,
    // styles and outline flags) so the block starts before row `dest` of
    // the grid as it was (dest outside the block). The current cell and the
    // selection stay on the rows they were on. Views re-read the grid.
    void moveRows(int first, int count, int dest);

    // ---- Cells --------------------------------------------------------
    QString text(int row, int col) const;
    // Returns true when the text changed; writing the text a cell already
    // holds raises no change.
    bool setText(int row, int col, const QString& text);
    void setText(const CellRange& range, const QString& text);
    // Writes the text num::plainText gives for the value.
    bool setNumber(int row, int col, double value);
    // Writes the text QString::number gives for the value.
    bool setInteger(int row, int col, qint64 value);
    // Writes the text QString::fromUtf8 makes of the bytes.
    bool setUtf8(int row, int col, QByteArrayView utf8);
    // These three return true when the text changed, as setText does; a
    // cell that already holds the text is found so without making a
    // QString, so writing a sheet's values over themselves costs little.
    // Writes texts into one row from firstCol on (only the cells that change).
    void setRowTexts(int row, int firstCol, const QStringList& texts);
    // The text as the grid shows it: a numeric cell of a data row in a column
    // with a display format ("0.00") goes through the number formatter; the
    // cell keeps its own text.
    QString displayText(int row, int col) const;

    CheckState check(int row, int col) const;
    void setCheck(const CellRange& range, CheckState state);
    // The check box a cell shows: its own state, or a cleared box for a data
    // cell of a check-box column.
    CheckState effectiveCheck(int row, int col) const;

    QColor backColor(int row, int col) const;  // invalid: the grid's own
    void setBackColor(const CellRange& range, const QColor& color);
    QColor foreColor(int row, int col) const;  // invalid: the grid's own
    void setForeColor(const CellRange& range, const QColor& color);
    bool isBold(int row, int col) const;
    void setBold(const CellRange& range, bool bold);
    bool isUnderlined(int row, int col) const;
    void setUnderlined(const CellRange& range, bool underlined);
    Qt::Alignment cellAlignment(int row, int col) const;  // 0: the column's
    void setCellAlignment(const CellRange& range, Qt::Alignment alignment);
    // The alignment a cell is drawn with: its own, else fixed rows centred,
    // else the column's, else left.
    Qt::Alignment effectiveAlignment(int row, int col) const;
    QImage picture(int row, int col) const;
    void setPicture(const CellRange& range, const QImage& picture);
    QString cellToolTip(int row, int col) const;
    void setCellToolTip(const CellRange& range, const QString& tip);
    // One tooltip for the whole grid, shown where a cell has none.
    QString toolTip() const { return m_toolTip; }
    void setToolTip(const QString& tip);
    // Empties texts and styles of a range.
    void clearCells(const CellRange& range);

    // ---- Columns ------------------------------------------------------
    bool isColHidden(int col) const;
    void setColHidden(int col, bool hidden);
    int colWidthTwips(int col) const;  // -1: the grid's default
    void setColWidthTwips(int col, int twips);
    Qt::Alignment colAlignment(int col) const;  // 0: left
    void setColAlignment(int col, Qt::Alignment alignment);
    QString colFormat(int col) const;
    void setColFormat(int col, const QString& format);
    // A column of names read whole (an item's 名称): its view widens it to
    // its longest text shown, as it does for figures and codes, up to half
    // of what the view shows; other names keep the width laid out.
    bool isWholeTextCol(int col) const;
    void setWholeTextCol(int col, bool on);
    // A check-box column shows a box in every data cell. A cell holding a
    // yes/no value ("-1", "0", "1", "True", "False") shows that value as the
    // box, without its text; ticking it writes the value back ("-1"/"0", or
    // "True"/"False" where the text was a word).
    bool isCheckBoxCol(int col) const;
    void setCheckBoxCol(int col, bool on);
    QString colComboList(int col) const;
    void setColComboList(int col, const QString& list);
    // A column whose header cells (fixed rows) hold equal text merges them.
    bool colMerge(int col) const;
    void setColMerge(int col, bool on);
    // Asks a view to fit columns to their contents (nothing without a view).
    void autoSizeColumns(int firstCol, int lastCol);
    // Asks a view to widen a column to the room it has left for it: the
    // view's width less the column's left edge less marginTwips. A column
    // already as wide keeps its width; nothing happens without a view.
    void fillColumn(int col, int marginTwips);

    // ---- Rows ---------------------------------------------------------
    bool isRowHidden(int row) const;
    void setRowHidden(int row, bool hidden);
    int rowHeightTwips(int row) const;  // -1: the default height
    void setRowHeightTwips(int row, int twips);
    int defaultRowHeightTwips() const { return m_defaultRowHeight; }
    void setDefaultRowHeightTwips(int twips);
    // Neighbouring cells of a marked fixed row with equal text merge.
    bool rowMerge(int row) const;
    void setRowMerge(int row, bool on);

    // The merged rectangles of the header (fixed rows), from the marks above;
    // only texts that are not empty merge.
    QList<CellRange> mergedRanges() const;

    // A header format string: captions separated by "|", each optionally
    // opened by "<" (left), "^" (centre) or ">" (right), the blanks after a
    // caption widening its column. Captions go into row 0; the column count
    // grows to the number of captions.
    void applyFormatString(const QString& format);

    // ---- Outline ------------------------------------------------------
    // A data row is or is not an outline node with a level; a node's subtree
    // runs to the row before the next node of the same or a lower level.
    // Rows that are no node belong to the node above them. Queries taking a
    // row work on that row's node and answer -1 for "none".
    bool isNode(int row) const;
    int outlineLevel(int row) const;
    void setNode(int row, bool node, int level = 0);
    void setOutlineLevel(int row, int level);
    bool outlineBar() const { return m_outlineBar; }
    void setOutlineBar(bool on);
    int outlineCol() const { return m_outlineCol; }
    void setOutlineCol(int col);

    int nodeOf(int row) const;
    int parentNode(int row) const;
    QList<int> childNodes(int row) const;
    // Whether the node has rows below it to fold (child nodes or detail rows).
    bool canCollapse(int row) const;
    int firstChild(int row) const;
    int lastChild(int row) const;
    int nextSibling(int row) const;
    int previousSibling(int row) const;
    int subtreeEnd(int row) const;
    // New node rows: after the node's subtree, at its level (next sibling) or
    // one below it (last child). Returns the new row.
    // -1 when the row belongs to no node.
    int addNextSibling(int row);
    int addLastChild(int row);

    bool isCollapsed(int row) const;
    void setCollapsed(int row, bool collapsed);
    // Nodes deeper than `level` collapse, the others expand.
    void foldToLevel(int level);
    void expandAll();
    // Expands every ancestor of the row so it shows.
    void showRow(int row);
    // Rows hidden because a node above them is collapsed (the rows stay in
    // the model).
    bool isHiddenByOutline(int row) const;
    QVector<bool> outlineHiddenRows() const;

    // ---- Find, sum, clipboard -----------------------------------------
    // The first row from startRow whose cell in col holds text exactly; -1.
    int findRow(const QString& text, int startRow, int col, Qt::CaseSensitivity cs = Qt::CaseSensitive) const;
    // Sum of the numeric cells of a range; other cells count nothing.
    double sum(const CellRange& range) const;
    // Tab between columns, newline between rows.
    QString clipText(const CellRange& range) const;
    // Writes tab-and-line text from the range's top-left cell; a one-cell
    // range takes the text's whole extent, a larger range clips to itself.
    void setClipText(const CellRange& range, const QString& text);

    // ---- Editing settings ---------------------------------------------
    bool isEditable() const { return m_editable; }
    void setEditable(bool on) { m_editable = on; }
    // The grid-wide list (applies to whatever cell is edited); empty: none.
    QString comboList() const { return m_comboList; }
    void setComboList(const QString& list);
    // The list a cell's editor offers: the grid's, else its column's.
    ComboList comboListAt(int row, int col) const;
    bool canEdit(int row, int col) const;

    // ---- Current cell and selection -----------------------------------
    int currentRow() const { return m_curRow; }
    int currentCol() const { return m_curCol; }
    // Moves the current cell (the selection collapses onto it) and raises
    // currentCellChanged when it moved.
    void setCurrentCell(int row, int col);
    int selectionEndRow() const { return m_selRow; }
    int selectionEndCol() const { return m_selCol; }
    void setSelectionEnd(int row, int col);
    // Current cell to selection end, possibly upwards.
    CellRange selection() const { return {m_curRow, m_curCol, m_selRow, m_selCol}; }

    // ---- User actions (from the view, or from tests without one) ------
    // Start of an edit: raises beforeEdit, which may refuse. Returns whether
    // the edit goes on.
    bool beginEdit(int row, int col);
    // A pick from the cell's drop-down during an edit: the entry's first
    // column goes into the cell, then comboPicked is raised.
    void pickComboEntry(int index);
    // End of an edit: writes the text and raises afterEdit with the old text.
    void commitEdit(const QString& text);
    // A changed check box during an edit.
    void commitCheck(CheckState state);
    // Esc: the cell gets back the text it had, no afterEdit.
    void cancelEdit();
    bool isEditing() const { return m_editRow >= 0; }
    int editRow() const { return m_editRow; }
    int editCol() const { return m_editCol; }
    // Whole edits as the user makes them.
    bool editCell(int row, int col, const QString& text);
    bool pickCell(int row, int col, int comboIndex);
    bool toggleCheck(int row, int col);
    // Asks a view to open the editor of a cell.
    void startEdit(int row, int col);

    bool userKeyDown(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
    bool userKeyInEditor(int key);
    void userDoubleClick(int row, int col);
    void userMouseUp(int row, int col, Qt::MouseButton button);
    void userCellButton(int row, int col);
    void userResizeColumn(int col, int twips);

    // ---- Bulk rebuild ---------------------------------------------------
    // While a Rebuild lives the grid raises no signal at all, and equal
    // long texts written share their characters; when it ends,
    // views re-read the whole grid once (aboutToReset, then resetDone).
    // For filling many rows at once: a view told of every row and outline
    // change as it happens redoes its row layout each time. Move the
    // current cell after the Rebuild ends, so its signal is heard.
    class Rebuild {
    public:
        explicit Rebuild(GridData& grid);
        ~Rebuild();
        Rebuild(const Rebuild&) = delete;
        Rebuild& operator=(const Rebuild&) = delete;

    private:
        GridData& m_grid;
        bool m_wasBlocked;
    };

    // While a Hold lives the grid tells nothing of what changes in it, as
    // in a Rebuild: when it ends, views re-read the whole grid once, and a
    // move of the current cell is told once, from the cell current when
    // the hold began to the one current at its end. For a command that
    // changes rows one by one (an import of many rows): a view told of
    // each row redoes its layout and scrolls each time, and what follows
    // the cursor follows it from row to row. Holds and Rebuilds nest; the
    // outermost tells.
    class Hold {
    public:
        explicit Hold(GridData& grid);
        ~Hold();
        Hold(const Hold&) = delete;
        Hold& operator=(const Hold&) = delete;

    private:
        GridData& m_grid;
        bool m_wasBlocked;
        int m_row;
        int m_col;
    };

    // ---- Whole-grid copy ------------------------------------------------
    // What a grid file holds: texts of all rows, counts, each row's outline
    // flag and level and hidden flag, the outline bar and column, column
    // widths and hidden flags.
    struct Content {
        int cols = 0;
        int fixedRows = 0;
        int fixedCols = 0;
        bool outlineBar = false;
        int outlineCol = 0;
        struct Column {
            int widthTwips = -1;
            bool hidden = false;
        };
        struct Row {
            QStringList cells;
            bool node = false;
            int level = 0;
            bool hidden = false;
        };
        QList<Column> columns;
        QList<Row> rows;
    };
    Content content() const;
    // Replaces rows, counts, outline and the given columns' widths and hidden
    // flags; other column settings stay. keepColumns keeps at least the
    // previous column count.
    void setContent(const Content& content, bool keepColumns = false);
    // In-memory copy of a grid's content (what saving and loading a file
    // would carry).
    void copyFrom(const GridData& other, bool keepColumns = false);

    // ---- Rows kept aside -------------------------------------------------
    // A copy of the rows from `first` on exactly as they stand: texts,
    // looks, heights, outline and folding. The looks are places in this
    // grid's style table, so only this grid takes the copy back.
    class KeptRows;
    std::shared_ptr<const KeptRows> keepRows(int first) const;
    // Appends a copy of the kept rows, as appending them one by one and
    // giving each its texts, looks and outline would leave the grid; false
    // (nothing appended) when another grid kept them or the column count
    // changed since.
    bool appendKeptRows(const KeptRows& kept);

signals:
    // ---- Events by role -----------------------------------------------
    void beforeEdit(int row, int col, bool& cancel);
    void afterEdit(int row, int col, const QString& oldText);
    void currentCellChanged(int row, int col, int oldRow, int oldCol);
    void keyDown(int key, Qt::KeyboardModifiers modifiers, bool& handled);
    void keyInEditor(int row, int col, int key, bool& handled);
    void doubleClicked(int row, int col);
    void mouseUp(int row, int col, Qt::MouseButton button);
    void cellButtonClicked(int row, int col);
    void comboPicked(int row, int col, int index, const QStringList& columns);
    void columnResized(int col);

    // ---- Change notifications for views -------------------------------
    void aboutToReset();
    void resetDone();
    void rowsAboutToBeInserted(int first, int last);
    void rowsInserted(int first, int last);
    void rowsAboutToBeRemoved(int first, int last);
    void rowsRemoved(int first, int last);
    void colsAboutToBeInserted(int first, int last);
    void colsInserted(int first, int last);
    void colsAboutToBeRemoved(int first, int last);
    void colsRemoved(int first, int last);
    void cellsChanged(int row1, int col1, int row2, int col2);
    void columnLayoutChanged(int col);
    void rowLayoutChanged(int row);
    void defaultRowHeightChanged();
    void mergesChanged();
    void outlineChanged();
    void selectionChanged();
    void editRequested(int row, int col);
    void autoSizeRequested(int firstCol, int lastCol);
    void fillColumnRequested(int col, int marginTwips);
    void editSettingsChanged();

private:
    struct Extra {
        QString toolTip;
        QImage picture;
    };
    // The cells of one row (grid_data.cpp): each text packed into eight
    // bytes and a kind, styles as indexes into the grid's style table,
    // pictures and tooltips by column.
    struct RowCells;
    struct Row {
        RowCells* cells = nullptr;  // null: every cell empty and plain
        int heightTwips = -1;
        int level = 0;
        bool hidden = false;
        bool node = false;
        bool collapsed = false;
        bool merge = false;

        Row() = default;
        Row(Row&& other) noexcept;
        Row& operator=(Row&& other) noexcept;
        Row(const Row&) = delete;
        Row& operator=(const Row&) = delete;
        ~Row();
    };
    struct Column {
        int widthTwips = -1;
        Qt::Alignment align;
        bool hidden = false;
        bool checkBox = false;
        bool merge = false;
        bool wholeText = false;
        QString format;
        QString comboList;
    };
    struct Style;
    struct Store;
    // A row with its own copy of every cell.
    static Row copyRow(const Row& in);  // the style table and the texts shared while rebuilding

    QString cellText(int row, int col) const;
    // Whether a valid cell holds the text of these Latin-1 characters, or
    // exactly the text QString::fromUtf8 makes of these bytes (false when
    // that cannot be told without making it).
    bool holdsLatin1(int row, int col, QLatin1StringView text) const;
    static bool holdsNumber(const RowCells* cells, int col, double value);
    bool holdsUtf8(int row, int col, QByteArrayView utf8) const;
    // Writes a cell's text; true when it changed. The cell must be valid.
    bool putText(int row, int col, const QString& text);
    const Style& cellStyle(int row, int col) const;
    // Changes the style of every cell of a valid, clamped range.
    template <typename F>
    void restyle(const CellRange& range, F&& change);
    const Extra* cellExtra(int row, int col) const;
    template <typename F>
    void changeExtra(const CellRange& range, F&& change);
    bool clampRange(const CellRange& in, CellRange& out) const;
    void emitCells(const CellRange& r);
    void clampCurrent();
    // Ends a reset that replaced the rows: no edit goes on, the current cell
    // returns to the top, and views re-read the grid, its outline and the
    // selection.
    void endRowsReset();
    void trimColumns();
    // Keeps m_nodeLevels: `by` +1 when the row joins the grid or becomes
    // a node, -1 before it leaves or stops being one.
    void countNode(const Row& row, int by);
    void recountNodes();

    std::unique_ptr<Store> m_store;
    std::vector<Row> m_rows;
    std::vector<Column> m_cols;
    int m_colCount = 0;
    int m_fixedRows = 0;
    int m_fixedCols = 0;
    int m_defaultRowHeight = -1;
    bool m_outlineBar = false;
    int m_outlineCol = 0;
    // Whether some row may be collapsed: false only when none is, so that
    // showing a row needs no walk up its ancestors in an expanded grid.
    bool m_anyCollapsed = false;
    // How many node rows hold each outline level: a node that is the only
    // one at its level or above has every row after it in its subtree, so
    // its end needs no walk to the last row (a sheet's top row, under
    // which rows keep going in at the end).
    std::map<int, int> m_nodeLevels;
    bool m_editable = false;
    QString m_comboList;
    QString m_toolTip;
    int m_curRow = -1;
    int m_curCol = -1;
    int m_selRow = -1;
    int m_selCol = -1;
    int m_editRow = -1;
    int m_editCol = -1;
    QString m_editOldText;
};

// The widths of all columns as one text, each width (twips) followed by
// "\", as grids the user resizes keep them; and that text applied again
// (columns the text does not reach keep their widths).
QString columnwidths(const GridData& g);
void restorecolumnwidths(GridData& g, const QString& widths);

}  // namespace gj::grid
