#pragma once
// 工程设置 (Frmycl): seven tabs over a SettingsForm. The widgets only show
// the form's state and pass clicks to the rules of project_settings.h; OK
// hands the form to applysettingsform.
#include <QDialog>
#include <QList>
#include <array>

#include "project/project_settings.h"

class QCheckBox;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTabWidget;

namespace gj::project {

class ProjectWindow;

class Frmycl : public QDialog {
    Q_OBJECT
public:
    Frmycl(ProjectSession& session, SettingsForm form, SettingsServices services, QWidget* parent = nullptr);

    const SettingsForm& form() const { return m_form; }
    QTabWidget* tabs() const { return m_tabs; }
    QCheckBox* check1(int i) const { return m_checks[size_t(i)]; }
    QListWidget* list1(int k) const { return m_lists[size_t(k)]; }
    QLineEdit* text1(int k) const { return m_names[size_t(k)]; }
    QLineEdit* text2(int k) const { return m_analysis[size_t(k)]; }
    QLineEdit* txtsj(int k) const { return k == 1 ? m_password1 : m_password2; }
    QPushButton* label3(int i) const { return m_colours[size_t(i)]; }
    const SettingsResult& result() const { return m_result; }

    // OK (cmdex(1)) and Cancel (cmdex(2)).
    void ok();

    // The colour chooser; the program's colour dialog unless replaced.
    std::function<std::optional<quint32>(quint32 current)> choosecolourdialog;

private:
    QWidget* buildlistpage(int k);
    QWidget* buildoptionpage(SettingsTab tab, QWidget* extra = nullptr);
    QWidget* buildprotectionpage();
    QWidget* buildanalysispage();
    void refresh();
    void onoption(int i);
    void oncolour(int i);

    ProjectSession& m_session;
    SettingsForm m_form;
    SettingsServices m_services;
    SettingsResult m_result;
    bool m_refreshing = false;

    QTabWidget* m_tabs = nullptr;
    std::array<QCheckBox*, kOptionCount> m_checks{};
    std::array<QListWidget*, 3> m_lists{};
    std::array<QLineEdit*, 3> m_names{};
    std::array<QLineEdit*, 3> m_analysis{};
    QLineEdit* m_password1 = nullptr;
    QLineEdit* m_password2 = nullptr;
    std::array<QPushButton*, 8> m_colours{};
};

// Opens 工程设置 for the window, modal, on settings tab `tab` (-1: the first).
void showprojectsettings(ProjectWindow& window, int tab);
// The services OK needs, acting on the window.
SettingsServices settingsservices(ProjectWindow& window);

}  // namespace gj::project
