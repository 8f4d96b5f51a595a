/*
 * Sizes and places windows, list columns and splitter panes from what their contents ask for. An
 * application-wide event filter catches the first showing of a dialog or tool window, marks it
 * with a dynamic property and hands it to fitwindow, which can also be called directly. Tree panes
 * get their own watcher object, which refits on showing and on model changes until the splitter is
 * dragged. Column fitting is a single pass that the caller repeats after refilling a list.
 */
#include "platform/ui/window_fit.h"

#include <QApplication>
#include <QEvent>
#include <QFontMetrics>
#include <QHeaderView>
#include <QTreeView>
#include <QLayout>
#include <QMainWindow>
#include <QPointer>
#include <QScreen>
#include <QScrollBar>
#include <QSplitter>
#include <QTimer>
#include <QWidget>

namespace gj::ui {
namespace {

// This property means the automatic fit is done or not wanted; it stays on the widget through
// hiding and showing again.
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

// The owner's screen comes first, so a dialog opens on the monitor where its owner stands.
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
                // Marked on the first showing, so a later one keeps the size and place the user
                // chose.
                w->setProperty(kFitted, true);
                fitwindow(w);
            }
        }
        return false;
    }
};

// The pane of a splitter that holds a tree, kept as wide as the tree's
// entries ask (fitpanetotree).
class TreePaneFit : public QObject {
public:
    // The tree owns this watcher, so the plain m_tree pointer holds for its whole life; the
    // splitter is guarded by a QPointer instead. The tree's model must be set beforehand, because
    // its signals are connected only here.
    TreePaneFit(QSplitter* split, QTreeView* tree, double maxshare)
        : QObject(tree), m_split(split), m_tree(tree), m_share(maxshare) {
        tree->installEventFilter(this);
        // QSplitter does not emit this for setSizes, so the fit's own resizing is not taken for
        // the user's.
        connect(split, &QSplitter::splitterMoved, this, [this] { m_moved = true; });
        if (QAbstractItemModel* model = tree->model()) {
            for (auto signal : {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved})
                connect(model, signal, this, &TreePaneFit::later);
            connect(model, &QAbstractItemModel::modelReset, this, &TreePaneFit::later);
            connect(model, &QAbstractItemModel::dataChanged, this, &TreePaneFit::later);
        }
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == m_tree && event->type() == QEvent::Show) fit();
        return false;
    }

private:
    // Entries come one by one: the pane is fitted once they are in.
    void later() {
        // A burst of inserted rows leads to one fit, when control returns to the event loop. A
        // hidden tree is skipped because its Show event fits it anyway.
        if (m_pending || !m_tree->isVisible()) return;
        m_pending = true;
        QTimer::singleShot(0, this, [this] {
            m_pending = false;
            fit();
        });
    }
    void fit() {
        if (!m_split) return;
        const int pane = m_split->indexOf(m_tree);
        if (m_moved || pane < 0 || !m_split->isVisible()) return;
        QList<int> sizes = m_split->sizes();
        int total = 0;
        for (int s : sizes) total += s;
        // The arithmetic gives the other pane all that is left, which works only with exactly two
        // panes and a splitter that already has a width.
        if (total <= 0 || sizes.size() != 2) return;
        // The cast is needed because QTreeView makes sizeHintForColumn protected. Room for the
        // vertical scroll bar is counted even while it is hidden, so its appearing cuts no entry.
        const int wanted = static_cast<const QAbstractItemView*>(m_tree)->sizeHintForColumn(0) + 2 * m_tree->frameWidth() +
                           m_tree->verticalScrollBar()->sizeHint().width() + 4;
        // With a total of 1000, a share of 0.4 and 520 wanted, the tree gets 400 and the other
        // pane 600.
        const int width = qBound(1, wanted, int(total * m_share));
        sizes[pane] = width;
        sizes[1 - pane] = total - width;
        m_split->setSizes(sizes);
    }

    QPointer<QSplitter> m_split;
    QTreeView* m_tree;
    double m_share;
    bool m_moved = false;
    bool m_pending = false;
};

}  // namespace

void fitpanetotree(QSplitter* split, QTreeView* tree, double maxshare) {
    if (split && tree) new TreePaneFit(split, tree, maxshare);
}

int titlewidth(const QWidget* window) {
    QString title = window->windowTitle();
    title.remove(QStringLiteral("[*]"));
    if (title.isEmpty()) return 0;
    QFont font = QApplication::font();
    font.setBold(true);
    return QFontMetrics(font).horizontalAdvance(title) + kCaptionButtons;
}

// Call it before the first showing; a direct call of fitwindow still fits the window.
void placesitself(QWidget* window) {
    if (window) window->setProperty(kFitted, true);
}

void fitwindow(QWidget* w) {
    if (!w) return;
    // Pending layout changes must be applied first, or the size hints could describe older
    // contents.
    if (QLayout* l = w->layout()) l->activate();
    QSize want = w->sizeHint().expandedTo(w->minimumSizeHint());
    if (!(w->windowFlags() & Qt::FramelessWindowHint)) want.setWidth(qMax(want.width(), titlewidth(w)));
    QSize size = w->size().expandedTo(want).expandedTo(w->minimumSize()).boundedTo(w->maximumSize());

    QScreen* screen = screenof(w);
    const QRect area = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
    // The screen limit comes after the content and title, so it wins over both: a free area of
    // 1920 by 1080 allows at most 1904 by 1032.
    size = size.boundedTo(area.size() - kFrame).expandedTo(QSize(1, 1));
    w->resize(size);

    // Centred on the owner's window when it is shown, else on the screen,
    // and kept whole on the screen.
    const QWidget* owner = w->parentWidget() ? w->parentWidget()->window() : nullptr;
    const QRect around = owner && owner->isVisible() ? owner->frameGeometry() : area;
    QPoint at = around.center() - QPoint(size.width() / 2, size.height() / 2);
    // The inner qMax keeps the upper bound from falling below the lower one when the window nearly
    // fills the screen; the left and top edges then stay visible.
    at.setX(qBound(area.left(), at.x(), qMax(area.left(), area.right() - size.width() - kFrame.width())));
    at.setY(qBound(area.top(), at.y(), qMax(area.top(), area.bottom() - size.height() - kFrame.height())));
    w->move(at);
}

void fitcolumns(QTreeView* list, int maxwidth) {
    if (!list || !list->model()) return;
    const int columns = list->model()->columnCount();
    // A little air after each text, so that columns do not run together.
    // The widths come from the texts and headings alone, never from what
    // the list was stretched to before: filled again, it asks the same.
    int needed = 2 * list->frameWidth() + 2;
    for (int c = 0; c < columns; ++c)
        if (!list->isColumnHidden(c)) {
            const int width = qMax(static_cast<const QAbstractItemView*>(list)->sizeHintForColumn(c),
                                   list->header()->sectionSizeHint(c)) +
                              12;
            list->setColumnWidth(c, width);
            needed += width;
        }
    // With a frame of 1 and columns asking 100 and 180, needed is 4 + 112 + 192 = 308. Beyond
    // maxwidth the columns keep their widths and only the list's minimum is capped.
    list->setMinimumWidth(qMin(needed, maxwidth));
}

void installwindowfitting(QApplication& app) {
    static FitOnFirstShow* filter = nullptr;
    // Further calls change nothing, so one filter serves the whole application.
    if (filter) return;
    filter = new FitOnFirstShow(&app);
    app.installEventFilter(filter);
}

}  // namespace gj::ui
