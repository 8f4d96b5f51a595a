// Units that come into a project from another one (粘贴工程 from another
// project window, 导入工程 from another project file) arrive priced as
// their own rows price them, and a locked source asks for its password
// before anything comes in.
#include <QFile>
#include <QMdiSubWindow>
#include <QTreeWidget>

#include "exchange/forms/frmdrxm.h"
#include "exchange/forms/frmgcl.h"
#include "project/window_slots.h"
#include "road_fixture.h"
#include "support/one_file.h"

namespace gj::test {
namespace {

class UnitsBroughtInRoad : public RoadFixture {
protected:
    grid::GridData& sheet10() { return *session()->window.mstj(10); }
    void showtab(int tab) {
        window()->sstab1(0)->setCurrentIndex(tab);
        settle();
    }
    QVariant scalar(const QString& sql, const QVariantList& params = {}) {
        return session()->projectdb->scalar(sql, params);
    }
    // A bill project whose only item is A1-1 under 脚手架工程 on 措施项目,
    // typed at 0.035 and looked at on 费用汇总, then retyped to 0.07 without
    // 费用汇总 shown again: its working copy holds the fee tables of 0.035.
    void makesource(const QString& name) {
        startwithnewproject(name);
        if (HasFatalFailure()) return;
        showtab(2);
        grid::GridView* view = window()->mstj(10);
        const int heading = sheet10().findRow(QStringLiteral("脚手架工程"), 2, 4);
        ASSERT_GE(heading, 0);
        view->setCurrentIndex(view->cellIndex(heading, 2));
        settle();
        click(QStringLiteral("miEinsert"));
        const int row = sheet10().currentRow();
        typeintoview(view, row, 2, QStringLiteral("A1-1"));
        typeintoview(view, row, 8, QStringLiteral("3.5"));  // m3: 0.035 of 100m3
        ASSERT_EQ(sheet10().text(row, 2), QStringLiteral("A1-1"));
        showtab(5);
        showtab(2);
        typeintoview(view, row, 8, QStringLiteral("7"));
        EXPECT_MONEY_EQ(sheet10().text(row, 10).toDouble(), 169.98);
        showtab(1);
    }
    // The unit's total as stored, and its fee summary's lines by name.
    double total(db::Database& d, qint64 unit) {
        return d.scalar(QStringLiteral("SELECT zj FROM gcgl WHERE stid = ?"), {unit}).toDouble();
    }
    double line(db::Database& d, qint64 unit, const QString& name) {
        return d.scalar(QStringLiteral("SELECT je FROM hzb WHERE glid = ? AND syid = 0 AND mc = ?"), {unit, name})
            .toDouble();
    }
    // A fee table's total line (措施项目合计 …) of the unit.
    double tabletotal(db::Database& d, qint64 unit, const char* table, const char* name) {
        return d.scalar(QStringLiteral("SELECT je FROM %1 WHERE syid = ? AND mc = ?").arg(QLatin1String(table)),
                        {unit, QString::fromUtf8(name)})
            .toDouble();
    }
    // The unit's fee tables as its rows give them: the measures 6.46, the
    // other measures 0.51, the fees 38.00.
    void feetables(db::Database& d, qint64 unit) {
        EXPECT_MONEY_EQ(tabletotal(d, unit, "csxmb", "措施项目合计"), 6.46);
        EXPECT_MONEY_EQ(tabletotal(d, unit, "qtcsf", "其他措施合计"), 0.51);
        EXPECT_MONEY_EQ(tabletotal(d, unit, "qtgzf", "规费合计"), 38.00);
    }
    // The unit's figures as its own rows give them (措施项目费 169.98 + 6.46
    // + 0.51; 规费 38.00; 税金 19.35) and its fee tables, as stored and,
    // after a save, in the file, whose top node totals its units.
    void pricedasitsrows(qint64 unit) {
        db::Database& d = *session()->projectdb;
        EXPECT_MONEY_EQ(line(d, unit, QStringLiteral("措施项目费")), 176.95);
        EXPECT_MONEY_EQ(line(d, unit, QStringLiteral("规费")), 38.00);
        EXPECT_MONEY_EQ(line(d, unit, QStringLiteral("税金")), 19.35);
        EXPECT_MONEY_EQ(total(d, unit), 234.30);
        feetables(d, unit);
        click(QStringLiteral("miFSave"));
        db::Database saved;
        saved.open(session()->projectpath, db::OpenMode::ReadOnly);
        EXPECT_MONEY_EQ(total(saved, unit), 234.30);
        feetables(saved, unit);
        const double units =
            saved.scalar(QStringLiteral("SELECT sum(zj) FROM gcgl WHERE trim(coalesce(lb, '')) <> ''")).toDouble();
        EXPECT_MONEY_EQ(saved.scalar(QStringLiteral("SELECT zj FROM gcgl WHERE length(syid) = 3")).toDouble(), units);
    }
    QStringList nodes() {
        QStringList out;
        for (QTreeWidgetItem* i : window()->tree2()->findItems(QStringLiteral("*"), Qt::MatchWildcard | Qt::MatchRecursive))
            out << i->text(0);
        return out;
    }
    // 引用工程造价文件 (miFyy) on 分部分项 with `file` chosen: whether the
    // dialog 导入工程数据 came up listing its rows (it is closed at once).
    bool referencelisted(const QString& file) {
        showtab(1);
        common::setFileChooser(std::make_unique<OneFile>(file));
        bool listed = false;
        QTimer t;
        t.setInterval(20);
        QObject::connect(&t, &QTimer::timeout, [&] {
            auto* d = qobject_cast<exchange::Frmgcl*>(QApplication::activeModalWidget());
            if (!d) return;
            t.stop();
            listed = d->vs1()->topLevelItemCount() > 0;
            d->cmdqd(1)->click();
        });
        t.start();
        click(QStringLiteral("miFyy"));
        common::setFileChooser(nullptr);
        settle();
        EXPECT_EQ(app::windowslots().sideslot(), nullptr);
        return listed;
    }
    // 导入工程 on the node `on` of the current window, `file` chosen: whether
    // the list 导入工程项目 came up (its 确定 is pressed when it did).
    bool importlisted(const QString& on, const QString& file) {
        common::setFileChooser(std::make_unique<OneFile>(file));
        bool listed = false;
        QTimer t;
        t.setInterval(20);
        QObject::connect(&t, &QTimer::timeout, [&] {
            auto* d = qobject_cast<exchange::Frmdrxm*>(QApplication::activeModalWidget());
            if (!d || !d->isVisible()) return;
            t.stop();
            listed = true;
            d->cmdex(1)->click();
        });
        t.start();
        unittreemenu(on, "Tooldrgc");
        common::setFileChooser(nullptr);
        settle();
        EXPECT_EQ(app::windowslots().sideslot(), nullptr);
        return listed;
    }
    // 导入工程 on the node `on` of the current window: the file answers the
    // dialog's file question, every node named `tick` is ticked, then 确定.
    void importunit(const QString& on, const QString& file, const QString& tick) {
        common::setFileChooser(std::make_unique<OneFile>(file));
        whilemodal([&] { unittreemenu(on, "Tooldrgc"); },
                   [&](QWidget* m) {
                       auto* dialog = qobject_cast<exchange::Frmdrxm*>(m);
                       ASSERT_TRUE(dialog) << "not the 导入工程 dialog";
                       const auto found = dialog->tree2()->findItems(tick, Qt::MatchExactly | Qt::MatchRecursive);
                       for (QTreeWidgetItem* item : found) item->setCheckState(0, Qt::Checked);
                       dialog->cmdex(1)->click();
                   });
        common::setFileChooser(nullptr);
    }
};

// 复制工程 in one window and 粘贴工程 in another: the pasted unit shows the
// figures of its own rows at once, not the fee tables its source window had
// not worked out yet; so does each of two units brought in together by
// 导入工程 from a file whose stored fee tables lag their rows.
TEST_F(UnitsBroughtInRoad, AUnitPastedOrImportedIsPricedAsItsOwnRows) {
    makesource(QStringLiteral("甲工程"));
    if (HasFatalFailure()) return;
    const qint64 source = *session()->curunit;
    unittreemenu(QStringLiteral("演示单位工程"), "Toolcopy");

    newproject(QStringLiteral("乙工程"));
    ASSERT_TRUE(session());
    unittreemenu(QStringLiteral("演示单位工程"), "Toolpase");
    const qint64 pasted = *session()->curunit;
    ASSERT_NE(pasted, source);
    {
        SCOPED_TRACE("pasted");
        pricedasitsrows(pasted);
    }

    // The source itself, with its unit pasted beside it (its second unit,
    // the same rows), saved (which works its fee tables out), gives the
    // same for each. Its file, with the fee tables of both units as they
    // stood before the quantity changed (their amounts cleared, as a file
    // whose fee tables were never worked out holds them), is imported
    // next: both units ticked, they arrive together.
    activate(QStringLiteral("甲工程"));
    unittreemenu(QStringLiteral("演示单位工程"), "Toolcopy");
    unittreemenu(QStringLiteral("演示单位工程"), "Toolpase");
    const QList<qint64> sources{source, *session()->curunit};
    ASSERT_NE(sources[1], source);
    click(QStringLiteral("miFSave"));
    {
        db::Database saved;
        saved.open(session()->projectpath, db::OpenMode::ReadOnly);
        for (qint64 u : sources) EXPECT_MONEY_EQ(total(saved, u), 234.30);
    }
    const QString file = tempDir() + QStringLiteral("/甲工程副本.vxqd");
    QFile::remove(file);
    ASSERT_TRUE(QFile::copy(session()->projectpath, file));
    QFile(file).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    {
        db::Database d;
        d.open(file, db::OpenMode::ReadWrite);
        for (qint64 u : sources) {
            for (const char* table : {"csxmb", "qtcsf", "qtgzf"})
                d.execute(QStringLiteral("UPDATE %1 SET je = 0 WHERE syid = ?").arg(QLatin1String(table)), {u});
            d.execute(QStringLiteral("UPDATE hzb SET je = 0 WHERE glid = ?"), {u});
            d.execute(QStringLiteral("UPDATE gcgl SET zj = 0 WHERE stid = ?"), {u});
        }
    }
    activate(QStringLiteral("乙工程"));
    importunit(QStringLiteral("演示单项工程"), file, QStringLiteral("演示单位工程"));
    const QStringList imported = test::rowsof(
        *session()->projectdb,
        QStringLiteral("SELECT stid FROM gcgl WHERE trim(coalesce(lb, '')) <> '' AND stid > ? ORDER BY stid"), {pasted});
    ASSERT_EQ(imported.size(), 2) << imported.join(' ').toStdString();
    for (const QString& unit : imported) {
        SCOPED_TRACE("imported unit " + unit.toStdString());
        pricedasitsrows(unit.toLongLong());
    }
}

// A locked source: 粘贴工程 and 导入工程 ask for its password before they
// add anything, once, and 取消 there adds nothing (no node, no unit, no
// row); 导入工程 then ends without leaving its list open. The right
// password brings the unit in.
TEST_F(UnitsBroughtInRoad, ALockedSourceAsksOnceAndACancelAddsNothing) {
    startwithnewproject(QStringLiteral("加密工程"));
    if (HasFatalFailure()) return;
    const QList<qint64> ids = typebillwithquotas(QStringLiteral("010101003"), 150, {{QStringLiteral("A1-5"), 1.5}});
    ASSERT_EQ(ids.size(), 3);
    project::setprojectpassword(*session()->projectdb, QStringLiteral("mm123"));
    click(QStringLiteral("miFSave"));
    const QString locked = session()->projectpath;
    unittreemenu(QStringLiteral("演示单位工程"), "Toolcopy");

    newproject(QStringLiteral("目标工程"));
    ASSERT_TRUE(session());
    const QStringList shown = nodes();
    const auto held = [&] {
        return QStringList{scalar(QStringLiteral("SELECT count(*) FROM gcgl")).toString(),
                           scalar(QStringLiteral("SELECT count(*) FROM tjb")).toString()};
    };
    const QStringList before = held();
    int prompts = 0;
    const struct {
        const char* what;
        std::function<void()> act;
    } roads[] = {
        {"粘贴工程", [&] { unittreemenu(QStringLiteral("演示单位工程"), "Toolpase"); }},
        // The list of the file's units is not shown (an empty list whose
        // 确定 would ask again).
        {"导入工程",
         [&] {
             EXPECT_FALSE(importlisted(QStringLiteral("演示单项工程"), locked)) << "an empty list was left open";
             EXPECT_EQ(prompts, 1);
         }},
        // 引用工程造价文件 on 分部分项: the file's rows are never listed.
        {"引用工程造价文件", [&] { EXPECT_FALSE(referencelisted(locked)); }},
    };
    for (const auto& road : roads) {
        SCOPED_TRACE(road.what);
        prompts = 0;
        project::setpasswordprompter(std::make_unique<TypedPasswords>(QStringList{}, &prompts));
        if (QString::fromUtf8(road.what) == QStringLiteral("粘贴工程")) {
            activate(QStringLiteral("加密工程"));
            unittreemenu(QStringLiteral("演示单位工程"), "Toolcopy");
            activate(QStringLiteral("目标工程"));
        }
        road.act();
        EXPECT_GE(prompts, 1) << "no password asked";
        EXPECT_EQ(nodes(), shown);
        EXPECT_EQ(held(), before);
    }

    // Given, the unit comes in, and the password was asked once.
    prompts = 0;
    project::setpasswordprompter(std::make_unique<TypedPasswords>(QStringList{QStringLiteral("mm123")}, &prompts));
    importunit(QStringLiteral("演示单项工程"), locked, QStringLiteral("演示单位工程"));
    EXPECT_EQ(prompts, 1);
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM tjb WHERE deh = 'A1-5'")).toInt(), 1);

    prompts = 0;
    activate(QStringLiteral("加密工程"));
    unittreemenu(QStringLiteral("演示单位工程"), "Toolcopy");
    activate(QStringLiteral("目标工程"));
    project::setpasswordprompter(std::make_unique<TypedPasswords>(QStringList{QStringLiteral("mm123")}, &prompts));
    unittreemenu(QStringLiteral("演示单位工程"), "Toolpase");
    EXPECT_EQ(prompts, 1);
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM tjb WHERE deh = 'A1-5'")).toInt(), 2);

    prompts = 0;
    project::setpasswordprompter(std::make_unique<TypedPasswords>(QStringList{QStringLiteral("mm123")}, &prompts));
    EXPECT_TRUE(referencelisted(locked));
    EXPECT_EQ(prompts, 1);
}

}  // namespace
}  // namespace gj::test
