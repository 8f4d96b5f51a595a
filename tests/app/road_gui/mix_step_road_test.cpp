// A cost engineer types a quota with a mix list and a step rule into a new
// project's sheet: 子目换算 comes up, the actual thickness is typed, another
// concrete is double-clicked and Enter confirms. The item carries the steps
// and the new concrete, priced, and the mix is remembered for the project.
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QPushButton>
#include <QSet>
#include <functional>
#include <map>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

#include "app/forms/program_dialogs.h"
#include "platform/numbers/numbers.h"
#include "conversions/forms/forhs.h"
#include "conversions/forms/frmzchs.h"
#include "prices/resource_summary.h"
#include "conversions/forms/quota_dialogs.h"
#include "conversions/conversion_record.h"
#include "libraries/forms/related_dialogs.h"
#include "road_fixture.h"
#include "sheet/row_engine_services.h"

using namespace gj;

namespace {

// With GUJIA_GALLERY=DIR the dialog as the user sees it is saved there.
void picture(QWidget* w, const QString& name) {
    if (const QString dir = qEnvironmentVariable("GUJIA_GALLERY"); !dir.isEmpty()) {
        QTest::qWait(50);  // the layout follows the texts just set
        w->grab().save(dir + QLatin1Char('/') + name + QStringLiteral(".png"));
    }
}

class MixStepRoad : public test::RoadFixture {
protected:
    void TearDown() override {
        RoadFixture::TearDown();
        sheet::defaultrowenginedialogs() = {};
    }

    // Inserts a row under `after`, types `code` and lets `drive` answer the
    // dialog of type D once it shows (a second one, such as a related row's
    // own 子目换算, is cancelled). Returns the new item's id.
    template <class D>
    qint64 typewith(qint64 after, const QString& code, const std::function<void(D*)>& drive) {
        bool seen = false;
        QTimer t;
        t.setInterval(20);
        QObject::connect(&t, &QTimer::timeout, [&] {
            auto* d = dynamic_cast<D*>(QApplication::activeModalWidget());
            if (!d || !d->isVisible()) return;
            if (seen) return d->reject();
            seen = true;
            drive(d);
        });
        t.start();
        select(rowof(after), 2);
        click(QStringLiteral("miEinsert"));
        const qint64 item = rowid(sheet1().currentRow());
        typeinto(rowof(item), 2, code);
        (void)QTest::qWaitFor([&] { return seen; }, 3000);
        t.stop();
        EXPECT_TRUE(seen) << "no dialog came up for " << code.toStdString();
        settle();
        return item;
    }
    qint64 typewithdialog(qint64 after, const QString& code, const std::function<void(conversions::Forhs*)>& drive) {
        return typewith<conversions::Forhs>(after, code, drive);
    }

    // A new project of the demo template with one bill on sheet 1, the
    // program's dialogs answering code entry. Returns the top row's and the
    // bill's ids (empty when it could not start).
    QList<qint64> startwithbill(const QString& billcode, double quantity) {
        startwithnewproject(QStringLiteral("演示防水工程"));
        if (HasFatalFailure()) return {};
        const QList<qint64> ids = typebillwithquotas(billcode, quantity, {});
        app::installprogramdialogs();
        session()->rowengine.dialogs = sheet::defaultrowenginedialogs();
        return ids;
    }
    // Codes the price list holds more than once.
    int duplicatecodes() {
        return session()
            ->projectdb
            ->scalar(QStringLiteral("SELECT count(*) FROM (SELECT cjid FROM cjb GROUP BY cjid HAVING count(*) > 1)"))
            .toInt();
    }

    // The item's resources: code -> amount per quota unit and market price.
    std::map<QString, std::pair<double, double>> resources(qint64 id) {
        std::map<QString, std::pair<double, double>> m;
        for (db::Recordset r = session()->projectdb->query(
                 QStringLiteral("SELECT cjid, shl, scdj FROM hlb WHERE id = ? AND cjlb < 5"), {id});
             !r.eof(); r.moveNext()) {
            auto& [amount, price] = m[r.text(QStringLiteral("cjid"))];
            amount += r.number(QStringLiteral("shl"));
            price = r.number(QStringLiteral("scdj"));
        }
        return m;
    }
    // The item's market direct cost per its own unit, from its resources.
    double directcost(qint64 id) { return number(id, "scrgf") + number(id, "scclf") + number(id, "scjxf"); }
};

TEST_F(MixStepRoad, TypedQuotaOpensTheDialogAndItsStepsAndMixReachTheItem) {
    const QList<qint64> ids = startwithbill(QStringLiteral("010101002"), 50);
    ASSERT_EQ(ids.size(), 2);

    bool seen = false;
    QString caption;
    QTimer t;
    t.setInterval(20);
    QObject::connect(&t, &QTimer::timeout, [&] {
        auto* d = dynamic_cast<conversions::Forhs*>(QApplication::activeModalWidget());
        if (!d || !d->isVisible() || seen) return;
        seen = true;
        caption = d->windowTitle();
        QTableWidget* list = d->candidates();
        const auto found = list->findItems(QStringLiteral("401001"), Qt::MatchExactly);
        if (found.isEmpty()) return d->reject();
        emit list->cellDoubleClicked(found.front()->row(), 0);
        d->actual()->setFocus();
        QTest::keyClicks(d->actual(), QStringLiteral("62"));
        QTest::keyClick(d->actual(), Qt::Key_Return);
    });
    t.start();
    select(rowof(ids[1]), 2);
    click(QStringLiteral("miEinsert"));
    const qint64 item = rowid(sheet1().currentRow());
    typeinto(rowof(item), 2, QStringLiteral("A5-9"));
    (void)QTest::qWaitFor([&] { return seen; }, 3000);
    t.stop();
    ASSERT_TRUE(seen) << "子目换算 did not come up";
    EXPECT_EQ(caption, QStringLiteral("定额步距换算"));
    settle();

    const int row = rowof(item);
    EXPECT_EQ(sheet1().text(row, 2), QStringLiteral("A5-9+A5-10*j3换"));
    EXPECT_TRUE(sheet1().text(row, 4).contains(QStringLiteral("^实际做法=62")));
    db::Database& d = *session()->projectdb;
    EXPECT_NEAR(d.scalar(QStringLiteral("SELECT sum(shl) FROM hlb WHERE id = ? AND cjid = '401001'"), {item}).toDouble(),
                4.04 + 3 * 1.01, 1e-6);
    EXPECT_GT(number(item, "dj"), 0);
    EXPECT_EQ(conversions::conversionrecord(d, item, 2), QStringLiteral("62\\1\\0"));
    EXPECT_TRUE(session()->mixconversions.startsWith(QStringLiteral("401001\\")));
    EXPECT_EQ(sheet1().currentRow(), row);
    EXPECT_EQ(sheet1().currentCol(), 8);
}

// The cost engineer's check by hand on one item: A5-9 typed twice, once
// left as it is (Cancel) and once with 3 steps of A5-10 merged in and its
// concrete 401007 swapped for 401001. Every resource of the converted item
// is the plain one plus 3 × A5-10's, the concrete's amount moves whole to
// the new code, and the direct cost moves by exactly those amounts × the
// price list's market prices; the price list keeps one row per code.
TEST_F(MixStepRoad, StepsAndMixSwapMoveTheItemsCostByHand) {
    const QList<qint64> ids = startwithbill(QStringLiteral("010101002"), 50);
    ASSERT_EQ(ids.size(), 2);
    db::Database& d = *session()->projectdb;

    const qint64 plain = typewithdialog(ids[1], QStringLiteral("A5-9"), [](conversions::Forhs* f) { f->reject(); });
    const qint64 item = typewithdialog(plain, QStringLiteral("A5-9"), [](conversions::Forhs* f) {
        const auto found = f->candidates()->findItems(QStringLiteral("401001"), Qt::MatchExactly);
        if (found.isEmpty()) return f->reject();
        emit f->candidates()->cellDoubleClicked(found.front()->row(), 0);
        f->actual()->setFocus();
        QTest::keyClicks(f->actual(), QStringLiteral("70"));
        f->okbutton()->click();
    });
    if (HasFailure()) return;
    EXPECT_EQ(sheet1().text(rowof(plain), 2), QStringLiteral("A5-9"));
    ASSERT_EQ(sheet1().text(rowof(item), 2), QStringLiteral("A5-9+A5-10*j3换"));

    std::map<QString, double> step;
    db::Database* lib = session()->libraries.quotalibdb.get();
    ASSERT_NE(lib, nullptr);
    for (db::Recordset r = lib->query(QStringLiteral("SELECT cjid, sl FROM decjb WHERE deh = 'A5-10'")); !r.eof();
         r.moveNext())
        step[r.text(QStringLiteral("cjid"))] += r.number(QStringLiteral("sl"));
    ASSERT_FALSE(step.empty());
    const auto before = resources(plain), after = resources(item);
    const auto amount = [](const auto& m, const QString& code) { return m.count(code) ? m.at(code).first : 0.0; };
    const auto price = [&](const QString& code) {
        return after.count(code) ? after.at(code).second : before.count(code) ? before.at(code).second : 0.0;
    };
    const QString oldmix = QStringLiteral("401007"), newmix = QStringLiteral("401001");
    ASSERT_GT(amount(before, oldmix), 0);
    const double concrete = amount(before, oldmix) + 3 * step[oldmix];
    EXPECT_EQ(after.count(oldmix), 0u) << "the old concrete stays beside the new one";
    EXPECT_NEAR(amount(after, newmix), concrete, 1e-6);
    EXPECT_NE(price(newmix), price(oldmix));
    // Each resource of the plain item plus three steps' worth. The quota's
    // adjustment rows (rgtz, cltz, jxtz) follow its listed fees: only their
    // cost is counted, as the item has it.
    QSet<QString> codes;
    for (const auto& [code, value] : before) codes << code;
    for (const auto& [code, value] : step) codes << code;
    double moved = concrete * price(newmix) - amount(before, oldmix) * price(oldmix);
    for (const QString& code : codes) {
        if (code == oldmix) continue;
        if (code.endsWith(QStringLiteral("tz"))) {
            moved += (amount(after, code) - amount(before, code)) * price(code);
            continue;
        }
        const double added = step.count(code) ? 3 * step[code] : 0.0;
        EXPECT_NEAR(amount(after, code), amount(before, code) + added, 1e-6) << code.toStdString();
        moved += added * price(code);
    }
    // Direct costs are per quota unit here (plain item: fees = resources).
    double plainsum = 0;
    for (const auto& [code, value] : before) plainsum += value.first * value.second;
    EXPECT_NEAR(directcost(plain), plainsum, 0.01);
    EXPECT_NEAR(directcost(item) - directcost(plain), moved, 0.01);
    // The unit's summary, down to what the mixes are made of, is worth what
    // the two items are: the new concrete's composition came with it.
    prices::rcj(*session(), 1);
    EXPECT_NEAR(d.scalar(QStringLiteral("SELECT sum(shl * scdj) FROM rcj WHERE cjlb < 5 AND cjlb <> 8 AND cjid NOT IN "
                                        "(SELECT phid FROM cjphb)"))
                    .toDouble(),
                d.scalar(QStringLiteral("SELECT sum((scrgf + scclf + scjxf) * gcl) FROM tjb WHERE id IN (?, ?)"),
                         {plain, item})
                    .toDouble(),
                0.05);
    EXPECT_EQ(duplicatecodes(), 0);
    EXPECT_TRUE(test::prompts().texts().isEmpty()) << test::prompts().texts().join('\n').toStdString();
}

// Separate-row mode: the steps go to a row of their own right below the
// item, A5-10 combined ×3 at the item's quantity, and the item keeps its
// own resources. The concrete is found through the search box; the next
// A5-9 takes it from the remembered mixes without searching.
TEST_F(MixStepRoad, SeparateStepRowSearchedMixAndRememberedMix) {
    const QList<qint64> ids = startwithbill(QStringLiteral("010101002"), 50);
    ASSERT_EQ(ids.size(), 2);
    db::Database& d = *session()->projectdb;

    const qint64 plain = typewithdialog(ids[1], QStringLiteral("A5-9"), [](conversions::Forhs* f) { f->reject(); });
    QString searched;
    const qint64 item = typewithdialog(plain, QStringLiteral("A5-9"), [&](conversions::Forhs* f) {
        f->search()->setFocus();
        QTest::keyClicks(f->search(), QStringLiteral("401001"));
        QTest::keyClick(f->search(), Qt::Key_Return);
        EXPECT_TRUE(f->isVisible()) << "Enter in the search box closed the dialog";
        QTableWidget* list = f->candidates();
        for (int r = 0; r < list->rowCount(); ++r) searched += list->item(r, 0)->text() + QLatin1Char(' ');
        const auto found = list->findItems(QStringLiteral("401001"), Qt::MatchExactly);
        if (found.isEmpty()) return f->reject();
        emit list->cellDoubleClicked(found.front()->row(), 0);
        f->mergebox()->setChecked(false);
        f->actual()->setText(QStringLiteral("70"));
        picture(f, QStringLiteral("road_forhs_searched"));
        f->okbutton()->click();
    });
    if (HasFailure()) return;
    EXPECT_EQ(searched.trimmed(), QStringLiteral("401001"));
    const int row = rowof(item);
    ASSERT_GE(row, 0);
    EXPECT_EQ(sheet1().text(row, 2), QStringLiteral("A5-9换"));
    const qint64 related = rowid(row + 1);
    EXPECT_EQ(sheet1().text(row + 1, 2), QStringLiteral("A5-10*j3"));
    EXPECT_EQ(sheet1().text(rowof(plain), 2), QStringLiteral("A5-9"));
    EXPECT_NEAR(number(related, "gcl"), number(item, "gcl"), 1e-9);
    EXPECT_GT(number(item, "gcl"), 0);

    // The related row: three times A5-10's resources, priced.
    db::Database* lib = session()->libraries.quotalibdb.get();
    ASSERT_NE(lib, nullptr);
    for (db::Recordset r = lib->query(QStringLiteral("SELECT cjid, sl FROM decjb WHERE deh = 'A5-10'")); !r.eof();
         r.moveNext()) {
        const QString code = r.text(QStringLiteral("cjid"));
        EXPECT_NEAR(resources(related)[code].first, 3 * r.number(QStringLiteral("sl")), 1e-6) << code.toStdString();
    }
    EXPECT_NEAR(directcost(related), 3 * (296.24 + 318.45 + 15.88), 0.02);
    // The item: A5-9's own amounts, the concrete under its new code.
    auto own = resources(plain), now = resources(item);
    own[QStringLiteral("401001")].first = own[QStringLiteral("401007")].first;
    own.erase(QStringLiteral("401007"));
    for (const auto& [code, value] : own) EXPECT_NEAR(now[code].first, value.first, 1e-6) << code.toStdString();
    EXPECT_EQ(now.size(), own.size());
    EXPECT_EQ(conversions::conversionrecord(d, item, 2), QStringLiteral("70\\0\\0"));

    // The next A5-9: the remembered concrete, no step.
    QString option;
    const qint64 next = typewithdialog(related, QStringLiteral("A5-9"), [&](conversions::Forhs* f) {
        QComboBox* box = f->remembered();
        const int at = box->findText(QStringLiteral("401001"), Qt::MatchStartsWith);
        if (at < 0) return f->reject();
        box->setCurrentIndex(at);
        emit box->activated(at);
        option = f->option(0)->text();
        f->okbutton()->click();
    });
    EXPECT_TRUE(option.contains(QStringLiteral("401001"))) << option.toStdString();
    EXPECT_EQ(sheet1().text(rowof(next), 2), QStringLiteral("A5-9换"));
    EXPECT_NEAR(resources(next)[QStringLiteral("401001")].first, resources(plain)[QStringLiteral("401007")].first, 1e-6);
    EXPECT_EQ(resources(next).count(QStringLiteral("401007")), 0u);
    EXPECT_EQ(session()->mixconversions.count(QStringLiteral("401001\\")), 1);
    EXPECT_EQ(duplicatecodes(), 0);
    EXPECT_TRUE(test::prompts().texts().isEmpty()) << test::prompts().texts().join('\n').toStdString();
}

// 主材换算 right after A4-1 is typed: the door is named and priced, and the
// item, the price list and the unit's summary all carry that price.
TEST_F(MixStepRoad, MainMaterialPricedAtEntryReachesItemPriceListAndSummary) {
    const QList<qint64> ids = startwithbill(QStringLiteral("010801001"), 20);
    ASSERT_EQ(ids.size(), 2);
    db::Database& d = *session()->projectdb;
    // The option that asks for 主材换算 at entry, as the options dialog sets it.
    session()->optionflags[3] = -1;
    session()->optionflags[32] = 0;

    // Types A4-1 below `after` and answers 主材换算 with `answer` on the
    // row of the door. Returns the item and what the dialog showed there.
    const auto typedoor = [&](qint64 after, const std::function<void(conversions::Frmzchs*, int)>& answer) {
        QStringList shown;
        const qint64 item = typewith<conversions::Frmzchs>(after, QStringLiteral("A4-1"), [&](conversions::Frmzchs* f) {
            EXPECT_EQ(f->windowTitle(), QStringLiteral("主材换算"));
            grid::GridData& g = f->grid();
            const int row = g.findRow(QStringLiteral("510001"), 1, 0);
            if (row < 1) return f->reject();
            for (int c = 0; c < 7; ++c) shown << g.text(row, c);
            answer(f, row);
        });
        return std::pair{item, shown};
    };
    const auto price = [&](const QString& price) {
        return [price](conversions::Frmzchs* f, int row) {
            f->grid().setText(row, 4, price);
            picture(f, QStringLiteral("road_frmzchs"));
            f->button(0)->click();
        };
    };
    const auto door = [&](qint64 id) {
        return test::rowsof(d, QStringLiteral("SELECT cjid, shl, scdj FROM hlb WHERE id = ? AND cjid LIKE '510001%'"), {id});
    };

    // The first door: the supplementary library's price offered, 690 typed,
    // and a window of the user's own added in the first empty row.
    const auto [first, offered] = typedoor(ids[1], [&](conversions::Frmzchs* f, int row) {
        f->grid().setRowTexts(row + 1, 0,
                              {QStringLiteral("510003"), QStringLiteral("铝合金推拉窗"), QString(), QStringLiteral("m2"),
                               QStringLiteral("560"), QStringLiteral("50")});
        price(QStringLiteral("690"))(f, row);
    });
    if (HasFailure()) return;
    EXPECT_EQ(test::rowsof(d, QStringLiteral("SELECT cjid, mc, dw, shl, scdj FROM hlb WHERE id = ? AND cjid = '510003'"),
                           {first}),
              QStringList{QStringLiteral("510003|铝合金推拉窗|m2|50|560")});
    EXPECT_EQ(offered.value(0), QStringLiteral("510001"));
    EXPECT_EQ(offered.value(1), QStringLiteral("成品木门 实木复合 M0921 (900×2100)"));
    EXPECT_EQ(offered.value(4), QStringLiteral("680"));
    EXPECT_EQ(door(first), QStringList{QStringLiteral("510001|100|690")});
    // Per 100 m2: the quota's own fees stay, the doors come on top.
    EXPECT_NEAR(number(first, "zcf"), 100 * 690 + 50 * 560, 0.005);
    // The item's row shows the price 主材换算 gave it, as the file holds it.
    for (const char* field : {"dj", "hj"}) {
        const int col = d.scalar(QStringLiteral("SELECT col FROM bg WHERE bgid = 1 AND gs = ?"), {QLatin1String(field)}).toInt();
        ASSERT_GT(col, 0) << field;
        EXPECT_NEAR(num::val(sheet1().text(rowof(first), col)), number(first, field), 0.005) << field;
    }

    // The second: the first's price offered; another price takes a variant
    // of the code, so the price list holds one price per code.
    const auto [second, offered2] = typedoor(first, price(QStringLiteral("760")));
    EXPECT_EQ(offered2.value(4), QStringLiteral("690"));
    EXPECT_EQ(door(second), QStringList{QStringLiteral("510001-1|100|760")});
    EXPECT_EQ(door(first), QStringList{QStringLiteral("510001|100|690")});

    // The third: 删除主材, then OK; the fourth: Cancel keeps the row as it came.
    const auto [third, offered3] = typedoor(second, [](conversions::Frmzchs* f, int row) {
        f->grid().setCurrentCell(row, 1);
        f->button(2)->click();
        f->button(0)->click();
    });
    EXPECT_TRUE(door(third).isEmpty()) << door(third).join(' ').toStdString();
    EXPECT_NEAR(number(third, "zcf"), 0, 0.005);
    EXPECT_NEAR(number(third, "dj"), number(first, "dj") - 100 * 690 - 50 * 560, 0.01);
    // What the dialog may write, as it stood when the dialog came up.
    const auto written = [&] {
        return test::rowsof(d, QStringLiteral("SELECT * FROM hlb ORDER BY stid")) +
               test::rowsof(d, QStringLiteral("SELECT * FROM cjb ORDER BY cjid"));
    };
    QStringList atopen;
    const auto [fourth, offered4] = typedoor(third, [&](conversions::Frmzchs* f, int row) {
        atopen = written();
        f->grid().setText(row, 4, QStringLiteral("999"));
        f->button(1)->click();
    });
    EXPECT_EQ(written(), atopen);
    // The door came in at the price the project already gives the code.
    EXPECT_EQ(door(fourth), QStringList{QStringLiteral("510001|100|690")});

    prices::rcj(*session(), 1);
    EXPECT_EQ(test::rowsof(d, QStringLiteral("SELECT cjid, scdj FROM cjb WHERE cjid IN ('510001', '510001-1') ORDER BY cjid")),
              (QStringList{QStringLiteral("510001|690"), QStringLiteral("510001-1|760")}));
    EXPECT_EQ(test::rowsof(d, QStringLiteral("SELECT cjid, scdj FROM rcj WHERE cjid IN ('510001', '510001-1') ORDER BY cjid")),
              (QStringList{QStringLiteral("510001|690"), QStringLiteral("510001-1|760")}));
    // Each door in the summary costs what the items carry.
    for (const char* code : {"510001", "510001-1"}) {
        const double items =
            d.scalar(QStringLiteral(
                         "SELECT sum(t.gcl * h.shl * h.xs * h.scdj) FROM hlb h JOIN tjb t ON t.id = h.id "
                         "WHERE h.cjid = ? AND t.glid = ? AND t.bg = 1"),
                     {QLatin1String(code), *session()->curunit})
                .toDouble();
        EXPECT_GT(items, 0) << code;
        EXPECT_NEAR(d.scalar(QStringLiteral("SELECT sum(shl * scdj) FROM rcj WHERE cjid = ? AND lb = 1"),
                             {QLatin1String(code)})
                        .toDouble(),
                    items, 0.005)
            << code;
    }
    EXPECT_EQ(duplicatecodes(), 0);
    EXPECT_TRUE(test::prompts().texts().isEmpty()) << test::prompts().texts().join('\n').toStdString();
}

}  // namespace
