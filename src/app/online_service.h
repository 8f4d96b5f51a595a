#pragma once
// The program's one outside service: the addresses of its files and pages,
// built from the configured service addresses, and the download of one file
// at a time into a folder. The version check, the price and enquiry file
// downloads, the guide-price pages, the online-service page and the latest
// information all go through here. Without a configured address no request
// is made.
//
// A download never leaves a half-written file: it counts only with a 2xx
// answer whose whole body (as long as its Content-Length, when given)
// arrived within the time limit, and is then written to a temporary file
// beside the target, checked as the kind of file it must be (a price file
// must open as one; a service's error page is no file) and only then
// renamed over it. The name of the file is the last segment of the address;
// a name that is not a plain file name is refused. The time limit bounds
// the whole download, not only a pause in it; while a file comes the
// windows keep painting and the download window offers 取消.
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <functional>
#include <memory>

#include <QNetworkAccessManager>

namespace gj::app {

struct AppState;
class Shell;

// True for an http or https address with a host.
bool webaddress(const QString& text);
bool webaddress(const QUrl& url);

// The address of a service path: base (a configured address, which must be
// an http or https address with a host; trailing "/" ignored) followed by
// the segments, each encoded as one path segment, so a "/", "?" or "#"
// inside a segment stays part of it. Invalid (empty) when the base is not
// such an address.
QUrl serviceurl(const QString& base, const QStringList& segments);

// A name taken from an address or an index: no separator, no "..", no
// control character, not empty and not starting with a dot.
bool plainfilename(const QString& name);

// The folder of downloaded price and enquiry files in the program folder.
inline const QString kPriceFileFolder = QStringLiteral("价格文件");

enum class DownloadError {
    None,
    Busy,         // another request is running
    NoAddress,    // no http or https address
    RefusedName,  // the address does not end in a plain file name
    Network,      // no answer, or the connection broke
    Timeout,      // nothing arrived within the time limit
    HttpStatus,   // an answer other than 2xx
    Incomplete,   // fewer bytes than the Content-Length announced
    Empty,        // an empty body
    Write,        // the file could not be written
    Unusable,     // what arrived is not the kind of file asked for
    Cancelled,    // the user pressed 取消
};

struct DownloadResult {
    DownloadError error = DownloadError::None;
    QString name;  // the file name taken from the address
    QString file;  // the file written (its path also when the download failed)
    QString why;   // Unusable: what is wrong with what arrived
    bool ok() const { return error == DownloadError::None; }
};

// The check a downloaded file must pass before it replaces anything: the
// path of the file as it arrived, and the reason it cannot be used (empty
// when it can).
using DownloadCheck = std::function<QString(const QString& file)>;

// The window a download shows while it runs: the file's name, how much has
// come, and 取消. The program installs one (a form); without one a download
// runs unseen and cannot be cancelled.
class DownloadProgress {
public:
    virtual ~DownloadProgress() = default;
    // A file starts to come; `cancel` ends its download.
    virtual void begin(const QString& name, const std::function<void()>& cancel) = 0;
    // Bytes received of the total (-1: not announced).
    virtual void update(qint64 received, qint64 total) = 0;
    // Whether the window is up and takes the user's input (it is modal):
    // only then does the wait let the user's input through.
    virtual bool takesinput() const = 0;
    virtual void end() = 0;
};

// Installs the window downloads show; returns the previous one.
std::unique_ptr<DownloadProgress> setdownloadprogress(std::unique_ptr<DownloadProgress> view);

// Fetches single files, one request at a time. The wait runs a local event
// loop: windows keep painting and timers keep running; the user's input
// reaches only the download window (modal, with 取消), so no command can
// start while a file is on its way.
class Downloader {
public:
    Downloader();
    ~Downloader();
    Downloader(const Downloader&) = delete;
    Downloader& operator=(const Downloader&) = delete;

    // downloadfile: the file named by the last segment of the address,
    // written into folder (which must exist) when it passes `check`. The
    // whole download ends within timeoutMs. On any failure the folder is
    // left as it was.
    DownloadResult downloadfile(const QUrl& address, const QString& folder, int timeoutMs,
                                const DownloadCheck& check = {});
    bool busy() const { return m_busy; }
    QNetworkAccessManager& network();

private:
    // Made on first use; deleted with the downloader, or with the
    // application object where that goes first.
    QPointer<QNetworkAccessManager> m_network;
    bool m_busy = false;
};

// The program's downloader, shared by every caller.
Downloader& downloader();

// The notice window as the version check and the downloads use it.
class NoticeBoard {
public:
    virtual ~NoticeBoard() = default;
    // Shows text in the notice window, which slides in at the lower right
    // of the main window; the title labels get title1 and title2. modal: the
    // window is modal over the main window.
    virtual void shownotice(const QString& title1, const QString& title2, const QString& text, bool modal) = 0;
    // Starts the upgrade download of the notice window (Frmxtxx.sj).
    virtual void startupgrade(const QUrl& package) = 0;
};

// What the online procedures work with: the program's state (service
// addresses, region profile, time limits), the program folder, the
// downloader, the desktop's viewers and the notice window.
struct OnlineContext {
    AppState& state;
    QString home;
    Downloader& downloader;
    Shell* shell = nullptr;
    NoticeBoard* notice = nullptr;
};

// siteurl + "/最新信息.txt"
QUrl latestinformationurl(const AppState& state);

}  // namespace gj::app
