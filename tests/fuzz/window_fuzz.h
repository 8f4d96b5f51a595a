#pragma once
// A project window for the targets whose readers bring outside data into an
// open project: the shipped bill-of-quantities template opened once through
// the program's own opening, in a copy of the program folder in the run's
// scratch folder (the working copy stays there for the whole run; the
// program folder of the run is never written). Each input runs inside an
// outer transaction that is rolled back afterwards, with the sheets loaded
// again, so every input meets the same project.
#include "app/open_project.h"
#include "app/working_copy.h"
#include "fuzz_support.h"
#include "platform/db/database.h"
#include "platform/files/program_folder.h"
#include "project/project_session.h"
#include "project/unit_load.h"
#include "project/unit_tree.h"
#include "project/window_slots.h"
#include "sheet/sheet_layout.h"
#include "sheet/sheet_loader.h"

namespace gj::fuzz {

class TemplateWindow {
public:
    TemplateWindow() {
        application();
        m_home = m_scratch.filePath(QStringLiteral("home"));
        copyfolder(qEnvironmentVariable("GUJIA_HOME"), m_home);
        files::ProgramFolder::setHome(m_home);
        ui::setPrompter(std::make_unique<QuietPrompter>(ui::Answer::Yes, ui::Answer::Cancel));
        const QString file = m_scratch.filePath(QStringLiteral("目标工程.vxqd"));
        if (!QFile::copy(QDir(m_home).filePath(QStringLiteral("模板文件/演示清单计价.vxqd")), file))
            fail("the shipped template", __FILE__, __LINE__, m_home);
        QFile(file).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
        app::OpenGcContext context;
        context.windows = &m_windows;
        context.programfolder = m_home;
        const app::OpenGcResult opened = app::opengcfile(context, file);
        if (!opened.ok()) fail("the template opens", __FILE__, __LINE__, file);
        m_session = m_windows.session(opened.slot);
    }
    project::ProjectSession& session() { return *m_session; }
    // A target whose input may replace the sheets' layout (the table bg)
    // has the sheets laid out again after each input, not only reloaded.
    bool relayout = false;
    const QString& home() const { return m_home; }

    // Runs `read` on the window, then puts the project back as it was.
    template <class F>
    void run(F&& read) {
        db::Database& d = *m_session->projectdb;
        const int tree = m_session->window.unittree.revision();
        {
            db::Transaction outer(d);
            try {
                read(*m_session);
            } catch (const db::DbError&) {
                // A failure the window tells; the project goes back below.
            }
            outer.rollback();
        }
        restore(tree);
    }

    // Runs a command the user presses on the window: whatever it meets it
    // must tell, nothing may leave it (see told). Then the project is put
    // back as it was.
    template <class F>
    void runcommand(const char* command, F&& run) {
        db::Database& d = *m_session->projectdb;
        const int tree = m_session->window.unittree.revision();
        {
            db::Transaction outer(d);
            told(command, [&] { run(*m_session); });
            outer.rollback();
        }
        restore(tree);
    }

private:
    // The window shows the project as it is again: its sheets, and when
    // units came and went its unit tree and the template's unit, loaded
    // without writing back what the units taken away held.
    void restore(int tree) {
        project::ProjectSession& s = *m_session;
        s.cursheet = 1;
        if (s.window.unittree.revision() == tree && !relayout) {
            // The sheets' rows only: their layout (select lists, headers)
            // is the template's, which a taken-back input did not change.
            for (int n : {1, 10, 19}) {
                s.cursheet = n;
                if (grid::GridData* g = s.window.mstj(n)) sheet::loadsheet(s, *g, n, 0);
            }
            s.cursheet = 1;
            return;
        }
        if (s.window.unittree.revision() == tree) {
            sheet::settjb(s, 0);
            return;
        }
        project::buildunittree(s);
        s.window.unittree.tag.clear();
        db::Transaction loading(*s.projectdb);
        project::loadunit(s, m_home);
        loading.rollback();
    }

    static void copyfolder(const QString& from, const QString& to) {
        QDir().mkpath(to);
        const QDir source(from);
        for (const QFileInfo& f : source.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot)) {
            const QString target = QDir(to).filePath(f.fileName());
            if (f.isDir())
                copyfolder(f.filePath(), target);
            else if (!QFile::copy(f.filePath(), target))
                fail("a copy of the program folder", __FILE__, __LINE__, target);
            else
                QFile(target).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
        }
    }

    QTemporaryDir m_scratch;
    QString m_home;
    project::WindowSlots m_windows;
    project::ProjectSession* m_session = nullptr;
};

inline TemplateWindow& templatewindow() {
    static TemplateWindow* window = new TemplateWindow;
    return *window;
}

}  // namespace gj::fuzz
