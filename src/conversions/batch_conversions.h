#pragma once
// Conversions of the whole open project from the main window's menu:
//  - "批量换算": replaces or removes resources of the current sheet chosen
//    from the unit's resource summary;
//  - "统一配合比换算": swaps every mix made with one aggregate (碎石, 卵石,
//    细砂) for its variant made with another, through the quota library's
//    table of mix variants jlb;
//  - "统一设置超高降效高度": one super-height category (ZMLBMC) for all or
//    the selected quota items of sheet 1.
// Work on the window's ProjectSession; the dialogs are forms/frmhs.h,
// forms/frmjl.h and forms/frmcgjs.h.
#include <QString>
#include <QStringList>
#include <array>
#include <optional>
#include <vector>

namespace gj::project {
class ProjectSession;
}

namespace gj::conversions {

// ---- 批量换算 ----

// The class options, index = resource class cjlb (0 all).
inline const QStringList kBatchClasses = {QStringLiteral("全部"), QStringLiteral("人工"), QStringLiteral("材料"),
                                          QStringLiteral("机械"), QStringLiteral("配合比"), QStringLiteral("主材"),
                                          QStringLiteral("设备")};

// One row of the replacement grid: code, name, unit, quota price, market
// price of the resource now and of its replacement.
struct BatchResource {
    bool remove = false;
    std::array<QString, 5> now;
    std::array<QString, 5> replacement;
};

// The summary rows of class cls (0 all) of the current sheet (summary lb 1
// for sheet 1, else 2), units "%" and "元" left out, by sc and code.
std::vector<BatchResource> batchresources(project::ProjectSession& session, int cls);

// After an edit of a row: each empty replacement cell takes the value of the
// resource now.
void completereplacement(BatchResource& row);

// A replacement code typed into a row: the resource it names (code, name,
// unit, quota price, market price) from the project's price list, else the
// quota library's, else the user's supplementary materials; nullopt when
// none lists it.
std::optional<std::array<QString, 5>> replacementresource(project::ProjectSession& session, const QString& code);
// The message refusing such a code.
QString unknownreplacement(const QString& code);

// OK of the dialog, on the current sheet s of the current unit:
//  - a ticked row: the resource goes from every item of sheet s;
//  - else a row with a replacement code: the resource takes code, name,
//    unit and prices wherever the project uses it. Another code than the
//    resource's own brings its own resource (name, 规格, unit,
//    class and prices of the project's price list, else of the library's,
//    else of the user's supplementary materials); a code found in none
//    refuses the whole OK with unknownreplacement.
//    The same code with other texts renames or reprices the resource. When
//    the replacement code is already in the price list, its row stays, and
//    the old code's row goes; else the old row takes the new code and the
//    replacement's values. An old code that a mix or machine
//    is made of (cjphb) keeps its row, so the composite keeps its price;
//    the replacement then gets a row of its own. The code is then listed
//    (addtopricelist).
// Every row of sheet s and every item touched elsewhere is marked for
// repricing, the sheet rolled up (mode 1) and the summary marked stale
// (recalcflags 0 and 2). A replacement price that is not a number writes
// nothing and gives the message to show; so does a database failure.
std::optional<QString> applybatchconversion(project::ProjectSession& session, const std::vector<BatchResource>& rows);

// ---- 统一配合比换算 ----

inline const QStringList kAggregates = {QStringLiteral("碎石"), QStringLiteral("卵石"), QStringLiteral("细砂")};
inline const QString kAggregateKey = QStringLiteral("更换集料");
inline const QString kAskAggregates = QStringLiteral("是否统一对本工程的集料进行调整?");
inline const QString kNoSourceAggregate = QStringLiteral("请选择要替换的集料类型！");
inline const QString kNoTargetAggregate = QStringLiteral("请选择要采用的集料类型！");
inline const QString kSameAggregates = QStringLiteral("选择的集料类型不能相同！");

// The jlb column of an aggregate: 碎石 cjid, 卵石 cjid1, anything else cjid2.
QString aggregatecolumn(const QString& aggregate);
// The message that keeps the dialog open, or nullopt when the choice is
// usable.
std::optional<QString> checkaggregates(const QString& from, const QString& to);
// The aggregate chosen last (xtxx 更换集料); empty without one.
QString rememberedaggregate(project::ProjectSession& session);

struct AggregateReport {
    int changed = 0;               // resource rows rewritten
    std::optional<QString> error;  // a database failure (nothing written)
};
// For each jlb row in library order whose source-column mix the project
// uses and whose target-column mix the library lists: every such resource
// row takes the library's code, name, size, unit, prices and class, the
// target is listed, the item gets the conversion record of kind 1
// (code\name\unit\quota price) and is marked for repricing. When anything
// changed: 更换集料 = to, the current sheet rolled up (and sheet 10 after
// sheet 1), the item fees applied again when the project has some, the
// summary marked stale.
AggregateReport replaceaggregates(project::ProjectSession& session, const QString& from, const QString& to);

// ---- 统一设置超高降效高度 ----

// MC of every ZMLBMC row of the quota library, by ZMLB.
QStringList heightcategories(project::ProjectSession& session);
// The category named `name` into tjb.hzlb1 of the quota rows (子目) of
// sheet 1's grid: every row (all) or the grid's current row to the end of
// its selection; 999 (a percentage item) stays. A name without a category
// changes nothing. The current sheet is rolled up (mode 2) either way.
// Returns the rows changed.
int setheightcategory(project::ProjectSession& session, const QString& name, bool all);

}  // namespace gj::conversions
