#pragma once
// Market prices of a project. A price stands in three places at once: the
// project price list (cjb), the resource rows of the items (hlb) and the
// resource summary of the unit (rcj). Every writer of a price goes through
// savescdj, which keeps the three in step, marks the items that use the
// resource for repricing, re-prices the mixes and machine shifts made of it
// and shows the changed rows of the summary grid (mstj(12)) in place.
// Around it: a coefficient over summary rows or a class (savexs), the
// prices of a price file (drscjg) or of another project
// (importprojectprices), and the files chosen in the window's three file
// combos (imagecombo).
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace gj::project {
class ProjectSession;
}

namespace gj::prices {

struct PriceChange {
    QString code;
    double value = 0;
};

// What savescdj stored: the field written and, when it was stored, the
// resource and then every composite re-priced with it, each with the value
// it now has. Converts to whether the price was stored, so that
// `if (savescdj(...))` reads as before.
struct SavedPrices {
    bool stored = false;
    QString field;
    QList<PriceChange> changed;
    operator bool() const { return stored; }
};

// savescdj(field, code, value): the price field ("scdj" market price or
// "dedj" quota price) of resource `code` takes `value` on every resource row
// of the items (hlb, each owning item marked for repricing: tjb.zjid 0), in
// the summary (rcj) and in the price list (cjb). Then the composites that
// list it (cjphb, one level up) take the sum of their components' field in
// the price list at two decimals (compositeprice), in the same three places
// and with their items marked, as the options of hand-entered prices allow:
// both off every composite; option 20 on (mixes by hand) only machine shifts
// (class 3); option 13 on (machines by hand) only mixes (class 4); both on
// none. One transaction; pricesdirty set. The summary grid then shows each
// changed code's rows again (the price in its column, pricediffrow).
// Nothing is stored (told when the database refuses) for another field.
SavedPrices savescdj(project::ProjectSession& session, const QString& field, const QString& code, double value);

// savexs(xs, lbmc): multiplies market prices by `xs`. With one summary row
// selected (the grid's current row is the end of its selection) the user is
// asked "是否对所有工料机的市场价格进行调整？"; Yes scales every resource
// (lbmc "*") or those of class `lbmc` in hlb, rcj and cjb; No changes
// nothing. With a range of rows selected exactly the codes of those rows are
// scaled there, and the main-material price (tjb.zc) of the sheet rows of
// those codes too, whatever `lbmc` says. Unrounded; the items that use them
// are marked for repricing, pricesdirty set, one transaction; the category
// is shown again. False when nothing was scaled (No, no rows, a class that
// is no number, a coefficient that is no finite number, a refused write,
// told).
bool savexs(project::ProjectSession& session, double xs, const QString& lbmc);

// The way the program offers the alternative prices a price file quotes for
// one resource (jgsy): the summary row of the resource is the grid's current
// row; `items` are made by sheet::marketpriceitem (price, then note). A pick
// stores itself through sheet::pickmarketprice, as the pick list Frmscdj
// does; not picking leaves the price as it was.
class PriceChooser {
public:
    virtual ~PriceChooser() = default;
    virtual void offer(project::ProjectSession& session, int row, const QStringList& items) = 0;
};

// The first node of the resource categories (cjtree: the first top-level
// row), as rejg takes it: its text and its path (the same text).
struct CategoryNode {
    QString text;
    QString path;
};
CategoryNode firstcategory(project::ProjectSession& session);

// Shows the category last shown in the summary grid again (rejg).
void showcategoryagain(project::ProjectSession& session);

// What an import of prices the user stopped tells.
inline const QString kPricesStopped = QStringLiteral("已取消导入，价格未作任何改动。");

struct PriceFileImport {
    bool opened = false;
    int changed = 0;  // prices taken from jgk
    int offered = 0;  // resources whose alternatives were offered
};

// drscjg(filename): the prices of a price file for the resources the summary
// grid lists, after showing the first category when another one is shown.
// For every row with a code: the file's alternatives of that code (jgsy),
// when it has any, are offered through `chooser` and never taken from jgk
// silently; else a jgk price other than the row's market price goes into the
// market-price column in bold and is stored (savescdj). Every row's totals
// and differences are worked out again from its cells. A file that cannot be
// opened or is no price file is told and changes nothing. The prices go in
// as one pass shown on the progress bar, the quotes are offered after it;
// Esc during the pass stops it, every price stored and shown as it was,
// nothing offered, kPricesStopped told (opened false).
PriceFileImport drscjg(project::ProjectSession& session, const QString& filename, PriceChooser& chooser);

// The price-file button (...): drscjg of the chosen file; when it opened,
// its title becomes the window's price-file choice (xtxx "下拉名称1"), the
// name the price-file box shows and the next opening restores.
PriceFileImport loadchosenpricefile(project::ProjectSession& session, const QString& filename, PriceChooser& chooser);

// importprojectprices(filename): the market prices of another project file,
// opened read-only, for the resources the summary grid lists: a market
// price that differs from its quota price there and from the row's market
// price here goes into the market-price column in bold and is stored
// (savescdj). Reports "导入工程文件成功！共更新[n]条市场价格" with n the
// prices that changed; a file that cannot be read as a project is told and
// changes nothing. Returns n, or -1 when the file could not be read.
int importprojectprices(project::ProjectSession& session, const QString& filename);

// The file a price-file combo name stands for: "<name>.vxjg" in 价格文件,
// else in its subfolder named after the window's quota library. None for a
// name that is not a plain file name or a file that is not there.
std::optional<QString> pricefileofname(project::ProjectSession& session, const QString& name);

// ImageCombo1(index) chose `text`:
//  1 the price file of that name (pricefileofname) is applied (drscjg) and
//    the category shown again;
//  2 after "是否更新当前取费程序？" the fee file (.vxjf, the library's
//    subfolder of 取费文件 first) is loaded into the fee summary (grid 13,
//    openfilename 5);
//  0 after "是否更新当前子目取费程序？" the sub-item fee file (.vxzj of
//    子目取费) is loaded into the fee program (grid 6, openfilename 1).
// A name not found changes nothing; No stops. When the file was applied the
// text is remembered in xtxx "下拉名称<index>". Returns whether it was.
bool imagecombo(project::ProjectSession& session, int index, const QString& text, PriceChooser& chooser);

}  // namespace gj::prices
