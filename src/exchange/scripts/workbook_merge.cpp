#include "exchange/scripts/workbook_merge.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>

#include "platform/common/shared_procedures.h"
#include "platform/files/program_folder.h"
#include "platform/ui/messages.h"
#include "reports/engine/report_xlsx.h"
#include "reports/engine/xlsx_cells.h"

namespace gj::exchange {

QString mergedworkbookpath(const QString& programfolder, const QString& projectpath) {
    QString title = common::filetitle(projectpath).trimmed();
    for (const QString& bad : {QStringLiteral("/"), QStringLiteral("\\"), QStringLiteral(".."), QStringLiteral(":")})
        title.replace(bad, QStringLiteral("_"));
    if (title.isEmpty() || !common::plainfilename(title)) title = QStringLiteral("未命名工程");
    return QDir(programfolder).filePath(QStringLiteral("我的工程文件/") + title + QStringLiteral(".xlsx"));
}

MergeResult mergexls(const QString& folder, const QString& projectpath) {
    MergeResult res;
    const QDir dir(folder);
    const QStringList names =
        dir.entryList({QStringLiteral("*.xlsx")}, QDir::Files | QDir::NoSymLinks | QDir::NoDotAndDotDot, QDir::Name);
    if (names.isEmpty()) return res;
    const auto fail = [&res](const QString& why) {
        res.error = why;
        ui::tell(why, ui::Style::Information);
        return res;
    };
    QList<reports::XlsxSheetContent> sheets;
    for (const QString& name : names) {
        const QString part = dir.filePath(name);
        QString error;
        const auto book = reports::readxlsx(part, &error);
        if (!book) return fail(error);
        sheets << *book;
        res.parts << part;
    }
    res.path = mergedworkbookpath(files::ProgramFolder::home(), projectpath);
    QDir().mkpath(QFileInfo(res.path).absolutePath());
    QString error;
    if (!reports::writexlsxcontent(sheets, res.path, &error)) return fail(error);
    for (const QString& part : res.parts)
        if (QFileInfo(part).absoluteFilePath() != QFileInfo(res.path).absoluteFilePath()) QFile::remove(part);
    res.merged = true;
    QDesktopServices::openUrl(QUrl::fromLocalFile(res.path));
    return res;
}

}  // namespace gj::exchange
