/*
 * Turns the choices of a price file dialog into the path of a created or opened file. Listing a
 * folder fills the entries, select marks one by index, and selectedfile joins folder, entry and
 * extension back into the path that create and open work on. ok picks between those two by the
 * current tab. create ends by listing the folder again, because the entries are a snapshot of the
 * disk.
 */
#include "prices/price_wizard.h"

#include <QDir>
#include <QFileInfo>

#include "libraries/quota_library.h"
#include "platform/common/shared_procedures.h"
#include "platform/ui/messages.h"
#include "prices/price_file.h"
#include "prices/price_wizard_list.h"

namespace gj::prices {

namespace {

constexpr int kCreateListTwips = 2415;  // room for the name, library and basis boxes below
constexpr int kOpenListTwips = 4000;

}  // namespace

PriceWizard::PriceWizard(QString programfolder) : m_home(std::move(programfolder)) {}

void PriceWizard::load() { listpricefiles(QDir(m_home).filePath(libraries::kPriceFolder)); }

void PriceWizard::listpricefiles(const QString& folder) {
    // The cleaned path lets two spellings of one folder, such as "a/b/" and "a/b", match in
    // contains and join the list once.
    const QString path = QDir::cleanPath(folder);
    if (!m_folders.contains(path)) m_folders.append(path);
    m_folder = path;
    m_entries.clear();
    // The index belongs to the old entries; kept, it would point at another file or past the end.
    m_selected = -1;
    const QStringList files = QDir(path).entryList({QStringLiteral("*") + kPriceFileExtension}, QDir::Files,
                                                   QDir::Name | QDir::IgnoreCase);
    for (const QString& f : files) m_entries.append(f.left(f.size() - kPriceFileExtension.size()));
}

void PriceWizard::browse() {
    // The listed folder may have gone from the disk since, so the dialog then starts in the
    // current directory.
    const QString start = QFileInfo(m_folder).isDir() ? m_folder : QDir::currentPath();
    const QString chosen = common::filedialog({}, 1, start, QStringLiteral("浏览价格文件"),
                                              QStringLiteral("价格文件|*.vxjg|"), QStringLiteral("vxjg"),
                                              QStringLiteral("vxjg"));
    if (chosen.isEmpty()) return;
    if (common::filetitle(chosen).isEmpty()) return;
    // Only the folder of the chosen file is used; the file itself still has to be selected in the
    // list.
    listpricefiles(QFileInfo(chosen).absolutePath());
}

void PriceWizard::settab(Tab tab) { m_tab = tab; }

int PriceWizard::listheighttwips() const { return m_tab == Tab::Create ? kCreateListTwips : kOpenListTwips; }

QString PriceWizard::listlabel() const {
    return m_tab == Tab::Create ? QStringLiteral("按以下文件新建:") : QStringLiteral("按以下文件打开:");
}

// An index outside the list becomes -1, so selectedfile can use m_selected after testing only for
// a negative value.
void PriceWizard::select(int entry) { m_selected = entry >= 0 && entry < m_entries.size() ? entry : -1; }

QStringList PriceWizard::libraries() const {
    return wizardlibraries(QDir(m_home).filePath(libraries::kQuotaFolder));
}

QString PriceWizard::selectedfile() const {
    if (m_selected < 0) return {};
    return QDir(m_folder).filePath(m_entries.at(m_selected) + kPriceFileExtension);
}

std::optional<QString> PriceWizard::ok() { return m_tab == Tab::Create ? create() : open(); }

std::optional<QString> PriceWizard::doubleclick(int entry) {
    // The entry is selected on both tabs; on the create tab it thereby becomes the source to copy,
    // and nothing else happens.
    select(entry);
    if (m_tab != Tab::Open) return std::nullopt;
    return ok();
}

std::optional<QString> PriceWizard::create() {
    if (name.isEmpty()) {
        ui::tell(kAskName);
        return std::nullopt;
    }
    // The name is typed: it must stay a file of the listed folder.
    if (!common::plainfilename(name)) {
        ui::tell(kNotPlainName);
        return std::nullopt;
    }
    const QString target = QDir(m_folder).filePath(name + kPriceFileExtension);
    // Asked before the library or source is checked, so a Yes can still end in a refusal below
    // with the target untouched.
    if (QFileInfo::exists(target) && ui::ask(kAskReplace) != ui::Answer::Yes) return std::nullopt;

    QString error;
    // A chosen library takes precedence over the selected list entry, which is then not read.
    if (!library.isEmpty()) {
        const QString lib =
            common::plainfilename(library)
                ? QDir(m_home).filePath(libraries::kQuotaFolder + QLatin1Char('/') + library + QStringLiteral(".dde"))
                : QString();
        // A library name that is not a plain file name leaves lib empty and gets the same message
        // as a missing library.
        if (lib.isEmpty() || !common::fileexists(lib)) {
            ui::tell(kNoLibrary);
            return std::nullopt;
        }
        error = createpricefile(target, lib, {name, basis, kPriceFileVersion, library});
    } else {
        const QString source = selectedfile();
        if (source.isEmpty() || !common::fileexists(source)) {
            ui::tell(kNoSourceFile);
            return std::nullopt;
        }
        error = copypricefile(source, target);
    }
    if (!error.isEmpty()) {
        ui::tell(error, ui::Style::Exclamation);
        return std::nullopt;
    }
    // The new file shows in the list at once.
    const QString made = name;
    listpricefiles(m_folder);
    // indexOf gives -1 when the new listing lacks exactly this name, and select then leaves
    // nothing selected.
    select(int(m_entries.indexOf(made)));
    return target;
}

std::optional<QString> PriceWizard::open() {
    const QString file = selectedfile();
    if (file.isEmpty() || !common::fileexists(file)) {
        ui::tell(kNoFileToOpen);
        return std::nullopt;
    }
    QString error;
    // Opened only to find out whether it is a price file; the result is dropped and the caller
    // gets the path.
    if (!PriceFile::open(file, &error, true)) {
        ui::tell(error, ui::Style::Exclamation);
        return std::nullopt;
    }
    return file;
}

}  // namespace gj::prices
