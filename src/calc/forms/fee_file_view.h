#pragma once
// The fee-file panels of the project window: beside the fee-program grid
// (mstj 6) the combo ImageCombo1(0) with the name of the program shown over
// ListView1 (the unit's sub-item fee programs); beside the fee-summary grid
// (mstj 13) the fee-file combo ImageCombo1(2) over ListView2 (the fee
// summary files, "默认取费" first). What the combos load is
// prices::imagecombo's (wired by prices::wireimagecombos). Each item
// keeps its fylist id as Qt::UserRole data. A click shows the file, a label
// edit renames it (an empty name keeps the stored one), a right click on
// ListView2 opens the main window's menu popjfgl (取费管理).
#include <QWidget>
#include <functional>

#include "calc/fee_files.h"

class QComboBox;
class QListWidget;
class QListWidgetItem;

namespace gj::project {
class ProjectSession;
}

namespace gj::calc {

class FeeProgramPanel : public QWidget {
    Q_OBJECT
public:
    FeeProgramPanel(project::ProjectSession& session, QWidget* parent = nullptr);
    QComboBox* imagecombo() const { return m_combo; }
    QListWidget* list() const { return m_list; }

    // The panel's width beside the grid; it grows past it only to show a
    // name whole.
    void setbasewidth(int width);
    // The name of the program shown (or "没有找到子目取费文件") in the
    // combo, whole: the panel takes the width the name needs, between its
    // base width and a limit; a name wider than the limit shows its
    // beginning.
    void showname(const QString& name);

private:
    void picked(QListWidgetItem* item);
    void edited(QListWidgetItem* item);

    project::ProjectSession& m_session;
    QComboBox* m_combo = nullptr;
    QListWidget* m_list = nullptr;
    int m_basewidth = 0;
};

class FeeSummaryPanel : public QWidget {
    Q_OBJECT
public:
    FeeSummaryPanel(project::ProjectSession& session, QWidget* parent = nullptr);
    QComboBox* imagecombo() const { return m_combo; }
    QListWidget* list() const { return m_list; }

    // The panel's width beside the fee summary; it grows past it only to
    // name the fee file in use (ImageCombo1(2)) whole, as FeeProgramPanel.
    void setbasewidth(int width);

private:
    void picked(QListWidgetItem* item);
    void edited(QListWidgetItem* item);
    void menu(const QPoint& pos);

    project::ProjectSession& m_session;
    QComboBox* m_combo = nullptr;
    QListWidget* m_list = nullptr;
    int m_basewidth = 0;
};

// Refills the two lists found under `window` (a missing list is passed
// over). ListView1 is emptied and, with programs, gets one item per program
// with the first selected; ListView2 gets the summary files with the first
// ("默认取费" or its new name) selected.
void showfeefilelists(QWidget* window, const FeeFileLists& lists);

// Shows what the engine shows of the fee files in the window that
// `windowof` finds for a session: the lists, the name of the program in
// ImageCombo1(0), and the program page's panel Frame1(5) when the lower
// tab shows that page.
void installfeefileviews(std::function<QWidget*(project::ProjectSession&)> windowof);

}  // namespace gj::calc
