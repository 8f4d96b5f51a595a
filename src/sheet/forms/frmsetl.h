#pragma once
// "隐藏\显示列" (Frmsetl): hides or shows the columns of the grid on the
// current upper tab, renames their captions and sets the sheets' row
// height (sheet/column_visibility.h does the reading and writing). Modal;
// opened by the main window's 列显示/隐藏 (miEycl).
#include <QDialog>

#include "sheet/column_visibility.h"

class QLineEdit;
class QListWidget;
class QToolButton;

namespace gj::project {
class ProjectSession;
}

namespace gj::sheet {

class Frmsetl : public QDialog {
    Q_OBJECT
public:
    Frmsetl(project::ProjectSession& session, QWidget* parent = nullptr);

    QLineEdit* captionbox() const { return m_caption; }
    QListWidget* columnlist() const { return m_list; }
    QLineEdit* rowheightbox() const { return m_rowheight; }
    QToolButton* okbutton() const { return m_ok; }
    const ColumnLayout& layout() const { return m_layout; }

    // Leaving the caption box: the rename.
    void renamecurrent();
    // OK: stores and closes.
    void accept() override;

private:
    void pick(int row);

    project::ProjectSession& m_session;
    ColumnLayout m_layout;
    QString m_remembered;  // the caption the box was filled with
    QLineEdit* m_caption = nullptr;
    QListWidget* m_list = nullptr;
    QLineEdit* m_rowheight = nullptr;
    QToolButton* m_ok = nullptr;
};

// Opens the dialog on the current window (nothing without one).
void showfrmsetl(QWidget* parent);
// Points the main window's miEycl at the dialog.
void installfrmsetl();

}  // namespace gj::sheet
