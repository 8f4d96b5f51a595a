/*
 * Lets the user choose which rows a report query returns and how its name column is built, and
 * rewrites the query to match. The constructor parses the query into a RowSelection and presets
 * ten check boxes and an expression line from it; selection() reads the same widgets back. ok()
 * checks that selection, applies it to the original query and stores the result. Until ok()
 * succeeds, m_result stays equal to the query passed in.
 */
#include "reports/forms/frmfxset.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/db/database.h"
#include "platform/ui/messages.h"
#include "reports/forms/dialog_buttons.h"
#include "reports/row_selection.h"

namespace gj::reports {

namespace {

// The position here is the box number used throughout: ticks in the constructor, the group lists,
// compose() and selection() must all follow the same order.
const char* const kCaptions[] = {"输出分部工程", "输出清单子目", "输出定额子目", "输出分部分项", "输出措施项目",
                                 "输出工程名称", "输出项目特征", "输出工作内容", "输出单项工程", "合价为0不输出"};

}  // namespace

Frmfxset::Frmfxset(db::Database& db, const QString& query, QWidget* parent)
    : QDialog(parent), m_db(db), m_query(query), m_result(query) {
    setObjectName(QStringLiteral("Frmfxset"));
    setWindowTitle(QStringLiteral("分项工程设置"));
    for (int n = 0; n < 10; ++n) {
        auto* b = new QCheckBox(QString::fromUtf8(kCaptions[n]), this);
        b->setObjectName(QStringLiteral("Check1(%1)").arg(n));
        m_boxes[size_t(n)] = b;
    }
    auto* v = new QVBoxLayout(this);
    // Boxes appear in the order listed, not by number, so 输出行 starts with box 8. A box left out of
    // every group would get no place in the layout.
    auto group = [this, v](const char* title, std::initializer_list<int> boxes) {
        auto* g = new QGroupBox(QString::fromUtf8(title), this);
        auto* l = new QHBoxLayout(g);
        for (int n : boxes) l->addWidget(box(n));
        l->addStretch(1);
        v->addWidget(g);
        return g;
    };
    group("输出表格", {3, 4});
    group("输出行", {8, 0, 1, 2, 9});
    QGroupBox* names = group("名称栏", {5, 6, 7});
    m_expression = new QLineEdit(this);
    m_expression->setObjectName(QStringLiteral("Text1"));
    m_expression->setMinimumWidth(420);
    names->layout()->addWidget(m_expression);
    QPushButton* okbutton = okcancelrow(this, v, QStringLiteral("cmdqd(0)"), QStringLiteral("cmdqd(1)")).first;

    const RowSelection s = presetselection(query);
    const bool ticks[] = {s.divisions, s.bills, s.items, s.sheet1, s.sheet10,
                          s.name,      s.features, s.content, s.units, s.nonzero};
    for (int n = 0; n < 10; ++n) box(n)->setChecked(ticks[n]);
    // Kept so that ok() can tell an expression that came with the query from one edited since.
    m_preset = s.nameexpression;
    m_expression->setText(s.nameexpression);
    // Only a click recomposes the name, not the preset above.
    for (int n : {5, 6, 7}) connect(box(n), &QCheckBox::clicked, this, [this] { compose(); });
    connect(okbutton, &QPushButton::clicked, this, [this] { ok(); });
}

// Replaces the whole line, so a hand-typed expression is lost when box 5, 6 or 7 is clicked.
void Frmfxset::compose() { m_expression->setText(composename(box(5)->isChecked(), box(6)->isChecked(), box(7)->isChecked())); }

RowSelection Frmfxset::selection() const {
    RowSelection s;
    s.divisions = box(0)->isChecked();
    s.bills = box(1)->isChecked();
    s.items = box(2)->isChecked();
    s.sheet1 = box(3)->isChecked();
    s.sheet10 = box(4)->isChecked();
    s.name = box(5)->isChecked();
    s.features = box(6)->isChecked();
    s.content = box(7)->isChecked();
    s.units = box(8)->isChecked();
    s.nonzero = box(9)->isChecked();
    s.nameexpression = m_expression->text().trimmed();
    return s;
}

// On false the dialog stays open and m_result is untouched, so the user can correct the entry. An
// empty expression skips the column check.
bool Frmfxset::ok() {
    const RowSelection s = selection();
    // The expression the query already has stays as it is; a new one may
    // use only the item table's columns.
    if (!s.nameexpression.isEmpty() && s.nameexpression != m_preset.trimmed()) {
        QStringList columns;
        for (const db::ColumnInfo& c : m_db.columns(QStringLiteral("tjb"))) columns << c.name;
        if (!safenameexpression(s.nameexpression, columns)) {
            ui::tell(QStringLiteral("名称栏的表达式只能由分项表的字段、引号内的文字、|| 和 char(10) 组成！"),
                     ui::Style::Exclamation);
            return false;
        }
    }
    const QString rewritten = rewriteselection(m_query, s);
    // An unchanged query is accepted without the check against the database.
    if (rewritten != m_query && !keepablequery(m_db, rewritten)) {
        ui::tell(QStringLiteral("按当前设置改写的报表查询不能执行，报表未作修改！"), ui::Style::Exclamation);
        return false;
    }
    m_result = rewritten;
    accept();
    return true;
}

}  // namespace gj::reports
