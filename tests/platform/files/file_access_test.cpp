// A file the user may not read is told as such, in Chinese, by every
// reader of outside files: one in a folder the user may not enter is not
// "missing", and another user's file is not "Permission denied".
#include <QDir>
#include <functional>

#include "exchange/spreadsheet/import_sources.h"
#include "platform/db/table_source.h"
#include "platform/files/file_access.h"
#include "platform/grid/grid_file.h"
#include "project/price_workbook.h"
#include "reports/engine/report_template.h"
#include "reports/engine/xlsx_cells.h"
#include "support/other_user.h"
#include "support/test_support.h"

using namespace gj;

namespace {

// What a reader says about the file.
using Reader = std::function<QString(const QString& path)>;

// DbError becomes its text, and a successful open becomes "opened", which holds none of the
// Chinese wording the test asks for, so a reader that wrongly gets in fails there too.
QString databasefailure(const QString& path) {
    try {
        db::Database d;
        d.open(path, db::OpenMode::ReadOnly);
    } catch (const db::DbError& e) {
        return e.message();
    }
    return QStringLiteral("opened");
}

// The readers report failure in three ways: an exception, a message in the result, or an error
// filled in through a pointer. Each lambda reduces its reader's way to one string, so the same
// four expectations serve them all.
TEST(FileAccess, AFileClosedToTheUserIsToldAsSuchByEveryReader) {
    struct Case {
        const char* what;
        QString name;
        Reader read;
    };
    const QList<Case> cases = {
        {"database", QStringLiteral("价格.vxjg"), databasefailure},
        {"another program's database", QStringLiteral("造价.BWEPC"),
         [](const QString& p) {
             try {
                 db::TableSource::open(p);
             } catch (const db::SourceError& e) {
                 return e.message();
             }
             return QStringLiteral("opened");
         }},
        {"grid file", QStringLiteral("取费.vxjf"),
         [](const QString& p) {
             grid::GridData::Content c;
             return grid::readGridFile(p, c).message;
         }},
        {"report template", QStringLiteral("报表.vxbb"),
         [](const QString& p) {
             reports::TemplateError e;
             reports::readtemplatefile(p, &e);
             return e.message;
         }},
        {"workbook", QStringLiteral("价格.xlsx"),
         [](const QString& p) {
             QString e;
             reports::readxlsx(p, &e);
             return e;
         }},
        {"old workbook", QStringLiteral("价格.xls"),
         [](const QString& p) {
             QString e;
             project::readworkbook(p, &e);
             return e;
         }},
        {"text table", QStringLiteral("清单.csv"),
         [](const QString& p) {
             QString e;
             exchange::DataSource::open(p, &e);
             return e;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The length is given because the text ends in a NUL byte that belongs to the SQLite
        // header: 15 characters and the NUL make 16, and without the count QByteArray would stop
        // before it.
        const test::ClosedFiles files(test::tempDir(), c.name, QByteArray("SQLite format 3\0", 16));
        for (const QString& path : {files.infolder, files.closed}) {
            QString said;
            {
                // The other user lasts for this block alone. The files are made before it and
                // removed after it as the first user, and `said` is declared outside so that it
                // outlives the switch.
                const test::AsAnotherUser other;
                said = c.read(path);
            }
            EXPECT_TRUE(said.contains(QStringLiteral("没有权限读取"))) << said.toStdString();
            EXPECT_TRUE(said.contains(QFileInfo(path).fileName())) << said.toStdString();
            // An existence check on a file in a folder that can't be entered answers false, just
            // as for a missing file, so a reader relying on it would say this.
            EXPECT_FALSE(said.contains(QStringLiteral("不存在"))) << said.toStdString();
            EXPECT_FALSE(said.contains(QStringLiteral("Permission denied"), Qt::CaseInsensitive)) << said.toStdString();
        }
    }
}

TEST(FileAccess, WhatOpeningAFileMeets) {
    const QString folder = test::tempDir();
    const test::ClosedFiles files(folder, QStringLiteral("a.txt"), "text");
    const QString open = QDir(folder).filePath(QStringLiteral("open.txt"));
    QFile f(open);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    // Declared after the files are made, and so destroyed before `files`, whose cleanup then runs
    // as the first user again.
    const test::AsAnotherUser other;
    EXPECT_EQ(files::readproblem(open), files::ReadProblem::None);
    // Missing can be told here because the folder itself may be entered; for `infolder` below, the
    // closed folder hides whether the file exists, so the folder is what gets reported.
    EXPECT_EQ(files::readproblem(QDir(folder).filePath(QStringLiteral("none.txt"))), files::ReadProblem::Missing);
    EXPECT_EQ(files::readproblem(files.infolder), files::ReadProblem::FolderClosed);
    EXPECT_EQ(files::readproblem(files.closed), files::ReadProblem::FileClosed);
    EXPECT_EQ(files::readproblem(folder), files::ReadProblem::IsFolder);
    EXPECT_TRUE(files::unreadable(open).isEmpty());
}

}  // namespace
