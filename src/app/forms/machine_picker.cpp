#include "app/forms/machine_picker.h"

#include <QEvent>
#include <QEventLoop>
#include <QFileInfo>

#include "app/forms/library_windows.h"
#include "app/forms/main_window.h"
#include "platform/grid/grid_data.h"
#include "platform/grid/grid_view.h"
#include "platform/ui/window_fit.h"
#include "prices/forms/frmjg.h"

namespace gj::app::librarywindows {

namespace {

// Ends a local loop when the window it watches is hidden.
class HideWatch : public QObject {
public:
    HideWatch(QWidget* w, QEventLoop* loop) : QObject(w), m_loop(loop) { w->installEventFilter(this); }

protected:
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() == QEvent::Hide) m_loop->quit();
        return QObject::eventFilter(o, e);
    }

private:
    QEventLoop* m_loop;
};

}  // namespace

void showmachinepicker(MainWindow* main, const QString& library) {
    prices::Frmjg* picker = frmjg(main);
    if (!library.isEmpty() && QFileInfo::exists(library) && QFileInfo(picker->picker().path()) != QFileInfo(library))
        picker->dkdek(library);
    picker->preparemachines();
    // The modality of a shown window only changes when it is shown again.
    picker->hide();
    const int wide = grid::twipsToPixels(11400);
    const int oldminimum = picker->grid()->minimumWidth();
    picker->grid()->setMinimumWidth(wide);
    picker->setWindowModality(Qt::ApplicationModal);
    // Fitted to the screen and centred again for its wider grid.
    ui::fitwindow(picker);
    picker->show();
    picker->raise();
    picker->activateWindow();
    QEventLoop loop;
    auto* watch = new HideWatch(picker, &loop);
    loop.exec();
    delete watch;
    // Other callers show the picker modeless at its own width.
    picker->setWindowModality(Qt::NonModal);
    picker->grid()->setMinimumWidth(oldminimum);
}

}  // namespace gj::app::librarywindows
