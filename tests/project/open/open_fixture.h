/*
 * Builds a fresh project database in the test's temporary folder and opens it into a session, with
 * the password prompt and the sheet loading replaced by test doubles. SetUp writes and closes the
 * file and installs the doubles; a test then changes the file through edit() and its wrappers and
 * calls open(), after which it inspects the session, the recorded loads and the stored rows. The
 * loading hook and the prompter are set outside the fixture object, so TearDown puts them back.
 */
#pragma once
// A working copy made from a fresh project database, a session to open it
// in, a scripted password prompt and a recorder of the units whose sheets load.
#include <QFile>
#include <QList>
#include <QStringList>
#include <functional>
#include <memory>

#include "platform/db/database.h"
#include "platform/db/recordset.h"
#include "project/command_hooks.h"
#include "project/password.h"
#include "project/project_open.h"
#include "project/project_schema.h"
#include "project/project_session.h"
#include "project/settings_tables.h"
#include "project/unit_load.h"
#include "sheet/sheet_services.h"
#include "support/test_support.h"

namespace gj::test {

// Types the texts in turn; cancels when they run out.
class ScriptedPasswords : public project::PasswordPrompter {
public:
    QStringList typed;
    int shown = 0;
    bool prompt(const std::function<bool(const QString&)>& check) override {
        // Counts prompts, not attempts: a wrong text keeps the loop going inside the same call.
        ++shown;
        while (!typed.isEmpty())
            if (check(typed.takeFirst())) return true;
        return false;
    }
};

class OpenFixture : public ::testing::Test {
public:
    QString path;  // the working copy
    std::unique_ptr<project::ProjectSession> s;
    QList<qint64> loaded;  // curunit at each loadxm
    // A borrowed pointer to the prompter that SetUp hands over; it must not be used after TearDown
    // replaces that prompter.
    ScriptedPasswords* passwords = nullptr;

    void SetUp() override {
        path = tempDir() + QStringLiteral("/~$工程~00000000.vxqd");
        db::Database d;
        d.open(path, db::OpenMode::Create);
        project::createprojectdatabase(d);
        d.close();
        s = std::make_unique<project::ProjectSession>(0);
        project::unitloadhooks().loadsheets = [this](project::ProjectSession& x) {
            // A session without a current unit is recorded as -1, so the load still shows in the
            // list.
            loaded << x.curunit.value_or(-1);
            return QStringList();
        };
        auto p = std::make_unique<ScriptedPasswords>();
        passwords = p.get();
        project::setpasswordprompter(std::move(p));
    }
    void TearDown() override {
        s.reset();
        project::unitloadhooks() = {};
        project::resetcommandhooks();
        project::setpasswordprompter(nullptr);
    }

    // Runs f on the project file while no session holds it.
    void edit(const std::function<void(db::Database&)>& f) {
        db::Database d;
        d.open(path, db::OpenMode::ReadWrite);
        f(d);
        d.close();
    }
    void exec(const QString& sql, const QVariantList& p = {}) {
        edit([&](db::Database& d) { d.execute(sql, p); });
    }
    void setting(const QString& key, const QVariant& value) {
        edit([&](db::Database& d) {
            // Deleting first leaves one row for the key, whether or not the new database already
            // had it.
            d.execute(QStringLiteral("DELETE FROM xtxx WHERE mc = ?"), {key});
            d.execute(QStringLiteral("INSERT INTO xtxx (mc, nr) VALUES (?, ?)"), {key, value});
        });
    }
    void nosetting(const QString& key) { exec(QStringLiteral("DELETE FROM xtxx WHERE mc = ?"), {key}); }
    // A gcgl row; returns its stid.
    qint64 unit(const QString& code, const QString& mc, const QVariant& lb = QStringLiteral("建筑")) {
        qint64 id = 0;
        edit([&](db::Database& d) {
            // noid follows from the code length at three characters a level: "001" gives 1 and
            // "001002" gives 2.
            d.execute(QStringLiteral(
                          "INSERT INTO gcgl (syid, noid, mc, lb, zj, xg, sl) VALUES (?, ?, ?, ?, 0, 1, 0)"),
                      {code, int(code.size() / 3), mc, lb});
            id = d.lastInsertId();
        });
        return id;
    }

    project::OpenResult open(const QString& regioncode = {}) {
        project::OpenContext ctx;
        ctx.programfolder = programFolder();
        ctx.regioncode = regioncode;
        return project::openfile(*s, path, ctx);
    }
    // Reads through the session's own connection, so it needs an opening that succeeded; projectdb
    // is null after a refusal.
    std::optional<QString> xtxx(const QString& key) { return project::readxtxx(*s->projectdb, key); }
    QByteArray bytes(const QString& file) {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
};

}  // namespace gj::test
