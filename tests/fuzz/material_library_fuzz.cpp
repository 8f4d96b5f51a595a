// Main-material libraries (.zck, .zzk, the catalogues .BWCLK and .pwk) and
// the equipment catalogue (.bwsbk), SQLite files of a region or a
// colleague, opened for the project window on any file as a project's
// settings name them: each builds its chapter tree or is passed over; every
// chapter is browsed into the library list, and the list is searched by
// name and code. Nothing leaves the window's readers, and the file keeps
// nothing beside it.
#include "libraries/library_browse.h"
#include "libraries/material_libraries.h"
#include "window_fuzz.h"

using namespace gj;

namespace {

// Every chapter of a tree (tree 4 main materials, 8 equipment) browsed.
void browse(project::ProjectSession& s, int tree, const libraries::LibraryTree& chapters, grid::GridData& list) {
    int browsed = 0;
    for (const QStandardItem* node : chapters.addedOrder()) {
        if (++browsed > 40) break;
        (void)libraries::browselibrary(
            s, tree, {node->text(), node->data(libraries::KeyRole).toString()}, list);
    }
}

void search(project::ProjectSession& s, grid::GridData& list, bool equipment) {
    using libraries::ListField;
    using libraries::ListFilter;
    using libraries::Match;
    const ListFilter filters[] = {
        ListFilter::where(ListField::Name, Match::Contains, QStringLiteral("钢")),
        ListFilter::where(ListField::Code, Match::BeginsWith, QStringLiteral("1")).orwhere(
            ListField::Code, Match::EndsWithOneMore, QStringLiteral("0")),
        ListFilter::where(ListField::Chapter, Match::Equals, 1),
        ListFilter::where(ListField::Category, Match::Equals, 1),
        ListFilter(),
    };
    for (const ListFilter& f : filters)
        (void)(equipment ? libraries::listequipment(s, f, list) : libraries::listmainmaterials(s, f, list));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::TemplateWindow& window = fuzz::templatewindow();
    project::ProjectSession& s = window.session();
    libraries::LibraryState& st = s.libraries;
    const QByteArray bytes = fuzz::bytes(data, size);
    grid::GridData list;
    for (const char* name : {"主材.zck", "主材.zzk", "材料目录.BWCLK", "材料目录.pwk", "设备.bwsbk"}) {
        const fuzz::ScratchCopy copy(bytes, QString::fromUtf8(name));
        const bool equipment = copy.path().endsWith(QStringLiteral(".bwsbk"));
        fuzz::told("主材库", [&] {
            if (equipment) {
                libraries::openpwsbk(st, copy.path());
                browse(s, 8, *st.equipmentchapters, list);
            } else {
                libraries::openzck(st, copy.path());
                browse(s, 4, *st.mainmatchapters, list);
            }
            search(s, list, equipment);
        });
        // The window's libraries as the template left them: none of these.
        st.mainmatlibdb.reset();
        st.mainmatcatalog.reset();
        st.equipmentlib.reset();
        st.mainmatlibkind = 0;
        st.mainmatchapters->empty();
        st.equipmentchapters->empty();
        copy.check(true);
    }
    return 0;
}

FUZZ_WARM_UP("")
