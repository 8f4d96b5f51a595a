#pragma once
// A project window's session over a fresh project database, with helpers to
// lay out gcgl rows and item rows, and a recorder of the units whose sheets load.
#include <QList>
#include <QStringList>
#include <memory>

#include "platform/db/database.h"
#include "platform/db/recordset.h"
#include "platform/grid/grid_data.h"
#include "project/project_schema.h"
#include "project/project_session.h"
#include "project/unit_tree.h"
#include "project/unit_load.h"
#include "project/window_hooks.h"
#include "sheet/sheet_services.h"
#include "support/test_support.h"

namespace gj::test {

class UnitFixture : public ::testing::Test {
protected:
    std::unique_ptr<project::ProjectSession> s;
    QList<qint64> loaded;  // curunit at each loadxm

    std::unique_ptr<project::ProjectSession> newsession(int slot, const QString& name) {
        auto session = std::make_unique<project::ProjectSession>(slot);
        session->workcopypath = tempDir() + QLatin1Char('/') + name;
        session->projectdb = std::make_unique<db::Database>();
        session->projectdb->open(session->workcopypath, db::OpenMode::Create);
        project::createprojectdatabase(*session->projectdb);
        return session;
    }

    void SetUp() override {
        project::clearcopiedunit();
        s = newsession(0, QStringLiteral("~$a.vxqd"));
        project::unitloadhooks().loadsheets = [this](project::ProjectSession& x) {
            loaded << x.curunit.value_or(-1);
            return QStringList();
        };
    }
    void TearDown() override {
        project::unitloadhooks() = {};
        project::windowhooks() = {};
        project::clearcopiedunit();
    }

    db::Database& d() { return *s->projectdb; }
    project::UnitTree& tree() { return s->window.unittree; }

    // A gcgl row; returns its stid.
    qint64 unit(const QString& code, const QString& mc, const QVariant& lb = {}, double zj = 0,
                const QVariant& dek = {}) {
        d().execute(QStringLiteral("INSERT INTO gcgl (syid, noid, mc, lb, dek, zj, xg, sl) VALUES (?, ?, ?, ?, ?, ?, 1, 0)"),
                    {code, int(code.size() / 3), mc, lb, dek, zj});
        return d().lastInsertId();
    }
    // n item rows of a unit, ids from `firstid`.
    void items(qint64 glid, qint64 firstid, const QStringList& kinds) {
        qint64 id = firstid;
        for (const QString& k : kinds)
            d().execute(QStringLiteral("INSERT INTO tjb (id, glid, bg, lb, hj) VALUES (?, ?, 1, ?, 1)"), {id++, glid, k});
    }
    int count(const QString& sql, const QVariantList& p = {}) { return d().scalar(sql, p).toInt(); }
    QVariant field(qint64 id, const char* name) {
        return d().scalar(QStringLiteral("SELECT %1 FROM tjb WHERE id = ?").arg(QLatin1String(name)), {id});
    }
    // Shows tjb rows (id, outline level) in sheet grid n from grid row 2 on,
    // each id in the grid's last column, as the sheet loader does.
    void showinsheet(int n, const QList<std::pair<qint64, int>>& rows) {
        grid::GridData& g = *s->window.mstj(n);
        g.setColCount(5);
        g.setRowCount(2);
        for (const auto& [id, level] : rows) {
            const int r = g.appendRow();
            g.setText(r, 4, QString::number(id));
            g.setNode(r, true, level);
        }
    }
    QString code(qint64 stid) {
        return d().scalar(QStringLiteral("SELECT syid FROM gcgl WHERE stid = ?"), {stid}).toString();
    }
    // "code name" of every row, by code.
    QStringList codes() {
        QStringList out;
        db::Recordset rs = d().query(QStringLiteral("SELECT syid, mc FROM gcgl ORDER BY syid"));
        for (; !rs.eof(); rs.moveNext()) out << rs.text(QStringLiteral("syid")) + QLatin1Char(' ') + rs.text(QStringLiteral("mc"));
        return out;
    }
    int handle(qint64 stid) { return tree().find(QStringLiteral("i") + QString::number(stid)); }
    void selectunit(qint64 stid) { tree().select(handle(stid)); }
    // Texts of the tree in depth-first order, indented by level.
    QStringList shape() {
        QStringList out;
        for (int h : tree().treeorder()) {
            int depth = 0;
            for (int p = tree().parent(h); p >= 0; p = tree().parent(p)) ++depth;
            out << QString(depth * 2, QLatin1Char(' ')) + tree().node(h).text;
        }
        return out;
    }
};

}  // namespace gj::test
