#pragma once
// The price-file wizard window Frmnewjg ("价格文件向导"), modal over the main
// window, behind the tool 管理价格文件. It shows a PriceWizard
// (prices/price_wizard.h) and hands the file OK names to the price-file
// window (price_file_windows.h, showpricefile). Closing only hides it: the program
// keeps one until it shuts down, so the folder, list and boxes survive.
#include <QDialog>
#include <QPointer>
#include <memory>
#include <optional>

#include "prices/price_wizard.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QTabBar;
class QWidget;

namespace gj::prices {

class Frmnewjg : public QDialog {
    Q_OBJECT
public:
    Frmnewjg(const QString& programfolder, QWidget* parent = nullptr);
    ~Frmnewjg() override;

    // The program's one wizard, made (and loaded) on first use, shown modal.
    static void showWizard(const QString& programfolder, QWidget* owner);
    static Frmnewjg* instance();
    // Deletes the wizard for good (program shut-down).
    static void unload();

    PriceWizard& wizard() { return *m_wizard; }

    // The controls' actions, as the user triggers them.
    void settab(PriceWizard::Tab tab);  // TabStrip1
    void browse();                      // cmdqd(2)
    void ok();                          // cmdqd(0)
    void cancel();                      // cmdqd(1)
    void doubleclick(int entry);        // ListV1

    QTabBar* tabs() const { return m_tabs; }
    QComboBox* folderbox() const { return m_folder; }
    QListWidget* list() const { return m_list; }
    QLabel* listlabel() const { return m_listlabel; }
    QLineEdit* namebox() const { return m_name; }
    QComboBox* librarybox() const { return m_library; }
    QPlainTextEdit* basisbox() const { return m_basis; }

private:
    void showlist();
    void takeboxes();
    void handover(const std::optional<QString>& path);

    std::unique_ptr<PriceWizard> m_wizard;
    QTabBar* m_tabs = nullptr;
    QComboBox* m_folder = nullptr;
    QPushButton* m_browse = nullptr;
    QLabel* m_listlabel = nullptr;
    QListWidget* m_list = nullptr;
    QWidget* m_createboxes = nullptr;
    QLineEdit* m_name = nullptr;
    QComboBox* m_library = nullptr;
    QPlainTextEdit* m_basis = nullptr;
    static QPointer<Frmnewjg> s_instance;
};

}  // namespace gj::prices
