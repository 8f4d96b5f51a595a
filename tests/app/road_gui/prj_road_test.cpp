// A cost engineer imports a .prj cost file from the menu: the file chosen in
// the dialog, 导入接口设置 answered (fee programs and the programs of every
// unit row ticked), and the new project opens in its window with the items
// priced through the imported fee program. With GUJIA_GALLERY set, the
// dialog and the window are saved as pictures there.
#include <QAbstractItemModel>
#include <QCheckBox>
#include <QLineEdit>
#include <QDir>
#include <QPushButton>
#include <QRadioButton>
#include <functional>

#include "../../exchange/prj/prj_fixture.h"
#include "app/forms/frmmm.h"
#include "app/forms/main_window.h"
#include "exchange/forms/frmzhwj.h"
#include "road_fixture.h"
#include "support/one_file.h"

namespace gj::test {
namespace {

class PrjRoad : public RoadFixture {
protected:
    QString gallery() const {
        const QString folder = qEnvironmentVariable("GUJIA_GALLERY");
        if (!folder.isEmpty()) QDir().mkpath(folder);
        return folder;
    }

    // What came up while a cost file was imported from the menu.
    struct Asked {
        bool dialog = false;  // 导入接口设置
        int passwords = 0;    // the new project asking for the file's password
    };
    // The program started without a project; 导入电力造价 of `file` from the
    // menu: the dialog 导入接口设置 with fee programs and the programs of
    // every unit row ticked, `answer` doing the rest and pressing OK; the
    // new project's question for the file's password answered `password`.
    Asked importfrommenu(const QString& file, const QString& password,
                         const std::function<void(exchange::Frmzhwj*)>& answer) {
        Asked asked;
        QTimer driver;
        driver.setInterval(20);
        QObject::connect(&driver, &QTimer::timeout, [&] {
            if (app::Frmxd* w = app::quickwizard(); w && w->isVisible()) w->hide();
            if (auto* p = qobject_cast<app::Frmmm*>(QApplication::activeModalWidget())) {
                ++asked.passwords;
                p->text1()->setText(password);
                p->cmdqd(0)->click();
                return;
            }
            auto* d = qobject_cast<exchange::Frmzhwj*>(QApplication::activeModalWidget());
            if (!d || asked.dialog) return;
            asked.dialog = true;
            d->check1(2)->setChecked(true);
            d->check1(3)->setChecked(true);
            answer(d);
        });
        driver.start();
        controller = std::make_unique<app::StartupController>(programFolder(), QStringList{QStringLiteral("gujia")});
        controller->setSplashInterval(10);
        controller->setEndProgram([] {});
        controller->start();
        EXPECT_TRUE(QTest::qWaitFor([&] { return controller->ticked(); }, 10000));
        settle();
        EXPECT_EQ(session(), nullptr);
        prompts().clear();
        common::setFileChooser(std::make_unique<OneFile>(file));
        const QList<QAction*> actions = main()->findChildren<QAction*>(QStringLiteral("miFhw"));
        EXPECT_FALSE(actions.isEmpty());
        if (!actions.isEmpty()) actions.first()->trigger();
        settle();
        common::setFileChooser(nullptr);
        return asked;
    }
};

TEST_F(PrjRoad, TheMenuCommandAsksThroughTheDialogAndOpensAPricedProject) {
    const QString file = prjfile(QStringLiteral("substation"), QStringLiteral("菜单变电站土建"));
    const Asked asked = importfrommenu(file, QStringLiteral("abc123"), [this](exchange::Frmzhwj* d) {
        if (!gallery().isEmpty()) d->grab().save(gallery() + QStringLiteral("/21_prj_dialog.png"));
        d->cmdsd(0)->click();
    });
    if (HasFatalFailure()) return;
    EXPECT_TRUE(asked.dialog) << "the dialog was shown";
    // The new project carries the foreign file's password and asks for it.
    EXPECT_EQ(asked.passwords, 1) << "the project asked for the file's password once";

    project::ProjectSession* s = session();
    ASSERT_NE(s, nullptr) << prompts().texts().join('\n').toStdString();
    EXPECT_EQ(QFileInfo(s->projectpath).absoluteFilePath(),
              QFileInfo(programFolder() + QStringLiteral("/我的工程文件/菜单变电站土建.vxqd")).absoluteFilePath());
    EXPECT_EQ(s->cursheet, 1);
    EXPECT_EQ(s->optionflags[13], -1);
    db::Database& d = *s->projectdb;
    // 人工挖土方 in fee file 1, by hand: 直接费 F1 = (0.5 × 50 + 0.01 × 800) ×
    // 100 = 3,300.00; 措施费 F2 = F1 × 0.05 at 3.5 % = 5.775, to the cent
    // 5.78; 合计 = F1 + F2 + 0.5 × clf × gcl (no material) = 3,305.78.
    db::Recordset rs = d.query(QStringLiteral("SELECT rgf, clf, jxf, hj, fy FROM tjb WHERE glid = 3 AND deh = 'YT1-1'"));
    ASSERT_FALSE(rs.eof());
    EXPECT_EQ(rs.text(QStringLiteral("fy")), QStringLiteral("1"));
    EXPECT_MONEY_EQ(rs.number(QStringLiteral("rgf")), 25.0);
    EXPECT_MONEY_EQ(rs.number(QStringLiteral("clf")), 0.0);
    EXPECT_MONEY_EQ(rs.number(QStringLiteral("jxf")), 8.0);
    EXPECT_MONEY_EQ(rs.number(QStringLiteral("hj")), 3305.78);
    const QString told = prompts().texts().join('\n');
    EXPECT_TRUE(told.contains(QStringLiteral("已导入"))) << told.toStdString();
    EXPECT_TRUE(told.contains(QStringLiteral("XYZ1"))) << told.toStdString();
    if (!gallery().isEmpty() && main()) {
        showatroadsize();
        window()->sstab1(0)->setCurrentIndex(1);
        settle();
        EXPECT_TRUE(main()->grab().save(gallery() + QStringLiteral("/21b_prj_imported.png")));
    }
}

}  // namespace
}  // namespace gj::test

namespace gj::test {
namespace {

// The 110 kV line's cost file (line.prj) imported from the menu into 建筑工程
// of a new project: every row of a unit row of the file stands under that
// unit row at level 2, the main material GT1/2-3 and the equipment SB/1-4
// of （二） 架线工程 among them though no item stands above them, and the
// equipment M91-1 and M81-2 beside the item they came with. The window
// shows them so, 保存 keeps them so, and 汇总计算 adds each unit row's
// rows into its total.
TEST_F(PrjRoad, WhatTheImportPlacesStaysWhereItWasPlaced) {
    const QString file = prjfile(QStringLiteral("line"), QStringLiteral("某线路"));
    const Asked asked = importfrommenu(file, QStringLiteral("secret"), [](exchange::Frmzhwj* d) {
        d->option2(0)->setChecked(true);  // 建筑工程
        d->cmdsd(0)->click();
    });
    if (HasFatalFailure()) return;
    ASSERT_TRUE(asked.dialog);
    project::ProjectSession* s = session();
    ASSERT_NE(s, nullptr) << prompts().texts().join('\n').toStdString();
    showatroadsize();
    window()->sstab1(0)->setCurrentIndex(1);
    settle();
    const qint64 unit = *s->curunit;

    // The rows of each unit row, by code, as the file gives them; each unit
    // row's amount its rows' amounts: （一） 基础工程 2,794.60 (YX1-1
    // 1,326.60 and BC-1 1,468.00), （二） 架线工程 equipment of 147,434.00
    // (SB/1-4 80,000; M91-1 2 × 31,217, its 31,000 with the 0.7 % freight
    // of fee file 29; M81-2 5,000), its main material 甲供 and its item
    // without resources of its own adding nothing to the amount.
    struct UnitRow {
        QString name;
        QStringList codes;
        double amount, equipment;
    };
    const UnitRow unitrows[] = {
        {QStringLiteral("（一） 基础工程"), {"YX1-1", "BC-1"}, 2794.60, 0},
        {QStringLiteral("（二） 架线工程"), {"GT1/2-3", "SB/1-4", "YX2-1", "M91-1", "M81-2"}, 0, 147434.00},
    };
    const auto idof = [&](db::Database& d, const QString& where) {
        return d.scalar(QStringLiteral("SELECT id FROM tjb WHERE glid = ? AND bg = 1 AND ") + where, {unit}).toLongLong();
    };
    const auto check = [&](db::Database& d, bool shown) {
        const qint64 root = idof(d, QStringLiteral("lbid = 0"));
        for (const UnitRow& u : unitrows) {
            SCOPED_TRACE(u.name.toStdString());
            const qint64 heading = idof(d, QStringLiteral("mc = '%1'").arg(u.name));
            ASSERT_GT(heading, 0);
            EXPECT_EQ(d.scalar(QStringLiteral("SELECT dwxs FROM tjb WHERE id = ?"), {heading}).toLongLong(), root);
            QStringList placed;
            for (const QString& c : u.codes) placed << c + QStringLiteral("|2");
            EXPECT_EQ(rowsof(d, QStringLiteral("SELECT deh || '|' || lbid FROM tjb WHERE dwxs = ? ORDER BY syid, id"),
                             {heading}),
                      placed);
            const auto value = [&](const char* sql) { return d.scalar(QString::fromLatin1(sql), {heading}).toDouble(); };
            EXPECT_MONEY_EQ(value("SELECT sum(hj) FROM tjb WHERE dwxs = ?"), u.amount);
            EXPECT_MONEY_EQ(value("SELECT sum(sbf * gcl) FROM tjb WHERE dwxs = ?"), u.equipment);
            EXPECT_MONEY_EQ(value("SELECT hj FROM tjb WHERE id = ?"), u.amount);
            EXPECT_MONEY_EQ(value("SELECT sbf * gcl FROM tjb WHERE id = ?"), u.equipment);
            if (shown) {
                // Its rows drawn inside it, its amount in its cell.
                grid::GridData& g = sheet1();
                const int row = g.findRow(QString::number(heading), 2, g.colCount() - 1);
                ASSERT_GE(row, 2);
                for (const QString& c : u.codes) {
                    const int at = g.findRow(QString::number(idof(d, QStringLiteral("deh = '%1'").arg(c))), 2,
                                             g.colCount() - 1);
                    EXPECT_GT(at, row) << c.toStdString();
                    EXPECT_LE(at, g.subtreeEnd(row)) << c.toStdString();
                }
                const auto col = [&](const char* field) {
                    return d.scalar(QStringLiteral("SELECT col FROM bg WHERE bgid = 1 AND gs = ?"), {QLatin1String(field)})
                        .toInt();
                };
                EXPECT_MONEY_EQ(window()->mstj(1)->model()->index(row, col("hj")).data(Qt::DisplayRole).toString().toDouble(),
                                u.amount);
            }
        }
        EXPECT_MONEY_EQ(d.scalar(QStringLiteral("SELECT hj FROM tjb WHERE id = ?"), {root}).toDouble(), 2794.60);
        EXPECT_MONEY_EQ(d.scalar(QStringLiteral("SELECT sbf * gcl FROM tjb WHERE id = ?"), {root}).toDouble(), 147434.00);
    };
    {
        SCOPED_TRACE("as imported");
        check(*s->projectdb, true);
    }
    click(QStringLiteral("miFSave"));
    {
        SCOPED_TRACE("saved");
        db::Database d;
        d.open(s->projectpath, db::OpenMode::ReadOnly);
        check(d, false);
    }
    click(QStringLiteral("miEzjs"));
    {
        SCOPED_TRACE("after 汇总计算");
        check(*s->projectdb, true);
    }
    click(QStringLiteral("miFSave"));
    {
        SCOPED_TRACE("saved after 汇总计算");
        db::Database d;
        d.open(s->projectpath, db::OpenMode::ReadOnly);
        check(d, false);
    }
}

}  // namespace
}  // namespace gj::test
