/*
 * Modal dialog that merges a main quota with up to three auxiliary quotas, each with a
 * coefficient, and writes the result to the project. combine turns the boxes into an expression,
 * zhde computes the merged composition into m_result and lists it in the grid, and confirm hands
 * m_result to savecombination. The grid and m_result are filled together, and confirm takes a grid
 * without data rows to mean there is nothing to write, so a combination has to come first.
 */
#include "libraries/forms/frmdezh.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/grid/grid_view.h"
#include "platform/numbers/numbers.h"
#include "platform/ui/messages.h"
#include "project/project_session.h"

namespace gj::libraries {

Frmdezh::Frmdezh(project::ProjectSession& session, QWidget* parent) : QDialog(parent), m_session(session) {
    setObjectName(QStringLiteral("Frmdezh"));
    setWindowTitle(QStringLiteral("定额组合"));
    setModal(true);
    const QFont song(QStringLiteral("宋体"));
    auto* layout = new QVBoxLayout(this);
    auto* line = new QHBoxLayout;
    const char* captions[7] = {"主定额号", "辅助定额号1", "系数", "辅助定额号2", "系数", "辅助定额号3", "系数"};
    // Box 0 is the main code, boxes 1, 3 and 5 are auxiliary codes, and 2, 4 and 6 the coefficient
    // of the code before them. combine relies on this order.
    for (int n = 0; n < 7; ++n) {
        auto* label = new QLabel(QString::fromUtf8(captions[n]), this);
        label->setFont(song);
        auto* box = new QLineEdit(this);
        box->setObjectName(QStringLiteral("Texzh(%1)").arg(n));
        box->setFont(song);
        box->setMaximumWidth(n % 2 == 0 && n > 0 ? 60 : 110);
        m_boxes[size_t(n)] = box;
        // The signs make the line read as a formula: main + code 1 × coefficient 1 + code 2 ×
        // coefficient 2, and so on.
        if (n > 0) line->addWidget(new QLabel(n % 2 == 1 ? QStringLiteral("+") : QStringLiteral("×"), this));
        auto* cell = new QVBoxLayout;
        cell->addWidget(label);
        cell->addWidget(box);
        line->addLayout(cell);
    }
    line->addStretch();
    layout->addLayout(line);

    auto* frame = new QGroupBox(QStringLiteral("组合结果"), this);
    frame->setFont(song);
    auto* fl = new QVBoxLayout(frame);
    const QStringList headers{QStringLiteral("序号"),        QStringLiteral("材机编号"),      QStringLiteral("材机名称"),
                              QStringLiteral("单位"),        QStringLiteral("单价"),          QStringLiteral("主定额含量"),
                              QStringLiteral("辅助定额1含量"), QStringLiteral("辅助定额2含量"), QStringLiteral("辅助定额3含量"),
                              QStringLiteral("组合后结果"),  QStringLiteral("类别")};
    for (int c = 0; c < headers.size(); ++c) m_grid.setText(0, c, headers[c]);
    m_grid.setColWidthTwips(2, 2600);
    auto* view = new grid::GridView(&m_grid, frame);
    view->setObjectName(QStringLiteral("VSdezh"));
    view->setMinimumSize(820, 300);
    fl->addWidget(view);
    layout->addWidget(frame, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    // The array order is the order on screen; index goes into the object name and picks the
    // handler below.
    const struct {
        int index;
        const char* caption;
        const char* tip;
    } defs[3] = {{2, "组合", "确定"}, {0, "确定", "确定"}, {1, "取消", "取消"}};
    for (const auto& d : defs) {
        auto* b = new QPushButton(QString::fromUtf8(d.caption), this);
        b->setObjectName(QStringLiteral("cmdqd(%1)").arg(d.index));
        b->setToolTip(QString::fromUtf8(d.tip));
        b->setFont(song);
        // Otherwise Enter in one of the edit boxes would press a button of the dialog.
        b->setAutoDefault(false);
        buttons->addWidget(b);
        if (d.index == 2) connect(b, &QPushButton::clicked, this, [this] { combine(); });
        if (d.index == 0)
            connect(b, &QPushButton::clicked, this, [this] {
                const CombinationResult r = confirm();
                // A failure is reported, and the dialog closes after the message as it does on
                // success.
                if (r.outcome == CombinationOutcome::Failed) ui::tell(r.message, ui::Style::Exclamation);
                accept();
            });
        if (d.index == 1) connect(b, &QPushButton::clicked, this, &QDialog::reject);
    }
    layout->addLayout(buttons);
}

// Grid row 0 holds the headers, so result row i goes to grid row i + 1. Columns 5 to 8 take their
// captions from the result, for the main quota and the three auxiliaries. A zero amount is left
// blank: amounts 2, 0, 0.5, 0 fill columns 5 and 7 only. The total in column 9 is written even
// when it is zero.
void Frmdezh::zhde(const QString& expression) {
    // The qualifier is needed because this method hides the free function of the same name.
    m_result = libraries::zhde(m_session, m_boxes[0]->text().trimmed(), expression);
    m_grid.setRowCount(1 + int(m_result.rows.size()));
    for (int c = 0; c < 4; ++c) m_grid.setText(0, 5 + c, m_result.headers[size_t(c)]);
    for (int i = 0; i < int(m_result.rows.size()); ++i) {
        const CombinationRow& row = m_result.rows[size_t(i)];
        const int r = i + 1;
        m_grid.setText(r, 1, row.code);
        m_grid.setText(r, 2, row.name);
        m_grid.setText(r, 3, row.unit);
        m_grid.setText(r, 4, num::plainText(row.price));
        for (int c = 0; c < 4; ++c)
            m_grid.setText(r, 5 + c, row.amounts[size_t(c)] == 0 ? QString() : num::plainText(row.amounts[size_t(c)]));
        m_grid.setText(r, 9, num::plainText(row.total));
        m_grid.setText(r, 10, QString::number(row.cls));
    }
    if (!m_result.rows.empty()) m_grid.setCurrentCell(1, 1);
}

bool Frmdezh::combine() {
    std::vector<std::pair<QString, QString>> aux;
    // Pairs boxes 1 and 2, 3 and 4, 5 and 6; pairs left blank are passed on as empty strings.
    for (int n : {1, 3, 5}) aux.emplace_back(m_boxes[size_t(n)]->text().trimmed(), m_boxes[size_t(n + 1)]->text().trimmed());
    bool duplicate = false;
    const QString expression = combinationexpression(m_boxes[0]->text().trimmed(), aux, &duplicate);
    // Returning here leaves the grid and m_result of an earlier combination as they were.
    if (duplicate) {
        ui::tell(kDuplicateAuxiliary, ui::Style::Exclamation);
        return false;
    }
    // Drops the rows of an earlier combination before zhde sets the new count.
    m_grid.setRowCount(1);
    zhde(expression);
    return true;
}

CombinationResult Frmdezh::confirm() {
    // One row is just the header: no combination yet, or one without rows. A default result is
    // returned and nothing is saved.
    if (m_grid.rowCount() < 2) return {};
    return savecombination(m_session, m_result, m_boxes[0]->text().trimmed(), m_session.currowid, m_session.cursheet);
}

}  // namespace gj::libraries
