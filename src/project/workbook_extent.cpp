#include "project/workbook_extent.h"

#include <QList>
#include <QSet>
#include <cstring>
#include <algorithm>

namespace gj::project {
namespace {

constexpr quint32 kEnd = 0xFFFFFFFE;
constexpr qint64 kFreeCells = 100000;  // the room any sheet may take
constexpr qint64 kRoomPerCell = 16;     // and beyond it, per cell held

quint32 le32(const QByteArray& b, qint64 at) {
    const auto* p = reinterpret_cast<const uchar*>(b.constData() + at);
    return quint32(p[0]) | quint32(p[1]) << 8 | quint32(p[2]) << 16 | quint32(p[3]) << 24;
}
quint16 le16(const QByteArray& b, qint64 at) {
    const auto* p = reinterpret_cast<const uchar*>(b.constData() + at);
    return quint16(p[0] | p[1] << 8);
}

// A stream of the compound file: where each of its pieces (sectors or
// mini sectors) lies in the file.
struct Stream {
    QString name;
    QList<qint64> pieces;
    qint64 piece = 0;
    qint64 size = 0;
    qint64 at(qint64 offset) const { return pieces[qsizetype(offset / piece)] + offset % piece; }
};

class Compound {
public:
    explicit Compound(const QByteArray& f) : file(f) {}

    // The stream "Workbook" (or "Book" of older versions).
    std::optional<Stream> workbook() {
        static const QByteArray signature = QByteArrayLiteral("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1");
        if (file.size() < 512 || !file.startsWith(signature)) return std::nullopt;
        const int shift = le16(file, 30), minishift = le16(file, 32);
        if ((shift != 9 && shift != 12) || minishift != 6) return std::nullopt;
        sector = qint64(1) << shift;
        // The header takes the first sector (512 bytes of it are used).
        sectors = file.size() / sector - 1;
        if (!readfat()) return std::nullopt;
        const auto dir = chain(le32(file, 48));
        if (!dir) return std::nullopt;
        std::optional<Stream> root;
        for (const qint64 s : *dir)
            for (qint64 e = 0; e + 128 <= sector; e += 128) {
                const qint64 at = s + e;
                const int type = uchar(file.at(at + 66));
                const int namebytes = le16(file, at + 64);
                if (namebytes > 64) return std::nullopt;  // a name running past its entry
                if (namebytes < 2) continue;
                const QString name = QString::fromUtf16(reinterpret_cast<const char16_t*>(file.constData() + at),
                                                        namebytes / 2 - 1);
                const quint32 start = le32(file, at + 116);
                const qint64 size = le32(file, at + 120);
                if (type == 5 && !root) {
                    root = regular(start, size);
                    if (!root) return std::nullopt;
                    continue;
                }
                if (type != 2 || (name != QLatin1String("Workbook") && name != QLatin1String("Book"))) continue;
                std::optional<Stream> found =
                    size >= le32(file, 56) ? regular(start, size) : root ? mini(*root, start, size) : std::nullopt;
                if (found) found->name = name;
                return found;
            }
        return std::nullopt;
    }

private:
    const QByteArray& file;
    qint64 sector = 0, sectors = 0;
    QList<quint32> fat;

    qint64 sectorat(quint32 s) const { return (qint64(s) + 1) * sector; }

    bool readfat() {
        QList<quint32> fatsectors;
        for (int k = 0; k < 109; ++k) fatsectors << le32(file, 76 + 4 * k);
        quint32 more = le32(file, 68);
        for (qint64 hops = 0; more < sectors && hops <= sectors; ++hops) {
            for (qint64 k = 0; k + 1 < sector / 4; ++k) fatsectors << le32(file, sectorat(more) + 4 * k);
            more = le32(file, sectorat(more) + sector - 4);
        }
        const quint32 count = le32(file, 44);
        if (count > quint32(fatsectors.size())) return false;
        for (quint32 k = 0; k < count; ++k) {
            if (fatsectors[k] >= sectors) return false;
            for (qint64 e = 0; e < sector; e += 4) fat << le32(file, sectorat(fatsectors[k]) + e);
        }
        return true;
    }

    // The file offsets of the sectors of a chain; nullopt for a chain that
    // leaves the file or runs in a circle.
    std::optional<QList<qint64>> chain(quint32 s) const {
        QList<qint64> out;
        for (; s != kEnd; s = fat[qsizetype(s)]) {
            if (s >= sectors || s >= quint32(fat.size()) || out.size() > sectors) return std::nullopt;
            out << sectorat(s);
        }
        return out;
    }

    std::optional<Stream> regular(quint32 start, qint64 size) const {
        const auto sectorsof = chain(start);
        if (!sectorsof || qint64(sectorsof->size()) * sector < size) return std::nullopt;
        return Stream{{}, *sectorsof, sector, size};
    }

    std::optional<Stream> mini(const Stream& ministream, quint32 start, qint64 size) const {
        const auto minifat = regular(le32(file, 60), qint64(le32(file, 64)) * sector);
        if (!minifat) return std::nullopt;
        const qint64 entries = minifat->size / 4;
        Stream out{{}, {}, 64, size};
        for (quint32 m = start; m != kEnd; m = le32(file, minifat->at(qint64(m) * 4))) {
            if (qint64(m) >= entries || (qint64(m) + 1) * 64 > ministream.size || out.pieces.size() > entries)
                return std::nullopt;
            out.pieces << ministream.at(qint64(m) * 64);
        }
        if (qint64(out.pieces.size()) * 64 < size) return std::nullopt;
        return out;
    }
};

void put16(QByteArray& b, quint32 v) {
    b.append(char(v & 0xFF));
    b.append(char((v >> 8) & 0xFF));
}
void put32(QByteArray& b, quint32 v) {
    put16(b, v & 0xFFFF);
    put16(b, v >> 16);
}

// A compound file of 512-byte sectors holding the one stream `name` with
// `stream` as its bytes, laid out as the format asks and nothing more: the
// allocation table (with its extension sectors when it needs more than the
// header's 109), the directory (the root first), and the stream in the mini
// stream when it is under the 4096-byte cutoff, else in sectors of its own.
QByteArray compoundfile(const QString& name, const QByteArray& stream) {
    constexpr quint32 kSector = 512, kPerSector = kSector / 4, kFree = 0xFFFFFFFF, kFatSector = 0xFFFFFFFD,
                      kDifSector = 0xFFFFFFFC, kCutoff = 4096, kMini = 64;
    const bool mini = quint32(stream.size()) < kCutoff;
    const auto sectorsfor = [](qint64 bytes, qint64 unit) { return quint32((bytes + unit - 1) / unit); };
    const quint32 minisectors = mini ? sectorsfor(stream.size(), kMini) : 0;
    const quint32 ministreamsectors = sectorsfor(qint64(minisectors) * kMini, kSector);
    // The directory, then the mini stream's allocation table and the mini
    // stream, or the stream itself.
    const quint32 datasectors =
        1 + (mini ? (minisectors ? 1 + ministreamsectors : 0) : sectorsfor(stream.size(), kSector));
    quint32 nfat = 1, ndif = 0;
    for (;;) {
        ndif = nfat > 109 ? (nfat - 109 + kPerSector - 2) / (kPerSector - 1) : 0;
        if (qint64(nfat) * kPerSector >= qint64(nfat) + ndif + datasectors) break;
        ++nfat;
    }
    QList<quint32> fat;
    for (quint32 k = 0; k < nfat; ++k) fat << kFatSector;
    for (quint32 k = 0; k < ndif; ++k) fat << kDifSector;
    const auto chain = [&fat](quint32 count) {
        const quint32 first = quint32(fat.size());
        for (quint32 k = 0; k < count; ++k) fat << (k + 1 < count ? first + k + 1 : kEnd);
        return count ? first : kEnd;
    };
    const quint32 dirstart = chain(1);
    quint32 minifatstart = kEnd, ministart = kEnd, streamstart = kEnd;
    QByteArray body = stream;
    if (mini) {
        if (minisectors) {
            minifatstart = chain(1);
            ministart = chain(ministreamsectors);
            streamstart = 0;
        }
        body.append(QByteArray(qsizetype(minisectors) * kMini - stream.size(), '\0'));
    } else {
        streamstart = chain(sectorsfor(stream.size(), kSector));
    }
    while (quint32(fat.size()) < nfat * kPerSector) fat << kFree;

    const auto entry = [](const QString& entryname, int type, quint32 child, quint32 start, quint32 size) {
        QByteArray e(reinterpret_cast<const char*>(entryname.utf16()), entryname.size() * 2);
        e.append(QByteArray(64 - e.size(), '\0'));
        put16(e, quint32(entryname.size() + 1) * 2);
        e.append(char(type));
        e.append(char(1));  // black, in a tree of one
        put32(e, kFree);
        put32(e, kFree);
        put32(e, child);
        e.append(QByteArray(16 + 4 + 16, '\0'));  // class, state bits, times
        put32(e, start);
        put32(e, size);
        put32(e, 0);
        return e;
    };
    QByteArray unused(64 + 2 + 2, '\0');
    put32(unused, kFree);
    put32(unused, kFree);
    put32(unused, kFree);
    unused.append(QByteArray(128 - unused.size(), '\0'));
    const QByteArray directory = entry(QStringLiteral("Root Entry"), 5, 1, ministart, minisectors * kMini) +
                                 entry(name, 2, kFree, streamstart, quint32(stream.size())) + unused + unused;

    QByteArray out = QByteArrayLiteral("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1") + QByteArray(16, '\0');
    for (const quint32 v : {0x3Eu, 3u, 0xFFFEu, 9u, 6u}) put16(out, v);
    out.append(QByteArray(6, '\0'));
    for (const quint32 v :
         {0u, nfat, dirstart, 0u, kCutoff, minifatstart, minisectors ? 1u : 0u, ndif ? nfat : kEnd, ndif})
        put32(out, v);
    for (quint32 k = 0; k < 109; ++k) put32(out, k < nfat ? k : kFree);
    // The sectors in their order: allocation table, its extension, then the
    // chains as they were handed out.
    for (const quint32 v : fat) put32(out, v);
    for (quint32 d = 0; d < ndif; ++d) {
        for (quint32 k = 0; k + 1 < kPerSector; ++k) {
            const quint32 index = 109 + d * (kPerSector - 1) + k;
            put32(out, index < nfat ? index : kFree);
        }
        put32(out, d + 1 < ndif ? nfat + d + 1 : kEnd);
    }
    out += directory;
    if (mini && minisectors)
        for (quint32 k = 0; k < kPerSector; ++k) put32(out, k + 1 < minisectors ? k + 1 : k < minisectors ? kEnd : kFree);
    out += body;
    out.append(QByteArray(qsizetype((kSector - (out.size() - 512) % kSector) % kSector), '\0'));
    return out;
}

// The texts of a workbook as freexl reads them: it copies a string by the
// length the file gives, from a record buffer of 8224 bytes, without
// comparing the length with the record's. These say whether each string
// lies within its record, as a sound file's always does.

// A string's option flags and what follows them (rich-text run count, size
// of extended data), then its characters: whether they end by `end`;
// `after` is where the string's run and extended data end.
bool unicodefits(const QByteArray& b, qint64 at, qint64 end, qint64 chars, qint64* after = nullptr) {
    if (at >= end) return false;
    const uchar flags = uchar(b[at]);
    qint64 p = at + 1, extra = 0;
    if (flags & 0x08) {
        if (p + 2 > end) return false;
        extra += 4 * qint64(le16(b, p));
        p += 2;
    }
    if (flags & 0x04) {
        if (p + 4 > end) return false;
        extra += le32(b, p);
        p += 4;
    }
    p += chars * ((flags & 0x01) ? 2 : 1);
    if (p > end) return false;
    if (after) *after = p + extra;
    return true;
}

// LABEL and FORMAT records, in BIFF8 (`biff8`) or BIFF5.
bool textrecordfits(const QByteArray& b, quint16 type, qint64 body, qint64 size, bool biff8) {
    const qint64 end = body + size;
    if (type == 0x0204) {  // LABEL: row, column, format, length, text
        if (size < 8) return false;
        const qint64 chars = le16(b, body + 6);
        return biff8 ? unicodefits(b, body + 8, end, chars) : chars > 0 && body + 8 + chars <= end;
    }
    // FORMAT: its number, then its text (BIFF5: a byte of length, and freexl
    // takes the first character for the length, so it must not be 0)
    if (biff8) return size >= 5 && unicodefits(b, body + 4, end, le16(b, body + 2));
    return size >= 4 && uchar(b[body + 3]) != 0;
}

// The shared string table: the SST record and the CONTINUE records right
// after it, as (body, size). A string may continue into the next record
// (with an option byte of its own there), but must end in it, with its
// run and extended data; a string's head never straddles two records.
bool sharedstringsfit(const QByteArray& b, const QList<std::pair<qint64, qint64>>& records) {
    if (records.isEmpty()) return true;
    if (records.front().second < 8) return false;
    const quint32 count = le32(b, records.front().first + 4);
    qsizetype rec = 0;
    const auto end = [&](qsizetype r) { return records[r].first + records[r].second; };
    qint64 pos = records.front().first + 8;
    for (quint32 i = 0; i < count; ++i) {
        if (pos == end(rec)) {
            if (++rec == records.size()) return true;
            pos = records[rec].first;
        }
        if (pos + 3 > end(rec)) return false;
        const qint64 chars = le16(b, pos);
        qint64 after = 0;
        if (unicodefits(b, pos + 2, end(rec), chars, &after)) {
            if (after <= end(rec)) {
                pos = after;
                continue;
            }
            // Run or extended data running into the next record: freexl
            // skips it there.
            const qint64 spill = after - end(rec);
            if (++rec == records.size()) return true;
            if (spill > records[rec].second) return false;
            pos = records[rec].first + spill;
            continue;
        }
        // The characters go on in the next record.
        const uchar flags = uchar(b[pos + 2]);
        qint64 p = pos + 3 + ((flags & 0x08) ? 2 : 0) + ((flags & 0x04) ? 4 : 0);
        if (p > end(rec)) return false;
        qint64 extra = ((flags & 0x08) ? 4 * qint64(le16(b, pos + 3)) : 0) +
                       ((flags & 0x04) ? qint64(le32(b, p - 4)) : 0);
        const int width = (flags & 0x01) ? 2 : 1;
        if ((end(rec) - p) % width) return false;
        const qint64 left = chars - (end(rec) - p) / width;
        if (++rec == records.size()) return false;
        p = records[rec].first;
        if (p >= end(rec)) return false;
        p += 1 + left * ((uchar(b[p]) & 0x01) ? 2 : 1);
        if (p + extra > end(rec)) return false;
        pos = p + extra;
    }
    return true;
}

// The records of a substream that hold cells, by their first row and column.
bool isonecell(quint16 type) {
    switch (type) {
        case 0x0203:  // NUMBER
        case 0x00FD:  // LABELSST
        case 0x027E:  // RK
        case 0x0201:  // BLANK
        case 0x0006:  // FORMULA
        case 0x0204:  // LABEL
        case 0x0205:  // BOOLERR
        case 0x00D6:  // RSTRING
            return true;
        default:
            return false;
    }
}

// The number an RK value stands for.
double rkvalue(quint32 rk) {
    double v = 0;
    if (rk & 0x02) {
        v = double(qint32(rk) >> 2);
    } else {
        const quint64 bits = quint64(rk & 0xFFFFFFFC) << 32;
        std::memcpy(&v, &bits, sizeof v);
    }
    return (rk & 0x01) ? v / 100 : v;
}

// One substream (the workbook's globals, a worksheet, a chart) as its
// records give it: freexl sets the cells of whichever of them the workbook's
// sheet list points at aside by its DIMENSION records, one array per record.
struct Substream {
    QList<qint64> dimensions;  // stream offsets of the DIMENSION bodies
    QList<int> dimensionsizes;
    qint64 claimedrows = 0, claimedcols = 0;
    qint64 rows = 0, cols = 0, cells = 0;
};

// A number cell: where its format (XF) index lies in the stream, and its value.
struct NumberCell {
    qint64 xfat = 0;
    double value = 0;
};

// The last day a date format can show (9999-12-31): freexl turns a date
// into text a day at a time, so a number far past it in a date format
// costs it billions of steps.
constexpr double kLastDate = 2958465;
// freexl keeps the formats of this many XF records.
constexpr qint64 kMostFormats = 8192;

}  // namespace

WorkbookExtent fitworkbookextent(const QByteArray& file, const QString& shown) {
    WorkbookExtent out;
    const auto refuse = [&out](const QString& why) {
        out.refusal = why;
        return out;
    };
    const QString damaged = QStringLiteral("Excel文件已损坏: %1").arg(shown);
    // Only compound files (Excel 97 and later, and Excel 5/95) are read: the
    // bare record streams of the Excel 2–4 era are not.
    static const QByteArray signature = QByteArrayLiteral("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1");
    if (!file.startsWith(signature)) return refuse(QStringLiteral("不能读取Excel文件: %1").arg(shown));
    const std::optional<Stream> stream = Compound(file).workbook();
    if (!stream) return refuse(damaged);
    QByteArray bytes(stream->size, Qt::Uninitialized);
    for (qint64 i = 0; i < stream->size; i += stream->piece)
        std::copy_n(file.constData() + stream->pieces[qsizetype(i / stream->piece)],
                    std::min(stream->piece, stream->size - i), bytes.data() + i);

    QList<Substream> substreams;
    QList<quint16> xfformats;   // the format of each XF record, in order
    QSet<quint16> ownformats;   // formats the file defines (any may be a date)
    QList<NumberCell> numbers;
    std::optional<Substream> current;
    std::optional<bool> biff8;  // from the first BOF's version
    QList<std::pair<qint64, qint64>> sharedstrings;
    quint16 previous = 0;  // the type of the last record that was no CONTINUE
    for (qint64 pos = 0; pos + 4 <= bytes.size();) {
        const quint16 type = le16(bytes, pos), size = le16(bytes, pos + 2);
        const qint64 body = pos + 4;
        pos = body + size;
        if (pos > bytes.size()) break;  // cut off: what came before counts
        if (type == 0x003C) {  // CONTINUE
            if (previous == 0x00FC) sharedstrings << std::pair{body, qint64(size)};
            continue;
        }
        previous = type;
        if (type == 0x00FC) {  // SST: one per workbook
            if (!sharedstrings.isEmpty()) return refuse(damaged);
            sharedstrings << std::pair{body, qint64(size)};
            continue;
        }
        if (type == 0x0809 || ((type & 0x00FF) == 0x09 && size >= 4)) {  // BOF
            if (!biff8) biff8 = le16(bytes, body) == 0x0600;
            if (current) substreams << *current;
            current = Substream{};
            continue;
        }
        if ((type == 0x0204 || type == 0x041E) && !textrecordfits(bytes, type, body, size, biff8.value_or(true)))
            return refuse(damaged);
        if (!current) continue;
        if (type == 0x000A) {  // EOF
            substreams << *current;
            current.reset();
        } else if (type == 0x00E0 && size >= 4) {  // XF
            xfformats << le16(bytes, body + 2);
        } else if (type == 0x041E && size >= 2) {  // FORMAT
            ownformats.insert(le16(bytes, body));
        } else if (type == 0x0200) {
            current->dimensions << body;
            current->dimensionsizes << size;
            if (size == 14 || size == 10) {
                current->claimedrows = size == 14 ? qint64(le32(bytes, body + 4)) : le16(bytes, body + 2);
                current->claimedcols = le16(bytes, body + (size == 14 ? 10 : 6));
            }
        } else if (isonecell(type) && size >= 4) {
            current->rows = std::max<qint64>(current->rows, le16(bytes, body) + 1);
            current->cols = std::max<qint64>(current->cols, le16(bytes, body + 2) + 1);
            ++current->cells;
            if (type == 0x0203 && size >= 14) {
                double v = 0;
                std::memcpy(&v, bytes.constData() + body + 6, sizeof v);
                numbers << NumberCell{body + 4, v};
            } else if (type == 0x027E && size >= 10) {
                numbers << NumberCell{body + 4, rkvalue(le32(bytes, body + 6))};
            } else if (type == 0x0006 && size >= 14 && le16(bytes, body + 12) != 0xFFFF) {
                double v = 0;
                std::memcpy(&v, bytes.constData() + body + 6, sizeof v);
                numbers << NumberCell{body + 4, v};
            }
        } else if ((type == 0x00BD || type == 0x00BE) && size >= 6) {  // MULRK, MULBLANK
            // Row, first column, a format (and an RK value) per cell, last
            // column: the cells counted are the ones the record holds.
            const qint64 first = le16(bytes, body + 2), last = le16(bytes, body + size - 2);
            const qint64 held = (size - 6) / (type == 0x00BD ? 6 : 2);
            if (last < first || last - first + 1 != held) return refuse(damaged);
            current->rows = std::max<qint64>(current->rows, le16(bytes, body) + 1);
            current->cols = std::max<qint64>(current->cols, last + 1);
            current->cells += held;
            if (type == 0x00BD)
                for (qint64 at = body + 4; at + 6 <= body + size - 2; at += 6)
                    numbers << NumberCell{at, rkvalue(le32(bytes, at + 2))};
        }
    }
    if (current) substreams << *current;  // a substream the stream cuts off
    if (!sharedstringsfit(bytes, sharedstrings)) return refuse(damaged);

    // The room the sheets take, each and together, against the cells they hold.
    qint64 room = 0, cells = 0;
    for (qsizetype n = 0; n < substreams.size(); ++n) {
        const Substream& s = substreams[n];
        // Each DIMENSION record would take its own room; an .xls sheet has
        // at most 65,536 rows of 256 columns.
        if (s.dimensions.size() > 1 || s.rows > 65536 || s.cols > 256) return refuse(damaged);
        if (s.rows * s.cols > std::max(kFreeCells, kRoomPerCell * s.cells))
            return refuse(QStringLiteral("Excel文件[%1]的第%2个工作表只有%3个单元格，却占了%4行%5列：文件已损坏，未读取。")
                              .arg(shown)
                              .arg(n)
                              .arg(s.cells)
                              .arg(s.rows)
                              .arg(s.cols));
        room += std::max<qint64>(s.rows, 1) * std::max<qint64>(s.cols, 1);
        cells += s.cells;
    }
    if (room > std::max(kFreeCells, kRoomPerCell * cells)) return refuse(damaged);
    if (xfformats.size() > kMostFormats) return refuse(damaged);

    // Each DIMENSION record cut down to the cells its substream holds:
    // first row, last row + 1, first column, last column + 1 (rows in 32
    // bits from BIFF8 on), then a reserved word.
    for (const Substream& s : substreams) {
        if (s.dimensions.isEmpty()) continue;
        const int size = s.dimensionsizes.front();
        if (size != 14 && size != 10) return refuse(damaged);
        if (s.claimedrows <= std::max<qint64>(s.rows, 1) && s.claimedcols <= std::max<qint64>(s.cols, 1)) continue;
        QByteArray dimension;
        const auto put = [&dimension](qint64 value, int count) {
            for (int k = 0; k < count; ++k) dimension += char((value >> (8 * k)) & 0xFF);
        };
        const int rowbytes = size == 14 ? 4 : 2;
        put(0, rowbytes);
        put(std::max<qint64>(s.rows, 1), rowbytes);
        put(0, 2);
        put(std::max<qint64>(s.cols, 1), 2);
        put(0, 2);
        std::copy(dimension.cbegin(), dimension.cend(), bytes.begin() + s.dimensions.front());
    }

    // A number past the last date in a format that may be a date (a built-in
    // date or time format, or any the file defines) is shown in a format
    // that is no date.
    const auto maybedate = [&](quint16 xf) {
        if (xf >= xfformats.size()) return false;
        const quint16 f = xfformats[xf];
        return (f >= 14 && f <= 22) || (f >= 45 && f <= 47) || ownformats.contains(f);
    };
    std::optional<quint16> plain;
    for (qsizetype k = 0; k < xfformats.size(); ++k)
        if (!maybedate(quint16(k))) {
            plain = quint16(k);
            break;
        }
    for (const NumberCell& c : numbers) {
        if (!(c.value > kLastDate) || !maybedate(le16(bytes, c.xfat))) continue;
        if (!plain) return refuse(damaged);
        bytes[c.xfat] = char(*plain & 0xFF);
        bytes[c.xfat + 1] = char(*plain >> 8);
    }

    // freexl reads the container its own way (it takes the mini stream's
    // cutoff, chains and directory names on trust): it gets a compound file
    // of the one stream read here, so it reads exactly what was measured.
    out.fitted = compoundfile(stream->name, bytes);
    return out;
}

}  // namespace gj::project
