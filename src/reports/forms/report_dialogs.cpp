/*
 * Holds the dialogs for page settings, bill printing and the choice of a supplement, with the
 * functions that open them. Frmsetym edits the session's settings in place, and its OK stores them
 * and reloads the report. Frmdy turns its options into a list of bills for the printer or a PDF
 * file. Frmbcde leaves the chosen code in its tag, which choosesupplement() returns after copying
 * the list into the shared report state. printfromreportbar() decides whether Frmdy or the
 * ordinary print dialog appears.
 */
#include "reports/forms/report_dialogs.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "platform/common/shared_procedures.h"
#include "platform/db/recordset.h"
#include "platform/files/program_folder.h"
#include "platform/numbers/numbers.h"
#include "platform/ui/messages.h"
#include "project/project_session.h"
#include "reports/bill_printing.h"
#include "reports/export_notice.h"
#include "reports/command_hooks.h"
#include "reports/forms/report_print.h"
#include "reports/page_settings.h"
#include "reports/report_bar.h"
#include "reports/report_services.h"

namespace gj::reports {
namespace {

// Gives names such as Text1(2). Frmdy looks its boxes up by these names again, so a name changed
// in its constructor must change in chosenbills() and ok() too.
QString indexed(const char* name, int i) { return QStringLiteral("%1(%2)").arg(QLatin1String(name)).arg(i); }

QPushButton* button(const QString& name, const QString& caption, QWidget* parent) {
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(name);
    return b;
}

// The OK and Cancel buttons at the foot of a dialog (OK the default).
std::pair<QPushButton*, QPushButton*> okcancel(QWidget* dialog, QVBoxLayout* v, const QString& ok, const QString& cancel) {
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* okbutton = button(ok, QStringLiteral("确定"), dialog);
    auto* cancelbutton = button(cancel, QStringLiteral("取消"), dialog);
    okbutton->setDefault(true);
    buttons->addWidget(okbutton);
    buttons->addWidget(cancelbutton);
    // The row has to be the last item of the layout when this returns: Frmdy finds it there and
    // inserts its PDF button.
    v->addLayout(buttons);
    return {okbutton, cancelbutton};
}

}  // namespace

// ---------------------------------------------------------------------------
// Frmsetym

Frmsetym::Frmsetym(project::ProjectSession& session, std::function<void()> reload, QWidget* parent)
    : QDialog(parent), m_session(session), m_reload(std::move(reload)) {
    setObjectName(QStringLiteral("Frmsetym"));
    setWindowTitle(QStringLiteral("设置页眉页脚"));
    // A reference, so the controls write straight into the session. A change holds there before OK
    // is pressed, and Cancel merely skips storing and reloading.
    auto& e = m_session.pagesettings;
    // The options show only what was set before the opening's defaults.
    const PageSettings before = e;
    // Must follow the copy above, or the option groups would show the defaults as if they had been
    // chosen.
    pagesettingdefaults(e);

    auto* v = new QVBoxLayout(this);
    auto* texts = new QGridLayout;
    const char* captions[] = {"页眉:", "页脚:"};
    for (int row = 0; row < 2; ++row) {
        auto* label = new QLabel(QString::fromUtf8(captions[row]), this);
        label->setObjectName(indexed("Label1", row));
        texts->addWidget(label, row, 0, Qt::AlignTop);
        for (int col = 0; col < 3; ++col) {
            // Entries 0 to 2 are the header's left, middle and right boxes, 3 to 5 the footer's:
            // row 1, column 2 gives 1 * 3 + 2 = 5.
            const int i = row * 3 + col;
            auto* box = new QPlainTextEdit(e[size_t(i)], this);
            box->setObjectName(indexed("Text1", i));
            box->setMaximumHeight(70);
            // Connected once the box already holds its text, so the first filling does not write
            // back. The index is captured by value because the slot outlives the loop.
            connect(box, &QPlainTextEdit::textChanged, this, [this, box, i] {
                m_session.pagesettings[size_t(i)] = box->toPlainText();
            });
            texts->addWidget(box, row, col + 1);
        }
    }
    v->addLayout(texts);

    // The option groups: each click writes its entry.
    const auto options = [this, &before](const char* frame, const char* name, const QStringList& captions, int entry) {
        auto* box = new QGroupBox(QString::fromUtf8(frame), this);
        auto* l = new QHBoxLayout(box);
        // The copy is read only while the constructor runs; the slots below take entry and index
        // by value because they run after it is gone.
        const QString& value = before[size_t(entry)];
        for (int i = 0; i < captions.size(); ++i) {
            auto* o = new QRadioButton(captions[i], box);
            o->setObjectName(indexed(name, i));
            // The entry holds the index of the chosen button: "1" in entry 6 checks 居中. An empty
            // entry leaves the whole group unchecked, where val() alone would give 0 and check the
            // first button.
            if (!value.isEmpty() && int(num::val(value)) == i) o->setChecked(true);
            connect(o, &QRadioButton::clicked, this, [this, entry, i] {
                m_session.pagesettings[size_t(entry)] = QString::number(i);
            });
            l->addWidget(o);
        }
        return box;
    };
    auto* row = new QHBoxLayout;
    row->addWidget(options("对齐:", "Option1", {QStringLiteral("向左"), QStringLiteral("居中"), QStringLiteral("向右")}, 6));
    row->addWidget(options("位置:", "Option2", {QStringLiteral("页眉"), QStringLiteral("页脚")}, 7));
    v->addLayout(row);

    auto* logo = new QHBoxLayout;
    m_image = new QLabel(this);
    m_image->setObjectName(QStringLiteral("Image1"));
    m_image->setMinimumSize(64, 48);
    m_image->setFrameShape(QFrame::StyledPanel);
    // "0" is what removelogo() writes for no logo. A path whose file is gone shows an empty frame,
    // but the entry keeps the path.
    if (const QString& path = e[8]; !path.isEmpty() && path != QLatin1String("0") && QFileInfo(path).isFile()) {
        m_image->setPixmap(QPixmap(path).scaled(64, 48, Qt::KeepAspectRatio));
        m_image->setProperty("tag", path);
    }
    logo->addWidget(m_image);
    auto* link = button(indexed("cmdex", 0), QStringLiteral("链接图标"), this);
    auto* unlink = button(indexed("cmdex", 3), QStringLiteral("删除图标"), this);
    connect(link, &QPushButton::clicked, this, &Frmsetym::linklogo);
    connect(unlink, &QPushButton::clicked, this, &Frmsetym::removelogo);
    logo->addWidget(link);
    logo->addWidget(unlink);
    logo->addStretch(1);
    v->addLayout(logo);

    auto* grid = new QCheckBox(QStringLiteral("显示分格线"), this);
    grid->setObjectName(QStringLiteral("Check1"));
    // Reads the settings with the defaults filled in, unlike the option groups, which read the
    // earlier copy.
    grid->setChecked(num::val(e[9]) != 0);
    connect(grid, &QCheckBox::clicked, this, [this](bool on) {
        m_session.pagesettings[9] = on ? QStringLiteral("1") : QStringLiteral("0");
    });
    v->addWidget(grid);
    auto* uniform = new QHBoxLayout;
    auto* check2 = new QCheckBox(QStringLiteral("统一调整页面"), this);
    check2->setObjectName(QStringLiteral("Check2"));
    if (!e[10].isEmpty()) check2->setChecked(num::val(e[10]) != 0);
    connect(check2, &QCheckBox::clicked, this, [this](bool on) {
        m_session.pagesettings[10] = on ? QStringLiteral("1") : QStringLiteral("0");
    });
    uniform->addWidget(check2);
    for (int i = 0; i < 2; ++i) {
        // Radio buttons exclude one another within the same parent. These two sit on the dialog
        // itself, so they do not interfere with the groups in the boxes above.
        auto* o = new QRadioButton(i == 0 ? QStringLiteral("横向") : QStringLiteral("纵向"), this);
        o->setObjectName(indexed("Option3", i));
        if (!e[11].isEmpty() && int(num::val(e[11])) == i) o->setChecked(true);
        connect(o, &QRadioButton::clicked, this, [this, i] { m_session.pagesettings[11] = QString::number(i); });
        uniform->addWidget(o);
    }
    uniform->addStretch(1);
    v->addLayout(uniform);

    const auto [okbutton, cancel] = okcancel(this, v, indexed("cmdex", 1), indexed("cmdex", 2));
    connect(okbutton, &QPushButton::clicked, this, &Frmsetym::ok);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void Frmsetym::linklogo() {
    common::FileChooser* chooser = common::fileChooser();
    // Without an installed chooser the button does nothing, and the present logo stays.
    if (!chooser) return;
    const QString path = chooser->choose(common::FileChooser::Mode::Open, QString(), QDir::currentPath(),
                                         QStringLiteral("选择图象"), QStringLiteral("图象|*.BMP;*.ICO;*.jpg;*.jpeg;*.WMF|"));
    if (path.isEmpty()) return;  // cancelled
    // Checked before anything is changed, so a path without a file leaves picture and setting as
    // they were.
    if (!QFileInfo(path).isFile()) {
        ui::tell(QStringLiteral("当前图象文件不存在!"), ui::Style::Exclamation);
        return;
    }
    m_image->setPixmap(QPixmap(path).scaled(64, 48, Qt::KeepAspectRatio));
    m_image->setProperty("tag", path);
    // This entry is what OK stores; the label's tag just mirrors it.
    m_session.pagesettings[8] = path;
}

void Frmsetym::removelogo() {
    m_image->clear();
    m_image->setProperty("tag", QString());
    m_session.pagesettings[8] = QStringLiteral("0");
}

void Frmsetym::ok() {
    // Without an open project database the settings stay in the session alone, and the dialog
    // still closes and reloads.
    if (m_session.projectdb && m_session.projectdb->isOpen()) storepagesettings(*m_session.projectdb, m_session.pagesettings);
    accept();
    // Settings and page counter must both be in place before the reload, which makes the pages
    // from them.
    reportstate().pagecounter = 1;
    if (m_reload) m_reload();
}

// ---------------------------------------------------------------------------
// Frmdy

Frmdy::Frmdy(ProjectReport& report, int bills, QWidget* parent, const Printers& printers)
    : QDialog(parent), m_report(report), m_bills(bills), m_printername(printerinuse(report.printername(), printers)) {
    setObjectName(QStringLiteral("Frmdy"));
    setWindowTitle(QStringLiteral("打印"));
    setProperty("tag", bills);
    // The print step is a replaceable member. This default reads copies and collation from the
    // report, so ok() has to set them before it prints.
    printer = [this](ProjectReport& r) {
        return printwithdialog(r.pages(), r.title(), r.copies(), r.collate(), m_printername, this, false);
    };

    auto* v = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("打印机:"), this));
    auto* name = new QLineEdit(this);
    name->setObjectName(indexed("Text1", 2));
    name->setReadOnly(true);
    name->setText(m_printername.isEmpty() ? kNoPrinter : m_printername);
    name->setCursorPosition(0);
    // Widens the box to the full printer name, with 16 pixels to spare for frame and margins.
    name->setMinimumWidth(name->fontMetrics().horizontalAdvance(name->text()) + 16);
    top->addWidget(name, 1);
    v->addLayout(top);

    auto* range = new QGroupBox(QStringLiteral("页面范围"), this);
    auto* rl = new QGridLayout(range);
    const char* captions[] = {"全部(&A)", "当前页(&E)", "页面范围(&G)"};
    auto* group = new QButtonGroup(this);
    for (int i = 0; i < 3; ++i) {
        auto* o = new QRadioButton(QString::fromUtf8(captions[i]), range);
        o->setObjectName(indexed("Option1", i));
        // The ids 0, 1 and 2 stand for all bills, the current one and a typed range, the same
        // order in which chosenbills() tests the options.
        group->addButton(o, i);
        rl->addWidget(o, i, 0);
    }
    group->button(0)->setChecked(true);
    auto* rangetext = new QLineEdit(range);
    rangetext->setObjectName(indexed("Text1", 1));
    rl->addWidget(rangetext, 2, 1);
    // Choosing the range option proposes all bills, "1-7" for seven, and replaces a range typed
    // before the click.
    connect(group->button(2), &QRadioButton::clicked, this,
            [this, rangetext] { rangetext->setText(QStringLiteral("1-") + QString::number(m_bills)); });
    v->addWidget(range);

    auto* copies = new QGroupBox(QStringLiteral("副本"), this);
    auto* cl = new QHBoxLayout(copies);
    cl->addWidget(new QLabel(QStringLiteral("打印份数:"), copies));
    auto* count = new QLineEdit(QStringLiteral("1"), copies);
    count->setObjectName(indexed("Text1", 0));
    cl->addWidget(count);
    auto* collate = new QCheckBox(QStringLiteral("逐份打印(&T)"), copies);
    collate->setObjectName(QStringLiteral("Check1"));
    collate->setChecked(report.collate());
    cl->addWidget(collate);
    v->addWidget(copies);

    const auto [okbutton, cancel] = okcancel(this, v, indexed("cmdqd", 0), indexed("cmdqd", 1));
    connect(okbutton, &QPushButton::clicked, this, &Frmdy::ok);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // PDF beside the printer; the only way out when there is no printer.
    auto* pdfbutton = button(indexed("cmdqd", 2), QStringLiteral("输出PDF(&P)..."), this);
    // Index 0 of the row is the stretch, so index 1 puts the PDF button directly before OK.
    if (auto* row = qobject_cast<QHBoxLayout*>(v->itemAt(v->count() - 1)->layout())) row->insertWidget(1, pdfbutton);
    connect(pdfbutton, &QPushButton::clicked, this, &Frmdy::pdf);
    // With no printer the Enter key must not land on a disabled OK, so the PDF button becomes the
    // default.
    if (m_printername.isEmpty()) {
        okbutton->setEnabled(false);
        okbutton->setDefault(false);
        pdfbutton->setDefault(true);
    }
}

std::optional<QList<int>> Frmdy::chosenbills() {
    auto* rangetext = findChild<QLineEdit*>(indexed("Text1", 1));
    BillRange range = BillRange::All;
    if (findChild<QRadioButton*>(indexed("Option1", 1))->isChecked()) range = BillRange::Current;
    if (findChild<QRadioButton*>(indexed("Option1", 2))->isChecked()) range = BillRange::Range;
    // The report's tag holds the current bill as text; a tag that gives 0, as when no number is in
    // it, counts as bill 1.
    const int current = qMax(1, int(num::val(m_report.viewertag)));
    const BillChoice choice = billstoprint(range, rangetext->text(), current, m_bills);
    // A message means the choice was refused. Returning no value, as distinct from an empty list,
    // tells pdf() and ok() to stop and leave the dialog open.
    if (!choice.message.isEmpty()) {
        ui::tell(choice.message, ui::Style::Information);
        return std::nullopt;
    }
    return choice.bills;
}

void Frmdy::pdf() {
    const std::optional<QList<int>> bills = chosenbills();
    if (!bills) return;
    const QString folder = QDir(files::ProgramFolder::home()).filePath(QStringLiteral("导出格式"));
    // Creates the export folder if it is missing, so that the file dialog can start in it.
    QDir().mkpath(folder);
    const QString title = m_report.title();
    // plainfilename() treats the title for use as a proposed file name; the PDF itself gets the
    // title unchanged.
    const QString file = common::filedialog(plainfilename(title), 2, folder, QStringLiteral("导出PDF报表"),
                                            QStringLiteral("PDF文件|*.pdf|"), QStringLiteral("pdf"), QStringLiteral("pdf"));
    if (file.isEmpty()) return;
    // Each bill runs as it would print; its pages follow the bill before,
    // numbered through the file.
    const Pages pages = billpages(m_report, *bills);
    // printfromreportbar() judges success by this list, so an exported PDF counts as printed. A
    // failed write clears it again and keeps the dialog open for another try.
    m_printed = *bills;
    QString error;
    if (!writepdf(pages, file, title, &error)) {
        m_printed.clear();
        ui::tell(error, ui::Style::Exclamation);
        return;
    }
    ui::tell(exportnotice(QStringLiteral("已输出PDF文件"), file, true), ui::Style::Information);
    accept();
}

void Frmdy::ok() {
    auto* collate = findChild<QCheckBox*>(QStringLiteral("Check1"));
    auto* copies = findChild<QLineEdit*>(indexed("Text1", 0));
    // Stored before the checks, so the report keeps this choice even when the number of copies is
    // refused.
    m_report.setcollate(collate->isChecked());
    const auto n = num::numberOf(copies->text());
    // Accepts whole numbers from 1 to 999. For 2.5 the cast gives 2, which differs from the input,
    // so it is refused, as are 0, 1000 and text that is no number.
    if (!n || *n < 1 || *n != double(qint64(*n)) || *n > 999) {
        ui::tell(QStringLiteral("输入打印份数有错！"), ui::Style::Information);
        copies->setText(QStringLiteral("1"));
        return;
    }
    // Must come before printbills(), since the printer function takes the copies from the report.
    m_report.setcopies(int(*n));
    const std::optional<QList<int>> bills = chosenbills();
    if (!bills) return;
    // Keeps what printbills() reports; the dialog closes even if that list is empty, and the
    // caller then learns that nothing was printed.
    m_printed = printbills(m_report, *bills, printer);
    accept();
}

// ---------------------------------------------------------------------------
// Frmbcde

Frmbcde::Frmbcde(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("Frmbcde"));
    setWindowTitle(QStringLiteral("选择输出的补充子目"));
    auto* v = new QVBoxLayout(this);
    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("List1"));
    v->addWidget(m_list, 1);
    const auto [okbutton, cancelbutton] = okcancel(this, v, indexed("cmdqd", 0), indexed("cmdqd", 1));
    connect(okbutton, &QPushButton::clicked, this, &Frmbcde::ok);
    connect(cancelbutton, &QPushButton::clicked, this, &Frmbcde::cancel);
    connect(m_list, &QListWidget::itemDoubleClicked, this, &Frmbcde::ok);
    resize(420, 360);
}

void Frmbcde::fill(project::ProjectSession& session) {
    // List and tag are cleared ahead of the checks, because the dialog is reused: without a
    // project or unit it must not offer the entries of its last use.
    m_list->clear();
    m_tag.clear();
    if (!session.projectdb || !session.projectdb->isOpen() || !session.curunit) return;
    try {
        // Takes the current unit's rows whose code contains 补, with the backslash as the pattern's
        // escape character. The rows are stepped through inside the try block, so a database error
        // midway ends the loop and leaves those already added in the list.
        for (db::Recordset rs = session.projectdb->query(
                 QStringLiteral("SELECT deh, mc FROM tjb WHERE deh LIKE ? ESCAPE '\\' AND glid = ? ORDER BY bg, syid, id"),
                 {db::likeContains(QStringLiteral("补")), *session.curunit});
             !rs.eof(); rs.moveNext())
            m_list->addItem(rs.text(QStringLiteral("deh")) + QLatin1Char('\\') + rs.text(QStringLiteral("mc")));
    } catch (const db::DbError&) {
    }
    // Preselecting the first row lets OK work at once; an empty list has no current item, and ok()
    // then gives an empty tag.
    if (m_list->count() > 0) m_list->setCurrentRow(0);
}

void Frmbcde::ok() {
    const QListWidgetItem* item = m_list->currentItem();
    const QString text = item ? item->text() : QString();
    // Cuts at the first backslash, the separator fill() put between code and name: "补01\砖墙" gives
    // "补01". A backslash later in the name does no harm.
    const qsizetype slash = text.indexOf(QLatin1Char('\\'));
    m_tag = slash < 0 ? QString() : text.left(slash);
    done(QDialog::Accepted);
}

void Frmbcde::cancel() {
    // The empty tag is how a cancel reaches the caller, since choosesupplement() does not look at
    // the result of exec().
    m_tag.clear();
    done(QDialog::Rejected);
}

QString choosesupplement(project::ProjectSession& session) {
    // One dialog for the program's run, hidden between uses.
    static QPointer<Frmbcde> dialog;
    // The active window owns the dialog and may delete it; QPointer then turns null and the next
    // call makes a new one.
    if (!dialog) dialog = new Frmbcde(QApplication::activeWindow());
    // Refilled at each use, because project and unit may have changed since the last one.
    dialog->fill(session);
    dialog->exec();
    QStringList items;
    for (int i = 0; i < dialog->list()->count(); ++i) items << dialog->list()->item(i)->text();
    // The whole list is handed over however the dialog was closed; only the returned tag tells the
    // choice.
    reportstate().supplementitems = items;
    return dialog->tag();
}

bool printfromreportbar(ProjectReport& report, QWidget* parent) {
    // The bill dialog is for a report paged by bill outside supplement mode; in other cases the
    // ordinary printing takes the report as it is.
    if (report.billpagecount != 0 && reportstate().supplementmode == 0) {
        Frmdy dialog(report, report.billpagecount, parent);
        dialog.exec();
        // True when at least one bill was printed or exported; a cancelled dialog leaves the list
        // empty.
        return !dialog.printed().isEmpty();
    }
    return printreport(report, parent, true);
}

// After this call, command code can ask for a supplement through the hook and gets its code, or an
// empty string when none was chosen.
void installreportdialogs() { commandhooks().frmbcde = [](project::ProjectSession& s) { return choosesupplement(s); }; }

}  // namespace gj::reports
