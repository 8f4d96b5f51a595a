#include "app/forms/main_window.h"

#include <QMdiArea>
#include <QStatusBar>

namespace gj::app {

MainWindow::MainWindow(QWidget* parent) : QMainWindow(parent) {
    setObjectName(QStringLiteral("MDIForm1"));
    setWindowTitle(QStringLiteral("工程造价"));
    auto* area = new QMdiArea(this);
    area->setObjectName(QStringLiteral("projectArea"));
    area->setViewMode(QMdiArea::SubWindowView);
    setCentralWidget(area);
    statusBar()->showMessage(QStringLiteral("就绪"));
    resize(1200, 800);
}

}  // namespace gj::app
