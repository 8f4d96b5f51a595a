// Opening a project file (.vxqd, an SQLite file) through the program's own
// opening, on any file: it opens into a window's session or is refused with
// a message; opened, it closes again without saving. The user's file (a
// temporary copy) is never written and keeps nothing beside it; the working
// copy and its lock go with the window; nothing else of the program folder
// changes.
#include "app/open_project.h"
#include "app/working_copy.h"
#include "fuzz_support.h"
#include "platform/files/program_folder.h"
#include "project/password.h"
#include "project/project_save.h"
#include "project/project_session.h"
#include "project/window_slots.h"

using namespace gj;

namespace {

// A password asked for is not known.
class NoPassword : public project::PasswordPrompter {
public:
    bool prompt(const std::function<bool(const QString&)>& check) override { return check(QStringLiteral("1")); }
};

QStringList workingcopies(const QString& home) {
    return QDir(home).entryList({QStringLiteral("~$*")}, QDir::Files | QDir::Hidden);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const QString home = [] {
        fuzz::application();
        const QString dir = qEnvironmentVariable("GUJIA_HOME");
        files::ProgramFolder::setHome(dir);
        // Every question is answered No: no other program's copy is taken
        // over, and the window closes without saving.
        ui::setPrompter(std::make_unique<fuzz::QuietPrompter>(ui::Answer::No, ui::Answer::No));
        project::setpasswordprompter(std::make_unique<NoPassword>());
        return dir;
    }();
    const fuzz::ScratchCopy copy(data, size, QStringLiteral("工程.vxqd"));
    {
        project::WindowSlots windows;
        app::OpenGcContext context;
        context.windows = &windows;
        context.programfolder = home;
        const app::OpenGcResult opened = app::opengcfile(context, copy.path());
        if (opened.ok()) {
            project::ProjectSession& session = *windows.session(opened.slot);
            // Closed as a hidden window closes, without the question and the
            // backup copy of what it held (saving is no reader's), then its
            // working copy let go of and removed.
            const QString workcopy = session.workcopypath;
            project::CloseContext close;
            close.visible = false;
            const project::CloseOutcome closed = project::closeproject(session, close);
            FUZZ_CHECK(closed == project::CloseOutcome::Closed, QString::number(int(closed)));
            app::releaseworkingcopy(&session);
            app::discardworkingcopy(workcopy);
            windows.releaseslot(opened.slot);
        }
        app::releaseallworkingcopies();
        app::cleardiscardable();
    }
    FUZZ_CHECK(workingcopies(home).isEmpty(), workingcopies(home).join(u", "));
    copy.check();
    return 0;
}

FUZZ_WARM_UP("")
