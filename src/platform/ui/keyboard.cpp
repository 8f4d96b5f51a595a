/*
 * Adds keyboard behaviour to existing widgets through event filters, and edits the "&" marks in
 * captions. A filter object is a child of the pane or tree it serves, so it lives as long as that
 * widget and callers keep no pointer to it. Moving the focus into a pane and the caption helpers
 * hold no state.
 */
#include "platform/ui/keyboard.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QRegularExpression>
#include <QTreeWidget>

namespace gj::ui {

namespace {

// Alt plus a key, taken only while the keyboard is inside the pane.
class PaneKey : public QObject {
public:
    PaneKey(QWidget* pane, QAbstractButton* button, QAction* action, int key)
        : QObject(pane), m_pane(pane), m_button(button), m_action(action), m_key(key) {
        // The filter sits on the application because key events go to whichever child has the
        // focus, not to the pane itself.
        qApp->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::ShortcutOverride && event->type() != QEvent::KeyPress) return false;
        const auto* k = static_cast<QKeyEvent*>(event);
        // The keypad flag is masked out, so Alt with a keypad digit matches too, while Alt+Shift
        // with the key does not.
        if (k->key() != m_key || (k->modifiers() & ~Qt::KeypadModifier) != Qt::AltModifier) return false;
        // The application filter also sees the key on its way through objects that are not
        // widgets, such as the native window; those pass untouched.
        auto* w = qobject_cast<QWidget*>(watched);
        if (!w || !m_pane || !(w == m_pane || m_pane->isAncestorOf(w)) || !available()) return false;
        // Accepting the ShortcutOverride claims the key, so Qt delivers it as a KeyPress instead
        // of firing a shortcut with the same keys. The action therefore runs on the KeyPress
        // alone, once per press.
        event->accept();
        if (event->type() == QEvent::KeyPress) {
            if (m_button)
                m_button->click();
            else if (m_action)
                m_action->trigger();
        }
        return true;
    }

private:
    // A hidden or disabled target leaves the key unclaimed, so it keeps its ordinary meaning.
    bool available() const {
        if (m_button) return m_button->isVisible() && m_button->isEnabled();
        return m_action && m_action->isVisible() && m_action->isEnabled();
    }

    QPointer<QWidget> m_pane;
    QPointer<QAbstractButton> m_button;
    QPointer<QAction> m_action;
    int m_key;
};

bool shown(const QWidget* w, const QWidget* pane) { return w->isVisibleTo(pane) && w->isEnabled() && w->isVisible(); }

// A key that moves a tree's current entry: the tree's current entry after
// it is the one a person chose.
class KeyedCurrent : public QObject {
public:
    KeyedCurrent(QTreeWidget* tree, std::function<void(QTreeWidgetItem*)> act)
        : QObject(tree), m_tree(tree), m_act(std::move(act)) {
        tree->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != m_tree || event->type() != QEvent::KeyPress) return false;
        // The tree takes the key first (a key it leaves still goes on to the
        // widgets around it); what it made current is then acted on.
        QTreeWidgetItem* before = m_tree->currentItem();
        // The call goes through QObject because event() is protected in QTreeWidget but public
        // there. Calling it directly bypasses the event filters, so this one is not entered again;
        // returning true below stops Qt from giving the tree the same key twice.
        static_cast<QObject*>(m_tree)->event(event);
        QTreeWidgetItem* after = m_tree->currentItem();
        if (after && after != before) m_act(after);
        return true;
    }

private:
    QTreeWidget* m_tree;
    std::function<void(QTreeWidgetItem*)> m_act;
};

}  // namespace

void panekey(QWidget* pane, QAbstractButton* button, int key) { new PaneKey(pane, button, nullptr, key); }

void panekey(QWidget* pane, QAction* action, int key) { new PaneKey(pane, nullptr, action, key); }

// Tries targets in order: the pane itself if it is an item view, the child that last had the
// focus, the first usable item view inside, then the first Tab stop. False means the focus was not
// moved.
bool focusinto(QWidget* pane) {
    if (!pane || !pane->isVisible()) return false;
    if (qobject_cast<QAbstractItemView*>(pane) && pane->isEnabled() && pane->focusPolicy() != Qt::NoFocus) {
        pane->setFocus(Qt::OtherFocusReason);
        return true;
    }
    if (QWidget* last = pane->focusWidget(); last && last != pane && shown(last, pane) && last->focusPolicy() != Qt::NoFocus) {
        last->setFocus(Qt::OtherFocusReason);
        return true;
    }
    // A view squeezed to no height, as in a collapsed splitter, is passed over because its focus
    // would not be seen.
    for (QAbstractItemView* view : pane->findChildren<QAbstractItemView*>())
        if (shown(view, pane) && view->focusPolicy() != Qt::NoFocus && view->viewport()->height() > 0) {
            view->setFocus(Qt::OtherFocusReason);
            return true;
        }
    // The pane's focus chain, in the order Tab walks it.
    for (QWidget* w = pane->nextInFocusChain(); w && w != pane; w = w->nextInFocusChain()) {
        // The chain is a ring through the whole window, so widgets outside the pane turn up in it
        // and are skipped; the walk ends on coming back to the pane.
        if (!pane->isAncestorOf(w)) continue;
        if (shown(w, pane) && (w->focusPolicy() & Qt::TabFocus) == Qt::TabFocus) {
            w->setFocus(Qt::TabFocusReason);
            return true;
        }
    }
    return false;
}

void actonkeys(QTreeWidget* tree, std::function<void(QTreeWidgetItem*)> act) {
    if (tree && act) new KeyedCurrent(tree, std::move(act));
}

// Adds the letter in brackets: "Save..." with 's' becomes "Save(&S)...". A caption that already
// has an access key is returned unchanged, so applying this twice adds nothing.
QString withaccesskey(const QString& caption, QChar letter) {
    if (caption.isEmpty() || letter.isNull() || !accesskeyof(caption).isNull()) return caption;
    // A caption that ends in "..." keeps them after its letter.
    QString base = caption;
    QString dots;
    if (base.endsWith(QStringLiteral("..."))) {
        dots = QStringLiteral("...");
        base.chop(3);
    }
    return base + QStringLiteral("(&") + letter.toUpper() + QLatin1Char(')') + dots;
}

QString withoutaccesskey(const QString& caption) {
    static const QRegularExpression marked(QStringLiteral("\\(&[^&)]\\)"));
    QString text = caption;
    // Bracketed letters go first, brackets included; otherwise the loop below would turn
    // "Save(&S)" into "Save(S)".
    text.remove(marked);
    // A marked letter inside the caption: its "&" goes, a doubled "&&" is one.
    QString out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == QLatin1Char('&')) {
            if (i + 1 < text.size() && text[i + 1] == QLatin1Char('&')) out += text[++i];
            continue;
        }
        out += text[i];
    }
    return out;
}

QChar accesskeyof(const QString& caption) {
    for (qsizetype i = 0; i + 1 < caption.size(); ++i) {
        if (caption[i] != QLatin1Char('&')) continue;
        // A doubled "&&" is a literal ampersand, so both characters are stepped over: "A && &b"
        // gives 'B'. With no marked letter the result is a null QChar.
        if (caption[i + 1] == QLatin1Char('&')) {
            ++i;
            continue;
        }
        return caption[i + 1].toUpper();
    }
    return {};
}

}  // namespace gj::ui
