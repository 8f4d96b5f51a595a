#pragma once
// The steps of the format-A import (bwepc_import.h) and the state they hand
// each other. Internal to exchange/foreign: the flow in bwepc_import.cpp
// calls them in their order, inside the import's one transaction; each
// step reads the foreign file through the import's table cache and writes
// the target with bound values only. A step that meets a row it cannot use
// leaves that row out and says why in the report; a database failure
// throws db::DbError and ends the import.
#include <QHash>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <functional>
#include <map>
#include <optional>

#include "exchange/foreign/formula_check.h"
#include "exchange/foreign/import_report.h"
#include "platform/db/table_source.h"

namespace gj::db {
class Database;
}

namespace gj::exchange::bwepc {

// Foreign tables the steps read.
inline const QString kIniTable = QStringLiteral("_DatabaseIniTable");
inline const QString kDivisions = QStringLiteral("pre建安项目划分");
inline const QString kFeeTableList = QStringLiteral("tbl取费表列表");
inline const QString kLeafSummary = QStringLiteral("pre最小级项目汇总");
inline const QString kFeeRows = QStringLiteral("tbl取费表");
inline const QString kQuantities = QStringLiteral("tbl工程量");
inline const QString kResources = QStringLiteral("tbl人材机");
inline const QString kUnitSummary = QStringLiteral("rpt单位工程汇总表");
inline const QString kCommissioning = QStringLiteral("rpt调试费明细表");
inline const QString kSplit = QStringLiteral("tbl折分表");
inline const QString kOtherCosts = QStringLiteral("tbl其他费用");
inline const QString kComplexity = QStringLiteral("tbl工程勘察复杂程度划分");
inline const QString kDesignFactors = QStringLiteral("Tbl设计费调整系数");
inline const QString kPriceDifference = QStringLiteral("tbl编制年价差");
inline const QString kSurveyFee = QStringLiteral("rpt勘察费");
inline const QString kDesignFee = QStringLiteral("Rpt设计费");
inline const QString kOtherCostValues = QStringLiteral("rpt其他费用表");
inline const QString kProjectSummary = QStringLiteral("tbl工程汇总表");
inline const QString kContingency = QStringLiteral("rpt价差预备费");

struct Import {
    Import(const db::TableSource& source, db::Database& target, qint64 unitid, ImportReport& account)
        : src(source), d(target), unit(unitid), report(account) {}

    const db::TableSource& src;
    db::Database& d;
    qint64 unit;  // the unit every row is written to and every lookup is made in
    ImportReport& report;
    bool newproject = false;

    QString specialty;     // 专业类型
    QString capacitytext;  // "机组容量=…MW" or "电压等级=…KV"
    QString wage = QStringLiteral("0");  // 工资津贴补差

    int sheet = 1;                   // S
    QList<int> feefiles;             // ids of the fee files created, in order
    bool commissioning = false;
    std::map<int, double> freight;   // equipment fee file (29, 30) -> rate
    qint64 nextid = 1;               // the next tjb id
    int nextsyid = 1;                // one running order number of the sheet's rows

    // The foreign table; a table the file lacks reads as empty, noted in
    // the report once. A table that cannot be read throws.
    const db::SourceTable& table(const QString& name);
    bool has(const QString& name) const { return src.hastable(name); }
    // Rows of a table whose field equals the value (Jet's "="), in stored
    // order, from an index made once per table and field.
    QList<db::SourceRow> rowsby(const QString& table, const QString& field, const QVariant& value);
    // The first of those rows (what a lookup that takes one row reads),
    // without going through the others; nullopt for none.
    std::optional<db::SourceRow> firstby(const QString& table, const QString& field, const QVariant& value);
    // The TextValue of a _DatabaseIniTable row; nullopt without the row.
    std::optional<QString> inivalue(const QString& name);

    void step(const QString& name);
    std::function<void(const QString&)> progress;
    // Tells how many of the rows a step works through are done; throws
    // db::ReadStopped when the watcher asks the import to stop.
    void rowsdone(qint64 done, qint64 total) const {
        if (rows && rows(done, total)) throw db::ReadStopped();
    }
    db::ReadWatch rows;

private:
    // The rows of the index of a table and field that share the value's
    // key (and the field's column); null for none.
    const QList<int>* hits(const QString& table, const QString& field, const QVariant& value, int* column);
    QHash<QString, db::SourceTable> m_tables;
    QHash<QString, QHash<QString, QList<int>>> m_indexes;
};

// The key a value is indexed by: numbers in plain form, text lower-cased.
QString indexkey(const QVariant& value);

// Steps, in the flow's order.
// 9.112 A–F, new project only.
void othercosts(Import& im);         // A: measure table from the other costs
bool surveycomplexity(Import& im);   // B: false when the complexity table is empty (C is skipped)
void designfactors(Import& im);      // C
void pricedifferences(Import& im);   // E
void surveyflags(Import& im);        // F
// 9.115: fee tables and their formulas.
void feetables(Import& im);
// 9.111: false when the file has no divisions (the import ends).
bool itemsheet(Import& im);
void commissioningsheet(Import& im);
void freightrates(Import& im);
void splittable(Import& im);
// 9.112 G–I.
void surveyfee(Import& im);          // G, current project only
void commissioningtotals(Import& im);  // H
void contingency(Import& im);        // I

// The local text of a fee-base name of the foreign fee formulas (getbl's
// table); nullopt for a name the table does not hold.
std::optional<QString> feebasename(const QString& name, const QString& wage);
// The scan of a foreign fee formula every format shares: names are runs of
// characters other than operators (+ - * / ( ) . :) and blanks, digits
// after a name's characters continue it (FFZ12, RGF1) and a bracketed
// [name] is one name; each name is replaced by its translation, numbers
// and operators are copied, in upper case; whole zero terms go.
QString scanfeeformula(const QString& formula, const std::function<QString(const QString&)>& translate);
// getjs: a foreign fee formula in local form. `code` gives the local
// reference of a name that is the code of a row of the same fee file
// (nullopt when none).
QString translatefeeformula(const QString& formula, const QString& wage,
                            const std::function<std::optional<QString>(const QString&)>& code);

// Deletes rows of tjb chosen by `where` with the records that belong to
// them (hlb, hsb, gcf, gcl, cjhlb, tznr), keeping their ids from being
// given out again.
void deleterows(db::Database& d, const QString& where, const QVariantList& params);
// Removes the terms of a translated formula that are a bare zero (what an
// untranslatable fee base leaves): "+0" and "-0" standing as a whole term,
// and a leading "0+"; zeros inside constants (2.05, 10) stay.
QString dropzeroterms(const QString& text);
// The outline codes of a fee table's rows: from their outline numbers when
// every one is a number, else the foreign LayerIDs when every one is well
// formed, else one level in the order written.
QStringList layersof(const QStringList& outline, const QStringList& foreign);
// Checks the stored formulas of the unit's rows of a fee table (csxmb,
// jzjc, azjc); one that fails is emptied and reported.
void checkformulas(Import& im, const QString& table, const FormulaVocabulary& vocabulary);

// A table's LayerID from an outline number ("1.2" -> "001002"); empty when
// a part is not a whole number from 0 to 999.
QString layerfromoutline(const QString& bl);
// A well-formed LayerID: three characters a level, at least one level.
bool islayer(const QString& layer);
// One level of a LayerID: 7 gives "007".
QString threedigits(int n);

}  // namespace gj::exchange::bwepc
