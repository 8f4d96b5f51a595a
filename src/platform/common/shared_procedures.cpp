#include "platform/common/shared_procedures.h"

#include <iconv.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringList>
#include <algorithm>
#include <cmath>
#include <optional>

#include "platform/common/tjb_id_run.h"
#include "platform/db/database.h"
#include "platform/files/file_access.h"
#include "platform/numbers/numbers.h"
#include "platform/ui/messages.h"

namespace gj::common {
namespace {

// Without an installed chooser nobody can choose: every dialog is cancelled.
class NoFileChooser : public FileChooser {
public:
    QString choose(Mode, const QString&, const QString&, const QString&, const QString&) override {
        return {};
    }
};

std::unique_ptr<FileChooser>& currentChooser() {
    static std::unique_ptr<FileChooser> c = std::make_unique<NoFileChooser>();
    return c;
}

// Index of the last folder separator; paths may come with either.
qsizetype lastSeparator(const QString& path) {
    return std::max(path.lastIndexOf(QLatin1Char('\\')), path.lastIndexOf(QLatin1Char('/')));
}

QString fileNameOf(const QString& path) { return path.mid(lastSeparator(path) + 1); }

}  // namespace

bool fileexists(const QString& path) {
    if (path.isEmpty()) return false;
    if (QFileInfo(path).isDir()) return false;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return false;
    file.close();
    return true;
}

// ---------------------------------------------------------------------------
// File dialog

std::unique_ptr<FileChooser> setFileChooser(std::unique_ptr<FileChooser> chooser) {
    auto old = std::move(currentChooser());
    currentChooser() = chooser ? std::move(chooser) : std::make_unique<NoFileChooser>();
    return old;
}

FileChooser* fileChooser() { return currentChooser().get(); }

QString qtFileFilter(const QString& filter) {
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList entries;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        const QString caption = parts.at(i).trimmed();
        QStringList patterns;
        for (const QString& p : parts.at(i + 1).split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
            const QString pattern = p.trimmed();
            if (pattern.isEmpty()) continue;
            patterns << (pattern == QLatin1String("*.*") ? QStringLiteral("*") : pattern);
        }
        if (patterns.isEmpty()) continue;
        const QString joined = patterns.join(QLatin1Char(' '));
        entries << (caption.isEmpty() ? joined : caption + QStringLiteral(" (") + joined + QLatin1Char(')'));
    }
    return entries.join(QStringLiteral(";;"));
}

QString dialogExtension(const QString& path) {
    const QString name = fileNameOf(path).toLower();
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? name : name.mid(dot + 1);
}

QString filedialog(const QString& defaultName, int mode, const QString& initialFolder, const QString& title,
                   const QString& filter, const QString& ext1, const QString& ext2) {
    const bool open = mode == 1;
    QString path = fileChooser()->choose(open ? FileChooser::Mode::Open : FileChooser::Mode::Save,
                                               defaultName, initialFolder, title, filter);
    if (path.isEmpty()) return {};

    // A name typed without an extension is saved with the dialog's own.
    if (!open && !fileNameOf(path).contains(QLatin1Char('.')) && !ext1.isEmpty() && ext1 != QLatin1String("*"))
        path += QLatin1Char('.') + ext1;

    if (open) {
        if (!fileexists(path)) {
            // A file there but closed to this user is told as such, not as
            // missing.
            const QString closed = files::closedtext(path);
            ui::tell(closed.isEmpty() ? QStringLiteral("对不起！你要打开的文件不存在！") : closed,
                     ui::Style::Exclamation);
            return {};
        }
        // The extension is the text after the last point, so names holding
        // points of their own (my.plan.vxqd) are judged by their real kind.
        // Report files (vxbb) pass whatever their extension.
        const QString ext = dialogExtension(path);
        const bool accepted = ext == ext1.toLower() || ext == ext2.toLower() || ext2 == QLatin1String("*") ||
                              path.contains(QLatin1String("vxbb"));
        if (!accepted) {
            ui::tell(
                QStringLiteral("对不起！当前[") + fileNameOf(path) + QStringLiteral("]文件不是有效文件！"),
                ui::Style::Exclamation);
            return {};
        }
    } else if (fileexists(path)) {
        if (ui::ask(QStringLiteral("请注意！当前文件已存在,是否覆盖"), ui::Style::Question) !=
            ui::Answer::Yes)
            return {};
    }
    return path;
}

// ---------------------------------------------------------------------------
// Paths and files

QString filetitle(const QString& path) {
    if (path.isEmpty()) return {};
    const QString name = fileNameOf(path);
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot < 0) return {};
    return name.left(dot);
}

double unitfactor(QString& unit) {
    QString digits;
    const qsizetype length = unit.size();
    for (qsizetype i = 0; i < length; ++i) {
        if (unit.isEmpty()) break;
        const QChar c = unit.at(0);
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) break;
        digits += c;
        unit.remove(0, 1);
    }
    if (digits.isEmpty()) return 1;
    bool ok = false;
    const double value = digits.toDouble(&ok);
    return ok && std::isfinite(value) ? value : 1;
}

bool plainfilename(const QString& name) {
    if (name.trimmed().isEmpty()) return false;
    if (name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\'))) return false;
    if (name.contains(QLatin1String(".."))) return false;
    if (name.contains(QLatin1Char(':'))) return false;  // a drive or a stream
    for (const QChar ch : name)
        if (ch.category() == QChar::Other_Control) return false;
    return !QDir::isAbsolutePath(name);
}

bool shellcopy(const QString& from, const QString& to) {
    if (from.isEmpty() || to.isEmpty()) return false;
    if (QFileInfo(from).isDir() || QFileInfo(to).isDir()) return false;
    QFile in(from);
    if (!in.open(QIODevice::ReadOnly)) return false;
    // QSaveFile writes beside the target and renames over it on commit, so a
    // failed copy never leaves a half-written target.
    QSaveFile out(to);
    if (!out.open(QIODevice::WriteOnly)) return false;
    QByteArray buffer(1 << 16, Qt::Uninitialized);
    for (;;) {
        const qint64 n = in.read(buffer.data(), buffer.size());
        if (n < 0) {
            return false;  // the unfinished temporary file is discarded with out
        }
        if (n == 0) break;
        if (out.write(buffer.constData(), n) != n) {
            return false;  // the unfinished temporary file is discarded with out
        }
    }
    return out.commit();
}

std::optional<FindData> findfile(const QString& pattern) {
    if (pattern.isEmpty()) return std::nullopt;
    const qsizetype cut = lastSeparator(pattern);
    const QString name = pattern.mid(cut + 1);
    if (name.isEmpty()) return std::nullopt;
    QString folder = cut < 0 ? QStringLiteral(".") : pattern.left(cut);
    if (folder.isEmpty()) folder = QStringLiteral("/");
    folder.replace(QLatin1Char('\\'), QLatin1Char('/'));
    const QDir dir(folder);
    if (!dir.exists()) return std::nullopt;
    const QFileInfoList found = dir.entryInfoList(
        QStringList{name}, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
        QDir::Name | QDir::IgnoreCase);
    if (found.isEmpty()) return std::nullopt;
    const QFileInfo& info = found.first();
    FindData entry;
    entry.name = info.fileName();
    entry.path = info.absoluteFilePath();
    entry.directory = info.isDir();
    entry.size = entry.directory ? 0 : info.size();
    entry.lastWriteTime = info.lastModified();
    entry.lastAccessTime = info.lastRead();
    entry.creationTime = info.birthTime().isValid() ? info.birthTime() : info.lastModified();
    entry.readOnly = !info.isWritable();
    entry.hidden = info.isHidden();
    return entry;
}

qint32 unsignedword(qint16 value) { return value >= 1 ? qint32(value) : qint32(value) + 65536; }

namespace {

// `column` is one of our own names (id, stid): bracketed, SQLite finds it in
// any case or refuses the statement, without reading the table's columns
// (a wide table's list costs more than the lookup of its largest id).
// 1 + the largest value `maxsql` reads (select max(column) from table).
qint64 largestplus1(db::Database& db, const QString& maxsql, const QString& table, const QString& column) {
    const QVariant max = db.scalar(maxsql);
    if (max.isNull()) return 1;
    bool ok = false;
    qint64 value = max.toLongLong(&ok);
    if (!ok) {
        const double d = max.toDouble(&ok);
        if (!ok || !std::isfinite(d))
            throw db::DbError(QStringLiteral("表 %1 的 %2 不是数字：%3").arg(table, column, max.toString()));
        value = qint64(std::floor(d));
    }
    return value + 1;
}

QString maxsqlof(db::Database& db, const QString& table, const QString& column) {
    return QStringLiteral("select max([") + column + QStringLiteral("]) from ") + db.quotedTable(table);
}

qint64 nextId(db::Database& db, const QString& table, const QString& column) {
    return largestplus1(db, maxsqlof(db, table, column), table, column);
}

}  // namespace

qint64 nextstid(db::Database& db, const QString& table) { return nextId(db, table, QStringLiteral("stid")); }

namespace {
// What an open TjbIdRun keeps: the statement reading tjb's largest id and
// the mark, each read on first use.
struct IdRunState {
    db::Database* db = nullptr;
    QString maxsql;
    std::optional<qint64> mark;
};
IdRunState* idrun = nullptr;
IdRunState* idrunof(const db::Database& db) { return idrun && idrun->db == &db ? idrun : nullptr; }

qint64 readtjbidmark(db::Database& db) {
    if (!db.hasTable(QStringLiteral("xtxx"))) return 0;
    const QVariant v = db.scalar(QStringLiteral("SELECT nr FROM xtxx WHERE mc = ? COLLATE BINARY LIMIT 1"), {kTjbIdMark});
    bool ok = false;
    const qint64 mark = v.toString().trimmed().toLongLong(&ok);
    return ok ? mark : 0;
}
}  // namespace

TjbIdRun::TjbIdRun(db::Database& db) {
    static IdRunState state;
    if (idrun) return;
    state = IdRunState{&db, {}, {}};
    idrun = &state;
    m_owner = true;
}

TjbIdRun::~TjbIdRun() {
    if (m_owner) idrun = nullptr;
}

qint64 nexttjbid(db::Database& db) {
    IdRunState* run = idrunof(db);
    if (!run) return std::max(nextId(db, QStringLiteral("tjb"), QStringLiteral("id")), readtjbidmark(db) + 1);
    if (run->maxsql.isEmpty()) run->maxsql = maxsqlof(db, QStringLiteral("tjb"), QStringLiteral("id"));
    if (!run->mark) run->mark = readtjbidmark(db);
    return std::max(largestplus1(db, run->maxsql, QStringLiteral("tjb"), QStringLiteral("id")), *run->mark + 1);
}

void keeptjbid(db::Database& db, qint64 id) {
    if (id <= 0 || !db.hasTable(QStringLiteral("xtxx"))) return;
    // The mark a run keeps is read again after this.
    if (IdRunState* run = idrunof(db)) run->mark.reset();
    const qint64 mark = readtjbidmark(db);
    if (id <= mark) return;
    const int changed = db.execute(QStringLiteral("UPDATE xtxx SET nr = ? WHERE mc = ? COLLATE BINARY"),
                                   {QString::number(id), kTjbIdMark});
    if (changed == 0)
        db.execute(QStringLiteral("INSERT INTO xtxx (mc, nr) VALUES (?, ?)"), {kTjbIdMark, QString::number(id)});
}

// ---------------------------------------------------------------------------
// Chinese capital words

namespace {

const QChar kZero = QChar(0x96F6);  // 零

// Words of one group of up to four digits (most significant first), built
// from its lowest digit upwards. The ten-thousands group writes nothing for a
// zero thousands digit.
QString groupWords(QStringView digits, bool tenThousands) {
    static const QString units[] = {QString(), QStringLiteral("拾"), QStringLiteral("佰"),
                                    QStringLiteral("仟")};
    QString words;
    const qsizetype n = digits.size();
    for (qsizetype k = 0; k < n && k < 4; ++k) {
        const int d = digits.at(n - 1 - k).digitValue();
        if (k == 0) {
            words = digitinwords(d);
        } else if (d == 0) {
            if (tenThousands && k == 3) continue;
            if (!words.startsWith(kZero)) words.prepend(kZero);
        } else {
            words.prepend(digitinwords(d) + units[k]);
        }
    }
    return words;
}

// Words of up to eight integer digits: the ten-thousands group closed with 万,
// then the lower group.
QString wordsUpTo8(const QString& digits) {
    const qsizetype n = digits.size();
    QString lower = groupWords(QStringView(digits).right(std::min<qsizetype>(n, 4)), false);
    if (lower.endsWith(kZero)) lower.chop(1);
    QString upper;
    if (n > 4) {
        upper = groupWords(QStringView(digits).left(n - 4), true);
        if (upper.endsWith(kZero)) upper.chop(1);
        if (!upper.isEmpty()) upper += QStringLiteral("万");
    }
    return upper + lower;
}

// Words of the integer digits. Digits above the eighth are written the same
// way and closed with 亿; one 零 stands after 亿 when the eight digits below
// it are not zero but start with a zero (壹亿零壹佰万).
QString integerWords(const QString& digits) {
    const qsizetype n = digits.size();
    if (n <= 8) return wordsUpTo8(digits);
    const QString low8 = digits.right(8);
    QString rest = wordsUpTo8(low8);
    if (!rest.isEmpty() && low8.at(0) == QLatin1Char('0') && !rest.startsWith(kZero)) rest.prepend(kZero);
    return integerWords(digits.left(n - 8)) + QStringLiteral("亿") + rest;
}

bool allDigits(const QString& s) {
    for (QChar c : s)
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) return false;
    return true;
}

}  // namespace

QString amountinwords(double amount) {
    if (!std::isfinite(amount)) return {};
    if (amount == 0) return QString(kZero);
    if (amount < 0) {
        const QString words = amountinwords(-amount);
        return words.isEmpty() ? QString() : QStringLiteral("负") + words;
    }
    const QString text = num::plainText(amount).trimmed();
    const qsizetype point = text.indexOf(QLatin1Char('.'));
    const QString integer = point < 0 ? text : text.left(point);
    const QString decimals = point < 0 ? QString() : text.mid(point + 1);
    if (!allDigits(integer) || !allDigits(decimals)) return {};

    // Tenths only when not zero; hundredths whatever their value; no rounding.
    QString decimalWords;
    if (!decimals.isEmpty() && decimals.at(0) != QLatin1Char('0'))
        decimalWords += digitinwords(decimals.at(0).digitValue()) + QStringLiteral("角");
    if (decimals.size() >= 2)
        decimalWords += digitinwords(decimals.at(1).digitValue()) + QStringLiteral("分");

    const QString words = integerWords(integer);
    if (words.isEmpty()) return decimalWords;
    return words + QStringLiteral("元") + decimalWords;
}

QString digitinwords(int digit) {
    static const char* const numerals[] = {"零", "壹", "贰", "叁", "肆", "伍", "陆", "柒", "捌", "玖"};
    if (digit < 0 || digit > 9) return {};
    return QString::fromUtf8(numerals[digit]);
}

// ---------------------------------------------------------------------------
// Scrambler

namespace {

const char kAlphabet[] = "ABCDEFGHIJKLMNOP";

// Converts bytes between encodings with iconv; empty optional on any failure
// (a character the target cannot hold, a broken sequence).
std::optional<QByteArray> iconvert(const char* to, const char* from, const QByteArray& input) {
    if (input.isEmpty()) return QByteArray();
    iconv_t cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1)) return std::nullopt;
    QByteArray output(input.size() * 4 + 16, Qt::Uninitialized);
    char* in = const_cast<char*>(input.constData());
    size_t inLeft = size_t(input.size());
    char* out = output.data();
    size_t outLeft = size_t(output.size());
    bool ok = iconv(cd, &in, &inLeft, &out, &outLeft) != size_t(-1) && inLeft == 0;
    if (ok) ok = iconv(cd, nullptr, nullptr, &out, &outLeft) != size_t(-1);
    iconv_close(cd);
    if (!ok) return std::nullopt;
    output.truncate(output.size() - qsizetype(outLeft));
    return output;
}

}  // namespace

QString scramble(const QString& text, const ScrambleKey& key) {
    const auto bytes = iconvert("GBK", "UTF-8", text.toUtf8());
    if (!bytes) return {};
    QString out;
    out.reserve(bytes->size() * 2);
    for (qsizetype i = 0; i < bytes->size(); ++i) {
        const quint8 b = quint8(bytes->at(i)) ^ key[size_t(i % 4)];
        out += QLatin1Char(kAlphabet[b & 0x0F]);
        out += QLatin1Char(kAlphabet[b >> 4]);
    }
    return out;
}

QString unscramble(const QString& text, const ScrambleKey& key) {
    if (text.isEmpty()) return {};
    if (num::isNumeric(text)) return text;
    if (text.size() % 2 != 0) return {};
    QByteArray bytes;
    bytes.reserve(text.size() / 2);
    for (qsizetype i = 0; i < text.size(); i += 2) {
        const char16_t lowLetter = text.at(i).unicode();
        const char16_t highLetter = text.at(i + 1).unicode();
        if (lowLetter < u'A' || lowLetter > u'P' || highLetter < u'A' || highLetter > u'P') return {};
        const quint8 b = quint8((lowLetter - u'A') | ((highLetter - u'A') << 4));
        bytes.append(char(b ^ key[size_t((i / 2) % 4)]));
    }
    const auto utf8 = iconvert("UTF-8", "GBK", bytes);
    if (!utf8) return {};
    return QString::fromUtf8(*utf8);
}

}  // namespace gj::common
