#include "app/version_check.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <algorithm>
#include <limits>

#include "app/app_state.h"
#include "platform/common/item_file.h"
#include "platform/common/shared_procedures.h"
#include "platform/ui/messages.h"

namespace gj::app {
namespace {

const QString kUnreachable = QStringLiteral("无法连接网络,请检查网络是否正常,请稍后再试！");
const QString kNoNewVersion = QStringLiteral("对不起！没有发现升级版本！");

QString webitem(const QStringList& items, int index) {
    const QString item = items.value(index).trimmed();
    return webaddress(item) ? item : QString();
}

// The leading digits of a version part as a number (0 without).
qint64 partnumber(const QString& part) {
    qint64 n = 0;
    for (const QChar c : part.trimmed()) {
        if (!c.isDigit() || c.digitValue() < 0) break;
        if (n > (std::numeric_limits<qint64>::max() - 9) / 10) break;
        n = n * 10 + c.digitValue();
    }
    return n;
}

// Copies the downloaded version file over 版本信息.txt (through a temporary
// file, so an old copy survives a failed write) and deletes the download.
bool takeversionfile(const QString& downloaded, const QString& info) {
    if (downloaded == info) return true;
    QFile in(downloaded);
    if (!in.open(QIODevice::ReadOnly)) return false;
    const QByteArray bytes = in.readAll();
    in.close();
    QSaveFile out(info);
    if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size() || !out.commit()) return false;
    QFile::remove(downloaded);
    return true;
}

}  // namespace

VersionFile readversionitems(const QStringList& items) {
    VersionFile v;
    v.version = items.value(0);
    v.note = items.value(1);
    v.package = webitem(items, 2);
    v.downloadurl = webitem(items, 3);
    v.chatlink = webitem(items, 4);
    for (int i = 6; i < std::min<int>(int(items.size()), kVersionFileItems); ++i)
        if (!items.at(i).contains(QLatin1Char('='))) v.notice += items.at(i) + QStringLiteral("\r\n");
    return v;
}

QString versionnumber(const QString& text) {
    const qsizetype v = text.indexOf(QLatin1Char('V'), 0, Qt::CaseInsensitive);
    return v < 0 ? QString() : text.mid(v + 1).trimmed();
}

int compareversions(const QString& a, const QString& b) {
    const QStringList pa = a.split(QLatin1Char('.'));
    const QStringList pb = b.split(QLatin1Char('.'));
    for (qsizetype i = 0; i < std::max(pa.size(), pb.size()); ++i) {
        const qint64 x = partnumber(pa.value(i));
        const qint64 y = partnumber(pb.value(i));
        if (x != y) return x < y ? -1 : 1;
    }
    return 0;
}

QString splashversionlabel(const ProductConfig& config) {
    return config.versioncaption.value_or(kDesignVersionLabel);
}

QUrl versionfileurl(const AppState& state) {
    QString name = state.config.versionfilename;
    if (name.isEmpty()) name = state.region.regionversionfile;
    if (name.isEmpty()) return {};
    return serviceurl(state.config.downloadurl, {QStringLiteral("09"), name});
}

void sj(int mode, const OnlineContext& ctx) {
    ProductConfig& cfg = ctx.state.config;
    // 1. The region's version file when none is configured.
    if (cfg.versionfilename.isEmpty()) cfg.versionfilename = ctx.state.region.regionversionfile;

    // 2-3. The download; without a service address nothing is asked.
    const QUrl url = versionfileurl(ctx.state);
    DownloadResult got;
    got.error = DownloadError::NoAddress;
    if (url.isValid()) {
        const int seconds = mode == 0 ? cfg.checktimeout : cfg.downloadtimeout;
        got = ctx.downloader.downloadfile(url, ctx.home, seconds * 1000);
    }
    if (!got.ok()) {
        if (mode == 1) {
            ui::tell(kUnreachable, ui::Style::Information);
            return;
        }
        if (!url.isValid()) return;
    }

    // 4. A version line holding "<" is an error page: no fresh version, the
    // download stays where it is.
    const QString info = QDir(ctx.home).filePath(kVersionInfoFile);
    VersionFile latest;
    bool fresh = false;
    if (got.ok()) {
        latest = readversionitems(common::readitems(got.file, kVersionFileItems));
        if (!latest.version.contains(QLatin1Char('<'))) fresh = takeversionfile(got.file, info);
    }

    // 5. What the last good version file says: labels, addresses, notice.
    if (!common::fileexists(info)) return;
    const VersionFile known = readversionitems(common::readitems(info, kVersionFileItems));
    if (!known.downloadurl.isEmpty()) cfg.downloadurl = known.downloadurl;
    if (!known.chatlink.isEmpty()) cfg.chatlink = known.chatlink;

    // 6. The notice of a fresh version.
    if (fresh && !known.notice.trimmed().isEmpty() && ctx.notice)
        ctx.notice->shownotice(known.version, known.note, known.notice, false);

    // 7. The silent check goes on only for a fresh version other than the
    // running one.
    const QString current = versionnumber(splashversionlabel(cfg));
    const QString offered = fresh ? versionnumber(latest.version) : QString();
    if (mode != 1 && !(fresh && offered != current)) return;

    // 8. The offer: a higher version, or on request a short note.
    const bool offer = fresh && (compareversions(offered, current) > 0 || (mode == 1 && latest.note.size() <= 15));
    if (!offer) {
        if (mode == 1) ui::tell(kNoNewVersion, ui::Style::Information);
        return;
    }
    const QString question = QStringLiteral("系统检测到新版本的软件,版本号是V") + offered + QStringLiteral(",更新") +
                             latest.note + QStringLiteral("是否进行升级？");
    if (ui::ask(question, ui::Style::Question) != ui::Answer::Yes) return;
    if (ctx.notice) ctx.notice->startupgrade(QUrl(latest.package));
}

}  // namespace gj::app
