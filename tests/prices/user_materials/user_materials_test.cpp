// The user's supplementary-materials library: the chapter tree, new codes,
// grid edits, and the materials put into an item, taken from its
// composition and saved by the add dialog.
#include "../../sheet/code_entry/code_entry_fixture.h"
#include "platform/common/program_state.h"
#include "prices/item_resources.h"
#include "prices/price_services.h"
#include "prices/user_materials.h"

namespace gj::test {
namespace {

using prices::UserChapter;

// A library in memory with the shipped tables, made the program's library.
class UserLibrary : public CodeEntryFixture {
protected:
    // Borrowed: supplementdb owns the database, so this pointer is valid from the end of SetUp
    // until TearDown resets the owner.
    db::Database* lib = nullptr;

    void SetUp() override {
        CodeEntryFixture::SetUp();
        // Stops here when the base fixture failed, since a failed ASSERT there does not end this
        // function.
        if (HasFatalFailure()) return;
        // A writable copy of the shipped library.
        auto& sup = common::programstate().supplementdb;
        sup = std::make_unique<db::Database>();
        const QString copy = tempDir() + QStringLiteral("/用户补充材料.clk");
        // An existing file would make QFile::copy fail.
        QFile::remove(copy);
        ASSERT_TRUE(QFile::copy(dataBuild() + QStringLiteral("/用户补充/用户补充材料.clk"), copy));
        // The copy inherits the source's permissions. If those are read-only, the tests that add
        // and edit materials could not write.
        QFile(copy).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
        sup->open(copy, db::OpenMode::ReadWrite);
        lib = sup.get();
    }
    void TearDown() override {
        // Closes the library before the base fixture is torn down and keeps it from reaching the
        // next test. From here on lib points to nothing.
        common::programstate().supplementdb.reset();
        CodeEntryFixture::TearDown();
    }
    // Finds a chapter by its sybid. An unknown one is recorded as a failure, but the test goes on
    // with an empty chapter, for which addusermaterial returns 0.
    UserChapter chapter(const char* sybid) {
        for (const UserChapter& c : prices::userchapters(lib))
            if (c.sybid == QLatin1String(sybid)) return c;
        ADD_FAILURE() << sybid;
        return {};
    }
    // Counts materials of the library, not of the project. The condition is pasted into the SQL as
    // it stands, and the default "1" is true for every row, so it counts the whole table.
    int count(const QString& where = QStringLiteral("1")) {
        return lib->scalar(QStringLiteral("SELECT count(*) FROM cjb WHERE ") + where).toInt();
    }
};

TEST_F(UserLibrary, TheTreeHangsEachLevelUnderTheLastNodeAboveAndSkipsOrphans) {
    db::Database m;
    m.openMemory();
    m.execute(QStringLiteral("CREATE TABLE cjsyb (id INTEGER, sybid TEXT, NodeId INTEGER, btm TEXT, lb INTEGER)"));
    // NodeId is the level. 孤儿 is level 2 with nothing before it, and 无上级 is level 3 directly after
    // a level 1 row, so neither has a node to hang under. With the level 4 row also skipped, five
    // of the eight rows remain.
    m.execute(QStringLiteral("INSERT INTO cjsyb VALUES (1,'x',2,'孤儿',2), (2,'01',1,'人工',1), (3,'y',3,'无上级',2), "
                             "(4,'02',1,'材料',2), (5,'0201',2,'钢材',2), (6,'020101',3,'圆钢',2), "
                             "(7,'0202',2,'木材',2), (8,'z',4,'四级',2)"));
    const std::vector<UserChapter> t = prices::userchapters(&m);
    ASSERT_EQ(t.size(), 5u);
    // Each node is written as title<parent title. The parent is an index into the same vector and
    // negative for a top node, so it must be tested before it is used.
    QStringList shape;
    for (const UserChapter& c : t)
        shape << c.title + QLatin1Char('<') + (c.parent < 0 ? QString() : t[c.parent].title);
    EXPECT_EQ(shape.join(QLatin1Char(' ')), QStringLiteral("人工< 材料< 钢材<材料 圆钢<钢材 木材<材料"));
    // Positions count every table row, so a node finds its own row.
    EXPECT_EQ(t[2].position, 5);
    EXPECT_TRUE(prices::userchapters(nullptr).empty());
}

TEST_F(UserLibrary, NewCodesFollowTheLargestNumberOfTheChapterEvenAfterDeletions) {
    const UserChapter steel = chapter("020101");
    // The shipped chapter holds B02010101 and B02010102.
    EXPECT_EQ(prices::newusermaterialcode(lib, steel.sybid), QStringLiteral("B02010103"));
    // The two additions take the numbers 03 and 04, and the checks below rely on that order.
    const qint64 a = prices::addusermaterial(lib, steel);
    const qint64 b = prices::addusermaterial(lib, steel);
    ASSERT_GT(a, 0);
    EXPECT_EQ(lib->scalar(QStringLiteral("SELECT cjid FROM cjb WHERE id = ?"), {b}).toString(),
              QStringLiteral("B02010104"));
    // Class and chapter are joined in one value: cjlb 2 followed by sybh 020101 reads 2020101.
    EXPECT_EQ(lib->scalar(QStringLiteral("SELECT cjlb || sybh FROM cjb WHERE id = ?"), {a}).toString(),
              QStringLiteral("2020101"));
    // Deleting the first new one does not free the number of the last.
    EXPECT_TRUE(prices::deleteusermaterial(lib, a));
    EXPECT_EQ(prices::newusermaterialcode(lib, steel.sybid), QStringLiteral("B02010105"));
    // An empty chapter starts at 01; without a chapter nothing is added.
    EXPECT_EQ(prices::newusermaterialcode(lib, QStringLiteral("0202")), QStringLiteral("B020201"));
    // Ids in the table are positive, so 0 can stand for nothing added, both for an empty chapter
    // and for a missing library.
    EXPECT_EQ(prices::addusermaterial(lib, UserChapter{}), 0);
    EXPECT_EQ(prices::addusermaterial(nullptr, steel), 0);
}

TEST_F(UserLibrary, GridEditsGoToTheLibraryAndNumbersMustBeNumbers) {
    const qint64 id = prices::addusermaterial(lib, chapter("020102"));
    struct Case {
        int column;
        const char* text;
        bool stored;
    } cases[] = {{2, "碎石", true}, {4, "m3", true}, {5, "98.5", true}, {6, "十元", false}, {8, "5", true},
                 {0, "7", false}, {9, "0001", false}};
    for (const Case& c : cases)
        EXPECT_EQ(prices::setusermaterialfield(lib, id, c.column, QString::fromUtf8(c.text)), c.stored) << c.column;
    // The row is read back through its code, which also shows that a newly made code can be found.
    const std::optional<prices::UserMaterial> m =
        prices::findusermaterial(lib, lib->scalar(QStringLiteral("SELECT cjid FROM cjb WHERE id = ?"), {id}).toString());
    ASSERT_TRUE(m);
    EXPECT_EQ(m->name, QStringLiteral("碎石"));
    EXPECT_EQ(m->unit, QStringLiteral("m3"));
    EXPECT_DOUBLE_EQ(m->quotaprice, 98.5);
    // The refused 十元 left the price of the new row at 0 and was not stored as text.
    EXPECT_DOUBLE_EQ(m->marketprice, 0);
    EXPECT_EQ(m->cls, 5);
    // The chapter is still the one the material was added under, because the edit of column 9 was
    // refused.
    EXPECT_EQ(m->chapter, QStringLiteral("020102"));
}

TEST_F(UserLibrary, InsertingPutsTheMaterialIntoTheItemAndListsItOnce) {
    ASSERT_EQ(enter(3, QStringLiteral("A2-1")).outcome, sheet::CodeEntryOutcome::Filled);
    cursor(kItem);
    s->currowid = kItem;
    // Loads the item's resources first, so that the insert works on the composition of the item
    // the cursor is on.
    prices::resourcesummary(*s, kItem, 2);
    std::optional<prices::UserMaterial> m = prices::findusermaterial(lib, QStringLiteral("B02010201"));
    ASSERT_TRUE(m);
    ASSERT_TRUE(prices::putusermaterial(*s, *m, prices::kPutAdd));
    EXPECT_EQ(field(kItem, "deh").toString(), QStringLiteral("A2-1扩"));
    EXPECT_EQ(resources(kItem), d().scalar(QStringLiteral("SELECT count(*) FROM hlb WHERE id = ?"), {kItem}).toInt());
    db::Recordset listed = d().query(QStringLiteral("SELECT * FROM cjb WHERE cjid = 'B02010201'"));
    ASSERT_FALSE(listed.eof());
    EXPECT_EQ(listed.text(QStringLiteral("mc")), QStringLiteral("机制砂"));
    EXPECT_DOUBLE_EQ(listed.number(QStringLiteral("scdj")), 135);
    // A second insert of the same code is refused: the item and the list
    // stay as they are (the refusal is told by putresource).
    d().execute(QStringLiteral("UPDATE cjb SET scdj = 140 WHERE cjid = 'B02010201'"));
    const int before = resources(kItem);
    // The name is changed so that only the code is the same, which shows that the code decides
    // what counts as a duplicate.
    m->name = QStringLiteral("另一个名称");
    EXPECT_FALSE(prices::putusermaterial(*s, *m, prices::kPutAdd));
    EXPECT_EQ(resources(kItem), before);
    EXPECT_EQ(d().scalar(QStringLiteral("SELECT count(*) FROM cjb WHERE cjid = 'B02010201'")).toInt(), 1);
    EXPECT_DOUBLE_EQ(d().scalar(QStringLiteral("SELECT scdj FROM cjb WHERE cjid = 'B02010201'")).toDouble(), 140);
    EXPECT_EQ(field(kItem, "deh").toString(), QStringLiteral("A2-1扩"));
    // A material without a code does nothing.
    EXPECT_FALSE(prices::putusermaterial(*s, prices::UserMaterial{}, prices::kPutAdd));
}

TEST_F(UserLibrary, ExtractingTakesTheCompositionRowWithItsClassAndUpdatesAKnownCode) {
    ASSERT_EQ(enter(3, QStringLiteral("A2-1")).outcome, sheet::CodeEntryOutcome::Filled);
    cursor(kItem);
    s->currowid = kItem;
    prices::resourcesummary(*s, kItem, 2);
    grid::GridData& c = g(4);
    // Needs at least one resource below the header rows, since the next lines select and read the
    // first of them.
    ASSERT_GT(c.rowCount(), c.fixedRows());
    // Extraction takes the grid's current row, so the selection has to be made before the call.
    c.setCurrentCell(c.fixedRows(), 0);
    const QString code = c.text(c.fixedRows(), 0);
    // The expected class comes from the project's own records, looked up by code alone and not by
    // item.
    const int cls = d().scalar(QStringLiteral("SELECT cjlb FROM hlb WHERE cjid = ?"), {code}).toInt();
    const int before = count();
    const qint64 id = prices::extractusermaterial(*s, lib, QStringLiteral("020102"));
    ASSERT_GT(id, 0);
    EXPECT_EQ(count(), before + 1);
    db::Recordset r = lib->query(QStringLiteral("SELECT * FROM cjb WHERE id = ?"), {id});
    EXPECT_EQ(r.text(QStringLiteral("cjid")), code);
    EXPECT_EQ(r.text(QStringLiteral("mc")), c.text(c.fixedRows(), 1));
    EXPECT_EQ(r.number(QStringLiteral("cjlb")), cls);
    EXPECT_EQ(r.text(QStringLiteral("sybh")), QStringLiteral("020102"));
    // Taken again into another chapter: the same row, its chapter kept.
    EXPECT_EQ(prices::extractusermaterial(*s, lib, QStringLiteral("0003")), id);
    EXPECT_EQ(count(), before + 1);
    EXPECT_EQ(lib->scalar(QStringLiteral("SELECT sybh FROM cjb WHERE id = ?"), {id}).toString(), QStringLiteral("020102"));
    // A code no project record has gets class 2; an empty code nothing.
    c.setText(c.fixedRows(), 0, QStringLiteral("ZZ-未用"));
    const qint64 other = prices::extractusermaterial(*s, lib, QStringLiteral("020102"));
    EXPECT_EQ(lib->scalar(QStringLiteral("SELECT cjlb FROM cjb WHERE id = ?"), {other}).toInt(), 2);
    c.setText(c.fixedRows(), 0, QString());
    EXPECT_EQ(prices::extractusermaterial(*s, lib, QStringLiteral("020102")), 0);
}

TEST_F(UserLibrary, SavingFromTheAddDialogUpdatesOrFilesUnderTheClassChapter) {
    // The code is new to the library, so the class picks the chapter: 5 becomes 0005. The numbers
    // are quota price, market price and class.
    EXPECT_TRUE(prices::saveusermaterial(lib, QStringLiteral("zcf001"), QStringLiteral("防火门"), QStringLiteral("樘"),
                                         800, 860, 5));
    db::Recordset r = lib->query(QStringLiteral("SELECT * FROM cjb WHERE cjid = 'zcf001'"));
    ASSERT_FALSE(r.eof());
    EXPECT_EQ(r.text(QStringLiteral("sybh")), QStringLiteral("0005"));
    // An existing code is overwritten and keeps its chapter.
    EXPECT_TRUE(prices::saveusermaterial(lib, QStringLiteral("B02020201"), QStringLiteral("花岗岩板 30mm"),
                                         QStringLiteral("m2"), 150, 170, 2));
    r = lib->query(QStringLiteral("SELECT * FROM cjb WHERE cjid = 'B02020201'"));
    EXPECT_EQ(r.text(QStringLiteral("mc")), QStringLiteral("花岗岩板 30mm"));
    // Of 150 and 170 the second is the market price, so scdj has to hold 170.
    EXPECT_DOUBLE_EQ(r.number(QStringLiteral("scdj")), 170);
    // Class 2 was passed, but the row stays in 020202 and is not moved to a chapter made from the
    // class.
    EXPECT_EQ(r.text(QStringLiteral("sybh")), QStringLiteral("020202"));
    EXPECT_EQ(count(QStringLiteral("cjid = 'B02020201'")), 1);
    // No library: nothing saved, and the caller learns it.
    EXPECT_FALSE(prices::saveusermaterial(nullptr, QStringLiteral("x"), QStringLiteral("x"), {}, 1, 1, 2));
}

}  // namespace
}  // namespace gj::test
