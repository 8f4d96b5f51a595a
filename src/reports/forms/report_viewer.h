#pragma once
// The print viewer: the pages of a report run shown as paper
// (QPrintPreviewWidget) under a tool bar of the viewer's standard tools.
// Shows a copy of the pages it is given; empty (stopped) until then.
//
// Tools, by the numbers a host lists them in (settools): 1 a separator
// between groups; 2 打印 (print dialog), 3 PDF (export the pages to a
// chosen PDF file); 5 页面 (fit the page), 8 单页, 9 双页, 10 全部页 (one,
// facing, all pages side by side); 11 放大, 12 缩小, 13 适合宽度; 14 首页,
// 15 上页, 16 page box "n/N", 17 下页, 18 末页; 19 关闭 (raises closed()).
// A number the viewer does not know is passed over.
#include <QList>
#include <QWidget>

#include "reports/engine/report_pages.h"

class QLabel;
class QPrintPreviewWidget;
class QPrinter;
class QStackedWidget;
class QToolBar;

namespace gj::reports {

class ReportViewer : public QWidget {
    Q_OBJECT
public:
    explicit ReportViewer(QWidget* parent = nullptr);
    ~ReportViewer() override;

    // The standard tool order: print and PDF; page fit; navigation; zoom;
    // page layouts; close.
    static QList<int> standardtools();
    void settools(const QList<int>& tools);

    // Shows pages (titled, for the PDF file's title and name); empty pages
    // stop the viewer.
    void setpages(const Pages& pages, const QString& title = {});
    // Stops the viewer: nothing shown.
    void stop();
    const Pages& pages() const { return m_pages; }
    int currentpage() const;
    void setcurrentpage(int page);
    void zoomin();
    void zoomout();
    QToolBar* toolbar() const { return m_bar; }
    QPrintPreviewWidget* preview() const { return m_preview; }

signals:
    // The close tool was pressed.
    void closed();

private:
    void paint(QPrinter* printer);
    void printpages();
    void exportpdf();
    void updatepagebox();

    QToolBar* m_bar = nullptr;
    QStackedWidget* m_stack = nullptr;
    QPrinter* m_printer = nullptr;
    QPrintPreviewWidget* m_preview = nullptr;
    QLabel* m_pagebox = nullptr;
    Pages m_pages;
    QString m_title;
};

}  // namespace gj::reports
