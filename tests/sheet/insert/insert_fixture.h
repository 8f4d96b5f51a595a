#pragma once
// A small unit of the demo template with a realistic tree on sheet 1:
//
//   grid row  id  kind  level  parent
//      2       1  工程    0      0
//      3       2  单项    1      1
//      4       3  分部    2      2      zj 1
//      5       4  清单    3      3      id1 1, fy 1
//      6       5  子目    4      4      fy 1
//      7       6  主材    5      4      (the item's bill, as resource rows keep)
//      8       7  清单    3      3      id1 2
//      9       8  分部    2      2      zj 7
//     10       9  分项    3      8
//     11      10  清单    4      9      id1 5
//     12      11  子目    5      10
//     13      12  注解    2      2
//
// plus rows that must not count when numbers are taken: a 分部 and a bill
// of sheet 10 and of another unit with larger numbers.
#include "sheet/row_insert.h"
#include "sheet/sheet_fixture.h"
#include "sheet/sheet_layout.h"

namespace gj::test {

class InsertFixture : public SheetFixture {
protected:
    void SetUp() override {
        SheetFixture::SetUp();
        emptysheets();
        row(1, 1, 0, 0, 1, QStringLiteral("工程"), QStringLiteral("演示单位工程"));
        row(2, 1, 1, 1, 2, QStringLiteral("单项"), QStringLiteral("教学楼"));
        row(3, 1, 2, 2, 3, QStringLiteral("分部"), QStringLiteral("土石方工程"));
        row(4, 1, 3, 3, 4, QStringLiteral("清单"), QStringLiteral("挖沟槽土方"), 100, 20,
            QStringLiteral("1"));
        row(5, 1, 4, 4, 5, QStringLiteral("子目"), QStringLiteral("人工挖沟槽"), 1, 10, QStringLiteral("1"));
        row(6, 1, 5, 4, 6, QStringLiteral("主材"), QStringLiteral("砂"), 2, 3);
        row(7, 1, 3, 3, 7, QStringLiteral("清单"), QStringLiteral("回填方"), 50, 8);
        row(8, 1, 2, 2, 8, QStringLiteral("分部"), QStringLiteral("砌筑工程"));
        row(9, 1, 3, 8, 9, QStringLiteral("分项"), QStringLiteral("砖基础"));
        row(10, 1, 4, 9, 10, QStringLiteral("清单"), QStringLiteral("砖基础"), 10, 300);
        row(11, 1, 5, 10, 11, QStringLiteral("子目"), QStringLiteral("砖基础 M5"), 1, 280);
        row(12, 1, 2, 2, 12, QStringLiteral("注解"), QStringLiteral("说明"));
        d().execute(QStringLiteral("UPDATE tjb SET zj = '1', fbid = 2 WHERE id = 3"));
        d().execute(QStringLiteral("UPDATE tjb SET zj = '7', fbid = 2 WHERE id = 8"));
        d().execute(QStringLiteral("UPDATE tjb SET id1 = 1, zj = '1', fbid = 2 WHERE id IN (4, 5, 6)"));
        d().execute(QStringLiteral("UPDATE tjb SET id1 = 2, zj = '1', fbid = 2 WHERE id = 7"));
        d().execute(QStringLiteral("UPDATE tjb SET id1 = 5, zj = '7', fbid = 2 WHERE id IN (9, 10, 11)"));
        // Larger numbers elsewhere: sheet 10 of this unit, sheet 1 of unit 4.
        row(20, 10, 0, 0, 1, QStringLiteral("工程"), QStringLiteral("措施项目"));
        row(21, 10, 1, 20, 2, QStringLiteral("分部"), QStringLiteral("措施"));
        row(22, 10, 2, 21, 3, QStringLiteral("清单"), QStringLiteral("脚手架"));
        d().execute(QStringLiteral("UPDATE tjb SET zj = '40' WHERE id = 21"));
        d().execute(QStringLiteral("UPDATE tjb SET id1 = 50 WHERE id = 22"));
        row(30, 1, 1, 0, 1, QStringLiteral("分部"), QStringLiteral("别的单位"), 0, 0, {}, 4);
        row(31, 1, 2, 30, 2, QStringLiteral("清单"), QStringLiteral("别的单位"), 0, 0, {}, 4);
        d().execute(QStringLiteral("UPDATE tjb SET zj = '90', id1 = 90 WHERE id IN (30, 31)"));
        // Sheet 19 lays out like sheet 1.
        d().execute(
            QStringLiteral("INSERT INTO bg (bgid, col, mc, gs, xs, yc, width) "
                           "SELECT 19, col, mc, gs, xs, yc, width FROM bg WHERE bgid = 1"));
        row(40, 19, 0, 0, 1, QStringLiteral("工程"), QStringLiteral("调试工程"));
        row(41, 19, 1, 40, 2, QStringLiteral("分部"), QStringLiteral("分系统调试"));
        sheet::settjb(*s, 0);
        s->optionflags.fill(0);
        prompts().clear();
    }

    // Puts the cursor on the grid row showing `id` of sheet n.
    int at(int n, qint64 id) {
        const int r = gridrow(n, id);
        EXPECT_GE(r, 2) << "row " << id << " not shown";
        g(n).setCurrentCell(r, 1);
        return r;
    }

    int tjbcount() { return d().scalar(QStringLiteral("SELECT count(*) FROM tjb")).toInt(); }

    QVariant field(qint64 id, const QString& name) {
        return d().scalar(QStringLiteral("SELECT %1 FROM tjb WHERE id = ?").arg(name), {id});
    }
};

}  // namespace gj::test
