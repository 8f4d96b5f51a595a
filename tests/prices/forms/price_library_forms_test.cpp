// The price library window and the material picker on the shipped demo
// library: the tree, a mix with its components, the supplementary chapter's
// price management, the picker handing a component over from the cell
// button, a double click in the picker, and closing as hiding. With
// GUJIA_GALLERY set the windows are kept as pictures there.
#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QTest>
#include <QTreeWidget>

#include "libraries/quota_library_window.h"
#include "platform/db/database.h"
#include "platform/grid/grid_view.h"
#include "prices/forms/frmjg.h"
#include "prices/forms/frmjgk.h"
#include "project/password.h"
#include "support/test_support.h"

using namespace gj::prices;

namespace {

QString demoCopy() {
    const QString to = gj::test::tempDir() + QStringLiteral("/演示建筑装饰定额.dde");
    QFile::copy(gj::test::dataBuild() + QStringLiteral("/定额文件/演示建筑装饰定额.dde"), to);
    QFile(to).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    return to;
}

QTreeWidgetItem* node(QTreeWidget* tree, const QString& text) {
    const auto found = tree->findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
    return found.isEmpty() ? nullptr : found.first();
}

int rowof(gj::grid::GridData& g, const QString& code) {
    for (int r = 1; r < g.rowCount(); ++r)
        if (g.text(r, 1) == code) return r;
    return -1;
}

void keep(QWidget* w, const QString& name) {
    const QString gallery = qEnvironmentVariable("GUJIA_GALLERY");
    if (!gallery.isEmpty()) w->grab().save(gallery + QLatin1Char('/') + name + QStringLiteral(".png"));
}

const QString kSystemWord = QStringLiteral("system-word");

}  // namespace

TEST(Frmjgk, ShowsTheDemoLibraryAndAMixWithItsComponents) {
    const gj::libraries::LibraryLevels levels{gj::project::hashpassword(QStringLiteral("user-word")),
                                              gj::project::hashpassword(kSystemWord)};
    Frmjgk w(gj::test::tempDir(), levels);
    ASSERT_TRUE(w.dkdek(demoCopy()));
    EXPECT_FALSE(w.chaptersempty());
    EXPECT_EQ(w.librarylabel()->text(), QStringLiteral("【演示建筑装饰定额】"));
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));

    QTreeWidgetItem* mixes = node(w.tree(), QStringLiteral("混凝土配合比"));
    ASSERT_TRUE(mixes);
    w.tree()->setCurrentItem(mixes);
    QTest::keyClick(w.tree(), Qt::Key_Return);
    gj::grid::GridData& g = w.engine().materialgrid();
    ASSERT_GT(g.rowCount(), 1);
    EXPECT_EQ(w.windowTitle(), QStringLiteral("价格库"));
    EXPECT_FALSE(w.tool("butcr")->isEnabled());
    // The demo library is a three-materials one.
    EXPECT_EQ(g.colCount(), kMatScxs + 1);

    // 系统管理, then the first concrete mix: its components and subtotal,
    // which 计算 leaves at the mix's own price.
    w.engine().inputbox = [](const QString&, const QString&) { return std::optional<QString>(kSystemWord); };
    w.tool("butedit")->trigger();
    EXPECT_EQ(w.windowTitle(), QStringLiteral("价格库-系统管理"));
    EXPECT_TRUE(w.tool("butedit")->isChecked());
    const int row = rowof(g, QStringLiteral("401001"));
    ASSERT_GT(row, 0);
    g.setCurrentCell(row, kMatName);
    gj::grid::GridData& c = w.engine().componentgrid();
    ASSERT_EQ(c.rowCount(), 6);  // four components and the subtotal
    EXPECT_EQ(c.text(5, kCompName), QStringLiteral("小计"));
    EXPECT_EQ(c.text(1, kCompName), QStringLiteral("水泥"));
    EXPECT_EQ(c.text(5, kCompSum), QStringLiteral("263.03"));
    c.setCurrentCell(1, kCompAmount);
    w.tool("butjs")->trigger();
    EXPECT_EQ(g.text(g.currentRow(), kMatQuotaPrice), QStringLiteral("263.03"));
    keep(&w, QStringLiteral("价格库维护"));

    // The components grid's "..." opens the picker at the component's
    // chapter; 替换 there puts the picked material in its place.
    Frmjg picker;
    picker.target = [] { return 3; };
    picker.picker().receivers.pricelibrary = [&](int lb, const gj::libraries::PickedMaterial& m) { w.bcjg(lb, m); };
    QString openedat;
    w.openpicker = [&](const QString& cjid, const QString& heading) {
        openedat = cjid + QLatin1Char(' ') + heading;
        if (picker.chaptersempty()) picker.dkdek(w.engine().path());
        picker.preparechapter(heading, cjid);
        picker.show();
    };
    c.setCurrentCell(2, kCompCode);
    EXPECT_TRUE(w.engine().materialbutton());
    const QString old = c.text(2, kCompCode);
    const QString amount = c.text(2, kCompAmount);
    c.userCellButton(2, kCompCode);
    ASSERT_TRUE(picker.isVisible());
    EXPECT_TRUE(openedat.startsWith(old + QLatin1Char(' ')));
    gj::grid::GridData& list = picker.picker().list();
    EXPECT_EQ(list.text(list.currentRow(), 1), old);
    // A material of that chapter the mix does not hold yet.
    int other = 1;
    while (other < list.rowCount() && rowof(c, list.text(other, 1)) > 0) ++other;
    ASSERT_LT(other, list.rowCount());
    const QString chosen = list.text(other, 1);
    list.setCurrentCell(other, 1);
    picker.tool(QStringLiteral("butth"))->trigger();
    EXPECT_EQ(rowof(c, old), -1);
    ASSERT_GT(rowof(c, chosen), 0);
    EXPECT_EQ(c.text(rowof(c, chosen), kCompAmount), amount);
    keep(&picker, QStringLiteral("材料选择"));
}

TEST(Frmjgk, SupplementaryChapterManagesAndClosingHides) {
    Frmjgk w(gj::test::tempDir(), {});
    ASSERT_TRUE(w.dkdek(demoCopy()));
    int hidden = 0;
    w.onhidden = [&] { ++hidden; };
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    QTreeWidgetItem* bc = node(w.tree(), QStringLiteral("补充材料"));
    ASSERT_TRUE(bc);
    w.choosechapter(bc);
    EXPECT_EQ(w.windowTitle(), QStringLiteral("价格库-价格管理"));
    EXPECT_TRUE(w.tool("butdr")->isEnabled());
    EXPECT_EQ(w.engine().materialgrid().rowCount(), 1);  // the demo's supplementary chapter is empty
    w.tool("butcr")->trigger();
    EXPECT_EQ(w.engine().currentcode(), QStringLiteral("BCL001"));
    // Typed into: the name is stored.
    gj::grid::GridData& g = w.engine().materialgrid();
    ASSERT_TRUE(g.editCell(1, kMatName, QStringLiteral("自购防水涂料")));
    EXPECT_EQ(w.engine().database()->scalar(QStringLiteral("select mc from cjb where cjid='BCL001'")).toString(),
              QStringLiteral("自购防水涂料"));
    keep(&w, QStringLiteral("价格库维护-补充材料"));

    w.close();
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(hidden, 1);
    w.show();
    EXPECT_EQ(w.engine().currentcode(), QStringLiteral("BCL001"));
    EXPECT_EQ(w.windowTitle(), QStringLiteral("价格库-价格管理"));
}

TEST(Frmjg, MachinesForTheCalculatorAndADoubleClickHandsOver) {
    Frmjg p;
    ASSERT_TRUE(p.dkdek(demoCopy()));
    EXPECT_FALSE(p.chaptersempty());
    QStringList got;
    p.target = [] { return 0; };
    p.picker().receivers.project = [&](int mode, const gj::libraries::PickedMaterial& m) {
        got << QStringLiteral("%1 %2").arg(mode).arg(m.cjid);
    };
    p.preparemachines();
    p.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&p));
    EXPECT_EQ(p.windowTitle(), QStringLiteral("添加机械"));
    EXPECT_FALSE(p.tree()->isVisible());
    gj::grid::GridData& list = p.picker().list();
    ASSERT_GT(list.rowCount(), 1);
    for (int r = 1; r < list.rowCount(); ++r) EXPECT_EQ(list.text(r, 7), QStringLiteral("3"));
    // With "增加材料" a double click adds, else it replaces.
    p.prepareresource(QStringLiteral("增加材料"), QStringLiteral("030101"));
    EXPECT_TRUE(p.tree()->isVisible());
    ASSERT_GT(list.rowCount(), 1);
    list.userDoubleClick(1, 2);
    p.prepareresource(QStringLiteral("替换材料"), QStringLiteral("030101"));
    list.userDoubleClick(1, 2);
    EXPECT_EQ(got, (QStringList{"1 " + list.text(1, 1), "2 " + list.text(1, 1)}));

    // The search boxes keep what was looked for.
    p.findbox(0)->setCurrentText(QStringLiteral("水泥"));
    p.tool(QStringLiteral("find"))->trigger();
    EXPECT_EQ(p.findbox(0)->count(), 1);
    EXPECT_TRUE(list.text(list.currentRow(), 2).contains(QStringLiteral("水泥")));

    p.close();
    EXPECT_FALSE(p.isVisible());
}
