/*
 * Turns what a command asks of the main window or a panel into lines of one list, calls, so a test
 * checks a command by comparing that list. CommandsFixture owns the list; RecordingWindow holds
 * its address and the two replaced hooks write to it through this. run() hands a tool name, the
 * bars and the port to app::runsheettool on the loaded session. What the port has to answer comes
 * from its public fields, which a test sets before the command runs. SetUp works on the session
 * RowsFixture has made, and TearDown takes the hooks back before that base goes down.
 */
#pragma once
// The sheet and file commands of the main window on the rows fixture of the
// sheet tests (sheets 1 and 10 of the demo bill template), with a
// recording port for what only the project window does and the panel
// buttons of the other parts recorded.
#include <QStringList>

#include "app/bar_model.h"
#include "app/project_window_port.h"
#include "app/sheet_commands.h"
#include "conversions/command_hooks.h"
#include "prices/command_hooks.h"
#include "reports/report_services.h"
#include "sheet/row_clipboard.h"
#include "sheet/rows/rows_fixture.h"

namespace gj::test {

class RecordingWindow : public app::ProjectWindowPort {
public:
    // Borrows the list, which has to outlive the port.
    explicit RecordingWindow(QStringList* log) : m_log(log) {}
    void clearedittext(project::ProjectSession&, int grid) override { *m_log << QStringLiteral("clearedit %1").arg(grid); }
    void setclipboard(const QString& text) override { *m_log << QStringLiteral("clipboard ") + text; }
    // Questions are answered from the fields and leave no line in the log, so a test lists actions
    // only.
    int infonodeindex(project::ProjectSession&) override { return nodeindex; }
    std::optional<app::FeeFileItem> selectedfeefile(project::ProjectSession&) override { return feefile; }
    void removeselectedfeefile(project::ProjectSession&) override { *m_log << QStringLiteral("removefeefile"); }
    void showaddmaterial(project::ProjectSession&, const prices::MaterialEntry& e) override {
        *m_log << QStringLiteral("Frmbczc %1 %2 %3 %4 %5").arg(e.caption, e.type, e.name, e.unit, e.quantity);
    }
    void findguideprice(int lb, const QString& name) override { *m_log << QStringLiteral("findjg %1 %2").arg(lb).arg(name); }
    QString feefilecombotext(project::ProjectSession&) override { return combotext; }
    void setfeefilecombotext(project::ProjectSession&, const QString& text) override {
        // Kept as well as logged, so a later feefilecombotext() returns what the command set.
        combotext = text;
        *m_log << QStringLiteral("combo ") + text;
    }
    void projectrenamed(project::ProjectSession&) override { *m_log << QStringLiteral("renamed"); }
    void showimport(project::ProjectSession&) override { *m_log << QStringLiteral("Frmgcl"); }
    void showpreview(project::ProjectSession&, reports::ProjectReport& r) override {
        *m_log << QStringLiteral("Frmview ") + r.name;
    }
    void showopenfile(project::ProjectSession&, app::FileOpenDialog&) override { *m_log << QStringLiteral("Frmfs"); }

    int nodeindex = 0;
    std::optional<app::FeeFileItem> feefile;
    QString combotext;

private:
    QStringList* m_log;
};

class CommandsFixture : public RowsFixture {
protected:
    QStringList calls;
    app::BarModel bars;
    // Declared after calls: members are destroyed in reverse order, so the port goes before the
    // list it points to.
    std::unique_ptr<RecordingWindow> port = std::make_unique<RecordingWindow>(&calls);

    void SetUp() override {
        RowsFixture::SetUp();
        prices::resetcommandhooks();
        conversions::resetcommandhooks();
        prices::commandhooks().command1 = [this](int i) { calls << QStringLiteral("Command1 %1").arg(i); };
        conversions::commandhooks().frmaddgcf = [this] { calls << QStringLiteral("Frmaddgcf"); };
        s->window.uppertab = 1;
    }
    void TearDown() override {
        sheet::clearcopybuffer();
        // The hooks set in SetUp hold this and would dangle once the fixture is gone.
        prices::resetcommandhooks();
        conversions::resetcommandhooks();
        RowsFixture::TearDown();
    }
    void run(const QString& tool) { app::runsheettool(*s, tool, {&bars, port.get()}); }
    QString tjbtext(qint64 id, const char* field) {
        // A column name cannot be bound, so field goes into the SQL text itself: pass literals.
        // NULL reads as an empty string.
        return d().scalar(QStringLiteral("SELECT %1 FROM tjb WHERE id = ?").arg(QLatin1String(field)), {id}).toString();
    }
};

}  // namespace gj::test
