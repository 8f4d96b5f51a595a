// Taking reports, fee tables and sub-item fee programs from another project
// file.
#include "project/project_references.h"
#include "support/failing_writes.h"

#include "template_fixture.h"

using namespace gj;
using gj::test::TemplateFixture;

namespace {

// Another project: unit 7 on another library, unit 8 on the window's.
void fillother(db::Database& t) {
    // Only unit 8 carries 演示定额, the library name the fixture gives the session, so a reference
    // that picks its source by library must land on 8 and pass over 7.
    t.execute("INSERT INTO gcgl (stid, syid, mc, dek) VALUES (7, '001', '别库', '其他定额')");
    t.execute("INSERT INTO gcgl (stid, syid, mc, dek) VALUES (8, '002', '同库', '演示定额')");
    // The report with syid 2 goes in before the one with syid 1. A target that reads 甲, 乙 in rowid
    // order was therefore written in syid order, not in the order the source happened to store.
    t.execute("INSERT INTO bb (mc, jjlb, syid) VALUES ('乙报表', 1, 2)");
    t.execute("INSERT INTO bb (mc, jjlb, syid) VALUES ('甲报表', 1, 1)");
    // The unit number ends every name, so a result such as 甲项8 tells which unit it was read from.
    for (qint64 u : {7, 8}) {
        const QString tag = QString::number(u);
        // Here too the second row is inserted first, as with zjb below, so that a plain copy in
        // storage order would fail the tests.
        t.execute("INSERT INTO qtxmf (syid, id, mc, LayerID) VALUES (?, 2, ?, '002')", {u, "乙项" + tag});
        t.execute("INSERT INTO qtxmf (syid, id, mc, LayerID) VALUES (?, 1, ?, '001')", {u, "甲项" + tag});
        t.execute("INSERT INTO zjb (glid, row, mc) VALUES (?, 2, ?)", {u, "二" + tag});
        t.execute("INSERT INTO zjb (glid, row, mc) VALUES (?, 1, ?)", {u, "一" + tag});
        t.execute("INSERT INTO fylist (id, glid, mc, note) VALUES (1, ?, ?, ' ')", {u, "取费" + tag});
        t.execute("INSERT INTO fylist (id, glid, mc, note) VALUES (2, ?, ?, ' ')", {u, "安装取费" + tag});
    }
}

TEST_F(TemplateFixture, ReportsAreReplacedWholeAndTheTreeRebuilt) {
    const QString file = maketemplate("他人", fillother);
    // The digest is taken before the call to show that taking reports leaves the other file byte
    // for byte as it was.
    const QByteArray before = digest(file);
    EXPECT_EQ(project::yybbwj(*s, file), project::ReferenceOutcome::Replaced);
    EXPECT_EQ(column("SELECT mc FROM bb ORDER BY rowid"), (QStringList{"甲报表", "乙报表"}));
    EXPECT_EQ(calls, QStringList{"loadbb"});
    EXPECT_EQ(digest(file), before);
}

TEST_F(TemplateFixture, FeeTableComesFromTheUnitOnTheWindowsLibrary) {
    const QString file = maketemplate("他人", fillother);
    // One old row for the current unit and one for unit 4: the first has to go, the second has to
    // survive, which shows that the replacement is limited to the session's unit.
    d().execute("INSERT INTO qtxmf (syid, id, mc) VALUES (3, 1, '原其他')");
    d().execute("INSERT INTO qtxmf (syid, id, mc) VALUES (4, 1, '别的其他')");
    s->feetablekind = 3;
    EXPECT_EQ(project::yyqtwj(*s, file), project::ReferenceOutcome::Replaced);
    EXPECT_EQ(column("SELECT mc FROM qtxmf WHERE syid = 3 ORDER BY rowid"), (QStringList{"甲项8", "乙项8"}));
    EXPECT_EQ(column("SELECT mc FROM qtxmf WHERE syid = 4"), QStringList{"别的其他"});
    // Recalculated and shown in the fee-table grid.
    EXPECT_TRUE(gridholds(11, "甲项8"));
    EXPECT_TRUE(gridholds(11, "乙项8"));

    // Without a unit on the window's library the other file's unit 3 is read.
    s->quotalibname = "第三库";
    EXPECT_EQ(project::referencesourceunit(*s, file), 3);
    // fillother writes rows for units 7 and 8 only, so unit 3 has nothing to give and the outcome
    // is Empty.
    EXPECT_EQ(project::yyqtwj(*s, file), project::ReferenceOutcome::Empty);
}

TEST_F(TemplateFixture, FeeProgramsAndFeeFilesAreReplacedAndMarked) {
    const QString file = maketemplate("他人", fillother);
    // This is the id in fylist that ends up marked: of the two files taken over, id 2 gets the
    // note 修改 and id 1 keeps its blank one.
    s->curfeefile = 2;
    // Cleared first, so that the true value checked below can only come from the call.
    s->feetablesdirty = false;
    EXPECT_EQ(project::yyzjwj(*s, file), project::ReferenceOutcome::Replaced);
    EXPECT_EQ(column("SELECT mc FROM zjb WHERE glid = 3 ORDER BY rowid"), (QStringList{"一8", "二8"}));
    // Each line is the name, a space and the trimmed note. The source's note of one blank trims to
    // nothing, which is why the unmarked file reads "取费8 " with a space at its end.
    EXPECT_EQ(column("SELECT mc || ' ' || trim(note) FROM fylist WHERE glid = 3 ORDER BY rowid"),
              (QStringList{"取费8 ", "安装取费8 修改"}));
    EXPECT_EQ(column("SELECT mc FROM zjb WHERE glid = 4"), QStringList{"原费用"});
    EXPECT_EQ(column("SELECT mc FROM fylist WHERE glid = 4"), QStringList{"原取费"});
    EXPECT_TRUE(s->feetablesdirty);
    EXPECT_EQ(calls, QStringList{"loadfylist"});
}

TEST_F(TemplateFixture, EmptySourcesAndBadFilesChangeNothing) {
    struct Case {
        const char* name;
        std::function<project::ReferenceOutcome(project::ProjectSession&, const QString&)> call;
        std::function<void(db::Database&)> fill;
        QString message;
        ui::Style style;
    };
    const QList<Case> cases = {
        {"no reports", project::yybbwj,
         [](db::Database& t) {
             // The full content is written and then one table is emptied, so the missing rows are
             // the only reason for the Empty outcome.
             fillother(t);
             t.execute("DELETE FROM bb");
         },
         project::kReferenceNoReports, ui::Style::Information},
        {"no fee table rows", project::yyqtwj, fillother, project::kReferenceNoContent,
         ui::Style::Information},
        {"no fee programs", project::yyzjwj,
         [](db::Database& t) {
             fillother(t);
             // Unit 7 keeps its two programs, so this case also shows that they are not taken in
             // place of those missing from unit 8.
             t.execute("DELETE FROM zjb WHERE glid = 8");
         },
         project::kReferenceNoContent, ui::Style::Information},
    };
    s->feetablekind = 1;  // csxmb: the other file has none
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Prompts pile up across the loop; without clearing them the count of one below would fail
        // from the second case on.
        test::prompts().clear();
        const QString file = maketemplate(QString::fromUtf8(c.name), c.fill);
        const QStringList before = dump();
        EXPECT_EQ(c.call(*s, file), project::ReferenceOutcome::Empty);
        ASSERT_EQ(test::prompts().shown().size(), 1);
        EXPECT_EQ(test::prompts().shown()[0].text, c.message);
        EXPECT_EQ(test::prompts().shown()[0].style, c.style);
        EXPECT_EQ(dump(), before);
    }
    test::prompts().clear();
    const QStringList before = dump();
    const QString missing = QDir(folder).filePath("没有.vxqd");
    EXPECT_EQ(project::yybbwj(*s, missing), project::ReferenceOutcome::Failed);
    EXPECT_EQ(test::prompts().texts(),
              QStringList{project::kBadProjectFormat + QStringLiteral("\n文件[%1]不存在。").arg(missing)});
    EXPECT_EQ(dump(), before);
    // The list is not cleared anywhere in this test, so it covers the three empty sources as well
    // as the missing file: none of them refreshed the window.
    EXPECT_TRUE(calls.isEmpty());
}

// A file whose table cannot be read where the reference first looks (a
// damaged page) is told as damaged, and the project keeps what it held.
TEST_F(TemplateFixture, ADamagedSourceIsToldAndChangesNothing) {
    struct Case {
        const char* name;
        std::function<project::ReferenceOutcome(project::ProjectSession&, const QString&)> call;
        const char* damaged;
    };
    // Fee tables and fee programs need gcgl to find the source unit before they read their own
    // rows, so that is the table to damage for them. Reports belong to no unit and go straight to
    // bb.
    const Case cases[] = {
        {"reports", project::yybbwj, "bb"},
        {"fee table", project::yyqtwj, "gcgl"},
        {"fee programs", project::yyzjwj, "gcgl"},
    };
    s->feetablekind = 3;  // qtxmf, which the other file fills
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = maketemplate(QString::fromUtf8(c.name), fillother);
        qint64 root = 0, pagesize = 0;
        {
            // The block closes the database before its file is overwritten as raw bytes.
            db::Database t;
            t.open(file, db::OpenMode::ReadOnly);
            root = t.scalar("SELECT rootpage FROM sqlite_master WHERE name = ?", {QString::fromLatin1(c.damaged)})
                       .toLongLong();
            pagesize = t.scalar("PRAGMA page_size").toLongLong();
        }
        {
            QFile f(file);
            ASSERT_TRUE(f.open(QIODevice::ReadWrite));
            // SQLite numbers pages from 1, so page n starts at (n - 1) * pagesize: root page 5
            // with pages of 4096 bytes starts at byte 16384.
            f.seek((root - 1) * pagesize);
            // The byte 0x5a is no valid type for a b-tree page, so SQLite reports corruption once
            // it reads this table. Page 1 with the schema stays whole, and the file still opens.
            f.write(QByteArray(pagesize, '\x5a'));
        }
        test::prompts().clear();
        const QStringList before = dump();
        EXPECT_EQ(c.call(*s, file), project::ReferenceOutcome::Failed);
        ASSERT_EQ(test::prompts().shown().size(), 1);
        EXPECT_TRUE(test::prompts().firsttext().contains(QStringLiteral("已损坏"))) << test::prompts().firsttext().toStdString();
        EXPECT_EQ(dump(), before);
    }
}

TEST_F(TemplateFixture, FailedReferenceRollsBackTheProgramsWhenTheFileListFails) {
    const QString file = maketemplate("他人", fillother);
    gj::test::runtriggers(d());
    // ABORT undoes the failing INSERT alone and leaves earlier statements of the transaction in
    // force. The old zjb rows can return only if the reference rolls its whole work back.
    d().execute("CREATE TRIGGER nomore BEFORE INSERT ON fylist BEGIN SELECT RAISE(ABORT, '写不进去'); END");
    const QStringList before = dump();
    EXPECT_EQ(project::yyzjwj(*s, file), project::ReferenceOutcome::Failed);
    EXPECT_EQ(dump(), before);  // zjb was replaced first, and is back
    // The dirty mark and the refresh belong to a reference that succeeded; after a rollback there
    // is nothing new to recalculate or show.
    EXPECT_FALSE(s->feetablesdirty);
    EXPECT_TRUE(calls.isEmpty());
}

}  // namespace
