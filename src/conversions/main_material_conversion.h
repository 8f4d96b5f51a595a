#pragma once
// "主材换算": the main materials and equipment of one quota item, named and
// priced by the user right after the quota was entered. loadhs lists them
// with the suggested names and prices; savemainmaterials writes the edited
// list (deletions included) into the item's resource rows and prices the
// item. Works on the window's ProjectSession without a dialog.
#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <optional>
#include <vector>

namespace gj::project {
class ProjectSession;
}

namespace gj::conversions {

// One grid row of the dialog, as text: code (cjid), name (mc),
// size and type (xhgg), unit (dw), price (scdj), consumption (shl), note.
struct MainMaterialRow {
    QString code, name, size, unit, price, consumption, note;
};

// The note column's choices.
inline const QString kSupplyChoices = QStringLiteral("甲供材|乙供材");
// How many empty rows follow the listed ones for new main materials.
constexpr int kNewMainMaterialRows = 8;

// loadhs(item id): the item's resource rows of class 5 or 6, or with a unit
// other than "%" and "元" and quota price 0, by code. The name is the size
// and type the quota library's zck gives the item's quota and code, when it
// has one. The price is the market price of the latest other item (highest
// id) using the code or a variant of it ("code-n") at a price, else of the
// user's supplementary library row with that code and name, else the row's
// own. An item that does not exist lists nothing.
std::vector<MainMaterialRow> loadhs(project::ProjectSession& session, qint64 itemid);

// The dialog's OK. `deleted` are the codes of the rows 删除主材 took out of
// the grid: the item's first resource row of each code goes. Then each row
// with code, name and price: the code kept when it has a "-", else the one
// resourcecode gives for that name and price; the item's first resource
// row of the shown code is rewritten, or a class-5 row added (sheet
// cursheet, quota price the price), with name, size, unit, market price
// (quota price too when it was 0), consumption and note; the project's
// price list takes the code with that name and price (listed when new), so
// that the summary and the next item entered with it agree. The item is
// priced. A price or consumption that is not a number writes nothing and
// gives the message to show (the row is named); so does a database failure
// (rolled back). nullopt when it was written.
std::optional<QString> savemainmaterials(project::ProjectSession& session, qint64 itemid,
                                         const std::vector<MainMaterialRow>& rows, const QStringList& deleted);

}  // namespace gj::conversions
