#pragma once
// The price-file and enquiry-file downloads (Frmdown, Frmdown1): the
// service's index file lists what can be fetched into 价格文件; the ticked
// files are fetched one by one and reported in the notice window. Nothing
// downloaded is ever opened or run: a package stays a file in 价格文件.
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

#include "app/online_service.h"

namespace gj::app {

enum class DownloadKind {
    PriceFiles,    // 在线下载价格文件: the region's price-file index
    EnquiryFiles,  // 下载询价文件: the enquiry-file index
};

// At most this many items of an index are read (the description included).
int indexitemlimit(DownloadKind kind);

struct IndexItem {
    QString text;  // as listed
    QString file;  // the file name: the text after its first "|", else the text
};

struct DownloadIndex {
    QString description;  // item 1: the dialog's description and tooltip
    QList<IndexItem> items;
};

// The index by its items: from item 2 on, "//" starts a comment that is cut
// off (the rest trimmed) and ends the list after this item; an item holding
// "<htm" (an error page) ends the list unlisted; empty items are skipped. An
// item is listed when it contains "exe" or "rar", or when its file is not
// yet in the folder.
DownloadIndex readdownloadindex(const QStringList& items, const QString& folder);

// The addresses of the index and of one of its files.
QUrl indexurl(DownloadKind kind, const AppState& state);
QUrl indexfileurl(DownloadKind kind, const AppState& state, const QString& file);

// The folder 价格文件 of the program folder, made when missing.
QString pricefilefolder(const QString& home);

// Fetches the index into 价格文件 and reads it; nullopt when it could not be
// fetched.
std::optional<DownloadIndex> loaddownloadindex(DownloadKind kind, const OnlineContext& ctx);

struct DownloadReport {
    int count = 0;       // files downloaded
    QString report;      // "n.name" and a carriage return for each, in list order
    QStringList failed;  // names that could not be downloaded
    QStringList refused;  // items whose name is not a plain file name
    QStringList unusable;  // files that came but did not open as their kind (kept out)
    bool anything() const { return count > 0 || !failed.isEmpty() || !refused.isEmpty() || !unusable.isEmpty(); }
};

// Why a file that arrived under `name` cannot be used as the kind its
// extension names (empty when it can): a price file (.vxjg), an enquiry
// file (.zdj), a quota or bill library (.dde, .qdk) must open as one; a
// package (.rar, .zip, .exe) must begin as one; any other file (an index)
// must not be a web page.
QString checkdownload(const QString& file, const QString& name);

// Fetches the files of the ticked items into 价格文件, in list order; each
// replaces a file of its name only when it passes checkdownload. 取消 in
// the download window ends the list.
DownloadReport downloadindexfiles(DownloadKind kind, const QList<IndexItem>& ticked, const OnlineContext& ctx);

// The notice after the downloads; empty when nothing was asked.
QString downloadnotice(DownloadKind kind, const DownloadReport& report);

// Whether the report names a compressed (rar) file that needs unpacking.
bool reportnamesrar(const DownloadReport& report);

// The project window's price-file list: the .vxjg files of 价格文件 by
// name without extension; for a quota library whose name holds "06" only
// the names holding "(06)".
QStringList pricefilecombo(const QString& home, const QString& quotalibname);

}  // namespace gj::app
