#pragma once
// The rule-driven conversion of one quota item (子目换算 of the waterway
// data set): the rules its quota carries in the quota library (hsxx) -
// conditions with coefficients and resource entries (kinds 1 and 17), step
// rules and dredging pipe inputs (kind 4), a special check (kind 6) - and
// the exchange of its semi-finished product. RuleDialog is the plain state
// of the dialog; the functions here load it, follow the user's clicks and
// apply it to the item's composition, with no window needed.
#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <array>
#include <optional>
#include <vector>

#include "conversions/condition_entries.h"
#include "conversions/semi_finished.h"

namespace gj::project {
class ProjectSession;
}

namespace gj::conversions {

struct ConditionRow {
    QString ruleid;  // hsxx.id (column 1)
    QString text;    // tsxx (column 2)
    bool ticked = false;
};

struct EntryLine {
    QString text;
    bool ticked = false;
};

struct StepRow {
    QString text, base, step, content;  // columns 1 to 4
    QString actual;                     // column 5, typed by the user
};

struct RuleDialog {
    qint64 itemid = 0;
    QString debh;
    qint64 quotaid = 0;
    QString caption;
    std::array<bool, 3> tabvisible{true, true, true};  // 附注调整, 步距换算, 半成品换算
    bool closed = false;                                // 本子目没有相关换算!

    // Tab 0: the conditions grid (rows 1..n; one empty row follows in the
    // grid), the coefficient boxes, the entry list of the condition shown.
    std::vector<ConditionRow> conditions;
    std::array<QString, 4> coefficients{QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("1"),
                                        QStringLiteral("1")};
    std::vector<EntryLine> entries;
    bool entriesframe = false;
    bool coefficientframe = true;
    bool directxs = false;  // Check6 不直接调整定额消耗量

    // Tab 1: the rule grid and the content label.
    std::vector<StepRow> steps;
    QString contentlabel;

    // The special check (kind 6) and the 60 km check.
    bool check1visible = false;
    QString check1caption, check1tag;
    bool check1 = false;
    bool check2 = false;

    // Tab 2: the product frame and chain.
    bool productframe = false;
    QString productcaption;  // 半成品换算(code\name size)
    QString productspec;     // the frame's tag: SpecStr of the current product
    QString currentproduct;  // Label3(0).tag
    ProductChain chain;      // its chosencode/chosenlabel are Label3(1)

    bool reconversion() const { return caption.startsWith(QStringLiteral("修改子目换算[")); }
    // Rows of the conditions grid below its header: the conditions and the
    // empty row after them (none without conditions).
    int conditionrows() const { return conditions.empty() ? 0 : int(conditions.size()) + 1; }
};

inline const QString kNoConversions = QStringLiteral("本子目没有相关换算!");
inline const QString kMissingItem = QStringLiteral("要取消的定额不存在！请选择正确的定额");
inline const QString kThinLayer = QStringLiteral("挖泥厚度小于规定值的二分之一,不执行本定额");
inline const QString kHalfQuestion = QStringLiteral("不足1,相关用量是否按1/2计算");
inline const QString kLongHaul = QStringLiteral(
    "混凝土及钢筋混凝土构件长江干线运输运距超过60km部分，按增运距定额的方驳、拖轮艘班量乘0.75系数计算。");

// Opening: the dialog of item `itemid` (the current row of the current
// sheet), loaded in the opening order. closed is set, and the message told,
// when the quota has nothing this dialog shows.
RuleDialog openruleconversion(project::ProjectSession& session, qint64 itemid);

// loadconversions(debh): conditions, product, restored kinds 0 and 3.
void loadconversions(project::ProjectSession& session, RuleDialog& dialog, const QString& debh);

// loadsteprules: the kind-4 rules of quota `quotaid` into the rule grid.
void loadsteprules(project::ProjectSession& session, RuleDialog& dialog, qint64 quotaid);

// A click on conditions row `row` (1-based) in `column`: column 2 toggles
// the tick; the boxes and the entry list show that condition.
void showcondition(project::ProjectSession& session, RuleDialog& dialog, int row, int column);

// A click on rule grid row `row` (1-based): the label shows its content.
void showsteprule(RuleDialog& dialog, int row);

// A click on type button `index` or on button `index` of chain level
// `level` in the product tab.
void chooseproducttype(project::ProjectSession& session, RuleDialog& dialog, int index);
void chooseproductoption(project::ProjectSession& session, RuleDialog& dialog, int level, int index);

// The first coefficient box whose text is not a number (its caption), or
// an empty text when all four are numbers. OK is refused while there is one.
QString invalidcoefficient(const RuleDialog& dialog);
inline const std::array<QString, 4> kCoefficientCaptions = {QStringLiteral("单价系数"), QStringLiteral("人工系数"),
                                                             QStringLiteral("材料系数"), QStringLiteral("机械系数")};

// applyconversions: the tab-0 state and the product exchange applied to
// the item's lines, the code and name marks, records 0, 3 and 4.
// `workingclass` carries the 工况级别 answer through one confirmation.
void applyconversions(project::ProjectSession& session, RuleDialog& dialog, WorkingClass& workingclass);

// The dredging factor of a pipe rule (table pipe) for the dialog's inputs.
struct PipeRule {
    double stdh = 0, lenstart2 = 0, knifed = 0;
    std::optional<double> coef, coef2;
    double delta = 0, delta2 = 0;
    QString shore, floating, underwater, first, further;  // resource codes
};
struct DredgingInputs {
    double shore = 0, floating = 0, height = 0, underwater = 0, thickness = 0, stations = 0;
};
struct DredgingFactor {
    double length = 0;  // equivalent length L
    bool applies = false;  // L > 0 or thickness > 0
    bool thinlayer = false;  // the thickness is below half the cutting thickness
    double lengthpart = 0, thicknesspart = 0;
    double factor = 1;
};
// g: the special check's tag when ticked, else "0".
DredgingFactor dredgingfactor(const PipeRule& rule, const DredgingInputs& in, const QString& g);

// OK: the whole confirmation (rebuild on a re-conversion, combination
// step rows, conditions and product, the pipe rule, resource step rows,
// pipe lines, code mark, records 5 and 6, pricing, lower tab). False when
// it was refused before anything was written (a coefficient box that is
// not a number), with the message told.
bool confirmruleconversion(project::ProjectSession& session, RuleDialog& dialog);

}  // namespace gj::conversions
