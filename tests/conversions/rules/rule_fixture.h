#pragma once
// The rule-driven conversion over a small waterway dredging library
// (fixtures/waterway/疏浚水运定额.sql, built into a library file per test)
// and a copy of the demo bill template: region code "5", items entered on
// sheet 1 of unit 3 with their library composition, shown in the sheet
// grid with the cursor on the last one. Input boxes answer from a queue.
#include <QFile>
#include <QQueue>
#include <QTextStream>

#include "../../sheet/sheet_fixture.h"
#include "app/app_state.h"
#include "conversions/rule_conversion.h"
#include "platform/ui/messages.h"
#include "sheet/quota_resources.h"
#include "sheet/refresh_row.h"
#include "support/project_db.h"

namespace gj::test {

class QueuedInput : public ui::InputAsker {
public:
    explicit QueuedInput(QQueue<QString>* answers, QStringList* asked) : m_answers(answers), m_asked(asked) {}
    QString input(const QString& prompt, const QString&, const QString&) override {
        *m_asked << prompt;
        return m_answers->isEmpty() ? QString() : m_answers->dequeue();
    }

private:
    QQueue<QString>* m_answers;
    QStringList* m_asked;
};

class RuleFixture : public SheetFixture {
protected:
    static constexpr qint64 kBill = 100;
    QQueue<QString> inputs;  // answers of the input boxes
    QStringList asked;       // their prompts

    void SetUp() override {
        SheetFixture::SetUp();
        if (HasFatalFailure()) return;
        app::appstate().region.regioncode = QStringLiteral("5");
        const QString path = tempDir() + QStringLiteral("/疏浚水运定额.dde");
        {
            db::Database lib;
            lib.open(path, db::OpenMode::Create);
            QFile f(fixture(QStringLiteral("waterway/疏浚水运定额.sql")));
            ASSERT_TRUE(f.open(QIODevice::ReadOnly));
            lib.executeScript(QString::fromUtf8(f.readAll()));
        }
        s->libraries.quotalibdb = std::make_unique<db::Database>();
        s->libraries.quotalibdb->open(path, db::OpenMode::ReadOnly);
        s->libraries.quotalibpath = path;
        s->libraries.quotalibname = QStringLiteral("疏浚水运定额");
        s->cursheet = 1;
        s->sheetfieldlists[0] = QStringLiteral("syid,deh,lb,mc,dw,fy,jsgs,gcl,dj,hj,rgf,clf,jxf,id");
        grid::GridData& grid = g(1);
        grid.setColCount(15);
        grid.setRowCount(2);
        row(kBill, 1, 1, 0, 1, QStringLiteral("清单"), QStringLiteral("港池疏浚"), 1000, 0, QStringLiteral("1"));
        showrow(kBill);
        ui::setInputAsker(std::make_unique<QueuedInput>(&inputs, &asked));
    }
    void TearDown() override {
        ui::setInputAsker(nullptr);
        app::appstate().region.regioncode.clear();
        SheetFixture::TearDown();
    }

    // Item `id` of quota `code` under the bill, with its library composition.
    void item(qint64 id, const QString& code, double quantity = 10) {
        row(id, 1, 2, kBill, int(id), QStringLiteral("子目"), QString(), quantity, 0, QStringLiteral("1"));
        const QString name =
            s->libraries.quotalibdb->scalar(QStringLiteral("SELECT mc FROM deb WHERE deh = ?"), {code}).toString();
        d().execute(QStringLiteral("UPDATE tjb SET deh = ?, debh = ?, mc = ? WHERE id = ?"), {code, code, name, id});
        ASSERT_TRUE(sheet::rebuildresources(*s, id, code));
        showrow(id);
    }

    void cursor(qint64 id) { g(1).setCurrentCell(gridrow(1, id), 2); }
    QString cell(qint64 id, int column) { return g(1).text(gridrow(1, id), column); }

    // The consumption of code `cjid` in item `id`; -1 when it has no line.
    double shl(qint64 id, const QString& cjid) {
        const QVariant v = d().scalar(QStringLiteral("SELECT shl FROM hlb WHERE id = ? AND cjid = ?"), {id, cjid});
        return v.isValid() ? v.toDouble() : -1;
    }
    QVariant line(qint64 id, const QString& cjid, const char* field) {
        return d().scalar(QStringLiteral("SELECT %1 FROM hlb WHERE id = ? AND cjid = ?").arg(QLatin1String(field)),
                          {id, cjid});
    }
    // The library amount of a code in a quota.
    double libamount(const QString& deh, const QString& cjid) {
        return s->libraries.quotalibdb
            ->scalar(QStringLiteral("SELECT sl FROM decjb WHERE deh = ? AND cjid = ?"), {deh, cjid})
            .toDouble();
    }
    QString record(qint64 id, int kind) {
        return d().scalar(QStringLiteral("SELECT nr FROM hsb WHERE id = ? AND lb = ?"), {id, kind}).toString();
    }
    conversions::RuleDialog open(qint64 id) {
        cursor(id);
        return conversions::openruleconversion(*s, id);
    }
};

}  // namespace gj::test
