/*
 * Sets up the surroundings a QuickWizard test needs and takes the process-wide hooks down again
 * afterwards. SetUp copies the data before opening the region database, because that database is
 * opened for writing from the copy. loaded() builds a wizard on that folder, while hooks()
 * supplies an open callback that runs app::opengcfile with the fixture's own slots and database.
 * The slot numbers of projects that would have been shown collect in shown.
 */
#pragma once
// A program folder filled with the shipped data (region database,
// templates, libraries, the wizard's text files), its region database open,
// window slots whose windows are recorded instead of shown.
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <memory>

#include "app/open_project.h"
#include "app/product_config.h"
#include "app/quick_wizard.h"
#include "platform/db/database.h"
#include "platform/db/recordset.h"
#include "project/password.h"
#include "project/project_session.h"
#include "project/settings_tables.h"
#include "project/window_hooks.h"
#include "project/window_slots.h"
#include "sheet/sheet_services.h"
#include "support/test_support.h"

namespace gj::test {

// Only files are walked, so a folder without files is not recreated. A target that already exists
// is kept, since QFile::copy does not overwrite.
inline void copytree(const QString& from, const QString& to) {
    QDirIterator it(from, QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        const QString target = to + QLatin1Char('/') + QDir(from).relativeFilePath(file);
        QDir().mkpath(QFileInfo(target).absolutePath());
        QFile::copy(file, target);
        // QFile::copy carries the source's permissions over; a read-only source would leave a copy
        // that cannot be opened for writing.
        QFile(target).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    }
}

class NoPasswords : public project::PasswordPrompter {
public:
    // Answers as a cancelled dialog would, without trying a password through the callback, so no
    // test waits for input.
    bool prompt(const std::function<bool(const QString&)>&) override { return false; }
};

class WizardFixture : public ::testing::Test {
public:
    std::unique_ptr<project::WindowSlots> windows;
    std::unique_ptr<db::Database> sys;
    app::ProductConfig config;
    QList<int> shown;

    QString home() const { return programFolder(); }

    void SetUp() override {
        copytree(dataBuild(), home());
        windows = std::make_unique<project::WindowSlots>();
        project::WindowSlots::Notifications n;
        n.released = [this](int) { app::releaseclosedworkingcopies(*windows); };
        windows->setnotifications(std::move(n));
        sys = std::make_unique<db::Database>();
        sys->open(home() + QStringLiteral("/gdsd.sys"), db::OpenMode::ReadWrite);
        project::setpasswordprompter(std::make_unique<NoPasswords>());
        app::openprojecthooks().showwindow = [this](project::ProjectSession& s, project::OpenResult&) {
            shown << s.slot();
        };
    }
    void TearDown() override {
        windows.reset();
        sys.reset();
        app::releaseallworkingcopies();
        // The showwindow hook captures this fixture; left installed, it would reach a destroyed
        // object in a later test.
        app::openprojecthooks() = {};
        project::setpasswordprompter(nullptr);
        project::windowhooks() = {};
    }

    app::OpenGcContext context() {
        app::OpenGcContext c;
        c.windows = windows.get();
        c.programfolder = home();
        c.systemdb = sys.get();
        return c;
    }
    app::QuickWizard::CreateHooks hooks() {
        app::QuickWizard::CreateHooks h;
        h.windows = windows.get();
        // The context is built at each call, so it takes the slots and database as they are then.
        h.open = [this](const QString& path) { return app::opengcfile(context(), path); };
        return h;
    }
    // A loaded wizard on the program folder.
    std::unique_ptr<app::QuickWizard> loaded(const QString& regioncode = {}) {
        auto w = std::make_unique<app::QuickWizard>(home(), sys.get());
        w->load(config, regioncode, QStringLiteral("估价"));
        return w;
    }
    // The marker keeps a missing key apart from a key stored with an empty text.
    static QString xtxx(db::Database& d, const QString& key) {
        return project::readxtxx(d, key).value_or(QStringLiteral("<none>"));
    }
    static QString gcxx(db::Database& d, const QString& key) {
        return project::readgcxx(d, key).value_or(QStringLiteral("<none>"));
    }
    static void writefile(const QString& path, const QString& text) {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        // A failed ASSERT leaves only this function; the calling test goes on.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text.toUtf8());
    }
};

}  // namespace gj::test
