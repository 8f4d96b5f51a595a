#pragma once
// Small report definitions for the engine's tests, and helpers to read the
// pages a run made.
#include <QString>
#include <QStringList>

#include "reports/engine/report.h"

namespace gj::test {

inline reports::Control textbox(const QString& name, const QString& text, reports::Box box,
                                reports::Dock dock = reports::Dock::None) {
    reports::Control c;
    c.name = name;
    c.text = text;
    c.box = box;
    c.dock = dock;
    return c;
}

inline reports::ColumnDef gridcolumn(const QString& name, double width, const QString& format = {}) {
    reports::ColumnDef c;
    c.name = name;
    c.field = name;
    c.title = name;
    c.width = width;
    c.format = format;
    return c;
}

// A list of bills: 编码, 名称, 合价 in a grid of 10 cm; the title box shows
// the parameter 项目名称.
inline reports::ReportTemplate billlist() {
    using namespace reports;
    ReportTemplate t;
    t.title = QStringLiteral("清单");
    t.fields = {{QStringLiteral("编码"), FieldKind::Text},
                {QStringLiteral("名称"), FieldKind::Text},
                {QStringLiteral("合价"), FieldKind::Float}};
    t.parameters = {{QStringLiteral("项目名称"), false, QStringLiteral("演示工程")}};
    t.reportheader.height = 1.0;
    t.reportheader.controls = {textbox(QStringLiteral("标题"), QStringLiteral("{{项目名称}}清单"), {0, 0, 10, 1})};
    t.detail.columns = {gridcolumn(QStringLiteral("编码"), 3), gridcolumn(QStringLiteral("名称"), 4),
                        gridcolumn(QStringLiteral("合价"), 3, QStringLiteral("0.00"))};
    return t;
}

// Appends a record of a bill list: 编码, 名称, 合价.
inline void addbill(reports::Report& r, const QString& code, const QString& name, double amount) {
    r.append();
    r.setvalue(0, code);
    r.setvalue(1, name);
    r.setvalue(2, amount);
    r.post();
}

// Appends n records (编码 "Q1" …, 名称 "项目1" …, 合价 i × 10).
inline void addbills(reports::Report& r, int n, int from = 1) {
    for (int i = from; i < from + n; ++i)
        addbill(r, QStringLiteral("Q%1").arg(i), QStringLiteral("项目%1").arg(i), i * 10.0);
}

// The texts of a page's items of a band (all bands when empty), in order.
inline QStringList texts(const reports::Page& page, const QString& band = {}) {
    QStringList out;
    for (const reports::PageItem& item : page.items)
        if (item.kind == reports::PageItem::Kind::Text && (band.isEmpty() || item.band == band)) out << item.text;
    return out;
}

inline const reports::PageItem* itemnamed(const reports::Page& page, const QString& name,
                                          reports::PageItem::Kind kind = reports::PageItem::Kind::Text) {
    for (const reports::PageItem& item : page.items)
        if (item.name == name && item.kind == kind) return &item;
    return nullptr;
}

}  // namespace gj::test
