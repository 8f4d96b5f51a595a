#pragma once
// The program's main window: the frame that holds the project windows.
#include <QMainWindow>

namespace gj::app {

class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit MainWindow(QWidget* parent = nullptr);
};

}  // namespace gj::app
