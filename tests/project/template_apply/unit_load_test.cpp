// Loading a unit into its window.
#include "project/unit_load.h"

#include <QFileInfo>

#include "platform/db/database.h"
#include "platform/grid/grid_data.h"
#include "project/command_hooks.h"
#include "reports/report_services.h"
#include "template_fixture.h"

using namespace gj;
using gj::test::TemplateFixture;

namespace {

class UnitLoad : public TemplateFixture {
public:
    int uppertab = -1;
    void SetUp() override {
        TemplateFixture::SetUp();
        auto& h = project::unitloadhooks();
        h.uppertab = [this](project::ProjectSession&) { return uppertab; };
        h.rcj = [this](project::ProjectSession&, int lb) { calls << QStringLiteral("rcj %1").arg(lb); };
        h.loadsheets = [this](project::ProjectSession& x) {
            calls << QStringLiteral("sheets %1").arg(*x.curunit);
            return QStringList();
        };
        h.settabsforrow = [this](project::ProjectSession& x) {
            calls << QStringLiteral("tabs %1").arg(x.cursheet);
        };
        // The last steps say whether the quota rows were relinked by then.
        h.loadview = [this](project::ProjectSession&) { calls << "loadview" + relinked(); };
        project::windowhooks().loadgcxx = [this](project::ProjectSession&) { calls << "loadgcxx" + relinked(); };
        // Sheet 1 shows row id 2 in its last column on its current row, at
        // outline level 2; the row's link and level are not yet written.
        grid::GridData& g = *s->window.mstj(1);
        g.setColCount(6);
        g.setRowCount(4);
        g.setText({3, 5, 3, 5}, "2");
        g.setOutlineLevel(3, 2);
        g.setCurrentCell(3, 1);
        unwritten();
    }
    // Row 2 as the grid does not show it yet: no link, no level.
    void unwritten() { d().execute("UPDATE tjb SET id1 = 99, lbid = 0 WHERE id = 2"); }
    // The quota rows relinked: row 2 has the number of the bill above it
    // (none: 0).
    QString relinked() { return value("SELECT id1 FROM tjb WHERE id = 2").toInt() == 0 ? " relinked" : ""; }
    // The sheet order written back: row 2 took the grid's outline level.
    bool orderwritten() { return value("SELECT lbid FROM tjb WHERE id = 2").toInt() == 2; }
    void TearDown() override {
        project::resetcommandhooks();
        TemplateFixture::TearDown();
    }
    void load() { project::loadunit(*s, folder); }
    // A quota library the window opens (its two tables), or a file that is
    // none.
    void makelibrary(const QString& name, bool valid = true) {
        QDir(folder).mkpath("定额文件");
        const QString path = QDir(folder).filePath("定额文件/" + name + ".dde");
        if (!valid) {
            QFile f(path);
            f.open(QIODevice::WriteOnly);
            f.write("x");
            return;
        }
        db::Database lib;
        lib.open(path, db::OpenMode::Create);
        lib.executeScript("CREATE TABLE cjb (cjid Text(20), mc Text(100), dedj Double, cjlb Short Integer);"
                          "CREATE TABLE deb (id Long Integer, deh Text(20), mc Text(100));");
    }
};

TEST_F(UnitLoad, UnitLeftIsBroughtUpToDateThenTheNewOneIsShown) {
    s->window.unittree.tag = "4";
    uppertab = 1;
    load();
    // Last, the lower tabs are set for the row at the cursor of the sheet
    // on show (sheet 1), not the last row a sheet was loaded with.
    EXPECT_EQ(calls, (QStringList{"rcj 1", "loadfylist", "sheets 3", "tabs 10", "tabs 1", "tabs 1", "seletab"}));
    // The unit's measure table and project summary are shown in their grids.
    EXPECT_TRUE(gridholds(11, "原措施"));
    EXPECT_TRUE(gridholds(18, "原汇总"));
    // The unit left got its sheet order written; the new one's rows are
    // relinked.
    EXPECT_TRUE(orderwritten());
    EXPECT_FALSE(relinked().isEmpty());
    EXPECT_EQ(*s->curunit, kUnit);
    EXPECT_EQ(s->window.unittree.tag, "3");
    EXPECT_EQ(s->cursheet, 1);
    EXPECT_EQ(s->currowid, 2);
    EXPECT_EQ(s->curgrid, 1);

    // No unit left (the first load, or the one left was deleted): nothing to
    // bring up to date; a last column that is no id gives currowid 0.
    calls.clear();
    unwritten();
    s->window.unittree.tag.clear();
    s->window.mstj(1)->setText({3, 5, 3, 5}, "合计");
    load();
    EXPECT_FALSE(orderwritten());
    EXPECT_EQ(calls.first(), "rcj 1");
    EXPECT_EQ(s->currowid, 0);
}

TEST_F(UnitLoad, UpperTabDecidesTheLastStep) {
    struct Case {
        int tab;
        int curgrid;  // -1: unchanged
        QStringList tail;  // from the lower-tab captions of sheet 1 on
        bool order;        // the sheet order written at the end
    };
    const QList<Case> cases = {
        {1, 1, {"tabs 1", "tabs 1", "seletab"}, false},
        {2, 10, {"tabs 1", "tabs 10", "seletab"}, false},
        {0, -1, {"tabs 1", "loadgcxx relinked"}, false},
        {6, -1, {"tabs 1", "loadview relinked"}, true},
        {4, -1, {"tabs 1"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tab);
        calls.clear();
        unwritten();
        s->window.unittree.tag.clear();  // no unit left to bring up to date
        s->curgrid = 99;
        uppertab = c.tab;
        reports::reportstate().pagecounter = 7;
        reports::reportstate().reportsetready = 1;
        load();
        EXPECT_EQ(calls.mid(calls.indexOf("tabs 1")), c.tail);
        EXPECT_FALSE(relinked().isEmpty());
        EXPECT_EQ(orderwritten(), c.order);
        EXPECT_EQ(s->curgrid, c.curgrid < 0 ? 99 : c.curgrid);
        if (c.tab == 6) {
            EXPECT_EQ(reports::reportstate().pagecounter, 1);
            EXPECT_EQ(reports::reportstate().reportsetready, 0);
        }
    }
}

TEST_F(UnitLoad, UnitsLibrarySwitchesTheWindowsQuotaLibrary) {
    const auto opened = [this] { return QFileInfo(s->libraries.quotalibpath).fileName(); };
    makelibrary("新库");
    d().execute("UPDATE gcgl SET dek = '新库' WHERE stid = 3");
    load();
    EXPECT_EQ(opened(), "新库.dde");
    EXPECT_EQ(s->quotalibname, "新库");
    EXPECT_EQ(s->libraries.quotalibname, "新库");

    // The same library again, a library without its file, a name leaving
    // the folder: no opening.
    const db::Database* open = s->libraries.quotalibdb.get();
    load();
    for (const char* dek : {"缺库", "../新库", ""}) {
        d().execute("UPDATE gcgl SET dek = ? WHERE stid = 3", {QString::fromUtf8(dek)});
        load();
    }
    EXPECT_EQ(s->libraries.quotalibdb.get(), open);
    EXPECT_EQ(s->quotalibname, "新库");

    // A library that will not open leaves the window on its own.
    makelibrary("坏库", false);
    d().execute("UPDATE gcgl SET dek = '坏库' WHERE stid = 3");
    load();
    EXPECT_EQ(s->libraries.quotalibdb.get(), open);
    EXPECT_EQ(opened(), "新库.dde");
    EXPECT_EQ(s->quotalibname, "新库");
}

TEST_F(UnitLoad, UnitVariablesReachTheParserNotTheReportCopy) {
    d().execute("INSERT INTO xtbl (glid, bl, mc, je) VALUES (3, 'GF', '规费', 12.5)");
    d().execute("INSERT INTO xtbl (glid, bl, mc, je) VALUES (3, 'SJ', '税金', NULL)");
    d().execute("INSERT INTO xtbl (glid, bl, mc, je) VALUES (4, 'GF', '别的规费', 99)");
    d().execute("INSERT INTO sxtbl (glid, bl, je) VALUES (3, 'OLD', 1)");
    d().execute("INSERT INTO sxtbl (glid, bl, je) VALUES (4, 'GF', 99)");
    s->fees.jrbl("GF", 1.0);  // a value left from the unit shown before
    load();
    EXPECT_DOUBLE_EQ(s->fees.jsblz("GF*2+SJ"), 25.0);
    // The unit's totals come first: they add the additional-fee variables,
    // which the parser then holds; the report copy is left as it was.
    EXPECT_TRUE(s->parser.constant("gcfhj").has_value());
    EXPECT_EQ(column("SELECT glid || ' ' || bl || ' ' || je FROM sxtbl ORDER BY glid, rowid"),
              (QStringList{"3 OLD 1.0", "4 GF 99.0"}));
}

TEST_F(UnitLoad, LoadingAUnitRunsTheLoaderInTheProgramFolder) {
    // loadxm loads the unit from the program folder (here the fixture's).
    s->window.unittree.tag = "4";
    project::loadxm(*s);
    EXPECT_TRUE(orderwritten());
    EXPECT_TRUE(calls.contains("sheets 3"));
    EXPECT_EQ(s->window.unittree.tag, "3");
}

}  // namespace
