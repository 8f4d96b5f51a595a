#include "exchange/spreadsheet/import_grid.h"

#include <QColor>
#include <initializer_list>

#include "platform/common/program_state.h"
#include "platform/grid/grid_data.h"
#include "platform/numbers/numbers.h"

namespace gj::exchange {
namespace {

const QColor kSettingsColour(255, 255, 0);
constexpr int kFirstData = 2;
// Rows above the first caption row count as its title only this near the top.
constexpr int kTitleRows = 9;

QString columnletters(int index) {
    QString out;
    for (int n = index + 1; n > 0; n = (n - 1) / 26) out.prepend(QChar(u'A' + (n - 1) % 26));
    return out;
}

// A worksheet's rows: 280 twips.
constexpr int kSheetRowTwips = 280;

void reset(grid::GridData& g, int rows, int cols) {
    g.setRowCount(0);
    g.setDefaultRowHeightTwips(-1);
    g.setColCount(qMax(cols, 1) + 1);
    g.setRowCount(rows + 1);
    g.setFixedRows(1);
    g.setFixedCols(1);
    g.clearCells({0, 0, g.rowCount() - 1, g.colCount() - 1});
    g.setColComboList(0, QString());
    g.setOutlineBar(false);
}

void settingsrow(grid::GridData& g, int col0width) {
    g.insertRows(1, 1);
    g.setText(1, 0, kSettingsRow);
    g.setColWidthTwips(0, col0width);
    if (g.colCount() > 1) g.setBackColor({1, 1, 1, g.colCount() - 1}, kSettingsColour);
}

// The trimmed cell of a kind's column; empty when no column has the kind.
QString cellof(const grid::GridData& g, int row, int col) { return col > 0 ? g.text(row, col).trimmed() : QString(); }

bool hasopen(const QString& s) { return s.contains(QLatin1Char('(')) || s.contains(QChar(u'（')); }
bool hasclose(const QString& s) { return s.contains(QLatin1Char(')')) || s.contains(QChar(u'）')); }

// The kind a whole caption names and how closely: rank 0 for the captions
// that name nothing else (项目编码, 综合单价), higher for the plainer words
// (编码, then 编号, which many sheets give their serial numbers).
struct Caption {
    QString kind;
    int rank = 0;
};

Caption captionof(const QString& cell) {
    // Blanks and line breaks inside a heading, and a unit in brackets after
    // it (单价(元), 工程量（m3）), do not change what it names.
    QString text;
    for (const QChar ch : cell)
        if (!ch.isSpace()) text += ch;
    for (const QChar open : {QChar(u'('), QChar(u'（')}) {
        const int at = text.indexOf(open);
        if (at > 0) text.truncate(at);
    }
    if (text.isEmpty()) return {};
    static const struct {
        const char* kind;
        std::initializer_list<std::initializer_list<const char*>> ranks;
    } captions[] = {
        {"序号", {{"序号"}}},
        {"编码",
         {{"项目编码", "清单编码", "清单编号", "定额编号", "定额编码", "定额号", "子目编码", "子目编号"}, {"编码"}, {"编号"}}},
        {"名称", {{"项目名称", "清单名称", "子目名称", "定额名称", "项目名称及规格"}, {"名称", "工程名称"}}},
        {"单位", {{"计量单位"}, {"单位"}}},
        {"数量", {{"工程量", "工程数量"}, {"数量"}}},
        {"单价", {{"综合单价", "全费用综合单价"}, {"单价"}}},
        {"合价", {{"综合合价"}, {"合价"}, {"金额"}}},
        {"项目特征", {{"项目特征", "项目特征描述", "特征描述"}}},
        {"工作内容", {{"工作内容"}}},
        {"备注", {{"备注"}}},
    };
    for (const auto& c : captions) {
        int rank = 0;
        for (const auto& names : c.ranks) {
            for (const char* name : names)
                if (text == QString::fromUtf8(name)) return {QString::fromUtf8(c.kind), rank};
            ++rank;
        }
    }
    return {};
}


}  // namespace

// Each row takes the cells it holds: the grid's rows start empty, and a
// sparse row is not padded out to the table's width first. The rows' height
// is the grid's default as well, so that a view sets out a million rows at
// once rather than resizing each from another default (which costs it the
// positions of all the rows before, for every row); the heading row keeps
// the height it had (20 pixels).
void loadworksheetgrid(grid::GridData& g, const DataTable& sheet) {
    grid::GridData::Rebuild rebuild(g);
    reset(g, int(sheet.rows.size()), sheet.colcount);
    g.setDefaultRowHeightTwips(kSheetRowTwips);
    g.setRowHeightTwips(0, grid::pixelsToTwips(20));
    for (int c = 1; c < g.colCount(); ++c) g.setText(0, c, columnletters(c - 1));
    for (int r = 0; r < sheet.rows.size(); ++r) {
        g.setRowTexts(r + 1, 1, sheet.rows.held(r));
        g.setRowHeightTwips(r + 1, kSheetRowTwips);
    }
    for (const auto& [r, c] : sheet.pending)
        g.setCellToolTip(grid::CellRange::cell(r + 1, c + 1), pendingnote(g.text(r + 1, c + 1)));
}

QString pendingnote(const QString& formula) {
    return QStringLiteral("公式%1在工作簿中没有保存计算结果，不能导入。").arg(formula);
}

bool pendingformula(const grid::GridData& g, int row, int col) {
    if (col < 1 || !g.text(row, col).startsWith(QLatin1Char('='))) return false;
    return g.cellToolTip(row, col) == pendingnote(g.text(row, col));
}

void loadtablegrid(grid::GridData& g, const DataTable& table) {
    grid::GridData::Rebuild rebuild(g);
    reset(g, int(table.rows.size()), table.colcount);
    g.setRowTexts(0, 1, table.fields);
    for (int r = 0; r < table.rows.size(); ++r) g.setRowTexts(r + 1, 1, table.rows.held(r));
}

void restoresettingsrow(grid::GridData& g) {
    if (g.rowCount() > 1 && g.text(1, 0) == kSettingsRow) return;
    if (g.rowCount() < 1) g.setRowCount(1);
    settingsrow(g, 500);
}

void guesscolumns(grid::GridData& g) {
    if (g.rowCount() < 1) return;
    if (g.rowCount() > 1 && g.text(1, 0) == kSettingsRow) g.removeRows(1, 1);
    settingsrow(g, 1200);
    if (g.colCount() > 1) g.autoSizeColumns(1, g.colCount() - 1);
    const int last = qMin(g.rowCount() - 1, 10);
    QStringList taken;
    const auto give = [&](int c, const QString& kind) {
        taken << kind;
        g.setText(1, c, kind);
    };
    // A heading that reads a whole caption names its column first: 序号 is
    // the serial number, 项目编码 the code, though 序号 holds a 号. Where
    // two columns name one kind, the more specific caption takes it
    // (项目编码 before 编号, which many sheets use for a serial number),
    // else the one further left; the other column gets no kind at all.
    QList<Caption> named(g.colCount());
    for (int c = 1; c < g.colCount(); ++c)
        for (int r = 1; r <= last && named[c].kind.isEmpty(); ++r) named[c] = captionof(g.text(r, c));
    for (int c = 1; c < g.colCount(); ++c) {
        const Caption& mine = named[c];
        if (mine.kind.isEmpty() || taken.contains(mine.kind)) continue;
        int best = c;
        for (int other = c + 1; other < g.colCount(); ++other)
            if (named[other].kind == mine.kind && named[other].rank < named[best].rank) best = other;
        give(best, mine.kind);
    }
    // The columns no caption named: a word inside a heading, each of the
    // four kinds to the first column met, left to right, top to bottom.
    struct Test {
        QStringList words;
        QString kind;
    };
    const Test tests[] = {
        {{QStringLiteral("编号"), QStringLiteral("编码"), QStringLiteral("号"), QStringLiteral("依据")}, QStringLiteral("编码")},
        {{QStringLiteral("称")}, QStringLiteral("名称")},
        {{QStringLiteral("位")}, QStringLiteral("单位")},
        {{QStringLiteral("量")}, QStringLiteral("数量")},
    };
    for (int c = 1; c < g.colCount(); ++c) {
        if (!named[c].kind.isEmpty()) continue;
        bool found = false;
        for (int r = 1; r <= last && !found; ++r) {
            const QString cell = g.text(r, c);
            for (const Test& t : tests) {
                if (taken.contains(t.kind)) continue;
                bool holds = false;
                for (const QString& w : t.words) holds = holds || cell.contains(w);
                if (!holds) continue;
                give(c, t.kind);
                found = true;
                break;
            }
        }
    }
}

QString captionkind(const QString& cell) { return captionof(cell).kind; }

bool iscaptionrow(const grid::GridData& g, int row) {
    int captions = 0;
    for (int c = 1; c < g.colCount() && captions < 2; ++c)
        if (!captionkind(g.text(row, c)).isEmpty()) ++captions;
    return captions >= 2;
}

int kindcolumn(const grid::GridData& g, const QString& kind) {
    if (g.rowCount() < 2 || kind.isEmpty()) return -1;
    for (int c = g.colCount() - 1; c >= 1; --c)
        if (g.text(1, c) == kind) return c;
    return -1;
}

bool isversion1(const grid::GridData& g) {
    return g.rowCount() > 2 && g.colCount() > 1 && g.text(2, 1) == QLatin1String("V1.0");
}

int seriallevel(const QString& s, int previous) {
    int h = previous;
    bool held = false;
    if (!hasopen(s) && QStringLiteral("一二三四五六七八九十十一十二十三十四十五").contains(s)) {
        h = 1;
        held = true;
    }
    if (hasopen(s) && hasclose(s)) {
        h = 2;
        held = true;
    }
    if (num::isNumeric(s)) {
        h = 3;
        held = true;
    }
    const int parts = int(s.split(QLatin1Char('.')).size());
    if (parts >= 2 && parts <= 4) {
        h = parts + 2;
        held = true;
    }
    return held ? h : previous;
}

Arranged arrangerows(grid::GridData& g, bool codedbills) {
    g.setColComboList(0, kRowKinds);
    if (isversion1(g)) {
        if (g.colCount() < int(kVersion1Kinds.size()) + 1) g.setColCount(int(kVersion1Kinds.size()) + 1);
        for (int k = 0; k < kVersion1Kinds.size(); ++k) g.setText(1, k + 1, kVersion1Kinds[k]);
        return Arranged::Version1;
    }
    if (g.rowCount() < 2) return Arranged::Rows;
    const int cs = kindcolumn(g, QStringLiteral("序号"));
    // Without a code column the first column serves as one, unless it holds
    // the serial numbers: a serial number is never a code.
    int cc = kindcolumn(g, QStringLiteral("编码"));
    if (cc < 0 && cs != 1) cc = 1;
    const int cm = kindcolumn(g, QStringLiteral("名称"));
    const int cu = kindcolumn(g, QStringLiteral("单位"));
    const int cq = kindcolumn(g, QStringLiteral("数量"));
    const int cp = kindcolumn(g, QStringLiteral("单价"));
    const auto& names = common::programstate().levelnames;

    grid::GridData::Rebuild rebuild(g);
    g.setOutlineBar(true);
    g.setOutlineCol(0);
    g.setNode(1, true, 0);
    // The caption rows (a workbook repeats them on each page) and a title
    // above the first of them are no data.
    int firstcaption = -1;
    for (int r = kFirstData; r < g.rowCount() && firstcaption < 0; ++r)
        if (iscaptionrow(g, r)) firstcaption = r;
    const int titlerows = firstcaption >= 0 && firstcaption < kFirstData + kTitleRows ? firstcaption : kFirstData;
    int l = 0, n = 0, h = 0;
    for (int r = kFirstData; r < g.rowCount(); ++r) {
        if (r < titlerows || (r >= firstcaption && firstcaption >= 0 && iscaptionrow(g, r))) {
            g.setText(r, 0, kHeaderRow);
            g.setNode(r, true, 0);
            continue;
        }
        const QString s = cellof(g, r, cs), c = cellof(g, r, cc), m = cellof(g, r, cm), u = cellof(g, r, cu),
                      q = cellof(g, r, cq), p = cellof(g, r, cp);
        QString kind;
        if (c.size() >= 12 || m.contains(QStringLiteral("搭拆费")) || (!c.isEmpty() && !m.isEmpty() && !q.isEmpty())) {
            l = n;
            if (c.isEmpty() || c.contains(QStringLiteral("估"))) {
                kind = c.contains(QStringLiteral("估")) ? QStringLiteral("估价") : QStringLiteral("费用");
            } else if (c.size() >= 12) {
                kind = QStringLiteral("清单");
                l = 2;
                n = 3;
            } else {
                kind = codedbills ? QStringLiteral("清单") : QStringLiteral("子目");
            }
        } else if (m.contains(QStringLiteral("主材")) || m.contains(QStringLiteral("设备运杂费")) ||
                   (s.isEmpty() && c.isEmpty() && !m.isEmpty() && !q.isEmpty() && !p.isEmpty() &&
                    !m.contains(QStringLiteral("费")) && !m.contains(QStringLiteral("计")) &&
                    !u.contains(QStringLiteral("元")) && !u.contains(QLatin1Char('%')))) {
            kind = QStringLiteral("主材");
            l = n;
        } else if (!s.isEmpty() && c.isEmpty() && !m.isEmpty()) {
            h = seriallevel(s, h);
            l = h;
            n = h + 1;
            kind = names[size_t(qBound(0, h, 9))];
        }
        g.setText(r, 0, kind);
        g.setNode(r, true, l);
    }
    return Arranged::Rows;
}

void insertimportrow(grid::GridData& g) {
    const int row = qMax(g.currentRow(), kFirstData);
    if (row > g.rowCount()) return;
    const int level = row < g.rowCount() ? qMax(g.outlineLevel(row), 0) : 0;
    g.insertRows(row, 1);
    g.setNode(row, true, level);
    g.setCurrentCell(row, qMax(g.currentCol(), 0));
}

int deleteimportrows(grid::GridData& g) {
    if (g.rowCount() < 2) return 0;
    const int first = qMax(g.currentRow(), kFirstData);
    const int last = qMin(g.selectionEndRow(), g.rowCount() - 1);
    int removed = 0;
    for (int r = last; r >= first; --r) {
        g.removeRows(r, 1);
        ++removed;
    }
    if (removed > 0)
        g.setCurrentCell(qMin(first, g.rowCount() - 1), qMax(g.currentCol(), 0));
    return removed;
}

void shiftimportlevel(grid::GridData& g, int delta) {
    const int row = g.currentRow();
    if (row < kFirstData || row >= g.rowCount()) return;
    if (!g.isNode(row)) {
        g.setNode(row, true, qMax(0, delta));
        return;
    }
    g.setOutlineLevel(row, qMax(0, g.outlineLevel(row) + delta));
}

bool moveimportnode(grid::GridData& g, bool up) {
    const int row = g.nodeOf(g.currentRow());
    if (row < kFirstData) return false;
    const int end = g.subtreeEnd(row);
    const int count = end - row + 1;
    if (up) {
        const int prev = g.previousSibling(row);
        if (prev < kFirstData) return false;
        g.moveRows(row, count, prev);
        g.setCurrentCell(prev, qMax(g.currentCol(), 0));
        return true;
    }
    const int next = g.nextSibling(row);
    if (next < 0) return false;
    const int nextend = g.subtreeEnd(next);
    g.moveRows(row, count, nextend + 1);
    g.setCurrentCell(nextend + 1 - count, qMax(g.currentCol(), 0));
    return true;
}

}  // namespace gj::exchange
