// Quantities of takeoff programs appended to sheet 1 as priced quota items:
// the .tkq text file, the steel-bar list through 钢筋配置.gj and a takeoff
// database through the library's .sys script.
#include <QDir>
#include <QFile>

#include "../../sheet/code_entry/code_entry_fixture.h"
#include "exchange/takeoff/takeoff_text.h"
#include "sheet/row_insert.h"
#include "takeoff_fixture.h"
#include "exchange/foreign/import_report.h"
#include "support/escape_at_call.h"
#include "support/other_user.h"
#include "support/project_db.h"

namespace gj::test {
namespace {

class TakeoffText : public CodeEntryFixture {
protected:
    // The quota rows added after the fixture's rows: code, formula, quantity.
    QStringList added() {
        return rowsof(d(), QStringLiteral("SELECT deh, coalesce(jsgs, ''), gcl FROM tjb WHERE id > ? AND lb = '子目' "
                                          "ORDER BY syid"),
                      {kItem});
    }
    // The added rows are priced from the library at the quantity they
    // brought (合价 = 工程量 × 单价) and shown in the grid as stored.
    void pricedandshown() {
        for (const QString& row :
             rowsof(d(), QStringLiteral("SELECT id, deh, gcl, dj, hj FROM tjb WHERE id > ? AND lb = '子目' "
                                        "AND deh IN (SELECT deh FROM tjb WHERE dj > 0)"),
                    {kItem})) {
            const QStringList r = row.split(QLatin1Char('|'));
            SCOPED_TRACE(r[1].toStdString());
            const int at = gridrow(1, r[0].toLongLong());
            EXPECT_GE(at, 0);
            // The product rounded to the cent.
            EXPECT_NEAR(r[4].toDouble(), r[2].toDouble() * r[3].toDouble(), 0.005 + 1e-6);
            if (at >= 0) {
                EXPECT_NEAR(g(1).text(at, 10).toDouble(), r[4].toDouble(), 0.005);
            }
        }
        EXPECT_EQ(d().scalar(QStringLiteral("SELECT count(*) FROM tjb WHERE id > ? AND lb = '子目' AND dj <= 0 "
                                            "AND deh LIKE 'A%'"),
                             {kItem})
                      .toInt(),
                  0);
    }
};

TEST_F(TakeoffText, EntriesAsTheTextSplitsThem) {
    EXPECT_EQ(exchange::readtextentries(QStringLiteral("\"A1-5|25,5|\",A3-19|2.5|\r\n\n  x , \"y\"z\n"), 100),
              QStringList({"A1-5|25,5|", "A3-19|2.5|", "x", "y"}));
    // At most as many entries as asked, wherever they stand.
    QString many;
    for (int i = 1; i <= 2001; ++i) many += QStringLiteral("A1-5|%1|%2").arg(i).arg(i % 2 ? "," : "\n");
    const QStringList read = exchange::readtextentries(many, 2000);
    ASSERT_EQ(read.size(), 2000);
    EXPECT_EQ(read.last(), QStringLiteral("A1-5|2000|"));
    // The entries past those asked for are counted, however they are
    // written, but for those that hold nothing; none past them is none.
    struct Case {
        const char* text;
        int most;
        QStringList read;
        qsizetype unread;
    };
    const QList<Case> cases = {
        {"a,b,c\nd", 2, {"a", "b"}, 2},
        {"a,b\n\n\"c,d\",e\r\n  f ,", 1, {"a"}, 4},
        {"a,,\"\",b", 1, {"a"}, 1},
        {"a,b", 2, {"a", "b"}, 0},
        {"a,b", 5, {"a", "b"}, 0},
        {"", 0, {}, 0},
        {"a", 0, {}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        qsizetype unread = -1;
        EXPECT_EQ(exchange::readtextentries(QString::fromUtf8(c.text), c.most, &unread), c.read);
        EXPECT_EQ(unread, c.unread);
    }
    qsizetype unread = 0;
    EXPECT_EQ(exchange::readtextentries(many, 2000, &unread), read);
    EXPECT_EQ(unread, 1);  // and the comma after it ends an empty one
}

// 25 of a quota in 100m3 is the formula (25*1)/100 and 0.25; a unit without
// a number divides by 1; ".5" reads as 0.5. An entry without "|" or with a
// quantity that is no number adds nothing; a code in no library keeps its
// quantity.
TEST_F(TakeoffText, EachEntryIsAQuotaRowInQuotaUnits) {
    cursor(kItem);
    const QString path = fixture(QStringLiteral("takeoff/钢筋.tkq"));
    const exchange::TakeoffReport r = exchange::importtakeofftext(*s, path);
    EXPECT_EQ(r.added, 4);
    EXPECT_EQ(added(), QStringList({"A1-5|(25*1)/100|0.25", "A3-19|(2.5*1)/1|2.5", "A1-1|(0.5*1)/100|0.005",
                                    "|(3*1)/1|3"}));
    ASSERT_EQ(r.skipped.size(), 2) << r.skipped.join('\n').toStdString();
    EXPECT_TRUE(r.skipped[0].startsWith(QStringLiteral("A1-1: 工程量[1;DROP]")));
    EXPECT_TRUE(r.skipped[1].startsWith(QStringLiteral("ZZ-9")));
    pricedandshown();
}

// Into a sheet without a 工程 row every entry is refused alike: the refusal
// is told once (not once for each of 2,000 entries) and nothing is added.
TEST_F(TakeoffText, AnEntryRefusedStopsTheImportAndIsToldOnce) {
    d().execute(QStringLiteral("DELETE FROM tjb WHERE glid = 3 AND bg = 1"));
    g(1).setRowCount(2);  // the heading rows alone
    s->optionflags[36] = 1;  // items without bills allowed: the 工程 row is what is missing
    QString text;
    for (int k = 1; k <= 2000; ++k) text += QStringLiteral("A1-5|%1|,").arg(k);
    const QString path = tempDir() + QStringLiteral("/很多.tkq");
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text.toUtf8());
    f.close();
    prompts().clear();
    const exchange::TakeoffReport r = exchange::importtakeofftext(*s, path);
    EXPECT_EQ(prompts().texts(), QStringList{sheet::kNeedHeading});
    EXPECT_EQ(r.added, 0);
    EXPECT_TRUE(r.skipped.isEmpty());
    EXPECT_FALSE(r.failed.isEmpty());
    EXPECT_EQ(d().scalar(QStringLiteral("SELECT count(*) FROM tjb WHERE glid = 3 AND bg = 1")).toInt(), 0);
}

// A long file shows its entries on the progress bar; Esc pressed midway
// stops the import with the project's rows as they were.
TEST_F(TakeoffText, EscapeMidwayLeavesTheSheetAsItWas) {
    cursor(kItem);
    QString text;
    for (int k = 1; k <= 40; ++k) text += QStringLiteral("A1-5|%1|,").arg(k);
    const QString path = tempDir() + QStringLiteral("/四十条.tkq");
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text.toUtf8());
    f.close();
    const QString all = QStringLiteral("SELECT * FROM tjb ORDER BY id");
    const QStringList before = rowsof(d(), all);
    {
        EscapeAtCall esc([](int value, int maximum) { return maximum == 40 && value == 20; });
        prompts().clear();
        const exchange::TakeoffReport r = exchange::importtakeofftext(*s, path);
        EXPECT_TRUE(esc.pressed);
        EXPECT_TRUE(esc.ended);
        int furthest = 0;
        for (const auto& [value, maximum] : esc.seen)
            if (maximum == 40) furthest = qMax(furthest, value);
        EXPECT_EQ(furthest, 20) << "stopped where it was pressed";
        EXPECT_EQ(r.added, 0);
        EXPECT_EQ(r.failed, exchange::kImportStopped);
        EXPECT_EQ(prompts().texts(), QStringList{exchange::kImportStopped});
    }
    EXPECT_EQ(rowsof(d(), all), before);
}

// A file that brings nothing is told once, in Chinese, and changes nothing.
TEST_F(TakeoffText, AFileWithoutEntriesIsTold) {
    const QString folder = tempDir();
    const auto written = [&](const char* name, const QByteArray& bytes) {
        const QString path = QDir(folder).filePath(QString::fromUtf8(name));
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    };
    const test::ClosedFiles closed(folder, QStringLiteral("钢筋.tkq"), "A1-5|25|");
    struct Case {
        const char* what;
        QString path;
        QString said;
    };
    const QList<Case> cases = {
        {"missing", QDir(folder).filePath(QStringLiteral("没有.tkq")), QStringLiteral("不存在")},
        {"empty", written("空.tkq", ""), QStringLiteral("没有可以导入的数据")},
        {"no entry with a bar", written("无竖线.tkq", "A1-5,25\r\nA1-6"), QStringLiteral("没有可以导入的数据")},
        {"no quantity", written("无数量.tkq", "A1-5|abc|"), QStringLiteral("工程量[abc]不是数值")},
        {"a folder", folder, QStringLiteral("是一个文件夹")},
        {"in a closed folder", closed.infolder, QStringLiteral("没有权限读取")},
        {"another user's", closed.closed, QStringLiteral("没有权限读取")},
    };
    const QStringList rows = rowsof(d(), QStringLiteral("SELECT id FROM tjb ORDER BY id"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        prompts().clear();
        exchange::TakeoffReport r;
        {
            const AsAnotherUser other;
            r = exchange::importtakeofftext(*s, c.path);
        }
        ASSERT_EQ(prompts().texts().size(), 1) << prompts().texts().join('|').toStdString();
        EXPECT_TRUE(prompts().texts()[0].contains(c.said)) << prompts().texts()[0].toStdString();
        EXPECT_EQ(r.added, 0);
        EXPECT_TRUE(r.skipped.isEmpty());
        EXPECT_EQ(rowsof(d(), QStringLiteral("SELECT id FROM tjb ORDER BY id")), rows);
    }
}

// The steel-bar list through the demo mapping: an unknown code adds nothing
// and the next one goes on; a library without a mapping is told.
TEST_F(TakeoffText, SteelListThroughTheMapping) {
    cursor(kItem);
    const QString list = fixture(QStringLiteral("takeoff/柱.vxgj"));
    const exchange::TakeoffReport r = exchange::importsteellist(*s, dataBuild(), list);
    EXPECT_EQ(r.added, 2);
    EXPECT_EQ(added(), QStringList({"A3-19||1.5", "A3-21||0.75"}));
    ASSERT_EQ(r.skipped.size(), 1);
    EXPECT_TRUE(r.skipped[0].startsWith(QStringLiteral("XX99")));
    pricedandshown();

    s->quotalibname = QStringLiteral("另一定额库");
    EXPECT_EQ(exchange::importsteellist(*s, dataBuild(), list).added, 0);
    EXPECT_EQ(prompts().texts(), QStringList{exchange::kSteelNotForLibrary});
    // Without 钢筋配置.gj nothing happens and nothing is told.
    prompts().clear();
    s->quotalibname = QStringLiteral("演示建筑装饰定额");
    EXPECT_EQ(exchange::importsteellist(*s, tempDir(), list).added, 0);
    EXPECT_TRUE(prompts().texts().isEmpty());
}

// A takeoff database through the library's script: only the section whose
// header is in the path applies; a mapping sums its field over the rows
// where it is not empty, and a sum of 0 adds nothing.
TEST_F(TakeoffText, TakeoffDatabaseThroughTheLibraryScript) {
    const QString file = takeofffile();
    cursor(kItem);
    const exchange::TakeoffReport r = exchange::importsteellist(*s, dataBuild(), file);
    EXPECT_TRUE(r.failed.isEmpty()) << r.failed.toStdString();
    EXPECT_EQ(added(), QStringList({"A1-5||150", "A3-21||1.25"}));
    pricedandshown();

    // A script line that is no single SELECT of the table ends the import
    // with nothing added.
    const QString home = tempDir() + QStringLiteral("/home");
    QDir().mkpath(home);
    QFile script(home + QStringLiteral("/演示建筑装饰定额.sys"));
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    script.write("#qfmd\npw\n@构件工程量\nA1-5\\where 1 = 1; DELETE FROM 构件工程量\\3\n");
    script.close();
    const int before = int(added().size());
    EXPECT_FALSE(exchange::importsteellist(*s, home, file).failed.isEmpty());
    EXPECT_EQ(added().size(), before);
}

}  // namespace
}  // namespace gj::test
