#pragma once
// The window "图形公式计算": the formula tree of the library, the formula's
// picture, its variable sheet, and the boxes 计算公式, 计算过程, 数量 and
// 结果 with the button 计算. The state and the work are the
// GraphicFormulaPad's (calc/graphic_formulas.h); this window shows it.
//
// One window for the program, opened modally by the tool mifgs; closing
// only hides it (what it shows stays for the next opening) until the
// program shuts down and unloads it.
#include <QDialog>
#include <QPointer>

#include "calc/graphic_formulas.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;

namespace gj::grid {
class GridView;
}

namespace gj::calc {

class Forgs : public QDialog {
    Q_OBJECT
public:
    // Opens the library (when the file exists) and fills the tree.
    explicit Forgs(QWidget* parent = nullptr, const std::optional<QString>& library = formulalibraryfile());
    ~Forgs() override;

    // The program's one window, made on first use over owner, shown modally.
    static void showModal(QWidget* owner = nullptr);
    // The window when one has been made, made when asked (for the quantity
    // tab, which shows a line's formula in it before showing it).
    static Forgs* instance(QWidget* owner = nullptr);
    // Closes and deletes the window for good (program shut-down).
    static void unload();

    GraphicFormulaPad& pad() { return m_pad; }
    // xsgs: shows the formula of that name.
    void xsgs(const QString& name);
    // Shows a formula as a quantity line recorded it.
    void showline(const FormulaRecord& record, const QString& process, const QString& result);
    // 计算: calculates; hides the window when the result went into the
    // current quantity line.
    void calculate();
    // Double-click on the picture: asks for an image file (BMP, ICO, RLE,
    // PNG) and shows it as the formula's picture.
    void pickpicture();

    QTreeWidget* tree() const { return m_tree; }
    grid::GridView* sheetview() const { return m_sheetview; }
    QLabel* picturebox() const { return m_picture; }
    QLineEdit* namebox() const { return m_name; }
    QLineEdit* formulabox() const { return m_formula; }
    QLineEdit* processbox() const { return m_process; }
    QLineEdit* quantitybox() const { return m_quantity; }
    QLineEdit* resultbox() const { return m_result; }
    QPushButton* calculatebutton() const { return m_calculate; }

protected:
    void closeEvent(QCloseEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void filltree();
    void showpad();   // the pad's boxes, sheet and picture into the widgets
    void takeboxes(); // the widgets' texts into the pad's boxes
    void onnode();

    GraphicFormulaPad m_pad;
    QTreeWidget* m_tree = nullptr;
    QLineEdit* m_name = nullptr;
    QLabel* m_picture = nullptr;
    grid::GridView* m_sheetview = nullptr;
    QLineEdit* m_formula = nullptr;
    QLineEdit* m_process = nullptr;
    QLineEdit* m_quantity = nullptr;
    QLineEdit* m_result = nullptr;
    QPushButton* m_calculate = nullptr;
    bool m_unloading = false;
    static QPointer<Forgs> s_instance;
};

}  // namespace gj::calc
