/*
 * Turns the wizard's text files and the rows of the set table into values, and writes the choices
 * back. The file readers go through readtextlines, which decodes and splits a file, then pick
 * fields out by separator. The remembered choices go through readset and writeset, keyed by the mc
 * column; reading and writing both do nothing on a database without that table, and an exception
 * on one key does not stop the rest.
 */
#include "app/wizard_choices.h"

#include <QDir>
#include <QFile>
#include <QStringDecoder>

#include "platform/common/shared_procedures.h"
#include "platform/db/database.h"
#include "platform/db/recordset.h"

namespace gj::app {

bool plainname(const QString& name) { return common::plainfilename(name); }

QStringList readtextlines(const QString& path, int max) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    const QByteArray bytes = f.readAll();
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString text = utf8(bytes);
    // Bytes that are not valid UTF-8 make the whole file be decoded again as GB18030; where Qt has
    // no such converter, the first decoding stays.
    if (utf8.hasError()) {
        QStringDecoder gb("GB18030");
        if (gb.isValid()) text = gb(bytes);
    }
    // Must go before the split, or the mark would become part of the first line's text.
    if (text.startsWith(QChar(0xFEFF))) text.remove(0, 1);
    QStringList lines = text.split(QLatin1Char('\n'));
    // "a\nb\n" splits into "a", "b" and "", and the last is dropped; an empty file keeps its one
    // empty line.
    if (!lines.isEmpty() && lines.last().isEmpty() && text.endsWith(QLatin1Char('\n'))) lines.removeLast();
    for (QString& l : lines)
        if (l.endsWith(QLatin1Char('\r'))) l.chop(1);
    if (lines.size() > max) lines = lines.mid(0, max);
    return lines;
}

namespace {
// Lines 2 to 51 of dqset.ini.
QStringList dqsetbody(const QString& path) { return readtextlines(path, kRegionLines + 1).mid(1); }
}  // namespace

QStringList dqsetregions(const QString& dqsetpath) {
    QStringList out;
    for (const QString& line : dqsetbody(dqsetpath)) {
        // "A|B" offers "A"; a line without a bar is offered whole.
        const QString region = line.section(QLatin1Char('|'), 0, 0).trimmed();
        if (!region.isEmpty()) out << region;
    }
    return out;
}

std::optional<QString> dqsetclass(const QString& dqsetpath, const QString& region) {
    // An empty region would make the key a bare "|", which matches every line that has a bar.
    if (region.isEmpty()) return std::nullopt;
    const QString key = QLatin1Char('|') + region;
    std::optional<QString> found;
    // There is no break, so a later match replaces an earlier one. For region "R" the line "R|Rx"
    // gives "x", untrimmed.
    for (const QString& line : dqsetbody(dqsetpath))
        if (const int p = line.indexOf(key); p >= 0) found = line.mid(p + key.size());
    return found;
}

std::optional<RegionTemplate> regiontemplate(const QString& inipath, const QString& listname) {
    const QStringList lines = readtextlines(inipath, 40);
    const QString key = QLatin1Char('|') + listname;
    // Stops one line short of the end, because a header needs the line after it; a header in the
    // last line gives nullopt.
    for (int i = 0; i + 1 < lines.size(); ++i) {
        if (!lines.at(i).contains(QLatin1String("**")) || !lines.at(i).contains(key)) continue;
        const QString next = lines.at(i + 1).trimmed();
        RegionTemplate t;
        // "T | M | x" gives title "T" and material "M"; the rest is ignored. A blank line still
        // gives a template, with both fields empty.
        t.templatetitle = next.section(QLatin1Char('|'), 0, 0).trimmed();
        if (next.contains(QLatin1Char('|'))) t.material = next.section(QLatin1Char('|'), 1, 1).trimmed();
        return t;
    }
    return std::nullopt;
}

std::optional<LibraryIni> readlibraryini(const QString& inipath) {
    // nullopt means the file does not exist; a file that is there but empty gives a LibraryIni
    // with empty lists.
    if (!QFile::exists(inipath)) return std::nullopt;
    const QStringList lines = readtextlines(inipath, 2);
    LibraryIni ini;
    auto split = [](const QString& line) {
        QStringList out;
        for (const QString& s : line.split(QLatin1Char(',')))
            if (!s.trimmed().isEmpty()) out << s.trimmed();
        return out;
    };
    if (lines.size() > 0) ini.projectlists = split(lines.at(0));
    if (lines.size() > 1) ini.templates = split(lines.at(1));
    return ini;
}

// ---- remembered choices ----

namespace {

const QString kSet = QStringLiteral("set");

std::optional<QString> readset(db::Database& db, const QString& key) {
    db::Recordset rs = db.query(QStringLiteral("SELECT \"set\" FROM \"set\" WHERE mc = ?"), {key});
    if (rs.eof()) return std::nullopt;
    return rs.text(kSet);
}

// An update count of 0 is taken to mean that the key has no row; the value is then inserted or
// dropped, as addwhenmissing says.
void writeset(db::Database& db, const QString& key, const QString& value, bool addwhenmissing) {
    const int n = db.execute(QStringLiteral("UPDATE \"set\" SET \"set\" = ? WHERE mc = ?"), {value, key});
    if (n == 0 && addwhenmissing)
        db.execute(QStringLiteral("INSERT INTO \"set\" (mc, \"set\") VALUES (?, ?)"), {key, value});
}

}  // namespace

RememberedChoices readremembered(db::Database& systemdb) {
    RememberedChoices c;
    if (!systemdb.hasTable(kSet)) return c;
    // A missing row, an empty value or an exception leaves the field at its default, and the next
    // key is still read.
    auto take = [&](const QString& key, QString& into) {
        try {
            if (const auto v = readset(systemdb, key); v && !v->isEmpty()) into = *v;
        } catch (const std::exception&) {
        }
    };
    take(QStringLiteral("定额库"), c.library);
    take(QStringLiteral("工程类别"), c.region);
    take(QStringLiteral("主材库"), c.material);
    take(QStringLiteral("浏览"), c.history);
    take(QStringLiteral("施工单位"), c.bidder);
    take(QStringLiteral("编制人"), c.preparer);
    QString xp;
    take(QStringLiteral("XP"), xp);
    bool ok = false;
    const int style = xp.toInt(&ok);
    // "2" is accepted; "5", "abc" or an empty text leave xp unset.
    if (ok && style >= 0 && style <= 3) c.xp = style;
    return c;
}

void writeremembered(db::Database& systemdb, const RememberedChoices& c) {
    if (!systemdb.hasTable(kSet)) return;
    auto put = [&](const QString& key, const QString& value, bool add) {
        try {
            writeset(systemdb, key, value, add);
        } catch (const std::exception&) {
        }
    };
    put(QStringLiteral("定额库"), c.library, false);
    put(QStringLiteral("工程类别"), c.region, false);
    put(QStringLiteral("主材库"), c.material, false);
    put(QStringLiteral("浏览"), c.history, false);
    put(QStringLiteral("施工单位"), c.bidder, true);
    put(QStringLiteral("编制人"), c.preparer, true);
    // An unset xp is stored as 0, so the next read returns 0 and no longer unset.
    put(QStringLiteral("XP"), QString::number(c.xp.value_or(0)), true);
    // The default of -1 means no option was chosen and leaves the stored row as it is.
    if (c.option >= 0) put(QStringLiteral("计价方式"), QString::number(c.option), false);
}

}  // namespace gj::app
