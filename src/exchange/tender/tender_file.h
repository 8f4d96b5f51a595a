#pragma once
// The tender file (生成招标文件): the open project turned into the file that
// goes to the bidders. Amounts are cleared, quota items, quantities, market
// prices, conversions, item fees and price-list materials are removed or
// kept by the options, the pricing mode becomes 投标, sheets 1 and 10 are
// rolled up again, and the result is saved as "<title>(投标文件).vxqd" in
// 我的工程文件. The user's own file keeps the full estimate: it is saved
// first, and a tender file that cannot be written leaves the window on the
// estimate as it was saved.
#include <QString>
#include <functional>

namespace gj::db {
class Database;
}
namespace gj::project {
class ProjectSession;
}

namespace gj::exchange {

inline const QString kTenderCaption = QStringLiteral("生成招标文件");
inline const QString kTenderBanner = QStringLiteral("把标底文件生成为电子投标文件,直接发送给投标单位进行投标");
inline const QString kTenderMark = QStringLiteral("(投标文件)");

// The dialog's boxes; the defaults are the dialog's initial states.
struct TenderOptions {
    bool items = false;           // 1.导出定额子目
    bool quantities = false;      // 1.1 保留定额子目工程量 (with items only)
    bool marketprices = false;    // 1.2 保留工料机市场 (with items only)
    bool conversions = false;     // 1.3 保留子目换算信息 (with items only)
    bool itemfees = false;        // 1.4 保留子目费用调整信息 (with items only)
    bool mainmaterials = true;    // 2.保留主要材料
    bool bidmaterials = true;     // 3.保留投标指定材料
    bool ownersupplied = true;    // 4.保留甲供材
    QString password;             // 投标文件密码; empty leaves the project's as it was
};

// The statements of the tender file on a project database: amounts
// cleared, items and price-list materials removed or kept by the options,
// 计价方式 2 and, with a password, the project's password (stored hashed).
// Tables an older project lacks are passed over. Runs in the caller's
// transaction; throws db::DbError.
void cleartenderdata(db::Database& db, const TenderOptions& options);

// The tender file of a project titled `title`: 我的工程文件/<title>(投标文件).vxqd
// in the program folder; empty when the title is a tender file's already.
QString tenderfilepath(const QString& programfolder, const QString& title);
QString tenderreplacequestion(const QString& file);

// What the tender file needs of the main window.
struct TenderServices {
    QString programfolder;
    // The ordinary save of the window's project (asks for a name when the
    // project is untitled); false when nothing was saved.
    std::function<bool(project::ProjectSession&)> save;
    // Save as `file`: the window then works on that file and its project
    // takes the file's title as its name; false when it was not written.
    std::function<bool(project::ProjectSession&, const QString& file)> saveas;
    // The window's grids laid out again for the session's pricing mode and
    // the main window's pricing-mode tool captioned for it.
    std::function<void(project::ProjectSession&)> relayout;
};

enum class TenderOutcome {
    Cancelled,  // the save was not made or the replace question answered No
    Failed,     // told; the window holds the estimate as saved
    Written,    // the window works on the new tender file
    InPlace,    // already a tender file: the working copy changed, no new file
};
struct TenderResult {
    TenderOutcome outcome = TenderOutcome::Cancelled;
    QString file;  // the tender file written
};

// The OK of the dialog on the session's window.
TenderResult maketenderfile(project::ProjectSession& session, const TenderOptions& options,
                            const TenderServices& services);

}  // namespace gj::exchange
