#pragma once
// The product configuration: RIRevaDid.ini in the program folder sets the
// product's title, texts, service addresses, visible tools and feature
// flags. Read once at start by the splash form; fixed afterwards.
#include <QList>
#include <QString>
#include <array>
#include <functional>
#include <optional>

namespace gj::app {

struct AppState;

// A decision about one tool of the main window's bars, kept as data: the
// main window applies it to the tools it has.
struct ToolChange {
    enum class Kind { Hide, Show, Caption };
    QString band;  // the band the change applies to; empty: every band
    QString tool;  // the tool's name (its objectName)
    Kind kind = Kind::Hide;
    QString caption;  // Kind::Caption only

    bool operator==(const ToolChange&) const = default;
};

// Feature flags 0 to 14, set to -1 by their keys.
enum class ProductFlag {
    xdck = 0,
    xddy,
    xdsf,
    xdsj,
    xdzc,
    xdyf,
    xdbj,
    jcxs,
    zck,
    bzk,
    sbf,
    sbk,
    sort,
    zmgq,
    addzc,
};
constexpr int kProductFlagCount = 15;

struct ProductConfig {
    QString programtitle;                              // sname: caption of the main window
    QString applicationtitle;                          // sname: the application's title
    QString productname = QStringLiteral("澄枫软件");  // name
    QString siteurl;                                   // url
    QString downloadurl;                               // upurl; also url when the region code is "#"
    QString chatlink;                                  // kfstr
    QString versionfilename;                           // sjb
    // Time limits of the online service, in seconds: a request that receives
    // nothing for this long fails. The silent check at start waits less.
    int downloadtimeout = 30;  // timeout
    int checktimeout = 5;      // sjtimeout
    QString wizardbanner;                              // soft
    QString wizardvoltagecaption;                      // dytxt
    QString wizardprovincecaption;                     // sftxt
    QString wizardtendercaption;                       // optn1
    QString wizardbidcaption;                          // optn2
    QString helpfile;  // help: kept only; the help command has its own file name

    // Splash form.
    std::optional<QString> versioncaption;  // ver: text of the version label
    bool versionlabelhidden = false;        // label=0
    QString picturepath;                    // pic: an existing file of the program folder
    // Main window.
    QString iconpath;                   // ico: an existing file of the program folder
    std::optional<QString> statusline;  // tel: the status band's service line

    std::array<int, kProductFlagCount> productflags{};
    int flag(ProductFlag f) const { return productflags[size_t(f)]; }
    QList<ToolChange> toolchanges;  // in the order the file gave them
};

// The configuration file of a program folder.
QString productconfigpath(const QString& programFolder);

// Reads RIRevaDid.ini of the program folder into state.config: at most 50
// items, each lower-cased whole and split at its first "="; items without
// "=", with an empty value or with an unknown key are skipped; a missing
// file leaves every default.
//
// The main window is created at the first item whose effect changes it
// (ico with an existing file, name, tel, about, a tool being hidden or
// shown): createMainWindow runs then, once, and must run the main window's
// load (mainwindowload), which sets the region profile. So a url item read
// before that sees no region code. Without createMainWindow the engine's
// own load runs.
void readproductconfig(AppState& state, const QString& programFolder,
                       const std::function<void()>& createMainWindow = {});

// The file of the program folder that a configuration value names: a plain
// name (no folder, no ".."), found without regard to case since the value
// arrives lower-cased. Empty when there is no such readable file.
QString findprogramfile(const QString& programFolder, const QString& name);

}  // namespace gj::app
