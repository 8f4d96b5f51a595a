#include "platform/grid/grid_view_delegate.h"

#include "platform/grid/grid_view.h"

#include <algorithm>
#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QRegularExpression>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QTableView>
#include <QToolButton>

#include "platform/grid/grid_item_model.h"
#include "platform/grid/grid_view.h"

namespace gj::grid {

namespace {

const char* kButtonEditorName = "gridCellButtonEditor";

// The editor widget an event target belongs to (the line of a button editor
// belongs to the editor around it).
QWidget* editorOf(QObject* object) {
    auto* w = qobject_cast<QWidget*>(object);
    if (!w) return nullptr;
    if (w->parentWidget() && w->parentWidget()->objectName() == QLatin1String(kButtonEditorName))
        return w->parentWidget();
    return w;
}

QLineEdit* lineOf(QWidget* editor) {
    if (auto* line = qobject_cast<QLineEdit*>(editor)) return line;
    if (editor->objectName() == QLatin1String(kButtonEditorName)) return editor->findChild<QLineEdit*>();
    return nullptr;
}

}  // namespace

GridViewDelegate::GridViewDelegate(GridData* grid, QObject* parent)
    : QStyledItemDelegate(parent), m_grid(grid) {}

bool GridViewDelegate::isOutlineCell(const QModelIndex& index) const {
    return m_grid && m_grid->outlineBar() && index.column() == m_grid->outlineCol() &&
           index.row() >= m_grid->fixedRows() && m_grid->nodeOf(index.row()) >= 0;
}

int GridViewDelegate::outlineIndent(const QModelIndex& index) const {
    if (!isOutlineCell(index)) return 0;
    const int r = index.row();
    const int level =
        m_grid->isNode(r) ? m_grid->outlineLevel(r) : m_grid->outlineLevel(m_grid->nodeOf(r)) + 1;
    return (level + 1) * kIndent;
}

QRect GridViewDelegate::outlineBoxRect(const QModelIndex& index, const QRect& cellRect) const {
    if (!isOutlineCell(index) || !m_grid->isNode(index.row()) || !m_grid->canCollapse(index.row())) return {};
    const int x = cellRect.left() + m_grid->outlineLevel(index.row()) * kIndent + (kIndent - kBox) / 2;
    const int y = cellRect.top() + (cellRect.height() - kBox) / 2;
    return QRect(x, y, kBox, kBox);
}

bool GridViewDelegate::showsCellButton(const QModelIndex& index) const {
    if (!m_grid || index.row() != m_grid->currentRow() || index.column() != m_grid->currentCol())
        return false;
    return m_grid->canEdit(index.row(), index.column()) &&
           m_grid->comboListAt(index.row(), index.column()).button;
}

QRect GridViewDelegate::cellButtonRect(const QModelIndex& index, const QRect& cellRect) const {
    if (!showsCellButton(index)) return {};
    const int w = std::min(18, cellRect.width() / 2);
    return QRect(cellRect.right() - w + 1, cellRect.top() + 1, w - 1, cellRect.height() - 2);
}

void GridViewDelegate::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const {
    QStyledItemDelegate::initStyleOption(option, index);
    if (index.data(GridItemModel::IsFixedRole).toBool()) {
        if (!index.data(Qt::BackgroundRole).isValid()) option->backgroundBrush = option->palette.button();
        // Headings are never shown as chosen: the cursor may rest on one
        // (a grid without data rows), but it reads as a heading.
        option->state &= ~(QStyle::State_Selected | QStyle::State_HasFocus);
    }
}

namespace {
// A text that is read as one token and loses its meaning when cut: an
// amount, a quantity, a code or a unit (14516.35, 010101002001, 100m3, t·km).
// Names and descriptions are not: their columns keep the width laid out.
bool istoken(const QString& text) {
    static const QRegularExpression token(QStringLiteral("^[-+0-9A-Za-z.,/()%*~·²³]{1,24}$"));
    return token.match(text).hasMatch();
}
}  // namespace

void GridViewDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                             const QModelIndex& index) const {
    QStyleOptionViewItem opt(option);
    bool beyond = false;  // the figure lies past the grid's right edge
    if (m_grid && index.row() >= m_grid->fixedRows()) {
        const auto* view = qobject_cast<const QTableView*>(option.widget);
        const QString shown = index.data(Qt::DisplayRole).toString();
        const bool wholetext = m_grid->isWholeTextCol(index.column()) && !shown.isEmpty();
        if (view && view->columnSpan(index.row(), index.column()) == 1 && (wholetext || istoken(shown))) {
            int needed = sizeHint(option, index).width();
            const QRect button = cellButtonRect(index, option.rect);
            if (!button.isNull()) needed += button.width();
            // A column of names grows up to half of what the view shows.
            if (wholetext && !istoken(shown)) needed = std::min(needed, std::max(option.rect.width(), view->viewport()->width() / 2));
            if (needed > option.rect.width()) emit cutOff(index.column(), needed);
            // A cell the grid's right edge cuts through, or the frozen
            // columns cover in part (the grid scrolled sideways), shows its
            // figure in what is left of it where it fits there whole. Where
            // it does not, the cell shows "…" (the figure is there, out of
            // sight): never part of the figure, which reads as another
            // ("11264." for 11264.35, "1061657…" for 1,061,657,403.50,
            // "000m3" for 1000m3).
            const int edge = view->viewport()->rect().right();
            int frozen = 0;
            if (qobject_cast<const GridView*>(view) && index.column() >= m_grid->fixedCols())
                for (int c = 0; c < m_grid->fixedCols(); ++c) frozen += view->columnWidth(c);
            QRect visible = opt.rect;
            if (visible.left() < frozen && visible.right() >= frozen) visible.setLeft(frozen);
            if (visible.left() <= edge && visible.right() > edge) visible.setRight(edge);
            if (visible != opt.rect) {
                opt.rect = visible;
                beyond = needed > opt.rect.width();
            }
        }
    }
    const int indent = outlineIndent(index);
    const QRect button = cellButtonRect(index, option.rect);
    if (indent > 0 || !button.isNull()) {
        // Background over the whole cell, content in what the indent and the
        // button leave.
        QStyleOptionViewItem bg(option);
        initStyleOption(&bg, index);
        if (bg.backgroundBrush.style() != Qt::NoBrush) painter->fillRect(option.rect, bg.backgroundBrush);
        opt.rect.adjust(indent, 0, button.isNull() ? 0 : -button.width(), 0);
    }
    if (beyond) {
        QStyleOptionViewItem mark(opt);
        initStyleOption(&mark, index);
        mark.text = QStringLiteral("…");
        const QWidget* w = option.widget;
        (w ? w->style() : QApplication::style())->drawControl(QStyle::CE_ItemViewItem, &mark, painter, w);
    } else {
        QStyledItemDelegate::paint(painter, opt, index);
    }

    const QRect box = outlineBoxRect(index, option.rect);
    if (!box.isNull()) {
        painter->save();
        painter->setPen(option.palette.color(QPalette::Dark));
        painter->setBrush(option.palette.base());
        painter->drawRect(box.adjusted(0, 0, -1, -1));
        painter->setPen(option.palette.color(QPalette::Text));
        const QPoint c = box.center();
        painter->drawLine(box.left() + 2, c.y(), box.right() - 2, c.y());
        if (m_grid->isCollapsed(index.row()))
            painter->drawLine(c.x(), box.top() + 2, c.x(), box.bottom() - 2);
        painter->restore();
    }
    if (!button.isNull()) {
        QStyleOptionButton b;
        b.rect = button;
        b.text = QStringLiteral("...");
        b.state = QStyle::State_Enabled | QStyle::State_Raised;
        const QWidget* w = option.widget;
        QStyle* style = w ? w->style() : QApplication::style();
        style->drawControl(QStyle::CE_PushButton, &b, painter, w);
    }
}

QSize GridViewDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    QSize s = QStyledItemDelegate::sizeHint(option, index);
    s.rwidth() += outlineIndent(index) + 4;
    return s;
}

QWidget* GridViewDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&,
                                        const QModelIndex& index) const {
    if (!m_grid) return nullptr;
    const int r = index.row(), c = index.column();
    // A check-box column is edited by ticking, not by typing.
    if (m_grid->isCheckBoxCol(c) && m_grid->effectiveCheck(r, c) != CheckState::None) return nullptr;
    m_grid->setCurrentCell(r, c);
    if (!m_grid->beginEdit(r, c)) return nullptr;
    auto* self = const_cast<GridViewDelegate*>(this);
    const ComboList list = m_grid->comboListAt(r, c);

    if (list.button) {
        auto* box = new QWidget(parent);
        box->setObjectName(QLatin1String(kButtonEditorName));
        box->setAutoFillBackground(true);
        auto* layout = new QHBoxLayout(box);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        auto* line = new QLineEdit(box);
        line->setFrame(false);
        auto* button = new QToolButton(box);
        button->setObjectName(QStringLiteral("gridCellButton"));
        button->setText(QStringLiteral("..."));
        button->setFocusPolicy(Qt::NoFocus);
        layout->addWidget(line, 1);
        layout->addWidget(button);
        box->setFocusProxy(line);
        line->installEventFilter(self);
        QPointer<GridData> grid = m_grid;
        connect(button, &QToolButton::clicked, box, [grid, r, c] {
            if (grid) grid->userCellButton(r, c);
        });
        return box;
    }
    if (!list.items.isEmpty()) {
        auto* combo = new QComboBox(parent);
        combo->setFrame(false);
        const int columns = std::max(1, list.columnCount());
        auto* model = new QStandardItemModel(int(list.items.size()), columns, combo);
        for (int i = 0; i < list.items.size(); ++i)
            for (int k = 0; k < list.items[i].size(); ++k)
                model->setItem(i, k, new QStandardItem(list.items[i][k]));
        combo->setModel(model);
        combo->setModelColumn(0);
        if (columns > 1) {
            auto* table = new QTableView(combo);
            table->horizontalHeader()->hide();
            table->verticalHeader()->hide();
            table->setSelectionBehavior(QAbstractItemView::SelectRows);
            table->setShowGrid(false);
            table->setWordWrap(false);
            combo->setView(table);
            table->resizeColumnsToContents();
            int width = 4;
            for (int k = 0; k < columns; ++k) width += table->columnWidth(k);
            table->setMinimumWidth(width + table->verticalScrollBar()->sizeHint().width());
        }
        combo->setEditable(list.editable);
        QPointer<GridData> grid = m_grid;
        connect(combo, &QComboBox::activated, self, [self, combo, grid](int i) {
            if (!grid) return;
            combo->setCurrentIndex(i);
            grid->pickComboEntry(i);
            self->commitAndClose(combo);
        });
        return combo;
    }
    auto* line = new QLineEdit(parent);
    line->setFrame(false);
    return line;
}

void GridViewDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const {
    const QString text = index.data(Qt::EditRole).toString();
    if (auto* combo = qobject_cast<QComboBox*>(editor)) {
        const int i = m_grid ? m_grid->comboListAt(index.row(), index.column()).indexOf(text) : -1;
        combo->setCurrentIndex(i);
        if (combo->isEditable()) combo->setEditText(text);
        return;
    }
    if (QLineEdit* line = lineOf(editor)) {
        line->setText(text);
        line->selectAll();
    }
}

void GridViewDelegate::setModelData(QWidget* editor, QAbstractItemModel* model,
                                    const QModelIndex& index) const {
    if (auto* combo = qobject_cast<QComboBox*>(editor)) {
        QString text;
        // The entry picked is read from the editor's own list: a handler of
        // the pick may have taken the grid's list away meanwhile.
        if (combo->isEditable())
            text = combo->currentText();
        else if (combo->currentIndex() >= 0)
            text = combo->itemText(combo->currentIndex());
        else
            text = index.data(Qt::EditRole).toString();
        model->setData(index, text, Qt::EditRole);
        return;
    }
    if (QLineEdit* line = lineOf(editor)) model->setData(index, line->text(), Qt::EditRole);
}

void GridViewDelegate::destroyEditor(QWidget* editor, const QModelIndex& index) const {
    if (editor && editor == m_committing) {
        editor->hide();
        m_released = true;
        return;
    }
    QStyledItemDelegate::destroyEditor(editor, index);
}

void GridViewDelegate::updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                                            const QModelIndex& index) const {
    QRect r = option.rect;
    r.setLeft(r.left() + outlineIndent(index));
    editor->setGeometry(r);
}

void GridViewDelegate::commitAndClose(QWidget* editor) {
    // Writing the text may open dialogs (a code's related items, then its
    // conversions) or reload the rows: the focus they take or the reload
    // lets the view close the editor meanwhile, and its deletion would run
    // in their loops under this very call. The editor lives until the
    // writing ends.
    const QPointer<QWidget> alive(editor);
    m_committing = editor;
    m_released = false;
    emit commitData(editor);
    m_committing = nullptr;
    const bool released = m_released;
    m_released = false;
    if (!alive) return;  // its view went with it
    if (released) {
        editor->deleteLater();
        if (m_grid && m_grid->isEditing()) m_grid->cancelEdit();
    } else {
        emit closeEditor(editor, QAbstractItemDelegate::NoHint);
    }
}

bool GridViewDelegate::eventFilter(QObject* object, QEvent* event) {
    if (event->type() == QEvent::KeyPress && m_grid) {
        auto* key = static_cast<QKeyEvent*>(event);
        QWidget* editor = editorOf(object);
        if (m_grid->userKeyInEditor(key->key())) return true;
        switch (key->key()) {
            case Qt::Key_Return:
            case Qt::Key_Enter:
                commitAndClose(editor);
                return true;
            case Qt::Key_Escape:
                emit closeEditor(editor, QAbstractItemDelegate::RevertModelCache);
                return true;
            default:
                break;
        }
        if (editor != object) return false;  // the line of a button editor types on its own
    }
    if (event->type() == QEvent::FocusOut && (editorOf(object) != object || (m_committing && editorOf(object) == m_committing)))
        return false;
    return QStyledItemDelegate::eventFilter(object, event);
}

}  // namespace gj::grid
