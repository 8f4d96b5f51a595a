#include "calc/forms/fee_file_view.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QCursor>
#include <QFrame>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QVBoxLayout>
#include <algorithm>

#include "project/project_session.h"

namespace gj::calc {

namespace {

// The name an item showed before an edit.
constexpr int kShownName = Qt::UserRole + 1;

void fill(QListWidget* list, const QList<FeeFileItem>& items) {
    if (!list) return;
    const QSignalBlocker quiet(list);  // refilling is no pick of the user's
    list->clear();
    for (const FeeFileItem& f : items) {
        auto* item = new QListWidgetItem(f.name, list);
        item->setData(Qt::UserRole, f.id);
        item->setData(kShownName, f.name);
        item->setFlags(item->flags() | Qt::ItemIsEditable);
    }
    if (list->count() > 0) list->setCurrentRow(0);
}

QListWidget* makelist(const char* name, QWidget* parent) {
    auto* list = new QListWidget(parent);
    list->setObjectName(QString::fromLatin1(name));
    list->setEditTriggers(QAbstractItemView::SelectedClicked | QAbstractItemView::EditKeyPressed);
    return list;
}

// The list shows the name the engine kept: the new one, the stored one
// after a cancelled edit, or the one shown before when nothing is stored.
void settext(QListWidget* list, QListWidgetItem* item, const QString& kept) {
    const QString name = kept.isEmpty() ? item->data(kShownName).toString() : kept;
    const QSignalBlocker quiet(list);
    item->setData(kShownName, name);
    item->setText(name);
}

// The width an editable combo needs to show `text` whole in its line edit:
// the text, the line edit's margins (2 px each side and one for the cursor,
// as QLineEdit draws), and what the style puts around the edit field (frame
// and arrow).
int comboroomfor(const QComboBox* combo, const QString& text) {
    QStyleOptionComboBox opt;
    opt.initFrom(combo);
    opt.editable = true;
    opt.frame = combo->hasFrame();
    opt.rect = QRect(0, 0, 1000, std::max(combo->height(), combo->sizeHint().height()));
    const QRect field = combo->style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, combo);
    int margins = 2 * 2 + 1;
    if (const QLineEdit* edit = combo->lineEdit())
        margins += edit->textMargins().left() + edit->textMargins().right();
    return combo->fontMetrics().horizontalAdvance(text) + margins + (opt.rect.width() - field.width()) + 2;
}

// A panel beside its grid, `base` wide, grows to show its combo's text
// whole, up to three times that; a text wider still shows its beginning.
void fitname(QWidget* panel, QComboBox* combo, int base, const QString& text) {
    combo->lineEdit()->setCursorPosition(0);
    if (base <= 0) return;
    panel->setFixedWidth(std::clamp(comboroomfor(combo, text), base, 3 * base));
}

}  // namespace

FeeProgramPanel::FeeProgramPanel(project::ProjectSession& session, QWidget* parent)
    : QWidget(parent), m_session(session) {
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(2);
    m_combo = new QComboBox(this);
    m_combo->setObjectName(QStringLiteral("ImageCombo1(0)"));
    m_combo->setEditable(true);
    m_combo->lineEdit()->setReadOnly(true);
    v->addWidget(m_combo);
    m_list = makelist("ListView1", this);
    v->addWidget(m_list, 1);
    connect(m_list, &QListWidget::itemClicked, this, &FeeProgramPanel::picked);
    connect(m_list, &QListWidget::itemChanged, this, &FeeProgramPanel::edited);
}

void FeeProgramPanel::setbasewidth(int width) {
    m_basewidth = width;
    setFixedWidth(width);
}

void FeeProgramPanel::showname(const QString& name) {
    if (!m_combo->isEditable()) return;
    m_combo->setEditText(name);
    // A name the panel cannot hold shows its beginning, never its end alone.
    fitname(this, m_combo, m_basewidth, name);
}

void FeeProgramPanel::picked(QListWidgetItem* item) {
    if (item) pickfeeprogram(m_session, item->data(Qt::UserRole).toString());
}

void FeeProgramPanel::edited(QListWidgetItem* item) {
    if (!item) return;
    settext(m_list, item, renamefeeprogram(m_session, item->data(Qt::UserRole).toString(), item->text()));
}

FeeSummaryPanel::FeeSummaryPanel(project::ProjectSession& session, QWidget* parent)
    : QWidget(parent), m_session(session) {
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(2);
    // The fee files of the window's library, by title (ImageCombo1(2)).
    m_combo = new QComboBox(this);
    m_combo->setObjectName(QStringLiteral("ImageCombo1(2)"));
    m_combo->setToolTip(QStringLiteral("选择取费文件"));
    m_combo->setEditable(true);
    m_combo->lineEdit()->setReadOnly(true);
    v->addWidget(m_combo);
    // The fee file in use is named whole, however it came into the combo
    // (the project's remembered file on opening, a pick, a file taken over).
    connect(m_combo, &QComboBox::editTextChanged, this,
            [this](const QString& text) { fitname(this, m_combo, m_basewidth, text); });
    // Its list names each fee file whole too, however narrow the combo.
    const auto fitlist = [this] {
        int widest = 0;
        for (int i = 0; i < m_combo->count(); ++i)
            widest = std::max(widest, m_combo->fontMetrics().horizontalAdvance(m_combo->itemText(i)));
        m_combo->view()->setMinimumWidth(widest + 4 * m_combo->style()->pixelMetric(QStyle::PM_DefaultFrameWidth) +
                                         m_combo->style()->pixelMetric(QStyle::PM_ScrollBarExtent) + 8);
    };
    connect(m_combo->model(), &QAbstractItemModel::rowsInserted, this, fitlist);
    connect(m_combo->model(), &QAbstractItemModel::modelReset, this, fitlist);
    m_list = makelist("ListView2", this);
    m_list->setContextMenuPolicy(Qt::CustomContextMenu);
    v->addWidget(m_list);
    connect(m_list, &QListWidget::itemClicked, this, &FeeSummaryPanel::picked);
    connect(m_list, &QListWidget::itemChanged, this, &FeeSummaryPanel::edited);
    connect(m_list, &QWidget::customContextMenuRequested, this, &FeeSummaryPanel::menu);
}

void FeeSummaryPanel::setbasewidth(int width) {
    m_basewidth = width;
    setFixedWidth(width);
    fitname(this, m_combo, m_basewidth, m_combo->currentText());
}

void FeeSummaryPanel::picked(QListWidgetItem* item) {
    if (item && m_list->count() > 0) pickfeesummary(m_session, item->data(Qt::UserRole).toString());
}

void FeeSummaryPanel::edited(QListWidgetItem* item) {
    if (!item) return;
    settext(m_list, item, renamefeesummary(m_session, item->data(Qt::UserRole).toString(), item->text()));
}

void FeeSummaryPanel::menu(const QPoint&) {
    // 取费管理 is the main window's menu; its tools go to the dispatcher.
    if (QMenu* popup = window()->findChild<QMenu*>(QStringLiteral("popjfgl")); popup && window() != this)
        popup->popup(QCursor::pos());
}

void showfeefilelists(QWidget* window, const FeeFileLists& lists) {
    if (!window) return;
    fill(window->findChild<QListWidget*>(QStringLiteral("ListView1")), lists.programs);
    fill(window->findChild<QListWidget*>(QStringLiteral("ListView2")), lists.summaries);
}

void installfeefileviews(std::function<QWidget*(project::ProjectSession&)> windowof) {
    FeeFileViews& v = feefileviews();
    v.listsloaded = [windowof](project::ProjectSession& s, const FeeFileLists& lists) {
        showfeefilelists(windowof(s), lists);
    };
    v.programshown = [windowof](project::ProjectSession& s, const QString& name) {
        QWidget* w = windowof(s);
        if (!w) return;
        if (auto* panel = w->findChild<FeeProgramPanel*>()) panel->showname(name);
        if (s.window.lowertab == 5)
            if (auto* frame = w->findChild<QFrame*>(QStringLiteral("Frame1(5)"))) frame->setVisible(true);
    };
}

}  // namespace gj::calc
