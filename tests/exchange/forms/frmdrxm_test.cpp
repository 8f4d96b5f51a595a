// 导入工程项目: the other file's unit tree with a tick at each node.
#include <QFile>
#include <QPushButton>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include "../../conversions/forms/gallery.h"
#include "exchange/forms/frmdrxm.h"
#include "platform/db/database.h"
#include "project/project_session.h"
#include "support/one_file.h"
#include "support/project_db.h"
#include "support/test_support.h"

namespace gj::test {
namespace {

TEST(Frmdrxm, TheOtherFilesTreeWithATickAtEachNode) {
    const QString other = tempDir() + QStringLiteral("/其他工程.vxqd");
    ASSERT_TRUE(QFile::copy(dataBuild() + QStringLiteral("/模板文件/演示清单计价.vxqd"), other));
    QFile(other).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    {
        db::Database o;
        o.open(other, db::OpenMode::ReadWrite);
        o.execute(QStringLiteral("INSERT INTO gcgl (stid, syid, mc, lb, zj) VALUES "
                                 "(11, '001002', '办公楼', NULL, 0), (12, '001002001', '一层', NULL, 0), "
                                 "(13, '001002001001', '一段', NULL, 0), (14, '001002001001001', '土建', '工程量清单计价', 5), "
                                 "(15, '001002001001001001', '第六层', '工程量清单计价', 0)"));
    }
    project::ProjectSession s(0);
    newprojectdb(s);
    exchange::Frmdrxm d(s);
    EXPECT_EQ(d.windowTitle(), QStringLiteral("导入工程项目"));
    EXPECT_EQ(d.cmdex(1)->toolTip(), QStringLiteral("确定"));
    EXPECT_EQ(d.cmdex(2)->toolTip(), QStringLiteral("取消"));

    // A cancelled file dialog leaves the tree empty.
    auto* chooser = new OneFile(QString());
    common::setFileChooser(std::unique_ptr<common::FileChooser>(chooser));
    d.load(tempDir());
    // The chooser belongs to the setter: read it before it is replaced.
    EXPECT_EQ(chooser->titles, QStringList{QStringLiteral("导入工程文件")});
    common::setFileChooser(nullptr);
    EXPECT_EQ(d.tree2()->topLevelItemCount(), 0);

    d.showfile(other);
    QStringList shown;
    for (QTreeWidgetItemIterator it(d.tree2()); *it; ++it) {
        int depth = 0;
        for (QTreeWidgetItem* p = (*it)->parent(); p; p = p->parent()) ++depth;
        shown << QString(depth, QLatin1Char(' ')) + (*it)->text(0);
        EXPECT_EQ((*it)->checkState(0), Qt::Unchecked);
    }
    // Five levels at most; the first node with a kind is selected.
    EXPECT_EQ(shown, QStringList({"演示工程", " 演示单项工程", "  演示单位工程", " 办公楼", "  一层", "   一段", "    土建"}));
    ASSERT_TRUE(d.tree2()->currentItem());
    EXPECT_EQ(d.tree2()->currentItem()->text(0), QStringLiteral("演示单位工程"));
    picture(&d, QStringLiteral("frmdrxm"));
    // Nothing ticked: OK adds nothing.
    EXPECT_EQ(d.ok(), 0);
}

}  // namespace
}  // namespace gj::test
