#pragma once
// The two audit fixture projects (tests/fixtures/comparer): the same column
// layouts and units, rows that differ on every tab.
#include <QFile>
#include <QString>

#include "platform/db/database.h"
#include "project/project_schema.h"
#include "support/test_support.h"

namespace gj::test {

// Makes <tempDir>/<name>.vxqd from the layouts and the rows script.
inline QString auditproject(const QString& name, const QString& rowsscript) {
    auto read = [](const QString& rel) {
        QFile f(fixture(QStringLiteral("comparer/") + rel));
        f.open(QIODevice::ReadOnly);
        return QString::fromUtf8(f.readAll());
    };
    const QString path = tempDir() + QLatin1Char('/') + name + QStringLiteral(".vxqd");
    db::Database d;
    d.open(path, db::OpenMode::Create);
    project::createprojectdatabase(d);
    d.executeScript(read(QStringLiteral("layout.sql")));
    d.executeScript(read(rowsscript));
    d.close();
    return path;
}

inline QString submittedproject() { return auditproject(QStringLiteral("送审报价"), QStringLiteral("submitted.sql")); }
inline QString approvedproject() { return auditproject(QStringLiteral("审定报价"), QStringLiteral("approved.sql")); }

}  // namespace gj::test
