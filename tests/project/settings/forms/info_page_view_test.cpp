// Upper tab 0 of the project window on a copy of the shipped template: text
// pages in the rich-text box with their fields filled, data pages in grid 0,
// the field combo, the basis box and the settings row.
#include "project/forms/info_page_view.h"
#include "project/forms/text_bar.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QLineEdit>
#include <QMainWindow>
#include <QStackedWidget>
#include <QTextEdit>
#include <QToolBar>
#include <QTreeWidget>

#include "platform/db/database.h"
#include "platform/grid/grid_data.h"
#include "platform/grid/grid_view.h"
#include "app/forms/fortb.h"
#include "project/info_pages.h"
#include "project/project_session.h"
#include "project/settings_tables.h"
#include "project/unit_tree.h"
#include "project/window_hooks.h"
#include "sheet/sheet_services.h"
#include "support/test_support.h"

using namespace gj;
using namespace gj::project;
using gj::app::Fortb;

namespace {

struct InfoView : ::testing::Test {
    std::unique_ptr<ProjectSession> s;
    std::unique_ptr<QMainWindow> main;
    Fortb* f = nullptr;

    void SetUp() override {
        const QString copy = gj::test::tempDir() + QStringLiteral("/~$演示清单计价.vxqd");
        ASSERT_TRUE(QFile::copy(gj::test::dataBuild() + QStringLiteral("/模板文件/演示清单计价.vxqd"), copy));
        s = std::make_unique<ProjectSession>(0);
        s->workcopypath = copy;
        s->projectdb = std::make_unique<db::Database>();
        s->projectdb->open(copy, db::OpenMode::ReadWrite);
        s->loadsettings();
        buildunittree(*s);
        main = std::make_unique<QMainWindow>();
        for (const char* t : {"miEinsert", "miEDelete"}) {
            QAction* a = main->addAction(QString::fromLatin1(t));
            a->setObjectName(QString::fromLatin1(t));
        }
        f = new Fortb(*s, ProductFlags{});
        main->setCentralWidget(f);
        main->resize(1200, 800);
        main->show();
        // The page tree as the opening builds it: one node per page.
        QTreeWidget* tree = f->tree1(0);
        tree->clear();
        for (const InfoPage& p : infopages(*s->projectdb)) tree->addTopLevelItem(new QTreeWidgetItem({p.mc}));
        QApplication::processEvents();
    }
    void TearDown() override {
        main.reset();
        windowhooks() = {};
    }
    void select(const QString& name) {
        const auto items = f->tree1(0)->findItems(name, Qt::MatchExactly);
        ASSERT_EQ(items.size(), 1) << name.toStdString();
        f->tree1(0)->setCurrentItem(items.first());
        loadgcxx(*f);
    }
    QTextEdit* rbox() { return f->findChild<QTextEdit*>("RBox1"); }
    QStackedWidget* stack() { return f->findChild<QStackedWidget*>("infopane"); }
};

TEST_F(InfoView, TextAndDataPagesShowWhereTheyBelong) {
    select("编制说明");
    EXPECT_EQ(stack()->currentWidget(), rbox());
    EXPECT_FALSE(f->abar1(4)->isHidden());
    EXPECT_TRUE(rbox()->toPlainText().contains("演示工程")) << rbox()->toPlainText().toStdString();
    EXPECT_FALSE(rbox()->toPlainText().contains("<#ysmc#>"));

    // Editing mode shows the fields raw.
    f->abar1(4)->findChild<QAction*>("butset")->setChecked(true);
    EXPECT_TRUE(rbox()->toPlainText().contains("<#ysmc#>"));

    select("招标信息");
    EXPECT_EQ(stack()->currentWidget(), f->mstj(0));
    EXPECT_TRUE(f->abar1(4)->isHidden());
    grid::GridData* g = f->mstj(0)->grid();
    EXPECT_EQ(g->colCount(), 5);
    EXPECT_TRUE(g->isColHidden(4));
    EXPECT_TRUE(g->isRowHidden(1));
    // The works' basic information opens the page, the tender's follows.
    EXPECT_EQ(g->text(2, 1), "ysmc");
    EXPECT_EQ(g->text(2, 3), "演示工程");
    QStringList keys;
    for (int r = 2; r < g->rowCount(); ++r) keys << g->text(r, 1);
    EXPECT_TRUE(keys.contains("jzmj") && keys.contains("zbr")) << keys.join(' ').toStdString();
    EXPECT_EQ(s->auxtable, "gcxx");
    EXPECT_FALSE(main->findChild<QAction*>("miEinsert")->isEnabled());

    // An edited value is stored; the page is shown again as it was, its
    // numbers and headings kept.
    QStringList shown;
    for (int r = 0; r < g->rowCount(); ++r) shown << g->text(r, 0) + "|" + g->text(r, 2);
    g->setText(2, 3, "新工程");
    emit g->afterEdit(2, 3, QString());
    EXPECT_EQ(readgcxx(*s->projectdb, "ysmc"), QStringLiteral("新工程"));
    QStringList after;
    for (int r = 0; r < g->rowCount(); ++r) after << g->text(r, 0) + "|" + g->text(r, 2);
    EXPECT_EQ(after, shown);
    EXPECT_EQ(g->text(0, 0), "序号");
    EXPECT_FALSE(g->text(2, 0).isEmpty());

    select("暂列金额");
    EXPECT_EQ(s->auxtable, "zlje");
    EXPECT_EQ(g->text(0, 0), "名称");
    EXPECT_TRUE(main->findChild<QAction*>("miEinsert")->isEnabled());
}

// 打开 on the page's band reads a Word template into the page; one past
// the page files' limit is refused naming its size, and the page is kept.
TEST_F(InfoView, AWordTemplatePastTheLimitIsRefusedAndThePageKept) {
    select("编制说明");
    f->abar1(4)->findChild<QAction*>("butset")->setChecked(true);
    const QDir root(gj::test::tempDir());
    const auto write = [&](const QString& name, const QByteArray& bytes) {
        QFile file(root.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return root.filePath(name);
    };
    const QString small = write("封面模板.htm", "<p>模板的<b>封面</b></p>");
    const QString large = write("大模板.htm", "<p>" + QByteArray(kMostPageBytes, 'x') + "</p>");
    QString chosen;
    textbardialog() = [&](const QString&, const QString&, const QString&, const QString&, bool) { return chosen; };
    QAction* open = f->abar1(4)->findChild<QAction*>("butopen");
    ASSERT_TRUE(open);
    chosen = small;
    open->trigger();
    EXPECT_EQ(rbox()->toPlainText(), QStringLiteral("模板的封面"));
    gj::test::prompts().clear();
    chosen = large;
    open->trigger();
    EXPECT_EQ(gj::test::prompts().texts(),
              QStringList{QStringLiteral("文件[%1]过大（4096 KB），超过页面文件的上限 4096 KB，未能读入。")
                              .arg(QDir::toNativeSeparators(large))});
    EXPECT_EQ(rbox()->toPlainText(), QStringLiteral("模板的封面"));
    textbardialog() = {};
}

TEST_F(InfoView, FieldComboInsertsKeysAndBasisIsWrittenAtOnce) {
    select("编制说明");
    f->abar1(4)->findChild<QAction*>("butset")->setChecked(true);
    auto* fields = f->abar1(4)->findChild<QComboBox*>("butbl");
    ASSERT_TRUE(fields);
    fields->clear();
    fields->addItems({"zzj—工程造价", "没有短横"});
    rbox()->moveCursor(QTextCursor::End);
    emit fields->textActivated("zzj—工程造价");
    emit fields->textActivated("没有短横");
    EXPECT_TRUE(rbox()->toPlainText().endsWith("<#zzj#>"));

    auto* basis = f->findChild<QLineEdit*>("Text4");
    ASSERT_TRUE(basis);
    emit basis->textEdited("依据A");
    EXPECT_EQ(readbasis(*s->projectdb), "依据A");
}

// Side-table pages: the row key travels last and hidden, edits go into the
// current unit's row of the page's table, a value the field cannot take is
// refused and the page shows what is stored.
TEST_F(InfoView, SideTablePagesStoreEditsInTheirRows) {
    db::Database& db = *s->projectdb;
    const qint64 unit = db.scalar("SELECT max(stid) FROM gcgl").toLongLong();
    s->curunit = unit;
    db.execute("INSERT INTO zlje (glid, syid, id, mc, dw, je) VALUES (?, '1', 1, '暂列A', '项', 10),"
               " (?, '1', 1, '别的单位', '项', 20)",
               {unit, unit + 1000});
    select("暂列金额");
    grid::GridData* g = f->mstj(0)->grid();
    ASSERT_EQ(g->rowCount(), 3);
    EXPECT_EQ(g->text(2, 0), "暂列A");
    EXPECT_TRUE(g->isRowHidden(1));  // field names
    EXPECT_TRUE(g->isColHidden(g->colCount() - 1));  // row key

    ASSERT_TRUE(g->beginEdit(2, 2));
    g->commitEdit("123.5");
    EXPECT_EQ(db.scalar("SELECT je FROM zlje WHERE glid=?", {unit}).toDouble(), 123.5);
    EXPECT_EQ(db.scalar("SELECT je FROM zlje WHERE glid=?", {unit + 1000}).toDouble(), 20.0);
    EXPECT_EQ(g->text(2, 2), "123.5");
    ASSERT_TRUE(g->beginEdit(2, 2));
    g->commitEdit("一百");
    EXPECT_EQ(db.scalar("SELECT je FROM zlje WHERE glid=?", {unit}).toDouble(), 123.5);
    EXPECT_EQ(g->text(2, 2), "123.5");

    // The earthwork page: its button, and edits by stid.
    db.execute("INSERT INTO \"tbl土方计算\" (glid, lb, jclx, tz) VALUES (?, 1, '条基', 'a'), (?, 1, '独基', 'b')",
               {unit, unit + 1000});
    // An earthwork item of an earlier generation: the button's run replaces it.
    db.execute("INSERT INTO tjb (id, glid, bg, lb, delb, yslb, deh) VALUES (9001, ?, 1, '子目', 3, -1, 'A1-1')", {unit});
    select("土方计算");
    auto* command4 = f->findChild<QPushButton*>("Command4");
    ASSERT_TRUE(command4);
    EXPECT_FALSE(command4->isHidden());
    EXPECT_EQ(s->auxtablekind, 1);
    ASSERT_EQ(g->rowCount(), 3);
    ASSERT_TRUE(g->beginEdit(2, 1));
    g->commitEdit("新特征");
    EXPECT_EQ(db.scalar("SELECT tz FROM \"tbl土方计算\" WHERE glid=?", {unit}).toString(), "新特征");
    EXPECT_EQ(db.scalar("SELECT tz FROM \"tbl土方计算\" WHERE glid=?", {unit + 1000}).toString(), "b");
    command4->click();
    EXPECT_EQ(db.scalar("SELECT count(*) FROM tjb WHERE id = 9001").toInt(), 0);

    // A gcxx page: the button goes, only the value column is edited.
    select("招标信息");
    EXPECT_TRUE(command4->isHidden());
    EXPECT_FALSE(g->beginEdit(2, 1));
    EXPECT_TRUE(g->beginEdit(2, 3));
    g->cancelEdit();

    // A page over a table without a row key is read-only.
    db.execute("INSERT INTO sjf (id, mc, je) VALUES (1, '设计费', 5)");
    db.execute("INSERT INTO gcxxtree (syid, mc, path, nr, row1) VALUES ('0108', '设计费', 'select mc,je from sjf',"
               " '2000|1000', '名称|金额')");
    f->tree1(0)->addTopLevelItem(new QTreeWidgetItem({"设计费"}));
    select("设计费");
    EXPECT_EQ(g->text(2, 0), "设计费");
    EXPECT_FALSE(g->beginEdit(2, 1));
}

TEST_F(InfoView, ManagementClassAsksWithItsLabelAndNoRestoresTheCombo) {
    auto* combo = f->findChild<QComboBox*>("Combo1(0)");
    auto* label = f->findChild<QLabel*>("Label2(2)");
    ASSERT_TRUE(combo && label);
    label->setText("取费类别:");
    combo->addItems({"一类", "二类", "三类"});
    combo->setCurrentIndex(0);
    s->regionclass = "一类";
    gj::test::prompts().answer(ui::Answer::No);
    combo->setCurrentIndex(1);
    emit combo->activated(1);
    EXPECT_EQ(gj::test::prompts().texts(), QStringList{"是否统一设置取费类别:[二类]?"});
    EXPECT_EQ(combo->currentText(), "一类");
    EXPECT_EQ(s->regionclass, "一类");
    EXPECT_EQ(readxtxx(*s->projectdb, "地区类别").value_or(""), "一类");
}

TEST_F(InfoView, OffshoreFlagWritesOnlyAnExistingRow) {
    auto* check5 = f->findChild<QCheckBox*>("Check5");
    ASSERT_TRUE(check5);
    check5->click();
    EXPECT_EQ(s->offshore, "1");
    EXPECT_FALSE(readxtxx(*s->projectdb, "是否外海").has_value());
    writextxx(*s->projectdb, "是否外海", "是");
    check5->click();
    EXPECT_EQ(s->offshore, "0");
    EXPECT_EQ(readxtxx(*s->projectdb, "是否外海").value_or(""), "否");
    check5->click();
    EXPECT_EQ(readxtxx(*s->projectdb, "是否外海").value_or(""), "是");
}

// The lower trees: a price-list workbook node loads grid 2, a missing one
// is ignored, a resource category fills grid 12.
TEST_F(InfoView, LowerTreeNodesFillTheirGrids) {
    const QString folder = QDir(gj::test::programFolder()).filePath("主材文件");
    QDir().mkpath(folder);
    ASSERT_TRUE(QFile::copy(gj::test::fixture("workbook/钢材价格.xls"), folder + "/钢材价格.xls"));
    QTreeWidget* tree4 = f->tree1(4);
    auto* book = new QTreeWidgetItem(tree4, {"钢材价格"});
    book->setData(0, Qt::UserRole + 1, 6);
    auto* missing = new QTreeWidgetItem(tree4, {"没有的"});
    missing->setData(0, Qt::UserRole + 1, 6);
    grid::GridData* list = f->mstj(2)->grid();
    emit tree4->itemClicked(book, 0);
    EXPECT_EQ(list->text(0, 1), "编号");
    EXPECT_EQ(list->text(1, 1), "C001");
    EXPECT_EQ(f->mstj(2)->font().pointSize(), 9);
    emit tree4->itemClicked(missing, 0);
    EXPECT_EQ(list->text(1, 1), "C001");

    s->projectdb->execute("INSERT INTO rcj (cjid, mc, lb, cjlb, shl, dedj, scdj, xs) VALUES ('R9', '工日', 1, 1, 2, 50, 60, 1)");
    QTreeWidget* tree5 = f->tree1(5);
    auto* top = new QTreeWidgetItem(tree5, {"分部分项"});
    auto* labour = new QTreeWidgetItem(top, {"人工"});
    emit tree5->itemClicked(labour, 0);
    grid::GridData* summary = f->mstj(12)->grid();
    ASSERT_GE(summary->rowCount(), 4);
    EXPECT_EQ(summary->text(3, 1), "R9");

    // 定额库 on the library bar shows the quota chapters and lists the
    // selected chapter; a click on another chapter lists that one.
    auto quota = std::make_unique<db::Database>();
    quota->openMemory();
    quota->execute("CREATE TABLE deSYB (id INTEGER, syID TEXT, NOTE TEXT)");
    quota->execute("CREATE TABLE deb (id INTEGER, deh TEXT, mc TEXT, dw TEXT, dergf REAL, declf REAL, dejxf REAL,"
                   " ylglf REAL, elglf REAL, slglf REAL, sybh TEXT)");
    quota->execute("INSERT INTO deSYB VALUES (1, 'A', ''), (2, 'B', '')");
    quota->execute("INSERT INTO deb VALUES (1, 'A1-1', '平整场地', 'm2', 1, 0, 0, 0.5, 0.6, 0.7, 'A'),"
                   " (2, 'B1-1', '砖基础', 'm3', 50, 100, 2, 8, 9, 10, 'B')");
    s->libraries.quotalibdb = std::move(quota);
    // The chapters as the library's opener leaves them; the tree shows them.
    s->libraries.quotachapters->addNode(nullptr, "i1", "土方", 2, 3);
    s->libraries.quotachapters->addNode(nullptr, "i2", "砌筑", 2, 3);
    QTreeWidget* tree2 = f->tree1(2);
    QAction* butde = f->abar1(0)->findChild<QAction*>("butde");
    butde->trigger();
    ASSERT_EQ(tree2->topLevelItemCount(), 2);
    QTreeWidgetItem* second = tree2->topLevelItem(1);
    EXPECT_TRUE(butde->isChecked());
    EXPECT_FALSE(f->abar1(0)->findChild<QAction*>("butqd")->isChecked());
    EXPECT_EQ(f->findChild<QStackedWidget*>("librarytrees")->currentWidget(), tree2);
    EXPECT_EQ(list->text(1, 2), "A1-1");
    emit tree2->itemClicked(second, 0);
    EXPECT_EQ(list->text(1, 2), "B1-1");
    EXPECT_EQ(list->rowCount(), 2);
}

}  // namespace
