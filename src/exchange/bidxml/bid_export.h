#pragma once
// The Guangdong electronic bid-evaluation export as a whole: the three files
// of a project written into the folder 导出格式 of the program folder,
//   title.xml                          the bid, project tree and unit tables
//   title_BQItemPriceAnalysis.xml      the price analysis of each bill item
//   title_BQNormItemPriceAnalysis.xml  the price analysis of each row under one
// where the title is the project file's title (the project's title while it
// was never saved). Each is written as it is read, beside its place under
// another name, so no document is held whole in memory; only when all three
// are complete do they
// replace the files of an earlier export, so a failure leaves the earlier
// files as they were and no half-written file behind.
//
// The export reads the stored figures as they are (the roll-up, fee tables,
// variables and resource summary must be up to date) and writes nothing into
// the project. A project without a unit project of non-zero total is
// refused: its files would hold no bid.
#include <QString>
#include <QStringList>

namespace gj::project {
class ProjectSession;
}

namespace gj::exchange {

struct BidExportResult {
    bool ok = false;
    QString title;   // the file title the three names start with
    QString folder;  // where they went
    QString error;   // on failure: what could not be done, naming the file or step
};

// The refusal of a project none of whose unit projects has a total (not
// worked out, or nothing priced).
inline const QString kNoPricedUnit =
    QStringLiteral("工程中没有造价不为0的单位工程，不能生成电子评标文件!请先汇总计算。");

// programfolder/导出格式
QString bidexportfolder(const QString& programfolder);
// The three file names of a title, main file first.
QStringList bidfilenames(const QString& title);
// Writes the three files of the session's project.
BidExportResult exportbidfiles(project::ProjectSession& session, const QString& programfolder);

// "电子评标文件[title.xml]已成功生成!"
QString bidsuccessmessage(const QString& title);
// Opens the folder in the desktop's file manager.
void showbidfolder(const QString& folder);

}  // namespace gj::exchange
