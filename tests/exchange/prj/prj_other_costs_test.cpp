// The other costs of a cost file with Information and projectlist when they
// run to many rows: the same numbers met again further down (a file that
// repeats its blocks of costs), the rows shown as they go in, and a stop
// among them that leaves every file as it was.
#include "prj_fixture.h"

namespace gj::test {
namespace {

// The rows of the other costs of the line fixture's first project written
// again `copies` more times below it.
QString repeatedcosts(int copies) {
    QString sql;
    for (int k = 0; k < copies; ++k)
        sql += QStringLiteral("INSERT INTO OtherCostList SELECT * FROM OtherCostList WHERE ProjectNo = 1 AND rowid <= 9;");
    return sql;
}

// Rows told within one step of the import, and a stop asked at the row
// call numbered `at` of that step (0: never).
class StopInStep : public exchange::ImportProgress {
public:
    StopInStep(const QString& name, int at) : m_name(name), m_at(at) {}
    void step(const QString& name) override { m_current = name; }
    bool rows(qint64 done, qint64 total) override {
        if (m_current != m_name) return false;
        ++told;
        furthest = qMax(furthest, done);
        of = total;
        return told == m_at;
    }
    int told = 0;
    qint64 furthest = 0;
    qint64 of = 0;

private:
    QString m_name, m_current;
    int m_at;
};

class PrjOtherCosts : public PrjFixture {};

// A number several rows hold (the file's blocks of costs, sorted by their
// Number, stand one after another) sums the rows below it once: each
// sub-row is a term of one sum only, so it counts once in the total.
TEST_F(PrjOtherCosts, ARepeatedNumberCountsEachSubRowOnce) {
    const exchange::PrjResult r = run(prjfile(QStringLiteral("line"), QStringLiteral("重复费用"), repeatedcosts(2)));
    ASSERT_TRUE(r.imported) << prompts().texts().join('\n').toStdString();
    db::Database d;
    d.open(r.newpath, db::OpenMode::ReadOnly);
    const auto ids = [&](const char* where) {
        return rowsof(d, QStringLiteral("SELECT 'F' || id FROM csxmb WHERE syid = 3 AND %1 ORDER BY id")
                             .arg(QString::fromUtf8(where)));
    };
    const QStringList subrows = ids("bl LIKE '%-%'");
    ASSERT_EQ(subrows.size(), 9);
    QStringList terms;
    for (const QString& gs : rowsof(d, QStringLiteral("SELECT gs FROM csxmb WHERE syid = 3 AND bl IN ('4', '5') "
                                                      "AND gs LIKE 'F%'")))
        terms << gs.split(QLatin1Char('+'));
    terms.sort();
    QStringList expected = subrows;
    expected.sort();
    EXPECT_EQ(terms, expected);
    // The total sums the top rows, each once.
    EXPECT_EQ(d.scalar(QStringLiteral("SELECT gs FROM csxmb WHERE syid = 3 AND hj = -1")).toString(),
              ids("bl NOT LIKE '%-%' AND bl <> ''").join(QLatin1Char('+')));
    EXPECT_TRUE(r.report.notes().join('\n').contains(QStringLiteral("不止一行使用"))) << r.report.notes().join('\n').toStdString();
}

// Many other costs show on the progress within their step; a stop asked
// midway among them leaves the open project (and its working copy) as it
// was, or makes no new project file, and says so.
TEST_F(PrjOtherCosts, AStopAmongManyRowsLeavesEveryFileAsItWas) {
    const QString file = prjfile(QStringLiteral("line"), QStringLiteral("多费用"), repeatedcosts(60));
    const QString cost = QStringLiteral("其他费用");
    int told = 0;
    {
        StopInStep counting(cost, 0);
        exchange::PrjRequest req;
        req.file = file;
        req.programfolder = programFolder();
        req.chooser = chooser();
        req.progress = &counting;
        ASSERT_TRUE(exchange::importprj(req).imported) << prompts().texts().join('\n').toStdString();
        told = counting.told;
        EXPECT_GE(counting.of, 61 * 8);  // the rows written, checked again by number
        EXPECT_GE(counting.furthest, counting.of - 1);
    }
    ASSERT_GE(told, 2 * 61 * 8);
    QDir(myprojects()).removeRecursively();
    QDir().mkpath(myprojects());

    auto s = savedpower06project();
    const QStringList before = snapshot(*s->projectdb);
    const QByteArray bytes = digest(s->workcopypath);
    for (const bool window : {true, false}) {
        SCOPED_TRACE(window ? "into the open project" : "a new project");
        prompts().clear();
        if (window) prompts().answer(ui::Answer::Yes);
        StopInStep stop(cost, told / 2);
        exchange::PrjRequest req;
        req.file = file;
        req.programfolder = programFolder();
        req.window = window ? s.get() : nullptr;
        req.chooser = chooser();
        req.progress = &stop;
        EXPECT_FALSE(exchange::importprj(req).imported);
        EXPECT_EQ(stop.told, told / 2) << "it went on after the stop";
        EXPECT_EQ(prompts().texts().value(prompts().texts().size() - 1),
                  window ? exchange::kImportStopped : exchange::kNewProjectStopped);
        EXPECT_EQ(snapshot(*s->projectdb), before);
        EXPECT_EQ(digest(s->workcopypath), bytes);
        EXPECT_EQ(QDir(myprojects()).entryList(QDir::Files | QDir::Hidden), QStringList());
    }
}

}  // namespace
}  // namespace gj::test
