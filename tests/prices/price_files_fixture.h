#pragma once
// A quota library and price files in the test's program folder, for the
// price-file window and the weighting of price files.
#include <QDir>
#include <QFile>
#include <QString>

#include "platform/db/database.h"
#include "platform/db/recordset.h"
#include "support/test_support.h"

namespace gj::test::pricefiles {

inline const QString kLibraryName = QStringLiteral("演示库");

inline const char* const kTables =
    "CREATE TABLE jgk (cjid Text(12), scdj Double);"
    "CREATE TABLE jgsy (cjid Text(20), cjid1 Text(20), scdj Double, note Text(60));"
    "CREATE TABLE xt (mc Text(50), yj Text(50), Version Text(10), zy Text(40));";

// Five materials; the last one's library market price is not its quota price.
inline const char* const kLibrary =
    "CREATE TABLE cjb (cjid Text(12), mc Text(100), xhgg Text(60), dw Text(10), dedj Double, scdj Double);"
    "INSERT INTO cjb VALUES ('00001', '综合工日', '', '工日', 120, 120);"
    "INSERT INTO cjb VALUES ('04001', '水泥', 'P.O 32.5', 't', 380, 380);"
    "INSERT INTO cjb VALUES ('04003', '中砂', '', 'm3', 60, 60);"
    "INSERT INTO cjb VALUES ('05001', '圆钢', 'HPB300 Φ10以内', 't', 3900, 3900);"
    "INSERT INTO cjb VALUES ('C001', '石灰', '', 't', 200, 210);";

inline QString makedb(const QString& path, const QString& script) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    db::Database d;
    d.open(path, db::OpenMode::Create);
    d.executeScript(script);
    return path;
}

// 定额文件/<name>.dde of the program folder.
inline QString makelibrary(const QString& name = kLibraryName, const char* script = kLibrary) {
    const QString path = QDir(programFolder()).filePath(QStringLiteral("定额文件/") + name + QStringLiteral(".dde"));
    if (QFile::exists(path)) return path;
    return makedb(QDir(programFolder()).filePath(QStringLiteral("定额文件/") + name + QStringLiteral(".dde")),
                  QString::fromUtf8(script));
}

// A price file of the library with the given rows (SQL inserts).
inline QString makepricefile(const QString& path, const QString& rows, const QString& basis = QStringLiteral("信息价"),
                             const QString& library = kLibraryName) {
    return makedb(path, QString::fromUtf8(kTables) + rows +
                            QStringLiteral("INSERT INTO xt VALUES ('二季度', '%1', 'V2.0', '%2');").arg(basis, library));
}

inline QByteArray bytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The rows of a query on a file, each row's fields joined by "|".
inline QStringList rowsof(const QString& path, const QString& sql) {
    db::Database d;
    d.open(path, db::OpenMode::ReadOnly);
    QStringList out;
    for (db::Recordset rs = d.query(sql); !rs.eof(); rs.moveNext()) {
        QStringList fields;
        for (int i = 0; i < rs.fieldCount(); ++i) fields << rs.field(i).toString();
        out << fields.join(QLatin1Char('|'));
    }
    return out;
}

}  // namespace gj::test::pricefiles
