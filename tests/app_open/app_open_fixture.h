/*
 * Builds the surroundings an opening needs and records what the opening does, without showing any
 * window. A test makes a file with project(), passes it to open() and then looks at the recorded
 * slots, the working copies and the recent list. The opening hooks and the password prompter are
 * shared by the whole process, so SetUp installs them and TearDown has to take them out again for
 * the next test.
 */
#pragma once
// User project files in their own folders, a program folder with a region
// database, window slots and the main bars, for opening projects from the
// application's side.
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <memory>

#include "app/bar_model.h"
#include "app/open_project.h"
#include "app/recent_list.h"
#include "app/working_copy.h"
#include "platform/db/database.h"
#include "platform/db/recordset.h"
#include "project/password.h"
#include "project/project_schema.h"
#include "project/project_session.h"
#include "project/settings_tables.h"
#include "project/window_hooks.h"
#include "project/window_slots.h"
#include "sheet/sheet_services.h"
#include "support/test_support.h"

namespace gj::test {

// Plays the user at the password prompt: the texts in typed are tried in order, and an empty list
// acts as Cancel.
class PasswordScript : public project::PasswordPrompter {
public:
    QStringList typed;
    bool prompt(const std::function<bool(const QString&)>& check) override {
        // A text is taken out before it is checked, so a wrong one is not tried twice. With
        // "wrong" and "right" the check runs twice and the prompt succeeds; texts left over stay
        // for the next prompt.
        while (!typed.isEmpty())
            if (check(typed.takeFirst())) return true;
        return false;
    }
};

class AppOpenFixture : public ::testing::Test {
public:
    std::unique_ptr<project::WindowSlots> windows;
    std::unique_ptr<db::Database> sys;
    app::BarModel bars;
    // Not owned: the prompter itself is handed over in SetUp, and this pointer is for filling
    // typed during the test.
    PasswordScript* passwords = nullptr;
    QList<int> shown;      // slots the window hook showed
    QList<int> activated;  // slots brought forward

    void SetUp() override {
        windows = std::make_unique<project::WindowSlots>();
        project::WindowSlots::Notifications n;
        // When a slot is given free, the working copies of closed windows are let go at once,
        // without a main window to see to it.
        n.released = [this](int) { app::releaseclosedworkingcopies(*windows); };
        windows->setnotifications(std::move(n));
        sys = std::make_unique<db::Database>();
        sys->open(tempDir() + QStringLiteral("/gdsd.sys"), db::OpenMode::Create);
        // SET is an SQL keyword, so the table and the column of that name have to be quoted.
        sys->execute(QStringLiteral("CREATE TABLE \"set\" (mc Text(50), \"set\" Memo)"));
        sys->execute(QStringLiteral(
            "CREATE TABLE filelist (id Long Integer, mc Text(255), path Memo, timer Text(30))"));
        auto p = std::make_unique<PasswordScript>();
        passwords = p.get();
        project::setpasswordprompter(std::move(p));
        app::openprojecthooks().showwindow = [this](project::ProjectSession& s, project::OpenResult&) {
            shown << s.slot();
        };
        app::openprojecthooks().activatewindow = [this](int slot) { activated << slot; };
    }
    void TearDown() override {
        windows.reset();
        app::releaseallworkingcopies();
        app::cleardiscardable();
        // The hooks hold this fixture's address and must not stay behind once it is destroyed.
        app::openprojecthooks() = {};
        project::setpasswordprompter(nullptr);
        project::windowhooks() = {};
    }

    app::OpenGcContext context() {
        app::OpenGcContext c;
        c.windows = windows.get();
        c.programfolder = programFolder();
        c.systemdb = sys.get();
        c.bars = &bars;
        return c;
    }
    app::OpenGcResult open(const QString& path) { return app::opengcfile(context(), path); }

    // A project file at folder/name; f may change it.
    QString project(const QString& folder, const QString& name,
                    const std::function<void(db::Database&)>& f = {}) {
        QDir().mkpath(folder);
        const QString path = folder + QLatin1Char('/') + name;
        db::Database d;
        d.open(path, db::OpenMode::Create);
        project::createprojectdatabase(d);
        if (f) f(d);
        d.close();
        return path;
    }
    // An unreadable file gives an empty digest, so two missing files compare as equal.
    static QByteArray digest(const QString& file) {
        QFile f(file);
        if (!f.open(QIODevice::ReadOnly)) return {};
        return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
    }
    // Working copies in the program folder.
    static QStringList copies() {
        // Hidden files are included, since a working copy may be marked hidden. Sorting by name
        // gives a fixed order to compare with.
        return QDir(programFolder())
            .entryList({QStringLiteral("~$*.vxqd")}, QDir::Files | QDir::Hidden, QDir::Name);
    }
    int recentrows() { return sys->scalar(QStringLiteral("SELECT count(*) FROM filelist")).toInt(); }
};

}  // namespace gj::test
