// Catalogue libraries maintained in 数据维护 (components .BWZJK, power
// quotas .dlde, material catalogues .bwclk/.pwk, combined materials .BWZCK,
// wires .XCK, equipment .bwsbk: SQLite files a colleague or a region
// passes on) on any file, as each kind's window loads one: its tree is
// built or the file is passed over; every node is clicked, the list is
// searched, a node and a row are added and a cell is edited, each change
// written to the file or refused without a crash. Nothing but the file
// changes, and it keeps nothing beside it.
#include "fuzz_support.h"
#include "libraries/data_maintenance.h"
#include "platform/files/program_folder.h"

using namespace gj;

namespace {

void maintain(libraries::CatalogueMaintenance& m, const QString& path) {
    m.loaddek(path);
    if (!m.connection()) return;
    int clicked = 0;
    for (const QStandardItem* node : m.tree().addedOrder()) {
        if (++clicked > 40) break;
        m.nodeclick(node->data(libraries::KeyRole).toString());
    }
    for (const QString& find : {libraries::kSearchAll, QStringLiteral("1"), QStringLiteral("%_\\")}) {
        m.setfindtext(find);
        m.search();
    }
    // The last node clicked: a node and a row added, then a cell of the
    // first row edited as the grid hands it over.
    (void)m.addnode(QStringLiteral("新节点"));
    m.addrow();
    grid::GridData& g = m.grid();
    if (g.rowCount() > 1) {
        for (int col = 1; col < g.colCount() && col <= 4; ++col) {
            bool cancel = false;
            emit g.beforeEdit(1, col, cancel);
            if (cancel) continue;
            const QString old = g.text(1, col);
            g.setText(1, col, QStringLiteral("12.5"));
            emit g.afterEdit(1, col, old);
        }
        g.setCurrentCell(1, 1);
        m.deleterow();
    }
    m.deletenode();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool ready = [] {
        fuzz::application();
        files::ProgramFolder::setHome(qEnvironmentVariable("GUJIA_HOME"));
        ui::setPrompter(std::make_unique<fuzz::QuietPrompter>(ui::Answer::Yes, ui::Answer::Cancel));
        return true;
    }();
    (void)ready;
    const QByteArray bytes = fuzz::bytes(data, size);
    const struct {
        int kind;
        const char* name;
    } files[] = {{0, "组件.BWZJK"}, {1, "电力定额.dlde"}, {2, "装材.bwclk"}, {2, "装材.pwk"},
                 {3, "组合材料.BWZCK"}, {4, "线材.XCK"}, {5, "设备.bwsbk"}};
    for (const auto& f : files) {
        const fuzz::ScratchCopy copy(bytes, QString::fromUtf8(f.name));
        {
            libraries::CatalogueMaintenance m(f.kind);
            try {
                maintain(m, copy.path());
            } catch (const db::DbError& e) {
                // The window's own handlers tell a database failure; one
                // out of them would end the program.
                fuzz::fail("the window tells a damaged file's failure", __FILE__, __LINE__, e.message());
            }
            m.closeconnection();
        }
        copy.check(true);
    }
    return 0;
}

FUZZ_WARM_UP("")
