// The graphic formula library and calculation: the tree, the variable
// sheet, values put into the process text, the quantity, the parser of the
// calculation's own, the editing view and the transfer into the current
// quantity line of sheet 1 of the demo template.
#include <QBuffer>
#include <QFile>
#include <QImage>

#include "calc/graphic_formulas.h"
#include "calc/fee_formula.h"
#include "platform/db/database.h"
#include "prices/price_services.h"
#include "project/project_session.h"
#include "sheet/cell_edit/edit_fixture.h"
#include "support/project_db.h"
#include "support/test_support.h"

using namespace gj;
using namespace gj::calc;

namespace {

// Rows end with a line break and cells with a tab. The third cell, the value, is empty for r and
// h, so both read back as "0" until a test types into column 2 of the sheet.
const QString kCylinderSheet = QStringLiteral("说明\t变量\t数值\t单位\n半径\tr\t\tm\n高\th\t\tm");

// A library file with the given rows (group, name, formula, sheet).
QString library(const QList<QStringList>& rows) {
    const QString path = test::tempDir() + QStringLiteral("/公式.gsk");
    db::Database d;
    d.open(path, db::OpenMode::Create);
    // The pic column is left out of the insert below, so a library starts without pictures; the
    // picture test relies on that.
    d.execute("CREATE TABLE gs (gslb TEXT, gsmc TEXT, jsgs TEXT, bt1 TEXT, pic BLOB)");
    // QStringList::value gives an empty string past the end of the list, so a test may pass rows
    // of only group and name, as the tree test does.
    for (const QStringList& r : rows) d.execute("INSERT INTO gs (gslb, gsmc, jsgs, bt1) VALUES (?,?,?,?)",
                                                {r.value(0), r.value(1), r.value(2), r.value(3)});
    return path;
}

// The formula of 圆柱 is stored with a blank on either side, while the formula box is expected to
// show "PI*r*r*h": the pad trims what it reads. Removing the blanks here would lose that check.
QString cylinderlibrary() {
    return library({{"面积", "矩形", "L*B", "说明\t变量\n长\tL\n宽\tB"},
                    {"体积", "圆柱", " PI*r*r*h ", kCylinderSheet},
                    {"体积", "圆环柱", "PI*(r*r-r1*r1)*h", "说明\t变量\n外半径\tr\n内半径\tr1\n高\th"}});
}

// Only the grid number is set, the same 9 that the quantity line tests use for their grid. No
// session stands behind this context, so the calculations run without a project.
FormulaContext quantitygrid() {
    FormulaContext c;
    c.curgrid = 9;
    return c;
}

}  // namespace

// The six rows give eight nodes, three groups and five names. 圆形 is already under 面积, so its
// second row under 体积 adds nothing. 三角形 hangs under the existing 面积 node although it comes after
// 圆柱 in the list. Blanks around stored names are trimmed, otherwise " 面积 " and "面积" would be two
// groups.
TEST(GraphicFormulaTree, GroupsAndNamesInStoredOrderWithoutRepeats) {
    const QString file = library({{" 面积 ", "矩形 "},
                                  {"面积", "圆形"},
                                  {"体积", "圆柱"},
                                  {"体积", "圆形"},   // a name already in the tree
                                  {"面积", "三角形"},  // its group again, after another group
                                  {"土方", "基坑"}});
    GraphicFormulaPad pad;
    ASSERT_TRUE(pad.open(file));
    EXPECT_EQ(pad.tree(), (QList<FormulaNode>{{"面积", ""},
                                              {"矩形", "面积"},
                                              {"圆形", "面积"},
                                              {"体积", ""},
                                              {"圆柱", "体积"},
                                              {"三角形", "面积"},
                                              {"土方", ""},
                                              {"基坑", "土方"}}));
    // Without a library the tree stays empty.
    EXPECT_FALSE(pad.open(QString()));
    // The pad still held the eight nodes of the first library, so a failed open has to clear the
    // tree and not just return false.
    EXPECT_TRUE(pad.tree().isEmpty());
    EXPECT_FALSE(pad.open(test::tempDir() + QStringLiteral("/没有.gsk")));
    EXPECT_TRUE(pad.tree().isEmpty());
    EXPECT_FALSE(pad.isopen());
}

TEST(GraphicFormulaSheet, FilledFromTheStoredTextOneVariableARow) {
    grid::GridData g(3, 4, 1, 1);
    // This old text lies where the new sheet has "m" in row 2, column 3, so the fill must replace
    // what the grid held as well as change its size.
    g.setText(2, 3, QStringLiteral("旧值"));
    showformulasheet(g, QStringLiteral("说明\t变量\t\t单位\r\n半径\tr\t0.5\tm\r\n高\th\t\tm"));
    EXPECT_EQ(g.rowCount(), kFormulaSheetSize);
    EXPECT_EQ(g.colCount(), kFormulaSheetSize);
    // The stored heading has nothing between its second and third tab, so this heading is supplied
    // while the sheet is filled.
    EXPECT_EQ(g.text(0, 2), "数值");
    EXPECT_EQ(g.text(1, 0), "半径");
    EXPECT_EQ(g.text(2, 3), "m");
    for (int c = 1; c <= 3; ++c) {
        EXPECT_FALSE(g.isColHidden(c)) << c;
        EXPECT_EQ(g.colWidthTwips(c), 1000);
    }
    // The heading row has text in columns 0 to 3 only; a column with an empty heading is hidden.
    for (int c = 4; c < kFormulaSheetSize; ++c) EXPECT_TRUE(g.isColHidden(c)) << c;
    EXPECT_EQ(g.cellAlignment(1, 1), Qt::AlignCenter);
    // A value cell with text is taken as it stands, an empty one counts as "0", so every variable
    // named in column 1 has something to put into the formula.
    EXPECT_EQ(sheetvariables(g), (QList<FormulaVariable>{{"r", "0.5"}, {"h", "0"}}));
}

// Names are compared without regard to case and as whole names: in "R*2+r1" the variable r fills R
// and R1 fills r1, giving "1*2+4". An empty value goes in as 0, and a name without a variable,
// such as B in "L*B", stays in the text.
TEST(GraphicFormulaCalculation, ValuesGoInForWholeNamesOnly) {
    struct Case {
        const char* formula;
        QList<FormulaVariable> vars;
        const char* process;
    } cases[] = {
        {"PI*r*r*h", {{"r", "0.5"}, {"h", "2"}}, "PI*0.5*0.5*2"},
        {"area+r1+r", {{"r", "3"}}, "area+r1+3"},  // neither area nor r1 is r
        {"R*2+r1", {{"r", "1"}, {"R1", "4"}}, "1*2+4"},
        {"L*B", {{"L", ""}}, "0*B"},
        {"(A+2*C)*H", {{"A", "1.2"}, {"C", "0.3"}, {"H", "2"}}, "(1.2+2*0.3)*2"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(putvalues(QString::fromUtf8(c.formula), c.vars), QString::fromUtf8(c.process)) << c.formula;
}

// Without a factor the process gives 1.5708; times 3 it is 4.7124, times 0.5 it is 0.7854. The
// process is bracketed before the factor is added, so that a formula that is a sum is multiplied
// as a whole. Empty, negative and non-numeric quantities count as 1, and the record keeps that 1
// instead of the typed text.
TEST(GraphicFormulaCalculation, QuantityMultipliesEveryPositiveValueOtherThanOne) {
    const QList<FormulaVariable> vars = {{"r", "0.5"}, {"h", "2"}};
    struct Case {
        const char* quantity;
        const char* process;
        const char* result;
        const char* recorded;
    } cases[] = {
        {"3", "(PI*0.5*0.5*2)*3", "4.7124", "3"},
        {"0.5", "(PI*0.5*0.5*2)*0.5", "0.7854", "0.5"},
        {"1", "PI*0.5*0.5*2", "1.5708", "1"},
        {"", "PI*0.5*0.5*2", "1.5708", "1"},
        {"-2", "PI*0.5*0.5*2", "1.5708", "1"},
        {"两个", "PI*0.5*0.5*2", "1.5708", "1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.quantity);
        const GraphicResult r = calculategraphic("圆柱", "PI*r*r*h", vars, QString::fromUtf8(c.quantity), quantitygrid());
        EXPECT_EQ(r.process, QString::fromUtf8(c.process));
        EXPECT_EQ(r.result, QString::fromUtf8(c.result));
        EXPECT_EQ(formularecordtext(r.record), QStringLiteral("圆柱:PI*r*r*h:r=0.5:h=2:sl:") + c.recorded);
    }
    // A formula that cannot be evaluated gives 0; an empty one nothing.
    EXPECT_EQ(calculategraphic("坏", "r*(", vars, "1", quantitygrid()).result, "0");
    EXPECT_EQ(calculategraphic("空", "", vars, "1", quantitygrid()).result, "");
}

TEST(GraphicFormulaCalculation, TheProjectWindowsNamedValuesAreLeftAlone) {
    project::ProjectSession s{0};
    // The session has its own r of 7 while the formula is given r = 1. The expected 3.14159 is
    // PI*1*1; had the session's value been used, the result would be about 153.9.
    s.fees.jrbl(QStringLiteral("rgf"), 12.5);
    s.fees.jrbl(QStringLiteral("r"), 7.0);
    const GraphicResult res =
        calculategraphic("圆", "PI*r*r", {{"r", "1"}}, "1", s.formulacontext(9));
    EXPECT_EQ(res.result, "3.14159");
    EXPECT_EQ(s.parser.constant("rgf"), 12.5);
    // Still 7 after the calculation, so the formula's r was not written into the parser the
    // session shares with its other calculations.
    EXPECT_EQ(s.parser.constant("r"), 7.0);
    EXPECT_TRUE(s.parser.constant("PI").has_value());
    EXPECT_FALSE(s.parser.constant("h").has_value());
}

// A record is the name, the formula, one name=value part for each variable, then "sl" and the
// quantity, all joined by colons. Writing and reading must agree on this order, because the text
// is what a quantity line keeps.
TEST(GraphicFormulaRecord, ReadsBackWhatALineRecorded) {
    const FormulaRecord r{"圆柱", "PI*r*r*h", {{"r", "0.5"}, {"h", "2"}}, "3"};
    const QString text = formularecordtext(r);
    EXPECT_EQ(text, "圆柱:PI*r*r*h:r=0.5:h=2:sl:3");
    const auto back = parseformularecord(text);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->name, r.name);
    EXPECT_EQ(back->formula, r.formula);
    EXPECT_EQ(back->variables, r.variables);
    EXPECT_EQ(back->quantity, r.quantity);
    EXPECT_FALSE(parseformularecord("圆柱"));
    // Name, formula and a variable are present but the closing sl part is missing, so the text is
    // refused as a whole rather than read with a default quantity.
    EXPECT_FALSE(parseformularecord("圆柱:PI*r*r:r=1"));
}

TEST(GraphicFormulaPadTest, ShowingAFormulaFillsBoxesAndSheet) {
    GraphicFormulaPad pad;
    ASSERT_TRUE(pad.open(cylinderlibrary()));
    // Process and result of an earlier formula must go when another one is shown, or the boxes
    // would pair a formula with a result it did not give.
    pad.boxes.process = "旧过程";
    pad.boxes.result = "旧结果";
    pad.xsgs("圆柱");
    EXPECT_EQ(pad.boxes.name, "圆柱");
    EXPECT_EQ(pad.boxes.formula, "PI*r*r*h");
    EXPECT_EQ(pad.boxes.process, "");
    EXPECT_EQ(pad.boxes.result, "");
    EXPECT_EQ(pad.selected, "圆柱");
    EXPECT_EQ(sheetvariables(pad.sheet()), (QList<FormulaVariable>{{"r", "0"}, {"h", "0"}}));

    // A group node (or any unknown name) finds no formula: name and formula
    // boxes empty, the sheet stays.
    pad.treeclick("体积");
    EXPECT_EQ(pad.boxes.name, "");
    EXPECT_EQ(pad.boxes.formula, "");
    EXPECT_EQ(pad.sheet().text(1, 1), "r");
    // Calculating without a formula changes nothing.
    EXPECT_FALSE(pad.calculate(nullptr));

    // The click on the group emptied the formula box, so the formula has to be shown again before
    // calculating. The values are typed after this call because showing a formula fills the sheet
    // from its stored text.
    pad.xsgs("圆柱");
    pad.sheet().setText(1, 2, "0.5");
    pad.sheet().setText(2, 2, "2");
    pad.boxes.quantity = "3";
    // The return value tells whether the result reached a quantity line, not whether the
    // calculation worked: both boxes checked below are filled although it is false.
    EXPECT_FALSE(pad.calculate(nullptr));  // no project window: the result stays shown
    EXPECT_EQ(pad.boxes.process, "(PI*0.5*0.5*2)*3");
    EXPECT_EQ(pad.boxes.result, "4.7124");
}

TEST(GraphicFormulaPadTest, EditingViewStoresTheFormulaWhenAnotherIsPicked) {
    const QString file = cylinderlibrary();
    GraphicFormulaPad pad;
    ASSERT_TRUE(pad.open(file));
    pad.xsgs("圆柱");
    ASSERT_FALSE(pad.editing());
    pad.toggleview();
    ASSERT_TRUE(pad.editing());
    // With no fixed row the headings are ordinary cells, and all columns are shown, so headings
    // and further columns can be edited too.
    EXPECT_EQ(pad.sheet().fixedRows(), 0);
    for (int c = 1; c < kFormulaSheetSize; ++c) EXPECT_FALSE(pad.sheet().isColHidden(c));
    pad.boxes.formula = "PI*r*r*h*n";
    // Row 3 is the first free row below the heading and the rows of r and h. The new variable must
    // be there as well as in the formula, since values are put in only for names listed in the
    // sheet.
    pad.sheet().setText(3, 0, "根数");
    pad.sheet().setText(3, 1, "n");
    pad.treeclick("矩形");
    EXPECT_EQ(pad.boxes.formula, "L*B");
    EXPECT_TRUE(pad.editing());

    // A connection of its own reads the file, so the check sees what was stored and not what the
    // pad holds in memory.
    db::Database d;
    d.open(file, db::OpenMode::ReadOnly);
    EXPECT_EQ(d.scalar("SELECT jsgs FROM gs WHERE gsmc = '圆柱'").toString(), "PI*r*r*h*n");
    GraphicFormulaPad again;
    ASSERT_TRUE(again.open(file));
    again.xsgs("圆柱");
    EXPECT_EQ(sheetvariables(again.sheet()), (QList<FormulaVariable>{{"r", "0"}, {"h", "0"}, {"n", "0"}}));
    // Back to the sheet with its heading row: empty headings hide again.
    pad.toggleview();
    EXPECT_EQ(pad.sheet().fixedRows(), 1);
    EXPECT_TRUE(pad.sheet().isColHidden(5));
    // Outside the editing view a pick stores nothing.
    pad.boxes.formula = "0";
    // 矩形 is the formula shown at this point, with "0" typed over its L*B. Picking 圆柱 drops that
    // text, and the stored formula of 矩形 stays as it was.
    pad.treeclick("圆柱");
    EXPECT_EQ(d.scalar("SELECT jsgs FROM gs WHERE gsmc = '矩形'").toString(), "L*B");
}

TEST(GraphicFormulaPadTest, ANewPictureIsStoredWithTheRecord) {
    const QString file = cylinderlibrary();
    GraphicFormulaPad pad;
    ASSERT_TRUE(pad.open(file));
    pad.xsgs("圆柱");
    EXPECT_TRUE(pad.picture().isEmpty());
    QImage image(8, 6, QImage::Format_RGB32);
    image.fill(Qt::blue);
    QByteArray png;
    {
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
    }
    // The pad is not in the editing view here, so a picture, unlike a changed formula, is kept
    // without it. Going to 矩形 and back makes the pad show the record anew.
    pad.setpicture(png);
    pad.xsgs("矩形");
    pad.xsgs("圆柱");
    // Compared byte for byte: the picture is kept as the bytes given and not encoded again.
    EXPECT_EQ(pad.picture(), png);
    EXPECT_EQ(QImage::fromData(pad.picture()).size(), QSize(8, 6));
}

namespace gj::test {
namespace {

// The result goes into the current quantity line of the current item when
// that line is empty or came from this window; a line the user typed keeps
// its formula and the result is added after it.
class GraphicToQuantityLine : public EditFixture {
protected:
    void SetUp() override {
        EditFixture::SetUp();
        // A failed ASSERT in the base SetUp leaves only that function, so this one has to stop by
        // itself before it uses the session.
        if (HasFatalFailure()) return;
        at(kQuota, 8);
        s->currowid = kQuota;
        d().execute("INSERT INTO gcl (id, \"row\", gs, gcl) VALUES (11, 1, '2', 2)");
        // The line was inserted by SQL, so the grid is filled from the table before a test places
        // its cursor there.
        prices::showquantitylines(*s);
        s->curgrid = 9;
        ASSERT_TRUE(pad.open(cylinderlibrary()));
        pad.xsgs("圆柱");
        pad.sheet().setText(1, 2, "0.5");
        pad.sheet().setText(2, 2, "2");
        pad.boxes.quantity = "3";
    }
    // One text per line: formula, value, note and the record in sy, joined by "|". "2|2||" is a
    // typed line, with neither note nor record; a filled sy marks a line that came from the
    // graphic window.
    QStringList lines() {
        return rowsof(d(), "SELECT gs, gcl, note, sy FROM gcl WHERE id = 11 ORDER BY row");
    }
    void cursoron(int line) {
        grid::GridData& shown = g(9);
        shown.setCurrentCell(shown.fixedRows() + line - 1, 1);
    }
    GraphicFormulaPad pad;
};

TEST_F(GraphicToQuantityLine, ATypedLineStaysAndTheResultIsAddedAfterIt) {
    s->window.lowertab = 7;
    cursoron(1);
    ASSERT_TRUE(pad.calculate(s.get())) << prompts().texts().join(" | ").toStdString();
    const QString cylinder = "(PI*0.5*0.5*2)*3|4.7124|圆柱|圆柱:PI*r*r*h:r=0.5:h=2:sl:3";
    EXPECT_EQ(lines(), (QStringList{"2|2||", cylinder}));
    // The typed 2 plus the new 4.7124: the item's quantity is the sum of its lines and is brought
    // up to date by the transfer.
    EXPECT_NEAR(number(kQuota, "gcl"), 6.7124, 1e-9);
    const grid::GridData& shown = g(9);
    EXPECT_EQ(shown.text(shown.fixedRows() + 1, 2), "4.7124");

    // Calculated again on its own line, the graphic line is rewritten.
    cursoron(2);
    pad.boxes.quantity = "1";
    ASSERT_TRUE(pad.calculate(s.get()));
    EXPECT_EQ(lines(), (QStringList{"2|2||", "PI*0.5*0.5*2|1.5708|圆柱|圆柱:PI*r*r*h:r=0.5:h=2:sl:1"}));
    // 2 + 1.5708. Had the second calculation added a line instead of rewriting its own, the sum
    // would be 8.2832.
    EXPECT_NEAR(number(kQuota, "gcl"), 3.5708, 1e-9);

    // An empty line takes the result.
    d().execute("UPDATE gcl SET gs = '', gcl = 0 WHERE id = 11 AND row = 1");
    prices::showquantitylines(*s);
    cursoron(1);
    ASSERT_TRUE(pad.calculate(s.get()));
    // Still two lines, so the emptied first line was filled in place; the quantity is now twice
    // 1.5708.
    EXPECT_EQ(lines().size(), 2);
    EXPECT_EQ(lines().value(0), "PI*0.5*0.5*2|1.5708|圆柱|圆柱:PI*r*r*h:r=0.5:h=2:sl:1");
    EXPECT_NEAR(number(kQuota, "gcl"), 3.1416, 1e-9);
}

TEST_F(GraphicToQuantityLine, StaysOpenWhenTheQuantityTabIsNotShown) {
    const QStringList before = lines();
    // The same calculation transfers when this is 7. With another tab in front it returns false
    // and leaves the lines alone, while the result stays in its box.
    s->window.lowertab = 3;
    EXPECT_FALSE(pad.calculate(s.get()));
    EXPECT_EQ(lines(), before);
    EXPECT_EQ(pad.boxes.result, "4.7124");
    // An item without lines gets its first line.
    s->window.lowertab = 7;
    d().execute("DELETE FROM gcl WHERE id = 11");
    // After the delete the grid must be filled again, or it would still show a line the table no
    // longer has.
    prices::showquantitylines(*s);
    ASSERT_TRUE(pad.calculate(s.get()));
    EXPECT_EQ(lines(), QStringList{"(PI*0.5*0.5*2)*3|4.7124|圆柱|圆柱:PI*r*r*h:r=0.5:h=2:sl:3"});
    EXPECT_NEAR(number(kQuota, "gcl"), 4.7124, 1e-9);
}

}  // namespace
}  // namespace gj::test
