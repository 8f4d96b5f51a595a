#pragma once
// The quick wizard's tabs 现存 (existing files) and 最新 (recent files) as
// page widgets, and the recovery dialog 恢复上次文件. The wizard hosts the
// pages; each page says which file its OK button (or a double click) opens,
// and the wizard hands it to opengcfile.
#include <QDialog>
#include <QWidget>
#include <functional>

#include "app/recovery.h"

class QComboBox;
class QFileSystemModel;
class QLabel;
class QPushButton;
class QTreeView;
class QTreeWidget;
class QTreeWidgetItem;

namespace gj::db {
class Database;
}

namespace gj::app {

class Frmcopy;
class Frmnewg;

// 现存: the folder box Combo2 with its history, the folder tree Dir1, the
// file list ListV1(0) and the buttons 新建, 删除, 更名 and 复制.
class ExistingFilesPage : public QWidget {
    Q_OBJECT
public:
    explicit ExistingFilesPage(const QString& programfolder, QWidget* parent = nullptr);
    ~ExistingFilesPage() override;

    // Shows a folder: the box's text, the tree's folder and the file list.
    void setfolder(const QString& folder);
    QString folder() const;
    // The folder history (remembered choice 浏览) read into and out of the box.
    void sethistory(const QString& value);
    QString history() const;
    // Fills the list again when the number of project files changed (the
    // tab was chosen).
    void refreshifchanged();

    // Folder mode after a click in the tree, file mode after one in the list.
    bool foldermode() const { return m_foldermode; }
    // The selected title; empty when none.
    QString selectedtitle() const;
    // The file OK opens; empty without a selected item with text.
    QString okpath() const;

    // The buttons.
    void newfolder();
    void deleteselected();
    void renameselected();
    void copyselected();

    // The dialogs the buttons ask (replaceable for tests).
    std::function<QString(const QString& caption, const QString& text)> namedialog;
    std::function<bool(QString& number, QString& name)> copydialog;

    QComboBox* combo2() const { return m_combo; }
    QTreeView* dir1() const { return m_tree; }
    QTreeWidget* list() const { return m_list; }
    QPushButton* command1(int index) const;

signals:
    void openrequested(const QString& path);

private:
    void filllist();
    void onfolderbox();

    QString m_home;
    QComboBox* m_combo = nullptr;
    QTreeView* m_tree = nullptr;
    QFileSystemModel* m_model = nullptr;
    QTreeWidget* m_list = nullptr;
    QPushButton* m_buttons[5] = {};
    Frmnewg* m_newg = nullptr;
    Frmcopy* m_copy = nullptr;
    bool m_foldermode = false;
};

// 最新: the recent list ListV1(2) (名称, 大小, 日期, 备注 = full path).
class RecentFilesPage : public QWidget {
    Q_OBJECT
public:
    explicit RecentFilesPage(QWidget* parent = nullptr);
    // Reads the list from the region database (purging gone files) and
    // shows the first four in the main menu.
    void fill(db::Database* systemdb);
    // The tab was chosen: fills the list when an opening marked it.
    void reloadifmarked(db::Database* systemdb);
    QString okpath() const;
    QTreeWidget* list() const { return m_list; }

signals:
    void openrequested(const QString& path);

private:
    QTreeWidget* m_list = nullptr;
};

// 恢复上次文件: the working copies nobody holds, ticked; 恢复(&S) moves the
// ticked ones into 我的工程文件, 取消(&Q) leaves them.
class Frmhf : public QDialog {
    Q_OBJECT
public:
    // Offers the left copies of the program folder but those in `except`.
    explicit Frmhf(const QString& programfolder, QWidget* parent = nullptr, const QStringList& except = {});
    // Whether there is anything to offer.
    bool hascopies() const;
    // Shows the dialog modally when there are copies to offer. What the
    // user does not restore (unticked, or 取消) is declined: the sweep may
    // delete it.
    static void offer(const QString& programfolder, QWidget* parent = nullptr, const QStringList& except = {});

    QTreeWidget* list() const { return m_list; }
    QPushButton* restorebutton() const { return m_restore; }
    QPushButton* cancelbutton() const { return m_cancel; }

private:
    void restore();
    void decline();
    QList<RecoverableCopy> items(bool ticked) const;

    QString m_home;
    QTreeWidget* m_list = nullptr;
    QPushButton* m_restore = nullptr;
    QPushButton* m_cancel = nullptr;
};

}  // namespace gj::app
