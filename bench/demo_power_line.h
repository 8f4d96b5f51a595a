#pragma once
// The power-line demo project opened as a window holds it: unit 3, sheet 1
// current, its quota library open, sheets loaded and priced. Shared by the
// import benchmarks, which write into a copy of it.
#include <QFile>
#include <QString>
#include <memory>

#include "calc/load_services.h"
#include "libraries/quota_library.h"
#include "platform/db/database.h"
#include "project/project_session.h"
#include "project/settings_tables.h"
#include "sheet/sheet_layout.h"

namespace gj::bench {

// Copies the demo project to `copy` (replacing it) and opens it into `s`;
// false when its quota library cannot be opened.
inline bool opendemopowerline(project::ProjectSession& s, const QString& copy) {
    const QString data = QStringLiteral(GUJIA_BENCH_DATA_DIR);
    QFile::remove(copy);
    QFile::copy(data + QStringLiteral("/模板文件/演示送电线路.vxqd"), copy);
    QFile::setPermissions(copy, QFile::ReadOwner | QFile::WriteOwner);
    s.projectdb = std::make_unique<db::Database>();
    s.projectdb->open(copy, db::OpenMode::ReadWrite);
    s.projectpath = copy;
    s.curunit = 3;
    s.loadsettings();
    s.pricingmode =
        project::readxtxx(*s.projectdb, QStringLiteral("计价方式")).value_or(QStringLiteral("4")).toInt();
    s.quotalibname = QStringLiteral("演示建筑装饰定额");
    libraries::OpenDekContext ctx;
    ctx.project = s.projectdb.get();
    ctx.curunit = 3;
    ctx.pricingmode = s.pricingmode;
    if (!libraries::opendek(s.libraries, data + QStringLiteral("/定额文件/演示建筑装饰定额.dde"), ctx,
                            QStringLiteral("演示建筑装饰定额")))
        return false;
    sheet::loadunitsheets(s);
    s.cursheet = 1;
    calc::loadjs(s, 1, 1);
    return true;
}

}  // namespace gj::bench
