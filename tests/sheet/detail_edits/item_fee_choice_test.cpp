// An installation fee picked in the item-fee grid (mstj(8)) of the demo
// template: the line takes the library's base and rates for the quota's
// chapter and the lines become the item fees of the selected quota rows.
#include "detail_edits_fixture.h"
#include "sheet/item_fee_choice.h"

namespace gj::test {
namespace {

class ItemFeeChoice : public DetailEditFixture {
protected:
    static constexpr qint64 kBill2 = 20, kQuota3 = 21;

    // Adds a second bill with one quota, so that a selection can run across a bill row. Code and
    // library id are set on all three quotas because the chapter is found through them; id1 = 2
    // tells the second bill's fees apart. The sheet is loaded after these direct updates.
    void SetUp() override {
        DetailEditFixture::SetUp();
        if (HasFatalFailure()) return;
        openquotas();
        row(kBill2, 1, 2, kDivision, 6, QStringLiteral("清单"), QStringLiteral("回填土"), 10);
        row(kQuota3, 1, 3, kBill2, 7, QStringLiteral("子目"), QStringLiteral("回填"), 10, 5, QStringLiteral("1"));
        d().execute(QStringLiteral("UPDATE tjb SET debh = 'A1-1', deid = 1 WHERE id IN (11, 12, 21)"));
        d().execute(QStringLiteral("UPDATE tjb SET id1 = 2 WHERE id IN (20, 21)"));
        load();
        s->tabvisible.visible = {true, true, true, true};
        feelines();
    }

    // Two lines: the one the fee is picked in, and one of another class.
    void feelines() {
        grid::GridData& fees = layout(8, 4, 14, 2);
        fees.setText(2, 0, QStringLiteral("子目费用"));
        fees.setText(2, 1, QStringLiteral("脚手架搭拆费"));
        fees.setText(3, 0, QStringLiteral("措施费用"));
        fees.setText(3, 1, QStringLiteral("超高增加费"));
        fees.setText(3, 2, QStringLiteral("无"));
        fees.setText(3, 3, QStringLiteral("人工费"));
    }

    // The sheet's selection runs from one row to another (upwards too).
    void select(qint64 from, qint64 to) {
        g(1).setCurrentCell(gridrow(1, from), 2);
        g(1).setSelectionEnd(gridrow(1, to), 2);
    }
    // The text is put in the cell before the call, as after a pick from the list. The list is set
    // too, so a test can see that it is emptied.
    sheet::ItemFeeChoice pick(int col, const QString& text) {
        g(8).setCurrentCell(2, col);
        g(8).setText(2, col, text);
        g(8).setComboList(QStringLiteral("无|脚手架搭拆费|"));
        return sheet::itemfeechoice(*s, 8);
    }
    // The item fees as "id lb tz js xs rgxs zj id1" lines.
    QStringList itemfees() {
        QStringList out;
        for (db::Recordset r = d().query(QStringLiteral("SELECT id, lb, tz, js, xs, rgxs, zj, id1 FROM gcf ORDER BY id, stid"));
             !r.eof(); r.moveNext()) {
            QStringList f;
            // A field without a value becomes an empty string, which is why some expected lines
            // have several spaces in a row.
            for (int i = 0; i < 8; ++i) f << r.field(i).toString();
            out << f.join(QLatin1Char(' '));
        }
        return out;
    }
};

TEST_F(ItemFeeChoice, APickedFeeFillsTheLineAndBecomesTheItemFeesOfTheSelectedQuotas) {
    // Old fees stand on a quota and on the bill between the quotas: the first must be replaced,
    // the second kept.
    d().execute(QStringLiteral("INSERT INTO gcf (id, lb, tz) VALUES (?, '旧', '旧'), (?, '旧', '旧')"), {kQuota, kBill2});
    select(kQuota, kQuota3);
    const sheet::ItemFeeChoice result = pick(2, QStringLiteral("脚手架搭拆费"));
    EXPECT_FALSE(result.stopped);
    // Four rows are selected, 11, 12, 20 and 21, but only the three quotas count.
    EXPECT_EQ(result.rows, 3);
    grid::GridData& fees = g(8);
    QStringList line;
    for (int c = 2; c <= 8; ++c) line << fees.text(2, c);
    EXPECT_EQ(line, (QStringList{"脚手架搭拆费", "rgfhj", "5", "25", "75", "0", "0"}));
    EXPECT_EQ(fees.backColor(2, 5), QColor(240, 248, 255));
    EXPECT_TRUE(fees.comboList().isEmpty());
    // Each quota gets both lines of the grid, also the one that was not picked. The last field is
    // the quota's own id1, so it is 2 for row 21.
    const QStringList expected = {
        "11 子目费用 脚手架搭拆费 rgfhj 5 25 Ajzzj 1", "11 措施费用 无 人工费   Ajzzj 1",
        "12 子目费用 脚手架搭拆费 rgfhj 5 25 Ajzzj 1", "12 措施费用 无 人工费   Ajzzj 1",
        "20 旧 旧     ",  // the bill keeps what it had
        "21 子目费用 脚手架搭拆费 rgfhj 5 25 Ajzzj 2", "21 措施费用 无 人工费   Ajzzj 2",
    };
    EXPECT_EQ(itemfees(), expected);
}

TEST_F(ItemFeeChoice, WithoutTheSecondSheetEveryLineIsAnItemFeeAndNothingIsWhite) {
    s->tabvisible.visible = {true, true, false, true};
    select(kQuota, kQuota);
    pick(2, QStringLiteral("无"));
    EXPECT_EQ(g(8).backColor(2, 5), QColor(Qt::white));
    // With the third tab hidden the second line is stored as 子目费用 too, though the grid has it as
    // 措施费用. Picking 无 keeps the base and sets both rates to 0.
    EXPECT_EQ(itemfees(), (QStringList{"11 子目费用 无 rgfhj 0 0 Ajzzj 1", "11 子目费用 无 人工费   Ajzzj 1"}));
}

TEST_F(ItemFeeChoice, AClassPickStoresTheLinesUnderTheQuotasChapter) {
    select(kQuota3, kQuota3);
    // The fee name is in place first, because this time the pick is made in the class column.
    g(8).setText(2, 2, QStringLiteral("脚手架搭拆费"));
    pick(0, QStringLiteral("措施费用"));
    const QStringList fees = itemfees();
    ASSERT_EQ(fees.size(), 2);
    for (const QString& f : fees) EXPECT_TRUE(f.startsWith(QStringLiteral("21 措施费用"))) << f.toStdString();
    for (const QString& f : fees) EXPECT_TRUE(f.endsWith(QStringLiteral("Ajzzj 2"))) << f.toStdString();
}

TEST_F(ItemFeeChoice, NothingIsStoredWithoutChapterLibraryFeeOrDownwardSelection) {
    d().execute(QStringLiteral("INSERT INTO gcf (id, lb, tz) VALUES (?, '旧', '旧')"), {kQuota});
    const QStringList before = itemfees();
    // An upward selection stores nothing but does not count as stopped; a missing fee or chapter
    // does. The case without a chapter comes last because its changes to the library and to row 11
    // are not undone.
    struct Case {
        const char* what;
        qint64 from, to;
        const char* fee;
        bool stopped;
    } cases[] = {
        {"upwards", kQuota3, kQuota, "脚手架搭拆费", false},
        {"no such fee in the chapter", kQuota, kQuota3, "檐高80m以上", true},
        {"no chapter", kQuota, kQuota3, "脚手架搭拆费", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Wrapped in QByteArray to compare the text; two plain char pointers would be compared by
        // address.
        if (QByteArray(c.what) == "no chapter") {
            q().execute(QStringLiteral("UPDATE deb SET zj = NULL WHERE deh = 'A1-1'"));
            d().execute(QStringLiteral("UPDATE tjb SET deid = 999, debh = 'ZZ' WHERE id = 11"));
            load();
        }
        // The lines are laid out anew, so that no case starts with what the pick before it wrote.
        feelines();
        select(c.from, c.to);
        const QString shown = g(8).text(2, 3);
        const sheet::ItemFeeChoice result = pick(2, QString::fromUtf8(c.fee));
        EXPECT_EQ(result.stopped, c.stopped);
        EXPECT_EQ(result.rows, 0);
        // The old fee of the first quota is part of this list, so it also shows that nothing was
        // deleted before the call gave up.
        EXPECT_EQ(itemfees(), before);
        if (c.stopped) {
            // A stopped pick must leave the base in column 3 as it was before.
            EXPECT_EQ(g(8).text(2, 3), shown);
        }
    }
}

}  // namespace
}  // namespace gj::test
