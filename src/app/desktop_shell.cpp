/*
 * Passes documents, web addresses and folders on to the desktop after a test that fits each kind;
 * what fails its test gives false and nothing is launched. The file rule is a free function that
 * DesktopShell also uses.
 */
#include "app/desktop_shell.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QSet>

#include "platform/common/shared_procedures.h"
#include "platform/ui/desktop_open.h"

namespace gj::app {

bool isdocument(const QString& path) {
    if (!common::fileexists(path)) return false;
    const QFileInfo info(path);
    static const QSet<QString> programs = {
        QStringLiteral("exe"), QStringLiteral("com"), QStringLiteral("bat"),      QStringLiteral("cmd"),
        QStringLiteral("msi"), QStringLiteral("scr"), QStringLiteral("pif"),      QStringLiteral("vbs"),
        QStringLiteral("js"),  QStringLiteral("jar"), QStringLiteral("sh"),       QStringLiteral("run"),
        QStringLiteral("bin"), QStringLiteral("lnk"), QStringLiteral("appimage"), QStringLiteral("desktop"),
    };
    // The suffix is the part after the last dot, lower-cased, so "list.txt.EXE" is judged as
    // "exe".
    if (programs.contains(info.suffix().toLower())) return false;
    return !info.isExecutable();
}

QUrl siteaddress(const QString& siteurl) {
    if (!siteurl.contains(QLatin1String("www"))) return {};
    const QUrl url(siteurl + QLatin1Char('/'), QUrl::StrictMode);
    if (!url.isValid()) return {};
    const QString scheme = url.scheme().toLower();
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https")) return {};
    if (url.host().isEmpty() || !url.host().contains(QLatin1String("www"))) return {};
    return url;
}

bool DesktopShell::opendocument(const QString& path) {
    if (!isdocument(path)) return false;
    return ui::opendocument(path);
}

bool DesktopShell::openurl(const QUrl& url) {
    const QString scheme = url.scheme().toLower();
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https")) return false;
    return QDesktopServices::openUrl(url);
}

// A folder does not go through isdocument, since a directory one may enter carries the executable
// bit on Linux.
bool DesktopShell::openfolder(const QString& path) {
    if (!QFileInfo(path).isDir()) return false;
    return ui::opendocument(path);
}

}  // namespace gj::app
