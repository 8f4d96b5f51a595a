// The project list reader (.dl of 项目文件, an SQLite file) on any file: it
// is listed in the library pane or left out, and its rows become heading
// rows of a unit's sheet or nothing changes; the list itself is never
// written, and the project it goes into stays a whole project.
#include "fuzz_support.h"
#include "platform/common/row_colours.h"
#include "platform/db/database.h"
#include "project/project_list.h"
#include "project/project_schema.h"
#include "project/project_session.h"

using namespace gj;

namespace {

// A fresh project with one unit, made once; each input works on a copy.
const QByteArray& freshproject() {
    static const QByteArray bytes = [] {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("工程.vxqd"));
        {
            db::Database d;
            d.open(path, db::OpenMode::Create);
            project::createprojectdatabase(d);
            d.execute(QStringLiteral("INSERT INTO gcgl (syid, noid, mc, lb, zj, xg, sl) "
                                     "VALUES ('001', 1, '土建', '建筑', 0, 1, 0)"));
        }
        QFile f(path);
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }();
    return bytes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool ready = [] {
        fuzz::application();
        ui::setPrompter(std::make_unique<fuzz::QuietPrompter>());
        return true;
    }();
    (void)ready;
    const fuzz::ScratchCopy list(data, size, QStringLiteral("目录.dl"));
    const fuzz::ScratchCopy work(freshproject(), QStringLiteral("~$工程.vxqd"));
    {
        project::ProjectSession session(0);
        session.projectdb = std::make_unique<db::Database>();
        session.projectdb->open(work.path(), db::OpenMode::ReadWrite);
        session.loadsettings();
        session.curunit = session.projectdb->scalar(QStringLiteral("SELECT stid FROM gcgl")).toLongLong();

        project::openprojectlist(session, list.path());
        const project::ListImport outcome =
            project::importprojectlist(session, list.path(), QStringLiteral("D"), common::defaultlevelnames());
        FUZZ_CHECK(session.projectdb->integrityOk(), QString::number(int(outcome)));
        if (outcome != project::ListImport::Imported) {
            const qint64 rows = session.projectdb->scalar(QStringLiteral("SELECT count(*) FROM tjb")).toLongLong();
            FUZZ_CHECK(rows == 0, QStringLiteral("%1 rows after outcome %2").arg(rows).arg(int(outcome)));
        }
    }
    list.check();
    work.check(true);
    return 0;
}

FUZZ_WARM_UP("")
