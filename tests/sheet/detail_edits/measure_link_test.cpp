// The divisions of the measure sheet (grid 10) and the rows of the measure
// table (csxmb, grid 11) they are linked to by code.
#include "calc/fee_display.h"
#include "detail_edits_fixture.h"

namespace gj::test {
namespace {

// Edits divisions on grid 10 and checks what reaches the measure rows. A division and a measure
// row belong together when tjb.deh equals csxmb.gs. SetUp stores one linked pair and loads both
// grids; the tests then type codes and names through edit(). They compare the stored rows through
// linkedrows() and the shown ones through measure(). Questions are answered from prompts(), so an
// answer has to be set before the edit that asks.
class MeasureLink : public DetailEditFixture {
protected:
    static constexpr qint64 kTop10 = 80, kLinked = 81, kBelow = 82;

    // A fatal failure in the base SetUp ends only that function, so it is tested here before d()
    // and the grids are used.
    void SetUp() override {
        DetailEditFixture::SetUp();
        if (HasFatalFailure()) return;
        row(kTop10, 10, 0, 0, 1, QStringLiteral("工程"), QStringLiteral("措施项目"));
        row(kLinked, 10, 1, kTop10, 2, QStringLiteral("分部"), QStringLiteral("土方措施"));
        row(kBelow, 10, 1, kTop10, 3, QStringLiteral("分部"), QStringLiteral("模板措施"));
        d().execute(QStringLiteral("UPDATE tjb SET deh = 'CS1' WHERE id = ?"), {kLinked});
        d().execute(QStringLiteral("UPDATE tjb SET deh = NULL WHERE id = ?"), {kBelow});
        // The measure table's total moves down for a row linked to CS1.
        d().execute(QStringLiteral("UPDATE csxmb SET id = 5, LayerID = '005' WHERE syid = 3 AND id = 4"));
        // Takes id 4 and LayerID '004', which the update above has just freed by moving the total
        // to 5.
        d().execute(QStringLiteral("INSERT INTO csxmb (syid, id, LayerID, bl, mc, dw, lb, gs, gcl, je, hj) "
                                   "VALUES (3, 4, '004', 'tfcs', '土方措施', '项', '定额', 'CS1', 1, 0, 0)"));
        // The rows were written by SQL, so grid 10 is filled from the table before a test edits
        // it.
        sheet::settjb(*s, 10);
        s->cursheet = 10;
        s->feetablekind = 1;
        calc::xscsb(*s, QStringLiteral("csxmb"));
    }
    // Searches column 5 from row 2, below the two heading rows; the tests accept only a result of
    // 2 or more as found.
    int measure(const QString& code) { return g(11).findRow(code, 2, 5); }
    // Reads the table and not the grid, so a change that is only shown does not count. The lb
    // filter keeps other kinds of rows, such as the total, out of the list.
    QStringList linkedrows() {
        QStringList out;
        for (db::Recordset r = d().query(QStringLiteral("SELECT gs, mc, lb FROM csxmb WHERE syid = 3 AND lb = '定额' ORDER BY id"));
             !r.eof(); r.moveNext())
            out << r.text(QStringLiteral("gs")) + QLatin1Char(' ') + r.text(QStringLiteral("mc"));
        return out;
    }
};

TEST_F(MeasureLink, ALinkedDivisionTakesItsMeasureRowToItsNewCodeAndName) {
    ASSERT_GE(measure(QStringLiteral("CS1")), 2);
    const int r = gridrow(10, kLinked);
    ASSERT_TRUE(edit(10, r, 2, QStringLiteral("CS2")));
    EXPECT_EQ(linkedrows(), QStringList{"CS2 土方措施"});
    EXPECT_GE(measure(QStringLiteral("CS2")), 2);
    // The name edit has to find the measure row by CS2, the code stored by the edit before it.
    ASSERT_TRUE(edit(10, r, 4, QStringLiteral("土石方措施")));
    EXPECT_EQ(linkedrows(), QStringList{"CS2 土石方措施"});
    EXPECT_EQ(g(11).text(measure(QStringLiteral("CS2")), 2), QStringLiteral("土石方措施"));
    EXPECT_TRUE(prompts().texts().isEmpty());
}

TEST_F(MeasureLink, ANewDivisionBelowALinkedOneMayGetAMeasureRowOfItsOwn) {
    const int r = gridrow(10, kBelow);
    prompts().answer(ui::Answer::No);
    // Answering No still lets the edit succeed; it only leaves csxmb without a CS3 row.
    ASSERT_TRUE(edit(10, r, 2, QStringLiteral("CS3")));
    EXPECT_EQ(prompts().texts(), QStringList{"是否自动生成措施项目关联!"});
    EXPECT_EQ(linkedrows(), QStringList{"CS1 土方措施"});

    // The division without code, then the same code again, answered Yes.
    d().execute(QStringLiteral("UPDATE tjb SET deh = NULL WHERE id = ?"), {kBelow});
    // The SQL update does not reach the grid, so the cell is blanked as well and the next edit
    // again starts from an empty code.
    g(10).setText(r, 2, QString());
    prompts().clear();
    prompts().answer(ui::Answer::Yes);
    ASSERT_TRUE(edit(10, r, 2, QStringLiteral("CS3")));
    EXPECT_EQ(linkedrows(), (QStringList{"CS1 土方措施", "CS3 模板措施"}));
    const int added = measure(QStringLiteral("CS3"));
    ASSERT_GE(added, 2);
    EXPECT_EQ(g(11).text(added, 2), QStringLiteral("模板措施"));
    EXPECT_EQ(g(11).text(added, 4), QStringLiteral("定额"));
    // The new row goes directly below the linked one and not to the end of the table.
    EXPECT_EQ(added, measure(QStringLiteral("CS1")) + 1);
}

TEST_F(MeasureLink, ADivisionTypedOnSheetOneOrWithoutALinkAboveAsksNothing) {
    // Without a code before, no measure row of an empty code is renamed.
    d().execute(QStringLiteral("UPDATE csxmb SET gs = '' WHERE syid = 3 AND id = 1"));
    // No measure row carries X9, so the division above kBelow is no longer linked.
    d().execute(QStringLiteral("UPDATE tjb SET deh = 'X9' WHERE id = ?"), {kLinked});
    sheet::settjb(*s, 10);
    ASSERT_TRUE(edit(10, gridrow(10, kBelow), 2, QStringLiteral("CS4")));
    EXPECT_TRUE(prompts().texts().isEmpty());
    EXPECT_EQ(d().scalar(QStringLiteral("SELECT gs FROM csxmb WHERE syid = 3 AND id = 1")).toString(), QString());
    // Another feetable shown: nothing asked either.
    s->feetablekind = 2;
    // Links the division above again, so a missing link cannot be why no question comes.
    d().execute(QStringLiteral("UPDATE tjb SET deh = 'CS1' WHERE id = ?"), {kLinked});
    sheet::settjb(*s, 10);
    ASSERT_TRUE(edit(10, gridrow(10, kBelow), 2, QStringLiteral("CS5")));
    EXPECT_TRUE(prompts().texts().isEmpty());
}

}  // namespace
}  // namespace gj::test
