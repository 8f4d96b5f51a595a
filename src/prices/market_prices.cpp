#include "prices/market_prices.h"

#include <QDir>
#include <QFileInfo>
#include <cmath>

#include "calc/fee_grid_files.h"
#include "libraries/quota_library.h"
#include "platform/db/database.h"
#include "platform/db/recordset.h"
#include "platform/grid/grid_data.h"
#include "platform/numbers/numbers.h"
#include "platform/files/program_folder.h"
#include "platform/ui/messages.h"
#include "platform/ui/progress_bar.h"
#include "prices/price_file.h"
#include "prices/resource_list.h"
#include "prices/resource_summary.h"
#include "prices/summary_prices.h"
#include "project/project_session.h"
#include "sheet/market_price_pick.h"
#include "sheet/sheet_loader.h"

namespace gj::prices {

namespace {

// Columns of the summary grid in its standard layout.
constexpr int kCodeCol = 1;
constexpr int kQuantityCol = 5;
constexpr int kQuotaPriceCol = 6;
constexpr int kMarketPriceCol = 7;
constexpr int kCoefficientCol = 8;
constexpr int kMarketTotalCol = 10;
constexpr int kDifferenceCol = 11;
constexpr int kDifferenceTotalCol = 12;

const QStringList& pricetables() {
    static const QStringList tables = {QStringLiteral("hlb"), QStringLiteral("rcj"), QStringLiteral("cjb")};
    return tables;
}

// The price `field` of `code` in hlb, rcj and cjb, and the items that use it
// marked for repricing.
void writeprice(db::Database& db, const QString& field, const QString& code, double value) {
    for (const QString& table : pricetables())
        if (db.hasTable(table) && db.hasColumn(table, field))
            db.execute(QStringLiteral("UPDATE %1 SET %2 = ? WHERE cjid = ?").arg(table, field), {value, code});
    db.execute(QStringLiteral("UPDATE tjb SET zjid = 0 WHERE id IN (SELECT id FROM hlb WHERE cjid = ?)"), {code});
}

// Whether a composite of class `cls` follows its components, by the options
// of hand-entered prices: 13 machine shifts, 20 mixes.
bool repricedbyoptions(const project::ProjectSession& s, int cls) {
    const bool machinesbyhand = s.optionflags[13] != 0;
    const bool mixesbyhand = s.optionflags[20] != 0;
    if (!machinesbyhand && !mixesbyhand) return true;
    if (machinesbyhand && mixesbyhand) return false;
    return mixesbyhand ? cls == 3 : cls == 4;
}

// The composites one level up of `code` that follow it, with their new
// price: the sum of their components' field in the price list (the
// content adjustment phbtz counting its amount).
QList<PriceChange> repricecomposites(project::ProjectSession& s, db::Database& db, const QString& field,
                                     const QString& code) {
    QList<PriceChange> out;
    if (s.optionflags[13] != 0 && s.optionflags[20] != 0) return out;
    QStringList composites;
    for (db::Recordset r = db.query(
             QStringLiteral("SELECT DISTINCT phid FROM cjphb WHERE cjid = ? AND phid <> cjid ORDER BY phid"), {code});
         !r.eof(); r.moveNext())
        composites << r.text(QStringLiteral("phid"));
    for (const QString& composite : composites) {
        const QVariant cls = db.scalar(QStringLiteral("SELECT cjlb FROM cjb WHERE cjid = ? LIMIT 1"), {composite});
        if (!repricedbyoptions(s, cls.isValid() ? cls.toInt() : 0)) continue;
        const double sum =
            db.scalar(QStringLiteral("SELECT coalesce(sum(p.sl * CASE WHEN p.cjid = 'phbtz' THEN 1 "
                                     "ELSE coalesce(c.%1, 0) END), 0) FROM cjphb p LEFT JOIN cjb c "
                                     "ON c.cjid = p.cjid WHERE p.phid = ? AND p.cjid <> p.phid")
                          .arg(field),
                      {composite})
                .toDouble();
        out.append({composite, compositeprice(sum)});
    }
    // Every sum is taken before any composite is written, so a composite
    // made of another one that changes here keeps that one's old price (one
    // level only: the next rebuild of the summary goes further).
    for (const PriceChange& c : out) writeprice(db, field, c.code, c.value);
    return out;
}

// The column of the summary grid that shows `field`: the one whose hidden
// field-name row (the last heading row) names it; -1 when none does.
int fieldcolumn(const grid::GridData& g, const QString& field) {
    if (g.fixedRows() < 1) return -1;
    for (int c = 0; c < g.colCount(); ++c)
        if (g.text(g.fixedRows() - 1, c).trimmed().compare(field, Qt::CaseInsensitive) == 0) return c;
    return -1;
}

// The rows of the summary grid that show the changed codes take their new
// values: the price in its column and the derived cells (pricediffrow).
void showchanged(project::ProjectSession& s, const SavedPrices& saved) {
    grid::GridData* g = s.window.mstj(12);
    if (!g || g->colCount() <= kCodeCol) return;
    const int pricecol = fieldcolumn(*g, saved.field);
    for (const PriceChange& c : saved.changed) {
        for (int row = g->findRow(c.code, g->fixedRows(), kCodeCol); row >= 0;
             row = g->findRow(c.code, row + 1, kCodeCol)) {
            if (pricecol >= 0) g->setText(row, pricecol, num::plainText(c.value));
            pricediffrow(s, row);
        }
    }
}

}  // namespace

SavedPrices savescdj(project::ProjectSession& session, const QString& field, const QString& code, double value) {
    SavedPrices saved;
    saved.field = field.toLower();
    if ((saved.field != QLatin1String("scdj") && saved.field != QLatin1String("dedj")) || code.isEmpty() ||
        !session.projectdb || !session.projectdb->isOpen())
        return saved;
    db::Database& db = *session.projectdb;
    try {
        db::Transaction t(db);
        writeprice(db, saved.field, code, value);
        saved.changed.append({code, value});
        saved.changed.append(repricecomposites(session, db, saved.field, code));
        t.commit();
    } catch (const db::DbError& e) {
        ui::tellfailure(e, QStringLiteral("价格未能保存，数据未作修改：\n"));
        return SavedPrices{false, saved.field, {}};
    }
    saved.stored = true;
    session.pricesdirty = true;
    showchanged(session, saved);
    return saved;
}

namespace {

// The market-price column of the summary grid: column 7 of the standard
// layout, or the column of scdj in the price build-up layout.
int marketcolumn(const grid::GridData& g) {
    const int c = fieldcolumn(g, QStringLiteral("scdj"));
    return c >= 0 ? c : kMarketPriceCol;
}

// The data rows of the summary grid that carry a code.
QList<int> coderows(const grid::GridData& g) {
    QList<int> rows;
    if (g.colCount() <= kCodeCol) return rows;
    for (int r = g.fixedRows(); r < g.rowCount(); ++r)
        if (!g.text(r, kCodeCol).trimmed().isEmpty()) rows << r;
    return rows;
}

// A new market price in the summary row: the cell in bold, then stored.
bool takeprice(project::ProjectSession& s, grid::GridData& g, int row, double value) {
    const int col = marketcolumn(g);
    g.setText(row, col, num::plainText(value));
    g.setBold(grid::CellRange::cell(row, col), true);
    return bool(savescdj(s, QStringLiteral("scdj"), g.text(row, kCodeCol), value));
}

// The totals and differences of a standard summary row from its own cells:
// consumption (empty 0), quota and market price, coefficient (empty 1).
void derivedcolumns(grid::GridData& g, int row) {
    if (buildupshown(g) || g.colCount() <= kDifferenceTotalCol) return;
    auto cell = [&](int col, double empty) {
        const QString t = g.text(row, col).trimmed();
        return t.isEmpty() ? empty : num::numberOf(t).value_or(0);
    };
    const double quantity = cell(kQuantityCol, 0);
    const double quota = cell(kQuotaPriceCol, 0);
    const double market = cell(kMarketPriceCol, 0);
    const double xs = cell(kCoefficientCol, 1);
    const double difference = xs * market - quota;
    g.setText(row, kMarketTotalCol, num::plainText(xs * quantity * market));
    g.setText(row, kDifferenceCol, num::plainText(difference));
    g.setText(row, kDifferenceTotalCol, num::plainText(quantity * difference));
}

std::optional<double> cellnumber(const grid::GridData& g, int row, int col) {
    return num::numberOf(g.text(row, col).trimmed());
}

}  // namespace

bool savexs(project::ProjectSession& session, double xs, const QString& lbmc) {
    grid::GridData* g = session.window.mstj(12);
    if (!g || !session.projectdb || !session.projectdb->isOpen() || !std::isfinite(xs)) return false;
    QString classcondition;
    QVariantList classparams;
    if (lbmc.trimmed() != QLatin1String("*")) {
        const auto cls = num::numberOf(lbmc.trimmed());
        if (!cls) return false;
        classcondition = QStringLiteral(" WHERE cjlb = ?");
        classparams << *cls;
    }
    db::Database& db = *session.projectdb;
    const int first = qMin(g->currentRow(), g->selectionEndRow());
    const int last = qMax(g->currentRow(), g->selectionEndRow());
    if (first == last &&
        ui::ask(QStringLiteral("是否对所有工料机的市场价格进行调整？"), ui::Style::Question) != ui::Answer::Yes)
        return false;
    try {
        db::Transaction t(db);
        if (first == last) {
            QVariantList params{xs};
            params.append(classparams);
            for (const QString& table : pricetables())
                db.execute(QStringLiteral("UPDATE %1 SET scdj = scdj * ?").arg(table) + classcondition, params);
            db.execute(QStringLiteral("UPDATE tjb SET zjid = 0 WHERE id IN (SELECT id FROM hlb") + classcondition +
                           QStringLiteral(")"),
                       classparams);
        } else {
            // The rows of the range, downwards, whatever class was asked for.
            QStringList codes;
            for (int r = qMax(first, g->fixedRows()); r <= last && r < g->rowCount(); ++r) {
                const QString code = g->text(r, kCodeCol).trimmed();
                if (!code.isEmpty() && !codes.contains(code)) codes << code;
            }
            if (codes.isEmpty()) return false;
            for (const QString& code : codes) {
                for (const QString& table : pricetables())
                    db.execute(QStringLiteral("UPDATE %1 SET scdj = scdj * ? WHERE cjid = ?").arg(table), {xs, code});
                db.execute(QStringLiteral("UPDATE tjb SET zc = zc * ? WHERE deh = ?"), {xs, code});
                db.execute(QStringLiteral("UPDATE tjb SET zjid = 0 WHERE id IN (SELECT id FROM hlb WHERE cjid = ?)"),
                           {code});
            }
        }
        t.commit();
    } catch (const db::DbError& e) {
        ui::tellfailure(e, QStringLiteral("市场价格未能调整，数据未作修改：\n"));
        return false;
    }
    session.pricesdirty = true;
    showcategoryagain(session);
    return true;
}

CategoryNode firstcategory(project::ProjectSession& session) {
    if (!session.projectdb || !session.projectdb->isOpen()) return {};
    try {
        for (db::Recordset rs = session.projectdb->query(QStringLiteral("SELECT syid, mc FROM cjtree ORDER BY rowid"));
             !rs.eof(); rs.moveNext()) {
            const QString mc = rs.text(QStringLiteral("mc"));
            if (rs.text(QStringLiteral("syid")).size() == 2 && !mc.isEmpty())
                return {mc, QStringLiteral("\\") + mc};
        }
    } catch (const db::DbError&) {
    }
    return {};
}

void showcategoryagain(project::ProjectSession& session) {
    if (grid::GridData* g = session.window.mstj(12))
        rejg(session, session.window.summarynodetext, session.window.summarynodepath, *g);
}

PriceFileImport drscjg(project::ProjectSession& session, const QString& filename, PriceChooser& chooser) {
    PriceFileImport result;
    grid::GridData* g = session.window.mstj(12);
    if (!g || !session.projectdb || !session.projectdb->isOpen()) return result;
    QString error;
    const std::unique_ptr<PriceFile> file = PriceFile::open(filename, &error, true);
    if (!file) {
        ui::tell(error, ui::Style::Exclamation);
        return result;
    }
    result.opened = true;
    // The prices go to the resources the first category lists.
    const CategoryNode first = firstcategory(session);
    if (!first.text.isEmpty() && session.window.summarynodepath != first.path)
        rejg(session, first.text, first.path, *g);
    const int market = marketcolumn(*g);
    if (g->rowCount() > g->fixedRows()) g->setCurrentCell(qMax(g->currentRow(), g->fixedRows()), market);
    // The rows show on the progress bar; Esc stops the import, every price
    // as it was. The file's quotes are offered once the prices are in: the
    // pick list is a window of its own, never opened while the pass can be
    // stopped.
    QList<std::pair<int, QStringList>> offers;
    try {
        ui::StoppableRun run(sheet::loadprogress());
        db::Transaction t(*session.projectdb);
        const QList<int> rows = coderows(*g);
        for (int k = 0; k <= rows.size(); ++k) {
            if (run(k, rows.size())) {
                t.rollback();
                showcategoryagain(session);
                ui::tell(kPricesStopped, ui::Style::Information);
                return {};
            }
            if (k == rows.size()) break;
            const int row = rows[k];
            const QString code = g->text(row, kCodeCol).trimmed();
            const QList<PriceAlternative> alternatives = file->alternatives(code);
            if (!alternatives.isEmpty()) {
                // The user chooses among the file's quotes; jgk is not taken.
                QStringList items;
                for (const PriceAlternative& a : alternatives)
                    items << sheet::marketpriceitem(num::plainText(a.scdj), a.note);
                offers.append({row, items});
                continue;
            }
            // A price of 0 is a resource the file leaves unpriced (a file
            // made from a library holds 0 for each one the library does not
            // price): it never replaces the project's price.
            const auto held = cellnumber(*g, row, market);
            if (const auto price = file->price(code); price && held != *price && (*price != 0 || held.value_or(0) == 0))
                if (takeprice(session, *g, row, *price)) ++result.changed;
            derivedcolumns(*g, row);
        }
        t.commit();
    } catch (const db::DbError& e) {
        ui::tellfailure(e, QStringLiteral("价格文件的价格未能导入，数据未作修改：\n"));
        showcategoryagain(session);
        return {};
    }
    for (const auto& [row, items] : offers) {
        g->setCurrentCell(row, market);
        chooser.offer(session, row, items);
        ++result.offered;
        derivedcolumns(*g, row);
    }
    return result;
}

int importprojectprices(project::ProjectSession& session, const QString& filename) {
    grid::GridData* g = session.window.mstj(12);
    if (!g || !session.projectdb || !session.projectdb->isOpen()) return -1;
    db::Database other;
    try {
        // The failure says what the file is: missing, damaged or of
        // another kind, or without the project's price table.
        if (!QFileInfo(filename).isFile())
            throw db::DbError(db::DbFault::Missing, filename, QStringLiteral("The file does not exist."));
        other.open(filename, db::OpenMode::ReadOnly);
        if (!other.hasTable(QStringLiteral("cjb")))
            throw db::DbError(db::DbFault::MissingTable, filename, QStringLiteral("No table cjb."), QStringLiteral("cjb"));
        for (const QString& column : {QStringLiteral("dedj"), QStringLiteral("scdj")})
            if (!other.hasColumn(QStringLiteral("cjb"), column))
                throw db::DbError(db::DbFault::MissingColumn, filename, QStringLiteral("No column cjb.%1.").arg(column), column);
    } catch (const db::DbError& e) {
        ui::tellfailure(e, QStringLiteral("工程文件[%1]不能打开，未导入任何价格：\n").arg(filename));
        return -1;
    }
    const int market = marketcolumn(*g);
    int count = 0;
    // The rows show on the progress bar; Esc stops the import, every price
    // as it was.
    ui::StoppableRun run(sheet::loadprogress());
    try {
        db::Transaction t(*session.projectdb);
        const QList<int> rows = coderows(*g);
        for (int k = 0; k < rows.size(); ++k) {
            const int row = rows[k];
            if (run(k, rows.size())) {
                t.rollback();
                showcategoryagain(session);
                ui::tell(kPricesStopped, ui::Style::Information);
                return -1;
            }
            db::Recordset r = other.query(QStringLiteral("SELECT dedj, scdj FROM cjb WHERE cjid = ? LIMIT 1"),
                                          {g->text(row, kCodeCol).trimmed()});
            if (r.eof() || r.isNull(QStringLiteral("scdj"))) continue;
            const double price = r.number(QStringLiteral("scdj"));
            if (price == r.number(QStringLiteral("dedj")) || cellnumber(*g, row, market) == price) continue;
            if (takeprice(session, *g, row, price)) ++count;
        }
        t.commit();
    } catch (const db::DbError& e) {
        ui::tellfailure(e, QStringLiteral("工程价格未能导入，数据未作修改：\n"));
        showcategoryagain(session);
        return -1;
    }
    ui::tell(QStringLiteral("导入工程文件成功！共更新[%1]条市场价格").arg(count), ui::Style::Information);
    return count;
}

namespace {

// The file `name` + ".vxjg" in `folder`, the extension in any case (the
// lists take it so).
std::optional<QString> pricefilein(const QString& folder, const QString& name) {
    const QString file = name + kPriceFileExtension;
    const auto exact = files::ProgramFolder::fileIn(folder, file);
    if (!exact) return std::nullopt;
    if (QFileInfo(*exact).isFile()) return exact;
    for (const QFileInfo& fi : QDir(folder).entryInfoList(QDir::Files))
        if (fi.fileName().size() == file.size() && fi.fileName().startsWith(name) &&
            fi.fileName().endsWith(kPriceFileExtension, Qt::CaseInsensitive))
            return fi.filePath();
    return std::nullopt;
}

}  // namespace

std::optional<QString> pricefileofname(project::ProjectSession& session, const QString& name) {
    const auto folder = files::ProgramFolder::inside(libraries::kPriceFolder);
    if (!folder || name.isEmpty()) return std::nullopt;
    if (const auto here = pricefilein(*folder, name)) return here;
    const QString library = session.libraries.quotalibname;
    if (library.isEmpty()) return std::nullopt;
    const auto sub = files::ProgramFolder::fileIn(*folder, library);
    return sub ? pricefilein(*sub, name) : std::nullopt;
}

namespace {

// The choice of ImageCombo1(index) kept in xtxx "下拉名称<index>".
void rememberchoice(project::ProjectSession& s, int index, const QString& text) {
    db::Database& db = *s.projectdb;
    const QString key = QStringLiteral("下拉名称%1").arg(index);
    try {
        db::Transaction t(db);
        if (db.scalar(QStringLiteral("SELECT count(*) FROM xtxx WHERE mc = ?"), {key}).toInt() == 0)
            db.execute(QStringLiteral("INSERT INTO xtxx (mc, nr) VALUES (?, ?)"), {key, text});
        else
            db.execute(QStringLiteral("UPDATE xtxx SET nr = ? WHERE mc = ?"), {text, key});
        t.commit();
    } catch (const db::DbError& e) {
        ui::tellfailure(e, QStringLiteral("选择未能记住：\n"));
    }
}

}  // namespace

PriceFileImport loadchosenpricefile(project::ProjectSession& s, const QString& filename, PriceChooser& chooser) {
    const PriceFileImport r = drscjg(s, filename, chooser);
    if (r.opened && s.projectdb) rememberchoice(s, 1, QFileInfo(filename).completeBaseName());
    return r;
}

namespace {

// A fee file of a combo: the kind of its extension, found by name.
std::optional<QString> feefileofname(const project::ProjectSession& s, const QString& extension, const QString& name) {
    const calc::FeeGridFileKind* kind = calc::feegridfilekind(extension);
    return kind ? calc::feegridfile(*kind, name, s.libraries.quotalibname) : std::nullopt;
}

}  // namespace

bool imagecombo(project::ProjectSession& session, int index, const QString& text, PriceChooser& chooser) {
    if (!session.projectdb || !session.projectdb->isOpen() || text.trimmed().isEmpty()) return false;
    bool applied = false;
    switch (index) {
    case 1:
        if (const auto file = pricefileofname(session, text)) {
            applied = drscjg(session, *file, chooser).opened;
            showcategoryagain(session);
        }
        break;
    case 2:
        if (const auto file = feefileofname(session, QStringLiteral("vxjf"), text)) {
            if (ui::ask(QStringLiteral("是否更新当前取费程序？"), ui::Style::Question) != ui::Answer::Yes) return false;
            applied = calc::loadfeegridfile(session, 5, *file);
        }
        break;
    case 0:
        if (const auto file = feefileofname(session, QStringLiteral("vxzj"), text)) {
            if (ui::ask(QStringLiteral("是否更新当前子目取费程序？"), ui::Style::Question) != ui::Answer::Yes)
                return false;
            applied = calc::loadfeegridfile(session, 1, *file);
        }
        break;
    default: break;
    }
    if (applied) rememberchoice(session, index, text);
    return applied;
}

}  // namespace gj::prices
