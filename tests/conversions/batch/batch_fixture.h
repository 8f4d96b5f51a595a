#pragma once
// Sheet 1 of the demo template (a bill with two quota rows, 11 and 12, of
// unit 3) with a writable copy of the demo quota library, and helpers for
// the resource rows the project-wide conversions work on.
#include "../../sheet/detail_edits/detail_edits_fixture.h"
#include "app/app_state.h"
#include "platform/db/recordset.h"

namespace gj::test {

class BatchFixture : public DetailEditFixture {
protected:
    void SetUp() override {
        DetailEditFixture::SetUp();
        if (HasFatalFailure()) return;
        openquotas();
    }
    void TearDown() override {
        app::closesupplementdb(app::appstate());
        DetailEditFixture::TearDown();
    }

    // A resource row of item id on sheet lb.
    void put(qint64 id, const QString& cjid, const QString& mc, int cjlb, const QString& dw, double dedj, double scdj,
             double shl = 1, int lb = 1) {
        d().execute(QStringLiteral("INSERT INTO hlb (id, lb, cjid, mc, dw, dedj, scdj, shl, xs, cjlb, deh) "
                                   "VALUES (?, ?, ?, ?, ?, ?, ?, ?, 1, ?, '0')"),
                    {id, lb, cjid, mc, dw, dedj, scdj, shl, cjlb});
    }
    void list(const QString& cjid, const QString& mc, const QString& dw, double dedj, double scdj, int cjlb = 2) {
        d().execute(QStringLiteral("INSERT INTO cjb (cjid, mc, dw, dedj, scdj, cjlb, xs) VALUES (?, ?, ?, ?, ?, ?, 1)"),
                    {cjid, mc, dw, dedj, scdj, cjlb});
    }
    // "cjid|mc|dw|dedj|scdj" of every resource row of the item, by code.
    QStringList resources(qint64 id) {
        QStringList out;
        for (db::Recordset r = d().query(QStringLiteral("SELECT cjid, mc, dw, dedj, scdj FROM hlb WHERE id = ? ORDER BY cjid"),
                                         {id});
             !r.eof(); r.moveNext()) {
            QStringList f;
            for (int i = 0; i < 5; ++i) f << r.field(i).toString();
            out << f.join(QLatin1Char('|'));
        }
        return out;
    }
    // "mc|dw|dedj|scdj" of the price-list rows of a code, one per row.
    QStringList listed(const QString& cjid) {
        QStringList out;
        for (db::Recordset r = d().query(QStringLiteral("SELECT mc, dw, dedj, scdj FROM cjb WHERE cjid = ?"), {cjid});
             !r.eof(); r.moveNext()) {
            QStringList f;
            for (int i = 0; i < 4; ++i) f << r.field(i).toString();
            out << f.join(QLatin1Char('|'));
        }
        return out;
    }
    // The user's supplementary library, in memory.
    db::Database& supplement() {
        auto& sup = app::appstate().supplementdb;
        sup = std::make_unique<db::Database>();
        sup->openMemory();
        sup->execute(QStringLiteral("CREATE TABLE cjb (cjid TEXT, sybh TEXT, mc TEXT, dw TEXT, dedj REAL, scdj REAL, "
                                    "cjlb INTEGER)"));
        return *sup;
    }
};

}  // namespace gj::test
