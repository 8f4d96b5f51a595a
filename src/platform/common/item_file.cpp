/*
 * Turns the bytes of a small text file into a list of items. Decoding tries strict UTF-8, then
 * GBK, then UTF-8 with replacement characters; splitting then walks the text once, cutting at
 * commas and line ends. No step reports an error: an unreadable file gives an empty list.
 */
#include "platform/common/item_file.h"

#include <iconv.h>

#include <QFile>
#include <QStringDecoder>
#include <optional>

namespace gj::common {
namespace {

std::optional<QString> fromGbk(const QByteArray& bytes) {
    iconv_t cd = iconv_open("UTF-8", "GBK");
    if (cd == reinterpret_cast<iconv_t>(-1)) return std::nullopt;
    // A two-byte GBK character becomes at most three UTF-8 bytes and ASCII stays one, so double
    // the input is enough room.
    QByteArray out(bytes.size() * 2 + 4, Qt::Uninitialized);
    char* in = const_cast<char*>(bytes.constData());
    size_t inLeft = size_t(bytes.size());
    char* outPtr = out.data();
    size_t outLeft = size_t(out.size());
    // Any invalid or cut-off sequence fails the whole conversion, so the caller never gets half a
    // text.
    const bool ok = iconv(cd, &in, &inLeft, &outPtr, &outLeft) != size_t(-1) && inLeft == 0;
    iconv_close(cd);
    if (!ok) return std::nullopt;
    out.truncate(out.size() - qsizetype(outLeft));
    return QString::fromUtf8(out);
}

bool isBlank(QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); }
bool isLineEnd(QChar c) { return c == QLatin1Char('\n') || c == QLatin1Char('\r'); }

// Moves past one line end (\r\n, \n or \r).
void skipLineEnd(const QString& text, qsizetype& i) {
    // Testing \r before \n makes \r\n a single line end.
    if (i < text.size() && text.at(i) == QLatin1Char('\r')) ++i;
    if (i < text.size() && text.at(i) == QLatin1Char('\n')) ++i;
}

}  // namespace

QString decodetextfile(const QByteArray& raw) {
    QByteArray bytes = raw;
    if (bytes.startsWith("\xEF\xBB\xBF")) bytes.remove(0, 3);
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(bytes);
    // Read only after the QString is built, since the decoder converts, and notes errors, at that
    // point.
    if (!utf8.hasError()) return text;
    if (auto gbk = fromGbk(bytes)) return *gbk;
    return QString::fromUtf8(bytes);
}

// Each pass takes one item and its delimiter. The text a, "b,c" followed by an empty line and d
// gives four items: a / b,c / empty / d.
QStringList splititems(const QString& text, int maxItems) {
    QStringList items;
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n && (maxItems < 0 || items.size() < maxItems)) {
        while (i < n && isBlank(text.at(i))) ++i;
        QString item;
        if (i < n && text.at(i) == QLatin1Char('"')) {
            // A quoted item runs to its closing quote, commas included;
            // whatever follows up to the delimiter is dropped.
            const qsizetype close = text.indexOf(QLatin1Char('"'), i + 1);
            // Without a closing quote the item takes the rest of the text, line ends included.
            const qsizetype end = close < 0 ? n : close;
            item = text.mid(i + 1, end - i - 1);
            i = close < 0 ? n : close + 1;
            while (i < n && text.at(i) != QLatin1Char(',') && !isLineEnd(text.at(i))) ++i;
        } else {
            const qsizetype start = i;
            while (i < n && text.at(i) != QLatin1Char(',') && !isLineEnd(text.at(i))) ++i;
            item = text.mid(start, i - start);
            while (!item.isEmpty() && isBlank(item.back())) item.chop(1);
        }
        items << item;
        if (i < n && text.at(i) == QLatin1Char(',')) {
            ++i;
            // A comma closing a line: the line end belongs to it.
            qsizetype j = i;
            while (j < n && isBlank(text.at(j))) ++j;
            // Without this step, "a," at a line's end would add an empty item before the next
            // line's first one.
            if (j < n && isLineEnd(text.at(j))) {
                i = j;
                skipLineEnd(text, i);
            }
        } else {
            skipLineEnd(text, i);
        }
    }
    return items;
}

QStringList readitems(const QString& path, int maxItems) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    return splititems(decodetextfile(file.readAll()), maxItems);
}

}  // namespace gj::common
