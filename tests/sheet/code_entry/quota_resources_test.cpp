// The composition of a quota row from a small library of its own: prices,
// adjustments, mixes, percentage resources, nesting and the guard.
#include "code_entry_fixture.h"

#include <QRegularExpression>
#include <utility>

#include "platform/common/shared_procedures.h"
#include "sheet/library_reads.h"
#include "sheet/quota_resources.h"

namespace gj::test {
namespace {

class QuotaResources : public CodeEntryFixture {
protected:
    void SetUp() override {
        CodeEntryFixture::SetUp();
        if (HasFatalFailure()) return;
        libpath = tempDir() + QStringLiteral("/small.dde");
        auto lib = std::make_unique<db::Database>();
        lib->open(libpath, db::OpenMode::Create);
        lib->executeScript(QStringLiteral(
            "CREATE TABLE deb (id Long Integer, deh Text(20), mc Text(100), dw Text(20), dergf Double, declf Double, "
            "dejxf Double, ylglf Double, elglf Double, slglf Double, zj Text(20));"
            "CREATE TABLE decjb (id INTEGER PRIMARY KEY AUTOINCREMENT, deh Text(20), cjid Text(20), sl Double, flag Short Integer);"
            "CREATE TABLE cjb (cjid Text(20), mc Text(100), xhgg Text(100), dw Text(20), dedj Double, scdj Double, "
            "sc YesNo Integer, cjlb Short Integer, SCBH Text(20), SCXS Double);"
            "CREATE TABLE cjphb (id INTEGER PRIMARY KEY AUTOINCREMENT, phid Text(20), cjid Text(20), sl Double);"
            "CREATE TABLE jcjs1 (cjid1 Text(20), cjid Text(20), gcl Double);"
            // Labour 99.5 of 100; materials and mixes 300 with 2 per cent
            // other materials; a mix priced 25 whose parts make 24.50.
            "INSERT INTO deb VALUES (1, 'T-1', '测试定额', '10m3', 100, 310, 0, 10, 8, 6, 'Ajzzj');"
            "INSERT INTO decjb (deh, cjid, sl, flag) VALUES ('T-1', 'L1', 1, 0);"
            "INSERT INTO decjb (deh, cjid, sl, flag) VALUES ('T-1', 'B1', 1, 0);"
            "INSERT INTO decjb (deh, cjid, sl, flag) VALUES ('T-1', 'M1', 2, 0);"
            "INSERT INTO decjb (deh, cjid, sl, flag) VALUES ('T-1', 'Q1', 2, 0);"
            "INSERT INTO cjb VALUES ('L1', '普工', '', '工日', 99.5, 99.5, 0, 1, NULL, NULL);"
            "INSERT INTO cjb VALUES ('B1', '标准砖', '240', '千块', 251, 251, -1, 2, NULL, NULL);"
            "INSERT INTO cjb VALUES ('M1', '水泥砂浆', 'M5', 'm3', 25, 25, 0, 4, NULL, NULL);"
            "INSERT INTO cjb VALUES ('Q1', '其他材料', '', '%', 0, 0, 0, 2, NULL, NULL);"
            "INSERT INTO cjb VALUES ('C1', '水泥', '', 't', 20, 20, 0, 2, NULL, NULL);"
            "INSERT INTO cjb VALUES ('C2', '中砂', '', 'm3', 4.5, 4.5, 0, 2, NULL, NULL);"
            "INSERT INTO cjphb (phid, cjid, sl) VALUES ('M1', 'C1', 1);"
            "INSERT INTO cjphb (phid, cjid, sl) VALUES ('M1', 'C2', 1);"));
        s->libraries.quotalibdb = std::move(lib);
    }
    QString libpath;
    double amount(const char* cjid, qint64 id = kItem) {
        return d().scalar(QStringLiteral("SELECT shl FROM hlb WHERE id = ? AND cjid = ?"), {id, QString::fromLatin1(cjid)})
            .toDouble();
    }
    // The item's records in the order written, without the item's id.
    QStringList records(qint64 id) {
        db::Recordset r = d().query(QStringLiteral("SELECT cjid, mc, deh, dedj, scdj, shl, cjlb, sc, note, cjlb1 FROM hlb "
                                                   "WHERE id = ? ORDER BY stid"),
                                    {id});
        QStringList out;
        for (; !r.eof(); r.moveNext()) {
            QStringList f;
            for (int i = 0; i < r.fieldCount(); ++i) f << r.field(i).toString();
            out << f.join(QLatin1Char(' '));
        }
        return out;
    }
    QVariant value(const char* col, const char* cjid, qint64 id = kItem) {
        return d().scalar(QStringLiteral("SELECT %1 FROM hlb WHERE id = ? AND cjid = ?").arg(QLatin1String(col)),
                          {id, QString::fromUtf8(cjid)});
    }
};

TEST_F(QuotaResources, CompositionWithAdjustmentsMixAndPercentage) {
    ASSERT_TRUE(sheet::rebuildresources(*s, kItem, QStringLiteral("T-1")));
    // Labour 99.5 against 100: an adjustment of 0.5 at price 1.
    EXPECT_DOUBLE_EQ(amount("rgtz"), 0.5);
    EXPECT_DOUBLE_EQ(value("dedj", "rgtz").toDouble(), 1);
    EXPECT_EQ(value("mc", "rgtz").toString(), QStringLiteral("A 人工调整"));
    // The mix: its quota price its parts', the difference as a phbtz part;
    // its market price what the parts and the phbtz part (1 元 in the
    // price list) cost at the project's prices, 20 + 4.50 + 0.50.
    EXPECT_DOUBLE_EQ(value("dedj", "M1").toDouble(), 24.5);
    EXPECT_DOUBLE_EQ(value("scdj", "M1").toDouble(), 25);
    EXPECT_DOUBLE_EQ(d().scalar(QStringLiteral("SELECT sl FROM cjphb WHERE phid = 'M1' AND cjid = 'phbtz'")).toDouble(), 0.5);
    EXPECT_EQ(d().scalar(QStringLiteral("SELECT count(*) FROM cjb WHERE cjid IN ('C1', 'C2')")).toInt(), 2);
    // 其他材料 at 2 per cent of 251 + 2 x 24.5 = 300: price 3, adding 6.
    EXPECT_DOUBLE_EQ(value("dedj", "Q1").toDouble(), 3);
    // Materials 251 + 49 + 6 = 306 against 310.
    EXPECT_NEAR(amount("cltz"), 4, 1e-9);
    EXPECT_FALSE(value("stid", "jxtz").isValid());  // no machines, none expected
    // Management fee of class 一类 (no class read: ylglf).
    EXPECT_DOUBLE_EQ(amount("glf"), 10);
    EXPECT_EQ(value("cjlb", "glf").toInt(), 8);
    // Plain records: own quota, sheet, flags.
    EXPECT_EQ(value("deh", "L1").toString(), QStringLiteral("0"));
    EXPECT_EQ(value("lb", "L1").toInt(), 1);
    EXPECT_EQ(value("sc", "B1").toInt(), -1);
    EXPECT_EQ(value("xhgg", "B1").toString(), QStringLiteral("240"));
}

TEST_F(QuotaResources, OptionFortySixPricesAdjustmentsAtZero) {
    s->optionflags[46] = -1;
    ASSERT_TRUE(sheet::rebuildresources(*s, kItem, QStringLiteral("T-1")));
    EXPECT_DOUBLE_EQ(amount("rgtz"), 0.5);
    EXPECT_DOUBLE_EQ(value("dedj", "rgtz").toDouble(), 0);
    EXPECT_DOUBLE_EQ(value("scdj", "rgtz").toDouble(), 0);
    EXPECT_DOUBLE_EQ(value("dedj", "glf").toDouble(), 1);
}

TEST_F(QuotaResources, ProjectPricesAndOtherQuotaPrices) {
    // Another row uses 标准砖 at another quota price; the price list has
    // its market price and supply kind.
    d().execute(QStringLiteral("INSERT INTO hlb (id, cjid, dedj, scdj, shl, cjlb) VALUES (900, 'B1', 240, 240, 1, 2)"));
    d().execute(QStringLiteral("INSERT INTO cjb (cjid, mc, dedj, scdj, zcf) VALUES ('[0]B1', '标准砖', 251, 260, '甲供材')"));
    d().execute(QStringLiteral("INSERT INTO cjb (cjid, mc, dedj, scdj, zcf) VALUES ('L1', '普工', 99.5, 120, '评标材料')"));
    ASSERT_TRUE(sheet::rebuildresources(*s, kItem, QStringLiteral("T-1")));
    EXPECT_FALSE(value("stid", "B1").isValid());
    EXPECT_DOUBLE_EQ(value("dedj", "[0]B1").toDouble(), 251);
    EXPECT_DOUBLE_EQ(value("scdj", "[0]B1").toDouble(), 260);
    EXPECT_EQ(value("note", "[0]B1").toString(), QStringLiteral("甲供材"));
    EXPECT_DOUBLE_EQ(value("scdj", "L1").toDouble(), 120);
    EXPECT_TRUE(value("note", "L1").isNull());  // only 甲供材 and 暂定材料 are noted
    EXPECT_DOUBLE_EQ(value("dedj", "B1", 900).toDouble(), 240);  // the other row keeps its code
}

// A mix new to the project is worth its parts at the prices the project
// has for them (水泥 bought at 30: 30 + 4.50 + 0.50 = 35), unless mixes are
// priced by hand (option 20): then at its parts' quota prices, 24.50.
TEST_F(QuotaResources, ANewMixIsPricedAtTheProjectsPricesOfItsParts) {
    d().execute(QStringLiteral("INSERT INTO cjb (cjid, mc, dedj, scdj, cjlb) VALUES ('C1', '水泥', 20, 30, 2)"));
    ASSERT_TRUE(sheet::rebuildresources(*s, kItem, QStringLiteral("T-1")));
    EXPECT_DOUBLE_EQ(value("dedj", "M1").toDouble(), 24.5);
    EXPECT_DOUBLE_EQ(value("scdj", "M1").toDouble(), 35);

    d().execute(QStringLiteral("DELETE FROM hlb"));
    d().execute(QStringLiteral("DELETE FROM cjphb"));
    s->optionflags[20] = -1;
    ASSERT_TRUE(sheet::rebuildresources(*s, kItem, QStringLiteral("T-1")));
    EXPECT_DOUBLE_EQ(value("scdj", "M1").toDouble(), 24.5);
}

// Empty values in the project: a first record of the code without a quota
// price compares with nothing (the code stays, even though this fill's own
// records of the code would differ), and a listed code without a market
// price prices at zero.
TEST_F(QuotaResources, EmptyProjectValuesAreReadAsTheyStand) {
    d().execute(QStringLiteral("INSERT INTO hlb (id, cjid, shl, cjlb) VALUES (900, 'M1', 1, 4)"));
    d().execute(QStringLiteral("INSERT INTO hlb (id, cjid, dedj, shl, cjlb) VALUES (901, 'B1', NULL, 1, 2)"));
    d().execute(QStringLiteral("INSERT INTO cjb (cjid, mc, dedj, scdj) VALUES ('L1', '普工', 99.5, NULL)"));
    ASSERT_TRUE(sheet::rebuildresources(*s, kItem, QStringLiteral("T-1")));
    EXPECT_DOUBLE_EQ(value("dedj", "B1").toDouble(), 251);
    EXPECT_FALSE(value("stid", "[0]B1").isValid());
    EXPECT_DOUBLE_EQ(value("scdj", "L1").toDouble(), 0);
    EXPECT_DOUBLE_EQ(value("dedj", "L1").toDouble(), 99.5);
}

TEST_F(QuotaResources, ARowWithResourcesIsLeftAlone) {
    d().execute(QStringLiteral("INSERT INTO hlb (id, cjid, shl) VALUES (?, 'X', 1)"), {kItem});
    EXPECT_FALSE(sheet::rebuildresources(*s, kItem, QStringLiteral("T-1")));
    EXPECT_EQ(resources(kItem), 1);
    // An unknown quota still gets nothing but what its base prices say: none.
    EXPECT_TRUE(sheet::rebuildresources(*s, 555, QStringLiteral("NO-1")));
    EXPECT_EQ(resources(555), 0);
}

TEST_F(QuotaResources, MixAlreadyInTheProjectIsNotCopiedAgain) {
    ASSERT_TRUE(sheet::rebuildresources(*s, kItem, QStringLiteral("T-1")));
    ASSERT_TRUE(sheet::rebuildresources(*s, 102, QStringLiteral("T-1")));
    EXPECT_EQ(d().scalar(QStringLiteral("SELECT count(*) FROM cjphb WHERE phid = 'M1'")).toInt(), 3);
    EXPECT_EQ(d().scalar(QStringLiteral("SELECT count(*) FROM cjb WHERE cjid = 'C1'")).toInt(), 1);
    // The second row keeps the library's mix price.
    EXPECT_DOUBLE_EQ(value("dedj", "M1", 102).toDouble(), 25);
}

TEST_F(QuotaResources, NestedQuotasByLibraryId) {
    db::Database& lib = *s->libraries.quotalibdb;
    lib.executeScript(QStringLiteral(
        "INSERT INTO deb VALUES (2, 'N-2', '内层定额', 'm3', 50, 0, 0, 0, 0, 0, 'Ajzzj');"
        "INSERT INTO decjb (deh, cjid, sl, flag) VALUES ('1', 'L1', 1, 0);"
        "INSERT INTO decjb (deh, cjid, sl, flag) VALUES ('1', '2', 2, 3);"
        "INSERT INTO decjb (deh, cjid, sl, flag) VALUES ('2', 'L1', 3, 0);"));
    s->libraries.libversionflag = true;
    s->libraries.libisv3 = true;
    ASSERT_TRUE(sheet::rebuildresources(*s, kItem, QStringLiteral("1")));
    // The inner quota's labour, times its nesting amount, carries its code.
    EXPECT_DOUBLE_EQ(d().scalar(QStringLiteral("SELECT shl FROM hlb WHERE id = ? AND cjid = 'L1' AND deh = '0'"), {kItem})
                         .toDouble(),
                     1);
    EXPECT_DOUBLE_EQ(d().scalar(QStringLiteral("SELECT shl FROM hlb WHERE id = ? AND cjid = 'L1' AND deh = 'N-2'"), {kItem})
                         .toDouble(),
                     6);
    EXPECT_EQ(d().scalar(QStringLiteral("SELECT cjlb1 FROM hlb WHERE id = ? AND cjid = 'L1' AND deh = 'N-2'"), {kItem})
                  .toInt(),
              3);
    // The nested quota's own record: its code, unit price, amount.
    EXPECT_DOUBLE_EQ(amount("N-2"), 2);
    EXPECT_DOUBLE_EQ(value("dedj", "N-2").toDouble(), 50);
    EXPECT_EQ(value("cjlb", "N-2").toInt(), 0);
    // Labour 7 x 99.5 against 100.
    EXPECT_NEAR(amount("rgtz"), 100 - 7 * 99.5, 1e-9);
    // The library file itself was not written: the work table is the
    // connection's own.
    EXPECT_EQ(lib.scalar(QStringLiteral("SELECT count(*) FROM main.jcjs1")).toInt(), 0);
}

// Records of one fill that later records of the same fill read back: a
// machine the quota copies at the price of its parts (200, not the
// library's 400), found again under a code in another case by its nested
// quota, whose machine therefore takes a code of its own; a management fee
// the composition lists itself (no second fee record); per-cent resources
// of both classes; a labour code the project holds in another case at
// another price.
TEST_F(QuotaResources, RecordsOfOneFillSeeEachOther) {
    db::Database& lib = *s->libraries.quotalibdb;
    lib.executeScript(QStringLiteral(
        "INSERT INTO deb VALUES (2, 'N-2', '内层定额', 'm3', 50, 25, 40, 0, 0, 0, 'Ajzzj');"
        "INSERT INTO decjb (deh, cjid, sl, flag) VALUES ('1', 'L1', 1, 0);"
        "INSERT INTO decjb (deh, cjid, sl, flag) VALUES ('1', 'M1', 1, 0);"
        "INSERT INTO decjb (deh, cjid, sl, flag) VALUES ('1', 'G8', 4, 0);"
        "INSERT INTO decjb (deh, cjid, sl, flag) VALUES ('1', 'J1', 1, 0);"
        "INSERT INTO decjb (deh, cjid, sl, flag) VALUES ('1', 'Q3', 5, 0);"
        "INSERT INTO decjb (deh, cjid, sl, flag) VALUES ('1', '2', 2, 3);"
        "INSERT INTO decjb (deh, cjid, sl, flag) VALUES ('2', 'M1', 3, 0);"
        "INSERT INTO decjb (deh, cjid, sl, flag) VALUES ('2', 'j1', 1, 0);"
        "INSERT INTO decjb (deh, cjid, sl, flag) VALUES ('2', 'L1', 1, 0);"
        "INSERT INTO cjphb (phid, cjid, sl) VALUES ('J1', 'C1', 10);"
        "INSERT INTO cjb VALUES ('j1', '小型挖掘机', '', '台班', 400, 400, 0, 3, NULL, NULL);"
        "INSERT INTO cjb VALUES ('G8', '其他费', '', '元', 1, 1, 0, 8, NULL, NULL);"
        "INSERT INTO cjb VALUES ('J1', '挖掘机', '', '台班', 400, 400, 0, 3, NULL, NULL);"
        "INSERT INTO cjb VALUES ('Q3', '其他船机', '', '%', 0, 0, 0, 3, NULL, NULL);"));
    d().execute(QStringLiteral("INSERT INTO hlb (id, cjid, dedj, scdj, shl, cjlb) VALUES (900, 'l1', 90, 90, 1, 1)"));
    s->libraries.libversionflag = true;
    s->libraries.libisv3 = true;
    ASSERT_TRUE(sheet::rebuildresources(*s, kItem, QStringLiteral("1")));
    db::Recordset r = d().query(
        QStringLiteral("SELECT cjid, deh, dedj, shl, cjlb FROM hlb WHERE id = ? ORDER BY stid"), {kItem});
    QStringList rows;
    for (; !r.eof(); r.moveNext())
        rows << QStringLiteral("%1 %2 %3 %4 %5")
                    .arg(r.text(QStringLiteral("cjid")), r.text(QStringLiteral("deh")), r.text(QStringLiteral("dedj")),
                         r.text(QStringLiteral("shl")), r.text(QStringLiteral("cjlb")));
    // Code, nested quota, quota price, amount, kind; in the order written.
    EXPECT_EQ(rows.join(QLatin1Char('|')),
              QStringLiteral("[0]L1 0 99.5 1 1|[0]L1 N-2 99.5 2 1|J1 0 200 1 3|Q3 0 10 5 3|[0]j1 N-2 400 2 3|"
                             "M1 0 24.5 1 4|M1 N-2 25 6 4|G8 0 1 4 8|N-2 N-2 115 2 0|"
                             "rgtz 0 1 -198.5 1|cltz 0 1 135.5 2|jxtz 0 1 -1050 3"));
}

// A batch keeps the library's answers for its run: its fills write what
// fills without kept answers write, and a change of library or of the
// library's layout is read afresh.
TEST_F(QuotaResources, KeptLibraryReadsWriteWhatPlainReadsWrite) {
    ASSERT_TRUE(sheet::rebuildresources(*s, kItem, QStringLiteral("T-1")));
    ASSERT_TRUE(sheet::rebuildresources(*s, 102, QStringLiteral("T-1")));
    const QStringList plain = records(102);
    ASSERT_FALSE(plain.isEmpty());
    std::unique_ptr<db::Database> first;
    {
        sheet::LibraryReadScope scope(*s);
        for (qint64 id : {301, 302}) {
            ASSERT_TRUE(sheet::rebuildresources(*s, id, QStringLiteral("T-1")));
            EXPECT_EQ(records(id), plain) << id;
        }
        // Another library file whose T-1 is labour alone.
        const QString other = tempDir() + QStringLiteral("/other.dde");
        QFile::copy(libpath, other);
        auto lib = std::make_unique<db::Database>();
        lib->open(other, db::OpenMode::ReadWrite);
        lib->execute(QStringLiteral("DELETE FROM decjb WHERE cjid <> 'L1'"));
        first = std::exchange(s->libraries.quotalibdb, std::move(lib));
        ASSERT_TRUE(sheet::rebuildresources(*s, 303, QStringLiteral("T-1")));
        EXPECT_EQ(records(303).filter(QRegularExpression(QStringLiteral("^(B1|M1|Q1) "))), QStringList());
        EXPECT_DOUBLE_EQ(amount("L1", 303), 1);
        // The same library read with a scrambling key.
        const common::ScrambleKey key{0x5A, 0x13, 0xC7, 0x01};
        s->libraries.libv2 = true;
        s->libraries.scramblekey = key;
        s->libraries.quotalibdb->execute(QStringLiteral("UPDATE decjb SET sl = ? WHERE cjid = 'L1'"),
                                         {common::scramble(QStringLiteral("2.5"), key)});
        ASSERT_TRUE(sheet::rebuildresources(*s, 304, QStringLiteral("T-1")));
        EXPECT_DOUBLE_EQ(amount("L1", 304), 2.5);
    }
}

TEST_F(QuotaResources, ScrambledAmountsAreReadWithTheLibrarysKey) {
    const common::ScrambleKey key{0x5A, 0x13, 0xC7, 0x01};
    s->libraries.libv2 = true;
    s->libraries.scramblekey = key;
    db::Database& lib = *s->libraries.quotalibdb;
    lib.execute(QStringLiteral("UPDATE decjb SET sl = ? WHERE cjid = 'L1'"), {common::scramble(QStringLiteral("2.5"), key)});
    lib.execute(QStringLiteral("UPDATE decjb SET sl = ? WHERE cjid = 'B1'"), {common::scramble(QStringLiteral("1"), key)});
    ASSERT_TRUE(sheet::rebuildresources(*s, kItem, QStringLiteral("T-1")));
    EXPECT_DOUBLE_EQ(amount("L1"), 2.5);
    EXPECT_DOUBLE_EQ(amount("B1"), 1);
    EXPECT_DOUBLE_EQ(amount("M1"), 2);  // a plain number passes unchanged
    EXPECT_NEAR(amount("rgtz"), 100 - 2.5 * 99.5, 1e-9);
}

TEST_F(QuotaResources, WorksOnAReadOnlyLibrary) {
    s->libraries.quotalibdb->close();
    s->libraries.quotalibdb->open(libpath, db::OpenMode::ReadOnly);
    ASSERT_TRUE(sheet::rebuildresources(*s, kItem, QStringLiteral("T-1")));
    EXPECT_DOUBLE_EQ(amount("L1"), 1);
    EXPECT_DOUBLE_EQ(amount("rgtz"), 0.5);
}

}  // namespace
}  // namespace gj::test
