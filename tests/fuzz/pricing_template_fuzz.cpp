// Pricing templates (.vxqd of 模板文件, or any project file chosen as one)
// applied to the open project's unit on any file, in each of the ways the
// program applies one (one of them an input, by its hash): 更换工程计价模板
// (with the template's tabs and options), a new unit from a template (its
// first unit with a library, or a unit named by number), and a budget
// file's first and further units. Each replaces the unit's tables in one
// transaction or refuses with a message, and nothing leaves the command;
// the window is put back after each. The template is only read and keeps
// nothing beside it.
#include "project/pricing_template.h"
#include "window_fuzz.h"

using namespace gj;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::TemplateWindow& window = fuzz::templatewindow();
    window.relayout = true;  // a budget file's template brings its layouts
    const fuzz::ScratchCopy copy(data, size, QStringLiteral("计价模板.vxqd"));
    project::ProjectSession& s = window.session();
    const struct {
        int lb;
        const char* unit;
    } modes[] = {{0, ""}, {1, ""}, {1, "3"}, {2, ""}, {2, "工程量清单计价"}, {3, ""}};
    // One way an input, by its hash.
    {
        const auto& m = modes[fuzz::way(data, size, int(std::size(modes)))];
        // What applying a template in mode 0 sets on the window besides the
        // project goes back with it.
        const auto tabs = s.tabvisible;
        const auto details = s.detailtabvisible;
        const auto tools = s.othertools;
        const auto options = s.optionflags;
        window.runcommand("应用计价模板", [&](project::ProjectSession& w) {
            (void)project::openmbfile(w, copy.path(), m.lb, QString::fromUtf8(m.unit));
        });
        s.tabvisible = tabs;
        s.detailtabvisible = details;
        s.othertools = tools;
        s.optionflags = options;
    }
    copy.check();
    return 0;
}

FUZZ_WARM_UP("")
