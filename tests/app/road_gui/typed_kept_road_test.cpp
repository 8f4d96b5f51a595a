// What the user typed or chose is kept, once, walked through the program's
// own commands: a wrong project password typed with Enter, the quick
// wizard used again while the program runs, a bill inserted between two
// others and saved, a project two programs save, a project in a folder
// whose name holds a quote, and 另存为 onto a full disk.
#include <QDir>
#include <QFileInfo>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QTabWidget>
#include <QTreeWidget>
#include <sys/resource.h>

#include <csignal>

#include "app/bar_model.h"
#include "app/forms/frmmm.h"
#include "platform/ui/message_box_prompter.h"
#include "project/forms/frmycl.h"
#include "project/project_save.h"
#include "project/settings_tables.h"
#include "road_fixture.h"
#include "support/child_process.h"
#include "support/one_file.h"

namespace gj::test {
namespace {

// The scripted answers, with `before` run as the first box shows.
class RoomBack : public ui::Prompter {
public:
    RoomBack(ui::Prompter& answers, std::function<void()> before) : m_answers(answers), m_before(std::move(before)) {}
    ui::Answer prompt(ui::Style style, const QString& text, const QString& title) override {
        m_before();
        return m_answers.prompt(style, text, title);
    }
    ui::Answer promptwithdetail(ui::Style style, const QString& text, const QString& title,
                                const QString& detail) override {
        m_before();
        return m_answers.promptwithdetail(style, text, title, detail);
    }

private:
    ui::Prompter& m_answers;
    std::function<void()> m_before;
};

class TypedKeptRoad : public RoadFixture {
protected:
    db::Database& d() { return *session()->projectdb; }
    QStringList rows(db::Database& db, const QString& sql, const QVariantList& params = {}) {
        return rowsof(db, sql, params);
    }
    // The project window closed with ×, the answer `answer` given when it
    // asks.
    void closewindow(std::optional<ui::Answer> answer = std::nullopt) {
        if (answer) prompts().answer(*answer);
        main()->mdiArea()->activeSubWindow()->close();
        settle();
        prompts().dropanswers();
    }
};

// 工程设置选项 › the password typed twice, 保存, the window closed; 打开 the
// file: at the prompt a wrong password with Enter is told once ("输入密码
// 无效！", one box), the cursor stays in the box, and the right password
// typed next and Enter open the project. The boxes are the program's own.
TEST_F(TypedKeptRoad, AWrongPasswordWithEnterIsToldOnceAndTheRightOneTypedNextOpens) {
    startwithnewproject(QStringLiteral("加锁工程"));
    if (HasFatalFailure()) return;
    bool set = false;
    whilemodal([&] { click(QStringLiteral("mifycl")); },
               [&](QWidget* m) {
                   auto* dialog = qobject_cast<project::Frmycl*>(m);
                   ASSERT_TRUE(dialog) << "not 工程设置";
                   for (int i = 0; i < dialog->tabs()->count(); ++i)
                       if (dialog->tabs()->widget(i)->isAncestorOf(dialog->txtsj(1))) dialog->tabs()->setCurrentIndex(i);
                   QTest::keyClicks(dialog->txtsj(1), QStringLiteral("mm123"));
                   QTest::keyClicks(dialog->txtsj(2), QStringLiteral("mm123"));
                   for (QPushButton* b : dialog->findChildren<QPushButton*>())
                       if (b->text() == QStringLiteral("确定")) b->click();
                   set = dialog->result().accepted;
               });
    ASSERT_TRUE(set) << prompts().texts().join('\n').toStdString();
    click(QStringLiteral("miFSave"));
    const QString file = session()->projectpath;
    closewindow();
    ASSERT_EQ(session(), nullptr);

    // The program's own message boxes, answered with Enter as the user
    // answers them; the prompt typed into where the cursor is.
    std::unique_ptr<ui::Prompter> scripted = ui::setPrompter(std::make_unique<ui::MessageBoxPrompter>());
    struct Restore {
        std::unique_ptr<ui::Prompter>& scripted;
        ~Restore() { ui::setPrompter(std::move(scripted)); }
    } restore{scripted};
    QStringList boxes;
    QTimer answering;
    answering.setInterval(20);
    QObject::connect(&answering, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || !box->isVisible()) return;
        boxes << box->text();
        QTest::keyClick(box, Qt::Key_Return);
    });
    answering.start();
    // Typed where the cursor is, as the keyboard types: the wrong password
    // and Enter, then the right one and Enter. A prompt without a cursor in
    // it for a while takes no typing: it is cancelled.
    int step = 0, idle = 0;
    bool cursorinbox = false;
    QTimer typing;
    typing.setInterval(20);
    QObject::connect(&typing, &QTimer::timeout, [&] {
        auto* prompt = qobject_cast<app::Frmmm*>(QApplication::activeModalWidget());
        if (!prompt || !prompt->isVisible()) return;
        QWidget* at = QApplication::focusWidget();
        if (step >= 2 || !at || !prompt->isAncestorOf(at)) {
            if (step >= 2 || ++idle > 50) prompt->reject();
            return;
        }
        idle = 0;
        if (step == 1) {
            cursorinbox = at == prompt->text1() && prompt->text1()->text().isEmpty();
            // With GUJIA_GALLERY=DIR the prompt after the refusal is saved there.
            if (const QString gallery = qEnvironmentVariable("GUJIA_GALLERY"); !gallery.isEmpty())
                prompt->grab().save(gallery + QStringLiteral("/password_after_refusal.png"));
        }
        const QString typed = step == 0 ? QStringLiteral("wrong") : QStringLiteral("mm123");
        ++step;
        QTest::keyClicks(at, typed);
        QTest::keyClick(at, Qt::Key_Return);
    });
    typing.start();
    common::setFileChooser(std::make_unique<OneFile>(file));
    click(QStringLiteral("miFopenfile"));
    common::setFileChooser(nullptr);
    settle();
    typing.stop();
    answering.stop();
    EXPECT_EQ(boxes, QStringList{project::kWrongPassword});
    EXPECT_TRUE(cursorinbox) << "the cursor left the password box";
    ASSERT_TRUE(session()) << "the right password did not open the project";
    EXPECT_TRUE(QFileInfo(session()->projectpath) == QFileInfo(file));
}

// The quick wizard at the start: the power-line template browsed to with
// "...", then the building list clicked: the template stays the one
// browsed to, and 确定 asks whether the list replaces its rows (是). 新建
// afterwards: the wizard starts as it did the first time (the bill
// template, the list only offered); the line template picked from the
// box and 确定 ask nothing, and the project holds the line's own rows.
TEST_F(TypedKeptRoad, TheWizardStartsAsItDidTheFirstTimeAndAListClickKeepsTheChosenTemplate) {
    const QString browsed = programFolder() + QStringLiteral("/模板文件/演示送电线路.vxqd");
    ASSERT_TRUE(QFileInfo::exists(browsed));
    QString afterclick;
    bool seen = false;
    QTimer first;
    onwizard(first, [&](app::Frmxd* w) {
        seen = true;
        common::setFileChooser(std::make_unique<OneFile>(browsed));
        w->findChild<QPushButton*>(QStringLiteral("Command13"))->click();
        common::setFileChooser(nullptr);
        QTreeWidget* lists = w->listv1(3);
        if (QTreeWidgetItem* item = lists->topLevelItem(0)) {
            lists->setCurrentItem(item);
            QTest::mouseClick(lists->viewport(), Qt::LeftButton, {}, lists->visualItemRect(item).center());
        }
        afterclick = w->combo1(4)->currentText();
        prompts().answer(ui::Answer::Yes);
        w->text1()->setText(QStringLiteral("第一次"));
        w->cmdsd(0)->click();
        prompts().dropanswers();
        if (w->isVisible()) w->hide();
    });
    startprogram({QStringLiteral("gujia")});
    if (HasFatalFailure()) return;
    ASSERT_TRUE(seen);
    EXPECT_EQ(QDir::cleanPath(afterclick), QDir::cleanPath(browsed));
    EXPECT_EQ(prompts().texts(), QStringList{app::kListReplacesItems});
    ASSERT_TRUE(session()) << prompts().texts().join('\n').toStdString();
    const auto sheetnames = [&] {
        return rows(d(), QStringLiteral("SELECT mc FROM tjb WHERE glid = ? AND bg = 1 ORDER BY syid"),
                    {*session()->curunit});
    };
    EXPECT_TRUE(sheetnames().contains(QStringLiteral("1 演示住宅楼"))) << sheetnames().join(';').toStdString();

    QString offered;
    QTimer second;
    seen = false;
    onwizard(second, [&](app::Frmxd* w) {
        seen = true;
        offered = w->combo1(4)->currentText();
        // With GUJIA_GALLERY=DIR the wizard's second showing is saved there.
        if (const QString gallery = qEnvironmentVariable("GUJIA_GALLERY"); !gallery.isEmpty())
            w->grab().save(gallery + QStringLiteral("/wizard_second_showing.png"));
        const int line = w->combo1(4)->findText(QStringLiteral("演示送电线路"));
        if (line >= 0) {
            w->combo1(4)->setCurrentIndex(line);
            emit w->combo1(4)->activated(line);
        }
        w->text1()->setText(QStringLiteral("第二次"));
        w->cmdsd(0)->click();
        if (w->isVisible()) w->hide();
    });
    prompts().clear();
    click(QStringLiteral("miFnew"));
    settle();
    ASSERT_TRUE(seen);
    EXPECT_EQ(offered, QStringLiteral("演示清单计价"));
    EXPECT_TRUE(prompts().texts().isEmpty()) << prompts().texts().join('\n').toStdString();
    ASSERT_TRUE(session() && session()->projectpath.endsWith(QStringLiteral("第二次.vxqd")));
    const QStringList names = sheetnames();
    EXPECT_EQ(names.size(), 8) << names.join(';').toStdString();
    EXPECT_FALSE(names.contains(QStringLiteral("1 演示住宅楼")));
    EXPECT_EQ(project::readxtxx(d(), QStringLiteral("工程目录")), std::nullopt);
}

// Sheet 1 of a new project: 010101001 (100 m3, A1-1) and 010101003 (200
// m3, A1-5); the report tab looked at (it numbers the bills and stores
// each one's quantity on its rows), then 010101003 retyped to 250 and
// 插入清单 on the first bill: 010101002 (150 m3, A1-2) between them;
// 汇总计算 and 保存, on the unit, or after a second unit was made (新建单位
// 工程), which leaves the first. The saved file numbers the bills in the
// order the sheet shows them (id1), and each row under a bill carries its
// number and its quantity (xs), as a quota's bill and the reports'
// per-bill sums read them. The first bill retyped to 120 and saved again
// carries 120 to its rows.
TEST_F(TypedKeptRoad, ABillInsertedBetweenTwoIsSavedInTheSheetsOrder) {
    for (const bool leave : {false, true}) {
        SCOPED_TRACE(leave ? "another unit made before 保存" : "保存 on the unit");
        if (!leave) startwithnewproject(QStringLiteral("插入清单"));
        else newproject(QStringLiteral("插入清单又一"));
        if (HasFatalFailure()) return;
        ASSERT_TRUE(session());
        const qint64 unit = *session()->curunit;
        const QList<qint64> first =
            typebillwithquotas(QStringLiteral("010101001"), 100, {{QStringLiteral("A1-1"), 100}});
        ASSERT_EQ(first.size(), 3) << prompts().texts().join('\n').toStdString();
        // 插入清单 on a bill: a bill after it and its items, typed with an item.
        const auto addbill = [&](qint64 after, const QString& code, double quantity, const QString& quota) {
            select(rowof(after), 2);
            click(QStringLiteral("miEqd"));
            const qint64 bill = rowid(sheet1().currentRow());
            typeinto(rowof(bill), 2, code);
            typeinto(rowof(bill), 8, QString::number(quantity));
            select(rowof(bill), 2);
            click(QStringLiteral("miEinsert"));
            const qint64 item = rowid(sheet1().currentRow());
            typeinto(rowof(item), 2, quota);
            typeinto(rowof(item), 8, QString::number(quantity));
            return std::pair{bill, item};
        };
        const auto [last, lastitem] = addbill(first[1], QStringLiteral("010101003"), 200, QStringLiteral("A1-5"));
        window()->sstab1(0)->setCurrentIndex(6);
        settle();
        window()->sstab1(0)->setCurrentIndex(1);
        settle();
        typeinto(rowof(last), 8, QStringLiteral("250"));
        const auto [between, betweenitem] =
            addbill(first[1], QStringLiteral("010101002"), 150, QStringLiteral("A1-2"));
        // The sheet shows the inserted bill between the two.
        ASSERT_LT(rowof(first[2]), rowof(between));
        ASSERT_LT(rowof(betweenitem), rowof(last));
        ASSERT_EQ(sheet1().text(rowof(between), 2).left(9), QStringLiteral("010101002"));
        ASSERT_EQ(sheet1().text(rowof(last), 2).left(9), QStringLiteral("010101003"));
        click(QStringLiteral("miEzjs"));
        if (leave) {
            newunitfromtemplate(d().scalar(QStringLiteral("SELECT mc FROM gcgl WHERE stid = ?"), {unit}).toString(),
                                QStringLiteral("演示定额预算"));
            if (HasFatalFailure()) return;
            ASSERT_NE(session()->curunit, std::optional<qint64>(unit));
        }
        const std::unique_ptr<db::Database> saved = savedfile();
        // Each bill in the sheet's order: its code, its number, its quantity
        // and xs; then its rows' numbers and quantities.
        const QString billsql = QStringLiteral(
            "SELECT substr(b.deh, 1, 9), b.id1, b.gcl, b.xs, group_concat(DISTINCT printf('%d/%g', q.id1, q.xs)) "
            "FROM tjb b LEFT JOIN tjb q ON q.dwxs = b.id WHERE b.glid = ? AND b.bg = 1 AND b.lb = '清单' "
            "GROUP BY b.id ORDER BY b.syid");
        EXPECT_EQ(rows(*saved, billsql, {unit}),
                  (QStringList{QStringLiteral("010101001|1|100|100|1/100"), QStringLiteral("010101002|2|150|150|2/150"),
                               QStringLiteral("010101003|3|250|250|3/250")}));
        if (leave) continue;
        // A bill's quantity retyped alone after a save: the next save
        // carries it to the bill's rows.
        typeinto(rowof(first[1]), 8, QStringLiteral("120"));
        EXPECT_EQ(rows(*savedfile(), billsql, {unit}),
                  (QStringList{QStringLiteral("010101001|1|120|120|1/120"), QStringLiteral("010101002|2|150|150|2/150"),
                               QStringLiteral("010101003|3|250|250|3/250")}));
    }
}

// A project saved by this window, then opened by a second program with a
// program folder of its own (asked whether to open it all the same: 是),
// changed there and saved. This window's 保存 afterwards asks before it
// replaces that file: 否 leaves the other program's save in it (and the
// status band says nothing of a save); 是 replaces it; a save after its own
// asks nothing. The same once the file is opened again and the other
// program saves it.
TEST_F(TypedKeptRoad, ASaveOverAFileAnotherProgramSavedSinceAsksFirst) {
    startwithnewproject(QStringLiteral("共享工程"));
    if (HasFatalFailure()) return;
    const QList<qint64> ids = typebillwithquotas(QStringLiteral("010101003"), 150, {{QStringLiteral("A1-5"), 150}});
    ASSERT_EQ(ids.size(), 3);
    const qint64 bill = ids[1];
    click(QStringLiteral("miEzjs"));
    click(QStringLiteral("miFSave"));
    const QString file = session()->projectpath;
    ASSERT_TRUE(QFileInfo::exists(file));

    Child other({QStringLiteral("share"), tempDir(), file, QStringLiteral("另一程序的修改")});
    ASSERT_GE(other.waitfor(QStringLiteral("saved")), 0) << other.output().toStdString();
    EXPECT_EQ(other.finish(), 0) << other.output().toStdString();
    EXPECT_EQ(other.lines().filter(QStringLiteral("是否仍然打开")).size(), 1) << other.output().toStdString();
    const auto infile = [&] {
        db::Database saved;
        saved.open(file, db::OpenMode::ReadOnly);
        return QStringList{project::readxtxx(saved, QStringLiteral("标记")).value_or(QStringLiteral("<none>")),
                           saved.scalar(QStringLiteral("SELECT gcl FROM tjb WHERE id = ?"), {bill}).toString()};
    };
    ASSERT_EQ(infile(), (QStringList{QStringLiteral("另一程序的修改"), QStringLiteral("150")}));

    // The status band's word on the last save.
    const auto band = [] {
        const app::ToolInstance* t = app::mainbars().tool(QStringLiteral("text"));
        return t ? t->caption : QString();
    };
    const QString savedword = QStringLiteral("已成功保存[共享工程]文件");
    app::mainbars().setlabel(QStringLiteral("text"), QString());

    typeinto(rowof(bill), 8, QStringLiteral("200"));
    const QString question = project::changedondiskquestion(file);
    prompts().clear();
    prompts().answer(ui::Answer::No);
    click(QStringLiteral("miFSave"));
    EXPECT_EQ(prompts().texts(), QStringList{question});
    EXPECT_EQ(infile(), (QStringList{QStringLiteral("另一程序的修改"), QStringLiteral("150")}));
    EXPECT_NE(band(), savedword);

    prompts().clear();
    prompts().answer(ui::Answer::Yes);
    click(QStringLiteral("miFSave"));
    EXPECT_EQ(prompts().texts(), QStringList{question});
    EXPECT_EQ(infile(), (QStringList{QStringLiteral("<none>"), QStringLiteral("200")}));
    EXPECT_EQ(band(), savedword);

    prompts().clear();
    typeinto(rowof(bill), 8, QStringLiteral("210"));
    click(QStringLiteral("miFSave"));
    EXPECT_TRUE(prompts().texts().isEmpty()) << prompts().texts().join('\n').toStdString();
    EXPECT_EQ(infile(), (QStringList{QStringLiteral("<none>"), QStringLiteral("210")}));

    // Opened again (打开), then saved by the other program: this window's
    // 保存 asks as well.
    closewindow();
    ASSERT_EQ(session(), nullptr);
    common::setFileChooser(std::make_unique<OneFile>(file));
    click(QStringLiteral("miFopenfile"));
    common::setFileChooser(nullptr);
    ASSERT_TRUE(session()) << prompts().texts().join('\n').toStdString();
    Child again({QStringLiteral("share"), tempDir(), file, QStringLiteral("又一次修改")});
    ASSERT_GE(again.waitfor(QStringLiteral("saved")), 0) << again.output().toStdString();
    EXPECT_EQ(again.finish(), 0) << again.output().toStdString();
    prompts().clear();
    prompts().answer(ui::Answer::No);
    click(QStringLiteral("miFSave"));
    EXPECT_EQ(prompts().texts(), QStringList{question});
    EXPECT_EQ(infile(), (QStringList{QStringLiteral("又一次修改"), QStringLiteral("210")}));
}

// A project saved (另存为) into a folder whose name holds quotes; the window
// closed and the program ended; the program started with the file on its
// command line opens it.
TEST_F(TypedKeptRoad, AProjectInAFolderWhoseNameHoldsAQuoteOpensFromTheCommandLine) {
    startwithnewproject(QStringLiteral("引号工程"));
    if (HasFatalFailure()) return;
    const QList<qint64> ids = typebillwithquotas(QStringLiteral("010101003"), 150, {{QStringLiteral("A1-5"), 150}});
    ASSERT_EQ(ids.size(), 3);
    const QString folder = tempDir() + QStringLiteral("/\"甲\"方 工程");
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString file = folder + QStringLiteral("/引号工程.vxqd");
    common::setFileChooser(std::make_unique<OneFile>(file));
    click(QStringLiteral("miFSaveAs"));
    common::setFileChooser(nullptr);
    ASSERT_TRUE(QFileInfo::exists(file)) << prompts().texts().join('\n').toStdString();
    closewindow(ui::Answer::Yes);
    ASSERT_EQ(session(), nullptr);

    // The program ended; started again with the file on its command line.
    TearDown();
    SetUp();
    prompts().clear();
    // A file that does not open leaves the user at the quick wizard.
    bool wizard = false;
    QTimer guard;
    onwizard(guard, [&](app::Frmxd* w) {
        wizard = true;
        w->hide();
    });
    startprogram({QStringLiteral("gujia"), file});
    if (HasFatalFailure()) return;
    EXPECT_FALSE(wizard);
    EXPECT_TRUE(prompts().texts().isEmpty()) << prompts().texts().join('\n').toStdString();
    ASSERT_TRUE(session()) << "the project did not open";
    EXPECT_EQ(QFileInfo(session()->projectpath).absoluteFilePath(), QFileInfo(file).absoluteFilePath());
    window()->sstab1(0)->setCurrentIndex(1);
    settle();
    EXPECT_GE(sheet1().findRow(QStringLiteral("A1-5"), 2, 2), 2);
}

// 另存为 onto a disk that fills up while the file is written: the box says
// in Chinese that the file the user chose could not be written because
// the disk is full, and so do its details (not the engine's English words
// about a file of the program's own); the window goes on with its project.
TEST_F(TypedKeptRoad, AFullDiskAtSaveAsIsToldInChineseOfTheFileChosen) {
    startwithnewproject(QStringLiteral("满盘工程"));
    if (HasFatalFailure()) return;
    const QString before = session()->projectpath;
    const QString target = tempDir() + QStringLiteral("/满盘另存.vxqd");
    prompts().clear();
    common::setFileChooser(std::make_unique<OneFile>(target));
    {
        // Files of this process may grow to 64 KB only while the file is
        // written: a full disk for it. The room comes back when the box
        // tells of it, so that only the failure of the file is told.
        struct rlimit old {};
        ::getrlimit(RLIMIT_FSIZE, &old);
        const auto oldhandler = std::signal(SIGXFSZ, SIG_IGN);
        struct rlimit small = old;
        small.rlim_cur = 64 * 1024;
        bool lifted = false;
        const auto lift = [&] {
            if (lifted) return;
            lifted = true;
            ::setrlimit(RLIMIT_FSIZE, &old);
            std::signal(SIGXFSZ, oldhandler);
        };
        std::unique_ptr<ui::Prompter> scripted = ui::setPrompter(nullptr);
        ui::setPrompter(std::make_unique<RoomBack>(*scripted, lift));
        ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
        click(QStringLiteral("miFSaveAs"));
        lift();
        ui::setPrompter(std::move(scripted));
    }
    common::setFileChooser(nullptr);
    ASSERT_EQ(prompts().shown().size(), 1) << prompts().texts().join('\n').toStdString();
    const ShownBox told = prompts().shown().first();
    const QString name = QDir::toNativeSeparators(QFileInfo(target).absoluteFilePath());
    EXPECT_TRUE(told.text.startsWith(QStringLiteral("另存工程文件失败：") + name)) << told.text.toStdString();
    EXPECT_TRUE(told.text.contains(QStringLiteral("磁盘已满"))) << told.text.toStdString();
    EXPECT_TRUE(told.detail.contains(name)) << told.detail.toStdString();
    EXPECT_TRUE(told.detail.contains(QStringLiteral("磁盘已满"))) << told.detail.toStdString();
    EXPECT_FALSE(told.detail.contains(QStringLiteral("~$"))) << told.detail.toStdString();
    EXPECT_FALSE(told.detail.contains(QStringLiteral("disk"), Qt::CaseInsensitive)) << told.detail.toStdString();
    EXPECT_FALSE(QFileInfo::exists(target));
    EXPECT_EQ(session()->projectpath, before);
}

}  // namespace
}  // namespace gj::test
