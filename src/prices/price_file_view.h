#pragma once
// The price-file window (价格文件, Frmjgwj) as data: one price file shown
// against the price list of its quota library. The materials grid msjg(0)
// lists the library's materials with their quota price and the market price
// the file gives them (bold where it differs from the quota price); the
// alternatives grid msjg(1) lists the file's price alternatives (jgsy) of
// the current material. Every edit is written to the open price file at
// once; nothing here draws or shows a widget, messages go through ui::tell
// and ui::ask.
//
// Prices are compared as the user sees them (plain number text), so a
// price typed as "380.00" equals a quota price of 380. Codes compare
// without case, as in the price file's own lookups.
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

#include "platform/grid/grid_data.h"

namespace gj::db {
class Database;
}

namespace gj::project {
struct WorkbookSheet;
}

namespace gj::prices {

class PriceFile;

// Display modes of the materials grid.
inline constexpr int kChangedPricesOnly = 0;  // only materials whose file price differs
inline constexpr int kAllMaterials = 1;       // every material of the library

inline const QString kRestoreBeforeImport = QStringLiteral("导入Excel前是否把现在的市场价格还原为定额价格?");

// Where the code and the market price stand in an imported worksheet.
struct WorkbookColumns {
    int code = 0;
    int price = 6;
};

// Finds the code and price columns of a worksheet: the first six rows are
// scanned when the sheet has more than ten, else every row; each row from
// left to right, empty cells skipped. The code column is the first cell
// holding "编", "号" or "材机" (but not "序号", the running number of the
// rows), the price column the first holding "市场"
// (the scan of a row stops there). Columns not found stay 0 and 6.
WorkbookColumns workbookcolumns(const project::WorkbookSheet& sheet);

class PriceFileView {
public:
    // Columns of the materials grid (row headers in column 0).
    enum MaterialColumn { MCode = 1, MName = 2, MSize = 3, MUnit = 4, MQuota = 5, MMarket = 6 };
    // Columns of the alternatives grid; AOwner (the material's code) and
    // AKey (the row's key in jgsy) are hidden.
    enum AlternativeColumn { AOwner = 1, ACode = 2, APrice = 3, ANote = 4, AKey = 5 };

    explicit PriceFileView(const QString& programfolder);
    ~PriceFileView();
    PriceFileView(const PriceFileView&) = delete;
    PriceFileView& operator=(const PriceFileView&) = delete;

    grid::GridData& materials() { return m_materials; }        // msjg(0)
    grid::GridData& alternatives() { return m_alternatives; }  // msjg(1)

    // The main window's progress bar during a pass over the materials:
    // (value, maximum); value 0 resets it.
    std::function<void(int value, int maximum)> progress;

    // loadjgwj: opens `file` and shows it in display mode `lb`. The file's
    // quota library is 定额文件/<xt.zy>.dde of the program folder. A file that
    // is no price file, or whose library is missing ("没有找到定额库,请先安装["
    // zy "]定额库") or unreadable, is told and not loaded: the window stays
    // on the file and grids it had. False then.
    bool loadjgwj(const QString& file, int lb);
    // Closes the price file and the library; the grids are emptied.
    void close();
    bool isopen() const { return m_file != nullptr; }
    QString path() const;
    // "价格文件-" and the path; empty while no file is open.
    QString caption() const;
    // The file's basis text (xt.yj) as loaded; empty when it has none.
    QString basis() const { return m_basis; }
    int mode() const { return m_mode; }

    // showfileprices: refills the materials grid from the library in
    // display mode `lb`, with the file's prices, and shows the alternatives
    // of its first row.
    void showfileprices(int lb);

    // The alternatives grid shows the jgsy rows of the material in `row`.
    void showalternatives(int row);
    // The code of the material whose alternatives are shown.
    QString alternativesowner() const { return m_owner; }

    // After-edit of the market price (column 6) of `row`, whose cell holds
    // the new text: an unchanged text writes nothing; a number is stored in
    // jgk (the row added when the file has none) and in every jgsy row
    // quoting the code, and the cell is bold when it differs from the quota
    // price; anything else is refused with a message and the old text comes
    // back. True when a price was stored.
    bool savemarketprice(int row, const QString& oldtext);

    // butcr: a new alternative of the current material, made the current
    // row at its code cell; -1 when the current row has no code.
    int insertalternative();
    // butsc: deletes the current alternative; false when there is none.
    bool deletealternative();
    // After-edit of an alternative's cell: the code (at most 20
    // characters), the price (a number or empty) or the note (at most 60)
    // is written to its jgsy row; anything else is refused with a message
    // and the old text comes back.
    bool savealternative(int row, int col, const QString& oldtext);
    // Enter in an alternative's code: the material with that code in the
    // materials grid gives its market price and name to the alternative,
    // which is stored. False when no listed material has that code.
    bool quotematerial(int row);

    // The basis box: writes the text (at most 50 characters) into xt.yj of
    // the file's first header row.
    void setbasis(const QString& text);

    // find: a text starting with a digit searches the codes, any other the
    // names, from row 1, without case, a part of the cell matching. The row
    // found becomes current with the market price as the current cell.
    // -1 when none matches.
    int find(const QString& text);

    // butdc: saves a copy of the open file as `target` holding its header,
    // every alternative and the jgk rows of the materials whose shown
    // market price differs from the quota price (jgk rows of materials not
    // shown stay too). The open file is not touched; a target that is the
    // open file is refused. Empty text on success, else the message;
    // `written`, when given, gets the number of prices the copy holds.
    QString exportchanged(const QString& target, int* written = nullptr);

    // butdr: reads the first worksheet of the workbook `path`, asks
    // kRestoreBeforeImport (Yes puts every shown market price that differs
    // back to its quota price, in jgk and jgsy), then takes the numeric
    // prices of the rows whose code the materials grid lists. A workbook
    // that cannot be read is told and changes nothing; a sheet without rows
    // ends the import before the question. The number of prices taken.
    int importworkbook(const QString& path);
    // The same from a worksheet already read.
    int importsheet(const project::WorkbookSheet& sheet);

private:
    void setupgrids();
    // Stores a market price of `code` in jgk and the jgsy rows quoting it.
    void storeprice(const QString& code, double price);
    // Shows `price` as the market price of `row`, bold when it differs from
    // the quota price.
    void showprice(int row, double price);
    bool shownchanged(int row) const;
    int materialrow(const QString& code) const;
    void step(int value, int maximum);

    QString m_home;
    std::unique_ptr<PriceFile> m_file;
    std::unique_ptr<db::Database> m_library;
    QString m_basis;
    QString m_owner;
    int m_quoterow = -1;  // the alternative whose code Enter was pressed in
    int m_mode = kAllMaterials;
    grid::GridData m_materials;
    grid::GridData m_alternatives;
};

}  // namespace gj::prices
