/*
 * Serves two imports with one dialog, and m_tag decides which widgets show, what fills the list
 * and what 导入 does. showsource and showcalculationsheets each set the tag, then the session, then
 * clear and recheck an option button, whose toggled signal fills the list through listrows or
 * listitems. With tag "1" the units and rows come from the shared importsource(), which loadgc
 * must have filled beforehand; ok sends the ticked ids to importchosen. With tag "0" ok sends the
 * current item's id to importcalculationsheet. The tree, the list and a running import meet in
 * m_spreading and m_run, which keep signals raised by the code itself or during a run from acting
 * as the user's.
 */
#include "exchange/forms/frmgcl.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <algorithm>
#include <QDir>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QSignalBlocker>
#include <QSplitter>
#include <QStyle>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QVBoxLayout>

#include "exchange/calculation_sheet_import.h"
#include "exchange/project_import.h"
#include "platform/grid/grid_data.h"
#include "platform/numbers/numbers.h"
#include "platform/ui/messages.h"
#include "platform/ui/progress_bar.h"
#include "project/project_session.h"
#include "sheet/sheet_loader.h"

namespace gj::exchange {
namespace {

// Tree nodes keep the unit's stid under this role and list rows the row's id, both in column 0, so
// no id is read back from displayed text.
constexpr int kId = Qt::UserRole;
// Kinds of rows that are no heading: they keep the list's own background.
const QString kItemKinds = QStringLiteral("子目估价人工材料机械主材设备费用配合比");

QIcon uniticon(const ImportUnit& u) {
    QStyle* st = QApplication::style();
    if (u.level() <= 2) return st->standardIcon(QStyle::SP_DirIcon);
    return st->standardIcon(u.zj == 0 ? QStyle::SP_FileIcon : QStyle::SP_FileDialogDetailedView);
}

}  // namespace

Frmgcl::Frmgcl(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("Frmgcl"));
    auto* v = new QVBoxLayout(this);
    m_file = new QLabel(this);
    m_file->setObjectName(QStringLiteral("Label1"));
    v->addWidget(m_file);

    auto* options = new QHBoxLayout;
    const QString captions[] = {QStringLiteral("分部分项"), QStringLiteral("措施项目")};
    for (int i = 0; i < 2; ++i) {
        m_option[i] = new QRadioButton(captions[i], this);
        m_option[i]->setObjectName(QStringLiteral("Option1(%1)").arg(i));
        options->addWidget(m_option[i]);
        connect(m_option[i], &QRadioButton::toggled, this, [this](bool on) {
            // Switching options emits toggled twice, once for the button going off; skipping that
            // one fills the list once per switch.
            if (!on) return;
            if (m_tag == QLatin1String("0"))
                listitems();
            else
                listrows();
        });
    }
    options->addStretch(1);
    v->addLayout(options);

    // Tag "1": the other file's units and the rows of the one chosen.
    m_sourceframe = new QSplitter(Qt::Horizontal, this);
    m_tree = new QTreeWidget(m_sourceframe);
    m_tree->setObjectName(QStringLiteral("Tree2"));
    m_tree->setHeaderHidden(true);
    m_rows = new QTreeWidget(m_sourceframe);
    m_rows->setObjectName(QStringLiteral("VS1"));
    m_rows->setColumnCount(9);
    m_rows->header()->setDefaultAlignment(Qt::AlignCenter);
    static_cast<QSplitter*>(m_sourceframe)->setStretchFactor(1, 3);
    v->addWidget(m_sourceframe, 1);
    connect(m_tree, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item) {
        if (!item) return;
        // The unit is stored in the shared source, not in the dialog, so a later switch of option
        // lists the same unit again.
        importsource().unit = item->data(0, kId).toLongLong();
        listrows();
    });
    connect(m_rows, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* item, int column) {
        // itemChanged also fires for texts, alignment and colours; the tick box sits in column 1.
        if (column != 1) return;
        spreadtick(item);
        // A tick is a choice: 导入 takes the ticked rows.
        if (m_tag == QLatin1String("1") && !m_spreading && item && item->checkState(1) == Qt::Checked)
            m_cmd[0]->setEnabled(true);
    });
    // Clearing the list leaves no current row, which disables 导入; a current row enables it even
    // without a tick, and ok then returns without importing.
    connect(m_rows, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item) {
        if (m_tag == QLatin1String("1")) m_cmd[0]->setEnabled(item != nullptr);
    });

    // Tag "0": the items with calculation lines.
    m_items = new QTreeWidget(this);
    m_items->setObjectName(QStringLiteral("List1"));
    m_items->setRootIsDecorated(false);
    m_items->setHeaderLabels({QStringLiteral("编号"), QStringLiteral("名称"), QStringLiteral("单位"),
                              QStringLiteral("工程量"), QStringLiteral("计算式行数")});
    m_items->header()->setStretchLastSection(false);
    m_items->header()->setSectionResizeMode(1, QHeaderView::Stretch);
    v->addWidget(m_items, 1);

    auto* buttons = new QDialogButtonBox(this);
    m_cmd[0] = buttons->addButton(QStringLiteral("导入"), QDialogButtonBox::AcceptRole);
    m_cmd[0]->setObjectName(QStringLiteral("cmdqd(0)"));
    m_cmd[0]->setToolTip(QStringLiteral("确定"));
    m_cmd[1] = buttons->addButton(QStringLiteral("取消"), QDialogButtonBox::RejectRole);
    m_cmd[1]->setObjectName(QStringLiteral("cmdqd(1)"));
    m_cmd[1]->setToolTip(QStringLiteral("取消"));
    v->addWidget(buttons);
    connect(m_cmd[0], &QPushButton::clicked, this, &Frmgcl::ok);
    // The call is virtual, so 取消 reaches the override below, which can stop a running import, as
    // Esc does.
    connect(m_cmd[1], &QPushButton::clicked, this, &QDialog::reject);
    connect(m_items, &QTreeWidget::itemDoubleClicked, this, &Frmgcl::ok);
    settag(QStringLiteral("1"));
    resize(420, 480);
}

Frmgcl::~Frmgcl() {
    // Covers a dialog deleted without passing through done. closegc merely resets and clears, so a
    // second call after done does no harm.
    if (m_tag == QLatin1String("1")) closegc();
}

Frmgcl* Frmgcl::instance(QWidget* parent) {
    // QPointer turns null when the parent deletes the dialog, so the next call builds a new one.
    // The parent passed counts just for the call that builds it.
    static QPointer<Frmgcl> dialog;
    if (!dialog) dialog = new Frmgcl(parent);
    return dialog;
}

void Frmgcl::settag(const QString& tag) {
    m_tag = tag;
    const bool sheets = tag == QStringLiteral("0");
    m_file->setVisible(!sheets);
    m_sourceframe->setVisible(!sheets);
    m_items->setVisible(sheets);
    // The old session is dropped here, so callers must assign theirs after settag; until then ok
    // and listitems find no session and import or list nothing.
    m_session = nullptr;
}

void Frmgcl::reject() {
    if (m_run) {
        // This asks for a stop and leaves the dialog open; the paste ends when its watch next
        // reports, and ok then finishes normally.
        m_run->askstop();
        return;
    }
    QDialog::reject();
}

// Both accept and the base reject end here, so either way of closing empties the shared source,
// and showing tag "1" again needs a new loadgc.
void Frmgcl::done(int r) {
    // Closing the import of another file gives that file back.
    if (m_tag == QLatin1String("1")) closegc();
    QDialog::done(r);
}

void Frmgcl::showsource(project::ProjectSession& session) {
    settag(QStringLiteral("1"));
    m_session = &session;
    const ImportSource& source = importsource();
    setWindowTitle(source.caption.isEmpty() ? QStringLiteral("导入工程数据") : source.caption);
    // Grows but does not shrink: the initial 420 by 480 becomes 900 by 520, while 1000 by 700
    // stays as it is.
    resize(std::max(width(), 900), std::max(height(), 520));
    m_file->setText(QDir::toNativeSeparators(source.file));
    m_cmd[0]->setEnabled(false);
    m_tree->clear();
    // Each unit under the node last added one level above it; five levels.
    QTreeWidgetItem* last[6] = {};
    QTreeWidgetItem* chosen = nullptr;
    for (const ImportUnit& u : source.units) {
        const int level = u.level();
        // Levels outside 1 to 5 would index past last, and a unit whose parent level is missing
        // has no node to hang under; both are left out.
        if (level < 1 || level > 5 || (level > 1 && !last[level - 1])) continue;
        auto* item = level == 1 ? new QTreeWidgetItem(m_tree) : new QTreeWidgetItem(last[level - 1]);
        item->setText(0, u.name);
        item->setData(0, kId, u.stid);
        item->setIcon(0, uniticon(u));
        last[level] = item;
        // Forgets deeper nodes of the previous branch. With levels 1, 2, 3, 2, 4 the final unit
        // finds last[3] null and is skipped, not hung under the earlier level 3.
        for (int l = level + 1; l <= 5; ++l) last[l] = nullptr;
        if (u.stid == source.unit) chosen = item;
    }
    m_tree->expandAll();
    // Making a node current does not emit itemClicked, so this lists no rows; checking the option
    // below does.
    if (chosen) m_tree->setCurrentItem(chosen);
    // 分部分项 is chosen again so that the list is filled even when it was.
    for (QRadioButton* o : m_option) {
        // Qt refuses to uncheck the checked button of an exclusive group, so exclusivity is lifted
        // for the moment of clearing.
        o->setAutoExclusive(false);
        o->setChecked(false);
        o->setAutoExclusive(true);
    }
    m_option[0]->setChecked(true);
}

void Frmgcl::listrows() {
    m_rows->clear();
    m_cmd[0]->setEnabled(false);
    if (m_tag != QLatin1String("1")) return;
    // Captions of the current sheet: its columns 2 to 5, then 8 to 11.
    QStringList headers = {QString(), QStringLiteral("编号"), QStringLiteral("类别"), QStringLiteral("名称"),
                           QStringLiteral("单位"), QStringLiteral("工程量"), QStringLiteral("单价"),
                           QStringLiteral("合价"), QStringLiteral("id")};
    if (m_session) {
        // The same rule as in importchosen, so the captions belong to the sheet the rows will be
        // pasted into. Change both together.
        const int sheet = m_session->curgrid == 1 || m_session->curgrid == 10 || m_session->curgrid == 19
                              ? m_session->curgrid
                              : m_session->cursheet;
        if (const grid::GridData* g = m_session->window.mstj(sheet); g && g->fixedRows() > 0) {
            for (int c = 1; c <= 4; ++c)
                if (const QString t = g->text(0, c + 1); !t.isEmpty()) headers[c] = t;
            for (int c = 5; c <= 8; ++c)
                if (const QString t = g->text(0, c + 3); !t.isEmpty()) headers[c] = t;
        }
    }
    m_rows->setHeaderLabels(headers);
    const int widths[] = {0, 2000, 500, 3500, 1000, 1000, 1000, 1000, 0};
    // Multiplying first matters in integer arithmetic: 2000 * 96 / 1440 gives 133, whereas 96 /
    // 1440 alone would be 0.
    for (int c = 0; c < 9; ++c) m_rows->setColumnWidth(c, widths[c] * 96 / 1440);
    m_rows->setColumnHidden(0, true);
    m_rows->setColumnHidden(8, true);
    // This is the sheet read from the other file; the target sheet used for the captions above can
    // differ.
    const int sheet = m_option[1]->isChecked() ? 10 : 1;
    // Each row under the row last listed one outline level above it.
    QList<QPair<int, QTreeWidgetItem*>> path;
    // Filling the items raises itemChanged; with the flag up no tick spreads and 导入 stays
    // disabled.
    m_spreading = true;
    for (const ImportRow& r : importrows(importsource().unit, sheet)) {
        while (!path.isEmpty() && path.last().first >= r.lbid) path.removeLast();
        // path now holds just rows with a smaller lbid. For lbid 1, 2, 3, 2 the last row drops the
        // 3 and the first 2 and goes under the 1; a row of 3 directly after a 1 goes under that 1.
        auto* item = path.isEmpty() ? new QTreeWidgetItem(m_rows) : new QTreeWidgetItem(path.last().second);
        const QString texts[] = {QString(), r.deh, r.lb, r.mc, r.dw, num::plainText(r.gcl),
                                 QString::number(r.dj, 'f', 2), QString::number(r.hj, 'f', 2),
                                 QString::number(r.id)};
        for (int c = 0; c < 9; ++c) item->setText(c, texts[c]);
        for (int c = 5; c <= 7; ++c) item->setTextAlignment(c, Qt::AlignRight | Qt::AlignVCenter);
        item->setData(0, kId, r.id);
        item->setCheckState(1, Qt::Unchecked);
        // contains looks for lb as a substring, so 人工 matches, and so does a blank lb; such rows
        // keep the plain background.
        if (!kItemKinds.contains(r.lb.trimmed()) && r.lbid <= 4)
            if (const QColor colour = sheet::detail::rowcolour(r.lbid); colour.isValid())
                for (int c = 0; c < 9; ++c) item->setBackground(c, colour);
        path.append({r.lbid, item});
    }
    m_spreading = false;
    m_rows->expandAll();
}

// Copies the tick to all descendants with an explicit stack. Each setCheckState re-enters through
// itemChanged and is turned away by m_spreading. Ancestors are not touched: unticking a child
// leaves its heading ticked.
void Frmgcl::spreadtick(QTreeWidgetItem* item) {
    if (m_spreading || !item) return;
    m_spreading = true;
    const Qt::CheckState state = item->checkState(1);
    QList<QTreeWidgetItem*> stack;
    for (int i = 0; i < item->childCount(); ++i) stack << item->child(i);
    while (!stack.isEmpty()) {
        QTreeWidgetItem* c = stack.takeLast();
        c->setCheckState(1, state);
        for (int i = 0; i < c->childCount(); ++i) stack << c->child(i);
    }
    // Lowered before returning, because the itemChanged handler tests it next to decide whether to
    // enable 导入.
    m_spreading = false;
}

void Frmgcl::showcalculationsheets(project::ProjectSession& session) {
    settag(QStringLiteral("0"));
    m_session = &session;
    // Enabled even if the list turns out empty; ok answers a missing choice with a message.
    m_cmd[0]->setEnabled(true);
    setWindowTitle(kCalculationSheetCaption);
    resize(std::max(width(), 640), height());
    // The option is cleared and set again so that the list is filled even
    // when it was already chosen.
    QRadioButton* chosen = m_option[session.cursheet == 1 ? 0 : 1];
    for (QRadioButton* o : m_option) {
        o->setAutoExclusive(false);
        o->setChecked(false);
        o->setAutoExclusive(true);
    }
    chosen->setChecked(true);
}

void Frmgcl::listitems() {
    m_items->clear();
    if (!m_session) return;
    const int sheet = calculationsheetof(m_option[1]->isChecked() ? 1 : 0);
    for (const CalculationSheetItem& i : calculationsheetitems(*m_session, sheet)) {
        auto* row = new QTreeWidgetItem(m_items, {i.code, i.name, i.unit, num::plainText(i.quantity),
                                                  QString::number(i.lines)});
        row->setData(0, Qt::UserRole, i.id);
        row->setTextAlignment(3, Qt::AlignRight | Qt::AlignVCenter);
        row->setTextAlignment(4, Qt::AlignRight | Qt::AlignVCenter);
    }
    // Column 1 is left out because it stretches over the remaining width.
    for (int c : {0, 2, 3, 4}) m_items->resizeColumnToContents(c);
    if (m_items->topLevelItemCount() > 0) m_items->setCurrentItem(m_items->topLevelItem(0));
}

void Frmgcl::ok() {
    if (m_tag != QStringLiteral("0")) {
        if (!m_session) return;
        // The ticked rows in list order; the list's first row (the sheet's
        // top row) is never taken.
        QList<qint64> ids;
        int rows = 0;
        // The iterator walks depth first, so nested rows are counted too and rows ends as the
        // number of rows listed.
        for (QTreeWidgetItemIterator it(m_rows); *it; ++it, ++rows)
            if (rows > 0 && (*it)->checkState(1) == Qt::Checked) ids << (*it)->data(0, kId).toLongLong();
        // A second ok during a running import is dropped here, before it could replace m_run.
        if (ids.isEmpty() || m_run) return;
        std::optional<int> pasted;
        {
            ui::StoppableRun run(sheet::loadprogress(), this);
            const ui::FormHeld held(this, m_cmd[1]);
            m_run = &run;
            // Destroyed before held and run, so m_run is null by the time run is gone, even if
            // importchosen throws.
            const auto done = qScopeGuard([this] { m_run = nullptr; });
            pasted = importchosen(*m_session, ids, rows + 1, [&run](qint64 n, qint64 total) { return run(n, total); });
        }
        if (!pasted) return;  // stopped, and told so
        ui::tell(importedmessage(*pasted), ui::Style::Exclamation);
        // When nothing went in, the ticks stay for another try.
        if (*pasted > 0) {
            // The ticks go with one repaint of the list, not one per row.
            {
                // Blocking the model also keeps itemChanged from firing, so no tick spreads during
                // the clearing; the view hears nothing either and needs the explicit update below.
                const QSignalBlocker quiet(m_rows->model());
                for (QTreeWidgetItemIterator it(m_rows); *it; ++it) (*it)->setCheckState(1, Qt::Unchecked);
            }
            m_rows->viewport()->update();
        }
        return;
    }
    const QTreeWidgetItem* row = m_items->currentItem();
    if (!row || !m_session) {
        ui::tell(kChooseCalculationItem, ui::Style::Information);
        return;
    }
    // A refusal (the current item itself) leaves the dialog up for another choice.
    if (importcalculationsheet(*m_session, row->data(0, Qt::UserRole).toLongLong()) > 0) accept();
}

}  // namespace gj::exchange
