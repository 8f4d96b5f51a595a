#pragma once
// The guide-price window (Frmzdj, 建设工程材料指导价): a guide-price
// database (.zdj) of 价格文件 shown as a category tree, beside the pages of
// the service's guide-price lookup. The pages open in the desktop's web
// browser; the window keeps the addresses it opened, and 向前, 向后 and 刷新
// move through them. It is modeless; closing it hides it until the program
// shuts down.
#include <QList>
#include <QPointer>
#include <QUrl>
#include <QWidget>

#include "app/online_service.h"
#include "platform/db/database.h"

class QComboBox;
class QLineEdit;
class QListWidget;
class QSplitter;
class QToolBar;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace gj::app {

class Frmzdj : public QWidget {
    Q_OBJECT
public:
    Frmzdj(const OnlineContext& ctx, QWidget* owner = nullptr);
    ~Frmzdj() override;

    // The program's one guide-price window, made and loaded on first use,
    // then shown modeless with its tree.
    static Frmzdj* showwindow(const OnlineContext& ctx, QWidget* owner);
    static Frmzdj* instance();
    // Closes the window and its database for good (shutdown).
    static void unload();

    // Shows the guide-price page of a lookup (lb 0 to 5) in the browser.
    void findjg(int lb, const QString& text);
    // Loads 价格文件/<title>.zdj when it exists: tree, makers, and the page
    // (the first category page when none was opened yet). False, with the
    // window as it was, when there is no such readable database.
    bool loadzdj(const QString& title);
    // combo1 listed again from 价格文件 (after enquiry downloads); its text
    // stays.
    void refillcombo();
    // 向前, 向后, 刷新.
    void back();
    void forward();
    void refresh();

    const QList<QUrl>& pages() const { return m_pages; }
    int page() const { return m_page; }
    QComboBox* combo1() const { return m_combo; }
    QComboBox* findjgbox() const { return m_name; }
    QLineEdit* findggbox() const { return m_spec; }
    QComboBox* findcjbox() const { return m_maker; }
    QTreeWidget* tree1() const { return m_tree; }
    QListWidget* browser() const { return m_browser; }
    QSplitter* splitter() const { return m_splitter; }
    QToolBar* bar() const { return m_bar; }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void buildbar();
    void nodeclicked(QTreeWidgetItem* item);
    void search();
    void opencurrent();
    void showpages();

    OnlineContext m_ctx;
    db::Database m_zdj;
    QList<QUrl> m_pages;
    int m_page = -1;
    bool m_unloading = false;
    QToolBar* m_bar = nullptr;
    QComboBox* m_combo = nullptr;
    QComboBox* m_name = nullptr;
    QLineEdit* m_spec = nullptr;
    QComboBox* m_maker = nullptr;
    QTreeWidget* m_tree = nullptr;
    QListWidget* m_browser = nullptr;
    QSplitter* m_splitter = nullptr;
    static QPointer<Frmzdj> s_instance;
};

}  // namespace gj::app
