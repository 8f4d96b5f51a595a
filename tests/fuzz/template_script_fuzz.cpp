// Template scripts (.bti: a title line, then one SQL statement a line, run
// against a project file) on any bytes: each line runs, or is refused and
// listed, under an authorizer that lets it read the project's tables and
// change their columns and nothing else. The project file stays a whole
// database with every table it had; the script keeps nothing beside it.
#include "exchange/template_script.h"
#include "fuzz_support.h"
#include "project/project_schema.h"

using namespace gj;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static QTemporaryDir folder;
    static const QString base = [] {
        const QString path = folder.filePath(QStringLiteral("模板.vxqd"));
        db::Database d;
        d.open(path, db::OpenMode::Create);
        project::createprojectdatabase(d);
        return path;
    }();
    static const QStringList tables = [] {
        db::Database d;
        d.open(base, db::OpenMode::ReadOnly);
        return d.tables();
    }();
    const fuzz::ScratchCopy script(data, size, QStringLiteral("费率.bti"));
    QTemporaryDir work;
    const QString project = work.filePath(QStringLiteral("工程.vxqd"));
    if (!QFile::copy(base, project)) fuzz::fail("a copy of the project", __FILE__, __LINE__, project);
    QFile(project).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    const exchange::BtiResult r =
        exchange::runbti(project, script.path(), {QStringLiteral("变电"), QStringLiteral("110kV"), QStringLiteral("0")});
    FUZZ_CHECK(r.found, script.path());
    FUZZ_CHECK(r.failed == r.failures.size(), QString::number(r.failed));
    {
        db::Database d;
        d.open(project, db::OpenMode::ReadOnly);
        FUZZ_CHECK(d.integrityOk(), project);
        FUZZ_CHECK(d.tables() == tables, d.tables().join(u", "));
    }
    FUZZ_CHECK(QDir(work.path()).entryList(QDir::Files | QDir::Hidden) == QStringList{QStringLiteral("工程.vxqd")},
               QDir(work.path()).entryList(QDir::Files | QDir::Hidden).join(u", "));
    script.check();
    return 0;
}

FUZZ_WARM_UP("标题\r\nUPDATE xtxx SET nr = '1' WHERE mc = '标记'\r\n")
