#pragma once
// BIFF8 workbooks (.xls) made in memory for tests and benchmarks that need
// a worksheet too large to keep as a file: text cells go to the shared
// string table (split over CONTINUE records as Excel does), numbers are
// NUMBER cells, all inside a version-3 compound file of 512-byte sectors.
// Header-only and Qt-only, so a benchmark can use it too.
#include <QByteArray>
#include <QFile>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QtEndian>
#include <stdexcept>

namespace gj::test {

// One worksheet: its name and rows; a cell is a QString (text), a number,
// or an invalid QVariant (no cell).
struct XlsSheet {
    QString name;
    QList<QVariantList> rows;
};

namespace xlsdetail {

inline void put16(QByteArray& b, quint32 v) {
    b.append(char(v & 0xFF));
    b.append(char((v >> 8) & 0xFF));
}
inline void put32(QByteArray& b, quint32 v) {
    put16(b, v & 0xFFFF);
    put16(b, v >> 16);
}
inline void putdouble(QByteArray& b, double v) {
    char raw[8];
    qToLittleEndian(v, raw);
    b.append(raw, 8);
}
inline QByteArray record(quint16 kind, const QByteArray& body = {}) {
    QByteArray r;
    put16(r, kind);
    put16(r, quint32(body.size()));
    return r + body;
}
inline QByteArray utf16(const QString& s) {
    return QByteArray(reinterpret_cast<const char*>(s.utf16()), s.size() * 2);
}
inline QByteArray xf(bool style) {
    QByteArray b;
    put16(b, 0);
    put16(b, 0);
    put16(b, style ? 0xFFF5 : 0x0001);
    put16(b, 0x20);
    return record(0x00E0, b + QByteArray(12, '\0'));
}

// The workbook stream of the sheets, in order.
inline QByteArray workbookstream(const QList<XlsSheet>& sheets) {
    QStringList strings;
    QHash<QString, int> index;
    for (const XlsSheet& s : sheets)
        for (const QVariantList& row : s.rows)
            for (const QVariant& v : row)
                if (v.typeId() == QMetaType::QString && !index.contains(v.toString())) {
                    index.insert(v.toString(), int(strings.size()));
                    strings << v.toString();
                }
    // The string table: no record body past 8224 bytes; a string that
    // does not fit starts the next CONTINUE record whole.
    constexpr int kMostBody = 8224;
    QList<QByteArray> bodies{QByteArray()};
    put32(bodies.back(), quint32(strings.size()));
    put32(bodies.back(), quint32(strings.size()));
    for (const QString& s : strings) {
        QByteArray one;
        put16(one, quint32(s.size()));
        one.append(char(1));
        one += utf16(s);
        if (one.size() > kMostBody) throw std::invalid_argument("string too long for one record");
        if (bodies.back().size() + one.size() > kMostBody) bodies << QByteArray();
        bodies.back() += one;
    }
    QByteArray sst = record(0x00FC, bodies.front());
    for (qsizetype k = 1; k < bodies.size(); ++k) sst += record(0x003C, bodies[k]);

    const auto bof = [](quint16 kind) {
        QByteArray b;
        put16(b, 0x0600);
        put16(b, kind);
        put16(b, 0x0DBB);
        put16(b, 0x07CC);
        put32(b, 0);
        put32(b, 6);
        return record(0x0809, b);
    };
    QByteArray fontbody;
    for (quint32 v : {180u, 0u, 0x7FFFu, 400u, 0u}) put16(fontbody, v);
    fontbody += QByteArray(4, '\0');
    fontbody.append(char(5));
    fontbody.append(char(1));
    fontbody += utf16(QStringLiteral("Arial"));
    QByteArray codepage;
    put16(codepage, 1200);
    QByteArray head = bof(0x0005) + record(0x0042, codepage);
    for (int k = 0; k < 5; ++k) head += record(0x0031, fontbody);
    for (int k = 0; k < 15; ++k) head += xf(true);
    head += xf(false);
    // Filler keeps a small stream above the 4096-byte mini-stream cutoff.
    const QByteArray tail = sst + record(0x0088, QByteArray(2000, '\0')) + record(0x0088, QByteArray(2000, '\0')) +
                            record(0x000A);

    const auto boundsheet = [](quint32 offset, const QString& name) {
        QByteArray b;
        put32(b, offset);
        b.append(char(0));
        b.append(char(0));
        b.append(char(name.size()));
        b.append(char(1));
        return record(0x0085, b + utf16(name));
    };
    QList<QByteArray> sheetbodies;
    for (const XlsSheet& s : sheets) {
        qsizetype cols = 0;
        for (const QVariantList& row : s.rows) cols = qMax(cols, row.size());
        QByteArray dim;
        put32(dim, 0);
        put32(dim, quint32(s.rows.size()));
        put16(dim, 0);
        put16(dim, quint32(cols));
        put16(dim, 0);
        QByteArray body = bof(0x0010) + record(0x0200, dim);
        for (qsizetype r = 0; r < s.rows.size(); ++r)
            for (qsizetype c = 0; c < s.rows[r].size(); ++c) {
                const QVariant& v = s.rows[r][c];
                if (!v.isValid()) continue;
                QByteArray cell;
                put16(cell, quint32(r));
                put16(cell, quint32(c));
                put16(cell, 15);
                if (v.typeId() == QMetaType::QString) {
                    put32(cell, quint32(index.value(v.toString())));
                    body += record(0x00FD, cell);
                } else {
                    putdouble(cell, v.toDouble());
                    body += record(0x0203, cell);
                }
            }
        sheetbodies << body + record(0x000A);
    }
    quint32 offset = quint32(head.size() + tail.size());
    for (const XlsSheet& s : sheets) offset += quint32(boundsheet(0, s.name).size());
    QByteArray glob = head;
    for (qsizetype k = 0; k < sheets.size(); ++k) {
        glob += boundsheet(offset, sheets[k].name);
        offset += quint32(sheetbodies[k].size());
    }
    glob += tail;
    for (const QByteArray& b : sheetbodies) glob += b;
    return glob;
}

// A compound file holding the one stream "Workbook", in sectors of 512
// bytes (version 3) or, with `shift` 12, of 4096 (version 4).
inline QByteArray compound(const QByteArray& stream, int shift = 9) {
    const quint32 kSector = 1u << shift;
    constexpr quint32 kEnd = 0xFFFFFFFE, kFree = 0xFFFFFFFF, kFatSector = 0xFFFFFFFD;
    QByteArray data = stream + QByteArray(qsizetype((kSector - stream.size() % kSector) % kSector), '\0');
    const quint32 nstream = quint32(data.size() / kSector);
    quint32 nfat = 1;
    while (nstream + 1 + nfat > nfat * (kSector / 4)) ++nfat;
    if (nfat > 109) throw std::invalid_argument("workbook too large for the header's allocation table");
    QList<quint32> fat;
    for (quint32 i = 0; i < nstream; ++i) fat << (i + 1 < nstream ? i + 1 : kEnd);
    const quint32 dirstart = nstream;
    fat << kEnd;
    const quint32 fatstart = quint32(fat.size());
    for (quint32 k = 0; k < nfat; ++k) fat << kFatSector;
    while (quint32(fat.size()) < nfat * (kSector / 4)) fat << kFree;

    const auto entry = [](const QString& name, int kind, quint32 start, quint32 size, quint32 child) {
        QByteArray n = utf16(name) + QByteArray(2, '\0');
        QByteArray e = n + QByteArray(64 - n.size(), '\0');
        put16(e, quint32(n.size()));
        e.append(char(kind));
        e.append(char(1));
        put32(e, kFree);
        put32(e, kFree);
        put32(e, child);
        e += QByteArray(16, '\0');
        put32(e, 0);
        e += QByteArray(16, '\0');
        put32(e, start);
        put32(e, size);
        put32(e, 0);
        return e;
    };
    QByteArray directory = entry(QStringLiteral("Root Entry"), 5, kEnd, 0, 1) +
                           entry(QStringLiteral("Workbook"), 2, 0, quint32(stream.size()), kFree);
    directory += QByteArray(kSector - directory.size(), '\0');

    QByteArray header = QByteArray::fromHex("D0CF11E0A1B11AE1") + QByteArray(16, '\0');
    for (quint32 v : {0x3Eu, shift == 12 ? 4u : 3u, 0xFFFEu, quint32(shift), 6u}) put16(header, v);
    header += QByteArray(6, '\0');
    for (quint32 v : {0u, nfat, dirstart, 0u, 4096u, kEnd, 0u, kEnd, 0u}) put32(header, v);
    for (quint32 k = 0; k < 109; ++k) put32(header, k < nfat ? fatstart + k : kFree);
    header += QByteArray(qsizetype(kSector) - header.size(), '\0');  // the header takes a whole sector
    QByteArray out = header + data + directory;
    for (quint32 v : fat) put32(out, v);
    return out;
}

}  // namespace xlsdetail

inline QByteArray xlsworkbook(const QList<XlsSheet>& sheets) {
    return xlsdetail::compound(xlsdetail::workbookstream(sheets));
}

inline bool writexls(const QString& path, const QList<XlsSheet>& sheets) {
    QFile f(path);
    const QByteArray bytes = xlsworkbook(sheets);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// A bill sheet of about `rows` rows as a cost engineer keeps one: a title
// and the column captions (序号, 项目编码, 项目名称, 计量单位, 工程量, 单价),
// then divisions of 20 bills, each bill with three quota items of the
// demo quota library and a main material.
inline XlsSheet billsheet(int rows) {
    XlsSheet s{QStringLiteral("清单"), {}};
    s.rows << QVariantList{QStringLiteral("某工程分部分项清单")};
    s.rows << QVariantList{QStringLiteral("序号"), QStringLiteral("项目编码"), QStringLiteral("项目名称"),
                           QStringLiteral("计量单位"), QStringLiteral("工程量"), QStringLiteral("单价")};
    int division = 0, bill = 0;
    while (s.rows.size() < rows) {
        ++division;
        s.rows << QVariantList{QStringLiteral("第%1部分").arg(division), QVariant(),
                               QStringLiteral("分部工程%1").arg(division)};
        for (int b = 0; b < 20 && s.rows.size() < rows; ++b) {
            ++bill;
            s.rows << QVariantList{bill, QStringLiteral("010101%1").arg(bill, 6, 10, QLatin1Char('0')),
                                   QStringLiteral("清单项目%1").arg(bill), QStringLiteral("m3"), 10 + bill % 90};
            for (int q = 0; q < 3; ++q)
                s.rows << QVariantList{QVariant(), QStringLiteral("A1-%1").arg(1 + (bill + q) % 28),
                                       QStringLiteral("挖土方"), QVariant(), 10 + bill % 90};
            s.rows << QVariantList{QVariant(), QVariant(), QStringLiteral("材料%1").arg(bill % 500),
                                   QStringLiteral("t"), 1 + bill % 7, 3000 + bill % 100};
        }
    }
    return s;
}

}  // namespace gj::test
