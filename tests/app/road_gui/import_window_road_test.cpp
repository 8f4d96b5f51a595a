// An import of a thousand rows run from the window as a person runs it:
// 导入EXCEL's 确定 in the import form over the project window, and
// 导入算量软件数据 of a takeoff database and of a takeoff text. The program
// lets its events through at every row here (a long import lets them
// through a few times a second), so a sheet redrawn per row would be drawn
// a thousand times: it is drawn once, when the import ends, and shows then
// what the project holds, the cursor where the sheet has it.
#include <QEvent>
#include <QFile>
#include <QPointer>
#include <QTabWidget>

#include "exchange/forms/frmex.h"
#include "exchange/spreadsheet/sheet_import.h"
#include "exchange/takeoff/takeoff_database.h"
#include "platform/grid/grid_item_model.h"
#include "platform/ui/progress_bar.h"
#include "road_fixture.h"
#include "support/one_file.h"
#include "support/xls_workbook.h"
#include "../../exchange/takeoff/takeoff_fixture.h"

namespace gj::test {
namespace {

// Counts the paints of a widget.
class PaintCount : public QObject {
public:
    explicit PaintCount(QWidget* w) : m_widget(w) { w->installEventFilter(this); }
    ~PaintCount() override {
        if (m_widget) m_widget->removeEventFilter(this);
    }
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Paint) ++paints;
        return false;
    }
    int paints = 0;

private:
    QPointer<QWidget> m_widget;
};

class ImportWindowRoad : public RoadFixture {
protected:
    void TearDown() override {
        ui::StoppableRun::interval() = 40;
        RoadFixture::TearDown();
    }

    // What sheet 1's view was told and drew while `run` imported, the
    // events let through at every row.
    struct Drawn {
        int paints = 0;    // its cells drawn
        int rowstold = 0;  // rows it was told of one by one
    };
    Drawn whileimporting(const std::function<void()>& run) {
        grid::GridView* view = window()->mstj(1);
        PaintCount count(view->viewport());
        Drawn d;
        QObject context;
        QObject::connect(&sheet1(), &grid::GridData::rowsInserted, &context,
                         [&d](int first, int last) { d.rowstold += last - first + 1; });
        ui::StoppableRun::interval() = 0;
        run();
        ui::StoppableRun::interval() = 40;
        d.paints = count.paints;
        settle();
        return d;
    }

    // Sheet 1 as its view shows it once the import is in: every row of the
    // sheet the project holds (at least `rows`), and the cursor on the
    // sheet's current cell, its row in sight.
    void expectshowstheproject(qsizetype rows) {
        grid::GridView* view = window()->mstj(1);
        grid::GridData& g = sheet1();
        EXPECT_EQ(view->model()->rowCount(), g.rowCount());
        QStringList shown;
        for (int r = 2; r < g.rowCount(); ++r)
            shown << view->model()->index(r, g.colCount() - 1).data(grid::GridItemModel::RawTextRole).toString();
        shown.sort();
        QStringList held = rowsof(*session()->projectdb, QStringLiteral("SELECT id FROM tjb WHERE glid = ? AND bg = 1"),
                                  {*session()->curunit});
        held.sort();
        EXPECT_EQ(shown, held);
        EXPECT_GE(held.size(), rows);
        EXPECT_EQ(view->currentIndex().row(), g.currentRow());
        EXPECT_EQ(view->currentIndex().column(), g.currentCol());
        // The cursor's row in sight, whether its column shows or not.
        const int y = view->rowViewportPosition(g.currentRow());
        EXPECT_GE(y, 0);
        EXPECT_LT(y + view->rowHeight(g.currentRow()), view->viewport()->height() + 1);
    }
};

TEST_F(ImportWindowRoad, AThousandRowsImportedAreDrawnOnceWhenTheImportEnds) {
    startwithnewproject(QStringLiteral("千行导入"));
    if (HasFatalFailure()) return;
    window()->sstab1(0)->setCurrentIndex(1);
    settle();

    // 导入EXCEL: a bill workbook of 1,000 rows opened in the form, its
    // columns named, 排列, then 确定.
    {
        SCOPED_TRACE("spreadsheet");
        const QString xls = tempDir() + QStringLiteral("/千行.xls");
        ASSERT_TRUE(writexls(xls, {billsheet(1000)}));
        common::setFileChooser(std::make_unique<OneFile>(xls));
        Drawn drawn;
        prompts().clear();
        whilemodal([this] { click(QStringLiteral("miFex")); },
                   [&](QWidget* m) {
                       auto* f = qobject_cast<exchange::Frmex*>(m);
                       ASSERT_TRUE(f) << "not the import form";
                       f->cmdex(3)->click();
                       settle();
                       const QStringList kinds{"序号", "编码", "名称", "单位", "数量", "单价"};
                       for (int c = 0; c < kinds.size(); ++c) f->msex().setText(1, c + 1, kinds[c]);
                       f->cmdex(0)->click();
                       settle();
                       drawn = whileimporting([f] { f->cmdex(1)->click(); });
                   });
        common::setFileChooser(nullptr);
        EXPECT_EQ(prompts().texts(), QStringList{exchange::kImported});
        EXPECT_LE(drawn.paints, 3);
        EXPECT_LE(drawn.rowstold, 3);
        expectshowstheproject(900);
        // With GUJIA_GALLERY=DIR the window as the import left it is saved there.
        if (const QString dir = qEnvironmentVariable("GUJIA_GALLERY"); !dir.isEmpty())
            main()->grab().save(dir + QStringLiteral("/导入千行后.png"));
    }

    // 导入算量软件数据: a takeoff database of 1,000 rows (its eight rows
    // written 125 times), Yes to the question.
    {
        SCOPED_TRACE("takeoff database");
        const QString file = takeofffile();
        {
            db::Database t;
            t.open(file, db::OpenMode::ReadWrite);
            db::Transaction tx(t);
            for (int k = 1; k < 125; ++k)
                t.execute(QStringLiteral("INSERT INTO \"分部分项\" SELECT * FROM \"分部分项\" WHERE rowid <= 8"));
            tx.commit();
        }
        common::setFileChooser(std::make_unique<OneFile>(file));
        prompts().clear();
        prompts().answer(ui::Answer::Yes);
        const Drawn drawn = whileimporting([this] { click(QStringLiteral("miFsl")); });
        common::setFileChooser(nullptr);
        EXPECT_EQ(prompts().texts(), QStringList{exchange::kTakeoffIntoOpen});
        EXPECT_LE(drawn.paints, 3);
        EXPECT_LE(drawn.rowstold, 3);
        window()->sstab1(0)->setCurrentIndex(1);
        settle();
        // Five of each eight rows are sheet 1's.
        expectshowstheproject(625);
    }

    // A takeoff text of 1,000 entries, added under the sheet's rows.
    {
        SCOPED_TRACE("takeoff text");
        const QString text = tempDir() + QStringLiteral("/千条.tkq");
        {
            QFile f(text);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            for (int k = 0; k < 1000; ++k) f.write("A1-" + QByteArray::number(1 + k % 28) + "|" + QByteArray::number(k + 1) + "|\r\n");
        }
        common::setFileChooser(std::make_unique<OneFile>(text));
        prompts().clear();
        const Drawn drawn = whileimporting([this] { click(QStringLiteral("miFsl")); });
        common::setFileChooser(nullptr);
        EXPECT_EQ(prompts().texts(), QStringList{});
        EXPECT_LE(drawn.paints, 3);
        EXPECT_LE(drawn.rowstold, 3);
        expectshowstheproject(1625);
    }
}

}  // namespace
}  // namespace gj::test
