// 引用 on the bill sheet: rows of another project file picked in the list of
// 导入工程数据 and pasted with their quota items at the cursor; the dialog
// stays open for more and gives the file back when it closes.
#include <QFile>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include "exchange/forms/frmgcl.h"
#include "project/window_slots.h"
#include "road_fixture.h"
#include "support/one_file.h"

namespace gj::test {
namespace {

class ProjectImportRoad : public RoadFixture {};

TEST_F(ProjectImportRoad, TickedRowsOfAnotherFileArePastedAtTheCursor) {
    startwithnewproject(QStringLiteral("引用来源"));
    if (HasFatalFailure()) return;
    const QList<qint64> ids = typebillwithquotas(QStringLiteral("010101003"), 150, {{QStringLiteral("A1-5"), 150}});
    ASSERT_EQ(ids.size(), 3) << prompts().texts().join('\n').toStdString();
    click(QStringLiteral("miFSave"));
    const QString other = tempDir() + QStringLiteral("/另一工程.vxqd");
    ASSERT_TRUE(QFile::copy(session()->projectpath, other));
    const qint64 unit = *session()->curunit;
    const auto count = [&](const char* code) {
        return session()->projectdb->scalar(QStringLiteral("SELECT count(*) FROM tjb WHERE glid = ? AND deh LIKE ?"),
                                            {unit, QString::fromLatin1(code) + QLatin1Char('%')})
            .toInt();
    };
    ASSERT_EQ(count("A1-5"), 1);
    select(rowof(ids[1]), 2);
    const int rowsbefore = sheet1().rowCount();

    common::setFileChooser(std::make_unique<OneFile>(other));
    prompts().clear();
    bool seen = false;
    QStringList listed;
    int afterfirst = 0, ticked = 0;
    QTimer t;
    t.setInterval(20);
    QObject::connect(&t, &QTimer::timeout, [&] {
        auto* d = qobject_cast<exchange::Frmgcl*>(QApplication::activeModalWidget());
        if (!d || seen) return;
        seen = true;
        t.stop();
        settle();
        EXPECT_EQ(d->windowTitle(), QStringLiteral("导入工程数据"));
        EXPECT_FALSE(d->cmdqd(0)->isEnabled());
        QTreeWidget* vs1 = d->vs1();
        for (QTreeWidgetItemIterator it(vs1); *it; ++it) listed << (*it)->text(1);
        // The bill ticked: its quota item is ticked with it.
        QTreeWidgetItem* bill = nullptr;
        for (QTreeWidgetItemIterator it(vs1); *it; ++it)
            if ((*it)->text(2) == QStringLiteral("清单")) bill = *it;
        if (!bill) {
            ADD_FAILURE() << "no bill listed: " << listed.join(' ').toStdString();
            d->reject();
            return;
        }
        vs1->setCurrentItem(bill);
        EXPECT_TRUE(d->cmdqd(0)->isEnabled());
        bill->setCheckState(1, Qt::Checked);
        ASSERT_GT(bill->childCount(), 0);
        EXPECT_EQ(bill->child(0)->checkState(1), Qt::Checked);
        for (QTreeWidgetItemIterator it(vs1); *it; ++it) ticked += (*it)->checkState(1) == Qt::Checked;
        d->cmdqd(0)->click();
        afterfirst = sheet1().rowCount();
        // The ticks are cleared and the dialog stays for more.
        EXPECT_EQ(bill->checkState(1), Qt::Unchecked);
        EXPECT_TRUE(d->isVisible());
        d->cmdqd(1)->click();
    });
    t.start();
    click(QStringLiteral("miFyy"));
    common::setFileChooser(nullptr);
    ASSERT_TRUE(seen) << "引用 showed no import dialog";
    EXPECT_GE(listed.size(), 3) << listed.join(' ').toStdString();
    // The bill with the rows under it: its quota item and the empty row
    // the typing left.
    EXPECT_EQ(ticked, 3);
    EXPECT_EQ(afterfirst, rowsbefore + ticked);
    EXPECT_EQ(count("A1-5"), 2);
    EXPECT_EQ(count("010101003"), 2);
    EXPECT_EQ(prompts().texts(), QStringList{QStringLiteral("共成功导入子目！计[%1]条").arg(ticked)});
    EXPECT_EQ(app::windowslots().sideslot(), nullptr);
}

// A row's box ticked with the mouse is a choice: 导入 comes on at once,
// though the row's text was never clicked, and takes the ticked rows.
TEST_F(ProjectImportRoad, ATickedBoxAloneEnablesImport) {
    startwithnewproject(QStringLiteral("勾选来源"));
    if (HasFatalFailure()) return;
    const QList<qint64> ids =
        typebillwithquotas(QStringLiteral("010101003"), 150, {{QStringLiteral("A1-5"), 150}});
    ASSERT_EQ(ids.size(), 3);
    click(QStringLiteral("miFSave"));
    const QString other = tempDir() + QStringLiteral("/勾选另一工程.vxqd");
    ASSERT_TRUE(QFile::copy(session()->projectpath, other));
    const qint64 unit = *session()->curunit;
    select(rowof(ids[1]), 2);

    common::setFileChooser(std::make_unique<OneFile>(other));
    prompts().clear();
    bool seen = false, enabled = false;
    QTimer t;
    t.setInterval(20);
    QObject::connect(&t, &QTimer::timeout, [&] {
        auto* d = qobject_cast<exchange::Frmgcl*>(QApplication::activeModalWidget());
        if (!d || seen) return;
        seen = true;
        t.stop();
        settle();
        QTreeWidget* vs1 = d->vs1();
        QTreeWidgetItem* quota = nullptr;
        for (QTreeWidgetItemIterator it(vs1); *it; ++it)
            if ((*it)->text(1) == QStringLiteral("A1-5")) quota = *it;
        if (!quota) {
            ADD_FAILURE() << "A1-5 is not listed";
            d->reject();
            return;
        }
        // The box at the left of the code cell, clicked.
        vs1->scrollToItem(quota);
        QStyleOptionViewItem option;
        option.initFrom(vs1->viewport());
        option.rect = vs1->visualItemRect(quota);
        option.rect.setLeft(vs1->visualRect(vs1->indexFromItem(quota, 1)).left());
        option.rect.setWidth(vs1->columnWidth(1));
        option.features |= QStyleOptionViewItem::HasCheckIndicator;
        const QRect box = vs1->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, vs1);
        QTest::mouseClick(vs1->viewport(), Qt::LeftButton, {}, box.center());
        settle();
        EXPECT_EQ(quota->checkState(1), Qt::Checked) << "the click missed the box";
        enabled = d->cmdqd(0)->isEnabled();
        if (enabled) d->cmdqd(0)->click();
        d->cmdqd(1)->click();
    });
    t.start();
    click(QStringLiteral("miFyy"));
    common::setFileChooser(nullptr);
    ASSERT_TRUE(seen) << "引用 showed no import dialog";
    EXPECT_TRUE(enabled) << "导入 stayed grey after the tick";
    EXPECT_EQ(
        session()
            ->projectdb
            ->scalar(QStringLiteral("SELECT count(*) FROM tjb WHERE glid = ? AND deh LIKE 'A1-5%'"), {unit})
            .toInt(),
        2);
}

}  // namespace
}  // namespace gj::test
