#pragma once
// The main window's bars built from the bar model: the menu bar, the pop-up
// menus, the two toolbars and the status band. Every tool is one QAction
// whose objectName is the tool's name, placed in the first band that holds
// it; where another band shows the same tool with a state of its own (the
// toolbars' shorter captions, the rows that touch band barTable only) that
// band holds a button that stands for the same tool and runs the same
// command. The bars follow every change of the model.
#include <QHash>
#include <QObject>
#include <QPointer>
#include <functional>

#include "app/bar_model.h"
#include "app/command_dispatcher.h"

class QAction;
class QComboBox;
class QLabel;
class QMainWindow;
class QMenu;
class QMenuBar;
class QProgressBar;
class QToolBar;
class QToolButton;

namespace gj::app {

// How a bar of the given display style (0 Office2000 … 3 VisualStudio2005)
// places a tool's caption: under its picture, or beside it (OfficeXP,
// VisualStudio2005).
Qt::ToolButtonStyle toolbuttonstyle(int style);

class MainBars : public QObject {
    Q_OBJECT
public:
    MainBars(QMainWindow* window, BarModel& model);
    ~MainBars() override;

    // Where clicks and combo changes go.
    void setClickHandler(std::function<void(const ToolClick&)> h) { m_click = std::move(h); }
    void setComboHandler(std::function<void(const QString& combo)> h) { m_combo = std::move(h); }

    QAction* action(const QString& tool) const { return m_actions.value(tool); }
    QMenu* menu(const QString& band) const { return m_menus.value(band); }
    QToolBar* toolbar(const QString& band) const { return m_toolbars.value(band); }
    // The button standing for a tool in a toolbar that is not the tool's
    // first band; nullptr when the toolbar holds the tool's action itself.
    QToolButton* bandButton(const QString& band, const QString& tool) const;
    // What shows or hides that button (or a further menu entry) in its band.
    QAction* bandHolder(const QString& band, const QString& tool) const;
    QComboBox* combo(const QString& name) const { return m_combos.value(name); }
    QLabel* label(const QString& name) const { return m_labels.value(name); }
    QProgressBar* progressBar() const { return m_progress; }
    // Whether an object is one of the bars' own tools.
    bool owns(const QObject* object) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct BandItem {
        QPointer<QToolButton> button;  // a toolbar's own button
        QPointer<QAction> holder;      // what shows or hides it in its band
    };
    void build();
    void addStatusTool(const ToolInstance& t);
    void sync(const QString& band, const QString& tool);
    void syncStyle();
    // Each toolbar in the display style chosen, but with its captions under
    // the pictures where the window is too narrow for them beside: the tools
    // that are left over go behind the bar's "»" from its end, so that the
    // tools at its start (保存, 插入, 汇总计算) stay on a laptop's screen.
    void fitbars();
    void fitbarslater();
    void clicked(const QString& band, const QString& tool);

    QMainWindow* m_window;
    BarModel& m_model;
    QHash<QString, QAction*> m_actions;
    QHash<QString, QString> m_firstBand;
    QHash<QString, QMenu*> m_menus;
    QHash<QString, QToolBar*> m_toolbars;
    QHash<QString, BandItem> m_bandItems;  // key band + "/" + tool
    QHash<QString, QChar> m_letters;       // a menu entry's access letter, by band + "/" + tool
    QHash<QString, QComboBox*> m_combos;
    QHash<QString, QLabel*> m_labels;
    QProgressBar* m_progress = nullptr;
    bool m_fitpending = false;
    std::function<void(const ToolClick&)> m_click;
    std::function<void(const QString&)> m_combo;
};

}  // namespace gj::app
