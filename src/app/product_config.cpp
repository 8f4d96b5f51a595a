/*
 * Turns the items of an optional settings file into product state: titles, texts, paths, flags and
 * an ordered list of tool changes. readproductconfig splits each item into key and value and hands
 * it to Reader::apply, which writes into the config inside the caller's AppState. Tool changes are
 * queued here, not carried out. Items that touch the main window have it created first, unless
 * mainwindowcreated is already set, so a file without such items leaves it uncreated. Items take
 * effect in the order they are read, so a later one overwrites the plain values of an earlier one.
 */
#include "app/product_config.h"

#include <QDir>
#include <QHash>

#include "app/app_state.h"
#include "platform/common/item_file.h"
#include "platform/common/shared_procedures.h"
#include "platform/files/program_folder.h"

namespace gj::app {
namespace {

constexpr int kMaxItems = 50;

using Kind = ToolChange::Kind;

ToolChange hide(const char* band, const char* tool) {
    return {QString::fromLatin1(band), QString::fromLatin1(tool), Kind::Hide, {}};
}
ToolChange show(const char* band, const char* tool) {
    return {QString::fromLatin1(band), QString::fromLatin1(tool), Kind::Show, {}};
}
ToolChange caption(const char* band, const char* tool, const QString& text) {
    return {QString::fromLatin1(band), QString::fromLatin1(tool), Kind::Caption, text};
}

// Keys whose value "0" hides tools (and for some sets a flag).
struct HideRule {
    QList<ToolChange> changes;
    // Index of the product flag set along with the hiding. -1 means none; apply tests for >= 0, so
    // index 0 still counts as a flag.
    int flag = -1;
};

const QHash<QString, HideRule>& hideRules() {
    static const QHash<QString, HideRule> rules = {
        {QStringLiteral("fjg"), {{hide("barTable", "miExj"), hide("", "midxj")}, -1}},
        {QStringLiteral("fw"), {{hide("barTable", "miEfw")}, -1}},
        {QStringLiteral("wz"), {{hide("popHelp", "miHwz"), hide("popHelp", "miHjc")}, -1}},
        {QStringLiteral("jd"), {{hide("popFile", "miFjdgl"), hide("popEdit", "miEjdgl")}, -1}},
        {QStringLiteral("dr1"), {{hide("popsj", "miFgj")}, -1}},
        {QStringLiteral("dr2"), {{hide("popsj", "miFhw")}, -1}},
        {QStringLiteral("dr3"), {{hide("popsj", "miFsl")}, -1}},
        {QStringLiteral("sjf"), {{hide("popfzgl", "mifsjf")}, -1}},
        {QStringLiteral("sbf"), {{hide("popEdit", "miESB")}, int(ProductFlag::sbf)}},
        {QStringLiteral("vsfile"), {{hide("popfzgl", "Toolvs")}, -1}},
        {QStringLiteral("downjg"), {{hide("popdegl", "middown"), hide("barTable", "miEdown")}, -1}},
        {QStringLiteral("sort"), {{hide("popEdit", "miEsort")}, int(ProductFlag::sort)}},
        {QStringLiteral("zmgq"), {{hide("popEdit", "miEgq")}, int(ProductFlag::zmgq)}},
        {QStringLiteral("addzc"), {{hide("popEdit", "miEzc")}, int(ProductFlag::addzc)}},
    };
    return rules;
}

// Keys whose value "0" only sets a flag.
const QHash<QString, int>& flagKeys() {
    static const QHash<QString, int> keys = {
        {QStringLiteral("xdck"), int(ProductFlag::xdck)}, {QStringLiteral("xddy"), int(ProductFlag::xddy)},
        {QStringLiteral("xdsf"), int(ProductFlag::xdsf)}, {QStringLiteral("xdsj"), int(ProductFlag::xdsj)},
        {QStringLiteral("xdzc"), int(ProductFlag::xdzc)}, {QStringLiteral("xdyf"), int(ProductFlag::xdyf)},
        {QStringLiteral("xdbj"), int(ProductFlag::xdbj)}, {QStringLiteral("jcxs"), int(ProductFlag::jcxs)},
        {QStringLiteral("bzk"), int(ProductFlag::bzk)},
    };
    return keys;
}

// Keeps references to the caller's state and to the callback, so it must not outlive the call that
// supplied them. m_cfg is the config inside m_state: a main window load that changes the state
// works on the same object.
class Reader {
public:
    Reader(AppState& state, const QString& home, const std::function<void()>& create)
        : m_state(state), m_cfg(state.config), m_home(home), m_create(create) {}

    void apply(const QString& key, const QString& value) {
        // Exactly the text "0" counts; "00" is an ordinary value.
        const bool zero = value == QLatin1String("0");
        if (key == QLatin1String("sname")) {
            m_cfg.programtitle = value;
            m_cfg.applicationtitle = value;
        } else if (key == QLatin1String("ico")) {
            // The file is looked up before the window is created, so an icon that is not found
            // leaves everything as it was.
            const QString file = findprogramfile(m_home, value);
            if (file.isEmpty()) return;
            mainWindow();
            m_cfg.iconpath = file;
        } else if (key == QLatin1String("name")) {
            // The window comes first: should its load write the same fields, the item's values
            // still win.
            mainWindow();
            m_cfg.productname = value;
            change(caption("popHelp", "miHwz", QStringLiteral("访问") + value + QStringLiteral("网站")));
            change(caption("popHelp", "miHabout", QStringLiteral("关于澄枫软件")));
        } else if (key == QLatin1String("ver")) {
            m_cfg.versioncaption = value;
        } else if (key == QLatin1String("pic")) {
            const QString file = findprogramfile(m_home, value);
            if (!file.isEmpty()) m_cfg.picturepath = file;
        } else if (key == QLatin1String("tel")) {
            mainWindow();
            m_cfg.statusline = value;
        } else if (key == QLatin1String("url")) {
            m_cfg.siteurl = value;
            // For region "#" the site address is also the download address. An upurl item writes
            // the same field, so there the later of the two items decides.
            if (m_state.region.regioncode == QLatin1String("#")) m_cfg.downloadurl = value;
        } else if (key == QLatin1String("help")) {
            m_cfg.helpfile = value;
        } else if (key == QLatin1String("about")) {
            mainWindow();
            change(caption("popHelp", "miHabout", value));
        } else if (key == QLatin1String("sjb")) {
            m_cfg.versionfilename = value;
        } else if (key == QLatin1String("soft")) {
            m_cfg.wizardbanner = value;
        } else if (key == QLatin1String("label")) {
            if (zero) m_cfg.versionlabelhidden = true;
        } else if (key == QLatin1String("zck")) {
            if (zero) {
                // -1 is the set state of a flag. This branch needs no window; any value other than
                // "0" shows the tool instead and leaves the flag alone.
                m_cfg.productflags[size_t(ProductFlag::zck)] = -1;
            } else {
                mainWindow();
                change(show("popdegl", "midzck"));
            }
        } else if (key == QLatin1String("sbk")) {
            // Unlike zck, this needs exactly "1", which both sets the flag and shows the tool;
            // other values are ignored.
            if (value == QLatin1String("1")) {
                mainWindow();
                m_cfg.productflags[size_t(ProductFlag::sbk)] = -1;
                change(show("popdegl", "midsbk"));
            }
        } else if (key == QLatin1String("dytxt")) {
            m_cfg.wizardvoltagecaption = value;
        } else if (key == QLatin1String("sftxt")) {
            m_cfg.wizardprovincecaption = value;
        } else if (key == QLatin1String("kfstr")) {
            m_cfg.chatlink = value;
        } else if (key == QLatin1String("optn1")) {
            m_cfg.wizardtendercaption = value;
        } else if (key == QLatin1String("optn2")) {
            m_cfg.wizardbidcaption = value;
        } else if (key == QLatin1String("upurl")) {
            m_cfg.downloadurl = value;
        } else if (key == QLatin1String("timeout") || key == QLatin1String("sjtimeout")) {
            // Whole seconds from 1 to 600; anything else keeps the default.
            bool ok = false;
            // toInt leaves ok false for text such as "12.5" or "30s".
            const int seconds = value.toInt(&ok);
            if (!ok || seconds < 1 || seconds > 600) return;
            (key == QLatin1String("timeout") ? m_cfg.downloadtimeout : m_cfg.checktimeout) = seconds;
        } else if (auto f = flagKeys().constFind(key); f != flagKeys().constEnd()) {
            // Another value does not clear the flag, so "bzk=0" followed by "bzk=1" leaves it set.
            if (zero) m_cfg.productflags[size_t(*f)] = -1;
        } else if (auto r = hideRules().constFind(key); r != hideRules().constEnd()) {
            if (!zero) return;
            mainWindow();
            // With "sbf=0" this queues one Hide for miESB in popEdit, and the next line sets the
            // sbf flag to -1.
            for (const ToolChange& c : r->changes) change(c);
            if (r->flag >= 0) m_cfg.productflags[size_t(r->flag)] = -1;
        }
        // Any other key is not ours: skipped.
    }

private:
    // Creates the main window (running its load) the first time an item
    // touches it.
    void mainWindow() {
        if (m_state.mainwindowcreated) return;
        // An empty callback falls back to the plain load, so callers may pass none.
        if (m_create)
            m_create();
        else
            mainwindowload(m_state, m_home);
        m_state.mainwindowcreated = true;
    }
    void change(const ToolChange& c) { m_cfg.toolchanges.append(c); }

    AppState& m_state;
    ProductConfig& m_cfg;
    QString m_home;
    const std::function<void()>& m_create;
};

}  // namespace

QString productconfigpath(const QString& programFolder) {
    return programFolder + QStringLiteral("/RIRevaDid.ini");
}

void readproductconfig(AppState& state, const QString& programFolder,
                       const std::function<void()>& createMainWindow) {
    const QString path = productconfigpath(programFolder);
    if (!common::fileexists(path)) return;
    Reader reader(state, programFolder, createMainWindow);
    for (const QString& item : common::readitems(path, kMaxItems)) {
        // The whole item, value included, is lower-cased.
        const QString line = item.toLower();
        // The first "=" divides the item, so a value may contain more of them: "url=a?b=c" gives
        // key "url" and value "a?b=c".
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq < 0) continue;
        const QString value = line.mid(eq + 1);
        // An empty value cannot be used to blank a field: "tel=" leaves the status line as it was.
        if (value.isEmpty()) continue;
        reader.apply(line.left(eq), value);
    }
}

// Returns an empty string when fileIn yields no path or no file matches.
QString findprogramfile(const QString& programFolder, const QString& name) {
    const auto exact = files::ProgramFolder::fileIn(programFolder, name);
    if (!exact) return {};
    if (common::fileexists(*exact)) return *exact;
    // Names from the settings file arrive lower-cased, so on a case-sensitive file system
    // "Logo.ico" is asked for as "logo.ico" and the exact try fails. The scan then finds it
    // ignoring case. It compares bare names of this one folder, so a name with a subfolder can
    // match only by the exact path above.
    const QStringList names =
        QDir(programFolder).entryList(QDir::Files | QDir::Hidden, QDir::Name | QDir::IgnoreCase);
    for (const QString& n : names) {
        if (n.compare(name, Qt::CaseInsensitive) != 0) continue;
        const QString path = QDir(programFolder).filePath(n);
        if (common::fileexists(path)) return path;
    }
    return {};
}

}  // namespace gj::app
