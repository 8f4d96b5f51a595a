/*
 * Holds a grid's texts, looks, outline and editing state, and tells its listeners of changes by
 * signals. Texts are packed into eight bytes and a kind byte per cell; a row gets cell storage
 * when something is first written to it, and a narrower row is widened on demand. Setters clamp or
 * refuse bad indexes, change the data and then emit; changes of shape are announced before and
 * after. Looks are indexes into one table of styles in the Store, which also keeps the texts
 * shared during a Rebuild and the last subtree ends found. An edit runs from beginEdit to one of
 * the commits or cancelEdit.
 */
#include "platform/grid/grid_data.h"

#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <new>
#include <stdexcept>
#include <string_view>
#include <utility>

#include "platform/numbers/numbers.h"

namespace gj::grid {

namespace {

// A yes/no value of a cell: a number (non-zero is yes) or True/False.
bool yesno(const QString& text, bool* on) {
    double value = 0;
    if (num::isNumeric(text, &value)) {
        *on = value != 0;
        return true;
    }
    const bool yes = text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
    // Any other text is no yes/no value, and *on keeps what the caller put there.
    if (!yes && text.compare(QLatin1String("false"), Qt::CaseInsensitive) != 0) return false;
    *on = yes;
    return true;
}


// Bits of Style::flags. The two colour bits are needed because 0 is also a valid colour value
// (transparent black), so the number alone cannot say that no colour was set.
constexpr quint8 kHasBack = 1;
constexpr quint8 kHasFore = 2;
constexpr quint8 kBold = 4;
constexpr quint8 kUnderline = 8;

// Width of one half-width character of the grid font and the cell padding,
// in twips, for widths given as character counts (header format strings).
constexpr int kCharTwips = 105;
constexpr int kPaddingTwips = 120;

bool isWide(QChar ch) {
    const char16_t u = ch.unicode();
    return (u >= 0x1100 && u <= 0x115F) || (u >= 0x2E80 && u <= 0xA4CF) || (u >= 0xAC00 && u <= 0xD7A3) ||
           (u >= 0xF900 && u <= 0xFAFF) || (u >= 0xFE30 && u <= 0xFE4F) || (u >= 0xFF00 && u <= 0xFF60) ||
           (u >= 0xFFE0 && u <= 0xFFE6);
}

// Counts half-width units: "ab" gives 2 and "单价" gives 4. A character outside the basic plane is
// two surrogates of one unit each, so it comes to 2 as well.
int displayUnits(const QString& text) {
    int n = 0;
    for (QChar ch : text) n += isWide(ch) ? 2 : 1;
    return n;
}

}  // namespace

// ---- Cell storage ----------------------------------------------------------
//
// A big sheet holds millions of cells, most of them empty, short or a
// number, so a cell's text is kept in eight bytes and a kind byte:
//  - empty: no text;
//  - Latin-1: up to eight Latin-1 characters in place;
//  - UTF-16: up to four UTF-16 code units in place;
//  - number: a text that is the shortest form of its value (15 significant
//    digits, as the number formatter writes it) kept as that value;
//  - shared: a counted block of the text's characters (SharedText), held
//    by every cell given that text; texts written while a Rebuild lives
//    share the block of an equal text written before.
// Whatever the kind, a cell gives back exactly the text written into it.
// A cell's colours, alignment, box and font flags are an index into the
// grid's table of styles; pictures and tooltips hang off the row by column.

namespace {

// A text longer than a cell holds in place: how many cells hold it, its
// length and its characters, in one block. (A QString of the cell's own
// took a block for itself and another for its characters: some 50 bytes
// more for each such cell of a million-row import.)
class SharedText {
public:
    // Makes a block with one holder, the caller, who must store the pointer or drop it. The
    // characters follow the object in the same allocation, without a closing zero.
    static SharedText* make(QStringView text) {
        // The length is kept in 32 bits; a longer text is refused here rather than cut.
        if (text.size() > qsizetype(std::numeric_limits<quint32>::max())) throw std::length_error("cell text");
        void* block = ::operator new(sizeof(SharedText) + size_t(text.size()) * sizeof(char16_t));
        auto* s = new (block) SharedText(quint32(text.size()));
        std::memcpy(s->chars(), text.utf16(), size_t(text.size()) * sizeof(char16_t));
        return s;
    }
    // One more holder.
    SharedText* take() {
        // No ordering is needed to add a holder: whoever calls take() already holds the block, so
        // it cannot be freed meanwhile.
        m_holders.fetch_add(1, std::memory_order_relaxed);
        return this;
    }
    // One holder fewer; the last frees the block.
    void drop() {
        // The stronger order makes the last holder see what the others did with the block before
        // it is freed. The block came from ::operator new with extra room, so the destructor is
        // called by hand and the raw memory given back, instead of a plain delete.
        if (m_holders.fetch_sub(1, std::memory_order_acq_rel) == 1) {
            this->~SharedText();
            ::operator delete(this);
        }
    }
    QStringView view() const { return QStringView(chars(), qsizetype(m_size)); }

private:
    explicit SharedText(quint32 size) : m_size(size) {}
    // The object is two 32-bit fields, so the place right behind it is aligned for char16_t.
    char16_t* chars() { return reinterpret_cast<char16_t*>(this + 1); }
    const char16_t* chars() const { return reinterpret_cast<const char16_t*>(this + 1); }
    std::atomic<quint32> m_holders{1};
    quint32 m_size;
};

// A shared cell's eight-byte value is the pointer itself; it may be read this way when the cell's
// kind is kShared and not otherwise.
SharedText* sharedtext(quint64 value) { return reinterpret_cast<SharedText*>(value); }

// The most texts a Rebuild keeps to share: equal texts (names, units,
// features) mostly come round early; a million rows of texts each of its
// own would hold the table of them, some 40 bytes a text, for nothing.
constexpr qsizetype kMostSharedTexts = 1 << 18;

// The high four bits name the kind, the low four the length of a text kept in place: five Latin-1
// characters give 0x15. Numbers and shared texts leave the length bits zero, so their kind byte
// can be compared whole.
enum : quint8 {
    kEmpty = 0x00,
    kLatin1 = 0x10,
    kUtf16 = 0x20,
    kNumber = 0x30,
    kShared = 0x40,
    kTypeMask = 0xF0,
    kLengthMask = 0x0F,
};

// The text of a number kept as its value; n characters into buf.
int numberChars(double value, char* buf, int size) {
    // Rounding to 15 digits hides binary noise: 0.1 + 0.2 comes out as "0.3". A result of 0
    // characters means the buffer was too small.
    const auto res = std::to_chars(buf, buf + size, value, std::chars_format::general, 15);
    return res.ec == std::errc() ? int(res.ptr - buf) : 0;
}

// Whether a text in the formatter's own fixed form: an optional minus,
// a whole part without leading zeros, and a fraction not ending in zero;
// a whole part 0 only with a fraction of at most three leading zeros
// (smaller numbers are written with an exponent).
bool fixedForm(std::string_view t) {
    // Examples: "12.5", "-3" and "0.0001" pass; "012", "12.50", "5." and "0" do not. "0.00001" has
    // four zeros after the point and fails, because the formatter writes it as 1e-05.
    size_t i = t.starts_with('-') ? 1 : 0;
    const size_t whole = i;
    while (i < t.size() && t[i] >= '0' && t[i] <= '9') ++i;
    const size_t wholeEnd = i;
    if (wholeEnd == whole || (t[whole] == '0' && wholeEnd - whole > 1)) return false;
    // A bare zero is refused, and "-0" with it; setNumber treats zero apart.
    if (i == t.size()) return t[whole] != '0';
    if (t[i] != '.' || ++i == t.size()) return false;
    const size_t fraction = i;
    while (i < t.size() && t[i] >= '0' && t[i] <= '9') ++i;
    if (i != t.size() || t.back() == '0') return false;
    if (t[whole] != '0') return true;
    // The last character is known not to be a zero, so the search finds a digit.
    return t.find_first_not_of('0', fraction) - fraction <= 3;
}

// Whether the bytes are the UTF-8 form of the text, so that
// QString::fromUtf8 gives back the text itself. A text with a lone
// surrogate has no such form, and one opening with a byte order mark is
// left to the decoder: both answer false.
bool isUtf8Of(QStringView text, QByteArrayView utf8) {
    // Encodes the text one code point at a time and compares as it goes, so an unchanged cell is
    // recognised without decoding the bytes into a new string. For "中" (U+4E2D) it expects E4 B8
    // AD.
    const auto* b = reinterpret_cast<const unsigned char*>(utf8.data());
    const qsizetype n = utf8.size();
    if (!text.isEmpty() && text.front().unicode() == 0xFEFF) return false;
    qsizetype j = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        char32_t u = text[i].unicode();
        if (QChar::isHighSurrogate(u)) {
            if (i + 1 >= text.size() || !text[i + 1].isLowSurrogate()) return false;
            // The pair is one code point of four bytes; the index steps over its second half here.
            u = QChar::surrogateToUcs4(char16_t(u), text[++i].unicode());
        } else if (QChar::isLowSurrogate(u)) {
            return false;
        }
        unsigned char e[4];
        int len = 0;
        if (u < 0x80) {
            e[len++] = static_cast<unsigned char>(u);
        } else if (u < 0x800) {
            e[len++] = static_cast<unsigned char>(0xC0 | (u >> 6));
            e[len++] = static_cast<unsigned char>(0x80 | (u & 0x3F));
        } else if (u < 0x10000) {
            e[len++] = static_cast<unsigned char>(0xE0 | (u >> 12));
            e[len++] = static_cast<unsigned char>(0x80 | ((u >> 6) & 0x3F));
            e[len++] = static_cast<unsigned char>(0x80 | (u & 0x3F));
        } else {
            e[len++] = static_cast<unsigned char>(0xF0 | (u >> 18));
            e[len++] = static_cast<unsigned char>(0x80 | ((u >> 12) & 0x3F));
            e[len++] = static_cast<unsigned char>(0x80 | ((u >> 6) & 0x3F));
            e[len++] = static_cast<unsigned char>(0x80 | (u & 0x3F));
        }
        // The length is tested first, so memcmp stays within the bytes given.
        if (n - j < len || std::memcmp(b + j, e, size_t(len)) != 0) return false;
        j += len;
    }
    // Bytes left over mean the UTF-8 text goes on after the cell's text ends.
    return j == n;
}

}  // namespace

struct GridData::Style {
    QRgb back = 0;
    QRgb fore = 0;
    quint16 align = 0;
    CheckState check = CheckState::None;
    quint8 flags = 0;  // kHasBack, kHasFore, kBold, kUnderline
    bool operator==(const Style&) const = default;
    // Packs the whole style into 96 bits for the hash: the colours in the first number; alignment,
    // box and flags in the second. A field added to Style must enter the key too, or styleOf would
    // hand out the index of a style that differs in that field.
    std::pair<quint64, quint32> key() const {
        return {quint64(back) << 32 | fore, quint32(align) << 16 | quint32(check) << 8 | flags};
    }
};

struct GridData::Store {
    // Entries are added and never taken out or reordered, so an index held by a cell, or by rows
    // kept aside with keepRows, stays good as long as the Store lives.
    std::vector<Style> styles{Style{}};  // index 0: the plain style
    QHash<std::pair<quint64, quint32>, quint32> styleIndex{{Style{}.key(), 0}};
    int rebuilding = 0;
    // The shared texts written while rebuilding, each held once more here.
    QHash<QStringView, SharedText*> texts;
    // Gives back the table's own holds. A text that cells still hold lives on with them; one whose
    // cells were all overwritten during the rebuild is freed here.
    void forgetTexts() {
        for (SharedText* t : std::as_const(texts)) t->drop();
        texts.clear();
    }
    ~Store() { forgetTexts(); }
    // The last few subtrees whose ends were found: each node and its last
    // row, kept true as rows go in or change below them (rows going in one
    // by one at the end of a node's subtree, and of its children's, then
    // cost no walk each); all forgotten when anything else changes the rows.
    struct Subtree {
        int node = -1;
        int last = -1;
        quint64 used = 0;  // when it was last asked for
    };
    std::array<Subtree, 4> subtrees;
    quint64 asked = 0;

    // The default entries have node -1, which matches no row asked for, and a use count of 0, so
    // they are the first to be replaced.
    void forgetSubtree() { subtrees.fill(Subtree{}); }
    // Null when the node's end is not known. A hit counts as a use, which keeps subtrees asked for
    // again and again in their places.
    const Subtree* keptSubtree(int node) {
        for (Subtree& s : subtrees)
            if (s.node == node) {
                s.used = ++asked;
                return &s;
            }
        return nullptr;
    }
    // Takes the place of the subtree asked for longest ago.
    void keepSubtree(int node, int last) {
        Subtree& s = *std::min_element(subtrees.begin(), subtrees.end(),
                                       [](const Subtree& a, const Subtree& b) { return a.used < b.used; });
        s = {node, last, ++asked};
    }
    // `count` rows with no outline (no node) went in at `pos`.
    void rowsWentIn(int pos, int count) {
        // Rows without a node belong to the node above them. For a node at 5 ending at 9, two rows
        // put in at 10 move the end to 11; put in at 5 they move both, to 7 and 11; put in at 11
        // they change nothing.
        for (Subtree& s : subtrees) {
            if (s.node < 0) continue;
            if (pos <= s.node) s.node += count;
            if (pos <= s.last + 1) s.last += count;
        }
    }
    // Row `row`'s outline is about to become (node, level).
    void outlineChanges(const std::vector<Row>& rows, int row, bool node, int level) {
        // Must run before the row is changed. An end is forgotten when the row is the node itself,
        // when it is the row just behind the subtree (which may now join it), or when it becomes a
        // node inside that is not deeper than the subtree's own and so cuts it short. A deeper
        // node inside leaves the end as it is, which is what makes adding children one by one
        // cheap.
        for (Subtree& s : subtrees) {
            if (s.node < 0 || row < s.node || row > s.last + 1) continue;
            if (row == s.node || row == s.last + 1 || (node && level <= rows[size_t(s.node)].level)) s = Subtree{};
        }
    }

    // Gives the index of an equal style, adding it when new. Adding may move the table, so a Style
    // reference taken before the call must not be used after it.
    quint32 styleOf(const Style& s) {
        const auto key = s.key();
        if (const auto it = styleIndex.constFind(key); it != styleIndex.constEnd()) return *it;
        styles.push_back(s);
        const auto index = quint32(styles.size() - 1);
        styleIndex.insert(key, index);
        return index;
    }
};

// The cells of one row in one block of nine bytes a cell: first all eight-byte values, then all
// kind bytes. With 10 columns the kind of cell 3 is byte 83. Values first keeps them aligned.
// Styles and extras have their own arrays, made when a cell first needs one.
struct GridData::RowCells {
    int cols = 0;
    std::unique_ptr<unsigned char[]> data;  // cols values, then cols kinds
    std::unique_ptr<quint32[]> styles;      // null while every cell is plain
    std::unique_ptr<std::vector<std::pair<int, std::shared_ptr<const Extra>>>> extras;

    // The parentheses zero the block, and zero is kEmpty, so a new row is a row of empty cells.
    explicit RowCells(int n) : cols(n), data(new unsigned char[size_t(n) * 9]()) {}
    ~RowCells() {
        // Shared texts are counted, so each cell must give up its hold before the block goes.
        for (int c = 0; c < cols; ++c) release(c);
    }
    RowCells(const RowCells&) = delete;
    RowCells& operator=(const RowCells&) = delete;

    quint64& value(int c) { return reinterpret_cast<quint64*>(data.get())[c]; }
    quint64 value(int c) const { return reinterpret_cast<const quint64*>(data.get())[c]; }
    quint8& kind(int c) { return data[size_t(cols) * 8 + size_t(c)]; }
    quint8 kind(int c) const { return data[size_t(cols) * 8 + size_t(c)]; }
    quint32 style(int c) const { return styles ? styles[c] : 0; }

    // Empties the text and leaves the style and the extra. Of the kinds, a shared text alone owns
    // something outside the cell; for it this is one holder fewer.
    void release(int c) {
        if (kind(c) == kShared) sharedtext(value(c))->drop();
        kind(c) = kEmpty;
        value(c) = 0;
    }

    // Another width, the cells that remain kept as they are.
    void resize(int n) {
        if (n == cols) return;
        // Cells cut off give up their shared texts first. The rest move over as bytes: the
        // pointers go along and the old block is freed without a release, so the counts stay
        // right.
        for (int c = n; c < cols; ++c) release(c);
        std::unique_ptr<unsigned char[]> grown(new unsigned char[size_t(n) * 9]());
        const int keep = std::min(n, cols);
        std::memcpy(grown.get(), data.get(), size_t(keep) * 8);
        // The kinds begin behind the values, so their place depends on the width: from 3 to 5
        // columns they move from byte 24 to byte 40.
        std::memcpy(grown.get() + size_t(n) * 8, data.get() + size_t(cols) * 8, size_t(keep));
        if (styles) {
            std::unique_ptr<quint32[]> s(new quint32[size_t(n)]());
            std::copy(styles.get(), styles.get() + keep, s.get());
            styles = std::move(s);
        }
        if (extras)
            std::erase_if(*extras, [n](const auto& e) { return e.first >= n; });
        data = std::move(grown);
        cols = n;
    }

    // Builds a QString of the cell's own; view() gives the same text without an allocation, but
    // tied to its buffer.
    QString text(int c) const {
        if ((kind(c) & kTypeMask) == kShared) return sharedtext(value(c))->view().toString();
        char16_t buf[48];
        return view(c, buf).toString();
    }

    // The text of a cell kept in place, into buf (48 characters); a
    // shared text as itself.
    QStringView view(int c, char16_t* buf) const {
        // The result points into buf or into the shared block, so it is valid while buf lives and
        // the cell is not written.
        const quint64 v = value(c);
        const quint8 k = kind(c);
        switch (k & kTypeMask) {
            case kLatin1: {
                char b[8];
                std::memcpy(b, &v, 8);
                const int n = k & kLengthMask;
                for (int i = 0; i < n; ++i) buf[i] = static_cast<unsigned char>(b[i]);
                return QStringView(buf, n);
            }
            case kUtf16:
                // Copies all four code units whatever the length; the view shows as many as the
                // kind byte says.
                std::memcpy(buf, &v, 8);
                return QStringView(buf, k & kLengthMask);
            case kNumber: {
                char b[48];
                const int n = numberChars(std::bit_cast<double>(v), b, sizeof b);
                for (int i = 0; i < n; ++i) buf[i] = static_cast<unsigned char>(b[i]);
                return QStringView(buf, n);
            }
            case kShared:
                return sharedtext(v)->view();
            default:
                return {};
        }
    }

    // Compares without making a QString. Writing the same text again is common when a grid is
    // refilled, and a true here saves both the write and the signal.
    bool holds(int c, const QString& t) const {
        const quint64 v = value(c);
        const quint8 k = kind(c);
        switch (k & kTypeMask) {
            case kLatin1: {
                if (t.size() != (k & kLengthMask)) return false;
                char buf[8];
                std::memcpy(buf, &v, 8);
                return QLatin1StringView(buf, t.size()) == t;
            }
            case kUtf16: {
                if (t.size() != (k & kLengthMask)) return false;
                char16_t buf[4];
                std::memcpy(buf, &v, 8);
                return QStringView(buf, t.size()) == t;
            }
            case kNumber: {
                char buf[48];
                // A number is written out again for the comparison: "1234567.50" does not equal a
                // cell kept as 1234567.5, although the values agree.
                return QLatin1StringView(buf, numberChars(std::bit_cast<double>(v), buf, sizeof buf)) == t;
            }
            case kShared:
                return sharedtext(v)->view() == t;
            default:
                return t.isEmpty();
        }
    }

    // Writes a text the cell does not hold.
    void put(int c, const QString& t, Store& store) {
        // Tries the forms from the cheapest on: up to 8 Latin-1 characters, up to 4 UTF-16 units,
        // a number, and last a shared block. The old text is released first, so a shared one is
        // not left with a holder too many.
        release(c);
        const qsizetype n = t.size();
        if (n == 0) return;
        const char16_t* u = reinterpret_cast<const char16_t*>(t.constData());
        // Looking at the first 48 characters is enough: the branches that use the answer also
        // demand at most 8 or fewer than 40, so a long text is not scanned for nothing.
        const bool latin1 = std::all_of(u, u + std::min<qsizetype>(n, 48), [](char16_t ch) { return ch < 0x100; });
        quint64 v = 0;
        if (latin1 && n <= 8) {
            char buf[8] = {};
            for (qsizetype i = 0; i < n; ++i) buf[i] = char(u[i]);
            std::memcpy(&v, buf, 8);
            value(c) = v;
            kind(c) = quint8(kLatin1 | n);
            return;
        }
        // Reached by short texts with a character beyond Latin-1, such as "平方米".
        if (n <= 4) {
            char16_t buf[4] = {};
            std::copy(u, u + n, buf);
            std::memcpy(&v, buf, 8);
            value(c) = v;
            kind(c) = quint8(kUtf16 | n);
            return;
        }
        // A cheap test of the first character, so that ordinary words never get to the parser.
        // Texts of up to 8 characters were stored above, so this serves longer numbers.
        if (latin1 && n < 40 && ((u[0] >= '0' && u[0] <= '9') || u[0] == '-')) {
            char text[40];
            for (qsizetype i = 0; i < n; ++i) text[i] = char(u[i]);
            double d = 0;
            const auto res = std::from_chars(text, text + n, d);
            char again[48];
            // The value stands for the text when writing it out gives the same characters.
            // "1234567.25" does and takes eight bytes; "1234567.50" would come back as
            // "1234567.5", so it goes on to a shared block.
            if (res.ec == std::errc() && res.ptr == text + n &&
                std::string_view(again, size_t(numberChars(d, again, sizeof again))) ==
                    std::string_view(text, size_t(n))) {
                value(c) = std::bit_cast<quint64>(d);
                kind(c) = kNumber;
                return;
            }
        }
        SharedText* s = nullptr;
        // Inside a Rebuild an equal text written earlier lends its block; outside there is no
        // table to look in and each write makes its own.
        if (store.rebuilding > 0) {
            auto it = store.texts.constFind(QStringView(t));
            if (it != store.texts.constEnd()) {
                s = it.value()->take();
            } else {
                s = SharedText::make(t);
                // The key views the characters of the block itself, so the table takes a hold of
                // its own: the cell may be overwritten while the entry is still there. A full
                // table takes no new texts, but goes on lending those it has.
                if (store.texts.size() < kMostSharedTexts) store.texts.insert(s->view(), s->take());
            }
        } else {
            s = SharedText::make(t);
        }
        value(c) = reinterpret_cast<quint64>(s);
        kind(c) = kShared;
    }

    // Plain cells need no array: index 0 on a row without one does nothing, and the first other
    // style makes an array of zeros.
    void setStyle(int c, quint32 index) {
        if (!styles) {
            if (index == 0) return;
            styles.reset(new quint32[size_t(cols)]());
        }
        styles[c] = index;
    }

    // A plain search; few cells of a row are expected to carry a picture or tooltip.
    const Extra* extra(int c) const {
        if (!extras) return nullptr;
        for (const auto& [col, e] : *extras)
            if (col == c) return e.get();
        return nullptr;
    }
    // A null pointer takes the cell's entry away; anything else replaces it or adds one, so a
    // column has at most one entry.
    void setExtra(int c, std::shared_ptr<const Extra> e) {
        if (!extras) {
            if (!e) return;
            extras = std::make_unique<std::vector<std::pair<int, std::shared_ptr<const Extra>>>>();
        }
        for (auto it = extras->begin(); it != extras->end(); ++it)
            if (it->first == c) {
                if (e)
                    it->second = std::move(e);
                else
                    extras->erase(it);
                return;
            }
        if (e) extras->emplace_back(c, std::move(e));
    }
};

// A row owns its cells by a bare pointer. It passes over and the source is left with null, so
// destroying the source deletes nothing.
GridData::Row::Row(Row&& other) noexcept
    : cells(std::exchange(other.cells, nullptr)),
      heightTwips(other.heightTwips),
      level(other.level),
      hidden(other.hidden),
      node(other.node),
      collapsed(other.collapsed),
      merge(other.merge) {}

GridData::Row& GridData::Row::operator=(Row&& other) noexcept {
    // Without this test a row assigned to itself would delete the cells it is about to keep.
    if (this == &other) return *this;
    delete cells;
    cells = std::exchange(other.cells, nullptr);
    heightTwips = other.heightTwips;
    level = other.level;
    hidden = other.hidden;
    node = other.node;
    collapsed = other.collapsed;
    merge = other.merge;
    return *this;
}

GridData::Row::~Row() { delete cells; }

// The row must be valid and the column not negative; callers check. A column beyond the row's
// stored width reads as empty.
QString GridData::cellText(int row, int col) const {
    const RowCells* cells = m_rows[size_t(row)].cells;
    return cells && col < cells->cols ? cells->text(col) : QString();
}

// The one way a text gets into a cell by writing. It emits nothing and says whether the cell
// changed, so a caller that fills many cells can send one signal for all of them. Row and column
// must be valid.
bool GridData::putText(int row, int col, const QString& text) {
    RowCells*& cells = m_rows[size_t(row)].cells;
    if (!cells || col >= cells->cols) {
        // An empty text in a place without storage is already there; sparse rows stay free of cell
        // blocks.
        if (text.isEmpty()) return false;
        if (!cells)
            cells = new RowCells(m_colCount);
        else
            cells->resize(m_colCount);
    }
    // put() counts on this test: it writes without comparing.
    if (cells->holds(col, text)) return false;
    cells->put(col, text, *m_store);
    return true;
}

// Whether the cell shows the text setNumber writes for a value other
// than zero, told without formatting the value. A number kept as its
// value shows that value's text; between 0.001 and 1e14 the formatter
// writes no exponent. A short text in the formatter's fixed form that
// reads back as the value is that text too: a decimal of at most 15
// digits comes back from its double unchanged at 15 digits.
bool GridData::holdsNumber(const RowCells* cells, int col, double value) {
    // A false answer is allowed in doubt: setNumber then formats the value and compares the
    // characters, so it costs time and changes no result.
    if (!cells || col >= cells->cols) return false;
    const quint8 k = cells->kind(col);
    if (k == kNumber) {
        const double a = std::fabs(value);
        // Compared by bits. Near 1e15 the 15-digit form turns to an exponent, and setNumber writes
        // such values another way, so the range stops well short of it.
        return cells->value(col) == std::bit_cast<quint64>(value) && a >= 1e-3 && a < 1e14;
    }
    if ((k & kTypeMask) != kLatin1) return false;
    char t[8];
    const quint64 v = cells->value(col);
    std::memcpy(t, &v, 8);
    const std::string_view text(t, k & kLengthMask);
    // A cell with the text "0.50" reads back as 0.5 but does not show what setNumber would write,
    // "0.5"; the form test sorts such texts out.
    if (!fixedForm(text)) return false;
    double d = 0;
    const auto res = std::from_chars(text.data(), text.data() + text.size(), d);
    return res.ec == std::errc() && res.ptr == text.data() + text.size() &&
           std::bit_cast<quint64>(d) == std::bit_cast<quint64>(value);
}

// Compares a cell with characters still in the caller's buffer, so setNumber and setInteger need
// no QString for an unchanged cell.
bool GridData::holdsLatin1(int row, int col, QLatin1StringView text) const {
    const RowCells* cells = m_rows[size_t(row)].cells;
    if (!cells || col >= cells->cols) return text.isEmpty();
    char16_t buf[48];
    return cells->view(col, buf) == text;
}

bool GridData::holdsUtf8(int row, int col, QByteArrayView utf8) const {
    const RowCells* cells = m_rows[size_t(row)].cells;
    if (!cells || col >= cells->cols) return utf8.isEmpty();
    char16_t buf[48] = {};
    return isUtf8Of(cells->view(col, buf), utf8);
}

// Returns a reference into the table of styles, which the next styleOf may move: use it at once
// and do not keep it. A cell without storage has the plain style, index 0.
const GridData::Style& GridData::cellStyle(int row, int col) const {
    const RowCells* cells = m_rows[size_t(row)].cells;
    return m_store->styles[cells && col < cells->cols ? cells->style(col) : 0];
}

// Runs `change` on a copy of each different style in the range, once, and gives the cells the
// index of the result. So `change` may depend on the style it gets, not on the cell. One signal
// for the clamped range follows, also when no index changed.
template <typename F>
void GridData::restyle(const CellRange& range, F&& change) {
    CellRange r;
    if (!clampRange(range, r)) return;
    // Cells of one style mostly get one new style: looked up once.
    std::vector<std::pair<quint32, quint32>> seen;
    for (int row = r.row1; row <= r.row2; ++row) {
        RowCells*& cells = m_rows[size_t(row)].cells;
        for (int col = r.col1; col <= r.col2; ++col) {
            const quint32 old = cells && col < cells->cols ? cells->style(col) : 0;
            auto it = std::find_if(seen.begin(), seen.end(), [old](const auto& p) { return p.first == old; });
            if (it == seen.end()) {
                // A copy, since styleOf may add to the table and move it while the changed style
                // is in use.
                Style s = m_store->styles[old];
                change(s);
                seen.emplace_back(old, m_store->styleOf(s));
                it = seen.end() - 1;
            }
            // Tested before storage is made, so clearing a look on untouched rows allocates
            // nothing.
            if (it->second == old) continue;
            if (!cells)
                cells = new RowCells(m_colCount);
            else if (col >= cells->cols)
                cells->resize(m_colCount);
            cells->setStyle(col, it->second);
        }
    }
    emitCells(r);
}

const GridData::Extra* GridData::cellExtra(int row, int col) const {
    const RowCells* cells = m_rows[size_t(row)].cells;
    return cells && col < cells->cols ? cells->extra(col) : nullptr;
}

// Like restyle for pictures and tooltips, but each cell is handled by itself: there is no table of
// them.
template <typename F>
void GridData::changeExtra(const CellRange& range, F&& change) {
    CellRange r;
    if (!clampRange(range, r)) return;
    for (int row = r.row1; row <= r.row2; ++row) {
        RowCells*& cells = m_rows[size_t(row)].cells;
        for (int col = r.col1; col <= r.col2; ++col) {
            const Extra* old = cells && col < cells->cols ? cells->extra(col) : nullptr;
            // An Extra is never altered in place: rows copied by copyRow point to the same object.
            // The change is made on a new one, which then takes the old one's place in this cell
            // alone.
            auto e = std::make_shared<Extra>(old ? *old : Extra{});
            change(*e);
            if (!cells)
                cells = new RowCells(m_colCount);
            else if (col >= cells->cols)
                cells->resize(m_colCount);
            cells->setExtra(col, std::move(e));
        }
    }
    emitCells(r);
}

// Rows narrower than the grid keep their width until a cell beyond it is
// written; rows wider lose the cells beyond the grid.
void GridData::trimColumns() {
    for (Row& row : m_rows)
        if (row.cells && row.cells->cols > m_colCount) row.cells->resize(m_colCount);
}

// Rounds to the nearest pixel. pixelsToTwips multiplies without loss, so a width in pixels
// survives the way to twips and back; a width in twips may not.
int twipsToPixels(int twips) { return int(std::lround(double(twips) / kTwipsPerPixel)); }
int pixelsToTwips(int pixels) { return pixels * kTwipsPerPixel; }

// ---- CellRange -------------------------------------------------------------

CellRange CellRange::normalized() const {
    return {std::min(row1, row2), std::min(col1, col2), std::max(row1, row2), std::max(col1, col2)};
}

// Takes corners in any order, as a selection dragged upwards gives them.
bool CellRange::contains(int row, int col) const {
    const CellRange n = normalized();
    return row >= n.row1 && row <= n.row2 && col >= n.col1 && col <= n.col2;
}

// ---- ComboList -------------------------------------------------------------

ComboList ComboList::parse(const QString& text) {
    // Bars part the items and tabs the columns of an item. "..." alone asks for a button, and a
    // leading bar lets the user type other texts too. "|a|b" is an editable list of a and b; a
    // lone "|" is an editable list without items.
    ComboList list;
    if (text.isEmpty()) return list;
    if (text == QLatin1String("...")) {
        list.button = true;
        return list;
    }
    QString body = text;
    if (body.startsWith(QLatin1Char('|'))) {
        list.editable = true;
        body.remove(0, 1);
    }
    const QStringList parts = body.split(QLatin1Char('|'));
    for (int i = 0; i < parts.size(); ++i) {
        // "a|b|" ends with an empty piece that is no item.
        if (parts[i].isEmpty() && i == parts.size() - 1) continue;
        list.items.append(parts[i].split(QLatin1Char('\t')));
    }
    return list;
}

int ComboList::columnCount() const {
    int n = 0;
    for (const QStringList& item : items) n = std::max(n, int(item.size()));
    return n;
}

// The first column of an item is what goes into the cell; the other columns are for the list to
// show.
QString ComboList::cellText(int index) const {
    if (index < 0 || index >= items.size() || items[index].isEmpty()) return {};
    return items[index].first();
}

// Compares case by case and answers the first match, -1 for none.
int ComboList::indexOf(const QString& text) const {
    for (int i = 0; i < items.size(); ++i)
        if (!items[i].isEmpty() && items[i].first() == text) return i;
    return -1;
}

// ---- GridData: shape -------------------------------------------------------

namespace {
// Whether a row of the range is collapsed.
template <class It>
bool anycollapsed(It first, It last) {
    // The search behind m_anyCollapsed, run when a collapsed row may have gone or opened. The flag
    // lets isHiddenByOutline and showRow return at once in a grid with nothing folded.
    return std::any_of(first, last, [](const auto& r) { return r.collapsed; });
}
}  // namespace

GridData::GridData(QObject* parent) : QObject(parent), m_store(std::make_unique<Store>()) {}

GridData::GridData(int rows, int cols, int fixedRows, int fixedCols, QObject* parent)
    : QObject(parent), m_store(std::make_unique<Store>()) {
    m_colCount = std::max(cols, 0);
    m_cols.resize(m_colCount);
    m_rows.resize(std::max(rows, 0));
    // The fixed rows and columns are part of the counts, so they can never be more than there are.
    m_fixedRows = std::clamp(fixedRows, 0, rowCount());
    m_fixedCols = std::clamp(fixedCols, 0, m_colCount);
    clampCurrent();
}

GridData::~GridData() = default;

bool GridData::isValidCell(int row, int col) const {
    return row >= 0 && row < rowCount() && col >= 0 && col < m_colCount;
}

// Keeps the current cell and the selection's other end inside the grid after each change of shape.
// A grid without cells has -1 in all four; once there are cells, a missing current cell becomes
// the first one that is not fixed, or the last one when all are fixed.
void GridData::clampCurrent() {
    if (rowCount() == 0 || m_colCount == 0) {
        m_curRow = m_curCol = m_selRow = m_selCol = -1;
        return;
    }
    if (m_curRow < 0 || m_curCol < 0) {
        m_curRow = std::min(m_fixedRows, rowCount() - 1);
        m_curCol = std::min(m_fixedCols, m_colCount - 1);
        m_selRow = m_curRow;
        m_selCol = m_curCol;
    }
    m_curRow = std::clamp(m_curRow, 0, rowCount() - 1);
    m_selRow = std::clamp(m_selRow, 0, rowCount() - 1);
    m_curCol = std::clamp(m_curCol, 0, m_colCount - 1);
    m_selCol = std::clamp(m_selCol, 0, m_colCount - 1);
}

void GridData::setRowCount(int rows) {
    rows = std::max(rows, 0);
    const int old = rowCount();
    if (rows == old) return;
    // Cutting into the fixed rows changes the header as well as the body, so it is told as a reset
    // and not as rows removed.
    if (rows < m_fixedRows) {
        emit aboutToReset();
        m_rows.resize(rows);
        recountNodes();
        m_store->forgetSubtree();
        m_anyCollapsed = anycollapsed(m_rows.begin(), m_rows.end());
        m_fixedRows = rows;
        m_editRow = m_editCol = -1;
        clampCurrent();
        emit resetDone();
        emit selectionChanged();
        return;
    }
    if (rows > old) {
        emit rowsAboutToBeInserted(old, rows - 1);
        m_rows.resize(rows);
        // The new rows carry no node, so they join the subtree that reached the old end, and its
        // kept end moves along.
        m_store->rowsWentIn(old, rows - old);
        clampCurrent();
        emit rowsInserted(old, rows - 1);
    } else {
        // removeRows sends its own signals and repairs the counts and indexes.
        removeRows(rows, old - rows);
    }
}

void GridData::setColCount(int cols) {
    cols = std::max(cols, 0);
    const int old = m_colCount;
    if (cols == old) return;
    // As with the rows, a cut into the fixed columns is told as a reset.
    const bool reset = cols < m_fixedCols;
    if (reset)
        emit aboutToReset();
    else if (cols > old)
        emit colsAboutToBeInserted(old, cols - 1);
    else
        emit colsAboutToBeRemoved(cols, old - 1);
    m_colCount = cols;
    m_cols.resize(cols);
    // Narrower rows are left alone; putText widens one when a cell beyond its width is written.
    trimColumns();
    if (m_fixedCols > cols) m_fixedCols = cols;
    // An edit in a column that is gone ends without afterEdit.
    if (m_editCol >= cols) m_editRow = m_editCol = -1;
    clampCurrent();
    if (reset)
        emit resetDone();
    else if (cols > old)
        emit colsInserted(old, cols - 1);
    else
        emit colsRemoved(cols, old - 1);
    emit selectionChanged();
}

void GridData::setFixedRows(int rows) {
    rows = std::max(rows, 0);
    if (rows == m_fixedRows) return;
    // More fixed rows than the grid has first adds rows; that must come before the reset, because
    // it sends signals of its own.
    if (rows > rowCount()) setRowCount(rows);
    emit aboutToReset();
    m_fixedRows = rows;
    emit resetDone();
}

void GridData::setFixedCols(int cols) {
    cols = std::max(cols, 0);
    if (cols == m_fixedCols) return;
    if (cols > m_colCount) setColCount(cols);
    emit aboutToReset();
    m_fixedCols = cols;
    emit resetDone();
}

// Puts empty rows before pos, or at the end for a pos too large, and returns the row really used.
// The new rows have no node until setNode is called.
int GridData::insertRows(int pos, int count) {
    pos = std::clamp(pos, 0, rowCount());
    if (count <= 0) return pos;
    emit rowsAboutToBeInserted(pos, pos + count - 1);
    // The rows after pos each move once, as a block: a rotation of the new
    // rows from the end into place swaps every one of them about three
    // times, and an import inserts thousands of rows before the same rows.
    if (count == 1) {
        m_rows.emplace(m_rows.begin() + pos);
    } else {
        std::vector<Row> fresh(static_cast<size_t>(count));
        m_rows.insert(m_rows.begin() + pos, std::make_move_iterator(fresh.begin()), std::make_move_iterator(fresh.end()));
    }
    m_store->rowsWentIn(pos, count);
    // A row put in right behind the fixed ones (pos equal to m_fixedRows) is an ordinary row.
    if (pos < m_fixedRows) m_fixedRows += count;  // a row inserted among the fixed rows is fixed
    // Indexes at or after pos follow their rows. One of -1 is below any pos and stays for
    // clampCurrent to fill.
    if (m_curRow >= pos) m_curRow += count;
    if (m_selRow >= pos) m_selRow += count;
    if (m_editRow >= pos) m_editRow += count;
    clampCurrent();
    emit rowsInserted(pos, pos + count - 1);
    return pos;
}

void GridData::removeRows(int pos, int count) {
    if (pos < 0 || pos >= rowCount() || count <= 0) return;
    count = std::min(count, rowCount() - pos);
    const int last = pos + count - 1;
    emit rowsAboutToBeRemoved(pos, last);
    // Looked at before the rows go, so that the whole grid is searched again afterwards just when
    // a collapsed row was among them.
    const bool collapsedgo = m_anyCollapsed && anycollapsed(m_rows.begin() + pos, m_rows.begin() + pos + count);
    // The nodes leave the count while their rows still exist.
    for (int r = pos; r <= last; ++r) countNode(m_rows[size_t(r)], -1);
    m_store->forgetSubtree();
    m_rows.erase(m_rows.begin() + pos, m_rows.begin() + pos + count);
    if (collapsedgo) m_anyCollapsed = anycollapsed(m_rows.begin(), m_rows.end());
    // Takes off just the fixed rows that were removed: with 3 fixed rows, removing rows 2 to 5
    // takes min(4, 1) = 1 and leaves 2.
    if (pos < m_fixedRows) m_fixedRows -= std::min(count, m_fixedRows - pos);
    // A row behind the block moves up by its length. One inside it goes to the row that took the
    // block's place, or to the new last row; with no rows left that is -1.
    auto shift = [&](int& r) {
        if (r > last)
            r -= count;
        else if (r >= pos)
            r = std::min(pos, rowCount() - 1);
    };
    // An edit in a removed row ends; one further down goes on in its moved row.
    if (m_editRow >= pos && m_editRow <= last) m_editRow = m_editCol = -1;
    if (m_editRow > last) m_editRow -= count;
    shift(m_curRow);
    shift(m_selRow);
    clampCurrent();
    emit rowsRemoved(pos, last);
    emit selectionChanged();
}

// `dest` is a position before the move: the block lands in front of the row that stands there now.
// Moving 2 rows from row 2 to 6 puts them at 4 and 5, and the old rows 4 and 5 move up to 2 and 3.
// Fixed rows take no part.
void GridData::moveRows(int first, int count, int dest) {
    const int rows = rowCount();
    if (count <= 0 || first < m_fixedRows || first + count > rows || dest < m_fixedRows || dest > rows) return;
    if (dest >= first && dest <= first + count) return;  // inside the block or just after it: no move
    // Where each old row goes, so row indexes held here follow their rows.
    auto follow = [&](int r) {
        if (r < 0) return r;
        if (r >= first && r < first + count) return dest < first ? dest + (r - first) : dest - count + (r - first);
        if (dest < first && r >= dest && r < first) return r + count;
        if (dest > first && r >= first + count && r < dest) return r - count;
        return r;
    };
    emit aboutToReset();
    // The kept ends name old positions. The count of nodes by level needs no repair, since the
    // rows are the same ones.
    m_store->forgetSubtree();
    const auto b = m_rows.begin();
    if (dest < first)
        std::rotate(b + dest, b + first, b + first + count);
    else
        std::rotate(b + first, b + first + count, b + dest);
    m_curRow = follow(m_curRow);
    m_selRow = follow(m_selRow);
    m_editRow = follow(m_editRow);
    emit resetDone();
    emit outlineChanged();
    emit selectionChanged();
}

// Ends a change that replaced the rows: an edit is dropped and the current cell goes to the first
// free one, since the old indexes name other rows now. It closes the aboutToReset its caller has
// sent.
void GridData::endRowsReset() {
    m_editRow = m_editCol = -1;
    m_curRow = m_curCol = m_selRow = m_selCol = -1;
    clampCurrent();
    emit resetDone();
    emit outlineChanged();
    emit selectionChanged();
}

// Rows before `first` stay; behind them come the listed rows in the order given, and rows not
// listed are dropped. With 5 rows, first 1 and the list 3, 1, the grid becomes the old rows 0, 3,
// 1.
void GridData::reorderRows(int first, const std::vector<int>& rows) {
    const int count = rowCount();
    if (first < 0 || first > count) return;
    std::vector<char> taken(size_t(count), 0);
    // All indexes are checked before anything moves. A row named twice would be moved out twice
    // and the second time be empty, so such a list changes nothing.
    for (int r : rows)
        if (r < first || r >= count || std::exchange(taken[size_t(r)], 1)) return;
    emit aboutToReset();
    std::vector<Row> next;
    next.reserve(size_t(first) + rows.size());
    for (int r = 0; r < first; ++r) next.push_back(std::move(m_rows[size_t(r)]));
    for (int r : rows) next.push_back(std::move(m_rows[size_t(r)]));
    m_rows = std::move(next);
    recountNodes();
    m_store->forgetSubtree();
    m_anyCollapsed = anycollapsed(m_rows.begin(), m_rows.end());
    if (m_fixedRows > rowCount()) m_fixedRows = rowCount();
    endRowsReset();
}

// ---- Cells -----------------------------------------------------------------

bool GridData::clampRange(const CellRange& in, CellRange& out) const {
    // False when nothing of the range lies in the grid; `out` must not be used then.
    out = in.normalized();
    out.row1 = std::max(out.row1, 0);
    out.col1 = std::max(out.col1, 0);
    out.row2 = std::min(out.row2, rowCount() - 1);
    out.col2 = std::min(out.col2, m_colCount - 1);
    return out.row1 <= out.row2 && out.col1 <= out.col2;
}

void GridData::emitCells(const CellRange& r) { emit cellsChanged(r.row1, r.col1, r.row2, r.col2); }

QString GridData::text(int row, int col) const { return isValidCell(row, col) ? cellText(row, col) : QString(); }

// True when the cell's text really changed; an equal text sends no signal.
bool GridData::setText(int row, int col, const QString& text) {
    if (!isValidCell(row, col) || !putText(row, col, text)) return false;
    emit cellsChanged(row, col, row, col);
    return true;
}

// Writes the number as text, by the shortest way that finds the cell unchanged: first a comparison
// of values, then of the formatted characters, and a QString last. True when the text changed.
bool GridData::setNumber(int row, int col, double value) {
    if (!isValidCell(row, col)) return false;
    if (value != 0 && holdsNumber(m_rows[size_t(row)].cells, col, value)) return false;
    char buf[48];
    const int n = numberChars(value, buf, sizeof buf);
    // The formatter writes very large and small numbers without an exponent.
    if (n == 0 || std::memchr(buf, 'e', size_t(n)) || !std::isfinite(value))
        return setText(row, col, num::plainText(value));
    // Written out apart because negative zero would come out as "-0".
    if (value == 0) return setText(row, col, QStringLiteral("0"));
    if (holdsLatin1(row, col, QLatin1StringView(buf, n))) return false;
    return setText(row, col, QString::fromLatin1(buf, n));
}

bool GridData::setInteger(int row, int col, qint64 value) {
    if (!isValidCell(row, col)) return false;
    // The longest 64-bit integer takes 20 characters with its sign, so the conversion cannot run
    // out of room.
    char buf[24];
    const auto res = std::to_chars(buf, buf + sizeof buf, value);
    const QLatin1StringView text(buf, res.ptr - buf);
    if (holdsLatin1(row, col, text)) return false;
    return setText(row, col, QString(text));
}

bool GridData::setUtf8(int row, int col, QByteArrayView utf8) {
    // A false from holdsUtf8 may also mean "cannot tell"; setText then compares the decoded text
    // and still stays silent when it is equal.
    if (!isValidCell(row, col) || holdsUtf8(row, col, utf8)) return false;
    return setText(row, col, QString::fromUtf8(utf8));
}

void GridData::setText(const CellRange& range, const QString& text) {
    CellRange r;
    if (!clampRange(range, r)) return;
    bool changed = false;
    for (int row = r.row1; row <= r.row2; ++row)
        for (int col = r.col1; col <= r.col2; ++col)
            if (putText(row, col, text)) changed = true;
    // One signal covers the whole range, including cells that already had the text.
    if (changed) emitCells(r);
}

void GridData::setRowTexts(int row, int firstCol, const QStringList& texts) {
    if (row < 0 || row >= rowCount()) return;
    int lo = -1, hi = -1;
    for (int i = 0; i < texts.size(); ++i) {
        const int col = firstCol + i;
        // Texts that fall outside the grid are skipped one by one, so a negative firstCol still
        // places the later ones.
        if (col < 0 || col >= m_colCount) continue;
        if (!putText(row, col, texts[i])) continue;
        if (lo < 0) lo = col;
        hi = col;
    }
    // The signal spans from the first to the last column changed; unchanged cells between them are
    // included.
    if (lo >= 0) emit cellsChanged(row, lo, row, hi);
}

QString GridData::displayText(int row, int col) const {
    if (!isValidCell(row, col)) return {};
    const QString text = cellText(row, col);
    // Headers show their text as written: neither the column's box nor its number format applies
    // to them.
    if (row < m_fixedRows || text.isEmpty()) return text;
    bool on = false;
    if (m_cols[col].checkBox && yesno(text, &on)) return {};  // shown as the box
    const QString& fmt = m_cols[col].format;
    double value = 0;
    // The format is for display. The stored text stays as it is, and text() and sum() go by that.
    if (fmt.isEmpty() || !num::isNumeric(text, &value)) return text;
    return num::format(value, fmt);
}

CheckState GridData::check(int row, int col) const {
    return isValidCell(row, col) ? cellStyle(row, col).check : CheckState::None;
}

void GridData::setCheck(const CellRange& range, CheckState state) {
    restyle(range, [&](Style& c) { c.check = state; });
}

// A box set on the cell itself comes before the column's. In a check-box column the text decides,
// and a text that is neither yes nor no, an empty one too, shows a cleared box.
CheckState GridData::effectiveCheck(int row, int col) const {
    if (!isValidCell(row, col)) return CheckState::None;
    const CheckState own = cellStyle(row, col).check;
    if (own != CheckState::None) return own;
    if (row >= m_fixedRows && m_cols[col].checkBox) {
        bool on = false;
        return yesno(cellText(row, col), &on) && on ? CheckState::Ticked : CheckState::Cleared;
    }
    return CheckState::None;
}

QColor GridData::backColor(int row, int col) const {
    if (!isValidCell(row, col)) return {};
    const Style& c = cellStyle(row, col);
    return (c.flags & kHasBack) ? QColor::fromRgba(c.back) : QColor();
}

void GridData::setBackColor(const CellRange& range, const QColor& color) {
    restyle(range, [&](Style& c) {
        // Zeroed when there is no colour, so that equal looks have equal keys and share one entry
        // in the table.
        c.back = 0;
        if (color.isValid()) {
            c.back = color.rgba();
            c.flags |= kHasBack;
        } else {
            c.flags &= ~kHasBack;
        }
    });
}

QColor GridData::foreColor(int row, int col) const {
    if (!isValidCell(row, col)) return {};
    const Style& c = cellStyle(row, col);
    return (c.flags & kHasFore) ? QColor::fromRgba(c.fore) : QColor();
}

void GridData::setForeColor(const CellRange& range, const QColor& color) {
    restyle(range, [&](Style& c) {
        c.fore = 0;
        if (color.isValid()) {
            c.fore = color.rgba();
            c.flags |= kHasFore;
        } else {
            c.flags &= ~kHasFore;
        }
    });
}

bool GridData::isBold(int row, int col) const {
    return isValidCell(row, col) && (cellStyle(row, col).flags & kBold);
}

void GridData::setBold(const CellRange& range, bool bold) {
    restyle(range, [&](Style& c) {
        if (bold)
            c.flags |= kBold;
        else
            c.flags &= ~kBold;
    });
}

bool GridData::isUnderlined(int row, int col) const {
    return isValidCell(row, col) && (cellStyle(row, col).flags & kUnderline);
}

void GridData::setUnderlined(const CellRange& range, bool underlined) {
    restyle(range, [&](Style& c) {
        if (underlined)
            c.flags |= kUnderline;
        else
            c.flags &= ~kUnderline;
    });
}

Qt::Alignment GridData::cellAlignment(int row, int col) const {
    return isValidCell(row, col) ? Qt::Alignment(cellStyle(row, col).align) : Qt::Alignment();
}

void GridData::setCellAlignment(const CellRange& range, Qt::Alignment alignment) {
    restyle(range, [&](Style& c) { c.align = quint16(alignment.toInt()); });
}

// Each step fills in what the one before left open: the cell's own alignment, the centre for fixed
// rows, the column's, and last left and middle. The last two are tested apart, since an alignment
// may name one direction alone.
Qt::Alignment GridData::effectiveAlignment(int row, int col) const {
    Qt::Alignment a = cellAlignment(row, col);
    if (!a && row >= 0 && row < m_fixedRows) a = Qt::AlignCenter;
    if (!a && col >= 0 && col < m_colCount) a = m_cols[col].align;
    if (!(a & Qt::AlignHorizontal_Mask)) a |= Qt::AlignLeft;
    if (!(a & Qt::AlignVertical_Mask)) a |= Qt::AlignVCenter;
    return a;
}

QImage GridData::picture(int row, int col) const {
    const Extra* e = isValidCell(row, col) ? cellExtra(row, col) : nullptr;
    return e ? e->picture : QImage();
}

void GridData::setPicture(const CellRange& range, const QImage& picture) {
    changeExtra(range, [&](Extra& e) { e.picture = picture; });
}

QString GridData::cellToolTip(int row, int col) const {
    const Extra* e = isValidCell(row, col) ? cellExtra(row, col) : nullptr;
    return e ? e->toolTip : QString();
}

void GridData::setCellToolTip(const CellRange& range, const QString& tip) {
    changeExtra(range, [&](Extra& e) { e.toolTip = tip; });
}

void GridData::setToolTip(const QString& tip) { m_toolTip = tip; }

// Takes text, look, picture and tooltip away, but leaves the rows themselves: height, hiding and
// outline stay. Cells beyond a row's stored width have nothing to clear.
void GridData::clearCells(const CellRange& range) {
    CellRange r;
    if (!clampRange(range, r)) return;
    for (int row = r.row1; row <= r.row2; ++row) {
        RowCells* cells = m_rows[size_t(row)].cells;
        if (!cells) continue;
        for (int col = r.col1; col <= r.col2 && col < cells->cols; ++col) {
            cells->release(col);
            cells->setStyle(col, 0);
            cells->setExtra(col, nullptr);
        }
    }
    emitCells(r);
}

// ---- Columns and rows --------------------------------------------------------

bool GridData::isColHidden(int col) const { return col >= 0 && col < m_colCount && m_cols[col].hidden; }

void GridData::setColHidden(int col, bool hidden) {
    if (col < 0 || col >= m_colCount || m_cols[col].hidden == hidden) return;
    m_cols[col].hidden = hidden;
    emit columnLayoutChanged(col);
}

int GridData::colWidthTwips(int col) const {
    return col >= 0 && col < m_colCount ? m_cols[col].widthTwips : -1;
}

void GridData::setColWidthTwips(int col, int twips) {
    if (col < 0 || col >= m_colCount) return;
    // All negative widths become -1, so the comparison below sees two of them as the same.
    twips = std::max(twips, -1);
    if (m_cols[col].widthTwips == twips) return;
    m_cols[col].widthTwips = twips;
    emit columnLayoutChanged(col);
}

Qt::Alignment GridData::colAlignment(int col) const {
    return col >= 0 && col < m_colCount ? m_cols[col].align : Qt::Alignment();
}

void GridData::setColAlignment(int col, Qt::Alignment alignment) {
    if (col < 0 || col >= m_colCount || m_cols[col].align == alignment) return;
    m_cols[col].align = alignment;
    emit columnLayoutChanged(col);
}

QString GridData::colFormat(int col) const {
    return col >= 0 && col < m_colCount ? m_cols[col].format : QString();
}

void GridData::setColFormat(int col, const QString& format) {
    if (col < 0 || col >= m_colCount || m_cols[col].format == format) return;
    m_cols[col].format = format;
    emit columnLayoutChanged(col);
}

bool GridData::isWholeTextCol(int col) const { return col >= 0 && col < m_colCount && m_cols[col].wholeText; }

void GridData::setWholeTextCol(int col, bool on) {
    if (col < 0 || col >= m_colCount || m_cols[col].wholeText == on) return;
    m_cols[col].wholeText = on;
    emit columnLayoutChanged(col);
}

bool GridData::isCheckBoxCol(int col) const { return col >= 0 && col < m_colCount && m_cols[col].checkBox; }

void GridData::setCheckBoxCol(int col, bool on) {
    if (col < 0 || col >= m_colCount || m_cols[col].checkBox == on) return;
    m_cols[col].checkBox = on;
    emit columnLayoutChanged(col);
}

QString GridData::colComboList(int col) const {
    return col >= 0 && col < m_colCount ? m_cols[col].comboList : QString();
}

void GridData::setColComboList(int col, const QString& list) {
    if (col < 0 || col >= m_colCount || m_cols[col].comboList == list) return;
    m_cols[col].comboList = list;
    emit editSettingsChanged();
}

bool GridData::colMerge(int col) const { return col >= 0 && col < m_colCount && m_cols[col].merge; }

void GridData::setColMerge(int col, bool on) {
    if (col < 0 || col >= m_colCount || m_cols[col].merge == on) return;
    m_cols[col].merge = on;
    emit mergesChanged();
}

// Measures nothing itself: a listener of the signal has the font and sets the widths. Without one
// nothing happens.
void GridData::autoSizeColumns(int firstCol, int lastCol) {
    firstCol = std::max(firstCol, 0);
    lastCol = std::min(lastCol, m_colCount - 1);
    if (firstCol <= lastCol) emit autoSizeRequested(firstCol, lastCol);
}

void GridData::fillColumn(int col, int marginTwips) {
    if (col >= 0 && col < m_colCount) emit fillColumnRequested(col, marginTwips);
}

bool GridData::isRowHidden(int row) const { return row >= 0 && row < rowCount() && m_rows[row].hidden; }

void GridData::setRowHidden(int row, bool hidden) {
    if (row < 0 || row >= rowCount() || m_rows[row].hidden == hidden) return;
    m_rows[row].hidden = hidden;
    emit rowLayoutChanged(row);
}

int GridData::rowHeightTwips(int row) const {
    return row >= 0 && row < rowCount() ? m_rows[row].heightTwips : -1;
}

void GridData::setRowHeightTwips(int row, int twips) {
    if (row < 0 || row >= rowCount()) return;
    twips = std::max(twips, -1);
    if (m_rows[row].heightTwips == twips) return;
    m_rows[row].heightTwips = twips;
    emit rowLayoutChanged(row);
}

void GridData::setDefaultRowHeightTwips(int twips) {
    twips = std::max(twips, -1);
    if (twips == m_defaultRowHeight) return;
    m_defaultRowHeight = twips;
    emit defaultRowHeightChanged();
}

bool GridData::rowMerge(int row) const { return row >= 0 && row < rowCount() && m_rows[row].merge; }

void GridData::setRowMerge(int row, bool on) {
    if (row < 0 || row >= rowCount() || m_rows[row].merge == on) return;
    m_rows[row].merge = on;
    emit mergesChanged();
}

// Joins equal, non-empty neighbours in the fixed rows. From each cell not yet used, a run grows to
// the right if its row merges, then down as long as every column of the run merges. Two fixed rows
// that both read "量", "量", with merging on for the first row and both columns, give one range over
// all four cells.
QList<CellRange> GridData::mergedRanges() const {
    QList<CellRange> out;
    const int rows = m_fixedRows;
    if (rows == 0 || m_colCount == 0) return out;
    std::vector<char> covered(size_t(rows) * size_t(m_colCount), 0);
    auto cov = [&](int r, int c) -> char& { return covered[size_t(r) * size_t(m_colCount) + size_t(c)]; };
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < m_colCount; ++c) {
            if (cov(r, c)) continue;
            const QString t = cellText(r, c);
            if (t.isEmpty()) continue;
            int c2 = c;
            if (m_rows[r].merge)
                while (c2 + 1 < m_colCount && !cov(r, c2 + 1) && cellText(r, c2 + 1) == t) ++c2;
            // Grow downwards while every column of the run merges and the
            // cells below hold the same text.
            int r2 = r;
            for (;;) {
                const int next = r2 + 1;
                if (next >= rows) break;
                bool ok = true;
                // The run goes down as a whole or not at all, so a range is always a rectangle.
                for (int k = c; k <= c2 && ok; ++k)
                    ok = m_cols[k].merge && !cov(next, k) && cellText(next, k) == t;
                if (!ok) break;
                r2 = next;
            }
            // Marked cells cannot start or join another range, so the ranges never overlap.
            for (int rr = r; rr <= r2; ++rr)
                for (int k = c; k <= c2; ++k) cov(rr, k) = 1;
            if (r2 > r || c2 > c) out.append({r, c, r2, c2});
            c = c2;
        }
    }
    return out;
}

// Sets up headers from a text such as "<名称|>单价": bars part the columns and a leading mark sets the
// alignment. Columns and a first row are added when missing; columns beyond the segments are left
// as they are.
void GridData::applyFormatString(const QString& format) {
    const QStringList segments = format.split(QLatin1Char('|'));
    if (segments.size() > m_colCount) setColCount(int(segments.size()));
    if (rowCount() == 0) setRowCount(1);
    for (int i = 0; i < segments.size(); ++i) {
        QString seg = segments[i];
        Qt::Alignment align;
        if (!seg.isEmpty()) {
            const QChar mark = seg.front();
            if (mark == QLatin1Char('<')) align = Qt::AlignLeft;
            if (mark == QLatin1Char('^')) align = Qt::AlignHCenter;
            if (mark == QLatin1Char('>')) align = Qt::AlignRight;
            if (align) seg.remove(0, 1);
        }
        if (align) setColAlignment(i, align);
        setText(0, i, seg.trimmed());
        // Measured before trimming, so blanks around a header widen its column: "单价" gives 4 * 105
        // + 120 = 540 twips, and with two blanks on each side 8 * 105 + 120 = 960. An empty
        // segment keeps the width.
        if (!seg.isEmpty()) setColWidthTwips(i, displayUnits(seg) * kCharTwips + kPaddingTwips);
    }
}

// ---- Bulk rebuild --------------------------------------------------------------

GridData::Rebuild::Rebuild(GridData& grid) : m_grid(grid) {
    // Must go out before the signals are blocked, or listeners would never learn that the grid is
    // changing. Until the destructor runs, the setters' own signals are swallowed.
    emit m_grid.aboutToReset();
    m_wasBlocked = m_grid.blockSignals(true);
    ++m_grid.m_store->rebuilding;
}

GridData::Rebuild::~Rebuild() {
    // Rebuilds may be nested: the texts are let go of with the last one, and the inner ones
    // restore the blocked state they found, so their resetDone stays silent and the outermost one
    // speaks.
    if (--m_grid.m_store->rebuilding == 0) m_grid.m_store->forgetTexts();
    m_grid.blockSignals(m_wasBlocked);
    emit m_grid.resetDone();
}

// Like Rebuild without the shared texts. It remembers the current cell, because currentCellChanged
// is swallowed meanwhile; the destructor sends it once if the cell differs at the end.
GridData::Hold::Hold(GridData& grid) : m_grid(grid), m_row(grid.m_curRow), m_col(grid.m_curCol) {
    emit m_grid.aboutToReset();
    m_wasBlocked = m_grid.blockSignals(true);
}

GridData::Hold::~Hold() {
    m_grid.blockSignals(m_wasBlocked);
    emit m_grid.resetDone();
    if (m_grid.m_curRow != m_row || m_grid.m_curCol != m_col)
        emit m_grid.currentCellChanged(m_grid.m_curRow, m_grid.m_curCol, m_row, m_col);
}

// ---- Outline -----------------------------------------------------------------

bool GridData::isNode(int row) const { return row >= m_fixedRows && row < rowCount() && m_rows[row].node; }

int GridData::outlineLevel(int row) const { return row >= 0 && row < rowCount() ? m_rows[row].level : 0; }

// Makes a row a node of the given level, or a plain row. Order matters: outlineChanges compares
// with the old outline, and the row leaves the count under its old level and enters it under the
// new one.
void GridData::setNode(int row, bool node, int level) {
    if (row < 0 || row >= rowCount()) return;
    level = std::max(level, 0);
    Row& r = m_rows[row];
    if (r.node == node && r.level == level) return;
    m_store->outlineChanges(m_rows, row, node, level);
    countNode(r, -1);
    r.node = node;
    r.level = level;
    countNode(r, 1);
    // A plain row is never collapsed; left set, the flag would keep m_anyCollapsed true with
    // nothing to open.
    if (!node && r.collapsed) {
        r.collapsed = false;
        m_anyCollapsed = anycollapsed(m_rows.begin(), m_rows.end());
    }
    emit outlineChanged();
}

void GridData::setOutlineLevel(int row, int level) {
    if (row < 0 || row >= rowCount()) return;
    level = std::max(level, 0);
    if (m_rows[row].level == level) return;
    m_store->outlineChanges(m_rows, row, m_rows[row].node, level);
    countNode(m_rows[row], -1);
    m_rows[row].level = level;
    countNode(m_rows[row], 1);
    emit outlineChanged();
}

void GridData::setOutlineBar(bool on) {
    if (m_outlineBar == on) return;
    m_outlineBar = on;
    emit outlineChanged();
}

void GridData::setOutlineCol(int col) {
    col = std::max(col, 0);
    if (m_outlineCol == col) return;
    m_outlineCol = col;
    emit outlineChanged();
}

// The node a row belongs to: itself if it is one, else the nearest node above. Rows above the
// first node belong to none and give -1.
int GridData::nodeOf(int row) const {
    if (row < m_fixedRows || row >= rowCount()) return -1;
    for (int r = row; r >= m_fixedRows; --r)
        if (m_rows[r].node) return r;
    return -1;
}

// The last row of the node's subtree: the row before the next node that is not deeper, or the last
// row of the grid. With levels 1, 2, 2, 1 in rows 0 to 3, row 0 ends at 2 and row 1 at itself.
int GridData::subtreeEnd(int row) const {
    const int n = nodeOf(row);
    if (n < 0) return -1;
    const int level = m_rows[n].level;
    const int rows = rowCount();
    // A single node on the lowest level has nothing below it that could end its subtree, so a tree
    // with one root is answered without a walk.
    if (m_nodeLevels.begin()->first == level && m_nodeLevels.begin()->second == 1) return rows - 1;
    if (const Store::Subtree* kept = m_store->keptSubtree(n)) return kept->last;
    int last = rows - 1;
    for (int r = n + 1; r < rows; ++r)
        if (m_rows[r].node && m_rows[r].level <= level) {
            last = r - 1;
            break;
        }
    m_store->keepSubtree(n, last);
    return last;
}

// Counts nodes by level: by -1 before a row changes or goes, by 1 after it changed or came. A
// level without nodes is erased, because subtreeEnd takes the first entry for a level in use.
void GridData::countNode(const Row& row, int by) {
    if (!row.node) return;
    const auto it = m_nodeLevels.try_emplace(row.level, 0).first;
    if ((it->second += by) == 0) m_nodeLevels.erase(it);
}

void GridData::recountNodes() {
    m_store->forgetSubtree();
    m_nodeLevels.clear();
    for (const Row& row : m_rows) countNode(row, 1);
}

// The nearest node above with a smaller level. Levels may skip: a node of level 3 right under one
// of level 1 is its child.
int GridData::parentNode(int row) const {
    const int n = nodeOf(row);
    if (n < 0) return -1;
    const int level = m_rows[n].level;
    for (int r = n - 1; r >= m_fixedRows; --r)
        if (m_rows[r].node && m_rows[r].level < level) return r;
    return -1;
}

QList<int> GridData::childNodes(int row) const {
    QList<int> out;
    const int n = nodeOf(row);
    if (n < 0) return out;
    const int end = subtreeEnd(n);
    for (int r = n + 1; r <= end;) {
        if (m_rows[r].node) {
            out.append(r);
            // Jumps over the child's whole subtree, so grandchildren are not listed: under row 0,
            // levels 1, 2, 3, 2 give the rows 1 and 3.
            r = subtreeEnd(r) + 1;
        } else {
            ++r;
        }
    }
    return out;
}

bool GridData::canCollapse(int row) const {
    const int n = nodeOf(row);
    // Plain rows under a node count too, not just child nodes.
    return n >= 0 && subtreeEnd(n) > n;
}

int GridData::firstChild(int row) const {
    const int n = nodeOf(row);
    if (n < 0) return -1;
    const int end = subtreeEnd(n);
    // Every node inside the subtree is deeper than its top, so the first one met is a child.
    for (int r = n + 1; r <= end; ++r)
        if (m_rows[r].node) return r;
    return -1;
}

int GridData::lastChild(int row) const {
    const QList<int> children = childNodes(row);
    return children.isEmpty() ? -1 : children.last();
}

int GridData::nextSibling(int row) const {
    const int n = nodeOf(row);
    if (n < 0) return -1;
    // The row behind the subtree is a sibling if it is still deeper than the parent. The levels
    // need not be equal: under a parent of level 1, a 3 followed by a 2 are siblings.
    const int next = subtreeEnd(n) + 1;
    if (next >= rowCount() || !m_rows[next].node) return -1;
    const int parent = parentNode(n);
    const int parentLevel = parent < 0 ? -1 : m_rows[parent].level;
    return m_rows[next].level > parentLevel ? next : -1;
}

// There is no quick way back, so it starts at the parent's first child, or at the grid's first
// node, and steps from subtree to subtree until it meets the node; the one before is the answer.
int GridData::previousSibling(int row) const {
    const int n = nodeOf(row);
    if (n < 0) return -1;
    const int parent = parentNode(n);
    int r = parent < 0 ? nodeOf(m_fixedRows) : firstChild(parent);
    // Plain rows may stand before the first node; nodeOf then finds nothing and the first node is
    // looked for downwards.
    if (parent < 0 && r < 0) {
        for (r = m_fixedRows; r < rowCount() && !m_rows[r].node; ++r) {
        }
    }
    int prev = -1;
    while (r >= 0 && r < n) {
        prev = r;
        r = subtreeEnd(r) + 1;
        while (r < n && !m_rows[r].node) ++r;
    }
    return r == n ? prev : -1;
}

// The new row goes in behind the whole subtree, not behind the node, or it would take over the
// node's children.
int GridData::addNextSibling(int row) {
    const int n = nodeOf(row);
    if (n < 0) return -1;
    const int level = m_rows[n].level;
    const int pos = insertRows(subtreeEnd(n) + 1, 1);
    setNode(pos, true, level);
    return pos;
}

// Goes in at the same place as a next sibling; the level one deeper is what makes it a child.
// insertRows first carries the kept end along as a plain row, and the deeper node then leaves it
// valid, so adding many children needs no new walks.
int GridData::addLastChild(int row) {
    const int n = nodeOf(row);
    if (n < 0) return -1;
    const int level = m_rows[n].level + 1;
    const int pos = insertRows(subtreeEnd(n) + 1, 1);
    setNode(pos, true, level);
    return pos;
}

bool GridData::isCollapsed(int row) const { return isNode(row) && m_rows[row].collapsed; }

void GridData::setCollapsed(int row, bool collapsed) {
    if (!isNode(row) || m_rows[row].collapsed == collapsed) return;
    m_rows[row].collapsed = collapsed;
    // Folding a node settles the flag at once; opening one needs a search for another that is
    // still folded.
    m_anyCollapsed = collapsed || anycollapsed(m_rows.begin(), m_rows.end());
    emit outlineChanged();
}

// Folds every node deeper than `level` and opens the rest. Level 1 leaves the level 1 nodes open,
// so their level 2 children show, folded over whatever they hold.
void GridData::foldToLevel(int level) {
    bool changed = false;
    for (int r = m_fixedRows; r < rowCount(); ++r) {
        Row& row = m_rows[r];
        if (!row.node) continue;
        const bool c = row.level > level;
        if (row.collapsed != c) {
            row.collapsed = c;
            changed = true;
        }
    }
    m_anyCollapsed = anycollapsed(m_rows.begin(), m_rows.end());
    if (changed) emit outlineChanged();
}

// No level is greater than the largest int, so nothing is folded.
void GridData::expandAll() { foldToLevel(std::numeric_limits<int>::max()); }

void GridData::showRow(int row) {
    if (!m_anyCollapsed || row < m_fixedRows || row >= rowCount()) return;
    bool changed = false;
    // A node is hidden by the nodes above it, not by its own fold, so the climb starts at its
    // parent; a plain row starts at the node it belongs to.
    for (int a = m_rows[row].node ? parentNode(row) : nodeOf(row); a >= 0; a = parentNode(a)) {
        if (m_rows[a].collapsed) {
            m_rows[a].collapsed = false;
            changed = true;
        }
    }
    if (changed) m_anyCollapsed = anycollapsed(m_rows.begin(), m_rows.end());
    if (changed) emit outlineChanged();
}

bool GridData::isHiddenByOutline(int row) const {
    if (!m_anyCollapsed || row < m_fixedRows || row >= rowCount()) return false;
    for (int a = m_rows[row].node ? parentNode(row) : nodeOf(row); a >= 0; a = parentNode(a))
        if (m_rows[a].collapsed) return true;
    return false;
}

// Answers for all rows in one pass what isHiddenByOutline finds by climbing from one row. Levels 1
// (folded), plain, 2, 1 give shown, hidden, hidden, shown.
QVector<bool> GridData::outlineHiddenRows() const {
    QVector<bool> hidden(rowCount(), false);
    // Open nodes above the row, with how many of them are collapsed.
    struct Open {
        int level;
        bool collapsed;
    };
    std::vector<Open> stack;
    int collapsedOpen = 0;
    for (int r = m_fixedRows; r < rowCount(); ++r) {
        const Row& row = m_rows[r];
        if (row.node) {
            // A node ends all open ones that are not above it, that is, of the same or a deeper
            // level.
            while (!stack.empty() && stack.back().level >= row.level) {
                if (stack.back().collapsed) --collapsedOpen;
                stack.pop_back();
            }
            // Decided before the node's own fold is counted: a folded node stays visible itself.
            hidden[r] = collapsedOpen > 0;
            stack.push_back({row.level, row.collapsed});
            if (row.collapsed) ++collapsedOpen;
        } else {
            hidden[r] = collapsedOpen > 0;
        }
    }
    return hidden;
}

// ---- Find, sum, clipboard ------------------------------------------------------

int GridData::findRow(const QString& text, int startRow, int col, Qt::CaseSensitivity cs) const {
    if (col < 0 || col >= m_colCount) return -1;
    for (int r = std::max(startRow, 0); r < rowCount(); ++r)
        if (cellText(r, col).compare(text, cs) == 0) return r;
    return -1;
}

double GridData::sum(const CellRange& range) const {
    CellRange r;
    if (!clampRange(range, r)) return 0;
    double total = 0;
    for (int row = r.row1; row <= r.row2; ++row)
        for (int col = r.col1; col <= r.col2; ++col) {
            double v = 0;
            // Texts that are no number add nothing. The stored text counts, so a display format
            // that rounds does not change the sum.
            if (num::isNumeric(cellText(row, col), &v)) total += v;
        }
    return total;
}

QString GridData::clipText(const CellRange& range) const {
    CellRange r;
    if (!clampRange(range, r)) return {};
    QStringList lines;
    for (int row = r.row1; row <= r.row2; ++row) {
        QStringList cells;
        // The stored texts, not the displayed ones, so a check-box column gives its yes/no text.
        for (int col = r.col1; col <= r.col2; ++col) cells << cellText(row, col);
        lines << cells.join(QLatin1Char('\t'));
    }
    return lines.join(QLatin1Char('\n'));
}

// Pastes lines and tab-parted cells from the range's upper left corner. A single cell as target
// lets the text run to the grid's edge; a larger range cuts it off at its own border. No rows or
// columns are added.
void GridData::setClipText(const CellRange& range, const QString& text) {
    const CellRange n = range.normalized();
    if (!isValidCell(n.row1, n.col1)) return;
    // The pair comes first in the pattern, so a Windows line end is one break and not two.
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\r|\n"));
    QStringList lines = text.split(lineBreak);
    // A copied block usually ends with a line break; the empty piece after it would clear the
    // first cell of the row below.
    if (lines.size() > 1 && lines.last().isEmpty()) lines.removeLast();
    const bool single = n.row1 == n.row2 && n.col1 == n.col2;
    const int lastRow = single ? rowCount() - 1 : std::min(n.row2, rowCount() - 1);
    const int lastCol = single ? m_colCount - 1 : std::min(n.col2, m_colCount - 1);
    int hiRow = -1, hiCol = -1;
    for (int i = 0; i < lines.size() && n.row1 + i <= lastRow; ++i) {
        const QStringList cells = lines[i].split(QLatin1Char('\t'));
        for (int j = 0; j < cells.size() && n.col1 + j <= lastCol; ++j) {
            if (!putText(n.row1 + i, n.col1 + j, cells[j])) continue;
            hiRow = std::max(hiRow, n.row1 + i);
            hiCol = std::max(hiCol, n.col1 + j);
        }
    }
    // Spans from the corner to the furthest row and column changed, so cells that stayed the same
    // may lie within.
    if (hiRow >= 0) emit cellsChanged(n.row1, n.col1, hiRow, hiCol);
}

// ---- Editing -------------------------------------------------------------------

void GridData::setComboList(const QString& list) {
    if (m_comboList == list) return;
    m_comboList = list;
    emit editSettingsChanged();
}

ComboList GridData::comboListAt(int row, int col) const {
    if (!isValidCell(row, col)) return {};
    // A list set for the whole grid comes before the column's own.
    return ComboList::parse(m_comboList.isEmpty() ? m_cols[col].comboList : m_comboList);
}

bool GridData::canEdit(int row, int col) const {
    return m_editable && isValidCell(row, col) && !isFixed(row, col);
}

// Also shrinks the selection to this cell, so selectionChanged may go out although the current
// cell stays. Both positions are set before the first signal, and listeners see the new state.
void GridData::setCurrentCell(int row, int col) {
    if (!isValidCell(row, col)) return;
    const int oldRow = m_curRow, oldCol = m_curCol;
    const bool selectionMoves = m_selRow != row || m_selCol != col;
    m_curRow = m_selRow = row;
    m_curCol = m_selCol = col;
    if (oldRow != row || oldCol != col || selectionMoves) emit selectionChanged();
    if (oldRow != row || oldCol != col) emit currentCellChanged(row, col, oldRow, oldCol);
}

void GridData::setSelectionEnd(int row, int col) {
    if (!isValidCell(row, col) || (m_selRow == row && m_selCol == col)) return;
    m_selRow = row;
    m_selCol = col;
    emit selectionChanged();
}

// Listeners of beforeEdit may refuse through `cancel`. Until a commit or cancelEdit, the cell's
// position and its old text are remembered.
bool GridData::beginEdit(int row, int col) {
    if (!canEdit(row, col)) return false;
    bool cancel = false;
    emit beforeEdit(row, col, cancel);
    if (cancel) return false;
    m_editRow = row;
    m_editCol = col;
    // Read after the signal, so a text changed by a listener is the one that cancelling brings
    // back.
    m_editOldText = text(row, col);
    return true;
}

void GridData::pickComboEntry(int index) {
    if (!isEditing()) return;
    const int row = m_editRow, col = m_editCol;
    const ComboList list = comboListAt(row, col);
    if (index < 0 || index >= list.items.size()) return;
    // The pick is written at once but the edit goes on, so cancelEdit can still put the old text
    // back.
    setText(row, col, list.cellText(index));
    emit comboPicked(row, col, index, list.items[index]);
}

void GridData::commitEdit(const QString& newText) {
    if (!isEditing()) return;
    const int row = m_editRow, col = m_editCol;
    const QString old = m_editOldText;
    // Closed before any signal goes out: a listener may begin another edit, and clearing the
    // members afterwards would wipe that one out. The locals keep what afterEdit needs.
    m_editRow = m_editCol = -1;
    m_editOldText.clear();
    setText(row, col, newText);
    emit afterEdit(row, col, old);
}

// Ends an edit by a click on a box. The box is set on the cell itself, and in a check-box column a
// yes/no text is rewritten to agree, in its own manner: "True" becomes "False" when cleared, and
// "0" becomes "-1" when ticked. Other texts are left alone.
void GridData::commitCheck(CheckState state) {
    if (!isEditing()) return;
    const int row = m_editRow, col = m_editCol;
    const QString old = m_editOldText;
    m_editRow = m_editCol = -1;
    m_editOldText.clear();
    setCheck(CellRange::cell(row, col), state);
    // A yes/no text follows its box.
    bool on = false;
    if (row >= m_fixedRows && m_cols[col].checkBox && yesno(old, &on)) {
        const bool word = !num::isNumeric(old);
        const bool ticked = state == CheckState::Ticked;
        setText(row, col, word ? (ticked ? QStringLiteral("True") : QStringLiteral("False"))
                               : (ticked ? QStringLiteral("-1") : QStringLiteral("0")));
    }
    emit afterEdit(row, col, old);
}

void GridData::cancelEdit() {
    if (!isEditing()) return;
    const int row = m_editRow, col = m_editCol;
    const QString old = m_editOldText;
    m_editRow = m_editCol = -1;
    m_editOldText.clear();
    setText(row, col, old);  // undoes a pick made during the edit
}

// Does in one call what a user does: move there, begin, commit. So the same signals go out and a
// listener can refuse; the current cell has moved even then.
bool GridData::editCell(int row, int col, const QString& newText) {
    if (!isValidCell(row, col)) return false;
    setCurrentCell(row, col);
    if (!beginEdit(row, col)) return false;
    commitEdit(newText);
    return true;
}

bool GridData::pickCell(int row, int col, int comboIndex) {
    if (!isValidCell(row, col)) return false;
    const ComboList list = comboListAt(row, col);
    // Checked before the current cell moves, so a bad index leaves everything as it was.
    if (comboIndex < 0 || comboIndex >= list.items.size()) return false;
    setCurrentCell(row, col);
    if (!beginEdit(row, col)) return false;
    pickComboEntry(comboIndex);
    // Read again, as a listener of comboPicked may have put another text in; committing the item's
    // text would undo that.
    commitEdit(text(row, col));
    return true;
}

bool GridData::toggleCheck(int row, int col) {
    const CheckState state = effectiveCheck(row, col);
    // No box to click: the current cell stays where it is.
    if (state == CheckState::None) return false;
    setCurrentCell(row, col);
    if (!beginEdit(row, col)) return false;
    commitCheck(state == CheckState::Ticked ? CheckState::Cleared : CheckState::Ticked);
    return true;
}

// Begins no edit itself: it moves to the cell and asks whoever shows the grid to open an editor
// there.
void GridData::startEdit(int row, int col) {
    if (!canEdit(row, col)) return;
    setCurrentCell(row, col);
    emit editRequested(row, col);
}

bool GridData::userKeyDown(int key, Qt::KeyboardModifiers modifiers) {
    bool handled = false;
    emit keyDown(key, modifiers, handled);
    // Listeners answer through the reference; true tells the caller that the key has been dealt
    // with.
    return handled;
}

bool GridData::userKeyInEditor(int key) {
    bool handled = false;
    // During an edit the key belongs to the edited cell, which need not be the current one.
    const int row = isEditing() ? m_editRow : m_curRow;
    const int col = isEditing() ? m_editCol : m_curCol;
    emit keyInEditor(row, col, key, handled);
    return handled;
}

void GridData::userDoubleClick(int row, int col) { emit doubleClicked(row, col); }

void GridData::userMouseUp(int row, int col, Qt::MouseButton button) { emit mouseUp(row, col, button); }

void GridData::userCellButton(int row, int col) {
    if (isValidCell(row, col)) emit cellButtonClicked(row, col);
}

void GridData::userResizeColumn(int col, int twips) {
    if (col < 0 || col >= m_colCount) return;
    setColWidthTwips(col, twips);
    // Tells a width dragged by the user from one set by the program, which sends
    // columnLayoutChanged alone.
    emit columnResized(col);
}

// ---- Whole-grid copy --------------------------------------------------------------

GridData::Content GridData::content() const {
    // Takes texts, column widths, hiding and the outline. Styles, pictures, tooltips, row heights,
    // merging and folds are not part of it, so setContent brings the rows back without them.
    Content c;
    c.cols = m_colCount;
    c.fixedRows = m_fixedRows;
    c.fixedCols = m_fixedCols;
    c.outlineBar = m_outlineBar;
    c.outlineCol = m_outlineCol;
    c.columns.reserve(m_colCount);
    for (const Column& col : m_cols) c.columns.append({col.widthTwips, col.hidden});
    c.rows.reserve(rowCount());
    for (int r = 0; r < rowCount(); ++r) {
        const Row& row = m_rows[size_t(r)];
        Content::Row out;
        out.cells.reserve(m_colCount);
        for (int col = 0; col < m_colCount; ++col) out.cells.append(cellText(r, col));
        out.node = row.node;
        out.level = row.level;
        out.hidden = row.hidden;
        c.rows.append(std::move(out));
    }
    return c;
}

void GridData::setContent(const Content& content, bool keepColumns) {
    emit aboutToReset();
    // With keepColumns the grid does not get narrower: 5 columns stay 5 for content of 3, and the
    // other two come out empty.
    const int cols = std::max(content.cols, keepColumns ? m_colCount : 0);
    m_colCount = cols;
    m_cols.resize(cols);
    for (int c = 0; c < content.columns.size() && c < cols; ++c) {
        // The width and hiding are overwritten; formats, lists and alignments of columns that
        // remain are kept.
        m_cols[c].widthTwips = content.columns[c].widthTwips;
        m_cols[c].hidden = content.columns[c].hidden;
    }
    m_rows.clear();
    m_anyCollapsed = false;
    m_rows.resize(content.rows.size());
    for (int r = 0; r < content.rows.size(); ++r) {
        const Content::Row& in = content.rows[r];
        Row& row = m_rows[size_t(r)];
        for (int c = 0; c < in.cells.size() && c < cols; ++c) putText(r, c, in.cells[c]);
        // Set straight in the row, without the bookkeeping of setNode; recountNodes below makes up
        // for it.
        row.node = in.node;
        row.level = std::max(in.level, 0);
        row.hidden = in.hidden;
    }
    m_fixedRows = std::clamp(content.fixedRows, 0, rowCount());
    m_fixedCols = std::clamp(content.fixedCols, 0, cols);
    m_outlineBar = content.outlineBar;
    m_outlineCol = std::max(content.outlineCol, 0);
    recountNodes();
    endRowsReset();
}

void GridData::copyFrom(const GridData& other, bool keepColumns) {
    // Copying from itself would clear the rows before they are read.
    if (&other == this) return;
    // What setContent(other.content()) leaves, made without a text per
    // cell: each cell's kept form is taken over as it is (every form gives
    // back the text written), a shared text shared; looks stay behind, as
    // a file leaves them.
    emit aboutToReset();
    const int cols = std::max(other.m_colCount, keepColumns ? m_colCount : 0);
    m_colCount = cols;
    m_cols.resize(cols);
    for (int c = 0; c < other.m_colCount; ++c) {
        m_cols[c].widthTwips = other.m_cols[c].widthTwips;
        m_cols[c].hidden = other.m_cols[c].hidden;
    }
    m_rows.clear();
    m_anyCollapsed = false;
    m_rows.resize(other.m_rows.size());
    for (size_t r = 0; r < other.m_rows.size(); ++r) {
        const Row& in = other.m_rows[r];
        Row& row = m_rows[r];
        if (const RowCells* from = in.cells) {
            const int n = std::min(from->cols, other.m_colCount);
            for (int c = 0; c < n; ++c) {
                const quint8 k = from->kind(c);
                if (k == kEmpty) continue;
                // Made at the first cell with a text, so a row of empty cells gets no storage.
                if (!row.cells) row.cells = new RowCells(cols);
                row.cells->kind(c) = k;
                // A shared text gets one more holder for the new cell; without it the block would
                // be freed while one of the two grids still uses it.
                row.cells->value(c) =
                    k == kShared ? reinterpret_cast<quint64>(sharedtext(from->value(c))->take()) : from->value(c);
            }
        }
        row.node = in.node;
        row.level = std::max(in.level, 0);
        row.hidden = in.hidden;
    }
    m_fixedRows = std::clamp(other.m_fixedRows, 0, rowCount());
    m_fixedCols = std::clamp(other.m_fixedCols, 0, cols);
    m_outlineBar = other.m_outlineBar;
    m_outlineCol = std::max(other.m_outlineCol, 0);
    recountNodes();
    endRowsReset();
}

// Rows set aside, with the Store they came from. The pointer is compared and never followed: the
// style indexes in the rows mean something in that table alone.
class GridData::KeptRows {
public:
    const Store* store = nullptr;
    int cols = 0;
    std::vector<Row> rows;
};

// A full copy of a row, including its looks. The bytes are copied as they are, which is quick but
// also copies pointers, so the shared parts need care below.
GridData::Row GridData::copyRow(const Row& in) {
    Row out;
    out.heightTwips = in.heightTwips;
    out.level = in.level;
    out.hidden = in.hidden;
    out.node = in.node;
    out.collapsed = in.collapsed;
    out.merge = in.merge;
    if (const RowCells* from = in.cells) {
        auto* cells = new RowCells(from->cols);
        out.cells = cells;
        std::memcpy(cells->data.get(), from->data.get(), size_t(from->cols) * 9);
        // The copied pointers are new holders that nobody has counted yet; without this both rows
        // would drop the same hold.
        for (int c = 0; c < from->cols; ++c)
            if (from->kind(c) == kShared) cells->value(c) = reinterpret_cast<quint64>(sharedtext(from->value(c))->take());
        if (from->styles) {
            cells->styles.reset(new quint32[size_t(from->cols)]);
            std::copy(from->styles.get(), from->styles.get() + from->cols, cells->styles.get());
        }
        // The list is new, but its entries point to the same pictures and tooltips; changeExtra
        // replaces an entry instead of altering it, so the rows stay independent.
        if (from->extras) cells->extras = std::make_unique<std::vector<std::pair<int, std::shared_ptr<const Extra>>>>(*from->extras);
    }
    return out;
}

// Copies the rows from `first` to the end and leaves the grid as it is. A `first` past the end
// gives an empty set, which appendKeptRows accepts.
std::shared_ptr<const GridData::KeptRows> GridData::keepRows(int first) const {
    auto kept = std::make_shared<KeptRows>();
    kept->store = m_store.get();
    kept->cols = m_colCount;
    first = std::clamp(first, 0, rowCount());
    kept->rows.reserve(m_rows.size() - size_t(first));
    for (size_t r = size_t(first); r < m_rows.size(); ++r) kept->rows.push_back(copyRow(m_rows[r]));
    return kept;
}

bool GridData::appendKeptRows(const KeptRows& kept) {
    // Rows of another grid would bring style indexes into the wrong table, and another width would
    // not fit the columns.
    if (kept.store != m_store.get() || kept.cols != m_colCount) return false;
    if (kept.rows.empty()) return true;
    const int pos = rowCount();
    const int count = int(kept.rows.size());
    emit rowsAboutToBeInserted(pos, pos + count - 1);
    m_rows.reserve(m_rows.size() + kept.rows.size());
    // These rows bring nodes with them, so rowsWentIn, which counts on plain rows, would leave
    // wrong ends.
    m_store->forgetSubtree();
    for (const Row& row : kept.rows) {
        // Copied again, not moved, so the same kept rows can be appended more than once.
        m_rows.push_back(copyRow(row));
        countNode(m_rows.back(), 1);
    }
    m_anyCollapsed = m_anyCollapsed || anycollapsed(m_rows.begin() + pos, m_rows.end());
    clampCurrent();
    emit rowsInserted(pos, pos + count - 1);
    emit outlineChanged();
    return true;
}

QString columnwidths(const GridData& g) {
    QString t;
    // Each width is followed by a backslash, the last one too: widths 1200 and -1 give "1200\-1\".
    for (int c = 0; c < g.colCount(); ++c) t += QString::number(g.colWidthTwips(c)) + QLatin1Char('\\');
    return t;
}

void restorecolumnwidths(GridData& g, const QString& widths) {
    if (widths.isEmpty()) return;
    const QStringList parts = widths.split(QLatin1Char('\\'), Qt::SkipEmptyParts);
    for (int c = 0; c < parts.size() && c < g.colCount(); ++c) {
        bool ok = false;
        // A piece that is no number leaves its column as it is; pieces beyond the last column are
        // ignored.
        const int w = parts[c].toInt(&ok);
        if (ok) g.setColWidthTwips(c, w);
    }
}

}  // namespace gj::grid
