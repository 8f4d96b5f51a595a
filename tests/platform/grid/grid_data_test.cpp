// GridData without a window: shape, cells, formats, merges, header format
// strings, find/sum/clipboard and the events by role.
#include "platform/grid/grid_data.h"

#include <QSignalSpy>
#include <charconv>
#include <limits>
#include <optional>

#include "platform/numbers/numbers.h"

#include "support/test_support.h"

using namespace gj::grid;

namespace {

// A grid whose cell (r, c) reads "r,c".
void fillCoordinates(GridData& g) {
    for (int r = 0; r < g.rowCount(); ++r)
        for (int c = 0; c < g.colCount(); ++c) g.setText(r, c, QStringLiteral("%1,%2").arg(r).arg(c));
}

}  // namespace

TEST(GridShape, CountsChangeKeepingCells) {
    GridData g(4, 3, 1, 1);
    fillCoordinates(g);
    g.setRowCount(6);
    g.setColCount(5);
    EXPECT_EQ(g.text(3, 2), "3,2");
    EXPECT_EQ(g.text(5, 4), "");
    g.setRowCount(2);
    g.setColCount(2);
    EXPECT_EQ(g.rowCount(), 2);
    EXPECT_EQ(g.colCount(), 2);
    EXPECT_EQ(g.text(1, 1), "1,1");
    EXPECT_EQ(g.text(3, 2), "");  // out of the grid now
    // The fixed counts never exceed the grid; a larger fixed count grows it.
    g.setFixedRows(3);
    EXPECT_EQ(g.rowCount(), 3);
    g.setRowCount(1);
    EXPECT_EQ(g.fixedRows(), 1);
}

TEST(GridShape, RowsInsertAndRemoveAtAPosition) {
    GridData g(5, 2, 2, 0);
    fillCoordinates(g);
    g.setBackColor(CellRange::cell(3, 0), Qt::red);
    g.setNode(3, true, 2);
    EXPECT_EQ(g.insertRows(3, 2), 3);
    EXPECT_EQ(g.rowCount(), 7);
    EXPECT_EQ(g.text(3, 0), "");
    EXPECT_EQ(g.text(5, 0), "3,0");  // the old row moved down with its styles and outline
    EXPECT_EQ(g.backColor(5, 0), QColor(Qt::red));
    EXPECT_TRUE(g.isNode(5));
    EXPECT_EQ(g.outlineLevel(5), 2);
    EXPECT_EQ(g.appendRow(), 7);
    g.removeRows(3, 2);
    EXPECT_EQ(g.rowCount(), 6);
    EXPECT_EQ(g.text(3, 0), "3,0");
    EXPECT_EQ(g.text(4, 1), "4,1");
    EXPECT_EQ(g.fixedRows(), 2);
}

// Rows inserted before others, one or several, at the first movable row,
// among rows and after the last: every old row keeps its cells, styles
// and outline in its order after the new ones, which are empty and plain.
TEST(GridShape, RowsInsertedBeforeOthersKeepTheOthersInOrder) {
    struct Case {
        int pos, count;
    } cases[] = {{1, 1}, {1, 3}, {4, 1}, {4, 3}, {7, 1}, {7, 2}, {9, 1}, {9, 4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "pos " << c.pos << " count " << c.count);
        GridData g(9, 2, 1, 0);
        for (int r = 1; r < 9; ++r) {
            g.setText(r, 0, QString::number(r));
            g.setNode(r, r % 2 == 0, r % 3);
            if (r % 4 == 0) g.setBackColor(CellRange::cell(r, 1), Qt::red);
        }
        ASSERT_EQ(g.insertRows(c.pos, c.count), c.pos);
        ASSERT_EQ(g.rowCount(), 9 + c.count);
        for (int r = 1; r < 9; ++r) {
            const int now = r < c.pos ? r : r + c.count;
            EXPECT_EQ(g.text(now, 0), QString::number(r));
            EXPECT_EQ(g.isNode(now), r % 2 == 0);
            EXPECT_EQ(g.outlineLevel(now), r % 3);
            EXPECT_EQ(g.backColor(now, 1) == QColor(Qt::red), r % 4 == 0);
        }
        for (int r = c.pos; r < c.pos + c.count; ++r) {
            EXPECT_EQ(g.text(r, 0), "");
            EXPECT_FALSE(g.isNode(r));
            EXPECT_NE(g.backColor(r, 1), QColor(Qt::red));
        }
    }
}

TEST(GridShape, CurrentCellFollowsItsRowWhenRowsMove) {
    GridData g(6, 3, 1, 1);
    g.setCurrentCell(4, 2);
    QSignalSpy moved(&g, &GridData::currentCellChanged);
    g.insertRows(2, 1);
    EXPECT_EQ(g.currentRow(), 5);
    g.removeRows(1, 1);
    EXPECT_EQ(g.currentRow(), 4);
    g.removeRows(4, 2);  // the current row goes: the cursor stays in the grid
    EXPECT_EQ(g.currentRow(), 3);
    EXPECT_EQ(moved.count(), 0);  // bookkeeping, not a move by the user or a command
}

TEST(GridCells, WritingTheSameTextRaisesNoChange) {
    GridData g(3, 4, 1, 0);
    g.setRowTexts(1, 0, {"a", "b", "c", "d"});
    QSignalSpy changed(&g, &GridData::cellsChanged);
    EXPECT_FALSE(g.setText(1, 0, "a"));
    g.setRowTexts(1, 0, {"a", "b", "c", "d"});
    g.setText(CellRange{1, 1, 1, 1}, "b");
    EXPECT_EQ(changed.count(), 0);
    g.setRowTexts(1, 0, {"a", "B", "c", "D"});
    ASSERT_EQ(changed.count(), 1);  // one notice covering columns 1..3
    EXPECT_EQ(changed[0][1].toInt(), 1);
    EXPECT_EQ(changed[0][3].toInt(), 3);
}

TEST(GridCells, ARebuildIsOneResetAndSignalsComeBackAfterIt) {
    GridData g(3, 4, 1, 0);
    QSignalSpy about(&g, &GridData::aboutToReset);
    QSignalSpy done(&g, &GridData::resetDone);
    QSignalSpy changed(&g, &GridData::cellsChanged);
    QSignalSpy outline(&g, &GridData::outlineChanged);
    {
        GridData::Rebuild outer(g);
        EXPECT_EQ(about.count(), 1);
        {
            GridData::Rebuild inner(g);  // nested: still one reset
            g.setRowCount(40);
            g.setText(5, 1, "x");
            g.setNode(5, true, 2);
        }
        g.setText(6, 1, "y");
        EXPECT_EQ(done.count(), 0);
    }
    EXPECT_EQ(about.count(), 1);
    EXPECT_EQ(done.count(), 1);
    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(outline.count(), 0);
    EXPECT_EQ(g.rowCount(), 40);
    EXPECT_EQ(g.text(6, 1), QStringLiteral("y"));
    g.setText(7, 1, "z");
    EXPECT_EQ(changed.count(), 1);
}

// A Hold is one reset, like a Rebuild, and the cursor's moves in it are
// told once, from where it stood to where it ends; nested in a Rebuild it
// tells no move (the Rebuild's rule), and a Hold whose cursor comes back
// where it stood tells none.
TEST(GridCells, AHoldIsOneResetAndOneMoveOfTheCursor) {
    GridData g(10, 4, 1, 0);
    g.setCurrentCell(2, 1);
    QSignalSpy about(&g, &GridData::aboutToReset);
    QSignalSpy done(&g, &GridData::resetDone);
    QSignalSpy inserted(&g, &GridData::rowsInserted);
    QSignalSpy moved(&g, &GridData::currentCellChanged);
    {
        GridData::Hold outer(g);
        {
            GridData::Hold inner(g);
            for (int r = 0; r < 5; ++r) {
                g.insertRows(g.rowCount(), 1);
                g.setCurrentCell(g.rowCount() - 1, 2);
            }
        }
        EXPECT_EQ(done.count(), 0);
        g.setCurrentCell(12, 3);
    }
    EXPECT_EQ(about.count(), 1);
    EXPECT_EQ(done.count(), 1);
    EXPECT_EQ(inserted.count(), 0);
    ASSERT_EQ(moved.count(), 1);
    EXPECT_EQ(moved[0], (QList<QVariant>{12, 3, 2, 1}));

    moved.clear();
    {
        GridData::Rebuild rebuild(g);
        GridData::Hold hold(g);
        g.setCurrentCell(3, 0);
    }
    EXPECT_EQ(moved.count(), 0);
    {
        GridData::Hold hold(g);
        g.setCurrentCell(4, 0);
        g.setCurrentCell(3, 0);
    }
    EXPECT_EQ(moved.count(), 0);
    g.setCurrentCell(4, 0);
    EXPECT_EQ(moved.count(), 1);

    // A move down the same column is a move too: the followers of the
    // cursor (the lower pages) must hear of it.
    moved.clear();
    {
        GridData::Hold hold(g);
        g.setCurrentCell(7, 0);
    }
    ASSERT_EQ(moved.count(), 1);
    EXPECT_EQ(moved[0], (QList<QVariant>{7, 0, 4, 0}));
}

TEST(GridCells, StyleSettersCoverExactlyTheirRange) {
    GridData g(5, 5, 1, 1);
    const CellRange range{3, 3, 1, 2};  // given upwards: normalised to rows 1-3, columns 2-3
    g.setBackColor(range, QColor(202, 255, 202));
    g.setForeColor(range, Qt::red);
    g.setBold(range, true);
    g.setCheck(range, CheckState::Ticked);
    g.setCellAlignment(range, Qt::AlignRight);
    g.setCellToolTip(range, "tip");
    QImage img(4, 4, QImage::Format_ARGB32);
    img.fill(Qt::blue);
    g.setPicture(range, img);
    for (int r = 0; r < 5; ++r)
        for (int c = 0; c < 5; ++c) {
            const bool in = r >= 1 && r <= 3 && c >= 2 && c <= 3;
            SCOPED_TRACE(QStringLiteral("%1,%2").arg(r).arg(c).toStdString());
            EXPECT_EQ(g.backColor(r, c).isValid(), in);
            EXPECT_EQ(g.isBold(r, c), in);
            EXPECT_EQ(g.check(r, c), in ? CheckState::Ticked : CheckState::None);
            EXPECT_EQ(g.cellToolTip(r, c), in ? "tip" : "");
            EXPECT_EQ(g.picture(r, c).isNull(), !in);
        }
    EXPECT_EQ(g.backColor(2, 2), QColor(202, 255, 202));
    EXPECT_EQ(g.effectiveAlignment(2, 2) & Qt::AlignHorizontal_Mask, Qt::AlignRight);
    g.setBackColor(CellRange::cell(2, 2), QColor());  // invalid colour: back to the grid's own
    EXPECT_FALSE(g.backColor(2, 2).isValid());
    EXPECT_TRUE(g.backColor(2, 3).isValid());
    g.clearCells(range);
    EXPECT_FALSE(g.isBold(3, 3));
    EXPECT_EQ(g.cellToolTip(3, 3), "");
}

// Texts of every form a cell may keep them in: short ones in place, numbers
// by value only where their shortest form is the text, others as strings.
const QStringList kTexts = {
    "", "a", "12345678", "123456789", "1.5", "0.1", "1.50", "-0", "0", "007", "-12345.6789012",
    "0.333333333333333", "0.3333333333333333", "123456789012345678", "1e+20", "1e20", "1E+20",
    "010101001404", "12345678901 ", " 12345678901", "+123456789", "1,234,567.5", "-.5", "NaN",
    "nan", "Inf", "-Inf", "infinity1", "子目", "清单项目", "演示子目名称", "m³", "éèêëàâäôö long",
    QString::fromUtf8("\xF0\x9F\x98\x80" "ab"), QString::fromUtf8("\xF0\x9F\x98\x80" "abc"), "１２３４５６７８９",
    "1.7976931348623157e+308", "4.94065645841247e-324", "99999999999999999999", "123456789.123456789"};

TEST(GridCells, EveryTextComesBackExactlyAsWritten) {
    for (const bool rebuilding : {false, true}) {
        GridData g(3, int(kTexts.size()), 1, 0);
        {
            std::optional<GridData::Rebuild> rebuild;
            if (rebuilding) rebuild.emplace(g);
            for (int c = 0; c < kTexts.size(); ++c) {
                g.setText(1, c, QString(kTexts[c]));  // a copy of its own, gone after the write
                g.setText(2, c, QString(kTexts[c]));
            }
        }
        for (int c = 0; c < kTexts.size(); ++c) {
            SCOPED_TRACE(kTexts[c].toStdString());
            EXPECT_EQ(g.text(1, c), kTexts[c]);
            EXPECT_EQ(g.text(2, c), kTexts[c]);
            EXPECT_EQ(g.text(1, c).size(), kTexts[c].size());
            EXPECT_FALSE(g.setText(1, c, kTexts[c]));  // the same text is no change
        }
    }
    // Every text over every other in one cell.
    GridData g(1, 1, 0, 0);
    for (const QString& before : kTexts)
        for (const QString& after : kTexts) {
            g.setText(0, 0, before);
            SCOPED_TRACE((before + " -> " + after).toStdString());
            EXPECT_EQ(g.setText(0, 0, after), before != after);
            EXPECT_EQ(g.text(0, 0), after);
        }
}

TEST(GridCells, ANumberReadsAsTheFormatterWritesIt) {
    GridData g(2, 1, 0, 0);
    for (const double v : {0.0, -0.0, 1.0, 0.1, 1.0 / 3, -2.5, 123456789.0, 1523.82539999999, 1e15, 1e16, 1.5e20,
                           1e-7, 123456789012.345, -0.000123, std::numeric_limits<double>::infinity()}) {
        SCOPED_TRACE(v);
        g.setText(0, 0, gj::num::plainText(v));
        g.setNumber(1, 0, v);
        EXPECT_EQ(g.text(1, 0), gj::num::plainText(v));
        EXPECT_FALSE(g.setText(1, 0, g.text(0, 0)));
    }
}

// setUtf8, setInteger and setNumber tell a cell that holds their text
// without making it: over a text of every form a cell keeps, each writes
// what setText of QString::fromUtf8, QString::number and num::plainText
// writes, and answers "changed" exactly when the text changes.
TEST(GridCells, StoredValuesWriteWhatTheirTextWrites) {
    // Numbers near the formatter's turns to an exponent (1e15, 1e-4) and
    // past them, and short ones whose texts below read back as them.
    const double kNumbers[] = {0.0,     -0.0,   1.5,       0.1 + 0.2,      1.0 / 3,          12345678.0,
                               -12345.6789012,  1e16,      9.2e18,         -9.2e18,          1e-300,
                               1523.82539999999, 1.23456789e20, 999999999999999.9, -99999999999999.98,
                               123456789012345.6, 0.000123456789012, 1.23456789e-5, -0.00123456789,
                               0.1,     7,      -0.5,      1e-4,           1e-5,             1,
                               10,      -10.25, 1000,      100.5,          0.0012};
    QStringList before = kTexts;
    // Each value's text as the grid keeps numbers, exponent forms included,
    // and short texts of those values in other forms.
    for (const double v : kNumbers) {
        char buf[48];
        const auto res = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::general, 15);
        before << QString::fromLatin1(buf, res.ptr - buf);
    }
    before << "0.0001" << "0.00001" << "1.0" << "1." << "01" << "-10.250" << "1e3" << "+1000" << "100.50"
           << ".0012" << "-0.5" << "00.1" << "0.3";
    before << QString(QChar(0xD800)) + "a" << QString(QChar(0xDC00)) << QString(QChar(0xFEFF)) + "A"
           << QString::fromUtf8("\xEF\xBF\xBD") << "A" << QString::fromUtf8("A\xff");
    QList<QByteArray> bytes;
    for (const QString& t : kTexts) bytes << t.toUtf8();
    // Bytes that are no UTF-8 of their text: invalid, cut short, a surrogate
    // coded alone, a byte order mark, a NUL inside.
    bytes << QByteArray("A\xff") << QByteArray("\xE5\xAD") << QByteArray("\xED\xA0\x80" "a")
          << QByteArray("\xEF\xBB\xBF" "A") << QByteArray("\xEF\xBB\xBF") << QByteArray("a\0b", 3)
          << QByteArray("\xC0\x80") << QByteArray("\xF4\x90\x80\x80");
    GridData g(1, 1, 0, 0);
    for (const QString& old : before) {
        for (const QByteArray& b : bytes) {
            g.setText(0, 0, old);
            const QString want = QString::fromUtf8(b);
            SCOPED_TRACE((old + " <- " + b.toHex()).toStdString());
            EXPECT_EQ(g.setUtf8(0, 0, b), old != want);
            EXPECT_EQ(g.text(0, 0), want);
        }
        for (const qint64 v : {qint64(0), qint64(-1), qint64(7), qint64(12345678), qint64(123456789),
                               qint64(9007199254740993), std::numeric_limits<qint64>::min(),
                               std::numeric_limits<qint64>::max()}) {
            g.setText(0, 0, old);
            SCOPED_TRACE((old + " <- " + QString::number(v)).toStdString());
            EXPECT_EQ(g.setInteger(0, 0, v), old != QString::number(v));
            EXPECT_EQ(g.text(0, 0), QString::number(v));
        }
        for (const double v : kNumbers) {
            g.setText(0, 0, old);
            SCOPED_TRACE((old + " <- " + gj::num::plainText(v)).toStdString());
            EXPECT_EQ(g.setNumber(0, 0, v), old != gj::num::plainText(v));
            EXPECT_EQ(g.text(0, 0), gj::num::plainText(v));
        }
    }
    // The same texts as the number values they are.
    for (const QString& t : {QStringLiteral("0.333333333333333"), QStringLiteral("-12345.6789012")}) {
        g.setText(0, 0, t);
        EXPECT_FALSE(g.setNumber(0, 0, t.toDouble()));
        EXPECT_FALSE(g.setUtf8(0, 0, t.toUtf8()));
    }
}

TEST(GridCells, NarrowedColumnsComeBackEmptyAndPlain) {
    GridData g(3, 4, 1, 1);
    fillCoordinates(g);
    g.setBackColor({1, 0, 2, 3}, Qt::yellow);
    g.setCellToolTip({1, 0, 2, 3}, "tip");
    g.setText(2, 3, "a text longer than any kept in place");
    g.setColCount(2);
    g.setColCount(4);
    for (int r = 1; r <= 2; ++r) {
        EXPECT_EQ(g.text(r, 1), QStringLiteral("%1,1").arg(r));
        EXPECT_TRUE(g.backColor(r, 1).isValid());
        EXPECT_EQ(g.text(r, 3), "");
        EXPECT_FALSE(g.backColor(r, 3).isValid());
        EXPECT_EQ(g.cellToolTip(r, 3), "");
    }
    // A row narrower than the grid takes a write beyond its end.
    g.setText(1, 3, "after");
    EXPECT_EQ(g.text(1, 3), "after");
    EXPECT_EQ(g.text(1, 2), "");
    EXPECT_EQ(g.text(1, 1), "1,1");
}

TEST(GridShape, RowsReorderedAsListedAndTheRestGo) {
    GridData g(6, 2, 1, 1);
    fillCoordinates(g);
    g.setBold(CellRange::cell(4, 1), true);
    g.setNode(4, true, 2);
    QSignalSpy reset(&g, &GridData::resetDone);
    g.reorderRows(1, {4, 2, 1});
    ASSERT_EQ(g.rowCount(), 4);
    EXPECT_EQ(g.text(0, 1), "0,1");
    EXPECT_EQ(g.text(1, 1), "4,1");
    EXPECT_TRUE(g.isBold(1, 1));
    EXPECT_EQ(g.outlineLevel(1), 2);
    EXPECT_EQ(g.text(2, 1), "2,1");
    EXPECT_EQ(g.text(3, 1), "1,1");
    EXPECT_EQ(reset.count(), 1);
    // A list naming a row twice, a fixed row or no row leaves the grid as it was.
    for (const std::vector<int>& bad : std::vector<std::vector<int>>{{1, 1}, {0, 2}, {4}}) {
        g.reorderRows(1, bad);
        EXPECT_EQ(g.rowCount(), 4);
        EXPECT_EQ(g.text(1, 1), "4,1");
    }
}

TEST(GridCells, CheckBoxColumnShowsBoxesOnDataRowsOnly) {
    GridData g(3, 2, 1, 0);
    g.setCheckBoxCol(1, true);
    EXPECT_EQ(g.effectiveCheck(0, 1), CheckState::None);  // header
    EXPECT_EQ(g.effectiveCheck(1, 1), CheckState::Cleared);
    EXPECT_EQ(g.effectiveCheck(1, 0), CheckState::None);
    g.setCheck(CellRange::cell(2, 1), CheckState::Ticked);
    EXPECT_EQ(g.effectiveCheck(2, 1), CheckState::Ticked);
}

TEST(GridCells, ColumnFormatChangesOnlyWhatIsShown) {
    struct Case {
        const char* format;
        const char* text;
        int row;
        const char* shown;
    };
    const Case cases[] = {
        {"0.00", "3.14159", 1, "3.14"},    {"0.000", "2", 1, "2.000"}, {"0.00", "2.675", 1, "2.68"},
        {"0.00", "-0.001", 1, "0.00"},     {"0.00", "abc", 1, "abc"},  {"0.00", "", 1, ""},
        {"0.00", "3.14159", 0, "3.14159"},  // header rows show their text
        {"", "3.14159", 1, "3.14159"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.format) + " " + c.text);
        GridData g(2, 1, 1, 0);
        g.setColFormat(0, c.format);
        g.setText(c.row, 0, c.text);
        EXPECT_EQ(g.displayText(c.row, 0), QString::fromUtf8(c.shown));
        EXPECT_EQ(g.text(c.row, 0), QString::fromUtf8(c.text));  // the cell keeps its text
    }
}

TEST(GridCells, WidthsAndHeightsAreTwipsConvertedOnce) {
    EXPECT_EQ(twipsToPixels(1200), 80);
    EXPECT_EQ(twipsToPixels(350), 23);
    EXPECT_EQ(pixelsToTwips(80), 1200);
    GridData g(3, 3, 1, 1);
    g.setColWidthTwips(1, 1200);
    g.setRowHeightTwips(2, 350);
    EXPECT_EQ(g.colWidthTwips(1), 1200);
    EXPECT_EQ(g.colWidthTwips(0), -1);
    EXPECT_EQ(g.rowHeightTwips(2), 350);
}

// The header of an item sheet: the upper row merges equal neighbours, a
// column merges its two header cells when they are equal, the lower row
// never merges sideways.
TEST(GridMerges, HeaderRowsAndColumnsMerge) {
    GridData g(4, 7, 2, 1);
    const QStringList upper{"", "序号", "编码", "单价(元)", "单价(元)", "合价", "合价"};
    const QStringList lower{"", "序号", "编码", "人工费", "人工费", "合价", "元"};
    g.setRowTexts(0, 0, upper);
    g.setRowTexts(1, 0, lower);
    g.setRowTexts(2, 0, {"", "x", "x", "x", "x"});  // data rows never merge
    g.setRowMerge(0, true);
    g.setRowMerge(2, true);
    for (int c = 1; c < 7; ++c) g.setColMerge(c, upper[c] == lower[c]);
    const QList<CellRange> merged = g.mergedRanges();
    const QList<CellRange> expected{{0, 1, 1, 1}, {0, 2, 1, 2}, {0, 3, 0, 4}, {0, 5, 0, 6}};
    EXPECT_EQ(merged, expected);
    g.setRowMerge(0, false);
    EXPECT_EQ(g.mergedRanges(), (QList<CellRange>{{0, 1, 1, 1}, {0, 2, 1, 2}, {0, 5, 1, 5}}));
}

TEST(GridFormatString, CaptionsAlignmentsAndWidths) {
    GridData g(1, 7, 1, 0);
    g.applyFormatString(
        QStringLiteral("<         |<编号               |^类别 |<名称及说明                                   "
                       "                    "
                       "|^单位    |>单价        |"));
    EXPECT_EQ(g.colCount(), 7);
    const QStringList captions{"", "编号", "类别", "名称及说明", "单位", "单价", ""};
    for (int c = 0; c < 7; ++c) EXPECT_EQ(g.text(0, c), captions[c]) << c;
    EXPECT_EQ(g.colAlignment(1), Qt::AlignLeft);
    EXPECT_EQ(g.colAlignment(2), Qt::AlignHCenter);
    EXPECT_EQ(g.colAlignment(5), Qt::AlignRight);
    EXPECT_EQ(g.colAlignment(6), Qt::Alignment());
    // Trailing blanks set widths: the long name column is the widest, the
    // short kind column narrower than the code column; no caption, no width.
    EXPECT_GT(g.colWidthTwips(3), g.colWidthTwips(1));
    EXPECT_GT(g.colWidthTwips(1), g.colWidthTwips(2));
    EXPECT_GT(g.colWidthTwips(2), 0);
    EXPECT_EQ(g.colWidthTwips(6), -1);
    // A short format leaves a wider grid as wide as it was.
    GridData wide(1, 9, 1, 0);
    wide.applyFormatString("^A|>B");
    EXPECT_EQ(wide.colCount(), 9);
    EXPECT_EQ(wide.text(0, 1), "B");
}

TEST(GridFind, FirstRowFromAStartRow) {
    GridData g(6, 3, 2, 0);
    const QStringList kinds{"", "", "分部", "子目", "清单", "子目"};
    for (int r = 0; r < 6; ++r) g.setText(r, 2, kinds[r]);
    struct Case {
        const char* text;
        int start;
        int expected;
    };
    const Case cases[] = {{"子目", 3, 3},  {"子目", 4, 5},  {"子目", 6, -1},
                          {"分部", 3, -1}, {"分部", -5, 2}, {"子", 0, -1}};  // whole-cell match only
    for (const Case& c : cases)
        EXPECT_EQ(g.findRow(QString::fromUtf8(c.text), c.start, 2), c.expected)
            << c.text << " from " << c.start;
    EXPECT_EQ(g.findRow("x", 0, 7), -1);
    g.setText(1, 0, "ABC");
    EXPECT_EQ(g.findRow("abc", 0, 0), -1);
    EXPECT_EQ(g.findRow("abc", 0, 0, Qt::CaseInsensitive), 1);
}

TEST(GridSum, NumericCellsOfARange) {
    GridData g(5, 3, 1, 0);
    g.setRowTexts(1, 0, {"1.5", "abc", " 2 "});
    g.setRowTexts(2, 0, {"-0.5", "", "1e3"});  // an exponent is not a number here
    g.setRowTexts(3, 0, {"10", "20", "30"});
    EXPECT_DOUBLE_EQ(g.sum({1, 0, 2, 2}), 3.0);
    EXPECT_DOUBLE_EQ(g.sum({3, 2, 1, 0}), 63.0);  // a range given upwards
    EXPECT_DOUBLE_EQ(g.sum({1, 1, 1, 1}), 0.0);
    EXPECT_DOUBLE_EQ(g.sum({2, 0, 99, 99}), 59.5);  // clipped to the grid
}

TEST(GridClip, TabAndLineTextReadAndWritten) {
    GridData g(5, 4, 1, 0);
    g.setRowTexts(1, 0, {"a", "b", "c"});
    g.setRowTexts(2, 0, {"d", "", "f"});
    EXPECT_EQ(g.clipText({1, 0, 2, 2}), "a\tb\tc\nd\t\tf");

    GridData t(5, 4, 1, 0);
    t.setClipText(CellRange::cell(2, 1), "1\t2\r\n3\t4\r\n");  // one cell: the text's whole extent
    EXPECT_EQ(t.clipText({2, 1, 3, 2}), "1\t2\n3\t4");
    t.setClipText({1, 0, 1, 1}, "x\ty\tz\nw");  // a range clips to itself
    EXPECT_EQ(t.clipText({1, 0, 2, 2}), "x\ty\t\n\t1\t2");
    t.setClipText(CellRange::cell(4, 3), "p\tq\nr");  // and to the grid
    EXPECT_EQ(t.text(4, 3), "p");
}

TEST(GridCombo, ListSyntax) {
    struct Case {
        const char* text;
        bool editable;
        bool button;
        int items;
        int columns;
        int pick;
        const char* cellText;
    };
    const Case cases[] = {
        {"", false, false, 0, 0, 0, ""},
        {"...", false, true, 0, 0, 0, ""},
        {"|100m3|10m3|m3", true, false, 3, 1, 1, "10m3"},
        {"|招标|投标|标底|", true, false, 3, 1, 2, "标底"},
        {"0\t不取费|10\t建筑工程|", false, false, 2, 2, 1, "10"},
        {"A\t人工|", false, false, 1, 2, 0, "A"},
        {"x|y", false, false, 2, 1, 5, ""},  // out of range picks nothing
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const ComboList l = ComboList::parse(QString::fromUtf8(c.text));
        EXPECT_EQ(l.editable, c.editable);
        EXPECT_EQ(l.button, c.button);
        EXPECT_EQ(l.items.size(), c.items);
        EXPECT_EQ(l.columnCount(), c.columns);
        EXPECT_EQ(l.cellText(c.pick), QString::fromUtf8(c.cellText));
    }
    const ComboList fees = ComboList::parse(QStringLiteral("0\t不取费|10\t建筑工程|"));
    EXPECT_EQ(fees.items[1], (QStringList{"10", "建筑工程"}));
    EXPECT_EQ(fees.indexOf("10"), 1);
    EXPECT_EQ(fees.indexOf("建筑工程"), -1);
}

TEST(GridCombo, GridListComesBeforeTheColumnList) {
    GridData g(3, 3, 1, 1);
    g.setColComboList(2, "|a|b");
    EXPECT_EQ(g.comboListAt(1, 2).items.size(), 2);
    EXPECT_TRUE(g.comboListAt(1, 1).isEmpty());
    g.setComboList("...");
    EXPECT_TRUE(g.comboListAt(1, 2).button);
    EXPECT_TRUE(g.comboListAt(1, 1).button);
    g.setComboList({});
    EXPECT_FALSE(g.comboListAt(1, 2).button);
}

// ---- Events by role, raised by edits on the model alone ----------------------

struct EventLog {
    QStringList lines;
    bool refuse = false;
    bool consumeKeys = false;

    void attach(GridData& g) {
        QObject::connect(&g, &GridData::beforeEdit, [this](int r, int c, bool& cancel) {
            lines << QStringLiteral("before %1,%2").arg(r).arg(c);
            cancel = refuse;
        });
        QObject::connect(&g, &GridData::afterEdit, [this, &g](int r, int c, const QString& old) {
            lines << QStringLiteral("after %1,%2 old=%3 now=%4").arg(r).arg(c).arg(old, g.text(r, c));
        });
        QObject::connect(&g, &GridData::currentCellChanged, [this](int r, int c, int, int) {
            lines << QStringLiteral("cursor %1,%2").arg(r).arg(c);
        });
        QObject::connect(&g, &GridData::comboPicked,
                         [this, &g](int r, int c, int i, const QStringList& cols) {
                             lines << QStringLiteral("pick %1,%2 #%3 %4 cell=%5")
                                          .arg(r)
                                          .arg(c)
                                          .arg(i)
                                          .arg(cols.join('/'), g.text(r, c));
                         });
        QObject::connect(&g, &GridData::keyDown, [this](int key, Qt::KeyboardModifiers, bool& handled) {
            lines << QStringLiteral("key %1").arg(key);
            handled = consumeKeys;
        });
        QObject::connect(&g, &GridData::keyInEditor, [this](int r, int c, int key, bool&) {
            lines << QStringLiteral("editkey %1,%2 %3").arg(r).arg(c).arg(key);
        });
        QObject::connect(&g, &GridData::cellButtonClicked,
                         [this](int r, int c) { lines << QStringLiteral("button %1,%2").arg(r).arg(c); });
        QObject::connect(&g, &GridData::doubleClicked,
                         [this](int r, int c) { lines << QStringLiteral("dblclick %1,%2").arg(r).arg(c); });
        QObject::connect(&g, &GridData::mouseUp, [this](int r, int c, Qt::MouseButton b) {
            lines << QStringLiteral("mouseup %1,%2 %3").arg(r).arg(c).arg(int(b));
        });
        QObject::connect(&g, &GridData::columnResized,
                         [this](int c) { lines << QStringLiteral("resized %1").arg(c); });
    }
};

TEST(GridEvents, EditRaisesBeforeAndAfterWithTheOldText) {
    GridData g(4, 3, 1, 1);
    g.setEditable(true);
    g.setText(2, 1, "old");
    g.setCurrentCell(1, 1);
    EventLog log;
    log.attach(g);
    EXPECT_TRUE(g.editCell(2, 1, "new"));
    EXPECT_EQ(log.lines, (QStringList{"cursor 2,1", "before 2,1", "after 2,1 old=old now=new"}));
    log.lines.clear();
    EXPECT_TRUE(g.editCell(2, 1, "new"));  // an unchanged edit still ends with after-edit
    EXPECT_EQ(log.lines, (QStringList{"before 2,1", "after 2,1 old=new now=new"}));
}

TEST(GridEvents, RefusedAndImpossibleEditsChangeNothing) {
    struct Case {
        const char* name;
        bool editable;
        bool refuse;
        int row;
        int col;
        QStringList expected;
    };
    const Case cases[] = {
        {"refused by before-edit", true, true, 2, 1, {"before 2,1"}},
        {"grid not editable", false, false, 2, 1, {}},
        {"fixed row", true, false, 0, 1, {}},
        {"fixed column", true, false, 2, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GridData g(4, 3, 1, 1);
        g.setEditable(c.editable);
        g.setText(c.row, c.col, "keep");
        g.setCurrentCell(c.row, c.col);
        EventLog log;
        log.refuse = c.refuse;
        log.attach(g);
        EXPECT_FALSE(g.editCell(c.row, c.col, "changed"));
        EXPECT_EQ(g.text(c.row, c.col), "keep");
        EXPECT_EQ(log.lines, c.expected);
        EXPECT_FALSE(g.isEditing());
    }
}

TEST(GridEvents, ComboPickPutsTheFirstColumnIntoTheCell) {
    GridData g(3, 7, 1, 0);
    g.setEditable(true);
    g.setColComboList(6, QStringLiteral("0\t不取费|10\t建筑工程|"));
    g.setText(1, 6, "0");
    g.setCurrentCell(1, 6);
    EventLog log;
    log.attach(g);
    EXPECT_TRUE(g.pickCell(1, 6, 1));
    EXPECT_EQ(g.text(1, 6), "10");
    EXPECT_EQ(log.lines,
              (QStringList{"before 1,6", "pick 1,6 #1 10/建筑工程 cell=10", "after 1,6 old=0 now=10"}));
    EXPECT_FALSE(g.pickCell(1, 6, 7));  // no such entry
    EXPECT_EQ(g.text(1, 6), "10");
}

TEST(GridEvents, EscapeAfterAPickRestoresTheCell) {
    GridData g(3, 2, 1, 0);
    g.setEditable(true);
    g.setComboList("a\tA|b\tB");
    g.setText(1, 1, "a");
    EventLog log;
    log.attach(g);
    g.setCurrentCell(1, 1);
    ASSERT_TRUE(g.beginEdit(1, 1));
    g.pickComboEntry(1);
    EXPECT_EQ(g.text(1, 1), "b");
    g.cancelEdit();
    EXPECT_EQ(g.text(1, 1), "a");
    EXPECT_FALSE(log.lines.join('\n').contains("after"));
}

TEST(GridEvents, CheckBoxToggleIsAnEdit) {
    GridData g(3, 2, 1, 0);
    g.setEditable(true);
    g.setCheckBoxCol(0, true);
    EventLog log;
    log.attach(g);
    EXPECT_TRUE(g.toggleCheck(2, 0));
    EXPECT_EQ(g.check(2, 0), CheckState::Ticked);
    EXPECT_TRUE(g.toggleCheck(2, 0));
    EXPECT_EQ(g.check(2, 0), CheckState::Cleared);
    EXPECT_FALSE(g.toggleCheck(2, 1));  // no box there
    EXPECT_EQ(log.lines.filter("after").size(), 2);
}

TEST(GridEvents, CursorKeysMouseButtonsAndResizes) {
    GridData g(5, 4, 1, 1);
    g.setEditable(true);
    EventLog log;
    log.attach(g);
    g.setCurrentCell(2, 2);
    g.setCurrentCell(2, 2);  // no move, no event
    g.setSelectionEnd(4, 3);
    EXPECT_EQ(g.selection(), (CellRange{2, 2, 4, 3}));
    g.setCurrentCell(3, 1);  // the selection collapses onto the new cell
    EXPECT_EQ(g.selection(), (CellRange{3, 1, 3, 1}));
    EXPECT_FALSE(g.userKeyDown(Qt::Key_Return));
    log.consumeKeys = true;
    EXPECT_TRUE(g.userKeyDown(Qt::Key_Home));
    g.beginEdit(3, 1);
    g.userKeyInEditor(Qt::Key_A);
    g.cancelEdit();
    g.userCellButton(3, 1);
    g.userDoubleClick(3, 2);
    g.userMouseUp(3, 2, Qt::RightButton);
    g.userResizeColumn(2, 1500);
    EXPECT_EQ(g.colWidthTwips(2), 1500);
    EXPECT_EQ(log.lines,
              (QStringList{"cursor 2,2", "cursor 3,1", QStringLiteral("key %1").arg(Qt::Key_Return),
                           QStringLiteral("key %1").arg(Qt::Key_Home), "before 3,1",
                           QStringLiteral("editkey 3,1 %1").arg(Qt::Key_A), "button 3,1", "dblclick 3,2",
                           QStringLiteral("mouseup 3,2 %1").arg(int(Qt::RightButton)), "resized 2"}));
}

TEST(GridCopy, CopyCarriesWhatAFileCarries) {
    GridData from(4, 3, 2, 1);
    fillCoordinates(from);
    from.setNode(2, true, 1);
    from.setNode(3, true, 2);
    from.setOutlineBar(true);
    from.setOutlineCol(1);
    from.setColWidthTwips(2, 900);
    from.setColHidden(1, true);
    from.setRowHidden(1, true);
    GridData to(9, 6, 0, 0);
    to.setColFormat(0, "0.00");
    to.setBackColor({0, 0, 8, 5}, Qt::yellow);
    to.copyFrom(from, true);
    EXPECT_EQ(to.rowCount(), 4);
    EXPECT_EQ(to.colCount(), 6);  // kept at least its previous columns
    EXPECT_EQ(to.fixedRows(), 2);
    EXPECT_EQ(to.fixedCols(), 1);
    EXPECT_EQ(to.text(3, 2), "3,2");
    EXPECT_EQ(to.text(3, 5), "");
    EXPECT_TRUE(to.isNode(3));
    EXPECT_EQ(to.outlineLevel(3), 2);
    EXPECT_TRUE(to.outlineBar());
    EXPECT_EQ(to.outlineCol(), 1);
    EXPECT_EQ(to.colWidthTwips(2), 900);
    EXPECT_TRUE(to.isColHidden(1));
    EXPECT_TRUE(to.isRowHidden(1));
    EXPECT_EQ(to.colFormat(0), "0.00");          // column settings that no file holds stay
    EXPECT_FALSE(to.backColor(1, 1).isValid());  // the rows are new
    to.copyFrom(from, false);
    EXPECT_EQ(to.colCount(), 3);
}

// Kept rows come back as they stood when kept, whatever the grid did since:
// every kind of text (short, long, shared, numbers), looks, pictures and
// tips, heights, outline and folding; and only into the grid that kept
// them, with the columns it had.
TEST(GridKeptRows, AppendedAsTheyStoodWhenKept) {
    GridData g(2, 4, 1, 0);
    const auto fill = [](GridData& grid) {
        GridData::Rebuild rebuild(grid);
        const QString longtext = QStringLiteral("一段比八个字节长得多的文字，两行共用");
        for (int i = 0; i < 4; ++i) {
            const int r = grid.appendRow();
            grid.setText(r, 0, QStringLiteral("a%1").arg(i));
            grid.setText(r, 1, longtext);
            grid.setNumber(r, 2, 1.5 * i);
            grid.setUtf8(r, 3, QByteArrayView("数量"));
            grid.setNode(r, true, i % 2 + 1);
        }
        grid.setBold(CellRange{2, 1, 2, 3}, true);
        grid.setBackColor(CellRange{3, 0, 3, 3}, QColor(10, 20, 30));
        grid.setCellToolTip(CellRange::cell(4, 2), QStringLiteral("提示"));
        grid.setRowHeightTwips(5, 600);
        grid.foldToLevel(1);
    };
    fill(g);
    const auto everything = [](const GridData& grid) {
        QStringList out;
        for (int r = 0; r < grid.rowCount(); ++r) {
            QString line = QStringLiteral("%1 %2 %3 %4 %5:")
                               .arg(grid.isNode(r))
                               .arg(grid.outlineLevel(r))
                               .arg(grid.isCollapsed(r))
                               .arg(grid.isRowHidden(r))
                               .arg(grid.rowHeightTwips(r));
            for (int c = 0; c < grid.colCount(); ++c)
                line += QStringLiteral(" [%1|%2|%3|%4]")
                            .arg(grid.text(r, c))
                            .arg(grid.isBold(r, c))
                            .arg(grid.backColor(r, c).name())
                            .arg(grid.cellToolTip(r, c));
            out << line;
        }
        return out;
    };
    const QStringList before = everything(g);
    const auto kept = g.keepRows(2);

    // The grid changes and loses the rows; the copy does not change.
    g.setText(2, 1, QStringLiteral("改"));
    g.setBold(CellRange{3, 0, 3, 3}, true);
    g.setCollapsed(2, false);
    g.setRowCount(2);
    g.appendRow();
    g.setRowCount(2);
    QSignalSpy inserted(&g, &GridData::rowsInserted);
    ASSERT_TRUE(g.appendKeptRows(*kept));
    EXPECT_EQ(inserted.count(), 1);
    EXPECT_EQ(everything(g), before);
    // Taken back twice: the second copy is the same again.
    g.setRowCount(2);
    ASSERT_TRUE(g.appendKeptRows(*kept));
    EXPECT_EQ(everything(g), before);

    GridData other(2, 4, 1, 0);
    EXPECT_FALSE(other.appendKeptRows(*kept));
    g.setRowCount(2);
    g.setColCount(5);
    EXPECT_FALSE(g.appendKeptRows(*kept));
    EXPECT_EQ(g.rowCount(), 2);
}
