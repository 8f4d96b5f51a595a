#include "app/forms/main_window.h"

#include <QAction>
#include <QCloseEvent>
#include <QIcon>
#include <QLabel>
#include <QMdiArea>
#include <QMenu>
#include <QProgressBar>
#include <QStatusBar>

namespace gj::app {

MainWindow::MainWindow(AppState& state, const QString& programFolder, QWidget* parent) : QMainWindow(parent) {
    setObjectName(QStringLiteral("MDIForm1"));
    m_load = mainwindowload(state, programFolder);
    setWindowTitle(m_load.caption);

    m_area = new QMdiArea(this);
    m_area->setObjectName(QStringLiteral("projectArea"));
    m_area->setViewMode(QMdiArea::SubWindowView);
    setCentralWidget(m_area);

    // The status band: progress bar, the progress text of long operations
    // and the service line.
    statusBar()->setObjectName(QStringLiteral("barStatus"));
    m_progress = new QProgressBar(statusBar());
    m_progress->setObjectName(QStringLiteral("PrgBar1"));
    m_progress->setMaximumWidth(200);
    m_progress->setTextVisible(false);
    m_progress->setValue(0);
    m_text = new QLabel(statusBar());
    m_text->setObjectName(QStringLiteral("text"));
    m_text1 = new QLabel(statusBar());
    m_text1->setObjectName(QStringLiteral("text1"));
    statusBar()->addWidget(m_progress);
    statusBar()->addWidget(m_text, 1);
    statusBar()->addPermanentWidget(m_text1);
    m_progress->setVisible(true);

    if (m_load.templatemenu)
        m_templateMenu = buildMenu(QStringLiteral("popgc"), QStringLiteral("单位工程"), m_load.templatetools);
    if (m_load.helpmenu)
        m_helpMenu = buildMenu(QStringLiteral("popdehelp"), QStringLiteral("帮助文件"), m_load.helptools);
    applyToolChanges(m_load.toolchanges);
    resize(1200, 800);
}

QMenu* MainWindow::buildMenu(const QString& name, const QString& title, const QList<MenuTool>& tools) {
    auto* menu = new QMenu(title, this);
    menu->setObjectName(name);
    for (const MenuTool& t : tools) {
        QAction* action = menu->addAction(t.caption);
        action->setObjectName(t.name);
        action->setData(t.id);
    }
    return menu;
}

void MainWindow::attachStartMenus() {
    if (m_templateMenu)
        if (auto* tool = findChild<QAction*>(QStringLiteral("Toolnewgc"))) tool->setMenu(m_templateMenu);
    if (m_helpMenu)
        if (auto* tool = findChild<QAction*>(QStringLiteral("miHdebz"))) tool->setMenu(m_helpMenu);
}

void MainWindow::applyToolChanges(const QList<ToolChange>& changes) {
    for (const ToolChange& c : changes) {
        // Widgets standing for tools (the status band's combos and labels).
        if (c.band.isEmpty() || c.band == QLatin1String("barStatus")) {
            for (QWidget* w : findChildren<QWidget*>(c.tool)) {
                if (c.kind == ToolChange::Kind::Hide)
                    w->setVisible(false);
                else if (c.kind == ToolChange::Kind::Show)
                    w->setVisible(true);
                else if (auto* label = qobject_cast<QLabel*>(w))
                    label->setText(c.caption);
            }
        }
        for (QAction* a : findChildren<QAction*>(c.tool)) {
            if (!c.band.isEmpty()) {
                bool inBand = false;
                for (QObject* o : a->associatedObjects())
                    if (o->objectName() == c.band) inBand = true;
                if (!inBand) continue;
            }
            if (c.kind == ToolChange::Kind::Hide)
                a->setVisible(false);
            else if (c.kind == ToolChange::Kind::Show)
                a->setVisible(true);
            else
                a->setText(c.caption);
        }
    }
}

void MainWindow::applyProductConfig(const ProductConfig& config) {
    if (!config.iconpath.isEmpty()) {
        const QIcon icon(config.iconpath);
        if (!icon.isNull()) setWindowIcon(icon);
    }
    if (config.statusline) m_text1->setText(*config.statusline);
}

void MainWindow::closeEvent(QCloseEvent* event) {
    if (!m_closeHandler) {
        event->accept();
        return;
    }
    // The window stays until the shutdown tick ends the program (or the
    // user kept a project open).
    event->ignore();
    m_closeHandler();
}

}  // namespace gj::app
