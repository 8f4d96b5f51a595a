/*
 * Holds the choices for a new project and turns them into a project file made from a template.
 * load fills the state from the configuration, the system database and the program folders, then
 * chooselibrary passes the choice on to project lists, classes, template and transport rate.
 * templatechosen keeps a template the user picked from being replaced by a list or region, and
 * projectlistchosen tells the user's list from an offered one. create copies the template, writes
 * the choices into the copy, has a hook open it, deletes the target and applies the rates to the
 * current session.
 */
#include "app/quick_wizard.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <algorithm>
#include <vector>

#include "app/product_config.h"
#include "app/project_files.h"
#include "platform/common/shared_procedures.h"
#include "calc/rate_classes.h"
#include "exchange/template_script.h"
#include "platform/db/database.h"
#include "platform/db/recordset.h"
#include "platform/ui/messages.h"
#include "prices/price_wizard_list.h"
#include "project/project_copy.h"
#include "project/project_error.h"
#include "project/project_list.h"
#include "project/project_session.h"
#include "project/settings_tables.h"
#include "project/window_slots.h"

namespace gj::app {

namespace {

const QString kTemplates = QStringLiteral("模板文件");
const QString kLibraries = QStringLiteral("定额文件");
const QString kMaterials = QStringLiteral("主材文件");
const QString kMyProjectsFolder = QStringLiteral("我的工程文件");

// Each step of the wizard skips what it cannot read, as the window always has.
template <typename F>
void skiponerror(F&& f) {
    // Only the rest of the failing step is lost: values it assigned before the exception stay, and
    // the caller goes on with the next step. Steps that must not stop each other therefore need a
    // call each.
    try {
        f();
    } catch (const std::exception&) {
    }
}

// Empty parts are dropped, so "一类||二类|" gives two entries and an empty text gives an empty list.
QStringList splitbar(const QString& text) {
    QStringList out;
    for (const QString& s : text.split(QLatin1Char('|')))
        if (!s.isEmpty()) out << s;
    return out;
}

// Returns nullopt for blank text and for text that is no number; create then leaves the template's
// rate as it is. The text is read with a decimal point whatever the system's locale.
std::optional<double> numberin(const QString& text) {
    bool ok = false;
    const double v = text.trimmed().toDouble(&ok);
    if (!ok || text.trimmed().isEmpty()) return std::nullopt;
    return v;
}

}  // namespace

QString nolibrarywarning(const QString& productname) {
    return QStringLiteral("系统提示:没有正确安装定额库,请在光盘中安装DAO数据库引擎,如还有问题请与") + productname +
           QStringLiteral("联系！");
}

// Option 4 gives mode 1 and option 5 mode 2; each other option, such as the 报价 option 2, gives 3.
int pricingmodefor(int option) {
    if (option == 4) return 1;
    if (option == 5) return 2;
    return 3;
}

// The last word of the list that occurs wins, not the last one in the text: "送电变电" gives 送电. Empty
// when none occurs.
QString specialtyof(const QString& templatetext) {
    QString found;
    for (const char* word : {"变电", "发电", "送电"})
        if (templatetext.contains(QString::fromUtf8(word))) found = QString::fromUtf8(word);
    return found;
}

// "OK" when the file opens as a database with a table deb, empty otherwise; a file that cannot be
// opened counts as no library instead of raising an error.
QString chedek(const QString& file) {
    if (!QFileInfo(file).isFile()) return {};
    try {
        db::Database d;
        d.open(file, db::OpenMode::ReadOnly);
        return d.hasTable(QStringLiteral("deb")) ? QStringLiteral("OK") : QString();
    } catch (const std::exception&) {
        return {};
    }
}

// systemdb may be null: each use tests it and leaves out what the database would have given. The
// wizard keeps the bare pointer, so the database must outlive its use here.
QuickWizard::QuickWizard(QString programfolder, db::Database* systemdb)
    : m_home(std::move(programfolder)), m_systemdb(systemdb) {}

QString QuickWizard::templatefolder() const { return QDir(m_home).filePath(kTemplates); }
QString QuickWizard::libraryfolder() const { return QDir(m_home).filePath(kLibraries); }

// Fills the state step by step; later steps overwrite or complete what earlier ones set, so their
// order matters. Returns false, after a warning, when the system database gives no library.
bool QuickWizard::load(const ProductConfig& config, const QString& regioncode, const QString& productname) {
    WizardState& s = m_state;
    // Step 2: pricing options.
    s.optvisible = {};
    if (regioncode == QLatin1String("/")) {
        s.optvisible[2] = true;
        s.optcaption[2] = QStringLiteral("报价");
    }
    s.optvisible[4] = s.optvisible[5] = true;
    // The starting choice is option 5, which pricingmodefor turns into mode 2.
    s.option = 5;
    // Configured texts replace the captions only when given; an empty one leaves the state's own
    // wording.
    if (!config.wizardtendercaption.isEmpty()) s.optcaption[4] = config.wizardtendercaption;
    if (!config.wizardbidcaption.isEmpty()) s.optcaption[5] = config.wizardbidcaption;
    if (!config.wizardbanner.isEmpty()) s.banner = config.wizardbanner;
    if (!config.wizardvoltagecaption.isEmpty()) s.voltagelabel = config.wizardvoltagecaption;
    if (!config.wizardprovincecaption.isEmpty()) s.provincelabel = config.wizardprovincecaption;

    // Step 3: product flags hide their controls.
    s.listsvisible = config.flag(ProductFlag::xdck) == 0;
    // A flag set to -1 hides its control, 0 shows it. Hidden tax and transport boxes also keep
    // create from writing those two rates.
    s.voltagevisible = config.flag(ProductFlag::xddy) == 0;
    s.provincevisible = config.flag(ProductFlag::xdsf) == 0;
    s.taxvisible = config.flag(ProductFlag::xdsj) == 0;
    s.materialvisible = config.flag(ProductFlag::xdzc) == 0;
    s.transportvisible = config.flag(ProductFlag::xdyf) == 0;

    // Step 5: remembered choices and the folder history.
    RememberedChoices remembered;
    // When reading fails, the choices keep their defaults and the wizard starts as if nothing had
    // been remembered.
    if (m_systemdb) skiponerror([&] { remembered = readremembered(*m_systemdb); });
    s.history = remembered.history;
    s.folders = parsefolderhistory(remembered.history);
    s.startfolder = s.folders.value(0);
    s.regiontext = remembered.region;
    s.materialtext = remembered.material;
    s.bidder = remembered.bidder;
    s.preparer = remembered.preparer;
    s.xp = remembered.xp;

    // Step 6: the start folder is the user's own 我的工程文件; the folders
    // he browsed before stay in the history to choose from.
    s.startfolder = withseparator(QDir(m_home).filePath(kMyProjectsFolder));
    // The comparison is on exact text, so the trailing separator matters: a history entry written
    // without it would not match and the folder would appear twice.
    if (!s.folders.contains(s.startfolder)) s.folders << s.startfolder;

    // Step 7: the price-file wizard's list and the status combo start empty.
    s.comdek.clear();
    prices::resetpricewizardlibraries();

    // Step 8: the library list.
    s.libraries.clear();
    s.library = -1;
    if (m_systemdb) skiponerror([&] {
        // Grouping gives each library once however many template rows it has; chooselibrary reads
        // those rows with the same jjlb condition.
        db::Recordset rs = m_systemdb->query(
            QStringLiteral("SELECT dek, sum(jjlb) FROM filegl WHERE jjlb = 1 GROUP BY dek"));
        for (; !rs.eof(); rs.moveNext())
            if (!rs.text(QStringLiteral("dek")).isEmpty()) s.libraries << rs.text(QStringLiteral("dek"));
    });
    // indexOf gives -1 for a library no longer listed; the end of load turns that into the first
    // one.
    s.library = s.libraries.indexOf(remembered.library);
    // These names come from the library folder, not from the filegl table, so the two lists can
    // differ. They fill both the combo and the shared list of the price-file wizard.
    const QStringList dde = prices::quotalibrarynames(libraryfolder());
    s.comdek = dde;
    prices::pricewizardlibraries() = dde;
    s.comdektext = remembered.library;

    // Step 9: bill libraries.
    s.comqdk.clear();
    // The 4 characters cut off are ".qdk".
    for (const QString& f : QDir(libraryfolder()).entryList({QStringLiteral("*.qdk")}, QDir::Files, QDir::Name))
        s.comqdk << f.left(f.size() - 4);
    s.comqdktext = s.comqdk.value(0);

    // Step 10: regions.
    s.regions = dqsetregions(QDir(libraryfolder()).filePath(QStringLiteral("dqset.ini")));

    // Step 11: main-material libraries.
    s.materials.clear();
    QDir materials(QDir(m_home).filePath(kMaterials));
    materials.setFilter(QDir::Files);
    materials.setSorting(QDir::Name);
    // Extensions are matched in lower case, while the name shown keeps its own case.
    for (const QString& f : materials.entryList()) {
        const QString lower = f.toLower();
        if (!(lower.endsWith(QLatin1String(".zck")) || lower.endsWith(QLatin1String(".zzk")) ||
              lower.endsWith(QLatin1String(".bwclk")) || lower.endsWith(QLatin1String(".pwk"))))
            continue;
        const bool short3 = lower.contains(QLatin1String("zck")) || lower.contains(QLatin1String("zzk")) ||
                            lower.contains(QLatin1String("pwk"));
        // The dot counts too: ".zck" is 4 characters and ".bwclk" is 6, so "main.zck" and
        // "main.bwclk" both show as "main".
        s.materials << f.left(f.size() - (short3 ? 4 : 6));
    }

    // Step 12.
    if (s.libraries.isEmpty()) {
        // m_loaded stays false after this, so restart does nothing and chooseoption only stores
        // the number.
        ui::tell(nolibrarywarning(productname), ui::Style::Exclamation);
        m_loaded = false;
        return false;
    }
    // A remembered library that is gone: the first one is chosen instead,
    // so the create tab never opens without a library.
    if (s.library < 0) s.library = 0;
    m_loaded = true;
    chooselibrary(s.library);
    return true;
}

// Makes a library current and rebuilds what depends on it. An index out of range changes nothing;
// otherwise the earlier list and template choices are forgotten, even when the same library is
// chosen again.
void QuickWizard::chooselibrary(int index) {
    WizardState& s = m_state;
    if (index < 0 || index >= s.libraries.size()) return;
    s.library = index;
    const QString library = s.libraries.at(index);
    struct Row {
        QString file, gclb, dqlb;
    };
    QList<Row> rows;
    if (m_systemdb) skiponerror([&] {
        // Row order carries meaning: the first row supplies the proposed template and, without a
        // project list, the classes and regions.
        db::Recordset rs = m_systemdb->query(
            QStringLiteral("SELECT file, gclb, dqlb FROM filegl WHERE dek = ? AND jjlb = 1 ORDER BY rowid"), {library});
        for (; !rs.eof(); rs.moveNext())
            rows.append({rs.text(QStringLiteral("file")), rs.text(QStringLiteral("gclb")), rs.text(QStringLiteral("dqlb"))});
    });
    s.projectlists.clear();
    s.projectlist = -1;
    s.projectlistchosen = false;
    // Cleared before any list is chosen, so that chooseprojectlist and consultregion may propose a
    // template for the new library.
    s.templatechosen = false;

    if (!rows.isEmpty()) {
        const QString first = templatepath(rows.first().file);
        // Only the first row's file is tested. When it is missing, OK is disabled and the method
        // ends before templates, classes and rate are replaced.
        if (first.isEmpty() || !QFileInfo(first).isFile()) {
            s.okenabled = false;
            return;
        }
        s.okenabled = true;
        s.templates.clear();
        for (const Row& r : rows) s.templates << r.file;
        s.templatetext = rows.first().file;
    } else {
        // Without rows the library's own ini file supplies the lists and templates. The library
        // becomes part of a file name here, hence the test for a plain name.
        if (!plainname(library)) return;
        const auto ini = readlibraryini(QDir(libraryfolder()).filePath(library + QStringLiteral(".ini")));
        if (!ini) return;
        for (const QString& name : ini->projectlists)
            s.projectlists.append({name, QStringLiteral("1"), name.contains(QLatin1String("06"))});
        s.templates = ini->templates;
        s.templatetext = ini->templates.value(0);
        showtemplaterate();
        return;
    }

    if (s.listsvisible) {
        if (m_systemdb) skiponerror([&] {
            db::Recordset rs = m_systemdb->query(
                QStringLiteral("SELECT path, path1 FROM xmfile WHERE dek = ? ORDER BY lb, id"), {library});
            for (; !rs.eof(); rs.moveNext()) {
                const QString name = rs.text(QStringLiteral("path"));
                QString name1 = rs.text(QStringLiteral("path1"));
                // An empty path1 becomes "1", the value the ini branch uses too, so the text that
                // create writes has a second part.
                if (name1.isEmpty()) name1 = QStringLiteral("1");
                s.projectlists.append({name, name1, name.contains(QLatin1String("06"))});
            }
        });
        // Chosen after the loop has filled the list, since chooseprojectlist works by index and
        // may replace the template text with one of its own.
        if (!s.projectlists.isEmpty()) chooseprojectlist(0);
    }
    // Without a project list to choose from (the view hidden, or a library
    // that offers none, as the power library), the template row gives the
    // classes or the capacity and voltage choices.
    if (!s.listsvisible || s.projectlists.isEmpty()) {
        const Row& first = rows.first();
        // With gclb "一类|二类" and the text 三类 left from before, a visible list view changes the text
        // to 一类, because the old one is not among the classes. With the view hidden 三类 stays, and
        // only an empty text is filled.
        const QStringList classes = splitbar(first.gclb);
        if (s.listsvisible) {
            s.classes = classes;
            s.classtag = first.gclb;
            if (!classes.contains(s.classtext)) s.classtext = classes.value(0);
        } else {
            s.classes = classes;
            if (s.classtext.isEmpty()) s.classtext = classes.value(0);
        }
        // The row's own regions replace those read from dqset.ini, and the region box is shown
        // even when the product flag had hidden it.
        if (!s.listsvisible && !first.dqlb.isEmpty()) {
            s.regions = splitbar(first.dqlb);
            s.provincevisible = true;
        }
    }
    showtemplaterate();
}

// Takes the classes and the proposed template from the list's FYFILE row, then lets the region's
// settings replace that template. Without a row the classes and the template stay as they were.
void QuickWizard::chooseprojectlist(int index, bool byuser) {
    WizardState& s = m_state;
    if (index < 0 || index >= s.projectlists.size()) return;
    s.projectlist = index;
    s.projectlistchosen = byuser;
    const QString name = s.projectlists.at(index).name;
    bool found = false;
    if (m_systemdb) skiponerror([&] {
        db::Recordset rs = m_systemdb->query(QStringLiteral("SELECT lb, fy FROM FYFILE WHERE mc = ?"), {name});
        // Leaves only the lambda: found stays false, and the method goes on to the transport rate.
        if (rs.eof()) return;
        found = true;
        s.classtag = rs.text(QStringLiteral("lb"));
        s.classes = splitbar(s.classtag);
        s.classtext = s.classes.value(0);
        // A template the user picked outranks the list's proposal; the classes are replaced in
        // either case.
        if (!s.templatechosen) s.templatetext = rs.text(QStringLiteral("fy"));
    });
    // Comes after the row was read, so where both name a template the region's one stands.
    if (found) consultregion(name);
    showtemplaterate();
}

void QuickWizard::chooseregion() {
    const ProjectListItem* item = m_state.selectedlist();
    // Without a selected list the region is looked up under an empty list name.
    consultregion(item ? item->name : QString());
}

void QuickWizard::consultregion(const QString& listname) {
    WizardState& s = m_state;
    // The region's text becomes a file name in the template folder, so text that is not a plain
    // name is dropped before any path is built.
    if (!plainname(s.regiontext)) return;
    const auto t = regiontemplate(QDir(templatefolder()).filePath(s.regiontext + QStringLiteral(".ini")), listname);
    if (!t) return;
    if (!s.templatechosen) s.templatetext = t->templatetitle;
    // An ini entry without a material keeps the library chosen so far.
    if (!t->material.isEmpty()) s.materialtext = t->material;
    showtemplaterate();
}

void QuickWizard::choosetemplate(const QString& text) {
    WizardState& s = m_state;
    // A template another library's rows name (found by its title, also
    // when browsed to) selects that library, so a power template is made
    // with the power library.
    const QString title = QDir::isAbsolutePath(text) ? QFileInfo(text).completeBaseName() : text;
    // Titles already offered by the current library need no search, so picking one of them keeps
    // the project list and its classes.
    if (m_systemdb && !title.isEmpty() && !s.templates.contains(title)) skiponerror([&] {
        db::Recordset rs = m_systemdb->query(
            QStringLiteral("SELECT dek FROM filegl WHERE file = ? AND jjlb = 1 ORDER BY rowid"), {title});
        if (rs.eof()) return;
        const int index = int(s.libraries.indexOf(rs.text(QStringLiteral("dek"))));
        // The test for another library matters: calling chooselibrary for the current one would
        // reset its list for nothing.
        if (index >= 0 && index != s.library) chooselibrary(index);
    });
    // Must follow the search above: chooselibrary sets its own template text and clears
    // templatechosen, which would undo the user's pick.
    s.templatetext = text;
    s.templatechosen = true;
    showtemplaterate();
}

// Reads the first stored sbyf rate of the template, with the file opened read-only. A missing
// file, a failed read or no such row gives an empty text.
QString QuickWizard::templatetransportrate(const QString& templatetext) const {
    const QString file = templatepath(templatetext);
    if (file.isEmpty() || !QFileInfo(file).isFile()) return {};
    QString rate;
    skiponerror([&] {
        db::Database d;
        d.open(file, db::OpenMode::ReadOnly);
        db::Recordset rs = d.query(QStringLiteral(
            "SELECT fl1 FROM zjb WHERE fy = '30' AND dh = 'sbyf' AND fl1 IS NOT NULL ORDER BY rowid"));
        if (!rs.eof()) rate = rs.text(QStringLiteral("fl1")).trimmed();
    });
    return rate;
}

// The transport box shows the chosen template's own rate; a box the user
// typed into is left as he typed it.
void QuickWizard::showtemplaterate() {
    WizardState& s = m_state;
    // Equal texts mean that the box was not touched. With "1.5" shown and in the box, a template
    // with rate 2 changes both to "2"; after the user types "3", both stay, and create still sees
    // that 3 differs from 1.5.
    if (s.transporttext.trimmed() != s.transportshown.trimmed()) return;
    s.transportshown = templatetransportrate(s.templatetext);
    s.transporttext = s.transportshown;
}

// True when the template has tjb rows on a sheet that either of the list's two files fills. A list
// file that is missing or names no sheet counts as no conflict.
bool QuickWizard::listreplacesitems(const QString& templatefile) const {
    const ProjectListItem* item = m_state.selectedlist();
    if (!item) return false;
    bool replaces = false;
    for (const QString& name : {item->name, item->name1}) {
        const auto list = project::projectlistfile(m_home, name);
        if (!list || !QFileInfo(*list).isFile()) continue;
        const auto sheet = project::projectlistsheet(*list);
        if (!sheet) continue;
        skiponerror([&] {
            db::Database d;
            d.open(templatefile, db::OpenMode::ReadOnly);
            // Finding rows for one name is enough; the other name cannot set the result back to
            // false.
            if (d.scalar(QStringLiteral("SELECT count(*) FROM tjb WHERE bg = ?"), {*sheet}).toInt() > 0)
                replaces = true;
        });
    }
    return replaces;
}

void QuickWizard::restart() {
    WizardState& s = m_state;
    if (!m_loaded) return;
    // A rate typed the last time would be written as typed: the box shows
    // the template's own again.
    s.transporttext = s.transportshown;
    // An empty list of tax rates gives an empty text, which create takes as no rate.
    s.taxtext = s.taxitems.value(0);
    // Runs after the transport text was reset; otherwise showtemplaterate would take last time's
    // figure for a typed one and keep it.
    chooselibrary(s.library);
}

void QuickWizard::chooseoption(int index) {
    if (index < 0 || index > 6) return;
    m_state.option = index;
    // Options 0 to 4 choose the current library again, which also drops a template or list the
    // user picked; 5 and 6 only store the number.
    if (index <= 4 && m_loaded) chooselibrary(m_state.library);
}

// Turns the template text into a path without testing that it exists; callers test for the file
// themselves. Empty text, or a relative one that is not a plain name, gives an empty path.
QString QuickWizard::templatepath(const QString& text) const {
    if (text.isEmpty()) return {};
    // A full path chosen with "...".
    if (QDir::isAbsolutePath(text)) return QDir::cleanPath(text);
    if (!plainname(text)) return {};
    return QDir(templatefolder()).filePath(text + QStringLiteral(".vxqd"));
}

QString QuickWizard::ratescriptpath() const {
    const QString region = m_state.regiontext;
    if (!plainname(region)) return {};
    QString name = region;
    // Region 甲 with a library named "X(2001)" gives "甲(01定额)费率.bti", with other libraries
    // "甲费率.bti".
    if (m_state.selectedlibrary().contains(QLatin1String("(2001)"))) name += QStringLiteral("(01定额)");
    return QDir(templatefolder()).filePath(name + QStringLiteral("费率.bti"));
}

// The class that dqset.ini gives the region comes first, then the chosen class text, then 一类.
QString QuickWizard::regionclass() const {
    QString c = m_state.classtext.isEmpty() ? QStringLiteral("一类") : m_state.classtext;
    const QString dqset = QDir(libraryfolder()).filePath(QStringLiteral("dqset.ini"));
    if (const auto found = dqsetclass(dqset, m_state.regiontext)) c = *found;
    return c;
}

// Gathers the choices for the caller and stores nothing; the history and the bar style come from
// outside because the wizard's state is not their source.
RememberedChoices QuickWizard::remembered(const QString& history, int barstyle) const {
    RememberedChoices c;
    c.library = m_state.selectedlibrary();
    c.region = m_state.regiontext;
    c.material = m_state.materialtext;
    c.history = history;
    c.bidder = m_state.bidder;
    c.preparer = m_state.preparer;
    c.xp = barstyle;
    c.option = m_state.option;
    return c;
}

// Runs in stages that each end with their own outcome: name, existing target, template, copy,
// opening. The first three leave the disk untouched; once the copy has succeeded, the target is
// deleted whether or not it could be opened.
QuickWizard::CreateResult QuickWizard::create(const QString& folder, const CreateHooks& hooks) {
    WizardState& s = m_state;
    CreateResult result;

    // Step 1: the name and the target.
    if (s.name.trimmed().isEmpty()) s.name = kUntitledProject;
    if (!plainname(s.name)) {
        ui::tell(kBadProjectName, ui::Style::Information);
        result.outcome = CreateOutcome::BadName;
        return result;
    }
    const QString target = QDir(withseparator(folder)).filePath(s.name + QStringLiteral(".vxqd"));
    result.target = target;
    // A target that a window works on, or whose working copy is still
    // alive, exists as well: making it again would only raise that window
    // and delete the new file.
    bool exists = common::fileexists(target) || QFileInfo::exists(workingcopyfor(m_home, target));
    // Paths are compared in canonical form, so two spellings of the same file match; the loop
    // stops at the first hit.
    if (hooks.windows)
        for (int n = 0; n < project::WindowSlots::kSlotCount && !exists; ++n)
            if (const project::ProjectSession* open = hooks.windows->session(n))
                exists = !open->projectpath.isEmpty() &&
                         canonicalprojectpath(open->projectpath) == canonicalprojectpath(target);
    if (exists) {
        ui::tell(kProjectExists, ui::Style::Information);
        result.outcome = CreateOutcome::Exists;
        return result;
    }

    // Step 2: the template.
    const QString templ = templatepath(s.templatetext);
    if (templ.isEmpty() || !QFileInfo(templ).isFile()) {
        ui::tell(kNoTemplate, ui::Style::Information);
        result.outcome = CreateOutcome::NoTemplate;
        return result;
    }

    // Step 3: the safe copy, then the rows.
    try {
        QDir().mkpath(QFileInfo(target).absolutePath());
        // Only a ProjectError becomes CopyFailed; an exception of another type leaves create.
        project::copyprojectfile(templ, target);
    } catch (const project::ProjectError& e) {
        ui::tellfailure(e);
        result.outcome = CreateOutcome::CopyFailed;
        return result;
    }
    // Mode and class are fixed before the rows are written, and the same class is used again for
    // the rates, so file and session agree.
    result.pricingmode = pricingmodefor(s.option);
    result.regionclass = regionclass();

    CreationValues v;
    v.pricingmode = result.pricingmode;
    v.templatetext = s.templatetext;
    v.classtext = s.classtext;
    v.classtag = s.classtag;
    v.voltagelabel = s.voltagecaption();
    v.regionclass = result.regionclass;
    v.material = s.materialtext;
    v.library = s.selectedlibrary();
    // With the list view hidden no project list is written, even if one is selected in the state.
    if (s.listsvisible)
        if (const ProjectListItem* item = s.selectedlist(); item && !item->name.isEmpty()) {
            // A list replaces the rows of the sheet it fills. Over a
            // template that holds rows there, the list the wizard offered
            // is left out; one the user chose is applied when he says so.
            bool apply = true;
            // Without a conflict the list is applied unasked. With one, an offered list is left
            // out silently, and a list the user chose needs a Yes.
            if (listreplacesitems(templ))
                apply = s.projectlistchosen &&
                        ui::ask(kListReplacesItems, ui::Style::Question) == ui::Answer::Yes;
            if (apply) {
                v.writeprojectlist = true;
                v.projectlist = item->name + QLatin1Char('|') + item->name1;
            }
        }
    v.name = s.name;
    v.optioncaption = s.optcaption.at(s.option);
    v.bidder = s.bidder;
    v.preparer = s.preparer;
    if (s.taxvisible) v.tax = numberin(s.taxtext);
    // The transport box starts on the template's own rate: only a figure
    // the user typed over it replaces the template's.
    if (s.transportvisible && s.transporttext.trimmed() != s.transportshown.trimmed())
        v.transport = numberin(s.transporttext);
    try {
        db::Database d;
        d.open(target, db::OpenMode::ReadWrite);
        writecreationrows(d, v);
        // Closed before the hook opens the same file, so this connection no longer holds it.
        d.close();
    } catch (const std::exception&) {
        // A target that cannot be written is reported by the opening.
    }

    // Step 7: open it; step 9: the target goes in every case.
    if (hooks.hide) hooks.hide();
    // Without an open hook the result keeps its initial value, and ok() on that decides the
    // outcome.
    if (hooks.open) result.open = hooks.open(target);
    // Follows the hook directly, so the hook must have taken what it needs from the file before it
    // returns.
    QFile::remove(target);
    if (!result.open.ok()) {
        result.outcome = CreateOutcome::NotOpened;
        return result;
    }
    result.outcome = CreateOutcome::Opened;

    // Step 8: rates by class, the rate script and the fee formulas.
    project::ProjectSession* session = hooks.windows ? hooks.windows->current() : nullptr;
    // The rates go to whichever window is current, so the hook must leave the new project current.
    if (session && session->projectdb) {
        skiponerror([&] {
            // The order is region, class, option caption. All three share one step, so a failure
            // leaves out those after it, while the rate script below still runs.
            if (!s.regiontext.isEmpty()) calc::changelb(*session, 0, result.regionclass);
            if (!s.classtext.isEmpty()) calc::changelb(*session, 0, s.classtext);
            // Every option other than 4 uses the caption of option 5, unlike the rows, which carry
            // the caption of the option itself.
            calc::changelb(*session, 0, s.option == 4 ? s.optcaption[4] : s.optcaption[5]);
        });
        skiponerror([&] { exchange::applybti(*session, 0, ratescriptpath()); });
    }
    return result;
}

namespace {

// The template's names of the project's parts that state one of the
// offered capacities (演示110kV变电站) state the one chosen instead.
void namecapacity(db::Database& db, const QString& chosen, const QString& offered) {
    // With 220kV chosen from "35kV|110kV|220kV", 演示110kV变电站 becomes 演示220kV变电站. An empty choice or
    // an empty offer changes nothing.
    if (chosen.trimmed().isEmpty()) return;
    QStringList choices;
    // Escaped so that a dot in a figure such as 0.4kV matches only a dot.
    for (const QString& c : offered.split(QLatin1Char('|'), Qt::SkipEmptyParts))
        if (!c.trimmed().isEmpty()) choices << QRegularExpression::escape(c.trimmed());
    if (choices.isEmpty()) return;
    // The longest first, and never the tail of a longer figure (10kV in 110kV).
    std::sort(choices.begin(), choices.end(), [](const QString& a, const QString& b) { return a.size() > b.size(); });
    // The alternatives are tried from left to right, which is why the sorted order counts: a
    // shorter figure standing first would match and leave the rest of a longer one behind.
    const QRegularExpression capacity(QStringLiteral("(?<![0-9.])(?:%1)").arg(choices.join(QLatin1Char('|'))),
                                      QRegularExpression::CaseInsensitiveOption);
    // New names are collected first and written after the query has ended, so the table is not
    // changed while it is being read.
    std::vector<std::pair<qint64, QString>> renamed;
    for (db::Recordset rs = db.query(QStringLiteral("SELECT stid, mc FROM gcgl ORDER BY stid")); !rs.eof(); rs.moveNext()) {
        QString name = rs.field(1).toString();
        if (!name.contains(capacity)) continue;
        name.replace(capacity, chosen.trimmed());
        renamed.push_back({rs.field(0).toLongLong(), name});
    }
    for (const auto& [stid, name] : renamed) db.execute(QStringLiteral("UPDATE gcgl SET mc = ? WHERE stid = ?"), {name, stid});
}

}  // namespace

// Writes the choices into the fresh copy of the template. Each write is a step of its own, so a
// table or row that one template lacks does not stop the others. The order counts where two steps
// touch the same value.
void writecreationrows(db::Database& db, const CreationValues& v) {
    using project::RowWrite;
    const QString m = QString::number(v.pricingmode);
    // A template of the quota-only mode (4: a quota budget, no bills) stays
    // a quota budget, with its sheets, tools and reports; the pricing option
    // chooses between the tender, bid and estimate of a bill project.
    skiponerror([&] {
        if (project::readxtxx(db, QStringLiteral("计价方式")).value_or(QString()).trimmed() != QLatin1String("4"))
            project::writextxx(db, QStringLiteral("计价方式"), m, RowWrite::ExistingOnly);
    });
    // The specialty a power template's name gives (变电, 发电, 送电); any
    // other template keeps its own (a building template's 建筑).
    if (const QString specialty = specialtyof(v.templatetext); !specialty.isEmpty())
        skiponerror([&] { project::writegcxx(db, QStringLiteral("zylb"), specialty, RowWrite::ExistingOnly); });
    // Overwrites the specialty written just before: zylb ends as the class when the chosen text
    // contains 类.
    if (v.classtext.contains(QStringLiteral("类"))) {
        skiponerror([&] { project::writextxx(db, QStringLiteral("工程类别"), v.classtext); });
        skiponerror([&] { project::writegcxx(db, QStringLiteral("zylb"), v.classtext); });
    }
    skiponerror([&] { project::writextxx(db, QStringLiteral("主材库"), v.material, RowWrite::ExistingOnly); });
    // Only when neither the text nor its label speaks of a 类 is the choice a capacity. 110kV from
    // "35kV|110kV" is stored as "110kV|35kV|110kV": the choice first, then the whole offer.
    if (!v.classtext.contains(QStringLiteral("类")) && !v.voltagelabel.contains(QStringLiteral("类"))) {
        skiponerror([&] {
            project::writextxx(db, QStringLiteral("容量及电压"), v.classtext + QLatin1Char('|') + v.classtag,
                               RowWrite::AddWhenMissing);
        });
        skiponerror([&] { namecapacity(db, v.classtext, v.classtag); });
    }
    skiponerror([&] { project::writextxx(db, QStringLiteral("地区类别"), v.regionclass); });
    skiponerror([&] { project::writegcxx(db, QStringLiteral("dqlb"), v.regionclass); });
    skiponerror([&] { project::writextxx(db, QStringLiteral("定额库"), v.library); });
    skiponerror([&] { db.execute(QStringLiteral("UPDATE gcgl SET dek = ? WHERE stid = 3"), {v.library}); });
    if (v.writeprojectlist)
        skiponerror([&] {
            project::writextxx(db, QStringLiteral("工程目录"), v.projectlist, RowWrite::AddWhenMissing);
        });
    skiponerror([&] { project::writegcxx(db, QStringLiteral("YSMC"), v.name); });
    // Must come after namecapacity, which goes through all gcgl names: a project the user calls
    // 甲35kV站 keeps that name although 110kV was chosen.
    skiponerror([&] { db.execute(QStringLiteral("UPDATE gcgl SET mc = ? WHERE stid = 1"), {v.name}); });
    skiponerror([&] { project::writegcxx(db, QStringLiteral("YSLB"), v.optioncaption, RowWrite::ExistingOnly); });
    skiponerror([&] { project::writegcxx(db, QStringLiteral("tbr"), v.bidder, RowWrite::ExistingOnly); });
    skiponerror([&] { project::writegcxx(db, QStringLiteral("bjy"), v.preparer, RowWrite::ExistingOnly); });
    if (v.tax) {
        // The rate is stored as text here and bound as a number for hzb below; QString::number
        // gives "9" for 9.0, with no trailing zeros.
        skiponerror([&] { db.execute(QStringLiteral("UPDATE zjb SET fl1 = ? WHERE dh = 'sj'"), {QString::number(*v.tax)}); });
        // Templates that charge VAT once, in the fee summary, carry the rate
        // on the summary's 税金 row (bl sj).
        skiponerror([&] {
            // Rows without a rate stay without one, so the figure lands only where the template
            // already charges it.
            db.execute(QStringLiteral("UPDATE hzb SET fl = ? WHERE bl = 'sj' AND fl IS NOT NULL"), {*v.tax});
        });
        for (const char* table : {"jzjc", "azjc"})
            skiponerror([&] {
                // A table name cannot be bound as a parameter, so it is inserted from the fixed
                // list above, while the rate is bound. Rows with an empty rate are left alone, as
                // are rows whose name lacks 税金.
                db.execute(QStringLiteral("UPDATE %1 SET fl = ? WHERE instr(mc, '税金') > 0 AND fl IS NOT NULL "
                                          "AND CAST(fl AS TEXT) <> ''")
                               .arg(QLatin1String(table)),
                           {QString::number(*v.tax)});
            });
    }
    // Set only when the user typed a figure over the template's; otherwise neither fl1 nor st of
    // these rows is touched.
    if (v.transport) {
        skiponerror([&] {
            db.execute(QStringLiteral("UPDATE zjb SET fl1 = ? WHERE fy = '30' AND dh = 'sbyf' AND fl1 IS NOT NULL"),
                       {QString::number(*v.transport)});
        });
        // Empties st on all sbyf rows of fy 30, also on those whose fl1 is null and which the
        // update above passed over.
        skiponerror([&] { db.execute(QStringLiteral("UPDATE zjb SET st = '' WHERE fy = '30' AND dh = 'sbyf'")); });
    }
}

}  // namespace gj::app
