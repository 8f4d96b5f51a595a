#include "reports/engine/xlsx_cells.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMap>
#include <QSet>
#include <QXmlStreamReader>
#include <quazip.h>
#include <quazipfile.h>

#include <algorithm>
#include <cstring>

#include "platform/files/file_access.h"

namespace gj::reports {
namespace {

bool asciiletter(QChar c) { return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z'); }

// A file's bytes read as a file: a position past the end may be sought, as
// in a file, and reads nothing there (QBuffer refuses to seek there).
class MemoryFile : public QIODevice {
public:
    QByteArray bytes;
    qint64 size() const override { return bytes.size(); }

protected:
    qint64 readData(char* data, qint64 most) override {
        const qint64 at = pos();
        if (at >= bytes.size()) return 0;
        const qint64 n = qMin(most, bytes.size() - at);
        std::memcpy(data, bytes.constData() + at, size_t(n));
        return n;
    }
    qint64 writeData(const char*, qint64) override { return -1; }
};

// The parts an archive's directory lists, with the length each unpacks to.
using Listed = QHash<QString, quint64>;

// What all parts read from one workbook may unpack to together: each part
// is cut at this length too, and a workbook whose parts claim more is
// refused before any of them is read (an archive of a few megabytes can
// hold parts of gigabytes of the same byte).
constexpr quint64 kMostUnpacked = 128 * 1024 * 1024;

// How far one part may unpack for each byte it is packed into. A sheet's
// markup packs to a tenth or a twentieth of itself; deflate packs a run of
// one byte to about a thousandth, which only a part made to cost reaches
// (a small file of a few such parts took seconds and hundreds of
// megabytes, inside the limit above). Any part may unpack to
// kUnpackedAnyway whatever it is packed into.
constexpr qint64 kMostPerPackedByte = 100;
constexpr qint64 kUnpackedAnyway = 1024 * 1024;

// What is left of kMostUnpacked while a workbook's parts are read; `over`
// once a part would unpack past it (its directory lied about its length),
// `bloated` once a part unpacked past what its packed bytes can need.
struct Unpacking {
    qint64 left = qint64(kMostUnpacked);
    qint64 archive = 0;  // the archive's length: no part is packed into more
    // What is left of what the whole archive may unpack to for its length
    // (kUnpackedAnyway and kMostPerPackedByte times its bytes): many small
    // parts each unpacking to kUnpackedAnyway, or parts whose packed
    // lengths claim the whole archive, get no more than that together.
    qint64 share = 0;
    bool over = false;
    bool bloated = false;
    // A part whose unpacking failed partway (its packed bytes damaged):
    // what came out before the failure is no part and is never parsed.
    QString broken;
};

// A zip part as bytes, as far as `unpacking` leaves room and its packed
// length allows; empty when missing. It is read as far as it goes: a
// buffer as large as the limit is not set aside for every part.
// Only a name the archive's directory lists is looked up: QuaZip walks the
// whole directory again for every name it cannot find, and an entry whose
// extra field runs past the end of the file is read a byte at a time on
// every walk, so a workbook naming many missing sheets took minutes.
QByteArray part(QuaZip& zip, const Listed& listed, Unpacking& unpacking, const QString& name, bool* found = nullptr) {
    if (found) *found = false;
    unpacking.broken.clear();
    if (!listed.contains(name) || !zip.setCurrentFile(name)) return {};
    QuaZipFile f(&zip);
    if (!f.open(QIODevice::ReadOnly)) return {};
    if (found) *found = true;
    // The packed length as the directory gives it; the reader takes no
    // more packed bytes than that, and there are no more than the archive's.
    const qint64 packed = f.csize() >= 0 ? qMin(f.csize(), unpacking.archive) : unpacking.archive;
    const qint64 most = kUnpackedAnyway + kMostPerPackedByte * packed;
    // Room for what the directory claims, as far as the part may go, and
    // the byte past it that tells a part went further: one block for a
    // part that tells its length, unpacked straight into it.
    QByteArray out;
    out.reserve(std::min<qint64>({qint64(listed.value(name)), most, unpacking.left, unpacking.share}) + 1);
    qint64 size = 0;
    for (;;) {
        const qint64 want = std::min<qint64>({256 * 1024, unpacking.left + 1, most - size + 1, unpacking.share + 1});
        if (out.size() < size + want) out.resize(size + want);
        const qint64 got = f.read(out.data() + size, want);
        if (got < 0) {
            unpacking.broken = name;
            return {};
        }
        if (got == 0) break;
        if (got > unpacking.left) {
            unpacking.over = true;
            return {};
        }
        if (size + got > most || got > unpacking.share) {
            unpacking.bloated = true;
            return {};
        }
        unpacking.left -= got;
        unpacking.share -= got;
        size += got;
    }
    out.resize(size);
    return out;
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

// The width a column shows (characters of the default font's digits) from
// the width the file stores, which adds the cell's 5 pixels of padding at 7
// pixels a digit: what a writer is given to write the column again as wide.
double shownwidth(double stored) {
    const int pixels = int(stored * 7 + 0.5);
    if (pixels <= 12) return pixels / 12.0;
    return (pixels - 5) / 7.0;
}

// The number format codes a workbook may use without listing them.
QString builtinformat(int id) {
    switch (id) {
    case 1: return QStringLiteral("0");
    case 2: return QStringLiteral("0.00");
    case 3: return QStringLiteral("#,##0");
    case 4: return QStringLiteral("#,##0.00");
    case 9: return QStringLiteral("0%");
    case 10: return QStringLiteral("0.00%");
    case 11: return QStringLiteral("0.00E+00");
    case 49: return QStringLiteral("@");
    default: return {};
    }
}

// A cell's look without its reference and value: what a cell style ("s"
// index) gives.
using Look = XlsxCell;

bool on(const QXmlStreamAttributes& a) {
    const auto v = a.value(QLatin1String("val"));
    return v.isEmpty() || (v != QLatin1String("0") && v != QLatin1String("false") && v != QLatin1String("none"));
}

// The looks of the cell styles, by index, from the styles part.
QList<Look> cellstyles(const QByteArray& xml) {
    QHash<int, QString> formats;
    QList<Look> fonts;       // font parts only
    QList<bool> borders;
    QList<Look> styles;
    QXmlStreamReader r(xml);
    QString section;
    while (!r.atEnd()) {
        r.readNext();
        if (r.isStartElement()) {
            const auto name = r.name();
            const QXmlStreamAttributes a = r.attributes();
            if (name == QLatin1String("numFmts") || name == QLatin1String("fonts") || name == QLatin1String("borders") ||
                name == QLatin1String("cellXfs") || name == QLatin1String("cellStyleXfs") || name == QLatin1String("dxfs"))
                section = name.toString();
            else if (section == QLatin1String("numFmts") && name == QLatin1String("numFmt"))
                formats.insert(a.value(QLatin1String("numFmtId")).toInt(), a.value(QLatin1String("formatCode")).toString());
            else if (section == QLatin1String("fonts") && name == QLatin1String("font"))
                fonts << Look{};
            else if (section == QLatin1String("fonts") && !fonts.isEmpty()) {
                Look& f = fonts.last();
                if (name == QLatin1String("b")) f.bold = on(a);
                else if (name == QLatin1String("i")) f.italic = on(a);
                else if (name == QLatin1String("u")) f.underline = on(a);
                else if (name == QLatin1String("sz")) f.fontsize = a.value(QLatin1String("val")).toDouble();
                else if (name == QLatin1String("name")) f.fontname = a.value(QLatin1String("val")).toString();
            } else if (section == QLatin1String("borders") && name == QLatin1String("border"))
                borders << false;
            else if (section == QLatin1String("borders") && !borders.isEmpty() &&
                     (name == QLatin1String("left") || name == QLatin1String("right") || name == QLatin1String("top") ||
                      name == QLatin1String("bottom"))) {
                const auto style = a.value(QLatin1String("style"));
                if (!style.isEmpty() && style != QLatin1String("none")) borders.last() = true;
            } else if (section == QLatin1String("cellXfs") && name == QLatin1String("xf")) {
                Look look = fonts.value(a.value(QLatin1String("fontId")).toInt());
                // The workbook's default font is no look of the cell's own.
                if (!fonts.isEmpty() && look.fontname == fonts.first().fontname && look.fontsize == fonts.first().fontsize) {
                    look.fontname.clear();
                    look.fontsize = 0;
                }
                const int format = a.value(QLatin1String("numFmtId")).toInt();
                look.numfmt = formats.contains(format) ? formats.value(format) : builtinformat(format);
                if (look.numfmt.compare(QLatin1String("General"), Qt::CaseInsensitive) == 0) look.numfmt.clear();
                look.border = borders.value(a.value(QLatin1String("borderId")).toInt());
                styles << look;
            } else if (section == QLatin1String("cellXfs") && name == QLatin1String("alignment") && !styles.isEmpty()) {
                Look& look = styles.last();
                const auto h = a.value(QLatin1String("horizontal"));
                look.align = h == QLatin1String("left")     ? XlsxAlign::Left
                             : h == QLatin1String("center") ? XlsxAlign::Center
                             : h == QLatin1String("right")  ? XlsxAlign::Right
                                                            : XlsxAlign::General;
                const auto v = a.value(QLatin1String("vertical"));
                look.valign = v == QLatin1String("center") ? XlsxVAlign::Center
                              : v == QLatin1String("top")  ? XlsxVAlign::Top
                                                           : XlsxVAlign::Bottom;
                const auto wrap = a.value(QLatin1String("wrapText"));
                look.wrap = wrap == QLatin1String("1") || wrap == QLatin1String("true");
            }
        } else if (r.isEndElement() && r.name().toString() == section) {
            section.clear();
        }
    }
    return styles;
}

// Whether a look differs from the default one.
bool styled(const Look& l) {
    return l.bold || l.italic || l.underline || l.border || l.wrap || !l.numfmt.isEmpty() ||
           l.align != XlsxAlign::General || l.valign != XlsxVAlign::Bottom;
}

// Whether a reference is written as a cell's (letters, then digits) but
// names a place past the last row or column a sheet may have: a damaged
// sheet, whose cell a reader would otherwise set out rows or columns for
// up to that place (a cell A999999999 in a file of 1 KB).
bool pastsheet(QStringView ref) {
    qsizetype k = 0;
    qint64 col = 0;
    while (k < ref.size() && asciiletter(ref[k])) {
        if (k < 4) col = col * 26 + (ref[k].toUpper().unicode() - 'A' + 1);
        ++k;
    }
    if (k == 0 || k == ref.size()) return false;
    qint64 row = 0;
    for (qsizetype d = k; d < ref.size(); ++d) {
        if (ref[d] < u'0' || ref[d] > u'9') return false;
        row = qMin<qint64>(row * 10 + (ref[d].unicode() - '0'), qint64(kXlsxRows) + 1);
    }
    return col > kXlsxColumns || row > kXlsxRows;
}

// Why a sheet holding the cell `ref` past the last row or column is refused.
QString pastsheetmessage(const QString& sheet, const QString& ref) {
    const QString shown = ref.size() > 24 ? ref.left(24) + QStringLiteral("…") : ref;
    return QStringLiteral("工作表[%1]中的单元格[%2]超出了工作表所能有的%3行、%4列（A1:%5），文件已损坏。")
        .arg(sheet, shown)
        .arg(kXlsxRows)
        .arg(kXlsxColumns)
        .arg(xlsxref(kXlsxRows - 1, kXlsxColumns - 1));
}

// The sheet's cells; nullopt once `watch`, asked at each row and cell,
// answered true, and nullopt with `*past` set to the reference of a cell
// past the last row or column a sheet may have (the rest of the sheet is
// not read).
std::optional<XlsxSheetContent> sheetcells(const QByteArray& xml, const QStringList& strings, const QList<Look>& looks,
                                           const XlsxWatch& watch, QString* past) {
    XlsxSheetContent s;
    QXmlStreamReader r(xml);
    XlsxCell cell;
    QString type;
    bool incell = false;
    bool valued = false;  // the cell's result (or value) is stored
    QString formula;
    while (!r.atEnd()) {
        r.readNext();
        if (r.isStartElement()) {
            if (watch && (r.name() == QLatin1String("c") || r.name() == QLatin1String("row")) &&
                watch(qMin<qint64>(r.characterOffset(), xml.size()), xml.size()))
                return std::nullopt;
            if (r.name() == QLatin1String("c")) {
                incell = true;
                const QXmlStreamAttributes a = r.attributes();
                cell = looks.value(a.value(QLatin1String("s")).toInt());
                cell.ref = a.value(QLatin1String("r")).toString();
                if (pastsheet(cell.ref)) {
                    *past = cell.ref;
                    return std::nullopt;
                }
                cell.number = false;
                cell.value.clear();
                type = a.value(QLatin1String("t")).toString();
                valued = false;
                formula.clear();
            } else if (incell && r.name() == QLatin1String("f")) {
                formula = QLatin1Char('=') + r.readElementText();
            } else if (incell && r.name() == QLatin1String("v")) {
                const QString v = r.readElementText();
                if (type == QLatin1String("s")) {
                    cell.value = strings.value(v.toInt());
                    valued = true;
                } else if (type == QLatin1String("str") || type == QLatin1String("b")) {
                    cell.value = v;
                    valued = true;
                } else if (!v.trimmed().isEmpty()) {
                    // An empty number is none: a formula's result not stored.
                    cell.number = true;
                    cell.value = v;
                    valued = true;
                }
            } else if (incell && r.name() == QLatin1String("t")) {
                cell.value += r.readElementText();  // an inline string
                valued = true;
            } else if (r.name() == QLatin1String("row")) {
                const QXmlStreamAttributes a = r.attributes();
                if (a.value(QLatin1String("customHeight")) == QLatin1String("1") && a.hasAttribute(QLatin1String("ht")))
                    s.heights << XlsxRowHeight{a.value(QLatin1String("r")).toInt() - 1,
                                               a.value(QLatin1String("ht")).toDouble()};
            } else if (r.name() == QLatin1String("col")) {
                const auto a = r.attributes();
                s.widths << XlsxColumns{a.value(QLatin1String("min")).toInt() - 1, a.value(QLatin1String("max")).toInt() - 1,
                                        shownwidth(a.value(QLatin1String("width")).toDouble())};
            } else if (r.name() == QLatin1String("mergeCell")) {
                s.merges << r.attributes().value(QLatin1String("ref")).toString();
            }
        } else if (r.isEndElement() && r.name() == QLatin1String("c")) {
            incell = false;
            cell.pending = valued ? QString() : formula;
            if (!cell.value.isEmpty() || cell.number || !cell.pending.isEmpty() || styled(cell))
                s.cells << std::move(cell);
        }
    }
    return s;
}

}  // namespace

// What a reader holds of an opened workbook: its bytes (or the file), the
// archive, the parts its directory lists, what has been unpacked, and once
// a sheet has been read the shared strings and cell looks every sheet uses.
struct XlsxReader::Archive {
    QString path;
    QFile file;
    MemoryFile memory;
    std::unique_ptr<QuaZip> zip;
    Listed listed;
    Unpacking unpacking;
    QList<std::pair<QString, QString>> parts;  // sheet name, its part
    std::optional<std::pair<QStringList, QList<Look>>> common;

    explicit Archive(const QString& p) : path(p), file(p) {}

    QString failure(const QString& why) const {
        return QStringLiteral("Excel文件[%1]无法读取：%2").arg(QFileInfo(path).fileName(), why);
    }
    static QString toolarge() {
        return QStringLiteral("展开后超过%1MB，文件已损坏或过大。").arg(kMostUnpacked / (1024 * 1024));
    }
    // Why the parts read so far were cut off; empty when none was.
    QString cutoff() const {
        if (unpacking.over) return toolarge();
        if (unpacking.bloated)
            return QStringLiteral("其中的数据展开后超过压缩时的%1倍，文件已损坏。").arg(kMostPerPackedByte);
        if (!unpacking.broken.isEmpty())
            return QStringLiteral("其中的[%1]解压时出错，文件已损坏。").arg(unpacking.broken);
        return {};
    }
    QByteArray read(const QString& name, bool* found = nullptr) { return part(*zip, listed, unpacking, name, found); }
};

XlsxReader::XlsxReader() = default;
XlsxReader::~XlsxReader() = default;

bool XlsxReader::open(const QString& path, QString* error) {
    m = std::make_unique<Archive>(path);
    const auto fail = [&](const QString& why) {
        if (error) *error = m->failure(why);
        m.reset();
        return false;
    };
    // The zip reader reads headers a byte at a time, and the lengths a
    // damaged directory claims past the end of the file as well: through
    // Qt's buffering each such byte set up a fresh 16 KB buffer and asked
    // the system again. A workbook of usual size is read from memory; a
    // larger one from the file, unbuffered.
    QFile& file = m->file;
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered)) {
        const QString why = files::unreadable(path);
        return fail(why.isEmpty() ? file.errorString() : why);
    }
    QIODevice* device = &file;
    if (file.size() <= 64 * 1024 * 1024) {
        m->memory.bytes = file.readAll();
        m->memory.open(QIODevice::ReadOnly | QIODevice::Unbuffered);
        file.close();
        device = &m->memory;
    }
    m->unpacking.archive = device->size();
    m->unpacking.share = kUnpackedAnyway + kMostPerPackedByte * m->unpacking.archive;
    m->zip = std::make_unique<QuaZip>(device);
    QuaZip& zip = *m->zip;
    if (!zip.open(QuaZip::mdUnzip)) return fail(QStringLiteral("不是xlsx文件。"));
    // The names as the directory lists them; their lengths where it gives
    // them (a damaged entry can keep QuaZip from listing any): a length not
    // given counts as nothing here, and the reading below still stops at
    // the limit.
    Listed& listed = m->listed;
    for (const QString& name : zip.getFileNameList()) listed.insert(name, 0);
    for (const QuaZipFileInfo64& info : zip.getFileInfoList64()) listed.insert(info.name, info.uncompressedSize);
    // The parts a reader may read, by the lengths the directory gives them
    // (the reader never unpacks a part past its length): a workbook whose
    // parts claim more is refused before any sheet is read.
    quint64 unpacked = 0;
    const auto within = [&](const QStringList& parts) {
        for (const QString& p : parts) unpacked += listed.value(p);
        return unpacked <= kMostUnpacked;
    };
    const QStringList first = {QStringLiteral("xl/workbook.xml"), QStringLiteral("xl/_rels/workbook.xml.rels"),
                               QStringLiteral("xl/sharedStrings.xml"), QStringLiteral("xl/styles.xml")};
    if (!within(first)) return fail(Archive::toolarge());
    bool found = false;
    const QByteArray workbook = m->read(QStringLiteral("xl/workbook.xml"), &found);
    if (const QString cut = m->cutoff(); !cut.isEmpty()) return fail(cut);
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
        const QByteArray rels = m->read(QStringLiteral("xl/_rels/workbook.xml.rels"));
        if (const QString cut = m->cutoff(); !cut.isEmpty()) return fail(cut);
        QXmlStreamReader r(rels);
        while (!r.atEnd()) {
            r.readNext();
            if (r.isStartElement() && r.name() == QLatin1String("Relationship"))
                targets.insert(r.attributes().value(QLatin1String("Id")).toString(),
                               r.attributes().value(QLatin1String("Target")).toString());
        }
    }
    // A part is one sheet: a damaged workbook naming the same part for many
    // sheets would have it read, and its cells held, once for each.
    QSet<QString> taken;
    for (const auto& [name, id] : sheets) {
        QString target = targets.value(id);
        if (target.startsWith(QLatin1Char('/')))
            target = target.mid(1);
        else
            target = QStringLiteral("xl/") + target;
        if (listed.contains(target)) {
            if (taken.contains(target)) continue;
            taken.insert(target);
        }
        m->parts.append({name, target});
    }
    if (!within(QStringList(taken.cbegin(), taken.cend()))) return fail(Archive::toolarge());
    return true;
}

QStringList XlsxReader::sheetnames() const {
    QStringList names;
    if (m)
        for (const auto& p : m->parts) names << p.first;
    return names;
}

std::optional<XlsxSheetContent> XlsxReader::sheet(int index, QString* error, const XlsxWatch& watch) {
    const auto fail = [&](const QString& why) -> std::optional<XlsxSheetContent> {
        if (error) *error = m ? m->failure(why) : why;
        return std::nullopt;
    };
    if (!m) return fail(QStringLiteral("工作簿没有打开。"));
    if (index < 0 || index >= m->parts.size()) return fail(QStringLiteral("没有第%1张工作表。").arg(index + 1));
    if (!m->common) {
        QStringList strings = sharedstrings(m->read(QStringLiteral("xl/sharedStrings.xml")));
        QList<Look> looks = cellstyles(m->read(QStringLiteral("xl/styles.xml")));
        if (const QString cut = m->cutoff(); !cut.isEmpty()) return fail(cut);
        m->common.emplace(std::move(strings), std::move(looks));
    }
    const auto& [name, target] = m->parts[index];
    const QByteArray xml = m->read(target);
    if (const QString cut = m->cutoff(); !cut.isEmpty()) return fail(cut);
    QString past;
    std::optional<XlsxSheetContent> s = sheetcells(xml, m->common->first, m->common->second, watch, &past);
    if (!past.isEmpty()) return fail(pastsheetmessage(name, past));
    if (s) s->name = name;
    return s;
}

std::optional<QList<XlsxSheetContent>> readxlsx(const QString& path, QString* error) {
    XlsxReader reader;
    if (!reader.open(path, error)) return std::nullopt;
    QList<XlsxSheetContent> out;
    const qsizetype count = reader.sheetnames().size();
    for (int k = 0; k < count; ++k) {
        std::optional<XlsxSheetContent> s = reader.sheet(k, error);
        if (!s) return std::nullopt;
        out << std::move(*s);
    }
    return out;
}

std::optional<std::pair<int, int>> xlsxcellpos(const QString& ref) {
    // Letters past the third name no column a sheet has; they are counted,
    // not added up.
    int col = 0, k = 0;
    while (k < ref.size() && asciiletter(ref[k])) {
        if (k < 3) col = col * 26 + (ref[k].toUpper().unicode() - 'A' + 1);
        ++k;
    }
    // Plain digits (what every writer puts) are read in place; anything
    // else goes through the number reader.
    int row = 0, digits = 0;
    while (k + digits < ref.size() && digits < 9 && ref[k + digits] >= u'0' && ref[k + digits] <= u'9')
        row = row * 10 + (ref[k + digits++].unicode() - '0');
    bool ok = digits > 0 && k + digits == ref.size();
    if (!ok) row = QStringView(ref).mid(k).toInt(&ok);
    if (k == 0 || k > 3 || !ok || row < 1 || row > kXlsxRows || col > kXlsxColumns) return std::nullopt;
    return std::pair{row - 1, col - 1};
}

void appendxlsxsheet(XlsxSheetContent& to, const XlsxSheetContent& from) {
    int last = -1;
    for (const XlsxCell& c : to.cells)
        if (const auto at = xlsxcellpos(c.ref)) last = qMax(last, at->first);
    for (const QString& m : to.merges)
        if (const auto at = xlsxcellpos(m.section(QLatin1Char(':'), 1, 1))) last = qMax(last, at->first);
    const int shift = last + 2;
    const auto moved = [shift](const QString& ref) {
        const auto at = xlsxcellpos(ref);
        return at ? xlsxref(at->first + shift, at->second) : QString();
    };
    for (XlsxCell c : from.cells) {
        c.ref = moved(c.ref);
        if (!c.ref.isEmpty()) to.cells << c;
    }
    for (const QString& m : from.merges) {
        const QString a = moved(m.section(QLatin1Char(':'), 0, 0)), b = moved(m.section(QLatin1Char(':'), 1, 1));
        if (!a.isEmpty() && !b.isEmpty()) to.merges << a + QLatin1Char(':') + b;
    }
    for (XlsxRowHeight h : from.heights) {
        h.row += shift;
        to.heights << h;
    }
    // Widths column by column, the wider kept.
    QMap<int, double> widths;
    for (const QList<XlsxColumns>* list : {&std::as_const(to.widths), &from.widths})
        for (const XlsxColumns& w : *list)
            for (int c = w.first; c <= w.last && c - w.first < 16384; ++c) widths[c] = qMax(widths.value(c), w.width);
    to.widths.clear();
    for (auto it = widths.cbegin(); it != widths.cend(); ++it) to.widths << XlsxColumns{it.key(), it.key(), it.value()};
}

QString xlsxref(int row, int col) {
    // Written backwards from the end of a buffer: digits, then letters.
    char16_t buf[32];
    char16_t* p = buf + 32;
    qint64 n = qint64(row) + 1;
    const bool negative = n < 0;
    if (negative) n = -n;
    do {
        *--p = char16_t(u'0' + n % 10);
        n /= 10;
    } while (n > 0);
    if (negative) *--p = u'-';
    for (qint64 c = qint64(col) + 1; c > 0; c = (c - 1) / 26) *--p = char16_t(u'A' + (c - 1) % 26);
    return QString(reinterpret_cast<const QChar*>(p), buf + 32 - p);
}

QString dumpxlsx(const QList<XlsxSheetContent>& sheets) {
    QString out;
    for (const XlsxSheetContent& s : sheets) {
        out += QStringLiteral("sheet ") + s.name + QLatin1Char('\n');
        for (const QString& m : s.merges) out += QStringLiteral("merge ") + m + QLatin1Char('\n');
        for (const XlsxCell& c : s.cells) {
            if (!c.number && c.value.isEmpty()) continue;
            QString v = c.value;
            v.replace(QLatin1Char('\\'), QLatin1String("\\\\")).replace(QLatin1Char('\n'), QLatin1String("\\n"));
            out += c.ref + (c.number ? QStringLiteral(" n ") : QStringLiteral(" s ")) + v + QLatin1Char('\n');
        }
    }
    return out;
}

}  // namespace gj::reports
