// The tender file: what each box keeps, and a file that cannot be written
// leaving the estimate alone.
#include <QDir>
#include <QFile>
#include <memory>

#include "exchange/tender/tender_file.h"
#include "platform/db/database.h"
#include "project/password.h"
#include "project/project_copy.h"
#include "project/project_session.h"
#include "support/project_db.h"
#include "support/test_support.h"

namespace gj::test {
namespace {

// Builds one small estimate in a working database, strips it through cleartenderdata and compares
// the tables left behind with expected strings. The first tests call that function and
// tenderfilepath directly, each building its own data. The derived fixture runs the whole
// maketenderfile command with save and save-as callbacks that record their order, so a test can
// tell a cancelled, failed, in-place or written run apart. The session's database is the shared
// state: clearing destroys data in it, so an estimate must be built, and for the command saved,
// before it is stripped.
class TenderFile : public ::testing::Test {
protected:
    std::unique_ptr<project::ProjectSession> s = std::make_unique<project::ProjectSession>(0);
    // Looks the database up through the session at each call, so the checks read whatever
    // projectdb holds at that moment, also after a command has put the estimate back.
    db::Database& d() { return *s->projectdb; }

    // A unit with a heading, a bill with a work content, a quota item with
    // resources, a conversion, an item fee and quantity lines, an item-fee
    // row, and a price list with a main material, a material for bid
    // evaluation, an owner-supplied material and a plain one.
    void estimate(const QString& path = {}) {
        newprojectdb(*s, path);
        // The unit under which the rows below are filed: their glid is 3 as well.
        s->curunit = 3;
        d().execute(QStringLiteral("INSERT INTO gcgl (stid, syid, mc, lb) VALUES (1, '001', '教学楼', NULL), "
                                   "(3, '001001', '土建', '工程量清单计价')"));
        // Amounts agree with quantity and price, 150 × 6 = 900 for the bill and the item. The
        // item's formula is the text L*B, unlike the bill's 150, so a blanked formula and a kept
        // one can be told apart.
        d().execute(QStringLiteral(
            "INSERT INTO tjb (id, glid, bg, syid, lb, lbid, delb, deh, mc, gcl, jsgs, dj, hj, zcf, jgc, zjid) VALUES "
            "(1, 3, 1, 1, '分部', 1, 0, '', '土石方工程', 0, '', 0, 900, 0, 0, 1),"
            "(2, 3, 1, 2, '清单', 2, 2, '010101003001', '挖沟槽土方', 150, '150', 6, 900, 0, 0, 1),"
            "(3, 3, 1, 3, '内容', 3, 3, '', '挖土', 0, '', 0, 0, 0, 0, 1),"
            "(4, 3, 1, 4, '子目', 3, 3, 'A1-5', '人工挖沟槽', 150, 'L*B', 6, 900, 2, 3, 1),"
            "(5, 3, 1, 5, '费用', 3, 3, 'FY', '其他费用', 1, '', 10, 10, 0, 0, 1)"));
        // The two prices differ on purpose: 110 left in scdj means the market price was kept, 80
        // means it fell back to dedj.
        d().execute(QStringLiteral("INSERT INTO hlb (id, cjid, dedj, scdj, shl) VALUES (4, 'R1', 80, 110, 0.5)"));
        d().execute(QStringLiteral("INSERT INTO hsb (id, lb, nr) VALUES (4, 1, '*1.1')"));
        d().execute(QStringLiteral("INSERT INTO gcf (id, mc) VALUES (4, '超高')"));
        d().execute(QStringLiteral("INSERT INTO gcl (id, row, gs, gcl) VALUES (4, 1, '10*15', 150)"));
        d().execute(QStringLiteral("INSERT INTO cjhlb (id, cjid) VALUES (4, 'M1')"));
        d().execute(QStringLiteral(
            "INSERT INTO cjb (cjid, mc, dedj, scdj, zc, zcf) VALUES ('R1', '普工', 80, 110, 0, NULL), "
            "('M1', '钢筋', 3000, 4200, 1, NULL), ('M2', '水泥', 300, 400, 0, '评标材料'), "
            "('M3', '砂', 50, 70, 0, '甲供材')"));
        // The same four resources and prices as cjb, since one expected string is later compared
        // with both tables.
        d().execute(QStringLiteral("INSERT INTO rcj (cjid, dedj, scdj, zc, zcf) VALUES ('R1', 80, 110, 0, NULL), "
                                   "('M1', 3000, 4200, 1, NULL), ('M2', 300, 400, 0, '评标材料'), "
                                   "('M3', 50, 70, 0, '甲供材')"));
        d().execute(QStringLiteral("INSERT INTO hzb (glid, syid, je) VALUES (3, 0, 1234)"));
        d().execute(QStringLiteral("INSERT INTO xtbl (glid, syid, bl, je) VALUES (3, '1', 'zj', 999)"));
        d().execute(QStringLiteral("INSERT INTO gcxx (bl, nr, syid) VALUES ('zj', '12345', '0107'), "
                                   "('ysmc', '教学楼', '0101')"));
        d().execute(QStringLiteral("INSERT INTO xtxx (mc, nr) VALUES ('计价方式', '3')"));
    }
    // Rows are joined by commas and the columns within a row by bars, so two rows of one column
    // read "0,0" and one row of five columns reads "80|0|0|1|1".
    QString list(const QString& sql) { return rowsof(d(), sql).join(QLatin1Char(',')); }
};

// What each set of boxes leaves in the file.
TEST_F(TenderFile, BoxesKeepWhatTheySay) {
    struct Case {
        const char* what;
        exchange::TenderOptions options;
        const char* rows;        // tjb id|gcl|jsgs|dj
        const char* details;     // hlb scdj, hsb, gcf, gcl, cjhlb counts
        const char* pricelist;   // cjb cjid|scdj
        const char* zjid;        // distinct zjid of tjb
    };
    exchange::TenderOptions defaults;
    exchange::TenderOptions everything;
    // The three material boxes are not set here; M1, M2 and M3 staying in the expected price list
    // shows that they are on by default.
    everything.items = everything.quantities = everything.marketprices = everything.conversions =
        everything.itemfees = true;
    exchange::TenderOptions itemsonly;
    itemsonly.items = true;
    // Each of these boxes governs one material of the price list; with all three off M1, M2 and M3
    // go and only R1 is left.
    itemsonly.mainmaterials = itemsonly.bidmaterials = itemsonly.ownersupplied = false;
    // Sub-options ticked under an unticked 1.导出定额子目 count for nothing.
    exchange::TenderOptions subsonly = everything;
    subsonly.items = false;
    // In the items-only case row 4 goes from 150|L*B|6 to 0||0 and its resource from 110 to 80,
    // while the bill keeps its 150. Where items are dropped, rows 4 and 5 vanish and the price
    // list stays at market prices. zjid becomes 0 only where items are kept.
    const Case cases[] = {
        {"defaults", defaults, "1|0||0,2|150|150|0,3|0||0", "|0|0|0|0", "M1|4200,M2|400,M3|70,R1|110", "1"},
        {"everything kept", everything, "1|0||0,2|150|150|6,3|0||0,4|150|L*B|6,5|1||10", "110|1|1|1|1",
         "M1|4200,M2|400,M3|70,R1|110", "0"},
        {"items without their details", itemsonly, "1|0||0,2|150|150|0,3|0||0,4|0||0", "80|0|0|1|1", "R1|80", "0"},
        {"sub-options without items", subsonly, "1|0||0,2|150|150|0,3|0||0", "|0|0|0|0",
         "M1|4200,M2|400,M3|70,R1|110", "1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Built anew for each case, because the clearing of the case before has already removed
        // rows and prices.
        estimate();
        exchange::cleartenderdata(d(), c.options);
        EXPECT_EQ(list(QStringLiteral("SELECT id, gcl, coalesce(jsgs, ''), dj FROM tjb ORDER BY id")),
                  QString::fromUtf8(c.rows));
        // max over an empty hlb is null and coalesce turns it into an empty text, so details that
        // begin with a bar mean no resource rows are left.
        const QString details = list(QStringLiteral("SELECT (SELECT coalesce(max(scdj), '') FROM hlb), "
                                                    "(SELECT count(*) FROM hsb), (SELECT count(*) FROM gcf), "
                                                    "(SELECT count(*) FROM gcl), (SELECT count(*) FROM cjhlb)"));
        EXPECT_EQ(details, QString::fromUtf8(c.details));
        EXPECT_EQ(list(QStringLiteral("SELECT cjid, scdj FROM cjb ORDER BY cjid")),
                  QString::fromUtf8(c.pricelist));
        EXPECT_EQ(list(QStringLiteral("SELECT cjid, scdj FROM rcj ORDER BY cjid")),
                  QString::fromUtf8(c.pricelist));
        EXPECT_EQ(list(QStringLiteral("SELECT DISTINCT zjid FROM tjb")), QString::fromUtf8(c.zjid));
        // Amounts are cleared and the mode is 投标 whatever the boxes.
        EXPECT_EQ(list(QStringLiteral("SELECT je FROM hzb UNION ALL SELECT je FROM xtbl")), QStringLiteral("0,0"));
        // Ordered by syid, 0101 comes before 0107: the project name survives and the amount 12345
        // becomes 0.
        EXPECT_EQ(list(QStringLiteral("SELECT nr FROM gcxx ORDER BY syid")), QStringLiteral("教学楼,0"));
        EXPECT_EQ(list(QStringLiteral("SELECT nr FROM xtxx WHERE mc = '计价方式'")), QStringLiteral("2"));
    }
}

// A password typed becomes the project's, stored hashed; none leaves the
// project's own. A table an older project lacks is passed over.
TEST_F(TenderFile, PasswordAndOlderProjects) {
    estimate();
    project::setprojectpassword(d(), QStringLiteral("old"));
    // Stands for a project made without this table; the clearing below must get through all the
    // same.
    d().execute(QStringLiteral("DROP TABLE qtgzf"));
    exchange::cleartenderdata(d(), {});
    const QString kept = list(QStringLiteral("SELECT nr FROM xtxx WHERE mc = '密码'"));
    EXPECT_TRUE(project::verifypassword(kept, QStringLiteral("old")));

    exchange::TenderOptions o;
    o.password = QStringLiteral("招标123");
    // A second clearing of the same database, so it also has to work on data already stripped. The
    // new password takes the place of "old".
    exchange::cleartenderdata(d(), o);
    const QString stored = list(QStringLiteral("SELECT nr FROM xtxx WHERE mc = '密码'"));
    EXPECT_TRUE(project::ispasswordhash(stored));
    EXPECT_FALSE(stored.contains(QStringLiteral("招标123")));
    EXPECT_TRUE(project::verifypassword(stored, QStringLiteral("招标123")));
}

TEST_F(TenderFile, PathOfTheTenderFile) {
    const QString home = QStringLiteral("/p");
    EXPECT_EQ(exchange::tenderfilepath(home, QStringLiteral("教学楼")), QStringLiteral("/p/我的工程文件/教学楼(投标文件).vxqd"));
    // The empty path is the signal that the name already carries the tender mark; without it the
    // mark would be added twice.
    EXPECT_TRUE(exchange::tenderfilepath(home, QStringLiteral("教学楼(投标文件)")).isEmpty());
}

// The whole command on a session: saved first, statements, then the save
// as; a save as that fails brings back the estimate as saved.
class TenderCommand : public TenderFile {
protected:
    QString userfile;
    QStringList calls;
    bool saveasworks = true;
    exchange::TenderServices services;

    void SetUp() override {
        userfile = tempDir() + QStringLiteral("/教学楼.vxqd");
        // The working database is a file apart from the user's, so stripping it cannot reach the
        // saved estimate until a save copies it over.
        estimate(tempDir() + QStringLiteral("/working.db"));
        s->projectpath = userfile;
        services.programfolder = programFolder();
        // Copies the working database to the session's current path, so where a save lands depends
        // on whether a save-as has moved that path before it.
        services.save = [this](project::ProjectSession& session) {
            calls << QStringLiteral("save");
            project::copyprojectfile(*session.projectdb, session.projectpath);
            return true;
        };
        // Only moves the session's path and writes no file; the save that follows does the
        // writing. The path is logged relative to the program folder to keep the expected text
        // free of temporary folder names.
        services.saveas = [this](project::ProjectSession& session, const QString& file) {
            calls << QStringLiteral("saveas ") + QDir(programFolder()).relativeFilePath(file);
            if (saveasworks) session.projectpath = file;
            return saveasworks;
        };
    }
    int quotarows() { return d().scalar(QStringLiteral("SELECT count(*) FROM tjb WHERE lb = '子目'")).toInt(); }
};

TEST_F(TenderCommand, SavedThenWrittenAsTheTenderFile) {
    const exchange::TenderResult r = exchange::maketenderfile(*s, {}, services);
    EXPECT_EQ(r.outcome, exchange::TenderOutcome::Written);
    // The first save puts the full estimate in the user's file, the save-as moves the path, and
    // the second save writes the stripped data to the tender file.
    EXPECT_EQ(calls, QStringList({"save", "saveas 我的工程文件/教学楼(投标文件).vxqd", "save"}));
    EXPECT_EQ(quotarows(), 0);
    EXPECT_EQ(s->pricingmode, 2);
    // The user's file keeps the estimate.
    db::Database user;
    // Opened from disk through its own connection, since the session's database no longer has the
    // quota item.
    user.open(userfile, db::OpenMode::ReadOnly);
    EXPECT_EQ(user.scalar(QStringLiteral("SELECT count(*) FROM tjb WHERE lb = '子目'")).toInt(), 1);
}

TEST_F(TenderCommand, AFailedSaveAsLeavesTheEstimate) {
    saveasworks = false;
    // Matches the stored 计价方式 of 3, so a session left at the tender's 2 after the failure would
    // show.
    s->pricingmode = 3;
    const exchange::TenderResult r = exchange::maketenderfile(*s, {}, services);
    EXPECT_EQ(r.outcome, exchange::TenderOutcome::Failed);
    EXPECT_EQ(quotarows(), 1);
    EXPECT_EQ(list(QStringLiteral("SELECT nr FROM xtxx WHERE mc = '计价方式'")), QStringLiteral("3"));
    EXPECT_EQ(s->pricingmode, 3);
}

TEST_F(TenderCommand, AnExistingTenderFileIsReplacedOnlyWhenTheUserSaysSo) {
    QDir().mkpath(programFolder() + QStringLiteral("/我的工程文件"));
    QFile f(programFolder() + QStringLiteral("/我的工程文件/教学楼(投标文件).vxqd"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    prompts().answer(ui::Answer::No);
    EXPECT_EQ(exchange::maketenderfile(*s, {}, services).outcome, exchange::TenderOutcome::Cancelled);
    EXPECT_EQ(quotarows(), 1);
    // The question comes after the save but before any clearing: refusing it leaves the estimate
    // saved and the quota item in place.
    EXPECT_EQ(calls, QStringList({"save"}));
    ASSERT_EQ(prompts().texts().size(), 1);
    EXPECT_TRUE(prompts().firsttext().contains(QStringLiteral("已存在,是否替换?")));

    prompts().answer(ui::Answer::Yes);
    EXPECT_EQ(exchange::maketenderfile(*s, {}, services).outcome, exchange::TenderOutcome::Written);
    EXPECT_EQ(quotarows(), 0);
}

TEST_F(TenderCommand, ATenderFileOfATenderFileStaysInTheWorkingCopy) {
    userfile = tempDir() + QStringLiteral("/教学楼(投标文件).vxqd");
    s->projectpath = userfile;
    EXPECT_EQ(exchange::maketenderfile(*s, {}, services).outcome, exchange::TenderOutcome::InPlace);
    // With no tender path there is no save-as and no second save. The only save comes before the
    // clearing, so the stripped data is in the working database alone and the file on disk still
    // has the full estimate.
    EXPECT_EQ(calls, QStringList({"save"}));
    EXPECT_EQ(quotarows(), 0);
}

TEST_F(TenderCommand, NothingWithoutTheSave) {
    // A save that reports false must end the command before anything is cleared, as there would be
    // no saved estimate to return to.
    services.save = [](project::ProjectSession&) { return false; };
    EXPECT_EQ(exchange::maketenderfile(*s, {}, services).outcome, exchange::TenderOutcome::Cancelled);
    EXPECT_EQ(quotarows(), 1);
}

}  // namespace
}  // namespace gj::test
