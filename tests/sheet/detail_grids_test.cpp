// Detail grids: filling from a query, storing a cell, earthwork rows,
// column visibility and row colours.
#include "sheet/detail_grids.h"
#include "support/failing_writes.h"

#include "platform/db/authorizer.h"
#include "project/unit_tree.h"
#include "sheet_fixture.h"

using namespace gj;

namespace {

// Checks the functions that fill, store and style the detail grids, against a project database. A
// query fills a grid from row 2 down, with the field names in row 1. Storing a cell goes the other
// way: the field comes from row 1 or is given by name, and the row's key comes from the last
// column unless the caller passes one. Earthwork rows add a step in which an edited field makes
// other fields of the same table row be derived. The tests read the database back as well as the
// grid, since some stores change only the table.
class Detail : public test::SheetFixture {
protected:
    // Two rows and six columns, with two fixed rows and one fixed column. Column 5 is the last
    // one, so the tests that store through this grid put the key there.
    grid::GridData grid{2, 6, 2, 1};
};

// The outline level follows from the length of LayerID, three characters a level: '001' gives 1
// and '001001001' gives 3. An empty LayerID gives 1, not 0.
TEST_F(Detail, GridfromsqlFillsFieldNamesRowsAndOutlineLevels) {
    d().execute(QStringLiteral("INSERT INTO csxmb (syid, id, mc, je, LayerID) VALUES (99, 1, '安全文明施工费', 100, '001'), "
                               "(99, 2, '其中：环境保护', NULL, '001001001'), (99, 3, '夜间施工', 0, '')"));
    // Column 0 for the row number plus the four selected fields.
    grid.setColCount(5);
    ASSERT_TRUE(sheet::gridfromsql(d(), grid,
                                   QStringLiteral("SELECT mc, je, LayerID, stid FROM (SELECT mc, je, LayerID, id AS stid "
                                                  "FROM csxmb WHERE syid = ? ORDER BY id)"),
                                   1, {99}));
    // Two heading rows and three records.
    ASSERT_EQ(grid.rowCount(), 5);
    EXPECT_EQ(grid.text(1, 1), QStringLiteral("mc"));
    EXPECT_EQ(grid.text(1, 4), QStringLiteral("stid"));
    EXPECT_EQ(grid.text(2, 1), QStringLiteral("安全文明施工费"));
    EXPECT_EQ(grid.text(2, 0), QStringLiteral("1"));
    EXPECT_EQ(grid.text(4, 0), QStringLiteral("3"));
    EXPECT_TRUE(grid.text(3, 2).isEmpty());  // NULL stays blank
    EXPECT_EQ(grid.outlineLevel(2), 1);
    EXPECT_EQ(grid.outlineLevel(3), 3);
    EXPECT_EQ(grid.outlineLevel(4), 1);      // an empty layerid
    // With a LayerID in the query, the field-name row, the LayerID column and the last column,
    // which holds the key, are hidden.
    EXPECT_TRUE(grid.isRowHidden(1));
    EXPECT_TRUE(grid.isColHidden(4));
    EXPECT_TRUE(grid.isColHidden(3));
    EXPECT_EQ(grid.outlineCol(), 1);
    EXPECT_EQ(grid.cellAlignment(0, 2), Qt::AlignCenter);

    // Without layerid: plain rows, column 0 untouched, the field-name row stays.
    grid::GridData plain(2, 3, 2, 1);
    plain.setText(0, 0, QStringLiteral("cap"));
    ASSERT_TRUE(sheet::gridfromsql(d(), plain, QStringLiteral("SELECT mc, je, gs FROM csxmb WHERE syid = 99 ORDER BY id"), 1));
    EXPECT_EQ(plain.colCount(), 3);  // the caller's column count: gs is not shown
    EXPECT_EQ(plain.text(2, 1), QStringLiteral("安全文明施工费"));
    EXPECT_TRUE(plain.text(2, 0).isEmpty());
    EXPECT_FALSE(plain.isRowHidden(1));
    EXPECT_FALSE(plain.isNode(2));
}

// Tries a write, a second statement behind a valid SELECT, and a function that is not permitted.
// Each has to be turned down before the grid is changed, which the text in row 3 shows.
TEST_F(Detail, GridfromsqlTakesOnlyReads) {
    grid.setRowCount(4);
    grid.setText(3, 1, QStringLiteral("kept"));
    EXPECT_FALSE(sheet::gridfromsql(d(), grid, QStringLiteral("DELETE FROM tjb"), 0));
    EXPECT_FALSE(sheet::gridfromsql(d(), grid, QStringLiteral("SELECT * FROM tjb WHERE id IN (SELECT 1) ; DROP TABLE bg"), 0));
    EXPECT_FALSE(sheet::gridfromsql(d(), grid, QStringLiteral("SELECT load_extension('x')"), 0));
    EXPECT_EQ(grid.text(3, 1), QStringLiteral("kept"));
    EXPECT_TRUE(d().hasTable(QStringLiteral("bg")));
    // A side table's hiding rule.
    d().execute(QStringLiteral("INSERT INTO zlje (glid, syid, id, mc) VALUES (3, 'zl', 1, '暂列')"));
    ASSERT_TRUE(sheet::gridfromsql(d(), grid, QStringLiteral("SELECT mc, id FROM zlje"), 0));
    EXPECT_TRUE(grid.isRowHidden(1));
    // The last column of the grid is hidden, although the query fills only columns 1 and 2.
    EXPECT_TRUE(grid.isColHidden(5));
}

// While the scope lives, it limits the connection to reading the listed tables and calling the
// listed functions. Names match without regard to case: 'TJB' admits tjb.
TEST(AuthorizerScope, AllowsReadsOfTheNamedTablesOnly) {
    db::Database db;
    db.openMemory();
    db.execute(QStringLiteral("CREATE TABLE tjb (id INTEGER, mc TEXT)"));
    db.execute(QStringLiteral("CREATE TABLE secret (x TEXT)"));
    db.execute(QStringLiteral("INSERT INTO tjb VALUES (1, 'a')"));
    {
        db::AuthorizerScope scope(db, {QStringLiteral("TJB")}, {QStringLiteral("len")});
        EXPECT_EQ(db.scalar(QStringLiteral("SELECT len(mc) FROM tjb")).toInt(), 1);
        EXPECT_THROW(db.query(QStringLiteral("SELECT x FROM secret")), db::DbError);
        EXPECT_THROW(db.execute(QStringLiteral("UPDATE tjb SET mc = 'b'")), db::DbError);
        EXPECT_THROW(db.query(QStringLiteral("SELECT upper(mc) FROM tjb")), db::DbError);
        EXPECT_THROW(db.query(QStringLiteral("PRAGMA table_info(tjb)")), db::DbError);
        // At least four, one for each refused statement above; SQLite may ask the authorizer more
        // than once for a statement, so the exact count is left open.
        EXPECT_GE(scope.refused().size(), 4);
    }
    // The program's own authorizer is back: writes and the transaction guard work.
    EXPECT_EQ(db.execute(QStringLiteral("UPDATE tjb SET mc = 'b'")), 1);
    db::Transaction t(db);
    db.execute(QStringLiteral("INSERT INTO secret VALUES ('y')"));
    t.commit();
    // A plain BEGIN is refused again, while db::Transaction above could open and commit one.
    EXPECT_THROW(db.execute(QStringLiteral("BEGIN")), db::DbError);
}

// With table and key left empty, grid index 3 leads to tznr and the key is read from the last
// column of the row. The table is written first and the cell follows only if that succeeds, so
// grid and database stay in step.
TEST_F(Detail, SaveauxcellStoresThenSetsTheCell) {
    d().execute(QStringLiteral("INSERT INTO tznr (id, mc, tz, sc) VALUES (5, '土壤类别', '三类土', 1)"));
    const qint64 stid = d().lastInsertId();
    grid.setRowCount(3);
    grid.setText(1, 1, QStringLiteral("mc"));
    grid.setText(1, 2, QStringLiteral("tz"));
    grid.setText(1, 3, QStringLiteral("sc"));
    grid.setText(1, 4, QStringLiteral("nosuch"));
    grid.setText(2, 5, QString::number(stid));
    grid.setText(2, 2, QStringLiteral("三类土"));
    grid.setText(2, 3, QStringLiteral("1"));
    // The first store passes row -1, which stands for the current row, so the cursor has to be on
    // row 2.
    grid.setCurrentCell(2, 2);

    auto r = sheet::saveauxcell(*s, grid, 3, {}, {}, -1, 2, QStringLiteral("四类土"));
    EXPECT_TRUE(r.stored());
    EXPECT_EQ(grid.text(2, 2), QStringLiteral("四类土"));
    EXPECT_EQ(d().scalar(QStringLiteral("SELECT tz FROM tznr WHERE stid = ?"), {stid}).toString(), QStringLiteral("四类土"));
    // Empty: NULL, except an Integer field, which keeps its value and its cell.
    EXPECT_TRUE(sheet::saveauxcell(*s, grid, 3, {}, {}, 2, 2, QString()).stored());
    EXPECT_TRUE(d().scalar(QStringLiteral("SELECT tz FROM tznr WHERE stid = ?"), {stid}).isNull());
    // sc is an Integer field, so the empty text is refused instead of being stored as NULL or 0.
    r = sheet::saveauxcell(*s, grid, 3, {}, {}, 2, 3, QString());
    EXPECT_EQ(r.outcome, sheet::AuxStore::Refused);
    EXPECT_EQ(grid.text(2, 3), QStringLiteral("1"));
    EXPECT_EQ(d().scalar(QStringLiteral("SELECT sc FROM tznr WHERE stid = ?"), {stid}).toInt(), 1);
    // A field by name writes the table only.
    EXPECT_TRUE(sheet::saveauxcell(*s, grid, 3, {}, {}, 2, QStringLiteral("mc"), QStringLiteral("挖土深度")).stored());
    // Column 1 shows mc, yet the store by name leaves its cell blank; a caller that wants the new
    // text shown has to set it.
    EXPECT_TRUE(grid.text(2, 1).isEmpty());
    // A failing store keeps the cell's old text and says why.
    ASSERT_TRUE(sheet::saveauxcell(*s, grid, 3, {}, {}, 2, 2, QStringLiteral("四类土")).stored());
    gj::test::runtriggers(d());
    // Fires only when tz is updated and aborts the statement, so the store fails inside the
    // database and not in a check made beforehand.
    d().execute(QStringLiteral("CREATE TRIGGER notz BEFORE UPDATE OF tz ON tznr BEGIN SELECT RAISE(ABORT, '拒绝'); END"));
    r = sheet::saveauxcell(*s, grid, 3, {}, {}, 2, 2, QStringLiteral("五类土"));
    EXPECT_EQ(r.outcome, sheet::AuxStore::Failed);
    EXPECT_EQ(grid.text(2, 2), QStringLiteral("四类土"));
    // One message for the whole test: the failing store reports itself, while the refused one
    // above stayed silent.
    EXPECT_EQ(test::prompts().texts().size(), 1);
}

TEST_F(Detail, SaveauxcellRefusesWhatItMayNotWrite) {
    grid.setRowCount(3);
    grid.setText(1, 1, QStringLiteral("mc"));
    // Gives the cases with an empty key a valid number to fall back on, so they end because of
    // their table or field and not for want of a key.
    grid.setText(2, 5, QStringLiteral("1"));
    struct Case {
        int gridindex;
        QString table;
        QString key;
        // Holds either a column number, resolved through the field names in row 1, or a field
        // name.
        QVariant column;
        sheet::AuxStore outcome;
    };
    const QList<Case> cases = {
        {7, {}, {}, 1, sheet::AuxStore::NothingToStore},                         // a grid without a table
        {0, QStringLiteral("tjb"), {}, 1, sheet::AuxStore::Refused},              // not a side table
        {0, QStringLiteral("sqlite_master"), {}, 1, sheet::AuxStore::Refused},
        {3, {}, QStringLiteral("1 OR 1=1"), 1, sheet::AuxStore::NothingToStore},  // the key is no number
        {3, {}, {}, QStringLiteral("mc = 'x', id"), sheet::AuxStore::Refused},    // no such field
        {3, {}, QStringLiteral("999"), 1, sheet::AuxStore::NothingToStore},       // no such row
    };
    for (const Case& c : cases)
        EXPECT_EQ(sheet::saveauxcell(*s, grid, c.gridindex, c.table, c.key, 2, c.column, QStringLiteral("x")).outcome,
                  c.outcome)
            << c.gridindex << " " << c.table.toStdString() << " " << c.key.toStdString();
    EXPECT_TRUE(grid.text(2, 1).isEmpty());
}

TEST_F(Detail, FeeTableCellsClearDjToo) {
    d().execute(QStringLiteral("INSERT INTO qtxmf (syid, id, mc, fl, dj) VALUES (3, 2, '计日工', 5, 7)"));
    // Read before the second insert, because lastInsertId would then give the other row's rowid.
    const qint64 key = d().lastInsertId();
    d().execute(QStringLiteral("INSERT INTO qtxmf (syid, id, mc, fl, dj) VALUES (3, 1, '暂列金额', 5, 7)"));
    // Kind 3 makes grid 11 write to qtxmf.
    s->feetablekind = 3;
    grid.setRowCount(3);
    grid.setText(1, 1, QStringLiteral("fl"));
    // The grid row's key is the table row's rowid (the table has no key
    // column), not its row number.
    grid.setText(2, 5, QString::number(key));
    // Only fl is edited, but emptying it has to set dj to NULL too, so no price stays behind
    // without its rate.
    EXPECT_TRUE(sheet::saveauxcell(*s, grid, 11, {}, {}, 2, 1, QString()).stored());
    db::Recordset rs = d().query(QStringLiteral("SELECT fl, dj FROM qtxmf WHERE rowid = ?"), {key});
    EXPECT_TRUE(rs.isNull(QStringLiteral("fl")));
    EXPECT_TRUE(rs.isNull(QStringLiteral("dj")));
    // The row numbered as the key is another row and keeps its rate.
    EXPECT_EQ(d().scalar(QStringLiteral("SELECT count(*) FROM qtxmf WHERE mc = '暂列金额' AND fl = 5")).toInt(), 1);
}

// Some gcxx rows are copied into gcgl when their nr is stored, chosen by the code in bl: ysmc goes
// to the name of node 1, bdmc to bl and jzmj to xg of node 3. 'BDMC' in capitals shows that case
// does not matter.
TEST_F(Detail, ProjectInformationMirrorsIntoTheUnitTree) {
    // The tree has to exist before the stores, since a new project name is also written to its
    // first node.
    project::buildunittree(*s);
    auto key = [&](const char* bl) {
        d().execute(QStringLiteral("INSERT INTO gcxx (bl, mc, nr, syid) VALUES (?, ?, '', '0101')"),
                    {QString::fromLatin1(bl), QString::fromLatin1(bl)});
        return QString::number(d().lastInsertId());
    };
    const QString bdmc = key("BDMC"), ysmc = key("ysmc"), jzmj = key("jzmj");
    grid.setRowCount(3);
    // Passes the key and the field name itself, so this test needs neither the field names in row
    // 1 nor a key in the last column.
    auto store = [&](const QString& k, const QString& v) {
        return sheet::saveauxcell(*s, grid, 0, {}, k, 2, QStringLiteral("nr"), v).stored();
    };
    // Starting values that differ from the expected ones, so the later checks cannot pass without
    // a write.
    d().execute(QStringLiteral("UPDATE gcgl SET bl = 'old', xg = 1 WHERE stid = 3"));
    // An empty project name is not copied: node 1 keeps its name. An empty bdmc, stored next, does
    // clear bl.
    EXPECT_TRUE(store(ysmc, QString()));
    EXPECT_EQ(d().scalar(QStringLiteral("SELECT mc FROM gcgl WHERE stid = 1")).toString(), QStringLiteral("演示工程"));
    EXPECT_TRUE(store(bdmc, QString()));
    EXPECT_TRUE(d().scalar(QStringLiteral("SELECT bl FROM gcgl WHERE stid = 3")).toString().isEmpty());
    // Quotes and SQL in a value have to arrive as plain text, in the table as well as in the tree
    // node.
    EXPECT_TRUE(store(ysmc, QStringLiteral("综合楼'); DROP TABLE gcgl; --")));
    EXPECT_EQ(d().scalar(QStringLiteral("SELECT mc FROM gcgl WHERE stid = 1")).toString(),
              QStringLiteral("综合楼'); DROP TABLE gcgl; --"));
    const project::UnitTree& tree = s->window.unittree;
    EXPECT_EQ(tree.node(tree.first()).text, QStringLiteral("综合楼'); DROP TABLE gcgl; --"));
    EXPECT_TRUE(store(jzmj, QStringLiteral("1250.5")));
    EXPECT_DOUBLE_EQ(d().scalar(QStringLiteral("SELECT xg FROM gcgl WHERE stid = 3")).toDouble(), 1250.5);
}

// Sets up one earthwork row and the quota library from which defaults, slopes and quota codes are
// looked up. With auxtable set, grid index 0 stores into that table. edit() writes one field by
// name and get() reads the derived fields from the table, because the grid need not show them.
class Earthwork : public Detail {
protected:
    qint64 stid = 0;
    void SetUp() override {
        Detail::SetUp();
        s->libraries.quotalibdb = std::make_unique<db::Database>();
        s->libraries.quotalibdb->open(test::dataBuild() + QStringLiteral("/定额文件/演示建筑装饰定额.dde"),
                                      db::OpenMode::ReadOnly);
        s->auxtable = QStringLiteral("tbl土方计算");
        s->auxtablekind = 1;
        // Only Length, MD and KS have values. The depth is NULL and counts as 0 until a default or
        // an edit sets it.
        d().execute(QStringLiteral("INSERT INTO tbl土方计算 (glid, lb, Length, MD, KS) VALUES (3, 1, 20, 2, 3)"));
        stid = d().lastInsertId();
        // The 14 field names take columns 1 to 14; the key goes into column 19, the last one.
        grid.setColCount(20);
        grid.setRowCount(3);
        const QStringList fields = {"jclx", "tz", "heigh", "Length", "Width", "Spilth", "xs", "fs",
                                    "jsgs1", "gcl1", "MD", "KS", "gcl2", "deh"};
        for (int i = 0; i < fields.size(); ++i) grid.setText(1, i + 1, fields[i]);
        grid.setText(2, 19, QString::number(stid));
    }
    bool edit(const char* field, const QString& value) {
        return sheet::saveauxcell(*s, grid, 0, {}, {}, 2, QString::fromLatin1(field), value).stored();
    }
    // A field name cannot be bound as a parameter, so it is put into the SQL text; pass only fixed
    // names here.
    QVariant get(const char* field) {
        return d().scalar(QStringLiteral("SELECT %1 FROM tbl土方计算 WHERE stid = ?").arg(QLatin1String(field)), {stid});
    }
};

// Storing jclx copies the defaults of that foundation type into the row, and a default that is
// empty leaves the field as it was. Each later depth edit derives slope, volumes and quota code
// again from what the row then holds.
TEST_F(Earthwork, TheFoundationTypeBringsItsDefaultsAndTheRowIsDerived) {
    ASSERT_TRUE(edit("tz", QStringLiteral("三类土")));
    ASSERT_TRUE(edit("jclx", QStringLiteral("沟槽")));
    EXPECT_DOUBLE_EQ(get("Spilth").toDouble(), 0.3);
    EXPECT_DOUBLE_EQ(get("Length").toDouble(), 20);  // the default is empty: kept
    EXPECT_DOUBLE_EQ(get("Width").toDouble(), 0.8);
    EXPECT_DOUBLE_EQ(get("heigh").toDouble(), 1.5);
    EXPECT_EQ(get("jsgs1").toString(), QStringLiteral("(W+2*CZYD+FPXS*H)*H*L"));
    // The quota code came from the depth read before the defaults: 0.
    EXPECT_EQ(get("deh").toString(), QStringLiteral("A1-5"));
    // Depth 1.5 in 三类土: no slope; volume (0.8 + 0.6) * 1.5 * 20 = 42, total (2 + 42) * 3.
    ASSERT_TRUE(edit("heigh", QStringLiteral("1.5")));
    EXPECT_DOUBLE_EQ(get("xs").toDouble(), 0);
    EXPECT_NEAR(get("gcl1").toDouble(), 42, 1e-9);
    EXPECT_NEAR(get("gcl2").toDouble(), 132, 1e-9);
    // Depth 2.5: slope 0.33 and the quota of the 4 m band.
    ASSERT_TRUE(edit("heigh", QStringLiteral("2.5")));
    EXPECT_DOUBLE_EQ(get("xs").toDouble(), 0.33);
    EXPECT_EQ(get("deh").toString(), QStringLiteral("A1-8"));
    // The slope now widens the trench: (0.8 + 0.6 + 0.825) * 2.5 * 20 = 111.25.
    EXPECT_NEAR(get("gcl1").toDouble(), (0.8 + 0.6 + 0.33 * 2.5) * 2.5 * 20, 1e-6);
    // The parser keeps the variables.
    EXPECT_DOUBLE_EQ(s->fees.jsblz(QStringLiteral("H*FPXS")), 2.5 * 0.33);
    // A typed code stays; a depth edit derives it again.
    ASSERT_TRUE(edit("deh", QStringLiteral("A1-99")));
    EXPECT_EQ(get("deh").toString(), QStringLiteral("A1-99"));
    ASSERT_TRUE(edit("heigh", QStringLiteral("1")));
    EXPECT_EQ(get("deh").toString(), QStringLiteral("A1-5"));
}

TEST_F(Earthwork, SlopeRowsAreTriedInTableOrder) {
    // The depth threshold of the rows decides; a soil type without rows gives 0.
    struct Case {
        const char* soil;
        const char* depth;
        double xs;
    };
    const QList<Case> cases = {{"一、二类土", "1.2", 0}, {"一、二类土", "1.3", 0.5}, {"四类土", "2", 0},
                               {"四类土", "2.01", 0.25}, {"冻土", "3", 0}};
    // The cases share one table row, so the soil is stored first and the slope is read only after
    // the depth edit has derived it from both.
    for (const Case& c : cases) {
        ASSERT_TRUE(edit("tz", QString::fromUtf8(c.soil)));
        ASSERT_TRUE(edit("heigh", QString::fromLatin1(c.depth)));
        EXPECT_DOUBLE_EQ(get("xs").toDouble(), c.xs) << c.soil << " " << c.depth;
    }
}

// With auxtablekind 2 the volume and the length come from the library's entry for the method and
// not from a formula. The seeded Length of 20 is replaced by 2.6.
TEST_F(Earthwork, TowerFoundationsTakeVolumeAndLengthFromTheMethod) {
    s->auxtablekind = 2;
    ASSERT_TRUE(edit("tz", QStringLiteral("三类土")));
    ASSERT_TRUE(edit("heigh", QStringLiteral("2.2")));
    ASSERT_TRUE(edit("fs", QStringLiteral("2")));
    ASSERT_TRUE(edit("jclx", QStringLiteral("台阶式基础")));
    EXPECT_DOUBLE_EQ(get("gcl1").toDouble(), 1380);
    EXPECT_DOUBLE_EQ(get("Length").toDouble(), 2.6);
    // The total is KS * gcl1 / 100 = 3 * 1380 / 100 = 41.4; MD, which is 2 here, is not added as
    // it is for kind 1.
    EXPECT_NEAR(get("gcl2").toDouble(), 3 * 1380 / 100.0, 1e-9);
    EXPECT_EQ(get("deh").toString(), QStringLiteral("A1-14"));
    // Without a quota library the lookups give no code and no slope.
    s->libraries.quotalibdb.reset();
    ASSERT_TRUE(edit("heigh", QStringLiteral("1")));
    // The code is emptied and A1-14 does not stay, since a depth edit derives it again even when
    // nothing can be looked up.
    EXPECT_TRUE(get("deh").toString().isEmpty());
    EXPECT_DOUBLE_EQ(get("xs").toDouble(), 0);
}

// The bg rows of a layout say by column whether it is hidden: yc -1 hides and 0 shows. Layout 14
// hides column 2 and layout 18 hides column 3, so the result tells which layout a grid has used.
TEST_F(Detail, ShowgridcolumnsAndRowStyles) {
    d().execute(QStringLiteral("DELETE FROM bg WHERE bgid IN (14, 18)"));
    for (int c = 1; c <= 3; ++c) {
        d().execute(QStringLiteral("INSERT INTO bg (bgid, col, mc, yc) VALUES (14, ?, 'x', ?)"), {c, c == 2 ? -1 : 0});
        d().execute(QStringLiteral("INSERT INTO bg (bgid, col, mc, yc) VALUES (18, ?, 'x', ?)"), {c, c == 3 ? -1 : 0});
    }
    g(11).setColCount(6);
    // Hidden beforehand in a column for which layout 14 has no row, to see that the call does not
    // show it again.
    g(11).setColHidden(5, true);
    sheet::showgridcolumns(*s, 11, 6);  // keys above 4 share layout 14
    EXPECT_FALSE(g(11).isColHidden(1));
    EXPECT_TRUE(g(11).isColHidden(2));
    EXPECT_TRUE(g(11).isColHidden(5));  // beyond the layout: left alone
    g(13).setColCount(5);
    // The same key 6 leads grid 13 to layout 18, so the layout depends on the grid as well as on
    // the key.
    sheet::showgridcolumns(*s, 13, 6);
    EXPECT_TRUE(g(13).isColHidden(3));
    EXPECT_FALSE(g(13).isColHidden(2));

    grid::GridData rows(5, 4, 1, 1);
    sheet::setrowcolour(rows, 1, 1, 3, 1);
    sheet::setrowcolour(rows, 2, 1, 3, 2);
    sheet::setrowcolour(rows, 3, 1, 3, 3);
    // Level 9 has no colour of its own and gets the fallback, 255, 255, 200.
    sheet::setrowcolour(rows, 4, 1, 3, 9);
    EXPECT_EQ(rows.backColor(1, 2), QColor(202, 255, 202));
    EXPECT_EQ(rows.backColor(2, 3), QColor(240, 248, 255));
    EXPECT_EQ(rows.backColor(3, 1), QColor(225, 255, 255));
    EXPECT_EQ(rows.backColor(4, 1), QColor(255, 255, 200));
    sheet::setrowcolour(rows, 9, 1, 3, 1);  // out of range: nothing
    sheet::setoutline(rows, 2, 3);
    EXPECT_TRUE(rows.isNode(2));
    EXPECT_EQ(rows.outlineLevel(2), 3);
    // Row 40 does not exist in a grid of five rows; the call has to return without changing or
    // adding anything.
    sheet::setoutline(rows, 40, 1);
}

}  // namespace
