#pragma once
// The dialog 导入接口设置 of the import of .prj cost files
// (exchange/foreign/prj_import.h): the specialty (专业类别), the sheet to
// fill (导入类型) and four boxes saying what else to import, all unticked
// at the start. OK sets the tag to "1" and hides the dialog; Cancel only
// hides it, so an empty tag means cancelled.
#include <QDialog>

#include "exchange/foreign/prj_import.h"

class QCheckBox;
class QGroupBox;
class QPushButton;
class QRadioButton;

namespace gj::exchange {

class Frmzhwj : public QDialog {
    Q_OBJECT
public:
    explicit Frmzhwj(QWidget* parent = nullptr);

    QRadioButton* option1(int i) const { return m_option1[i]; }
    QRadioButton* option2(int i) const { return m_option2[i]; }
    QCheckBox* check1(int i) const { return m_check1[i]; }
    QPushButton* cmdsd(int i) const { return m_cmdsd[i]; }
    QString tag() const { return m_tag; }

    // The options as the import presets them (the boxes as given).
    void preset(const PrjChoices& choices);
    // What the dialog shows now.
    PrjChoices choices() const;
    // The click of Cmdsd(index): 0 OK, 1 Cancel.
    void cmdsdclick(int index);

    // Shows a new dialog modally over `parent` with the choices preset;
    // true and the choices taken after OK, false after Cancel.
    static bool choose(PrjChoices& choices, QWidget* parent);

private:
    QRadioButton* m_option1[3] = {};
    QRadioButton* m_option2[3] = {};
    QCheckBox* m_check1[4] = {};
    QPushButton* m_cmdsd[2] = {};
    QString m_tag;
};

// Installs the dialog as the .prj import's chooser (commandhooks().frmzhwj),
// shown over the active window.
void installfrmzhwj();

}  // namespace gj::exchange
