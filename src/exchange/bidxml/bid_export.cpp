#include "exchange/bidxml/bid_export.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QUrl>
#include <array>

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

// Writes and syncs a document; the reason on failure, else empty.
QString writefile(const QString& path, const XmlElement& document) {
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return f.errorString();
    if (!writexml(document, f) || !f.flush()) {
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
        if (!common::plainfilename(name) || !files::namefits(QDir(r.folder).filePath(QStringLiteral("~$") + name)))
            return failed(r, QStringLiteral("工程名称[") + r.title + QStringLiteral("]不能用作电子评标文件的文件名。"));

    // The three documents, made whole before anything is written.
    std::array<XmlElement, 3> documents;
    try {
        db::Database& d = *session.projectdb;
        // One read of the project: a consistent view of it, and the file
        // locked once rather than for every statement.
        db::Transaction reading(d);
        const BidResources resources(d);
        const BidTree tree = readbidtree(d);
        if (!tree.refusal.isEmpty()) return failed(r, tree.refusal);
        const AnalysisSettings settings{session.regionclass, session.totalfmt};
        documents[0] = biddocument(d, resources, tree);
        documents[1] = itemanalysis(d, resources, tree, settings);
        documents[2] = normanalysis(d, resources, tree, settings);
        reading.rollback();  // nothing was written
    } catch (const db::DbError& e) {
        return failed(r, QStringLiteral("读取工程数据失败：") + e.message());
    }

    if (!QDir().mkpath(r.folder))
        return failed(r, QStringLiteral("不能建立文件夹[") + r.folder + QStringLiteral("]。"));
    QStringList parts;
    auto removeparts = [&parts] {
        for (const QString& p : parts) QFile::remove(p);
    };
    for (size_t i = 0; i < documents.size(); ++i) {
        const QString target = QDir(r.folder).filePath(names[int(i)]);
        const QString part = partname(target);
        parts << part;
        if (const QString why = writefile(part, documents[i]); !why.isEmpty()) {
            removeparts();
            return failed(r, QStringLiteral("不能写入文件[") + target + QStringLiteral("]：") + why);
        }
    }
    for (int i = 0; i < names.size(); ++i) {
        const QString target = QDir(r.folder).filePath(names[i]);
        if (const QString why = files::replacefile(parts[i], target); !why.isEmpty()) {
            removeparts();
            return failed(r, QStringLiteral("不能写入文件[") + target + QStringLiteral("]：") + why);
        }
    }
    r.ok = true;
    return r;
}

}  // namespace gj::exchange
