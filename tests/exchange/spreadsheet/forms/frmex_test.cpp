// The import form: opening sources, the 设置 row's list, the row tools,
// Cancel, and a cost engineer's first import through its buttons.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QLineEdit>
#include <malloc.h>

#include "app/app_state.h"
#include "exchange/command_hooks.h"
#include "exchange/forms/frmex.h"
#include "exchange/spreadsheet/import_fixture.h"
#include "exchange/spreadsheet/import_grid.h"
#include "exchange/spreadsheet/sheet_import.h"
#include "platform/db/recordset.h"
#include "platform/grid/grid_data.h"
#include "platform/grid/grid_view.h"
#include "platform/ui/progress_bar.h"
#include "project/window_slots.h"
#include "reports/engine/report_xlsx.h"
#include "sheet/sheet_loader.h"
#include "sheet/sheet_services.h"
#include "support/bounded_child.h"
#include "support/escape_at_call.h"
#include "support/modal_dialog.h"
#include "support/one_file.h"
#include "support/project_db.h"
#include "support/statement_steps.h"
#include "support/xls_workbook.h"
#include "support/xlsx_cells_workbook.h"

namespace gj::exchange {
namespace {

QString workbook() { return test::fixture(QStringLiteral("spreadsheet/导入清单.xls")); }

// Password answers from a queue; counts the questions.
class QueuedAnswers : public ui::InputAsker {
public:
    QueuedAnswers(QStringList answers, QStringList* asked) : m_answers(std::move(answers)), m_asked(asked) {}
    QString input(const QString& prompt, const QString&, const QString&) override {
        *m_asked << prompt;
        return m_answers.isEmpty() ? QString() : m_answers.takeFirst();
    }

private:
    QStringList m_answers;
    QStringList* m_asked;
};

class FrmexForm : public ::testing::Test {
protected:
    test::OneFile* chooser = nullptr;
    std::unique_ptr<common::FileChooser> previous;
    bool replaced = false;

    void SetUp() override { app::resetappstate(); }
    void TearDown() override {
        if (replaced) common::setFileChooser(std::move(previous));
        Frmex::unload();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        while (project::windowslots().count() > 0) project::windowslots().releaseslot(*firstslot());
        sheet::loadprogress() = {};
        ui::StoppableRun::interval() = 40;
        ui::setInputAsker(nullptr);
    }
    static std::optional<int> firstslot() {
        for (int k = 0; k < project::WindowSlots::kSlotCount; ++k)
            if (project::windowslots().taken(k)) return k;
        return std::nullopt;
    }
    void choose(const QString& path) {
        auto next = std::make_unique<test::OneFile>(path);
        chooser = next.get();
        auto before = common::setFileChooser(std::move(next));
        if (!replaced) previous = std::move(before);
        replaced = true;
    }
    // A project window's session over the power-line template.
    project::ProjectSession& window() {
        auto r = project::windowslots().takeslot(test::programFolder() + QStringLiteral("/~$送电线路.vxqd"));
        EXPECT_TRUE(r.ok());
        test::openpowerline(*r.session);
        r.session->window.uppertab = 1;  // the window shows sheet 1
        return *r.session;
    }
    // The guess takes the serial column of a bill workbook for the codes:
    // the user says what the first two columns and the price column hold,
    // from the 设置 row's list, and arranges.
    static void namebillcolumns(Frmex& f) {
        grid::GridData& g = f.msex();
        for (const auto& [col, kind] : {std::pair{1, "序号"}, std::pair{2, "编码"}, std::pair{6, "单价"}}) {
            g.setCurrentCell(1, col);
            ASSERT_TRUE(g.pickCell(1, col, g.comboListAt(1, col).indexOf(QString::fromUtf8(kind)))) << kind;
        }
        f.cmdex(0)->click();
    }
    // The two ways a user stops a running import or read: Esc on the form
    // and its 取消 button.
    struct Stop {
        const char* how;
        std::function<void()> press;
    };
    static QList<Stop> stopsof(Frmex& f) {
        return {
            {"Esc", [&f] { QCoreApplication::postEvent(&f, new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier)); }},
            {"取消", [&f] { QTimer::singleShot(0, f.cmdex(2), &QPushButton::click); }},
        };
    }
    // What the form shows: the source box's text and list, its tools, and
    // every cell of its grid.
    static QStringList formstate(Frmex& f) {
        QStringList out{f.combo1()->currentText()};
        for (int k = 0; k < f.combo1()->count(); ++k) out << f.combo1()->itemText(k);
        for (int k = 0; k < 10; ++k) out << QString::number(f.cmdex(k)->isEnabled());
        const grid::GridData& g = f.msex();
        out << QString::number(g.fixedCols());
        for (int r = 0; r < g.rowCount(); ++r) {
            QStringList cells;
            for (int c = 0; c < g.colCount(); ++c) cells << g.text(r, c);
            out << cells.join(QLatin1Char('|'));
        }
        return out;
    }
    static QStringList kinds(grid::GridData& g) {
        QStringList out;
        for (int c = 1; c < g.colCount(); ++c) out << g.text(1, c);
        return out;
    }
};

TEST_F(FrmexForm, OpenLoadsTheFirstSheetListsTheSheetsAndArranges) {
    Frmex f;
    EXPECT_EQ(f.windowTitle(), kFrmexCaption);
    EXPECT_EQ(f.combo1()->currentText(), QStringLiteral("sheet1"));
    for (int k : {1, 4, 5, 6, 7, 8, 9}) EXPECT_FALSE(f.cmdex(k)->isEnabled()) << k;
    choose(workbook());
    f.cmdex(3)->click();
    EXPECT_EQ(chooser->titles, QStringList{QStringLiteral("导入外部数据")});
    EXPECT_EQ(chooser->filters, QStringList{QStringLiteral("数据文件|*.xls;*.xlsx;*.csv;*.dbf;*.mdb;*.txt")});
    ASSERT_EQ(f.combo1()->count(), 3);
    EXPECT_EQ(f.combo1()->itemText(1), QStringLiteral("V1.0格式"));
    grid::GridData& g = f.msex();
    EXPECT_EQ(g.text(1, 0), kSettingsRow);
    EXPECT_EQ(g.text(2, 1), QStringLiteral("某工程分部分项清单"));
    EXPECT_EQ(kinds(g), (QStringList{"序号", "编码", "名称", "单位", "数量", "单价"}));
    // Arranged: the tools are on and column 0 edits the row kinds.
    for (int k : {1, 4, 5, 6, 7, 8, 9}) EXPECT_TRUE(f.cmdex(k)->isEnabled()) << k;
    EXPECT_EQ(g.fixedCols(), 0);
    // Row 1 offers the column kinds, row 2 edits as free text; column 0
    // offers the row kinds.
    g.setCurrentCell(1, 2);
    EXPECT_GE(g.comboListAt(1, 2).indexOf(QStringLiteral("工作内容")), 0);
    g.setCurrentCell(2, 2);
    EXPECT_TRUE(g.comboListAt(2, 2).isEmpty());
    EXPECT_GE(g.comboListAt(2, 0).indexOf(QStringLiteral("设备")), 0);
    // A file of another kind is refused by name and loads nothing.
    g.setText(3, 3, QStringLiteral("留着"));
    choose(test::tempDir() + QStringLiteral("/说明.doc"));
    f.cmdex(3)->click();
    EXPECT_EQ(g.text(3, 3), QStringLiteral("留着"));
    ASSERT_EQ(test::prompts().texts(), QStringList{unknownsourcemessage(QStringLiteral("说明.doc"))});
    EXPECT_TRUE(test::prompts().firsttext().contains(QStringLiteral("说明.doc")));
}

// A zip archive holding one stored file `name`: no workbook in it.
QByteArray zipwith(const QByteArray& name, const QByteArray& content) {
    quint32 crc = 0xffffffffu;
    for (const char byte : content) {
        crc ^= quint8(byte);
        for (int k = 0; k < 8; ++k) crc = crc & 1 ? (crc >> 1) ^ 0xedb88320u : crc >> 1;
    }
    crc = ~crc;
    QByteArray out;
    const auto put = [&out](quint32 value, int bytes) {
        for (int k = 0; k < bytes; ++k) out += char((value >> (8 * k)) & 0xff);
    };
    const auto entry = [&](bool central) {
        put(central ? 0x02014b50u : 0x04034b50u, 4);
        if (central) put(20, 2);  // made by
        put(20, 2);               // needed to extract
        put(0, 2);                // flags
        put(0, 2);                // stored
        put(0, 4);                // time and date
        put(crc, 4);
        put(quint32(content.size()), 4);
        put(quint32(content.size()), 4);
        put(quint32(name.size()), 2);
        put(0, 2);                // extra field
        if (central) {
            put(0, 2);  // comment
            put(0, 2);  // disk
            put(0, 2);  // internal attributes
            put(0, 4);  // external attributes
            put(0, 4);  // the entry at offset 0
        }
        out += name;
    };
    entry(false);
    out += content;
    const quint32 directory = quint32(out.size());
    entry(true);
    const quint32 size = quint32(out.size()) - directory;
    put(0x06054b50u, 4);
    put(0, 4);
    put(1, 2);
    put(1, 2);
    put(size, 4);
    put(directory, 4);
    put(0, 2);
    return out;
}

// A workbook the reader cannot read is refused with the reader's reason,
// which names the file, through 打开; the grid stays as it was.
TEST_F(FrmexForm, AWorkbookThatCannotBeReadIsRefusedByNameAndWhy) {
    const struct {
        const char* name;
        QByteArray bytes;
        const char* why;
    } cases[] = {
        {"坏.XLS", "not a workbook", "不能读取Excel文件"},
        {"假的.xlsx", "编码,名称\n", "不是xlsx文件"},
        {"空.xlsx", "", "不是xlsx文件"},
        {"无工作簿.xlsx", zipwith("readme.txt", "no workbook"), "没有工作簿"},
    };
    Frmex f;
    f.msex().setText(1, 1, QStringLiteral("原样"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString name = QString::fromUtf8(c.name);
        const QString path = test::tempDir() + QLatin1Char('/') + name;
        QFile bad(path);
        ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
        bad.write(c.bytes);
        bad.close();
        test::prompts().clear();
        choose(path);
        f.cmdex(3)->click();
        ASSERT_EQ(test::prompts().texts().size(), 1);
        const QString told = test::prompts().firsttext();
        EXPECT_TRUE(told.startsWith(QStringLiteral("导入Excel失败！"))) << told.toStdString();
        EXPECT_TRUE(told.contains(name)) << told.toStdString();
        EXPECT_TRUE(told.contains(QString::fromUtf8(c.why))) << told.toStdString();
        EXPECT_EQ(f.msex().text(1, 1), QStringLiteral("原样"));
    }
}

// A public Jet sample changed by a fuzzer: a property blob of its catalogue
// holds a record stating no length, which the Jet library walked for ever,
// keeping a property each time (over 20 GB). Opened through 打开 in a child
// whose memory may grow 512 MB, the form lists the table and shows its rows.
TEST_F(FrmexForm, AJetDatabaseWhosePropertyBlobNeverEndsOpensItsTable) {
    const QString path = test::tempDir() + QStringLiteral("/属性.mdb");
    ASSERT_TRUE(QFile::copy(test::fixture(QStringLiteral("jet/catalogue_properties_unbounded.mdb")), path));
    const test::BoundedRun run = test::runbounded(512, [&] {
        Frmex f;
        choose(path);
        f.cmdex(3)->click();
        return (test::prompts().texts() + formstate(f)).join(QLatin1Char('\n'));
    });
    ASSERT_TRUE(run.finished) << run.how.toStdString();
    const QStringList shown = run.said.split(QLatin1Char('\n'));
    ASSERT_GE(shown.size(), 2);
    EXPECT_EQ(shown.mid(0, 2), (QStringList{"DateTest", "DateTest"})) << run.said.toStdString();
    EXPECT_TRUE(shown.contains(QStringLiteral("|1|2021-12-02T00:00:00.000|2021-12-02T00:00:00.000|"
                                              "2021-12-02T00:00:00.000|Hello|Hello")))
        << run.said.toStdString();
}

// A text file of a priced bill's lines (twelve columns; a code, a name and
// a feature text of three lines each of its own), opened through 打开: the
// rows the grid keeps take less than three times the bytes of their
// characters. Before, every row kept a list of its cells and a text object
// for each long cell besides the characters (3.5 times; with the read
// table's leftovers some 2 KB a row stayed taken).
TEST_F(FrmexForm, ATextFilesRowsKeepLittleMoreThanTheirText) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the sanitizers' allocator keeps its own count";
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
    GTEST_SKIP() << "the sanitizers' allocator keeps its own count";
#endif
#endif
    constexpr int kRows = 20000;
    const QString path = test::tempDir() + QStringLiteral("/清单.csv");
    QByteArray text = "序号,项目编码,项目名称,项目特征,计量单位,工程量,综合单价,合价,人工费,机械费,暂估价,备注\n";
    for (int r = 1; r <= kRows; ++r) {
        const QByteArray n = QByteArray::number(r);
        text += n + ",0101010" + QByteArray::number(10000 + r) + ",挖一般土方" + n + ",\"1.土壤类别：三类土\n2.挖土深度：" +
                QByteArray::number(r % 9) + "m以内\n3.弃土运距：" + n + "km\",m3," + QByteArray::number(r % 977) + ".5,35.2" +
                QByteArray::number(r % 10) + "," + QByteArray::number(r * 3) + ".00,12.3" + QByteArray::number(r % 7) +
                ",4.5,,第" + n + "项\n";
    }
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
    file.close();
    const double characters = double(QString::fromUtf8(text).size()) * 2;
    Frmex f;
    choose(path);
    const size_t before = mallinfo2().uordblks;
    f.cmdex(3)->click();
    const double kept = double(mallinfo2().uordblks) - double(before);
    const grid::GridData& g = f.msex();
    ASSERT_EQ(g.rowCount(), kRows + 2);
    EXPECT_EQ(g.text(kRows + 1, 4), QStringLiteral("1.土壤类别：三类土\n2.挖土深度：2m以内\n3.弃土运距：20000km"));
    EXPECT_EQ(g.text(kRows + 1, 12), QStringLiteral("第20000项"));
    EXPECT_LT(kept, 3 * characters) << kept / kRows << " bytes a row for " << characters / kRows;
}

TEST_F(FrmexForm, PasswordQuestionRepeatsUntilGivenUp) {
    const QString path = test::tempDir() + QStringLiteral("/锁.mdb");
    QFile locked(path);
    ASSERT_TRUE(locked.open(QIODevice::WriteOnly));
    locked.write(QByteArray(4096, '\x01'));
    locked.close();
    QStringList asked;
    ui::setInputAsker(std::make_unique<QueuedAnswers>(QStringList{QStringLiteral("猜")}, &asked));
    Frmex f;
    f.msex().setText(1, 1, QStringLiteral("原样"));
    f.openfile(path);
    EXPECT_EQ(asked, (QStringList{kAskDatabasePassword, kAskDatabasePassword}));
    EXPECT_EQ(f.combo1()->count(), 0);
    EXPECT_EQ(f.msex().text(1, 1), QStringLiteral("原样"));
}

TEST_F(FrmexForm, SourceBoxLoadsTablesAndEnterRunsAQueryKeepingTheSettingsRow) {
    const QString path = test::tempDir() + QStringLiteral("/源.mdb");
    {
        db::Database d;
        d.open(path, db::OpenMode::Create);
        for (const char* t : {"A", "DEB"}) {
            d.execute(QStringLiteral("CREATE TABLE %1 (编码 TEXT, 名称 TEXT, 数量 REAL)").arg(QLatin1String(t)));
            d.execute(QStringLiteral("INSERT INTO %1 VALUES ('A1-1', ?, 3)").arg(QLatin1String(t)), {QLatin1String(t)});
        }
    }
    Frmex f;
    f.openfile(path);
    EXPECT_EQ(f.combo1()->currentText(), QStringLiteral("DEB"));
    grid::GridData& g = f.msex();
    EXPECT_EQ(g.text(0, 2), QStringLiteral("名称"));
    EXPECT_EQ(g.text(2, 2), QStringLiteral("DEB"));
    // The field names (row 0) are not read by the guess.
    EXPECT_EQ(kinds(g), (QStringList{"", "", ""}));
    f.sourceclicked(0);
    EXPECT_EQ(g.text(2, 2), QStringLiteral("A"));
    f.combo1()->setEditText(QStringLiteral("SELECT 名称, 数量 * 2 AS 两倍 FROM DEB"));
    f.sourceentered();
    EXPECT_EQ(g.text(1, 0), kSettingsRow);
    EXPECT_EQ(g.text(2, 1), QStringLiteral("DEB"));
    EXPECT_EQ(g.text(2, 2), QStringLiteral("6"));
    EXPECT_EQ(kinds(g), (QStringList{"", ""}));  // no guess after Enter
}

// Reading a large table into the grid shows on the progress bar, and Esc or
// 取消 pressed while it reads stops it: a text file opened, an Access table
// picked in the source box and a query typed there each leave the grid, the
// source box and the tools as they were, and say so. Unstopped, the same
// file loads whole.
TEST_F(FrmexForm, ReadingATableStopsOnEscapeOrCancelWithTheGridAsItWas) {
    const QString dir = test::tempDir();
    const auto writecsv = [&](const QString& name, int rows) {
        QFile f(dir + QLatin1Char('/') + name);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("编码,名称,单位,数量\n");
        for (int r = 1; r <= rows; ++r) f.write(QStringLiteral("A%1,项目%1,m3,%1\n").arg(r).toUtf8());
        return f.fileName();
    };
    const QString small = writecsv(QStringLiteral("少.csv"), 40), large = writecsv(QStringLiteral("多.csv"), 2000);
    // The same rows as a .xlsx workbook.
    const QString workbook = dir + QStringLiteral("/多.xlsx");
    {
        reports::XlsxSheetContent sheet;
        sheet.name = QStringLiteral("清单");
        const auto cell = [&](int row, int col, const QString& value) {
            reports::XlsxCell c;
            c.ref = reports::xlsxref(row, col);
            c.value = value;
            sheet.cells << c;
        };
        const QStringList titles{QStringLiteral("编码"), QStringLiteral("名称"), QStringLiteral("单位"), QStringLiteral("数量")};
        for (int c = 0; c < titles.size(); ++c) cell(0, c, titles[c]);
        for (int r = 1; r <= 2000; ++r) {
            cell(r, 0, QStringLiteral("A%1").arg(r));
            cell(r, 1, QStringLiteral("项目%1").arg(r));
            cell(r, 2, QStringLiteral("m3"));
        }
        QString error;
        ASSERT_TRUE(reports::writexlsxcontent({sheet}, workbook, &error)) << error.toStdString();
    }
    const QString mdb = dir + QStringLiteral("/多.mdb");
    {
        db::Database d;
        d.open(mdb, db::OpenMode::Create);
        d.execute(QStringLiteral("CREATE TABLE DEB (编码 TEXT, 名称 TEXT)"));
        db::Transaction tx(d);
        for (int r = 1; r <= 2000; ++r) d.execute(QStringLiteral("INSERT INTO DEB VALUES (?, '项目')"), {QStringLiteral("B%1").arg(r)});
        tx.commit();
    }
    Frmex f;
    f.show();
    f.openfile(small);
    grid::GridData& g = f.msex();
    ASSERT_EQ(g.text(2, 1), QStringLiteral("A1"));
    const auto state = [&] { return formstate(f); };
    const QStringList before = state();

    ui::StoppableRun::interval() = 0;
    const struct {
        const char* what;
        std::function<void()> read;
    } reads[] = {
        {"open", [&] { f.openfile(large); }},
        {"open Access", [&] { f.openfile(mdb); }},
        {"open workbook", [&] { f.openfile(workbook); }},
        {"query", [&] {
             f.combo1()->setEditText(QStringLiteral("SELECT a.编码 FROM 少 a, 少 b, 少 c"));
             QTest::keyClick(f.combo1()->lineEdit(), Qt::Key_Return);
         }},
    };
    const QList<Stop> stops = stopsof(f);
    for (const auto& read : reads)
        for (const auto& stop : stops) {
            SCOPED_TRACE(std::string(read.what) + " " + stop.how);
            QList<std::pair<int, int>> bar;
            sheet::loadprogress() = [&](int value, int maximum) {
                bar << std::pair{value, maximum};
                if (bar.size() == 20) {
                    EXPECT_TRUE(f.importing());
                    EXPECT_FALSE(f.cmdex(3)->isEnabled());
                    EXPECT_TRUE(f.cmdex(2)->isEnabled());
                    stop.press();
                }
            };
            read.read();
            ASSERT_GE(bar.size(), 20);
            EXPECT_EQ(bar.size(), 21);  // stopped where it was pressed, then reset
            EXPECT_EQ(bar.last(), (std::pair{0, 0}));
            EXPECT_EQ(test::prompts().lasttext(), kReadCancelled);
            // The typed query stays in the box, to be mended.
            EXPECT_EQ(state().mid(1), before.mid(1));
            EXPECT_TRUE(read.what == std::string("query") || f.combo1()->currentText() == before.first());
            EXPECT_FALSE(f.importing());
            EXPECT_TRUE(f.isVisible());
        }
    sheet::loadprogress() = {};
    f.openfile(large);
    EXPECT_EQ(g.rowCount(), 2002);
    EXPECT_EQ(g.text(2001, 1), QStringLiteral("A2000"));
    f.openfile(workbook);
    EXPECT_EQ(f.combo1()->itemText(0), QStringLiteral("清单"));
    EXPECT_EQ(g.text(g.rowCount() - 1, 1), QStringLiteral("A2000"));
}

// Picking another sheet of an opened workbook, or another table of a
// database, in the source box reads it on the progress bar, and Esc or
// 取消 pressed while it reads leaves what was shown, the source box and
// the tools as they were. Unstopped, the pick loads whole.
TEST_F(FrmexForm, PickingAnotherSheetOrTableStopsOnEscapeOrCancelWithTheFormAsItWas) {
    const QString workbook = test::tempDir() + QStringLiteral("/两表.xlsx");
    {
        reports::XlsxSheetContent note, bill;
        note.name = QStringLiteral("说明");
        bill.name = QStringLiteral("清单");
        const auto put = [](reports::XlsxSheetContent& s, int row, int col, const QString& value) {
            reports::XlsxCell c;
            c.ref = reports::xlsxref(row, col);
            c.value = value;
            s.cells << c;
        };
        put(note, 0, 0, QStringLiteral("编制说明"));
        for (int r = 0; r < 2000; ++r) {
            put(bill, r, 0, QStringLiteral("A%1").arg(r + 1));
            put(bill, r, 1, QStringLiteral("项目%1").arg(r + 1));
        }
        QString error;
        ASSERT_TRUE(reports::writexlsxcontent({note, bill}, workbook, &error)) << error.toStdString();
    }
    const QString mdb = test::tempDir() + QStringLiteral("/两表.mdb");
    {
        db::Database d;
        d.open(mdb, db::OpenMode::Create);
        d.execute(QStringLiteral("CREATE TABLE DEB (编码 TEXT)"));
        d.execute(QStringLiteral("INSERT INTO DEB VALUES ('说明')"));
        d.execute(QStringLiteral("CREATE TABLE ZZ (编码 TEXT)"));
        db::Transaction tx(d);
        for (int r = 1; r <= 2000; ++r) d.execute(QStringLiteral("INSERT INTO ZZ VALUES (?)"), {QStringLiteral("A%1").arg(r)});
        tx.commit();
    }
    const struct {
        const char* what;
        QString path, first, picked;
    } sources[] = {
        {"workbook", workbook, QStringLiteral("说明"), QStringLiteral("清单")},
        {"database", mdb, QStringLiteral("DEB"), QStringLiteral("ZZ")},
    };
    for (const auto& source : sources) {
        SCOPED_TRACE(source.what);
        Frmex f;
        f.show();
        f.openfile(source.path);
        grid::GridData& g = f.msex();
        ASSERT_EQ(f.combo1()->count(), 2);
        ASSERT_EQ(f.combo1()->currentText(), source.first);
        const QStringList before = formstate(f);

        ui::StoppableRun::interval() = 0;
        for (const Stop& stop : stopsof(f)) {
            SCOPED_TRACE(stop.how);
            QList<std::pair<int, int>> bar;
            sheet::loadprogress() = [&](int value, int maximum) {
                bar << std::pair{value, maximum};
                if (bar.size() == 20) {
                    EXPECT_TRUE(f.importing());
                    stop.press();
                }
            };
            QTest::keyClick(f.combo1(), Qt::Key_Down);  // the user picks the second
            ASSERT_GE(bar.size(), 20);
            EXPECT_EQ(bar.last(), (std::pair{0, 0}));
            EXPECT_EQ(test::prompts().lasttext(), kReadCancelled);
            EXPECT_EQ(formstate(f), before);
            EXPECT_FALSE(f.importing());
        }
        sheet::loadprogress() = {};
        ui::StoppableRun::interval() = 40;
        QTest::keyClick(f.combo1(), Qt::Key_Down);
        EXPECT_EQ(f.combo1()->currentText(), source.picked);
        EXPECT_EQ(g.text(g.rowCount() - 1, 1), QStringLiteral("A2000"));
    }
}

TEST_F(FrmexForm, CancelHidesTheFormWhichKeepsItsGridAndGoesWithTheLastWindow) {
    project::ProjectSession& s = window();
    installspreadsheetimport();
    ASSERT_TRUE(commandhooks().frmex);
    const bool shown = test::whenmodal<Frmex>([] { commandhooks().frmex(); }, [&](Frmex* f) {
        f->msex().setText(1, 1, QStringLiteral("留下"));
        s.rowengine.importmainmatflag = true;
        f->cmdex(2)->click();
    });
    ASSERT_TRUE(shown);
    EXPECT_FALSE(s.rowengine.importmainmatflag);
    ASSERT_TRUE(Frmex::loaded());
    EXPECT_FALSE(Frmex::loaded()->isVisible());
    const bool again = test::whenmodal<Frmex>([] { commandhooks().frmex(); }, [&](Frmex* f) {
        EXPECT_EQ(f->msex().text(1, 1), QStringLiteral("留下"));
        f->reject();
    });
    EXPECT_TRUE(again);
    Frmex::unload();
    EXPECT_FALSE(Frmex::loaded());
}

TEST_F(FrmexForm, NewUserImportsABillWorkbookIntoPricedRows) {
    project::ProjectSession& s = window();
    Frmex f;
    choose(workbook());
    f.cmdex(3)->click();
    grid::GridData& g = f.msex();
    // The captions named the columns; the title and caption rows are no
    // data.
    QStringList arranged;
    for (int r = 2; r < g.rowCount(); ++r) arranged << g.text(r, 0);
    EXPECT_EQ(arranged, (QStringList{"表头", "表头", "单项", "清单", "子目", "主材"}));
    // The template's rows go: the user is asked first.
    test::prompts().answer(ui::Answer::Yes);
    f.check1(0)->setChecked(true);
    f.cmdex(1)->click();
    EXPECT_EQ(test::prompts().lasttext(), kImported);

    db::Database& d = *s.projectdb;
    QStringList rows;
    for (db::Recordset rs = d.query(QStringLiteral("SELECT lb, mc, gcl, hj > 0 FROM tjb WHERE glid = 3 AND bg = 1 AND id > ? "
                                                   "ORDER BY syid"),
                                    {test::kLastTemplateRow});
         !rs.eof(); rs.moveNext())
        rows << rs.field(0).toString() + QLatin1Char('|') + rs.field(1).toString() + QLatin1Char('|') +
                    rs.field(2).toString() + QLatin1Char('|') + rs.field(3).toString();
    EXPECT_EQ(rows, (QStringList{"单项|一 土石方工程|1|1", "清单|平整场地|250|1",
                                 "子目|人工平整场地|2.5|1", "主材|钢筋|2|1"}));
    // The sheet shows what was written, priced.
    grid::GridData& sheet = *s.window.mstj(1);
    EXPECT_GE(sheet.findRow(QStringLiteral("平整场地"), 2, 4), 2);
}

// A workbook whose cells stand in the file out of order, as some writers
// leave them (row 2 before row 1, and B1 before A1): 打开 shows each cell
// where its reference puts it, the caption row first, A1 in column A; and
// OK writes the bill and its quota item with their quantities (50 m3 of a
// quota priced by the 100 m3: 0.5).
TEST_F(FrmexForm, CellsWrittenOutOfOrderInAWorkbookAreReadWhereTheyStand) {
    project::ProjectSession& s = window();
    const QString path = test::tempDir() + QStringLiteral("/乱序.xlsx");
    QFile::remove(path);
    ASSERT_TRUE(QFile::copy(test::fixture(QStringLiteral("workbook/xlsx_cells_out_of_order.xlsx")), path));
    Frmex f;
    choose(path);
    f.cmdex(3)->click();
    EXPECT_TRUE(test::prompts().texts().isEmpty()) << test::prompts().texts().join('\n').toStdString();
    const grid::GridData& g = f.msex();
    ASSERT_EQ(g.rowCount(), 5);
    QStringList shown;
    for (int r = 2; r < g.rowCount(); ++r) {
        QStringList row;
        for (int c = 1; c < g.colCount(); ++c) row << g.text(r, c);
        shown << row.join(QLatin1Char('|'));
    }
    EXPECT_EQ(shown, (QStringList{"编码|名称|单位|工程量", "010101002001|挖一般土方|m3|50",
                                  "A1-1|人工挖一般土方 一、二类土|100m3|50"}));
    QStringList kinds;
    for (int r = 2; r < g.rowCount(); ++r) kinds << g.text(r, 0);
    EXPECT_EQ(kinds, (QStringList{"表头", "清单", "子目"}));

    test::prompts().answer(ui::Answer::Yes);
    f.check1(0)->setChecked(true);
    f.cmdex(1)->click();
    EXPECT_EQ(test::prompts().lasttext(), kImported);
    QStringList rows;
    for (db::Recordset rs = s.projectdb->query(QStringLiteral("SELECT lb, deh, gcl FROM tjb WHERE glid = 3 AND bg = 1 "
                                                              "AND id > ? ORDER BY syid"),
                                               {test::kLastTemplateRow});
         !rs.eof(); rs.moveNext())
        rows << rs.field(0).toString() + QLatin1Char('|') + rs.field(1).toString() + QLatin1Char('|') +
                    rs.field(2).toString();
    EXPECT_EQ(rows, (QStringList{"清单|010101002001|50", "子目|A1-1|0.5"}));
}

// Workbooks of a few hundred bytes naming a cell past the last row or
// column a sheet may have, or one cell at XFD1048576 (inside the sheet, past
// what the import grid shows), and a text file wider than the grid: each is
// refused through 打开 naming the sheet and the cell, or the table's extent
// and the grid's limits, with the grid as it was. Run in a child whose
// memory may grow 1 GB for two minutes: before, the first took 2 GB in 20 s
// and ended the program, the second (a cell in column ZZZ on each of 60,000
// rows) 3.2 GB, the third filled 17 thousand million cells without end.
TEST_F(FrmexForm, AFileOfCellsPastItsSheetOrPastTheGridIsRefusedWithTheGridAsItWas) {
    QStringList paths;
    for (const char* file : {"xlsx_cell_past_last_row.xlsx", "xlsx_far_column_on_every_row.xlsx",
                             "xlsx_one_cell_at_last_row_and_column.xlsx"}) {
        const QString path = test::tempDir() + QLatin1Char('/') + QLatin1String(file);
        QFile::remove(path);
        ASSERT_TRUE(QFile::copy(test::fixture(QStringLiteral("workbook/") + QLatin1String(file)), path));
        paths << path;
    }
    const QString wide = test::tempDir() + QStringLiteral("/宽.csv");
    {
        QFile f(wide);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("编码" + QByteArray(16384, ',') + "\nA1-1\n");
    }
    paths << wide;
    const test::BoundedRun run = test::runbounded(
        1024,
        [&] {
            Frmex f;
            f.msex().setText(1, 1, QStringLiteral("原样"));
            QStringList out;
            for (const QString& path : paths) {
                test::prompts().clear();
                choose(path);
                f.cmdex(3)->click();
                const grid::GridData& g = f.msex();
                out << test::prompts().texts().join(QStringLiteral(" | ")) +
                           QStringLiteral(" / %1 / %2x%3").arg(g.text(1, 1)).arg(g.rowCount()).arg(g.colCount());
            }
            return out.join(QLatin1Char('\n'));
        },
        120);
    ASSERT_TRUE(run.finished) << run.how.toStdString();
    const QString limits = QStringLiteral("超过了导入表格所能显示的1048576行、256列、共16777216格，未读入。");
    const QString past = QStringLiteral("超出了工作表所能有的1048576行、16384列（A1:XFD1048576），文件已损坏。");
    const QString grid = QStringLiteral(" / 原样 / 2x2");
    EXPECT_EQ(run.said.split(QLatin1Char('\n')),
              (QStringList{
                  QStringLiteral("导入Excel失败！Excel文件[xlsx_cell_past_last_row.xlsx]无法读取：工作表[S0]中的单元格"
                                 "[A999999999]") + past + grid,
                  QStringLiteral("导入Excel失败！Excel文件[xlsx_far_column_on_every_row.xlsx]无法读取：工作表[S0]中的"
                                 "单元格[ZZZ1]") + past + grid,
                  QStringLiteral("导入Excel失败！工作表[S0]的数据占A1:XFD1048576，共1048576行、16384列（17179869184格），") +
                      limits + grid,
                  QStringLiteral("数据表[宽]共1行、16385列（16385格），") + limits + grid,
              }));
}

// A worksheet's rows take the height the grid gives its rows by default,
// so a view lays them out at once: opening a sheet of 20,000 rows (three
// cells, the last at P20000) leaves a handful of the view's rows sized on
// their own, not each one, and each shows 280 twips high. A view resizing
// each row in turn worked out the places of all the rows before it every
// time: a sheet of 1 KB whose one cell stands at P1048576 took over five
// minutes to show (now under two seconds).
TEST_F(FrmexForm, AWorksheetsRowsAreLaidOutAtOnceNotOneByOne) {
    const QString path = test::tempDir() + QStringLiteral("/两万行.xlsx");
    QString error;
    ASSERT_TRUE(test::writecells(path, QStringLiteral("清单"),
                                 {{QStringLiteral("A1"), QStringLiteral("编码")}, {QStringLiteral("B1"), QStringLiteral("名称")},
                                  {QStringLiteral("P20000"), QStringLiteral("1")}},
                                 &error))
        << error.toStdString();
    Frmex f;
    f.show();
    choose(path);
    f.cmdex(3)->click();
    const grid::GridData& g = f.msex();
    ASSERT_EQ(g.rowCount(), 20002);
    EXPECT_EQ(g.colCount(), 17);
    const QHeaderView* rows = f.msexview()->verticalHeader();
    int own = 0;  // rows the view sizes on their own
    for (int r = 0; r < g.rowCount(); ++r) own += rows->sectionSize(r) != rows->defaultSectionSize();
    EXPECT_LT(own, 10);
    for (const int row : {2, 10000, 20001}) EXPECT_EQ(f.msexview()->rowHeight(row), grid::twipsToPixels(280)) << row;
}

// Memory running out while a file is read into the form, or while its rows
// go into the project, is told, and the program goes on: the grid (read) or
// the project and its sheet (import) as they were, and the next command
// works. The failure is thrown where the pass shows its progress, as an
// allocation deep inside it would be; then one read in a child whose
// memory may grow 48 MB, of a text file needing more, fails for real.
TEST_F(FrmexForm, MemoryRunningOutIsToldAndLeavesTheGridAndTheProjectAsTheyWere) {
    const QString csv = test::tempDir() + QStringLiteral("/清单.csv");
    {
        QFile f(csv);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("编码,名称,单位,数量\n");
        for (int r = 1; r <= 500; ++r) f.write(QStringLiteral("A%1,项目%1,m3,%1\n").arg(r).toUtf8());
    }
    project::ProjectSession& s = window();
    Frmex f;
    f.show();
    f.msex().setText(1, 1, QStringLiteral("原样"));
    const QStringList before = formstate(f);
    {
        test::MemoryOutAtCall out(10);
        test::prompts().clear();
        f.openfile(csv);
        EXPECT_TRUE(out.thrown);
        EXPECT_TRUE(out.ended);
    }
    EXPECT_EQ(test::prompts().texts(), QStringList{QStringLiteral("内存不足，未能读入文件[清单.csv]，导入表格未作改动。")});
    EXPECT_EQ(formstate(f), before);
    EXPECT_FALSE(f.importing());
    f.openfile(csv);
    grid::GridData& g = f.msex();
    ASSERT_EQ(g.rowCount(), 502);
    EXPECT_EQ(g.text(501, 1), QStringLiteral("A500"));

    // A bill workbook's rows going into the project's sheet: everything
    // taken back.
    const QString bills = test::tempDir() + QStringLiteral("/大清单.xls");
    ASSERT_TRUE(test::writexls(bills, {test::billsheet(300)}));
    choose(bills);
    f.cmdex(3)->click();
    ASSERT_NO_FATAL_FAILURE(namebillcolumns(f));
    g.setCurrentCell(2, 1);
    g.setSelectionEnd(3, 1);
    f.cmdex(8)->click();
    db::Database& d = *s.projectdb;
    const QString all = QStringLiteral("SELECT * FROM tjb ORDER BY id");
    const QString resources = QStringLiteral("SELECT * FROM hlb ORDER BY id, cjid");
    const QStringList rows = test::rowsof(d, all), lines = test::rowsof(d, resources);
    const int shown = s.window.mstj(1)->rowCount();
    // Option 36 (没有清单时可以增加子目) off, as the project has it before
    // any import: the import switches it on, and a failed one puts it back.
    s.optionflags[36] = 0;
    {
        test::MemoryOutAtCall out(60);
        test::prompts().clear();
        test::prompts().answer(ui::Answer::Yes);  // the sheet's rows may go
        f.cmdex(1)->click();
        EXPECT_TRUE(out.thrown);
    }
    EXPECT_EQ(test::prompts().lasttext(), kImportFailed + QStringLiteral("\n内存不足。"));
    EXPECT_EQ(test::rowsof(d, all), rows);
    EXPECT_EQ(test::rowsof(d, resources), lines);
    EXPECT_EQ(s.window.mstj(1)->rowCount(), shown);
    EXPECT_EQ(s.optionflags[36], 0);
    EXPECT_FALSE(f.importing());
    EXPECT_TRUE(f.cmdex(1)->isEnabled());
    test::prompts().answer(ui::Answer::Yes);
    f.cmdex(1)->click();
    EXPECT_EQ(test::prompts().lasttext(), kImported);
    EXPECT_GT(s.window.mstj(1)->rowCount(), 250);

    // A text file of 40 MB whose reading needs some 200 MB, in a child
    // that may take 48 MB more than the test holds.
    const QString big = test::tempDir() + QStringLiteral("/大.csv");
    {
        QFile b(big);
        ASSERT_TRUE(b.open(QIODevice::WriteOnly));
        const QByteArray line = "A1-1,人工挖一般土方一二类土深度二米以内,m3,125.5\n";
        const QByteArray block = line.repeated(1 << 14);
        while (b.size() < 40 << 20) b.write(block);
    }
    const test::BoundedRun run = test::runbounded(48, [&] {
        Frmex small;
        small.msex().setText(1, 1, QStringLiteral("原样"));
        test::prompts().clear();
        small.openfile(big);
        return test::prompts().texts().join(QLatin1Char('|')) + QLatin1Char('/') + small.msex().text(1, 1);
    });
    ASSERT_TRUE(run.finished) << run.how.toStdString();
    EXPECT_EQ(run.said, QStringLiteral("内存不足，未能读入文件[大.csv]，导入表格未作改动。/原样"));
}

// A bill workbook of some hundreds of rows, imported with OK: the import
// shows its rows on the progress bar, and 取消 or Esc pressed while it runs
// stops it with the project file as it was; the form then imports the same
// rows to the end.
TEST_F(FrmexForm, LongImportShowsProgressAndStopsOnEscapeOrCancel) {
    project::ProjectSession& s = window();
    const QString path = test::tempDir() + QStringLiteral("/大清单.xls");
    ASSERT_TRUE(test::writexls(path, {test::billsheet(300)}));
    Frmex f;
    f.show();
    choose(path);
    f.cmdex(3)->click();
    grid::GridData& g = f.msex();
    ASSERT_NO_FATAL_FAILURE(namebillcolumns(f));
    g.setCurrentCell(2, 1);
    g.setSelectionEnd(3, 1);
    f.cmdex(8)->click();

    db::Database& d = *s.projectdb;
    const auto filebytes = [&] {
        QFile file(d.path());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    const QString all = QStringLiteral("SELECT * FROM tjb ORDER BY id");
    const QStringList before = test::rowsof(d, all);
    const QByteArray ondisk = filebytes();
    ASSERT_FALSE(ondisk.isEmpty());
    const int shown = s.window.mstj(1)->rowCount();

    // Every row is shown on the bar: a machine fast enough to write the
    // rows between two looks at the clock would otherwise show none of them.
    ui::StoppableRun::interval() = 0;
    const QList<Stop> stops = stopsof(f);
    for (const auto& stop : stops) {
        SCOPED_TRACE(stop.how);
        QList<std::pair<int, int>> bar;
        bool pressed = false;
        sheet::loadprogress() = [&](int value, int maximum) {
            bar << std::pair{value, maximum};
            // Pressed once the import is well under way; the form answers
            // it while the rows go in.
            if (!pressed && value > 60) {
                pressed = true;
                EXPECT_TRUE(f.importing());
                EXPECT_FALSE(f.cmdex(1)->isEnabled());
                EXPECT_TRUE(f.cmdex(2)->isEnabled());
                stop.press();
            }
        };
        test::prompts().answer(ui::Answer::Yes);  // the sheet's rows may go
        f.cmdex(1)->click();
        ASSERT_TRUE(pressed);
        EXPECT_EQ(test::prompts().lasttext(), kImportCancelled);
        // The import's own figures: rows done out of the grid's rows, rising,
        // stopped short of the end; the bar is reset after it.
        ASSERT_GE(bar.size(), 3);
        const int total = bar.first().second;
        EXPECT_EQ(total, g.rowCount() - 2);
        QList<int> done;
        for (const auto& [value, maximum] : bar)
            if (maximum == total && value > 0) done << value;
        EXPECT_TRUE(std::is_sorted(done.begin(), done.end()));
        EXPECT_GT(done.last(), 60);
        EXPECT_LT(done.last(), total);
        EXPECT_EQ(bar.last(), (std::pair{0, 0}));
        EXPECT_EQ(test::rowsof(d, all), before);
        EXPECT_EQ(filebytes(), ondisk);
        EXPECT_EQ(s.window.mstj(1)->rowCount(), shown);
        EXPECT_FALSE(f.importing());
        EXPECT_TRUE(f.cmdex(1)->isEnabled());
        EXPECT_TRUE(f.isVisible());
    }
    // Unstopped, the same rows go in and the bar ends at rest.
    QList<std::pair<int, int>> bar;
    sheet::loadprogress() = [&](int value, int maximum) { bar << std::pair{value, maximum}; };
    test::prompts().answer(ui::Answer::Yes);
    f.cmdex(1)->click();
    EXPECT_EQ(test::prompts().lasttext(), kImported);
    EXPECT_GT(d.scalar(QStringLiteral("SELECT COUNT(*) FROM tjb WHERE glid = 3 AND bg = 1 AND id > ?"),
                       {test::kLastTemplateRow})
                  .toInt(),
              250);
    ASSERT_FALSE(bar.isEmpty());
    EXPECT_EQ(bar.last(), (std::pair{0, 0}));
}

// A list of quota rows without any bill, one code on every row (序号,
// 项目编码, 项目名称, 计量单位, 工程量: a file of 20,000 such rows once took
// 74 s), imported with OK into sheet 1 of a power-line project: each
// row is a quota item of the sheet, and twice the rows cost about twice
// SQLite's work, not four times. Each quota item's bill look-up once read
// every item imported before it, all of them sharing one bill number.
TEST_F(FrmexForm, QuotaRowsWithoutABillCostWorkInProportionToTheirRows) {
    const auto steps = [&](int rows) -> qint64 {
        // A new project for each file.
        while (const std::optional<int> slot = firstslot()) project::windowslots().releaseslot(*slot);
        QFile::remove(test::tempDir() + QStringLiteral("/演示送电线路.vxqd"));
        test::prompts().clear();
        project::ProjectSession& s = window();
        // As the window numbers the unit's rows by their bills when it
        // shows the unit (0 above the first bill); a row inserted takes
        // the number of the row it is inserted at.
        sheet::relinkquotas(s);
        const QString path = test::tempDir() + QStringLiteral("/子目%1.csv").arg(rows);
        {
            QFile file(path);
            EXPECT_TRUE(file.open(QIODevice::WriteOnly));
            QByteArray text = "序号,项目编码,项目名称,计量单位,工程量\n";
            for (int k = 1; k <= rows; ++k)
                text += QByteArray::number(k) + ",A1-1,项目" + QByteArray::number(k) + ",m3," + QByteArray::number(k) + "\n";
            file.write(text);
        }
        Frmex f;
        choose(path);
        f.cmdex(3)->click();
        // The user names the columns from the 设置 row's list, and arranges.
        grid::GridData& g = f.msex();
        const QStringList named{"序号", "编码", "名称", "单位", "数量"};
        for (int col = 1; col <= named.size(); ++col) {
            g.setCurrentCell(1, col);
            EXPECT_TRUE(g.pickCell(1, col, g.comboListAt(1, col).indexOf(named[col - 1]))) << col;
        }
        f.cmdex(0)->click();
        EXPECT_EQ(kinds(g), named);
        EXPECT_EQ(g.text(2, 0), QStringLiteral("子目")) << g.text(2, 2).toStdString();
        EXPECT_EQ(g.text(g.rowCount() - 1, 0), QStringLiteral("子目"));
        test::prompts().clear();
        test::prompts().answer(ui::Answer::Yes);  // the template's rows may go
        const test::StatementSteps counted(*s.projectdb);
        f.cmdex(1)->click();
        EXPECT_EQ(test::prompts().lasttext(), kImported);
        EXPECT_EQ(s.projectdb
                      ->scalar(QStringLiteral("SELECT count(*) FROM tjb WHERE glid = 3 AND bg = 1 AND lb = '子目' "
                                              "AND deh = 'A1-1' AND id > ?"),
                               {test::kLastTemplateRow})
                      .toInt(),
                  rows);
        return counted.steps();
    };
    const qint64 small = steps(600);
    const qint64 large = steps(1200);
    ASSERT_GT(small, 0);
    EXPECT_LT(double(large) / double(small), 2.3) << small << " steps for 600 rows, " << large << " for 1,200";
}

}  // namespace
}  // namespace gj::exchange
