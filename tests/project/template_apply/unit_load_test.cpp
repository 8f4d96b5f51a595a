// Loading a unit into its window.
#include "project/unit_load.h"

#include "platform/grid/grid_data.h"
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
        h.xscsb = [this](project::ProjectSession&, int k) { calls << QStringLiteral("xscsb %1").arg(k); };
        h.xsjfb = [this](project::ProjectSession&, int f) { calls << QStringLiteral("xsjfb %1").arg(f); };
        h.xsxmb = [this](project::ProjectSession&) { calls << "xsxmb"; };
        h.sumunittotals = [this](project::ProjectSession&) { calls << "sumunittotals"; };
        h.loadunitvars = [this](project::ProjectSession&) { calls << "loadunitvars"; };
        h.loadview = [this](project::ProjectSession&) { calls << "loadview"; };
        auto& sh = sheet::sheethooks();
        sh.savesheetorder = [this](project::ProjectSession& x, int mode) {
            calls << QStringLiteral("order %1 of %2").arg(mode).arg(*x.curunit);
        };
        sh.relinkquotas = [this](project::ProjectSession& x) {
            calls << QStringLiteral("relink %1").arg(*x.curunit);
        };
        project::windowhooks().loadgcxx = [this](project::ProjectSession&) { calls << "loadgcxx"; };
        // Sheet 1 shows row id 2 in its last column on its current row.
        grid::GridData& g = *s->window.mstj(1);
        g.setColCount(6);
        g.setRowCount(4);
        g.setText({3, 5, 3, 5}, "2");
        g.setCurrentCell(3, 1);
    }
    void load() { project::loadunit(*s, folder); }
    void makelibrary(const QString& name) {
        QDir(folder).mkpath("定额文件");
        QFile f(QDir(folder).filePath("定额文件/" + name + ".dde"));
        f.open(QIODevice::WriteOnly);
        f.write("x");
    }
};

TEST_F(UnitLoad, UnitLeftIsBroughtUpToDateThenTheNewOneIsShown) {
    s->window.unittree.tag = "4";
    uppertab = 1;
    load();
    EXPECT_EQ(calls,
              (QStringList{"order 0 of 4", "rcj 1", "loadfylist", "sheets 3", "tabs 10", "tabs 1", "xscsb 1",
                           "xsjfb 0", "xsxmb", "sumunittotals", "loadunitvars", "relink 3"}));
    EXPECT_EQ(*s->curunit, kUnit);
    EXPECT_EQ(s->window.unittree.tag, "3");
    EXPECT_EQ(s->cursheet, 1);
    EXPECT_EQ(s->currowid, 2);
    EXPECT_EQ(s->curgrid, 1);

    // No unit left (the first load, or the one left was deleted): nothing to
    // bring up to date; a last column that is no id gives currowid 0.
    calls.clear();
    s->window.unittree.tag.clear();
    s->window.mstj(1)->setText({3, 5, 3, 5}, "合计");
    load();
    EXPECT_FALSE(calls.contains("order 0 of 4"));
    EXPECT_EQ(calls.first(), "rcj 1");
    EXPECT_EQ(s->currowid, 0);
}

TEST_F(UnitLoad, UpperTabDecidesTheLastStep) {
    struct Case {
        int tab;
        int curgrid;  // -1: unchanged
        QStringList tail;
    };
    const QList<Case> cases = {
        {1, 1, {"relink 3"}},
        {2, 10, {"relink 3"}},
        {0, -1, {"relink 3", "loadgcxx"}},
        {6, -1, {"relink 3", "order 0 of 3", "loadview"}},
        {4, -1, {"relink 3"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tab);
        calls.clear();
        s->curgrid = 99;
        uppertab = c.tab;
        reports::reportstate().pagecounter = 7;
        reports::reportstate().reportsetready = 1;
        load();
        EXPECT_EQ(calls.mid(calls.indexOf("relink 3")), c.tail);
        EXPECT_EQ(s->curgrid, c.curgrid < 0 ? 99 : c.curgrid);
        if (c.tab == 6) {
            EXPECT_EQ(reports::reportstate().pagecounter, 1);
            EXPECT_EQ(reports::reportstate().reportsetready, 0);
        }
    }
}

TEST_F(UnitLoad, UnitsLibrarySwitchesTheWindowsQuotaLibrary) {
    QStringList opened;
    bool succeed = true;
    project::unitloadhooks().opendek = [&](project::ProjectSession& x, const QString& file,
                                           const QString& name) {
        opened << QFileInfo(file).fileName() + " " + name + " " + x.quotalibname;
        return succeed;
    };
    makelibrary("新库");
    d().execute("UPDATE gcgl SET dek = '新库' WHERE stid = 3");
    load();
    EXPECT_EQ(opened, QStringList{"新库.dde 新库 新库"});  // the name is set before the opening
    EXPECT_EQ(s->quotalibname, "新库");

    // The same library again, a library without its file, a name leaving
    // the folder: no opening.
    opened.clear();
    load();
    for (const char* dek : {"缺库", "../新库", ""}) {
        d().execute("UPDATE gcgl SET dek = ? WHERE stid = 3", {QString::fromUtf8(dek)});
        load();
    }
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_EQ(s->quotalibname, "新库");

    // A library that will not open leaves the window on its own.
    makelibrary("坏库");
    d().execute("UPDATE gcgl SET dek = '坏库' WHERE stid = 3");
    succeed = false;
    load();
    EXPECT_EQ(opened.size(), 1);
    EXPECT_EQ(s->quotalibname, "新库");
}

TEST_F(UnitLoad, UnitVariablesReachTheParserAndTheReportCopy) {
    project::unitloadhooks().loadunitvars = nullptr;
    d().execute("INSERT INTO xtbl (glid, bl, mc, je) VALUES (3, 'GF', '规费', 12.5)");
    d().execute("INSERT INTO xtbl (glid, bl, mc, je) VALUES (3, 'SJ', '税金', NULL)");
    d().execute("INSERT INTO xtbl (glid, bl, mc, je) VALUES (4, 'GF', '别的规费', 99)");
    d().execute("INSERT INTO sxtbl (glid, bl, je) VALUES (3, 'OLD', 1)");
    d().execute("INSERT INTO sxtbl (glid, bl, je) VALUES (4, 'GF', 99)");
    s->fees.jrbl("GF", 1.0);  // a value left from the unit shown before
    load();
    EXPECT_DOUBLE_EQ(s->fees.jsblz("GF*2+SJ"), 25.0);
    EXPECT_EQ(column("SELECT glid || ' ' || bl || ' ' || je FROM sxtbl ORDER BY glid, rowid"),
              (QStringList{"3 GF 12.5", "3 SJ 0.0", "4 GF 99.0"}));
}

TEST_F(UnitLoad, InstalledLoaderRunsForEveryUnitShown) {
    project::installunitloader(folder);
    s->window.unittree.tag = "4";
    project::loadxm(*s);
    EXPECT_TRUE(calls.contains("order 0 of 4"));
    EXPECT_TRUE(calls.contains("sheets 3"));
    EXPECT_EQ(s->window.unittree.tag, "3");
}

}  // namespace
