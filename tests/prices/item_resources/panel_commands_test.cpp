// The project window's panel buttons as engine work: deleting a resource
// of the item, the add dialog's start values, the quota-price switch, the
// fee-program rows and files, and the quantity lines with their copy.
#include <QDir>
#include <QFile>

#include "../../sheet/code_entry/code_entry_fixture.h"
#include "calc/fee_files.h"
#include "prices/panel_commands.h"
#include "sheet/cell_edit.h"
#include "prices/price_services.h"

namespace gj::test {
namespace {

// Drives the panel functions of the prices module on a session's grids and database, with no
// window shown. A test first puts the session in the state a user would have reached: the current
// item, a filled grid and a current cell. It then queues the answers to the coming questions in
// prompts(), calls one function and compares the return value, the database rows and the grid. The
// order matters, because the functions read the current cell and the answers while they run. Grid
// 1 is the item sheet, 4 the composition, 6 the fee program and 9 the quantity lines.
class PanelCommands : public CodeEntryFixture {
protected:
    // A2-1 (砖基础) entered as the item, its composition shown.
    void enterbrickwork() {
        ASSERT_EQ(enter(3, QStringLiteral("A2-1")).outcome, sheet::CodeEntryOutcome::Filled);
        showresources();
    }
    // Fills the composition grid from hlb for the item. Call it again after changing hlb by SQL,
    // since such a change does not reach the grid by itself.
    void showresources() {
        cursor(kItem);
        s->currowid = kItem;
        prices::resourcesummary(*s, kItem, 2);
    }
    // Makes the resource with this code current. The search starts below the fixed rows, so a
    // header text cannot match. A failed assertion leaves only this helper; the calling test runs
    // on.
    void pick(const QString& code) {
        grid::GridData& c = g(4);
        const int r = c.findRow(code, c.fixedRows(), 0);
        ASSERT_GE(r, 0) << code.toStdString();
        c.setCurrentCell(r, 0);
    }
    QString firstcode() { return g(4).text(g(4).fixedRows(), 0); }
    int shownresources() { return g(4).rowCount() - g(4).fixedRows(); }

    // Quantity lines of an item: (formula, value) each.
    void lines(qint64 id, const QList<std::pair<const char*, double>>& l) {
        int row = 1;
        // Rows are numbered from 1 in list order. The note is made from the value, 2 giving n2, so
        // that a line can still be recognised after it has been copied to another item.
        for (const auto& [gs, v] : l)
            d().execute(QStringLiteral("INSERT INTO gcl (id, row, gs, gcl, note) VALUES (?, ?, ?, ?, ?)"),
                        {id, row++, QString::fromLatin1(gs), v, QStringLiteral("n%1").arg(v)});
    }
    // Gives each line as row:formula in row order, so one comparison checks numbering, order and
    // content together. An empty formula shows as 2: with nothing after the colon.
    QStringList formulas(qint64 id) {
        QStringList out;
        for (db::Recordset rs = d().query(QStringLiteral("SELECT row, gs FROM gcl WHERE id = ? ORDER BY row"), {id});
             !rs.eof(); rs.moveNext())
            out << rs.field(QStringLiteral("row")).toString() + QLatin1Char(':') + rs.field(QStringLiteral("gs")).toString();
        return out;
    }
    // The cursor, currowid and curgrid are all set to the item and grid 9 before the lines are
    // shown, as the line commands tested below work on that state.
    void showlines(qint64 id) {
        cursor(id);
        s->currowid = id;
        s->curgrid = 9;
        prices::showquantitylines(*s);
    }
    int lineofrow(int line) { return g(9).fixedRows() + line - 1; }
};

// ---- 删除(&D) ----

TEST_F(PanelCommands, DeletingAResourceMarksTheItemChangedAndPricesItAgain) {
    enterbrickwork();
    const int before = resources(kItem);
    // Kept in a variable, because after the deletion firstcode() would read whichever resource has
    // moved up.
    const QString code = firstcode();
    pick(code);
    prompts().answer(ui::Answer::Yes);
    ASSERT_TRUE(prices::deleteresource(*s));
    EXPECT_EQ(prompts().texts().value(0), QStringLiteral("是否删除[") + code + QStringLiteral("]的材料"));
    EXPECT_EQ(resources(kItem), before - 1);
    EXPECT_FALSE(d().scalar(QStringLiteral("SELECT 1 FROM hlb WHERE id = ? AND cjid = ?"), {kItem, code}).isValid());
    EXPECT_EQ(g(4).findRow(code, g(4).fixedRows(), 0), -1);
    // The changed code must stand both in the table and in the sheet's grid, which the deletion
    // updates without a new call from the test.
    EXPECT_EQ(field(kItem, "deh").toString(), QStringLiteral("A2-1改"));
    EXPECT_EQ(g(1).text(gridrow(1, kItem), 2), QStringLiteral("A2-1改"));
    // 1 means the item has been priced; 0 would mean it still waits for pricing.
    EXPECT_EQ(field(kItem, "zjid").toInt(), 1);
    EXPECT_TRUE(s->recalcflags[0]);
}

TEST_F(PanelCommands, AConvertedCodeTakesTheDeletionMarkInsteadOfItsOwn) {
    enterbrickwork();
    QString converted = QStringLiteral("A2-1换");
    // Goes through the sheet's own cell edit on the code column, so the code is converted the way
    // a typed change would do it. The deletion must then turn A2-1换 into A2-1改, not into A2-1换改.
    sheet::applycelledit(*s, g(1), 1, kItem, 2, converted);
    showresources();
    pick(firstcode());
    prompts().answer(ui::Answer::Yes);
    ASSERT_TRUE(prices::deleteresource(*s));
    EXPECT_EQ(field(kItem, "deh").toString(), QStringLiteral("A2-1改"));
}

TEST_F(PanelCommands, DeletingAsksNothingForTheLastResourceAndChangesNothingOnNo) {
    enterbrickwork();
    const int before = resources(kItem);
    pick(firstcode());
    prompts().answer(ui::Answer::No);
    // False tells the caller that nothing was deleted; the item then keeps its resources and its
    // unmarked code.
    EXPECT_FALSE(prices::deleteresource(*s));
    EXPECT_EQ(resources(kItem), before);
    EXPECT_EQ(field(kItem, "deh").toString(), QStringLiteral("A2-1"));

    // Only one resource left: nothing asked, nothing deleted.
    d().execute(QStringLiteral("DELETE FROM hlb WHERE id = ? AND cjid <> ?"), {kItem, firstcode()});
    // The composition must be rebuilt here, or the grid would still list the resources just
    // removed by SQL.
    showresources();
    ASSERT_EQ(shownresources(), 1);
    // Forgets the question asked in the first half, so that shown() below covers only the second
    // call.
    prompts().clear();
    EXPECT_FALSE(prices::deleteresource(*s));
    EXPECT_TRUE(prompts().shown().isEmpty());
    EXPECT_EQ(resources(kItem), 1);
}

// ---- 增加/替换 and 插入(&A) ----

TEST_F(PanelCommands, ThePickerPreselectsByTheCodeLessItsLastTwoCharacters) {
    grid::GridData& c = g(4);
    // The grid is shaped by hand, with two fixed rows and row 2 as the first data row, as the
    // prefix depends only on the code in the current row.
    c.setColCount(11);
    c.setFixedRows(2);
    c.setRowCount(4);
    // C0101 loses its last two characters and gives C01. AB has nothing left, and codes shorter
    // than two characters give an empty prefix too.
    const std::pair<const char*, const char*> cases[] = {{"C0101", "C01"}, {"AB", ""}, {"C", ""}, {"", ""}};
    for (auto [code, prefix] : cases) {
        c.setText(2, 0, QString::fromLatin1(code));
        c.setCurrentCell(2, 0);
        EXPECT_EQ(prices::pickerprefix(*s), QString::fromLatin1(prefix)) << code;
    }
}

TEST_F(PanelCommands, TheAddDialogStartsFromTheCurrentResourceOnlyWhenThereAreTwo) {
    enterbrickwork();
    pick(firstcode());
    const int r = g(4).currentRow();
    // With several resources the name, unit, both prices and the quantity come from columns 1, 3,
    // 4, 5 and 7 of the current row.
    prices::MaterialEntry e = prices::compositionentry(*s);
    EXPECT_EQ(e.caption, QStringLiteral("插入材料"));
    EXPECT_EQ(e.type, QStringLiteral("2-材料"));
    EXPECT_EQ(e.tag, QStringLiteral("1"));
    EXPECT_EQ(e.name, g(4).text(r, 1));
    EXPECT_EQ(e.unit, g(4).text(r, 3));
    EXPECT_EQ(e.quotaprice, g(4).text(r, 4));
    EXPECT_EQ(e.marketprice, g(4).text(r, 5));
    EXPECT_EQ(e.quantity, g(4).text(r, 7));

    // With one resource left, the dialog starts from fixed values instead: code clf001, no name,
    // prices 0 and quantity 1.
    d().execute(QStringLiteral("DELETE FROM hlb WHERE id = ? AND cjid <> ?"), {kItem, firstcode()});
    showresources();
    e = prices::compositionentry(*s);
    EXPECT_EQ(e.code, QStringLiteral("clf001"));
    EXPECT_TRUE(e.name.isEmpty());
    EXPECT_EQ(e.quotaprice, QStringLiteral("0"));
    EXPECT_EQ(e.marketprice, QStringLiteral("0"));
    EXPECT_EQ(e.quantity, QStringLiteral("1"));
}

// ---- 定额价 ----

TEST_F(PanelCommands, TheQuotaPriceSwitchGoesEitherWayForClassesBelowFiveInTheWholeProject) {
    struct Case {
        QList<ui::Answer> answers;
        prices::QuotaPriceSwitch way;
    };
    // The answers follow the order of the questions. Yes to the first sets the market price from
    // the quota price; No leads to a second question for the opposite way, and No there changes
    // nothing. Cancel at the first question ends it at once.
    const Case cases[] = {
        {{ui::Answer::Yes}, prices::QuotaPriceSwitch::MarketFromQuota},
        {{ui::Answer::No, ui::Answer::Yes}, prices::QuotaPriceSwitch::QuotaFromMarket},
        {{ui::Answer::No, ui::Answer::No}, prices::QuotaPriceSwitch::None},
        {{ui::Answer::Cancel}, prices::QuotaPriceSwitch::None},
    };
    for (const Case& c : cases) {
        // Each case inserts the same rows and may change their prices, so none can build on the
        // one before.
        restart();
        // A material and a main material of two units' items, priced.
        for (auto [id, cls] : {std::pair{kItem, 2}, std::pair{qint64(900), 5}})
            d().execute(QStringLiteral("INSERT INTO hlb (id, cjid, cjlb, dedj, scdj, shl, xs) VALUES (?, ?, ?, 10, 12, 1, 1)"),
                        {id, QStringLiteral("M%1").arg(cls), cls});
        d().execute(QStringLiteral("INSERT INTO cjb (cjid, cjlb, dedj, scdj) VALUES ('M2', 2, 10, 12)"));
        row(900, 1, 2, 0, 5, QStringLiteral("子目"), QStringLiteral("other unit"), 1, 1, {}, 4);
        // Marks every item as priced, so that a switch can be seen to reset them all, in both
        // units.
        d().execute(QStringLiteral("UPDATE tjb SET zjid = 1"));
        for (ui::Answer a : c.answers) prompts().answer(a);
        EXPECT_EQ(prices::switchquotaprices(*s), c.way);
        const auto price = [this](const char* table, const char* code, const char* f) {
            // Table and field names cannot be bound as SQL parameters, so they are put into the
            // text; the code is bound.
            return d().scalar(QStringLiteral("SELECT %1 FROM %2 WHERE cjid = ?").arg(QLatin1String(f), QLatin1String(table)),
                              {QString::fromLatin1(code)}).toDouble();
        };
        // The material starts with quota price 10 and market price 12. Taking the market price
        // from the quota makes both 10, the other way makes both 12, and -1 stands for no switch.
        const double material = c.way == prices::QuotaPriceSwitch::MarketFromQuota ? 10
                                : c.way == prices::QuotaPriceSwitch::QuotaFromMarket ? 12 : -1;
        if (material > 0) {
            for (const char* t : {"hlb", "cjb"}) {
                EXPECT_EQ(price(t, "M2", "dedj"), material) << t;
                EXPECT_EQ(price(t, "M2", "scdj"), material) << t;
            }
            // The reset reaches the whole tjb, including the item of the other unit.
            EXPECT_EQ(d().scalar(QStringLiteral("SELECT count(*) FROM tjb WHERE zjid <> 0")).toInt(), 0);
            EXPECT_TRUE(s->pricesdirty);
        } else {
            EXPECT_EQ(price("hlb", "M2", "dedj"), 10);
            EXPECT_EQ(price("hlb", "M2", "scdj"), 12);
            EXPECT_GT(d().scalar(QStringLiteral("SELECT count(*) FROM tjb WHERE zjid <> 0")).toInt(), 0);
        }
        // The main material keeps both prices either way.
        EXPECT_EQ(price("hlb", "M5", "dedj"), 10);
        EXPECT_EQ(price("hlb", "M5", "scdj"), 12);
    }
}

// ---- fee program ----

TEST_F(PanelCommands, FeeProgramRowsMarkOnlyTheCurrentFeeFileOfTheUnit) {
    d().execute(QStringLiteral("UPDATE fylist SET note = ''"));
    // The other unit gets a fee file with the same id 2, so a mark set by id alone would hit both
    // and show up in the list below.
    d().execute(QStringLiteral("INSERT INTO fylist (id, lb, mc, glid) VALUES (2, 1, '其他单位', 4)"));
    s->curfeefile = 2;
    calc::xszjb(*s, QStringLiteral("2"));
    grid::GridData& fees = g(6);
    ASSERT_GT(fees.rowCount(), fees.fixedRows());
    // The new row is inserted relative to the current cell, which therefore has to be a data row.
    fees.setCurrentCell(fees.fixedRows(), 1);
    const int before = d().scalar(QStringLiteral("SELECT count(*) FROM zjb WHERE fy = '2' AND glid = 3")).toInt();
    EXPECT_GE(prices::insertfeeprogramrow(*s, 0), fees.fixedRows());
    EXPECT_EQ(d().scalar(QStringLiteral("SELECT count(*) FROM zjb WHERE fy = '2' AND glid = 3")).toInt(), before + 1);
    const auto marked = [this] {
        QStringList out;
        for (db::Recordset rs = d().query(QStringLiteral("SELECT id, glid FROM fylist WHERE note = '修改' ORDER BY glid, id"));
             !rs.eof(); rs.moveNext())
            out << QStringLiteral("%1/%2").arg(rs.field(QStringLiteral("glid")).toInt()).arg(rs.field(QStringLiteral("id")).toInt());
        return out;
    };
    // Read as glid/id: only fee file 2 of unit 3 carries the mark, not 4/2.
    EXPECT_EQ(marked(), QStringList{QStringLiteral("3/2")});
    EXPECT_TRUE(s->feetablesdirty);

    // A declined deletion marks nothing.
    d().execute(QStringLiteral("UPDATE fylist SET note = ''"));
    prompts().answer(ui::Answer::No);
    EXPECT_EQ(prices::deletefeeprogramrows(*s), 0);
    EXPECT_TRUE(marked().isEmpty());
}

TEST_F(PanelCommands, AFeeProgramInUseIsNotDeleted) {
    // The bill of the fixture uses fee file 1.
    prompts().answer(ui::Answer::Yes);
    // Yes is queued beforehand, so the refusal comes from the bill using the file and not from the
    // answer.
    EXPECT_FALSE(prices::deletefeeprogram(*s, 1));
    EXPECT_TRUE(prompts().texts().contains(prices::feeprograminuse(1)));
    EXPECT_TRUE(d().scalar(QStringLiteral("SELECT 1 FROM fylist WHERE id = 1 AND glid = 3")).isValid());

    // Fee file 2, unused, goes with its program; No keeps it.
    prompts().answer(ui::Answer::No);
    EXPECT_FALSE(prices::deletefeeprogram(*s, 2));
    EXPECT_TRUE(d().scalar(QStringLiteral("SELECT 1 FROM fylist WHERE id = 2 AND glid = 3")).isValid());
    prompts().answer(ui::Answer::Yes);
    EXPECT_TRUE(prices::deletefeeprogram(*s, 2));
    EXPECT_FALSE(d().scalar(QStringLiteral("SELECT 1 FROM fylist WHERE id = 2 AND glid = 3")).isValid());
    // The program rows in zjb go together with the fylist entry, while those of fee file 1 stay.
    EXPECT_EQ(d().scalar(QStringLiteral("SELECT count(*) FROM zjb WHERE fy = '2' AND glid = 3")).toInt(), 0);
    EXPECT_GT(d().scalar(QStringLiteral("SELECT count(*) FROM zjb WHERE fy = '1' AND glid = 3")).toInt(), 0);
}

TEST_F(PanelCommands, TheFeeFilePickerOpensOnTheLibraryFolderOnlyWhenItHoldsFeeFiles) {
    const QString home = tempDir();
    QDir(home).mkpath(QStringLiteral("取费文件/演示建筑装饰定额"));
    const QString root = home + QStringLiteral("/取费文件");
    // The library's folder exists but is empty, so the picker falls back to the root folder.
    EXPECT_EQ(prices::feefilefolder(*s, home), root);
    QFile f(root + QStringLiteral("/演示建筑装饰定额/a.vxjf"));
    // An empty file is enough: the folder counts once it holds a file with this extension,
    // whatever its content.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    EXPECT_EQ(prices::feefilefolder(*s, home), root + QStringLiteral("/演示建筑装饰定额"));
    // A library name with a step to the parent folder must not lead out of the fee file folder.
    // The second name is cleared so that this one is the only name to go by.
    s->quotalibname = QStringLiteral("../x");
    s->libraries.quotalibname.clear();
    EXPECT_EQ(prices::feefilefolder(*s, home), root);
}

// ---- quantity lines ----

TEST_F(PanelCommands, InsertedLinesGoAfterTheCurrentLineAndAreNumberedAgain) {
    showlines(kItem);
    EXPECT_EQ(prices::addquantityline(*s), lineofrow(1));
    EXPECT_EQ(formulas(kItem), QStringList{QStringLiteral("1:")});

    d().execute(QStringLiteral("DELETE FROM gcl"));
    lines(kItem, {{"1", 1}, {"2", 2}, {"3", 3}});
    showlines(kItem);
    g(9).setCurrentCell(lineofrow(1), 1);
    EXPECT_EQ(prices::addquantityline(*s), lineofrow(2));
    EXPECT_EQ(formulas(kItem), (QStringList{QStringLiteral("1:1"), QStringLiteral("2:"), QStringLiteral("3:2"),
                                            QStringLiteral("4:3")}));
    EXPECT_EQ(g(9).currentRow(), lineofrow(2));
}

TEST_F(PanelCommands, DeletingLinesTwoToFourLeavesTwoLinesAndTheirSum) {
    // The same three lines are selected from top to bottom and from bottom to top; the result must
    // not depend on the direction.
    for (bool upward : {false, true}) {
        restart();
        lines(kItem, {{"1", 1}, {"2", 2}, {"3", 3}, {"4", 4}, {"5", 5}});
        showlines(kItem);
        const int from = upward ? lineofrow(4) : lineofrow(2), to = upward ? lineofrow(2) : lineofrow(4);
        g(9).setCurrentCell(from, 1);
        g(9).setSelectionEnd(to, 1);
        prompts().answer(ui::Answer::Yes);
        EXPECT_EQ(prices::deletequantitylines(*s), 3) << upward;
        EXPECT_EQ(formulas(kItem), (QStringList{QStringLiteral("1:1"), QStringLiteral("2:5")})) << upward;
        EXPECT_DOUBLE_EQ(field(kItem, "gcl").toDouble(), 6) << upward;
        // The cursor lands on the line above the deleted block.
        EXPECT_EQ(g(9).currentRow(), lineofrow(1));
    }
}

TEST_F(PanelCommands, PastedLinesFollowTheItemsOwnAndUseUpTheCopy) {
    row(102, 1, 2, kBill, 3, QStringLiteral("子目"), QStringLiteral("second"));
    showrow(102);
    lines(kItem, {{"1", 1}, {"2", 2}, {"3", 3}});
    lines(102, {{"10", 10}, {"20", 20}});
    showlines(kItem);
    prices::copyquantitylines(*s);
    // Into itself: refused.
    prompts().answer(ui::Answer::Yes);
    // The refusal keeps the copy, so it can still be pasted into another item.
    EXPECT_EQ(prices::pastequantitylines(*s), 0);
    EXPECT_TRUE(prompts().texts().contains(prices::kSameItem));
    EXPECT_FALSE(prices::formulacopy().empty());

    showlines(102);
    prompts().answer(ui::Answer::Yes);
    EXPECT_EQ(prices::pastequantitylines(*s), 3);
    // The item's own lines keep numbers 1 and 2; the pasted ones continue with 3 to 5 in their old
    // order.
    EXPECT_EQ(formulas(102), (QStringList{QStringLiteral("1:10"), QStringLiteral("2:20"), QStringLiteral("3:1"),
                                          QStringLiteral("4:2"), QStringLiteral("5:3")}));
    // 10 + 20 + 1 + 2 + 3 = 36: the item's quantity is summed again over old and pasted lines.
    EXPECT_DOUBLE_EQ(field(102, "gcl").toDouble(), 36);
    EXPECT_EQ(d().scalar(QStringLiteral("SELECT note FROM gcl WHERE id = 102 AND row = 4")).toString(), QStringLiteral("n2"));
    // Used up: a second paste does nothing and asks nothing.
    prompts().clear();
    EXPECT_TRUE(prices::formulacopy().empty());
    EXPECT_EQ(prices::pastequantitylines(*s), 0);
    EXPECT_TRUE(prompts().shown().isEmpty());
}

TEST_F(PanelCommands, TheCopyGoesWithTheWindowItWasMadeIn) {
    lines(kItem, {{"1", 1}});
    showlines(kItem);
    prices::copyquantitylines(*s);
    EXPECT_EQ(prices::formulacopy().window, s.get());
    {
        // The second session ends with this block. Neither its empty copy command nor its end may
        // drop a copy that belongs to another window.
        project::ProjectSession other(1);
        prices::copyquantitylines(other);  // no item there: the copy stays
        EXPECT_EQ(prices::formulacopy().window, s.get());
    }
    EXPECT_FALSE(prices::formulacopy().empty());
    // Ending the session that owns the copy must empty it, or its window pointer would outlive the
    // session.
    s.reset();
    EXPECT_TRUE(prices::formulacopy().empty());
}

TEST_F(PanelCommands, AGraphicLineGivesItsFormulaVariablesAndCount) {
    lines(kItem, {{"3*2*2", 12}, {"5", 5}});
    // The text holds the shape's name, its formula, the variables as name=value and the count
    // after sl, parted by colons. Here 3 * 2 * 2 = 12 is length times width times count, matching
    // the line's value.
    d().execute(QStringLiteral("UPDATE gcl SET sy = ? WHERE id = ? AND row = 1"),
                {QStringLiteral("矩形:长*宽:长=3:宽=2:sl:2"), kItem});
    showlines(kItem);
    g(9).setCurrentCell(lineofrow(1), 1);
    prices::GraphicLine l = prices::graphicline(*s);
    ASSERT_TRUE(l.record.has_value());
    EXPECT_EQ(l.record->name, QStringLiteral("矩形"));
    ASSERT_EQ(l.record->variables.size(), 2);
    EXPECT_EQ(l.record->variables.at(0).name, QStringLiteral("长"));
    EXPECT_EQ(l.record->variables.at(0).value, QStringLiteral("3"));
    EXPECT_EQ(l.record->variables.at(1).value, QStringLiteral("2"));
    EXPECT_EQ(l.record->quantity, QStringLiteral("2"));
    // The process is the line's own formula from gs, not the formula with variable names from sy.
    EXPECT_EQ(l.process, QStringLiteral("3*2*2"));
    g(9).setCurrentCell(lineofrow(2), 1);
    l = prices::graphicline(*s);
    // A line without sy text has no graphic record, but its formula is still given.
    EXPECT_FALSE(l.record.has_value());
    EXPECT_EQ(l.process, QStringLiteral("5"));
}

}  // namespace
}  // namespace gj::test
