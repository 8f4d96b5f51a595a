// The audit comparer's engine on two small projects that differ on every
// tab: loading both sides, the column layouts, the comparison sheets with
// their remarks and differences, the bold marks and labels of the approved
// grid, the cached comparison files and the audit workbook.
#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>

#include "platform/db/database.h"
#include "platform/db/recordset.h"
#include "platform/files/program_folder.h"
#include "platform/grid/grid_data.h"
#include "platform/numbers/numbers.h"
#include "project/project_schema.h"
#include "exchange/scripts/workbook_merge.h"
#include "platform/ui/desktop_open.h"
#include "platform/ui/messages.h"
#include "reports/engine/xlsx_cells.h"
#include "sheet/sheet_loader.h"
#include "support/test_support.h"
#include "tools/comparer/audit_projects.h"
#include "tools/comparer/comparer.h"

namespace gj::test {
namespace {

using tools::Comparer;

QByteArray hashof(const QString& path) {
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

int rowwith(const grid::GridData& g, int col, const QString& text, int from = 0) { return g.findRow(text, from, col); }

class ComparerTest : public ::testing::Test {
protected:
    QString submitted, approved;
    QStringList messages;
    std::unique_ptr<Comparer> c;

    void SetUp() override {
        submitted = submittedproject();
        approved = approvedproject();
        c = std::make_unique<Comparer>();
        c->inform = [this](const QString& m) { messages << m; };
        c->loadfile(0, submitted);
        c->loadfile(1, approved);
        ASSERT_TRUE(messages.isEmpty()) << messages.join('\n').toStdString();
    }
    void TearDown() override { c.reset(); }

    grid::GridData& sheet() { return c->vsgrid1(); }
    int remarkcol() { return sheet().colCount() - 1; }
    // The sheet row (after preparation) whose column col holds text.
    int sheetrow(const QString& text, int col = 2) { return rowwith(sheet(), col, text, 1); }
};

TEST_F(ComparerTest, OpeningSidesListsUnitsTabsAndRefusesTheSameFile) {
    EXPECT_EQ(c->unitlist(0), (QStringList{QStringLiteral("3 |土建"), QStringLiteral("12|安装")}));
    EXPECT_EQ(c->sideunit(0), 3);
    // The tab bar follows 选项页; 其他项目费 is always shown.
    EXPECT_FALSE(c->tabvisible(2));
    EXPECT_TRUE(c->tabvisible(6));
    EXPECT_EQ(c->tabcaption(6), QStringLiteral("其他项目费"));
    EXPECT_EQ(c->tabcaption(1), QStringLiteral("分部分项"));

    c->loadfile(1, submitted);
    EXPECT_EQ(messages, QStringList{QStringLiteral("对审文件不能选择相同的文件！")});
    EXPECT_EQ(c->sidepath(1), approved);

    // A new submitted file resets the approved side: tools are refused.
    messages.clear();
    c->loadfile(0, submitted);
    EXPECT_FALSE(c->sideloaded(1));
    EXPECT_FALSE(c->toolclick(QStringLiteral("but1")));
    EXPECT_EQ(messages, QStringList{QStringLiteral("请选择对比文件后才可以进行对比!")});

    // A damaged file is told and leaves the side as it was.
    const QString bad = tempDir() + QStringLiteral("/坏文件.vxqd");
    QFile f(bad);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray(4096, 'x'));
    f.close();
    messages.clear();
    c->loadfile(1, bad);
    EXPECT_EQ(messages.size(), 1);
    EXPECT_FALSE(c->sideloaded(1));
}

TEST_F(ComparerTest, ColumnLayoutAndHeadingRows) {
    grid::GridData& L = c->mstj(0);
    // Captions split at the first "-"; a caption without one fills both rows.
    EXPECT_EQ(L.text(0, 8), QStringLiteral("单价(元)"));
    EXPECT_EQ(L.text(1, 8), QStringLiteral("综合单价"));
    EXPECT_EQ(L.text(0, 4), QStringLiteral("名称"));
    EXPECT_EQ(L.text(1, 4), QStringLiteral("名称"));
    EXPECT_TRUE(L.isCheckBoxCol(10));  // 是否暂估, no "check" format
    EXPECT_EQ(L.colFormat(7), QStringLiteral("0.000"));
    EXPECT_TRUE(L.isColHidden(1));
    EXPECT_TRUE(L.isColHidden(6));
    EXPECT_TRUE(L.isRowHidden(2));
    EXPECT_EQ(L.colWidthTwips(4), 3000);
    // The hidden layout row (计算式) is no column.
    EXPECT_EQ(rowwith(L, 2, QStringLiteral("jsgs")), -1);
    EXPECT_EQ(L.text(2, L.colCount() - 1), QStringLiteral("id"));

    // Heading row: no prices, a quantity of 1 cleared; bills folded.
    const int head = rowwith(L, 2, QStringLiteral("A.1"), 3);
    ASSERT_GE(head, 3);
    EXPECT_EQ(L.text(head, 8), QString());
    EXPECT_EQ(L.text(head, 7), QString());
    EXPECT_EQ(L.text(head, 9), QStringLiteral("100"));
    const int quota = rowwith(L, 2, QStringLiteral("1-1"), 3);
    EXPECT_TRUE(L.isHiddenByOutline(quota));
    EXPECT_FALSE(L.isHiddenByOutline(rowwith(L, 2, QStringLiteral("010101001"), 3)));

    // Sheet 10 heading with quantity 2 keeps it; tab 8 uses layout 10.
    c->choosetab(2);
    EXPECT_EQ(L.text(rowwith(L, 2, QStringLiteral("B.1"), 3), 7), QStringLiteral("2"));
    c->choosetab(7);
    EXPECT_EQ(L.text(2, 5), QStringLiteral("jzf"));
    EXPECT_EQ(L.text(0, 5), QStringLiteral("金额(元)"));
}

TEST_F(ComparerTest, ItemSheetComparison) {
    c->comparetab(1);
    grid::GridData& S = sheet();
    struct Case {
        const char* code;
        const char* remark;
        const char* approvedqty;
        const char* qtydiff;
        const char* totaldiff;
    };
    const Case cases[] = {
        {"010101001", "工程量不相同;单价不相同;合价不相同", "120", "20", "62.00"},
        {"010101002", "合价不相同", "50", "", "20.00"},
        {"010101003", "漏项的清单", "", "", ""},
        // Two approved records with this code: the first counts.
        {"010101004", "工程量不相同;合价不相同", "12", "2", "2.00"},
        {"010101009", "增加的清单", "5", "", ""},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.code);
        const int r = sheetrow(QString::fromUtf8(k.code));
        ASSERT_GE(r, 1);
        EXPECT_EQ(S.text(r, remarkcol()), QString::fromUtf8(k.remark));
        EXPECT_EQ(S.text(r, 10), QString::fromUtf8(k.approvedqty));
        EXPECT_EQ(S.text(r, 13), QString::fromUtf8(k.qtydiff));
        EXPECT_EQ(S.text(r, 14), QString::fromUtf8(k.totaldiff));
    }
    // Only bills stay on sheet 1, the separator row included.
    EXPECT_EQ(S.text(0, 13), QStringLiteral("工程量差额"));
    EXPECT_EQ(S.text(0, remarkcol()), QStringLiteral("对比意见"));
    for (int r = 1; r < S.rowCount(); ++r) EXPECT_EQ(S.text(r, 3), QStringLiteral("清单")) << r;
    EXPECT_TRUE(S.isBold(sheetrow(QStringLiteral("010101002")), 12));
    EXPECT_FALSE(S.isBold(sheetrow(QStringLiteral("010101002")), 10));

    // Marks in the approved grid: bold differing figures, the first row of a
    // repeated code only, the extra bill labelled.
    grid::GridData& R = c->mstj(1);
    const int r1 = rowwith(R, 2, QStringLiteral("010101001"), 3);
    for (int col : {7, 8, 9}) EXPECT_TRUE(R.isBold(r1, col)) << col;
    const int dup = rowwith(R, 2, QStringLiteral("010101004"), 3);
    EXPECT_TRUE(R.isBold(dup, 7));
    EXPECT_FALSE(R.isBold(rowwith(R, 2, QStringLiteral("010101004"), dup + 1), 7));
    EXPECT_EQ(R.text(rowwith(R, 2, QStringLiteral("010101009"), 3), R.colCount() - 3), QStringLiteral("增加的清单"));
}

// Codes are matched without regard to case, and the comparison file holds
// the approved grid as the comparison left it: every cell, bold and
// underlined cell and outline level read back the same.
TEST_F(ComparerTest, CodesMatchWithoutCaseAndTheComparisonFileHoldsTheGrid) {
    {
        db::Database d;
        d.open(submitted, db::OpenMode::ReadWrite);
        d.execute(QStringLiteral("INSERT INTO tjb (id,glid,bg,syid,lbid,lb,delb,deh,mc,dw,gcl,dj,hj) "
                                 "VALUES (7,3,1,7,3,'清单',1,'01010A005','场地碾压','m2',3,2,6)"));
        d.open(approved, db::OpenMode::ReadWrite);
        d.execute(QStringLiteral("INSERT INTO tjb (id,glid,bg,syid,lbid,lb,delb,deh,mc,dw,gcl,dj,hj) "
                                 "VALUES (109,3,1,8,3,'清单',1,'01010a005','场地碾压','m2',4,2,8)"));
    }
    c->loadfile(0, submitted);
    c->loadfile(1, approved);
    c->comparetab(1);
    EXPECT_EQ(sheet().text(sheetrow(QStringLiteral("01010A005")), remarkcol()),
              QStringLiteral("工程量不相同;合价不相同"));
    EXPECT_EQ(sheetrow(QStringLiteral("01010a005")), -1);  // matched: not an added bill

    const grid::GridData& R = c->mstj(1);
    grid::GridData back;
    ASSERT_TRUE(Comparer::loadcomparison(back, c->comparisonfile(1)));
    ASSERT_EQ(back.rowCount(), R.rowCount());
    ASSERT_EQ(back.colCount(), R.colCount());
    int marked = 0;
    for (int r = 0; r < R.rowCount(); ++r) {
        EXPECT_EQ(back.outlineLevel(r), R.outlineLevel(r)) << r;
        EXPECT_EQ(back.isNode(r), R.isNode(r)) << r;
        for (int col = 0; col < R.colCount(); ++col) {
            EXPECT_EQ(back.text(r, col), R.text(r, col)) << r << "," << col;
            EXPECT_EQ(back.isBold(r, col), R.isBold(r, col)) << r << "," << col;
            EXPECT_EQ(back.isUnderlined(r, col), R.isUnderlined(r, col)) << r << "," << col;
            marked += R.isBold(r, col) ? 1 : 0;
        }
    }
    EXPECT_GE(marked, 5);
}

// A code the approved file holds twice is matched by the row stored first,
// however the database's index orders the two.
TEST_F(ComparerTest, ACodeHeldTwiceIsMatchedByTheRowStoredFirst) {
    {
        db::Database d;
        d.open(submitted, db::OpenMode::ReadWrite);
        d.execute(QStringLiteral("INSERT INTO tjb (id,glid,bg,syid,lbid,lb,delb,deh,mc,dw,gcl,dj,hj,id1) "
                                 "VALUES (8,3,1,8,3,'清单',1,'0199X0001','重复的清单','m2',3,2,6,5)"));
        d.open(approved, db::OpenMode::ReadWrite);
        const QString row = QStringLiteral("INSERT INTO tjb (id,glid,bg,syid,lbid,lb,delb,deh,mc,dw,gcl,dj,hj,id1) "
                                           "VALUES (%1,3,1,%2,3,'清单',1,'0199X0001','重复的清单','m2',%3,2,%4,%5)");
        // Stored first, after the other in the index (its id1 is larger).
        d.execute(row.arg(201).arg(9).arg(4).arg(8).arg(9));
        d.execute(row.arg(202).arg(10).arg(5).arg(10).arg(1));
    }
    c->loadfile(0, submitted);
    c->loadfile(1, approved);
    c->comparetab(1);
    const int r = sheetrow(QStringLiteral("0199X0001"));
    ASSERT_GE(r, 0);
    EXPECT_EQ(sheet().text(r, 10), QStringLiteral("4"));
    EXPECT_EQ(sheet().text(r, 12), QStringLiteral("8"));
    EXPECT_EQ(sheet().text(r, remarkcol()), QStringLiteral("工程量不相同;合价不相同"));
}

TEST_F(ComparerTest, QuotaItemsOnSheets10And19) {
    c->choosetab(2);
    c->comparetab(2);
    EXPECT_EQ(sheet().text(sheetrow(QStringLiteral("17-1")), remarkcol()), QStringLiteral("工程量不相同;合价不相同"));
    EXPECT_EQ(sheet().text(sheetrow(QStringLiteral("17-9")), remarkcol()), QStringLiteral("增加的子目"));
    EXPECT_EQ(sheetrow(QStringLiteral("N-1")), -1);  // a note is not compared and leaves the sheet
    EXPECT_EQ(sheet().text(sheetrow(QStringLiteral("B.1")), remarkcol()), QString());

    c->choosetab(8);
    c->comparetab(8);
    EXPECT_EQ(sheetrow(QStringLiteral("18-9")), -1);  // sheet 19 lists bills only
    EXPECT_EQ(sheet().text(sheetrow(QStringLiteral("011801009")), remarkcol()), QStringLiteral("增加的清单"));
    EXPECT_EQ(sheet().text(sheetrow(QStringLiteral("011801001")), remarkcol()), QString());
}

TEST_F(ComparerTest, FeeTabs) {
    struct Case {
        int tab;
        const char* name;
        const char* remark;
        int diffcol;
        const char* diff;
    };
    const Case cases[] = {
        {3, "安全文明施工费", "费率不同;金额不相同", 15, "20.00"},
        {3, "夜间施工增加费", "公式不相同", 15, ""},  // rgf vs RGF elsewhere is no difference
        {3, "二次搬运费", "漏项的", 15, ""},
        {6, "暂列金额", "", 15, ""},
        {6, "计日工", "金额不相同", 15, "50.00"},
        {5, "分部分项工程费", "", 10, ""},
        {5, "税金", "金额不相同", 10, "5.00"},
        {7, "土建工程", "", 15, "0.00"},
        {7, "安装工程", "安装费不相同;金额不相同", 15, "100.00"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(std::string(k.name) + " tab " + std::to_string(k.tab));
        c->choosetab(k.tab);
        c->comparetab(k.tab);
        const int r = sheetrow(QString::fromUtf8(k.name));
        ASSERT_GE(r, 1);
        EXPECT_EQ(sheet().text(r, remarkcol()), QString::fromUtf8(k.remark));
        EXPECT_EQ(sheet().text(r, k.diffcol), QString::fromUtf8(k.diff));
        for (int row = 0; row < sheet().rowCount(); ++row)
            EXPECT_FALSE(sheet().text(row, remarkcol()).startsWith(QStringLiteral("增加的")));
    }
    // Bold in the approved grid: tab 7 installation column of its row.
    c->choosetab(7);
    c->comparetab(7);
    grid::GridData& R = c->mstj(1);
    const int r = rowwith(R, 2, QStringLiteral("安装工程"), 3);
    EXPECT_TRUE(R.isBold(r, 7));
    EXPECT_TRUE(R.isBold(r, 9));
    EXPECT_FALSE(R.isBold(r, 5));
}

TEST_F(ComparerTest, ResourceTab) {
    c->choosetab(4);
    grid::GridData& L = c->mstj(0);
    const int lr = rowwith(L, 1, QStringLiteral("R001"), 3);
    EXPECT_EQ(L.text(lr, 5), QStringLiteral("15"));  // both consumption rows summed
    c->comparetab(4);
    const int r = sheetrow(QStringLiteral("R001"), 1);
    ASSERT_GE(r, 1);
    EXPECT_EQ(sheet().text(r, remarkcol()), QStringLiteral("消耗量不同"));
    EXPECT_EQ(sheet().text(r, 21), QStringLiteral("5.00"));
    EXPECT_EQ(sheet().text(r, 22), QStringLiteral("-150.00"));
    EXPECT_EQ(sheet().text(r, 23), QStringLiteral("-400.00"));
    EXPECT_EQ(sheet().text(sheetrow(QStringLiteral("C001"), 1), remarkcol()), QStringLiteral("市场价不相同"));
    EXPECT_EQ(sheet().text(sheetrow(QStringLiteral("C002"), 1), remarkcol()), QStringLiteral("漏项的"));
    EXPECT_TRUE(c->mstj(1).isBold(rowwith(c->mstj(1), 1, QStringLiteral("R001"), 3), 5));
}

// Consumption is compared at the four decimals it is rounded to: summed
// from other rows or held to more places it is the same consumption on
// both sides; a difference in the fourth decimal is one. The same
// consumption on both sides differs by nothing in the sheet, and the
// approved one shows as the submitted one does (69.43749 is 69.437 on both
// sides, though it is 69.4375 to four decimals).
TEST_F(ComparerTest, ConsumptionIsComparedAtFourDecimals) {
    struct Case {
        const char* code;
        QList<double> left, right;  // the unit's consumption rows
        bool differs;
    };
    const Case cases[] = {
        {"X001", {1.23456}, {1.23456}, false},
        {"X002", {0.3}, {0.1, 0.2}, false},  // 0.1 + 0.2 is not 0.3 in binary
        {"X003", {1.23456}, {1.23459}, false},  // 1.2346 on both sides
        {"X004", {1.23456}, {1.2347}, true},
        {"X005", {69.43749}, {69.43749}, false},
    };
    for (int side = 0; side < 2; ++side) {
        db::Database d;
        d.open(side == 0 ? submitted : approved, db::OpenMode::ReadWrite);
        for (const Case& k : cases) {
            d.execute(QStringLiteral("INSERT INTO cjb (cjid,mc,xhgg,dw,dedj,scdj,sc,zc,zcf,note) "
                                     "VALUES (?,'钢材','','t',4000,4200,2,0,'','')"),
                      {QString::fromLatin1(k.code)});
            for (double shl : side == 0 ? k.left : k.right)
                d.execute(QStringLiteral("INSERT INTO rcj1 (cjid,lb,shl,glid) VALUES (?,'材料',?,3)"),
                          {QString::fromLatin1(k.code), shl});
        }
    }
    c->loadfile(0, submitted);
    c->loadfile(1, approved);
    c->choosetab(4);
    c->comparetab(4);
    for (const Case& k : cases) {
        SCOPED_TRACE(k.code);
        const int r = sheetrow(QString::fromLatin1(k.code), 1);
        ASSERT_GE(r, 1);
        EXPECT_EQ(sheet().text(r, remarkcol()), k.differs ? QStringLiteral("消耗量不同") : QString());
        const grid::GridData& R = c->mstj(1);
        EXPECT_EQ(R.isBold(rowwith(R, 1, QString::fromLatin1(k.code), 3), 5), k.differs);
        if (k.differs) continue;
        EXPECT_EQ(sheet().displayText(r, 14), sheet().displayText(r, 5));
        for (int col : {21, 22, 23}) EXPECT_EQ(num::val(sheet().text(r, col)), 0) << col << " " << sheet().text(r, col).toStdString();
    }
}

// The grids and the comparison read values straight from the query: each
// cell shows what the stored value shows on the sheets (a real, an integer,
// a text in a number column, NULL), and the compared figures are the stored
// numbers.
TEST_F(ComparerTest, CellsShowTheStoredValuesAsTheSheetsDo) {
    const QString row = QStringLiteral(
        "INSERT INTO tjb (id,glid,bg,syid,lbid,lb,delb,deh,mc,dw,gcl,dj,hj) VALUES (%1,3,1,%2,3,'清单',1,'X-9',NULL,"
        "'m3',%3,%4,'约12')");
    {
        db::Database d;
        d.open(submitted, db::OpenMode::ReadWrite);
        d.execute(row.arg(9).arg(9).arg(QStringLiteral("0.1+0.2"), QStringLiteral("7")));
        d.open(approved, db::OpenMode::ReadWrite);
        d.execute(row.arg(119).arg(9).arg(QStringLiteral("0.3"), QStringLiteral("7.0")));
    }
    c->loadfile(0, submitted);
    c->loadfile(1, approved);
    for (int side = 0; side < 2; ++side) {
        const grid::GridData& g = c->mstj(side);
        QStringList fields;
        for (int col = 1; col < g.colCount(); ++col) fields << g.text(2, col);
        db::Database d;
        d.open(side == 0 ? submitted : approved, db::OpenMode::ReadOnly);
        db::Recordset rs = d.query(QStringLiteral("select %1 from tjb where glid=3 and bg=1 order by syid")
                                       .arg(fields.join(QLatin1Char(','))));
        int r = 3, compared = 0;
        for (; !rs.eof(); rs.moveNext(), ++r) {
            ASSERT_LT(r, g.rowCount());
            for (int k = 0; k < fields.size(); ++k) {
                // Heading rows leave their prices empty.
                if (g.text(r, k + 1).isEmpty()) continue;
                EXPECT_EQ(g.text(r, k + 1), sheet::detail::celltext(rs.field(k))) << side << ":" << r << "," << k + 1;
                ++compared;
            }
        }
        EXPECT_EQ(r, g.rowCount());
        EXPECT_GT(compared, 50);
    }
    const grid::GridData& L = c->mstj(0);
    const int x = rowwith(L, 2, QStringLiteral("X-9"), 3);
    ASSERT_GE(x, 3);
    EXPECT_EQ(L.text(x, 7), sheet::detail::celltext(QVariant(0.1 + 0.2)));
    EXPECT_EQ(L.text(x, 9), QStringLiteral("约12"));
    EXPECT_EQ(L.text(x, 4), QString());
    c->comparetab(1);
    const int s = sheetrow(QStringLiteral("X-9"));
    ASSERT_GE(s, 0);
    // 0.3 is not 0.1 + 0.2; 7.0 is 7; a text total counts as 0 on both sides.
    EXPECT_EQ(sheet().text(s, remarkcol()), QStringLiteral("工程量不相同"));
    EXPECT_EQ(sheet().text(s, 10), QStringLiteral("0.3"));
    EXPECT_EQ(sheet().text(s, 11), QStringLiteral("7"));
    EXPECT_EQ(sheet().text(s, 12), QStringLiteral("约12"));
}

TEST_F(ComparerTest, ComparedGridCachedUntilAUnitIsChosen) {
    grid::GridData& R = c->mstj(1);
    // An approved row that shows a missing bill's code without a record of
    // it (its record kept another code) is underlined from column 2 on.
    const int shown = rowwith(R, 2, QStringLiteral("010101009"), 3);
    ASSERT_GE(shown, 2);
    R.setText(shown, 2, QStringLiteral("010101003"));
    c->comparetab(1);
    EXPECT_TRUE(R.isUnderlined(shown, 2));
    EXPECT_TRUE(R.isUnderlined(shown, R.colCount() - 1));
    EXPECT_FALSE(R.isUnderlined(shown, 1));
    c->choosetab(3);
    c->choosetab(1);
    const int r = rowwith(R, 2, QStringLiteral("010101001"), 3);
    EXPECT_TRUE(R.isBold(r, 7));  // shown from the comparison file
    EXPECT_TRUE(R.isUnderlined(shown, 2));
    EXPECT_TRUE(QFileInfo::exists(c->comparisonfile(1)));

    c->chooseunit(1, QStringLiteral("3 |土建"));
    EXPECT_FALSE(QFileInfo::exists(c->comparisonfile(3)));
    EXPECT_FALSE(R.isBold(rowwith(R, 2, QStringLiteral("010101001"), 3), 7));

    c->close();
    EXPECT_TRUE(QDir(c->backupfolder()).entryList({QStringLiteral("*.vxbg")}, QDir::Files).isEmpty());
}

// The loaded approved grid's comparison file is written on another thread:
// whoever asks for it finds what saving the grid writes, and removing the
// comparison files right after a load leaves none behind.
TEST_F(ComparerTest, TheLoadedGridsComparisonFileIsThereAsSavingItWrites) {
    const QString plain = QDir(test::tempDir()).filePath(QStringLiteral("plain.vxbg"));
    const auto bytes = [](const QString& path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        c->loadfile(1, approved);
        const QByteArray written = bytes(c->comparisonfile(1));
        ASSERT_TRUE(Comparer::savecomparison(c->mstj(1), plain));
        ASSERT_FALSE(written.isEmpty());
        EXPECT_EQ(written, bytes(plain));

        c->loadfile(1, approved);
        c->delete_file();
        EXPECT_TRUE(QDir(c->backupfolder()).entryList({QStringLiteral("*.vxbg")}, QDir::Files).isEmpty());
    }
}

// Everything a grid shows: texts and looks of every cell, each row's
// outline, folding, height and visibility, the current cell.
QStringList shown(const grid::GridData& g) {
    QStringList out{QStringLiteral("%1x%2 cur %3,%4 bar %5 col %6")
                        .arg(g.rowCount())
                        .arg(g.colCount())
                        .arg(g.currentRow())
                        .arg(g.currentCol())
                        .arg(g.outlineBar())
                        .arg(g.outlineCol())};
    for (int r = 0; r < g.rowCount(); ++r) {
        QString line = QStringLiteral("%1 node %2 level %3 folded %4 hidden %5 height %6:")
                           .arg(r)
                           .arg(g.isNode(r))
                           .arg(g.outlineLevel(r))
                           .arg(g.isCollapsed(r))
                           .arg(g.isRowHidden(r))
                           .arg(g.rowHeightTwips(r));
        for (int col = 0; col < g.colCount(); ++col)
            line += QStringLiteral(" [%1|%2%3|%4|%5]")
                        .arg(g.text(r, col))
                        .arg(g.isBold(r, col))
                        .arg(g.isUnderlined(r, col))
                        .arg(g.backColor(r, col).name(QColor::HexArgb), g.foreColor(r, col).name(QColor::HexArgb));
        out << line;
    }
    return out;
}

// Loading the approved file fills the submitted grid again. Filled from a
// file nothing wrote to since, it is the grid a fresh read makes after the
// same clicks (the current cell moved, a bill unfolded); a file written to
// in between is read again.
TEST(ComparerFillAgain, TheSubmittedGridIsTheGridAFreshReadMakes) {
    const QString approved = approvedproject();
    struct Case {
        const char* name;
        const char* written;  // by another program between the two loads
        const char* bill;     // a bill's name the grid then shows
    };
    const Case cases[] = {
        {"unwritten", nullptr, nullptr},
        {"written elsewhere", "insert into xtxx (mc,nr) values ('其它','1')", nullptr},
        {"renamed", "update tjb set mc='改过的清单' where deh='010101001'", "改过的清单"},
    };
    QStringList fresh;
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        const QString submitted = auditproject(QString::fromUtf8(k.name), QStringLiteral("submitted.sql"));
        Comparer c;
        c.inform = [](const QString&) {};
        c.loadfile(0, submitted);
        grid::GridData& L = c.mstj(0);
        const int bill = rowwith(L, 2, QStringLiteral("010101001"), 3);
        ASSERT_GE(bill, 3);
        L.setCollapsed(bill, false);
        L.setCurrentCell(bill + 1, 4);
        if (k.written) {
            db::Database other;
            other.open(submitted, db::OpenMode::ReadWrite);
            other.execute(QString::fromUtf8(k.written));
        }
        c.loadfile(1, approved);
        const QStringList now = shown(L);
        if (k.bill) {
            EXPECT_EQ(L.text(rowwith(L, 2, QStringLiteral("010101001"), 3), 4), QString::fromUtf8(k.bill));
        } else if (fresh.isEmpty()) {
            fresh = now;
        } else {
            EXPECT_EQ(now, fresh);
        }
        // Comparing reads the rows now in the file.
        c.comparetab(1);
        EXPECT_EQ(c.vsgrid1().findRow(QStringLiteral("改过的清单"), 0, 4) >= 0, k.bill != nullptr);
    }
    ASSERT_FALSE(fresh.isEmpty());
}

TEST_F(ComparerTest, RowChangeMovesTheOtherGridAndShowsResources) {
    grid::GridData& L = c->mstj(0);
    grid::GridData& R = c->mstj(1);
    L.setCurrentCell(rowwith(L, 2, QStringLiteral("010101001"), 3), 2);
    c->rowchanged(0);
    EXPECT_EQ(R.currentRow(), rowwith(R, 2, QStringLiteral("010101001"), 3));
    EXPECT_EQ(c->mstj(2).rowCount(), c->mstj(2).fixedRows() + 2);
    EXPECT_GE(c->mstj(2).findRow(QStringLiteral("R001"), c->mstj(2).fixedRows(), 0), 0);
    EXPECT_GE(c->mstj(2).findRow(QStringLiteral("C001"), c->mstj(2).fixedRows(), 0), 0);
    EXPECT_EQ(c->mstj(3).text(c->mstj(3).fixedRows(), 7), QStringLiteral("0.6"));

    // A heading row looks up no code: the other grid stays.
    const int before = R.currentRow();
    L.setCurrentCell(rowwith(L, 2, QStringLiteral("A.1"), 3), 2);
    c->rowchanged(0);
    EXPECT_EQ(R.currentRow(), before);
}

const reports::XlsxCell* cellat(const reports::XlsxSheetContent& s, const char* ref) {
    for (const auto& c : s.cells)
        if (c.ref == QLatin1String(ref)) return &c;
    return nullptr;
}

TEST_F(ComparerTest, AuditReportMergesVisibleTabsAndLeavesTheFilesAlone) {
    const QByteArray before0 = hashof(submitted), before1 = hashof(approved);
    // An unrelated workbook in the backup folder is neither merged nor lost.
    const QString other = QDir(c->backupfolder()).filePath(QStringLiteral("其他.xlsx"));
    QFile o(other);
    ASSERT_TRUE(o.open(QIODevice::WriteOnly));
    o.write("keep");
    o.close();

    QStringList opened;
    ui::setdocumentopener([&opened](const QString& path) {
        opened << path;
        return true;
    });
    const QString book = c->report();
    ASSERT_FALSE(book.isEmpty()) << messages.join('\n').toStdString();
    // Opened, and told by its path.
    EXPECT_EQ(opened, QStringList{book});
    EXPECT_EQ(messages, QStringList{QStringLiteral("已生成分析报告[%1]").arg(QDir::toNativeSeparators(book))});
    // A name of its own: the report bar's export of the project is another file.
    EXPECT_EQ(QFileInfo(book).fileName(), QStringLiteral("送审报价(分析报告).xlsx"));
    EXPECT_TRUE(QFileInfo::exists(other));
    EXPECT_EQ(hashof(submitted), before0);
    EXPECT_EQ(hashof(approved), before1);

    QString error;
    const auto sheets = reports::readxlsx(book, &error);
    ASSERT_TRUE(sheets) << error.toStdString();
    QStringList names;
    for (const auto& s : *sheets) names << s.name;
    // Tab 2 is hidden by 选项页; tab 6 is always compared; the measure fee
    // table is named as the fee-table bar names it.
    EXPECT_EQ(names, (QStringList{QStringLiteral("分部分项"), QStringLiteral("措施项目费"), QStringLiteral("工料机汇总"),
                                  QStringLiteral("费用汇总"), QStringLiteral("其他项目费"), QStringLiteral("项目汇总"),
                                  QStringLiteral("清单19")}));
    const reports::XlsxSheetContent& items = sheets->first();
    // The two sides stand over their captions.
    for (const char* merge : {"A1:G1", "H1:J1", "K1:L1", "M1:M2"})
        EXPECT_TRUE(items.merges.contains(QLatin1String(merge))) << merge << " " << items.merges.join(' ').toStdString();
    struct Expect {
        const char* ref;
        const char* value;
        bool number;
        const char* format;
        bool bold;
    };
    for (const Expect& e : {Expect{"A1", "送审", false, "", true}, Expect{"H1", "审定", false, "", true},
                            Expect{"K1", "差额", false, "", true}, Expect{"M1", "对比意见", false, "", true},
                            Expect{"E2", "工程量", false, "", true}, Expect{"H2", "工程量", false, "", true},
                            // Codes stay text; figures are numbers in the grid's formats.
                            Expect{"A3", "010101001", false, "", false}, Expect{"E3", "100", true, "0.000", false},
                            Expect{"F3", "2.5", true, "0.00", false}, Expect{"H3", "120", true, "0.000", true},
                            Expect{"J3", "312", true, "0.00", true}, Expect{"L3", "62", true, "", false},
                            Expect{"M5", "漏项的清单", false, "", false}}) {
        SCOPED_TRACE(e.ref);
        const reports::XlsxCell* cell = cellat(items, e.ref);
        ASSERT_TRUE(cell);
        EXPECT_EQ(cell->value, QString::fromUtf8(e.value));
        EXPECT_EQ(cell->number, e.number);
        EXPECT_EQ(cell->numfmt, QString::fromUtf8(e.format));
        EXPECT_EQ(cell->bold, e.bold);
        EXPECT_TRUE(cell->border);
    }
    EXPECT_EQ(cellat(items, "A1")->align, reports::XlsxAlign::Center);
    // A figure is the one the grid shows: (0.6 − 0.3) × 100 shown "30.00"
    // is 30, not 29.999999999999996.
    const reports::XlsxSheetContent& resources = sheets->at(2);
    ASSERT_TRUE(cellat(resources, "R4"));
    EXPECT_EQ(cellat(resources, "R4")->value, QStringLiteral("30"));
    EXPECT_EQ(cellat(resources, "R4")->numfmt, QStringLiteral("0.00"));

    // Another report asks before it replaces the first one.
    test::prompts().answer(ui::Answer::Yes);
    EXPECT_EQ(c->report(), book);
    EXPECT_EQ(test::prompts().texts(), QStringList{exchange::replaceworkbookquestion(book)});
}

// In a bill project the measures are the items of sheet 10 and the measure
// fee table; when the project names both 措施项目 they are one sheet of the
// audit report, the fee table below the items.
TEST_F(ComparerTest, MeasuresOfOneNameAreOneSheet) {
    c.reset();
    {
        db::Database d;
        d.open(submitted, db::OpenMode::ReadWrite);
        d.execute(QStringLiteral("UPDATE xtxx SET nr = ? WHERE mc = '选项页'"),
                  {QStringLiteral("工程信息\\分部分项\\措施项目\\其他项目\\工料机汇总\\费用汇总\\报表输出\\项目汇总\\清单19\\|"
                                  "True\\True\\True\\True\\False\\False\\False\\False\\False\\")});
        d.execute(QStringLiteral("INSERT INTO xtxx (mc, nr) VALUES ('其他项目', ?)"),
                  {QStringLiteral("措施项目\\其他措施\\其他项目\\|True\\True\\True\\")});
    }
    c = std::make_unique<Comparer>();
    c->inform = [this](const QString& m) { messages << m; };
    c->loadfile(0, submitted);
    c->loadfile(1, approved);
    EXPECT_EQ(c->sheetcaption(2), QStringLiteral("措施项目"));
    EXPECT_EQ(c->sheetcaption(3), QStringLiteral("措施项目"));
    const QString book = c->report();
    ASSERT_FALSE(book.isEmpty()) << messages.join('\n').toStdString();
    const auto sheets = reports::readxlsx(book);
    ASSERT_TRUE(sheets);
    QStringList names;
    for (const auto& s : *sheets) names << s.name;
    EXPECT_EQ(names, (QStringList{QStringLiteral("分部分项"), QStringLiteral("措施项目"), QStringLiteral("其他项目费")}));
    // The sheet-10 bill and items, then a blank row, then the fee table's
    // sides and captions and its rows.
    const reports::XlsxSheetContent& measures = sheets->at(1);
    QStringList column2;
    for (const auto& cell : measures.cells)
        if (cell.ref.startsWith(QLatin1Char('B')) && !cell.value.isEmpty()) column2 << cell.value;
    EXPECT_EQ(column2, (QStringList{"类别", "清单", "子目", "子目", "项目名称", "安全文明施工费", "夜间施工增加费", "二次搬运费"}))
        << column2.join('|').toStdString();
    QStringList sides;
    for (const auto& cell : measures.cells)
        if (cell.value == QStringLiteral("送审")) sides << cell.ref;
    EXPECT_EQ(sides.size(), 2) << sides.join(' ').toStdString();
}

TEST(ComparerExpressions, OnlyColumnsNumbersOperatorsAndFunctionsEnterTheSelectList) {
    db::Database d;
    d.openMemory();
    project::createprojectdatabase(d);
    const QString t = QStringLiteral("tjb");
    struct Case {
        const char* gs;
        bool kept;
    };
    const Case cases[] = {
        {"gcl", true},
        {"scrgf*gcl", true},
        {"round(hj/gcl, 2)", true},
        {"nochcolumn", false},
        {"gcl from tjb; drop table tjb", false},
        {"(select max(id) from gcgl)", false},
        {"load_extension(gcl)", false},
        {"'x'", false},
        {"gcl)", false},
    };
    for (const Case& k : cases) {
        const QString gs = QString::fromUtf8(k.gs);
        EXPECT_EQ(Comparer::safeexpression(d, t, gs), k.kept ? gs : QString()) << k.gs;
    }
}

}  // namespace
}  // namespace gj::test
