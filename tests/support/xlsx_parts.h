#pragma once
// A workbook of one sheet written part by part, for the cells the program's
// own writer never makes: a formula whose result the file does not store
// (`<f>` with no `<v>`, or an empty one, as generators leave it for the
// reader to work out). The parts go into a zip archive uncompressed.
// Header-only and Qt-only.
#include <QByteArray>
#include <QFile>
#include <QList>
#include <QString>
#include <utility>

namespace gj::test {

// One cell: its reference and what it holds, as the file writes it.
struct XlsxPartCell {
    enum Kind {
        Text,          // an inline string
        Number,        // the value as written (5.0000000000000002E-5)
        Formula,       // the formula's text, no result stored
        EmptyResult,   // the formula's text, its result an empty <v/>
    };
    QString ref;
    QString value;
    Kind kind = Text;
};

namespace xlsxparts {

inline QByteArray escaped(const QString& text) { return text.toHtmlEscaped().toUtf8(); }

inline QByteArray cellxml(const XlsxPartCell& c) {
    const QByteArray ref = c.ref.toLatin1();
    switch (c.kind) {
    case XlsxPartCell::Number: return "<c r=\"" + ref + "\"><v>" + c.value.toLatin1() + "</v></c>";
    case XlsxPartCell::Formula: return "<c r=\"" + ref + "\"><f>" + escaped(c.value) + "</f></c>";
    case XlsxPartCell::EmptyResult: return "<c r=\"" + ref + "\"><f>" + escaped(c.value) + "</f><v></v></c>";
    case XlsxPartCell::Text: break;
    }
    return "<c r=\"" + ref + "\" t=\"inlineStr\"><is><t>" + escaped(c.value) + "</t></is></c>";
}

// A zip archive of the files given, each stored as it is.
inline QByteArray storedzip(const QList<std::pair<QByteArray, QByteArray>>& files) {
    const auto crc32 = [](const QByteArray& bytes) {
        quint32 crc = 0xffffffffu;
        for (const char byte : bytes) {
            crc ^= quint8(byte);
            for (int k = 0; k < 8; ++k) crc = crc & 1 ? (crc >> 1) ^ 0xedb88320u : crc >> 1;
        }
        return ~crc;
    };
    QByteArray out, central;
    const auto put = [](QByteArray& to, quint32 value, int bytes) {
        for (int k = 0; k < bytes; ++k) to += char((value >> (8 * k)) & 0xff);
    };
    for (const auto& [name, content] : files) {
        const quint32 crc = crc32(content), offset = quint32(out.size());
        const auto header = [&](QByteArray& to, bool isCentral) {
            put(to, isCentral ? 0x02014b50u : 0x04034b50u, 4);
            if (isCentral) put(to, 20, 2);  // made by
            put(to, 20, 2);                 // needed to extract
            put(to, 0x0800, 2);             // names in UTF-8
            put(to, 0, 2);                  // stored
            put(to, 0, 4);                  // time and date
            put(to, crc, 4);
            put(to, quint32(content.size()), 4);
            put(to, quint32(content.size()), 4);
            put(to, quint32(name.size()), 2);
            put(to, 0, 2);  // extra field
            if (isCentral) {
                put(to, 0, 2);  // comment
                put(to, 0, 2);  // disk
                put(to, 0, 2);  // internal attributes
                put(to, 0, 4);  // external attributes
                put(to, offset, 4);
            }
            to += name;
        };
        header(out, false);
        out += content;
        header(central, true);
    }
    const quint32 at = quint32(out.size());
    out += central;
    put(out, 0x06054b50u, 4);
    put(out, 0, 2);
    put(out, 0, 2);
    put(out, quint32(files.size()), 2);
    put(out, quint32(files.size()), 2);
    put(out, quint32(central.size()), 4);
    put(out, at, 4);
    put(out, 0, 2);
    return out;
}

}  // namespace xlsxparts

// Writes the workbook: one sheet named `sheetname`, its rows as the cells'
// references place them (given row by row, left to right).
inline bool writexlsxparts(const QString& path, const QString& sheetname, const QList<QList<XlsxPartCell>>& rows) {
    const QByteArray main = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
    const QByteArray rels = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
    QByteArray data;
    int number = 0;
    for (const QList<XlsxPartCell>& row : rows) {
        ++number;
        if (row.isEmpty()) continue;
        QString digits;
        for (const QChar ch : row.first().ref)
            if (ch.isDigit()) digits += ch;
        data += "<row r=\"" + digits.toLatin1() + "\">";
        for (const XlsxPartCell& c : row) data += xlsxparts::cellxml(c);
        data += "</row>";
    }
    const QByteArray sheet = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><worksheet xmlns=\"" + main + "\" xmlns:r=\"" +
                             rels + "\"><sheetData>" + data + "</sheetData></worksheet>";
    const QByteArray book = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><workbook xmlns=\"" + main + "\" xmlns:r=\"" +
                            rels + "\"><sheets><sheet name=\"" + xlsxparts::escaped(sheetname) +
                            "\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>";
    const QByteArray bookrels =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Relationships "
        "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\"><Relationship Id=\"rId1\" "
        "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet\" "
        "Target=\"worksheets/sheet1.xml\"/></Relationships>";
    const QByteArray types =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Types "
        "xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\"><Default Extension=\"xml\" "
        "ContentType=\"application/xml\"/><Override PartName=\"/xl/workbook.xml\" "
        "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml\"/><Override "
        "PartName=\"/xl/worksheets/sheet1.xml\" "
        "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml\"/></Types>";
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly)) return false;
    const QByteArray zip = xlsxparts::storedzip({{"[Content_Types].xml", types},
                                                 {"xl/workbook.xml", book},
                                                 {"xl/_rels/workbook.xml.rels", bookrels},
                                                 {"xl/worksheets/sheet1.xml", sheet}});
    return f.write(zip) == zip.size();
}

}  // namespace gj::test
