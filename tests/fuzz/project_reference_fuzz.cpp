// References to another project file (引用: its report list, the current
// unit's measure or other-item table, its sub-item fee programs with their
// fee-file list; one of them an input, by its hash) on any file: each
// replaces what it names in one transaction, says the file has nothing of
// it, or refuses with a message, and nothing leaves the command; the window
// is put back after each. The file is only read and keeps nothing beside
// it.
#include "project/project_references.h"
#include "window_fuzz.h"

using namespace gj;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::TemplateWindow& window = fuzz::templatewindow();
    const fuzz::ScratchCopy copy(data, size, QStringLiteral("引用工程.vxqd"));
    project::ProjectSession& s = window.session();
    (void)project::referencesourceunit(s, copy.path());
    // One reference an input, by its hash; the measure and other-item
    // reference to one of the six tables.
    const int way = fuzz::way(data, size, 8);
    if (way == 0) {
        window.runcommand("引用报表文件", [&](project::ProjectSession& w) { (void)project::yybbwj(w, copy.path()); });
    } else if (way == 1) {
        window.runcommand("引用子目取费表", [&](project::ProjectSession& w) { (void)project::yyzjwj(w, copy.path()); });
    } else {
        const int kind = s.feetablekind;
        s.feetablekind = way - 1;
        window.runcommand("引用措施项目", [&](project::ProjectSession& w) { (void)project::yyqtwj(w, copy.path()); });
        s.feetablekind = kind;
    }
    copy.check();
    return 0;
}

FUZZ_WARM_UP("")
