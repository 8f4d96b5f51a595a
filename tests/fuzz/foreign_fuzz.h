#pragma once
// The imports of other programs' cost files on any file, in the new-project
// mode: the file (a temporary copy) is read through the reader layer; the
// import ends told, with a whole new project in 我的工程文件 or none; the
// copy is never written, and nothing else in the program folder changes.
#include "fuzz_support.h"
#include "platform/db/database.h"
#include "platform/files/program_folder.h"

#include <functional>

namespace gj::fuzz {

struct ForeignOutcome {
    bool imported = false;
    QString newpath;
};

inline void importforeign(const std::uint8_t* data, std::size_t size, const QString& name,
                          const std::function<ForeignOutcome(const QString& file, const QString& folder)>& run) {
    static const QString home = [] {
        application();
        const QString dir = qEnvironmentVariable("GUJIA_HOME");
        files::ProgramFolder::setHome(dir);
        ui::setPrompter(std::make_unique<QuietPrompter>());
        return dir;
    }();
    const QDir projects(home + QStringLiteral("/我的工程文件"));
    const QStringList before = projects.entryList(QDir::Files | QDir::Hidden);

    const ScratchCopy copy(bytes(data, size), name);
    const ForeignOutcome outcome = run(copy.path(), home);
    copy.check();

    // What the import made: the new project alone, whole; it goes again so
    // the next input finds the folder as it was.
    QStringList made = projects.entryList(QDir::Files | QDir::Hidden);
    for (const QString& f : before) made.removeAll(f);
    if (outcome.imported) {
        FUZZ_CHECK(made == QStringList{QFileInfo(outcome.newpath).fileName()}, made.join(u", "));
        db::Database project;
        project.open(outcome.newpath, db::OpenMode::ReadOnly);
        FUZZ_CHECK(project.integrityOk(), outcome.newpath);
    } else {
        FUZZ_CHECK(made.isEmpty(), made.join(u", "));
    }
    for (const QString& f : made) QFile::remove(projects.filePath(f));
}

// The import `import` of a request naming the copy and the program folder,
// after `choose` has set what the dialog would.
template <class Request, class Import, class Choose>
void importforeign(const std::uint8_t* data, std::size_t size, const QString& name, Import import, Choose choose) {
    importforeign(data, size, name, [&](const QString& file, const QString& folder) {
        Request request;
        request.file = file;
        request.programfolder = folder;
        choose(request);
        const auto r = import(request);
        return ForeignOutcome{r.imported, r.newpath};
    });
}

}  // namespace gj::fuzz
