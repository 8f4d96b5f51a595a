#include "prices/forms/price_bar.h"

#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>

#include "platform/grid/grid_data.h"
#include "platform/grid/grid_view.h"
#include "project/project_session.h"
#include "sheet/forms/frmscdj.h"

namespace gj::prices {

namespace {

// A file combo takes the window's current list when it is opened (files
// may have come since: a download, a new price file), keeping its text.
class FileListRefresh : public QObject {
public:
    FileListRefresh(QComboBox* combo, std::function<QStringList()> files)
        : QObject(combo), m_combo(combo), m_files(std::move(files)) {
        m_combo->installEventFilter(this);
        refresh();
    }
    void refresh() {
        const QStringList files = m_files();
        QStringList shown;
        for (int i = 0; i < m_combo->count(); ++i) shown << m_combo->itemText(i);
        if (shown == files) return;
        const QString text = m_combo->currentText();
        const QSignalBlocker quiet(m_combo);
        m_combo->clear();
        m_combo->addItems(files);
        if (m_combo->isEditable())
            m_combo->setEditText(text);
        else
            m_combo->setCurrentIndex(m_combo->findText(text));
    }

protected:
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::MouseButtonPress || e->type() == QEvent::KeyPress) refresh();
        return false;
    }

private:
    QComboBox* m_combo;
    std::function<QStringList()> m_files;
};

// A file combo applies a file only when the user picks it from its open
// list. The combo shows the project's remembered file as its text, which
// need not be its current entry; when its edit field then loses the focus
// (the user moves to another project window, which hides this one) Qt
// takes that text as finished editing and reports it chosen, and the
// wheel turned over the combo, an arrow key or Enter in it choose an entry
// too: prices taken, or "是否更新当前取费程序？" asked, though no file was
// chosen. Alt+Down and F4 still open the list, where the keys choose as
// usual.
class PickedFromListOnly : public QObject {
public:
    explicit PickedFromListOnly(QComboBox* combo) : QObject(combo), m_combo(combo) {
        combo->installEventFilter(this);
        if (combo->lineEdit()) combo->lineEdit()->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Wheel) return true;
        if (e->type() == QEvent::FocusOut) {
            // The entry that reads as the text becomes the current one,
            // quietly: the focus leaving then finds nothing to choose.
            if (QLineEdit* edit = m_combo->lineEdit()) {
                const int at = m_combo->findText(edit->text());
                if (at >= 0 && at != m_combo->currentIndex()) {
                    const QSignalBlocker quiet(m_combo);
                    m_combo->setCurrentIndex(at);
                }
            }
            return false;
        }
        if (e->type() != QEvent::KeyPress) return false;
        const auto* k = static_cast<QKeyEvent*>(e);
        const bool opens =
            (k->modifiers() & Qt::AltModifier) && (k->key() == Qt::Key_Up || k->key() == Qt::Key_Down);
        static const QList<int> choosing = {Qt::Key_Up,   Qt::Key_Down, Qt::Key_PageUp, Qt::Key_PageDown,
                                            Qt::Key_Home, Qt::Key_End,  Qt::Key_Return, Qt::Key_Enter};
        return !opens && choosing.contains(k->key());
    }

private:
    QComboBox* m_combo;
};

int px(int twips) { return grid::twipsToPixels(twips); }

}  // namespace

QWidget* makepricebar(project::ProjectSession& session, QWidget* parent) {
    auto* bar = new QWidget(parent);
    bar->setObjectName(QStringLiteral("pricebar"));
    auto* h = new QHBoxLayout(bar);
    h->setContentsMargins(4, 0, 4, 0);
    auto* label = new QLabel(QStringLiteral("价格文件:"), bar);
    auto* combo = new QComboBox(bar);
    combo->setObjectName(QStringLiteral("ImageCombo1(1)"));
    // Shows the remembered name even when its file is not listed.
    combo->setEditable(true);
    combo->lineEdit()->setReadOnly(true);
    combo->setToolTip(QStringLiteral("选择价格文件"));
    combo->setMinimumContentsLength(16);
    combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    label->setBuddy(combo);
    h->addWidget(label);
    h->addWidget(combo);
    h->addStretch(1);
    return bar;
}

QPoint choiceposition(const QRect& window, int gridheight, const QSize& dialog) {
    return {window.left() + window.width() - dialog.width() - px(100),
            window.top() + px(2050) + gridheight - dialog.height()};
}

FrmscdjChooser::FrmscdjChooser(QWidget* window, QWidget* summarygrid) : m_window(window), m_grid(summarygrid) {}

FrmscdjChooser::~FrmscdjChooser() { delete m_dialog.data(); }

void FrmscdjChooser::offer(project::ProjectSession& session, int row, const QStringList& items) {
    if (!m_window) return;
    if (auto* view = qobject_cast<grid::GridView*>(m_grid.data()))
        view->scrollTo(view->cellIndex(row, view->grid()->currentCol()));
    if (!m_dialog) m_dialog = new sheet::Frmscdj(session, m_window->window());
    m_dialog->fill(items);
    m_dialog->move(choiceposition(QRect(m_window->mapToGlobal(QPoint(0, 0)), m_window->size()),
                                  m_grid ? m_grid->height() : 0, m_dialog->size()));
    m_dialog->exec();
}

void wireimagecombos(project::ProjectSession& session, QWidget* window, QWidget* summarygrid,
                     std::function<void()> showfirstcategory) {
    const std::function<QStringList()> lists[] = {
        nullptr,
        [&session] { return session.libraries.pricefiles; },
        [&session] { return session.libraries.feefiles; },
    };
    for (int index = 0; index < 3; ++index) {
        auto* combo = window->findChild<QComboBox*>(QStringLiteral("ImageCombo1(%1)").arg(index));
        if (!combo) continue;
        if (lists[index]) new FileListRefresh(combo, lists[index]);
        new PickedFromListOnly(combo);
        QPointer<QWidget> w(window), grid(summarygrid);
        QObject::connect(combo, &QComboBox::activated, combo,
                         [&session, combo, index, w, grid, showfirstcategory](int item) {
                             if (!w || item < 0) return;
                             const QString text = combo->itemText(item);
                             // A price file goes to the first category's rows.
                             if (index == 1 && showfirstcategory && pricefileofname(session, text))
                                 showfirstcategory();
                             FrmscdjChooser chooser(w, grid);
                             imagecombo(session, index, text, chooser);
                         });
    }
}

}  // namespace gj::prices
