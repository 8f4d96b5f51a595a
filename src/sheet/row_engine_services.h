#pragma once
// What the row engine of the item sheets (code entry, resource rows) cannot
// call directly: the dialogs it opens mid-way. Pricing, roll-up, rule quantities, the price list, bill codes
// and the conversion lists are called directly (calc/, prices/,
// conversions/). Each ProjectSession holds one of these.
//
// Hooks that remain, and what fills each:
//   dialogs        the dialogs' own forms install them into
//                  defaultrowenginedialogs(), which every new session copies
//                  (tests install recorders); an empty one means no window
//                  and the dialog is skipped. conversions (Forhs),
//                  mainmaterials (Frmzchs) and condition (Frmautode):
//                  conversions/forms/quota_dialogs; otherconversions (Forhs1):
//                  conversions/forms/forhs1; relateditems (Frmglde), makeitem
//                  (Frmzmgl) and relatedquota (Frmlist):
//                  libraries/forms/related_dialogs.
// A main material typed while the library pane shows a price-list workbook
// takes the workbook's current row (code_entry.cpp reads the list grid).
// importmainmatflag is state, raised by the spreadsheet import while it
// brings in rows with a main-material column; libraryreads likewise.
#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "libraries/related_items.h"

namespace gj::grid {
class GridData;
}
namespace gj::project {
class ProjectSession;
}

namespace gj::sheet {

class LibraryReadCache;

// "子目换算" (Forhs) with its mix and step sections: what the engine hands
// the dialog and how it lays it out (twips, as the dialog's own units). The
// engine has prepared the dialog's state (conversions::forhsstate(),
// fillconvchoices and fillstepframe) before it calls the dialog.
struct ConversionDialogRequest {
    qint64 rowid = 0;
    QString quotacode;      // deb.deh
    qint64 quotaid = 0;     // deb.id
    bool mixsection = false;
    bool stepsection = false;
    QString mixtext;        // one mix code or two joined by "+"
    int stepframetop = 0;
    int formheight = 0;
    int buttontop = 0;
};

// "关联相关子目" (Frmglde): the related items and the main quantity.
struct RelatedItemsRequest {
    qint64 rowid = 0;
    QString key;               // quota id or material code (YCLH)
    bool materialkey = false;  // the key is the material code
    QString amounttag;         // A / F, or empty
    QString quantitytext;      // F x the row's quantity
    std::vector<libraries::RelatedItem> rows;  // findrelatedquotas with the amount tag as coefficient
};

// "子目制作" (Frmzmgl) and "选择相关定额" (Frmlist).
struct MakeItemRequest {
    qint64 rowid = 0;
    QString linktext;      // deh "\" mc "\" dw of the linked quota (子目制作)
    QString linktag;       // YSZMID (子目制作)
    QString quotatag;      // the quota id (选择相关定额)
    QString formtag;       // YSZMID (选择相关定额)
    QString quantitytext;  // F x the row's quantity
};

// "选择工程条件" (Frmautode): up to six options; the answer is the tag of
// the option chosen, or empty.
struct ConditionOption {
    QString caption;
    QString tag;
};

struct RowEngineDialogs {
    std::function<void(project::ProjectSession&, qint64 quotaid)> otherconversions;              // Forhs1
    std::function<void(project::ProjectSession&, const RelatedItemsRequest&)> relateditems;      // Frmglde
    std::function<void(project::ProjectSession&, const MakeItemRequest&)> makeitem;              // Frmzmgl
    std::function<void(project::ProjectSession&, const MakeItemRequest&)> relatedquota;          // Frmlist
    std::function<void(project::ProjectSession&, const ConversionDialogRequest&)> conversions;   // Forhs
    std::function<void(project::ProjectSession&, qint64 rowid)> mainmaterials;                   // Frmzchs
    std::function<QString(project::ProjectSession&, const std::vector<ConditionOption>&)> condition;  // Frmautode
};

struct RowEngineServices {
    // Raised by the spreadsheet import while it imports rows with a
    // main-material column.
    bool importmainmatflag = false;

    // Raised while 关联相关子目, 子目制作 or 选择相关定额 fill rows of their
    // own: those rows open no related-item or production dialogs.
    bool followupsuppressed = false;

    // Set while a batch fills many rows from the same few quotas (the
    // spreadsheet import): the library reads of a quota are made once
    // (library_reads.h).
    std::shared_ptr<LibraryReadCache> libraryreads;

    RowEngineDialogs dialogs;
};

// The dialogs the window layer installs for every new session; a session
// copies them when it is made (tests replace a session's own).
RowEngineDialogs& defaultrowenginedialogs();

}  // namespace gj::sheet
