// Item features of a bill (loadfeatures, savefeatures, the feature text),
// the feature line of 插入 on grid 3 and the notes of the note box.
#include <vector>

#include "lower_tabs_fixture.h"
#include "sheet/bill_features.h"
#include "sheet/command_hooks.h"
#include "sheet/row_insert.h"

using namespace gj;

namespace {

using Features = test::LowerTabsFixture;

// Exercises the feature lines of a bill in grid 3 and the notes shown for a row. Lines come from
// the library until savefeatures stores them in tznr; the ticked ones are composed into numbered
// text kept in tjb.xmtz. loadfeatures has to fill grid 3 before savefeatures reads it, and the
// current cell of grid 3 tells which line was edited. The cursor in grid 1 picks the row that
// inserting and the notes work on.
const QString kCrlf = QStringLiteral("\r\n");

// One grid row: name, unit and value go to columns 0 to 2, column 3 stays empty and the tick goes
// to column 4 as "1" or "0".
struct Line {
    const char* name;
    const char* unit;
    const char* value;
    bool ticked;
};

// what is printed when a case fails; text is the whole expected result, with CRLF between lines
// and none at the end.
struct ComposeCase {
    const char* what;
    std::vector<Line> lines;
    const char* text;
};

TEST_F(Features, ComposesTheTextOfTickedNamedLines) {
    const ComposeCase cases[] = {
        {"a text value takes ':', a number '=' and its unit",
         {{"混凝土强度等级", "", "C30", true}, {"厚度", "mm", "100", true}},
         "1.混凝土强度等级:C30\r\n2.厚度=100mm"},
        {"a name beginning with a digit keeps its own number, the counter still goes up",
         {{"1.部位", "", "基础", true}, {"材料", "", "砖", true}},
         "1.部位:基础\r\n2.材料:砖"},
        {"unticked and unnamed lines give no line and use no number",
         {{"甲", "", "1", false}, {"", "m", "2", true}, {"乙", "", "x", true}},
         "1.乙:x"},
        {"an empty value is no number", {{"做法", "", "", true}}, "1.做法:"},
    };
    for (const ComposeCase& c : cases) {
        // A fresh grid for each case keeps lines of the previous one out of the text.
        grid::GridData grid;
        sheet::featuregridlayout(grid);
        for (const Line& l : c.lines) {
            const int r = grid.appendRow();
            grid.setRowTexts(
                r, 0,
                {QString::fromUtf8(l.name), QString::fromUtf8(l.unit), QString::fromUtf8(l.value), QString(),
                 l.ticked ? QStringLiteral("1") : QStringLiteral("0")});
        }
        EXPECT_EQ(sheet::composefeatures(grid), QString::fromUtf8(c.text)) << c.what;
    }
}

TEST_F(Features, ABillWithoutLinesShowsTheLibraryFeaturesUnstored) {
    sheet::loadfeatures(*s, kBill);
    EXPECT_EQ(column(3, 0), (QStringList{"土壤类别", "挖土深度", "弃土运距"}));
    EXPECT_EQ(column(3, 1), (QStringList{"", "m", "km"}));
    // Row 0 is the header and row 1 is hidden, so feature lines start at row 2. An empty grid
    // therefore has 2 rows, and three lines make 5.
    EXPECT_TRUE(g(3).isRowHidden(1));
    // Showing library lines must not write them: tznr stays empty until a save.
    EXPECT_EQ(d().scalar("SELECT count(*) FROM tznr").toInt(), 0);
    // A bill unknown to the library gives an empty grid; an empty id does nothing.
    d().execute("UPDATE tjb SET debh = '999999999' WHERE id = ?", {kBill});
    sheet::loadfeatures(*s, kBill);
    EXPECT_EQ(g(3).rowCount(), 2);
    sheet::loadfeatures(*s, 0);
    EXPECT_EQ(g(3).rowCount(), 2);
}

TEST_F(Features, TheFirstSaveStoresEveryLineAndTicksTheEditedOne) {
    g(1).setCurrentCell(gridrow(1, kBill), 2);
    sheet::loadfeatures(*s, kBill);
    // Row 3 is the second line, 挖土深度, because lines start at row 2.
    g(3).setText(3, 2, QStringLiteral("4"));
    // Only the line of the current cell gets ticked by the save, so the cursor must be set before
    // savefeatures.
    g(3).setCurrentCell(3, 2);  // the value of 挖土深度 was typed
    EXPECT_TRUE(sheet::savefeatures(*s, kBill));

    // The unticked first line uses no number, so the depth is number 1; 4 is numeric and takes "="
    // and the unit m.
    EXPECT_EQ(d().scalar("SELECT xmtz FROM tjb WHERE id = ?", {kBill}).toString(),
              QStringLiteral("1.挖土深度=4m"));
    db::Recordset r = d().query("SELECT mc, dw, tz, sc FROM tznr WHERE id = ? ORDER BY stid", {kBill});
    QStringList stored;
    for (; !r.eof(); r.moveNext())
        stored << QStringList{r.text(QStringLiteral("mc")), r.text(QStringLiteral("dw")),
                              r.text(QStringLiteral("tz")), r.field(3).toString()}
                      .join(QLatin1Char('/'));
    // All three lines are stored in stid order as name/unit/value/tick, with the tick set on the
    // edited line alone.
    EXPECT_EQ(stored, (QStringList{"土壤类别///0", "挖土深度/m/4/1", "弃土运距/km//0"}));
    EXPECT_EQ(view().featuretext, QStringLiteral("1.挖土深度=4m"));
    EXPECT_EQ(view().featureback, sheet::kStoredText);
    // The grid shows the stored lines, unit and value light yellow, the line kept.
    EXPECT_FALSE(cell(3, 2, 5).isEmpty());
    EXPECT_EQ(g(3).backColor(4, 1), sheet::kFeatureCells);
    EXPECT_EQ(g(3).backColor(4, 2), sheet::kFeatureCells);
    EXPECT_EQ(g(3).currentRow(), 3);
    EXPECT_GE(refreshed, 1);

    // A later edit ticks its stored line and adds no line.
    g(3).setText(2, 2, QStringLiteral("三类土"));
    g(3).setCurrentCell(2, 2);
    EXPECT_TRUE(sheet::savefeatures(*s, kBill));
    EXPECT_EQ(d().scalar("SELECT count(*) FROM tznr WHERE id = ?", {kBill}).toInt(), 3);
    EXPECT_NE(d().scalar("SELECT sc FROM tznr WHERE id = ? AND mc = '土壤类别'", {kBill}).toInt(), 0);
    // 土壤类别 stands before the depth and is now ticked, so it takes number 1 and moves the depth to
    // 2.
    EXPECT_EQ(d().scalar("SELECT xmtz FROM tjb WHERE id = ?", {kBill}).toString(),
              QStringLiteral("1.土壤类别:三类土") + kCrlf + QStringLiteral("2.挖土深度=4m"));
}

TEST_F(Features, InsertOnTheFeaturesGridAddsALineAfterStoringTheShownOnes) {
    s->window.uppertab = 1;
    select(kBill, 1);
    ASSERT_EQ(g(3).rowCount(), 5);  // the library's three lines
    // The insert command carries no grid number; curgrid directs it to the features grid.
    s->curgrid = 3;
    ASSERT_TRUE(sheet::runsheetcommand(*s, QStringLiteral("miEinsert")));
    // Three library lines are stored first and the new one makes four. With the two top rows the
    // grid has 6 rows, the new line being row 5.
    EXPECT_EQ(d().scalar("SELECT count(*) FROM tznr WHERE id = ?", {kBill}).toInt(), 4);
    EXPECT_EQ(g(3).rowCount(), 6);
    EXPECT_EQ(g(3).currentRow(), 5);
    EXPECT_TRUE(cell(3, 5, 0).isEmpty());
    EXPECT_EQ(g(3).backColor(5, 2), sheet::kFeatureCells);
    // No bill under the cursor: nothing is added.
    g(1).setCurrentCell(1, 2);
    EXPECT_EQ(sheet::insertrow(*s, 3, 3), 0);
    // Counting without a bill id also catches a line stored under some other id.
    EXPECT_EQ(d().scalar("SELECT count(*) FROM tznr").toInt(), 4);
}

// row is the tjb id to put the cursor on, index the button passed to shownotes; an empty text
// means the box must end up empty.
struct NoteCase {
    const char* what;
    qint64 row;
    int index;
    QString text;
};

TEST_F(Features, NotesOfTheRowByButton) {
    const QString twice = kCrlf + kCrlf;
    const NoteCase cases[] = {
        {"a quota's work content and appendix", kQuota, 0,
         "[工作内容]：" + twice + "1. 挖土、装土或抛土于槽边1m以外；2. 修整底边；3. 槽、坑底夯实。" + twice +
             "[附注说明]：" + twice + "挖土深度超过1.5m时，人工乘以系数1.10。"},
        {"a bill's calculation rule", kBill, 0, "[计算规则]：" + twice + "按设计图示尺寸以体积计算"},
        {"附注说明 shows nothing", kQuota, 2, QString()},
        {"the errata", kErrata, 3, "[勘误记录]：" + kCrlf + "2024年勘误：电焊条用量由6.80kg改为7.20kg。"},
        {"a division has no library code: nothing", kDivision, 0, QString()},
    };
    for (const NoteCase& c : cases) {
        g(1).setCurrentCell(gridrow(1, c.row), 2);
        // The old text makes the empty cases meaningful: the note must be cleared, not just left
        // unset.
        view().note = QStringLiteral("old");
        sheet::shownotes(*s, c.index);
        EXPECT_EQ(view().note, c.text) << c.what;
        EXPECT_EQ(view().noteoption, c.index) << c.what;
    }
}

TEST_F(Features, TheChapterNoteIsTheTopChapters) {
    // The expected note is read from the library's top chapter row, so the test doesn't repeat its
    // wording.
    const QString top =
        s->libraries.quotalibdb->scalar("SELECT note FROM desyb WHERE syid = '001000000'").toString();
    ASSERT_FALSE(top.isEmpty());
    g(1).setCurrentCell(gridrow(1, kQuota), 2);
    sheet::shownotes(*s, 1);
    EXPECT_EQ(view().note, top);
    // Libraries whose items go by id look the chapter up by deid.
    d().execute("UPDATE tjb SET debh = 'nothing' WHERE id = ?", {kQuota});
    // The code 'nothing' matches no item, so with this flag set the chapter can be found only
    // through deid.
    s->libraries.libversionflag = true;
    sheet::shownotes(*s, 1);
    EXPECT_EQ(view().note, top);
    // Back to lookup by code: the same row now finds no chapter, and the note shown before must
    // disappear.
    s->libraries.libversionflag = false;
    sheet::shownotes(*s, 1);
    EXPECT_TRUE(view().note.isEmpty());
}

}  // namespace
