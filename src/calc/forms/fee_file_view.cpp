#include "calc/forms/fee_file_view.h"

#include <QComboBox>
#include <QCursor>
#include <QFrame>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QVBoxLayout>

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
    m_list = makelist("ListView2", this);
    m_list->setContextMenuPolicy(Qt::CustomContextMenu);
    v->addWidget(m_list);
    connect(m_list, &QListWidget::itemClicked, this, &FeeSummaryPanel::picked);
    connect(m_list, &QListWidget::itemChanged, this, &FeeSummaryPanel::edited);
    connect(m_list, &QWidget::customContextMenuRequested, this, &FeeSummaryPanel::menu);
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
        if (auto* combo = w->findChild<QComboBox*>(QStringLiteral("ImageCombo1(0)")); combo && combo->isEditable())
            combo->setEditText(name);
        if (s.window.lowertab == 5)
            if (auto* frame = w->findChild<QFrame*>(QStringLiteral("Frame1(5)"))) frame->setVisible(true);
    };
}

}  // namespace gj::calc
