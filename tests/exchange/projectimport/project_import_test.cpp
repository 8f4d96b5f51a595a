// Units and rows taken from another project file: the ticked units added to
// the open project's tree with their rows, grouping nodes rebuilt level by
// level; the ticked rows of another file pasted into the current sheet.
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <QPushButton>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <functional>
#include <new>

#include "../../sheet/code_entry/code_entry_fixture.h"
#include "exchange/foreign/import_report.h"
#include "exchange/forms/frmdrxm.h"
#include "exchange/project_import.h"
#include "project/unit_tree.h"
#include "project/window_slots.h"
#include "support/escape_at_call.h"
#include "support/project_db.h"

namespace gj::test {
namespace {

class ProjectImport : public CodeEntryFixture {
protected:
    QString other;
    // Another project made from the same template: a second single project
    // 办公楼 with the units 土建 and 装饰, each with a bill and a quota
    // item, and a single project 空楼 with one empty unit.
    void SetUp() override {
        CodeEntryFixture::SetUp();
        if (HasFatalFailure()) return;
        other = tempDir() + QStringLiteral("/其他工程.vxqd");
        ASSERT_TRUE(QFile::copy(dataBuild() + QStringLiteral("/模板文件/演示清单计价.vxqd"), other));
        QFile(other).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
        db::Database o;
        o.open(other, db::OpenMode::ReadWrite);
        o.execute(QStringLiteral("INSERT INTO gcgl (stid, syid, mc, lb, zj) VALUES "
                                 "(11, '001002', '办公楼', NULL, 0), "
                                 "(12, '001002001', '土建(办公楼)', '工程量清单计价', 100), "
                                 "(13, '001002002', '装饰', '工程量清单计价', 50), "
                                 "(14, '001003', '空楼', NULL, 0), "
                                 "(15, '001003001', '空单位', '工程量清单计价', 0)"));
        o.execute(QStringLiteral(
            "INSERT INTO tjb (id, glid, bg, lbid, dwxs, syid, id1, lb, deh, mc, dw, gcl, dj, hj, delb) VALUES "
            "(501, 12, 1, 0, 0, 1, 0, '工程', '', '土建', '', 0, 0, 100, 0),"
            "(502, 12, 1, 1, 501, 2, 1, '清单', '010101003001', '挖沟槽土方', 'm3', 10, 10, 100, 2),"
            "(503, 12, 1, 2, 502, 3, 1, '子目', 'A1-5', '人工挖沟槽', '100m3', 0.1, 1000, 100, 3),"
            "(504, 13, 1, 0, 0, 1, 0, '工程', '', '装饰', '', 0, 0, 50, 0),"
            "(505, 13, 1, 1, 504, 2, 1, '清单', '011102003001', '块料楼地面', 'm2', 5, 10, 50, 2)"));
        project::buildunittree(*s);
        project::UnitTree& tree = s->window.unittree;
        tree.select(tree.find(QStringLiteral("i3")));
    }
    // The open project's tree: code and name of every node.
    QStringList tree() { return rowsof(d(), QStringLiteral("SELECT syid, mc FROM gcgl ORDER BY syid")); }
    static exchange::UnitPick pick(qint64 stid, const char* name, bool ticked, QList<exchange::UnitPick> children = {}) {
        return {stid, QString::fromUtf8(name), ticked, children};
    }
    // What an import from the other file may change: the project's rows,
    // the unit tree with its selection, and the current unit.
    QStringList state() {
        const project::UnitTree& t = s->window.unittree;
        return rowsof(d(), QStringLiteral("SELECT * FROM gcgl ORDER BY stid")) +
               rowsof(d(), QStringLiteral("SELECT * FROM tjb ORDER BY id")) +
               rowsof(d(), QStringLiteral("SELECT * FROM hlb ORDER BY rowid")) +
               QStringList{QString::number(t.collection().size()), QString::number(t.selected()),
                           QString::number(s->curunit.value_or(-1)), QString::number(g(1).rowCount())};
    }
    QList<exchange::UnitPick> othertree(bool office, bool civil, bool decor, bool empty) {
        return {pick(1, "演示工程", false,
                     {pick(2, "演示单项工程", false, {pick(3, "演示单位工程", false)}),
                      pick(11, "办公楼", office, {pick(12, "土建(办公楼)", civil), pick(13, "装饰", decor)}),
                      pick(14, "空楼", empty, {pick(15, "空单位", false)})})};
    }
};

TEST_F(ProjectImport, TheOtherFilesTreeWithItsKinds) {
    const QList<exchange::ImportUnit> units = exchange::readunits(other);
    ASSERT_EQ(units.size(), 8);
    EXPECT_EQ(units[3].name, QStringLiteral("办公楼"));
    EXPECT_EQ(units[3].level(), 2);
    EXPECT_EQ(units[4].lb, QStringLiteral("工程量清单计价"));
    EXPECT_EQ(units[4].zj, 100);
    // The side slot is free again.
    EXPECT_EQ(project::windowslots().sideslot(), nullptr);
    EXPECT_TRUE(exchange::readunits(tempDir() + QStringLiteral("/none.vxqd")).isEmpty());
    EXPECT_EQ(prompts().texts().size(), 1);
}

// A ticked parent with both units: a grouping node with the two units under
// it, the second beside the first, each with its rows.
TEST_F(ProjectImport, ATickedParentBecomesAGroupingNodeWithItsUnits) {
    EXPECT_EQ(exchange::importunits(*s, other, othertree(true, true, true, false)), 3);
    EXPECT_TRUE(prompts().texts().isEmpty()) << prompts().texts().join('\n').toStdString();
    const QStringList nodes = tree();
    EXPECT_EQ(nodes, QStringList({"001|演示工程", "001001|演示单项工程", "001001001|演示单位工程", "001001002|办公楼",
                                  "001001002001|土建", "001001002002|装饰"}))
        << nodes.join(' ').toStdString();
    const qint64 civil = d().scalar(QStringLiteral("SELECT stid FROM gcgl WHERE syid = '001001002001'")).toLongLong();
    EXPECT_EQ(rowsof(d(), QStringLiteral("SELECT deh FROM tjb WHERE glid = ? AND bg = 1 AND lbid > 0 ORDER BY syid"),
                     {civil}),
              QStringList({"010101003001", "A1-5"}));
}

// Units without their parent go one after another beside the selected
// unit; a ticked grouping node whose units are not ticked comes empty; the
// second grouping node stands beside the first, not beside a unit.
TEST_F(ProjectImport, UnitsAloneAndEmptyGroupsKeepTheirLevels) {
    EXPECT_EQ(exchange::importunits(*s, other, othertree(false, true, true, true)), 3);
    EXPECT_EQ(tree(), QStringList({"001|演示工程", "001001|演示单项工程", "001001001|演示单位工程", "001001002|土建",
                                   "001001003|装饰", "001001004|空楼"}))
        << tree().join(' ').toStdString();
    project::UnitTree& t = s->window.unittree;
    t.select(t.find(QStringLiteral("i3")));
    // 办公楼 beside the selected unit with 土建 under it; 空楼 at its level,
    // not under 办公楼 or beside 土建.
    EXPECT_EQ(exchange::importunits(*s, other, othertree(true, true, false, true)), 3);
    EXPECT_EQ(tree(), QStringList({"001|演示工程", "001001|演示单项工程", "001001001|演示单位工程", "001001002|办公楼",
                                   "001001002001|土建", "001001003|土建", "001001004|装饰", "001001005|空楼",
                                   "001001006|空楼"}))
        << tree().join(' ').toStdString();
}

// Nothing ticked adds nothing; a refusal of the tree is shown and passed over.
TEST_F(ProjectImport, NothingTickedAndRefusals) {
    const QStringList before = tree();
    EXPECT_EQ(exchange::importunits(*s, other, othertree(false, false, false, false)), 0);
    EXPECT_EQ(tree(), before);
    project::UnitTree& t = s->window.unittree;
    t.select(t.first());
    EXPECT_EQ(exchange::importunits(*s, other, othertree(false, true, true, false)), 0);
    EXPECT_EQ(tree(), before);
    EXPECT_EQ(prompts().texts().size(), 2);
}

// The ticked rows of another file with everything under them, pasted into
// the current sheet; the count is of the rows written.
TEST_F(ProjectImport, TickedRowsArePastedIntoTheCurrentSheet) {
    ASSERT_TRUE(exchange::loadgc(other));
    EXPECT_EQ(exchange::importsource().unit, 3);  // the first unit with a kind
    EXPECT_NE(project::windowslots().sideslot(), nullptr);
    const QList<exchange::ImportRow> rows = exchange::importrows(12, 1);
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows[1].deh, QStringLiteral("010101003001"));
    s->curgrid = 1;
    cursor(kBill);
    const int before = g(1).rowCount();
    const std::optional<int> pasted = exchange::importchosen(*s, {rows[1].id, rows[2].id}, 4);
    ASSERT_EQ(pasted, 2);
    EXPECT_EQ(g(1).rowCount(), before + 2);
    EXPECT_EQ(d().scalar(QStringLiteral("SELECT count(*) FROM tjb WHERE glid = 3 AND deh = 'A1-5'")).toInt(), 1);
    EXPECT_EQ(exchange::importedmessage(*pasted), QStringLiteral("共成功导入子目！计[2]条"));
    exchange::closegc();
    EXPECT_EQ(project::windowslots().sideslot(), nullptr);
}

// Units and rows of the other file show on the bar as they go in, up to
// all of them; a stop asked once some are in, or memory running out there,
// leaves the project, its tree and its current unit as they were, and says
// so.
TEST_F(ProjectImport, TheImportIsShownAndAStopMidwayLeavesTheProjectAsItWas) {
    // Each import returns whether it was stopped; `watch` follows it.
    struct Case {
        const char* what;
        std::function<bool(const db::ReadWatch& watch)> run;
        QString outofmemory;  // what memory running out where the stop came is told as
    };
    const QList<Case> cases = {
        {"units",
         [&](const db::ReadWatch& watch) {
             const int added = exchange::importunits(*s, other, othertree(true, true, true, false), watch);
             if (added != 0) {
                 EXPECT_EQ(added, 3);
             }
             return added == 0;
         },
         QStringLiteral("内存不足，未能读入文件[%1]，工程未作任何改动。").arg(QFileInfo(other).fileName())},
        {"rows",
         [&](const db::ReadWatch& watch) {
             EXPECT_TRUE(exchange::loadgc(other));
             const QList<exchange::ImportRow> rows = exchange::importrows(12, 1);
             EXPECT_EQ(rows.size(), 3);
             s->curgrid = 1;
             cursor(kBill);
             const std::optional<int> pasted = exchange::importchosen(*s, {rows.value(1).id, rows.value(2).id}, 4, watch);
             exchange::closegc();
             // Pasted whole, or refused (0 and told), or stopped (nullopt).
             if (pasted && *pasted > 0) {
                 EXPECT_EQ(*pasted, 2);
             }
             return !pasted;
         },
         QStringLiteral("粘贴未能完成，数据未作修改：内存不足。")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QStringList before = state();
        QList<std::pair<qint64, qint64>> told;
        prompts().clear();
        // Stopped at the first row that went in.
        EXPECT_TRUE(c.run([&](qint64 done, qint64 total) {
            told.append({done, total});
            return done > 0;
        }));
        ASSERT_FALSE(told.isEmpty());
        EXPECT_GT(told.last().first, 0);
        EXPECT_LT(told.last().first, told.last().second) << "stopped before its end";
        EXPECT_EQ(prompts().texts(), QStringList{exchange::kImportStopped});
        EXPECT_EQ(state(), before);

        // Memory running out there: taken back as the stop is, and told.
        told.clear();
        prompts().clear();
        c.run([&](qint64 done, qint64 total) -> bool {
            told.append({done, total});
            if (done > 0) throw std::bad_alloc();
            return false;
        });
        ASSERT_FALSE(told.isEmpty());
        EXPECT_GT(told.last().first, 0);
        EXPECT_EQ(prompts().texts(), QStringList{c.outofmemory});
        EXPECT_EQ(state(), before);

        told.clear();
        prompts().clear();
        EXPECT_FALSE(c.run([&](qint64 done, qint64 total) {
            told.append({done, total});
            return false;
        }));
        EXPECT_TRUE(prompts().texts().isEmpty()) << prompts().texts().join('\n').toStdString();
        EXPECT_NE(state(), before);
        ASSERT_GE(told.size(), 2);
        for (int k = 1; k < told.size(); ++k) EXPECT_GE(told[k].first, told[k - 1].first) << k;
        EXPECT_EQ(told.last().first, told.last().second);
    }
}

// Esc pressed while 导入工程项目 adds the ticked units stops it with the
// project as it was; meanwhile its 确定 is held and its 取消 answers.
TEST_F(ProjectImport, EscapeInTheUnitsDialogStopsIt) {
    exchange::Frmdrxm dialog(*s);
    dialog.showfile(other);
    for (QTreeWidgetItemIterator it(dialog.tree2()); *it; ++it)
        if (QStringList{"办公楼", "土建(办公楼)", "装饰"}.contains((*it)->text(0))) (*it)->setCheckState(0, Qt::Checked);
    const QStringList before = state();
    bool held = false;
    int calls = 0;
    {
        EscapeAtCall esc([&](int, int) {
            held = !dialog.cmdex(1)->isEnabled() && dialog.cmdex(2)->isEnabled() && !dialog.tree2()->isEnabled();
            return ++calls == 2;
        });
        prompts().clear();
        EXPECT_EQ(dialog.ok(), 0);
        EXPECT_TRUE(esc.pressed);
        EXPECT_TRUE(esc.ended);
    }
    EXPECT_TRUE(held);
    EXPECT_TRUE(dialog.cmdex(1)->isEnabled());
    EXPECT_EQ(prompts().texts(), QStringList{exchange::kImportStopped});
    EXPECT_EQ(state(), before);
}

}  // namespace
}  // namespace gj::test
