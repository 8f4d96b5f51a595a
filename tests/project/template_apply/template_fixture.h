/*
 * Builds a small project with units 3 and 4 on disk, opens it in a session and lets tests make a
 * second file to apply to it. SetUp creates the schema, fills the rows and installs a password
 * prompter and display hooks that write to one shared call list; TearDown drops the session and
 * empties the hooks. A test typically gets a path from maketemplate, hands it to the code under
 * test and compares rows, grids and calls afterwards. A derived fixture has to run this SetUp
 * before its own additions, since it needs the open session.
 */
#pragma once
// A project window's session on a small project and templates made with the
// project creation routine, for applying templates and references.
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <functional>
#include <memory>

#include "calc/fee_files.h"
#include "platform/db/database.h"
#include "platform/db/recordset.h"
#include "platform/grid/grid_data.h"
#include "project/password.h"
#include "project/project_schema.h"
#include "project/project_session.h"
#include "project/unit_load.h"
#include "project/window_hooks.h"
#include "sheet/sheet_services.h"
#include "support/test_support.h"

namespace gj::test {

// Types the scripted passwords in turn; an empty entry (or none left) cancels.
class ScriptedTemplatePasswords : public project::PasswordPrompter {
public:
    // Entries are taken from the front and stay consumed, so one list can serve several prompts in
    // a row.
    QStringList typed;
    // Counts the prompts, not the passwords tried within them.
    int asked = 0;
    // Goes on until the check accepts an entry: with "a", "b" typed and "b" correct it returns
    // true after two checks, while asked rises by one. An empty entry ends this prompt, and
    // whatever follows it waits for the next one.
    bool prompt(const std::function<bool(const QString&)>& check) override {
        ++asked;
        while (!typed.isEmpty()) {
            const QString t = typed.takeFirst();
            if (t.isEmpty()) return false;
            if (check(t)) return true;
        }
        return false;
    }
};

class TemplateFixture : public ::testing::Test {
public:
    static constexpr qint64 kUnit = 3;   // the current unit
    static constexpr qint64 kOther = 4;  // another unit of the project
    QString folder;
    std::unique_ptr<project::ProjectSession> s;
    // Not owned: the object belongs to the installed prompter, so use the pointer only between
    // SetUp and TearDown.
    ScriptedTemplatePasswords* passwords = nullptr;
    QStringList calls;  // the window refreshes that ran, in order

    void SetUp() override {
        folder = programFolder();
        const QString path = QDir(folder).filePath(QStringLiteral("~$当前.vxqd"));
        {
            // The creating connection is closed at the end of this block, before the session opens
            // the same file for writing.
            db::Database d;
            d.open(path, db::OpenMode::Create);
            project::createprojectdatabase(d);
        }
        s = std::make_unique<project::ProjectSession>(0);
        s->projectdb = std::make_unique<db::Database>();
        s->projectdb->open(path, db::OpenMode::ReadWrite);
        s->curunit = kUnit;
        // The same name as dek in both units below, so the window and its units agree on the
        // library until a test changes one of them.
        s->quotalibname = QStringLiteral("演示定额");
        db::Database& d = *s->projectdb;
        d.execute(
            "INSERT INTO gcgl (stid, syid, mc, lb, dek) VALUES (3, '001', '当前单位', '土建', '演示定额')");
        d.execute(
            "INSERT INTO gcgl (stid, syid, mc, lb, dek) VALUES (4, '002', '另一单位', '安装', '演示定额')");
        // Both units get the same rows, so a test can check that work on unit 3 leaves its twin in
        // unit 4 alone.
        for (qint64 u : {kUnit, kOther}) {
            d.execute("INSERT INTO zjb (glid, row, mc, gs) VALUES (?, 1, '原费用', 'A')", {u});
            d.execute("INSERT INTO csxmb (syid, id, mc, LayerID) VALUES (?, 1, '原措施', '001')", {u});
            d.execute("INSERT INTO fylist (id, glid, mc, note) VALUES (1, ?, '原取费', ' ')", {u});
            d.execute("INSERT INTO xmb (glid, syid, mc) VALUES (?, 1, '原汇总')", {u});
        }
        // Rows of the current unit with resources, and one of the other unit.
        d.execute(
            "INSERT INTO tjb (id, glid, bg, syid, lb, mc, dwxs, zjid) VALUES (1, 3, 1, 1, '分部', '原分部', "
            "0, 1)");
        d.execute(
            "INSERT INTO tjb (id, glid, bg, syid, lb, mc, dwxs, zjid) VALUES (2, 3, 1, 2, '子目', '原子目', "
            "1, 1)");
        // The id repeats that of the tjb row the resource belongs to: 2 here, 5 for the other
        // unit.
        d.execute("INSERT INTO hlb (id, cjid, mc) VALUES (2, 'R1', '原人工')");
        d.execute(
            "INSERT INTO tjb (id, glid, bg, syid, lb, mc, dwxs, zjid) VALUES (5, 4, 1, 1, '子目', "
            "'别的子目', 0, 1)");
        d.execute("INSERT INTO hlb (id, cjid, mc) VALUES (5, 'R2', '别的人工')");
        d.execute("INSERT INTO bb (mc, jjlb, syid) VALUES ('原报表', 1, 1)");
        d.execute("INSERT INTO cjb (cjid, mc, dedj) VALUES ('C1', '已有材料', 5)");

        auto p = std::make_unique<ScriptedTemplatePasswords>();
        // The pointer has to be kept before the move below, which leaves p empty.
        passwords = p.get();
        project::setpasswordprompter(std::move(p));
        // The window's displays: recorded, so a test sees which ran.
        auto& h = project::unitloadhooks();
        // These hooks capture the fixture and outlive it unless TearDown empties them.
        h.showsettings = [this](project::ProjectSession&) { calls << "showsettings"; };
        h.loadbb = [this](project::ProjectSession&) { calls << "loadbb"; };
        calc::feefileviews().listsloaded = [this](project::ProjectSession&, const calc::FeeFileLists&) {
            calls << "loadfylist";
        };
        // This one sits in the session itself and goes away with it, so TearDown has no separate
        // step for it.
        s->lowertabs.refreshed = [this](project::ProjectSession&) { calls << "seletab"; };
    }
    void TearDown() override {
        s.reset();
        project::unitloadhooks() = {};
        calc::feefileviews() = {};
        // SetUp installs nothing here; it is emptied for derived fixtures that do.
        project::windowhooks() = {};
        project::setpasswordprompter(nullptr);
    }

    db::Database& d() { return *s->projectdb; }
    QVariant value(const QString& sql, const QVariantList& p = {}) { return d().scalar(sql, p); }
    // One string per record, its fields joined with a bar: the fields 3 and OLD give "3|OLD", a
    // single field just its text. No records give an empty list.
    QStringList column(const QString& sql, const QVariantList& p = {}) {
        QStringList out;
        for (db::Recordset rs = d().query(sql, p); !rs.eof(); rs.moveNext()) {
            QStringList row;
            for (int i = 0; i < rs.fieldCount(); ++i) row << rs.field(i).toString();
            out << row.join(QLatin1Char('|'));
        }
        return out;
    }
    // Whether a window grid shows the text in any cell.
    bool gridholds(int n, const QString& text) {
        // The whole cell text has to match: looking for 甲项 does not find 甲项8.
        const grid::GridData& g = *s->window.mstj(n);
        for (int r = 0; r < g.rowCount(); ++r)
            for (int c = 0; c < g.colCount(); ++c)
                if (g.text(r, c) == text) return true;
        return false;
    }
    // Every row of every table of the project, to compare before and after.
    QStringList dump() {
        // Each line is the table name, a colon and the row. Rows are read in rowid order, so a
        // changed order shows up as a difference as well as changed values.
        QStringList out;
        for (const QString& t : d().tables())
            for (const QString& row :
                 column(QStringLiteral("SELECT * FROM %1 ORDER BY rowid").arg(db::quoteIdentifier(t))))
                out << t + QLatin1Char(':') + row;
        return out;
    }

    // A template file: its units are (stid, dek, lb); fill adds its rows.
    QString maketemplate(const QString& name, const std::function<void(db::Database&)>& fill) {
        // The tables are created before fill runs, because fill only inserts. The database is a
        // local, so the file is closed again by the time the caller uses the path.
        const QString path =
            QDir(folder).filePath(QStringLiteral("模板文件/") + name + QStringLiteral(".vxqd"));
        QDir().mkpath(QDir(folder).filePath(QStringLiteral("模板文件")));
        db::Database t;
        t.open(path, db::OpenMode::Create);
        project::createprojectdatabase(t);
        fill(t);
        return path;
    }
    // Compares content as bytes, so it notices any write to the file, even one that leaves all
    // rows equal.
    static QByteArray digest(const QString& path) {
        QFile f(path);
        f.open(QIODevice::ReadOnly);
        return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
    }
};

}  // namespace gj::test
