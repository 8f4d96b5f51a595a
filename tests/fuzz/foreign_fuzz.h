#pragma once
// The imports of other programs' cost files on any file, in both modes: the
// file (a temporary copy) is read through the reader layer into the open
// project of the template window (taken back after each input), or, for
// one input in four (by a hash of its bytes), into a new project. The new project's
// making from the shipped template is the same work whatever the file
// holds, so most inputs go the lighter way into the open project, where
// the file is read all the same. The import ends told; in the new-project
// mode with a whole new project in 我的工程文件 or none, in the other with
// none made. The copy is never written.
#include "fuzz_support.h"
#include "platform/db/database.h"
#include "window_fuzz.h"

#include <functional>

namespace gj::fuzz {

struct ForeignOutcome {
    bool imported = false;
    QString newpath;
};

using ForeignImport =
    std::function<ForeignOutcome(const QString& file, const QString& folder, project::ProjectSession* window)>;

inline void importforeign(const std::uint8_t* data, std::size_t size, const QString& name, const ForeignImport& run) {
    TemplateWindow& window = templatewindow();
    const QString home = window.home();
    const QDir projects(home + QStringLiteral("/我的工程文件"));
    const QStringList before = projects.entryList(QDir::Files | QDir::Hidden);
    const bool newproject = way(data, size, 4) == 0;

    const ScratchCopy copy(data, size, name);
    ForeignOutcome outcome;
    if (newproject)
        outcome = run(copy.path(), home, nullptr);
    else
        window.run([&](project::ProjectSession& s) { outcome = run(copy.path(), home, &s); });
    copy.check();

    // What the import made: the new project alone, whole; it goes again so
    // the next input finds the folder as it was.
    QStringList made = projects.entryList(QDir::Files | QDir::Hidden);
    for (const QString& f : before) made.removeAll(f);
    if (newproject && outcome.imported) {
        FUZZ_CHECK(made == QStringList{QFileInfo(outcome.newpath).fileName()}, made.join(u", "));
        db::Database project;
        project.open(outcome.newpath, db::OpenMode::ReadOnly);
        FUZZ_CHECK(project.integrityOk(), outcome.newpath);
    } else {
        FUZZ_CHECK(made.isEmpty(), made.join(u", "));
    }
    for (const QString& f : made) QFile::remove(projects.filePath(f));
}

// The import `import` of a request naming the copy, the program folder and
// the window (none for a new project), after `choose` has set what the
// dialog would.
template <class Request, class Import, class Choose>
void importforeign(const std::uint8_t* data, std::size_t size, const QString& name, Import import, Choose choose) {
    importforeign(data, size, name, [&](const QString& file, const QString& folder, project::ProjectSession* window) {
        Request request;
        request.file = file;
        request.programfolder = folder;
        request.window = window;
        choose(request);
        const auto r = import(request);
        return ForeignOutcome{r.imported, r.newpath};
    });
}

}  // namespace gj::fuzz
