/*
 * Builds three dialogs in code and connects their OK buttons to functions that apply the input to
 * the project session. installrelateddialogs() registers one function per dialog, which copies the
 * request into the dialog and then runs it with exec(). Frmglde and Frmzmgl live for one call,
 * while Frmlist is kept per session and hidden between uses, so its combo choices carry over. OK
 * closes a dialog when the session function reports done; otherwise the dialog stays open.
 */
#include "libraries/forms/related_dialogs.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHash>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "platform/grid/grid_view.h"
#include "project/forms/project_window.h"
#include "project/project_session.h"
#include "sheet/row_engine_services.h"

namespace gj::libraries {

namespace {

// Cancel is wired to reject() here, but OK is returned unconnected, because each dialog must first
// run its own ok() and may have to stay open. The object names let a dialog find its buttons again
// with findChild().
QPushButton* addbuttons(QDialog* d, QVBoxLayout* layout, const char* okname, const char* cancelname) {
    auto* buttons = new QDialogButtonBox(d);
    QPushButton* ok = buttons->addButton(QStringLiteral("确定"), QDialogButtonBox::AcceptRole);
    QPushButton* cancel = buttons->addButton(QStringLiteral("取消"), QDialogButtonBox::RejectRole);
    ok->setObjectName(QString::fromLatin1(okname));
    ok->setToolTip(QStringLiteral("确定"));
    ok->setAutoDefault(false);
    cancel->setObjectName(QString::fromLatin1(cancelname));
    cancel->setToolTip(QStringLiteral("取消"));
    cancel->setAutoDefault(false);
    layout->addWidget(buttons);
    QObject::connect(cancel, &QPushButton::clicked, d, &QDialog::reject);
    return ok;
}

// Enter in a quantity box moves the focus to OK.
void entertook(QLineEdit* box, QPushButton* ok) {
    QObject::connect(box, &QLineEdit::returnPressed, ok, [ok] { ok->setFocus(); });
}

}  // namespace

// ---- 关联相关子目 ----

Frmglde::Frmglde(project::ProjectSession& session, QWidget* parent) : QDialog(parent), m_session(session) {
    setObjectName(QStringLiteral("Frmglde"));
    setWindowTitle(QStringLiteral("关联相关子目"));
    setModal(true);
    auto* layout = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("主子目工程量:"), this));
    m_quantity = new QLineEdit(QStringLiteral("1"), this);
    m_quantity->setObjectName(QStringLiteral("Text1(1)"));
    top->addWidget(m_quantity);
    for (int n = 0; n < 4; ++n) {
        auto* o = new QRadioButton(this);
        o->setObjectName(QStringLiteral("Option1(%1)").arg(n));
        // Buttons 0 and 1 start visible; the specialties read at the end of the constructor decide
        // about 1 to 3.
        o->setVisible(n < 2);
        connect(o, &QRadioButton::clicked, this, [this, n] { specialtyclicked(n); });
        m_options[size_t(n)] = o;
        top->addWidget(o);
    }
    m_options[0]->setText(QStringLiteral("全部"));
    top->addStretch();
    layout->addLayout(top);

    const QStringList headers{QString(), QStringLiteral("关联选择"), QStringLiteral("关联子目"),
                              QStringLiteral("关联系数"), QStringLiteral("特征名称"), QString()};
    for (int c = 0; c < 6; ++c) m_grid.setText(0, c, headers[c]);
    m_grid.setCheckBoxCol(1, true);
    // Columns 0 and 5 hold the placement and division of a row. They are hidden but kept in the
    // grid, because rows() reads them back when OK is pressed.
    m_grid.setColHidden(0, true);
    m_grid.setColHidden(5, true);
    m_grid.setColWidthTwips(2, 1400);
    m_grid.setColWidthTwips(4, 3600);
    m_grid.setEditable(true);
    m_view = new grid::GridView(&m_grid, this);
    m_view->setObjectName(QStringLiteral("Grid1"));
    m_view->setMinimumSize(520, 220);
    layout->addWidget(m_view);
    // Only the tick column takes the user's input.
    connect(&m_grid, &grid::GridData::beforeEdit, this, [](int, int col, bool& cancel) { cancel = col != 1; });

    m_selectall = new QCheckBox(QStringLiteral("是否全选"), this);
    m_selectall->setObjectName(QStringLiteral("Check1"));
    // The tick state is stored outside the dialog, so it carries over to the next one.
    // setChecked() does not emit clicked, so this line does not run selectallclicked().
    m_selectall->setChecked(relatedselectall());
    connect(m_selectall, &QCheckBox::clicked, this, [this](bool on) { selectallclicked(on); });
    layout->addWidget(m_selectall);
    m_ok = addbuttons(this, layout, "cmdqd(0)", "cmdqd(1)");
    connect(m_ok, &QPushButton::clicked, this, [this] {
        if (ok()) accept();
    });
    entertook(m_quantity, m_ok);

    m_specialties = relatedspecialties(session);
    // Specialty i goes to button i + 1, as button 0 stands for all of them. With four buttons at
    // most three specialties fit: i = 2 fills button 3, and i = 3 ends the loop.
    for (size_t i = 0; i < m_specialties.size() && i + 1 < m_options.size(); ++i) {
        m_options[i + 1]->setText(m_specialties[i].name);
        m_options[i + 1]->setVisible(true);
    }
    if (m_specialties.empty()) m_options[1]->setVisible(false);
}

void Frmglde::load(const QString& key, bool materialkey, const QString& coefficient, const QString& quantity,
                   const std::vector<RelatedItem>& rows) {
    // The key and coefficient must be in place before a specialty button or OK is used, since both
    // handlers read them from here.
    m_key = key;
    m_materialkey = materialkey;
    m_coefficient = coefficient;
    m_quantity->setText(quantity);
    // With the whole quantity selected, typing replaces it.
    m_quantity->selectAll();
    showrows(rows);
}

void Frmglde::showrows(const std::vector<RelatedItem>& rows) {
    // Row 0 is the header, so item i stands in row i + 1. Setting the count first also drops rows
    // left from a longer list; an empty list leaves the header alone.
    m_grid.setRowCount(1 + int(rows.size()));
    for (int i = 0; i < int(rows.size()); ++i) {
        const RelatedItem& it = rows[size_t(i)];
        const int r = i + 1;
        m_grid.setText(r, 0, it.placement);
        m_grid.setCheck(grid::CellRange::cell(r, 1), it.ticked ? grid::CheckState::Ticked : grid::CheckState::Cleared);
        m_grid.setText(r, 2, it.code);
        m_grid.setText(r, 3, it.coefficient);
        m_grid.setText(r, 4, it.feature);
        m_grid.setText(r, 5, it.division);
    }
}

std::vector<RelatedItem> Frmglde::rows() const {
    // The reverse of showrows(): the column numbers here and there must change together. Ticked
    // and cleared rows are both returned, with the tick as a flag.
    std::vector<RelatedItem> out;
    for (int r = 1; r < m_grid.rowCount(); ++r)
        out.push_back({m_grid.text(r, 0), m_grid.check(r, 1) == grid::CheckState::Ticked, m_grid.text(r, 2),
                       m_grid.text(r, 3), m_grid.text(r, 4), m_grid.text(r, 5)});
    return out;
}

void Frmglde::specialtyclicked(int n) {
    // With two specialties, n = 2 gives the id of entry 1, while n = 0 and n = 3 give an empty id;
    // the upper bound keeps the index inside the vector.
    const QString id = n == 0 || n > int(m_specialties.size()) ? QString() : m_specialties[size_t(n - 1)].id;
    // The rows are searched anew, so ticks the user set by hand are replaced by the result of the
    // search.
    showrows(findrelatedquotas(m_session, m_key, id, m_coefficient, relatedselectall()));
}

void Frmglde::selectallclicked(bool on) {
    // Stored first, so a later search by specialty starts from the same choice; the rows already
    // listed are changed in place.
    relatedselectall() = on;
    for (int r = 1; r < m_grid.rowCount(); ++r)
        m_grid.setCheck(grid::CellRange::cell(r, 1), on ? grid::CheckState::Ticked : grid::CheckState::Cleared);
}

// The quantity is passed on as trimmed text, without a numeric check here. The return value
// decides whether the dialog closes.
bool Frmglde::ok() { return applyrelateditems(m_session, m_key, m_materialkey, m_quantity->text().trimmed(), rows()).done; }

// ---- 子目制作 ----

Frmzmgl::Frmzmgl(project::ProjectSession& session, QWidget* parent) : QDialog(parent), m_session(session) {
    setObjectName(QStringLiteral("Frmzmgl"));
    setWindowTitle(QStringLiteral("子目制作"));
    setModal(true);
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    m_item = new QLineEdit(this);
    m_item->setObjectName(QStringLiteral("Text1(0)"));
    m_item->setMinimumWidth(360);
    m_quantity = new QLineEdit(this);
    m_quantity->setObjectName(QStringLiteral("Text1(1)"));
    form->addRow(QStringLiteral("子目制作:"), m_item);
    form->addRow(QStringLiteral("构件子目工程量:"), m_quantity);
    layout->addLayout(form);
    QPushButton* okb = addbuttons(this, layout, "Cmdsd(0)", "Cmdsd(1)");
    connect(okb, &QPushButton::clicked, this, [this] {
        if (ok()) accept();
    });
    entertook(m_quantity, okb);
}

bool Frmzmgl::ok() {
    // `produced` is not an input field: the caller sets it before exec(), and it goes along with
    // whatever item text the user leaves in the box.
    return makeproductionitem(m_session, m_item->text().trimmed(), produced, m_quantity->text().trimmed()).done;
}

// ---- 选择相关定额 ----

Frmlist::Frmlist(project::ProjectSession& session, QWidget* parent) : QDialog(parent), m_session(session) {
    setObjectName(QStringLiteral("Frmlist"));
    setWindowTitle(QStringLiteral("选择相关定额"));
    setModal(true);
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    const char* labels[4] = {"选择砼类别:", "石子粒径:", "选择子目:", "泵送类别:"};
    for (int n = 0; n < 4; ++n) {
        auto* c = new QComboBox(this);
        c->setObjectName(QStringLiteral("Combo1(%1)").arg(n));
        c->setMinimumWidth(n == 2 ? 360 : 200);
        m_combos[size_t(n)] = c;
        form->addRow(QString::fromUtf8(labels[n]), c);
    }
    m_quantity = new QLineEdit(this);
    m_quantity->setObjectName(QStringLiteral("Text1"));
    form->addRow(QStringLiteral("浇捣工程量(m3):"), m_quantity);
    layout->addLayout(form);
    QPushButton* okb = addbuttons(this, layout, "cmdqd(0)", "cmdqd(1)");
    // addbuttons() has already connected Cancel to reject(). That connection is removed, so that
    // hide() is the one slot of this dialog that Cancel calls.
    disconnect(findChild<QPushButton*>(QStringLiteral("cmdqd(1)")), nullptr, this, nullptr);
    connect(findChild<QPushButton*>(QStringLiteral("cmdqd(1)")), &QPushButton::clicked, this, &QDialog::hide);
    connect(okb, &QPushButton::clicked, this, [this] {
        // Hiding a dialog ends its exec() loop, so the caller continues while the form and its
        // combo choices stay in memory.
        if (ok()) hide();
    });
    entertook(m_quantity, okb);
    // Class and size determine the item list, so these two combos refill it. activated is emitted
    // for user choices and not for addItems(), which is why the constructor calls refillitems()
    // itself at the end.
    for (int n : {0, 1})
        connect(m_combos[size_t(n)], &QComboBox::activated, this, [this] { refillitems(); });

    const MixLists lists = mixlists(session);
    m_combos[0]->addItems(lists.classes);
    m_combos[1]->addItems(lists.sizes);
    m_combos[3]->addItems(lists.pumping);
    refillitems();
}

void Frmlist::refillitems() {
    // Clearing drops the former choice; the first item of the new list becomes current, or none if
    // the list is empty.
    m_combos[2]->clear();
    m_combos[2]->addItems(listmixitems(m_session, m_combos[0]->currentText(), m_combos[1]->currentText()));
}

bool Frmlist::ok() {
    // The size from combo 1 is not passed: it has its effect through the items that refillitems()
    // offered.
    return choosemixitem(m_session, m_combos[0]->currentText(), m_combos[2]->currentText(), m_combos[3]->currentText(),
                         produced, m_quantity->text().trimmed())
        .done;
}

Frmlist& frmlistof(project::ProjectSession& session, QWidget* owner) {
    // Keyed by the address of the session. When the owner deletes the form, its QPointer turns
    // null and the next call makes a new form in the same entry. The form keeps a reference to the
    // session, so it must not be used after the session is gone.
    static QHash<const project::ProjectSession*, QPointer<Frmlist>> forms;
    QPointer<Frmlist>& f = forms[&session];
    // `owner` counts just when the form is made; an existing form keeps its first one.
    if (!f) f = new Frmlist(session, owner);
    return *f;
}

void installrelateddialogs() {
    sheet::RowEngineDialogs& dl = sheet::defaultrowenginedialogs();
    dl.relateditems = [](project::ProjectSession& s, const sheet::RelatedItemsRequest& r) {
        Frmglde d(s, QApplication::activeWindow());
        d.load(r.key, r.materialkey, r.amounttag, r.quantitytext, r.rows);
        d.exec();
    };
    dl.makeitem = [](project::ProjectSession& s, const sheet::MakeItemRequest& r) {
        Frmzmgl d(s, QApplication::activeWindow());
        // The visible text and the tag travel separately, and both must be set before exec(),
        // because ok() reads them while the dialog runs.
        d.item()->setText(r.linktext);
        d.produced = r.linktag;
        d.quantity()->setText(r.quantitytext);
        d.exec();
    };
    dl.relatedquota = [](project::ProjectSession& s, const sheet::MakeItemRequest& r) {
        // Kept with its project window, so it goes when the window closes.
        QWidget* owner = project::ProjectWindow::windowof(&s);
        Frmlist& d = frmlistof(s, owner ? owner : QApplication::activeWindow());
        // The form still holds the values of its last use, so tags and quantity are set again at
        // each call; the combos are left as they were.
        d.quotatag = r.quotatag;
        d.produced = r.formtag;
        d.quantity()->setText(r.quantitytext);
        d.exec();
    };
}

}  // namespace gj::libraries
