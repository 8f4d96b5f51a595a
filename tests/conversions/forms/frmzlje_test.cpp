// The window 暂列金额: its toolbar drives the details, a detail file chosen in
// the file dialog is read, and closing the window writes the total back.
#include <QAction>
#include <QFile>
#include <QTest>
#include <QToolBar>

#include "../../sheet/sheet_fixture.h"
#include "calc/fee_display.h"
#include "conversions/forms/frmzlje.h"
#include "conversions/provisional_sums.h"
#include "platform/grid/grid_view.h"
#include "support/one_file.h"

namespace gj::test {
namespace {

class FrmzljeWindow : public SheetFixture {
protected:
    void TearDown() override {
        common::setFileChooser(nullptr);
        SheetFixture::TearDown();
    }
};

TEST_F(FrmzljeWindow, ToolbarOpensADetailFileAndClosingWritesTheTotalIntoTheLine) {
    d().execute(QStringLiteral("DELETE FROM zlje"));
    s->feetablekind = 3;
    calc::xscsb(*s, QStringLiteral("qtxmf"));
    grid::GridData& fees = g(11);
    const int line = fees.findRow(QStringLiteral("暂列金额"), fees.fixedRows(), 2);
    ASSERT_GE(line, fees.fixedRows());
    fees.setCurrentCell(line, 2);

    conversions::Frmzlje w(*s, nullptr);
    w.setWindowTitle(QStringLiteral("暂列金额"));
    w.loadzlje(QStringLiteral("zlje"));
    auto* bar = w.findChild<QToolBar*>(QStringLiteral("ActiveBar21"));
    ASSERT_NE(bar, nullptr);
    QStringList tools;
    for (QAction* a : bar->actions()) tools << a->objectName() + QLatin1Char('=') + a->text();
    EXPECT_EQ(tools, (QStringList{"butopen=打开", "butsave=另存", "butadd=插入", "butdel=删除"}));

    // 打开 with the shipped demo file copied into the folder.
    const QString file = conversions::detailfolder() + QStringLiteral("/演示.vxms");
    QFile::remove(file);
    ASSERT_TRUE(QFile::copy(dataBuild() + QStringLiteral("/措施文件/演示暂列金额明细.vxms"), file));
    auto chooser = std::make_unique<OneFile>(file);
    OneFile* asked = chooser.get();
    common::setFileChooser(std::move(chooser));
    bar->actions()[0]->trigger();
    EXPECT_EQ(asked->titles, QStringList{QStringLiteral("打开明细表")});
    EXPECT_EQ(asked->folders, QStringList{conversions::detailfolder()});
    EXPECT_EQ(w.grid().rowCount(), 5);
    EXPECT_EQ(d().scalar(QStringLiteral("SELECT count(*) FROM zlje WHERE syid = 'zlje' AND glid = 3")).toInt(), 3);
    // 删除 on the first detail, then 插入 from the header row.
    w.grid().setCurrentCell(2, 2);
    bar->actions()[3]->trigger();
    w.grid().setCurrentCell(0, 2);
    bar->actions()[2]->trigger();
    EXPECT_EQ(w.grid().currentRow(), 2);
    EXPECT_EQ(d().scalar(QStringLiteral("SELECT count(*) FROM zlje WHERE syid = 'zlje' AND glid = 3")).toInt(), 3);
    // The user types a price into the new row: stored with its amount; a
    // word is refused with a message.
    ASSERT_TRUE(w.grid().editCell(2, 6, QStringLiteral("500")));
    EXPECT_EQ(w.grid().text(2, 7), QStringLiteral("500"));
    EXPECT_EQ(d().scalar(QStringLiteral("SELECT je FROM zlje WHERE syid = 'zlje' AND glid = 3 AND id = 1")).toDouble(), 500);
    w.grid().editCell(2, 5, QStringLiteral("一"));
    EXPECT_EQ(w.grid().text(2, 5), QStringLiteral("1"));
    EXPECT_EQ(prompts().texts(), QStringList{QStringLiteral("数量、单价和金额须为数字!")});

    if (const QString gallery = qEnvironmentVariable("GUJIA_GALLERY"); !gallery.isEmpty()) {
        w.show();
        QTest::qWait(50);
        w.grab().save(gallery + QStringLiteral("/frmzlje.png"));
    }
    w.reject();
    const QString rowid = fees.text(line, fees.colCount() - 1);
    EXPECT_EQ(d().scalar(QStringLiteral("SELECT gs FROM qtxmf WHERE syid = 3 AND rowid = ?"), {rowid}).toString(),
              QStringLiteral("60500"));
    EXPECT_EQ(fees.text(line, 4), QStringLiteral("明细"));
}

}  // namespace
}  // namespace gj::test
