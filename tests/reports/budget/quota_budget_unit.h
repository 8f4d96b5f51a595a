#pragma once
// A project from the demo quota-budget template with the demo quota library
// open, and the unit a new user enters through the sheet's own commands
// (insert, code entry, cell edits), rolled up as the sheet does it.
#include "calc/rollup.h"
#include "sheet/after_edit.h"
#include "sheet/cell_edit.h"
#include "sheet/code_entry.h"
#include "sheet/row_insert.h"
#include "sheet/sheet_fixture.h"
#include "sheet/sheet_layout.h"

namespace gj::test {

class QuotaBudgetUnit : public SheetFixture {
protected:
    void SetUp() override {
        templatename = QStringLiteral("演示定额预算");
        SheetFixture::SetUp();
        if (HasFatalFailure()) return;
        s->libraries.quotalibdb = std::make_unique<db::Database>();
        const QString lib = dataBuild() + QStringLiteral("/定额文件/演示建筑装饰定额.dde");
        s->libraries.quotalibdb->open(lib, db::OpenMode::ReadOnly);
        s->libraries.quotalibpath = lib;
        s->libraries.quotalibname = s->quotalibname = QStringLiteral("演示建筑装饰定额");
        sheet::RowEngineDialogs& dl = s->rowengine.dialogs;
        dl.otherconversions = [](project::ProjectSession&, qint64) {};
        dl.relateditems = [](project::ProjectSession&, const sheet::RelatedItemsRequest&) {};
        dl.makeitem = [](project::ProjectSession&, const sheet::MakeItemRequest&) {};
        dl.relatedquota = [](project::ProjectSession&, const sheet::MakeItemRequest&) {};
        dl.conversions = [](project::ProjectSession&, const sheet::ConversionDialogRequest&) {};
        dl.mainmaterials = [](project::ProjectSession&, qint64) {};
        dl.condition = [](project::ProjectSession&, const std::vector<sheet::ConditionOption>&) { return QString(); };
        sheet::settjb(*s, 0);
        s->cursheet = 1;
        prompts().clear();
    }

    int column(const QString& field) {
        for (int c = 1; c < g(1).colCount(); ++c)
            if (sheet::boundfield(*s, 1, c) == field) return c;
        ADD_FAILURE() << "no column for " << field.toStdString();
        return 0;
    }
    // A row of the kind at the cursor, as the insert command adds it.
    qint64 add(int kind) {
        const int row = sheet::insertrow(*s, kind, 1);
        EXPECT_GT(row, 0) << prompts().texts().join(" | ").toStdString();
        return s->currowid;
    }
    // Types `value` into the row's cell of that field as the user would:
    // the cell's text changes and the sheet's after-edit runs (the row is
    // priced again for a new quantity).
    void type(qint64 id, const char* field, const QString& value) {
        grid::GridData& grid = g(1);
        const int r = gridrow(1, id), c = column(QString::fromUtf8(field));
        grid.setCurrentCell(r, c);
        s->editoldtext = grid.text(r, c);
        grid.setText(r, c, value);
        EXPECT_TRUE(sheet::afteredit(*s, 1, r, c)) << field;
    }
    qint64 quota(const char* code, const char* quantity) {
        const qint64 id = add(sheet::kKindQuota);
        QString c = QString::fromUtf8(code);
        EXPECT_EQ(sheet::fillrowfromcode(*s, 3, 1, c, false).outcome, sheet::CodeEntryOutcome::Filled) << code;
        type(id, "gcl", QString::fromUtf8(quantity));
        return id;
    }
    double hj(qint64 id) { return d().scalar(QStringLiteral("SELECT hj FROM tjb WHERE id = ?"), {id}).toDouble(); }

    // The unit a new user enters: the project and a single project, two
    // divisions with their quota items straight under them (as a quota
    // budget has them; quantities typed in m3, the sheet divides them by
    // the quota's unit), rolled up.
    qint64 earth = 0, masonry = 0;
    void enterunit() {
        s->optionflags[36] = -1;
        const qint64 project = add(sheet::kKindHeading);
        type(project, "mc", "演示工程");
        const qint64 single = add(sheet::kKindHeading);
        type(single, "mc", "教学楼");
        earth = add(sheet::kKindHeading);
        type(earth, "mc", "一、土石方工程");
        quota("A1-1", "120");
        quota("A1-2", "50");
        g(1).setCurrentCell(gridrow(1, earth), 2);
        masonry = add(sheet::kKindSibling);
        type(masonry, "mc", "二、砌筑工程");
        quota("A3-1", "20");
        calc::rollupsheet(*s, 0);
    }
};

}  // namespace gj::test
