#pragma once
// Opening a quota library (.dde) for a project window: check the file,
// record its facts in the window's LibraryState, seed the current unit's
// earthwork variables, fill the price-file and fee-file lists, build the
// chapter tree, then rebuild the bill chapter tree and the price-library tree.
#include "libraries/library_state.h"
#include "libraries/library_tree.h"

#include <QString>
#include <QVariant>
#include <optional>

namespace gj::project {
class ProjectSession;
}

namespace gj::db {
class Database;
}

namespace gj::libraries {

inline const QString kBadQuotaLibrary = QStringLiteral("定额文件格式不对，请与当地代理商联系！");

// Folders of the program folder that hold the libraries.
inline const QString kQuotaFolder = QStringLiteral("定额文件");
inline const QString kMainMatFolder = QStringLiteral("主材文件");
inline const QString kEquipmentFolder = QStringLiteral("设备库");
inline const QString kPriceFolder = QStringLiteral("价格文件");
inline const QString kFeeFolder = QStringLiteral("取费文件");

// The file of a library named by a project or a setting: name + extension in
// that folder of the program folder. nullopt when the name is not a plain
// file name (empty, a separator, "." or "..", a drive or absolute form).
std::optional<QString> libraryfile(const QString& folder, const QString& name, const QString& extension);

// The database password of a quota library: the first item of its .dmm side
// file when that file exists, else the region's library password. SQLite
// libraries carry no password; the rule is kept for libraries converted from
// older installations.
QString libpasswordfor(const QString& dmmPath, const QString& regionPassword);

struct OpenDekContext {
    db::Database* project = nullptr;  // the window's project database
    qint64 curunit = 0;               // the window's current unit (gcgl.stid)
    int pricingmode = 0;              // the window's pricing mode; 3 keeps the bill tree
    Progress progress;                // the chapter-tree pass; may be empty
};

// Opens the quota library file path for the window. name is the library's
// name (quotalibnames; the file title when empty), which also names the
// subfolders of the price-file and fee-file lists. A file that cannot be
// opened, is no database or lacks CJB or DEB is refused with kBadQuotaLibrary
// and leaves the state exactly as it was; returns false then.
bool opendek(LibraryState& st, const QString& path, const OpenDekContext& ctx, const QString& name = {});
// opendek for a project window: its project database, current unit and
// pricing mode. The window's library pane shows what the state then holds.
bool opendek(project::ProjectSession& session, const QString& path, const QString& name);

// Reads the version rows of xtb of st.quotalibdb into st: 三大材, the
// "V2.0" scrambler key, the version flags and the earthwork defaults.
void readversionrows(LibraryState& st);

// The amount of a composition row (decjb.sl, cjphb.sl) as stored in the
// window's quota library: in a "V2.0" library unscrambled with that library's
// own key; a plain number passes unchanged. nullopt when it reads as neither.
std::optional<double> compositionamount(const LibraryState& st, const QVariant& stored);
// The value to store as such an amount: scrambled with the library's own key
// in a "V2.0" library, the plain number otherwise.
QVariant storedcompositionamount(const LibraryState& st, double amount);

// The three-materials class of a resource as a library (SCBH) or a project
// (sdc) gives it: 1 非三材, 2 钢材, 3 钢筋, 4 木材, 5 水泥 and any further
// class a region names, each a main material (主要材料) of the project. A
// value that is empty, reads as no number or is below 1 is no class: 0.
// Every road that brings a library's class into a project reads it here.
int threematerialclass(const QVariant& stored);
// The factor that goes with the class (SCXS, sdcxs): the number given, 0
// where the value is empty or reads as no number.
double threematerialfactor(const QVariant& stored);
// The same reading of a stored class column in SQL, for values already in
// a project (an older file may hold text there): `column` as a whole class
// number, 0 where it is text, empty or below 1.
QString threematerialclasssql(const QString& column);

}  // namespace gj::libraries
