#pragma once
// The mix and step conversions of one quota item: the dialog "子目换算"
// (Forhs) that code entry opens for a quota with mix rules (hsxx kind 2) or
// a step rule (kind 4), and the pieces the conversion panel of the lower
// tabs shares with it (the step rule's reading, the step count and its
// rows, the replacement of a mix resource, the candidate list).
//
// The dialog's state is plain data (ForhsState) so that the whole
// conversion runs without a window; forms/forhs.h shows it. The dialog is
// hidden between uses, so its candidate list stays from one use to the next
// (one state for the program, forhsstate()). Remembered mixes are the
// window's own: ProjectSession::mixconversions, saved in the project's
// settings row "配合比换算".
#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <array>
#include <optional>
#include <vector>

namespace gj::db {
class Database;
}
namespace gj::grid {
class GridData;
}
namespace gj::project {
class ProjectSession;
}

namespace gj::conversions {

inline const QString kForhsCaption = QStringLiteral("子目换算");
inline const QString kStepCaption = QStringLiteral("定额步距换算");
inline const QString kRelatedCaption = QStringLiteral("相关材料换算");
inline const QString kBadStep = QStringLiteral("步距换算规则的步距不是大于0的数字，不能进行步距换算！");
inline const QString kNoMergeQuota = QStringLiteral("步距换算规则没有合并定额号，不能进行步距换算！");

// ---- shared with the conversion panel ----

// A step rule (hsxx kind 4) as read from the library: the practice text,
// the base from "<=" … "|" or line 1, the step (line 3), the merge quota id
// (line 4). Values that are no number stay empty.
struct StepRule {
    QString practice;  // tsxx
    QString base;
    QString step;
    QString mergeid;
    int lines = 0;  // lines of hsnr
};
StepRule parsesteprule(const QString& tsxx, const QString& hsnr);

// The step count n: (actual − base) ÷ step rounded to one decimal (half
// away from zero), then moved away from zero to the next whole number when
// not whole. As text.
QString stepcount(double actual, double base, double step);

// The multiplier of the related quota: empty when it counts once (no
// decrement and n ≤ 1), else "*j" & n.
QString stepmultiplier(const QString& n, bool decrement);

// What the step rows are made from: the item's quota code, the merge quota
// code, the count and multiplier, the actual value for the name.
struct StepAction {
    QString quotacode;
    QString mergecode;
    QString n;
    QString multiplier;
    QString actual;
    bool merge = true;
    // Separate-row mode at code entry: the item's quantity formula is set
    // from its bill's quantity first, and the new row gets the same.
    bool billquantity = false;
};

// Acts on the item at grid row `row` (id `id`) of the current sheet: the
// related quota combined into the item (merge) or on a row below it, a row
// inserted unless the row below already holds the merge quota (the steps
// then act on that row, never on the item); the item's name gets
// "^实际做法=" & the actual value. Gives the item's grid row afterwards, -1
// when it is gone.
int applysteprows(project::ProjectSession& session, grid::GridData& sheet, int row, qint64 id, const StepAction& a);

// The library resource that replaces a mix: cjid, mc, xhgg, dw, dedj, scdj
// and cjlb of the quota library's price list.
struct MixReplacement {
    QString code, name, size, unit;  // size: xhgg
    double quotaprice = 0, marketprice = 0;
    int cls = 0;
    QString oldname;  // the replaced resource's name
    // code\name\unit\price, the text of the conversion record of kind 1.
    QString recordtext() const;
};

// Which resource row of the item is replaced.
enum class MixTarget {
    OldCode,       // the first row with the old code; none: nothing is done
    OldCodeOrAdd,  // the first row with the old code; none: a row is added
    AnyOrAdd,      // the item's first row; none: a row is added
};

// Replaces a resource of item `id` (sheet `sheet`) by library code
// `newcode`: the row takes the library's values and the note "替换:" & old
// code, and the code goes into the project price list (with a mix's
// components). Nothing when the library lacks the code or, with OldCode,
// the item lacks the old one.
std::optional<MixReplacement> replacemixresource(project::ProjectSession& session, qint64 id, int sheet,
                                                 const QString& oldcode, const QString& newcode, MixTarget target);

// The mixes a rule offers, from the quota library's price list as code,
// name, unit, quota price and grade (规格) (the grade that tells mixes
// of one name apart): with `allmixes` (the option
// "配合比换算显示所有材料") or a rule of 10 characters or less or without
// "|", every mix of the list in its order; else the codes of the rule split
// at "|", each cut at a line break or space, those the list has.
std::vector<QStringList> mixcandidates(db::Database& quotas, const QString& ruletext, bool allmixes);

// A cell of the item sheet written as the user's edit writes it and shown.
void setsheetcell(project::ProjectSession& session, grid::GridData& sheet, int row, qint64 id, int col,
                  const QString& value);

// ---- the dialog 子目换算 ----

struct ForhsState {
    QString caption = kForhsCaption;
    bool mixframe = false;
    bool stepframe = false;

    // Mix part: the candidates (code, name, unit, quota price, grade), the row of
    // the item's mix (-1 none), the old mix codes ("c1" or "c1|c2"), the two
    // option captions and which is selected, option 2 shown.
    std::vector<QStringList> candidates;
    int highlighted = -1;
    QString oldcodes;
    std::array<QString, 2> options{QStringLiteral("换算1:"), QStringLiteral("换算2:")};
    int selected = 0;
    bool secondoption = false;
    // The remembered-mix box: entries code\name\unit; hidden while empty.
    QStringList remembered;

    // Step frame.
    QString quotacode;  // the frame's tag
    QString practice;
    QString actual;
    QString base;
    QString step;
    QString mergecode;  // empty when the rule names no merge quota
    bool merge = true;
    bool decrement = false;

    // Before each preparation by the opener: no frame shown, the caption
    // back to the dialog's own and the actual value empty. The candidate
    // list and the check boxes stay.
    void prepare();
};

// The one dialog state of the program.
ForhsState& forhsstate();

// Prepares the mix part from the rule text (one hsnr, or two joined by
// "+"); the text is rewritten as the candidate list reads it.
void fillconvchoices(project::ProjectSession& session, ForhsState& state, QString& ruletext);

// Loads the quota's first step rule into the step frame.
void fillstepframe(project::ProjectSession& session, ForhsState& state, const QString& quotacode, qint64 quotaid);

// The dialog's load: the remembered-mix box from the window's mixes.
void loadremembered(const project::ProjectSession& session, ForhsState& state);

// The search box: library price-list rows whose code begins with the text,
// else whose name contains it; the list stays when neither finds any.
// False when nothing was found.
bool searchchoices(project::ProjectSession& session, ForhsState& state, const QString& text);

// A double-click on candidate `row`: the selected option takes it.
void choosecandidate(ForhsState& state, int row);

// A click on a remembered mix: option 1 takes it, whichever is selected.
void chooseremembered(ForhsState& state, const QString& entry);

// OK for the item `id` of the current sheet: the step part, then the mix
// part for option 1 and then option 2; the sheet's cursor to column 8.
// Failures of the database are told and leave the item as far as it got.
void forhsok(project::ProjectSession& session, ForhsState& state, qint64 id);

// Cancel: the sheet's cursor to column 8 of the item, nothing changed.
void forhscancel(project::ProjectSession& session, qint64 id);

}  // namespace gj::conversions
