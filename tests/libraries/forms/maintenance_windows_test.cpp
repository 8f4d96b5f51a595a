// The library maintenance windows as the main window's commands open them:
// 装材库维护 and 设备库维护 on the shipped catalogues, and 清单规则库 on the
// shipped bill rule and quota libraries.
#include "libraries/command_hooks.h"
#include "libraries/forms/frmqdk.h"
#include "libraries/forms/frmsjwh.h"
#include "libraries/forms/maintenance_windows.h"
#include "platform/common/shared_procedures.h"
#include "platform/db/database.h"
#include "platform/grid/grid_view.h"
#include "support/test_support.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFocusEvent>
#include <QFile>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QTest>
#include <QTreeView>

using namespace gj;
using namespace gj::libraries;

namespace {

// A shipped file copied into the test's program folder.
QString shipped(const QString& relative) {
    const QString target = test::programFolder() + QLatin1Char('/') + relative;
    QDir().mkpath(QFileInfo(target).absolutePath());
    QFile::remove(target);
    EXPECT_TRUE(QFile::copy(test::dataBuild() + QLatin1Char('/') + relative, target)) << relative.toStdString();
    QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner);
    return target;
}

// A file dialog that answers with one path and remembers what it was asked.
struct OneFile : common::FileChooser {
    QString answer;
    QStringList asked;
    QString choose(Mode, const QString&, const QString& folder, const QString& title, const QString& filter) override {
        asked << folder << title << filter;
        return answer;
    }
};

class MaintenanceWindows : public ::testing::Test {
protected:
    void SetUp() override {
        resetcommandhooks();
        area = new QMdiArea;
        area->resize(1200, 760);
        area->show();
        MaintenanceWindowServices s;
        s.area = area;
        s.billwindowtarget = [this] { ++targeted; };
        s.askname = [](QWidget*) { return QStringLiteral("新目录"); };
        installmaintenancewindows(s);
    }
    void TearDown() override {
        delete area;
        resetcommandhooks();
    }
    void shot(QWidget* w, const QString& name) {
        QApplication::processEvents();
        const QString dir = qEnvironmentVariable("GUJIA_LIBRARY_SHOTS");
        EXPECT_TRUE(w->grab().save((dir.isEmpty() ? test::tempDir() : dir) + QLatin1Char('/') + name));
    }
    // Clicks the node of the tree view with that key.
    static void clicknode(QTreeView* tree, const LibraryTree& model, const QString& key) {
        QStandardItem* item = model.node(key);
        ASSERT_TRUE(item);
        tree->scrollTo(item->index());
        tree->expand(item->index().parent());
        QApplication::processEvents();
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualRect(item->index()).center());
    }

    QMdiArea* area = nullptr;
    int targeted = 0;
};

}  // namespace

TEST_F(MaintenanceWindows, MaterialAndEquipmentCataloguesOpenListAndEdit) {
    const QString materials = shipped(QStringLiteral("主材文件/演示材料目录.bwclk"));
    const QString equipment = shipped(QStringLiteral("设备库/演示设备库.bwsbk"));
    commandhooks().frmsjwh(2, materials, QStringLiteral("装材库维护"));
    commandhooks().frmsjwh(5, equipment, QStringLiteral("设备库维护"));
    Frmsjwh* m = datamaintenancewindow(2);
    Frmsjwh* e = datamaintenancewindow(5);
    ASSERT_TRUE(m && e);
    EXPECT_NE(m, e);
    EXPECT_EQ(m->windowTitle(), QStringLiteral("装材库维护"));
    EXPECT_EQ(area->subWindowList().size(), 2);
    EXPECT_TRUE(area->activeSubWindow()->isMaximized());
    EXPECT_EQ(m->mizy0()->currentText(), QStringLiteral("演示材料目录"));

    // 成品木门 (a leaf) lists the shipped doors.
    area->setActiveSubWindow(area->subWindowList().first());
    CatalogueMaintenance& mm = m->maintenance();
    QStandardItem* doors = nullptr;
    for (QStandardItem* n : mm.tree().addedOrder())
        if (n->text() == QStringLiteral("成品木门")) doors = n;
    ASSERT_TRUE(doors);
    clicknode(m->tree1(), mm.tree(), doors->data(KeyRole).toString());
    EXPECT_EQ(mm.grid().text(1, 3), QStringLiteral("510001"));
    EXPECT_EQ(mm.grid().text(0, 12), QStringLiteral("运输类别"));
    EXPECT_FALSE(mm.grid().colComboList(12).isEmpty());
    shot(m, QStringLiteral("frmsjwh-materials.png"));

    // A price typed into the grid reaches the file at once.
    ASSERT_TRUE(mm.grid().editCell(1, 9, QStringLiteral("700")));
    db::Database check;
    check.open(materials, db::OpenMode::ReadOnly);
    EXPECT_EQ(check.scalar(QStringLiteral("select OrgPrice from tblMaterialList where Code='510001'")).toDouble(), 700);

    // 目录管理 → 新建目录 under the selected node, which becomes selected.
    m->tool(QStringLiteral("Tooladd"))->trigger();
    ASSERT_TRUE(doors->hasChildren());
    QStandardItem* added = doors->child(doors->rowCount() - 1);
    EXPECT_EQ(added->text(), QStringLiteral("新目录"));
    EXPECT_EQ(m->tree1()->currentIndex(), added->index());
    EXPECT_EQ(check.scalar(QStringLiteral("select count(*) from tblMaterialCatalog where Name='新目录'")).toInt(), 1);

    // The equipment catalogue shows the fields the window reads.
    CatalogueMaintenance& ee = e->maintenance();
    QStandardItem* pumps = ee.tree().addedOrder().at(1);
    area->setActiveSubWindow(area->subWindowList().last());
    clicknode(e->tree1(), ee.tree(), pumps->data(KeyRole).toString());
    EXPECT_EQ(ee.grid().text(0, 10), QStringLiteral("运杂费率"));
    EXPECT_EQ(ee.grid().text(1, 3), QStringLiteral("SB0101"));
    shot(e, QStringLiteral("frmsjwh-equipment.png"));

    // 打开 asks for a file of the kind in its folder and loads it.
    const QString other = test::programFolder() + QStringLiteral("/设备库/另一设备库.bwsbk");
    QFile::copy(equipment, other);
    auto chooser = std::make_unique<OneFile>();
    OneFile* asked = chooser.get();
    asked->answer = other;
    auto previous = common::setFileChooser(std::move(chooser));
    e->tool(QStringLiteral("miOpen"))->trigger();
    EXPECT_EQ(asked->asked, QStringList({test::programFolder() + QStringLiteral("/设备库"), QStringLiteral("选择设备库"),
                                         QStringLiteral("设备库|*.bwsbk|")}));
    EXPECT_EQ(ee.loadedpath(), other);
    EXPECT_EQ(e->mizy0()->currentText(), QStringLiteral("另一设备库"));
    EXPECT_EQ(e->mizy0()->count(), 2);
    common::setFileChooser(std::move(previous));

    // Opening the same kind again reuses its window; closing releases the file.
    commandhooks().frmsjwh(5, equipment, QStringLiteral("设备库维护"));
    EXPECT_EQ(datamaintenancewindow(5), e);
    area->subWindowList().last()->close();
    QApplication::processEvents();
    EXPECT_EQ(datamaintenancewindow(5), nullptr);
}

TEST_F(MaintenanceWindows, BillRuleLibraryWindowShowsTheShippedGuide) {
    shipped(QStringLiteral("定额文件/演示工程量清单.qdk"));
    shipped(QStringLiteral("定额文件/演示建筑装饰定额.dde"));
    CommandHooks& h = commandhooks();
    EXPECT_TRUE(h.frmqdk.chaptersempty());
    h.frmqdk.dkdek(QStringLiteral("演示工程量清单"), QStringLiteral("演示建筑装饰定额"));
    h.frmqdk.show();
    Frmqdk* w = billlibrarywindow();
    ASSERT_TRUE(w);
    EXPECT_FALSE(h.frmqdk.chaptersempty());
    EXPECT_EQ(w->windowTitle(), QStringLiteral("清单规则库"));
    EXPECT_GE(targeted, 1);
    BillLibraryWindow& b = w->engine();
    EXPECT_EQ(b.version(), QStringLiteral("V5.0"));

    // The first chapter with bills: its bills, their contents and guide quotas.
    QStandardItem* chapter = nullptr;
    for (QStandardItem* n : b.tree1().addedOrder())
        if (!n->hasChildren()) {
            chapter = n;
            break;
        }
    ASSERT_TRUE(chapter);
    w->tree1()->expandAll();
    clicknode(w->tree1(), b.tree1(), chapter->data(KeyRole).toString());
    EXPECT_GT(b.msjg(0).rowCount(), 1);
    EXPECT_GT(b.msjg(3).rowCount(), 1);
    EXPECT_FALSE(b.msjg(3).text(1, 2).isEmpty());  // the quota's name from the quota library
    EXPECT_EQ(w->text1()->toPlainText(), b.ruletext());
    shot(w, QStringLiteral("frmqdk.png"));

    // Rule text typed in Text1 is stored when it loses the focus.
    QFocusEvent in(QEvent::FocusIn);
    QApplication::sendEvent(w->text1(), &in);
    w->text1()->moveCursor(QTextCursor::End);
    w->text1()->insertPlainText(QStringLiteral("。"));
    QFocusEvent out(QEvent::FocusOut);
    QApplication::sendEvent(w->text1(), &out);
    db::Database check;
    check.open(test::programFolder() + QStringLiteral("/定额文件/演示工程量清单.qdk"), db::OpenMode::ReadOnly);
    EXPECT_TRUE(check.scalar(QStringLiteral("select RULE from qdxm where xmid=?"), {b.billwindowbill()})
                    .toString()
                    .endsWith(QStringLiteral("。")));

    // 删除 is off where nothing can go: the library-wide processes.
    ASSERT_GT(b.msjg(2).rowCount(), 2);
    b.msjg(2).setCurrentCell(2, 1);
    EXPECT_FALSE(w->tool(QStringLiteral("butsc"))->isEnabled());
}
