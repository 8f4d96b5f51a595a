// Bill codes: the running number of a new bill, renumbering the unit's
// bills, and the base number of a quota code.
#include "sheet/bill_codes.h"
#include "support/failing_writes.h"

#include "sheet/sheet_fixture.h"
#include "sheet/sheet_layout.h"

using namespace gj;
using gj::test::prompts;

namespace {

const QString B = QStringLiteral("010101001");  // 平整场地
const QString C = QStringLiteral("010101003");  // 挖沟槽土方

class BillCodes : public test::SheetFixture {
protected:
    void SetUp() override {
        SheetFixture::SetUp();
        s->optionflags.fill(0);
    }
    // A bill row of unit `glid` with the code `deh`.
    void bill(qint64 id, int bg, int syid, const QString& deh, qint64 glid = 3,
              const QString& mc = QStringLiteral("清单")) {
        row(id, bg, 1, 0, syid, QStringLiteral("清单"), mc, 0, 0, {}, glid);
        d().execute(QStringLiteral("UPDATE tjb SET deh = ? WHERE id = ?"), {deh, id});
    }
    QString code(qint64 id) {
        return d().scalar(QStringLiteral("SELECT deh FROM tjb WHERE id = ?"), {id}).toString();
    }
};

TEST_F(BillCodes, NewBillTakesTheNumberAfterTheLargestInUse) {
    bill(1, 1, 1, B + "001");
    bill(2, 1, 2, B + "002");
    bill(3, 10, 1, B + "003");  // every sheet of the unit counts
    EXPECT_EQ(sheet::makebillcode(*s, B), B + "004");
    // A deleted bill frees no number below one still in use.
    d().execute(QStringLiteral("DELETE FROM tjb WHERE id = 2"));
    EXPECT_EQ(sheet::makebillcode(*s, B), B + "004");
    // The largest gone, its number comes again.
    d().execute(QStringLiteral("DELETE FROM tjb WHERE id = 3"));
    EXPECT_EQ(sheet::makebillcode(*s, B), B + "002");
}

TEST_F(BillCodes, OnlyNamedRowsOfTheUnitWithExactlyThisBaseCount) {
    bill(1, 1, 1, B + "001");
    bill(2, 1, 2, B + "007", 4);             // another unit
    bill(3, 1, 3, B + "009", 3, QString());  // no name yet
    bill(4, 1, 4, C + "005");                // another base
    bill(5, 1, 5, B + "0123");               // not base + three digits
    bill(6, 1, 6, B + "0x1");
    EXPECT_EQ(sheet::makebillcode(*s, B), B + "002");
    EXPECT_EQ(sheet::makebillcode(*s, C), C + "006");
    EXPECT_EQ(sheet::makebillcode(*s, QStringLiteral("020202002")), QStringLiteral("020202002001"));
}

TEST_F(BillCodes, TypedWildcardsMatchOnlyThemselves) {
    bill(1, 1, 1, B + "004");
    EXPECT_EQ(sheet::makebillcode(*s, QStringLiteral("0101010_1")), QStringLiteral("0101010_1001"));
    EXPECT_EQ(sheet::makebillcode(*s, QStringLiteral("0101010%")),
              QStringLiteral("0101010%"));  // 8 characters
    EXPECT_EQ(sheet::makebillcode(*s, QStringLiteral("01010100*")), QStringLiteral("01010100*001"));
}

TEST_F(BillCodes, NumberIsWrittenWithAtLeastThreeDigits) {
    const struct {
        const char* largest;
        const char* next;
    } cases[] = {{"006", "007"}, {"011", "012"}, {"098", "099"}, {"122", "123"}, {"999", "1000"}};
    for (const auto& c : cases) {
        d().execute(QStringLiteral("DELETE FROM tjb"));
        bill(1, 1, 1, B + c.largest);
        EXPECT_EQ(sheet::makebillcode(*s, B), B + c.next) << c.largest;
    }
}

TEST_F(BillCodes, CodesStayAsTypedWithTheOptionOrWhenShort) {
    bill(1, 1, 1, B + "001");
    s->optionflags[39] = -1;
    EXPECT_EQ(sheet::makebillcode(*s, B), B);
    s->optionflags[39] = 0;
    EXPECT_EQ(sheet::makebillcode(*s, QStringLiteral("AB01")), QStringLiteral("AB01"));
    EXPECT_EQ(sheet::makebillcode(*s, QStringLiteral("01010100")), QStringLiteral("01010100"));
}

class Renumber : public BillCodes {
protected:
    void SetUp() override {
        BillCodes::SetUp();
        row(100, 1, 0, 0, 1, QStringLiteral("工程"), QStringLiteral("演示单位工程"));
        // Sheet 1 in this order: B005, B002, C001, a user's short code, a
        // bare library code; sheet 10: C007; unit 4: B009.
        auto under = [this](qint64 id, int bg, int syid, const QString& deh, qint64 parent, qint64 glid = 3) {
            row(id, bg, 1, parent, syid, QStringLiteral("清单"), QStringLiteral("清单"), 0, 0, {}, glid);
            d().execute(QStringLiteral("UPDATE tjb SET deh = ? WHERE id = ?"), {deh, id});
        };
        under(1, 1, 2, B + "005", 100);
        under(2, 1, 3, B + "002", 100);
        under(3, 1, 4, C + "001", 100);
        under(4, 1, 5, QStringLiteral("X01"), 100);
        under(5, 1, 6, B, 100);
        row(101, 10, 0, 0, 1, QStringLiteral("工程"), QStringLiteral("措施项目"));
        under(6, 10, 2, C + "007", 101);
        under(7, 1, 2, B + "009", 0, 4);
        sheet::settjb(*s, 0);
        prompts().clear();
    }
};

TEST_F(Renumber, NumbersEachBaseInSheetOrderAndContinuesAcrossSheets) {
    prompts().answer(ui::Answer::Yes);
    EXPECT_TRUE(sheet::renumberbillcodes(*s));
    EXPECT_EQ(prompts().texts(), QStringList{QStringLiteral("是否重新对清单编码进行重排!")});
    EXPECT_EQ(code(1), B + "001");
    EXPECT_EQ(code(2), B + "002");
    EXPECT_EQ(code(3), C + "001");
    EXPECT_EQ(code(6), C + "002");  // sheet 10 goes on from sheet 1's last base
    // Codes that are no base with a running number stay as they are.
    EXPECT_EQ(code(4), QStringLiteral("X01"));
    EXPECT_EQ(code(5), B);
    EXPECT_EQ(code(7), B + "009");  // another unit
    // The current sheet's code column shows the new codes.
    EXPECT_EQ(g(1).text(gridrow(1, 1), 2), B + "001");
    EXPECT_EQ(g(1).text(gridrow(1, 3), 2), C + "001");
    EXPECT_EQ(g(1).text(gridrow(1, 4), 2), QStringLiteral("X01"));
}

TEST_F(Renumber, FollowsTheSheetAsShownNotTheStoredOrder) {
    // The user moved the second bill above the first in the grid.
    grid::GridData& grid = g(1);
    const int first = gridrow(1, 1);
    const int second = gridrow(1, 2);
    for (int c = 0; c < grid.colCount(); ++c) {
        const QString t = grid.text(first, c);
        grid.setText(first, c, grid.text(second, c));
        grid.setText(second, c, t);
    }
    prompts().answer(ui::Answer::Yes);
    sheet::renumberbillcodes(*s);
    EXPECT_EQ(code(2), B + "001");
    EXPECT_EQ(code(1), B + "002");
}

TEST_F(Renumber, NoLeavesEveryCode) {
    prompts().answer(ui::Answer::No);
    EXPECT_FALSE(sheet::renumberbillcodes(*s));
    EXPECT_EQ(code(1), B + "005");
    EXPECT_EQ(code(6), C + "007");
}

TEST_F(Renumber, AFailureChangesNoCode) {
    gj::test::runtriggers(d());
    d().execute(QStringLiteral(
        "CREATE TRIGGER no_c BEFORE UPDATE OF deh ON tjb WHEN substr(new.deh, 1, 9) = '010101003' "
        "BEGIN SELECT RAISE(ABORT, '文件只读'); END"));
    prompts().answer(ui::Answer::Yes);
    EXPECT_FALSE(sheet::renumberbillcodes(*s));
    EXPECT_TRUE(prompts().shown().last().detail.contains(QStringLiteral("文件只读")));
    EXPECT_EQ(code(1), B + "005");
    EXPECT_EQ(g(1).text(gridrow(1, 1), 2), B + "005");
}

TEST(BaseQuotaCode, DropsChangeMarks) {
    const struct {
        const char* code;
        const char* base;
    } cases[] = {
        {"1-5换", "1-5"},     {"调1-5", "1-5"},   {"1-5扩换", "1-5扩"}, {"2-3", "2-3"},   {"", ""},
        {"调参1-5换", "1-5"}, {"参1-5改", "1-5"}, {"A1-1套调", "A1-1"}, {"1-5调", "1-5"}, {"换1-5", ""},
    };
    for (const auto& c : cases) {
        QString code = QString::fromUtf8(c.code);
        EXPECT_EQ(sheet::basequotacode(code), QString::fromUtf8(c.base)) << c.code;
        EXPECT_EQ(code, QString::fromUtf8(c.base)) << c.code;  // the argument is changed too
    }
}

}  // namespace
