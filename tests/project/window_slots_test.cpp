// The four window slots, the current window, per-window state and the side
// slot.
#include "project/window_slots.h"

#include <QDir>

#include "platform/db/database.h"
#include "project/project_error.h"
#include "project/project_schema.h"
#include "project/settings_tables.h"
#include "support/test_support.h"

using namespace gj;
using namespace gj::project;

namespace {

// The name ends in .vxqd, as takeslot demands. The tests never create these files, so a slot is
// taken on the path alone.
QString projectPath(int n) { return QStringLiteral("/work/~$工程%1.vxqd").arg(n); }

// The three callbacks write into one list, so a test can check the order of events across them as
// well as their number.
struct Slots : ::testing::Test {
    WindowSlots slots_;
    QStringList events;
    void SetUp() override {
        slots_.setnotifications({
            [this](bool on) { events << (on ? "tools on" : "tools off"); },
            [this] { events << "sweep"; },
            [this](int n) { events << QStringLiteral("released %1").arg(n); },
        });
    }
    // Gives the slot number, or -1 on a refusal; the session is read only when the result is ok.
    int open(const QString& path) {
        auto r = slots_.takeslot(path);
        return r.ok() ? r.session->slot() : -1;
    }
    QList<int> takenSlots() {
        QList<int> out;
        for (int n = 0; n < WindowSlots::kSlotCount; ++n)
            if (slots_.taken(n)) out << n;
        return out;
    }
};

TEST_F(Slots, AFifthWindowIsRefusedAndTheOpenOnesStay) {
    // n serves as both file number and expected slot: an empty set fills 0, 1, 2, 3 in the order
    // of opening.
    for (int n = 0; n < 4; ++n) EXPECT_EQ(open(projectPath(n)), n);
    auto r = slots_.takeslot(projectPath(4));
    EXPECT_FALSE(r.ok());
    EXPECT_EQ(r.error, QStringLiteral("打开过多窗口，请关闭部分窗口！"));
    EXPECT_EQ(gj::test::prompts().texts(), QStringList{"打开过多窗口，请关闭部分窗口！"});
    EXPECT_EQ(gj::test::prompts().shown().first().style, ui::Style::Exclamation);
    for (int n = 0; n < 4; ++n) EXPECT_EQ(slots_.session(n)->workcopypath, projectPath(n));
    // The refused path must not move the current window, which is still the last one opened. The
    // single "tools on" below shows that the event belongs to the first window, not to each of the
    // four.
    EXPECT_EQ(slots_.curwindow(), 3);
    EXPECT_EQ(events, QStringList{"tools on"});
}

TEST_F(Slots, OnlyPathsEndingExactlyInVxqdAreTaken) {
    struct Case {
        QString path;
        bool taken;
    };
    // The last four letters decide, case included, and no dot is needed: "/a/bvxqd" passes, while
    // a trailing space makes the ending "xqd " and fails.
    const QList<Case> cases = {
        {"/a/b.vxqd", true}, {"/a/B.VXQD", false},  {"/a/b.Vxqd", false},
        {"/a/b.vxq", false}, {"/a/b.vxqd ", false}, {"/a/bvxqd", true},
    };
    for (const auto& c : cases) {
        // A new set for each case keeps count() and curwindow() free of earlier successes. It has
        // no notifications installed, so takeslot has to work without them. The prompts are shared
        // between cases and are cleared for the same reason.
        WindowSlots fresh;
        gj::test::prompts().clear();
        auto r = fresh.takeslot(c.path);
        EXPECT_EQ(r.ok(), c.taken) << c.path.toStdString();
        if (!c.taken) {
            EXPECT_EQ(r.error, QStringLiteral("当前文件格式不对,不能打开!"));
            EXPECT_EQ(gj::test::prompts().texts(), QStringList{"当前文件格式不对,不能打开!"});
            EXPECT_EQ(fresh.count(), 0);
            EXPECT_FALSE(fresh.curwindow().has_value());
        }
    }
}

TEST_F(Slots, FreedSlotsAreTakenLowestFirst) {
    for (int n = 0; n < 4; ++n) open(projectPath(n));
    // With 0, 2 and 3 still taken, the gap at 1 is the lowest free slot. The window opened there
    // becomes current although 2 and 3 are higher.
    slots_.releaseslot(1);
    EXPECT_EQ(open("/x/again.vxqd"), 1);
    EXPECT_EQ(slots_.curwindow(), 1);

    // Both orders free the same pair, so the refill must give 0 and then 3 whichever was released
    // first. Each pass ends with all four slots taken, which the next pass relies on.
    for (QList<int> order : {QList<int>{0, 3}, QList<int>{3, 0}}) {
        for (int n : order) slots_.releaseslot(n);
        EXPECT_EQ(takenSlots(), (QList<int>{1, 2}));
        EXPECT_EQ(open("/x/first.vxqd"), 0);
        EXPECT_EQ(open("/x/second.vxqd"), 3);
    }
}

TEST_F(Slots, ReleasingMakesTheHighestRemainingSlotCurrent) {
    for (int n = 0; n < 3; ++n) open(projectPath(n));
    slots_.setcurrent(2);
    slots_.closeprojectwindow();
    EXPECT_EQ(slots_.curwindow(), 1);
    EXPECT_EQ(slots_.current()->slot(), 1);

    // Current is now the lowest of {0, 1}. Closing it leaves {1}, so 1 becomes current again.
    slots_.setcurrent(0);
    slots_.closeprojectwindow();
    EXPECT_EQ(slots_.curwindow(), 1);
    EXPECT_EQ(events, (QStringList{"tools on", "released 2", "released 0"}));

    slots_.closeprojectwindow();
    EXPECT_FALSE(slots_.curwindow().has_value());
    EXPECT_EQ(slots_.current(), nullptr);
    // The order matters here: the last window's release is reported first, then the tools go off,
    // then the sweep runs.
    EXPECT_EQ(events,
              (QStringList{"tools on", "released 2", "released 0", "released 1", "tools off", "sweep"}));

    // A new first window switches the tools on again.
    open(projectPath(9));
    EXPECT_EQ(events.last(), QStringLiteral("tools on"));
}

TEST_F(Slots, WindowEventsMakeTheirSlotCurrent) {
    open(projectPath(0));
    open(projectPath(1));
    EXPECT_TRUE(slots_.setcurrent(0));
    EXPECT_EQ(slots_.current()->workcopypath, projectPath(0));
    // Slot 2 is in range but free, slot 7 is out of range. Both are refused and slot 0 stays
    // current.
    EXPECT_FALSE(slots_.setcurrent(2));
    EXPECT_FALSE(slots_.setcurrent(7));
    EXPECT_EQ(slots_.curwindow(), 0);
    slots_.closeprojectwindow();
    slots_.closeprojectwindow();
    slots_.closeprojectwindow();  // nothing left: no effect
    EXPECT_EQ(events.count("sweep"), 1);
}

TEST_F(Slots, CommandsOnEveryWindowVisitSlotsThreeDownToZero) {
    for (int n = 0; n < 4; ++n) open(projectPath(n));
    slots_.releaseslot(2);
    QList<int> visited;
    // Each window is made current before its callback, so commands that act on the current window
    // hit the visited one. When slot 1 closes itself, 3 becomes current as the highest left, yet
    // the walk goes on to 0. The slot number is recorded before the close, and the session is not
    // used after it.
    slots_.foreachwindow([&](ProjectSession& s) {
        EXPECT_EQ(slots_.curwindow(), s.slot());
        visited << s.slot();
        if (s.slot() == 1) slots_.closeprojectwindow();  // shutdown closes as it goes
    });
    EXPECT_EQ(visited, (QList<int>{3, 1, 0}));
    EXPECT_EQ(takenSlots(), (QList<int>{0, 3}));
}

// ---- per-window state ----

QString projectFile(const QString& name, const QString& pricefmt) {
    const QString path = QDir(gj::test::tempDir()).filePath(name);
    db::Database d;
    d.open(path, db::OpenMode::Create);
    createprojectdatabase(d);
    writextxx(d, "小数位", pricefmt);
    writextxx(d, "合价小数位", pricefmt);
    // The file's own name is stored as a setting, so a value read back tells which project it came
    // from.
    writextxx(d, "配合比换算", name);
    return path;
}

TEST_F(Slots, EachWindowKeepsItsOwnFormatsAndSettings) {
    ProjectSession* first = slots_.takeslot("/a/one.vxqd").session;
    // The slot holds the path "/a/one.vxqd", but the database opened here is the one in the
    // temporary folder: taking a slot opens no project database, the test supplies it.
    first->projectdb = std::make_unique<db::Database>();
    first->projectdb->open(projectFile("one.vxqd", "0.0"), db::OpenMode::ReadWrite);
    first->loadsettings();

    ProjectSession* second = slots_.takeslot("/a/two.vxqd").session;
    EXPECT_EQ(second->pricefmt, QStringLiteral("0.00"));  // a new window starts with the default
    second->projectdb = std::make_unique<db::Database>();
    second->projectdb->open(projectFile("two.vxqd", "0.000"), db::OpenMode::ReadWrite);
    writextxx(*second->projectdb, "报表设置", "0\\1\\");
    second->loadsettings();

    EXPECT_EQ(first->pricefmt, QStringLiteral("0.0"));
    EXPECT_EQ(first->totalfmt, QStringLiteral("0.0"));
    EXPECT_EQ(first->mixconversions, QStringLiteral("one.vxqd"));
    EXPECT_EQ(first->optionflags[1], 0);
    EXPECT_EQ(second->pricefmt, QStringLiteral("0.000"));
    EXPECT_EQ(second->mixconversions, QStringLiteral("two.vxqd"));
    EXPECT_EQ(second->optionflags[1], -1);

    // A format the program does not know keeps the window's own.
    writextxx(*first->projectdb, "小数位", "#,##0");
    first->loadsettings();
    // "0.0" is what the first load gave, while the default is "0.00", so this tells keeping the
    // old format from falling back to the default.
    EXPECT_EQ(first->pricefmt, QStringLiteral("0.0"));
}

TEST(ProjectSession, ClosingSkipsDatabasesNeverOpened) {
    ProjectSession s(0);
    s.projectdb = std::make_unique<db::Database>();
    s.projectdb->openMemory();
    s.libraries.quotalibdb = std::make_unique<db::Database>();  // made but never opened
    // The three pointers cover the three states: open, made but not opened, and never made. All
    // must end up null.
    s.closedatabases();
    EXPECT_EQ(s.projectdb, nullptr);
    EXPECT_EQ(s.libraries.quotalibdb, nullptr);
    EXPECT_EQ(s.libraries.billlibdb, nullptr);
    s.closedatabases();  // again: nothing to do
}

// ---- side slot ----

TEST_F(Slots, TheSideSlotIsOpenOnlyForItsScope) {
    const QString file = projectFile("template.vxqd", "0.00");
    EXPECT_EQ(slots_.sideslot(), nullptr);
    {
        // The block's end destroys the handle, and that closes the slot. Without an access
        // argument the file opens read-only, so the UPDATE below must throw.
        SideSlot side = slots_.openside(file);
        ASSERT_NE(slots_.sideslot(), nullptr);
        EXPECT_TRUE(side.db().isReadOnly());
        EXPECT_EQ(readxtxx(side.db(), "小数位"), QStringLiteral("0.00"));
        EXPECT_THROW(side->execute("UPDATE xtxx SET nr='x'"), db::DbError);
        EXPECT_THROW(slots_.openside(file), ProjectError);  // one at a time
    }
    EXPECT_EQ(slots_.sideslot(), nullptr);

    // Leaving by an exception closes it as well.
    try {
        SideSlot side = slots_.openside(file, SideAccess::ReadWrite);
        side->execute("UPDATE xtxx SET nr='x' WHERE mc='行高'");
        // Unwinding destroys the handle before the handler is entered, so the slot is already
        // empty when it is checked.
        throw std::runtime_error("import failed");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(slots_.sideslot(), nullptr);
    EXPECT_EQ(slots_.count(), 0);  // the side slot is never a window
}

TEST_F(Slots, ASideFileMustPassTheProjectCheck) {
    const QString old = projectFile("old.vxqd", "0.00");
    {
        db::Database d;
        d.open(old, db::OpenMode::ReadWrite);
        writextxx(d, "文件版本", "6");
    }
    try {
        SideSlot side = slots_.openside(old);
        // Reached only if openside did not throw.
        FAIL() << "opened";
    } catch (const ProjectCheckError& e) {
        EXPECT_EQ(e.outcome(), ProjectCheck::TooOld);
    }
    const QString foreign = QDir(gj::test::tempDir()).filePath("foreign.vxqd");
    {
        db::Database d;
        d.open(foreign, db::OpenMode::Create);
        // A valid database with an unrelated table: the check gets as far as looking for tjb and
        // names it in the message.
        d.execute("CREATE TABLE t (a)");
    }
    try {
        SideSlot side = slots_.openside(foreign, SideAccess::ReadWrite);
        FAIL() << "opened";
    } catch (const ProjectCheckError& e) {
        EXPECT_EQ(e.outcome(), ProjectCheck::BadFormat);
        EXPECT_EQ(e.message(), QStringLiteral("工程文件格式不对，请与当地代理商联系！\n文件[%1]缺少数据表[tjb]：文件已损坏，或不是本程序的文件。")
                                   .arg(foreign));
    }
    EXPECT_EQ(slots_.sideslot(), nullptr);
}

}  // namespace
