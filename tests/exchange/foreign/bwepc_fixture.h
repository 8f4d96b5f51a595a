#pragma once
// Cost files of format A (.BWEPC) made from the SQL text in
// tests/fixtures/bwepc, the program folder filled with the shipped data (the
// power template 变电预算模板, the interface database 接口配套1.mdb, the
// settings), and sessions over project files, as the import and the window
// see them.
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <memory>
#include <new>

#include "exchange/foreign/bwepc_import.h"
#include "platform/db/database.h"
#include "platform/db/recordset.h"
#include "platform/files/program_folder.h"
#include "project/project_session.h"
#include "project/window_hooks.h"
#include "sheet/sheet_loader.h"
#include "support/escape_at_call.h"
#include "support/project_db.h"
#include "support/test_support.h"

namespace gj::test {

// The cost file made from tests/fixtures/bwepc/<fixture>.sql, saved as
// <name>.BWEPC in a folder of the test.
inline QString bwepcfile(const QString& fixturename, const QString& name) {
    const QString path = tempDir() + QStringLiteral("/") + name + QStringLiteral(".BWEPC");
    QFile sql(fixture(QStringLiteral("bwepc/") + fixturename + QStringLiteral(".sql")));
    EXPECT_TRUE(sql.open(QIODevice::ReadOnly)) << fixturename.toStdString();
    db::Database d;
    d.open(path, db::OpenMode::Create);
    d.executeScript(QString::fromUtf8(sql.readAll()));
    d.close();
    return path;
}

// The bytes of a file, to tell it was not touched.
inline QByteArray digest(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

// Counts the rows an import tells and stops it at the one numbered `at`
// (from 1; 0 never).
class StopAtRow : public exchange::ImportProgress {
public:
    explicit StopAtRow(int at = 0) : m_at(at) {}
    void step(const QString&) override {}
    bool rows(qint64, qint64) override { return ++told == m_at; }
    int told = 0;

private:
    int m_at;
};

// Counts the rows an import tells and runs out of memory at the one
// numbered `at`, as an allocation inside the import would.
class MemoryOutAtRow : public exchange::ImportProgress {
public:
    explicit MemoryOutAtRow(int at) : m_at(at) {}
    void step(const QString&) override {}
    bool rows(qint64, qint64) override {
        if (++told == m_at) throw std::bad_alloc();
        return false;
    }
    int told = 0;

private:
    int m_at;
};

class BwepcFixture : public ::testing::Test {
protected:
    void SetUp() override { files::ProgramFolder::install(dataBuild()); }
    void TearDown() override {
        project::windowhooks() = {};
        sheet::loadprogress() = {};
    }

    QString myprojects() const { return programFolder() + QStringLiteral("/我的工程文件"); }

    exchange::BwepcResult run(const QString& file, project::ProjectSession* window = nullptr) {
        exchange::BwepcRequest req;
        req.file = file;
        req.programfolder = programFolder();
        req.window = window;
        return exchange::importbwepc(req);
    }

    // A window's session over a project file (a copy of it, as a working copy).
    std::unique_ptr<project::ProjectSession> session(const QString& file, const QString& projectpath = {}) {
        const QString copy = tempDir() + QStringLiteral("/~$") + QFileInfo(file).fileName();
        QFile::remove(copy);
        EXPECT_TRUE(QFile::copy(file, copy));
        QFile(copy).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
        auto s = std::make_unique<project::ProjectSession>(0);
        s->projectdb = std::make_unique<db::Database>();
        s->projectdb->open(copy, db::OpenMode::ReadWrite);
        s->loadsettings();
        s->curunit = 3;
        s->projectpath = projectpath;
        s->workcopypath = copy;
        return s;
    }

    // The shipped power template as a saved project of a window.
    std::unique_ptr<project::ProjectSession> savedpowerproject() {
        const QString user = tempDir() + QStringLiteral("/已有工程.vxqd");
        QFile::copy(dataBuild() + QStringLiteral("/模板文件/变电预算模板.vxqd"), user);
        QFile(user).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
        return session(user, user);
    }
};

}  // namespace gj::test
