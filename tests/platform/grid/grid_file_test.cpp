// Whole-grid files: save, load, copy, and every kind of bad file.
#include "platform/grid/grid_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <functional>
#include <memory>
#include <vector>

#include "support/test_support.h"

using namespace gj::grid;

namespace {

// Everything a file carries, as one comparable text.
QString describe(const GridData& g) {
    // Looks such as bold, colours and column formats are not in this text, so tests that care
    // about them check them separately. Two grids with equal descriptions can still differ in
    // those.
    QStringList out;
    out << QStringLiteral("rows %1 cols %2 fixed %3/%4 bar %5 col %6")
               .arg(g.rowCount())
               .arg(g.colCount())
               .arg(g.fixedRows())
               .arg(g.fixedCols())
               .arg(g.outlineBar())
               .arg(g.outlineCol());
    // Column count, widths and hidden flags are listed for the whole grid, so a column that was
    // lost, added or shown again changes the text even when its cells are blank.
    for (int c = 0; c < g.colCount(); ++c)
        out << QStringLiteral("col %1 w%2 h%3").arg(c).arg(g.colWidthTwips(c)).arg(g.isColHidden(c));
    for (int r = 0; r < g.rowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < g.colCount(); ++c) cells << g.text(r, c);
        out << QStringLiteral("row %1 node %2 level %3 hidden %4 | %5")
                   .arg(r)
                   .arg(g.isNode(r))
                   .arg(g.outlineLevel(r))
                   .arg(g.isRowHidden(r))
                   .arg(cells.join(QLatin1Char('|')));
    }
    return out.join(QLatin1Char('\n'));
}

// A fee-program grid as the fee tables use it: caption row, hidden
// field-name row, outline rows; texts with quotes, tabs, newlines, markup.
std::unique_ptr<GridData> feeGrid() {
    // Six rows by five columns, with two fixed rows and one fixed column. Several tests rely on
    // these numbers, for instance on six row lines in the saved file and on five columns after a
    // copy.
    auto g = std::make_unique<GridData>(6, 5, 2, 1);
    g->setRowTexts(0, 0, {"", "序号", "费用名称", "计算公式", "费率"});
    g->setRowTexts(1, 0, {"", "bl", "mc", "gs", "fl"});
    g->setRowHidden(1, true);
    // Only four texts are given here, so column 4 stays blank in this row and the next. That gives
    // the saved file rows that end in a blank cell, next to row 4, which fills all five columns.
    g->setRowTexts(2, 0, {"1", "一", "直接费", "F2+F3"});
    g->setRowTexts(3, 0, {"2", "1", "人工费\t(含\"税\")", "rgf"});
    g->setRowTexts(4, 0, {"3", "2", "多行\n说明", "clf", "35一类|30二类"});
    g->setRowTexts(5, 0, {"4", "", "<b>粗体</b> & 符号", ""});
    // Row 2 is the parent of rows 3 and 4, which stand one level deeper. Row 5 is left as a detail
    // row, so both kinds of row go through every test that uses this grid.
    g->setNode(2, true, 1);
    g->setNode(3, true, 2);
    g->setNode(4, true, 2);
    g->setOutlineBar(true);
    g->setOutlineCol(1);
    g->setColWidthTwips(2, 2400);
    g->setColHidden(4, true);
    return g;
}

// A file that cannot be opened gives the same empty array as an empty file, so callers have to
// check the content they expect rather than take an empty result as success.
QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

}  // namespace

// The round trip goes through a path with a non-ASCII name. The target starts as a single cell
// with no fixed rows or columns, so a matching description can only come from what the load put
// there.
TEST(GridFile, SaveAndLoadKeepEverythingAFileHolds) {
    auto g = feeGrid();
    const QString path = gj::test::tempDir() + "/费用.vxjf";
    const GridFileResult saved = saveGridFile(*g, path);
    ASSERT_TRUE(saved.ok()) << saved.message.toStdString();
    GridData loaded(1, 1, 0, 0);
    const GridFileResult result = loadGridFile(loaded, path);
    ASSERT_TRUE(result.ok()) << result.message.toStdString();
    EXPECT_EQ(describe(loaded), describe(*g));
    // Reading does not need a grid, and says the same.
    GridData::Content content;
    ASSERT_TRUE(readGridFile(path, content).ok());
    // Content counts rows from the top of the grid with the fixed rows included, so rows[4] is row
    // 4 of the fee grid, the one whose name cell holds a newline.
    EXPECT_EQ(content.rows.size(), 6);
    EXPECT_EQ(content.rows[4].cells[2], "多行\n说明");
}

TEST(GridFile, SavedFileIsReviewableText) {
    auto g = feeGrid();
    const QString path = gj::test::tempDir() + "/a.vxzj";
    ASSERT_TRUE(saveGridFile(*g, path).ok());
    const QString text = QString::fromUtf8(readAll(path));
    EXPECT_TRUE(text.startsWith("{\n \"format\": \"gujia-grid\",\n \"version\": 1,"));
    EXPECT_TRUE(text.contains("人工费"));  // UTF-8 as is, not escaped
    // One grid row a line.
    EXPECT_EQ(text.count("{\"cells\":"), 6);
    // This is row 2 of the fee grid. Its blank fifth cell is not written, and the keys stand in
    // alphabetical order, which is the order QJsonObject gives them.
    EXPECT_TRUE(
        text.contains("\n  {\"cells\":[\"1\",\"一\",\"直接费\",\"F2+F3\"],\"level\":1,\"node\":true}"));
}

// Each row line of a grid file is what QJsonDocument writes for the row's
// object (cells without trailing blanks, hidden, level, node): texts with
// every kind of character JSON escapes or carries, surrogate pairs and
// surrogates without their pair, and every combination of the flags.
TEST(GridFile, RowLinesAreWhatTheJsonWriterWritesForThem) {
    // Built one QChar at a time from U+0000 to U+001F, since the first of them would end a plain C
    // string.
    QString controls;
    for (char16_t u = 0; u < 0x20; ++u) controls += QChar(u);
    const QStringList texts = {QString(),
                               QStringLiteral("plain ascii ~!@#$%^&*()_+{}|:<>?/.,;'[]=-`"),
                               QStringLiteral("quote \" backslash \\ slash /"),
                               controls,
                               QString(QChar(0x7f)) + QChar(0x80) + QChar(0x7ff) + QChar(0x800) + QChar(0xfffe) +
                                   QChar(0xffff),
                               QStringLiteral("人工费（含税）€ é ©"),
                               QString::fromUcs4(U"\U0001F600 \U00020000 pair"),
                               QString(QChar(0xd83d)) + QStringLiteral("x"),
                               QStringLiteral("x") + QChar(0xde00),
                               QString(QChar(0xd800)),
                               QStringLiteral("<b>&amp;</b>")};
    // Eleven texts times four flag combinations make 44 rows. They are put straight into a
    // Content, so no grid takes part in this test.
    GridData::Content content;
    content.cols = 4;
    for (int k = 0; k < texts.size(); ++k)
        for (int flags = 0; flags < 4; ++flags) {
            GridData::Content::Row row;
            // The second cell takes the text three places further on, wrapping round, so different
            // texts meet in one row. The last cell is blank in each row and the third also when
            // flags is odd. With k = 8 and flags = 1 the second cell wraps to the empty text, and
            // only the first cell is left to write.
            row.cells = {texts[k], texts[(k + 3) % texts.size()], flags % 2 ? QString() : texts[k], QString()};
            row.node = flags & 1;
            // The level is set on rows that are not nodes too. The expected line below carries a
            // level only for nodes, so a writer that put it out for other rows would fail here.
            row.level = k % 5;
            row.hidden = flags & 2;
            content.rows.append(row);
        }
    // Splitting at raw newlines is sound because a newline inside a cell is escaped in JSON and
    // never appears as a line break in the text.
    const QList<QByteArray> lines = gridFileText(content).split('\n');
    int checked = 0;
    for (int r = 0; r < content.rows.size(); ++r) {
        const GridData::Content::Row& row = content.rows[r];
        // Works on a copy and drops blanks from the end only. For k = 0 and flags = 0 the cells
        // are blank, controls, blank, blank: the last two go and the leading blank stays, as it
        // holds the column position.
        QStringList cells = row.cells;
        while (!cells.isEmpty() && cells.last().isEmpty()) cells.removeLast();
        // QJsonObject keeps its keys sorted, so the order of the inserts does not matter: the
        // compact text has cells, hidden, level, node.
        QJsonObject o;
        o.insert(QStringLiteral("cells"), QJsonArray::fromStringList(cells));
        if (row.node) {
            o.insert(QStringLiteral("node"), true);
            o.insert(QStringLiteral("level"), row.level);
        }
        if (row.hidden) o.insert(QStringLiteral("hidden"), true);
        QByteArray expected = "  " + QJsonDocument(o).toJson(QJsonDocument::Compact);
        if (r + 1 < content.rows.size()) expected += ',';
        // The whole line is looked up byte by byte, so indent, escapes, key order and the comma
        // after all but the last row must match.
        const qsizetype at = lines.indexOf(expected);
        EXPECT_GE(at, 0) << "row " << r << ": " << expected.toStdString();
        checked += at >= 0 ? 1 : 0;
    }
    EXPECT_EQ(checked, content.rows.size());
}

// A grid's file text read from the grid in place is byte for byte the text
// of its copied-out content: rows, flags and columns as they stand, also a
// node row that became a fixed row, a grid without rows, a grid whose
// columns shrank and one whose rows end in blanks.
TEST(GridFile, TextReadFromTheGridIsTheTextOfItsContent) {
    struct Case {
        const char* name;
        std::function<std::unique_ptr<GridData>()> make;
    };
    const std::vector<Case> cases = {
        {"fee grid", feeGrid},
        {"node row made fixed",
         [] {
             auto g = feeGrid();
             // Rows 2 and 3 are nodes and now count as fixed rows, while row 4, also a node, stays
             // below them.
             g->setFixedRows(4);
             return g;
         }},
        {"no rows",
         [] {
             auto g = feeGrid();
             g->setRowCount(0);
             return g;
         }},
        {"columns shrank",
         [] {
             auto g = feeGrid();
             // Columns 3 and 4 go, and with them the formulas, the one rate text and the hidden
             // column.
             g->setColCount(3);
             return g;
         }},
        {"blank tails and an empty row",
         [] {
             // Row 1 gets blanks before, between and after its texts, in columns 0, 2, 3 and 5.
             // Row 2 has no text but is hidden, so it still has something to write.
             auto g = std::make_unique<GridData>(4, 6, 1, 0);
             g->setText(1, 1, QStringLiteral("x"));
             g->setText(1, 4, QStringLiteral("\"尾\""));
             g->setText(3, 0, QStringLiteral("末"));
             g->setRowHidden(2, true);
             g->setNode(3, true, 0);
             return g;
         }},
    };
    for (const Case& c : cases) {
        const auto g = c.make();
        // The two overloads are compared: one reads the grid directly, the other takes the content
        // copied out of it.
        EXPECT_EQ(gridFileText(*g), gridFileText(g->content())) << c.name;
    }
}

TEST(GridFile, ShippedStyleFixtureLoads) {
    GridData g(3, 3, 1, 1);
    const GridFileResult r = loadGridFile(g, gj::test::fixture("grid/fee_summary.vxjf"));
    ASSERT_TRUE(r.ok()) << r.message.toStdString();
    EXPECT_EQ(g.rowCount(), 5);
    EXPECT_EQ(g.colCount(), 10);
    EXPECT_EQ(g.fixedRows(), 2);
    EXPECT_TRUE(g.isRowHidden(1));
    EXPECT_TRUE(g.isColHidden(9));
    EXPECT_EQ(g.colWidthTwips(2), 2400);
    EXPECT_EQ(g.colWidthTwips(3), -1);
    EXPECT_EQ(g.text(4, 2), "材料费<b>");
    EXPECT_EQ(g.text(4, 8), "说明：\"含税\"\t");
    EXPECT_EQ(g.text(2, 9), "");  // a short row fills with empty cells
    EXPECT_EQ(g.childNodes(2), (QList<int>{3, 4}));
    EXPECT_TRUE(g.outlineBar());
}

TEST(GridFile, LoadCanKeepThePreviousColumnCount) {
    const QString path = gj::test::fixture("grid/fee_summary.vxjf");
    struct Case {
        int before;
        bool keep;
        int after;
    };
    // Keeping the column count sets a lower bound, not a fixed width: the file has 10 columns, so
    // a grid of 22 stays at 22 but a grid of 4 grows to 10.
    const Case cases[] = {{22, true, 22}, {22, false, 10}, {4, true, 10}};
    for (const Case& c : cases) {
        GridData g(3, c.before, 1, 0);
        g.setColFormat(1, "0.00");
        ASSERT_TRUE(loadGridFile(g, path, c.keep).ok());
        EXPECT_EQ(g.colCount(), c.after) << c.before << " keep " << c.keep;
        EXPECT_EQ(g.colFormat(1), "0.00");  // settings the file does not hold stay
    }
}

TEST(GridFile, CopyInMemoryEqualsSaveAndLoad) {
    auto g = feeGrid();
    // Numbers set as values, long and short texts, a bold cell and a row
    // cleared again: the copy carries texts, not looks.
    g->setNumber(2, 4, 0.07);
    g->setNumber(3, 4, 123456.789);
    g->setText(5, 4, QStringLiteral("一段比四个字长的说明文字"));
    g->setBold(CellRange::cell(3, 2), true);
    // Clears columns 1 to 3 only. The text in column 0 and the long one just set in column 4 stay,
    // so the row has a gap in its middle.
    g->setRowTexts(5, 1, {"", "", ""});
    const QString path = gj::test::tempDir() + "/x.vxcs";
    ASSERT_TRUE(saveGridFile(*g, path).ok());
    for (const bool keep : {true, false}) {
        GridData viaFile(2, 9, 1, 1), viaCopy(2, 9, 1, 1);
        // Both targets start with an old text and a bold cell. Column 7 lies beyond the five
        // source columns and survives only when keep is true, so a leftover there would show up if
        // just one of the two ways cleared it.
        for (GridData* t : {&viaFile, &viaCopy}) {
            t->setText(1, 7, QStringLiteral("旧的"));
            t->setBold(CellRange::cell(1, 1), true);
        }
        ASSERT_TRUE(loadGridFile(viaFile, path, keep).ok());
        copyGrid(*g, viaCopy, keep);
        EXPECT_EQ(describe(viaCopy), describe(viaFile)) << keep;
        EXPECT_EQ(viaCopy.colCount(), keep ? 9 : 5);
        for (int r = 0; r < viaCopy.rowCount(); ++r)
            for (int c = 0; c < viaCopy.colCount(); ++c) EXPECT_FALSE(viaCopy.isBold(r, c)) << r << "," << c;
    }
    // The copy stands alone: changing the source leaves it as it was.
    GridData copy(1, 1, 0, 0);
    copyGrid(*g, copy);
    const QString before = describe(copy);
    g->setText(5, 4, QStringLiteral("改过"));
    g->setText(2, 2, QString());
    // The source is destroyed before the last comparison, so a copy that still pointed into it
    // could not pass reliably.
    g.reset();
    EXPECT_EQ(describe(copy), before);
}

TEST(GridFile, BadFilesAreRefusedAndLeaveTheGridAsItWas) {
    struct Case {
        const char* file;
        GridFileStatus status;
    };
    const Case cases[] = {
        {"truncated.vxjf", GridFileStatus::Damaged},
        {"empty.vxjf", GridFileStatus::Damaged},
        {"foreign_binary.vxjf", GridFileStatus::Foreign},
        {"foreign_json.vxjf", GridFileStatus::Foreign},
        {"newer_version.vxjf", GridFileStatus::Newer},
        {"huge_counts.vxjf", GridFileStatus::TooLarge},
        {"row_count_mismatch.vxjf", GridFileStatus::Damaged},
        {"too_many_cells.vxjf", GridFileStatus::Damaged},
        {"cell_not_text.vxjf", GridFileStatus::Damaged},
        {"fixed_beyond_rows.vxjf", GridFileStatus::Damaged},
        {"bad_level.vxjf", GridFileStatus::Damaged},
        {"negative_count.vxjf", GridFileStatus::Damaged},
        {"version_text.vxjf", GridFileStatus::Damaged},
        {"no_such_file.vxjf", GridFileStatus::CannotOpen},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        auto g = feeGrid();
        // The colour is not part of the description, so it is set and checked on its own to show
        // that a refused load leaves looks alone too.
        g->setBackColor(CellRange::cell(3, 2), Qt::green);
        const QString before = describe(*g);
        const QString path = gj::test::fixture(QStringLiteral("grid/") + c.file);
        const GridFileResult r = loadGridFile(*g, path, true);
        EXPECT_FALSE(r.ok());
        EXPECT_EQ(int(r.status), int(c.status)) << r.message.toStdString();
        // The message shows the path with the platform's separators, so the expected path is
        // converted the same way before the search.
        EXPECT_TRUE(r.message.contains(QDir::toNativeSeparators(path))) << r.message.toStdString();
        EXPECT_EQ(describe(*g), before);
        EXPECT_EQ(g->backColor(3, 2), QColor(Qt::green));
    }
}

TEST(GridFile, NewerFileSaysToUpgrade) {
    GridData g(1, 1, 0, 0);
    const GridFileResult r = loadGridFile(g, gj::test::fixture("grid/newer_version.vxjf"));
    EXPECT_TRUE(r.message.contains("7"));
    EXPECT_TRUE(r.message.contains("升级"));
}

TEST(GridFile, LimitsAreCheckedBeforeReading) {
    const QString path = gj::test::fixture("grid/fee_summary.vxjf");
    struct Case {
        GridFileLimits limits;
        GridFileStatus status;
    };
    GridFileLimits smallFile, fewRows, fewCols, fewCells, shortText, shallow, generous;
    smallFile.maxFileBytes = 100;
    // A limit is a bound, not a buffer: a small file reads as it is under
    // a limit no memory could hold.
    generous.maxFileBytes = 1LL << 40;
    // The fixture has 5 rows and 10 columns, so 50 cells. Each of these three limits is one below
    // what it needs, which pins the exact bound.
    fewRows.maxRows = 4;
    fewCols.maxCols = 9;
    fewCells.maxCells = 49;
    // The fixture's cell at row 4, column 8 has eight characters, counting its quotes and the tab,
    // so a limit of five is exceeded.
    shortText.maxTextLength = 5;
    // An outline level above the limit is reported as Damaged, unlike the other limits, which give
    // TooLarge.
    shallow.maxLevel = 1;
    const Case cases[] = {{smallFile, GridFileStatus::TooLarge}, {fewRows, GridFileStatus::TooLarge},
                          {fewCols, GridFileStatus::TooLarge},   {fewCells, GridFileStatus::TooLarge},
                          {shortText, GridFileStatus::TooLarge}, {shallow, GridFileStatus::Damaged},
                          {GridFileLimits{}, GridFileStatus::Ok},   {generous, GridFileStatus::Ok}};
    for (const Case& c : cases) {
        GridData::Content content;
        EXPECT_EQ(int(readGridFile(path, content, c.limits).status), int(c.status));
    }
}

TEST(GridFile, SaveReplacesTheTargetWholeAndLeavesNoTemporaryFile) {
    const QString dir = gj::test::tempDir();
    const QString path = dir + "/fee.vxjf";
    auto g = feeGrid();
    ASSERT_TRUE(saveGridFile(*g, path).ok());
    g->setText(2, 2, "改过的直接费");
    ASSERT_TRUE(saveGridFile(*g, path).ok());
    // Hidden files are listed as well, so a leftover with a dot name would be seen. The exact
    // match needs a temporary folder that was empty when the test began.
    EXPECT_EQ(QDir(dir).entryList(QDir::Files | QDir::Hidden), QStringList{"fee.vxjf"});
    GridData back(1, 1, 0, 0);
    ASSERT_TRUE(loadGridFile(back, path).ok());
    EXPECT_EQ(back.text(2, 2), "改过的直接费");
}

TEST(GridFile, FailedSaveNamesTheFileAndKeepsTheOldOne) {
    const QString dir = gj::test::tempDir();
    auto g = feeGrid();
    // The target is a folder: nothing can be written over it.
    ASSERT_TRUE(QDir(dir).mkdir("taken.vxjf"));
    const QString folderTarget = dir + "/taken.vxjf";
    GridFileResult r = saveGridFile(*g, folderTarget);
    EXPECT_EQ(int(r.status), int(GridFileStatus::CannotWrite));
    EXPECT_TRUE(r.message.contains(QDir::toNativeSeparators(folderTarget)));
    EXPECT_TRUE(QFileInfo(folderTarget).isDir());
    // A folder that does not exist.
    const QString missing = dir + "/no/such/folder/a.vxjf";
    // Saving does not create the folders on the way to the target: it fails, and no file appears
    // at that path.
    r = saveGridFile(*g, missing);
    EXPECT_EQ(int(r.status), int(GridFileStatus::CannotWrite));
    EXPECT_FALSE(QFileInfo::exists(missing));
}
