#include "exchange/spreadsheet/sheet_import.h"

#include <QHash>
#include <array>
#include <new>
#include <optional>
#include <utility>
#include <vector>

#include "calc/load_services.h"
#include "calc/rollup.h"
#include "exchange/journals_in_memory.h"
#include "exchange/spreadsheet/import_grid.h"
#include "libraries/quota_combination.h"
#include "platform/common/shared_procedures.h"
#include "platform/common/tjb_id_run.h"
#include "platform/db/database.h"
#include "platform/grid/grid_data.h"
#include "platform/numbers/numbers.h"
#include "platform/ui/messages.h"
#include "platform/ui/out_of_memory.h"
#include "prices/price_list.h"
#include "project/project_session.h"
#include "sheet/bill_codes.h"
#include "sheet/code_entry.h"
#include "sheet/library_reads.h"
#include "sheet/refresh_row.h"
#include "sheet/row_batch.h"
#include "sheet/row_delete.h"
#include "sheet/row_insert.h"
#include "sheet/row_quantity.h"
#include "sheet/sheet_layout.h"
#include "sheet/sheet_loader.h"
#include "sheet/sheet_services.h"
#include "sheet/sheet_snapshot.h"
#include "sheet/undo_edit.h"

namespace gj::exchange {
namespace {

constexpr int kTopRow = 2;
constexpr int kCodeCol = 2;
constexpr int kKindCol = 3;
constexpr int kNameCol = 4;
constexpr int kUnitCol = 5;
constexpr int kLevels = 11;
// The kind of the unit's top row.
const QString kTopKind = QStringLiteral("工程");
// The index of the resources by name the import makes for its own length.
const QLatin1String kNameIndex("gj_import_hlb_mc");
// The index of the mixes' components by mix the import makes for its own
// length: each quota filled asks whether the project holds its mixes.
const QLatin1String kMixIndex("gj_import_cjphb_phid");

QString plain(double v) { return num::plainText(v); }

// A value not imported, as the message lists it: the source's row, the
// column's caption, the value.
QString leftoutline(int sourcerow, const QString& caption, const QString& value) {
    return QStringLiteral("第%1行 %2: %3").arg(sourcerow).arg(caption, value);
}

double number(const QString& text) {
    double v = 0;
    return num::isNumeric(text, &v) ? v : 0;
}

// The fields of one tjb row, each value checked against its column before
// it is written: a number field takes only numbers, a text field no more
// characters than it holds. What does not fit is left out and listed.
class RowWriter {
public:
    RowWriter(db::Database& d, QStringList& leftout) : m_db(d), m_leftout(leftout) {
        for (const db::ColumnInfo& c : d.columns(QStringLiteral("tjb")))
            m_columns.insert(c.name.toLower(), {c.kind, c.size, c.name,
                                                d.quotedColumn(QStringLiteral("tjb"), c.name) + QStringLiteral(" = ?")});
    }

    // sourcerow: the row of the source the values come from, as its reader
    // counts them (a worksheet's row, a table's record).
    void begin(int sourcerow, qint64 id) {
        m_row = sourcerow;
        m_id = id;
        m_pending.clear();
    }

    // Whether the value will be written. A value that does not fit is told
    // by the caption of the source column it came from (the field's name
    // when it came from none).
    bool set(const QString& field, const QVariant& value, const QString& caption = {}) {
        const auto it = m_columns.constFind(field.toLower());
        if (it == m_columns.cend()) return false;
        QVariant v = value;
        bool fits = true;
        switch (it->kind) {
        case db::ColumnKind::Text:
            fits = it->size <= 0 || v.toString().size() <= it->size;
            break;
        case db::ColumnKind::Memo:
        case db::ColumnKind::Binary:
        case db::ColumnKind::DateTime: break;
        default:
            if (v.typeId() == QMetaType::QString) {
                double n = 0;
                fits = num::isNumeric(v.toString(), &n);
                v = n;
            }
        }
        if (!fits) {
            refuse(caption.isEmpty() ? field : caption, value.toString());
            return false;
        }
        // A field set again takes the later value, as a second UPDATE would.
        for (Pending& p : m_pending)
            if (p.column == &*it) {
                p.value = v;
                return true;
            }
        m_pending.push_back({&*it, v});
        return true;
    }

    // A value of the row's source left out, by the caption of its column.
    void refuse(const QString& caption, const QString& value) { m_leftout << leftoutline(m_row, caption, value); }

    // The value the next save writes into the field, as it is stored; none
    // when the field is not being written.
    std::optional<QVariant> pending(const QString& field) const {
        const auto it = m_columns.constFind(field.toLower());
        if (it == m_columns.cend()) return std::nullopt;
        for (const Pending& p : m_pending)
            if (p.column == &*it) return p.value;
        return std::nullopt;
    }

    // Every value set since begin (or the last save), by field name, for
    // another writer to write; none is left pending.
    QList<QPair<QString, QVariant>> take() {
        QList<QPair<QString, QVariant>> out;
        out.reserve(m_pending.size());
        for (const Pending& p : m_pending) out.append({p.column->name, p.value});
        m_pending.clear();
        return out;
    }

    // Every value set since begin (or the last save), in one UPDATE. The
    // rows of a kind set the same fields in the same order: the text of
    // each such UPDATE is made once.
    void save() {
        if (m_pending.isEmpty()) return;
        QVariantList values;
        values.reserve(m_pending.size() + 1);
        std::vector<const Column*> columns;
        columns.reserve(size_t(m_pending.size()));
        for (const Pending& p : m_pending) {
            columns.push_back(p.column);
            values << p.value;
        }
        values << m_id;
        m_db.execute(updatetext(columns), values);
        m_pending.clear();
    }

private:
    struct Column {
        db::ColumnKind kind;
        int size;
        QString name;
        QString assignment;  // "name" = ?, quoted as the table spells it
    };

    const QString& updatetext(const std::vector<const Column*>& columns) {
        for (const auto& [kept, text] : m_updates)
            if (kept == columns) return text;
        QStringList names;
        for (const Column* c : columns) names << c->assignment;
        m_updates.emplace_back(columns, QStringLiteral("UPDATE tjb SET ") + names.join(QStringLiteral(", ")) +
                                            QStringLiteral(" WHERE id = ?"));
        return m_updates.back().second;
    }

    db::Database& m_db;
    QStringList& m_leftout;
    QHash<QString, Column> m_columns;  // filled once, so the columns pending and kept stay in place
    std::vector<std::pair<std::vector<const Column*>, QString>> m_updates;
    struct Pending {
        const Column* column;
        QVariant value;
    };
    int m_row = 0;
    qint64 m_id = 0;
    QList<Pending> m_pending;
};

// What writing an imported row's values gave: its name, whether that was
// written, and its kind as stored.
struct RowWritten {
    QString name;
    bool named = false;
    QString lb;
};

// The row engine's state an import changes, put back however it ends.
class EngineState {
public:
    EngineState(project::ProjectSession& s, bool mainmaterials)
        : m_s(s), m_libversion(s.libraries.libversionflag), m_cursheet(s.cursheet),
          m_shortdeferred(s.rollup.shortdeferred) {
        s.libraries.libversionflag = false;
        // Every import ends with a full roll-up of the sheet.
        s.rollup.shortdeferred = true;
        s.rowengine.importmainmatflag = mainmaterials;
    }
    ~EngineState() {
        m_s.libraries.libversionflag = m_libversion;
        m_s.rowengine.importmainmatflag = false;
        m_s.cursheet = m_cursheet;
        m_s.rollup.shortdeferred = m_shortdeferred;
    }
    EngineState(const EngineState&) = delete;
    EngineState& operator=(const EngineState&) = delete;

private:
    project::ProjectSession& m_s;
    bool m_libversion;
    int m_cursheet;
    bool m_shortdeferred;
};

// The sheet being imported into: rows made through the row engine,
// anchors kept as row ids (grid rows move as rows are inserted).
class Target {
public:
    Target(project::ProjectSession& s, grid::GridData& g, int sheet) : s(s), g(g), sheet(sheet), d(*s.projectdb) {}

    // The grid row of a row id. The rows an import asks for are the one
    // just made (the current row, or the last one of the sheet, where most
    // rows go) and its anchors, which stand above every row made after
    // them and so keep their places: those are checked before the sheet is
    // searched.
    int rowof(qint64 id) {
        if (id <= 0 || g.colCount() < 1) return -1;
        const int idcol = g.colCount() - 1;
        const QString key = QString::number(id);
        const auto holds = [&](int row) { return row >= kTopRow && row < g.rowCount() && g.text(row, idcol) == key; };
        if (const auto it = m_rows.constFind(id); it != m_rows.cend() && holds(*it)) return *it;
        int row = g.currentRow();
        if (!holds(row)) row = g.rowCount() - 1;
        if (!holds(row)) row = g.findRow(key, kTopRow, idcol);
        if (row >= 0) m_rows.insert(id, row);
        return row;
    }
    qint64 idof(int row) const { return sheet::gridrowid(g, row).value_or(0); }
    // The row becomes the sheet's current row and currowid its id.
    void makecurrent(qint64 id) {
        const int row = rowof(id);
        if (row < 0) return;
        g.setCurrentCell(row, qMax(g.currentCol(), kCodeCol));
        s.currowid = id;
    }
    // A new row of the kind code; its id, 0 when the row engine refused.
    // LeftToCaller: the caller redraws the row before anything reads it.
    qint64 insert(int kindcode, sheet::NewRowDraw draw = sheet::NewRowDraw::Drawn) {
        s.cursheet = sheet;
        if (sheet::insertrow(s, kindcode, sheet, draw) <= 0) return 0;
        ++written;
        return s.currowid;
    }
    // A sheet without any row (a new project's) gets its top row, as 插入子项
    // makes it; false when it has none after.
    bool maketoprow() {
        if (g.rowCount() <= kTopRow) {
            s.cursheet = sheet;
            if (sheet::insertrow(s, sheet::kKindHeading, sheet) <= 0) return false;
        }
        return idof(kTopRow) > 0;
    }
    bool quotaknown(const QString& code) const {
        return s.libraries.quotalibdb && !code.isEmpty() &&
               !sheet::libraryread(s, *s.libraries.quotalibdb, QStringLiteral("SELECT 1 FROM deb WHERE deh = ? LIMIT 1"),
                                   {code})
                    .empty();
    }
    // fillrowfromcode kind 3 for the row `id`; a failure of the row engine
    // (told by it) ends the import.
    void fillquota(qint64 id, QString code, const sheet::BatchFill& batch = {}) {
        makecurrent(id);
        s.cursheet = sheet;
        const sheet::CodeEntryResult r = sheet::fillrowfromcode(s, 3, sheet, code, false, batch);
        if (r.outcome == sheet::CodeEntryOutcome::Failed) throw db::DbError(r.message);
    }
    void refresh(qint64 id) {
        int row = rowof(id);
        s.cursheet = sheet;
        sheet::refreshrow(s, g, row, id);
    }
    // Whether the row's kind and outline level in the grid are those a
    // redraw would give it (an item's level is its stored level).
    bool drawnasstored(qint64 id) {
        const int row = rowof(id);
        if (row < 0 || g.colCount() <= kKindCol || g.text(row, kKindCol) != QStringLiteral("子目")) return false;
        const QVariant lbid = d.scalar(QStringLiteral("SELECT lbid FROM tjb WHERE id = ?"), {id});
        return !lbid.isNull() && g.outlineLevel(row) == lbid.toInt() && g.isNode(row);
    }
    void addresource(qint64 id, const QString& code, const QString& name, const QString& unit, int cjlb, double price,
                     bool sc) {
        d.execute(QStringLiteral("INSERT INTO hlb (id, lb, cjid, mc, dw, cjlb, dedj, scdj, shl, xs, sc) "
                                 "VALUES (?, ?, ?, ?, ?, ?, ?, ?, 1, 1, ?)"),
                  {id, sheet, code, name, unit, cjlb, price, price, sc ? -1 : 0});
    }
    // After a failure: the sheet as the database holds it.
    void reload() {
        try {
            sheet::loadsheet(s, g, sheet, 0);
        } catch (const db::DbError&) {
        }
    }

    project::ProjectSession& s;
    grid::GridData& g;
    int sheet;
    db::Database& d;
    int written = 0;

private:
    QHash<qint64, int> m_rows;
};

bool istoprow(const Target& t, qint64 unit) {
    const qint64 id = t.idof(kTopRow);
    if (id <= 0) return false;
    const QVariant lbid = t.d.scalar(QStringLiteral("SELECT lbid FROM tjb WHERE id = ? AND glid = ?"), {id, unit});
    return lbid.isValid() && !lbid.isNull() && lbid.toInt() == 0;
}

// The columns of the kinds the import reads (-1: none).
struct Columns {
    explicit Columns(const grid::GridData& g) {
        const auto col = [&g](const char* kind) { return kindcolumn(g, QString::fromUtf8(kind)); };
        serial = col("序号");
        code = col("编码");
        name = col("名称");
        unit = col("单位");
        quantity = col("数量");
        price = col("单价");
        total = col("合价");
        remark = col("备注");
        features = col("项目特征");
        content = col("工作内容");
        weight = col("单重");
        transport = col("运输类型");
        matprice = col("主材单价");
        // The source's own caption of each column, from its first caption
        // row; else the kind the 设置 row gives it.
        int captions = -1;
        for (int r = 2; r < g.rowCount() && captions < 0; ++r)
            if (iscaptionrow(g, r)) captions = r;
        for (int c = 1; c < g.colCount(); ++c) {
            const QString own = captions > 0 ? g.text(captions, c).simplified() : QString();
            m_captions << (own.isEmpty() ? g.text(1, c) : own);
        }
    }
    QString caption(int col) const { return col > 0 && col <= m_captions.size() ? m_captions[col - 1] : QString(); }
    int serial, code, name, unit, quantity, price, total, remark, features, content, weight, transport, matprice;

private:
    QStringList m_captions;
};

QString cell(const grid::GridData& g, int row, int col) { return col > 0 ? g.text(row, col).trimmed() : QString(); }

// The quota a quota row's code fills it from: the code before the first
// mark of a combination, "*" or "+" (A1-1+A1-2*2 is A1-1's), as typed
// into the code cell.
QString quotalookup(const QString& code) {
    const qsizetype star = code.indexOf(QLatin1Char('*')), plus = code.indexOf(QLatin1Char('+'));
    const qsizetype cut = star < 0 ? plus : plus < 0 ? star : qMin(star, plus);
    return cut < 0 ? code : code.left(cut);
}

// The ratio text of a main material's formula: 5 decimals, ties to even,
// never starting with a bare point.
QString ratiotext(double ratio) {
    QString t = plain(num::roundHalfEven(ratio, 5));
    if (t.startsWith(QLatin1Char('.'))) t.prepend(QLatin1Char('0'));
    if (t.startsWith(QLatin1String("-."))) t.insert(1, QLatin1Char('0'));
    return t;
}

// Whether the roll-up that ends the import reads the priced values of rows
// before it prices every item again: a percentage item sums the items
// beside it, a rule quantity the labour or machines of its bill. Looked
// for among the rows the sheet holds before the import (a letter in a
// quantity formula may name a rule) and the quotas of the code column:
// a quota of the percentage category, or one with a quantity rule.
bool rollupreadsprices(Target& t, const grid::GridData& g, int first, int last, int codecol) {
    project::ProjectSession& s = t.s;
    if (t.d.scalar(QStringLiteral("SELECT 1 FROM tjb WHERE glid = ? AND bg = ? AND (hzlb1 = 999 OR "
                                  "(jsgs IS NOT NULL AND jsgs GLOB '*[A-Za-z]*')) LIMIT 1"),
                   {*s.curunit, t.sheet})
            .isValid())
        return true;
    db::Database* lib = s.libraries.quotalibdb.get();
    if (!s.libraries.featureflags[4] || !lib || !lib->isOpen()) return false;
    const bool rules = lib->hasTable(QStringLiteral("DEZMGCL"));
    QSet<QString> seen;
    for (int r = first; r <= last; ++r) {
        if (g.text(r, 0).trimmed() != QStringLiteral("子目")) continue;
        QString c = cell(g, r, codecol);
        c = quotalookup(sheet::basequotacode(c));
        if (c.isEmpty() || seen.contains(c)) continue;
        seen.insert(c);
        // Read as the fill reads it.
        const sheet::LibraryRows deb =
            sheet::libraryread(s, *lib, QStringLiteral("SELECT * FROM deb WHERE deh = ? LIMIT 1"), {c});
        if (deb.empty()) continue;
        if (deb.has(QStringLiteral("zmlb")) && deb.number(0, QStringLiteral("zmlb")) == 999) return true;
        if (rules && !lib->scalar(QStringLiteral("SELECT GCLBDS FROM DEZMGCL WHERE zmid = ? LIMIT 1"),
                                  {deb.field(0, QStringLiteral("id"))})
                           .toString()
                           .isEmpty())
            return true;
    }
    return false;
}

// Thrown when the watch asks the import to stop.
struct Stopped {};

void tellleftout(QString message, const QStringList& leftout) {
    if (!leftout.isEmpty()) message += QLatin1Char('\n') + kValuesLeftOut + QLatin1Char('\n') + leftout.join(QLatin1Char('\n'));
    ui::tell(message, ui::Style::Information);
}

}  // namespace

SheetImportResult importrows(project::ProjectSession& s, grid::GridData& g, const SheetImportOptions& o) {
    SheetImportResult res;
    const Columns col(g);
    if (col.code < 0 && col.name < 0) {
        ui::tell(kNeedColumns, ui::Style::Exclamation);
        return res;
    }
    const int sheetno = s.cursheet;
    grid::GridData* sg = s.window.mstj(sheetno);
    if (!sg || !s.projectdb || !s.curunit) return res;
    Target t(s, *sg, sheetno);

    // The sheet is checked, and the user asked before its rows are
    // replaced, before the import grid loses any row. A sheet without any
    // row (a new project's) gets its top row with the import, as 插入子项
    // makes it.
    const bool bare = sg->rowCount() <= kTopRow;
    if (!o.selectedonly && !bare && !istoprow(t, *s.curunit)) {
        res.end = SheetImportEnd::NoTopRow;
        ui::tell(kNoTopRow, ui::Style::Exclamation);
        return res;
    }
    const int replaced = o.selectedonly ? 0 : qMax(0, sg->rowCount() - kTopRow - 1);
    if (replaced > 0 &&
        ui::ask(replacequestion(sheet::sheetcaption(s, sheetno), replaced), ui::Style::QuestionExclamation) !=
            ui::Answer::Yes) {
        res.end = SheetImportEnd::Declined;
        return res;
    }
    bool mainmaterials = false;
    for (int r = 1; r < g.rowCount() && !mainmaterials; ++r) mainmaterials = g.text(r, 0) == QStringLiteral("主材");
    EngineState state(s, mainmaterials);
    // The sheet and the import grid are shown again once the rows are in.
    sheet::RowBatch rowbatch(s, {sg, &g});
    sheet::LibraryReadScope libraryreads(s);
    // The bills are numbered once, when the rows are in.
    const sheet::DeferredBillNumbers billnumbers(*sg);

    // Each grid row's row of the source: the rows without kind and serial
    // number leave the grid, the numbers told stay the source's.
    QList<int> sourcerow;
    for (int r = 0; r < g.rowCount(); ++r) sourcerow << r - 1;
    int first = 2, last = g.rowCount() - 1;
    if (o.selectedonly) {
        first = qMax(g.currentRow(), 2);
        last = qMin(g.selectionEndRow(), g.rowCount() - 1);
    } else {
        for (int r = g.rowCount() - 1; r >= 2; --r)
            if (g.text(r, 0).trimmed().isEmpty() && cell(g, r, col.serial).isEmpty()) {
                g.removeRows(r, 1);
                sourcerow.removeAt(r);
            }
        last = g.rowCount() - 1;
    }

    RowWriter w(t.d, res.leftout);
    qint64 lastquota = 0;
    std::optional<sheet::SheetSnapshot> before;
    const int rowcount = qMax(last - first + 1, 0);
    const int option36 = s.optionflags[36];
    const auto watch = [&o, rowcount](int done) {
        if (o.watch && o.watch(done, rowcount)) throw Stopped{};
    };
    const JournalsInMemory journal(t.d);
    try {
        db::Transaction tx(t.d);
        // The quota library is read in one transaction while the rows go
        // in: its file is locked once for the import, not once per read.
        std::optional<db::Transaction> libraryread;
        if (s.libraries.quotalibdb && s.libraries.quotalibdb->isOpen()) libraryread.emplace(*s.libraries.quotalibdb);
        // Every import is one step that 撤消 takes back, into an empty sheet
        // or beside the rows kept too.
        before = sheet::takesheetsnapshot(s, sheetno, QStringLiteral("导入"));
        // Each new row's id: the mark of used ids is read once for the
        // import, not once per row.
        const common::TjbIdRun ids(t.d);
        if (bare && !t.maketoprow()) throw db::DbError(kNoTopRow);
        // Each main material's code is looked up among the resources by its
        // name: an index for those lookups while the rows go in, dropped
        // before the commit so the file keeps its own indexes.
        t.d.execute(QStringLiteral("CREATE INDEX %1 ON hlb (mc)").arg(kNameIndex));
        const bool mixindex = t.d.hasTable(QStringLiteral("cjphb"));
        if (mixindex) t.d.execute(QStringLiteral("CREATE INDEX %1 ON cjphb (phid)").arg(kMixIndex));
        watch(0);
        if (!o.selectedonly) {
            t.makecurrent(t.idof(kTopRow));
            sheet::deleterows(s, 2, sheetno);
        }
        // Main materials without a code of their own take new variants of
        // one code, numbered on from the last one given.
        const prices::VariantNumbering numbering(t.d);
        const int startrow = qMax(sg->currentRow(), kTopRow);
        const qint64 startid = t.idof(startrow);
        const QString startkind = sg->text(startrow, kKindCol);
        const bool itemstart = startkind.isEmpty() || QStringLiteral("子目主材设备费用估价").contains(startkind);
        // The roll-up at the end prices each quota row once its quantity
        // is in: the fill need not price it first where nothing reads it.
        const bool pricedafter = !rollupreadsprices(t, g, first, last, col.code);
        std::array<qint64, kLevels> levelrow{};
        levelrow[0] = startid;
        qint64 billanchor = 0, itemanchor = 0;
        std::optional<double> base;
        s.optionflags[36] = -1;

        // The lower tabs show the last quota filled, as it went in: the
        // quotas before it neither move them nor need their rows redrawn
        // by the fill, as the import redraws each row it writes.
        int lastfill = -1;
        for (int r = last; r >= first && lastfill < 0; --r) {
            QString c = cell(g, r, col.code);
            if (g.text(r, 0).trimmed() == QStringLiteral("子目") && t.quotaknown(quotalookup(sheet::basequotacode(c))))
                lastfill = r;
        }

        for (int r = first; r <= last; ++r) {
            watch(r - first);
            // A cell showing a formula whose result the workbook did not
            // store gives nothing: it is named among the values left out.
            QList<int> pending;
            const auto read = [&g, &pending, r](int column) {
                if (column > 0 && pendingformula(g, r, column)) {
                    if (!pending.contains(column)) pending << column;
                    return QString();
                }
                return cell(g, r, column);
            };
            QString c = read(col.code);
            const QString c0 = c, sn = read(col.serial), m = read(col.name), p = read(col.price), tt = read(col.total),
                          rem = read(col.remark), wt = read(col.weight), ty = read(col.transport),
                          features = read(col.features), content = read(col.content), mp = read(col.matprice);
            QString q = read(col.quantity), u = read(col.unit), formula;
            const QString k = g.text(r, 0).trimmed();
            if (k == kHeaderRow) continue;
            const int v = qBound(0, g.outlineLevel(r), kLevels - 1);
            qint64 id = 0;
            // A quota row the fill left undrawn and that the reload at the
            // end of the import shows anew.
            bool drawnbyreload = false;
            // The row's values from the source. `filled`: the values the
            // row engine writes into the row with them (a quota's fill),
            // read before the row as stored.
            std::optional<RowWritten> joined;
            const auto fields = [&](const QList<QPair<QString, QVariant>>* filled) {
                w.begin(sourcerow.value(r, r - 1), id);
                for (const int column : pending) w.refuse(col.caption(column), g.text(r, column));
                w.set(QStringLiteral("zjid"), 0);
                // The row engine stores these kinds as the import names them:
                // their kind is not written again (it is in an index of the
                // rows, which each UPDATE setting it rewrites).
                const bool kindstored =
                    k == QStringLiteral("子目") || k == QStringLiteral("主材") || k == QStringLiteral("清单");
                // "工程" names the unit's top row alone: a heading the
                // workbook puts at the outline's top lands below it and keeps
                // the name the sheet gives its level. Below the top, a 工程
                // row would be taken for a top row: a heading put in at it
                // would go beside it, not under it.
                if (!k.isEmpty() && !kindstored && k != kTopKind) w.set(QStringLiteral("lb"), k);
                if (!c0.isEmpty()) {
                    w.set(QStringLiteral("deh"), c0, col.caption(col.code));
                    if (k == QStringLiteral("清单") && c0.size() >= 9)
                        w.set(QStringLiteral("debh"), c0.left(9), col.caption(col.code));
                }
                const QString name = k != QStringLiteral("清单") && !sn.isEmpty() && !m.isEmpty() ? sn + QLatin1Char(' ') + m : m;
                const bool named = !name.isEmpty() && w.set(QStringLiteral("mc"), name, col.caption(col.name));
                bool quantity = !q.isEmpty() && w.set(QStringLiteral("gcl"), q, col.caption(col.quantity));
                // A quantity the source gives but not as a number (named
                // above) leaves the row's quantity empty: never the 1 a new
                // row starts with.
                if (!quantity && (!q.isEmpty() || pending.contains(col.quantity)))
                    quantity = w.set(QStringLiteral("gcl"), 0.0);
                if (!u.isEmpty()) w.set(QStringLiteral("dw"), u, col.caption(col.unit));
                // The row's values are written once, with those the kind adds
                // below; what those read of the row comes from what is being
                // written, else from the row as inserted and filled.
                const auto stored = [&](const QString& field) {
                    if (const std::optional<QVariant> v = w.pending(field)) return *v;
                    if (filled)
                        for (qsizetype i = filled->size(); i-- > 0;)
                            if (filled->at(i).first.compare(field, Qt::CaseInsensitive) == 0) return filled->at(i).second;
                    return t.d.scalar(QStringLiteral("SELECT %1 FROM tjb WHERE id = ?").arg(field), {id});
                };
                const QString lb = kindstored ? k : stored(QStringLiteral("lb")).toString();
                if (lb == QStringLiteral("子目") && quantity) {
                    // The quantity written is the row's quantity, and its formula
                    // gives it: under a bill a multiple of the bill's quantity
                    // (as a typed quantity is kept, so a new quantity of the
                    // bill carries down to it), else the division by the unit,
                    // or none. The fill's formula, made from the bill's
                    // quantity, would otherwise stand beside another quantity.
                    QString unit = stored(QStringLiteral("dw")).toString();
                    formula = sheet::billmultiple(s, id, stored(QStringLiteral("gcl")).toDouble(), common::unitfactor(unit), true)
                                  .value_or(formula);
                    w.set(QStringLiteral("jsgs"), formula);
                } else if (!formula.isEmpty()) {
                    w.set(QStringLiteral("jsgs"), formula, col.caption(col.quantity));
                }
                if (k == QStringLiteral("清单")) {
                    if (!features.isEmpty()) w.set(QStringLiteral("xmtz"), features, col.caption(col.features));
                    if (!content.isEmpty()) w.set(QStringLiteral("nr"), content, col.caption(col.content));
                }
                if (k == QStringLiteral("主材")) {
                    if (!wt.isEmpty()) w.set(QStringLiteral("zl"), wt, col.caption(col.weight));
                    if (!ty.isEmpty()) w.set(QStringLiteral("SUBTYPE"), ty, col.caption(col.transport));
                }
                if (lb == QStringLiteral("子目")) {
                    // A material's formula below is a share of this quantity in
                    // the base unit, as a new quantity of the row carries down.
                    QString unit = stored(QStringLiteral("dw")).toString();
                    const double b = common::unitfactor(unit) * stored(QStringLiteral("gcl")).toDouble();
                    base = b != 0 ? std::optional<double>(b) : std::nullopt;
                    lastquota = id;
                }
                if (k == QStringLiteral("主材") || k == QStringLiteral("设备")) {
                    double price = number(col.matprice > 0 ? mp : p);
                    double gcl = stored(QStringLiteral("gcl")).toDouble();
                    if (price == 0) {
                        if (!tt.isEmpty()) price = number(tt);
                        if (gcl == 0) {
                            gcl = 1;
                            w.set(QStringLiteral("gcl"), 1.0);
                        }
                    }
                    if (base) {
                        w.set(QStringLiteral("jsgs"), plain(*base) + QLatin1Char('*') + ratiotext(gcl / *base));
                        w.set(QStringLiteral("tz"), QString::number(lastquota));
                    }
                    w.set(QStringLiteral("zc"), price);
                    QString code;
                    if (k == QStringLiteral("主材"))
                        code = c0.size() > 2 ? c0 : prices::resourcecode(s, QStringLiteral("zcb001"), m, price, 0);
                    else
                        code = prices::resourcecode(s, QStringLiteral("sbf001"), m, price, 0);
                    t.addresource(id, code, m, u, k == QStringLiteral("主材") ? 5 : 6, price, true);
                    w.set(QStringLiteral("deh"), code);
                } else if (k == QStringLiteral("估价")) {
                    const double price = number(p == QStringLiteral("0") ? tt : p);
                    t.addresource(id, c0, m, u, 2, price, false);
                } else if (k == QStringLiteral("费用") && !tt.isEmpty()) {
                    w.set(QStringLiteral("dj"), tt, col.caption(col.total));
                    w.set(QStringLiteral("gcl"), 1.0);
                    w.set(QStringLiteral("rgf"), tt, col.caption(col.total));
                    // The fee program's unit price adds these to rgf: left empty,
                    // they would void the price the row was given.
                    for (const char* f : {"clf", "jxf", "zcf"})
                        if (stored(QString::fromLatin1(f)).isNull())
                            w.set(QString::fromLatin1(f), 0.0);
                }
                if (!rem.isEmpty()) w.set(QStringLiteral("note"), rem, col.caption(col.remark));
                return RowWritten{name, named, lb};
            };
            if (k == QStringLiteral("子目")) {
                c = sheet::basequotacode(c);
                t.makecurrent(itemanchor ? itemanchor : billanchor);
                id = t.insert(sheet::kKindQuota);
                if (id) {
                    const QString lookup = quotalookup(c);
                    if (t.quotaknown(lookup)) {
                        // Rows whose cells are read before the import
                        // redraws them: divided by their unit, combined.
                        const bool combined = c.contains(QLatin1Char('*')) || c.contains(QLatin1Char('+'));
                        sheet::BatchFill batch;
                        batch.redrawnafter = r != lastfill && !o.dividebyunit && !combined;
                        batch.lowertabsskipped = r != lastfill;
                        batch.pricedafter = pricedafter;
                        batch.failureendsbatch = true;
                        batch.after = [&](const QList<QPair<QString, QVariant>>& filled) {
                            joined = fields(&filled);
                            return w.take();
                        };
                        t.fillquota(id, lookup, batch);
                        drawnbyreload = batch.redrawnafter;
                        if (o.dividebyunit) {
                            u = sg->text(t.rowof(id), kUnitCol);
                            QString digits = u;
                            const double f = common::unitfactor(digits);
                            double qv = 0;
                            if (!q.isEmpty() && num::isNumeric(q, &qv) && f != 0) {
                                formula = q + QLatin1Char('/') + plain(f);
                                q = plain(qv / f);
                            }
                        }
                        if (c.contains(QLatin1Char('*')) || c.contains(QLatin1Char('+'))) {
                            t.makecurrent(id);
                            const libraries::CombinationResult made = libraries::combinequota(s, lookup, c);
                            if (made.outcome == libraries::CombinationOutcome::Failed) throw db::DbError(made.message);
                        }
                    }
                    if (itemstart) itemanchor = id;
                }
            } else if (k == QStringLiteral("估价") || k == QStringLiteral("费用") || k == QStringLiteral("主材") ||
                       k == QStringLiteral("设备")) {
                const bool material = k == QStringLiteral("主材") || k == QStringLiteral("设备");
                if (billanchor) t.makecurrent(billanchor);
                // Drawn below once its values are in: an item row as
                // inserted and as written (the row engine styles both
                // kinds alike), so a first drawing would change nothing
                // the second leaves.
                id = t.insert(material ? sheet::kKindMaterial : sheet::kKindQuota, sheet::NewRowDraw::LeftToCaller);
                if (id && itemstart) billanchor = id;
            } else if (k == QStringLiteral("清单")) {
                if (v >= 1) t.makecurrent(levelrow[size_t(v - 1)] ? levelrow[size_t(v - 1)] : startid);
                id = t.insert(sheet::kKindBill, sheet::NewRowDraw::LeftToCaller);
                if (id) billanchor = id;
            } else if (k == QStringLiteral("内容")) {
                if (billanchor) t.makecurrent(billanchor);
                id = t.insert(sheet::kKindHeading);
                if (id) itemanchor = id;
            } else {
                // A heading at level 0 (第1部分, 第2部分 …) goes under the
                // row the import started from, each beside the one before.
                const qint64 parent = v == 0 ? startid : levelrow[size_t(v - 1)];
                if (parent && t.rowof(parent) >= kTopRow) {
                    t.makecurrent(parent);
                    id = t.insert(sheet::kKindHeading);
                }
                if (id) {
                    billanchor = id;
                    levelrow[size_t(v)] = id;
                    // The rows below it are its own until the next heading,
                    // however many levels down: no level below it keeps an
                    // earlier heading's row, nor sends a row out of it.
                    for (int down = v + 1; down < kLevels; ++down) levelrow[size_t(down)] = id;
                }
                if (q.isEmpty() || number(q) <= 0) q = QStringLiteral("1");
            }
            if (!id) continue;
            const RowWritten done = joined ? *joined : fields(nullptr);
            if (!joined) w.save();
            const QString& name = done.name;
            const bool named = done.named;
            const QString& lb = done.lb;
            // A quota row is drawn again only where the rest of the import
            // reads what the redraw would change: its kind, its outline
            // level (the order saved, the place of later rows) or whether
            // its code and name are empty (a quota put at a quota takes the
            // place of an empty row), the name being written below. Its
            // other cells are read by nothing before the sheet is loaded
            // anew.
            if (!drawnbyreload || !named || lb != QStringLiteral("子目") || !t.drawnasstored(id)) t.refresh(id);
            if (named) {
                const int row = t.rowof(id);
                if (row >= 0) sg->setText(row, kNameCol, name);
            }
        }

        // Only the fills read the mixes: the roll-up reads as without it.
        if (mixindex) t.d.execute(QStringLiteral("DROP INDEX %1").arg(kMixIndex));
        s.cursheet = sheetno;
        sheet::renumberbills(*sg, 0);
        {
            // A sheet that took a quota is loaded anew once the import is
            // in: the roll-up need not show its rows first.
            std::optional<calc::SheetReloadFollows> reload;
            if (lastquota) reload.emplace();
            calc::rollupsheet(s, 1);
        }
        if (lastquota && !sheet::savesheetorder(s, sheetno == 1 ? 1 : sheetno == 10 ? 2 : 0))
            throw db::DbError(QStringLiteral("行的次序未能保存。"));
        watch(rowcount);
        t.d.execute(QStringLiteral("DROP INDEX %1").arg(kNameIndex));
        if (libraryread) libraryread->commit();
        tx.commit();
    } catch (const Stopped&) {
        s.optionflags[36] = option36;
        t.reload();
        res.end = SheetImportEnd::Cancelled;
        res.written = 0;
        res.leftout.clear();
        rowbatch.end();
        ui::tell(kImportCancelled, ui::Style::Information);
        return res;
    } catch (const db::DbError& e) {
        t.reload();
        res.end = SheetImportEnd::Failed;
        res.written = 0;
        rowbatch.end();
        ui::tell(kImportFailed + QLatin1Char('\n') + e.message(), ui::Style::Exclamation);
        return res;
    } catch (const std::bad_alloc&) {
        // Taken back as a stop is: the transaction as it unwound, the
        // option and the sheet here.
        s.optionflags[36] = option36;
        t.reload();
        res.end = SheetImportEnd::Failed;
        res.written = 0;
        res.leftout.clear();
        rowbatch.end();
        ui::tell(kImportFailed + QLatin1Char('\n') + ui::kOutOfMemory, ui::Style::Exclamation);
        return res;
    }
    res.written = t.written;
    res.end = SheetImportEnd::Imported;
    if (before && res.written > 0) sheet::recordreplacedrows(s, sheetno, std::move(*before));
    if (lastquota) sheet::settjb(s, sheetno);
    rowbatch.end();
    tellleftout(res.written > 0 ? kImported : kNothingImported, res.leftout);
    return res;
}

AutoImportResult autoimportsheet(project::ProjectSession& s, const grid::GridData& g) {
    AutoImportResult res;
    const int sheetno = s.cursheet;
    grid::GridData* sg = s.window.mstj(sheetno);
    const int replaced = sg ? qMax(0, sg->rowCount() - kTopRow - 1) : 0;
    const QString question =
        replaced > 0 ? kAutoImportQuestion + QLatin1Char('\n') + replacenote(sheet::sheetcaption(s, sheetno), replaced)
                     : kAutoImportQuestion;
    if (ui::ask(question, ui::Style::QuestionInformation) != ui::Answer::Yes) return res;
    if (!sg || !s.projectdb || !s.curunit) {
        res.end = AutoImportEnd::Failed;
        ui::tell(kNoTopRow, ui::Style::Exclamation);
        return res;
    }
    Target t(s, *sg, sheetno);
    EngineState state(s, false);
    sheet::RowBatch rowbatch(s, {sg});
    sheet::LibraryReadScope libraryreads(s);
    RowWriter w(t.d, res.leftout);
    std::optional<sheet::SheetSnapshot> before;
    // As the OK import: quota rows go in where no bill stands above them
    // (option 36), and the option stays on once the rows are in.
    const int option36 = s.optionflags[36];
    s.optionflags[36] = -1;
    try {
        db::Transaction tx(t.d);
        before = sheet::takesheetsnapshot(s, sheetno, QStringLiteral("导入"));
        if (!t.maketoprow()) throw db::DbError(kNoTopRow);
        for (int r = sg->rowCount() - 1; r > kTopRow; --r)
            if (const qint64 id = t.idof(r)) sheet::deleterow(t.d, QStringLiteral("0"), id, sg->text(r, kKindCol));
        sg->setRowCount(kTopRow + 1);
        qint64 anchor = t.idof(kTopRow);
        int d = 0, h = 0;
        for (int r = 4; r < g.rowCount(); ++r) {
            // A cell showing a formula whose result the workbook did not
            // store gives nothing, and is named among the values left out.
            QList<int> pending;
            const auto at = [&g, &pending, r](int c) {
                if (pendingformula(g, r, c)) {
                    pending << c;
                    return QString();
                }
                return g.text(r, c);
            };
            const QString c = at(1), m = at(2), u = at(3), p = at(4), q = at(5), mp = at(6), lr = at(7), wt = at(8),
                          ty = at(9);
            for (const int column : pending)
                res.leftout << leftoutline(r, kVersion1Kinds.value(column - 1), g.text(r, column));
            t.makecurrent(anchor);
            QString kind;
            qint64 id = 0;
            if (!c.isEmpty()) {
                if (t.quotaknown(c)) {
                    kind = QStringLiteral("子目");
                    d = sheet::kKindQuota;
                } else if (QStringLiteral("一二三四五六七八九十").contains(c)) {
                    kind = QStringLiteral("单项");
                    d = sheet::kKindSibling;
                    h = 1;
                } else if (QStringLiteral("123456789101112").contains(c)) {
                    kind = QStringLiteral("分部");
                    d = sheet::kKindSibling;
                    h = 2;
                } else {
                    kind = QStringLiteral("估价");
                }
                id = t.insert(d);
                if (id && kind == QStringLiteral("子目")) t.fillquota(id, c);
            } else if (!m.isEmpty() && mp.isEmpty()) {
                if (num::isNumeric(p)) {
                    kind = QStringLiteral("估价");
                } else {
                    kind = QStringLiteral("单项");
                    d = sheet::kKindSibling;
                    h = 1;
                }
                id = t.insert(d);
            }
            if ((kind == QStringLiteral("单项") || kind == QStringLiteral("分部")) && id) anchor = id;
            const int level = h == 1 || h == 2 ? h + 1 : 1;
            t.makecurrent(anchor);
            if (id) {
                w.begin(r, id);
                w.set(QStringLiteral("lb"), kind);
                w.set(QStringLiteral("lbid"), kind == QStringLiteral("单项") || kind == QStringLiteral("分部") ? h : level);
                if (!c.isEmpty()) w.set(QStringLiteral("deh"), c);
                if (kind != QStringLiteral("子目")) {
                    if (!m.isEmpty()) w.set(QStringLiteral("mc"), m);
                    if (!u.isEmpty()) w.set(QStringLiteral("dw"), u);
                }
                // An item's quantity given but not as a number is named and
                // leaves the quantity empty, never the 1 a new row starts
                // with; a heading's is left out as it was.
                const bool heading = kind == QStringLiteral("单项") || kind == QStringLiteral("分部");
                if (heading) {
                    if (num::isNumeric(q)) w.set(QStringLiteral("gcl"), q);
                } else if (!q.trimmed().isEmpty() && !w.set(QStringLiteral("gcl"), q, kVersion1Kinds.value(4))) {
                    w.set(QStringLiteral("gcl"), 0.0);
                } else if (pending.contains(5)) {
                    w.set(QStringLiteral("gcl"), 0.0);
                }
                if (num::isNumeric(p)) w.set(QStringLiteral("dj"), p);
                if (kind == QStringLiteral("估价")) w.set(QStringLiteral("fy"), 0);
                w.set(QStringLiteral("zjid"), 0);
                w.save();
                // An estimate row is priced from its resource, as the OK
                // import makes it: without one its price would be 0.
                if (kind == QStringLiteral("估价")) t.addresource(id, c, m, u, 2, number(p), false);
                t.refresh(id);
            }
            if (num::isNumeric(mp)) {
                const qint64 mid = t.insert(sheet::kKindMaterial);
                if (mid) {
                    const double price = number(mp);
                    const QString code = prices::resourcecode(s, QStringLiteral("zcb001"), m, price, mid);
                    w.begin(r, mid);
                    w.set(QStringLiteral("deh"), code);
                    w.set(QStringLiteral("lb"), QStringLiteral("主材"));
                    w.set(QStringLiteral("lbid"), level);
                    if (!m.isEmpty()) w.set(QStringLiteral("mc"), m);
                    if (!u.isEmpty()) w.set(QStringLiteral("dw"), u);
                    w.set(QStringLiteral("gcl"), number(q));
                    w.set(QStringLiteral("dj"), price);
                    w.set(QStringLiteral("zl"), number(wt));
                    w.set(QStringLiteral("sh"), 1 + number(lr) / 100);
                    if (!ty.isEmpty()) w.set(QStringLiteral("SUBTYPE"), ty);
                    w.set(QStringLiteral("zjid"), 0);
                    w.save();
                    t.addresource(mid, code, m, u, 5, price, true);
                    t.refresh(mid);
                }
            }
        }
        tx.commit();
    } catch (const db::DbError& e) {
        s.optionflags[36] = option36;
        t.reload();
        res.end = AutoImportEnd::Failed;
        rowbatch.end();
        ui::tell(kImportFailed + QLatin1Char('\n') + e.message(), ui::Style::Exclamation);
        return res;
    } catch (const std::bad_alloc&) {
        s.optionflags[36] = option36;
        t.reload();
        res.end = AutoImportEnd::Failed;
        rowbatch.end();
        ui::tell(kImportFailed + QLatin1Char('\n') + ui::kOutOfMemory, ui::Style::Exclamation);
        return res;
    }
    res.written = t.written;
    res.end = AutoImportEnd::Imported;
    if (before && res.written > 0) sheet::recordreplacedrows(s, sheetno, std::move(*before));
    rowbatch.end();
    s.cursheet = sheetno;
    // The sheet stays the grid the window's tools work on (撤消 among them).
    const int curgrid = s.curgrid;
    calc::loadjs(s, 1, s.window.uppertab);
    s.curgrid = curgrid;
    if (!res.leftout.isEmpty()) tellleftout(kImported, res.leftout);
    return res;
}

}  // namespace gj::exchange
