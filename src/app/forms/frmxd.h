#pragma once
// The quick wizard window 快速向导 (Frmxd): tab 新建 shows the create tab's
// state of QuickWizard and makes a project from a template; tabs 现存 and 最新
// host the pages of open_pages.h. Loaded once at start, hidden between uses,
// shown modal by the new and open commands.
#include <QDialog>
#include <array>
#include <functional>
#include <memory>

#include "app/open_project.h"
#include "app/quick_wizard.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QTreeWidget;

namespace gj::db {
class Database;
}
namespace gj::project {
class WindowSlots;
}

namespace gj::app {

class ExistingFilesPage;
class RecentFilesPage;

class Frmxd : public QDialog {
    Q_OBJECT
public:
    Frmxd(const QString& programfolder, db::Database* systemdb, QWidget* parent = nullptr);
    ~Frmxd() override;

    // The load: the engine's steps, the recovery dialog (offering every
    // left copy but that of the command line's file, which its opening
    // takes up), the recent list, the folder history, the status combos and
    // the bars' style. False when no library is there.
    bool loadwizard(const ProductConfig& config, const QString& regioncode, const QString& productname,
                    const QString& commandlinefile);
    // The new and open commands: name cleared, the create tab as the
    // wizard first offers it (QuickWizard::restart), tab 0 or 1 chosen.
    void showtab(int tab);
    // Cmdsd(0).
    void pressok();
    // The remembered choices into the region database.
    void saveremembered();
    // The program ends: the choices are saved and systemdb closes.
    void unloadatshutdown();

    QuickWizard& engine() { return *m_engine; }
    // Opens a file (opengcfile of the program by default).
    std::function<OpenGcResult(const QString& path)> opener;
    project::WindowSlots* windows = nullptr;

    QTabWidget* sstab1() const { return m_tabs; }
    QPushButton* cmdsd(int i) const { return m_cmdsd[i]; }
    QTreeWidget* listv1(int i) const { return i == 1 ? m_libraries : m_lists; }
    QComboBox* combo1(int i) const { return m_combo[i]; }
    QRadioButton* optsz(int i) const { return m_opt[i]; }
    QLineEdit* text1() const { return m_name; }
    QLabel* banner() const { return m_banner; }
    ExistingFilesPage* existingpage() const { return m_existing; }
    RecentFilesPage* recentpage() const { return m_recent; }

protected:
    void closeEvent(QCloseEvent* event) override;
    // The keyboard starts where typing begins: the project's name on 新建,
    // the list of files on the other tabs.
    void showEvent(QShowEvent* event) override;
    void reject() override;

private:
    void buildcreatetab(QWidget* page);
    void showstate();
    void takestate();
    void chooselibrary();
    void chooselist();
    void choosetemplate();
    void tabchanged(int index);

    QString m_home;
    db::Database* m_systemdb = nullptr;
    std::unique_ptr<QuickWizard> m_engine;
    QTabWidget* m_tabs = nullptr;
    QPushButton* m_cmdsd[2] = {};
    QLabel* m_banner = nullptr;
    std::array<QRadioButton*, 7> m_opt{};
    QTreeWidget* m_libraries = nullptr;
    QTreeWidget* m_lists = nullptr;
    std::array<QComboBox*, 6> m_combo{};
    std::array<QLabel*, 8> m_label{};
    QPushButton* m_browse = nullptr;
    QLineEdit* m_name = nullptr;
    ExistingFilesPage* m_existing = nullptr;
    RecentFilesPage* m_recent = nullptr;
    bool m_filling = false;
};

// Puts the wizard into the start sequence and the new and open commands:
// loadwizard makes and loads it over the main window, showwizard shows it
// modal, the program's end saves its choices and closes systemdb.
void installquickwizard(const QString& programfolder, const QString& commandlinefile,
                        std::function<QWidget*()> mainwindow);
// The installed wizard, nullptr before the load.
Frmxd* quickwizard();
// Removes it (tests).
void removequickwizard();

}  // namespace gj::app
