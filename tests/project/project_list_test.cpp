// Project lists: converted into heading rows of a sheet of the current unit
// the first time a project opens, then shown as tree 7.
#include "project/project_list.h"
#include "support/failing_writes.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>

#include "libraries/library_tree.h"
#include "platform/common/row_colours.h"
#include "platform/db/database.h"
#include "project/project_session.h"
#include "project/settings_tables.h"
#include "support/project_db.h"
#include "support/test_support.h"

using namespace gj;
using namespace gj::project;

namespace {

const char* kColumns =
    "CREATE TABLE gcgl (id Long Integer, mc Text(255), noid Long Integer, gcbh Text(50), gclb Text(10),"
    " file Text(20), dek Text(50), dw Text(20), zb Text(20));";

// A list file in 项目文件 of the test's program folder.
QString makelist(const QString& name, const QString& rows, const char* columns = kColumns) {
    const QString dir = test::programFolder() + QStringLiteral("/项目文件");
    QDir().mkpath(dir);
    const QString path = dir + QLatin1Char('/') + name + QStringLiteral(".dl");
    QFile::remove(path);
    db::Database d;
    d.open(path, db::OpenMode::Create);
    d.executeScript(QString::fromUtf8(columns) + rows);
    d.close();
    return path;
}

QByteArray filehash(const QString& path) {
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

struct ProjectLists : ::testing::Test {
    ProjectSession s{0};
    common::LevelNames levels = common::defaultlevelnames();
    void SetUp() override {
        db::Database& d = test::newprojectdb(s);
        s.curunit = 3;
        // The unit's old row with a resource, another unit's row, and a row
        // of the unit's other sheet.
        d.execute("INSERT INTO tjb (id, glid, bg, lb, mc) VALUES (40, 3, 1, '子目', '旧子目'), (41, 4, 1, '分部', '别的单位'),"
                  " (42, 3, 10, '分部', '措施')");
        d.execute("INSERT INTO hlb (id, cjid, mc) VALUES (40, 'R1', '综合工日'), (41, 'R1', '综合工日')");
    }
    QStringList sheetrows(int sheet) {
        return test::rowsof(*s.projectdb,
                            "SELECT id, glid, syid, lb, lbid, zj, fy, deh, mc, dw, unit, dwxs, yslb, gcl, dj, hj, delb"
                            " FROM tjb WHERE glid = 3 AND bg = ? ORDER BY id",
                            {sheet});
    }
};

const char* kBuilding =
    "INSERT INTO gcgl VALUES (1, '1 住宅楼', 1, '0', '0', '0', '', '', '7'),"
    " (2, '1.1 土建', 2, '01', '', '2', '01', '', '7'),"
    " (3, '1.1.1 土方', 3, '0101', '', 'x', '0101', 'm3', ''),"
    " (4, '1.1.1.1 挖土', 4, '010101', '', '1', '', 'm3', ''),"
    " (5, '1.1.2 砌筑', 3, '0104', '', '', '0104', '', ''),"
    " (6, '出格', 9, '', '', '1', '', '', ''),"
    " (7, '1.1.2.1 砖墙', 4, '', '', '1', '', '', '');";

TEST_F(ProjectLists, ImportMakesHeadingRowsOfTheCurrentUnit) {
    const QString path = makelist("楼", kBuilding);
    const QByteArray before = filehash(path);
    ASSERT_EQ(importprojectlist(s, path, "G", levels), ListImport::Imported);
    // id from 43 (after the largest), syid by position, level names and
    // levels, zj 1 until the first level-3 row then counting them, fy only
    // numeric and not 0, deh only when given, parents from the last row a
    // level above; a level outside 1-8 has no name and no parent; yslb stays
    // empty outside D and 6.
    EXPECT_EQ(sheetrows(1), (QStringList{
                                "43|3|1|工程|0|1|||1 住宅楼|||0||1|0|0|0",
                                "44|3|2|单项|1|1|2|01|1.1 土建|||43||1|0|0|0",
                                "45|3|3|分部|2|1||0101|1.1.1 土方|m3|m3|44||1|0|0|0",
                                "46|3|4|分项|3|1|1||1.1.1.1 挖土|m3|m3|45||1|0|0|0",
                                "47|3|5|分部|2|2||0104|1.1.2 砌筑|||44||1|0|0|0",
                                "48|3|6||8|2|1||出格|||0||1|0|0|0",
                                "49|3|7|分项|3|2|1||1.1.2.1 砖墙|||47||1|0|0|0",
                            }));
    // The unit's old row went with its resource; other units and sheets stay.
    EXPECT_EQ(test::rowsof(*s.projectdb, "SELECT id FROM tjb WHERE id IN (40, 41, 42) ORDER BY id"),
              (QStringList{"41", "42"}));
    EXPECT_EQ(test::rowsof(*s.projectdb, "SELECT id FROM hlb ORDER BY id"), (QStringList{"41"}));
    // The list is only read.
    EXPECT_EQ(filehash(path), before);
}

TEST_F(ProjectLists, SheetAndOriginByListAndRegion) {
    struct Case {
        const char* name;
        const char* rows;
        const char* columns;
        const char* region;
        int sheet;
        QString yslb;
    };
    const Case cases[] = {
        {"措施", "INSERT INTO gcgl VALUES (1, '1 措施', 1, '', '1', '', '', '', '5');", kColumns, "G", 10, ""},
        {"电力", "INSERT INTO gcgl VALUES (1, '1 线路', 1, '', '0', '', '', '', '5');", kColumns, "D", 1, "5"},
        {"六", "INSERT INTO gcgl VALUES (1, '1 线路', 1, '', NULL, '', '', '', '6');", kColumns, "6", 1, "6"},
        // Without a gclb field the sheet is 10.
        {"无类", "INSERT INTO gcgl VALUES (1, '1 线路', 1, '', '', '', '', '');",
         "CREATE TABLE gcgl (id Long Integer, mc Text(255), noid Long Integer, gcbh Text(50), file Text(20),"
         " dek Text(50), dw Text(20), zb Text(20));",
         "G", 10, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(importprojectlist(s, makelist(c.name, c.rows, c.columns), c.region, levels), ListImport::Imported);
        const QStringList rows =
            test::rowsof(*s.projectdb, "SELECT yslb FROM tjb WHERE glid = 3 AND bg = ? AND mc LIKE '1 %'", {c.sheet});
        ASSERT_EQ(rows.size(), 1);
        EXPECT_EQ(rows[0], c.yslb);
    }
}

TEST_F(ProjectLists, AListThatCannotBeReadChangesNothing) {
    const QString notadb = test::programFolder() + QStringLiteral("/项目文件/坏.dl");
    QDir().mkpath(test::programFolder() + QStringLiteral("/项目文件"));
    QFile f(notadb);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("not a database");
    f.close();
    const QStringList before = test::rowsof(*s.projectdb, "SELECT id, bg FROM tjb ORDER BY id");
    EXPECT_EQ(importprojectlist(s, notadb, "G", levels), ListImport::Unreadable);
    EXPECT_EQ(importprojectlist(s, makelist("无表", "", "CREATE TABLE other (x);"), "G", levels),
              ListImport::Unreadable);
    EXPECT_EQ(importprojectlist(s, makelist("空", ""), "G", levels), ListImport::Empty);
    EXPECT_EQ(importprojectlist(s, test::programFolder() + "/项目文件/没有.dl", "G", levels), ListImport::Unreadable);
    EXPECT_EQ(test::rowsof(*s.projectdb, "SELECT id, bg FROM tjb ORDER BY id"), before);

    // A failure while writing rolls everything back, old rows included.
    gj::test::runtriggers(*s.projectdb);
    s.projectdb->execute("CREATE TRIGGER stop BEFORE INSERT ON tjb WHEN NEW.syid = 2 BEGIN SELECT RAISE(ABORT, 'x'); END");
    EXPECT_EQ(importprojectlist(s, makelist("楼", kBuilding), "G", levels), ListImport::Failed);
    EXPECT_EQ(test::rowsof(*s.projectdb, "SELECT id, bg FROM tjb ORDER BY id"), before);
    EXPECT_EQ(test::rowsof(*s.projectdb, "SELECT id FROM hlb ORDER BY id"), (QStringList{"40", "41"}));
}

TEST_F(ProjectLists, TreeSevenListsTheNodes) {
    const QString path = makelist("楼", QString::fromUtf8(kBuilding) +
                                           "INSERT INTO gcgl VALUES (8, '', 2, '', '', '', '', '', ''),"
                                           " (9, '1.2 安装', 2, '02', '', '', '', '', ''),"
                                           // levels no int holds: not listed
                                           " (10, '远', 3505520000000, '', '', '', '', '', ''),"
                                           " (11, '负', -3505520000000, '', '', '', '', '', '');");
    ASSERT_TRUE(openprojectlist(s, path));
    ASSERT_TRUE(s.projectlistdb);
    EXPECT_EQ(s.projectlisttree->outline(), (QStringList{"1 住宅楼 [i1]", "  1.1 土建 [i2]", "    1.1.1 土方 [i3]",
                                                         "      1.1.1.1 挖土 [i4]", "    1.1.2 砌筑 [i5]",
                                                         "      1.1.2.1 砖墙 [i7]", "  1.2 安装 [i9]"}));
    auto images = [&](const char* key) {
        const QStandardItem* n = s.projectlisttree->node(QString::fromUtf8(key));
        return std::make_pair(n->data(libraries::ImageRole).toInt(), n->data(libraries::SelectedImageRole).toInt());
    };
    EXPECT_EQ(images("i1"), std::make_pair(1, 1));  // top node
    EXPECT_EQ(images("i2"), std::make_pair(7, 2));  // with a code
    EXPECT_EQ(images("i7"), std::make_pair(1, 2));  // without one
    // A list without rows leaves the tree as it was.
    EXPECT_TRUE(openprojectlist(s, makelist("空", "")));
    EXPECT_EQ(s.projectlisttree->nodeCount(), 7);
    EXPECT_FALSE(openprojectlist(s, test::programFolder() + "/项目文件/没有.dl"));
    EXPECT_EQ(s.projectlisttree->nodeCount(), 7);
}

TEST_F(ProjectLists, SettingAtOpening) {
    const QString folder = test::programFolder();
    makelist("措施目录", "INSERT INTO gcgl VALUES (1, '1 措施', 1, '', '1', '', '', '', '');");
    makelist("建筑目录", "INSERT INTO gcgl VALUES (1, '1 建筑', 1, '', '0', '', '', '', '');");
    makelist("装饰目录", "INSERT INTO gcgl VALUES (1, '1 装饰', 1, '', '0', '', '', '', '');");
    auto setting = [&] { return readxtxx(*s.projectdb, kProjectListSetting).value_or("(none)"); };
    auto names = [&](int sheet) {
        return test::rowsof(*s.projectdb, "SELECT mc FROM tjb WHERE glid = 3 AND bg = ? ORDER BY id", {sheet});
    };

    // Two lists for two sheets: both converted; the first shown.
    EXPECT_TRUE(openprojectlists(s, "措施目录|建筑目录", folder, "G", levels));
    EXPECT_EQ(names(10), (QStringList{"1 措施"}));
    EXPECT_EQ(names(1), (QStringList{"1 建筑"}));
    EXPECT_EQ(setting(), QStringLiteral("项目文件\\措施目录"));
    EXPECT_EQ(s.projectlisttree->outline(), (QStringList{"1 措施 [i1]"}));

    // Once converted, the value names the list shown and converts nothing.
    s.projectdb->execute("DELETE FROM tjb");
    s.projectlisttree->empty();
    EXPECT_TRUE(openprojectlists(s, setting(), folder, "G", levels));
    EXPECT_EQ(names(1), QStringList{});
    EXPECT_EQ(s.projectlisttree->nodeCount(), 1);

    // Two lists for one sheet leave the second's rows; a second name "1"
    // (no second list) is looked up and skipped.
    EXPECT_TRUE(openprojectlists(s, "建筑目录|装饰目录", folder, "G", levels));
    EXPECT_EQ(names(1), (QStringList{"1 装饰"}));
    s.projectdb->execute("DELETE FROM tjb");
    EXPECT_TRUE(openprojectlists(s, "建筑目录|1", folder, "G", levels));
    EXPECT_EQ(names(1), (QStringList{"1 建筑"}));
    EXPECT_EQ(setting(), QStringLiteral("项目文件\\建筑目录"));

    // Names that are not plain names inside 项目文件 are neither read nor opened.
    s.projectdb->execute("DELETE FROM tjb");
    s.projectlisttree->empty();
    for (const char* bad : {"../项目文件/建筑目录", "/etc/passwd", "项目文件\\..\\建筑目录", "a/b|../c"}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(openprojectlists(s, QString::fromUtf8(bad), folder, "G", levels));
        EXPECT_EQ(names(1), QStringList{});
        EXPECT_EQ(s.projectlisttree->nodeCount(), 0);
    }
    // A missing list converts nothing and the setting still moves on.
    EXPECT_FALSE(openprojectlists(s, "没有", folder, "G", levels));
    EXPECT_EQ(setting(), QStringLiteral("项目文件\\没有"));
}

}  // namespace
