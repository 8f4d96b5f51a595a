/*
 * Offers a list of market prices and hands the text of the chosen one to pickmarketprice along
 * with the session. fill replaces the items and selects the first, so Enter works at once.
 * Double-click and Enter both end in pick, which hides the form even when there is no item to
 * take.
 */
#include "sheet/forms/frmscdj.h"

#include <QGroupBox>
#include <QKeyEvent>
#include <QListWidget>
#include <QVBoxLayout>

#include "sheet/market_price_pick.h"

namespace gj::sheet {

Frmscdj::Frmscdj(project::ProjectSession& session, QWidget* parent)
    : QDialog(parent, Qt::FramelessWindowHint | Qt::Dialog), m_session(session) {
    setObjectName(QStringLiteral("Frmscdj"));
    auto* frame = new QGroupBox(QStringLiteral("选择市场价格"), this);
    m_list = new QListWidget(frame);
    m_list->setObjectName(QStringLiteral("List2"));
    auto* inner = new QVBoxLayout(frame);
    inner->addWidget(m_list);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(2, 2, 2, 2);
    outer->addWidget(frame);
    // Key presses go to the focused list, not to the dialog, so they have to be caught on the list
    // itself.
    m_list->installEventFilter(this);
    connect(m_list, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* item) {
        pick(item);
        if (parentWidget()) parentWidget()->activateWindow();
    });
    resize(220, 180);
}

void Frmscdj::fill(const QStringList& items) {
    m_list->clear();
    m_list->addItems(items);
    if (m_list->count() > 0) m_list->setCurrentRow(0);
}

// Keys on List2: Esc hides the form, Enter picks; others go to the list.
bool Frmscdj::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_list && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Escape) {
            hide();
            return true;
        }
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            pick(m_list->currentItem());
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void Frmscdj::pick(QListWidgetItem* item) {
    // A null item means the list was empty: no price is set and the form just closes.
    if (item) pickmarketprice(m_session, item->text());
    hide();
}

}  // namespace gj::sheet
