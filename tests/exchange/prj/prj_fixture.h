#pragma once
// Cost files of the .prj kind made from the SQL text in tests/fixtures/prj
// (and the changes a test makes to them), the program folder filled with
// the shipped data (the power templates, 接口配套2.mdb), a scripted dialog
// 导入接口设置 and sessions over project files, as the import and the
// window see them.
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <memory>

#include "exchange/command_hooks.h"
#include "exchange/foreign/prj_import.h"
#include "platform/db/database.h"
#include "platform/db/recordset.h"
#include "platform/files/program_folder.h"
#include "project/project_session.h"
#include "project/window_hooks.h"
#include "sheet/sheet_loader.h"
#include "support/project_db.h"
#include "support/test_support.h"

namespace gj::test {

// The cost file made from tests/fixtures/prj/<fixture>.sql with `change`
// run after it, saved as <name>.prj in a folder of the test.
inline QString prjfile(const QString& fixturename, const QString& name, const QString& change = {}) {
    const QString path = tempDir() + QStringLiteral("/") + name + QStringLiteral(".prj");
    QFile::remove(path);
    QFile sql(fixture(QStringLiteral("prj/") + fixturename + QStringLiteral(".sql")));
    EXPECT_TRUE(sql.open(QIODevice::ReadOnly)) << fixturename.toStdString();
    db::Database d;
    d.open(path, db::OpenMode::Create);
    d.executeScript(QString::fromUtf8(sql.readAll()) + change);
    d.close();
    return path;
}

inline QByteArray filedigest(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

class PrjFixture : public ::testing::Test {
protected:
    // What the scripted dialog does: the boxes it ticks and the options it
    // chooses on top of the presets (nullopt: keep the preset), or cancel.
    struct Dialog {
        bool cancel = false;
        std::optional<int> specialty;
        std::optional<int> kind;
        bool boxes[4] = {true, true, true, true};
        int shown = 0;
        exchange::PrjChoices presets;  // what the import preset
    } dialog;

    void SetUp() override { files::ProgramFolder::install(dataBuild()); }
    void TearDown() override {
        project::windowhooks() = {};
        sheet::loadprogress() = {};
        exchange::resetcommandhooks();
    }

    QString myprojects() const { return programFolder() + QStringLiteral("/我的工程文件"); }

    exchange::PrjChooser chooser() {
        return [this](exchange::PrjChoices& c) {
            ++dialog.shown;
            dialog.presets = c;
            if (dialog.cancel) return false;
            if (dialog.specialty) c.specialty = *dialog.specialty;
            if (dialog.kind) c.kind = *dialog.kind;
            c.othercosts = dialog.boxes[0];
            c.surveysettings = dialog.boxes[1];
            c.feefiles = dialog.boxes[2];
            c.usedfeefiles = dialog.boxes[3];
            return true;
        };
    }

    exchange::PrjResult run(const QString& file, project::ProjectSession* window = nullptr) {
        exchange::PrjRequest req;
        req.file = file;
        req.programfolder = programFolder();
        req.window = window;
        req.chooser = chooser();
        return exchange::importprj(req);
    }

    // The interface database of the program folder replaced by one with
    // these 计价模板 rows.
    void interface(const QString& rows) {
        const QString path = programFolder() + QStringLiteral("/接口配套2.mdb");
        QFile::remove(path);
        db::Database d;
        d.open(path, db::OpenMode::Create);
        d.executeScript(QStringLiteral("CREATE TABLE \"计价模板\" (ID INTEGER, zymc TEXT, dwmc TEXT, mbmc TEXT, dek TEXT);") +
                        rows);
    }

    // A window's session over a copy of a project file, as a working copy.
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

    // The shipped power template (2006 edition) as a saved project of a
    // window, with a second unit 4 whose sheets and fee files must stay.
    std::unique_ptr<project::ProjectSession> savedpowerproject() {
        const QString user = tempDir() + QStringLiteral("/已有工程.vxqd");
        QFile::remove(user);
        QFile::copy(dataBuild() + QStringLiteral("/模板文件/变电预算模板(06).vxqd"), user);
        QFile(user).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
        {
            db::Database d;
            d.open(user, db::OpenMode::ReadWrite);
            d.executeScript(QStringLiteral(
                "INSERT INTO tjb (id, glid, bg, lbid, dwxs, syid, lb, delb, deh, mc, gcl) "
                "VALUES (9001, 4, 1, 0, 0, 1, '工程', 0, '', '另一单位', 1);"
                "INSERT INTO tjb (id, glid, bg, lbid, dwxs, syid, lb, delb, deh, mc, gcl) "
                "VALUES (9002, 4, 1, 1, 9001, 2, '子目', 3, 'X-1', '另一单位的子目', 1);"
                "INSERT INTO fylist (id, lb, mc, zj, note, glid) VALUES (1, 1, '另一单位取费', 'jzzj', ' ', 4);"
                "INSERT INTO csxmb (syid, id, bl, mc, gs) VALUES (4, 1, '1', '另一单位的其他费用', '100');"));
        }
        return session(user, user);
    }
};

}  // namespace gj::test
