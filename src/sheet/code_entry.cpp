#include "sheet/code_entry.h"

#include <QHash>
#include <algorithm>
#include <utility>

#include "calc/derived_items.h"
#include "calc/price_row.h"
#include "calc/rollup.h"
#include "conversions/mix_step_conversion.h"
#include "conversions/offshore.h"
#include "platform/common/program_state.h"
#include "platform/common/shared_procedures.h"
#include "platform/db/database.h"
#include "platform/db/query.h"
#include "platform/db/recordset.h"
#include "platform/db/stored_text.h"
#include "platform/grid/grid_data.h"
#include "platform/numbers/numbers.h"
#include "platform/ui/messages.h"
#include "prices/price_list.h"
#include "project/project_session.h"
#include "sheet/bill_codes.h"
#include "sheet/library_reads.h"
#include "sheet/lower_tabs.h"
#include "sheet/quota_resources.h"
#include "sheet/refresh_row.h"
#include "sheet/row_delete.h"
#include "sheet/row_engine_services.h"
#include "sheet/row_quantity.h"
#include "sheet/sheet_services.h"

namespace gj::sheet {

RowEngineDialogs& defaultrowenginedialogs() {
    static RowEngineDialogs dialogs;
    return dialogs;
}

namespace {

const QString kBill = QStringLiteral("清单");
const QString kQuota = QStringLiteral("子目");
constexpr int kKindCol = 3, kNameCol = 4, kUnitCol = 5, kQtyCol = 8;

bool on(const project::ProjectSession& s, int option) {
    return option >= 0 && option < int(s.optionflags.size()) && s.optionflags[size_t(option)] == -1;
}

db::Database* open(const std::unique_ptr<db::Database>& d) { return d && d->isOpen() ? d.get() : nullptr; }

// The engine's view of one entry: the session, its grid row and row id.
struct Entry {
    project::ProjectSession& s;
    db::Database& d;
    grid::GridData& g;
    RowEngineServices& sv;
    int gridrow = -1;
    qint64 rowid = 0;
    qint64 unit = 0;
    BatchFill batch;
    // Whether the item's resources hold a main material (hasmainmaterials),
    // as read while nothing has written them since.
    std::optional<bool> mainmaterials;

    QString cell(int col, int row = -2) const { return g.text(row == -2 ? gridrow : row, col); }
    bool rowexists() const { return d.scalar(QStringLiteral("SELECT 1 FROM tjb WHERE id = ?"), {rowid}).isValid(); }
    void price() {
        mainmaterials.reset();
        if (batch.redrawnafter) calc::pricerow(s, rowid, 1);
        else calc::pricerow(s, g, gridrow, 1);
    }
    // The new item is left for the batch to price (see BatchFill). The
    // resources are read once for that and for the main materials, which
    // are asked for after the dialogs.
    bool pricedafter() {
        if (!batch.pricedafter || !batch.redrawnafter) return false;
        // Read in place through the statement the database keeps prepared
        // (a batch asks it for every quota).
        db::Query r(d, QStringLiteral("SELECT max(mc = '其他费用' OR mc = '其他材料' OR mc = '其他船机'), "
                                      "max(cjlb = 5 OR cjlb = 6 OR (dw <> '%' AND dw <> '元' AND dedj = 0)) "
                                      "FROM hlb WHERE id = ?"));
        r.bind({rowid});
        if (!r.next()) return false;
        const bool shares = r.value(0).toInt() == 1;
        if (!shares) mainmaterials = r.value(1).toInt() == 1;
        return !shares;
    }
    // The lower tabs follow the row, unless the batch leaves them.
    void showtabs() {
        if (!batch.lowertabsskipped || s.gridevents.billtextdirty == -1) seletab(s);
    }
    void rollup() {
        if (!calc::rollupstate(s).shortdeferred) mainmaterials.reset();
        calc::rollupsheet(s, 4);
    }
    void refresh() {
        int r = gridrow;
        refreshrow(s, g, r, rowid);
    }
    // F x the quantity cell, as the dialogs show it.
    QString quantitytext(double* factor = nullptr) const {
        QString unit = cell(kUnitCol);
        const double f = common::unitfactor(unit);
        if (factor) *factor = f;
        return num::plainText(f * num::val(cell(kQtyCol)));
    }
};

// Writes named values into one tjb row; names are the program's own. A
// name given more than once (names compared without case) takes the last
// value given for it.
void writerow(db::Database& d, qint64 id, const QList<QPair<QString, QVariant>>& values) {
    if (values.isEmpty()) return;
    QString sql = QStringLiteral("UPDATE tjb SET ");
    QVariantList params;
    params.reserve(values.size() + 1);
    bool first = true;
    // Each name where it is given last, in that order.
    for (qsizetype i = 0; i < values.size(); ++i) {
        const QString& name = values[i].first;
        bool later = false;
        // Names of another length differ in any case.
        for (qsizetype j = i + 1; j < values.size() && !later; ++j)
            later = values[j].first.size() == name.size() && values[j].first.compare(name, Qt::CaseInsensitive) == 0;
        if (later) continue;
        if (!first) sql += QStringLiteral(", ");
        first = false;
        if (name.contains(QLatin1Char('"'))) {
            sql += db::quoteIdentifier(name);
        } else {
            sql += QLatin1Char('"');
            sql += name;
            sql += QLatin1Char('"');
        }
        sql += QStringLiteral(" = ?");
        params << values[i].second;
    }
    sql += QStringLiteral(" WHERE id = ?");
    params << id;
    const int n = d.execute(sql, params);
    if (n != 1) throw db::DbError(QStringLiteral("tjb %1").arg(id));
}

// ---- kind 1: a copy of an equal bill of sheet 1 ----
CodeEntryOutcome copybill(Entry& e, const QString& code) {
    db::Recordset src = e.d.query(QStringLiteral("SELECT * FROM tjb WHERE deh = ? AND bg = 1 AND glid = ? LIMIT 1"),
                                  {code, e.unit});
    if (src.eof()) return CodeEntryOutcome::NotFound;
    if (!e.rowexists()) return CodeEntryOutcome::NoRow;
    // The substring test also keeps xs ("dwxs\" holds "xs\").
    static const QString kept = QStringLiteral("bg\\lbid\\dwxs\\zj\\id1\\zjid\\qdid\\fbid\\id\\lbmc1\\lbmc2\\lbmc3\\note\\");
    QList<QPair<QString, QVariant>> values;
    for (const QString& name : src.fieldNames()) {
        if (kept.contains(name.toLower() + QLatin1Char('\\'))) continue;
        values.append({name, src.field(name)});
    }
    for (auto& v : values) {
        if (v.first.compare(QLatin1String("debh"), Qt::CaseInsensitive) == 0) v.second = code;
    }
    db::Transaction tx(e.d);
    values.append({QStringLiteral("debh"), code});
    // These two win over the copied deh and debh.
    values.append({QStringLiteral("deh"), makebillcode(e.s, code)});
    writerow(e.d, e.rowid, values);
    tx.commit();
    e.refresh();
    e.rollup();
    return CodeEntryOutcome::Filled;
}

// ---- kind 2: a bill from the bill rule library ----
CodeEntryOutcome librarybill(Entry& e, QString& code) {
    db::Database* lib = open(e.s.libraries.billlibdb);
    if (!lib || !lib->hasTable(QStringLiteral("qdxm"))) return CodeEntryOutcome::NotFound;
    db::Recordset q = lib->query(QStringLiteral("SELECT bh, mc, dw, xmid FROM qdxm WHERE bh = ? LIMIT 1"), {code});
    if (q.eof()) return CodeEntryOutcome::NotFound;
    const QVariant xmid = q.field(QStringLiteral("xmid"));
    QString formula;
    if (lib->hasTable(QStringLiteral("billcode"))) {
        const QString f = lib->scalar(QStringLiteral("SELECT GCLCODE FROM billcode WHERE xmid = ? LIMIT 1"), {xmid}).toString();
        if (f.contains(QLatin1Char('{'))) formula = f;
    }
    QString contents;
    if (lib->hasTable(QStringLiteral("gznr"))) {
        int i = 0;
        for (db::Recordset w = lib->query(QStringLiteral("SELECT mc FROM gznr WHERE xmid = ? ORDER BY rowid"), {xmid});
             !w.eof(); w.moveNext()) {
            ++i;
            const QString mc = w.text(QStringLiteral("mc"));
            if (mc.isEmpty()) continue;
            contents += (mc.at(0).isDigit() ? mc : QString::number(i) + QLatin1Char('.') + mc) + QStringLiteral("\r\n");
        }
    }
    if (!e.rowexists()) return CodeEntryOutcome::NoRow;
    db::Transaction tx(e.d);
    if (!e.batch.billcodeafter) code = makebillcode(e.s, code);
    QList<QPair<QString, QVariant>> values = {
        {QStringLiteral("deh"), code},
        {QStringLiteral("debh"), q.field(QStringLiteral("bh"))},
        {QStringLiteral("mc"), q.field(QStringLiteral("mc"))},
        {QStringLiteral("dw"), q.field(QStringLiteral("dw"))},
        {QStringLiteral("unit"), q.field(QStringLiteral("dw"))},
        {QStringLiteral("nr"), contents},
    };
    if (e.cell(kKindCol) == kQuota) {
        values.append({QStringLiteral("lb"), kBill});
        values.append({QStringLiteral("lbid"), 2});
        values.append({QStringLiteral("delb"), 2});
    }
    if (!formula.isEmpty()) values.append({QStringLiteral("jsgs"), formula});
    writerow(e.d, e.rowid, values);
    tx.commit();
    e.refresh();
    e.showtabs();
    return CodeEntryOutcome::Filled;
}

// ---- kind 3: a quota item ----

// The main materials, equipment and priceless resources of the item.
bool hasmainmaterials(Entry& e) {
    if (e.mainmaterials) return *std::exchange(e.mainmaterials, std::nullopt);
    return e.d
        .scalar(QStringLiteral("SELECT 1 FROM hlb WHERE id = ? AND (cjlb = 5 OR cjlb = 6 OR (dw <> '%' AND dw <> '元' "
                               "AND dedj = 0)) LIMIT 1"),
                {e.rowid})
        .isValid();
}

void mainmaterialchoice(Entry& e) {
    if (!on(e.s, 3)) {
        prices::setmainmaterial(e.s, e.rowid);
    } else if (!on(e.s, 32)) {
        if (e.sv.dialogs.mainmaterials) e.sv.dialogs.mainmaterials(e.s, e.rowid);
        // 主材换算 priced the item in the file: its row shows that price
        // (a batch redraws its rows itself when it is done).
        if (e.sv.dialogs.mainmaterials && !e.batch.redrawnafter && e.rowexists()) e.refresh();
    }
}

// The library record of a quota: its first row read, fields by name in
// any case.
struct QuotaRecord {
    LibraryRows rows;
    QVariant v(const char* name) const { return rows.field(0, QString::fromLatin1(name)); }
    QString t(const char* name) const { return v(name).toString(); }
    double n(const char* name) const { return v(name).toDouble(); }
    bool has(const char* name) const { return rows.has(QString::fromLatin1(name)); }
};

// The quota of a code: that code, else the first code in library order that
// ends with it (an empty code finds none that way). `fields` is the select
// list.
db::Recordset quotabycode(db::Database& lib, const QString& fields, const QString& code) {
    db::Recordset r =
        lib.query(QStringLiteral("SELECT %1 FROM deb WHERE deh = ? LIMIT 1").arg(fields), {code});
    if (!r.eof() || code.isEmpty()) return r;
    QString pattern = db::likeStartsWith(code);
    pattern = QLatin1Char('%') + pattern.chopped(1);
    return lib.query(
        QStringLiteral("SELECT %1 FROM deb WHERE deh LIKE ? ESCAPE '\\' ORDER BY rowid LIMIT 1").arg(fields),
        {pattern});
}

std::optional<QuotaRecord> findquota(project::ProjectSession& s, db::Database& lib, const QString& code) {
    auto read = [](const LibraryRows& r) { return QuotaRecord{r}; };
    if (s.libraries.libversionflag) {
        bool ok = false;
        const qint64 id = code.toLongLong(&ok);
        if (ok) {
            const LibraryRows r = libraryread(s, lib, QStringLiteral("SELECT * FROM deb WHERE id = ? LIMIT 1"), {id});
            if (!r.names().isEmpty() && !r.empty()) return read(r);
        }
    }
    // By code, else the first code in library order that ends with it; a
    // library keyed by id falls back to it as well.
    LibraryRows r = libraryread(s, lib, QStringLiteral("SELECT * FROM deb WHERE deh = ? LIMIT 1"), {code});
    if (r.empty() && !code.isEmpty()) {
        QString pattern = db::likeStartsWith(code);
        pattern = QLatin1Char('%') + pattern.chopped(1);
        r = libraryread(s, lib, QStringLiteral("SELECT * FROM deb WHERE deh LIKE ? ESCAPE '\\' ORDER BY rowid LIMIT 1"),
                        {pattern});
    }
    if (!r.names().isEmpty() && !r.empty()) return read(r);
    return std::nullopt;
}

struct FeeFile {
    QString id;
    bool fallback = false;
};

FeeFile findfeefile(Entry& e, const QString& zj) {
    FeeFile f;
    if (!zj.isEmpty()) {
        const QVariant id = e.d.scalar(QStringLiteral("SELECT id FROM fylist WHERE zj = ? AND glid = ? LIMIT 1"),
                                       {zj.mid(1), e.unit});
        if (id.isValid() && !id.isNull()) {
            f.id = num::plainText(id.toDouble());
            return f;
        }
        const QVariant fb =
            e.d.scalar(QStringLiteral("SELECT id FROM fylist WHERE zj = '-1' AND glid = ? LIMIT 1"), {e.unit});
        if (fb.isValid() && !fb.isNull()) {
            f.id = num::plainText(fb.toDouble());
            f.fallback = true;
        }
    }
    return f;
}

// Q and the bill unit: the quantity of the bill the row belongs to, the
// row's parent (dwxs) and bill number (id1) given.
std::pair<double, QString> billquantity(Entry& e, const QVariant& parent, const QVariant& id1) {
    // Found by id: the index on unit, sheet and kind would walk every bill.
    // Read in place through the statements the database keeps prepared.
    db::Query b(e.d, QStringLiteral("SELECT gcl, dw FROM tjb WHERE id = ? AND +lb = '清单' AND +bg = ? AND "
                                    "+glid = ? LIMIT 1"));
    b.bind({parent, e.s.cursheet, e.unit});
    bool found = b.next();
    if (!found && !id1.isNull()) {
        b = db::Query(e.d, QStringLiteral("SELECT gcl, dw FROM tjb WHERE glid = ? AND bg = ? AND lb = '清单' AND id1 = ? LIMIT 1"));
        b.bind({e.unit, e.s.cursheet, id1});
        found = b.next();
    }
    if (!found || b.isNull(0)) return {1, {}};
    return {db::storedNumber(b.value(0)).value_or(0.0), db::storedText(b.value(1))};
}

// The dialogs after a new quota, in their order; false when one of them
// ends the entry (子目制作, 选择相关定额).
bool newquotadialogs(Entry& e, const QuotaRecord& deb) {
    project::ProjectSession& s = e.s;
    db::Database& lib = *s.libraries.quotalibdb;
    RowEngineDialogs& dlg = e.sv.dialogs;
    // A dialog may change the resources before the main materials are
    // looked for.
    if (dlg.otherconversions || dlg.relateditems || dlg.conversions) e.mainmaterials.reset();
    const qint64 q = deb.v("id").toLongLong();
    const QString regioncode = common::programstate().region.regioncode;

    // Other conversions (conditions and steps) in region "5".
    if (!on(s, 33) && regioncode == QStringLiteral("5") && lib.hasTable(QStringLiteral("hsxx"))) {
        if (!libraryread(s, lib, QStringLiteral("SELECT 1 FROM hsxx WHERE zmid = ? AND hslb IN (4, 1, 17) LIMIT 1"), {q})
                 .empty() &&
            dlg.otherconversions)
            dlg.otherconversions(s, q);
    }

    // Related items.
    // Rows filled on behalf of those dialogs bring none of their own.
    const bool followups = !on(s, 32) && !e.sv.followupsuppressed;
    if (s.libraries.featureflags[3] && followups && lib.hasTable(QStringLiteral("GJZMGLB"))) {
        db::Recordset g = lib.query(QStringLiteral("SELECT * FROM GJZMGLB WHERE YZMID = ? OR YZMID IS NULL LIMIT 1"), {q});
        if (!g.eof()) {
            const QString yclh = g.text(QStringLiteral("YCLH"));
            bool show = true;
            RelatedItemsRequest req;
            req.rowid = e.rowid;
            double a = 0;
            bool hasa = false;
            if (!yclh.isEmpty()) {
                db::Recordset h =
                    e.d.query(QStringLiteral("SELECT shl FROM hlb WHERE id = ? AND cjid = ? LIMIT 1"), {e.rowid, yclh});
                if (h.eof()) show = false;
                else {
                    req.key = yclh;
                    req.materialkey = true;
                    a = h.number(QStringLiteral("shl"));
                    hasa = true;
                }
            } else {
                req.key = QString::number(q);
            }
            if (show) {
                double f = 1;
                req.quantitytext = e.quantitytext(&f);
                if (hasa) req.amounttag = num::plainText(a / f);
                req.rows = libraries::findrelatedquotas(s, req.key, QString(), req.amounttag,
                                                        libraries::relatedselectall());
                if (dlg.relateditems) dlg.relateditems(s, req);
            }
        }
    }

    // Making items.
    if (s.libraries.libhaszmglb && followups && lib.hasTable(QStringLiteral("zmglb"))) {
        db::Recordset z = lib.query(QStringLiteral("SELECT * FROM zmglb WHERE YZMID = ? AND ifjdzm = 0 LIMIT 1"), {q});
        if (!z.eof()) {
            db::Recordset linked = lib.query(QStringLiteral("SELECT deh, mc, dw FROM deb WHERE id = ? LIMIT 1"),
                                             {z.field(QStringLiteral("GLZMID"))});
            if (!linked.eof()) {
                MakeItemRequest req;
                req.rowid = e.rowid;
                req.linktext = linked.text(QStringLiteral("deh")) + QLatin1Char('\\') + linked.text(QStringLiteral("mc")) +
                               QLatin1Char('\\') + linked.text(QStringLiteral("dw"));
                req.linktag = z.text(QStringLiteral("YSZMID"));
                req.quantitytext = e.quantitytext();
                if (dlg.makeitem) dlg.makeitem(s, req);
                return false;
            }
        } else {
            db::Recordset z1 = lib.query(QStringLiteral("SELECT * FROM zmglb WHERE YZMID = ? AND ifjdzm = -1 LIMIT 1"), {q});
            if (!z1.eof() && z1.number(QStringLiteral("GLZMID")) == 0) {
                MakeItemRequest req;
                req.rowid = e.rowid;
                req.quotatag = QString::number(q);
                req.formtag = z1.text(QStringLiteral("YSZMID"));
                req.quantitytext = e.quantitytext();
                if (dlg.relatedquota) dlg.relatedquota(s, req);
                return false;
            }
        }
    }

    // Mix and step conversions.
    if (!on(s, 33) && regioncode != QStringLiteral("5") && lib.hasTable(QStringLiteral("hsxx"))) {
        struct Rule {
            int hslb;
            QString hsnr;
        };
        std::vector<Rule> rules;
        const LibraryRows h = libraryread(
            s, lib, QStringLiteral("SELECT hslb, hsnr FROM hsxx WHERE zmid = ? AND hslb IN (2, 4) ORDER BY id"), {q});
        for (int i = 0; i < h.size(); ++i) rules.push_back({h.field(i, 0).toInt(), h.text(i, QStringLiteral("hsnr"))});
        if (!rules.empty()) {
            ConversionDialogRequest req;
            req.rowid = e.rowid;
            req.quotacode = deb.t("deh");
            req.quotaid = q;
            // The dialog keeps its list between uses; the frames, the
            // caption and the actual value are set afresh.
            conversions::ForhsState& dialog = conversions::forhsstate();
            dialog.prepare();
            size_t cur = 0;
            if (rules[0].hslb == 2) {
                req.mixtext = rules[0].hsnr;
                if (rules.size() > 1 && rules[1].hslb == 2 && rules[1].hsnr != rules[0].hsnr)
                    req.mixtext += QLatin1Char('+') + rules[1].hsnr;
                QString ruletext = req.mixtext;
                conversions::fillconvchoices(s, dialog, ruletext);
                req.mixsection = true;
                cur = 1;
            }
            if (cur < rules.size() && rules[cur].hslb == 4) {
                conversions::fillstepframe(s, dialog, req.quotacode, q);
                req.stepsection = true;
            }
            if (req.stepsection && !req.mixsection) {
                req.stepframetop = 120, req.formheight = 2580, req.buttontop = 1800;
            } else if (req.mixsection && !req.stepsection) {
                req.formheight = 4395, req.buttontop = 3600;
            } else {
                req.stepframetop = 3600, req.formheight = 6075, req.buttontop = 5280;
            }
            if (dlg.conversions) dlg.conversions(s, req);
            // Priced again for what the dialog or the roll-up changed; a
            // batch that defers the roll-up and opens no dialog changed
            // nothing since the row was priced.
            if (dlg.conversions || !calc::rollupstate(s).shortdeferred) e.price();
        }
    }

    // Main materials.
    if (hasmainmaterials(e)) mainmaterialchoice(e);
    e.rollup();
    return true;
}

CodeEntryOutcome quotaitem(Entry& e, const QString& code, bool replacing) {
    project::ProjectSession& s = e.s;
    s.curgrid = s.cursheet;
    db::Database* lib = open(s.libraries.quotalibdb);
    if (!lib || !lib->hasTable(QStringLiteral("deb"))) return CodeEntryOutcome::NotFound;
    const std::optional<QuotaRecord> found = findquota(s, *lib, code);
    if (!found) return CodeEntryOutcome::NotFound;
    const QuotaRecord& deb = *found;

    const FeeFile fee = findfeefile(e, deb.t("zj"));
    s.curfeefile = fee.id.isEmpty() ? 0 : fee.id.toInt();
    QVariant debh, dwxsfield, id1;
    {
        db::Query row(e.d, QStringLiteral("SELECT debh, dwxs, id1 FROM tjb WHERE id = ?"));
        row.bind({e.rowid});
        if (!row.next()) return CodeEntryOutcome::NoRow;
        debh = row.value(0);
        dwxsfield = row.value(1);
        id1 = row.value(2);
    }
    const auto [billqty, billunit] = billquantity(e, dwxsfield, id1);
    QString rule;
    if (s.libraries.featureflags[4] && lib->hasTable(QStringLiteral("DEZMGCL")))
        rule = lib->scalar(QStringLiteral("SELECT GCLBDS FROM DEZMGCL WHERE zmid = ? LIMIT 1"), {deb.v("id")}).toString();

    const bool newitem = db::storedText(debh).isEmpty();
    const qint64 dwxs = dwxsfield.toLongLong();

    std::optional<db::Transaction> tx;
    if (!e.batch.failureendsbatch) tx.emplace(e.d);
    QList<QPair<QString, QVariant>> v;
    v.append({QStringLiteral("deid"), deb.v("id")});
    if (newitem) {
        QString unit = deb.t("dw");
        const double f = common::unitfactor(unit);
        const QString q = num::plainText(billqty);
        if (!billunit.isEmpty())
            v.append({QStringLiteral("jsgs"), f != 1 ? QStringLiteral("(") + q + QStringLiteral("*1)/") + num::plainText(f)
                                                      : q + QStringLiteral("*1")});
        // What the expression gives on every other road.
        v.append({QStringLiteral("gcl"), billunit.isEmpty() ? billqty / f : sheetround(billqty / f)});
    }
    v.append({QStringLiteral("deh"), deb.v("deh")});
    v.append({QStringLiteral("debh"), deb.v("deh")});
    QVariant fy;
    if (!fee.id.isEmpty()) fy = fee.id;
    if (e.cell(kNameCol).isEmpty() || !on(s, 26)) v.append({QStringLiteral("mc"), deb.v("mc")});
    v.append({QStringLiteral("dw"), deb.v("dw")});
    if (!rule.isEmpty()) {
        v.append({QStringLiteral("jsgs"), rule});
        v.append({QStringLiteral("gcl"), calc::ruleqtyworkdays(s, dwxs, deb.t("dw"), rule)});
    }
    if (s.libraries.featureflags[4]) {
        if (deb.has("zmlb")) v.append({QStringLiteral("hzlb1"), deb.v("zmlb")});
        if (deb.has("jbdw")) v.append({QStringLiteral("unit"), deb.v("jbdw")});
        if (deb.has("factor")) v.append({QStringLiteral("unitxs"), deb.v("factor")});
        if (deb.has("fywj") && deb.n("fywj") != 0) fy = deb.t("fywj");
    }
    // A quota from a library other than the project's own takes the
    // sheet's fee file, unless the fee file is the unit's fallback.
    const QString ownlib = !s.quotalibname.isEmpty() ? s.quotalibname : s.libraries.quotalibname;
    if (!fee.fallback && !s.libraries.quotalibpath.contains(ownlib)) fy = QString();
    if (fy.isValid()) v.append({QStringLiteral("fy"), fy});
    const char* feecol = s.regionclass == QStringLiteral("二类")   ? "elglf"
                         : s.regionclass == QStringLiteral("三类") ? "slglf"
                                                                   : "ylglf";
    const double glf = deb.n(feecol);
    if (deb.has(feecol)) v.append({QStringLiteral("glf"), glf});
    v.append({QStringLiteral("rgf"), deb.n("dergf")});
    v.append({QStringLiteral("clf"), deb.n("declf")});
    v.append({QStringLiteral("jxf"), deb.n("dejxf")});
    v.append({QStringLiteral("dj"), (deb.has(feecol) ? glf : 0) + deb.n("dergf") + deb.n("declf") + deb.n("dejxf")});
    // A batch's own values may join the row's: the row is written once its
    // resources are in (which read nothing of it) and it is known whether
    // anything after reads it.
    const bool joinable = !replacing && e.batch.after && e.batch.redrawnafter;
    if (!joinable) writerow(e.d, e.rowid, v);

    if (replacing)
        for (const char* t : {"hlb", "hsb", "gcf", "cjhlb"})
            e.d.execute(QStringLiteral("DELETE FROM %1 WHERE id = ?").arg(QLatin1String(t)), {e.rowid});
    rebuildresources(s, e.rowid, s.libraries.libversionflag ? deb.t("id") : deb.t("deh"));
    // An offshore project prices what is entered offshore.
    conversions::offshorenewitem(s, e.rowid);

    if (!replacing) {
        const bool unpriced = e.pricedafter();
        if (joinable) {
            if (unpriced && e.mainmaterials == false) v.append(e.batch.after(v));
            writerow(e.d, e.rowid, v);
        }
        if (!unpriced) e.price();
        e.rollup();
        if (tx) tx->commit();
        e.showtabs();
        newquotadialogs(e, deb);
        return CodeEntryOutcome::Filled;
    }
    if (e.sv.importmainmatflag) {
        if (tx) tx->commit();
        e.refresh();
        seletab(s);
        return CodeEntryOutcome::Filled;
    }
    const int r = e.gridrow;
    // The replaced quota's main materials go (the rows shown below it).
    if (r + 1 < e.g.rowCount() && e.g.text(r + 1, kKindCol) == QStringLiteral("主材")) {
        e.g.setCurrentCell(r, std::max(e.g.currentCol(), 0));
        deleterows(s, 2, s.cursheet);
    }
    const bool mainmats = hasmainmaterials(e);
    const bool dialog = mainmats && on(s, 3) && !on(s, 32);
    if (mainmats && !dialog) mainmaterialchoice(e);
    if (!dialog) {
        e.price();
        e.rollup();
        if (tx) tx->commit();
        seletab(s);
        return CodeEntryOutcome::Filled;
    }
    if (tx) tx->commit();
    seletab(s);
    e.g.setCurrentCell(r, std::max(e.g.currentCol(), 0));
    s.currowid = e.rowid;
    mainmaterialchoice(e);
    e.price();
    e.rollup();
    return CodeEntryOutcome::Filled;
}

// ---- kinds 4 and 5: a single-resource row ----

struct ResourceValues {
    QString code, name, model, unit;
    double price = 0, market = 0;
    int cls = 0;
    std::optional<double> weight, loss;
    QString subtype, section;
};

std::optional<double> numberif(const db::Recordset& r, const QString& field) {
    if (!r.hasField(field) || r.isNull(field) || r.text(field).trimmed().isEmpty()) return std::nullopt;
    return r.number(field);
}

// Catalogue records: the equipment catalogue and material catalogues 2, 3.
void fromcatalogue(Entry& e, db::Recordset& r, bool equipment, bool catalogue3, ResourceValues& v) {
    v.code = r.field(0).toString().trimmed();
    v.name = r.field(1).toString().trimmed();
    v.unit = r.text(QStringLiteral("Unit")).trimmed();
    v.weight = numberif(r, QStringLiteral("dwz"));
    v.price = r.number(QStringLiteral("dedj"));
    v.market = r.number(QStringLiteral("dj"));
    v.cls = equipment ? 6 : 5;
    if (!r.hasField(QStringLiteral("Type")) || r.isNull(QStringLiteral("Type")) ||
        r.text(QStringLiteral("Type")) == QStringLiteral("普通设备"))
        v.cls = 6;
    if (catalogue3 && !equipment) {
        v.model = r.text(QStringLiteral("SPEC1")).trimmed();
        v.loss = 1 + r.number(QStringLiteral("ULLAGE")) / 100;
        v.subtype = r.text(QStringLiteral("SUBTYPE")).trimmed();
        v.section = r.text(QStringLiteral("SECTIONAREA")).trimmed();
        if (e.d.hasTable(QStringLiteral("tbl工程运距设置"))) {
            const QString t = e.d.scalar(QStringLiteral("SELECT 损耗率 FROM tbl工程运距设置 WHERE 材料类型 = ? AND 运输类型 = '0' "
                                                        "LIMIT 1"),
                                         {v.subtype})
                                  .toString()
                                  .trimmed();
            bool ok = false;
            const double loss = t.toDouble(&ok);
            if (ok) v.loss = 1 + loss / 100;
        }
    }
}

// A labour, material, machine or mix resource of the quota library.
void quotalibraryresource(Entry& e, const QString& code, ResourceValues& v) {
    db::Database* lib = open(e.s.libraries.quotalibdb);
    if (!lib || !lib->hasTable(QStringLiteral("cjb"))) return;
    db::Recordset r =
        lib->query(QStringLiteral("SELECT cjid, mc, xhgg, dw, dedj, scdj, cjlb FROM cjb WHERE cjid = ? LIMIT 1"), {code});
    if (r.eof()) return;
    v.code = r.field(0).toString();
    v.name = r.field(1).toString().trimmed();
    v.model = r.text(QStringLiteral("xhgg"));
    v.unit = r.text(QStringLiteral("dw"));
    v.price = r.number(QStringLiteral("dedj"));
    v.market = r.number(QStringLiteral("scdj"));
    v.cls = r.field(QStringLiteral("cjlb")).toInt();
}

// A piece of equipment from the equipment catalogue; the catalogue, or
// null when there is none.
db::Database* equipmentresource(Entry& e, const QString& code, ResourceValues& v) {
    db::Database* eq = open(e.s.libraries.equipmentlib);
    if (!eq || !eq->hasTable(QStringLiteral("TBLEQUIPMENTLIST"))) return nullptr;
    db::Recordset r = eq->query(QStringLiteral("SELECT Code, Name, Unit, OrgPrice AS dedj, BgtPrice AS dj, Weight AS dwz, "
                                               "Type FROM TBLEQUIPMENTLIST WHERE code = ? LIMIT 1"),
                                {code});
    if (!r.eof()) fromcatalogue(e, r, true, false, v);
    return eq;
}

// A main material from the main-material library of kind 0 (zcb) or 1
// (ZCDM with its prices in ZCDJ and its weight and loss in ZCCSB).
void mainmaterialresource(Entry& e, const QString& code, ResourceValues& v) {
    const libraries::LibraryState& st = e.s.libraries;
    db::Database* mm = open(st.mainmatlibdb);
    if (mm && st.mainmatlibkind == 0 && mm->hasTable(QStringLiteral("zcb"))) {
        db::Recordset r =
            mm->query(QStringLiteral("SELECT bm, mc, xhgg, dw, dj, dwz, borg FROM zcb WHERE bm = ? LIMIT 1"), {code});
        if (r.eof()) return;
        v.code = r.field(0).toString();
        v.name = r.field(1).toString().trimmed();
        v.model = r.text(QStringLiteral("xhgg"));
        v.unit = r.text(QStringLiteral("dw"));
        v.price = v.market = r.number(QStringLiteral("dj"));
        v.weight = numberif(r, QStringLiteral("dwz"));
        const QVariant borg = r.field(QStringLiteral("borg"));
        const QString b = borg.toString().trimmed().toLower();
        v.cls = borg.isNull() || b == QStringLiteral("false") || b == QStringLiteral("0") ? 6 : 5;
    } else if (mm && st.mainmatlibkind == 1 && mm->hasTable(QStringLiteral("ZCDM")) &&
               mm->hasTable(QStringLiteral("ZCDJ"))) {
        if (mm->hasTable(QStringLiteral("ZCCSB"))) {
            db::Recordset c = mm->query(QStringLiteral("SELECT * FROM ZCCSB WHERE CLH = ? LIMIT 1"), {code});
            if (!c.eof()) {
                if (auto w = numberif(c, QStringLiteral("dz"))) v.weight = w;
                if (auto l = numberif(c, QStringLiteral("bzxs"))) v.loss = l;
            }
        }
        db::Recordset r = mm->query(QStringLiteral("SELECT ZCDM.CLH, ZCDM.CLM AS mc, ZCDM.DW, ZCDJ.GYJ AS dedj, ZCDJ.YSJ AS dj, "
                                                   "ZCDM.FYLB FROM ZCDM INNER JOIN ZCDJ ON ZCDJ.CLH = ZCDM.CLH "
                                                   "WHERE ZCDM.CLH = ? LIMIT 1"),
                                    {code});
        if (r.eof()) return;
        v.code = r.field(0).toString();
        v.name = r.field(1).toString().trimmed();
        v.unit = r.text(QStringLiteral("DW"));
        v.price = r.number(QStringLiteral("dedj"));
        v.market = r.number(QStringLiteral("dj"));
        v.cls = r.isNull(QStringLiteral("FYLB")) || r.field(QStringLiteral("FYLB")).toInt() == 4 ? 6 : 5;
    }
}

// A material from the material catalogue of kind 2 or 3; the catalogue, or
// null when there is none.
db::Database* cataloguematerial(Entry& e, const QString& code, ResourceValues& v) {
    const libraries::LibraryState& st = e.s.libraries;
    db::Database* cat = open(st.mainmatcatalog);
    const bool three = st.mainmatlibkind == 3;
    const QString table = three ? QStringLiteral("TBLMATERIALLIST") : QStringLiteral("tblMaterialList");
    if (!cat || !cat->hasTable(table)) return nullptr;
    const QString cols = three ? QStringLiteral("Code, Name, SPEC1, SUBTYPE, Unit, OrgPrice AS dedj, BgtPrice AS dj, "
                                                "Weight AS dwz, Type, ULLAGE, SECTIONAREA")
                               : QStringLiteral("Code, Name, Unit, OrgPrice AS dedj, BgtPrice AS dj, Weight AS dwz, Type");
    db::Recordset r = cat->query(QStringLiteral("SELECT %1 FROM %2 WHERE code = ? LIMIT 1").arg(cols, table), {code});
    if (!r.eof()) fromcatalogue(e, r, false, three, v);
    return cat;
}

// Step 1: the resource from the library the kind and the browser name; the
// catalogue it came from, or null for the other libraries.
db::Database* lookupresource(Entry& e, int kind, int browser, const QString& code, ResourceValues& v) {
    const int libkind = e.s.libraries.mainmatlibkind;
    if (kind == 4) {
        quotalibraryresource(e, code, v);
        return nullptr;
    }
    if (browser == 6) return equipmentresource(e, code, v);
    if (libkind == 0 || libkind == 1) {
        mainmaterialresource(e, code, v);
        return nullptr;
    }
    if (libkind == 2 || libkind == 3) return cataloguematerial(e, code, v);
    return nullptr;
}

// Step 2: the alternatives of a catalogue material with a cross-section,
// chosen in "选择工程条件".
void choosesection(Entry& e, db::Database& catalog, ResourceValues& v) {
    if (!e.s.libraries.genrowsexist || v.section.isEmpty() || !catalog.hasTable(QStringLiteral("autode"))) return;
    std::vector<ConditionOption> options;
    for (db::Recordset a = catalog.query(QStringLiteral("SELECT mc, newdeh FROM autode WHERE deh = ? LIMIT 6"), {v.section});
         !a.eof(); a.moveNext())
        options.push_back({a.text(QStringLiteral("mc")), a.text(QStringLiteral("newdeh"))});
    if (options.empty() || !e.sv.dialogs.condition) return;
    const QString chosen = e.sv.dialogs.condition(e.s, options);
    if (!chosen.isEmpty()) v.section = chosen;
}

// Step 3: while the main-material tree has a price-list workbook selected,
// the current row of the library list (the workbook's row) replaces the
// library's values: name, unit, price, loss in per cent, weight, subtype.
void takebrowserrow(Entry& e, ResourceValues& v) {
    if (!e.s.libraries.workbookselected) return;
    const grid::GridData* list = e.s.window.mstj(2);
    if (!list) return;
    const int r = list->currentRow();
    if (r < list->fixedRows() || r >= list->rowCount()) return;
    v.name = list->text(r, 2).trimmed();
    v.model.clear();  // the library's size belongs to the library's material
    v.unit = list->text(r, 3);
    v.price = v.market = num::val(list->text(r, 6));
    v.loss = 1 + num::val(list->text(r, 7)) / 100;
    v.weight = num::val(list->text(r, 8));
    v.subtype = list->text(r, 9);
    v.cls = 5;
    if (!v.name.isEmpty()) v.code = prices::resourcecode(e.s, QStringLiteral("zcb001"), v.name, v.price, e.rowid);
}

// Step 4: an unpriced main material or piece of equipment takes the prices
// the project already gives it.
void projectprices(Entry& e, const QString& code, ResourceValues& v) {
    if ((v.cls != 5 && v.cls != 6) || v.price != 0) return;
    db::Recordset h = e.d.query(QStringLiteral("SELECT dedj, scdj FROM hlb WHERE cjid = ? LIMIT 1"), {code});
    if (h.eof()) return;
    v.price = h.number(QStringLiteral("dedj"));
    v.market = h.number(QStringLiteral("scdj"));
}

// Step 5: the tjb fields of the resource row; the price goes to the field
// of its class.
QList<QPair<QString, QVariant>> resourcefields(const ResourceValues& v, const QString& name, const QString& kindtext,
                                               const QString& zj) {
    QList<QPair<QString, QVariant>> f = {{QStringLiteral("deh"), v.code},
                                         {QStringLiteral("debh"), v.code},
                                         {QStringLiteral("mc"), name},
                                         {QStringLiteral("dw"), v.unit},
                                         {QStringLiteral("lb"), kindtext}};
    if (!v.subtype.isEmpty()) f.append({QStringLiteral("SUBTYPE"), v.subtype});
    // The section code, given after it, replaces debh.
    if (!v.section.isEmpty()) {
        f.append({QStringLiteral("debh"), v.section});
        f.append({QStringLiteral("yslb"), 5});
    }
    if (v.weight) f.append({QStringLiteral("zl"), *v.weight});
    if (v.loss) f.append({QStringLiteral("sh"), *v.loss});
    switch (v.cls) {
    case 1: f += {{QStringLiteral("dj"), v.price}, {QStringLiteral("rgf"), v.price}}; break;
    case 2:
    case 4: f += {{QStringLiteral("dj"), v.price}, {QStringLiteral("clf"), v.price}}; break;
    case 3: f += {{QStringLiteral("dj"), v.price}, {QStringLiteral("jxf"), v.price}}; break;
    case 5: f += {{QStringLiteral("dj"), 0}, {QStringLiteral("zc"), v.market}, {QStringLiteral("zcf"), v.market}}; break;
    case 6:
        f += {{QStringLiteral("dj"), 0}, {QStringLiteral("zc"), v.market}, {QStringLiteral("sbf"), v.market},
              {QStringLiteral("fy"), QStringLiteral("30")}};
        break;
    }
    f.append({QStringLiteral("zj"), zj});
    return f;
}

// Step 6: the row's one composition line: a replacement rewrites the first
// line, a new row gets one.
void writeresourceline(Entry& e, const ResourceValues& v, const QString& name, bool replacing) {
    const QVariantList values = {e.s.cursheet, v.code, name, v.unit, v.price, v.market, v.cls};
    if (replacing) {
        const QVariant stid = e.d.scalar(QStringLiteral("SELECT stid FROM hlb WHERE id = ? ORDER BY stid LIMIT 1"), {e.rowid});
        if (stid.isValid())
            e.d.execute(QStringLiteral("UPDATE hlb SET lb = ?, cjid = ?, mc = ?, dw = ?, dedj = ?, scdj = ?, cjlb = ?, sc = -1, "
                                       "shl = 1 WHERE stid = ?"),
                        values + QVariantList{stid});
    } else {
        e.d.execute(QStringLiteral("INSERT INTO hlb (id, lb, cjid, mc, dw, dedj, scdj, cjlb, sc, shl, xs) "
                                   "VALUES (?, ?, ?, ?, ?, ?, ?, ?, -1, 1, 1)"),
                    QVariantList{e.rowid} + values);
    }
}

CodeEntryOutcome resourcerow(Entry& e, int kind, const QString& code, bool replacing, QString& kindtext) {
    // The chapter of the row above goes with the new row.
    const int lastcol = e.g.colCount() - 1;
    const QString zj = e.gridrow - 1 >= 0 && lastcol >= 2 ? e.g.text(e.gridrow - 1, lastcol - 2) : QString();
    const int browser = e.s.browserkind;

    ResourceValues v;
    if (db::Database* catalog = lookupresource(e, kind, browser, code, v)) choosesection(e, *catalog, v);
    if (browser == 4) takebrowserrow(e, v);
    if (v.code.isEmpty()) return CodeEntryOutcome::NotFound;
    // Classes 7 and 8 have no row kind of their own: not made into rows.
    static const char* kinds[] = {"", "人工", "材料", "机械", "配合比", "主材", "设备"};
    if (v.cls < 1 || v.cls > 6) return CodeEntryOutcome::NotFound;
    if (!e.rowexists()) return CodeEntryOutcome::NoRow;
    projectprices(e, code, v);
    const QString name = v.model.isEmpty() ? v.name : v.name + QLatin1Char(' ') + v.model;
    kindtext = QString::fromUtf8(kinds[v.cls]);

    db::Transaction tx(e.d);
    writerow(e.d, e.rowid, resourcefields(v, name, kindtext, zj));
    writeresourceline(e, v, name, replacing);
    prices::addtopricelist(e.s, v.code, e.s.slot());
    e.price();
    e.rollup();
    tx.commit();
    return CodeEntryOutcome::Filled;
}

}  // namespace

CodeEntryResult fillrowfromcode(project::ProjectSession& s, int kind, int sheet, QString& code, bool replacing) {
    return fillrowfromcode(s, kind, sheet, code, replacing, BatchFill{});
}

CodeEntryResult fillrowfromcode(project::ProjectSession& s, int kind, int sheet, QString& code, bool replacing,
                                const BatchFill& batch) {
    CodeEntryResult result;
    if (sheet != 1 && sheet != 10 && sheet != 19) return result;
    if (kind < 1 || kind > 5) return result;
    if (!s.projectdb || !s.projectdb->isOpen() || !s.curunit) return result;
    grid::GridData* g = s.window.mstj(sheet);
    if (!g || g->colCount() < 2) return result;
    const int gridrow = g->currentRow();
    if (gridrow < 0 || gridrow >= g->rowCount()) return result;

    Entry e{s, *s.projectdb, *g, s.rowengine, gridrow, 0, *s.curunit, batch, {}};
    const std::optional<qint64> id = gridrowid(*g, gridrow);
    e.rowid = id.value_or(0);
    result.gridrow = gridrow;
    result.rowid = e.rowid;
    if (!id) {
        result.outcome = CodeEntryOutcome::NoRow;
        return result;
    }
    const QString typed = code;
    try {
        switch (kind) {
        case 1: result.outcome = copybill(e, code); break;
        case 2: result.outcome = librarybill(e, code); break;
        case 3: result.outcome = quotaitem(e, code, replacing); break;
        default: result.outcome = resourcerow(e, kind, code, replacing, result.kindtext); break;
        }
    } catch (const db::DbError& err) {
        // The transaction of the entry was rolled back on the way out.
        code = typed;
        result.outcome = CodeEntryOutcome::Failed;
        result.kindtext.clear();
        result.message = kCodeEntryFailed + QLatin1Char('\n') + err.message();
        e.refresh();
        ui::tell(result.message, ui::Style::Exclamation);
    }
    return result;
}

std::optional<qint64> quotaidofcode(db::Database& library, const QString& code) {
    db::Recordset r = quotabycode(library, QStringLiteral("id"), code);
    if (r.eof()) return std::nullopt;
    bool ok = false;
    const qint64 id = r.field(0).toLongLong(&ok);
    return ok ? std::optional<qint64>(id) : std::nullopt;
}

}  // namespace gj::sheet
