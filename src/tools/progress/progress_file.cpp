/*
 * Keeps the progress data of one project in an SQLite file: a row per period in gcxx, and in tjb a
 * copy of the project's rows with one quantity column per period. divideperiods builds both from a
 * start date, a count and a unit; the field functions then read or write single values of a
 * period. The period name ties the two tables together, as mc in gcxx and as a column name in tjb,
 * so a rename has to change both.
 */
#include "tools/progress/progress_file.h"

#include <QDate>
#include <QDir>
#include <QRegularExpression>
#include <QFileInfo>

#include "platform/common/shared_procedures.h"
#include "platform/db/database.h"
#include "platform/db/recordset.h"
#include "platform/numbers/numbers.h"

namespace gj::tools {

namespace {

const QString kYear = QStringLiteral("年");
const QString kMonth = QStringLiteral("月");

QString yeartext(int year) { return (year < 10 ? QStringLiteral("0") : QString()) + QString::number(year); }

// Together with istextfield this is the list of fields setperiodfield may write. mc and syid are
// in neither, so a period's name cannot be changed there, which would part the row from its column
// in tjb.
bool isamountfield(const QString& field) {
    static const QStringList amounts = {QStringLiteral("zj"), QStringLiteral("jd"), QStringLiteral("gq"),
                                        QStringLiteral("bf"), QStringLiteral("fk"), QStringLiteral("sk"),
                                        QStringLiteral("jhcb"), QStringLiteral("sjcb")};
    return amounts.contains(field, Qt::CaseInsensitive);
}

bool istextfield(const QString& field) {
    return field.compare(QStringLiteral("kgrq"), Qt::CaseInsensitive) == 0 ||
           field.compare(QStringLiteral("note"), Qt::CaseInsensitive) == 0;
}

// Sum of a calculated variable over the units of the project; nullopt when
// no unit has it.
std::optional<double> unitsum(db::Database& project, const QString& name) {
    if (!project.hasTable(QStringLiteral("xtbl")) || !project.hasTable(QStringLiteral("gcgl"))) return std::nullopt;
    const QVariant v = project.scalar(
        QStringLiteral("SELECT sum(je) FROM xtbl WHERE bl = ? AND glid IN (SELECT stid FROM gcgl)"), {name});
    // SQL's sum over no rows is NULL, not 0. That keeps "no unit has the variable" apart from a
    // real total of 0, and only the former sends projecttotals to the information values.
    if (v.isNull()) return std::nullopt;
    return v.toDouble();
}

double infovalue(db::Database& project, const QString& name) {
    if (!project.hasTable(QStringLiteral("gcxx"))) return 0;
    return num::val(project.scalar(QStringLiteral("SELECT nr FROM gcxx WHERE bl = ? ORDER BY rowid"), {name})
                        .toString());
}

std::optional<double> numbertext(const QString& text) { return num::numberOf(text.trimmed()); }

}  // namespace

PeriodStart readstartdate(const QString& date, int currentyear) {
    PeriodStart start;
    const int y = int(date.indexOf(kYear));
    if (y < 0) {
        // Adding 100 before the second remainder keeps a negative year in 0 … 99 as well: 2026
        // gives 26, -1 gives 99.
        start.year = ((currentyear % 100) + 100) % 100;
        return start;
    }
    start.year = int(num::val(date.left(y).trimmed().right(2))) % 100;
    const int m = int(date.indexOf(kMonth, y + 1));
    // Without 月 the search gives -1 and the month stays 1. In "2010年11月5日" y is 4 and m is 7, so
    // the two characters from position 5 are read, 11.
    if (m > y) {
        const int month = int(num::val(date.mid(y + 1, m - y - 1)));
        if (month >= 1 && month <= 12) start.month = month;
    }
    return start;
}

std::optional<QString> startdatetext(const QString& typed) {
    QString t = typed;
    t.remove(QRegularExpression(QStringLiteral("\\s")));
    // The digits before 月 and 日 are optional, so "2026年月日" matches with month and day empty. Two
    // or four year digits match, three do not.
    static const QRegularExpression chinese(QStringLiteral("^(\\d{2}|\\d{4})年(?:(\\d{1,2})?月(?:(\\d{1,2})?日)?)?$"));
    // \2 demands the same separator again: "2026-3-1" matches, "2026-3/1" does not. The day may be
    // missing, the month may not.
    static const QRegularExpression dashed(QStringLiteral("^(\\d{4})([-/.])(\\d{1,2})(?:\\2(\\d{1,2}))?$"));
    QString year, month, day;
    if (const QRegularExpressionMatch m = chinese.match(t); m.hasMatch()) {
        year = m.captured(1);
        month = m.captured(2);
        day = m.captured(3);
    } else if (const QRegularExpressionMatch d = dashed.match(t); d.hasMatch()) {
        year = d.captured(1);
        month = d.captured(3);
        day = d.captured(4);
    } else {
        return std::nullopt;
    }
    // A day needs its month.
    if (!day.isEmpty() && month.isEmpty()) return std::nullopt;
    QString out = year + kYear;
    if (month.isEmpty()) return out;
    const int mon = month.toInt();
    if (mon < 1 || mon > 12) return std::nullopt;
    out += QString::number(mon) + kMonth;
    if (day.isEmpty()) return out;
    // The day checked against its month; a two-digit year in this century.
    const int y = year.size() == 2 ? 2000 + year.toInt() : year.toInt();
    // Catches days such as 2月30日, and 2月29日 outside leap years.
    if (!QDate(y, mon, day.toInt()).isValid()) return std::nullopt;
    return out + QString::number(day.toInt()) + QStringLiteral("日");
}

QStringList periodnames(const QString& date, int count, const QString& unit, int currentyear) {
    const int n = count < 1 ? 1 : count;
    const PeriodStart start = readstartdate(date, currentyear);
    int year = start.year;
    const bool months = unit == kMonth;
    const bool quarters = unit == QStringLiteral("季度");
    // Quarters count from the quarter the start month lies in.
    int counter = quarters ? (start.month - 1) / 3 + 1 : start.month;
    const int wrap = quarters ? 5 : 13;
    QStringList names;
    for (int i = 1; i <= n; ++i) {
        // Other units are numbered from 1 and take nothing from the start date.
        if (!months && !quarters) {
            names << QString::number(i) + unit;
            continue;
        }
        // The check comes before the name is written, so the year turns with the first period of
        // the new year. From month 11 of year 99, three months give 99年11月, 99年12月, 00年1月.
        if (counter >= wrap) {
            counter = 1;
            year = (year + 1) % 100;
        }
        names << yeartext(year) + kYear + QString::number(counter) + (quarters ? unit : kMonth);
        ++counter;
    }
    return names;
}

ProjectTotals projecttotals(db::Database& project) {
    ProjectTotals t;
    const std::optional<double> total = unitsum(project, QStringLiteral("zzj"));
    const std::optional<double> direct = unitsum(project, QStringLiteral("zjf"));
    t.total = total ? *total : infovalue(project, QStringLiteral("zzj"));
    t.direct = direct ? *direct : infovalue(project, QStringLiteral("zjf"));
    return t;
}

QString progressfilefor(const QString& programfolder, const QString& projectpath) {
    const QString title = common::filetitle(projectpath);
    if (!common::plainfilename(title + kProgressExtension)) return {};
    return QDir(programfolder).filePath(QStringLiteral("我的工程文件/") + title + kProgressExtension);
}

QString progressproject(db::Database& progress) {
    if (!progress.hasTable(QStringLiteral("xtb"))) return {};
    db::Recordset rs = progress.query(QStringLiteral("SELECT * FROM xtb ORDER BY rowid LIMIT 1"));
    if (rs.eof() || rs.fieldCount() < 2) return {};
    // The value is taken by position, the second column of the first row, whatever the columns are
    // called. setprogressproject writes to the same place.
    return rs.field(1).toString();
}

void setprogressproject(db::Database& progress, const QString& projectpath) {
    const QList<db::ColumnInfo> cols = progress.columns(QStringLiteral("xtb"));
    if (cols.size() < 2)
        throw db::DbError(db::DbFault::Damaged, progress.path(), QStringLiteral("The table xtb has fewer than two columns."));
    const QString key = db::quoteIdentifier(cols[0].name);
    const QString value = db::quoteIdentifier(cols[1].name);
    // An empty table gets a row with the key gcmc. Otherwise the row with the smallest rowid is
    // rewritten, the one progressproject reads, and its key column stays as it is.
    if (progress.scalar(QStringLiteral("SELECT count(*) FROM xtb")).toInt() == 0)
        progress.execute(QStringLiteral("INSERT INTO xtb (%1, %2) VALUES ('gcmc', ?)").arg(key, value), {projectpath});
    else
        progress.execute(
            QStringLiteral("UPDATE xtb SET %1 = ? WHERE rowid = (SELECT min(rowid) FROM xtb)").arg(value),
            {projectpath});
}

// Replaces an earlier division rather than adjusting it: amounts and quantities typed into the old
// periods go with it. Names and totals are worked out before the transaction begins, while
// deleting, creating and copying happen inside it, so a failure while the project's rows are
// copied brings the old division back.
void divideperiods(db::Database& progress, const QString& projectpath, const QString& date, int count,
                   const QString& unit, int currentyear) {
    const int n = count < 1 ? 1 : count;
    const QStringList names = periodnames(date, n, unit, currentyear);

    // The project is only read.
    db::Database project;
    bool projectopen = false;
    ProjectTotals totals;
    if (QFileInfo(projectpath).isFile()) {
        try {
            project.open(projectpath, db::OpenMode::ReadOnly);
            totals = projecttotals(project);
            projectopen = project.hasTable(QStringLiteral("tjb"));
        } catch (const db::DbError&) {
            // The failure can come after the totals were read, so they are reset along with the
            // flag.
            totals = {};
            projectopen = false;
        }
    }

    db::Transaction tx(progress);
    progress.execute(QStringLiteral("DELETE FROM gcxx"));
    if (progress.hasTable(QStringLiteral("tjb"))) progress.dropTable(QStringLiteral("tjb"));
    using db::ColumnKind;
    // These eleven columns must match kProgressFixedFields in number, because periodcolumn takes
    // whatever follows that many columns as periods. A field added here alone would pass for a
    // period.
    QList<db::ColumnDef> cols = {
        {QStringLiteral("bg"), ColumnKind::Integer},      {QStringLiteral("syid"), ColumnKind::Integer},
        {QStringLiteral("id"), ColumnKind::Integer},      {QStringLiteral("zj"), ColumnKind::Text, 10},
        {QStringLiteral("lbid"), ColumnKind::Integer},    {QStringLiteral("debh"), ColumnKind::Text, 20},
        {QStringLiteral("deh"), ColumnKind::Text, 20},    {QStringLiteral("lb"), ColumnKind::Text, 20},
        {QStringLiteral("mc"), ColumnKind::Text, 200},    {QStringLiteral("dw"), ColumnKind::Text, 20},
        {QStringLiteral("gcl"), ColumnKind::Double}};
    for (const QString& name : names) cols.append({name, ColumnKind::Double});
    progress.createTable(QStringLiteral("tjb"), cols);

    // Each share is rounded to two decimals on its own, so the shares need not add up to the
    // total: 1000 over 3 periods gives 333.33 three times. Formatting and reading back stores the
    // rounded value itself.
    const double jd = num::val(num::format(totals.total / n, QStringLiteral("0.00")));
    const double jhcb = num::val(num::format(totals.direct / n, QStringLiteral("0.00")));
    for (int i = 0; i < names.size(); ++i)
        progress.execute(QStringLiteral("INSERT INTO gcxx (syid, lb, mc, zj, jd, jhcb) VALUES (?, 3, ?, ?, ?, ?)"),
                         {i + 1, names[i], totals.total, jd, jhcb});

    if (projectopen) {
        // Unit by unit in the order of the unit tree, each unit's sheet in
        // its own order: syid numbers the rows through the whole project, so
        // that the grid (by sheet and syid) lists every unit's rows under its
        // own headings, and a heading's rows are those after it.
        const bool tree = project.hasTable(QStringLiteral("gcgl"));
        // The LEFT JOIN keeps rows whose unit is not in gcgl, and sorting by "u.stid IS NULL"
        // first puts them after the rows of known units.
        db::Recordset rs = project.query(
            tree ? QStringLiteral("SELECT t.id, t.syid, t.lb, t.lbid, t.bg, t.deh, t.mc, t.dw, t.zj, t.debh, t.gcl FROM "
                                  "tjb t LEFT JOIN gcgl u ON u.stid = t.glid ORDER BY u.stid IS NULL, u.syid, t.glid, "
                                  "t.bg, t.syid, t.id")
                 : QStringLiteral("SELECT id, syid, lb, lbid, bg, deh, mc, dw, zj, debh, gcl FROM tjb ORDER BY glid, bg, "
                                  "syid, id"));
        for (int order = 1; !rs.eof(); rs.moveNext(), ++order) {
            auto nonempty = [&](const char* f) {
                const QVariant v = rs.field(QLatin1String(f));
                return v.toString().isEmpty() ? QVariant() : v;
            };
            // The period columns are not named here, so they start as NULL, which the summing code
            // counts as 0.
            progress.execute(QStringLiteral("INSERT INTO tjb (id, syid, lb, lbid, bg, deh, mc, dw, zj, debh, gcl) "
                                            "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                             {rs.field(QStringLiteral("id")), order,
                              rs.field(QStringLiteral("lb")), rs.field(QStringLiteral("lbid")),
                              rs.field(QStringLiteral("bg")), nonempty("deh"), rs.field(QStringLiteral("mc")),
                              rs.field(QStringLiteral("dw")), rs.field(QStringLiteral("zj")), nonempty("debh"),
                              rs.field(QStringLiteral("gcl"))});
        }
    }
    tx.commit();
}

QStringList periods(db::Database& progress) {
    QStringList out;
    if (!progress.hasTable(QStringLiteral("gcxx"))) return out;
    for (db::Recordset rs = progress.query(QStringLiteral("SELECT mc FROM gcxx ORDER BY syid, rowid")); !rs.eof();
         rs.moveNext())
        out << rs.text(QStringLiteral("mc"));
    return out;
}

std::optional<QString> periodfield(db::Database& progress, const QString& period, const QString& field) {
    if (!progress.hasColumn(QStringLiteral("gcxx"), field)) return std::nullopt;
    // COLLATE BINARY compares the name exactly, upper and lower case apart, whatever collation the
    // column was declared with.
    db::Recordset rs = progress.query(
        QStringLiteral("SELECT %1 FROM gcxx WHERE mc = ? COLLATE BINARY").arg(db::quoteIdentifier(field)), {period});
    if (rs.eof()) return std::nullopt;
    const QVariant v = rs.field(0);
    // An empty text means that the period exists but holds no value; nullopt means that there is
    // no such period or field.
    if (v.isNull()) return QString();
    if (isamountfield(field)) return num::plainText(v.toDouble());
    return v.toString();
}

bool setperiodfield(db::Database& progress, const QString& period, const QString& field, const QString& text) {
    // Left unset, it is written as NULL, which is how an empty text clears an amount. For kgrq and
    // note the empty text itself is stored.
    QVariant value;
    if (isamountfield(field)) {
        if (!text.trimmed().isEmpty()) {
            const std::optional<double> n = numbertext(text);
            if (!n) return false;
            value = *n;
        }
    } else if (istextfield(field)) {
        value = text;
    } else {
        return false;
    }
    return progress.execute(QStringLiteral("UPDATE gcxx SET %1 = ? WHERE mc = ? COLLATE BINARY")
                                .arg(progress.quotedColumn(QStringLiteral("gcxx"), field)),
                            {value, period}) > 0;
}

bool renameperiod(db::Database& progress, const QString& from, const QString& to) {
    const QString name = to.trimmed();
    if (name.isEmpty() || name == from) return false;
    // Case is ignored because SQLite ignores it in column names, so two such periods could not
    // both have a column. A new name that differs from the old one only in case is refused too.
    if (periods(progress).contains(name, Qt::CaseInsensitive)) return false;
    const bool table = progress.hasTable(QStringLiteral("tjb"));
    // This also keeps a period from taking the name of a fixed field such as gcl or mc.
    if (table && progress.hasColumn(QStringLiteral("tjb"), name)) return false;
    db::Transaction tx(progress);
    if (progress.execute(QStringLiteral("UPDATE gcxx SET mc = ? WHERE mc = ? COLLATE BINARY"), {name, from}) == 0)
        return false;
    if (table && progress.hasColumn(QStringLiteral("tjb"), from))
        progress.execute(QStringLiteral("ALTER TABLE tjb RENAME COLUMN %1 TO %2")
                             .arg(progress.quotedColumn(QStringLiteral("tjb"), from), db::quoteIdentifier(name)));
    tx.commit();
    return true;
}

// A gq of 50 and a jd of 200 give "25.00". With a planned value of 0 there is no ratio, and
// periodcost then leaves the stored bf as it was.
std::optional<QString> completiontext(const QString& gq, const QString& jd) {
    const auto g = numbertext(gq);
    const auto j = numbertext(jd);
    if (!g || !j || *j == 0) return std::nullopt;
    return num::format(*g * 100 / *j, QStringLiteral("0.00"));
}

std::optional<QString> receivabletext(const QString& gq, const QString& fk) {
    // An empty box counts as 0, so a gq of "500" with nothing received gives "500.00". The result
    // is negative when more was received than the period cost.
    const auto g = numbertext(gq.trimmed().isEmpty() ? QStringLiteral("0") : gq);
    const auto f = numbertext(fk.trimmed().isEmpty() ? QStringLiteral("0") : fk);
    if (!g || !f) return std::nullopt;
    return num::format(*g - *f, QStringLiteral("0.00"));
}

}  // namespace gj::tools
