#include "exchange/forms/frmdcgdbs.h"

#include <QApplication>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "exchange/bidxml/bid_export.h"
#include "exchange/bidxml/bid_fields.h"
#include "exchange/command_hooks.h"
#include "platform/db/database.h"
#include "platform/numbers/numbers.h"
#include "platform/ui/messages.h"
#include "project/project_open.h"
#include "project/project_session.h"
#include "project/settings_tables.h"
#include "project/unit_tree.h"
#include "project/window_slots.h"

namespace gj::exchange {

namespace {

// 8775 × 5430 twips at 15 twips a pixel.
constexpr int kWidth = 585;
constexpr int kHeight = 362;

// Where each control stands: its grid row, and whether it shares the row
// (left half, right half) or has it alone.
struct Place {
    QString control;
    int row;
    int half;  // 0 alone, 1 left, 2 right
};
const Place kPlaces[] = {
    {QStringLiteral("Text1(0)"), 0, 0},  {QStringLiteral("Combo1(0)"), 1, 1}, {QStringLiteral("Text1(1)"), 1, 2},
    {QStringLiteral("Text1(2)"), 2, 0},  {QStringLiteral("Text1(3)"), 3, 0},  {QStringLiteral("Text1(4)"), 4, 0},
    {QStringLiteral("Text1(5)"), 5, 0},  {QStringLiteral("Text1(11)"), 6, 0}, {QStringLiteral("Text1(6)"), 7, 1},
    {QStringLiteral("Text1(7)"), 7, 2},  {QStringLiteral("Text1(8)"), 8, 1},  {QStringLiteral("Text1(9)"), 8, 2},
    {QStringLiteral("Combo1(1)"), 9, 1}, {QStringLiteral("Text1(10)"), 9, 2},
};

}  // namespace

Frmdcgdbs::Frmdcgdbs(project::ProjectSession& session, const QString& programfolder, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                          Qt::MSWindowsFixedSizeDialogHint),
      m_session(session),
      m_programfolder(programfolder) {
    setObjectName(QStringLiteral("Frmdcgdbs"));
    setWindowTitle(QStringLiteral("导出广东省电子评标文件(XML)"));
    setModal(true);

    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(8);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);
    m_text.resize(12, nullptr);
    m_combo.resize(2, nullptr);
    for (const BidField& f : bidfields()) {
        QWidget* input = nullptr;
        if (f.list.isEmpty()) {
            auto* edit = new QLineEdit(f.initial, this);
            const int index = f.control.mid(6, f.control.size() - 7).toInt();  // Text1(n)
            m_text[size_t(index)] = edit;
            input = edit;
        } else {
            auto* combo = new QComboBox(this);
            combo->setEditable(true);
            combo->addItems(f.list);
            combo->setCurrentText(f.initial);
            const int index = f.control.mid(7, f.control.size() - 8).toInt();  // Combo1(n)
            m_combo[size_t(index)] = combo;
            input = combo;
        }
        input->setObjectName(f.control);
        input->setProperty("Tag", f.tag);
        auto* label = new QLabel(f.label, this);
        label->setBuddy(input);
        for (const Place& p : kPlaces) {
            if (p.control != f.control) continue;
            const int column = p.half == 2 ? 2 : 0;
            grid->addWidget(label, p.row, column, Qt::AlignRight | Qt::AlignVCenter);
            grid->addWidget(input, p.row, column + 1, 1, p.half == 0 ? 3 : 1);
        }
    }
    m_generate = new QPushButton(QStringLiteral("生成标书(&N)"), this);
    m_generate->setObjectName(QStringLiteral("Command1"));
    m_close = new QPushButton(QStringLiteral("关闭(&C)"), this);
    m_close->setObjectName(QStringLiteral("Command2"));
    m_generate->setAutoDefault(false);
    m_close->setAutoDefault(false);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_generate);
    buttons->addWidget(m_close);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addStretch(1);
    layout->addLayout(buttons);
    connect(m_generate, &QPushButton::clicked, this, [this] { generate(); });
    connect(m_close, &QPushButton::clicked, this, &QDialog::reject);
    // Fixed at the size of the original form, or what its texts need when
    // the font asks for more.
    setFixedSize(sizeHint().expandedTo(QSize(kWidth, kHeight)));
}

void Frmdcgdbs::load() {
    if (!m_session.projectdb || !m_session.projectdb->isOpen()) return;
    try {
        db::Database& d = *m_session.projectdb;
        // The bid total shown here and the figures the files carry are the
        // project's as they stand now: brought up to date first.
        bringuptodate();
        for (int i = 0; i < int(m_text.size()); ++i)
            if (const auto v = project::readgcxx(d, m_text[size_t(i)]->property("Tag").toString()))
                m_text[size_t(i)]->setText(*v);
        for (QLineEdit* box : m_text)
            if (box->property("Tag").toString().toLower() == QStringLiteral("total"))
                if (const auto total = roottotaltext(d)) box->setText(*total);
        for (QComboBox* combo : m_combo)
            if (const auto v = project::readgcxx(d, combo->property("Tag").toString())) combo->setCurrentText(*v);
    } catch (const db::DbError& e) {
        ui::tellfailure(e, QStringLiteral("评标信息未能读出："));
    }
}

void Frmdcgdbs::bringuptodate() {
    // Every unit recalculated whole, as 汇总计算 recalculates one (its rows,
    // resources, fee tables and fee summary, which write the unit's
    // totals), whatever was left pending or saved without it; then the
    // project and single-project rows summed from their units.
    project::recalcproject(m_session);
    project::rolluptree(*m_session.projectdb);
    m_uptodate = true;
}

bool Frmdcgdbs::generate() {
    if (!m_session.projectdb || !m_session.projectdb->isOpen()) return false;
    for (const BidField& f : bidfields()) {
        auto* box = findChild<QLineEdit*>(f.control);
        auto* combo = box ? nullptr : findChild<QComboBox*>(f.control);
        const QString text = box ? box->text() : combo ? combo->currentText() : QString();
        // A refused box takes the keyboard, so the user sees which one
        // stopped it.
        QWidget* control = box ? static_cast<QWidget*>(box) : combo;
        if (text.isEmpty()) {
            ui::tell(kBidFieldsIncomplete);
            if (control) control->setFocus();
            return false;
        }
        // The evaluation system reads these as numbers.
        if (f.numeric && !num::isNumeric(text)) {
            ui::tell(bidfieldnotnumber(f));
            if (control) control->setFocus();
            return false;
        }
        try {
            storebidfield(*m_session.projectdb, f.tag, text);
        } catch (const db::DbError& e) {
            ui::tellfailure(e, QStringLiteral("评标信息未能保存："));
            return false;
        }
    }
    // Nothing changes the figures while the dialog is open: brought up to
    // date once, when it was filled.
    if (!m_uptodate) try {
            bringuptodate();
        } catch (const db::DbError& e) {
            ui::tellfailure(e, QStringLiteral("电子评标文件未能生成："));
            return false;
        }
    const BidExportResult r = exportbidfiles(m_session, m_programfolder);
    if (!r.ok) {
        ui::tell(QStringLiteral("电子评标文件未能生成：") + r.error, ui::Style::Exclamation);
        return false;
    }
    ui::tell(bidsuccessmessage(r.title));
    showbidfolder(r.folder);
    return true;
}

void installbiddialog(const QString& programfolder) {
    commandhooks().frmdcgdbs = [programfolder] {
        project::ProjectSession* s = project::windowslots().current();
        if (!s || !s->projectdb || !s->projectdb->isOpen()) return;
        Frmdcgdbs dialog(*s, programfolder, QApplication::activeWindow());
        dialog.load();
        dialog.exec();
    };
}

}  // namespace gj::exchange
