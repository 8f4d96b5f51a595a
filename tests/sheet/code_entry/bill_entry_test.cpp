// Bill codes: a bill from the bill rule library (kind 2) and a copy of an
// equal bill of sheet 1 (kind 1).
#include "code_entry_fixture.h"

namespace gj::test {
namespace {

using sheet::CodeEntryOutcome;

class BillEntry : public CodeEntryFixture {
protected:
    void SetUp() override {
        CodeEntryFixture::SetUp();
        if (HasFatalFailure()) return;
        // A small bill library: one item with four work contents (one
        // empty, one already numbered) and a quantity formula.
        auto lib = std::make_unique<db::Database>();
        lib->open(tempDir() + QStringLiteral("/bills.qdk"), db::OpenMode::Create);
        lib->executeScript(QStringLiteral(
            "CREATE TABLE qdxm (bh Text(20), mc Text(100), dw Text(20), xmid Long Integer, RULE Memo);"
            "CREATE TABLE billcode (xmid Long Integer, GCLCODE Memo);"
            "CREATE TABLE gznr (nrid Long Integer, xmid Long Integer, mc Text(100));"
            "INSERT INTO qdxm VALUES ('010101003', '挖沟槽土方', 'm3', 11, '');"
            "INSERT INTO qdxm VALUES ('010101004', '挖基坑土方', 'm3', 12, '');"
            "INSERT INTO billcode VALUES (11, '{挖土体积}*1.05');"
            "INSERT INTO billcode VALUES (12, 'no formula');"
            "INSERT INTO gznr VALUES (1, 11, '排地表水');"
            "INSERT INTO gznr VALUES (2, 11, '2.土方开挖');"
            "INSERT INTO gznr VALUES (3, 11, NULL);"
            "INSERT INTO gznr VALUES (4, 11, '运输');"));
        s->libraries.billlibdb = std::move(lib);
    }
};

TEST_F(BillEntry, LibraryBillTakesItsFieldsContentsAndFormula) {
    QString code = QStringLiteral("010101003");
    cursor(kBill);
    ASSERT_EQ(sheet::fillrowfromcode(*s, 2, 1, code, false).outcome, CodeEntryOutcome::Filled);
    EXPECT_EQ(code, QStringLiteral("010101003001"));  // handed back
    EXPECT_EQ(field(kBill, "deh").toString(), QStringLiteral("010101003001"));
    EXPECT_EQ(field(kBill, "debh").toString(), QStringLiteral("010101003"));
    EXPECT_EQ(field(kBill, "mc").toString(), QStringLiteral("挖沟槽土方"));
    EXPECT_EQ(field(kBill, "unit").toString(), QStringLiteral("m3"));
    // The first content gets 1., a numbered one stays, the empty third
    // still counts.
    EXPECT_EQ(field(kBill, "nr").toString(), QStringLiteral("1.排地表水\r\n2.土方开挖\r\n4.运输\r\n"));
    EXPECT_EQ(field(kBill, "jsgs").toString(), QStringLiteral("{挖土体积}*1.05"));
    EXPECT_EQ(field(kBill, "lb").toString(), QStringLiteral("清单"));
    EXPECT_EQ(g(1).text(gridrow(1, kBill), 2), QStringLiteral("010101003001"));
}

TEST_F(BillEntry, OnAQuotaRowTheBillReplacesItAtLevelTwo) {
    const struct {
        qint64 id;
        const char* lb;
        int lbid;
    } cases[] = {{kItem, "清单", 2}, {kBill, "清单", 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        cursor(c.id);
        QString code = QStringLiteral("010101004");
        ASSERT_EQ(sheet::fillrowfromcode(*s, 2, 1, code, false).outcome, CodeEntryOutcome::Filled);
        EXPECT_EQ(field(c.id, "lb").toString(), QString::fromUtf8(c.lb));
        EXPECT_EQ(field(c.id, "lbid").toInt(), c.lbid);
        // A formula without braces is not taken.
        EXPECT_NE(field(c.id, "jsgs").toString(), QStringLiteral("no formula"));
    }
    EXPECT_EQ(field(kItem, "delb").toInt(), 2);
}

TEST_F(BillEntry, UnknownBillCodesChangeNothing) {
    for (const char* typed : {"999999999", "0101010%", "010101003'"}) {
        SCOPED_TRACE(typed);
        QString code = QString::fromUtf8(typed);
        cursor(kBill);
        EXPECT_EQ(sheet::fillrowfromcode(*s, 2, 1, code, false).outcome, CodeEntryOutcome::NotFound);
        EXPECT_EQ(code, QString::fromUtf8(typed));
        EXPECT_EQ(field(kBill, "mc").toString(), QStringLiteral("挖沟槽土方"));
        EXPECT_EQ(sheet::fillrowfromcode(*s, 1, 1, code, false).outcome, CodeEntryOutcome::NotFound);
    }
}

TEST_F(BillEntry, CopyOfAnEqualBillTakesItsFieldsButNotItsPlace) {
    // The source bill of sheet 1, with values the copy must and must not take.
    row(300, 1, 2, 0, 9, QStringLiteral("清单"), QStringLiteral("源清单"), 8, 25);
    d().execute(QStringLiteral("UPDATE tjb SET deh = '010101003001', nr = '内容', xs = 9, zj = '9', note = 'n', "
                               "xmtz = '特征' WHERE id = 300"));
    row(301, 10, 1, 55, 4, QStringLiteral("清单"), QString());
    d().execute(QStringLiteral("UPDATE tjb SET zj = '3', xs = 2, note = '自己的' WHERE id = 301"));
    showrow(301);
    QString code = QStringLiteral("010101003001");
    ASSERT_EQ(sheet::fillrowfromcode(*s, 1, 1, code, false).outcome, CodeEntryOutcome::Filled);
    EXPECT_EQ(field(301, "mc").toString(), QStringLiteral("源清单"));
    EXPECT_EQ(field(301, "nr").toString(), QStringLiteral("内容"));
    EXPECT_EQ(field(301, "xmtz").toString(), QStringLiteral("特征"));
    EXPECT_DOUBLE_EQ(field(301, "gcl").toDouble(), 8);
    EXPECT_EQ(field(301, "debh").toString(), QStringLiteral("010101003001"));
    // The made code: the code typed with the next running number after it.
    EXPECT_EQ(field(301, "deh").toString(), QStringLiteral("010101003001001"));
    // Its own place and marks stay, xs included.
    EXPECT_EQ(field(301, "bg").toInt(), 10);
    EXPECT_EQ(field(301, "dwxs").toInt(), 55);
    EXPECT_EQ(field(301, "zj").toString(), QStringLiteral("3"));
    EXPECT_DOUBLE_EQ(field(301, "xs").toDouble(), 2);
    EXPECT_EQ(field(301, "note").toString(), QStringLiteral("自己的"));
    EXPECT_EQ(field(301, "id").toInt(), 301);
}

}  // namespace
}  // namespace gj::test

namespace gj::test {
namespace {

// The shipped bill library with the program's own bill numbering.
TEST_F(CodeEntryFixture, ShippedBillWithFormulaAndNumberedContents) {
    s->libraries.billlibdb = std::make_unique<db::Database>();
    s->libraries.billlibdb->open(dataBuild() + QStringLiteral("/定额文件/演示工程量清单.qdk"), db::OpenMode::ReadOnly);
    cursor(kBill);
    QString code = QStringLiteral("011707001");
    ASSERT_EQ(sheet::fillrowfromcode(*s, 2, 1, code, false).outcome, sheet::CodeEntryOutcome::Filled);
    EXPECT_EQ(code, QStringLiteral("011707001001"));
    EXPECT_EQ(field(kBill, "jsgs").toString(), QStringLiteral("{zjf*0.02}"));
    EXPECT_EQ(field(kBill, "nr").toString(),
              QStringLiteral("1.环境保护\r\n2.文明施工\r\n3.安全施工\r\n4.临时设施\r\n5.扬尘污染防治（演示）\r\n"));
    // A second bill of the same code gets the next number.
    cursor(kItem);
    code = QStringLiteral("011707001");
    ASSERT_EQ(sheet::fillrowfromcode(*s, 2, 1, code, false).outcome, sheet::CodeEntryOutcome::Filled);
    EXPECT_EQ(code, QStringLiteral("011707001002"));
}

}  // namespace
}  // namespace gj::test
