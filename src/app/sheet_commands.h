#pragma once
// The sheet commands the main window's command handler does itself on the
// grids of the current project window and on its fee-file list: cut, copy,
// paste, delete and insert; adding a main material or equipment; the
// outline toggle; bookmarks; 汇总计算; converting quota units to one unit;
// the 换 mark; provisional items; deleting a fee file; the material
// guide-price lookup. Each works on the session and its grids; what only
// the window can do goes through ProjectWindowPort, the main window's tool
// states through the bar model.
#include <QImage>
#include <QString>

namespace gj::project {
class ProjectSession;
}

namespace gj::app {

class BarModel;
class ProjectWindowPort;

inline const QString kUnitsToOneQuestion = QStringLiteral("你是否把所有子目的定额单位全部转换为1个单位？");
inline const QString kRecalculationTakenBack = QStringLiteral("汇总计算未能完成，工程未作任何改动。");
inline const QString kProvisionalQuestion = QStringLiteral("你是否把当前子目设为暂定子目？");
inline const QString kDefaultFeeFileKept = QStringLiteral("默认取费文件不能删除！");
// "是否删除当前取费文件[" name "]?"
QString deletefeefilequestion(const QString& name);

// The tools handled here.
bool issheettool(const QString& tool);

struct SheetCommandContext {
    BarModel* bars = nullptr;          // miEPaste, miEfindde, the status band
    ProjectWindowPort* port = nullptr;  // may be null: the window's part is skipped
};

// Runs a sheet tool on the session (the current window). Returns false for
// a tool not handled here.
bool runsheettool(project::ProjectSession& session, const QString& tool, const SheetCommandContext& ctx);

// The bookmark picture column 0 of a bookmarked row shows.
QImage bookmarkpicture();

// 换 on a quota code: the code cut before its first 换, or with 换 added.
QString togglechangemark(const QString& code);

// The quantity formula of a row whose unit loses its leading factor: the
// division by the factor that ends it is taken off ("(25)/100" gives
// "25", "3/100" gives "3"); any other formula f becomes "(f)*factor";
// empty stays empty.
QString formulawithoutfactor(const QString& formula, double factor);

}  // namespace gj::app
