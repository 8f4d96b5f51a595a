#pragma once
// Sheet 1 of the demo bill-of-quantities template (unit 3) with the
// template's own layout, holding a top row, a division, a bill of 20 m3 and
// quota rows under it, loaded into mstj(1) by the real sheet loader. Cell
// edits then run against the real pricing and roll-up.
#include <QFile>

#include "../sheet_fixture.h"
#include "platform/grid/grid_data.h"
#include "sheet/refresh_row.h"
#include "sheet/sheet_layout.h"
#include "sheet/sheet_select.h"

namespace gj::test {

class EditFixture : public SheetFixture {
protected:
    // Row ids of the fixture's tree.
    static constexpr qint64 kTop = 1, kDivision = 2, kBill = 10, kQuota = 11, kQuota100 = 12;

    void SetUp() override {
        SheetFixture::SetUp();
        if (HasFatalFailure()) return;
        s->cursheet = 1;
        s->curgrid = 1;
        row(kTop, 1, 0, 0, 1, QStringLiteral("工程"), QStringLiteral("演示工程"));
        row(kDivision, 1, 1, kTop, 2, QStringLiteral("分部"), QStringLiteral("土方工程"));
        row(kBill, 1, 2, kDivision, 3, QStringLiteral("清单"), QStringLiteral("挖沟槽土方"), 20);
        row(kQuota, 1, 3, kBill, 4, QStringLiteral("子目"), QStringLiteral("挖土"), 5, 10,
            QStringLiteral("1"));
        row(kQuota100, 1, 3, kBill, 5, QStringLiteral("子目"), QStringLiteral("运土"), 5, 100,
            QStringLiteral("1"));
        d().execute(QStringLiteral("UPDATE tjb SET dw = 'm3', id1 = 1 WHERE id IN (10, 11)"));
        d().execute(QStringLiteral("UPDATE tjb SET dw = '100m3', id1 = 1 WHERE id = 12"));
        d().execute(QStringLiteral("UPDATE tjb SET jsgs = '20*0.25' WHERE id = 11"));
        d().execute(QStringLiteral("UPDATE tjb SET jsgs = '(20*25)/100' WHERE id = 12"));
        load();
    }

    // Lays out and loads sheet 1 from the database.
    void load() {
        sheet::settjb(*s, 1);
        s->cursheet = 1;
    }

    // The grid row of an id in mstj(1); the cursor goes there.
    int at(qint64 id, int col = 2) {
        const int r = gridrow(1, id);
        EXPECT_GE(r, 2) << "row " << id << " is not shown";
        if (r >= 0) g(1).setCurrentCell(r, col);
        return r;
    }
    QVariant field(qint64 id, const QString& name) {
        return d().scalar(QStringLiteral("SELECT %1 FROM tjb WHERE id = ?").arg(name), {id});
    }
    double number(qint64 id, const QString& name) { return field(id, name).toDouble(); }
    QString text(qint64 id, const QString& name) { return field(id, name).toString(); }

    // A resource of item id in hlb.
    void resource(qint64 id, const QString& cjid, const QString& mc, int cjlb, double price, double shl,
                  const QString& dw = QStringLiteral("元")) {
        d().execute(QStringLiteral("INSERT INTO hlb (id, lb, cjid, mc, dw, dedj, scdj, shl, xs, cjlb, deh) "
                                   "VALUES (?, 1, ?, ?, ?, ?, ?, ?, 1, ?, '0')"),
                    {id, cjid, mc, dw, price, price, shl, cjlb});
    }
    double hlbnumber(qint64 id, const QString& cjid, const QString& name) {
        return d()
            .scalar(QStringLiteral("SELECT %1 FROM hlb WHERE id = ? AND cjid = ?").arg(name), {id, cjid})
            .toDouble();
    }
    // The grid column showing a field (hidden layout columns in the middle
    // are not shown, so grid columns are not layout columns).
    int colof(const QString& field) {
        if (s->sheetfieldlists[0].isEmpty()) sheet::buildsheetfields(*s, 1);
        const QStringList fields = sheet::splitselectlist(s->sheetfieldlists[0]);
        const int k = int(fields.indexOf(field));
        EXPECT_GE(k, 0) << field.toStdString() << " is not shown";
        return k + 1;
    }
    // Binds layout column col of sheet 1 to another tjb field.
    void bind(int col, const QString& gs) {
        d().execute(QStringLiteral("UPDATE bg SET gs = ? WHERE bgid = 1 AND col = ?"), {gs, col});
        s->sheetfieldlists[0].clear();
    }
};

}  // namespace gj::test
