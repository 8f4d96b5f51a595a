#pragma once
// The plain text rules that adapt a report's stored query to the current
// unit and report before its records are fetched (the fetch handler in
// report_events.cpp applies them in order). Pure functions: no database.
//
// Keywords ("from", "where", "order", "group", "join", "or") are found as
// whole words outside quoted text, without regard to case, so a column such
// as "sort" or "orderno" never splits a query. Report parameters stay
// written "[name]": the report data engine binds each one as a value
// (report_records.h), so no parameter value ever becomes SQL text.
#include <QString>

namespace gj::reports {

class Report;

// Position of `word` as a whole word outside quoted text from `from` on
// (case-insensitive), -1 when none.
qsizetype findword(const QString& text, const QString& word, qsizetype from = 0);

// ---- paging by bill ----
// A query of one bill holds "id1=1".
bool billpaged(const QString& query);
// "id1=1" and the one character after it become "id1=" + bill + " ", and
// with a sheet (each sheet numbers its bills from 1) "id1=" + bill +
// " and bg=" + sheet + " ".
QString pagebill(const QString& query, qint64 bill, int sheet = 0);

// ---- price differences ----
// The price-difference query over the resource summary rcj; with
// `onlydiffering` only resources whose shown difference (scdj*xs-dedj) is
// not 0.
QString pricedifferencequery(bool onlydiffering);

// ---- composite prices ----
// The two columns after "gcl as 工程量" become the row's composite unit
// price (dj as 单价) and total (hj as 合价). A query without "gcl as 工程量",
// "as 单价" or "as 合价" is returned unchanged.
QString compositeprices(const QString& query);

// ---- condition helpers ----
// The query with `condition` and-ed to its condition: "where (c) and
// condition" before any "group" or "order" tail; a query without "where"
// gets "where condition" there.
QString addcondition(const QString& query, const QString& condition);

// A per-item report restricted to the rows marked with the item: with
// "where" and "order" after it, the condition c becomes "(c) and qdid=id";
// a query without them is returned unchanged.
QString restricttoitem(const QString& query, qint64 itemid);

// Option 14 on the unit-price analysis: "lb='内容'" and the character after
// it become " delb>=3 and lb<>'内容' and hj<>0 " (content rows shown as the
// quota rows).
QString contentasquotarows(const QString& query);

// ---- parameters and unit filter (fjgcsy) ----
struct RewrittenQuery {
    QString query;
    // The first "[name]" (outside quotes) that is no parameter of the report:
    // the query must not run (it would show every unit).
    QString unknown;
    // Whether a unit filter was added.
    bool filtered = false;
};
// The report's parameters checked and the current unit's filter added:
//  1. up to ten "[": a "[name]" of a declared parameter stays for binding,
//     a "[" without "]" is removed, an unknown name outside quotes stops
//     (`unknown` set, no filter); inside quotes an unknown "[..]" is a
//     pattern class and stays. Brackets after the tenth stay as written.
//  2. the tail from "group" or "order" is kept for the end;
//  3. the table after "from" (with a blank after it, else no filter) decides
//     the filter: tjb, hzb, rcj1, xmb, zlje, tbl土方计算 "glid=unit" (with a
//     join "table.glid=unit"); azjc, csxmb, jzjc, qtcsf, qtgzf, qtxmf
//     "syid=unit"; gcgl in a "单项项目汇总表" the rows below "[索引编号]";
//     any other table no filter;
//  4. the query becomes head + " where (c) and filter " + tail; a join
//     without "where" keeps its join.
RewrittenQuery fjgcsy(const QString& query, const Report& report, qint64 unit, const QString& title);

}  // namespace gj::reports
