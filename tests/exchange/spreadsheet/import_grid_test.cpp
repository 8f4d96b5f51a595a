// Loading outside tables into the import grid, the guess of the column
// kinds and the arrangement of the rows into kinds and levels.
#include <shapefil.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <functional>

#include "exchange/spreadsheet/import_grid.h"
#include "exchange/spreadsheet/import_sources.h"
#include "platform/db/database.h"
#include "platform/grid/grid_data.h"
#include "reports/engine/report_xlsx.h"
#include "support/stepped_clock.h"
#include "support/test_support.h"
#include "support/xls_workbook.h"
#include "support/xlsx_cells_workbook.h"
#include "support/xlsx_parts.h"

namespace gj::exchange {
namespace {

QString workbook() { return test::fixture(QStringLiteral("spreadsheet/导入清单.xls")); }

QString writefile(const QString& name, const QByteArray& bytes) {
    const QString path = test::tempDir() + QLatin1Char('/') + name;
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    return path;
}

// An SQLite file standing in for an Access database, with the tables named.
QString database(const QString& name, const QStringList& tables) {
    const QString path = test::tempDir() + QLatin1Char('/') + name;
    db::Database d;
    d.open(path, db::OpenMode::Create);
    for (const QString& t : tables) {
        d.execute(QStringLiteral("CREATE TABLE \"%1\" (编码 TEXT, 名称 TEXT, 数量 REAL)").arg(t));
        d.execute(QStringLiteral("INSERT INTO \"%1\" VALUES ('A1-1', ?, 2.5)").arg(t), {t + QStringLiteral("项")});
    }
    d.close();
    return path;
}

// A grid whose data rows hold the given cells from column 1 on, under a
// 设置 row holding `kinds`.
void fill(grid::GridData& g, const QStringList& kinds, const QList<QStringList>& rows) {
    DataTable t;
    t.rows = rows;
    t.colcount = int(kinds.size());
    t.rows.setwidth(t.colcount);
    loadworksheetgrid(g, t);
    guesscolumns(g);
    for (int c = 0; c < kinds.size(); ++c) g.setText(1, c + 1, kinds[c]);
}

// "kind/level" of every data row.
QStringList arranged(const grid::GridData& g) {
    QStringList out;
    for (int r = 2; r < g.rowCount(); ++r) out << g.text(r, 0) + QLatin1Char('/') + QString::number(g.outlineLevel(r));
    return out;
}

TEST(ImportSources, EndingPicksTheReader) {
    const struct {
        const char* path;
        DataSourceKind kind;
    } cases[] = {
        {"C:/d/清单.xls", DataSourceKind::Workbook}, {"/d/BOOK.XLS", DataSourceKind::Workbook},
        {"/d/book.xlsx", DataSourceKind::Workbook},  {"/d/B.XLSX", DataSourceKind::Workbook},
        {"/d/items.csv", DataSourceKind::Text},
        {"/d/items.TXT", DataSourceKind::Text},      {"/d/t.dbf", DataSourceKind::Dbase},
        {"/d/a.MDB", DataSourceKind::Access},        {"/d/a.doc", DataSourceKind::None},
        {"/d/xls", DataSourceKind::None},
    };
    for (const auto& c : cases) EXPECT_EQ(sourcekindof(QString::fromUtf8(c.path)), c.kind) << c.path;
}

TEST(ImportSources, WorkbookListsItsSheetsAndLoadsCellA1AtRowOne) {
    QString error;
    auto source = DataSource::open(workbook(), &error);
    ASSERT_TRUE(source) << error.toStdString();
    EXPECT_EQ(source->tables(),
              (QStringList{QStringLiteral("清单"), QStringLiteral("V1.0格式"), QStringLiteral("工程量有误")}));
    EXPECT_EQ(source->preselected(), QStringLiteral("清单"));
    const auto sheet = source->read(QStringLiteral("清单"), &error);
    ASSERT_TRUE(sheet) << error.toStdString();
    grid::GridData g;
    loadworksheetgrid(g, *sheet);
    EXPECT_EQ(g.text(1, 1), QStringLiteral("某工程分部分项清单"));
    EXPECT_EQ(g.text(0, 1), QStringLiteral("A"));
    EXPECT_EQ(g.fixedCols(), 1);
    guesscolumns(g);
    EXPECT_EQ(g.text(1, 0), kSettingsRow);
    EXPECT_EQ(g.text(2, 1), QStringLiteral("某工程分部分项清单"));
    EXPECT_EQ(g.text(5, 2), QStringLiteral("010101001001"));
    EXPECT_EQ(g.text(5, 5), QStringLiteral("250"));
    // The second sheet by name; a missing sheet is told.
    const auto second = source->read(QStringLiteral("v1.0格式"));
    ASSERT_TRUE(second);
    EXPECT_EQ(second->rows.value(0).value(0), QStringLiteral("V1.0"));
    EXPECT_FALSE(source->read(QStringLiteral("没有"), &error));
    EXPECT_FALSE(error.isEmpty());
}

TEST(ImportSources, DamagedWorkbookIsRefusedWithAMessage) {
    QString error;
    EXPECT_FALSE(DataSource::open(writefile(QStringLiteral("坏.xls"), "not a workbook"), &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(DataSource::open(test::tempDir() + QStringLiteral("/缺.xls"), &error));
}

TEST(ImportSources, WorkbookWhoseDirectoryNameRunsPastItsEntryIsRefused) {
    // The workbook's container gives its first directory entry (the root)
    // a name of 36991 bytes, in a field of 64.
    QFile good(workbook());
    ASSERT_TRUE(good.open(QIODevice::ReadOnly));
    QByteArray bytes = good.readAll();
    ASSERT_EQ(bytes.mid(30, 2), QByteArray("\x09\x00", 2));  // sectors of 512 bytes
    const auto* start = reinterpret_cast<const uchar*>(bytes.constData() + 48);
    const qint64 directory = 512 + 512 * qint64(start[0] | start[1] << 8 | start[2] << 16);
    ASSERT_EQ(bytes.mid(directory, 20), QByteArray("R\0o\0o\0t\0 \0E\0n\0t\0r\0y\0", 20));
    bytes[directory + 64] = char(0x7f);
    bytes[directory + 65] = char(0x90);
    QString error;
    EXPECT_FALSE(DataSource::open(writefile(QStringLiteral("坏目录.xls"), bytes), &error));
    EXPECT_TRUE(error.contains(QStringLiteral("已损坏"))) << error.toStdString();
    // The untouched workbook still opens.
    EXPECT_TRUE(DataSource::open(workbook(), &error)) << error.toStdString();
}

// An .xlsx lists its sheets in order and reads the one asked for: its rows
// as the workbook holds them, the sheet's reading and then its cells told
// to the watch as thousandths of the whole, and a read stopped while the
// sheet's text is read gives nothing.
TEST(ImportSources, AnXlsxSheetIsReadOnTheWatchAsTheWorkbookHoldsIt) {
    constexpr int kRows = 300;
    const QString path = test::tempDir() + QStringLiteral("/清单.xlsx");
    {
        reports::XlsxSheetContent note, bill, empty;
        note.name = QStringLiteral("说明");
        bill.name = QStringLiteral("清单");
        empty.name = QStringLiteral("空表");
        const auto put = [](reports::XlsxSheetContent& s, int row, int col, const QString& value, bool number = false) {
            reports::XlsxCell c;
            c.ref = reports::xlsxref(row, col);
            c.value = value;
            c.number = number;
            s.cells << c;
        };
        put(note, 1, 1, QStringLiteral("编制说明"));
        for (int r = 0; r < kRows; ++r) {
            put(bill, r, 0, QStringLiteral("A%1").arg(r + 1));
            put(bill, r, 1, QStringLiteral("挖一般土方"));
            put(bill, r, 3, QString::number(r * 0.125), true);
        }
        QString error;
        ASSERT_TRUE(reports::writexlsxcontent({note, bill, empty}, path, &error)) << error.toStdString();
    }
    QString error;
    auto source = DataSource::open(path, &error);
    ASSERT_TRUE(source) << error.toStdString();
    EXPECT_EQ(source->tables(), (QStringList{QStringLiteral("说明"), QStringLiteral("清单"), QStringLiteral("空表")}));

    const auto first = source->read(QStringLiteral("说明"), &error);
    ASSERT_TRUE(first) << error.toStdString();
    EXPECT_EQ(first->rows, (QList<QStringList>{{QString(), QString()}, {QString(), QStringLiteral("编制说明")}}));
    const auto none = source->read(QStringLiteral("空表"), &error);
    ASSERT_TRUE(none) << error.toStdString();
    EXPECT_TRUE(none->rows.isEmpty());

    QList<std::pair<qint64, qint64>> seen;
    const auto bill = source->read(QStringLiteral("清单"), &error, [&](qint64 done, qint64 total) {
        seen << std::pair{done, total};
        return false;
    });
    ASSERT_TRUE(bill) << error.toStdString();
    ASSERT_EQ(bill->rows.size(), kRows);
    EXPECT_EQ(bill->rows[kRows - 1], (QStringList{QStringLiteral("A300"), QStringLiteral("挖一般土方"), QString(),
                                                  QStringLiteral("37.375")}));
    const auto plain = readworksheet(path, 1, &error);
    ASSERT_TRUE(plain) << error.toStdString();
    EXPECT_EQ(plain->rows, bill->rows);
    ASSERT_GE(seen.size(), 2 * kRows);
    for (qsizetype k = 0; k < seen.size(); ++k) {
        EXPECT_EQ(seen[k].second, 1000) << k;
        EXPECT_LE(seen[k].first, 1000) << k;
        if (k > 0) {
            EXPECT_GE(seen[k].first, seen[k - 1].first) << k;
        }
    }
    EXPECT_LT(seen.first().first, 100);  // the text read is told from its start
    EXPECT_GE(seen.last().first, 990);

    for (const int stopat : {1, kRows}) {
        SCOPED_TRACE(stopat);
        int calls = 0;
        error.clear();
        EXPECT_FALSE(source->read(QStringLiteral("清单"), &error, [&](qint64, qint64) { return ++calls == stopat; }));
        EXPECT_EQ(calls, stopat);
        EXPECT_EQ(error, kReadCancelled);
    }
    EXPECT_FALSE(readworksheet(path, 3, &error));
    EXPECT_EQ(error, QStringLiteral("工作簿[清单.xlsx]中没有第4张工作表。"));
}

// A number a worksheet holds arrives as its number, written out in full
// (0.00005, not the 5e-05 no number check takes), from an .xlsx and from an
// .xls alike. A formula whose result the workbook did not store arrives as
// its text and is marked so in the grid, wherever its row goes, until a
// value is typed over it; a text that merely begins with "=" is a text.
TEST(ImportSources, ANumberArrivesWholeAndAFormulaWithoutResultAsItsMarkedText) {
    using Cell = test::XlsxPartCell;
    const QString xlsx = test::tempDir() + QStringLiteral("/数.xlsx");
    ASSERT_TRUE(test::writexlsxparts(xlsx, QStringLiteral("清单"),
                                     {{{QStringLiteral("A1"), QStringLiteral("5.0000000000000002E-5"), Cell::Number},
                                       {QStringLiteral("B1"), QStringLiteral("1E+15"), Cell::Number},
                                       {QStringLiteral("C1"), QStringLiteral("12.5"), Cell::Number},
                                       {QStringLiteral("D1"), QStringLiteral("E2*2"), Cell::Formula},
                                       {QStringLiteral("E1"), QStringLiteral("SUM(A1:B1)"), Cell::EmptyResult},
                                       {QStringLiteral("F1"), QStringLiteral("=不是公式")}}}));
    const QString xls = test::tempDir() + QStringLiteral("/数.xls");
    ASSERT_TRUE(test::writexls(xls, {{QStringLiteral("清单"), {{0.00005, 1e15, 12.5}}}}));
    QString error;
    const auto fromxls = readworksheet(xls, 0, &error);
    ASSERT_TRUE(fromxls) << error.toStdString();
    EXPECT_EQ(fromxls->rows, (QList<QStringList>{{"0.00005", "1000000000000000", "12.5"}}));
    const auto fromxlsx = readworksheet(xlsx, 0, &error);
    ASSERT_TRUE(fromxlsx) << error.toStdString();
    EXPECT_EQ(fromxlsx->rows,
              (QList<QStringList>{{"0.00005", "1000000000000000", "12.5", "=E2*2", "=SUM(A1:B1)", "=不是公式"}}));
    EXPECT_EQ(fromxlsx->pending, (std::vector<std::pair<int, int>>{{0, 3}, {0, 4}}));

    grid::GridData g;
    loadworksheetgrid(g, *fromxlsx);
    guesscolumns(g);  // the 设置 row goes in above: the marks go with their row
    const auto marked = [&g] {
        QList<int> cols;
        for (int c = 1; c < g.colCount(); ++c)
            if (pendingformula(g, 2, c)) cols << c;
        return cols;
    };
    EXPECT_EQ(marked(), (QList<int>{4, 5}));
    EXPECT_EQ(g.cellToolTip(2, 4), pendingnote(QStringLiteral("=E2*2")));
    g.setText(2, 4, QStringLiteral("3"));
    EXPECT_EQ(marked(), QList<int>{5});
}

// A table spanning more than the import grid shows (1,048,576 rows, 256
// columns, 16,777,216 cells) is refused as it is read, on every road into
// the grid, the message naming the table, its extent and the limits. A
// workbook of 1 KB naming one cell at XFD1048576 was read, then its grid
// was being filled with 17 thousand million cells, without end; one naming
// A1000 and XFD1 kept the import form busy for a minute.
TEST(ImportSources, ATablePastWhatTheGridShowsIsRefusedOnEveryRoad) {
    // A workbook of the cells given (references and values).
    const auto workbookof = [](const QString& name, const QList<std::pair<QString, QString>>& cells) {
        const QString path = test::tempDir() + QLatin1Char('/') + name;
        QString error;
        EXPECT_TRUE(test::writecells(path, QStringLiteral("清单"), cells, &error)) << error.toStdString();
        return path;
    };
    // Lines of one field each, under a heading of `fields` fields.
    const auto textof = [](const QString& name, int fields, int lines) {
        QByteArray text = "编码" + QByteArray(fields - 1, ',') + "\n";
        text.reserve(text.size() + 2 * lines);
        for (int k = 0; k < lines; ++k) text += "1\n";
        return writefile(name, text);
    };
    const QString far = test::tempDir() + QStringLiteral("/一格.xlsx");
    QFile::remove(far);
    ASSERT_TRUE(QFile::copy(test::fixture(QStringLiteral("workbook/xlsx_one_cell_at_last_row_and_column.xlsx")), far));
    const QString manyrows = test::tempDir() + QStringLiteral("/多行.mdb");
    {
        db::Database d;
        QFile::remove(manyrows);
        d.open(manyrows, db::OpenMode::Create);
        d.execute(QStringLiteral("CREATE TABLE DEB (bh INTEGER)"));
        d.execute(QStringLiteral("WITH RECURSIVE n(k) AS (SELECT 1 UNION ALL SELECT k + 1 FROM n WHERE k < 1048577) "
                                 "INSERT INTO DEB SELECT k FROM n"));
    }
    // A table of one record written by shapelib, then given 1,048,576 more
    // records of the same two bytes (the deletion mark, the field) and the
    // count of them in its header.
    const QString manyrecords = test::tempDir() + QStringLiteral("/多记录.dbf");
    {
        DBFHandle h = DBFCreateEx(QFile::encodeName(manyrecords).constData(), "UTF-8");
        ASSERT_TRUE(h);
        DBFAddField(h, "CODE", FTString, 1, 0);
        DBFWriteStringAttribute(h, 0, 0, "1");
        DBFClose(h);
        QFile f(manyrecords);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        QByteArray bytes = f.readAll();
        if (bytes.endsWith('\x1a')) bytes.chop(1);
        ASSERT_EQ(bytes.right(2), QByteArray(" 1"));
        constexpr quint32 kRecords = 1048577;
        for (int k = 0; k < 4; ++k) bytes[4 + k] = char((kRecords >> (8 * k)) & 0xFF);
        bytes += QByteArray(" 1").repeated(kRecords - 1) + '\x1a';
        f.resize(0);
        f.seek(0);
        f.write(bytes);
    }
    const struct {
        const char* what;
        QString path, table;
        qint64 rows, columns;
        bool worksheet;
    } past[] = {
        {"a cell at XFD1048576", far, {}, 1048576, 16384, true},
        {"a cell at Q1048576", workbookof(QStringLiteral("Q列.xlsx"), {{"A1", "编码"}, {"Q1048576", "1"}}), {},
         1048576, 17, true},
        {"cells at A1000 and XFD1", workbookof(QStringLiteral("远列.xlsx"), {{"A1", "编码"}, {"XFD1", "1"}, {"A1000", "1"}}),
         {}, 1000, 16384, true},
        {"a cell at IW1", workbookof(QStringLiteral("IW列.xlsx"), {{"A1", "编码"}, {"IW1", "1"}}), {}, 1, 257, true},
        {"a heading of 257 fields", textof(QStringLiteral("宽.csv"), 257, 1), {}, 1, 257, false},
        {"256 fields over 65,537 lines", textof(QStringLiteral("宽而长.csv"), 256, 65537), {}, 65537, 256, false},
        {"1,048,577 lines", textof(QStringLiteral("长.csv"), 1, 1048577), {}, 1048577, 1, false},
        {"1,048,577 records", manyrecords, {}, 1048577, 1, false},
        {"1,048,577 rows of a database", manyrows, QStringLiteral("DEB"), 1048577, 1, false},
    };
    for (const auto& c : past) {
        SCOPED_TRACE(c.what);
        QString error;
        const auto source = c.path.endsWith(QLatin1String(".mdb")) ? opendb(c.path, {}).source : DataSource::open(c.path, &error);
        ASSERT_TRUE(source) << error.toStdString();
        const QString table = c.table.isEmpty() ? source->tables().value(0) : c.table;
        EXPECT_FALSE(source->read(table, &error));
        const QString expected = pastgridmessage(table, c.rows, c.columns, c.worksheet);
        ASSERT_FALSE(expected.isEmpty());
        EXPECT_EQ(error, expected);
        if (c.worksheet) {
            error.clear();
            EXPECT_FALSE(readworksheet(c.path, 0, &error));
            EXPECT_EQ(error, expected);
        }
    }
    EXPECT_EQ(pastgridmessage(QStringLiteral("Sheet1"), 1048576, 16384, true),
              QStringLiteral("工作表[Sheet1]的数据占A1:XFD1048576，共1048576行、16384列（17179869184格），超过了导入表格所能"
                             "显示的1048576行、256列、共16777216格，未读入。"));
    EXPECT_EQ(pastgridmessage(QStringLiteral("长"), 1048577, 1, false),
              QStringLiteral("数据表[长]共1048577行、1列（1048577格），超过了导入表格所能显示的1048576行、256列、共16777216格，"
                             "未读入。"));

    // Up to the limits a table reads, a sparse one its cells and no more:
    // an empty row holds no cell.
    const struct {
        const char* what;
        QString path;
        qint64 rows, columns, held;
    } within[] = {
        {"a cell at P1048576", workbookof(QStringLiteral("P列.xlsx"), {{"A1", "编码"}, {"P1048576", "1"}}), 1048576,
         16, 1 + 16},
        {"a cell at IV1", workbookof(QStringLiteral("末列.xlsx"), {{"A1", "编码"}, {"IV1", "1"}}), 1, 256, 256},
        {"256 fields over 65,536 lines", textof(QStringLiteral("满宽.csv"), 256, 65536), 65536, 256, 65536},
        {"1,048,576 lines", textof(QStringLiteral("满.csv"), 1, 1048576), 1048576, 1, 1048576},
    };
    for (const auto& c : within) {
        SCOPED_TRACE(c.what);
        QString error;
        const auto source = DataSource::open(c.path, &error);
        ASSERT_TRUE(source) << error.toStdString();
        const auto t = source->read(source->tables().value(0), &error);
        ASSERT_TRUE(t) << error.toStdString();
        EXPECT_EQ(t->rows.size(), c.rows);
        EXPECT_EQ(t->colcount, c.columns);
        qint64 held = 0;
        for (qsizetype r = 0; r < t->rows.size(); ++r) held += t->rows.cellcount(r);
        EXPECT_EQ(held, c.held);
    }
}

TEST(ImportSources, TextFileIsTheTableNamedByItsTitle) {
    // GBK bytes, as a Chinese spreadsheet program saves CSV; a quoted field
    // keeps its comma, and its doubled quote is one quote.
    const QString path = writefile(QStringLiteral("items.csv"),
                                   "\xb1\xe0\xc2\xeb,\xc3\xfb\xb3\xc6\r\nA1-1,\"\xc6\xbd\xd5\xfb,\xb3\xa1\xb5\xd8\"\r\n"
                                   "M-1,\"5\"\"\xc3\xc5,\xb4\xb0\"\r\n");
    auto source = DataSource::open(path);
    ASSERT_TRUE(source);
    EXPECT_EQ(source->tables(), QStringList{QStringLiteral("items")});
    const auto t = source->read(QStringLiteral("ITEMS"));
    ASSERT_TRUE(t);
    EXPECT_EQ(t->fields, (QStringList{QStringLiteral("编码"), QStringLiteral("名称")}));
    ASSERT_EQ(t->rows.size(), 2);
    EXPECT_EQ(t->rows[0], (QStringList{QStringLiteral("A1-1"), QStringLiteral("平整,场地")}));
    EXPECT_EQ(t->rows[1], (QStringList{QStringLiteral("M-1"), QStringLiteral("5\"门,窗")}));
    grid::GridData g;
    loadtablegrid(g, *t);
    EXPECT_EQ(g.text(0, 2), QStringLiteral("名称"));
    EXPECT_EQ(g.text(1, 1), QStringLiteral("A1-1"));
    // Another file of the folder is another table; a path is none.
    QFile more(QFileInfo(path).absolutePath() + QStringLiteral("/more.csv"));
    ASSERT_TRUE(more.open(QIODevice::WriteOnly));
    more.write("a,b\n1,2\n");
    more.close();
    EXPECT_TRUE(source->run(QStringLiteral("more")));
    EXPECT_TRUE(source->run(QStringLiteral("more#csv")));
    EXPECT_FALSE(source->run(QStringLiteral("../items")));
}

TEST(ImportSources, CsvQuotesAndLineEnds) {
    const struct {
        const char* text;
        QList<QStringList> rows;
    } cases[] = {
        {"a,b\nc,d", {{"a", "b"}, {"c", "d"}}},
        {"\"x,\"\"y\"\"\",2\r\n", {{"x,\"y\"", "2"}}},
        {"\"two\nlines\",3\n\n", {{"two\nlines", "3"}}},
        {"a,,\n", {{"a", "", ""}}},
        // A doubled quote and a comma inside one quoted cell.
        {"A1-1,\"5\"\"门,窗\",樘\n", {{"A1-1", "5\"门,窗", "樘"}}},
    };
    for (const auto& c : cases) EXPECT_EQ(parsecsv(QString::fromUtf8(c.text)), c.rows) << c.text;
}

TEST(ImportSources, DbaseTableWrittenByShapelib) {
    const QString path = test::tempDir() + QStringLiteral("/定额.dbf");
    DBFHandle h = DBFCreateEx(QFile::encodeName(path).constData(), "UTF-8");
    ASSERT_TRUE(h);
    DBFAddField(h, "CODE", FTString, 20, 0);
    DBFAddField(h, "NAME", FTString, 40, 0);
    DBFAddField(h, "QTY", FTDouble, 12, 3);
    const struct {
        const char* code;
        const char* name;
        double qty;
    } rows[] = {{"A1-1", "人工平整场地", 2.5}, {"A1-2", "挖土方", 10}, {"A1-3", "删去的", 1}};
    for (int r = 0; r < 3; ++r) {
        DBFWriteStringAttribute(h, r, 0, rows[r].code);
        DBFWriteStringAttribute(h, r, 1, rows[r].name);
        DBFWriteDoubleAttribute(h, r, 2, rows[r].qty);
    }
    DBFMarkRecordDeleted(h, 2, 1);
    DBFClose(h);

    auto source = DataSource::open(path);
    ASSERT_TRUE(source);
    EXPECT_EQ(source->kind(), DataSourceKind::Dbase);
    EXPECT_EQ(source->preselected(), QStringLiteral("定额"));
    const auto t = source->read(QStringLiteral("定额"));
    ASSERT_TRUE(t);
    EXPECT_EQ(t->fields, (QStringList{QStringLiteral("CODE"), QStringLiteral("NAME"), QStringLiteral("QTY")}));
    ASSERT_EQ(t->rows.size(), 2);  // the deleted record is not read
    EXPECT_EQ(t->rows[0].value(1), QStringLiteral("人工平整场地"));
    EXPECT_DOUBLE_EQ(t->rows[1].value(2).toDouble(), 10.0);
}

TEST(ImportSources, DbaseTableCountingMoreRecordsThanItHoldsIsRefused) {
    const QString path = test::tempDir() + QStringLiteral("/坏.dbf");
    DBFHandle h = DBFCreateEx(QFile::encodeName(path).constData(), "UTF-8");
    ASSERT_TRUE(h);
    DBFAddField(h, "CODE", FTString, 20, 0);
    for (int r = 0; r < 2; ++r) DBFWriteStringAttribute(h, r, 0, "A1-1");
    DBFClose(h);
    // The record count of the header (bytes 4 to 7) says 100000.
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    ASSERT_TRUE(f.seek(4));
    f.write(QByteArray("\xa0\x86\x01\x00", 4));
    f.close();

    auto source = DataSource::open(path);
    ASSERT_TRUE(source);
    QString error;
    EXPECT_FALSE(source->read(QStringLiteral("坏"), &error));
    EXPECT_TRUE(error.contains(QStringLiteral("已损坏"))) << error.toStdString();
}

TEST(ImportSources, DatabaseListsUserTablesAndPreselectsDeb) {
    const struct {
        QStringList tables;
        QStringList listed;
        const char* chosen;
    } cases[] = {
        {{"A", "DEB", "Z"}, {"A", "DEB", "Z"}, "DEB"},
        {{"MSysObjects", "B", "C", "USysRibbons"}, {"B", "C"}, "B"},
    };
    int k = 0;
    for (const auto& c : cases) {
        const auto opened = opendb(database(QStringLiteral("源%1.mdb").arg(++k), c.tables), [] {
            ADD_FAILURE() << "asked for a password";
            return QString();
        });
        ASSERT_TRUE(opened.source);
        EXPECT_TRUE(opened.connect.isEmpty());
        EXPECT_EQ(opened.source->tables(), c.listed);
        EXPECT_EQ(opened.source->preselected(), QString::fromUtf8(c.chosen));
        const auto t = opened.source->read(QString::fromUtf8(c.chosen));
        ASSERT_TRUE(t);
        EXPECT_EQ(t->rows.value(0), (QStringList{QStringLiteral("A1-1"), QString::fromUtf8(c.chosen) + QStringLiteral("项"),
                                                 QStringLiteral("2.5")}));
    }
}

TEST(ImportSources, PasswordIsAskedUntilTheUserGivesUp) {
    const QString path = writefile(QStringLiteral("锁.mdb"), QByteArray(4096, 'x'));
    QStringList answers{QStringLiteral("secret"), QStringLiteral("again"), QString()};
    int asked = 0;
    const auto opened = opendb(path, [&] { return answers.value(asked++); });
    EXPECT_EQ(asked, 3);
    EXPECT_FALSE(opened.source);
    EXPECT_EQ(opened.connect, QStringLiteral("Access 2000;"));
    EXPECT_FALSE(opened.connect.contains(QStringLiteral("secret")));
}

// A text file, a dBASE table, a database table and a query over a text
// file, each of 300 rows: the read tells its watch how far it has come,
// rising to its end, and stops where the watch answers true with the
// message of a stopped read.
TEST(ImportSources, WatchSeesEachReadAndStopsIt) {
    constexpr int kRows = 300;
    QByteArray csv = "code,name\n";
    for (int r = 1; r <= kRows; ++r) csv += "A" + QByteArray::number(r) + ",item\n";
    const QString text = writefile(QStringLiteral("watched.csv"), csv);

    const QString dbf = test::tempDir() + QStringLiteral("/watched.dbf");
    DBFHandle h = DBFCreateEx(QFile::encodeName(dbf).constData(), "UTF-8");
    ASSERT_TRUE(h);
    DBFAddField(h, "CODE", FTString, 20, 0);
    for (int r = 0; r < kRows; ++r) DBFWriteStringAttribute(h, r, 0, QByteArray("A" + QByteArray::number(r)).constData());
    DBFClose(h);

    const QString mdb = test::tempDir() + QStringLiteral("/watched.mdb");
    {
        db::Database d;
        d.open(mdb, db::OpenMode::Create);
        d.execute(QStringLiteral("CREATE TABLE DEB (编码 TEXT)"));
        db::Transaction tx(d);
        for (int r = 0; r < kRows; ++r) d.execute(QStringLiteral("INSERT INTO DEB VALUES (?)"), {QStringLiteral("A%1").arg(r)});
        tx.commit();
    }
    const struct {
        const char* what;
        QString path, table;
    } cases[] = {
        {"text", text, QStringLiteral("watched")},
        {"dBASE", dbf, QStringLiteral("watched")},
        {"database", mdb, QStringLiteral("DEB")},
        {"query", text, QStringLiteral("SELECT code FROM watched WHERE name = 'item'")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto source = DataSource::open(c.path);
        ASSERT_TRUE(source);
        QList<std::pair<qint64, qint64>> seen;
        QString error;
        const auto whole = source->run(c.table, &error, [&](qint64 done, qint64 total) {
            seen << std::pair{done, total};
            return false;
        });
        ASSERT_TRUE(whole) << error.toStdString();
        EXPECT_EQ(whole->rows.size(), kRows);
        ASSERT_GE(seen.size(), kRows);
        for (int k = 1; k < seen.size(); ++k)
            EXPECT_TRUE(seen[k].second != seen[k - 1].second || seen[k].first >= seen[k - 1].first) << k;
        for (const auto& [done, total] : seen) EXPECT_LE(done, total);

        // Stopped at the 100th call.
        int calls = 0;
        error.clear();
        EXPECT_FALSE(source->run(c.table, &error, [&](qint64, qint64) { return ++calls >= 100; }));
        EXPECT_EQ(calls, 100);
        EXPECT_EQ(error, kReadCancelled);
    }
}

TEST(ImportSources, TypedQueryReadsACopyAndNothingElse) {
    const QString path = database(QStringLiteral("查询.mdb"), {QStringLiteral("DEB"), QStringLiteral("ZCB")});
    const QByteArray before = [&] {
        QFile f(path);
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }();
    auto opened = opendb(path, {});
    ASSERT_TRUE(opened.source);
    QString error;
    const auto t = opened.source->run(QStringLiteral("SELECT 名称, 数量 * 2 AS 两倍 FROM DEB UNION ALL SELECT 名称, 数量 FROM ZCB"),
                                      &error);
    ASSERT_TRUE(t) << error.toStdString();
    EXPECT_EQ(t->fields, (QStringList{QStringLiteral("名称"), QStringLiteral("两倍")}));
    EXPECT_EQ(t->rows, (QList<QStringList>{{QStringLiteral("DEB项"), QStringLiteral("5")},
                                           {QStringLiteral("ZCB项"), QStringLiteral("2.5")}}));
    // Anything but one reading statement over the source's tables fails.
    for (const char* bad : {"SELECT * FROM DEB; DROP TABLE DEB", "SELECT name FROM sqlite_master",
                            "SELECT load_extension('x')", "DELETE FROM DEB", "SELECT * FROM nosuch"}) {
        error.clear();
        EXPECT_FALSE(opened.source->run(QString::fromUtf8(bad), &error)) << bad;
        EXPECT_FALSE(error.isEmpty()) << bad;
    }
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), before);
}

// A query typed over a small source can ask for endless work: a join of
// its tables with themselves, text made ever longer. It stops at a number
// of rows, at the length of a value, at a time limit or when the user
// cancels, each with a message, and nothing is read in.
TEST(ImportSources, TypedQueryIsBounded) {
    QByteArray csv = "code,name\n";
    for (int k = 1; k <= 60; ++k) csv += "A" + QByteArray::number(k) + ",item\n";
    auto source = DataSource::open(writefile(QStringLiteral("items.csv"), csv));
    ASSERT_TRUE(source);
    struct Case {
        const char* what;
        QString query;
        db::ReadWatch stop;
        QString said;
    };
    int asked = 0;
    const QList<Case> cases = {
        {"rows", QStringLiteral("SELECT a.code, b.code, c.code FROM items a, items b, items c"), {},
         QStringLiteral("查询结果超过%1行").arg(kMostQueryRows)},
        {"length",
         [] {
             // Ten letters, a hundred, ten thousand, a hundred million.
             const QString r1 = QStringLiteral("replace('mmmmmmmmmm', 'm', 'mmmmmmmmmm')");
             const QString r2 = QStringLiteral("replace(%1, 'm', %1)").arg(r1);
             return QStringLiteral("SELECT replace(%1, 'm', %1) FROM items").arg(r2);
         }(),
         {}, QStringLiteral("查询不能执行")},
        {"cancel", QStringLiteral("SELECT count(*) FROM items a, items b, items c, items d, items e"),
         // Asked while the statement works (no row given yet).
         [&](qint64 done, qint64 total) { return done == 0 && total == kMostQueryRows && ++asked > 3; }, kReadCancelled},
    };
    // On a clock that stands still, so however slow the machine the row
    // bound, not the time, ends the first case.
    const test::SteppedClock still;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QString error;
        EXPECT_FALSE(source->run(c.query, &error, c.stop, still));
        EXPECT_TRUE(error.startsWith(c.said)) << error.toStdString();
    }
    // Within the bounds a query reads as before.
    QString error;
    const auto t = source->run(QStringLiteral("SELECT count(*) AS n FROM items a, items b"), &error);
    ASSERT_TRUE(t) << error.toStdString();
    EXPECT_EQ(t->rows, QList<QStringList>{{QStringLiteral("3600")}});
    // As many rows as the bound allows are read; one more is refused.
    const QString rowsof = QStringLiteral("SELECT a.code FROM items a, items b, items c LIMIT %1");
    const auto whole = source->run(rowsof.arg(kMostQueryRows), &error);
    ASSERT_TRUE(whole) << error.toStdString();
    EXPECT_EQ(whole->rows.size(), kMostQueryRows);
    error.clear();
    EXPECT_FALSE(source->run(rowsof.arg(kMostQueryRows + 1), &error));
    EXPECT_TRUE(error.startsWith(QStringLiteral("查询结果超过%1行").arg(kMostQueryRows))) << error.toStdString();
}

// A typed query that works on without giving a row runs ten seconds, not
// less, and stops at the first look after them; the time passes on a
// stepped clock, half a second each time the statement asks whether to go
// on.
TEST(ImportSources, ATypedQueryRunsTenSecondsOfItsClockThenStops) {
    QByteArray csv = "code,name\n";
    for (int k = 1; k <= 60; ++k) csv += "A" + QByteArray::number(k) + ",item\n";
    auto source = DataSource::open(writefile(QStringLiteral("items.csv"), csv));
    ASSERT_TRUE(source);
    test::SteppedClock clock;
    long long lastgoon = -1;
    const db::ReadWatch watch = [&](qint64 done, qint64 total) {
        if (done == 0 && total == kMostQueryRows) {  // asked while the statement works
            lastgoon = clock.now();
            clock.advance(500);
        }
        return false;
    };
    QString error;
    EXPECT_FALSE(source->run(QStringLiteral("SELECT count(*) FROM items a, items b, items c, items d, items e"), &error,
                             watch, clock));
    EXPECT_EQ(error, QStringLiteral("查询在10秒内没有完成，已停止：请缩小查询的范围。"));
    EXPECT_EQ(lastgoon, 10000);
    EXPECT_EQ(clock.now(), 10500);
}

TEST(ImportGrid, GuessPrefersWholeCaptionsThenTakesEachKindOnceInTheOrderMet) {
    const struct {
        QStringList headings;
        QStringList kinds;
    } cases[] = {
        // Whole captions name their columns: 序号 is no code though it
        // holds 号, and 计量单位 no quantity though it holds 量.
        {{"序号", "项目编码", "项目名称", "计量单位", "工程量"}, {"序号", "编码", "名称", "单位", "数量"}},
        {{"编号", "名称", "单位", "数量", "综合单价(元)", "合价（元）", "备注"},
         {"编码", "名称", "单位", "数量", "单价", "合价", "备注"}},
        {{"清单编码", "项目名称", "项目特征描述", "计量 单位", "工程数量"}, {"编码", "名称", "项目特征", "单位", "数量"}},
        // Without a whole caption a word inside a heading still counts,
        // each kind once, left to right.
        {{"定额依据", "子目称谓", "单位名", "耗量"}, {"编码", "名称", "单位", "数量"}},
        {{"号", "号码", "名称"}, {"编码", "", "名称"}},
        // A caption takes its kind before a word inside another heading.
        {{"依据号", "序号", "定额编号"}, {"", "序号", "编码"}},
        // Two captions of one kind: the more specific one takes it, in
        // either order (many sheets number their rows under 编号); the
        // other column gets no kind, not even from a word inside it.
        {{"编号", "项目编码", "项目名称", "计量单位", "工程量"}, {"", "编码", "名称", "单位", "数量"}},
        {{"项目编码", "编号", "名称", "单价", "综合单价"}, {"编码", "", "名称", "", "单价"}},
        {{"编码", "清单编码", "数量", "工程量"}, {"", "编码", "", "数量"}},
        // Of two equally specific captions the left one takes the kind.
        {{"项目编码", "名称", "定额编号"}, {"编码", "名称", ""}},
        // Captions broken by blanks or line breaks read as their words.
        {{"序 号", "项目\n编码", "名\r\n称", "综合 单价", "合\n价", "工程　量"},
         {"序号", "编码", "名称", "单价", "合价", "数量"}},
        // 序号 is no code, with a code column or without one.
        {{"序号", "名称", "单位", "数量"}, {"序号", "名称", "单位", "数量"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.headings.join(QLatin1Char(' ')).toStdString());
        grid::GridData g;
        DataTable t;
        t.rows = {c.headings, QStringList(c.headings.size(), QStringLiteral("1"))};
        t.colcount = int(c.headings.size());
        loadworksheetgrid(g, t);
        guesscolumns(g);
        QStringList kinds;
        for (int col = 1; col < g.colCount(); ++col) kinds << g.text(1, col);
        EXPECT_EQ(kinds, c.kinds);
    }
    // A second guess recreates the row: still one 设置 row, same kinds.
    grid::GridData g;
    DataTable t;
    t.rows = {{"序号", "项目编码", "项目名称", "计量单位", "工程量"}, {"1", "010101001001", "平整场地", "m2", "250"}};
    t.colcount = 5;
    loadworksheetgrid(g, t);
    guesscolumns(g);
    EXPECT_EQ(g.backColor(1, 3), QColor(255, 255, 0));
    guesscolumns(g);
    EXPECT_EQ(g.text(1, 0), kSettingsRow);
    EXPECT_NE(g.text(2, 0), kSettingsRow);
    EXPECT_EQ(g.text(2, 1), QStringLiteral("序号"));
    EXPECT_EQ(kindcolumn(g, QStringLiteral("数量")), 5);
}

// The shipped bill workbook: its columns are guessed from their captions,
// and its title and caption rows are arranged as 表头, which carry no
// level; a caption row repeated further down is one too.
TEST(ImportGrid, TitleAndCaptionRowsAreHeaderRows) {
    auto source = DataSource::open(workbook());
    ASSERT_TRUE(source);
    auto sheet = source->read(QStringLiteral("清单"));
    ASSERT_TRUE(sheet);
    sheet->rows << QStringList{"序号", "项目编码", "项目名称", "计量单位", "工程量", "单价"}
                << QStringList{"", "A1-2", "人工挖土方", "100m3", "30", ""};
    grid::GridData g;
    loadworksheetgrid(g, *sheet);
    guesscolumns(g);
    QStringList kinds;
    for (int c = 1; c < g.colCount(); ++c) kinds << g.text(1, c);
    EXPECT_EQ(kinds, (QStringList{"序号", "编码", "名称", "单位", "数量", "单价"}));
    arrangerows(g, false);
    EXPECT_EQ(arranged(g), (QStringList{"表头/0", "表头/0", "单项/1", "清单/2", "子目/3", "主材/3", "表头/0", "子目/3"}));
    // The user can mark a row so too.
    EXPECT_GE(kRowKinds.split(QLatin1Char('|')).indexOf(kHeaderRow), 0);
}

TEST(ImportGrid, EnterOnlyRestoresAMissingSettingsRow) {
    grid::GridData g;
    DataTable t;
    t.fields = {"a"};
    t.rows = {{"1"}, {"2"}};
    t.colcount = 1;
    loadtablegrid(g, t);
    restoresettingsrow(g);
    EXPECT_EQ(g.rowCount(), 4);
    EXPECT_EQ(g.text(1, 0), kSettingsRow);
    EXPECT_EQ(g.colWidthTwips(0), 500);
    restoresettingsrow(g);
    EXPECT_EQ(g.rowCount(), 4);
    EXPECT_EQ(g.text(2, 1), QStringLiteral("1"));
}

TEST(ImportGrid, SerialNumberLevels) {
    const struct {
        const char* serial;
        int level;
    } cases[] = {{"一", 1}, {"十二", 1}, {"(二)", 2}, {"（二）", 2}, {"(1)", 2}, {"3", 3},
                 {"3.1", 4}, {"3.1.2", 5}, {"3.1.2.1", 6}, {"A", 7}};
    for (const auto& c : cases) EXPECT_EQ(seriallevel(QString::fromUtf8(c.serial), 7), c.level) << c.serial;
}

TEST(ImportGrid, ArrangingGivesKindsAndLevels) {
    const QStringList kinds{"序号", "编码", "名称", "单位", "数量", "单价"};
    const struct {
        const char* name;
        bool codedbills;
        QList<QStringList> rows;
        QStringList expected;
    } cases[] = {
        {"bill then quota",
         false,
         {{"", "010101001001", "平整场地", "m2", ""}, {"", "A1-1", "人工平整", "100m2", "250"}},
         {"清单/2", "子目/3"}},
        {"coded rows as bills",
         true,
         {{"", "010101001001", "平整场地", "m2", ""}, {"", "A1-1", "人工平整", "100m2", "250"}},
         {"清单/2", "清单/3"}},
        {"estimate and fee rows",
         false,
         {{"", "估1", "暂估项", "项", "1"}, {"", "", "脚手架搭拆费", "", ""}},
         {"估价/0", "费用/0"}},
        {"bracketed heading and its items",
         false,
         {{"(一)", "", "土方", "", ""}, {"", "A1-1", "挖土", "m3", "10"}},
         {"分部/2", "子目/3"}},
        {"first heading without a known serial",
         false,
         {{"A", "", "总工程", "", ""}, {"", "", "说明", "", ""}},
         {"工程/0", "/0"}},
        {"main material by its numbers, not with unit 元",
         false,
         {{"", "", "钢筋", "t", "2", "3000"}, {"", "", "钢筋", "元", "2", "3000"}},
         {"主材/0", "/0"}},
        {"main material after a quota takes its level",
         false,
         {{"1", "", "分项", "", ""}, {"", "A1-1", "挖土", "m3", "10"}, {"", "", "主材 水泥", "t", "1", "400"}},
         {"分项/3", "子目/4", "主材/4"}},
    };
    for (const auto& c : cases) {
        grid::GridData g;
        fill(g, kinds, c.rows);
        EXPECT_EQ(arrangerows(g, c.codedbills), Arranged::Rows) << c.name;
        EXPECT_EQ(arranged(g), c.expected) << c.name;
        EXPECT_EQ(g.colComboList(0), kRowKinds);
    }
}

TEST(ImportGrid, WithoutACodeColumnColumnOneIsTheCodeAndTheRightmostKindCounts) {
    grid::GridData g;
    fill(g, {"", "名称", "数量", "名称"}, {{"A1-1", "旧名", "5", ""}, {"A1-2", "", "5", "新名"}});
    arrangerows(g, false);
    // Row 2's rightmost 名称 cell is empty, so it is no item.
    EXPECT_EQ(arranged(g), (QStringList{"/0", "子目/0"}));
    // A first column of serial numbers is no code column: the numbered
    // rows are headings, not items coded "1" and "2".
    grid::GridData serial;
    fill(serial, {"序号", "名称", "单位", "数量"}, {{"1", "土方", "", ""}, {"2", "平整场地", "m2", "10"}});
    arrangerows(serial, false);
    EXPECT_EQ(arranged(serial), (QStringList{"分项/3", "分项/3"}));
}

TEST(ImportGrid, ArrangingAgainDiscardsManualKindsAndKeepsColumnKinds) {
    grid::GridData g;
    fill(g, {"序号", "编码", "名称", "单位", "数量"}, {{"", "A1-1", "挖土", "m3", "10"}});
    arrangerows(g, false);
    g.setText(2, 0, QStringLiteral("内容"));
    g.setOutlineLevel(2, 4);
    arrangerows(g, false);
    EXPECT_EQ(arranged(g), QStringList{"子目/0"});
    EXPECT_EQ(g.text(1, 2), QStringLiteral("编码"));
}

TEST(ImportGrid, Version1SheetGetsItsFixedKindsAndNoClassification) {
    auto source = DataSource::open(workbook());
    ASSERT_TRUE(source);
    const auto sheet = source->read(QStringLiteral("V1.0格式"));
    ASSERT_TRUE(sheet);
    grid::GridData g;
    loadworksheetgrid(g, *sheet);
    guesscolumns(g);
    EXPECT_EQ(arrangerows(g, false), Arranged::Version1);
    QStringList kinds;
    for (int c = 1; c <= 9; ++c) kinds << g.text(1, c);
    EXPECT_EQ(kinds, kVersion1Kinds);
    EXPECT_TRUE(g.text(4, 0).isEmpty());
    EXPECT_FALSE(g.isNode(4));
}

class ImportRowTools : public ::testing::Test {
protected:
    grid::GridData g;
    // Rows 2 … 8 named r2 … r8, at the given levels.
    void make(const QList<int>& levels) {
        QList<QStringList> rows;
        for (int k = 0; k < levels.size(); ++k) rows << QStringList{QStringLiteral("r%1").arg(k + 2)};
        fill(g, {"名称"}, rows);
        for (int k = 0; k < levels.size(); ++k) g.setNode(k + 2, true, levels[k]);
    }
    QStringList names() const {
        QStringList out;
        for (int r = 2; r < g.rowCount(); ++r) out << g.text(r, 1);
        return out;
    }
};

TEST_F(ImportRowTools, DeleteRemovesFromSelectionEndUpToTheCurrentRow) {
    make({1, 1, 1, 1, 1, 1, 1});
    g.setCurrentCell(5, 1);
    g.setSelectionEnd(7, 1);
    EXPECT_EQ(deleteimportrows(g), 3);
    EXPECT_EQ(names(), (QStringList{"r2", "r3", "r4", "r8"}));
    // A selection ending above the current row removes nothing.
    g.setCurrentCell(4, 1);
    g.setSelectionEnd(3, 1);
    EXPECT_EQ(deleteimportrows(g), 0);
    EXPECT_EQ(names().size(), 4);
    // The 设置 row stays.
    g.setCurrentCell(1, 1);
    g.setSelectionEnd(2, 1);
    EXPECT_EQ(deleteimportrows(g), 1);
    EXPECT_EQ(g.text(1, 0), kSettingsRow);
}

TEST_F(ImportRowTools, InsertTakesTheLevelOfTheCurrentRow) {
    make({1, 2, 2});
    g.setCurrentCell(3, 1);
    insertimportrow(g);
    EXPECT_EQ(names(), (QStringList{"r2", "", "r3", "r4"}));
    EXPECT_TRUE(g.isNode(3));
    EXPECT_EQ(g.outlineLevel(3), 2);
    EXPECT_EQ(g.currentRow(), 3);
}

TEST_F(ImportRowTools, MovesCarryTheSubtreeAndLevelsShift) {
    make({1, 2, 1, 2, 2});
    g.setCurrentCell(4, 1);  // r4 with r5, r6 under it
    EXPECT_TRUE(moveimportnode(g, true));
    EXPECT_EQ(names(), (QStringList{"r4", "r5", "r6", "r2", "r3"}));
    EXPECT_EQ(g.currentRow(), 2);
    // The first node does not move above the 设置 row.
    EXPECT_FALSE(moveimportnode(g, true));
    EXPECT_TRUE(moveimportnode(g, false));
    EXPECT_EQ(names(), (QStringList{"r2", "r3", "r4", "r5", "r6"}));
    EXPECT_EQ(g.currentRow(), 4);
    EXPECT_FALSE(moveimportnode(g, false));
    shiftimportlevel(g, -1);
    EXPECT_EQ(g.outlineLevel(4), 0);
    shiftimportlevel(g, -1);
    EXPECT_EQ(g.outlineLevel(4), 0);
    shiftimportlevel(g, +1);
    EXPECT_EQ(g.outlineLevel(4), 1);
}

}  // namespace
}  // namespace gj::exchange
