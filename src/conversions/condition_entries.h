#pragma once
// The resource entries of conversion conditions applied to one quota item:
// the one applier both the conversion panel (确定换算) and the rule-driven
// dialog (OK) use, so that a condition gives the same figures by either.
// The entries are those of the condition grammar (condition_rules.h), and
// the panel's material adjustment:
//   系数:code\*k     the line's coefficient xs = k (chosen) or 1; several
//                    chosen entries of one code multiply
//   数量:code\+a/-a  the line's consumption = library amount ± a (chosen)
//                    or the library amount
//   替换:old>new     the line of old takes the resource new (the project's
//                    price list, else the library's); not chosen, a line
//                    this entry replaced takes old back
//   改量:code=a      the line's consumption = a, its old amount kept in the
//                    note (" 原量为:"); not chosen, the old amount comes back
//   增加:code\a      the line is added (or set) with consumption a (the
//                    library's resource, else the material adjustment)
// A chosen entry that cannot be applied (its resource is not in the item, a
// replacement code is in no price list, an amount is no number) changes
// nothing and is reported, so that the caller records it as not applied
// and tells the user.
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QtGlobal>
#include <optional>
#include <vector>

namespace gj::project {
class ProjectSession;
}

namespace gj::conversions {

inline const QString kEntriesNotApplied = QStringLiteral("以下换算内容未能执行，未记为已换算：");
inline const QString kWorkingClassPrompt = QStringLiteral("请输入工况级别,输入范围为1~7");
inline const QString kWorkingClassTitle = QStringLiteral("工况级别换算");

// A resource of the price lists: the project's (cjb), else the quota
// library's; nullopt when neither lists the code.
struct PriceRecord {
    QVariant cjid, mc, xhgg, dw, dedj, scdj, cjlb;
};
std::optional<PriceRecord> pricerecord(project::ProjectSession& session, const QString& code);

// One line of an entry list and whether it is chosen (ticked, selected).
struct ConversionEntry {
    QString text;
    bool chosen = false;
};

// The 工况级别 of a dredging library's replacement codes that end in "-",
// asked once per confirmation (1 to 7; empty when the user cancelled).
struct WorkingClass {
    bool asked = false;
    QString answer;
};

struct EntriesReport {
    // Per entry: its chosen state took effect. A chosen entry that could not
    // be applied is false; it is to be recorded as not chosen.
    std::vector<bool> applied;
    // One line per chosen entry that could not be applied: the entry and why.
    QStringList refused;
};

// Applies the entries, in list order, to the resource lines (hlb) of item
// `id` on sheet `sheetno`. `workingclass` is asked for a replacement code
// ending in "-" when the quota library is a dredging one; nullptr leaves
// such a code as it stands. Database failures are thrown (db::DbError).
EntriesReport applyconversionentries(project::ProjectSession& session, qint64 id, int sheetno,
                                     const std::vector<ConversionEntry>& entries, WorkingClass* workingclass);

// Tells kEntriesNotApplied and the refused lines, when there are any.
void tellrefusedentries(const QStringList& refused);

// The entries a condition rule gives the conversion panel: the grammar's,
// and, for a rule without "||" that names the material adjustment clzj,
// "增加:clzj\" and its amount in place of a clzj entry of the grammar.
QStringList panelconditionentries(const QString& hsnr);

}  // namespace gj::conversions
