/*
 * Reads the .xlsx parts of a folder into memory, writes their sheets out as one workbook and only
 * then deletes the parts. The path helpers come first: one builds the destination from the
 * project's title, another asks about a file already there. The merge itself asks nothing, so the
 * caller settles the path beforehand.
 */
#include "exchange/scripts/workbook_merge.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "platform/common/shared_procedures.h"
#include "platform/ui/messages.h"
#include "reports/engine/report_xlsx.h"
#include "reports/engine/xlsx_cells.h"

namespace gj::exchange {

QString mergedworkbookpath(const QString& programfolder, const QString& projectpath, const QString& kind) {
    QString title = common::filetitle(projectpath).trimmed();
    for (const QString& bad : {QStringLiteral("/"), QStringLiteral("\\"), QStringLiteral(".."), QStringLiteral(":")})
        title.replace(bad, QStringLiteral("_"));
    if (title.isEmpty() || !common::plainfilename(title)) title = QStringLiteral("未命名工程");
    return QDir(programfolder).filePath(QStringLiteral("我的工程文件/") + title + kind + QStringLiteral(".xlsx"));
}

QString replaceworkbookquestion(const QString& path) {
    return QStringLiteral("我的工程文件中已有[%1]，是否替换？").arg(QFileInfo(path).fileName());
}

QString freeworkbookpath(const QString& path) {
    if (!QFileInfo::exists(path) || ui::ask(replaceworkbookquestion(path)) == ui::Answer::Yes) return path;
    const QFileInfo info(path);
    QString free;
    // The empty `free` forces a first pass; with A(2).xlsx taken as well, A(3).xlsx comes back.
    for (int n = 2; free.isEmpty() || QFileInfo::exists(free); ++n)
        free = info.dir().filePath(info.completeBaseName() + QStringLiteral("(%1).xlsx").arg(n));
    return free;
}

MergeResult mergexls(const QString& folder, const QString& result) {
    MergeResult res;
    const QDir dir(folder);
    const QStringList names =
        dir.entryList({QStringLiteral("*.xlsx")}, QDir::Files | QDir::NoSymLinks | QDir::NoDotAndDotDot, QDir::Name);
    // Here `merged` is false with `error` still empty, which sets an empty folder apart from a
    // failure.
    if (names.isEmpty()) return res;
    QList<reports::XlsxSheetContent> sheets;
    for (const QString& name : names) {
        const QString part = dir.filePath(name);
        const auto book = reports::readxlsx(part, &res.error);
        // Nothing is written or deleted yet; `parts` lists just those read before the failing one.
        if (!book) return res;
        sheets << *book;
        res.parts << part;
    }
    res.path = result;
    QDir().mkpath(QFileInfo(res.path).absolutePath());
    if (!reports::writexlsxcontent(sheets, res.path, &res.error)) return res;
    // The result may bear a part's own path, so the workbook just saved is kept out of the
    // deletion.
    for (const QString& part : res.parts)
        if (QFileInfo(part).absoluteFilePath() != QFileInfo(res.path).absoluteFilePath()) QFile::remove(part);
    res.merged = true;
    return res;
}

}  // namespace gj::exchange
