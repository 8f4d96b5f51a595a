#pragma once
// Code entry on sheet 1 of the demo bill-of-quantities template (unit 3),
// with the demo quota library open read-only, a bill of quantity 12 m3 and
// an empty quota row under it in the grid, and the dialogs replaced by a
// recorder. Pricing and roll-up are the real ones.
#include <QFile>
#include <QStringList>
#include <cmath>
#include <functional>

#include "../sheet_fixture.h"
#include "app/app_state.h"
#include "sheet/code_entry.h"
#include "sheet/refresh_row.h"
#include "sheet/row_engine_services.h"

namespace gj::test {

class CodeEntryFixture : public SheetFixture {
protected:
    static constexpr qint64 kBill = 100, kItem = 101;
    QStringList shown;  // the dialogs in the order they were shown
    sheet::ConversionDialogRequest conversion;
    sheet::RelatedItemsRequest related;
    sheet::MakeItemRequest made;
    // Run by the recorded 子目换算 dialog after it is shown, as a user's
    // conversion would change the item.
    std::function<void()> onconversion;

    void SetUp() override {
        SheetFixture::SetUp();
        if (HasFatalFailure()) return;
        openquotalib(dataBuild() + QStringLiteral("/定额文件/演示建筑装饰定额.dde"), db::OpenMode::ReadOnly);
        s->quotalibname = QStringLiteral("演示建筑装饰定额");
        s->cursheet = 1;
        s->sheetfieldlists[0] = QStringLiteral("syid,deh,lb,mc,dw,fy,jsgs,gcl,dj,hj,rgf,clf,jxf,id");
        grid::GridData& grid = g(1);
        grid.setColCount(15);
        grid.setRowCount(2);
        row(kBill, 1, 1, 0, 1, QStringLiteral("清单"), QStringLiteral("挖沟槽土方"), 12, 0, QStringLiteral("1"));
        d().execute(QStringLiteral("UPDATE tjb SET dw = 'm3', id1 = 7 WHERE id = ?"), {kBill});
        row(kItem, 1, 2, kBill, 2, QStringLiteral("子目"), QString());
        d().execute(QStringLiteral("UPDATE tjb SET deh = NULL, debh = NULL, id1 = 7 WHERE id = ?"), {kItem});
        showrow(kBill);
        showrow(kItem);
        record();
    }

    void openquotalib(const QString& path, db::OpenMode mode) {
        s->libraries.quotalibdb = std::make_unique<db::Database>();
        s->libraries.quotalibdb->open(path, mode);
        s->libraries.quotalibpath = path;
        s->libraries.quotalibname = QStringLiteral("演示建筑装饰定额");
    }

    void cursor(qint64 id) { g(1).setCurrentCell(gridrow(1, id), 2); }

    // The demo main-material library (kind 0), read-only.
    void openmainmaterials() {
        s->libraries.mainmatlibdb = std::make_unique<db::Database>();
        s->libraries.mainmatlibdb->open(dataBuild() + QStringLiteral("/主材文件/演示主材库.zck"), db::OpenMode::ReadOnly);
        s->libraries.mainmatlibkind = 0;
    }

    void record() {
        sheet::RowEngineDialogs& dl = s->rowengine.dialogs;
        dl.otherconversions = [this](project::ProjectSession&, qint64) { shown << QStringLiteral("Forhs1"); };
        dl.relateditems = [this](project::ProjectSession&, const sheet::RelatedItemsRequest& r) {
            shown << QStringLiteral("Frmglde");
            related = r;
        };
        dl.makeitem = [this](project::ProjectSession&, const sheet::MakeItemRequest& r) {
            shown << QStringLiteral("Frmzmgl");
            made = r;
        };
        dl.relatedquota = [this](project::ProjectSession&, const sheet::MakeItemRequest& r) {
            shown << QStringLiteral("Frmlist");
            made = r;
        };
        dl.conversions = [this](project::ProjectSession&, const sheet::ConversionDialogRequest& r) {
            shown << QStringLiteral("Forhs");
            conversion = r;
            if (onconversion) onconversion();
        };
        dl.mainmaterials = [this](project::ProjectSession&, qint64) { shown << QStringLiteral("Frmzchs"); };
        dl.condition = [this](project::ProjectSession&, const std::vector<sheet::ConditionOption>&) {
            shown << QStringLiteral("Frmautode");
            return QString();
        };
    }

    sheet::CodeEntryResult enter(int kind, QString code, bool replacing = false) {
        return sheet::fillrowfromcode(*s, kind, 1, code, replacing);
    }
    QVariant field(qint64 id, const char* name) {
        return d().scalar(QStringLiteral("SELECT %1 FROM tjb WHERE id = ?").arg(QLatin1String(name)), {id});
    }
    // What the bill of quantity 12 totals from one item of total hj: its
    // unit price rounded to cents, times 12.
    static double billtotal(double hj) { return std::round(std::round(hj / 12 * 100) / 100 * 12 * 100) / 100; }
    int resources(qint64 id) {
        return d().scalar(QStringLiteral("SELECT count(*) FROM hlb WHERE id = ?"), {id}).toInt();
    }
    // A fresh fixture within one test (for tables of cases).
    void restart() {
        TearDown();
        shown.clear();
        onconversion = nullptr;
        SetUp();
    }
    void TearDown() override {
        app::appstate().region.regioncode.clear();
        SheetFixture::TearDown();
    }
};

}  // namespace gj::test
