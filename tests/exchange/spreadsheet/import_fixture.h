#pragma once
// A session over a copy of the power-line demo template (unit 3: sheet 1
// under its top row 2001, rows up to id 3002) with the demo quota library
// opened as a window opens it, the sheets loaded and the unit priced: what
// the spreadsheet import finds in a new project.
#include <gtest/gtest.h>

#include "calc/load_services.h"
#include "libraries/quota_library.h"
#include "platform/db/database.h"
#include "project/project_session.h"
#include "project/settings_tables.h"
#include "sheet/sheet_layout.h"
#include "support/project_db.h"
#include "support/test_support.h"

namespace gj::test {

// The highest row id of the template; the import's rows get higher ones.
constexpr qint64 kLastTemplateRow = 3002;

inline void openpowerline(project::ProjectSession& s) {
    templatecopy(s, QStringLiteral("演示送电线路"));
    s.projectpath = s.projectdb->path();
    s.curunit = 3;
    s.loadsettings();
    s.pricingmode = project::readxtxx(*s.projectdb, QStringLiteral("计价方式")).value_or(QStringLiteral("4")).toInt();
    s.quotalibname = QStringLiteral("演示建筑装饰定额");
    libraries::OpenDekContext ctx;
    ctx.project = s.projectdb.get();
    ctx.curunit = 3;
    ctx.pricingmode = s.pricingmode;
    ASSERT_TRUE(libraries::opendek(s.libraries, dataBuild() + QStringLiteral("/定额文件/演示建筑装饰定额.dde"), ctx,
                                   QStringLiteral("演示建筑装饰定额")));
    sheet::loadunitsheets(s);
    s.cursheet = 1;
    calc::loadjs(s, 1, 1);
    ASSERT_TRUE(prompts().texts().isEmpty()) << prompts().texts().join('\n').toStdString();
}

}  // namespace gj::test
