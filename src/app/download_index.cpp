/*
 * Fetches the service's index, turns its items into a list to tick, downloads the ticked files and
 * words the outcome. The index and the files take the same path: an address is built from the
 * state, the downloader brings the file into the price folder, and checkdownload is handed along
 * as the test of what arrived. Each ticked item that is dealt with ends in one part of a
 * DownloadReport, from which downloadnotice makes the text. Apart from constants nothing is kept
 * between calls.
 */
#include "app/download_index.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "app/app_state.h"
#include "platform/common/item_file.h"
#include "platform/common/shared_procedures.h"
#include "platform/db/database.h"
#include "prices/price_file.h"

namespace gj::app {
namespace {

const QString kEnquiryIndex = QStringLiteral("电力询价.ini");
const QString kSavedIn = QStringLiteral("提示：文件保存在[价格文件]目录中");
const QString kRarNote = QStringLiteral(",下载文件中带有压缩文件,需解压后才能使用。");

QStringList downjg() { return {QStringLiteral("down"), QStringLiteral("downjg")}; }

}  // namespace

// Judges the content by the extension of `name`, not of `file`, because the received file may
// still lie under another name. The result is the reason for refusal, so an empty string means the
// file passes.
QString checkdownload(const QString& file, const QString& name) {
    const QString ext = QFileInfo(name).suffix().toLower();
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) return QStringLiteral("文件不能读出。");
    // The first 512 bytes are enough for the marks compared below. The file is closed before a
    // database is opened on the same path.
    const QByteArray head = f.read(512);
    f.close();
    // A database kind must open as that kind, with the tables it is read by.
    const auto database = [&](const QStringList& tables, const QString& kind) -> QString {
        const QString refused = QStringLiteral("不能作为%1打开（收到的可能是服务器的网页）。").arg(kind);
        // The length 16 is given because the SQLite header ends in a zero byte that belongs to the
        // mark.
        if (!head.startsWith(QByteArray("SQLite format 3\0", 16))) return refused;
        try {
            db::Database d;
            d.open(file, db::OpenMode::ReadOnly);
            // Views are refused along with damage, so that a table name looked for below stands
            // for a real table.
            if (!d.integrityOk() || !d.views().isEmpty()) return refused;
            for (const QString& t : tables)
                if (!d.hasTable(t)) return refused;
        } catch (const db::DbError&) {
            return refused;
        }
        return {};
    };
    if (ext == QLatin1String("vxjg")) {
        QString error;
        // The header is compared first, so PriceFile::open is tried only on something that begins
        // as a SQLite file. Its own error text is replaced by the fixed message.
        if (!head.startsWith(QByteArray("SQLite format 3\0", 16)) || !prices::PriceFile::open(file, &error, true))
            return QStringLiteral("不能作为价格文件打开（收到的可能是服务器的网页）。");
        return {};
    }
    if (ext == QLatin1String("zdj")) return database({QStringLiteral("cjsyb")}, QStringLiteral("询价文件"));
    if (ext == QLatin1String("dde")) return database({QStringLiteral("cjb"), QStringLiteral("deb")}, QStringLiteral("定额库"));
    if (ext == QLatin1String("qdk")) return database({QStringLiteral("qdxm")}, QStringLiteral("清单库"));
    // Packages by the marks their formats begin with.
    const auto package = [&](const QByteArray& mark) {
        return head.startsWith(mark) ? QString() : QStringLiteral("不是完整的压缩包或安装程序（收到的可能是服务器的网页）。");
    };
    // These six bytes are common to the older and the newer RAR format, which differ only after
    // them.
    if (ext == QLatin1String("rar")) return package(QByteArray("Rar!\x1a\x07", 6));
    // This is the mark of a first packed entry; a zip without entries begins differently and is
    // refused.
    if (ext == QLatin1String("zip")) return package(QByteArray("PK\x03\x04", 4));
    if (ext == QLatin1String("exe")) return package(QByteArray("MZ"));
    // Text (an index): never a web page the service sends in its place.
    const QByteArray text = head.startsWith("\xEF\xBB\xBF") ? head.mid(3).trimmed() : head.trimmed();
    // A byte order mark and leading blanks were taken off above, so they cannot hide the "<". An
    // empty file passes.
    if (text.startsWith('<')) return QStringLiteral("收到的是服务器的网页，不是所要的文件。");
    return {};
}

int indexitemlimit(DownloadKind kind) { return kind == DownloadKind::PriceFiles ? 100 : 50; }

DownloadIndex readdownloadindex(const QStringList& items, const QString& folder) {
    DownloadIndex index;
    if (items.isEmpty()) return index;
    index.description = items.first();
    // Item 0 is the description, so listing starts at 1. For "Spring|a.vxjg //end" the text
    // becomes "Spring|a.vxjg" and the file "a.vxjg"; that item can still be listed before `last`
    // ends the loop.
    for (qsizetype i = 1; i < items.size(); ++i) {
        QString text = items.at(i);
        const qsizetype comment = text.indexOf(QLatin1String("//"));
        const bool last = comment >= 0;
        if (last) text = text.left(comment).trimmed();
        // An error page delivered in place of the index.
        if (text.contains(QLatin1String("<htm"), Qt::CaseInsensitive)) break;
        const qsizetype bar = text.indexOf(QLatin1Char('|'));
        const QString file = bar >= 0 ? text.mid(bar + 1) : text;
        if (!file.trimmed().isEmpty()) {
            // A name that is not plain is never looked up in the folder and counts as absent. The
            // item is therefore listed, and downloadindexfiles refuses it if it is ticked.
            const bool there = plainfilename(file) && common::fileexists(QDir(folder).filePath(file));
            if (text.contains(QLatin1String("exe")) || text.contains(QLatin1String("rar")) || !there)
                index.items.append({text, file});
        }
        if (last) break;
    }
    return index;
}

// Enquiry files hang on the site address, price files on the download address and the region. A
// region without an index name gives an invalid URL, which callers must test for.
QUrl indexurl(DownloadKind kind, const AppState& state) {
    if (kind == DownloadKind::EnquiryFiles) return serviceurl(state.config.siteurl, downjg() << kEnquiryIndex);
    if (state.region.regionpriceini.isEmpty()) return {};
    return serviceurl(state.config.downloadurl, downjg() << state.region.regionpriceini);
}

QUrl indexfileurl(DownloadKind kind, const AppState& state, const QString& file) {
    if (kind == DownloadKind::EnquiryFiles)
        return serviceurl(state.config.siteurl, downjg() << QStringLiteral("dl") << file);
    if (state.region.regionprefix.isEmpty()) return {};
    return serviceurl(state.config.downloadurl, downjg() << state.region.regionprefix << file);
}

QString pricefilefolder(const QString& home) {
    const QString folder = QDir(home).filePath(kPriceFileFolder);
    QDir().mkpath(folder);
    return folder;
}

std::optional<DownloadIndex> loaddownloadindex(DownloadKind kind, const OnlineContext& ctx) {
    const QUrl url = indexurl(kind, ctx.state);
    if (!url.isValid()) return std::nullopt;
    const QString folder = pricefilefolder(ctx.home);
    // There is no item name for the index, so the last part of its address tells checkdownload
    // which kind to expect.
    const DownloadResult got = ctx.downloader.downloadfile(
        url, folder, ctx.state.config.downloadtimeout * 1000,
        [&url](const QString& f) { return checkdownload(f, url.fileName()); });
    if (!got.ok()) return std::nullopt;
    return readdownloadindex(common::readitems(got.file, indexitemlimit(kind)), folder);
}

// Sorts each item into one outcome and goes on to the next, so one bad file does not cost the
// rest. Only a cancel stops the loop; the report then holds what was done until that point, and
// the remaining items appear in none of its lists.
DownloadReport downloadindexfiles(DownloadKind kind, const QList<IndexItem>& ticked, const OnlineContext& ctx) {
    DownloadReport r;
    const QString folder = pricefilefolder(ctx.home);
    for (const IndexItem& item : ticked) {
        if (!plainfilename(item.file)) {
            r.refused << item.file;
            continue;
        }
        const QUrl url = indexfileurl(kind, ctx.state, item.file);
        DownloadResult got;
        // Set beforehand so that an item whose address cannot be built is not taken for a
        // download.
        got.error = DownloadError::NoAddress;
        if (url.isValid())
            got = ctx.downloader.downloadfile(url, folder, ctx.state.config.downloadtimeout * 1000,
                                              [&item](const QString& f) { return checkdownload(f, item.file); });
        // The file must arrive under the name the index gave.
        if (got.error == DownloadError::RefusedName || (got.ok() && got.name != item.file)) {
            r.refused << item.file;
            continue;
        }
        if (got.error == DownloadError::Cancelled) break;  // the user stops the whole list
        if (got.error == DownloadError::Unusable) {
            r.unusable << item.file;
            continue;
        }
        // The special errors are singled out above, so this catches what is left. Moved further
        // up, it would swallow them and the notice would give the wrong reason.
        if (!got.ok()) {
            r.failed << item.file;
            continue;
        }
        ++r.count;
        // Two files give "1.a.rar\r2.b.vxjg\r"; the number counts successes, not positions in the
        // list.
        r.report += QString::number(r.count) + QLatin1Char('.') + item.file + QLatin1Char('\r');
    }
    return r;
}

bool reportnamesrar(const DownloadReport& report) { return report.report.contains(QLatin1String("rar")); }

QString downloadnotice(DownloadKind kind, const DownloadReport& report) {
    QString text;
    if (report.count > 0) {
        if (kind == DownloadKind::PriceFiles)
            text = QStringLiteral("你现在已成功下载价格文件如下:") + QStringLiteral("\r\n") + report.report +
                   QStringLiteral("\r\n");
        else
            text = QStringLiteral("你现在已成功下载询价文件如下:") + QStringLiteral("\r\r") + report.report +
                   QStringLiteral("\r\n");
        text += kSavedIn;
        if (reportnamesrar(report)) text += kRarNote;
    }
    // Puts a line break only between parts, so a notice made up of failures alone does not begin
    // with an empty line.
    const auto addline = [&text](const QString& line) {
        if (!text.isEmpty()) text += QStringLiteral("\r\n");
        text += line;
    };
    if (!report.failed.isEmpty())
        addline(QStringLiteral("以下文件下载失败:") + report.failed.join(QStringLiteral("、")));
    if (!report.unusable.isEmpty())
        addline(QStringLiteral("以下文件下载后不能打开（服务器送来的可能是网页），原有文件未作改动:") +
                report.unusable.join(QStringLiteral("、")));
    if (!report.refused.isEmpty())
        addline(QStringLiteral("以下文件名不是单纯的文件名,已拒绝下载:") + report.refused.join(QStringLiteral("、")));
    return text;
}

QStringList pricefilecombo(const QString& home, const QString& quotalibname) {
    const QDir dir(QDir(home).filePath(kPriceFileFolder));
    const bool only06 = quotalibname.contains(QLatin1String("06"));
    QStringList names;
    for (const QFileInfo& fi : dir.entryInfoList(QDir::Files, QDir::Name | QDir::IgnoreCase)) {
        if (!fi.fileName().endsWith(QLatin1String(".vxjg"), Qt::CaseInsensitive)) continue;
        // Five characters are the length of ".vxjg". With a library name holding "06",
        // "City(06).vxjg" is offered as "City(06)" while "City.vxjg" is left out.
        const QString name = fi.fileName().chopped(5);
        if (only06 && !name.contains(QLatin1String("(06)"))) continue;
        names << name;
    }
    return names;
}

}  // namespace gj::app
