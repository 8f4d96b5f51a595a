#pragma once
// Cost files of the .prj kind made from the SQL text in tests/fixtures/prj
// (and the changes a test makes to them), a scripted dialog 导入接口设置,
// the interface database 接口配套2.mdb and the 2006 power template as a
// saved project; the program folder and the sessions are the format-A
// fixture's.
#include "../foreign/bwepc_fixture.h"
#include "exchange/command_hooks.h"
#include "exchange/foreign/prj_import.h"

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

class PrjFixture : public BwepcFixture {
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

    void TearDown() override {
        exchange::resetcommandhooks();
        BwepcFixture::TearDown();
    }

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

    // What an import may write, table by table.
    static QStringList snapshot(db::Database& d) {
        QStringList out;
        for (const char* t : {"tjb", "hlb", "fylist", "zjb", "csxmb", "xtxx", "gcxx"})
            out << rowsof(d, QStringLiteral("SELECT * FROM %1 ORDER BY rowid").arg(QLatin1String(t)));
        return out;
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

    // The shipped power template (2006 edition) as a saved project of a
    // window, with a second unit 4 whose sheets and fee files must stay.
    std::unique_ptr<project::ProjectSession> savedpower06project() {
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
