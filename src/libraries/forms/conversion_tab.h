#pragma once
// Tab 子目换算 of the quota library window: the conversion rules of the
// current quota item (ConversionEditor), every box written on each edit, in
// every mode of the window.
#include <QWidget>

#include "libraries/conversion_editor.h"

class QGroupBox;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace gj::libraries {

class ConversionTab : public QWidget {
    Q_OBJECT
public:
    explicit ConversionTab(QWidget* parent = nullptr);

    ConversionEditor& editor() { return m_editor; }
    // xsdehs: loads the item's rules and shows them.
    void xsdehs(const QString& code);
    // Shows the editor's state in the controls.
    void refresh();

    QLineEdit* texhs(int i) const { return m_box[i]; }
    QListWidget* list(int i) const { return m_list[i]; }
    QPushButton* command(int i) const { return m_command[i]; }
    QGroupBox* frame(int i) const { return m_frame[i]; }

private:
    ConversionEditor m_editor;
    QLineEdit* m_box[11] = {};
    QListWidget* m_list[2] = {};
    QPushButton* m_command[4] = {};
    QGroupBox* m_frame[5] = {};
    bool m_filling = false;
};

}  // namespace gj::libraries
