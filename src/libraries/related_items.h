#pragma once
// Items that follow a quota into the sheet: the related items of the
// library table GJZMGLB (formwork and other measure items of a concrete
// item, 关联相关子目), the production item of zmglb (子目制作) and the
// production item chosen by concrete class, aggregate size and pumping
// class (选择相关定额). Each inserts quota rows next to the main item (or
// into the matching 分部 of sheet 10), gives them quantity formulas from
// the main item's quantity, links them to it (tjb.tz) and, where the new
// item makes a resource of the main item, takes that resource out of the
// main item's composition once the new row is in.
//
// Library reads go to the window's quota library, writes to its project
// database; rows are inserted, filled and priced by the sheet's own
// engine (insertrow, fillrowfromcode, pricerow, rollupsheet).
#include <QString>
#include <QStringList>
#include <vector>

namespace gj::project {
class ProjectSession;
}

namespace gj::libraries {

inline const QString kNeedMainQuantity = QStringLiteral("请录入主定额工程量!");
inline const QString kNeedMainCode = QStringLiteral("请录入主定额编号!");

// One row of the related-items grid of 关联相关子目.
struct RelatedItem {
    QString placement;    // GLLB: "1" beside the main item, else the measure sheet
    bool ticked = false;  // 关联选择
    QString code;         // 关联子目: deb.deh of MBZMID (empty when missing)
    QString coefficient;  // 关联系数
    QString feature;      // 特征名称 (ZMTZ)
    QString division;     // ZYH: code of the 分部 of sheet 10 that receives it
};

// The select-all state of 关联相关子目, kept for the program run.
bool& relatedselectall();

// findrelatedquotas(key, specialty): the related items of a material code
// (GJZMGLB.YCLH) or, when no row names it so, of a quota id (YZMID);
// material codes are digits too, so the material is looked for first.
// Optionally of one specialty (ZYID).
// `coefficient`, when not empty, replaces every row's ZHXS (the caller's).
// The first row of each group of codes sharing their first two characters
// is ticked; every row when `selectall`. Placement is "1" when the window's
// measure sheet tab is hidden.
std::vector<RelatedItem> findrelatedquotas(project::ProjectSession& session, const QString& key,
                                           const QString& specialty, const QString& coefficient, bool selectall);

// The specialty filters of 关联相关子目: GLZYB in table order, its first
// record skipped (option 0 is "no filter").
struct Specialty {
    QString id;
    QString name;
};
std::vector<Specialty> relatedspecialties(project::ProjectSession& session);

struct FollowUpResult {
    bool done = false;    // the dialog's work ran (false: a refusal kept it open)
    QString message;      // the refusal told to the user
    int inserted = 0;     // rows inserted
};

// 关联相关子目 OK: inserts the ticked rows for the main item (the current
// row of the current sheet) with main quantity `mainquantity` (base units)
// and gives the main item the formula (Q*1)/f. With `materialkey` the
// material `key` leaves the main item's composition when at least one row
// was inserted.
FollowUpResult applyrelateditems(project::ProjectSession& session, const QString& key, bool materialkey,
                                 const QString& mainquantity, const std::vector<RelatedItem>& rows);

// 子目制作 OK: `linktext` is deh "\" mc "\" dw of the production item,
// `produced` the code of the resource of the main item that it makes.
FollowUpResult makeproductionitem(project::ProjectSession& session, const QString& linktext, const QString& produced,
                                  const QString& mainquantity);

// 选择相关定额: the lists of concrete classes, aggregate sizes and pumping
// classes ("code.mc"), and the production items of a class and size
// ("deh" padded to six, "|", mc).
struct MixLists {
    QStringList classes, sizes, pumping;
};
MixLists mixlists(project::ProjectSession& session);
QStringList listmixitems(project::ProjectSession& session, const QString& classtext, const QString& sizetext);

// 选择相关定额 OK.
FollowUpResult choosemixitem(project::ProjectSession& session, const QString& classtext, const QString& itemtext,
                             const QString& pumptext, const QString& produced, const QString& mainquantity);

// A number for a formula: "0" before a leading ".".
QString formulanumber(const QString& text);

}  // namespace gj::libraries
