#pragma once
// The material picker window (Frmjg): a quota library's material chapters
// and the materials of the chosen chapter. While it serves the quota library
// window (tag "定"), its tools 插入选中的记录 and 替换为当前记录 hand the
// current row to that window. Modeless; closing it hides it.
#include <QWidget>
#include <functional>

#include "prices/material_picker.h"

class QTreeWidget;
class QToolBar;

namespace gj::grid {
class GridView;
}

namespace gj::prices {

class Frmjg : public QWidget {
    Q_OBJECT
public:
    explicit Frmjg(QWidget* owner = nullptr);
    ~Frmjg() override;

    MaterialPicker& picker() { return m_picker; }
    bool dkdek(const QString& file);
    bool chaptersempty() const { return m_picker.chaptersempty(); }
    // Shows the chapter with that heading, the material current, tag "定".
    void showmaterial(const QString& cjid, const QString& heading);

    // kind 1 插入选中的记录, 2 替换为当前记录.
    std::function<void(int kind, const libraries::PickedMaterial& m)> onpick;
    std::function<bool()> mainclosing;

    QTreeWidget* tree() const { return m_tree; }
    QToolBar* bar() const { return m_bar; }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void pick(int kind);

    MaterialPicker m_picker;
    QTreeWidget* m_tree = nullptr;
    grid::GridView* m_list = nullptr;
    QToolBar* m_bar = nullptr;
};

}  // namespace gj::prices
