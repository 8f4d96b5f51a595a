#include "app/app_state.h"

#include <QDir>

#include "platform/common/shared_procedures.h"
#include "platform/db/database.h"
#include "project/window_slots.h"

namespace gj::app {

AppState::AppState()
    : region(common::programstate().region), rowcolours(common::programstate().rowcolours),
      levelnames(common::programstate().levelnames), costnames(common::programstate().costnames),
      supplementdb(common::programstate().supplementdb) {}
AppState::~AppState() = default;

AppState& appstate() {
    static AppState state;
    return state;
}

void resetappstate() {
    project::WindowSlots& windows = windowslots();
    windows.setnotifications({});
    for (int n = 0; n < project::WindowSlots::kSlotCount; ++n) windows.releaseslot(n);
    AppState& s = appstate();
    closesupplementdb(s);
    s.config = ProductConfig{};
    s.region = RegionProfile{};
    s.rowcolours = common::defaultrowcolours();
    s.levelnames = common::defaultlevelnames();
    s.costnames = common::defaultcostnames();
    s.tag.clear();
    s.mainwindowcreated = false;
    s.pickertarget = 0;
}

void closesupplementdb(AppState& state) {
    if (!state.supplementdb) return;
    try {
        state.supplementdb->close();
    } catch (const db::DbError&) {
        // Closing releases the file whatever SQLite reports.
    }
    state.supplementdb.reset();
}

namespace {

QStringList listFiles(const QString& folder, const QStringList& patterns) {
    return QDir(folder).entryList(patterns, QDir::Files, QDir::Name | QDir::IgnoreCase);
}

void openSupplement(AppState& state, const QString& programFolder) {
    const QString path = programFolder + QStringLiteral("/用户补充/用户补充材料.clk");
    if (!common::fileexists(path)) return;
    auto db = std::make_unique<db::Database>();
    try {
        db->open(path, db::OpenMode::ReadWrite);
        db->tables();  // reads the schema: a file that is no database fails here
    } catch (const db::DbError&) {
        // A damaged library is left unopened; the materials window then
        // shows nothing, as for a missing one.
        return;
    }
    state.supplementdb = std::move(db);
}

}  // namespace

MainWindowLoad mainwindowload(AppState& state, const QString& programFolder) {
    MainWindowLoad load;
    state.mainwindowcreated = true;

    // 1. Caption: the title known now; a later sname changes only the
    //    application title.
    load.caption = state.config.programtitle;

    // 2. Importers of other products' files are not offered from the menu.
    load.toolchanges = {
        {QString(), QStringLiteral("miFgj"), ToolChange::Kind::Hide, {}},
        {QString(), QStringLiteral("miFhw"), ToolChange::Kind::Hide, {}},
        {QStringLiteral("barStatus"), QStringLiteral("comqdk"), ToolChange::Kind::Show, {}},
    };

    // 4. The user's supplementary materials, open until shutdown.
    closesupplementdb(state);
    openSupplement(state, programFolder);

    // 5. Unit templates: every *.vxqd of 模板文件, ids by listing position.
    const QString templates = programFolder + QStringLiteral("/模板文件");
    const QStringList templateFiles = listFiles(templates, {QStringLiteral("*.vxqd")});
    load.templatemenu = !templateFiles.isEmpty();
    for (int i = 0; i < templateFiles.size(); ++i) {
        const QString& name = templateFiles.at(i);
        if (name.contains(QStringLiteral("计价"))) continue;
        load.templatetools.append({i, QStringLiteral("newgc") + QString::number(i), name.chopped(5),
                                   QDir(templates).filePath(name)});
    }

    // 6. Help files: every file of 帮助文件.
    const QString help = programFolder + QStringLiteral("/帮助文件");
    const QStringList helpFiles = listFiles(help, {});
    load.helpmenu = !helpFiles.isEmpty();
    for (int i = 0; i < helpFiles.size(); ++i)
        load.helptools.append({i, QStringLiteral("dehelp") + QString::number(i), helpFiles.at(i),
                               QDir(help).filePath(helpFiles.at(i))});

    // 7.-9. Region profile, row colours, level and cost names.
    state.region = chooseregion(programFolder);
    state.rowcolours = common::readrowcolours(programFolder + QStringLiteral("/设置.ini"));
    state.levelnames = common::defaultlevelnames();
    state.costnames = common::defaultcostnames();
    return load;
}

}  // namespace gj::app
