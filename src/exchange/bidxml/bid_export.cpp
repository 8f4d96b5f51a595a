#include "exchange/bidxml/bid_export.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QUrl>
#include <algorithm>
#include <array>
#include <functional>

#include "exchange/bidxml/bid_document.h"
#include "exchange/bidxml/bid_values.h"
#include "exchange/bidxml/price_analysis.h"
#include "platform/common/shared_procedures.h"
#include "platform/db/database.h"
#include "platform/files/durable_files.h"
#include "project/project_save.h"
#include "project/project_session.h"

namespace gj::exchange {

namespace {

BidExportResult failed(BidExportResult r, const QString& error) {
    r.ok = false;
    r.error = error;
    return r;
}

// The temporary name a file is written under before it takes its place.
QString partname(const QString& path) {
    const QFileInfo info(path);
    return info.dir().filePath(QStringLiteral("~$") + info.fileName());
}

// The name an earlier file is kept under while the new ones take its place.
QString keptname(const QString& path) { return partname(path) + QStringLiteral(".old"); }

// Puts the written files in place of their targets, all of them or none:
// an earlier target that may not be replaced (read-only) refuses the whole
// export first; each earlier target is kept under a second name (a hard
// link, so the target itself never goes missing); then each file is renamed
// over its target. When a rename fails, the targets already replaced get
// their earlier files back (a target that did not exist goes again). The
// written and kept files are removed either way. Empty on success, else the
// message naming the file that failed.
QString placetogether(const QStringList& parts, const QStringList& targets) {
    QStringList kept;
    auto cleanup = [&] {
        for (const QString& p : parts) QFile::remove(p);
        for (const QString& k : kept)
            if (!k.isEmpty()) QFile::remove(k);
    };
    auto cannot = [](const QString& target, const QString& why) {
        return QStringLiteral("不能写入文件[") + target + QStringLiteral("]：") + why +
               QStringLiteral("。三个电子评标文件都保持原样。");
    };
    for (const QString& target : targets)
        if (QFileInfo::exists(target) && files::isreadonlyfile(target)) {
            cleanup();
            return cannot(target, QStringLiteral("文件是只读的"));
        }
    for (const QString& target : targets) {
        if (!QFileInfo::exists(target) || QFileInfo(target).isDir()) {
            kept << QString();
            continue;
        }
        kept << keptname(target);
        if (!files::keepas(target, kept.last())) {
            cleanup();
            return cannot(target, QStringLiteral("原文件不能保留一份"));
        }
    }
    for (int i = 0; i < targets.size(); ++i) {
        const QString why = files::replacefile(parts[i], targets[i]);
        if (why.isEmpty()) continue;
        QStringList unrestored;
        for (int j = 0; j < i; ++j) {
            const bool back = kept[j].isEmpty() ? QFile::remove(targets[j]) : files::replacefile(kept[j], targets[j]).isEmpty();
            if (!back) unrestored << targets[j];
        }
        cleanup();
        if (!unrestored.isEmpty())
            return QStringLiteral("不能写入文件[") + targets[i] + QStringLiteral("]：") + why +
                   QStringLiteral("。以下文件已是新的，未能恢复原样：") + unrestored.join(QStringLiteral("、"));
        return cannot(targets[i], why);
    }
    cleanup();
    return {};
}

// Writes a document as it is made and syncs it; the reason on failure,
// else empty. A failure to read the project throws db::DbError.
QString writefile(const QString& path, const std::function<void(XmlSink&)>& make) {
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return f.errorString();
    XmlStreamSink sink(f);
    make(sink);
    if (!sink.finish() || !f.flush()) {
        const QString why = f.errorString();
        f.close();
        return why.isEmpty() ? QStringLiteral("XML未能写出") : why;
    }
    f.close();
    if (!files::syncfile(path)) return QStringLiteral("写入磁盘失败");
    return {};
}

}  // namespace

QString bidexportfolder(const QString& programfolder) { return QDir(programfolder).filePath(QStringLiteral("导出格式")); }

QStringList bidfilenames(const QString& title) {
    return {title + QStringLiteral(".xml"), title + QStringLiteral("_BQItemPriceAnalysis.xml"),
            title + QStringLiteral("_BQNormItemPriceAnalysis.xml")};
}

QString bidsuccessmessage(const QString& title) {
    return QStringLiteral("电子评标文件[") + title + QStringLiteral(".xml]已成功生成!");
}

void showbidfolder(const QString& folder) { QDesktopServices::openUrl(QUrl::fromLocalFile(folder)); }

BidExportResult exportbidfiles(project::ProjectSession& session, const QString& programfolder) {
    BidExportResult r;
    r.folder = bidexportfolder(programfolder);
    r.title = project::projecttitle(session);
    if (!session.projectdb || !session.projectdb->isOpen()) return failed(r, QStringLiteral("没有打开的工程。"));
    const QStringList names = bidfilenames(r.title);
    for (const QString& name : names)
        if (!common::plainfilename(name) || !files::namefits(keptname(QDir(r.folder).filePath(name))))
            return failed(r, QStringLiteral("工程名称[") + r.title + QStringLiteral("]不能用作电子评标文件的文件名。"));

    // The three documents, each written beside its place as it is read.
    QStringList parts;
    QStringList targets;
    try {
        db::Database& d = *session.projectdb;
        // One read of the project: a consistent view of it, and the file
        // locked once rather than for every statement.
        db::Transaction reading(d);
        const BidResources resources(d);
        const BidTree tree = readbidtree(d);
        if (!tree.refusal.isEmpty()) return failed(r, tree.refusal);
        // Files without a unit project would carry no bid at all.
        if (std::none_of(tree.rows.begin(), tree.rows.end(), [](const BidTreeRow& row) { return row.level == 3; }))
            return failed(r, kNoPricedUnit);
        const AnalysisSettings settings{session.regionclass, session.totalfmt};
        if (!QDir().mkpath(r.folder))
            return failed(r, QStringLiteral("不能建立文件夹[") + r.folder + QStringLiteral("]。"));
        const std::array<std::function<void(XmlSink&)>, 3> documents{
            [&](XmlSink& sink) { writebiddocument(d, resources, tree, sink); },
            [&](XmlSink& sink) { writeitemanalysis(d, resources, tree, settings, sink); },
            [&](XmlSink& sink) { writenormanalysis(d, resources, tree, settings, sink); }};
        for (size_t i = 0; i < documents.size(); ++i) {
            const QString target = QDir(r.folder).filePath(names[int(i)]);
            targets << target;
            parts << partname(target);
            if (const QString why = writefile(parts.last(), documents[i]); !why.isEmpty()) {
                for (const QString& p : parts) QFile::remove(p);
                return failed(r, QStringLiteral("不能写入文件[") + target + QStringLiteral("]：") + why);
            }
        }
        reading.rollback();  // nothing was written
    } catch (const db::DbError& e) {
        for (const QString& p : parts) QFile::remove(p);
        return failed(r, QStringLiteral("读取工程数据失败：") + e.message());
    }
    if (const QString error = placetogether(parts, targets); !error.isEmpty()) return failed(r, error);
    r.ok = true;
    return r;
}

}  // namespace gj::exchange
