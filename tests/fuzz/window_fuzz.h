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
#include "project/window_slots.h"
#include "sheet/sheet_layout.h"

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
    const QString& home() const { return m_home; }

    // Runs `read` on the window, then puts the project back as it was.
    template <class F>
    void run(F&& read) {
        db::Database& d = *m_session->projectdb;
        {
            db::Transaction outer(d);
            try {
                read(*m_session);
            } catch (const db::DbError&) {
                // A failure the window tells; the project goes back below.
            }
            outer.rollback();
        }
        m_session->cursheet = 1;
        sheet::settjb(*m_session, 0);
    }

private:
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
