#pragma once
// The print viewer: the pages of a report run shown as paper
// (QPrintPreviewWidget) under a tool bar of the viewer's standard tools.
// Shows a copy of the pages it is given; empty (stopped) until then.
//
// Tools, by the numbers a host lists them in (settools): 1 a separator
// between groups; 2 打印 (print dialog), 3 PDF (export the pages to a PDF
// file chosen in the program's save dialog); 5 页面 (fit the page), 8 单页, 9 双页, 10 全部页 (one,
// facing, all pages side by side); 11 放大, 12 缩小, 13 适合宽度; 14 首页,
// 15 上页, 16 page box "n/N", 17 下页, 18 末页; 19 关闭 (raises closed()).
// A number the viewer does not know is passed over.
//
// A report paged by bill shows one bill at a time: the page box tells the
// bill ("第2/3张清单", and the page when the bill has several), and the
// page tools run on from one bill's pages into the next bill's.
#include <QList>
#include <QWidget>
#include <functional>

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
    // The bill shown of a report paged by `count` bills (0: an ordinary
    // report) and how to show another: the host runs the report for that
    // bill and gives the viewer its pages.
    void setbills(int bill, int count, std::function<void(int)> show);
    int bill() const { return m_bill; }
    int billcount() const { return m_bills; }
    // What the print and PDF tools put out, when it is more than the pages
    // shown (every bill of a report paged by bill): the host's print command
    // and the pages of the whole report. Unset, the pages shown.
    void setoutput(std::function<void()> print, std::function<Pages()> whole);
    // Stops the viewer: nothing shown.
    void stop();
    const Pages& pages() const { return m_pages; }
    int currentpage() const;
    void setcurrentpage(int page);
    // The page tools: the next and previous page, on into the next or back
    // into the previous bill; the first page of the first bill, the last
    // page of the last.
    void nextpage();
    void previouspage();
    void firstpage();
    void lastpage();
    QString pageboxtext() const;
    void zoomin();
    void zoomout();
    QToolBar* toolbar() const { return m_bar; }
    QPrintPreviewWidget* preview() const { return m_preview; }

signals:
    // The close tool was pressed.
    void closed();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    // The tools' captions beside their pictures where the bar has the room,
    // under them where it has not, so that every tool shows on the bar.
    void fitbar();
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
    int m_bill = 0;
    int m_bills = 0;
    std::function<void(int)> m_showbill;
    std::function<void()> m_print;
    std::function<Pages()> m_whole;
};

}  // namespace gj::reports
