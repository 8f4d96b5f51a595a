#include "project/workbook_extent.h"

#include <QList>
#include <algorithm>

namespace gj::project {
namespace {

constexpr quint32 kEnd = 0xFFFFFFFE;
constexpr qint64 kFreeCells = 1000000;  // the room any sheet may take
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
        sectors = (file.size() - 512) / sector;
        if (!readfat()) return std::nullopt;
        const auto dir = chain(le32(file, 48));
        if (!dir) return std::nullopt;
        std::optional<Stream> root;
        for (const qint64 s : *dir)
            for (qint64 e = 0; e + 128 <= sector; e += 128) {
                const qint64 at = s + e;
                const int type = uchar(file.at(at + 66));
                const int namebytes = le16(file, at + 64);
                if (namebytes < 2 || namebytes > 64) continue;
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
                if (size >= le32(file, 56)) return regular(start, size);
                return root ? mini(*root, start, size) : std::nullopt;
            }
        return std::nullopt;
    }

private:
    const QByteArray& file;
    qint64 sector = 0, sectors = 0;
    QList<quint32> fat;

    qint64 sectorat(quint32 s) const { return 512 + qint64(s) * sector; }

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
        return Stream{*sectorsof, sector, size};
    }

    std::optional<Stream> mini(const Stream& ministream, quint32 start, qint64 size) const {
        const auto minifat = regular(le32(file, 60), qint64(le32(file, 64)) * sector);
        if (!minifat) return std::nullopt;
        const qint64 entries = minifat->size / 4;
        Stream out{{}, 64, size};
        for (quint32 m = start; m != kEnd; m = le32(file, minifat->at(qint64(m) * 4))) {
            if (qint64(m) >= entries || (qint64(m) + 1) * 64 > ministream.size || out.pieces.size() > entries)
                return std::nullopt;
            out.pieces << ministream.at(qint64(m) * 64);
        }
        if (qint64(out.pieces.size()) * 64 < size) return std::nullopt;
        return out;
    }
};

// The records of a worksheet that hold cells, by their first row and column.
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

// One worksheet as its records give it.
struct Sheet {
    qint64 dimension = -1;  // the stream offset of the DIMENSION body
    int dimensionsize = 0;
    qint64 claimedrows = 0, claimedcols = 0;
    qint64 rows = 0, cols = 0, cells = 0;
};

}  // namespace

WorkbookExtent fitworkbookextent(const QByteArray& file, const QString& shown) {
    WorkbookExtent out;
    const std::optional<Stream> stream = Compound(file).workbook();
    if (!stream) return out;
    QByteArray bytes(stream->size, Qt::Uninitialized);
    for (qint64 i = 0; i < stream->size; i += stream->piece)
        std::copy_n(file.constData() + stream->pieces[qsizetype(i / stream->piece)],
                    std::min(stream->piece, stream->size - i), bytes.data() + i);
    QList<Sheet> sheets;
    std::optional<Sheet> sheet;
    for (qint64 pos = 0; pos + 4 <= bytes.size();) {
        const quint16 type = le16(bytes, pos), size = le16(bytes, pos + 2);
        const qint64 body = pos + 4;
        pos = body + size;
        if (pos > bytes.size()) break;  // cut off: what came before counts
        if ((type & 0x00FF) == 0x09 && size >= 4) {  // BOF: a worksheet's starts a sheet
            sheet.reset();
            if (le16(bytes, body + 2) == 0x0010) sheet = Sheet{};
            continue;
        }
        if (!sheet) continue;
        if (type == 0x000A) {  // EOF
            sheets << *sheet;
            sheet.reset();
        } else if (type == 0x0200 && (size == 14 || size == 10)) {
            sheet->dimension = body;
            sheet->dimensionsize = size;
            sheet->claimedrows = size == 14 ? qint64(le32(bytes, body + 4)) : le16(bytes, body + 2);
            sheet->claimedcols = le16(bytes, body + (size == 14 ? 10 : 6));
        } else if (isonecell(type) && size >= 4) {
            sheet->rows = std::max<qint64>(sheet->rows, le16(bytes, body) + 1);
            sheet->cols = std::max<qint64>(sheet->cols, le16(bytes, body + 2) + 1);
            ++sheet->cells;
        } else if ((type == 0x00BD || type == 0x00BE) && size >= 6) {  // MULRK, MULBLANK
            const qint64 first = le16(bytes, body + 2), last = le16(bytes, body + size - 2);
            if (last < first) continue;
            sheet->rows = std::max<qint64>(sheet->rows, le16(bytes, body) + 1);
            sheet->cols = std::max<qint64>(sheet->cols, last + 1);
            sheet->cells += last - first + 1;
        }
    }
    if (sheet) sheets << *sheet;  // a sheet the stream cuts off
    bool fitted = false;
    QByteArray copy = file;
    for (qsizetype n = 0; n < sheets.size(); ++n) {
        const Sheet& s = sheets[n];
        if (s.rows * s.cols > std::max(kFreeCells, kRoomPerCell * s.cells)) {
            out.refusal = QStringLiteral("Excel文件[%1]的第%2个工作表只有%3个单元格，却占了%4行%5列：文件已损坏，未读取。")
                              .arg(shown)
                              .arg(n + 1)
                              .arg(s.cells)
                              .arg(s.rows)
                              .arg(s.cols);
            return out;
        }
        if (s.dimension < 0 || (s.claimedrows <= std::max<qint64>(s.rows, 1) && s.claimedcols <= std::max<qint64>(s.cols, 1)))
            continue;
        // DIMENSION: first row, last row + 1, first column, last column + 1
        // (rows in 32 bits from BIFF8 on), then a reserved word.
        QByteArray dimension;
        const auto put = [&dimension](qint64 value, int bytes) {
            for (int k = 0; k < bytes; ++k) dimension += char((value >> (8 * k)) & 0xFF);
        };
        const int rowbytes = s.dimensionsize == 14 ? 4 : 2;
        put(0, rowbytes);
        put(std::max<qint64>(s.rows, 1), rowbytes);
        put(0, 2);
        put(std::max<qint64>(s.cols, 1), 2);
        put(0, 2);
        for (qsizetype k = 0; k < dimension.size(); ++k) copy[stream->at(s.dimension + k)] = dimension[k];
        fitted = true;
    }
    if (fitted) out.fitted = copy;
    return out;
}

}  // namespace gj::project
