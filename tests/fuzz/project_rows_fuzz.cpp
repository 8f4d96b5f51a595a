// Another project file's rows and units written into the open project, on
// any file: 导入工程数据 pastes the rows of its units' sheets at the cursor
// of the same sheet (importchosen), 导入工程项目 adds its whole unit tree,
// every node ticked, each unit filled from the file (importunits); one of
// the two an input. Each writes what it reads or refuses with a message,
// and nothing leaves the command; the window is put back after each. The file is only read and
// keeps nothing beside it.
#include "exchange/project_import.h"
#include "window_fuzz.h"

using namespace gj;

namespace {

// The dialog's tree of the file's units, every node ticked: each unit under
// the node last met one level above it, five levels.
QList<exchange::UnitPick> tickedtree(const QList<exchange::ImportUnit>& units) {
    QList<exchange::UnitPick> top;
    QList<int> last[6];
    bool have[6] = {};
    for (const exchange::ImportUnit& u : units) {
        const int level = u.level();
        if (level < 1 || level > 5 || (level > 1 && !have[level - 1])) continue;
        QList<exchange::UnitPick>* siblings = &top;
        QList<int> at;
        if (level > 1) {
            at = last[level - 1];
            for (int i : at) siblings = &(*siblings)[i].children;
        }
        siblings->append({u.stid, u.name, true, {}});
        at << int(siblings->size()) - 1;
        last[level] = at;
        have[level] = true;
        for (int l = level + 1; l <= 5; ++l) have[l] = false;
    }
    return top;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::TemplateWindow& window = fuzz::templatewindow();
    const fuzz::ScratchCopy copy(data, size, QStringLiteral("别的工程.vxqd"));
    // One of the two commands an input, by its hash: each reads the whole
    // file, and the units' import loads the window again afterwards.
    if (fuzz::way(data, size, 2) == 0) {
        window.runcommand("导入工程项目", [&](project::ProjectSession& s) {
            (void)exchange::importunits(s, copy.path(), tickedtree(exchange::readunits(copy.path())));
        });
        copy.check();
        return 0;
    }
    window.runcommand("导入工程数据", [&](project::ProjectSession& s) {
        if (!exchange::loadgc(copy.path())) return;
        int units = 0;
        for (const exchange::ImportUnit& u : exchange::importsource().units) {
            if (++units > 5) break;
            for (int sheet : {1, 10}) {
                const QList<exchange::ImportRow> rows = exchange::importrows(u.stid, sheet);
                if (rows.isEmpty()) continue;
                QList<qint64> ids;
                for (const exchange::ImportRow& r : rows)
                    if (ids.size() < 60) ids << r.id;
                s.cursheet = s.curgrid = sheet;
                if (grid::GridData* g = s.window.mstj(sheet); g && g->rowCount() > g->fixedRows())
                    g->setCurrentCell(g->rowCount() - 1, 2);
                (void)exchange::importchosen(s, ids, int(rows.size()));
            }
        }
        exchange::closegc();
    });
    exchange::closegc();
    copy.check();
    return 0;
}

FUZZ_WARM_UP("")
