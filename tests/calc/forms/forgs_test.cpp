// The window 图形公式计算, offscreen: its controls, the tree from the
// library, a pick and a calculation, the picture dialog and closing.
#include "calc/forms/forgs.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

#include "platform/common/shared_procedures.h"
#include "platform/db/database.h"
#include "platform/grid/grid_view.h"
#include "support/one_file.h"
#include "support/test_support.h"

using namespace gj;
using gj::calc::Forgs;
using gj::test::OneFile;

namespace {

// Writes a small formula library and returns its path. In the tree gslb becomes the group and gsmc
// the formula below it; jsgs is the formula text, and bt1 holds the sheet as lines of fields
// parted by tabs. The database object goes out of scope on return, before a test hands the path to
// the window.
QString library() {
    const QString path = test::tempDir() + QStringLiteral("/澄枫公式.gsk");
    db::Database d;
    d.open(path, db::OpenMode::Create);
    d.execute("CREATE TABLE gs (gslb TEXT, gsmc TEXT, jsgs TEXT, bt1 TEXT, pic BLOB)");
    d.execute("INSERT INTO gs VALUES ('面积', '矩形', 'L*B', '说明\t变量\n长\tL\n宽\tB', NULL)");
    // The doubled tab leaves field 2 blank for the value and moves the unit to field 3, which
    // decides the columns PickAndCalculate expects.
    d.execute("INSERT INTO gs VALUES ('体积', '圆柱', 'PI*r*r*h', '说明\t变量\t\t单位\n半径\tr\t\tm\n高\th\t\tm', NULL)");
    return path;
}

// Searches groups and formulas alike and takes the first exact match, so texts in the library have
// to stay distinct. Null when nothing matches.
QTreeWidgetItem* node(Forgs& w, const QString& text) {
    const auto found = w.tree()->findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
    return found.isEmpty() ? nullptr : found.first();
}

// setCurrentItem alone does not emit itemClicked, so the signal is sent by hand. A failed
// assertion leaves only this helper; the calling test runs on.
void click(Forgs& w, const QString& text) {
    QTreeWidgetItem* item = node(w, text);
    ASSERT_NE(item, nullptr) << text.toStdString();
    w.tree()->setCurrentItem(item);
    emit w.tree()->itemClicked(item, 0);
}

}  // namespace

TEST(Forgs, LooksAsTheGraphicFormulaWindow) {
    Forgs w(nullptr, library());
    EXPECT_EQ(w.windowTitle(), "图形公式计算");
    QStringList labels;
    for (const QLabel* l : w.findChildren<QLabel*>()) labels << l->text();
    for (const char* caption : {"计算公式：", "计算过程：", "数量：", "结果："})
        EXPECT_TRUE(labels.contains(QString::fromUtf8(caption))) << caption;
    EXPECT_EQ(w.calculatebutton()->text(), "计算");
    EXPECT_EQ(w.namebox()->toolTip(), "公式名称");
    EXPECT_EQ(w.picturebox()->toolTip(), "双击打开公式图象");
    EXPECT_EQ(w.quantitybox()->text(), "1");
    for (QWidget* box : std::initializer_list<QWidget*>{w.namebox(), w.formulabox(), w.processbox(), w.quantitybox(),
                                                       w.resultbox(), w.tree()}) {
        EXPECT_EQ(box->font().family(), "宋体");
        EXPECT_EQ(box->font().pointSize(), 9);
    }
    // Groups with their formulas.
    ASSERT_EQ(w.tree()->topLevelItemCount(), 2);
    EXPECT_EQ(w.tree()->topLevelItem(1)->text(0), "体积");
    EXPECT_EQ(w.tree()->topLevelItem(1)->child(0)->text(0), "圆柱");
}

TEST(Forgs, WithoutLibraryTheTreeIsEmpty) {
    // A path with no file behind it and no path at all must both still give a usable window.
    Forgs w(nullptr, test::tempDir() + QStringLiteral("/没有.gsk"));
    EXPECT_EQ(w.tree()->topLevelItemCount(), 0);
    Forgs none(nullptr, std::nullopt);
    EXPECT_EQ(none.tree()->topLevelItemCount(), 0);
}

TEST(Forgs, PickAndCalculate) {
    Forgs w(nullptr, library());
    w.show();
    click(w, "圆柱");
    EXPECT_EQ(w.namebox()->text(), "圆柱");
    EXPECT_EQ(w.formulabox()->text(), "PI*r*r*h");
    grid::GridData& sheet = w.pad().sheet();
    // The sheet text of 圆柱 has four fields, columns 0 to 3, so the unit column shows and column 4
    // is hidden.
    EXPECT_FALSE(w.sheetview()->isColumnHidden(3));
    EXPECT_TRUE(w.sheetview()->isColumnHidden(4));
    // Row 0 is the heading line, so rows 1 and 2 belong to r and h; column 2 is the blank field
    // that takes the values.
    sheet.setText(1, 2, "0.5");
    sheet.setText(2, 2, "2");
    w.quantitybox()->setText("3");
    QTest::mouseClick(w.calculatebutton(), Qt::LeftButton);
    // Each variable is replaced by its value, and the whole is bracketed before the quantity
    // multiplies it: PI*0.5*0.5*2 is about 1.5708, times 3 gives 4.7124 at four decimals.
    EXPECT_EQ(w.processbox()->text(), "(PI*0.5*0.5*2)*3");
    EXPECT_EQ(w.resultbox()->text(), "4.7124");
    EXPECT_TRUE(w.isVisible());  // no project window takes the result

    // A group finds no formula.
    click(w, "面积");
    EXPECT_EQ(w.namebox()->text(), "");
    EXPECT_EQ(w.formulabox()->text(), "");
    EXPECT_EQ(w.processbox()->text(), "");
    // A name shown from outside selects its node.
    w.xsgs("矩形");
    ASSERT_NE(w.tree()->currentItem(), nullptr);
    EXPECT_EQ(w.tree()->currentItem()->text(0), "矩形");
}

TEST(Forgs, PictureFromAFile) {
    Forgs w(nullptr, library());
    click(w, "圆柱");
    auto chooser = std::make_unique<OneFile>(test::tempDir() + QStringLiteral("/没有.png"));
    // Ownership moves to the common code with the next call, so this plain pointer is kept to read
    // what was asked. It is used only until another chooser is set.
    OneFile* asked = chooser.get();
    // The chooser is shared by the whole program; the earlier one is held here and put back at the
    // end.
    auto previous = common::setFileChooser(std::move(chooser));
    w.pickpicture();
    EXPECT_EQ(asked->titles, QStringList{"打开公式图象"});
    EXPECT_TRUE(asked->filters.first().contains("*.PNG"));
    EXPECT_FALSE(asked->filters.first().contains("WMF"));
    EXPECT_EQ(test::prompts().texts(), QStringList{"当前图象文件不存在!"});

    const QString png = test::tempDir() + QStringLiteral("/圆柱.png");
    QImage image(40, 30, QImage::Format_RGB32);
    image.fill(Qt::darkGreen);
    ASSERT_TRUE(image.save(png));
    common::setFileChooser(std::make_unique<OneFile>(png));
    w.pickpicture();
    EXPECT_FALSE(w.picturebox()->pixmap().isNull());
    common::setFileChooser(std::move(previous));
}

TEST(Forgs, ClosingOnlyHides) {
    // The QPointer turns null when the window is deleted, which tells a hidden window from a
    // destroyed one. It is checked right after unload with no event loop between, so the deletion
    // has to be immediate.
    Forgs* w = Forgs::instance();
    QPointer<Forgs> alive(w);
    w->show();
    w->close();
    EXPECT_FALSE(w->isVisible());
    EXPECT_TRUE(alive);
    EXPECT_EQ(Forgs::instance(), w);
    Forgs::unload();
    EXPECT_FALSE(alive);
}
