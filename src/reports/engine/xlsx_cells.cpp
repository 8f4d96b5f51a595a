#include "reports/engine/xlsx_cells.h"

#include <QFileInfo>
#include <QHash>
#include <QXmlStreamReader>
#include <quazip.h>
#include <quazipfile.h>

namespace gj::reports {
namespace {

// A zip part as bytes, at most 64 MB; empty when missing.
QByteArray part(QuaZip& zip, const QString& name, bool* found = nullptr) {
    if (found) *found = false;
    if (!zip.setCurrentFile(name)) return {};
    QuaZipFile f(&zip);
    if (!f.open(QIODevice::ReadOnly)) return {};
    if (found) *found = true;
    return f.read(64 * 1024 * 1024);
}

QStringList sharedstrings(const QByteArray& xml) {
    QStringList out;
    QXmlStreamReader r(xml);
    QString current;
    bool inside = false;
    while (!r.atEnd()) {
        r.readNext();
        if (r.isStartElement() && r.name() == QLatin1String("si")) {
            inside = true;
            current.clear();
        } else if (r.isStartElement() && r.name() == QLatin1String("t") && inside) {
            current += r.readElementText();
        } else if (r.isEndElement() && r.name() == QLatin1String("si")) {
            out << current;
            inside = false;
        }
    }
    return out;
}

XlsxSheetContent sheetcells(const QByteArray& xml, const QStringList& strings) {
    XlsxSheetContent s;
    QXmlStreamReader r(xml);
    XlsxCell cell;
    QString type;
    bool incell = false;
    while (!r.atEnd()) {
        r.readNext();
        if (r.isStartElement()) {
            if (r.name() == QLatin1String("c")) {
                incell = true;
                cell = {};
                cell.ref = r.attributes().value(QLatin1String("r")).toString();
                type = r.attributes().value(QLatin1String("t")).toString();
            } else if (incell && r.name() == QLatin1String("v")) {
                const QString v = r.readElementText();
                if (type == QLatin1String("s")) {
                    cell.value = strings.value(v.toInt());
                } else if (type == QLatin1String("str") || type == QLatin1String("b")) {
                    cell.value = v;
                } else {
                    cell.number = true;
                    cell.value = v;
                }
            } else if (incell && r.name() == QLatin1String("t")) {
                cell.value += r.readElementText();  // an inline string
            } else if (r.name() == QLatin1String("mergeCell")) {
                s.merges << r.attributes().value(QLatin1String("ref")).toString();
            }
        } else if (r.isEndElement() && r.name() == QLatin1String("c")) {
            incell = false;
            if (!cell.value.isEmpty() || cell.number) s.cells << cell;
        }
    }
    return s;
}

}  // namespace

std::optional<QList<XlsxSheetContent>> readxlsx(const QString& path, QString* error) {
    const auto fail = [&](const QString& why) -> std::optional<QList<XlsxSheetContent>> {
        if (error) *error = QStringLiteral("Excel文件[%1]无法读取：%2").arg(QFileInfo(path).fileName(), why);
        return std::nullopt;
    };
    QuaZip zip(path);
    if (!zip.open(QuaZip::mdUnzip)) return fail(QStringLiteral("不是xlsx文件。"));
    bool found = false;
    const QByteArray workbook = part(zip, QStringLiteral("xl/workbook.xml"), &found);
    if (!found) return fail(QStringLiteral("没有工作簿。"));
    // Sheet names by relation id, then the relation ids' parts.
    QList<std::pair<QString, QString>> sheets;  // name, relation id
    {
        QXmlStreamReader r(workbook);
        while (!r.atEnd()) {
            r.readNext();
            if (r.isStartElement() && r.name() == QLatin1String("sheet"))
                sheets.append({r.attributes().value(QLatin1String("name")).toString(),
                               r.attributes().value(QLatin1String("http://schemas.openxmlformats.org/officeDocument/2006/relationships"),
                                                    QLatin1String("id"))
                                   .toString()});
        }
    }
    QHash<QString, QString> targets;
    {
        QXmlStreamReader r(part(zip, QStringLiteral("xl/_rels/workbook.xml.rels")));
        while (!r.atEnd()) {
            r.readNext();
            if (r.isStartElement() && r.name() == QLatin1String("Relationship"))
                targets.insert(r.attributes().value(QLatin1String("Id")).toString(),
                               r.attributes().value(QLatin1String("Target")).toString());
        }
    }
    const QStringList strings = sharedstrings(part(zip, QStringLiteral("xl/sharedStrings.xml")));
    QList<XlsxSheetContent> out;
    for (const auto& [name, id] : sheets) {
        QString target = targets.value(id);
        if (target.startsWith(QLatin1Char('/')))
            target = target.mid(1);
        else
            target = QStringLiteral("xl/") + target;
        XlsxSheetContent s = sheetcells(part(zip, target), strings);
        s.name = name;
        out << s;
    }
    return out;
}

QString dumpxlsx(const QList<XlsxSheetContent>& sheets) {
    QString out;
    for (const XlsxSheetContent& s : sheets) {
        out += QStringLiteral("sheet ") + s.name + QLatin1Char('\n');
        for (const QString& m : s.merges) out += QStringLiteral("merge ") + m + QLatin1Char('\n');
        for (const XlsxCell& c : s.cells) {
            QString v = c.value;
            v.replace(QLatin1Char('\\'), QLatin1String("\\\\")).replace(QLatin1Char('\n'), QLatin1String("\\n"));
            out += c.ref + (c.number ? QStringLiteral(" n ") : QStringLiteral(" s ")) + v + QLatin1Char('\n');
        }
    }
    return out;
}

}  // namespace gj::reports
