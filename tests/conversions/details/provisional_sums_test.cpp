// The details of a fee line (暂列金额) in the demo template, unit 3: cell
// edits, inserting and deleting with renumbering, detail files and the
// total written back into the other-items table.
#include <QDir>
#include <QFile>

#include "../../sheet/sheet_fixture.h"
#include "calc/fee_display.h"
#include "conversions/provisional_sums.h"
#include "platform/files/program_folder.h"
#include "platform/grid/grid_file.h"
#include "platform/numbers/numbers.h"

namespace gj::test {
namespace {

using conversions::DetailEdit;

// Covers the detail list behind one fee line, kept both as zlje records and as rows of a grid.
// Records belong to a unit (glid) and a key (syid) and are numbered by id. Loading fills the grid,
// and edits, insertions and deletions change both sides, so the tests compare records() with
// shown() after a step. Detail files replace the current unit's records, and closing writes the
// sum into the fee table and recalculates it. The grid has to be prepared before it is loaded,
// because its hidden row names the field of each column.
const QString kKey = QStringLiteral("zlje");

// The grid layout behind the numbers in the tests: row 0 and the hidden row 1 are headers and
// details start at row 2. Columns 2, 5, 6 and 7 hold mc, gcl, dj and je, and the hidden column 9
// holds the id.
class ProvisionalSums : public SheetFixture {
protected:
    grid::GridData grid;

    void SetUp() override {
        SheetFixture::SetUp();
        if (HasFatalFailure()) return;
        // Some tests count the prompts, so those raised while the project was opened must not
        // remain.
        prompts().clear();
        d().execute(QStringLiteral("DELETE FROM zlje"));
        conversions::preparezljegrid(grid);
    }
    // The amount is stored as quantity times price, as the edits do it, so a seeded record is
    // consistent from the start.
    void detail(qint64 glid, int id, const QString& mc, double gcl, double dj, const QString& key = kKey) {
        d().execute(QStringLiteral("INSERT INTO zlje (glid, syid, id, mc, gcl, dj, je, hj) VALUES (?, ?, ?, ?, ?, ?, ?, 0)"),
                    {glid, key, id, mc, gcl, dj, gcl * dj});
    }
    // "id:mc:gcl:dj:je" of the key's records in a unit, by id.
    QStringList records(qint64 glid = 3, const QString& key = kKey) {
        QStringList out;
        for (db::Recordset r = d().query(QStringLiteral("SELECT id, mc, gcl, dj, je FROM zlje WHERE syid = ? AND glid = ? "
                                                        "ORDER BY id, rowid"),
                                         {key, glid});
             !r.eof(); r.moveNext()) {
            QStringList f;
            // Numbers go through plainText so that 100.0 compares as "100"; only field 1, the
            // name, is taken as it is.
            for (int i = 0; i < 5; ++i) f << (i == 1 ? r.field(i).toString() : num::plainText(r.field(i).toDouble()));
            out << f.join(QLatin1Char(':'));
        }
        return out;
    }
    // "mc:id" of the grid's detail rows.
    QStringList shown() {
        QStringList out;
        for (int r = 2; r < grid.rowCount(); ++r) out << grid.text(r, 2) + QLatin1Char(':') + grid.text(r, 9);
        return out;
    }
    // Three details worth 100 each, at rows 2 to 4, which makes the total 300.
    void three() {
        detail(3, 1, QStringLiteral("甲"), 1, 100);
        detail(3, 2, QStringLiteral("乙"), 2, 50);
        detail(3, 3, QStringLiteral("丙"), 4, 25);
        ASSERT_EQ(conversions::loadzlje(*s, grid, kKey), 3);
    }
    // Plays the grid's part in an edit: the new text is already in the cell when storezljecell()
    // runs, and the old one is handed over for comparison and for putting back.
    bool edit(int row, int col, const QString& text) {
        const QString old = grid.text(row, col);
        grid.setText(row, col, text);
        return conversions::storezljecell(*s, grid, kKey, row, col, old) == DetailEdit::Stored;
    }
    QString folder() { return conversions::detailfolder(); }
};

TEST_F(ProvisionalSums, LoadingShowsTheCurrentUnitsDetailsOfTheKeyInOrder) {
    // Inserted with id 2 first, so the expected order must come from the id.
    detail(3, 2, QStringLiteral("乙"), 2, 50);
    detail(3, 1, QStringLiteral("甲"), 1, 100);
    detail(4, 1, QStringLiteral("别的单位"), 1, 1);
    detail(3, 1, QStringLiteral("别的明细"), 1, 1, QStringLiteral("zgj"));
    EXPECT_EQ(conversions::loadzlje(*s, grid, kKey), 2);
    EXPECT_EQ(shown(), (QStringList{"甲:1", "乙:2"}));
    EXPECT_TRUE(grid.isRowHidden(1));
    // Row 1 holds the database field of each column; storing a cell depends on it.
    EXPECT_EQ(grid.text(1, 5), QStringLiteral("gcl"));
    EXPECT_EQ(grid.text(3, 7), QStringLiteral("100"));
    // Without records the grid keeps its rows.
    EXPECT_EQ(conversions::loadzlje(*s, grid, QStringLiteral("无")), 0);
    // Two header rows and the two details loaded before.
    EXPECT_EQ(grid.rowCount(), 4);
}

TEST_F(ProvisionalSums, AnEditStoresTheFieldAndTheAmountFollowsQuantityTimesPrice) {
    three();
    ASSERT_TRUE(edit(2, 5, QStringLiteral("3")));
    ASSERT_TRUE(edit(2, 6, QStringLiteral("40")));
    // 3 × 40; the amount cell was not edited but follows the other two.
    EXPECT_EQ(grid.text(2, 7), QStringLiteral("120"));
    ASSERT_TRUE(edit(2, 2, QStringLiteral("材料暂估")));
    // An amount typed is overwritten by quantity × price.
    ASSERT_TRUE(edit(2, 7, QStringLiteral("999")));
    EXPECT_EQ(grid.text(2, 7), QStringLiteral("120"));
    EXPECT_EQ(records(), (QStringList{"1:材料暂估:3:40:120", "2:乙:2:50:100", "3:丙:4:25:100"}));

    // A word in a number column is refused and the cell gets its text back;
    // the same text, a column without a field and a tampered field name
    // store nothing.
    grid.setText(3, 5, QStringLiteral("两"));
    // The old text passed in, "2", is what the refused cell shows again.
    EXPECT_EQ(conversions::storezljecell(*s, grid, kKey, 3, 5, QStringLiteral("2")), DetailEdit::NotNumber);
    EXPECT_EQ(grid.text(3, 5), QStringLiteral("2"));
    EXPECT_EQ(conversions::storezljecell(*s, grid, kKey, 3, 2, grid.text(3, 2)), DetailEdit::Unchanged);
    // glid decides which unit a record belongs to. If the header text were used unchecked, the
    // edit below would move the record out of unit 3.
    grid.setText(1, 8, QStringLiteral("glid"));
    EXPECT_FALSE(edit(3, 8, QStringLiteral("x")));
    EXPECT_EQ(records().value(1), QStringLiteral("2:乙:2:50:100"));
    // No record has left unit 3.
    EXPECT_EQ(d().scalar(QStringLiteral("SELECT count(*) FROM zlje WHERE glid <> 3")).toInt(), 0);
    // An empty price counts 0.
    ASSERT_TRUE(edit(4, 6, QString()));
    // Quantity 4 times 0; the empty text is accepted as a number and not refused.
    EXPECT_EQ(grid.text(4, 7), QStringLiteral("0"));
}

TEST_F(ProvisionalSums, InsertingAndDeletingRenumberWithoutEverSharingAnId) {
    three();
    // Above the first row: the new row is 1 and everything below moves down
    // with its own values.
    EXPECT_EQ(conversions::insertzljerow(*s, grid, kKey, 2), 2);
    // A new record has no name, quantity 1, price 0 and amount 0. The old ids 1 to 3 became 2 to 4
    // with their values unchanged.
    EXPECT_EQ(records(), (QStringList{"1::1:0:0", "2:甲:1:100:100", "3:乙:2:50:100", "4:丙:4:25:100"}));
    EXPECT_EQ(shown(), (QStringList{":1", "甲:2", "乙:3", "丙:4"}));
    // The three cells joined: quantity "1", price "0" and amount "0" give "100".
    EXPECT_EQ(grid.text(2, 5) + grid.text(2, 6) + grid.text(2, 7), QStringLiteral("100"));
    // From the header rows it goes to row 2 as well.
    EXPECT_EQ(conversions::insertzljerow(*s, grid, kKey, 0), 2);
    EXPECT_EQ(records().size(), 5);
    // The two inserted rows stand on top, so deleting row 2 twice takes both away and restores the
    // three details with ids 1 to 3.
    EXPECT_EQ(conversions::deletezljerow(*s, grid, kKey, 2), true);
    EXPECT_EQ(conversions::deletezljerow(*s, grid, kKey, 2), true);
    EXPECT_EQ(records(), (QStringList{"1:甲:1:100:100", "2:乙:2:50:100", "3:丙:4:25:100"}));
    // The middle one of three.
    EXPECT_TRUE(conversions::deletezljerow(*s, grid, kKey, 3));
    EXPECT_EQ(records(), (QStringList{"1:甲:1:100:100", "2:丙:4:25:100"}));
    // The ids in the grid close the gap too; otherwise the next edit of 丙 would look for id 3.
    EXPECT_EQ(shown(), (QStringList{"甲:1", "丙:2"}));
    // Rows 0 and 1 are no details.
    EXPECT_FALSE(conversions::deletezljerow(*s, grid, kKey, 1));
    EXPECT_FALSE(conversions::deletezljerow(*s, grid, kKey, 0));
    EXPECT_EQ(records().size(), 2);
    // At the end of the list, then an edit of the new row.
    EXPECT_EQ(conversions::insertzljerow(*s, grid, kKey, grid.rowCount()), 4);
    // The edit finds its record through the id the insertion put in the grid: 3, with quantity 1 ×
    // 80.
    ASSERT_TRUE(edit(4, 6, QStringLiteral("80")));
    EXPECT_EQ(records().value(2), QStringLiteral("3::1:80:80"));
}

TEST_F(ProvisionalSums, ADetailFileRoundTripsAndReplacesOnlyTheCurrentUnitsDetails) {
    three();
    // Another unit with the same key; opening a file must not touch it.
    detail(4, 1, QStringLiteral("四号单位"), 1, 7);
    const QString file = folder() + QStringLiteral("/明细.vxms");
    ASSERT_TRUE(conversions::savezljefile(grid, file));
    // Changed afterwards, then read back.
    ASSERT_TRUE(conversions::deletezljerow(*s, grid, kKey, 2));
    // After the deletion row 2 is 乙, so both the set of records and a value now differ from the
    // file.
    ASSERT_TRUE(edit(2, 5, QStringLiteral("10")));
    ASSERT_TRUE(conversions::openzljefile(*s, grid, kKey, file));
    EXPECT_EQ(records(), (QStringList{"1:甲:1:100:100", "2:乙:2:50:100", "3:丙:4:25:100"}));
    EXPECT_EQ(records(4), (QStringList{"1:四号单位:1:7:7"}));
    EXPECT_EQ(shown(), (QStringList{"甲:1", "乙:2", "丙:3"}));
    // The hidden header row and id column have to be hidden again after the grid was filled from a
    // file.
    EXPECT_TRUE(grid.isRowHidden(1));
    EXPECT_TRUE(grid.isColHidden(9));
    EXPECT_TRUE(prompts().texts().isEmpty());
    // The grid still edits the fields it stored.
    ASSERT_TRUE(edit(3, 6, QStringLiteral("60")));
    // 2 × 60. Storing works only if the field names and ids came back with the file.
    EXPECT_EQ(records().value(1), QStringLiteral("2:乙:2:60:120"));
}

TEST_F(ProvisionalSums, AFileOutsideTheFolderDamagedOrWithAWordForANumberChangesNothing) {
    three();
    const QString outside = tempDir() + QStringLiteral("/外面.vxms");
    // A well-formed file, so its place outside the folder is the reason for the refusal.
    ASSERT_TRUE(grid::saveGridFile(grid, outside));
    grid::GridData words;
    // Works on a copy, so the shown grid keeps its number and can be compared afterwards.
    grid::copyGrid(grid, words);
    words.setText(3, 6, QStringLiteral("五十"));
    const QString wordfile = folder() + QStringLiteral("/文字.vxms");
    ASSERT_TRUE(grid::saveGridFile(words, wordfile));
    const QString damaged = folder() + QStringLiteral("/坏.vxms");
    {
        // The inner block closes the file and so writes it out before it is opened for reading.
        QFile f(damaged);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("{\"format\": \"gujia-grid\", \"version\": 1, \"rows\": [");
    }
    const QStringList before = records();
    // The second path begins with the folder but leads out of it through "..", so comparing the
    // beginning of the path would not be enough.
    for (const QString& path : {outside, folder() + QStringLiteral("/../外面.vxms"), wordfile, damaged,
                                folder() + QStringLiteral("/没有.vxms")}) {
        SCOPED_TRACE(path.toStdString());
        prompts().clear();
        EXPECT_FALSE(conversions::openzljefile(*s, grid, kKey, path));
        // One prompt per attempt; the list is cleared at the start of each round.
        EXPECT_EQ(prompts().texts().size(), 1);
        EXPECT_EQ(records(), before);
        EXPECT_EQ(shown(), (QStringList{"甲:1", "乙:2", "丙:3"}));
    }
    prompts().clear();
    // Saving is bound to the same folder as opening, and a refusal leaves no file behind.
    EXPECT_FALSE(conversions::savezljefile(grid, tempDir() + QStringLiteral("/另存.vxms")));
    EXPECT_FALSE(QFile::exists(tempDir() + QStringLiteral("/另存.vxms")));
    EXPECT_EQ(prompts().texts().size(), 1);
}

TEST_F(ProvisionalSums, ClosingWritesKeyMarkAndTotalIntoTheFeeLineAndRecalculates) {
    s->feetablekind = 3;
    // Fills grid 11 with the other-items table, where the fee line is looked up next.
    calc::xscsb(*s, QStringLiteral("qtxmf"));
    grid::GridData& fees = g(11);
    const int line = fees.findRow(QStringLiteral("暂列金额"), fees.fixedRows(), 2);
    ASSERT_GE(line, fees.fixedRows());
    // closezlje() is given no line, so it goes by the current cell of the fee grid.
    fees.setCurrentCell(line, 2);
    // The last column of the fee grid holds the rowid, which lets the checks read the stored line
    // directly.
    const QString rowid = fees.text(line, fees.colCount() - 1);
    auto stored = [&](const QString& field) {
        return d().scalar(QStringLiteral("SELECT %1 FROM qtxmf WHERE syid = 3 AND rowid = ?").arg(field), {rowid}).toString();
    };
    // No detail: 0 and "明细".
    EXPECT_EQ(conversions::closezlje(*s, grid, kKey), 0);
    EXPECT_EQ(stored(QStringLiteral("lb")), QStringLiteral("明细"));
    EXPECT_EQ(stored(QStringLiteral("gs")), QStringLiteral("0"));
    EXPECT_EQ(stored(QStringLiteral("st")), kKey);

    three();
    ASSERT_TRUE(edit(2, 6, QStringLiteral("120.5")));
    // 1 × 120.5 + 2 × 50 + 4 × 25 = 320.5.
    EXPECT_DOUBLE_EQ(conversions::closezlje(*s, grid, kKey), 320.5);
    EXPECT_EQ(stored(QStringLiteral("gs")), QStringLiteral("320.5"));
    EXPECT_EQ(fees.text(line, 4), QStringLiteral("明细"));
    // The table was recalculated: the line's amount is the total.
    EXPECT_DOUBLE_EQ(d().scalar(QStringLiteral("SELECT je FROM qtxmf WHERE syid = 3 AND rowid = ?"), {rowid}).toDouble(),
                     320.5);
}

TEST_F(ProvisionalSums, TheShippedDetailFileOpensIntoTheDemoUnit) {
    const QString shipped = dataBuild() + QStringLiteral("/措施文件/演示暂列金额明细.vxms");
    ASSERT_TRUE(QFile::exists(shipped));
    const QString file = folder() + QStringLiteral("/演示暂列金额明细.vxms");
    // QFile::copy does not overwrite, so a copy left in the folder would make the next step fail.
    QFile::remove(file);
    // Copied first, because openzljefile() accepts files from the detail folder only.
    ASSERT_TRUE(QFile::copy(shipped, file));
    ASSERT_TRUE(conversions::openzljefile(*s, grid, kKey, file));
    // Two header rows and at least one detail.
    ASSERT_GE(grid.rowCount(), 3);
    double sum = 0;
    for (const QString& r : records()) {
        const QStringList f = r.split(QLatin1Char(':'));
        // The stored amount must match its own quantity and price, fields 2 and 3 of the joined
        // record.
        EXPECT_DOUBLE_EQ(f[4].toDouble(), f[2].toDouble() * f[3].toDouble()) << r.toStdString();
        sum += f[4].toDouble();
    }
    // The total read from the grid must equal the sum of the stored amounts.
    EXPECT_DOUBLE_EQ(conversions::zljetotal(grid), sum);
    EXPECT_GT(sum, 0);
}

}  // namespace
}  // namespace gj::test
