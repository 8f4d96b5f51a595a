// Sheet order, bill numbers, relinking and the outline list of sheet 1.
#include <sqlite3.h>

#include <QFile>
#include <functional>

#include "prices/resource_summary.h"
#include "sheet/sheet_layout.h"
#include "support/failing_writes.h"
#include "sheet_fixture.h"

using namespace gj;
using sheet::detail::rowcolour;

namespace {

class Order : public test::SheetFixture {
protected:
    // Puts grid rows (kind, id text, level) into sheet grid n: column 3 the
    // kind, column 4 (the last) the id.
    struct G {
        const char* kind;
        const char* id;
        int level;
    };
    void gridrows(int n, const QList<G>& rows) { layrows(g(n), rows); }
    static void layrows(grid::GridData& grid, const QList<G>& rows) {
        grid.setColCount(5);
        grid.setRowCount(2);
        grid.setFixedRows(2);
        for (const G& x : rows) {
            const int r = grid.appendRow();
            grid.setText(r, 3, QString::fromUtf8(x.kind));
            grid.setText(r, 4, QString::fromUtf8(x.id));
            grid.setNode(r, true, x.level);
        }
    }
    QString fields(qint64 id, const char* list) {
        db::Recordset rs = d().query(QStringLiteral("SELECT %1 FROM tjb WHERE id = ?").arg(QLatin1String(list)), {id});
        QStringList out;
        for (int i = 0; i < rs.fieldCount(); ++i) out << rs.field(i).toString();
        return out.join(QLatin1Char(' '));
    }
};

TEST_F(Order, SavesheetorderWritesOrderParentsLevelsAndEnclosingSingleProjects) {
    for (int id = 1; id <= 9; ++id) row(id, 1, 9, 99, 0, QStringLiteral("x"), QStringLiteral("r"));
    gridrows(1, {{"工程", "1", 0},
                 {"单项", "2", 1},
                 {"分部", "3", 2},
                 {"清单", "4", 3},
                 {"子目", "5", 4},
                 {"主材", "6", 5},
                 {"清单", "7", 3},
                 {"注解", "x", 4},
                 {"单项", "8", 1},
                 {"分部", "9", 2}});
    s->unitpricemode = -1;
    ASSERT_TRUE(sheet::savesheetorder(*s, 1));
    const char* f = "syid, dwxs, lbid, fbid, dxid";
    EXPECT_EQ(fields(1, f), QStringLiteral("2 99 9  0"));  // a top row keeps parent and level
    EXPECT_EQ(fields(2, f), QStringLiteral("3 1 1 2 1"));
    EXPECT_EQ(fields(3, f), QStringLiteral("4 2 2 2 1"));
    EXPECT_EQ(fields(5, f), QStringLiteral("6 4 4 2 1"));
    // The main material, shown one level below its item, is stored beside
    // it: its item's parent and level.
    EXPECT_EQ(fields(6, f), QStringLiteral("7 4 4 2 1"));
    EXPECT_EQ(fields(7, f), QStringLiteral("8 3 3 2 1"));
    EXPECT_EQ(fields(8, f), QStringLiteral("10 1 1 8 2"));
    EXPECT_EQ(fields(9, f), QStringLiteral("11 8 2 8 2"));
}

TEST_F(Order, SavesheetorderWritesNothingWhenAStatementFails) {
    for (int id = 1; id <= 3; ++id) row(id, 10, 0, 0, 0, QStringLiteral("x"), QStringLiteral("r"));
    gridrows(10, {{"工程", "1", 0}, {"分部", "2", 1}, {"分部", "3", 1}});
    gj::test::runtriggers(d());
    d().execute(QStringLiteral("CREATE TRIGGER stop3 BEFORE UPDATE ON tjb WHEN new.id = 3 BEGIN SELECT RAISE(ABORT, "
                               "'no'); END"));
    EXPECT_FALSE(sheet::savesheetorder(*s, 10));
    ASSERT_EQ(test::prompts().texts().size(), 1);
    EXPECT_TRUE(test::prompts().firsttext().startsWith(QStringLiteral("保存表格顺序失败")));
    EXPECT_EQ(fields(2, "syid, dwxs"), QStringLiteral("0 0"));
    EXPECT_EQ(d().transactionDepth(), 0);
}

// A window keeps the order fields its last whole sheet order (or relink)
// read and reads again only the rows changed since; a twin window on a
// copy of the same project reads them all every time. After each step,
// done to both, the two files hold the same order fields, and the window
// starts from its kept rows exactly when every change since is known.
TEST_F(Order, KeptSheetOrderWritesWhatAWholeReadWrites) {
    emptysheets();
    const auto fill = [this](const QList<int>& ids) {
        for (int id : ids)
            row(id, id <= 12 ? 1 : 10, id % 3, id > 1 ? id - 1 : 0, id, id % 4 == 0 ? QStringLiteral("单项") : QStringLiteral("清单"),
                QStringLiteral("r"));
    };
    fill({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14});
    row(50, 1, 1, 0, 1, QStringLiteral("清单"), QStringLiteral("他"), 0, 0, {}, 4);  // another unit
    const QString twinfile = test::tempDir() + QStringLiteral("/twin.vxqd");
    ASSERT_TRUE(QFile::copy(d().path(), twinfile));
    project::ProjectSession twin(1);
    twin.projectdb = std::make_unique<db::Database>();
    twin.projectdb->open(twinfile, db::OpenMode::ReadWrite);
    twin.curunit = 3;
    const auto lay = [](project::ProjectSession& x, int sheet, const QList<G>& rows) {
        layrows(*x.window.mstj(sheet), rows);
    };
    for (project::ProjectSession* x : {s.get(), &twin}) {
        x->unitpricemode = -1;
        lay(*x, 1, {{"工程", "1", 0}, {"单项", "2", 1}, {"分部", "3", 2}, {"清单", "4", 3}, {"子目", "5", 4},
                    {"主材", "6", 5}, {"清单", "7", 3}, {"单项", "8", 1}, {"分部", "9", 2}, {"清单", "10", 3},
                    {"清单", "11", 3}, {"清单", "12", 3}, {"清单", "50", 3}});
        lay(*x, 10, {{"工程", "13", 0}, {"清单", "14", 1}});
        lay(*x, 19, {});
    }
    // The window's run, and the twin's from every row read.
    const auto run = [&twin](project::ProjectSession& x) {
        if (&x == &twin) sheet::forgetkeptorder(twin);
        return sheet::savesheetorder(x, 0);
    };
    const auto sql = [](const char* text) {
        return [text](project::ProjectSession& x) { x.projectdb->execute(QString::fromUtf8(text)); };
    };
    const auto stored = [](project::ProjectSession& x) {
        QStringList out;
        for (db::Recordset rs = x.projectdb->query(QStringLiteral(
                 "SELECT id, glid, bg, quote(syid), quote(dwxs), quote(fbid), quote(lbid), quote(dxid) FROM tjb "
                 "ORDER BY rowid"));
             !rs.eof(); rs.moveNext()) {
            QStringList f;
            for (int i = 0; i < rs.fieldCount(); ++i) f << rs.field(i).toString();
            out << f.join(QLatin1Char(' '));
        }
        return out;
    };
    const struct {
        const char* what;
        std::function<void(project::ProjectSession&)> change;
        bool kept;  // the window's run starts from its kept rows
    } steps[] = {
        {"first run", [](project::ProjectSession&) {}, false},
        {"nothing changed", [](project::ProjectSession&) {}, true},
        {"a quantity", sql("UPDATE tjb SET gcl = 3 WHERE id = 5"), true},
        {"order fields written in SQL", sql("UPDATE tjb SET syid = 40, lbid = 7.5, dwxs = 'x', fbid = NULL WHERE id IN (3, 6)"),
         true},
        {"a change rolled back",
         [](project::ProjectSession& x) {
             db::Transaction t(*x.projectdb);
             x.projectdb->execute(QStringLiteral("UPDATE tjb SET lbid = 9 WHERE id = 4"));
             t.rollback();
         },
         true},
        {"a run inside a transaction rolled back",
         [&run](project::ProjectSession& x) {
             db::Transaction t(*x.projectdb);
             x.projectdb->execute(QStringLiteral("UPDATE tjb SET dxid = 5, syid = 1 WHERE id = 7"));
             x.window.mstj(1)->setNode(3, true, 4);
             run(x);
             t.rollback();
         },
         true},
        {"rows moved in the grid",
         [](project::ProjectSession& x) {
             grid::GridData& grid = *x.window.mstj(1);
             grid.setText(4, 4, QStringLiteral("7"));
             grid.setText(8, 4, QStringLiteral("3"));
             grid.setNode(4, true, 1);
         },
         true},
        {"a row added and shown",
         [](project::ProjectSession& x) {
             x.projectdb->execute(QStringLiteral("INSERT INTO tjb (id, glid, bg, syid, lbid, dwxs) VALUES (20, 3, 1, 0, 0, 0)"));
             grid::GridData& grid = *x.window.mstj(1);
             grid.insertRows(5, 1);
             grid.setText(5, 4, QStringLiteral("20"));
             grid.setNode(5, true, 2);
         },
         true},
        {"a shown row deleted", sql("DELETE FROM tjb WHERE id = 8"), true},
        {"a row's id changed",
         [](project::ProjectSession& x) {
             x.projectdb->execute(QStringLiteral("UPDATE tjb SET id = 30, syid = 2 WHERE id = 9"));
             grid::GridData& grid = *x.window.mstj(1);
             for (int r = 2; r < grid.rowCount(); ++r)
                 if (grid.text(r, 4) == QStringLiteral("9")) grid.setText(r, 4, QStringLiteral("30"));
         },
         true},
        {"rows moved to another unit and sheet",
         [](project::ProjectSession& x) {
             x.projectdb->execute(QStringLiteral("UPDATE tjb SET glid = 4 WHERE id = 10"));
             x.projectdb->execute(QStringLiteral("UPDATE tjb SET bg = 2 WHERE id = 11"));
         },
         true},
        {"a row of another unit written", sql("UPDATE tjb SET syid = 60, glid = 3 WHERE id = 50"), true},
        // The summary's tables are emptied and filled again, every row of
        // them heard of.
        {"the resource summary rebuilt",
         [](project::ProjectSession& x) {
             for (const char* table : {"rcj", "rcjsl", "rcjsl1"})
                 x.projectdb->execute(QStringLiteral("INSERT INTO %1 (cjid) VALUES ('x')").arg(QLatin1String(table)));
             ASSERT_TRUE(prices::rcj(x, 1));
         },
         true},
        {"another connection writes",
         [](project::ProjectSession& x) {
             db::Database other;
             other.open(x.projectdb->path(), db::OpenMode::ReadWrite);
             other.execute(QStringLiteral("UPDATE tjb SET syid = 77, lbid = 0 WHERE id = 2"));
         },
         false},
        {"the table emptied and filled again",
         [](project::ProjectSession& x) {
             x.projectdb->execute(QStringLiteral("DELETE FROM tjb"));
             for (int id : {14, 13, 12, 1, 2, 3, 4, 5, 6, 7})
                 x.projectdb->execute(QStringLiteral("INSERT INTO tjb (id, glid, bg, syid, lbid, dwxs) VALUES (?, 3, ?, 0, 1, 1)"),
                                      {id, id > 12 ? 10 : 1});
         },
         false},
        {"a changed schema", sql("CREATE INDEX extra ON tjb (mc)"), false},
        {"an update hook set elsewhere",
         [](project::ProjectSession& x) { sqlite3_update_hook(x.projectdb->handle(), nullptr, nullptr); }, false},
        {"reopened",
         [](project::ProjectSession& x) {
             const QString file = x.projectdb->path();
             x.projectdb->close();
             x.projectdb->open(file, db::OpenMode::ReadWrite);
             x.projectdb->execute(QStringLiteral("UPDATE tjb SET lbid = 3 WHERE id = 12"));
         },
         false},
        {"another unit, then back",
         [&run](project::ProjectSession& x) {
             x.curunit = 4;
             run(x);
             x.curunit = 3;
         },
         false},
        {"relinked", [](project::ProjectSession& x) { sheet::relinkquotas(x); }, true},
        // The relink's read alone stands for these rows afterwards: each
        // order field holds another's right value, so a field read from
        // the wrong column looks right and is left unwritten.
        {"order fields rotated, then relinked",
         [](project::ProjectSession& x) {
             x.projectdb->execute(QStringLiteral("UPDATE tjb SET fbid = lbid, lbid = dxid, dxid = syid, syid = fbid WHERE glid = 3"));
             sheet::relinkquotas(x);
         },
         true},
        // Row 5 is left with a wrong level; a relink inside a transaction
        // rolled back read the right one.
        {"a relink inside a transaction rolled back",
         [](project::ProjectSession& x) {
             db::Database& db = *x.projectdb;
             const QVariant level = db.scalar(QStringLiteral("SELECT lbid FROM tjb WHERE id = 5"));
             db.execute(QStringLiteral("UPDATE tjb SET lbid = 99 WHERE id = 5"));
             db::Transaction t(db);
             db.execute(QStringLiteral("UPDATE tjb SET lbid = ? WHERE id = 5"), {level});
             sheet::relinkquotas(x);
             t.rollback();
         },
         true},
        {"order fields written after the relink", sql("UPDATE tjb SET lbid = 8, syid = NULL WHERE id IN (2, 13)"), true},
        // Of rows sharing an id, the one of the last sheet read stands for
        // them all; which one it is within a sheet depends on the index.
        {"a second row of a shown id, in another sheet",
         sql("INSERT INTO tjb (id, glid, bg, syid, lbid) VALUES (2, 3, 10, 9, 9)"), true},
        {"nothing changed since", [](project::ProjectSession&) {}, true},
        {"a second row of a shown id, in its sheet",
         sql("INSERT INTO tjb (id, glid, bg, syid, lbid, lb) VALUES (3, 3, 1, 9, 9, 'a')"), true},
        {"nothing changed after it", [](project::ProjectSession&) {}, false},
    };
    for (const auto& step : steps) {
        for (project::ProjectSession* x : {s.get(), &twin}) step.change(*x);
        EXPECT_EQ(sheet::keptorderusable(*s), step.kept) << step.what;
        ASSERT_TRUE(run(*s)) << step.what;
        ASSERT_TRUE(run(twin)) << step.what;
        EXPECT_EQ(stored(*s), stored(twin)) << step.what;
    }
    EXPECT_TRUE(test::prompts().texts().isEmpty());
    sheet::forgetkeptorder(twin);
}

TEST_F(Order, RenumberbillsCountsOnlyBillsFromRow3) {
    gridrows(1, {{"清单", "1", 0}, {"清单", "2", 1}, {"子目", "3", 2}, {"清单", "4", 1}, {"分部", "5", 1},
                 {"注解", "6", 2}, {"清单", "7", 1}});
    grid::GridData& grid = g(1);
    grid.setText(4, 0, QStringLiteral("old"));
    grid.setColHidden(0, true);
    sheet::renumberbills(grid, 0);
    EXPECT_TRUE(grid.text(3, 0).isEmpty());
    sheet::renumberbills(grid, 1);
    EXPECT_TRUE(grid.text(2, 0).isEmpty());
    EXPECT_EQ(grid.text(3, 0), QStringLiteral("1"));
    EXPECT_EQ(grid.text(4, 0), QStringLiteral("old"));
    EXPECT_EQ(grid.text(5, 0), QStringLiteral("2"));
    EXPECT_EQ(grid.text(8, 0), QStringLiteral("3"));
    EXPECT_TRUE(grid.isBold(8, 0));
}

// A bill inserted among numbered bills: it and the bills after it take
// the numbers a whole renumbering gives, wherever it stands; a bill above
// it that carries no number makes the whole sheet renumbered.
TEST_F(Order, RenumberbillsfromGivesWhatAWholeRenumberingGives) {
    const QList<G> rows{{"清单", "1", 0}, {"清单", "2", 1}, {"子目", "3", 2}, {"清单", "4", 1},
                              {"分部", "5", 1}, {"清单", "6", 2}, {"清单", "7", 1}};
    for (int at : {3, 4, 7, 8, 9}) {
        SCOPED_TRACE(at);
        gridrows(1, rows);
        grid::GridData& grid = g(1);
        sheet::renumberbills(grid, 0);
        grid.insertRows(at, 1);
        grid.setText(at, 3, QStringLiteral("清单"));
        if (at == 7) grid.setText(5, 0, QString());
        sheet::renumberbillsfrom(grid, at);
        QStringList numbers;
        for (int r = 2; r < grid.rowCount(); ++r) numbers << grid.text(r, 0);
        sheet::renumberbills(grid, 0);
        QStringList whole;
        for (int r = 2; r < grid.rowCount(); ++r) whole << grid.text(r, 0);
        EXPECT_EQ(numbers, whole);
        EXPECT_TRUE(grid.isBold(at, 0));
    }
}

TEST_F(Order, RelinkquotasNumbersRowsByTheirBillAcrossTheSheets) {
    row(1, 1, 0, 0, 0, QStringLiteral("工程"), QStringLiteral("顶"));
    row(2, 1, 1, 1, 0, QStringLiteral("子目"), QStringLiteral("前"), 3);
    row(3, 1, 1, 1, 0, QStringLiteral("清单"), QStringLiteral("甲"), 10);
    row(4, 1, 2, 3, 0, QStringLiteral("子目"), QStringLiteral("甲下"), 4);
    row(5, 1, 1, 1, 0, QStringLiteral("清单"), QStringLiteral("乙"), 20);
    row(6, 1, 2, 5, 0, QStringLiteral("子目"), QStringLiteral("乙下"), 5);
    row(7, 10, 0, 0, 0, QStringLiteral("工程"), QStringLiteral("措施"));
    row(8, 10, 1, 7, 0, QStringLiteral("清单"), QStringLiteral("丙"), 1);
    d().execute(QStringLiteral("UPDATE tjb SET id1 = 77, xs = 0"));
    gridrows(1, {{"工程", "1", 0}, {"子目", "2", 1}, {"清单", "3", 1}, {"子目", "4", 2}, {"清单", "5", 1}, {"子目", "6", 2}});
    gridrows(10, {{"工程", "7", 0}, {"清单", "8", 1}});
    g(19).setRowCount(2);
    sheet::relinkquotas(*s);
    const char* f = "syid, id1, xs";
    EXPECT_EQ(fields(1, f), QStringLiteral("2 0 0"));
    EXPECT_EQ(fields(2, f), QStringLiteral("3 0 0"));
    EXPECT_EQ(fields(3, f), QStringLiteral("4 1 10"));
    EXPECT_EQ(fields(4, f), QStringLiteral("5 1 10"));
    EXPECT_EQ(fields(6, f), QStringLiteral("7 2 20"));
    // Sheet 10 starts one number further; the bill quantity carries over.
    EXPECT_EQ(fields(7, f), QStringLiteral("2 3 20"));
    EXPECT_EQ(fields(8, f), QStringLiteral("3 4 1"));
}

// The numbering is made in memory and only differences are written: a
// row already right, one with stale or empty fields, one of the unit that
// no grid shows (its bill number goes back to 0), one of another unit
// that a grid names (numbered; one it does not name is left alone) and a
// bill without a quantity (it and the rows under it keep their xs).
TEST_F(Order, RelinkquotasSetsEveryRowAsStoredFieldsRequireWhateverTheyHeld) {
    row(1, 1, 0, 0, 2, QStringLiteral("工程"), QStringLiteral("顶"));
    row(2, 1, 1, 1, 0, QStringLiteral("清单"), QStringLiteral("甲"), 10);
    row(3, 1, 2, 2, 0, QStringLiteral("子目"), QStringLiteral("甲下"), 4);
    row(4, 1, 1, 1, 0, QStringLiteral("清单"), QStringLiteral("乙"));
    row(5, 1, 2, 4, 0, QStringLiteral("子目"), QStringLiteral("乙下"), 5);
    row(6, 1, 2, 4, 0, QStringLiteral("子目"), QStringLiteral("不在表中"), 5);
    row(7, 1, 2, 4, 0, QStringLiteral("子目"), QStringLiteral("别的单位"), 5, 0, {}, 4);
    row(8, 1, 2, 4, 0, QStringLiteral("子目"), QStringLiteral("别的单位不在表中"), 5, 0, {}, 4);
    d().execute(QStringLiteral("UPDATE tjb SET id1 = 0, xs = NULL WHERE id = 1"));
    d().execute(QStringLiteral("UPDATE tjb SET syid = NULL, id1 = NULL, xs = NULL WHERE id = 3"));
    d().execute(QStringLiteral("UPDATE tjb SET gcl = NULL, xs = 2.5 WHERE id = 4"));
    d().execute(QStringLiteral("UPDATE tjb SET id1 = 9, xs = 'x' WHERE id IN (5, 6, 7, 8)"));
    gridrows(1, {{"工程", "1", 0}, {"清单", "2", 1}, {"子目", "3", 2}, {"清单", "4", 1}, {"子目", "5", 2},
                 {"子目", "7", 2}});
    g(10).setRowCount(2);
    g(19).setRowCount(2);
    sheet::relinkquotas(*s);
    const char* f = "quote(syid), quote(id1), quote(xs)";
    const struct {
        qint64 id;
        const char* fields;
    } want[] = {
        {1, "2 0 NULL"}, {2, "3 1 10.0"}, {3, "4 1 10.0"}, {4, "5 2 2.5"},
        {5, "6 2 'x'"},  {6, "0 0 'x'"},  {7, "7 2 'x'"},  {8, "0 9 'x'"},
    };
    for (const auto& w : want) EXPECT_EQ(fields(w.id, f), QString::fromUtf8(w.fields)) << "row " << w.id;
    // Run again on rows already numbered: no row is written.
    gj::test::runtriggers(d());
    d().execute(QStringLiteral("CREATE TEMP TABLE written (id)"));
    d().execute(QStringLiteral("CREATE TEMP TRIGGER mark AFTER UPDATE ON tjb BEGIN INSERT INTO written VALUES (new.id); "
                               "END"));
    sheet::relinkquotas(*s);
    EXPECT_EQ(d().scalar(QStringLiteral("SELECT count(*) FROM written")).toInt(), 0);
    for (const auto& w : want) EXPECT_EQ(fields(w.id, f), QString::fromUtf8(w.fields)) << "row " << w.id;
}

// Two stored rows that share the id a grid row names are both numbered,
// whichever of them is read last: one already right does not stand for
// the other.
TEST_F(Order, RelinkquotasNumbersEveryStoredRowOfAnIdTheGridShows) {
    for (const bool rightfirst : {false, true}) {
        d().execute(QStringLiteral("DELETE FROM tjb"));
        row(1, 1, 0, 0, 2, QStringLiteral("工程"), QStringLiteral("顶"));
        row(2, 1, 1, 1, 3, QStringLiteral("清单"), QStringLiteral("甲"), 10);
        const QString right = rightfirst ? QStringLiteral("先") : QStringLiteral("后");
        row(3, 1, 2, 2, 1, QStringLiteral("子目"), QStringLiteral("先"), 4);
        row(3, 1, 2, 2, 1, QStringLiteral("子目"), QStringLiteral("后"), 4);
        row(9, 1, 2, 2, 7, QStringLiteral("子目"), QStringLiteral("不在表中"), 4);
        row(9, 1, 2, 2, 8, QStringLiteral("子目"), QStringLiteral("不在表中"), 4);
        d().execute(QStringLiteral("UPDATE tjb SET id1 = 5, xs = 2.5 WHERE id = 9"));
        d().execute(QStringLiteral("UPDATE tjb SET syid = 4, id1 = 1, xs = 10.0 WHERE mc = ?"), {right});
        gridrows(1, {{"工程", "1", 0}, {"清单", "2", 1}, {"子目", "3", 2}});
        g(10).setRowCount(2);
        g(19).setRowCount(2);
        sheet::relinkquotas(*s);
        const auto stored = [&](qint64 id) {
            return d().scalar(QStringLiteral("SELECT group_concat(quote(syid) || ' ' || quote(id1) || ' ' || quote(xs), "
                                             "', ') FROM (SELECT * FROM tjb WHERE id = ? ORDER BY syid)"),
                              {id})
                .toString();
        };
        EXPECT_EQ(stored(3), QStringLiteral("4 1 10.0, 4 1 10.0")) << "right first " << rightfirst;
        // Rows of an id no grid shows lose their bill number and keep the rest.
        EXPECT_EQ(stored(9), QStringLiteral("7 0 2.5, 8 0 2.5")) << "right first " << rightfirst;
    }
}

// Relinking stores what numbering the rows one by one stores, every column
// of every row alike. The rows are laid out so that rows written together
// would go wrong: a row of another unit and a row already right stored
// among the rows of one bill, two bills of one quantity one after the
// other, a bill without a quantity, rows shown away from where they are
// stored, a row of the unit no grid shows, a row whose id another row
// shares, and the measures sheet.
TEST_F(Order, RelinkquotasStoresWhatNumberingRowByRowStores) {
    emptysheets();
    const QString item = QStringLiteral("子目"), bill = QStringLiteral("清单");
    // Stored in this order, each row's syid where the grids show it but
    // for the row shown away from its place.
    row(1, 1, 0, 0, 2, QStringLiteral("工程"), QStringLiteral("顶"));
    row(2, 1, 1, 1, 3, bill, QStringLiteral("甲"), 10);
    row(3, 1, 2, 2, 4, item, QStringLiteral("甲1"), 1);
    row(4, 1, 2, 2, 5, item, QStringLiteral("甲2"), 2);
    row(90, 1, 2, 2, 0, item, QStringLiteral("别的单位"), 3, 0, {}, 4);
    row(5, 1, 2, 2, 6, item, QStringLiteral("甲3"), 4);
    row(6, 1, 2, 2, 7, item, QStringLiteral("甲4 已对"), 5);
    row(7, 1, 2, 2, 8, item, QStringLiteral("甲5"), 6);
    row(30, 1, 2, 2, 0, item, QStringLiteral("不在表中"), 7);
    row(8, 1, 2, 2, 10, item, QStringLiteral("甲6"), 8);
    row(9, 1, 1, 1, 11, bill, QStringLiteral("乙 同量"), 10);
    row(10, 1, 2, 9, 12, item, QStringLiteral("乙1"), 9);
    row(14, 1, 2, 2, 0, item, QStringLiteral("移到甲下"), 13);
    row(15, 1, 2, 9, 13, item, QStringLiteral("共用编号"), 14);
    row(15, 1, 2, 9, 13, item, QStringLiteral("共用编号"), 14);
    row(11, 1, 1, 1, 14, bill, QStringLiteral("丙 无量"));
    row(12, 1, 2, 11, 15, item, QStringLiteral("丙1"), 11);
    row(13, 1, 2, 11, 16, item, QStringLiteral("丙2"), 12);
    row(20, 10, 0, 0, 2, QStringLiteral("工程"), QStringLiteral("措施"));
    row(21, 10, 1, 20, 3, bill, QStringLiteral("丁"), 5);
    row(22, 10, 2, 21, 4, item, QStringLiteral("丁1"), 15);
    d().execute(QStringLiteral("UPDATE tjb SET id1 = 0, xs = NULL"));
    d().execute(QStringLiteral("UPDATE tjb SET id1 = 1, xs = 10.0 WHERE id = 6"));
    d().execute(QStringLiteral("UPDATE tjb SET xs = 'x' WHERE id IN (12, 13)"));
    d().execute(QStringLiteral("UPDATE tjb SET gcl = NULL WHERE id = 11"));
    d().execute(QStringLiteral("UPDATE tjb SET id1 = 5 WHERE id = 30"));
    gridrows(1, {{"工程", "1", 0}, {"清单", "2", 1}, {"子目", "3", 2},  {"子目", "4", 2},  {"子目", "5", 2},
                 {"子目", "6", 2}, {"子目", "7", 2}, {"子目", "14", 2}, {"子目", "8", 2},  {"清单", "9", 1},
                 {"子目", "10", 2}, {"子目", "15", 2}, {"清单", "11", 1}, {"子目", "12", 2}, {"子目", "13", 2}});
    gridrows(10, {{"工程", "20", 0}, {"清单", "21", 1}, {"子目", "22", 2}});
    g(19).setRowCount(2);

    // The plain numbering on a copy of the rows: every row of the unit
    // loses its bill number, then each row a grid shows, in grid order, is
    // written by itself.
    d().execute(QStringLiteral("CREATE TEMP TABLE plain AS SELECT rowid AS rid, * FROM tjb"));
    d().execute(QStringLiteral("UPDATE plain SET id1 = 0 WHERE glid = 3"));
    qint64 counter = 0;
    QVariant quantity;  // of the last bill; none before the first
    for (int sheet : {1, 10}) {
        if (sheet == 10) ++counter;
        for (int r = 2; r < g(sheet).rowCount(); ++r) {
            const qint64 id = g(sheet).text(r, 4).toLongLong();
            if (g(sheet).text(r, 3) == bill) {
                ++counter;
                quantity = d().scalar(QStringLiteral("SELECT gcl FROM tjb WHERE id = ?"), {id});
            }
            d().execute(QStringLiteral("UPDATE plain SET syid = ?, id1 = ? WHERE id = ?"), {r, counter, id});
            if (!quantity.isNull()) d().execute(QStringLiteral("UPDATE plain SET xs = ? WHERE id = ?"), {quantity, id});
        }
    }

    sheet::relinkquotas(*s);
    const auto dump = [&](const QString& table, const QString& key) {
        QStringList cols;
        for (const db::ColumnInfo& c : d().columns(QStringLiteral("tjb"))) cols << QStringLiteral("quote(%1)").arg(c.name);
        QStringList out;
        for (db::Recordset rs = d().query(QStringLiteral("SELECT %1 || ' ' || %2 FROM %3 ORDER BY %1")
                                              .arg(key, cols.join(QStringLiteral(" || ' ' || ")), table));
             !rs.eof(); rs.moveNext())
            out << rs.field(0).toString();
        return out;
    };
    const QStringList plain = dump(QStringLiteral("temp.plain"), QStringLiteral("rid"));
    const QStringList stored = dump(QStringLiteral("main.tjb"), QStringLiteral("rowid"));
    ASSERT_EQ(stored.size(), plain.size());
    for (qsizetype i = 0; i < stored.size(); ++i) EXPECT_EQ(stored[i], plain[i]);
    // The fixture does what it says: the row of the other unit is as it
    // was, the rows around it are written; the last row of sheet 1 and the
    // first of sheet 10 take different numbers.
    const char* f = "quote(syid), quote(id1), quote(xs)";
    EXPECT_EQ(fields(90, f), QStringLiteral("0 0 NULL"));
    EXPECT_EQ(fields(4, f), QStringLiteral("5 1 10.0"));
    EXPECT_EQ(fields(5, f), QStringLiteral("6 1 10.0"));
    EXPECT_EQ(fields(13, f), QStringLiteral("16 3 'x'"));
    EXPECT_EQ(fields(20, f), QStringLiteral("2 4 NULL"));
}

// A row is written exactly when a field it takes is stored otherwise: of
// another kind (a real or a text for a whole number) or another value;
// xs compares with its bill's quantity as stored, a text or a blob too.
TEST_F(Order, RelinkquotasWritesARowOnlyWhenAStoredFieldDiffersInKindOrValue) {
    const struct {
        const char* what;
        const char* quantity;  // the bill's gcl, as SQL
        const char* item;      // the item's syid, id1 and xs, as SQL
        const char* after;     // the item's quote(syid), quote(id1), quote(xs)
        bool written;
    } cases[] = {
        {"already right", "10.0", "4, 1, 10.0", "4 1 10.0", false},
        {"syid a real", "10.0", "4.5, 1, 10.0", "4 1 10.0", true},
        {"syid a text", "10.0", "'a', 1, 10.0", "4 1 10.0", true},
        {"id1 a real", "10.0", "4, 1.5, 10.0", "4 1 10.0", true},
        {"id1 empty", "10.0", "4, NULL, 10.0", "4 1 10.0", true},
        {"xs empty", "10.0", "4, 1, NULL", "4 1 10.0", true},
        {"xs another number", "10.0", "4, 1, 2.5", "4 1 10.0", true},
        {"xs a text for a number", "10.0", "4, 1, 'abc'", "4 1 10.0", true},
        {"xs the same text", "'abc'", "4, 1, 'abc'", "4 1 'abc'", false},
        {"xs another text", "'abd'", "4, 1, 'abc'", "4 1 'abd'", true},
        {"xs the same blob", "x'0102'", "4, 1, x'0102'", "4 1 X'0102'", false},
        {"xs a blob for a text", "'ab'", "4, 1, x'6162'", "4 1 'ab'", true},
        {"a bill without a quantity", "NULL", "4, 1, 2.5", "4 1 2.5", false},
    };
    gj::test::runtriggers(d());
    d().execute(QStringLiteral("CREATE TEMP TABLE written (id)"));
    d().execute(QStringLiteral("CREATE TEMP TRIGGER mark AFTER UPDATE ON tjb BEGIN INSERT INTO written VALUES (new.id); "
                               "END"));
    gridrows(1, {{"工程", "1", 0}, {"清单", "2", 1}, {"子目", "3", 2}});
    g(10).setRowCount(2);
    g(19).setRowCount(2);
    for (const auto& c : cases) {
        emptysheets();
        row(1, 1, 0, 0, 2, QStringLiteral("工程"), QStringLiteral("顶"));
        row(2, 1, 1, 1, 3, QStringLiteral("清单"), QStringLiteral("甲"));
        row(3, 1, 2, 2, 0, QStringLiteral("子目"), QStringLiteral("甲下"));
        d().execute(QStringLiteral("UPDATE tjb SET id1 = 0 WHERE id = 1"));
        d().execute(QStringLiteral("UPDATE tjb SET id1 = 1, gcl = %1, xs = %1 WHERE id = 2").arg(QLatin1String(c.quantity)));
        const QStringList item = QString::fromUtf8(c.item).split(QStringLiteral(", "));
        d().execute(QStringLiteral("UPDATE tjb SET syid = %1, id1 = %2, xs = %3 WHERE id = 3").arg(item[0], item[1], item[2]));
        d().execute(QStringLiteral("DELETE FROM written"));
        sheet::relinkquotas(*s);
        EXPECT_EQ(fields(3, "quote(syid), quote(id1), quote(xs)"), QString::fromUtf8(c.after)) << c.what;
        const QString wrote = d().scalar(QStringLiteral("SELECT group_concat(id) FROM written")).toString();
        EXPECT_EQ(wrote, c.written ? QStringLiteral("3") : QString()) << c.what;
    }
    EXPECT_TRUE(test::prompts().texts().isEmpty());
}

TEST_F(Order, FilloutlinegridListsHeadingsAndBillsOfSheet1) {
    row(1, 1, 0, 0, 1, QStringLiteral("工程"), QStringLiteral("顶"));
    row(2, 1, 1, 1, 2, QStringLiteral("分部"), QStringLiteral("土方"), 1, 5);
    row(3, 1, 2, 2, 3, QStringLiteral("清单"), QStringLiteral("挖土"), 10, 20);
    row(4, 1, 3, 3, 4, QStringLiteral("子目"), QStringLiteral("人工挖"), 10, 8);
    row(5, 10, 1, 1, 5, QStringLiteral("清单"), QStringLiteral("另一张表"), 1, 1);
    sheet::filloutlinegrid(*s);
    grid::GridData& list = g(2);
    ASSERT_EQ(list.rowCount(), 3);
    EXPECT_EQ(list.colCount(), 7);
    EXPECT_EQ(list.text(0, 1), QStringLiteral("编号"));
    EXPECT_EQ(list.text(0, 3), QStringLiteral("名称及说明"));
    EXPECT_EQ(list.text(1, 3), QStringLiteral("土方"));
    EXPECT_EQ(list.outlineLevel(1), 0);
    EXPECT_TRUE(list.text(1, 5).isEmpty());
    EXPECT_EQ(list.backColor(1, 1), rowcolour(1));
    EXPECT_EQ(list.text(2, 2), QStringLiteral("清单"));
    EXPECT_EQ(list.text(2, 5), QStringLiteral("20"));
    EXPECT_EQ(list.text(2, 6), QStringLiteral("3"));
    EXPECT_EQ(list.outlineLevel(2), 1);
    EXPECT_FALSE(list.backColor(2, 1).isValid());
    // Refilling clears every tick.
    list.setCheck(grid::CellRange::cell(2, 0), grid::CheckState::Ticked);
    sheet::filloutlinegrid(*s);
    EXPECT_EQ(list.check(2, 0), grid::CheckState::Cleared);
}

}  // namespace
