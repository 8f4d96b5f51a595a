#include "platform/ui/window_fit.h"

#include <QApplication>
#include <QEvent>
#include <QFontMetrics>
#include <QHeaderView>
#include <QTreeView>
#include <QLayout>
#include <QMainWindow>
#include <QScreen>
#include <QWidget>

namespace gj::ui {
namespace {

constexpr const char* kFitted = "gj_windowfitted";
// Room beside the title for the window's icon and its caption buttons.
constexpr int kCaptionButtons = 140;
// What the window manager adds around the client area, at most.
const QSize kFrame(16, 48);

bool fitsthisway(const QWidget* w) {
    if (!w->isWindow() || qobject_cast<const QMainWindow*>(w)) return false;
    switch (w->windowType()) {
    case Qt::Window:
    case Qt::Dialog:
    case Qt::Sheet:
    case Qt::Tool:
        return true;
    default:
        return false;
    }
}

QScreen* screenof(const QWidget* w) {
    if (const QWidget* owner = w->parentWidget())
        if (QScreen* s = owner->window()->screen()) return s;
    if (QScreen* s = w->screen()) return s;
    return QGuiApplication::primaryScreen();
}

class FitOnFirstShow : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show && watched->isWidgetType()) {
            auto* w = static_cast<QWidget*>(watched);
            if (fitsthisway(w) && !w->property(kFitted).toBool()) {
                w->setProperty(kFitted, true);
                fitwindow(w);
            }
        }
        return false;
    }
};

}  // namespace

int titlewidth(const QWidget* window) {
    QString title = window->windowTitle();
    title.remove(QStringLiteral("[*]"));
    if (title.isEmpty()) return 0;
    QFont font = QApplication::font();
    font.setBold(true);
    return QFontMetrics(font).horizontalAdvance(title) + kCaptionButtons;
}

void placesitself(QWidget* window) {
    if (window) window->setProperty(kFitted, true);
}

void fitwindow(QWidget* w) {
    if (!w) return;
    if (QLayout* l = w->layout()) l->activate();
    QSize want = w->sizeHint().expandedTo(w->minimumSizeHint());
    if (!(w->windowFlags() & Qt::FramelessWindowHint)) want.setWidth(qMax(want.width(), titlewidth(w)));
    QSize size = w->size().expandedTo(want).expandedTo(w->minimumSize()).boundedTo(w->maximumSize());

    QScreen* screen = screenof(w);
    const QRect area = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
    size = size.boundedTo(area.size() - kFrame).expandedTo(QSize(1, 1));
    w->resize(size);

    // Centred on the owner's window when it is shown, else on the screen,
    // and kept whole on the screen.
    const QWidget* owner = w->parentWidget() ? w->parentWidget()->window() : nullptr;
    const QRect around = owner && owner->isVisible() ? owner->frameGeometry() : area;
    QPoint at = around.center() - QPoint(size.width() / 2, size.height() / 2);
    at.setX(qBound(area.left(), at.x(), qMax(area.left(), area.right() - size.width() - kFrame.width())));
    at.setY(qBound(area.top(), at.y(), qMax(area.top(), area.bottom() - size.height() - kFrame.height())));
    w->move(at);
}

void fitcolumns(QTreeView* list, int maxwidth) {
    if (!list || !list->model()) return;
    const int columns = list->model()->columnCount();
    // A little air after each text, so that columns do not run together.
    for (int c = 0; c < columns; ++c)
        if (!list->isColumnHidden(c)) {
            list->resizeColumnToContents(c);
            list->setColumnWidth(c, list->columnWidth(c) + 12);
        }
    const int needed = list->header()->length() + 2 * list->frameWidth() + 2;
    list->setMinimumWidth(qMin(needed, maxwidth));
}

void installwindowfitting(QApplication& app) {
    static FitOnFirstShow* filter = nullptr;
    if (filter) return;
    filter = new FitOnFirstShow(&app);
    app.installEventFilter(filter);
}

}  // namespace gj::ui
