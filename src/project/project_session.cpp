#include "project/project_session.h"

#include "platform/numbers/numbers.h"
#include "project/project_save.h"
#include "project/unit_tree.h"
#include "prices/panel_commands.h"
#include "sheet/row_clipboard.h"
#include "sheet/sheet_services.h"
#include "sheet/undo_edit.h"

namespace gj::project {


ProjectSession::ProjectSession(int slot) : m_slot(slot) { rowengine.dialogs = sheet::defaultrowenginedialogs(); }

ProjectSession::~ProjectSession() {
    // A unit copied from this window can no longer be pasted.
    forgetcopiedunit(*this);
    // Nor can rows copied or cut from it.
    sheet::forgetcopysource(*this);
    // Its cell edits can no longer be undone.
    sheet::forgetundoentries(*this);
    // Nor its copied quantity lines.
    prices::forgetformulacopy(*this);
    // Nor is what its last save left of interest.
    forgetsavedstate(*this);
    // Nor the sheet order it kept.
    sheet::forgetkeptorder(*this);
    closedatabases();
}

void ProjectSession::closedatabases() {
    for (auto* db : {&projectdb, &libraries.quotalibdb, &libraries.billlibdb, &libraries.mainmatlibdb,
                     &libraries.mainmatcatalog, &libraries.equipmentlib, &projectlistdb}) {
        if (*db && (*db)->isOpen()) (*db)->close();
        db->reset();
    }
}

calc::FormulaContext ProjectSession::formulacontext(int curgrid) const {
    calc::FormulaContext c;
    c.db = projectdb.get();
    if (curunit) c.unit = *curunit;
    c.feeSummaryFile = feesummaryfile;
    c.curgrid = curgrid;
    c.totalfmt = totalfmt;
    c.transport = &sitetransportvalues;
    return c;
}

void ProjectSession::loadsettings() {
    if (!projectdb || !projectdb->isOpen()) return;
    db::Database& db = *projectdb;
    auto value = [&db](const QString& key) -> QString { return readxtxx(db, key).value_or(QString()); };

    // A format other than "0" … "0.00000" keeps the one the window has.
    for (auto [key, fmt] : {std::pair{QStringLiteral("小数位"), &pricefmt},
                            std::pair{QStringLiteral("合价小数位"), &totalfmt}}) {
        const QString v = value(key);
        if (num::patternDecimals(v) >= 0) *fmt = v;
    }
    if (const QString v = value(QStringLiteral("报表设置")); !v.isEmpty()) readoptionstring(v, optionflags);
    readtabstring(value(QStringLiteral("选项页")), tabvisible);
    readtabstring(value(QStringLiteral("分项选项页")), detailtabvisible);
    readtabstring(value(QStringLiteral("其他项目")), othertools);
    for (int i = 0; i < int(pagesettings.size()); ++i)
        if (auto v = readxtxx(db, QStringLiteral("设置%1").arg(i))) pagesettings[size_t(i)] = *v;
    if (const QString v = value(QStringLiteral("配合比换算")); !v.isEmpty()) mixconversions = v;
}

}  // namespace gj::project
