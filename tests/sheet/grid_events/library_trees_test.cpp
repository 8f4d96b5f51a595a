// Double-clicks on the library trees: a project-list unit with its
// sub-units as heading rows (only the sub-units on a row that bears the
// unit's name), a main-material workbook inside 主材文件, a bill leaf.
#include "sheet/library_trees.h"

#include <QDir>
#include <QFile>
#include <QStandardItem>

#include "grid_events_fixture.h"
#include "libraries/library_browse.h"
#include "libraries/library_tree.h"
#include "project/project_list.h"

namespace gj::test {
namespace {

class LibraryTrees : public GridEventsFixture {
protected:
    void SetUp() override {
        GridEventsFixture::SetUp();
        if (HasFatalFailure()) return;
        g(1).expandAll();
    }
};

TEST_F(LibraryTrees, AProjectListUnitBecomesHeadingRowsWithItsSubUnits) {
    ASSERT_TRUE(project::openprojectlist(*s, dataBuild() + QStringLiteral("/项目文件/演示建筑工程目录.dl")));
    // A unit with sub-units.
    QStandardItem* unit = nullptr;
    for (QStandardItem* n : s->projectlisttree->addedOrder())
        if (n->rowCount() >= 2) {
            unit = n;
            break;
        }
    ASSERT_NE(unit, nullptr);
    const QString key = unit->data(libraries::KeyRole).toString();
    at(kDivision);
    const int before = d().scalar(QStringLiteral("SELECT count(*) FROM tjb WHERE glid = 3")).toInt();
    const sheet::TreeDoubleClick r = sheet::treedoubleclick(*s, 7, {key, QString(), false});
    EXPECT_EQ(r.selectkey, key);
    const int children = unit->rowCount();
    EXPECT_EQ(d().scalar(QStringLiteral("SELECT count(*) FROM tjb WHERE glid = 3")).toInt(), before + 1 + children);
    const QVariant made = d().scalar(QStringLiteral("SELECT id FROM tjb WHERE mc = ? AND glid = 3"), {unit->text()});
    ASSERT_TRUE(made.isValid());
    EXPECT_EQ(d().scalar(QStringLiteral("SELECT dwxs FROM tjb WHERE id = ?"), {made}).toLongLong(), kDivision);
    EXPECT_EQ(d().scalar(QStringLiteral("SELECT count(*) FROM tjb WHERE dwxs = ?"), {made}).toInt(), children);
    const QString dw = s->projectlistdb->scalar(QStringLiteral("SELECT dw FROM gcgl WHERE id = ?"),
                                                {unit->child(0)->data(libraries::KeyRole).toString().mid(1)}).toString();
    EXPECT_EQ(d().scalar(QStringLiteral("SELECT dw FROM tjb WHERE mc = ? AND dwxs = ?"), {unit->child(0)->text(), made})
                  .toString(),
              dw);
    // The cursor is back on the row it started from.
    EXPECT_EQ(s->currowid, kDivision);

    // Again on the row that bears the unit's name: only the sub-units.
    at(made.toLongLong());
    const sheet::TreeDoubleClick again = sheet::treedoubleclick(*s, 7, {key, QString(), false});
    EXPECT_EQ(d().scalar(QStringLiteral("SELECT count(*) FROM tjb WHERE dwxs = ?"), {made}).toInt(), 2 * children);
    EXPECT_EQ(d().scalar(QStringLiteral("SELECT count(*) FROM tjb WHERE mc = ? AND glid = 3"), {unit->text()}).toInt(), 1);
    EXPECT_NE(again.selectkey, key);
}

TEST_F(LibraryTrees, AWorkbookNodeOpensOnlyAnXlsInsideTheMainMaterialFolder) {
    const QString home = tempDir() + QStringLiteral("/home");
    QDir().mkpath(home + QStringLiteral("/主材文件"));
    QFile f(home + QStringLiteral("/主材文件/钢材.xls"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    QFile outside(home + QStringLiteral("/secret.xls"));
    ASSERT_TRUE(outside.open(QIODevice::WriteOnly));
    outside.close();
    const auto path = sheet::mainmaterialworkbook(home, QStringLiteral("钢材"), 6);
    ASSERT_TRUE(path.has_value());
    EXPECT_TRUE(path->endsWith(QStringLiteral("主材文件/钢材.xls")));
    EXPECT_FALSE(sheet::mainmaterialworkbook(home, QStringLiteral("钢材"), 5));       // not a workbook node
    EXPECT_FALSE(sheet::mainmaterialworkbook(home, QStringLiteral("木材"), 6));       // no such file
    EXPECT_FALSE(sheet::mainmaterialworkbook(home, QStringLiteral("../secret"), 6));  // outside the folder
}

TEST_F(LibraryTrees, ABillLeafEntersTheBillTheListShows) {
    openlibraries();
    s->browserkind = 1;
    if (!s->libraries.billchapters) s->libraries.billchapters = std::make_unique<libraries::LibraryTree>();
    s->libraries.billchapters->empty();
    ASSERT_TRUE(libraries::showbillguide(*s, QStringLiteral("010101003"), g(2)));
    at(kQuota100);
    // A chapter node does nothing, nor a bill other than the one listed;
    // the bill items carry no key, as the library's tree builds them.
    EXPECT_FALSE(sheet::treedoubleclick(*s, 1, {QStringLiteral("i01"), QStringLiteral("土方"), true})
                     .insertion.inserted);
    EXPECT_FALSE(sheet::treedoubleclick(*s, 1, {QString(), QStringLiteral("[010101004] 挖基坑土方"), false})
                     .insertion.inserted);
    EXPECT_TRUE(sheet::treedoubleclick(*s, 1, {QString(), QStringLiteral("[010101003] 挖沟槽土方"), false})
                    .insertion.inserted);
    EXPECT_EQ(d().scalar(QStringLiteral("SELECT count(*) FROM tjb WHERE debh = '010101003'")).toInt(), 1);
    EXPECT_EQ(s->curgrid, 2);
}

}  // namespace
}  // namespace gj::test
