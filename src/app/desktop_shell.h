#pragma once
// Opening documents and web addresses with the desktop's own viewers. Only
// documents are opened: a program file (an .exe, a script, anything marked
// executable) is never started, and counts as absent.
#include <QString>
#include <QUrl>

namespace gj::app {

class Shell {
public:
    virtual ~Shell() = default;
    // Opens an existing document; false when the desktop cannot.
    virtual bool opendocument(const QString& path) = 0;
    virtual bool openurl(const QUrl& url) = 0;
    // Shows an existing folder in the desktop's file manager.
    virtual bool openfolder(const QString&) { return false; }
};

// The desktop's viewers, through QDesktopServices.
class DesktopShell : public Shell {
public:
    bool opendocument(const QString& path) override;
    bool openurl(const QUrl& url) override;
    bool openfolder(const QString& path) override;
};

// True for an existing, readable file that is a document: not executable by
// mode and without a program's extension (exe, com, bat, cmd, msi, scr, pif,
// vbs, js, jar, sh, run, bin, appimage, desktop, lnk).
bool isdocument(const QString& path);

// The web site's address when it may be opened: an http or https address
// with a host that contains "www"; empty otherwise.
QUrl siteaddress(const QString& siteurl);

}  // namespace gj::app
