// The small report dialogs: the page settings (Frmsetym), printing the
// bills of a bill-paged report (Frmdy) and the supplementary-item choice
// (Frmbcde), driven through their controls.
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>

#include "platform/common/shared_procedures.h"
#include "reports/bill_printing.h"
#include "reports/engine/report_pages.h"
#include "reports/forms/report_dialogs.h"
#include "reports/report_events.h"
#include "reports/report_services.h"
#include "support/one_file.h"
#include "support/project_db.h"
#include "support/test_support.h"

using namespace gj;
using namespace gj::reports;

namespace {

// Drives the small report dialogs by finding their controls by object name, clicking or typing,
// and then reading back what changed: the session's page settings, the xtxx rows, the report
// counters or the text of the PDFs written. A fresh project database and a cleared report state
// come before a test body, with unit 3 as the current one, which the inserted tjb rows match
// through glid. The report state and the file chooser outlive a test, so TearDown resets both to
// keep one test's page counter or chosen file out of the next.
struct ReportDialogs : ::testing::Test {
    project::ProjectSession s{0};
    void SetUp() override {
        reportstate() = {};
        test::newprojectdb(s);
        s.curunit = 3;
    }
    void TearDown() override {
        reportstate() = {};
        common::setFileChooser(nullptr);
    }
    // Rows come back as text with the columns joined by a bar, such as 设置6|0. Ordering by rowid
    // gives the order of insertion, which the comparison of the whole list relies on.
    QStringList settingrows() {
        return test::rowsof(*s.projectdb, QStringLiteral("SELECT mc, nr FROM xtxx WHERE mc LIKE '设置%' ORDER BY rowid"));
    }
    // A picture of a dialog for the gallery (GUJIA_GALLERY).
    static void picture(QWidget& w, const QString& name) {
        const QString folder = qEnvironmentVariable("GUJIA_GALLERY");
        // Without the variable the dialog is neither shown nor grabbed, so an ordinary run writes
        // no pictures.
        if (folder.isEmpty()) return;
        QDir().mkpath(folder);
        w.show();
        w.grab().save(folder + QLatin1Char('/') + name + QStringLiteral(".png"));
    }
    template <typename T>
    static T* child(QWidget& w, const QString& name) {
        T* c = w.findChild<T*>(name);
        // EXPECT rather than ASSERT, because a fatal googletest assertion needs a function
        // returning void. The message names the control before the caller goes on to use the
        // pointer.
        EXPECT_NE(c, nullptr) << name.toStdString();
        return c;
    }
};

}  // namespace

TEST_F(ReportDialogs, PageSettingsOpenWithDefaultsAndOkStoresOnlyWhatHasAValueOrARow) {
    // Counts calls of the callback handed to the first and the last dialog of this test. It has to
    // stand at 1 after the OK and still at 1 after the Cancel.
    int reloads = 0;
    {
        // Opening alone already puts the defaults into entries 6, 7 and 9 of the session, before
        // any button is pressed. The inner block destroys the dialog before the next one opens, so
        // what a later dialog shows comes from the session or the database.
        Frmsetym dialog(s, [&] { ++reloads; });
        EXPECT_EQ(s.pagesettings[6], QStringLiteral("0"));
        EXPECT_EQ(s.pagesettings[7], QStringLiteral("0"));
        EXPECT_EQ(s.pagesettings[9], QStringLiteral("1"));
        EXPECT_TRUE(child<QCheckBox>(dialog, QStringLiteral("Check1"))->isChecked());
        // No option is chosen by the opening.
        EXPECT_FALSE(child<QRadioButton>(dialog, QStringLiteral("Option1(0)"))->isChecked());
        // A value other than 1, so that the check for 1 after OK proves the button reset the
        // counter.
        reportstate().pagecounter = 9;
        child<QPushButton>(dialog, QStringLiteral("cmdex(1)"))->click();
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
    }
    // Three rows and no more: the other entries are empty and have no row yet, so OK leaves them
    // out.
    EXPECT_EQ(settingrows(), (QStringList{QStringLiteral("设置6|0"), QStringLiteral("设置7|0"), QStringLiteral("设置9|1")}));
    EXPECT_EQ(reportstate().pagecounter, 1);
    EXPECT_EQ(reloads, 1);

    // Typed texts and clicked options go into the entries at once; a cleared
    // text with a row stores an empty value there.
    {
        Frmsetym dialog(s, [] {});
        child<QPlainTextEdit>(dialog, QStringLiteral("Text1(2)"))->setPlainText(QStringLiteral("第一册"));
        child<QPlainTextEdit>(dialog, QStringLiteral("Text1(4)"))->setPlainText(QStringLiteral("审核："));
        // The index in the control's name is the value stored: Option1(2) puts 2 into entry 6 and
        // Option3(1) puts 1 into entry 11. Check2 turns entry 10 on, while Check1 started checked,
        // so its click takes entry 9 from 1 to 0.
        child<QRadioButton>(dialog, QStringLiteral("Option1(2)"))->click();
        child<QRadioButton>(dialog, QStringLiteral("Option3(1)"))->click();
        child<QCheckBox>(dialog, QStringLiteral("Check2"))->click();
        child<QCheckBox>(dialog, QStringLiteral("Check1"))->click();
        // Checked before OK is clicked, so these values can only have come from the controls' own
        // change handling.
        EXPECT_EQ(s.pagesettings[2], QStringLiteral("第一册"));
        EXPECT_EQ(s.pagesettings[6], QStringLiteral("2"));
        EXPECT_EQ(s.pagesettings[11], QStringLiteral("1"));
        EXPECT_EQ(s.pagesettings[10], QStringLiteral("1"));
        EXPECT_EQ(s.pagesettings[9], QStringLiteral("0"));
        picture(dialog, QStringLiteral("r2_page_settings"));
        child<QPushButton>(dialog, QStringLiteral("cmdex(1)"))->click();
    }
    {
        Frmsetym dialog(s, [] {});
        EXPECT_EQ(child<QPlainTextEdit>(dialog, QStringLiteral("Text1(2)"))->toPlainText(), QStringLiteral("第一册"));
        EXPECT_TRUE(child<QRadioButton>(dialog, QStringLiteral("Option1(2)"))->isChecked());
        // Row 设置2 exists from the OK before. The cleared text must therefore overwrite it with an
        // empty value; skipping it as an empty entry would leave 第一册 in the database to return
        // later.
        child<QPlainTextEdit>(dialog, QStringLiteral("Text1(2)"))->clear();
        child<QPushButton>(dialog, QStringLiteral("cmdex(1)"))->click();
    }
    EXPECT_TRUE(settingrows().contains(QStringLiteral("设置2|")));
    EXPECT_TRUE(settingrows().contains(QStringLiteral("设置4|审核：")));

    // Cancel stores nothing, but the open project's reports use the change.
    {
        Frmsetym dialog(s, [&] { ++reloads; });
        child<QPlainTextEdit>(dialog, QStringLiteral("Text1(3)"))->setPlainText(QStringLiteral("编制："));
        child<QPushButton>(dialog, QStringLiteral("cmdex(2)"))->click();
        EXPECT_EQ(dialog.result(), QDialog::Rejected);
    }
    EXPECT_EQ(s.pagesettings[3], QStringLiteral("编制："));
    // The session entry has changed but no 设置3 row may exist, not even an empty one, hence the
    // search for the name alone.
    EXPECT_FALSE(settingrows().join(QLatin1Char(' ')).contains(QStringLiteral("设置3")));
    EXPECT_EQ(reloads, 1);
}

TEST_F(ReportDialogs, TheLogoIsChosenFromAnExistingPictureAndRemovedAsZero) {
    // Nothing creates this file, so linklogo gets a path from the chooser that does not exist. It
    // must tell the user and leave entry 8 empty.
    const QString missing = test::tempDir() + QStringLiteral("/没有.jpg");
    common::setFileChooser(std::make_unique<test::OneFile>(missing));
    Frmsetym dialog(s, [] {});
    dialog.linklogo();
    EXPECT_EQ(test::prompts().texts(), QStringList{QStringLiteral("当前图象文件不存在!")});
    EXPECT_TRUE(s.pagesettings[8].isEmpty());
    const QString picture = test::tempDir() + QStringLiteral("/标志.png");
    // A real image file, because the label's pixmap is checked after loading. The fill is needed
    // since a new QImage of a given size has uninitialised pixels.
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(Qt::red);
    ASSERT_TRUE(image.save(picture));
    // The chooser's ownership passes to setFileChooser; the raw pointer is kept to read the
    // recorded titles and stays valid until another chooser is set.
    auto* chooser = new test::OneFile(picture);
    common::setFileChooser(std::unique_ptr<common::FileChooser>(chooser));
    dialog.linklogo();
    EXPECT_EQ(chooser->titles, QStringList{QStringLiteral("选择图象")});
    EXPECT_EQ(s.pagesettings[8], picture);
    EXPECT_FALSE(child<QLabel>(dialog, QStringLiteral("Image1"))->pixmap().isNull());
    child<QPushButton>(dialog, QStringLiteral("cmdex(3)"))->click();
    // Removing the logo leaves 0 in the entry rather than an empty text, and the label loses its
    // pixmap at once.
    EXPECT_EQ(s.pagesettings[8], QStringLiteral("0"));
    EXPECT_TRUE(child<QLabel>(dialog, QStringLiteral("Image1"))->pixmap().isNull());
}

TEST(BillPrinting, RangesAndListsNameTheBillsToPrint) {
    struct Case {
        BillRange range;
        const char* text;
        QList<int> bills;
        const char* message;
    };
    // A text with a dash is a span: 3-30 is cut at the last bill and gives 3 to 12, while a bad
    // start, a bad end or a reversed span gives no bills and a message. A text with commas is a
    // list, where a part that is no number is dropped silently: 1,3,x,5 gives 1, 3 and 5. A list
    // keeps the typed order, so 0,13,7,,2 gives 7 before 2.
    const Case cases[] = {
        {BillRange::All, "", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}, ""},
        {BillRange::Current, "", {4}, ""},
        {BillRange::Range, "2-10", {2, 3, 4, 5, 6, 7, 8, 9, 10}, ""},
        {BillRange::Range, "5-5", {5}, ""},
        {BillRange::Range, "3-30", {3, 4, 5, 6, 7, 8, 9, 10, 11, 12}, ""},
        {BillRange::Range, "10-2", {}, "结束页要大于起始页！"},
        {BillRange::Range, "x-3", {}, "起始页输入有误！"},
        {BillRange::Range, "3-y", {}, "结束页输入有误！"},
        {BillRange::Range, "", {}, "请指定输出页范围！"},
        {BillRange::Range, "1,3,x,5", {1, 3, 5}, ""},
        // Bills outside 1 … 12 are passed over.
        {BillRange::Range, "0,13,7,,2", {7, 2}, ""},
    };
    for (const Case& c : cases) {
        // Bill 4 is the current one and 12 is the number of bills, which is why the Current case
        // expects 4 and the full list ends at 12.
        const BillChoice got = billstoprint(c.range, QString::fromUtf8(c.text), 4, 12);
        EXPECT_EQ(got.bills, c.bills) << c.text;
        EXPECT_EQ(got.message, QString::fromUtf8(c.message)) << c.text;
    }
}

namespace {

// A report paged by bill over three bills BILL1 … BILL3, each page showing
// its bill's code and its page number of the count.
void billpagedreport(project::ProjectSession& s, ProjectReport& report) {
    // The four bound values fill id, syid, id1 and deh in that order, so bill 2 gets 2, 2, 2 and
    // BILL2. The fixed glid of 3 is the fixture's current unit.
    for (int b = 1; b <= 3; ++b)
        s.projectdb->execute(QStringLiteral("INSERT INTO tjb (id, glid, bg, syid, lbid, id1, lb, deh, mc) VALUES "
                                            "(?, 3, 1, ?, 2, ?, '清单', ?, '清单项')"),
                             {b, b, b, QStringLiteral("BILL%1").arg(b)});
    ReportTemplate t;
    t.title = QStringLiteral("清单分析");
    // As written, the condition id1=1 fits bill 1 alone. The tests expect BILL2 and BILL3 from
    // this same template, so the bill in the condition has to change as the report moves between
    // bills.
    t.query = QStringLiteral("select deh as 编码,lb as 类别 from tjb where id1=1 and lbid=2 order by syid");
    t.fields = {{QStringLiteral("编码"), FieldKind::Text}, {QStringLiteral("类别"), FieldKind::Text}};
    ColumnDef c;
    c.name = c.field = c.title = QStringLiteral("编码");
    c.width = 4;
    t.detail.columns = {c};
    t.pagefooter.height = 1;
    Control number;
    number.name = QStringLiteral("页码");
    number.text = QStringLiteral("第{{page}}页 共{{pages}}页");
    number.box = Box{0, 0, 5, 1};
    t.pagefooter.controls << number;
    // Stands beside the page count in the same footer, starting at 6 where the other box ends at
    // 5, so both numberings can be read from one page's text.
    Control running;  // 自动编页码
    running.name = QStringLiteral("编页");
    running.text = QStringLiteral("{{编页}}");
    running.box = Box{6, 0, 4, 1};
    t.pagefooter.controls << running;
    report.load(t);
    auto events = std::make_unique<ProjectReportEvents>();
    events->session = &s;
    // The report owns the event object and setevents gets a plain pointer to it, taken from the
    // report because events is empty after the move. Both come before run, which is to work with
    // the events in place. The events also point at the session, so it must outlive the report.
    report.handlers = std::move(events);
    report.setevents(report.handlers.get());
    report.run();
}

QString pdftext(const QString& file) {
    QProcess text;
    // The final dash sends the text to standard output, and -layout keeps the placing on the page.
    // If the tool cannot start or takes over 30 seconds the result is empty, which the callers
    // notice by the bill codes they look for.
    text.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), file, QStringLiteral("-")});
    return text.waitForFinished(30000) ? QString::fromUtf8(text.readAllStandardOutput()) : QString();
}

}  // namespace

TEST_F(ReportDialogs, ThePrintersBoxNamesThePrinterThatPrints) {
    struct Case {
        const char* own;
        Printers printers;
        const char* used;
    } cases[] = {
        {"", {{"甲", "乙"}, "乙"}, "乙"},     // the default printer
        {"甲", {{"甲", "乙"}, "乙"}, "甲"},   // the report's own printer
        {"丙", {{"甲", "乙"}, "乙"}, "乙"},   // its own is not installed here
        {"", {{"甲", "乙"}, ""}, "甲"},       // no default: the first installed
        {"", {{"甲"}, "丁"}, "甲"},           // a default that is not installed
        {"甲", {{}, ""}, ""},                 // none installed
    };
    // The report's own printer wins if it is installed, then the default if it is installed, then
    // the first in the list. With own 丙, installed 甲 and 乙 and default 乙, the answer is 乙; with
    // nothing installed it is empty even though 甲 was asked for.
    for (const Case& c : cases)
        EXPECT_EQ(printerinuse(QString::fromUtf8(c.own), c.printers), QString::fromUtf8(c.used)) << c.own;

    ProjectReport report;
    billpagedreport(s, report);
    Frmdy installed(report, report.billpagecount, nullptr, {{QStringLiteral("演示打印机")}, QStringLiteral("演示打印机")});
    EXPECT_EQ(child<QLineEdit>(installed, QStringLiteral("Text1(2)"))->text(), QStringLiteral("演示打印机"));
    EXPECT_TRUE(child<QPushButton>(installed, QStringLiteral("cmdqd(0)"))->isEnabled());
    // An empty printer list: the box shows the fixed text for no printer, the print button is
    // disabled, and the PDF button becomes the default so that Enter still leads somewhere.
    Frmdy none(report, report.billpagecount, nullptr, {});
    EXPECT_EQ(child<QLineEdit>(none, QStringLiteral("Text1(2)"))->text(), kNoPrinter);
    EXPECT_FALSE(child<QPushButton>(none, QStringLiteral("cmdqd(0)"))->isEnabled());
    EXPECT_TRUE(child<QPushButton>(none, QStringLiteral("cmdqd(2)"))->isDefault());
    picture(none, QStringLiteral("r2_print_bills_no_printer"));
}

// Without a printer the chosen bills go, in order, into one PDF file, its
// pages numbered through the file.
TEST_F(ReportDialogs, WithoutAPrinterTheChosenBillsGoIntoOnePdf) {
    ProjectReport report;
    billpagedreport(s, report);
    ASSERT_EQ(report.billpagecount, 3);
    Frmdy dialog(report, report.billpagecount, nullptr, {});
    const QString file = QDir(test::programFolder()).filePath(QStringLiteral("导出格式/清单.pdf"));
    auto chooser = std::make_unique<test::OneFile>(file);
    test::OneFile* asked = chooser.get();
    common::setFileChooser(std::move(chooser));
    child<QRadioButton>(dialog, QStringLiteral("Option1(2)"))->click();
    // Descending on purpose: ascending numbers could not show whether the typed order or the
    // report's order decides the sequence in the file.
    child<QLineEdit>(dialog, QStringLiteral("Text1(1)"))->setText(QStringLiteral("3,2"));
    child<QPushButton>(dialog, QStringLiteral("cmdqd(2)"))->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.printed(), (QList<int>{3, 2}));
    // The dialog asks once for the whole run, not once per bill, and offers the export folder as
    // the starting place.
    ASSERT_EQ(asked->folders.size(), 1);
    EXPECT_EQ(QDir(asked->folders.first()).dirName(), QStringLiteral("导出格式"));
    EXPECT_EQ(test::prompts().texts(), QStringList{QStringLiteral("已输出PDF文件[%1]").arg(QDir::toNativeSeparators(file))});
    const QString text = pdftext(file);
    ASSERT_TRUE(text.contains(QStringLiteral("BILL3")) && text.contains(QStringLiteral("BILL2"))) << text.toStdString();
    EXPECT_LT(text.indexOf(QStringLiteral("BILL3")), text.indexOf(QStringLiteral("BILL2")));
    EXPECT_FALSE(text.contains(QStringLiteral("BILL1")));
    // pdftotext ends a page with a form feed, the last one too, so the empty part after it is
    // skipped. Bill 3 comes first and must read 第1页 共2页, bill 2 then 第2页 共2页.
    const QStringList pages = text.split(QLatin1Char('\f'), Qt::SkipEmptyParts);
    ASSERT_EQ(pages.size(), 2);
    for (int k = 0; k < 2; ++k)
        EXPECT_TRUE(pages[k].contains(QStringLiteral("第%1页 共2页").arg(k + 1))) << pages[k].toStdString();
    // Printing moves the report through the chosen bills; afterwards it must be back on bill 1
    // with its single page.
    EXPECT_EQ(report.viewertag, QStringLiteral("1"));
    EXPECT_EQ(report.pages().size(), 1);
}

TEST_F(ReportDialogs, ThePrintDialogPrintsEachChosenBillAsItsOwnJob) {
    ProjectReport report;
    billpagedreport(s, report);
    ASSERT_EQ(report.billpagecount, 3);

    // 自动编页码 on, the report loaded as the first of a run (its first page
    // 第1页, the counter past the page it showed).
    report.toggles.pagenumbers = true;
    report.firstpage = 1;
    reportstate().pagecounter = 2;

    Frmdy dialog(report, report.billpagecount, nullptr, {{QStringLiteral("演示打印机")}, QStringLiteral("演示打印机")});
    const QString out = test::tempDir();
    QStringList files;
    // Takes the place of the real printer: one call is one job, written to a PDF named after the
    // bill the report is on, such as bill2.pdf. Copies and collation are checked here because they
    // must be set on the report before the job is handed over.
    dialog.printer = [&](ProjectReport& r) {
        const QString file = out + QStringLiteral("/bill%1.pdf").arg(r.viewertag);
        QString why;
        files << file;
        EXPECT_EQ(r.copies(), 2);
        EXPECT_TRUE(r.collate());
        return writepdf(r.pages(), file, r.title(), &why);
    };
    child<QRadioButton>(dialog, QStringLiteral("Option1(2)"))->click();
    // Choosing the range option fills in the full span of the three bills. The 2-9 typed over it
    // reaches past the end and is cut to bills 2 and 3.
    EXPECT_EQ(child<QLineEdit>(dialog, QStringLiteral("Text1(1)"))->text(), QStringLiteral("1-3"));
    child<QLineEdit>(dialog, QStringLiteral("Text1(1)"))->setText(QStringLiteral("2-9"));
    picture(dialog, QStringLiteral("r2_print_bills"));
    // Copies that are no number: told, "1" again, nothing printed.
    child<QLineEdit>(dialog, QStringLiteral("Text1(0)"))->setText(QStringLiteral("两"));
    child<QPushButton>(dialog, QStringLiteral("cmdqd(0)"))->click();
    EXPECT_EQ(test::prompts().texts(), QStringList{QStringLiteral("输入打印份数有错！")});
    EXPECT_EQ(child<QLineEdit>(dialog, QStringLiteral("Text1(0)"))->text(), QStringLiteral("1"));
    EXPECT_TRUE(files.isEmpty());
    EXPECT_NE(dialog.result(), QDialog::Accepted);

    child<QLineEdit>(dialog, QStringLiteral("Text1(0)"))->setText(QStringLiteral("2"));
    child<QCheckBox>(dialog, QStringLiteral("Check1"))->setChecked(true);
    child<QPushButton>(dialog, QStringLiteral("cmdqd(0)"))->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.printed(), (QList<int>{2, 3}));
    // Two files for two bills: the two copies are a setting of the job and do not cause further
    // calls.
    ASSERT_EQ(files.size(), 2);
    // Each file holds its own bill, its page numbered through the bills
    // printed: 第1页 and 第2页 of 2, not each a page 1 of 1 nor running on
    // from the page the report showed.
    for (int k = 0; k < 2; ++k) {
        const QString got = pdftext(files[k]);
        EXPECT_TRUE(got.contains(QStringLiteral("BILL%1").arg(k + 2))) << got.toStdString();
        EXPECT_FALSE(got.contains(QStringLiteral("BILL1")));
        EXPECT_TRUE(got.contains(QStringLiteral("第%1页 共2页").arg(k + 1))) << got.toStdString();
        // The page count text itself begins with 第1页, so it would satisfy the search for the
        // running number. With it removed, a match can only come from the 编页 control.
        QString running = got;
        running.remove(QStringLiteral("第%1页 共2页").arg(k + 1));
        EXPECT_TRUE(running.contains(QStringLiteral("第%1页").arg(k + 1))) << got.toStdString();
    }
    // The next report of a run starts after them.
    EXPECT_EQ(reportstate().pagecounter, 3);
    // The viewer shows the bill it showed before.
    EXPECT_EQ(report.viewertag, QStringLiteral("1"));
}

TEST_F(ReportDialogs, TheSupplementaryItemsAreTheCurrentUnitsAndOkTakesTheCode) {
    // Three rows with the same lbid. In unit 3, 补1 is to be listed but A1-1 is not, and 补9 belongs
    // to unit 4, so a list of one item shows that both the unit and the kind of item are filtered.
    s.projectdb->execute(QStringLiteral("INSERT INTO tjb (id, glid, bg, syid, lbid, deh, mc) VALUES "
                                        "(1, 3, 1, 1, 3, '补1', '补充一'), (2, 3, 1, 2, 3, 'A1-1', '挖土'), "
                                        "(3, 4, 1, 1, 3, '补9', '别的单位')"));
    Frmbcde dialog;
    dialog.fill(s);
    ASSERT_EQ(dialog.list()->count(), 1);
    EXPECT_EQ(dialog.list()->item(0)->text(), QStringLiteral("补1\\补充一"));
    dialog.show();
    // Nothing was selected by hand, so OK takes the first item, and the tag receives the code in
    // front of the backslash without the name.
    dialog.ok();
    EXPECT_EQ(dialog.tag(), QStringLiteral("补1"));
    EXPECT_FALSE(dialog.isVisible());
    dialog.show();
    // The tag still holds 补1 from the OK before, so this shows that Cancel clears it and a caller
    // cannot pick up an earlier choice.
    dialog.cancel();
    EXPECT_TRUE(dialog.tag().isEmpty());
    EXPECT_FALSE(dialog.isVisible());
    // Another unit's list.
    s.curunit = 4;
    // Filling the same dialog again must replace the list: the count stays at 1 instead of growing
    // to 2.
    dialog.fill(s);
    ASSERT_EQ(dialog.list()->count(), 1);
    EXPECT_EQ(dialog.list()->item(0)->text(), QStringLiteral("补9\\别的单位"));
}
