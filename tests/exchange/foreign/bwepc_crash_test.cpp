// A real process importing a cost file over an existing project of the same
// name, killed at each step of the import: the project file is the old one,
// whole, after every kill; the next import finishes, replaces it and leaves
// no temporary file.
#include "bwepc_fixture.h"
#include "app/working_copy.h"
#include "exchange/foreign/import_target.h"
#include "support/child_process.h"

namespace gj::test {
namespace {

class BwepcCrash : public BwepcFixture {};

TEST_F(BwepcCrash, KilledAtAnyStepTheOldProjectStaysWhole) {
    const QString home = programFolder();
    QDir().mkpath(myprojects());
    const QString target = myprojects() + QStringLiteral("/站.vxqd");
    QFile::copy(dataBuild() + QStringLiteral("/模板文件/变电预算模板.vxqd"), target);
    QFile(target).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    const QByteArray before = digest(target);
    const QString file = bwepcfile(QStringLiteral("station"), QStringLiteral("站"));

    for (const char* step : {"工程设置", "其他费用", "取费表", "分部分项", "调试工程", "配合比", "保存"}) {
        SCOPED_TRACE(step);
        Child child({QStringLiteral("import"), home, file, QString::fromUtf8(step)});
        ASSERT_GE(child.waitfor(QStringLiteral("phase ") + QString::fromUtf8(step)), 0) << child.output().toStdString();
        child.kill();
        EXPECT_EQ(digest(target), before) << "the project file changed under a killed import";
        db::Database d;
        d.open(target, db::OpenMode::ReadOnly);
        EXPECT_TRUE(d.integrityOk());
    }

    // The last kill left the new project it was building (and its journal)
    // beside the user's file; the program's next start removes them.
    const auto files = [this] {
        return QDir(myprojects()).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    };
    EXPECT_TRUE(files().contains(QFileInfo(exchange::importingnameof(target)).fileName())) << files().join(u' ').toStdString();
    app::cleanprogramfolder(home);
    EXPECT_EQ(files(), QStringList{QStringLiteral("站.vxqd")});
    EXPECT_EQ(digest(target), before);

    // The next import runs to its end and puts the new project in place.
    Child last({QStringLiteral("import"), home, file, QStringLiteral("-")});
    EXPECT_EQ(last.finish(), 0) << last.output().toStdString();
    EXPECT_TRUE(last.lines().contains(QStringLiteral("done")));
    EXPECT_NE(digest(target), before);
    EXPECT_FALSE(QFile::exists(exchange::importingnameof(target)));
    db::Database d;
    d.open(target, db::OpenMode::ReadOnly);
    EXPECT_EQ(d.scalar(QStringLiteral("SELECT count(*) FROM tjb WHERE glid = 3 AND deh = 'YT1-1'")).toInt(), 1);
}

}  // namespace
}  // namespace gj::test
