#include "tools/comparer/comparer.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QSet>
#include <QVarLengthArray>
#include <algorithm>
#include <future>
#include <system_error>
#include <vector>

#include "exchange/scripts/workbook_merge.h"
#include "platform/common/program_state.h"
#include "platform/common/row_colours.h"
#include "platform/common/shared_procedures.h"
#include "platform/db/database.h"
#include "platform/db/query.h"
#include "platform/db/recordset.h"
#include "platform/files/program_folder.h"
#include "platform/grid/grid_file.h"
#include "platform/numbers/numbers.h"
#include "platform/ui/desktop_open.h"
#include "platform/ui/messages.h"
#include "reports/engine/report_xlsx.h"
#include "reports/export_notice.h"
#include "sheet/sheet_loader.h"

namespace gj::tools {

namespace {

using grid::CellRange;
using grid::GridData;
using Rec = QHash<QString, QVariant>;  // field names in lower case

constexpr int kFixedRows = 3;
constexpr int kLowerCols = 11;

// A stored value as the sheets show it.
QString plain(const QVariant& v) { return sheet::detail::celltext(v); }

double numof(const QVariant& v) {
    if (v.isNull()) return 0;
    bool ok = false;
    const double d = v.toDouble(&ok);
    return ok ? d : 0;
}

QString rtext(const Rec& r, const char* f) { return r.value(QLatin1String(f)).toString(); }
double rnum(const Rec& r, const char* f) { return numof(r.value(QLatin1String(f))); }

Rec recof(const db::Recordset& rs, const QStringList& names) {
    Rec r;
    for (int i = 0; i < names.size(); ++i) r.insert(names[i].toLower(), rs.field(i));
    return r;
}

// Every record of a query, in the order the database returns them.
QList<Rec> records(db::Database* d, const QString& sql, const QVariantList& params) {
    QList<Rec> out;
    if (!d) return out;
    try {
        db::Recordset rs = d->query(sql, params);
        const QStringList names = rs.fieldNames();
        for (; !rs.eof(); rs.moveNext()) out << recof(rs, names);
    } catch (const db::DbError&) {
        // A missing table or field leaves the step without records.
    }
    return out;
}

// The first record per key, keys compared without case as the database does.
template <typename KeyFn>
QHash<QString, Rec> firstby(const QList<Rec>& recs, KeyFn key) {
    QHash<QString, Rec> out;
    for (const Rec& r : recs) {
        const QString k = key(r);
        if (!out.contains(k)) out.insert(k, r);
    }
    return out;
}

QString lower(const QVariant& v) { return v.toString().toLower(); }

// A value read without a QVariant (see db::Query::Cell) as the sheets show
// it.
QString plain(const db::Query::Cell& c) {
    switch (c.kind) {
        case db::Query::Cell::Integer: return QString::number(c.integer);
        case db::Query::Cell::Real: return num::plainText(c.real);
        case db::Query::Cell::Text: return QString::fromUtf8(c.bytes);
        case db::Query::Cell::Null: return {};
        default: return plain(c.value());
    }
}

// The text of a value as Query::text gives it.
QString textof(const db::Query::Cell& c) {
    return c.kind == db::Query::Cell::Text ? QString::fromUtf8(c.bytes) : c.value().toString();
}

double numof(const db::Query::Cell& c) {
    switch (c.kind) {
        case db::Query::Cell::Integer: return double(c.integer);
        case db::Query::Cell::Real: return c.real;
        case db::Query::Cell::Null: return 0;
        default: return numof(c.value());
    }
}

// The compared fields of an item row (an item table has well over a
// hundred), read as a record of them would give them.
struct Item {
    qint64 place = 0;  // the rowid: where the row is stored
    qint64 key = 0;  // the id as a number, as the grid's key column reads
    bool hasdeh = false;
    QString deh, lb, mc, dw;
    QString code;  // deh in lower case: codes are compared without case
    int bg = 0;
    double delb = 0;
    QVariant gcl, dj, hj;
};

// A column's texts as textof gives them, a text met again (the few kinds
// and units of a sheet) shared rather than made anew.
class Texts {
public:
    const QString& of(const db::Query::Cell& c) {
        if (c.kind != db::Query::Cell::Text || m_last.isNull() || QByteArrayView(m_lastbytes) != c.bytes) {
            m_last = textof(c);
            m_lastbytes = c.kind == db::Query::Cell::Text ? c.bytes.toByteArray() : QByteArray();
        }
        return m_last;
    }

private:
    QString m_last;
    QByteArray m_lastbytes;
};

// The unit's rows of sheet bg, in the order the sheet's index gives them
// (Item::place says where each is stored); their names and units only when
// `names` asks for them (the approved side's, for the items only it has).
// `expected`: about how many there are (room is made for them).
std::vector<Item> items(db::Database* d, int unit, int bg, bool names, int expected) {
    std::vector<Item> out;
    if (!d) return out;
    out.reserve(size_t(std::max(expected, 0)));
    try {
        db::Query q(*d, QStringLiteral("select rowid,id,deh,lb,delb,gcl,dj,hj,mc,dw from tjb where glid=? and bg=?"));
        q.bind({unit, bg});
        db::Query::Cell row[10];
        const db::Query::Cell* const f = row + 1;
        Texts kinds, units;
        while (q.next()) {
            q.cells(0, names ? 10 : 8, row);
            Item& it = out.emplace_back();
            it.place = row[0].kind == db::Query::Cell::Integer ? row[0].integer : qint64(numof(row[0]));
            it.key = qint64(numof(f[0]));
            it.hasdeh = f[1].kind != db::Query::Cell::Null;
            it.deh = textof(f[1]);
            it.code = it.deh.toLower();
            it.lb = kinds.of(f[2]);
            it.bg = bg;  // the rows of sheet bg: their bg is bg
            it.delb = numof(f[3]);
            it.gcl = f[4].value();
            it.dj = f[5].value();
            it.hj = f[6].value();
            if (names) {
                it.mc = textof(f[7]);
                it.dw = units.of(f[8]);
            }
        }
    } catch (const db::DbError&) {
        out.clear();  // a missing table or field: no records
    }
    return out;
}

// What a fill of a grid reads and the grid it goes into; two fills of
// equal keys leave the same rows. version: the file's data version, which
// a change written by any other connection moves on (-1: not to be told).
struct FillKey {
    const db::Database* d = nullptr;
    qint64 version = -1;
    QString sql;
    QVariantList params;
    int cols = 0;
    int fixedrows = 0;
    QStringList fixed;  // the fixed rows' texts, which name the columns
    bool outlinebar = false;
    int outlinecol = 0;
    bool operator==(const FillKey&) const = default;
};

// outlined: whether the fill sets the outline bar on column 2 itself, so
// that where it stood before does not matter.
FillKey fillkey(const GridData& g, db::Database& d, const QString& sql, const QVariantList& params, bool outlined) {
    FillKey k{&d, -1, sql, params, g.colCount(), g.fixedRows(), {}, outlined || g.outlineBar(), outlined ? 2 : g.outlineCol()};
    for (int r = 0; r < g.fixedRows(); ++r)
        for (int c = 0; c < g.colCount(); ++c) k.fixed << g.text(r, c);
    try {
        db::Query q(d, QStringLiteral("PRAGMA data_version"));
        db::Query::Cell v;
        if (q.next()) {
            q.cells(0, 1, &v);
            if (v.kind == db::Query::Cell::Integer) k.version = v.integer;
        }
    } catch (const db::DbError&) {
        k.version = -1;
    }
    return k;
}

}  // namespace

// The left grid's rows as its last fill left them, and what that fill read.
struct Comparer::LeftFill {
    FillKey key;
    std::shared_ptr<const GridData::KeptRows> rows;
    QStringList names;
    int added = 0;
    bool outlinebar = false;
    int outlinecol = 0;
};

namespace {

// items() on a thread of its own; where none can be started, read when the
// result is asked for.
std::future<std::vector<Item>> itemsbeside(db::Database* d, int unit, int bg, bool names, int expected) {
    const auto read = [=] { return items(d, unit, bg, names, expected); };
    try {
        return std::async(std::launch::async, read);
    } catch (const std::system_error&) {
        return std::async(std::launch::deferred, read);
    }
}

// The first item stored of each id and of each code (codes compared
// without case, as the database compares them).
class ItemIndex {
public:
    explicit ItemIndex(const std::vector<Item>& items) {
        std::vector<const Item*> stored;
        stored.reserve(items.size());
        for (const Item& it : items) stored.push_back(&it);
        std::stable_sort(stored.begin(), stored.end(), [](const Item* a, const Item* b) { return a->place < b->place; });
        m_ids.reserve(qsizetype(items.size()));
        m_codes.reserve(qsizetype(items.size()));
        // From the last to the first: an earlier item of a key takes its
        // place from a later one.
        for (auto it = stored.crbegin(); it != stored.crend(); ++it) {
            m_ids.insert((*it)->key, *it);
            m_codes.insert((*it)->code, *it);
        }
    }
    const Item* byid(qint64 key) const { return m_ids.value(key, nullptr); }
    // code: in lower case (Item::code).
    const Item* bycode(const QString& code) const { return m_codes.value(code, nullptr); }

private:
    QHash<qint64, const Item*> m_ids;
    QHash<QString, const Item*> m_codes;
};

// The rows of a grid column by text, each list ascending: the first row at
// or after a start row in one lookup instead of a scan per left row.
class ColumnIndex {
public:
    ColumnIndex(const GridData& g, int col, int from) {
        if (col < 0 || col >= g.colCount()) return;
        m_rows.reserve(g.rowCount());
        for (int r = std::max(from, 0); r < g.rowCount(); ++r) m_rows[g.text(r, col)].append(r);
    }
    int find(const QString& text, int from = 0) const {
        const auto it = m_rows.constFind(text);
        if (it == m_rows.constEnd()) return -1;
        const auto pos = std::lower_bound(it->begin(), it->end(), from);
        return pos == it->end() ? -1 : *pos;
    }

private:
    QHash<QString, QVarLengthArray<int, 1>> m_rows;  // mostly one row a text
};

// The column whose field name (row 2) is field; fallback when none.
int colof(const GridData& g, const QString& field, int fallback) {
    if (g.rowCount() > 2)
        for (int c = 1; c < g.colCount(); ++c)
            if (g.text(2, c).compare(field, Qt::CaseInsensitive) == 0) return c;
    return fallback;
}

qint64 keyof(const QString& text) {
    // A key as the grid holds it: a whole number of at most 15 digits,
    // which a double holds exactly, read digit by digit.
    const qsizetype n = text.size();
    const bool minus = n > 1 && text[0] == QLatin1Char('-');
    if (n > qsizetype(minus) && n - minus <= 15) {
        qint64 v = 0;
        qsizetype i = minus;
        for (; i < n && text[i] >= QLatin1Char('0') && text[i] <= QLatin1Char('9'); ++i) v = v * 10 + (text[i].unicode() - u'0');
        if (i == n) return minus ? -v : v;
    }
    bool ok = false;
    const double d = text.trimmed().toDouble(&ok);
    return ok ? qint64(d) : 0;
}

QColor rowcolour(int index) {
    if (index < 0 || index > 7) return {};
    return common::resolvecolour(common::programstate().rowcolours[size_t(index)]);
}

QString safename(QString name) {
    name.replace(QLatin1Char('/'), QLatin1Char('_')).replace(QLatin1Char('\\'), QLatin1Char('_'));
    name.replace(QStringLiteral(".."), QStringLiteral("_"));
    return name;
}

const QString kHeadingKinds = QStringLiteral("子目估价人工材料机械主材设备清单费用配合比");
const QString kPriceFields = QStringLiteral("djdj1rgfclfjxfzcfsbfglflrzgjscrgfscclfscjxf");
const QString kSheetKinds = QStringLiteral("清单子目费用估价人工材料机械配合比主材");

const QStringList kDefaultCaptions = {QString(),
                                      QStringLiteral("分部分项"),
                                      QStringLiteral("清单10"),
                                      QStringLiteral("措施项目"),
                                      QStringLiteral("工料机汇总"),
                                      QStringLiteral("费用汇总"),
                                      QStringLiteral("其他项目费"),
                                      QStringLiteral("项目汇总"),
                                      QStringLiteral("清单19")};

}  // namespace

Comparer::Comparer(const QString& backupfolder)
    : m_backup(backupfolder.isEmpty() ? QDir(files::ProgramFolder::home()).filePath(QStringLiteral("备份文件"))
                                      : backupfolder) {
    QDir().mkpath(m_backup);
    m_sheetdir = m_backup;
    for (auto& g : m_grids) g = std::make_unique<GridData>(kFixedRows, 1, kFixedRows, 1);
    m_sheet = std::make_unique<GridData>(1, 1, 0, 0);
    for (int side = 0; side < 2; ++side) {
        GridData& lower = mstj(2 + side);
        lower.setRowCount(2);
        lower.setColCount(kLowerCols);
        lower.setFixedRows(2);
        lower.setFixedCols(0);
        lower.setRowHidden(1, true);
        const QStringList caps = {QStringLiteral("材机编码"), QStringLiteral("名称"), QStringLiteral("型号规格"),
                                  QStringLiteral("单位"), QStringLiteral("定额价"), QStringLiteral("市场价"),
                                  QStringLiteral("系数"), QStringLiteral("数量"), QStringLiteral("备注"),
                                  QStringLiteral("类别"), QString()};
        lower.setRowTexts(0, 0, caps);
        for (int c : {4, 5}) lower.setColFormat(c, QStringLiteral("0.00"));  // the prices in money
        lower.setColHidden(kLowerCols - 1, true);
    }
    for (int k = 0; k < int(m_captions.size()); ++k) {
        m_captions[size_t(k)] = kDefaultCaptions.value(k);
        m_visible[size_t(k)] = k >= 1 && k <= kComparerTabs;
    }
}

Comparer::~Comparer() { close(); }

void Comparer::tell(const QString& text) {
    if (inform)
        inform(text);
    else
        ui::tell(text, ui::Style::Information);
}

QString Comparer::tabcaption(int tab) const {
    return tab >= 0 && tab < int(m_captions.size()) ? m_captions[size_t(tab)] : QString();
}

bool Comparer::tabvisible(int tab) const {
    return tab >= 0 && tab < int(m_visible.size()) && m_visible[size_t(tab)];
}

Comparer::Tab Comparer::tabinfo(int tab) {
    switch (tab) {
        case 1: return {1, QStringLiteral("tjb"), QStringLiteral("from tjb where glid=%1 and bg=1"), QStringLiteral(" order by syid")};
        case 2: return {10, QStringLiteral("tjb"), QStringLiteral("from tjb where glid=%1 and bg=10"), QStringLiteral(" order by syid")};
        case 3: return {11, QStringLiteral("csxmb"), QStringLiteral("from csxmb where syid=%1"), QStringLiteral(" order by LayerID")};
        case 4: return {16, QStringLiteral("cjb"), QStringLiteral("from rcj1 where glid=%1"), QString()};
        case 5: return {18, QStringLiteral("hzb"), QStringLiteral("from hzb where glid=%1"), QStringLiteral(" order by syid,LayerID")};
        case 6: return {12, QStringLiteral("qtxmf"), QStringLiteral("from qtxmf where syid=%1"), QStringLiteral(" order by LayerID")};
        case 7: return {20, QStringLiteral("xmb"), QStringLiteral("from xmb where glid=%1"), QStringLiteral(" order by LayerID")};
        case 8: return {10, QStringLiteral("tjb"), QStringLiteral("from tjb where glid=%1 and bg=19"), QStringLiteral(" order by syid")};
        default: return {0, {}, {}, {}};
    }
}

QString Comparer::comparisonfile(int tab) const {
    waitforwrite();
    return QDir(m_backup).filePath(safename(m_lefttitle) + QString::number(tab) + QStringLiteral("(对比).vxbg"));
}

QString Comparer::sheetfile(int tab) const {
    return QDir(m_sheetdir).filePath(QString::number(tab) + QStringLiteral(".xlsx"));
}

void Comparer::delete_file() {
    waitforwrite();
    QDir dir(m_backup);
    for (const QString& f : dir.entryList({QStringLiteral("*.vxbg")}, QDir::Files | QDir::NoSymLinks))
        dir.remove(f);
}

void Comparer::close() {
    delete_file();
    m_leftfill.reset();
    for (auto& d : m_dbs) d.reset();
    m_loaded = {};
}

// ---- Sides ---------------------------------------------------------------

void Comparer::loadfile(int index, const QString& file) {
    if (index < 0 || index > 1) return;
    if (index == 1 && m_loaded[0] &&
        (QFileInfo(file).canonicalFilePath() == QFileInfo(m_paths[0]).canonicalFilePath() || file == m_paths[0])) {
        tell(QStringLiteral("对审文件不能选择相同的文件！"));
        return;
    }
    // Both audited files are read only: the comparer never changes them.
    auto d = std::make_unique<db::Database>();
    try {
        d->open(file, db::OpenMode::ReadOnly);
    } catch (const db::DbError& e) {
        m_error = e.message();
        tell(e.message());
        return;
    }
    // A tab is read more than once (its rows into the grid, then their
    // compared fields): SQLite's default 2 MB of page cache, less than an
    // item sheet of a few thousand rows, would read it from the file each
    // time. Up to 32 MB, taken only as pages are read.
    try {
        d->execute(QStringLiteral("PRAGMA cache_size = -32768"));
    } catch (const db::DbError&) {
        // Read with the default cache.
    }
    m_dbs[size_t(index)] = std::move(d);
    if (index == 0) m_leftfill.reset();
    db::Database& db = *m_dbs[size_t(index)];
    // Comparison files hold right grids of the earlier pair: none stays.
    delete_file();
    if (index == 0) {
        m_lefttitle = common::filetitle(file);
        const QList<Rec> opt = records(&db, QStringLiteral("select nr from xtxx where mc=?"), {QStringLiteral("选项页")});
        if (!opt.isEmpty()) {
            const QString nr = rtext(opt.first(), "nr");
            const QStringList caps = nr.section(QLatin1Char('|'), 0, 0).split(QLatin1Char('\\'));
            const QStringList flags = nr.section(QLatin1Char('|'), 1, 1).split(QLatin1Char('\\'));
            for (int k = 1; k < int(m_captions.size()); ++k) {
                if (k < caps.size() && !caps[k].isEmpty()) m_captions[size_t(k)] = caps[k];
                if (k < flags.size() && !flags[k].isEmpty())
                    m_visible[size_t(k)] = flags[k].compare(QStringLiteral("True"), Qt::CaseInsensitive) == 0 ||
                                           flags[k] == QStringLiteral("-1");
            }
        }
        m_captions[6] = QStringLiteral("其他项目费");
        m_visible[6] = true;
        // The measure fee table is named as the project window's fee-table
        // bar names it.
        m_measurecaption = QStringLiteral("措施项目费");
        const QList<Rec> fees = records(&db, QStringLiteral("select nr from xtxx where mc=?"), {QStringLiteral("其他项目")});
        if (!fees.isEmpty()) {
            const QString first = rtext(fees.first(), "nr").section(QLatin1Char('|'), 0, 0).section(QLatin1Char('\\'), 0, 0);
            if (!first.trimmed().isEmpty()) m_measurecaption = first.trimmed();
        }
        m_loaded[1] = false;
    }
    m_loaded[size_t(index)] = true;
    m_paths[size_t(index)] = file;
    QStringList& units = m_unitlists[size_t(index)];
    units.clear();
    for (const Rec& r : records(&db, QStringLiteral("select stid,mc from gcgl where dek is not null"), {})) {
        const qint64 stid = qint64(rnum(r, "stid"));
        units << QString::number(stid) + (stid <= 9 ? QStringLiteral(" ") : QString()) + QLatin1Char('|') +
                     rtext(r, "mc");
        if (units.size() == 1) m_units[size_t(index)] = int(stid);
    }
    loadtab(-1);
}

void Comparer::choosetab(int tab) {
    m_curtab = tab;
    if (tab < 1 || tab > kComparerTabs) return;
    loadtab(-1);
}

void Comparer::chooseunit(int index, const QString& text) {
    if (index < 0 || index > 1) return;
    const QString t = text.trimmed();
    if (!t.contains(QLatin1Char('|'))) return;
    delete_file();
    m_units[size_t(index)] = t.section(QLatin1Char('|'), 0, 0).trimmed().toInt();
    loadtab(index);
}

namespace {
void dressrows(GridData& g, bool itemrows, bool layered);
}  // namespace

void Comparer::loadtab(int mode) {
    const Tab t = tabinfo(m_curtab);
    if (t.layout == 0) return;
    if (mode == -1) setcolumns(0, t.layout);
    if (mode == -1 || mode == 0) fillside(0, 0, t.rows.arg(m_units[0]), t.order);
    if (mode == -1 || mode == 1) {
        const QString cached = comparisonfile(m_curtab);
        if (QFileInfo::exists(cached) && m_loaded[1] && loadcomparison(mstj(1), cached)) {
            // The file holds texts and marks: the rows take their looks again.
            const QString sql = (m_tags.isEmpty() ? QString() : m_tags.first()) + QLatin1Char(' ') + t.rows;
            dressrows(mstj(1), m_curtab != 4 && t.rows.contains(QStringLiteral("tjb")),
                      m_curtab != 4 && sql.contains(QStringLiteral("layerid"), Qt::CaseInsensitive));
        } else {
            fillside(1, 1, t.rows.arg(m_units[1]), t.order);
        }
    }
}

QString Comparer::safeexpression(const db::Database& d, const QString& table, const QString& gs) {
    static const QSet<QString> functions = {
        QStringLiteral("len"),   QStringLiteral("format"), QStringLiteral("round"), QStringLiteral("iif"),
        QStringLiteral("nz"),    QStringLiteral("val"),    QStringLiteral("mid"),   QStringLiteral("instr"),
        QStringLiteral("cstr"),  QStringLiteral("cdbl"),   QStringLiteral("abs")};
    const QString e = gs.trimmed();
    if (e.isEmpty()) return {};
    int depth = 0;
    for (int i = 0; i < e.size();) {
        const QChar c = e[i];
        if (c.isLetter() || c == QLatin1Char('_')) {
            int j = i;
            while (j < e.size() && (e[j].isLetterOrNumber() || e[j] == QLatin1Char('_'))) ++j;
            const QString word = e.mid(i, j - i);
            int k = j;
            while (k < e.size() && e[k].isSpace()) ++k;
            const bool call = k < e.size() && e[k] == QLatin1Char('(');
            if (call ? !functions.contains(word.toLower()) : !d.hasColumn(table, word)) return {};
            i = j;
        } else if (c.isDigit() || c == QLatin1Char('.')) {
            ++i;
        } else if (c == QLatin1Char('(')) {
            ++depth;
            ++i;
        } else if (c == QLatin1Char(')')) {
            if (--depth < 0) return {};
            ++i;
        } else if (QStringLiteral("+-*/,<>= ").contains(c)) {
            ++i;
        } else {
            return {};
        }
    }
    return depth == 0 ? e : QString();
}

void Comparer::setcolumns(int side, int layout) {
    m_tags = {};
    if (side != 0 || !m_dbs[0]) return;
    db::Database& d = *m_dbs[0];
    const bool items = layout == 1 || layout == 10 || layout == 19;
    const QString table = layout == 11 ? QStringLiteral("csxmb")
                          : layout == 12 ? QStringLiteral("qtxmf")
                          : layout == 18 ? QStringLiteral("hzb")
                          : layout == 20 ? QStringLiteral("xmb")
                          : layout == 16 ? QStringLiteral("cjb")
                                         : QStringLiteral("tjb");
    const QList<Rec> rows = records(
        &d,
        items ? QStringLiteral("select * from bg where bgid=? and (yc=0 or yc is null) order by col")
              : QStringLiteral("select * from bg where bgid=? order by col"),
        {layout});
    // The row key: our measure and other-item tables keep it in id.
    const QString key = d.hasColumn(table, QStringLiteral("stid")) ? QStringLiteral("stid") : QStringLiteral("id");
    QStringList fields;
    int cols = int(rows.size()) + 3;
    if (items) {
        for (const Rec& r : rows) fields << rtext(r, "gs");
        fields << QStringLiteral("lbid") << QStringLiteral("id");
    } else if (layout == 11 || layout == 12) {
        fields = QStringLiteral("bl,mc,dw,lb,gs,gs1,fl,gcl,dj,je,rgf,clf,jxf,glf,lr,hj,note,LayerID").split(QLatin1Char(','));
        fields << key;
        cols = 20;
    } else if (layout == 18) {
        fields = QStringLiteral("bl,mc,gs,gs1,fl,je,hj,note,syid,stid").split(QLatin1Char(','));
        cols = 11;
    } else if (layout == 16) {
        cols = 17;
    } else if (layout == 20) {
        for (const Rec& r : rows) fields << rtext(r, "gs");
        if ((fields.join(QLatin1Char(',')) + QLatin1Char(',')).contains(QStringLiteral(",,,"))) {
            fields = QStringLiteral("syid,mc,gs,lb,jzf,sbf,azf,qsf,je,path").split(QLatin1Char(','));
            cols = 13;
        }
        fields << QStringLiteral("LayerID") << QStringLiteral("stid");
        if (cols != 13) cols = int(fields.size()) + 1;
    } else {
        for (const Rec& r : rows) fields << rtext(r, "gs");
    }
    QStringList select;
    for (const QString& f : fields) {
        const QString e = safeexpression(d, table, f);
        select << (e.isEmpty() ? QStringLiteral("''") : e);
    }

    for (int gi = 0; gi < 2; ++gi) {
        GridData& g = mstj(gi);
        GridData::Rebuild rebuild(g);
        g.setRowCount(kFixedRows);
        g.setColCount(1);
        g.setColCount(cols);
        g.setFixedRows(kFixedRows);
        g.setFixedCols(1);
        g.clearCells(CellRange{0, 0, kFixedRows - 1, cols - 1});
        for (int c = 0; c < cols; ++c) {
            g.setColHidden(c, false);
            g.setColWidthTwips(c, -1);
            g.setColFormat(c, {});
            g.setCheckBoxCol(c, false);
            g.setColAlignment(c, {});
            g.setColComboList(c, {});
        }
        if (layout == 16) {
            const QStringList upper = {QStringLiteral("基本信息"), QStringLiteral("基本信息"), QStringLiteral("基本信息"),
                                       QStringLiteral("基本信息"), QStringLiteral("价格"),     QStringLiteral("价格"),
                                       QStringLiteral("价格"),     QStringLiteral("价差"),     QStringLiteral("价差"),
                                       QStringLiteral("合计"),     QStringLiteral("合计"),     QStringLiteral("供材方"),
                                       QStringLiteral("供材方"),   QStringLiteral("备注"),     QStringLiteral("备注")};
            const QStringList lowerrow = {QStringLiteral("材机编码"), QStringLiteral("名称"),     QStringLiteral("型号规格"),
                                          QStringLiteral("单位"),     QStringLiteral("数量"),     QStringLiteral("定额价"),
                                          QStringLiteral("市场价"),   QStringLiteral("单价价差"), QStringLiteral("合计价差"),
                                          QStringLiteral("定额价"),   QStringLiteral("市场价"),   QStringLiteral("主材"),
                                          QStringLiteral("供材"),     QStringLiteral("备注")};
            g.setRowTexts(0, 1, upper);
            g.setRowTexts(1, 1, lowerrow);
        } else {
            for (int k = 1; k <= int(rows.size()) && k < cols; ++k) {
                const Rec& r = rows[k - 1];
                const QString mc = rtext(r, "mc");
                const int dash = mc.indexOf(QLatin1Char('-'));
                g.setText(0, k, dash < 0 ? mc : mc.left(dash));
                g.setText(1, k, dash < 0 ? mc : mc.mid(dash + 1));
                const int width = int(rnum(r, "width"));
                if (width > 0) g.setColWidthTwips(k, width);
                const QString xs = rtext(r, "xs");
                g.setCheckBoxCol(k, mc.contains(QStringLiteral("是否")) || xs == QStringLiteral("check"));
                if (!xs.isEmpty() && xs != QStringLiteral("check")) g.setColFormat(k, xs);
            }
        }
        // The fixed settings of each layout.
        auto w = [&g](int c, int twips) { g.setColWidthTwips(c, twips); };
        auto leftshown = [&g](int c) {
            g.setColHidden(c, false);
            g.setColAlignment(c, Qt::AlignLeft | Qt::AlignVCenter);
        };
        if (items) {
            g.setColHidden(1, true);
            g.setColHidden(6, true);
            w(2, 1200);
            g.setColAlignment(2, Qt::AlignLeft | Qt::AlignVCenter);
            w(3, 500);
            w(4, 3000);
            w(5, 600);
            g.setColAlignment(5, Qt::AlignCenter);
            for (int c : {7, 8, 9}) w(c, 1000);
        } else if (layout == 11 || layout == 12) {
            leftshown(1);
            w(1, 1200);
            w(2, 3000);
            for (int c : {3, 4}) {
                w(c, 500);
                g.setColAlignment(c, Qt::AlignCenter);
            }
            w(5, 2000);
            w(6, 500);
            g.setColHidden(6, true);
            w(7, 500);
            for (int c = 8; c < cols; ++c) w(c, 900);
        } else if (layout == 18) {
            leftshown(1);
            w(1, 800);
            for (int c : {2, 3, 4}) w(c, 2000);
            w(5, 600);
            w(6, 1000);
            w(7, 500);
            w(8, 1000);
        } else if (layout == 16 || (layout == 20 && cols == 13 && fields.first() == QStringLiteral("syid") &&
                                    fields.value(9) == QStringLiteral("path"))) {
            leftshown(1);
            const int widths[] = {0, 1000, 2000, 1200, 600, 1000, 900, 900, 900, 1200, 1200, 1200, 900, 900, 2000};
            const int last = layout == 16 ? 14 : 12;
            for (int c = 1; c <= last && c < cols; ++c) w(c, widths[c]);
            if (layout == 16) {
                g.setCheckBoxCol(12, true);
                g.setColFormat(5, QStringLiteral("0.000"));
                // Prices, price differences and totals in money.
                for (int c = 6; c <= 11; ++c) g.setColFormat(c, QStringLiteral("0.00"));
            }
        }
        g.setText(0, 0, QStringLiteral(" "));
        g.setText(1, 0, QStringLiteral(" "));
        g.setRowMerge(0, true);
        g.setRowMerge(1, true);
        for (int c = 0; c < cols; ++c) g.setColMerge(c, true);
        g.setCellAlignment(CellRange{0, 0, 1, cols - 1}, Qt::AlignCenter);
        g.setRowHidden(2, true);
        g.setColHidden(cols - 1, true);
        g.setColHidden(cols - 2, true);
    }
    if (layout != 16) m_tags = {QStringLiteral("select ") + select.join(QLatin1Char(','))};
}

namespace {

// The text of a comparison file: the grid file's own text with the marks
// as two more members before its closing brace (made directly, not read
// back and made again).
QByteArray comparisontext(const GridData& g) {
    QByteArray bold, underline;
    const auto mark = [](QByteArray& list, int r, int c) {
        if (!list.isEmpty()) list += ',';
        list += '[' + QByteArray::number(r) + ',' + QByteArray::number(c) + ']';
    };
    for (int r = 0; r < g.rowCount(); ++r)
        for (int c = 0; c < g.colCount(); ++c) {
            if (g.isBold(r, c)) mark(bold, r, c);
            if (g.isUnderlined(r, c)) mark(underline, r, c);
        }
    QByteArray text = grid::gridFileText(g);
    text.truncate(text.lastIndexOf('}'));
    text += ",\"bold\":[" + bold + "],\"underline\":[" + underline + "]\n}\n";
    return text;
}

bool writecomparison(const QByteArray& text, const QString& path, QString* error) {
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(text) < 0 || !f.commit()) {
        if (error) *error = QStringLiteral("不能写入对比文件 %1").arg(QDir::toNativeSeparators(path));
        return false;
    }
    return true;
}

// The looks of a side's rows, as a fill gives them: on the item sheets each
// row coloured by its kind, no price on a heading, outlined by its level
// and folded below the bills; the fee tables outlined by their layers. A
// grid read back from its comparison file, which holds texts and marks
// only, takes them again.
void dressrows(GridData& g, bool itemrows, bool layered) {
    const int last = g.colCount() - 1;
    if (itemrows) {
        const int lbcol = colof(g, QStringLiteral("lb"), 3);
        const int lbidcol = colof(g, QStringLiteral("lbid"), last - 1);
        const int qtycol = colof(g, QStringLiteral("gcl"), 7);
        // The columns a heading row shows no price in, found once.
        QList<int> pricecols;
        for (int c = 1; c < g.colCount(); ++c) {
            const QString f = g.text(2, c);
            if (!f.isEmpty() && kPriceFields.contains(f, Qt::CaseInsensitive)) pricecols << c;
        }
        for (int r = kFixedRows; r < g.rowCount(); ++r) {
            const QString lb = g.text(r, lbcol);
            const int lbid = g.text(r, lbidcol).toInt();
            if (!kHeadingKinds.contains(lb)) {
                for (const int c : pricecols) g.setText(r, c, {});
                if (g.text(r, qtycol) == QStringLiteral("1")) g.setText(r, qtycol, {});
                if (lbid <= 5) g.setBackColor(CellRange{r, 2, r, last}, rowcolour(lbid));
            }
            if (lb == QStringLiteral("主材")) g.setForeColor(CellRange{r, 2, r, last}, rowcolour(6));
            if (lb == QStringLiteral("设备")) g.setForeColor(CellRange{r, 2, r, last}, rowcolour(7));
            g.setNode(r, true, lbid);
        }
        g.setOutlineBar(true);
        g.setOutlineCol(2);
        const int bill = g.findRow(QStringLiteral("清单"), 2, lbcol);
        // Bills stay in sight, their contents folded.
        if (bill >= 0) g.foldToLevel(g.outlineLevel(bill) - 1);
    } else if (layered) {
        const int layercol = colof(g, QStringLiteral("LayerID"), last - 1);
        for (int r = kFixedRows; r < g.rowCount(); ++r) g.setNode(r, true, int(g.text(r, layercol).size() / 3));
        g.setOutlineBar(true);
        g.setOutlineCol(2);
    }
}

}  // namespace

void Comparer::fillside(int side, int gridindex, const QString& rows, const QString& order) {
    GridData& g = mstj(gridindex);
    {
        GridData::Rebuild rebuild(g);
        g.setRowCount(g.fixedRows());
        db::Database* d = m_dbs[size_t(side)].get();
        if (!m_loaded[size_t(side)] || !d || rows.isEmpty()) return;
        QString sql;
        QVariantList params;
        if (m_curtab == 4) {
            // The consumption per resource of the unit, summed in the query:
            // the audited files are read only, no work table is refilled.
            sql = QStringLiteral(
                "select cjb.cjid,cjb.mc,cjb.xhgg,cjb.dw,s.shl,cjb.dedj,cjb.scdj,cjb.scdj-cjb.dedj,"
                "(cjb.scdj-cjb.dedj)*s.shl,cjb.dedj*s.shl,cjb.scdj*s.shl,cjb.zc,cjb.zcf,cjb.note from cjb "
                "inner join (select cjid,sum(shl) as shl from rcj1 where glid=? group by cjid) s on cjb.cjid=s.cjid "
                "order by cjb.sc,cjb.cjid");
            params << m_units[size_t(side)];
        } else {
            if (m_tags.isEmpty()) return;
            sql = m_tags.first() + QLatin1Char(' ') + rows + order;
        }
        QStringList names;
        int added = 0;
        // The left grid filled again with the same query into the same
        // columns from a file nothing has written to since: the rows its
        // last fill left come back as they were.
        const bool outlined = rows.contains(QStringLiteral("tjb")) || sql.contains(QStringLiteral("layerid"), Qt::CaseInsensitive);
        const FillKey key = gridindex == 0 ? fillkey(g, *d, sql, params, outlined) : FillKey{};
        const bool again = key.version >= 0 && m_leftfill && m_leftfill->key == key && g.appendKeptRows(*m_leftfill->rows);
        if (again) {
            names = m_leftfill->names;
            added = m_leftfill->added;
            for (int i = 0; i < names.size() && i + 1 < g.colCount(); ++i) g.setText(2, i + 1, names[i]);
            g.setOutlineBar(m_leftfill->outlinebar);
            g.setOutlineCol(m_leftfill->outlinecol);
        } else {
            try {
                db::Query q(*d, sql);
                q.bind(params);
                const int shown = std::min(q.columnCount(), g.colCount() - 1);
                for (int i = 0; i < q.columnCount(); ++i) names << q.columnName(i);
                std::vector<db::Query::Cell> cells(size_t(std::max(shown, 0)));
                while (q.next()) {
                    const int r = g.appendRow();
                    q.cells(0, shown, cells.data());
                    // Each value as plain() writes it, without a text made for it.
                    for (int i = 0; i < shown; ++i) {
                        const db::Query::Cell& cell = cells[size_t(i)];
                        switch (cell.kind) {
                            case db::Query::Cell::Integer: g.setInteger(r, i + 1, cell.integer); break;
                            case db::Query::Cell::Real: g.setNumber(r, i + 1, cell.real); break;
                            case db::Query::Cell::Text: g.setUtf8(r, i + 1, cell.bytes); break;
                            case db::Query::Cell::Null: break;
                            default: g.setText(r, i + 1, plain(cell));
                        }
                    }
                    ++added;
                }
            } catch (const db::DbError&) {
                // A missing table or field leaves the grid empty.
                g.setRowCount(g.fixedRows());
                names.clear();
                added = 0;
            }
            for (int i = 0; i < names.size() && i + 1 < g.colCount(); ++i) g.setText(2, i + 1, names[i]);
            dressrows(g, rows.contains(QStringLiteral("tjb")), sql.contains(QStringLiteral("layerid"), Qt::CaseInsensitive));
            if (key.version >= 0)
                m_leftfill = std::make_unique<LeftFill>(
                    LeftFill{key, g.keepRows(g.fixedRows()), names, added, g.outlineBar(), g.outlineCol()});
            else if (gridindex == 0)
                m_leftfill.reset();
        }
        // The loaded grid's comparison file: its text made now, written
        // to the disk on another thread (see waitforwrite).
        if (added > 0 && gridindex == 1) {
            QByteArray text = comparisontext(g);
            const QString path = comparisonfile(m_curtab);
            try {
                m_writing = std::async(std::launch::async, [text, path] { writecomparison(text, path, nullptr); });
            } catch (const std::system_error&) {
                writecomparison(text, path, nullptr);  // no thread to be had: written here
            }
        }
    }
    for (int i : {2, 3}) mstj(i).setRowCount(mstj(i).fixedRows());
}

void Comparer::showresources(int side) {
    if (side < 0 || side > 1) return;
    GridData& target = mstj(2 + side);
    target.setRowCount(target.fixedRows());
    GridData& g = mstj(side);
    const int r = g.currentRow();
    if (r < kFixedRows || r >= g.rowCount() || !m_loaded[size_t(side)]) return;
    bool ok = false;
    const qint64 id = g.text(r, g.colCount() - 1).trimmed().toLongLong(&ok);
    if (!ok) return;
    const QList<Rec> recs = records(
        m_dbs[size_t(side)].get(),
        QStringLiteral("select hlb.cjid,hlb.mc,hlb.xhgg,hlb.dw,hlb.dedj,hlb.scdj,hlb.xs,hlb.shl,hlb.note,hlb.cjlb,"
                       "hlb.stid from hlb where id=?"),
        {id});
    static const char* kFields[] = {"cjid", "mc", "xhgg", "dw", "dedj", "scdj", "xs", "shl", "note", "cjlb", "stid"};
    for (const Rec& rec : recs) {
        const int row = target.appendRow();
        for (int j = 0; j < kLowerCols; ++j) target.setText(row, j, plain(rec.value(QLatin1String(kFields[j]))));
    }
}

void Comparer::rowchanged(int index) {
    if (index < 0 || index > 1) return;
    const bool items = lowergridsshown();
    if (items) showresources(index);
    db::Database* d = m_dbs[size_t(index)].get();
    if (!m_loaded[size_t(index)] || !d) return;
    GridData& g = mstj(index);
    GridData& other = mstj(1 - index);
    const int r = g.currentRow();
    if (r < 0 || r >= g.rowCount()) return;
    const qint64 key = keyof(g.text(r, g.colCount() - 1));
    int found = -1;
    if (items) {
        const QList<Rec> recs =
            records(d, QStringLiteral("select deh from tjb where id=? and lb=?"), {key, QStringLiteral("清单")});
        if (!recs.isEmpty()) found = other.findRow(rtext(recs.first(), "deh"), 2, 2);
    } else if (m_curtab == 3) {
        const QList<Rec> recs = records(d, QStringLiteral("select mc,gs from csxmb where id=?"), {key});
        if (!recs.isEmpty()) {
            found = other.findRow(rtext(recs.first(), "mc"), 2, 2);
            if (found < 0) found = other.findRow(rtext(recs.first(), "gs"), 2, colof(other, QStringLiteral("gs"), 5));
        }
    } else if (m_curtab == 4) {
        const QString code = g.text(r, 1);
        if (!code.isEmpty()) found = other.findRow(code, kFixedRows, 1);
    }
    if (found >= kFixedRows) other.setCurrentCell(found, 1);
    if (items) showresources(1 - index);
}

// ---- Comparison file -------------------------------------------------------

bool Comparer::savecomparison(const GridData& g, const QString& path, QString* error) {
    return writecomparison(comparisontext(g), path, error);
}

void Comparer::waitforwrite() const {
    if (m_writing.valid()) m_writing.get();
}

bool Comparer::loadcomparison(GridData& g, const QString& path, QString* error) {
    const grid::GridFileLimits limits;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly) || f.size() > limits.maxFileBytes) {
        if (error) *error = QStringLiteral("不能读取对比文件 %1").arg(QDir::toNativeSeparators(path));
        return false;
    }
    QJsonObject obj = QJsonDocument::fromJson(f.readAll()).object();
    const QJsonArray bold = obj.take(QStringLiteral("bold")).toArray();
    const QJsonArray underline = obj.take(QStringLiteral("underline")).toArray();
    GridData::Content content;
    const grid::GridFileResult res =
        grid::parseGridFile(QJsonDocument(obj).toJson(QJsonDocument::Compact), path, content, limits);
    if (!res) {
        if (error) *error = res.message;
        return false;
    }
    GridData::Rebuild rebuild(g);
    // The file holds the grid's texts and rows, not the looks of its
    // caption rows: those the tab's layout gave the grid stay (captions of
    // equal neighbours merged, centred).
    struct CaptionRow {
        bool merge = false;
        QList<Qt::Alignment> aligns;
    };
    QList<CaptionRow> captions;
    for (int r = 0; r < g.fixedRows(); ++r) {
        CaptionRow row{g.rowMerge(r), {}};
        for (int c = 0; c < g.colCount(); ++c) row.aligns << g.cellAlignment(r, c);
        captions << row;
    }
    g.setContent(content, true);
    for (int r = 0; r < int(captions.size()) && r < g.fixedRows(); ++r) {
        g.setRowMerge(r, captions[r].merge);
        for (int c = 0; c < int(captions[r].aligns.size()) && c < g.colCount(); ++c)
            if (captions[r].aligns[c]) g.setCellAlignment(CellRange::cell(r, c), captions[r].aligns[c]);
    }
    // Each mark is a [row, column] pair; pairs outside the grid are ignored.
    const auto mark = [&g](const QJsonArray& cells, void (GridData::*set)(const CellRange&, bool)) {
        for (const QJsonValue& v : cells) {
            const QJsonArray cell = v.toArray();
            const int r = cell.at(0).toInt(-1);
            const int c = cell.at(1).toInt(-1);
            if (g.isValidCell(r, c)) (g.*set)(CellRange::cell(r, c), true);
        }
    };
    mark(bold, &GridData::setBold);
    mark(underline, &GridData::setUnderlined);
    return true;
}

// ---- Comparison -------------------------------------------------------------

namespace {

struct Layout {
    int kept;
    QStringList keptfields;                    // by field name where the left grid names them
    QList<std::pair<int, QString>> mirrored;   // new column: caption source column, fixed caption
    QList<std::pair<int, QString>> differences;  // new column: width source column, caption
};

Layout layoutof(int tab) {
    switch (tab) {
        case 1:
        case 2:
        case 8:
            return {9,
                    QStringLiteral("syid,deh,lb,mc,dw,fy,gcl,dj,hj").split(QLatin1Char(',')),
                    {{7, {}}, {8, {}}, {9, {}}},
                    {{9, QStringLiteral("工程量差额")}, {9, QStringLiteral("合价差额")}}};
        case 3:
        case 6:
            return {10,
                    QStringLiteral("bl,mc,dw,lb,gs,gs1,fl,gcl,dj,je").split(QLatin1Char(',')),
                    {{7, {}}, {8, {}}, {9, {}}, {10, {}}},
                    {{10, QStringLiteral("差额")}}};
        case 4:
            return {13, {}, {{5, {}}, {6, {}}, {7, {}}, {8, {}}, {9, {}}, {10, {}}, {11, {}}},
                    {{10, QStringLiteral("消耗量差额")}, {10, QStringLiteral("价差差额")}, {10, QStringLiteral("合价差额")}}};
        case 5:
            return {6, QStringLiteral("bl,mc,gs,gs1,fl,je").split(QLatin1Char(',')), {{3, {}}, {5, {}}, {6, {}}},
                    {{6, QStringLiteral("差额")}}};
        case 7:
            return {9, {}, {{5, {}}, {6, {}}, {7, {}}, {8, {}}, {9, {}}}, {{9, QStringLiteral("差额")}}};
        default: return {0, {}, {}, {}};
    }
}

QString money(double v) { return num::format(v, QStringLiteral("0.00")); }

void markbold(GridData& g, int r, int c) {
    if (r >= 0 && g.isValidCell(r, c)) g.setBold(CellRange::cell(r, c), true);
}

// The checks of a fee row in their order: rate, formula (without regard to
// case), amount. Differing figures go bold in the approved grid's row rrow
// (columns rate, formula, amount) and in the sheet's row (columns rate,
// formula, amount, then the difference column, filled only when the
// amounts differ). Returns the remarks.
QStringList feechecks(const Rec& lrec, const Rec& rrec, GridData& R, int rrow, const std::array<int, 3>& rcols,
                      GridData& S, int r, const std::array<int, 4>& scols) {
    QStringList remark;
    if (rnum(rrec, "fl") != rnum(lrec, "fl")) {
        markbold(R, rrow, rcols[0]);
        markbold(S, r, scols[0]);
        remark << QStringLiteral("费率不同");
    }
    if (rtext(rrec, "gs").compare(rtext(lrec, "gs"), Qt::CaseInsensitive) != 0) {
        markbold(R, rrow, rcols[1]);
        markbold(S, r, scols[1]);
        remark << QStringLiteral("公式不相同");
    }
    if (rnum(rrec, "je") != rnum(lrec, "je")) {
        markbold(R, rrow, rcols[2]);
        markbold(S, r, scols[2]);
        S.setText(r, scols[3], money(rnum(rrec, "je") - rnum(lrec, "je")));
        remark << QStringLiteral("金额不相同");
    }
    return remark;
}

// The rows of a fee, summary or item-list tab: the record of each left grid
// row (its key in the grid's last column, looked up among `left` by
// `leftkey`) that `counts` admits is matched to the approved record with the
// same `matchkey`; without one it is "漏项的", else `compare` writes the
// approved figures into the sheet's row and gives the remarks, which go into
// the sheet's last column.
template <typename LeftKey, typename MatchKey, typename Counts, typename Compare>
void comparerecords(const GridData& L, GridData& S, const QList<Rec>& left, const QList<Rec>& right, LeftKey leftkey,
                    MatchKey matchkey, Counts counts, Compare compare) {
    const QHash<QString, Rec> leftbykey = firstby(left, leftkey);
    const QHash<QString, Rec> rightbykey = firstby(right, matchkey);
    const int lastL = L.colCount() - 1;
    const int remarkcol = S.colCount() - 1;
    for (int r = 2; r < L.rowCount(); ++r) {
        QStringList remark;
        const auto lit = leftbykey.constFind(QString::number(keyof(L.text(r, lastL))));
        if (lit != leftbykey.constEnd() && counts(*lit)) {
            const auto rit = rightbykey.constFind(matchkey(*lit));
            if (rit == rightbykey.constEnd())
                remark << QStringLiteral("漏项的");
            else
                remark << compare(*lit, *rit, r);
        }
        S.setText(r, remarkcol, remark.join(QLatin1Char(';')));
    }
}

QString stidkey(const Rec& r) { return QString::number(qint64(rnum(r, "stid"))); }
QString namekey(const Rec& r) { return lower(r.value(QStringLiteral("mc"))); }
bool named(const Rec& r) { return !r.value(QStringLiteral("mc")).isNull(); }

}  // namespace

void Comparer::comparetab(int tab) {
    const Layout lay = layoutof(tab);
    if (lay.kept == 0) return;
    GridData& L = mstj(0);
    GridData& R = mstj(1);
    GridData& S = vsgrid1();
    const Tab info = tabinfo(tab);
    // An item sheet's compared fields of both sides are read while the
    // sheet is laid out, each side on a thread of its own (its database
    // used by that thread alone until it is done).
    const bool itemtab = tab == 1 || tab == 2 || tab == 8;
    const int bg = tab == 1 ? 1 : tab == 2 ? 10 : 19;
    std::future<std::vector<Item>> leftitems, rightitems;
    if (itemtab) {
        leftitems = itemsbeside(m_dbs[0].get(), m_units[0], bg, false, L.rowCount() - kFixedRows);
        rightitems = itemsbeside(m_dbs[1].get(), m_units[1], bg, true, R.rowCount() - kFixedRows);
    }

    // The sheet: the left grid's kept columns (found by field name where the
    // layout placed them elsewhere), the mirrored right values, the
    // differences and the remark.
    {
        GridData::Rebuild rebuild(S);
        S.setRowCount(1);
        S.setColCount(1);
        grid::copyGrid(L, S);
        const int total = lay.kept + 1 + int(lay.mirrored.size()) + int(lay.differences.size()) + 1;
        for (int k = 1; k <= lay.kept; ++k) {
            const int src = lay.keptfields.isEmpty() ? k : colof(L, lay.keptfields[k - 1], k);
            if (src >= L.colCount()) continue;
            if (src != k)
                for (int r = 0; r < L.rowCount(); ++r) S.setText(r, k, L.text(r, src));
            S.setColWidthTwips(k, L.colWidthTwips(src));
            S.setColHidden(k, L.isColHidden(src));
            S.setColFormat(k, L.colFormat(src));
            S.setColAlignment(k, L.colAlignment(src));
        }
        S.setColCount(lay.kept + 1);
        S.setColCount(total);
        int c = lay.kept + 1;
        for (const auto& [src, cap] : lay.mirrored) {
            S.setColHidden(c, false);
            S.setColWidthTwips(c, (tab == 4 && c >= 19) ? S.colWidthTwips(10) : S.colWidthTwips(src));
            S.setColFormat(c, S.colFormat(src));
            S.setText(0, c, cap.isEmpty() ? S.text(1, src) : cap);
            S.setText(1, c, cap.isEmpty() ? S.text(1, src) : cap);
            ++c;
        }
        for (const auto& [src, cap] : lay.differences) {
            S.setColHidden(c, false);
            S.setColWidthTwips(c, S.colWidthTwips(src));
            S.setColFormat(c, {});
            S.setText(0, c, cap);
            S.setText(1, c, cap);
            ++c;
        }
        S.setColHidden(c, false);
        S.setColFormat(c, {});
        S.setColWidthTwips(c, 3000);
        S.setText(0, c, QStringLiteral("对比意见"));
        S.setText(1, c, QStringLiteral("对比意见"));
        if (tab == 4)
            for (int k = 17; k <= 23; ++k) S.setColFormat(k, QStringLiteral("0.00"));
    }
    const int remarkcol = S.colCount() - 1;
    const int lastL = L.colCount() - 1;
    const int lastR = R.colCount() - 1;
    const auto bold = markbold;
    db::Database* ld = m_dbs[0].get();
    db::Database* rd = m_dbs[1].get();
    const int lu = m_units[0];
    const int ru = m_units[1];

    GridData::Rebuild rebuildsheet(S);
    GridData::Rebuild rebuildright(R);
    if (itemtab) {
        const std::vector<Item> litems = leftitems.get(), ritems = rightitems.get();
        const ItemIndex left(litems), right(ritems);
        const ColumnIndex rcodes(R, 2, 2);
        const int qR = colof(R, QStringLiteral("gcl"), 7), pR = colof(R, QStringLiteral("dj"), 8),
                  tR = colof(R, QStringLiteral("hj"), 9);
        for (int r = 2; r < L.rowCount(); ++r) {
            QStringList remark;
            const Item* lrec = left.byid(keyof(L.text(r, lastL)));
            if (lrec && lrec->hasdeh) {
                const QString& lb = lrec->lb;
                if (lb == QStringLiteral("清单") || (lrec->bg != 1 && lrec->delb >= 3)) {
                    const int rrow = rcodes.find(lrec->deh);
                    const Item* rrec = right.bycode(lrec->code);
                    if (!rrec) {
                        // A right row showing the code without a record of
                        // it is marked for the auditor to look at.
                        if (rrow >= 2) R.setUnderlined({rrow, 2, rrow, R.colCount() - 1}, true);
                        remark << QStringLiteral("漏项的") + lb;
                    } else {
                        S.setText(r, 10, plain(rrec->gcl));
                        S.setText(r, 11, plain(rrec->dj));
                        S.setText(r, 12, plain(rrec->hj));
                        if (numof(rrec->gcl) != numof(lrec->gcl)) {
                            S.setText(r, 13, num::plainText(numof(rrec->gcl) - numof(lrec->gcl)));
                            bold(R, rrow, qR);
                            bold(S, r, 10);
                            remark << QStringLiteral("工程量不相同");
                        }
                        if (numof(rrec->dj) != numof(lrec->dj)) {
                            bold(R, rrow, pR);
                            bold(S, r, 11);
                            remark << QStringLiteral("单价不相同");
                        }
                        if (numof(rrec->hj) != numof(lrec->hj)) {
                            bold(R, rrow, tR);
                            bold(S, r, 12);
                            S.setText(r, 14, money(numof(rrec->hj) - numof(lrec->hj)));
                            remark << QStringLiteral("合价不相同");
                        }
                    }
                }
            }
            S.setText(r, remarkcol, remark.join(QLatin1Char(';')));
        }
        // Items only the approved file has.
        S.appendRow();
        for (int r = 2; r < R.rowCount(); ++r) {
            const Item* rrec = right.byid(keyof(R.text(r, lastR)));
            if (!rrec) continue;
            const QString& lb = rrec->lb;
            const QString& deh = rrec->deh;
            const bool qualifies = lb == QStringLiteral("清单") || (rrec->bg == 10 && rrec->delb >= 3);
            if (!qualifies || deh.isEmpty() || left.bycode(rrec->code)) continue;
            const QString label = QStringLiteral("增加的") + lb;
            const int row = S.appendRow();
            S.setRowTexts(row, 2, {deh, lb, rrec->mc, rrec->dw});
            S.setText(row, 10, plain(rrec->gcl));
            S.setText(row, 11, plain(rrec->dj));
            S.setText(row, 12, plain(rrec->hj));
            S.setText(row, remarkcol, label);
            R.setText(r, R.colCount() - 3, label);
        }
    } else if (tab == 3 || tab == 6) {
        const QString table = info.table;
        const QString key = ld && ld->hasColumn(table, QStringLiteral("stid")) ? QStringLiteral("stid") : QStringLiteral("id");
        const QString sql = QStringLiteral("select * from %1 where syid=?").arg(table);
        const int gsR = colof(R, QStringLiteral("gs"), 5), flR = colof(R, QStringLiteral("fl"), 7),
                  jeR = colof(R, QStringLiteral("je"), 10);
        const ColumnIndex rnames(R, 2, 3), rformulas(R, gsR, 2);
        comparerecords(
            L, S, records(ld, sql, {lu}), records(rd, sql, {ru}),
            [&key](const Rec& r) { return QString::number(qint64(numof(r.value(key.toLower())))); }, namekey,
            [tab](const Rec& l) { return named(l) && (tab == 6 || !l.value(QStringLiteral("lb")).isNull()); },
            [&](const Rec& lrec, const Rec& rrec, int r) {
                int rrow = rnames.find(rtext(lrec, "mc"));
                if (rrow < 0) rrow = rformulas.find(rtext(lrec, "gs"));
                S.setText(r, 11, plain(rrec.value(QStringLiteral("fl"))));
                S.setText(r, 12, plain(rrec.value(QStringLiteral("gcl"))));
                S.setText(r, 13, plain(rrec.value(QStringLiteral("dj"))));
                S.setText(r, 14, plain(rrec.value(QStringLiteral("je"))));
                return feechecks(lrec, rrec, R, rrow, {flR, gsR, jeR}, S, r, {11, 5, 14, 15});
            });
    } else if (tab == 5) {
        const QString sql = QStringLiteral("select * from hzb where glid=?");
        const int gsR = colof(R, QStringLiteral("gs"), 3), flR = colof(R, QStringLiteral("fl"), 5),
                  jeR = colof(R, QStringLiteral("je"), 6);
        const ColumnIndex rnames(R, 2, 0);
        // A summary row is the same row when its position and name agree.
        const auto placeandname = [](const Rec& r) {
            return plain(r.value(QStringLiteral("syid"))) + QLatin1Char('\x1f') + namekey(r);
        };
        comparerecords(L, S, records(ld, sql, {lu}), records(rd, sql, {ru}), stidkey, placeandname, named,
                       [&](const Rec& lrec, const Rec& rrec, int r) {
                           const int rrow = rnames.find(rtext(lrec, "mc"), r);
                           S.setText(r, 7, rtext(rrec, "gs"));
                           S.setText(r, 8, plain(rrec.value(QStringLiteral("fl"))));
                           S.setText(r, 9, plain(rrec.value(QStringLiteral("je"))));
                           return feechecks(lrec, rrec, R, rrow, {flR, gsR, jeR}, S, r, {8, 7, 9, 10});
                       });
    } else if (tab == 7) {
        const QString sql = QStringLiteral("select * from xmb where glid=?");
        const ColumnIndex rnames(R, 2, 2);
        static const char* kFields[] = {"jzf", "sbf", "azf", "qsf", "je"};
        static const char* kTexts[] = {"建筑费不相同", "设备费不相同", "安装费不相同", "其他费不相同", "金额不相同"};
        comparerecords(L, S, records(ld, sql, {lu}), records(rd, sql, {ru}), stidkey, namekey, named,
                       [&](const Rec& lrec, const Rec& rrec, int r) {
                           QStringList remark;
                           const int rrow = rnames.find(rtext(lrec, "mc"));
                           for (int i = 0; i < 5; ++i)
                               S.setText(r, 10 + i, plain(rrec.value(QLatin1String(kFields[i]))));
                           S.setText(r, 15, money(rnum(rrec, "je") - rnum(lrec, "je")));
                           for (int i = 0; i < 5; ++i) {
                               if (rnum(rrec, kFields[i]) == rnum(lrec, kFields[i])) continue;
                               bold(R, rrow, colof(R, QLatin1String(kFields[i]), 5 + i));
                               bold(S, r, 10 + i);
                               remark << QString::fromUtf8(kTexts[i]);
                           }
                           return remark;
                       });
    } else if (tab == 4) {
        // Each side's figures per resource in one grouped query, read alike:
        // the submitted side's from its file as the approved side's, not
        // from the grid's texts, so that two files of equal figures differ
        // by nothing on any line.
        const QString sql = QStringLiteral(
            "select rcj1.cjid as cjid,cjb.dedj as dedj,cjb.scdj as scdj,sum(rcj1.shl) as shl from rcj1 "
            "inner join cjb on rcj1.cjid=cjb.cjid where glid=? group by rcj1.cjid,cjb.dedj,cjb.scdj");
        const auto bycodeof = [](const QList<Rec>& figs) {
            return firstby(figs, [](const Rec& r) { return lower(r.value(QStringLiteral("cjid"))); });
        };
        const QHash<QString, Rec> bycode = bycodeof(records(rd, sql, {ru}));
        const QHash<QString, Rec> leftbycode = bycodeof(records(ld, sql, {lu}));
        const ColumnIndex rcodes(R, 1, kFixedRows);
        for (int r = kFixedRows; r < L.rowCount(); ++r) {
            QStringList remark;
            const QString code = L.text(r, 1);
            const auto it = bycode.constFind(code.toLower());
            if (it == bycode.constEnd()) {
                if (!code.isEmpty()) remark << QStringLiteral("漏项的");
            } else {
                const int rrow = rcodes.find(code);
                const double q = rnum(*it, "shl");
                const double d = rnum(*it, "dedj");
                const double s = rnum(*it, "scdj");
                // The submitted figures as stored; the grid's texts where
                // the file has no record of the row.
                const auto lit = leftbycode.constFind(code.toLower());
                const bool stored = lit != leftbycode.constEnd();
                const double ql = stored ? rnum(*lit, "shl") : num::val(L.text(r, 5));
                const double dl = stored ? rnum(*lit, "dedj") : num::val(L.text(r, 6));
                const double sl = stored ? rnum(*lit, "scdj") : num::val(L.text(r, 7));
                // Each figure enters the differences as its check compares
                // it, on both sides alike: consumptions to 4 decimals,
                // prices as stored.
                const double Q = num::roundHalfAway(q, 4);
                const double Ql = num::roundHalfAway(ql, 4);
                // The approved consumption shows as the submitted one beside
                // it does, in the column's format.
                S.setText(r, 14, num::plainText(q));
                S.setText(r, 15, num::plainText(d));
                S.setText(r, 16, num::plainText(s));
                S.setText(r, 17, money(s - d));
                S.setText(r, 18, money(q * (s - d)));
                S.setText(r, 19, money(q * d));
                S.setText(r, 20, money(q * s));
                S.setText(r, 21, money(Q - Ql));
                S.setText(r, 22, money(Ql * (sl - dl) - Q * (s - d)));
                S.setText(r, 23, money(Ql * sl - Q * s));
                if (Q != Ql) {
                    bold(R, rrow, 5);
                    bold(S, r, 14);
                    remark << QStringLiteral("消耗量不同");
                }
                if (d != dl) {
                    bold(R, rrow, 6);
                    bold(S, r, 15);
                    remark << QStringLiteral("定额价不相同");
                }
                if (s != sl) {
                    bold(R, rrow, 7);
                    bold(S, r, 16);
                    remark << QStringLiteral("市场价不相同");
                }
            }
            S.setText(r, remarkcol, remark.join(QLatin1Char(';')));
        }
    }
    preparesheet(tab);
    // The right grid's comparison file is written while the sheet's
    // workbook is packed.
    writesheet(tab, sheetfile(tab), [&] { savecomparison(R, comparisonfile(tab)); });
}

void Comparer::preparesheet(int tab) {
    GridData& S = vsgrid1();
    // The rows kept, in their order; the others go at once.
    std::vector<int> kept;
    for (int r = kFixedRows; r < S.rowCount(); ++r) {
        const QString kind = S.text(r, 3);
        const bool drop = (tab == 1 && kind != QStringLiteral("清单")) ||
                          ((tab == 2 || tab == 8) && !kSheetKinds.contains(kind));
        if (drop) continue;
        S.setRowHeightTwips(r, 300);
        kept.push_back(r);
    }
    if (int(kept.size()) < S.rowCount() - kFixedRows) S.reorderRows(kFixedRows, kept);
    S.setFixedRows(0);
    if (S.rowCount() > 2) S.removeRows(2);
    S.removeRows(0);
    S.setCellAlignment(CellRange{0, 0, 0, S.colCount() - 1}, Qt::AlignCenter);
}

QString Comparer::sheetcaption(int tab) const { return tab == 3 ? m_measurecaption : tabcaption(tab); }

// The sheet as a workbook shows it: a row naming the two sides over the
// column captions (送审 over the submitted file's columns, 审定 over the
// approved file's, 差额 over the differences, 对比意见 over the remarks),
// then the sheet's rows in the program's font and grid lines, the captions
// bold and centred, differing figures bold, and every figure a number
// rounded as the grid shows it, in the column's number format.
bool Comparer::writesheet(int tab, const QString& path, const std::function<void()>& meanwhile) {
    const GridData& S = *m_sheet;
    const Layout lay = layoutof(tab);
    const int remarkcol = S.colCount() - 1;
    const int mirroredto = lay.kept + int(lay.mirrored.size());
    reports::XlsxSheetContent sheet;
    sheet.name = sheetcaption(tab);
    QList<int> cols;
    for (int c = 1; c < S.colCount(); ++c)
        if (!S.isColHidden(c)) cols << c;
    const auto look = [](bool caption) {
        reports::XlsxCell l;
        l.fontname = QStringLiteral("宋体");
        l.fontsize = 10;
        l.border = true;
        l.valign = reports::XlsxVAlign::Center;
        if (caption) {
            l.bold = true;
            l.align = reports::XlsxAlign::Center;
            l.wrap = true;
        }
        return l;
    };
    const auto side = [&](int c) {
        return c <= lay.kept     ? QStringLiteral("送审")
               : c <= mirroredto ? QStringLiteral("审定")
               : c < remarkcol   ? QStringLiteral("差额")
                                 : QStringLiteral("对比意见");
    };
    for (int i = 0; i < cols.size(); ++i) {
        const int tw = S.colWidthTwips(cols[i]);
        sheet.widths << reports::XlsxColumns{i, i, (tw > 0 ? tw : 1000) / 120.0};
    }
    // The sides' row: a run of columns of one side is one merged cell; a
    // caption that says no more than its side stands in both rows.
    for (int i = 0; i < cols.size();) {
        int j = i;
        while (j + 1 < cols.size() && side(cols[j + 1]) == side(cols[i])) ++j;
        reports::XlsxCell cell = look(true);
        cell.ref = reports::xlsxref(0, i);
        cell.value = side(cols[i]);
        sheet.cells << cell;
        const bool alone = i == j && (S.rowCount() == 0 || S.text(0, cols[i]) == cell.value);
        if (alone)
            sheet.merges << cell.ref + QLatin1Char(':') + reports::xlsxref(1, i);
        else if (j > i)
            sheet.merges << cell.ref + QLatin1Char(':') + reports::xlsxref(0, j);
        i = j + 1;
    }
    // A figure takes its column's number format where that is one.
    QStringList numfmts;
    for (const int c : cols) numfmts << (num::patternDecimals(S.colFormat(c)) >= 0 ? S.colFormat(c) : QString());
    const reports::XlsxCell caption = look(true), body = look(false);
    // The sheet's rows below the sides' row, made as the writer reaches them.
    reports::XlsxBlockSheet block;
    block.firstrow = 1;
    block.rows = S.rowCount();
    block.cols = int(cols.size());
    block.cell = [&](int r, int i, reports::XlsxCell& cell) {
        const int c = cols[i];
        cell = r == 0 ? caption : body;
        cell.bold = cell.bold || S.isBold(r, c);
        if (r == 0) {
            cell.value = S.text(r, c);
            return;
        }
        // Codes and names stay text (leading zeros kept).
        QString shown = S.displayText(r, c);
        double figure = 0;
        if (c > 2 && num::isNumeric(shown, &figure) && num::isNumeric(S.text(r, c))) {
            cell.number = true;
            cell.value = QString::number(figure, 'g', QLocale::FloatingPointShortest);
            cell.numfmt = numfmts[i];
        } else {
            cell.value = std::move(shown);
        }
    };
    block.head = std::move(sheet);
    QString error;
    if (!reports::writexlsxblock(block, path, &error, meanwhile)) {
        m_error = error;
        return false;
    }
    return true;
}

bool Comparer::toolclick(const QString& tool) {
    if (!m_loaded[1]) {
        tell(QStringLiteral("请选择对比文件后才可以进行对比!"));
        return false;
    }
    if (tool == QStringLiteral("but1"))
        comparetab(m_curtab);
    else if (tool == QStringLiteral("but2"))
        report();
    return true;
}

QString Comparer::report() {
    if (!m_loaded[1]) {
        tell(QStringLiteral("请选择对比文件后才可以进行对比!"));
        return {};
    }
    // This run's sheets go into a folder of their own, so no other workbook
    // of 备份文件 is merged or deleted.
    const QString folder = QDir(m_backup).filePath(
        QStringLiteral("分析报告-") + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddhhmmsszzz")));
    QDir().mkpath(folder);
    m_sheetdir = folder;
    for (int i = 1; i <= kComparerTabs; ++i) {
        if (!tabvisible(i)) continue;
        m_curtab = i;
        loadtab(-1);
        // The window shows the tab the grids now hold, its bar marking it.
        if (tabshown) tabshown();
        comparetab(i);
    }
    m_sheetdir = m_backup;
    // Sheets of one caption (the measure items of a bill project: the items
    // of sheet 10 and the measure fee table) are one sheet, the later below
    // the earlier.
    for (int i = 1; i <= kComparerTabs; ++i)
        for (int k = i + 1; k <= kComparerTabs; ++k) {
            const QString first = QDir(folder).filePath(QString::number(i) + QStringLiteral(".xlsx"));
            const QString later = QDir(folder).filePath(QString::number(k) + QStringLiteral(".xlsx"));
            if (sheetcaption(i) != sheetcaption(k) || !QFileInfo::exists(first) || !QFileInfo::exists(later)) continue;
            auto a = reports::readxlsx(first, &m_error), b = reports::readxlsx(later, &m_error);
            if (!a || !b || a->isEmpty() || b->isEmpty()) continue;
            reports::appendxlsxsheet((*a)[0], b->at(0));
            if (reports::writexlsxcontent(*a, first, &m_error)) QFile::remove(later);
        }
    const QString target = exchange::freeworkbookpath(
        exchange::mergedworkbookpath(files::ProgramFolder::home(), m_paths[0], exchange::kAuditWorkbook));
    const exchange::MergeResult res = exchange::mergexls(folder, target);
    if (!res.merged) {
        // The parts stay in their folder for the user to look at.
        if (!res.error.isEmpty()) tell(res.error);
        return {};
    }
    QDir(folder).removeRecursively();
    const bool opened = ui::opendocument(res.path);
    tell(reports::exportmessage(QStringLiteral("已生成分析报告"), res.path, opened));
    return res.path;
}

}  // namespace gj::tools
