#pragma once
// The price-file window (价格文件, Frmjgwj): an MDI child that shows one price
// file against its quota library (prices/price_file_view.h). Its tools open
// another file, save a copy with the changed prices only, import prices from
// a workbook, add and delete alternatives, find a material and switch
// between all materials and the changed prices only. The tool 显示所有价格
// is pressed exactly while every material is shown. Closing the window
// closes its file.
#include <QWidget>
#include <functional>

#include "prices/price_file_view.h"

class QAction;
class QLabel;
class QLineEdit;
class QToolBar;

namespace gj::grid {
class GridView;
}

namespace gj::prices {

class Frmjgwj : public QWidget {
    Q_OBJECT
public:
    explicit Frmjgwj(const QString& programfolder, QWidget* parent = nullptr);
    ~Frmjgwj() override;

    // loadjgwj: loads the file in display mode lb (the window keeps its
    // file when the load is refused); the caption, the basis box and the
    // tool 显示所有价格 follow.
    bool loadjgwj(const QString& file, int lb);

    PriceFileView& view() { return m_view; }
    QToolBar* bar() const { return m_bar; }
    QAction* tool(const QString& name) const;
    QLineEdit* basisbox() const { return m_basis; }
    QLineEdit* findbox() const { return m_find; }
    grid::GridView* materialsview() const { return m_materials; }
    grid::GridView* alternativesview() const { return m_alternatives; }

    // The main window's progress bar: (value, maximum).
    void setprogress(std::function<void(int value, int maximum)> progress);

private:
    void toolclick(const QString& name);
    void showstate();

    QString m_home;
    PriceFileView m_view;
    QToolBar* m_bar = nullptr;
    QLineEdit* m_find = nullptr;
    QLineEdit* m_basis = nullptr;
    QLabel* m_basislabel = nullptr;
    grid::GridView* m_materials = nullptr;
    grid::GridView* m_alternatives = nullptr;
};

}  // namespace gj::prices
