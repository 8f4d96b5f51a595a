#pragma once
// The row engine of the item sheets: a code typed or chosen for the current
// row of a sheet grid fills that row from the libraries and the project.
//   kind 1  a copy of an equal bill of sheet 1 (unit-price mode)
//   kind 2  a bill from the bill rule library, with its work contents
//   kind 3  a quota item: fields, fee file, quantity, composition, pricing,
//           roll-up and, for a new item, the conversion and related-item
//           dialogs
//   kind 4  a labour, material, machine or mix resource of the quota library
//   kind 5  a main material or piece of equipment from the main-material,
//           equipment or catalogue libraries
// The target row must exist in tjb; its id is the text of the grid row's
// last column. Pricing, roll-up and the price list are called directly;
// the dialogs it opens mid-way come through session.rowengine, which the
// dialogs' forms fill (row_engine_services.h).
//
// Each entry writes in one transaction: a failing write takes the whole
// entry back, the grid row is redrawn from the database and the user is
// told. Codes are bound as values; a typed "%" or "_" matches itself.
#include <QList>
#include <QPair>
#include <QString>
#include <QVariant>
#include <functional>
#include <QtGlobal>
#include <optional>

namespace gj::db {
class Database;
}
namespace gj::project {
class ProjectSession;
}

namespace gj::sheet {

enum class CodeEntryOutcome {
    Ignored,   // sheet or kind out of range, no grid or no database
    NotFound,  // no library record for the code: the row is unchanged
    Kept,      // a code this entry does not take (a quota code on a heading, told): the row is unchanged
    NoRow,     // the grid row names no tjb row
    Filled,
    Failed,    // a write failed; everything was rolled back
};

struct CodeEntryResult {
    CodeEntryOutcome outcome = CodeEntryOutcome::Ignored;
    qint64 rowid = 0;
    int gridrow = -1;
    QString kindtext;  // kinds 4 and 5: the row kind written ("人工" … "设备")
    QString message;   // Failed: what was told
};

inline const QString kCodeEntryFailed = QStringLiteral("编码输入未能完成，本行已恢复原样。");

// fillrowfromcode(kind, sheet, code, replacing). Kind 2 hands the made bill
// code back through `code`. `replacing`: the row already holds an item that
// the new one replaces (quota and resource kinds).
CodeEntryResult fillrowfromcode(project::ProjectSession& session, int kind, int sheet, QString& code, bool replacing);

// What a batch filling many rows from their codes (the spreadsheet import)
// does itself after a row, so that the entry need not do it for each row.
struct BatchFill {
    // The batch redraws the row from the database before anything reads
    // its cells: the entry prices the row without redrawing it.
    bool redrawnafter = false;
    // The lower tabs need not follow this row (a later row of the batch
    // is the one they show when it ends): the entry leaves them as they
    // are, unless texts typed into a bill wait to be written.
    bool lowertabsskipped = false;
    // The batch prices every row it filled again once its rows are in (a
    // roll-up that reprices each item), and nothing it does before reads
    // the priced values of a row (no percentage item and no rule quantity
    // on the sheet): a quota row redrawn after is left unpriced, unless its
    // resources hold a line priced at a share of the others, whose price
    // the pricing writes into the resources, where later entries read it.
    bool pricedafter = false;
    // Values the batch writes into a new quota row of its own once the
    // fill is done, made from the values the fill writes (name, value,
    // as the row engine names them; a name given again takes the later
    // value). Asked for only where nothing the fill does after writing the
    // row reads what it wrote: a row redrawn after and left unpriced, with
    // no main material of its own to list. They are then written with the
    // fill's values, in one statement; where they are not asked for, the
    // batch writes them itself after the fill.
    std::function<QList<QPair<QString, QVariant>>(const QList<QPair<QString, QVariant>>& filled)> after;
    // A failed entry ends the batch, whose own transaction then takes back
    // everything the batch wrote: a quota's entry opens no savepoint of
    // its own inside it.
    bool failureendsbatch = false;
    // The batch writes a bill's whole code into the row itself once the
    // entry is done (a takeoff brings each bill's running number): the
    // entry writes the library's code as it stands, without looking for
    // the next running number among the unit's codes.
    bool billcodeafter = false;
};

// fillrowfromcode for one row of such a batch; with a default BatchFill
// it is the same as typing the code.
CodeEntryResult fillrowfromcode(project::ProjectSession& session, int kind, int sheet, QString& code, bool replacing,
                                const BatchFill& batch);

// The library id (deb.id) of the quota a typed code names, found as the
// engine finds a quota by its code: that code, else the first code in
// library order that ends with it. None when no quota has such a code. A
// library keyed by id (libversionflag) is handed only such an id: a typed
// number that is no code enters nothing, never the quota with that id.
std::optional<qint64> quotaidofcode(db::Database& library, const QString& code);

}  // namespace gj::sheet
