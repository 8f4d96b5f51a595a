#include "reports/report_records.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTextDocument>

#include "platform/db/query.h"
#include "platform/files/program_folder.h"
#include "platform/grid/grid_data.h"
#include "platform/numbers/numbers.h"
#include "project/info_pages.h"
#include "project/project_session.h"
#include "reports/base_words.h"
#include "reports/builders/build_chain.h"
#include "reports/builders/printed_figures.h"
#include "reports/engine/report.h"
#include "reports/field_positions.h"
#include "reports/sheets/report_sheets.h"

namespace gj::reports {
namespace {

QString celltext(const QVariant& v) {
    if (!v.isValid() || v.isNull()) return {};
    if (v.typeId() == QMetaType::Double) return num::plainText(v.toDouble());
    return v.toString();
}

// The query's rows as runpagequery gave them into the buffer (row 0 the
// column names).
void fillbuffer(grid::GridData& buffer, const project::PageData& data) {
    buffer.setColCount(int(data.columns.size()) + 1);
    for (int c = 0; c < data.columns.size(); ++c) buffer.setText(0, c + 1, data.columns[c]);
    buffer.setRowCount(int(data.rows.size()) + 1);
    for (int r = 0; r < data.rows.size(); ++r) {
        const QVariantList& row = data.rows[r];
        for (int c = 0; c < row.size(); ++c) {
            const QString text = celltext(row[c]);
            if (!text.isEmpty()) buffer.setText(r + 1, c + 1, text);
        }
    }
}

QVariant fieldvalue(const QString& cell, int code) {
    if (cell.isEmpty()) return QString();
    double d = 0;
    const bool numeric = num::isNumeric(cell, &d);
    if (code != 1 && !numeric) {
        // A date field takes a date text as it is written.
        if (code == 8) {
            const QDate date = QDate::fromString(cell.left(10), Qt::ISODate);
            if (date.isValid()) return date;
        }
        return 0.0;
    }
    switch (code) {
    case 1: return cell;
    case 3:
    case 5: return d;
    case 7: return d != 0;
    case 8: return QDate(1899, 12, 30).addDays(qint64(d));
    default: return cell;
    }
}

}  // namespace

std::optional<BoundQuery> bindparameters(const QString& query, const Report& report) {
    BoundQuery out;
    bool quoted = false;
    for (qsizetype i = 0; i < query.size(); ++i) {
        const QChar c = query.at(i);
        if (c == QLatin1Char('\'')) quoted = !quoted;
        if (c != QLatin1Char('[')) {
            out.sql += c;
            continue;
        }
        const qsizetype close = query.indexOf(QLatin1Char(']'), i + 1);
        const QString name = close < 0 ? QString() : query.mid(i + 1, close - i - 1).trimmed();
        if (quoted) {
            // Inside a literal a parameter joins the literal as a bound
            // value ('a[x]b' reads 'a' || ? || 'b'); any other "[…]" is
            // literal text (a pattern class).
            if (close < 0 || !report.hasparameter(name)) {
                out.sql += c;
                continue;
            }
            out.sql += QStringLiteral("' || ? || '");
            out.params << QVariant(report.parametertext(name));
            i = close;
            continue;
        }
        if (close < 0) return std::nullopt;
        if (!report.hasparameter(name)) return std::nullopt;
        out.sql += QLatin1Char('?');
        out.params << (report.parameterisnumber(name) ? QVariant(report.parameternumber(name))
                                                      : QVariant(report.parametertext(name)));
        i = close;
    }
    return out;
}

FetchProgress& fetchprogress() {
    static FetchProgress progress;
    return progress;
}

QString infopagefile(const QString& path, const QString& programfolder) {
    const auto ishtm = [](const QString& p) {
        const QString suffix = QFileInfo(p).suffix().toLower();
        return suffix == QLatin1String("htm") || suffix == QLatin1String("html");
    };
    if (path.isEmpty()) return {};
    if (ishtm(path) && QFileInfo(path).isFile()) return path;
    if (programfolder.isEmpty()) return {};
    // A path written on another machine: its file name, looked up in the
    // page folders of 用户报表.
    QString name = path;
    name.replace(QLatin1Char('\\'), QLatin1Char('/'));
    name = name.section(QLatin1Char('/'), -1);
    if (!ishtm(name)) return {};
    const QString pages = QDir(programfolder).filePath(QStringLiteral("用户报表"));
    // Then 用户报表 itself, where the program ships its pages.
    for (const char* folder : {"填表说明", "封面", "总说明", ""}) {
        const QString dir = *folder ? QDir(pages).filePath(QString::fromUtf8(folder)) : pages;
        const auto file = files::ProgramFolder::fileIn(dir, name);
        if (file && QFileInfo(*file).isFile()) return *file;
    }
    return {};
}

namespace {

int columnof(const QStringList& columns, const QString& name) {
    for (int c = 0; c < columns.size(); ++c)
        if (columns[c].compare(name, Qt::CaseInsensitive) == 0) return c;
    return -1;
}

// An information page: built in a document of its own from the page row,
// its fields filled from the report's parameters (an amount of money at the
// places of the project's money), written into the report's rich-text box.
void buildinfopage(Report& report, const project::PageData* data) {
    Control* box = report.control(QStringLiteral("RichTextBox1"));
    QString text = box ? box->text : QString();
    if (data && !data->rows.isEmpty()) {
        const QVariantList& row = data->rows.first();
        const int nr = columnof(data->columns, QStringLiteral("nr"));
        const int path = columnof(data->columns, QStringLiteral("path"));
        const QString nrtext = nr >= 0 && nr < row.size() ? celltext(row[nr]) : QString();
        if (!nrtext.isEmpty()) {
            text = nrtext;
        } else {
            const QString pathtext = path >= 0 && path < row.size() ? celltext(row[path]) : QString();
            const QString file = infopagefile(pathtext, files::ProgramFolder::home());
            QFile f(file);
            // A page found nowhere keeps what the box already shows.
            if (!file.isEmpty() && f.open(QIODevice::ReadOnly)) text = QString::fromUtf8(f.readAll());
        }
    }
    QTextDocument doc;
    doc.setHtml(text);
    QList<QPair<QString, QString>> values;
    for (const QString& name : report.parameternames()) values.append({name, report.parameterprinted(name)});
    project::fillfields(doc, values, project::UnknownField::Remove);
    if (box) box->text = doc.toHtml();
}

bool titlehas(const QString& title, const char* text) { return title.contains(QString::fromUtf8(text)); }

// The report sheets chosen by title: every test is made, in this order.
QStringList runsheets(project::ProjectSession& s, grid::GridData& buffer, Report& report) {
    const QString title = report.title();
    QStringList said;
    const auto note = [&](const QString& text) {
        if (!text.isEmpty()) said.append(text);
    };
    if (titlehas(title, "送电工程工地运输重量计算表")) note(sheettransportweight(s, buffer, &report));
    if (titlehas(title, "送电工程工地运输工程量计算表")) {
        const auto places = fieldplaces(report, QStringLiteral("数量"));
        note(sheettransportqty(s, buffer, places ? places->most : 3));
    }
    if (title == QStringLiteral("机械台班单价计算表")) sheetmachineshift(s, buffer);
    if (titlehas(title, "赋值表")) sheetdesignfee(s, buffer);
    if (titlehas(title, "勘察系数表")) sheetsurveyfee(s, buffer);
    if (titlehas(title, "工程费用横项对比表")) note(sheetfeecompare(s, buffer, report));
    if (titlehas(title, "项目造项横项对比表")) note(sheetcostcompare(s, buffer, report));
    if (titlehas(title, "分年度投资")) sheethideamounts(buffer, report);
    if (titlehas(title, "工程项目汇总表")) {
        sheetprojectsummary(s, buffer);
        sheetnumbering(buffer);
    }
    if (titlehas(title, "措施项目清单与计价表")) sheetmeasurelines(s, buffer);
    if (titlehas(title, "电力工程取费表")) {
        // The fee table of the item the current sheet's cursor stands on.
        const grid::GridData* sheet = s.window.mstj(s.cursheet);
        const QString ysmc = sheet && sheet->currentRow() >= 0 ? sheet->text(sheet->currentRow(), 4) : QString();
        report.setparameter(QStringLiteral("ysmc"), ysmc);
        sheetfeetable(s, buffer);
    }
    return said;
}

}  // namespace

std::optional<int> fetchreportrecords(project::ProjectSession& session, Report& report, QString& query, int& flag,
                                      const FetchProgress& progress, QString* status) {
    if (status) status->clear();
    const QString title = report.title();
    const auto fail = [&](const QString& why) {
        if (status) *status = why;
    };
    grid::GridData& buffer = session.window.msbb();
    buffer.setFixedRows(0);
    buffer.setFixedCols(0);
    buffer.setRowCount(1);
    buffer.setColCount(1);
    buffer.clearCells({0, 0, 0, 0});
    for (int r = 0; r < buffer.rowCount(); ++r) buffer.setRowHidden(r, false);
    const QString cannot = QStringLiteral("报表“%1”的查询不能执行，没有取数。").arg(title);
    if (!session.projectdb || !session.projectdb->isOpen()) {
        fail(cannot);
        return std::nullopt;
    }
    db::Database& db = *session.projectdb;
    const bool infopage = query.contains(QStringLiteral("gcxxtree"));

    // 1. A unit's own first page, when it has one.
    std::optional<BoundQuery> bound;
    if (infopage && query.contains(QStringLiteral("syid='0101'")) && session.curunit) {
        const QString own = QStringLiteral("select nr,path from gcxxtree where syid=?");
        const QVariantList unit{QString::number(*session.curunit)};
        const auto found = project::runpagequery(db, own, unit);
        if (found && !found->rows.isEmpty()) {
            query = QStringLiteral("select nr,path from gcxxtree where syid='%1'").arg(*session.curunit);
            bound = BoundQuery{own, unit};
        }
    }

    // 2. Load.
    if (!bound) bound = bindparameters(query, report);

    // 3. Information pages.
    if (infopage) {
        const auto data = bound ? project::runpagequery(db, bound->sql, bound->params) : std::nullopt;
        if (data) fillbuffer(buffer, *data);
        buildinfopage(report, data ? &*data : nullptr);
        if (!data) {
            fail(cannot);
            return std::nullopt;
        }
        return 0;
    }
    const bool data = bound && loadreportbuffer(db, bound->sql, bound->params, buffer);

    // 4. Report sheets by title.
    QStringList said = runsheets(session, buffer, report);
    if (!data) said.prepend(cannot);
    fail(said.join(QLatin1Char(' ')));

    // 5. Nothing to hand over. The total budget puts the unit's headings
    // before whatever ratio and index rows the query gave, none included.
    const bool addsrows = data && title.contains(QStringLiteral("总预算表"));
    if (buffer.rowCount() <= 1 && !addsrows) return data ? std::optional<int>(0) : std::nullopt;

    // 6. Positions, then the builders.
    QStringList columns;
    for (int c = 1; c < buffer.colCount(); ++c) columns.append(buffer.text(0, c));
    const FieldPositions positions = findfieldpositions(report, columns, flag);
    BuildContext ctx = makebuildcontext(session, buffer, report, query, flag, positions);
    buildchain(ctx);
    // The bases the rows print, in words (the builders above read them as
    // formulas).
    basesinwords(session, buffer, query);
    // The figures as the page prints them: the sums the page's bands make
    // are sums of the figures its lines print.
    roundtoprinted(buffer, report);

    // 7. Hand-off: each field takes the buffer column of its own query
    // column, found once.
    struct Matched {
        int field;
        int column;
        int code;
        bool carried;  // 单价 carrying the bill's text
    };
    const bool carry = !title.contains(QStringLiteral("综合单价分析表"));
    QList<Matched> matched;
    for (int f = 0; f < report.fieldcount(); ++f) {
        const int c = columnof(columns, report.fieldname(f));
        if (c < 0) continue;
        const int code = report.fieldtypecode(f);
        matched.append({f, c + 1, code, carry && code == 1 && report.fieldname(f) == QStringLiteral("单价")});
    }
    const int kind = positions.at(QStringLiteral("类别"));
    const int total = buffer.rowCount() + 1;
    QString billprice;
    int handed = 0;
    for (int r = 1; r < buffer.rowCount(); ++r) {
        if (progress) progress(r, total);
        if (buffer.isRowHidden(r)) continue;
        const bool bill = kind > 0 && buffer.text(r, kind) == QStringLiteral("清单");
        report.append();
        for (const Matched& m : matched) {
            QString cell = buffer.text(r, m.column);
            if (m.carried && cell.contains(QStringLiteral("元"))) {
                if (bill)
                    billprice = cell;
                else
                    cell = billprice;
            }
            report.setvalue(m.field, fieldvalue(cell, m.code));
        }
        report.post();
        ++handed;
    }
    if (progress) progress(0, total);
    return data ? std::optional<int>(handed) : std::nullopt;
}

bool loadreportbuffer(db::Database& db, const QString& sql, const QVariantList& params, grid::GridData& buffer) {
    const bool loaded = project::readpagequery(
        db, sql, params,
        [&buffer](const QStringList& columns) {
            buffer.setRowCount(1);
            buffer.setColCount(int(columns.size()) + 1);
            for (int c = 0; c < columns.size(); ++c) buffer.setText(0, c + 1, columns[c]);
        },
        [&buffer](const db::Query& q) {
            const int r = buffer.appendRow();
            for (int c = 0; c < q.columnCount(); ++c) {
                const QString text = celltext(q.value(c));
                if (!text.isEmpty()) buffer.setText(r, c + 1, text);
            }
        });
    if (!loaded) {
        // The header row alone, as before the query ran.
        buffer.setRowCount(1);
        buffer.setColCount(1);
        buffer.clearCells({0, 0, 0, 0});
    }
    return loaded;
}

}  // namespace gj::reports
