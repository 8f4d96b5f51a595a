// A real program killed while it writes the bid-evaluation files of a large
// project, again and again: every file it leaves in 导出格式 is a whole
// document, of one export or the other, never a part of one; and each file
// is on the disk before it takes its name.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include "../bidxml/bid_fixture.h"
#include "exchange/bidxml/bid_export.h"
#include "project/project_schema.h"
#include "support/child_process.h"

namespace gj::test {
namespace {

// A project of `bills` bill items, each with four quota rows of two
// resources, in one unit under a single project.
QString makeproject(const QString& path, int bills) {
    db::Database d;
    d.open(path, db::OpenMode::Create);
    project::createprojectdatabase(d);
    db::Transaction t(d);
    d.execute(QStringLiteral("INSERT INTO gcgl (stid, syid, mc, lb, zj) VALUES (1, '001', '项目', NULL, 1000000), "
                             "(2, '001001', '单项', NULL, 1000000), (3, '001001001', '单位', '工程量清单计价', 1000000)"));
    d.execute(QStringLiteral("INSERT INTO cjb (cjid, mc, dw, scdj, cjlb, xs) VALUES ('00001', '综合工日', '工日', 92, 1, 1), "
                             "('99001', '水', 'm3', 4.5, 2, 1)"));
    d.execute(QStringLiteral("INSERT INTO zjb (glid, fy, row, mc, dh, gs, fl1) VALUES (3, '1', 1, '人工费', '', 'rgf*gcl', NULL), "
                             "(3, '1', 2, '综合单价', 'dj', 'hj/gcl', NULL)"));
    // A division, its bills, and under each bill its quota rows, linked as
    // the sheet links them (an opened project renumbers bills by them).
    d.execute(QStringLiteral("INSERT INTO tjb (id, glid, bg, syid, lbid, lb, delb, dwxs, mc, gcl) "
                             "VALUES (1, 3, 1, 0, 0, '分部', 1, 0, '土石方工程', 1)"));
    const QString numbers = QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < ?) ");
    d.execute(numbers + QStringLiteral("INSERT INTO tjb (id, glid, bg, syid, lbid, lb, delb, dwxs, id1, deh, mc, dw, gcl, "
                                       "dj, hj, F1) SELECT i + 2, 3, 1, i + 1, CASE WHEN i % 5 = 0 THEN 1 ELSE 2 END, "
                                       "CASE WHEN i % 5 = 0 THEN '清单' ELSE '子目' END, CASE WHEN i % 5 = 0 THEN 2 ELSE 3 END, "
                                       "CASE WHEN i % 5 = 0 THEN 1 ELSE i - i % 5 + 2 END, i / 5 + 1, 'A1-' || (i % 150 + 1), "
                                       "'人工挖土方 第' || i || '项', 'm3', 1.5, 23.4, 35.1, 12.3 FROM n"),
              {bills * 5 - 1});
    for (const char* code : {"00001", "99001"})
        d.execute(QStringLiteral("INSERT INTO hlb (id, lb, cjid, shl, xs) SELECT id, 1, ?, 0.37, 1 FROM tjb WHERE delb = 3"),
                  {QString::fromLatin1(code)});
    t.commit();
    return path;
}

// Whether a file is one whole export: a document that reads to its end,
// named after one of the two names the program writes by turns.
bool wholeexport(const QString& path) {
    const QByteArray bytes = readbytes(path);
    if (!bytes.endsWith("</ConstructProject>\n")) return false;
    const exchange::XmlElement root = readxml(bytes);
    const QString name = root.value(QStringLiteral("Name"));
    return root.name == QStringLiteral("ConstructProject") &&
           (name == QStringLiteral("甲") || name == QStringLiteral("乙"));
}

TEST(KilledExport, EveryFileLeftIsAWholeDocument) {
    const QString folder = tempDir();
    const QString user = makeproject(folder + QStringLiteral("/大投标.vxqd"), 1000);
    const QString home = tempDir();
    const QString out = exchange::bidexportfolder(home);
    const QStringList names = exchange::bidfilenames(QStringLiteral("大投标"));

    // An earlier export.
    {
        Child c({QStringLiteral("bidxml"), home, user, QStringLiteral("1")});
        ASSERT_EQ(c.finish(), 0) << c.output().toStdString();
    }
    for (const QString& n : names) ASSERT_TRUE(wholeexport(out + QLatin1Char('/') + n)) << n.toStdString();

    // Killed at spread moments while the second export writes its files:
    // from the moment a file of it appears or a file of the first changes.
    auto stamps = [&] {
        QStringList out_;
        for (const QString& n : names) {
            const QFileInfo f(out + QLatin1Char('/') + n);
            out_ << QString::number(f.size()) + QLatin1Char('@') +
                        QString::number(f.lastModified().toMSecsSinceEpoch()) + QLatin1Char('#') +
                        QString::number(f.metadataChangeTime().toMSecsSinceEpoch());
        }
        return out_;
    };
    auto writing = [&](const QStringList& before) {
        for (const QString& n : names)
            if (QFileInfo::exists(out + QStringLiteral("/~$") + n)) return true;
        return stamps() != before;
    };
    for (int k = 0; k < 8; ++k) {
        Child c({QStringLiteral("bidxml"), home, user, QStringLiteral("1000")});
        ASSERT_GE(c.waitfor(QStringLiteral("exported 1"), 60000), 0) << c.output().toStdString();
        const QStringList before = stamps();
        while (c.running() && !writing(before)) c.pump(0);
        QThread::usleep(k * 2500);
        c.kill();
        for (const QString& n : names)
            EXPECT_TRUE(wholeexport(out + QLatin1Char('/') + n)) << "kill " << k << ": " << n.toStdString();
    }
}

// What the process asks of the kernel, in order (tests/helpers/sync_log.c):
// each file is on the disk under its temporary name before it replaces the
// earlier one, and its folder after the rename.
TEST(KilledExport, EveryFileIsSyncedBeforeItsRenameAndItsFolderAfter) {
    const QString user = makeproject(tempDir() + QStringLiteral("/落盘.vxqd"), 10);
    const QString home = QFileInfo(tempDir()).canonicalFilePath();
    const QString log = tempDir() + QStringLiteral("/syncs.log");
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(GUJIA_SYNC_LOG_LIBRARY));
    env.insert(QStringLiteral("GUJIA_SYNC_LOG"), log);
    Child c({QStringLiteral("bidxml"), home, user, QStringLiteral("1")}, env);
    ASSERT_EQ(c.finish(), 0) << c.output().toStdString();
    QFile f(log);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QStringList steps = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    const QString out = exchange::bidexportfolder(home);
    qsizetype lastwrite = -1, firstrename = steps.size();
    for (const QString& name : exchange::bidfilenames(QStringLiteral("落盘"))) {
        SCOPED_TRACE(name.toStdString());
        const QString target = out + QLatin1Char('/') + name;
        const qsizetype synced = steps.indexOf(QStringLiteral("fsync ") + out + QStringLiteral("/~$") + name);
        const qsizetype renamed = steps.indexOf(QStringLiteral("rename ") + target);
        ASSERT_GE(synced, 0);
        ASSERT_GT(renamed, synced);
        EXPECT_TRUE(renamed + 1 < steps.size() && steps[renamed + 1] == QStringLiteral("fsync ") + out)
            << "the folder was not synced after the rename";
        lastwrite = std::max(lastwrite, synced);
        firstrename = std::min(firstrename, renamed);
    }
    // All three are written before the first takes its place.
    EXPECT_LT(lastwrite, firstrename);
}

}  // namespace
}  // namespace gj::test
