// Site transport of power-line works: the transport weight of the main
// materials per weight class and division, and the transport quantities of
// the four carriers over the six terrains. The class list comes from the
// quota library's 工地运输计算表, which is only read; the weights of a unit
// are kept in the project (tbl工地运输重量), per unit and line kind, so one
// project's run never feeds another's.
#include <QHash>
#include <QStringList>
#include <array>
#include <optional>
#include <utility>

#include "platform/db/database.h"
#include "platform/db/recordset.h"
#include "platform/grid/grid_data.h"
#include "platform/numbers/numbers.h"
#include "project/project_schema.h"
#include "project/project_session.h"
#include "reports/builders/printed_figures.h"
#include "reports/engine/report.h"
#include "reports/sheets/report_sheets.h"
#include "reports/sheets/sheet_buffer.h"

namespace gj::reports {

namespace sb = sheetbuffer;

namespace {

// Sizes fb, caps the divisions weighed, and sets how many fbN columns storeweights fills and how
// many grid columns sheettransportweight writes from 数量1 on. A change here must go with the schema
// of the weights table and with both sheets' columns.
constexpr int kDivisions = 10;
const QString kWeights = QStringLiteral("tbl工地运输重量");
const QString kClasses = QStringLiteral("工地运输计算表");

// One row of the library's class list together with the weights worked out for it. The fb entries
// and total are in kg, and computeweights turns them into tonnes in weight. order is the key by
// which stored weights find their class again.
struct TransportClass {
    qint64 order = 0;  // 行
    QString number, group, name, unit;
    QStringList types;  // 类型1 … 类型8 that are not empty
    bool typed = false; // 类型1 is not empty: the class gets weights
    // 0 stands for no packing factor, not for a factor of zero.
    double packing = 0;
    // fb[k] belongs to the division at position k of WeightRun::divisions; entries past the last
    // division stay 0.
    std::array<double, kDivisions> fb{};
    double total = 0;
    double weight = 0;  // 运输重量, t
};

struct WeightRun {
    QList<TransportClass> classes;
    QStringList divisions;  // captions of the divisions weighed, in order
    QStringList leftout;    // divisions past the tenth
};

// The class rows of the library in their order; nullopt when the window
// has no quota library or it has no such table.
std::optional<QList<TransportClass>> libraryclasses(project::ProjectSession& session) {
    db::Database* lib = session.libraries.quotalibdb.get();
    if (!lib || !lib->isOpen() || !lib->hasTable(kClasses)) return std::nullopt;
    QList<TransportClass> out;
    try {
        // The order by 行 matters beyond the display: weighdivisions takes the lower limit of a
        // weight class from the class before it. SELECT * goes with the hasField test below, which
        // lets a library have fewer than eight type columns.
        for (db::Recordset rs = lib->query(QStringLiteral("SELECT * FROM %1 ORDER BY 行").arg(lib->quotedTable(kClasses)));
             !rs.eof(); rs.moveNext()) {
            TransportClass c;
            c.order = qint64(rs.number(QStringLiteral("行")));
            c.number = sb::valuetext(rs.field(QStringLiteral("序号")));
            c.group = rs.text(QStringLiteral("材料大类"));
            c.name = rs.text(QStringLiteral("材料类别"));
            c.unit = rs.text(QStringLiteral("单位"));
            for (int t = 1; t <= 8; ++t) {
                const QString field = QStringLiteral("类型%1").arg(t);
                const QString type = rs.hasField(field) ? rs.text(field).trimmed() : QString();
                // 类型1 alone decides. A class with an empty 类型1 and a filled 类型2 keeps the latter
                // in types but gets no weight and no transport quantity.
                if (t == 1) c.typed = !type.isEmpty();
                if (!type.isEmpty()) c.types << type;
            }
            c.packing = rs.number(QStringLiteral("包装系数"));
            out << c;
        }
    } catch (const db::DbError&) {
        // Classes read before the failure are dropped, so callers see either the full list or
        // none.
        return std::nullopt;
    }
    return out;
}

// The limit of a weight class "1000kg以内": the number just before "kg".
std::optional<double> classlimit(const QString& name) {
    // The caller has checked that the name contains "kg". For "1000kg以内" before is "1000"; the
    // scan then walks back over digits and points, so words in front of the number do not disturb
    // it.
    const QString before = name.left(name.indexOf(QStringLiteral("kg"))).trimmed();
    qsizetype start = before.size();
    while (start > 0 && (before[start - 1].isDigit() || before[start - 1] == QLatin1Char('.'))) --start;
    return num::numberOf(before.mid(start));
}

// The caption of a division: the text after the first blank of its name.
QString divisioncaption(const QString& name) {
    // "A1 杆塔工程" gives "杆塔工程"; a name without a blank is its own caption.
    const qsizetype blank = name.indexOf(QLatin1Char(' '));
    return blank < 0 ? name : name.mid(blank + 1).trimmed();
}

// The weights of the unit's divisions whose yslb is `kind`, per class and
// division (fb); divisions past the tenth are only named.
void weighdivisions(project::ProjectSession& session, const QString& kind, WeightRun& run) {
    // Without an open project or a current unit the run keeps its classes with zero weights and no
    // divisions; that is no error for the callers.
    if (!session.curunit || !session.projectdb || !session.projectdb->isOpen()) return;
    db::Database& db = *session.projectdb;
    const std::optional<double> kindnumber = num::numberOf(kind);
    if (!kindnumber) return;
    try {
        // The position in both run.divisions and fb. It moves on at the end of a division's pass,
        // so the caption and the weights of one division share an index.
        int k = 0;
        // The order by bg and syid decides which ten divisions get weighed when the unit has more.
        for (db::Recordset division = db.query(QStringLiteral("SELECT id, mc FROM tjb WHERE yslb = ? AND lb = '分部' "
                                                              "AND glid = ? ORDER BY bg, syid"),
                                               {*kindnumber, *session.curunit});
             !division.eof(); division.moveNext()) {
            const QString caption = divisioncaption(division.text(QStringLiteral("mc")));
            // The loop goes on past the tenth division to collect the names for the status text;
            // weighing one more would write beyond fb.
            if (k == kDivisions) {
                run.leftout << caption;
                continue;
            }
            run.divisions << caption;
            const QVariant id = division.field(QStringLiteral("id"));
            // The upper limit of the preceding weight class, which opens the next one. It starts
            // at 0 again for each division. With 1000kg以内, 2000kg以内 and 2000kg以上 the ranges are
            // over 0 to 1000, over 1000 to 2000, and over 2000, so a piece of exactly 1000 kg
            // falls in the first.
            std::optional<double> lower = 0.0;
            for (TransportClass& c : run.classes) {
                // Skipped before its name is looked at, so an untyped class does not move the
                // lower limit.
                if (!c.typed) continue;
                QString condition;
                QVariantList bounds;
                bool weighable = true;
                // A class without "kg" in its name takes its types' materials of every piece
                // weight and leaves the lower limit as it was.
                if (c.name.contains(QStringLiteral("kg"))) {
                    const std::optional<double> limit = classlimit(c.name);
                    if (c.name.contains(QStringLiteral("以上"))) {
                        // An open-ended class is bounded by the number in its own name, not by the
                        // class before it. It also closes a series: the next weight class starts
                        // from 0.
                        condition = QStringLiteral(" AND zl > ?");
                        bounds << (limit ? *limit : 0.0);
                        // When no limit can be read, the 0.0 put in bounds is just a filler, since
                        // the class is skipped before the query.
                        weighable = limit.has_value();
                        lower = 0.0;
                    } else {
                        if (lower) {
                            condition = QStringLiteral(" AND zl > ? AND zl <= ?");
                            bounds << *lower;
                        } else {
                            // The class before had no readable limit, so this one is bounded from
                            // above alone.
                            condition = QStringLiteral(" AND zl <= ?");
                        }
                        bounds << (limit ? *limit : 0.0);
                        weighable = limit.has_value();
                        // Set before the weighable test below, so an unreadable limit reaches the
                        // next class as "no lower bound" and not as an older limit.
                        lower = limit;
                    }
                }
                if (!weighable) continue;
                double classweight = 0;
                for (const QString& type : c.types) {
                    // The values must follow the order of the question marks: type, division, then
                    // the one or two zl bounds of the condition appended to the query.
                    QVariantList params{type, id};
                    params += bounds;
                    const QVariant sum = db.scalar(
                        QStringLiteral("SELECT sum(zlhj * 1) FROM tjb WHERE lb = '主材' AND SubType = ? AND dwxs = ?") +
                            condition,
                        params);
                    // The sum is null when no material of this type and weight stands in the
                    // division; the other types still count.
                    if (sum.isNull()) continue;
                    double w = sb::valuenumber(sum);
                    const QVariant gross = db.hasTable(QStringLiteral("tbl工程运距设置"))
                                               ? db.scalar(QStringLiteral("SELECT 毛重 FROM tbl工程运距设置 WHERE 材料类型 = ?"), {type})
                                               : QVariant();
                    // 毛重 is a percentage added to the net weight: with 5, a sum of 200 kg becomes
                    // 210 kg. Without the table or a value the net weight stands.
                    if (!gross.isNull() && gross.isValid()) w *= sb::valuenumber(gross) / 100 + 1;
                    classweight += w;
                }
                c.fb[k] = classweight;
            }
            ++k;
        }
    } catch (const db::DbError&) {
        // A damaged row table leaves the weights found so far.
    }
}

// Takes its own copy of the classes, so the caller's list stays without weights. Totals are built
// after all divisions are weighed, and untyped classes come out as 0.
WeightRun computeweights(project::ProjectSession& session, const QString& kind, QList<TransportClass> classes) {
    WeightRun run;
    run.classes = std::move(classes);
    weighdivisions(session, kind, run);
    for (TransportClass& c : run.classes) {
        c.total = 0;
        for (double w : c.fb) c.total += w;
        // From kg to tonnes, with the packing factor if there is one: a total of 2500 with factor
        // 1.2 gives 3, with factor 0 it gives 2.5.
        c.weight = (c.packing != 0 ? c.total * c.packing : c.total) / 1000;
    }
    return run;
}

// Keeps the unit's weights of this line kind in the project; false when
// they could not be written.
bool storeweights(project::ProjectSession& session, const QString& kind, const WeightRun& run) {
    if (!session.curunit || !session.projectdb || !session.projectdb->isOpen()) return false;
    db::Database& db = *session.projectdb;
    try {
        // A project without the weights table gets it from the schema upgrade, which runs before
        // the transaction is opened.
        if (!db.hasTable(kWeights)) project::upgradeprojectdatabase(db);
        // The delete and the inserts belong together: the unit's old rows of this line kind give
        // way to the new ones, and the commit comes after the last class. Rows of other units and
        // the other line kind are not touched.
        db::Transaction tx(db);
        db.execute(QStringLiteral("DELETE FROM %1 WHERE glid = ? AND 运输类型 = ?").arg(db.quotedTable(kWeights)),
                   {*session.curunit, kind});
        // The names here and the values appended below must keep the same order; the placeholders
        // are counted from this list.
        QStringList columns{QStringLiteral("glid"), QStringLiteral("运输类型"), QStringLiteral("行"),
                            QStringLiteral("序号"), QStringLiteral("材料大类"), QStringLiteral("材料类别"),
                            QStringLiteral("单位")};
        for (int i = 1; i <= kDivisions; ++i) columns << QStringLiteral("fb%1").arg(i);
        columns << QStringLiteral("合计") << QStringLiteral("包装系数") << QStringLiteral("运输重量");
        QStringList marks;
        for (int i = 0; i < columns.size(); ++i) marks << QStringLiteral("?");
        const QString sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                .arg(db.quotedTable(kWeights), columns.join(QLatin1Char(',')),
                                     marks.join(QLatin1Char(',')));
        for (const TransportClass& c : run.classes) {
            QVariantList values{*session.curunit, kind, c.order, c.number, c.group, c.name, c.unit};
            for (double w : c.fb) values << w;
            values << c.total << c.packing << c.weight;
            db.execute(sql, values);
        }
        tx.commit();
        return true;
    } catch (const std::exception&) {
        // Catches more than database errors, so a failure in the schema upgrade also comes back as
        // false.
        return false;
    }
}

// The weights of the unit kept in the project, by class order; empty when
// the unit has none for this line kind.
QHash<qint64, double> storedweights(project::ProjectSession& session, const QString& kind) {
    QHash<qint64, double> out;
    if (!session.curunit || !session.projectdb || !session.projectdb->isOpen()) return out;
    db::Database& db = *session.projectdb;
    try {
        if (!db.hasTable(kWeights)) return out;
        for (db::Recordset rs = db.query(QStringLiteral("SELECT 行, 运输重量 FROM %1 WHERE glid = ? AND 运输类型 = ?")
                                             .arg(db.quotedTable(kWeights)),
                                         {*session.curunit, kind});
             !rs.eof(); rs.moveNext())
            out.insert(qint64(rs.number(QStringLiteral("行"))), rs.number(QStringLiteral("运输重量")));
    } catch (const db::DbError&) {
        // A partial set would pass for the complete one; an empty one makes sheettransportqty
        // compute the weights afresh.
        out.clear();
    }
    return out;
}

QString nolibrary() { return QStringLiteral("定额库中没有工地运输计算表，不能计算工地运输。"); }

QString leftoutdivisions(const WeightRun& run) {
    // With twelve divisions the text names the eleventh and twelfth; with ten or fewer it is empty
    // and joinstatus drops it.
    if (run.leftout.isEmpty()) return {};
    return QStringLiteral("运输重量只能计算%1个分部，未计算：%2").arg(kDivisions).arg(run.leftout.join(QStringLiteral("、")));
}

QString joinstatus(const QStringList& parts) {
    QStringList out;
    for (const QString& p : parts)
        if (!p.isEmpty()) out << p;
    return out.join(QStringLiteral("；"));
}

}  // namespace

// Replaces the query's rows by one row per library class and stores the weights for
// sheettransportqty. The returned text is a message for the user, empty when there is nothing to
// report.
QString sheettransportweight(project::ProjectSession& session, grid::GridData& buffer, Report* report) {
    const int numbercol = sb::column(buffer, QStringLiteral("序号"));
    const int kindcol = sb::column(buffer, QStringLiteral("运输类型"));
    const int typecol = sb::column(buffer, QStringLiteral("材料类型"));
    const int unitcol = sb::column(buffer, QStringLiteral("单位"));
    const int grosscol = sb::column(buffer, QStringLiteral("毛重"));
    const int firstqty = sb::column(buffer, QStringLiteral("数量1"));
    const int totalcol = sb::column(buffer, QStringLiteral("合计"));
    const int weightcol = sb::column(buffer, QStringLiteral("总重"));
    // The line kind stands in the query's first row and must be read before the rows are cut; the
    // same column later shows the material group.
    const QString kind = sb::text(buffer, 1, kindcol).trimmed();
    // Leaves the heading row. If the library is missing, the sheet stays that way and the stored
    // weights are not touched.
    buffer.setRowCount(1);

    auto classes = libraryclasses(session);
    if (!classes) return nolibrary();
    const WeightRun run = computeweights(session, kind, *classes);
    if (report)
        for (int k = 0; k < run.divisions.size(); ++k)
            if (ColumnDef* col = report->column(QStringLiteral("fb%1").arg(k + 1))) {
                // The column takes the division's caption and is shown; columns beyond the
                // divisions weighed keep their settings.
                col->title = run.divisions[k];
                col->visible = true;
            }
    for (const TransportClass& c : run.classes) {
        const int r = buffer.appendRow();
        sb::settext(buffer, r, numbercol, c.number);
        sb::settext(buffer, r, kindcol, c.group);
        sb::settext(buffer, r, typecol, c.name);
        sb::settext(buffer, r, unitcol, c.unit);
        // The ten division columns must stand side by side, starting at 数量1.
        if (firstqty > 0)
            for (int i = 0; i < kDivisions; ++i) sb::setnumber(buffer, r, firstqty + i, c.fb[i]);
        sb::setnumber(buffer, r, totalcol, c.total);
        // The 毛重 column shows the packing factor; the 毛重 percentage of the settings is already
        // inside the division weights.
        sb::setnumber(buffer, r, grosscol, c.packing);
        sb::setnumber(buffer, r, weightcol, c.weight);
    }
    QString stored;
    // The sheet is filled either way; a failed save just adds a message.
    if (!storeweights(session, kind, run)) stored = QStringLiteral("运输重量未能保存到工程中");
    return joinstatus({leftoutdivisions(run), stored});
}

QString sheettransportweight(project::ProjectSession& session, grid::GridData& buffer) {
    return sheettransportweight(session, buffer, nullptr);
}

// Fills one row per carrier and class, then removes those without a quantity. places is the number
// of decimals to which distances, weights and quantities are rounded.
QString sheettransportqty(project::ProjectSession& session, grid::GridData& buffer, int places) {
    const int typecol = sb::column(buffer, QStringLiteral("类型"));
    const int kindcol = sb::column(buffer, QStringLiteral("运输类型"));
    const int classcol = sb::column(buffer, QStringLiteral("材料类型"));
    const int qtycol = sb::column(buffer, QStringLiteral("数量"));
    // distances, shares, distcols and share run in parallel by terrain index, so a change of order
    // in one must be made in the others.
    const QStringList distances{QStringLiteral("平地运距"), QStringLiteral("丘陵运距"), QStringLiteral("山地运距"),
                                QStringLiteral("高山运距"), QStringLiteral("峻岭运距"), QStringLiteral("泥沼运距")};
    // The terrain shares in the order of the distance columns (峻岭 takes the
    // share of the river network).
    const QStringList shares{QStringLiteral("平地比例"),     QStringLiteral("丘陵比例"), QStringLiteral("一般山地比例"),
                             QStringLiteral("高山大岭比例"), QStringLiteral("河网比例"), QStringLiteral("泥沼比例")};
    std::array<int, 6> distcols{};
    for (int t = 0; t < 6; ++t) distcols[t] = sb::column(buffer, distances[t]);
    const QString kind = sb::text(buffer, 1, kindcol).trimmed();
    const QString projecttype = kind == QStringLiteral("1") ? QStringLiteral("架空线路") : QStringLiteral("电缆工程");

    // Without the table or a row for this project type the shares stay 0; every distance and
    // quantity is then 0 and no class row remains.
    std::array<double, 6> share{};
    db::Database* db = session.projectdb && session.projectdb->isOpen() ? session.projectdb.get() : nullptr;
    try {
        if (db && db->hasTable(QStringLiteral("tbl工程综合地形增加系数"))) {
            db::Recordset rs = db->query(QStringLiteral("SELECT * FROM tbl工程综合地形增加系数 WHERE 项目类型 = ?"),
                                         {projecttype});
            if (!rs.eof())
                for (int t = 0; t < 6; ++t) share[t] = rs.number(shares[t]);
        }
    } catch (const db::DbError&) {
        // Discards shares read before the failure, so the terrains are not mixed from read and
        // unread values.
        share.fill(0);
    }
    buffer.setRowCount(1);

    auto classes = libraryclasses(session);
    if (!classes) return nolibrary();
    QString status;
    // Weights kept by an earlier run are used as they stand; sheettransportweight replaces them.
    QHash<qint64, double> weights = storedweights(session, kind);
    if (weights.isEmpty()) {
        // The unit has no weights of this line kind yet: work them out now.
        const WeightRun run = computeweights(session, kind, *classes);
        storeweights(session, kind, run);
        // Taken from the run itself, not read back, so the sheet does not depend on the save.
        for (const TransportClass& c : run.classes) weights.insert(c.order, c.weight);
        status = leftoutdivisions(run);
    }

    const QStringList carriers{QStringLiteral("人力运输"), QStringLiteral("拖拉机运输"), QStringLiteral("汽车运输"),
                               QStringLiteral("船舶运输")};
    const QStringList distancefields{QStringLiteral("人力"), QStringLiteral("拖拉机"), QStringLiteral("汽车"),
                                     QStringLiteral("船舶")};
    // False also when no project is open, which keeps the query in the loop from using a null db.
    const bool hassettings = db && db->hasTable(QStringLiteral("tbl工程运距设置"));
    const std::optional<double> kindnumber = num::numberOf(kind);
    for (int carrier = 0; carrier < carriers.size(); ++carrier) {
        for (const TransportClass& c : *classes) {
            const int r = buffer.appendRow();
            sb::settext(buffer, r, typecol, c.group);
            sb::settext(buffer, r, kindcol, carriers[carrier]);
            sb::settext(buffer, r, classcol, c.name);
            const double W = weights.value(c.order, 0);
            // The row is already in the grid; with 数量 left empty it is removed at the end.
            if (W == 0 || !hassettings || !kindnumber || c.types.isEmpty() || !c.typed) continue;
            try {
                // The distances are looked up under the class's first type, whatever other types
                // it has.
                db::Recordset setting = db->query(
                    QStringLiteral("SELECT * FROM tbl工程运距设置 WHERE 材料类型 = ? AND lb = ?"), {c.types.first(), *kindnumber});
                if (setting.eof() || setting.isNull(distancefields[carrier])) continue;
                const double D = setting.number(distancefields[carrier]);
                // Each terrain's quantity is its distance times the class's
                // weight as the pages print them (the weight table prints
                // tonnes to the places of a quantity); the class's quantity
                // is the sum of its terrains' as printed.
                const double weight = printed(W, places);
                double quantity = 0;
                for (int t = 0; t < 6; ++t) {
                    // A terrain without a column on the sheet adds nothing to the class's quantity
                    // either.
                    if (distcols[t] == 0) continue;
                    // A share of 60 and a distance of 5 give 3; with a weight of 12.5 the quantity
                    // is 37.5, given enough places.
                    const double distance = printed(share[t] * D / 100, places);
                    const double q = printed(distance * weight, places);
                    sb::setnumber(buffer, r, distcols[t], distance);
                    // Each quantity column must stand directly to the right of its distance
                    // column.
                    sb::setnumber(buffer, r, distcols[t] + 1, q);
                    quantity += q;
                }
                // A zero is written as empty text because the clean-up below goes by that.
                // Rounding the sum again removes the binary remainders of adding rounded figures.
                sb::settext(buffer, r, qtycol,
                            quantity == 0 ? QString() : num::plainText(num::roundHalfAway(quantity, places)));
            } catch (const db::DbError&) {
                continue;
            }
        }
    }
    // Classes without weight, distance or quantity leave the sheet.
    for (int r = buffer.rowCount() - 1; r >= 1; --r)
        if (sb::text(buffer, r, qtycol).isEmpty()) buffer.removeRows(r);
    // Empty when the weights came from the project, as the names of divisions left out are not
    // stored with them.
    return status;
}

}  // namespace gj::reports
