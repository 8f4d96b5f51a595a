// 补充为定额或材料: a composition resource kept as a supplementary material,
// a sheet row as a supplementary quota with its composition, in a copy of
// the demo quota library; the refusals, the questions, and nothing written
// before Yes.
#include "sheet/user_library.h"

#include <QFile>

#include "grid_events_fixture.h"

namespace gj::test {
namespace {

// Checks what sheet::savetouserlib writes to a quota library and what it asks first. SetUp points
// the session at a temporary copy of the demo library and builds a project row B9-1 with two
// resources. A test queues its answers before each save that asks something, and s->curgrid
// selects what is saved: 4 for the composition line, 1 for the sheet row. Results are read back
// through lib, a connection separate from the session's own.
class UserLibrary : public GridEventsFixture {
protected:
    std::unique_ptr<db::Database> lib;  // the library file as another program would read it

    void SetUp() override {
        GridEventsFixture::SetUp();
        // A fatal failure in the base SetUp only returns from that function, so without this check
        // the code below would run on a half-built session.
        if (HasFatalFailure()) return;
        const QString copy = tempDir() + QStringLiteral("/user.dde");
        ASSERT_TRUE(QFile::copy(dataBuild() + QStringLiteral("/定额文件/演示建筑装饰定额.dde"), copy));
        // QFile::copy carries the source's permissions over, so a read-only demo library would
        // give a copy that no save could write to.
        QFile(copy).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
        s->libraries.quotalibdb = std::make_unique<db::Database>();
        s->libraries.quotalibdb->open(copy, db::OpenMode::ReadOnly);
        s->libraries.quotalibpath = copy;
        lib = std::make_unique<db::Database>();
        lib->open(copy, db::OpenMode::ReadOnly);
        s->window.uppertab = 1;
        s->curgrid = 1;
        // The quota row A1-1 with two resources.
        d().execute(QStringLiteral("UPDATE tjb SET deh = 'B9-1', mc = '自编子目', dw = 'm3', rgf = 12.5, clf = 3, "
                                   "jxf = 1.5, glf = 2.25 WHERE id = ?"),
                    {kQuota});
        resource(kQuota, QStringLiteral("000101"), QStringLiteral("普工"), 1, 100, 0.4);
        // The tests find these values again in the library: class 5 as cjlb of the saved material,
        // and quantity 1.05 as sl of the saved composition.
        resource(kQuota, QStringLiteral("ZC-1"), QStringLiteral("自编材料"), 5, 8, 1.05);
        // The rows above went straight to the database, so the sheet is loaded after them;
        // otherwise the grid would not show them.
        sheet::settjb(*s, 1);
        g(1).expandAll();
        at(kQuota);
        s->currowid = kQuota;
    }
    // Returns the first value of the query as an integer, so it also serves to read a class code,
    // not just counts.
    int libcount(const QString& sql, const QVariantList& args = {}) { return lib->scalar(sql, args).toInt(); }
    // The composition grid with one line.
    grid::GridData& line(const QString& code) {
        grid::GridData& lines = side(4, 2, 11);
        const QStringList cells = {code, QStringLiteral("自编材料"), QStringLiteral("Φ8"), QStringLiteral("kg"),
                                   QStringLiteral("4.5"), QStringLiteral("5.25")};
        // Columns 0 to 5 are filled in this order. The last two values differ on purpose for the
        // checks: 5.25 from column 5 must arrive as scdj, not 4.5.
        for (int c = 0; c < cells.size(); ++c) lines.setText(1, c, cells[c]);
        lines.setCurrentCell(1, 0);
        s->curgrid = 4;
        return lines;
    }
};

TEST_F(UserLibrary, OnlyOnTheItemSheetTabs) {
    // Grid 1 and a valid quota row are still current from SetUp, so the tab alone makes the save
    // do nothing, without a prompt.
    s->window.uppertab = 3;
    EXPECT_EQ(sheet::savetouserlib(*s), sheet::UserLibrarySave::Nothing);
    EXPECT_TRUE(prompts().texts().isEmpty());
}

TEST_F(UserLibrary, CodelessLinesAreRefused) {
    line(QString());
    EXPECT_EQ(sheet::savetouserlib(*s), sheet::UserLibrarySave::Refused);
    s->curgrid = 1;
    // Only the code cell is emptied; tjb still holds B9-1. The refusal therefore depends on what
    // the grid shows.
    g(1).setText(g(1).currentRow(), 2, QString());
    EXPECT_EQ(sheet::savetouserlib(*s), sheet::UserLibrarySave::Refused);
    EXPECT_EQ(prompts().texts(), (QStringList{sheet::kMaterialWithoutCode, sheet::kNotAValidQuota}));
}

TEST_F(UserLibrary, AMaterialIsSavedWithItsClassAfterYes) {
    line(QStringLiteral("ZC-1"));
    prompts().answer(ui::Answer::No);
    EXPECT_EQ(sheet::savetouserlib(*s), sheet::UserLibrarySave::Cancelled);
    EXPECT_EQ(libcount(QStringLiteral("SELECT count(*) FROM cjb WHERE cjid = 'ZC-1'")), 0);

    prompts().answer(ui::Answer::Yes);
    EXPECT_EQ(sheet::savetouserlib(*s), sheet::UserLibrarySave::Saved);
    db::Recordset m = lib->query(QStringLiteral("SELECT * FROM cjb WHERE cjid = 'ZC-1'"));
    ASSERT_FALSE(m.eof());
    EXPECT_EQ(m.text(QStringLiteral("mc")), QStringLiteral("自编材料"));
    EXPECT_EQ(m.text(QStringLiteral("xhgg")), QStringLiteral("Φ8"));
    EXPECT_DOUBLE_EQ(m.number(QStringLiteral("scdj")), 5.25);
    EXPECT_EQ(m.field(QStringLiteral("cjlb")).toInt(), 5);  // its class in the project
    EXPECT_EQ(m.text(QStringLiteral("sybh")), QStringLiteral("011000000"));  // 补充材料
    EXPECT_NE(m.field(QStringLiteral("sc")).toInt(), 0);

    // A code the library has: No to the delete keeps the old material.
    line(QStringLiteral("010101"));
    prompts().clear();
    // A code already in the library brings two questions: whether to save, then whether to delete
    // the old entry. The answers are queued in that order.
    prompts().answer(ui::Answer::Yes);
    prompts().answer(ui::Answer::No);
    EXPECT_EQ(sheet::savetouserlib(*s), sheet::UserLibrarySave::Cancelled);
    EXPECT_EQ(prompts().lasttext(), sheet::kMaterialCodeExists);
    EXPECT_EQ(lib->scalar(QStringLiteral("SELECT mc FROM cjb WHERE cjid = '010101'")).toString(),
              QStringLiteral("圆钢"));
    // A code the project does not use is a material (class 2).
    prompts().answer(ui::Answer::Yes);
    prompts().answer(ui::Answer::Yes);
    EXPECT_EQ(sheet::savetouserlib(*s), sheet::UserLibrarySave::Saved);
    // One row means the old material was replaced; a plain insert would have left two.
    EXPECT_EQ(libcount(QStringLiteral("SELECT count(*) FROM cjb WHERE cjid = '010101'")), 1);
    EXPECT_EQ(libcount(QStringLiteral("SELECT cjlb FROM cjb WHERE cjid = '010101'")), 2);
}

TEST_F(UserLibrary, AQuotaGetsTheNextIdItsClassOverheadAndItsComposition) {
    // The class decides which overhead column is filled: with 三类 the row's 2.25 goes to slglf,
    // while ylglf and elglf stay null.
    s->regionclass = QStringLiteral("三类");
    // Read before the save, because afterwards max(id) would already include the new quota.
    const qint64 next = lib->scalar(QStringLiteral("SELECT max(id) FROM deb")).toLongLong() + 1;
    prompts().answer(ui::Answer::Yes);
    EXPECT_EQ(sheet::savetouserlib(*s), sheet::UserLibrarySave::Saved);
    // B9-1 is new to the library, so this is the sole question; the one about an existing code
    // comes up in the second save below.
    EXPECT_EQ(prompts().texts(), QStringList{QStringLiteral("你是否要把[B9-1]定额做为补充定额？")});
    db::Recordset q = lib->query(QStringLiteral("SELECT * FROM deb WHERE deh = 'B9-1'"));
    ASSERT_FALSE(q.eof());
    EXPECT_EQ(q.field(QStringLiteral("id")).toLongLong(), next);
    EXPECT_EQ(q.text(QStringLiteral("mc")), QStringLiteral("自编子目"));
    EXPECT_EQ(q.text(QStringLiteral("sybh")), QStringLiteral("011000000"));  // 补充定额
    EXPECT_DOUBLE_EQ(q.number(QStringLiteral("dergf")), 12.5);
    EXPECT_DOUBLE_EQ(q.number(QStringLiteral("slglf")), 2.25);
    EXPECT_TRUE(q.field(QStringLiteral("ylglf")).isNull());
    EXPECT_TRUE(q.field(QStringLiteral("elglf")).isNull());
    EXPECT_EQ(libcount(QStringLiteral("SELECT count(*) FROM decjb WHERE deh = 'B9-1'")), 2);
    EXPECT_DOUBLE_EQ(lib->scalar(QStringLiteral("SELECT sl FROM decjb WHERE deh = 'B9-1' AND cjid = 'ZC-1'"))
                         .toDouble(),
                     1.05);

    // Saved again over itself after Yes, Yes: one quota, one composition.
    prompts().clear();
    prompts().answer(ui::Answer::Yes);
    prompts().answer(ui::Answer::Yes);
    EXPECT_EQ(sheet::savetouserlib(*s), sheet::UserLibrarySave::Saved);
    EXPECT_EQ(prompts().lasttext(), sheet::kQuotaCodeExists);
    EXPECT_EQ(libcount(QStringLiteral("SELECT count(*) FROM deb WHERE deh = 'B9-1'")), 1);
    // Still two composition rows, not four: the old ones went with the quota they belonged to.
    EXPECT_EQ(libcount(QStringLiteral("SELECT count(*) FROM decjb WHERE deh = 'B9-1'")), 2);
}

// A library looked up by id keys the composition by the new quota's id.
TEST_F(UserLibrary, ALibraryByIdKeysTheCompositionById) {
    // With this flag set, the deh column of decjb holds the id of the deb row instead of its code.
    // The two counts at the end check both sides: two rows under the id and none under B9-1.
    s->libraries.libversionflag = true;
    prompts().answer(ui::Answer::Yes);
    ASSERT_EQ(sheet::savetouserlib(*s), sheet::UserLibrarySave::Saved);
    const QString id = lib->scalar(QStringLiteral("SELECT id FROM deb WHERE deh = 'B9-1'")).toString();
    EXPECT_EQ(libcount(QStringLiteral("SELECT count(*) FROM decjb WHERE deh = ?"), {id}), 2);
    EXPECT_EQ(libcount(QStringLiteral("SELECT count(*) FROM decjb WHERE deh = 'B9-1'")), 0);
}

}  // namespace
}  // namespace gj::test
