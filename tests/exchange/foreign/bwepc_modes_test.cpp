// The two modes of the import of a format-A cost file and what ends it:
// into the current unit of a saved project (asked first), repeated imports
// of commissioning totals and survey fee, an installation file into sheet
// 10, and the refusals that leave every file as it was.
#include "bwepc_fixture.h"
#include "exchange/foreign/import_target.h"
#include "platform/grid/grid_data.h"
#include "project/settings_tables.h"
#include "project/window_slots.h"

namespace gj::test {
namespace {

class BwepcModes : public BwepcFixture {
protected:
    // The interface database of the program folder replaced by one with
    // these 计价模板 and gcxx rows.
    void interface(const QString& templates, const QString& statements) {
        const QString path = programFolder() + QStringLiteral("/接口配套1.mdb");
        QFile::remove(path);
        db::Database d;
        d.open(path, db::OpenMode::Create);
        d.executeScript(QStringLiteral("CREATE TABLE \"计价模板\" (zymc TEXT, dwmc TEXT, mbmc TEXT, dek TEXT);"
                                       "CREATE TABLE gcxx (name TEXT, sql TEXT);") +
                        templates + statements);
    }
};

TEST_F(BwepcModes, IntoTheCurrentProjectAfterTheQuestionAndTheWindowFollows) {
    auto s = savedpowerproject();
    const QString file = bwepcfile(QStringLiteral("station"), QStringLiteral("站"));
    prompts().answer(ui::Answer::Yes);
    const exchange::BwepcResult r = run(file, s.get());
    ASSERT_TRUE(r.imported) << prompts().texts().join('\n').toStdString();
    EXPECT_FALSE(r.newproject);
    EXPECT_EQ(prompts().texts(), QStringList{QStringLiteral("导入数据是否直接导入数据到本工程中!")});
    EXPECT_EQ(prompts().shown().first().style, ui::Style::QuestionInformation);
    EXPECT_FALSE(QDir(myprojects()).exists(QStringLiteral("站.vxqd"))) << "no new project";
    db::Database& d = *s->projectdb;
    // The unit's fee file 1 replaced, the template's other files kept.
    EXPECT_EQ(d.scalar(QStringLiteral("SELECT mc FROM fylist WHERE glid = 3 AND id = 1")).toString(),
              QStringLiteral("建筑工程取费"));
    EXPECT_EQ(d.scalar(QStringLiteral("SELECT mc FROM fylist WHERE glid = 3 AND id = 10")).toString(),
              QStringLiteral("安装工程取费"));
    // Settings of a new project are not touched in this mode.
    EXPECT_EQ(project::readxtxx(d, QStringLiteral("复杂程度")), QString(QLatin1String("")));
    // The template's measure rows take the survey fee and the commissioning
    // totals; the window's sheets and lists show the import, rolled up.
    EXPECT_EQ(rowsof(d, QStringLiteral("SELECT gs, gs1 FROM csxmb WHERE syid = 3 AND id IN (3, 7, 8) ORDER BY id")),
              (QStringList{"KCF+12000|", "STTS|STTS", "25000|ZTTS"}));
    EXPECT_GT(s->window.mstj(1)->rowCount(), 10);
    EXPECT_GT(s->window.mstj(19)->rowCount(), 5);
    EXPECT_EQ(s->optionflags[13], -1);
    EXPECT_GT(d.scalar(QStringLiteral("SELECT hj FROM tjb WHERE glid = 3 AND deh = 'YT1-1'")).toDouble(), 6000.0);

    // A second import: the survey fee is not added twice, a numeric
    // commissioning total takes the new one after it.
    prompts().clear();
    prompts().answer(ui::Answer::Yes);
    ASSERT_TRUE(run(file, s.get()).imported);
    EXPECT_EQ(rowsof(d, QStringLiteral("SELECT gs, gs1 FROM csxmb WHERE syid = 3 AND id IN (3, 8) ORDER BY id")),
              (QStringList{"KCF+12000|", "25000+25000|"}));
    EXPECT_EQ(d.scalar(QStringLiteral("SELECT count(*) FROM tjb WHERE glid = 3 AND bg = 19 AND delb = 3")).toInt(), 3)
        << "the commissioning items replaced, not added";
}

TEST_F(BwepcModes, AnsweringNoOrAFileWithoutDivisionsChangesNothing) {
    auto s = savedpowerproject();
    const QString before = digest(s->workcopypath).toHex();
    prompts().answer(ui::Answer::No);
    EXPECT_FALSE(run(bwepcfile(QStringLiteral("station"), QStringLiteral("站")), s.get()).imported);
    EXPECT_EQ(digest(s->workcopypath).toHex(), before);

    // Fee tables come first; without divisions the whole import is undone.
    const QStringList feefile = rowsof(*s->projectdb, QStringLiteral("SELECT * FROM zjb WHERE glid = 3 AND fy = '1'"));
    prompts().clear();
    prompts().answer(ui::Answer::Yes);
    EXPECT_FALSE(run(bwepcfile(QStringLiteral("empty_divisions"), QStringLiteral("空")), s.get()).imported);
    ASSERT_EQ(prompts().texts().size(), 2);
    EXPECT_TRUE(prompts().texts().at(1).contains(QStringLiteral("没有工程项目划分")));
    EXPECT_EQ(rowsof(*s->projectdb, QStringLiteral("SELECT * FROM zjb WHERE glid = 3 AND fy = '1'")), feefile);
}

TEST_F(BwepcModes, AWindowNeverSavedTakesTheNewProjectMode) {
    auto s = savedpowerproject();
    s->projectpath.clear();
    const exchange::BwepcResult r = run(bwepcfile(QStringLiteral("station"), QStringLiteral("未保存")), s.get());
    EXPECT_TRUE(r.imported);
    EXPECT_TRUE(r.newproject);
    EXPECT_TRUE(prompts().texts().isEmpty());
    EXPECT_TRUE(QFileInfo::exists(myprojects() + QStringLiteral("/未保存.vxqd")));
}

TEST_F(BwepcModes, AnInstallationFileFillsSheet10WithFreeFeeFileIds) {
    const exchange::BwepcResult r = run(bwepcfile(QStringLiteral("plant"), QStringLiteral("电厂")));
    ASSERT_TRUE(r.imported) << prompts().texts().join('\n').toStdString();
    EXPECT_EQ(r.sheet, 10);
    EXPECT_FALSE(r.commissioning);
    db::Database d;
    d.open(r.newpath, db::OpenMode::ReadOnly);
    // Fee file 10 replaced; the table without rows keeps its entry and the
    // next free id after it; ids the unit has are never given twice.
    EXPECT_EQ(rowsof(d, QStringLiteral("SELECT id, lb, mc FROM fylist WHERE glid = 3 ORDER BY id")),
              (QStringList{"1|1|建筑工程取费", "10|10|安装工程取费", "11|10|空取费表", "19|19|调试工程取费",
                           "29|0|设备购置费（运杂费率1%及以下）", "30|0|设备购置费（运杂费率1%以上）"}));
    // The wage supplement of the file; a formula naming what no fee engine
    // knows is not stored, and is reported.
    // A rate in 元 is a hundred times its amount; an amount of 0 in 元 no
    // rate; a rate of 100 % none either (the whole base).
    EXPECT_EQ(rowsof(d, QStringLiteral("SELECT \"row\", gs, fl1, dh FROM zjb WHERE glid = 3 AND fy = '10' ORDER BY \"row\"")),
              (QStringList{"1|(rgf+clf+jxf+glf)*gcl||zzjf", "2|grs*2.4||", "3|F1|7|lrf", "4|||hj",
                           "5|grs|1200|", "6|grs||", "7|hj/gcl||dj", "8|(clf+jxf)*gcl|0|jctz"}));
    EXPECT_TRUE(r.report.skipped().join('\n').contains(QStringLiteral("未知费用")));
    EXPECT_EQ(d.scalar(QStringLiteral("SELECT count(*) FROM zjb WHERE glid = 3 AND fy = '11'")).toInt(), 0);
    // Divisions of the installation tree; an item without resources gets
    // one labour adjustment of 12.5 × 1.1 and one machine adjustment.
    EXPECT_EQ(rowsof(d, QStringLiteral("SELECT lbid, mc, fy FROM tjb WHERE glid = 3 AND bg = 10 AND lbid > 0 AND delb = 0 "
                                       "ORDER BY syid")),
              (QStringList{"1|一 热力系统|11", "2|1 锅炉本体|10"}));
    const QVariant item = d.scalar(QStringLiteral("SELECT id FROM tjb WHERE glid = 3 AND deh = 'GJ1-1'"));
    EXPECT_EQ(rowsof(d, QStringLiteral("SELECT cjid, dedj FROM hlb WHERE id = ? ORDER BY stid"), {item}),
              (QStringList{"rgtz|13.75", "jxtz|3"}));
    // The settings a plant file gives; tables the file lacks are named.
    // Without a complexity table the survey settings keep the template's.
    EXPECT_EQ(project::readxtxx(d, QStringLiteral("电力类别")), QStringLiteral("2-变电"));
    EXPECT_EQ(project::readgcxx(d, QStringLiteral("jzmj")), QStringLiteral("600"));
    EXPECT_EQ(project::readxtxx(d, QStringLiteral("定额库")), QStringLiteral("电力预算 建筑工程(2001)"));
    EXPECT_TRUE(r.report.notes().join('\n').contains(QStringLiteral("tbl其他费用")));
    EXPECT_GT(d.scalar(QStringLiteral("SELECT count(*) FROM csxmb WHERE syid = 3")).toInt(), 0)
        << "without other costs in the file the template's stay";
}

TEST_F(BwepcModes, RefusalsLeaveEveryFileAsItWas) {
    QDir().mkpath(myprojects());
    const QString existing = myprojects() + QStringLiteral("/站.vxqd");
    QFile::copy(dataBuild() + QStringLiteral("/模板文件/变电预算模板.vxqd"), existing);
    QFile(existing).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    const QByteArray before = digest(existing);
    const QString file = bwepcfile(QStringLiteral("station"), QStringLiteral("站"));

    // The question, answered No.
    prompts().answer(ui::Answer::No);
    EXPECT_FALSE(run(file).imported);
    EXPECT_EQ(prompts().texts(), QStringList{QStringLiteral("生成[站]工程文件已存在!是否替换?")});
    EXPECT_EQ(prompts().shown().first().style, ui::Style::QuestionExclamation);
    EXPECT_EQ(digest(existing), before);

    // Yes, but the template the interface names is missing: the old file
    // stays, nothing is written into it.
    interface(QStringLiteral("INSERT INTO \"计价模板\" VALUES ('变电', '变电站建筑.rcj', '没有的模板', '某库');"), {});
    prompts().clear();
    prompts().answer(ui::Answer::Yes);
    EXPECT_FALSE(run(file).imported);
    ASSERT_EQ(prompts().texts().size(), 2);
    EXPECT_TRUE(prompts().texts().at(1).contains(QStringLiteral("没有的模板")));
    EXPECT_EQ(digest(existing), before);
    EXPECT_FALSE(QFile::exists(exchange::importingnameof(existing)));

    // A file without divisions, after "replace": the old file stays.
    interface({}, {});
    prompts().clear();
    QFile::remove(myprojects() + QStringLiteral("/空.vxqd"));
    QFile::copy(existing, myprojects() + QStringLiteral("/空.vxqd"));
    prompts().answer(ui::Answer::Yes);
    EXPECT_FALSE(run(bwepcfile(QStringLiteral("empty_divisions"), QStringLiteral("空"))).imported);
    EXPECT_EQ(digest(myprojects() + QStringLiteral("/空.vxqd")), before);

    // Without the specialty nothing is made, and the user is told.
    prompts().clear();
    EXPECT_FALSE(run(bwepcfile(QStringLiteral("no_trade"), QStringLiteral("无专业"))).imported);
    ASSERT_EQ(prompts().texts().size(), 1);
    EXPECT_TRUE(prompts().firsttext().contains(QStringLiteral("专业类型")));
    EXPECT_FALSE(QFile::exists(myprojects() + QStringLiteral("/无专业.vxqd")));

    // A damaged cost file.
    prompts().clear();
    const QString damaged = tempDir() + QStringLiteral("/坏.BWEPC");
    QFile f(damaged);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("not a database at all");
    f.close();
    EXPECT_FALSE(run(damaged).imported);
    ASSERT_EQ(prompts().texts().size(), 1);
    EXPECT_TRUE(prompts().firsttext().contains(QStringLiteral("坏.BWEPC")));
    EXPECT_FALSE(QFile::exists(myprojects() + QStringLiteral("/坏.vxqd")));
}

// A stop asked at the first, middle or last row the import tells leaves
// the current project as it was, byte for byte, and so does memory running
// out there (told). Through the menu command's road a new project stopped
// by Esc, or by memory running out, leaves the file it would replace as it
// was and no file behind; unstopped, the same import goes through.
TEST_F(BwepcModes, StoppedAnywhereTheProjectStaysAsItWas) {
    const QString file = bwepcfile(QStringLiteral("station"), QStringLiteral("站"));
    auto s = savedpowerproject();
    const auto snapshot = [&] {
        QStringList out;
        for (const char* t : {"tjb", "hlb", "fylist", "zjb", "csxmb", "xtxx", "gcxx"})
            out << rowsof(*s->projectdb, QStringLiteral("SELECT * FROM %1 ORDER BY rowid").arg(QLatin1String(t)));
        return out;
    };
    const QStringList rows = snapshot();
    const QByteArray bytes = digest(s->workcopypath);
    // The rows an unstopped import tells, counted on a new project and on
    // another copy of the saved project.
    StopAtRow counting, countinginto;
    exchange::BwepcRequest req;
    req.file = bwepcfile(QStringLiteral("station"), QStringLiteral("计数"));
    req.programfolder = programFolder();
    req.progress = &counting;
    ASSERT_TRUE(exchange::importbwepc(req).imported);
    const int all = counting.told;
    const QString other = tempDir() + QStringLiteral("/另一工程.vxqd");
    QFile::copy(dataBuild() + QStringLiteral("/模板文件/变电预算模板.vxqd"), other);
    QFile(other).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    auto counted = session(other, other);
    req.window = counted.get();
    req.progress = &countinginto;
    prompts().answer(ui::Answer::Yes);
    ASSERT_TRUE(exchange::importbwepc(req).imported);
    const int into = countinginto.told;
    ASSERT_GT(into, 20);
    for (int at : {1, into / 2, into}) {
        SCOPED_TRACE(at);
        prompts().clear();
        prompts().answer(ui::Answer::Yes);
        StopAtRow stop(at);
        req.file = file;
        req.window = s.get();
        req.progress = &stop;
        EXPECT_FALSE(exchange::importbwepc(req).imported);
        EXPECT_EQ(stop.told, at);
        EXPECT_EQ(prompts().lasttext(), exchange::kImportStopped);
        EXPECT_EQ(snapshot(), rows);
        EXPECT_EQ(digest(s->workcopypath), bytes);
        // Memory running out there is taken back as the stop is, and told.
        prompts().clear();
        prompts().answer(ui::Answer::Yes);
        MemoryOutAtRow out(at);
        req.progress = &out;
        EXPECT_FALSE(exchange::importbwepc(req).imported);
        EXPECT_EQ(out.told, at);
        EXPECT_EQ(prompts().lasttext(), QStringLiteral("造价文件[%1]未能导入，工程未作修改：内存不足。").arg(QDir::toNativeSeparators(file)));
        EXPECT_EQ(snapshot(), rows);
        EXPECT_EQ(digest(s->workcopypath), bytes);
    }

    // The menu command's road, over an existing project of the name.
    const QString existing = myprojects() + QStringLiteral("/站.vxqd");
    QFile::copy(dataBuild() + QStringLiteral("/模板文件/变电预算模板.vxqd"), existing);
    const QByteArray old = digest(existing);
    const QStringList files = QDir(myprojects()).entryList(QDir::Files);
    {
        EscapeAtCall esc(all / 2);
        prompts().clear();
        prompts().answer(ui::Answer::Yes);  // replace it
        EXPECT_FALSE(exchange::zhwj(file).imported);
        EXPECT_EQ(esc.calls, all / 2);
        EXPECT_TRUE(esc.ended);
        EXPECT_EQ(prompts().lasttext(), exchange::kNewProjectStopped);
        EXPECT_EQ(digest(existing), old);
        EXPECT_EQ(QDir(myprojects()).entryList(QDir::Files), files);
    }
    {
        MemoryOutAtCall out(all / 2);
        prompts().clear();
        prompts().answer(ui::Answer::Yes);  // replace it
        EXPECT_FALSE(exchange::zhwj(file).imported);
        EXPECT_EQ(out.calls, all / 2);
        EXPECT_EQ(prompts().lasttext(), QStringLiteral("造价文件[%1]未能导入，工程未作修改：内存不足。").arg(QDir::toNativeSeparators(file)));
        EXPECT_EQ(digest(existing), old);
        EXPECT_EQ(QDir(myprojects()).entryList(QDir::Files), files);
    }
    prompts().clear();
    prompts().answer(ui::Answer::Yes);
    EXPECT_TRUE(exchange::zhwj(file).imported);
    EXPECT_NE(digest(existing), old);
}

TEST_F(BwepcModes, AProjectOpenInAWindowIsNotReplaced) {
    QDir().mkpath(myprojects());
    const QString existing = myprojects() + QStringLiteral("/站.vxqd");
    QFile::copy(dataBuild() + QStringLiteral("/模板文件/变电预算模板.vxqd"), existing);
    auto taken = project::windowslots().takeslot(tempDir() + QStringLiteral("/~$站.vxqd"));
    ASSERT_TRUE(taken.ok());
    taken.session->projectpath = existing;
    project::windowslots().clearcurrent();
    const QByteArray before = digest(existing);
    prompts().answer(ui::Answer::Yes);
    EXPECT_FALSE(run(bwepcfile(QStringLiteral("station"), QStringLiteral("站"))).imported);
    EXPECT_TRUE(prompts().lasttext().contains(QStringLiteral("已在窗口中打开")));
    EXPECT_EQ(digest(existing), before);
    project::windowslots().releaseslot(taken.session->slot());
}

TEST_F(BwepcModes, InterfaceStatementsOnlyReadAndUpdateWithTheValueBound) {
    interface(QStringLiteral("INSERT INTO \"计价模板\" VALUES ('变电', '', '变电预算模板', '电力预算 建筑工程(2001)');"),
              QStringLiteral("INSERT INTO gcxx VALUES ('工程名称', 'update gcxx set nr = ? where bl = ''ysmc''');"
                             "INSERT INTO gcxx VALUES ('建设单位', 'select nr from gcxx where bl=''BZDW''');"
                             "INSERT INTO gcxx VALUES ('电压等级', 'delete from gcxx');"
                             "INSERT INTO gcxx VALUES ('专业类型', 'update xtxx set nr = ''x''; drop table tjb');"
                             "INSERT INTO gcxx VALUES ('没有的设置', 'delete from tjb');"));
    // The station's specialty 变电 with a resource file this interface does
    // not name: the row with an empty name does not match either, so the
    // default template and library are taken.
    const exchange::BwepcResult r = run(bwepcfile(QStringLiteral("station"), QStringLiteral("接口")));
    ASSERT_TRUE(r.imported) << prompts().texts().join('\n').toStdString();
    db::Database d;
    d.open(r.newpath, db::OpenMode::ReadOnly);
    EXPECT_EQ(project::readgcxx(d, QStringLiteral("ysmc")), QStringLiteral("示例110kV变电站"));
    EXPECT_EQ(project::readgcxx(d, QStringLiteral("BZDW")), QStringLiteral("示例电力公司"));
    EXPECT_GT(d.scalar(QStringLiteral("SELECT count(*) FROM gcxx")).toInt(), 5);
    EXPECT_TRUE(d.hasTable(QStringLiteral("tjb")));
    EXPECT_GT(d.scalar(QStringLiteral("SELECT count(*) FROM tjb")).toInt(), 0);
    const QString skipped = r.report.skipped().join('\n');
    EXPECT_TRUE(skipped.contains(QStringLiteral("电压等级"))) << skipped.toStdString();
    EXPECT_TRUE(skipped.contains(QStringLiteral("专业类型"))) << skipped.toStdString();
    EXPECT_FALSE(skipped.contains(QStringLiteral("没有的设置"))) << "a setting the file lacks runs nothing";
}

}  // namespace
}  // namespace gj::test
