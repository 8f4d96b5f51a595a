/*
 * Rebuilds a report's named parameters from the project database, so that report texts and queries
 * can refer to project data by name. The old parameters are cleared, then a run of independent
 * database steps adds project information, the current unit's tree row and its variables. The
 * totals, sums and price shares that follow read their inputs back from the report itself, so they
 * must run after the steps that add those inputs. Names of money amounts are gathered along the
 * way and given their decimal places near the end. Template defaults come last and fill only the
 * names that are still missing.
 */
#include "reports/report_params.h"

#include <QMap>
#include <algorithm>
#include <functional>

#include "platform/common/shared_procedures.h"
#include "platform/db/recordset.h"
#include "platform/numbers/numbers.h"
#include "project/project_session.h"
#include "reports/engine/report.h"

namespace gj::reports {
namespace {

// One step of the filling: a database failure skips the step only.
void step(const std::function<void()>& run) {
    // Parameters added before the failure stay in the report, since nothing is rolled back, and
    // the next step still runs. Other kinds of exception pass through to the caller.
    try {
        run();
    } catch (const db::DbError&) {
    }
}

double tocents(double v) { return num::roundHalfAway(v, 2); }

void number(Report& r, const QString& name, double value) { r.addparameter(name, true, value); }
void text(Report& r, const QString& name, const QString& value) { r.addparameter(name, false, value); }

// A numeric parameter's value; nullopt when undeclared or empty.
std::optional<double> numeric(const Report& r, const QString& name) {
    // Text parameters are parsed too, because values from gcxx are stored as text: a total entered
    // there as "1200" takes part in the arithmetic like a numeric one. Text that is no number
    // counts as missing, not as zero.
    if (!r.hasparameter(name)) return std::nullopt;
    if (r.parameterisnumber(name)) return r.parameternumber(name);
    return num::numberOf(r.parametertext(name));
}

// A sum of variables, or empty text when one of them is missing.
void sum(Report& r, const QString& name, const QStringList& parts) {
    // The parts are added as they stand and only the total is rounded. A part that is present with
    // value 0 is fine; a missing one blanks the whole result, so that no partial sum is printed as
    // if it were complete.
    double total = 0;
    for (const QString& p : parts) {
        const auto v = numeric(r, p);
        if (!v) {
            text(r, name, QString());
            return;
        }
        total += *v;
    }
    number(r, name, tocents(total));
}

}  // namespace

void loadreportparams(project::ProjectSession& session, Report& report) {
    // The template's own parameters keep their defaults unless filled here.
    const QList<ParameterDef> own = report.definition().parameters;
    // The defaults were copied into own beforehand. Clearing keeps names that exist only for
    // another unit, such as its variables, from surviving into this filling.
    report.clearparameters();
    if (!session.projectdb || !session.projectdb->isOpen()) {
        // Without an open project the report still gets its declared parameters, with their
        // default values and nothing else.
        for (const ParameterDef& p : own) report.addparameter(p.name, p.number, p.value);
        return;
    }
    db::Database& db = *session.projectdb;
    // With no current unit the per-unit queries below ask for 0, and glid is published as 0.
    const qint64 unit = session.curunit.value_or(0);
    const QString title = report.title();
    Report& r = report;
    // The parameters that are amounts of money: printed at the places of
    // the project's money wherever a text shows them without a pattern.
    QStringList money;

    step([&] {
        // The row's zj text becomes the parameter name. A note that is not a number adds no
        // parameter, which the calculations below treat as missing.
        for (db::Recordset rs = db.query(QStringLiteral("SELECT zj, note FROM fylist WHERE glid = ? AND zj IN "
                                                        "('jzzj', 'azzj') ORDER BY id"),
                                         {unit});
             !rs.eof(); rs.moveNext())
            if (const auto v = num::numberOf(rs.text(QStringLiteral("note"))))
                number(r, rs.text(QStringLiteral("zj")), *v);
    });
    QString ysmc;
    step([&] {
        for (db::Recordset rs = db.query(QStringLiteral("SELECT bl, nr FROM gcxx WHERE syid = '0103' AND bl IS NOT NULL "
                                                        "AND bl <> '' ORDER BY id"));
             !rs.eof(); rs.moveNext()) {
            const QString bl = rs.text(QStringLiteral("bl"));
            text(r, bl, rs.text(QStringLiteral("nr")));
            // The first non-empty YSMC in id order wins; it serves as the fallback for the project
            // and parent names below.
            if (bl.compare(QStringLiteral("YSMC"), Qt::CaseInsensitive) == 0 && ysmc.isEmpty())
                ysmc = rs.text(QStringLiteral("nr"));
        }
    });
    number(r, QStringLiteral("glid"), double(unit));
    text(r, QStringLiteral("项目名称"), ysmc);
    text(r, QStringLiteral("单项名称"), ysmc);

    // The unit's row of the project tree and its parent.
    step([&] {
        db::Recordset u = db.query(QStringLiteral("SELECT bl, lb, xg, dw, zj, syid, mc FROM gcgl WHERE stid = ?"), {unit});
        // This leaves only the lambda: a unit without a tree row gets none of the BD parameters
        // and no combined YSMC, while the later steps still run.
        if (u.eof()) return;
        text(r, QStringLiteral("BDMC"), u.text(QStringLiteral("bl")));
        text(r, QStringLiteral("BDLB"), u.text(QStringLiteral("lb")));
        number(r, QStringLiteral("BDSL"), u.number(QStringLiteral("xg")));
        text(r, QStringLiteral("BDDW"), u.text(QStringLiteral("dw")));
        number(r, QStringLiteral("BDZJ"), u.number(QStringLiteral("zj")));
        money << QStringLiteral("BDZJ");
        const QString unitname = u.text(QStringLiteral("mc"));
        const QString syid = u.text(QStringLiteral("syid"));
        // A parent's code is the child's without its last three characters, so 001002 belongs
        // under 001. The qMax matters for shorter codes: left() with a negative length returns the
        // whole string, and the row would then be found as its own parent.
        const QString parentsyid = syid.left(qMax<qsizetype>(0, syid.size() - 3));
        db::Recordset p = db.query(QStringLiteral("SELECT zj, xg, mc FROM gcgl WHERE syid = ? ORDER BY stid"), {parentsyid});
        QString name = ysmc;
        if (!p.eof()) {
            number(r, QStringLiteral("单项造价"), p.number(QStringLiteral("zj")));
            money << QStringLiteral("单项造价");
            number(r, QStringLiteral("单项数量"), p.number(QStringLiteral("xg")));
            text(r, QStringLiteral("索引编号"), parentsyid);
            const QString parentname = p.text(QStringLiteral("mc"));
            // The generic name 单项工程 says nothing about the parent, so the project's name stays in
            // use for it.
            if (!parentname.isEmpty() && parentname != QStringLiteral("单项工程")) {
                name = parentname;
                r.setparameter(QStringLiteral("单项名称"), parentname);
            }
        }
        // With parent A and unit B the name becomes A-B. In a tree of three nodes or fewer the
        // unit's name is left off.
        if (!unitname.isEmpty() && session.window.unittree.count() > 3) name += QLatin1Char('-') + unitname;
        // Declared by the template or by the project's information: the
        // template's own parameters were cleared above, so it is added anew.
        const auto declared = [&](const QString& n) {
            return std::any_of(own.begin(), own.end(),
                               [&](const ParameterDef& p) { return p.name.compare(n, Qt::CaseInsensitive) == 0; });
        };
        if (r.hasparameter(QStringLiteral("YSMC")) || declared(QStringLiteral("YSMC"))) text(r, QStringLiteral("YSMC"), name);
    });
    step([&] {
        // Rows with an empty nr are passed over, so they do not blank a parameter; a template
        // default for that name can still apply at the end.
        for (db::Recordset rs = db.query(QStringLiteral("SELECT bl, nr FROM gcxx WHERE syid = '0104' AND bl IS NOT NULL "
                                                        "AND bl <> '' ORDER BY id"));
             !rs.eof(); rs.moveNext())
            if (const QString nr = rs.text(QStringLiteral("nr")); !nr.isEmpty())
                text(r, rs.text(QStringLiteral("bl")), nr);
    });
    step([&] {
        // These totals come from the tree row with stid 1, whichever unit is current.
        db::Recordset p = db.query(QStringLiteral("SELECT zj, jzf, azf, sbf, zdj, qsf, gf, qtf, sl FROM gcgl WHERE stid = 1"));
        if (p.eof()) return;
        const std::pair<const char*, const char*> totals[] = {
            {"项目总造价", "zj"}, {"项目实体费", "jzf"}, {"项目措施费", "azf"}, {"项目设备费", "sbf"}, {"项目暂估费", "zdj"},
            {"项目其他费", "qsf"}, {"项目规费", "gf"},   {"项目安全费", "qtf"}, {"项目税金", "sl"}};
        for (const auto& [name, column] : totals) {
            number(r, QString::fromUtf8(name), p.number(QString::fromLatin1(column)));
            money << QString::fromUtf8(name);
        }
    });
    // The unit's variables, at two decimals.
    step([&] {
        for (db::Recordset rs = db.query(QStringLiteral("SELECT bl, je FROM xtbl WHERE glid = ? AND bl IS NOT NULL AND "
                                                        "bl <> '' ORDER BY rowid"),
                                         {unit});
             !rs.eof(); rs.moveNext()) {
            // Rounding happens before storing, so the sums below add the two-decimal amounts:
            // 10.004 and 20.004 are kept as 10.00 and 20.00 and give 30.00, where the raw values
            // would give 30.01.
            number(r, rs.text(QStringLiteral("bl")), tocents(rs.number(QStringLiteral("je"))));
            money << rs.text(QStringLiteral("bl"));
        }
    });

    // The total: a positive adjusted total replaces zzj.
    const double zzj = numeric(r, QStringLiteral("zzj")).value_or(0);
    money << QStringLiteral("zzj") << QStringLiteral("xzzj");
    // With zzj 1000, a missing, empty or zero xzzj becomes 1000, while an xzzj of 950 makes zzj
    // 950 as well. A negative xzzj changes neither of them.
    if (!r.hasparameter(QStringLiteral("xzzj"))) {
        number(r, QStringLiteral("xzzj"), zzj);
        text(r, QStringLiteral("xzzjdx"), common::amountinwords(zzj));
    }
    const double xzzj = numeric(r, QStringLiteral("xzzj")).value_or(0);
    if (xzzj == 0) {
        r.setparameter(QStringLiteral("xzzj"), zzj);
        text(r, QStringLiteral("xzzjdx"), common::amountinwords(zzj));
    } else if (xzzj > 0) {
        if (r.hasparameter(QStringLiteral("zzj"))) r.setparameter(QStringLiteral("zzj"), xzzj);
        else number(r, QStringLiteral("zzj"), xzzj);
    }
    // The parameter is read again instead of using the local zzj, which still holds the total from
    // before the adjustment; the words must match the figure that is printed.
    text(r, QStringLiteral("zzjdx"), common::amountinwords(numeric(r, QStringLiteral("zzj")).value_or(0)));
    if (const auto zjf = numeric(r, QStringLiteral("zjf"))) text(r, QStringLiteral("zjfdx"), common::amountinwords(*zjf));
    else text(r, QStringLiteral("zjfdx"), QString());
    // Only declared here, as empty text; pagestart supplies the page number text for each page.
    text(r, QStringLiteral("编页"), QString());

    sum(r, QStringLiteral("主材设备合计"), {QStringLiteral("zcf"), QStringLiteral("sbf")});
    sum(r, QStringLiteral("材料主材合计"), {QStringLiteral("clf"), QStringLiteral("zcf"), QStringLiteral("sbf")});
    sum(r, QStringLiteral("直接费"), {QStringLiteral("zjf"), QStringLiteral("zcf"), QStringLiteral("sbf")});
    sum(r, QStringLiteral("定额直接费"),
        {QStringLiteral("rgf"), QStringLiteral("clf"), QStringLiteral("jxf"), QStringLiteral("glf"), QStringLiteral("zcf"),
         QStringLiteral("sbf")});
    // Declaring these as empty text matters because a query that names an unknown parameter is not
    // fetched. It also means that the closing loop finds the names present and does not bring back
    // template defaults for them.
    for (const char* name : {"页数", "总页数", "清单工作内容", "清单项目特征", "清单定额号", "综合费", "不可预见费"})
        text(r, QString::fromUtf8(name), QString());

    step([&] {
        db::Recordset rs = db.query(QStringLiteral("SELECT nr FROM gcxx WHERE bl = 'jzmj' ORDER BY id"));
        if (rs.eof()) text(r, QStringLiteral("建筑面积"), QString());
        else number(r, QStringLiteral("建筑面积"), num::val(rs.text(QStringLiteral("nr"))));
    });
    step([&] {
        text(r, QStringLiteral("编制依据"),
             db.scalar(QStringLiteral("SELECT nr FROM xtxx WHERE mc = '编制依据' ORDER BY rowid")).toString());
    });
    if (title.contains(QStringLiteral("工程量清单综合单价分析表"))) text(r, QStringLiteral("人工费单价"), QString());
    for (const char* name : {"表尾左", "表尾中", "表尾右"}) text(r, QString::fromUtf8(name), QString());

    // Installation price differences: material's share of jctz by jclf.
    const auto jctz = numeric(r, QStringLiteral("jctz"));
    const auto jclf = numeric(r, QStringLiteral("jclf"));
    const auto jjxf = numeric(r, QStringLiteral("jjxf"));
    if (jctz && jclf && jjxf) {
        // The divisor 1 avoids dividing by zero: when jclf and jjxf are both 0, the material share
        // is 0 and the whole of jctz goes to the machine share.
        const double divisor = *jclf + *jjxf == 0 ? 1 : *jclf + *jjxf;
        const double material = tocents(*jctz * *jclf / divisor);
        number(r, QStringLiteral("安装材料价差"), material);
        // The machine share is the remainder, not a second division, so the two printed shares add
        // up to jctz: for jctz 100, jclf 30 and jjxf 60 they are 33.33 and 66.67.
        number(r, QStringLiteral("安装机械价差"), tocents(*jctz - material));
        money << QStringLiteral("安装材料价差") << QStringLiteral("安装机械价差");
    } else {
        text(r, QStringLiteral("安装材料价差"), QString());
        text(r, QStringLiteral("安装机械价差"), QString());
    }

    step([&] {
        for (db::Recordset rs = db.query(QStringLiteral("SELECT deh, hj, zcf, sbf FROM tjb WHERE glid = ? AND lb = '单项' "
                                                        "AND deh IS NOT NULL AND deh <> '' ORDER BY id"),
                                         {unit});
             !rs.eof(); rs.moveNext()) {
            const QString deh = rs.text(QStringLiteral("deh"));
            // Each row yields three parameters built on its deh: a deh of X1 gives X1, X1zcf and
            // X1sbf.
            number(r, deh, rs.number(QStringLiteral("hj")));
            number(r, deh + QStringLiteral("zcf"), rs.number(QStringLiteral("zcf")));
            number(r, deh + QStringLiteral("sbf"), rs.number(QStringLiteral("sbf")));
        }
    });
    if (title.contains(QStringLiteral("施工风电水价格计算表")))
        step([&] {
            for (db::Recordset rs = db.query(QStringLiteral("SELECT mc, je, gs, gs1, syid, hj FROM fdjs ORDER BY syid, id"));
                 !rs.eof(); rs.moveNext()) {
                const QString mc = rs.text(QStringLiteral("mc"));
                number(r, mc, rs.number(QStringLiteral("je")));
                // gs only decides whether there is a formula; the text shown is taken from gs1. In
                // the same way, the 编号 parameter is added only for rows whose hj is not zero.
                if (!rs.text(QStringLiteral("gs")).isEmpty()) text(r, mc + QStringLiteral("公式"), rs.text(QStringLiteral("gs1")));
                if (rs.number(QStringLiteral("hj")) != 0) text(r, mc + QStringLiteral("编号"), rs.text(QStringLiteral("syid")));
            }
        });

    for (const char* name : {"主材设备合计", "材料主材合计", "直接费", "定额直接费"}) money << QString::fromUtf8(name);
    const int places = num::patternDecimals(session.totalfmt);
    // A total format that yields no decimal count, reported as a negative number, falls back to
    // two places. The list may hold a name twice, zzj for example, which does no harm because each
    // gets the same places. It may also name a sum that was left as empty text.
    for (const QString& name : std::as_const(money)) r.setparameterplaces(name, places >= 0 ? places : 2);

    // Project values take precedence over template defaults. Run any earlier, this loop would let
    // a default for xzzj pass for an adjusted total, or a default for a missing part slip into a
    // sum.
    for (const ParameterDef& p : own)
        if (!r.hasparameter(p.name)) r.addparameter(p.name, p.number, p.value);
}

}  // namespace gj::reports
