// On a small priced project made with the program's own code entry (two
// quota items A1-5 and A2-4 under two bills of the demo bill template): the
// construction periods of items (tags on the resource codes, labels, mixes
// and machines, restoring, the resource summary listing tagged codes apart)
// and the cost of a period from a recalculated copy of the project.
#include <QDir>
#include <QFileInfo>

#include "priced_project.h"
#include "prices/resource_summary.h"
#include "project/project_copy.h"
#include "project/project_schema.h"
#include "tools/progress/item_periods.h"
#include "tools/progress/period_cost.h"
#include "tools/progress/progress_file.h"
#include "tools/progress/progress_quantities.h"

namespace gj::test {
namespace {

struct CodeCase {
    const char* code;
    const char* period;
    const char* tagged;
    const char* restored;
};

TEST(ItemPeriodCodes, TagsAtTheEndOfTheBase) {
    const std::vector<CodeCase> cases = {
        {"C0101", "q1", "C0101q1", "C0101"},
        {"C0101-2", "q1", "C0101q1-2", "C0101-2"},
        // A tag already there is replaced, the suffix kept.
        {"C0101q1", "q2", "C0101q2", "C0101"},
        {"C0101q2-2", "q1", "C0101q1-2", "C0101-2"},
        {"C0101q12-a-b", "q3", "C0101q3-a-b", "C0101-a-b"},
        // A letter q of the code's own is no tag.
        {"Cq0101", "q1", "Cq0101q1", "Cq0101"},
        {"qa01", "q1", "qa01q1", "qa01"},
        {"", "q1", "q1", ""},
    };
    for (const CodeCase& c : cases) {
        const QString code = QString::fromUtf8(c.code), period = QString::fromUtf8(c.period);
        EXPECT_EQ(tools::taggedcode(code, period), QString::fromUtf8(c.tagged)) << c.code;
        EXPECT_EQ(tools::untaggedcode(code, period), QString::fromUtf8(c.restored)) << c.code;
    }
    EXPECT_EQ(tools::withoutlabel(QStringLiteral("水泥{第一期}{x}")), QStringLiteral("水泥"));
    const tools::ItemPeriod third = tools::itemperiodof(QStringLiteral("q3:第三期"));
    EXPECT_EQ(third.code + "|" + third.name, QStringLiteral("q3|第三期"));
    const tools::ItemPeriod empty = tools::itemperiodof(QString());
    EXPECT_EQ(empty.code + "|" + empty.name, QStringLiteral("q1|"));
    EXPECT_EQ(tools::itemperiodlist().first(), QStringLiteral("q1:第一期"));
    EXPECT_EQ(tools::itemperiodlist().size(), 8);
}

TEST_F(PricedProject, ItemPeriodsTagRestoreAndListApart) {
    // Rows the tags leave alone: an adjustment row, a fee in 元, a class above 6.
    d().execute(QStringLiteral("INSERT INTO hlb (id, cjid, mc, cjlb, dw, shl, xs) VALUES "
                               "(?, 'rgtz', '人工调整', 1, '元', 1, 1), (?, 'QT01', '其他费', 2, '元', 1, 1), "
                               "(?, 'GL01', '管理费', 8, '%', 1, 1)"),
                {kItem, kItem, kItem});
    const QStringList before = codes(kItem);
    const QString machine =
        d().scalar(QStringLiteral("SELECT cjid FROM hlb WHERE id = ? AND cjlb = 3"), {kItem}).toString();
    ASSERT_FALSE(machine.isEmpty());
    const int parts = d().scalar(QStringLiteral("SELECT count(*) FROM cjphb WHERE phid = ?"), {machine}).toInt();
    ASSERT_GT(parts, 0) << "the machine has a composition";

    tools::ItemPeriodRun run;
    run.period = tools::itemperiodof(QStringLiteral("q1:第一期"));
    run.labelresources = true;
    EXPECT_TRUE(tools::applyitemperiods(d(), {kItem}, run).isEmpty());  // item names unchanged
    // The quota's labour, materials and machine are tagged; its adjustment
    // row jxtz, its fee row glf and the added rows are not.
    const QStringList untouched = {"jxtz", "glf", "rgtz", "QT01", "GL01"};
    QStringList expected;
    int tagged = 0;
    for (const QString& line : before) {
        const QString code = line.section(QLatin1Char('|'), 0, 0), name = line.section(QLatin1Char('|'), 1);
        if (untouched.contains(code)) {
            expected << line;
        } else {
            expected << tools::taggedcode(code, QStringLiteral("q1")) + "|" + name + "{第一期}";
            ++tagged;
        }
    }
    ASSERT_GE(tagged, 3);
    EXPECT_EQ(codes(kItem), expected);
    // The machine's composition is copied to its tagged code.
    EXPECT_EQ(rowsof(d(), QStringLiteral("SELECT cjid, sl FROM cjphb WHERE phid = ? ORDER BY cjid"), {machine + "q1"}),
              rowsof(d(), QStringLiteral("SELECT cjid, sl FROM cjphb WHERE phid = ? ORDER BY cjid"), {machine}));

    // The resource summary lists the tagged codes apart from the same
    // resources of the other item.
    ASSERT_TRUE(prices::rcj(*s, 1));
    const QString labour =
        d().scalar(QStringLiteral("SELECT cjid FROM hlb WHERE id = ? AND cjlb = 1 ORDER BY stid"), {kItem2}).toString();
    ASSERT_FALSE(labour.isEmpty());
    EXPECT_EQ(d().scalar(QStringLiteral("SELECT count(*) FROM rcj WHERE cjid = ?"), {labour + "q1"}).toInt(), 1)
        << labour.toStdString();
    EXPECT_EQ(d().scalar(QStringLiteral("SELECT count(*) FROM rcj WHERE cjid = ?"), {labour}).toInt(), 1);
    const double taggedqty =
        d().scalar(QStringLiteral("SELECT shl FROM rcj WHERE cjid = ?"), {labour + "q1"}).toDouble();
    const double itemqty = d().scalar(QStringLiteral("SELECT sum(t.gcl * h.shl * h.xs) FROM hlb h JOIN tjb t ON "
                                                     "t.id = h.id WHERE h.id = ? AND h.cjid = ?"),
                                      {kItem, labour + "q1"})
                               .toDouble();
    EXPECT_NEAR(taggedqty, itemqty, 1e-9);

    // Period q2 over q1 replaces the tag; OK without labels keeps old labels;
    // the item name is labelled when asked.
    run.period = tools::itemperiodof(QStringLiteral("q2:第二期"));
    run.labelresources = false;
    run.labelitems = true;
    const QMap<qint64, QString> names = tools::applyitemperiods(d(), {kItem}, run);
    ASSERT_EQ(names.size(), 1);
    EXPECT_TRUE(names.value(kItem).endsWith(QStringLiteral("{第二期}")));
    EXPECT_FALSE(names.value(kItem).contains(QStringLiteral("{第一期}")));
    EXPECT_EQ(d().scalar(QStringLiteral("SELECT count(*) FROM hlb WHERE id = ? AND cjid LIKE '%q2%' "
                                        "AND mc LIKE '%{第一期}'"),
                         {kItem})
                  .toInt(),
              tagged);

    // Restoring takes tags and labels away; the copied compositions stay.
    run.restore = true;
    const QMap<qint64, QString> restored = tools::applyitemperiods(d(), {kItem, 0, 999}, run);
    EXPECT_EQ(codes(kItem), before);
    EXPECT_FALSE(restored.value(kItem).contains(QLatin1Char('{')));
    EXPECT_GT(d().scalar(QStringLiteral("SELECT count(*) FROM cjphb WHERE phid = ?"), {machine + "q1"}).toInt(), 0);
}

TEST_F(PricedProject, PeriodCostFromARecalculatedCopy) {
    const double total = tools::projecttotals(d()).total;
    ASSERT_GT(total, 0);
    const QString projectpath = tempDir() + QStringLiteral("/演示工程.vxqd");
    project::copyprojectfile(d(), projectpath);
    const QByteArray original = [&] {
        QFile f(projectpath);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();

    db::Database progress;
    const QString file = tempDir() + QStringLiteral("/演示工程.vxjd");
    ASSERT_TRUE(QFile::copy(dataBuild() + QStringLiteral("/进度管理.vxjd"), file));
    QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner);
    progress.open(file, db::OpenMode::ReadWrite);
    tools::setprogressproject(progress, projectpath);
    tools::divideperiods(progress, projectpath, QStringLiteral("2024年3月"), 3, QStringLiteral("月"), 2026);
    EXPECT_EQ(progress.scalar(QStringLiteral("SELECT zj FROM gcxx WHERE syid = 1")).toDouble(), total);
    const QStringList ps = tools::periods(progress);
    ASSERT_EQ(ps.size(), 3);
    // Period 1 holds every quantity; period 2 half of each row of chapter A
    // and nothing of B; period 3 nothing.
    for (db::Recordset rs = progress.query(QStringLiteral("SELECT id, gcl, zj FROM tjb")); !rs.eof(); rs.moveNext()) {
        const qint64 id = rs.field(QStringLiteral("id")).toLongLong();
        ASSERT_TRUE(tools::setperiodquantity(progress, id, ps[0], rs.field(QStringLiteral("gcl")).toString()));
        if (rs.text(QStringLiteral("zj")) == QLatin1String("A")) {
            ASSERT_TRUE(
                tools::setperiodquantity(progress, id, ps[1], num::plainText(rs.number(QStringLiteral("gcl")) / 2)));
        }
    }

    const QString home = dataBuild();
    const tools::PeriodProject full = tools::periodcost(progress, projectpath, ps[0], home, QString());
    ASSERT_TRUE(full.ok) << full.message.toStdString();
    EXPECT_NEAR(full.total, total, 0.005);
    EXPECT_EQ(tools::periodfield(progress, ps[0], QStringLiteral("gq")), num::plainText(num::roundHalfAway(total, 2)));

    const tools::PeriodProject half = tools::periodcost(progress, projectpath, ps[1], home, QString());
    ASSERT_TRUE(half.ok) << half.message.toStdString();
    EXPECT_GT(half.total, 0);
    EXPECT_LT(half.total, total);
    const tools::PeriodProject none = tools::periodcost(progress, projectpath, ps[2], home, QString());
    ASSERT_TRUE(none.ok);
    EXPECT_LT(none.total, half.total);

    // The project file itself is only read.
    QFile f(projectpath);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), original);

    // 工期修改: the period's project as a file, its items carrying the
    // period's quantities; a failure leaves an existing file as it was.
    const QString target = tools::periodprojectfor(tempDir(), ps[1]);
    QDir().mkpath(QFileInfo(target).absolutePath());
    const tools::PeriodProject kept =
        tools::buildperiodproject(progress, projectpath, ps[1], target, home, QString());
    ASSERT_TRUE(kept.ok) << kept.message.toStdString();
    EXPECT_NEAR(kept.total, half.total, 0.005);
    {
        db::Database made;
        made.open(target, db::OpenMode::ReadOnly);
        EXPECT_TRUE(project::checkprojectfile(made).ok());
        EXPECT_EQ(made.scalar(QStringLiteral("SELECT gcl FROM tjb WHERE id = ?"), {kBill}).toDouble(), 50);
        EXPECT_EQ(made.scalar(QStringLiteral("SELECT gcl FROM tjb WHERE id = ?"), {kBill2}).toDouble(), 0);
    }
    const QFileInfo left(target);
    const tools::PeriodProject missing =
        tools::buildperiodproject(progress, projectpath, QStringLiteral("无此期"), target, home, QString());
    EXPECT_FALSE(missing.ok);
    EXPECT_EQ(QFileInfo(target).lastModified(), left.lastModified());
    EXPECT_EQ(QDir(QFileInfo(target).absolutePath()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
              QStringList{QFileInfo(target).fileName()});

    const tools::PeriodProject gone =
        tools::periodcost(progress, tempDir() + QStringLiteral("/无.vxqd"), ps[0], home, QString());
    EXPECT_FALSE(gone.ok);
    EXPECT_EQ(gone.message, tools::kProgressProjectMissing);
    for (const char* bad : {"a/b", "..", ""}) EXPECT_TRUE(tools::periodprojectfor(home, QString::fromUtf8(bad)).isEmpty()) << bad;
}

}  // namespace
}  // namespace gj::test
