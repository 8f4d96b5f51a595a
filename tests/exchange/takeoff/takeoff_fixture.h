#pragma once
// The takeoff database of tests/fixtures/takeoff/教学楼.qfmd.sql as a
// takeoff program saves it, made in the test's temporary folder.
#include <QFile>
#include <QString>

#include "platform/db/database.h"
#include "support/test_support.h"

namespace gj::test {

inline QString takeofffile() {
    const QString file = tempDir() + QStringLiteral("/教学楼.qfmd");
    db::Database t;
    t.open(file, db::OpenMode::Create);
    QFile sql(fixture(QStringLiteral("takeoff/教学楼.qfmd.sql")));
    EXPECT_TRUE(sql.open(QIODevice::ReadOnly));
    t.executeScript(QString::fromUtf8(sql.readAll()));
    return file;
}

}  // namespace gj::test
