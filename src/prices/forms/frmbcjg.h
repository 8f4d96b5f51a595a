#pragma once
// Frmbcjg, the user's supplementary-materials window: the chapter tree of
// 用户补充材料.clk (Tree1), the materials of the chosen chapter in a grid
// whose edits go straight to the library (msjg) and the buttons
// Command1(0) 增加材料 … Command1(5) 提取材料. Two modes by caption:
// "用户补充材料维护" (the main window's menu, modeless, without 插入材料,
// 替换材料 and 关闭窗口) and "用户补充材料" (the composition panel, modal,
// with them). Closing hides it.
#include <QDialog>
#include <QPointer>
#include <vector>

#include "prices/user_materials.h"

class QPushButton;
class QTableWidget;
class QTreeWidget;

namespace gj::prices {

inline const QString kUserMaterialsMaintenance = QStringLiteral("用户补充材料维护");
inline const QString kUserMaterialsPanel = QStringLiteral("用户补充材料");

class Frmbcjg : public QDialog {
    Q_OBJECT
public:
    explicit Frmbcjg(QWidget* parent = nullptr);

    // The mode by caption, then the library read again.
    void setcaption(const QString& caption);
    // Reads the tree and all materials of the library (Load).
    void reload();
    // A chapter chosen in the tree: its materials in the grid.
    void showchapter(int node);
    // Command1(index).
    void command1(int index);

    QTreeWidget* tree() const { return m_tree; }
    QTableWidget* grid() const { return m_grid; }
    QPushButton* button(int index) const { return m_buttons.at(index); }
    // The selected chapter (tree tag sybid, grid tag lb); empty sybid: none.
    const UserChapter& chapter() const { return m_chapter; }

private:
    void fillgrid();
    UserMaterial currentmaterial() const;
    void celledited(int row, int column);

    QTreeWidget* m_tree = nullptr;
    QTableWidget* m_grid = nullptr;
    std::vector<QPushButton*> m_buttons;
    std::vector<UserChapter> m_chapters;
    UserChapter m_chapter;
    bool m_filling = false;
};

// The one window, made on first use. Maintenance mode shows it modeless
// and in front; the composition panel's mode runs it modal over `owner`.
Frmbcjg* usermaterialswindow(QWidget* owner = nullptr);
void showusermaterials(const QString& caption, QWidget* owner = nullptr);
// The main window's menu command reaches the window through the price
// command hooks.
void installusermaterialswindow(QWidget* owner);

}  // namespace gj::prices
