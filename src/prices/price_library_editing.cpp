// The managing modes of the price library window and the tools that change
// the library: cell edits, 插入, 删除, 计算, 导入, picked components and
// chapter names. Each tool runs in one transaction.
#include <QRegularExpression>

#include "libraries/quota_library_window.h"
#include "platform/db/database.h"
#include "platform/db/recordset.h"
#include "platform/numbers/numbers.h"
#include "platform/ui/messages.h"
#include "prices/price_library_window.h"

namespace gj::prices {

using libraries::kCellEditable;
using libraries::kCellReadOnly;
using libraries::kSystemLevelBack;
using libraries::librarycolour;
using libraries::LibraryLevel;

namespace {

// Starts the message of a refused cell edit; the old text and then, on a new line, the reason are
// appended to it.
const QString kRestored = QStringLiteral("修改未能保存，已恢复原值：");
const QString kUsedByQuota = QStringLiteral("警告！本材料已被定额使用,不能删除");
const QString kUsed = QStringLiteral("警告！本材料已被使用,不能删除");
const QString kImportDone = QStringLiteral("导入材料成功！共计导入[%1]项材料");
// Thrown as the error text while a supplement is read, and also shown when a readable one adds no
// material.
const QString kImportNone = QStringLiteral("无法导入,可能定额格式不对");
const QString kNotEditing = QStringLiteral("请先按[编辑]进入编辑状态，再修改材料的组成！");

// The cjb fields of the materials grid, column 1 on.
QString matfield(int col) {
    // The order has to stay that of the grid's columns, since col - 1 is the index: column 6 gives
    // dedj, column 7 scdj. The name found here goes into the update statement of
    // materialcelledited, so a swapped entry would store a price in the wrong field.
    static const QStringList fields{QStringLiteral("cjid"), QStringLiteral("mc"),   QStringLiteral("xhgg"),
                                    QStringLiteral("cj"),   QStringLiteral("dw"),   QStringLiteral("dedj"),
                                    QStringLiteral("scdj"), QStringLiteral("nbdj"), QStringLiteral("sybh"),
                                    QStringLiteral("sc"),   QStringLiteral("xs"),   QStringLiteral("cjlb"),
                                    QStringLiteral("SCBH"), QStringLiteral("SCXS")};
    // The row header (column 0) and columns past the list give an empty name, which
    // materialcelledited takes as a reason to restore the cell.
    return col >= 1 && col <= fields.size() ? fields[col - 1] : QString();
}

}  // namespace

// ---------------------------------------------------------------------------
// Modes

void PriceLibraryWindow::toggleedit() {
    // Taken before the listing is rebuilt, because refill puts the cursor on the first row unless
    // it gets a code to look for.
    const QString keep = currentcode();
    // Leaving the managing mode asks for no password. With m_tools and m_import off, insert,
    // remove, recalcmix and importsupplement return at once.
    if (m_editpressed) {
        setmode(kPriceLibraryCaption, kCellReadOnly, false);
        m_tools = false;
        m_import = false;
        refill(keep);
        return;
    }
    if (!inputbox) return;
    const std::optional<QString> typed = inputbox(QStringLiteral("警告！请输入登陆密码！"), QStringLiteral("用户登陆"));
    // A cancelled or empty entry leaves the mode as it was, and so does a password without a level
    // below; neither shows a message.
    if (!typed || typed->isEmpty()) return;
    const LibraryLevel level = m_levels.level(*typed);
    if (level == LibraryLevel::None) return;
    // The mode has to be set before refill, since the hidden flag columns, the locked code column
    // and the subtotal row are worked out from it while the grids are filled.
    setmode(libraries::pricelevelcaption(level), level == LibraryLevel::System ? kSystemLevelBack : kCellEditable,
            true);
    if (ondekcaption) ondekcaption(libraries::quotalevelcaption(level));
    m_tools = true;
    // Import stays off even in a managing mode until selectchapter meets a chapter whose text
    // holds 补充材料.
    m_import = false;
    refill(keep);
}

// Changes the caption alone: m_back, m_editpressed and the tools keep their values. The colours
// follow because they are derived from the caption.
void PriceLibraryWindow::setlevelcaption(const QString& caption) {
    m_caption = caption;
    colourmaterials();
}

// ---------------------------------------------------------------------------
// Cell edits

bool PriceLibraryWindow::materialcelledited(int row, int col, const QString& oldtext) {
    // The grid holds the new text already when this is called, so each way out that stores nothing
    // has to put oldtext back.
    grid::GridData& g = *m_mat;
    if (!isopen() || row < 1 || row >= g.rowCount()) return false;
    const QString text = g.text(row, col);
    // An unchanged cell counts as success before the mode is looked at, so leaving a cell of a
    // read-only list without typing brings no restoring.
    if (text == oldtext) return true;
    const QString field = matfield(col);
    // After an edit of the code cell the row shows the new code while cjb still has the old one,
    // so the record is looked up by oldtext.
    const QString code = col == kMatCode ? oldtext : g.text(row, kMatCode);
    if (!editing() || field.isEmpty() || code.isEmpty()) {
        g.setText(row, col, oldtext);
        return false;
    }
    const auto refuse = [&](const QString& why) {
        g.setText(row, col, oldtext);
        showerror(kRestored + oldtext + QLatin1Char('\n') + why);
        return false;
    };
    db::Database& db = *m_db;
    QVariant value = text;
    // The kind of the column in this library decides how the text is stored. In a number column an
    // empty cell becomes NULL and not 0, "12.5" is bound as a number and "abc" is refused; in
    // other columns the text goes in as typed.
    for (const db::ColumnInfo& c : db.columns(QStringLiteral("cjb"))) {
        if (c.name.compare(field, Qt::CaseInsensitive) != 0 || !db::isNumberKind(c.kind)) continue;
        if (text.trimmed().isEmpty()) {
            value = QVariant();
        } else {
            const std::optional<double> v = num::numberOf(text);
            if (!v) return refuse(QStringLiteral("「%1」不是数字。").arg(text));
            value = *v;
        }
    }
    try {
        // A change of code touches up to four statements in three tables. A refusal or an error
        // leaves this block before the commit, so the new code is not committed in one table and
        // missing in another.
        db::Transaction t(db);
        if (col == kMatCode) {
            if (text.trimmed().isEmpty()) return refuse(QStringLiteral("材机编号不能为空。"));
            // A change of case alone, bcl001 to BCL001, skips the search for a duplicate, which
            // could otherwise find the material itself.
            if (text.compare(oldtext, Qt::CaseInsensitive) != 0 &&
                !db.scalar(QStringLiteral("select cjid from cjb where cjid=?"), {text}).isNull())
                return refuse(QStringLiteral("材机编号[%1]已经存在。").arg(text));
            // Compositions and quotas follow the material to its new code.
            db.execute(QStringLiteral("update cjphb set phid=? where phid=?"), {text, oldtext});
            // The statement above moves the material's own composition, where it is the mix; this
            // one moves the rows in which it is a component of other mixes.
            db.execute(QStringLiteral("update cjphb set cjid=? where cjid=?"), {text, oldtext});
            if (db.hasTable(QStringLiteral("decjb")))
                db.execute(QStringLiteral("update decjb set cjid=? where cjid=?"), {text, oldtext});
        }
        // For a code edit this runs last and still finds the record, because code is then the old
        // code and value the new one. The column name cannot be bound as a parameter, so it is put
        // in quoted; the value and the code are bound.
        db.execute(QStringLiteral("update cjb set %1=? where cjid=?").arg(db.quotedColumn(QStringLiteral("cjb"), field)),
                   {value, code});
        t.commit();
    } catch (const db::DbError& e) {
        return refuse(e.message());
    }
    return true;
}

// The amount is the one column stored here. Edits of other columns return true and leave the
// database alone, as the remaining columns show fields of cjb or the computed sum.
bool PriceLibraryWindow::componentcelledited(int row, int col, const QString& oldtext) {
    grid::GridData& c = *m_comp;
    if (!isopen() || row < 1 || row >= c.rowCount()) return false;
    const QString text = c.text(row, col);
    if (col != kCompAmount || text == oldtext) return true;
    const auto restore = [&] {
        c.setText(row, col, oldtext);
        return false;
    };
    // The subtotal row has no record behind it, so an amount typed there is put back.
    if (!editing() || row == m_subtotal) return restore();
    // Stays null for an emptied cell: sl is then set to NULL and the sum cell is emptied, not
    // shown as 0.
    QVariant value;
    if (!text.trimmed().isEmpty()) {
        const std::optional<double> v = num::numberOf(text);
        if (!v) {
            restore();
            showerror(kRestored + oldtext + QLatin1Char('\n') + QStringLiteral("含量「%1」不是数字。").arg(text));
            return false;
        }
        value = *v;
    }
    const QString mix = currentcode();
    const QString component = c.text(row, kCompCode);
    // A row still without material keeps the amount for the material picked
    // into it.
    if (mix.isEmpty() || component.isEmpty()) return true;
    try {
        // The row of cjphb is found by the pair of mix and component; bcjg refuses a component the
        // mix holds already, so the pair is meant to be unique.
        m_db->execute(QStringLiteral("update cjphb set sl=? where phid=? and cjid=?"), {value, mix, component});
    } catch (const db::DbError& e) {
        restore();
        showerror(kRestored + oldtext + QLatin1Char('\n') + e.message());
        return false;
    }
    // The price is read from the grid, so one row can be refreshed without a new query. An amount
    // of 0.333 at a price of 12.5 shows the sum 4.1625; the four decimals match those
    // showcomponents gives.
    const double price = num::numberOf(c.text(row, kCompQuotaPrice)).value_or(0);
    c.setText(row, kCompSum,
              value.isNull() ? QString() : num::plainText(num::roundHalfAway(value.toDouble() * price, 4)));
    // Has to follow the writing of the sum cell, because the subtotal is added up from the texts
    // in that column.
    writesubtotal();
    return true;
}

// ---------------------------------------------------------------------------
// 插入, 删除, 计算

QString PriceLibraryWindow::nextbclcode() {
    // One past the largest BCL number in use, whatever the table order; at
    // least three digits, more past 999.
    static const QRegularExpression bcl(QStringLiteral("^BCL(\\d{1,9})$"), QRegularExpression::CaseInsensitiveOption);
    // With BCL007, bcl012 and BCL12A in the table the result is BCL013: the last code fails the
    // pattern, which wants digits alone up to the end. No match at all gives BCL001, and 999 is
    // followed by BCL1000. At most nine digits are accepted, so the number fits into qint64.
    qint64 highest = 0;
    db::Recordset rs = m_db->query(QStringLiteral("select cjid from cjb where cjid like ? escape '\\'"),
                                   {db::likeStartsWith(QStringLiteral("BCL"))});
    for (; !rs.eof(); rs.moveNext()) {
        const auto m = bcl.match(rs.text(QStringLiteral("cjid")));
        if (m.hasMatch()) highest = std::max(highest, m.captured(1).toLongLong());
    }
    return QStringLiteral("BCL%1").arg(highest + 1, 3, 10, QLatin1Char('0'));
}

// Works on the grid entered last, as entercell noted it in m_focusgrid: "1" is the components
// grid, anything else adds a material to the chosen chapter.
void PriceLibraryWindow::insert() {
    if (!isopen() || !editing() || !m_tools) return;
    if (m_focusgrid == QStringLiteral("1")) {
        // A blank component row, filled through its "..." button.
        grid::GridData& c = *m_comp;
        const int at = c.insertRows(std::max(1, c.currentRow()), 1);
        // The subtotal row moves down with the rows below the insertion: with the subtotal in row
        // 4, a row inserted at 2 leaves it in row 5. A value of -1, no subtotal, stays as it is.
        if (m_subtotal >= at) ++m_subtotal;
        c.setBackColor({at, 1, at, c.colCount() - 1}, librarycolour(kCellReadOnly));
        // Comes after the read-only colour of the whole row, which would otherwise cover it.
        // celleditable works by a colour rule, so the colour is what opens the amount cell; the
        // blank row itself is not in the database until bcjg stores a material.
        c.setBackColor({at, kCompAmount, at, kCompAmount}, librarycolour(kCellEditable));
        c.setCurrentCell(at, std::max(1, c.currentCol()));
        return;
    }
    if (m_chosen.isEmpty()) return;
    QString code;
    try {
        // Read inside the try block, so a failing query is told like a failing insert and no row
        // is added.
        code = nextbclcode();
        db::Transaction t(*m_db);
        // The record starts with its code, its chapter and cjlb 2; names and prices are filled in
        // through materialcelledited.
        m_db->execute(QStringLiteral("insert into cjb (cjid,sybh,cjlb) values (?,?,2)"), {code, m_chosen});
        t.commit();
    } catch (const db::DbError& e) {
        showerror(e.message());
        return;
    }
    // The chosen chapter, where the new material is.
    listmaterials({MaterialQuery::Chapter, m_chosen});
    // The fresh listing has its cursor on the first row. The new material has to be made current
    // before showcomponents, which shows the composition of the current row.
    selectmaterial(code);
    showcomponents(0);
}

void PriceLibraryWindow::remove() {
    if (!isopen() || !editing() || !m_tools) return;
    db::Database& db = *m_db;
    if (m_focusgrid == QStringLiteral("1")) {
        grid::GridData& c = *m_comp;
        const int row = c.currentRow();
        if (row < 1 || row >= c.rowCount() || row == m_subtotal) return;
        const QString component = c.text(row, kCompCode);
        // A row without code was made by insert and has no record, so it goes from the grid
        // without a question. The subtotal index moves up with it, from 5 to 4 when row 2 is
        // removed.
        if (component.isEmpty()) {
            c.removeRows(row, 1);
            if (m_subtotal > row) --m_subtotal;
            return;
        }
        const QString mix = currentcode();
        if (mix.isEmpty()) return;
        if (ui::ask(QStringLiteral("是否删除材料编号为[%1]的材料?").arg(component), ui::Style::QuestionExclamation) !=
            ui::Answer::Yes)
            return;
        try {
            db.execute(QStringLiteral("delete from cjphb where phid=? and cjid=?"), {mix, component});
        } catch (const db::DbError& e) {
            showerror(e.message());
            return;
        }
        // Reads the composition again, which also renews the subtotal and puts the cursor on the
        // first component.
        showcomponents(0);
        return;
    }
    const QString code = currentcode();
    if (code.isEmpty()) return;
    try {
        // The checks for use in quotas and mixes apply at the user level; the other managing modes
        // go straight to the question. They come before it, so nobody confirms a deletion that is
        // then refused.
        if (m_caption == libraries::pricelevelcaption(LibraryLevel::User)) {
            // A library may have no decjb table, and a query on a missing table would end in the
            // error branch.
            if (db.hasTable(QStringLiteral("decjb")) &&
                !db.scalar(QStringLiteral("select cjid from decjb where cjid=?"), {code}).isNull()) {
                showerror(kUsedByQuota);
                return;
            }
            // Its own components, or a mix it is a component of.
            if (!db.scalar(QStringLiteral("select phid from cjphb where phid=? or cjid=?"), {code, code}).isNull()) {
                showerror(kUsed);
                return;
            }
        }
    } catch (const db::DbError& e) {
        showerror(e.message());
        return;
    }
    if (ui::ask(QStringLiteral("是否删除材料编号为[%1]的材料?").arg(code), ui::Style::QuestionExclamation) !=
        ui::Answer::Yes)
        return;
    try {
        // The material goes with its own composition, so a later material
        // given its code inherits none of it.
        db::Transaction t(db);
        db.execute(QStringLiteral("delete from cjb where cjid=?"), {code});
        db.execute(QStringLiteral("delete from cjphb where phid=?"), {code});
        t.commit();
    } catch (const db::DbError& e) {
        showerror(e.message());
        return;
    }
    // Taking out the one row spares a new listing. It has to come after the commit, and
    // showcomponents then follows whatever row has become current.
    m_mat->removeRows(m_mat->currentRow(), 1);
    showcomponents(0);
}

void PriceLibraryWindow::recalcmix() {
    if (!isopen() || !editing() || !m_tools) return;
    grid::GridData& c = *m_comp;
    const int row = c.currentRow();
    // The rows before the subtotal are the components; without a subtotal row they reach to the
    // end of the grid. The cursor has to be on one of them for the calculation to run.
    const int end = m_subtotal >= 0 ? m_subtotal : c.rowCount();
    if (row < 1 || row >= end) return;
    const QString mix = currentcode();
    if (mix.isEmpty()) return;
    double quota = 0, market = 0, internal = 0;
    int components = 0;
    try {
        // Prices and amounts come from the tables and not from the cells, so an amount typed into
        // a row still without material does not count.
        db::Recordset rs = m_db->query(QStringLiteral("select cjb.dedj,cjb.scdj,cjb.nbdj,cjphb.sl from cjphb inner join "
                                                      "cjb on cjphb.cjid=cjb.cjid where cjphb.phid=?"),
                                       {mix});
        for (; !rs.eof(); rs.moveNext(), ++components) {
            const double amount = rs.number(QStringLiteral("sl"));
            quota += amount * rs.number(QStringLiteral("dedj"));
            market += amount * rs.number(QStringLiteral("scdj"));
            internal += amount * rs.number(QStringLiteral("nbdj"));
        }
        // A material without components keeps its prices.
        if (components == 0) return;
        // The totals are rounded once, after the adding up. Three components worth 0.004 each make
        // 0.012 and so 0.01; rounded one by one they would make 0.
        quota = num::roundHalfAway(quota, 2);
        market = num::roundHalfAway(market, 2);
        internal = num::roundHalfAway(internal, 2);
        db::Transaction t(*m_db);
        m_db->execute(QStringLiteral("update cjb set dedj=?,scdj=?,nbdj=? where cjid=?"), {quota, market, internal, mix});
        t.commit();
    } catch (const db::DbError& e) {
        showerror(e.message());
        return;
    }
    grid::GridData& g = *m_mat;
    const QString f = QStringLiteral("0.00");
    // The cells of the mix are overwritten in place after the commit, which keeps the listing and
    // its current row as they are.
    g.setText(g.currentRow(), kMatQuotaPrice, num::format(quota, f));
    g.setText(g.currentRow(), kMatMarketPrice, num::format(market, f));
    g.setText(g.currentRow(), kMatInternalPrice, num::format(internal, f));
    const int col = c.currentCol();
    showcomponents(0);
    // showcomponents has put the cursor on row 1, so it is taken back. The row is limited to the
    // last one because blank rows made by insert vanish when the composition is read again.
    c.setCurrentCell(std::min(row, c.rowCount() - 1), std::max(1, col));
}

// ---------------------------------------------------------------------------
// 导入

void PriceLibraryWindow::importsupplement() {
    // m_import is set when a chapter of supplementary materials is selected, so m_chosen is the
    // chapter that receives the materials.
    if (!isopen() || !editing() || !m_import || m_chosen.isEmpty()) return;
    const QString file = choosesupplementfile ? choosesupplementfile() : QString();
    if (file.isEmpty()) return;
    db::Database source;
    // The records are held in memory first. A source that turns out unreadable halfway has then
    // changed nothing in the open library.
    QList<QVariantMap> materials;
    try {
        source.open(file, db::OpenMode::ReadOnly);
        if (!source.hasTable(QStringLiteral("cjb")) || !source.hasTable(QStringLiteral("xtb")))
            throw db::DbError(kImportNone);
        db::Recordset x = source.query(QStringLiteral("select * from xtb order by rowid"));
        if (x.eof() || x.fieldCount() < 5) throw db::DbError(kImportNone);
        // The fifth field of the first xtb row names its supplementary chapter.
        db::Recordset rs = source.query(QStringLiteral("select * from cjb where sybh=? order by rowid"), {x.field(4)});
        const QStringList names = rs.fieldNames();
        for (; !rs.eof(); rs.moveNext()) {
            QVariantMap m;
            // Keys are put in lower case so that the lookups below find a field whatever its
            // spelling, DEDJ as well as dedj.
            for (const QString& n : names) m.insert(n.toLower(), rs.field(n));
            materials << m;
        }
    } catch (const db::DbError&) {
        showerror(kImportNone);
        return;
    }
    if (materials.isEmpty()) return;

    db::Database& db = *m_db;
    int count = 0;
    try {
        QStringList fields;
        // Fields are taken when both libraries have them, so a source without nbdj can still be
        // imported. One record is enough to test, as all come from the same select and share their
        // keys.
        for (const char* f : {"cjid", "mc", "xhgg", "dw", "dedj", "nbdj", "scdj", "cjlb", "sc", "cj"})
            if (materials.first().contains(QLatin1String(f)) && db.hasColumn(QStringLiteral("cjb"), QLatin1String(f)))
                fields << QLatin1String(f);
        if (!fields.contains(QStringLiteral("cjid"))) throw db::DbError(kImportNone);
        // One mark stands for sybh and one more follows for each field: cjid, mc and dw give
        // (sybh,cjid,mc,dw) with four marks.
        QStringList marks{QStringLiteral("?")};
        for (int i = 0; i < fields.size(); ++i) marks << QStringLiteral("?");
        const QString insert = QStringLiteral("insert into cjb (sybh,%1) values (%2)")
                                   .arg(fields.join(QLatin1Char(',')), marks.join(QLatin1Char(',')));
        db::Transaction t(db);
        for (const QVariantMap& m : materials) {
            const QString code = m.value(QStringLiteral("cjid")).toString();
            // A code the library holds is skipped and its material stays unchanged. A code that
            // occurs twice in the source is taken once, because the first insert is visible to
            // this query within the same transaction.
            if (code.isEmpty() || !db.scalar(QStringLiteral("select cjid from cjb where cjid=?"), {code}).isNull())
                continue;
            // The chosen chapter takes the place of the chapter number the material had in its
            // source; the values after it follow the order of fields.
            QVariantList values{m_chosen};
            for (const QString& f : fields) values << m.value(f);
            db.execute(insert, values);
            ++count;
        }
        // The materials are committed together, so an insert that fails leaves none of the earlier
        // ones committed.
        t.commit();
    } catch (const db::DbError& e) {
        showerror(e.message());
        return;
    }
    refill(currentcode());
    if (count > 0)
        ui::tell(kImportDone.arg(count), ui::Style::Exclamation);
    else
        ui::tell(kImportNone, ui::Style::Exclamation);
}

// ---------------------------------------------------------------------------
// A component picked in the material picker

void PriceLibraryWindow::bcjg(int lb, const libraries::PickedMaterial& m) {
    // With lb 2 the picked material replaces the component in the current row; with other values
    // it is added to the mix.
    if (!isopen() || m.cjid.isEmpty()) return;
    const QString mix = currentcode();
    if (mix.isEmpty()) return;
    // Changing the library needs a managing mode, as every other tool does.
    if (!editing()) {
        showerror(kNotEditing);
        return;
    }
    if (mix.compare(m.cjid, Qt::CaseInsensitive) == 0) {
        showerror(QStringLiteral("材料[%1]不能作为自身的组成材料！").arg(m.cjid));
        return;
    }
    db::Database& db = *m_db;
    grid::GridData& c = *m_comp;
    const int row = c.currentRow();
    const bool onrow = row >= 1 && row < c.rowCount() && row != m_subtotal;
    const QString replaced = lb == 2 && onrow ? c.text(row, kCompCode) : QString();
    // The amount of the current row goes to the picked material in both cases. That is how an
    // amount typed into a blank row, which componentcelledited leaves unstored, reaches the
    // database.
    const std::optional<double> amount = onrow ? num::numberOf(c.text(row, kCompAmount)) : std::nullopt;
    try {
        // The composition is listed through a join with cjb, so a component without a record there
        // would be stored but not shown.
        if (db.scalar(QStringLiteral("select cjid from cjb where cjid=?"), {m.cjid}).isNull()) {
            showerror(QStringLiteral("本价格库中没有材料[%1]，不能作为组成材料！").arg(m.cjid));
            return;
        }
        // A material the mix holds already is not taken a second time: its
        // amount would be overwritten by the current row's.
        const bool held =
            !db.scalar(QStringLiteral("select rowid from cjphb where phid=? and cjid=?"), {mix, m.cjid}).isNull();
        // Picking the very material that is being replaced passes this test: its row is deleted
        // and inserted again with the same amount. When nothing is replaced, replaced is empty and
        // a material held already is refused.
        if (held && replaced.compare(m.cjid, Qt::CaseInsensitive) != 0) {
            showerror(QStringLiteral("当前材料的组成中已含有[%1]材料").arg(m.cjid));
            return;
        }
        db::Transaction t(db);
        if (!replaced.isEmpty())
            db.execute(QStringLiteral("delete from cjphb where phid=? and cjid=?"), {mix, replaced});
        // An amount cell that is empty or no number is stored as NULL, to be filled in later
        // through the amount column.
        db.execute(QStringLiteral("insert into cjphb (phid,cjid,sl) values (?,?,?)"),
                   {mix, m.cjid, amount ? QVariant(*amount) : QVariant()});
        t.commit();
    } catch (const db::DbError& e) {
        showerror(e.message());
        return;
    }
    showcomponents(0);
    // The reloaded components are sorted by code, so the new one can be in any row and is looked
    // up by its code to become current.
    for (int r = 1; r < c.rowCount(); ++r)
        if (c.text(r, kCompCode).compare(m.cjid, Qt::CaseInsensitive) == 0) {
            c.setCurrentCell(r, std::max(1, c.currentCol()));
            break;
        }
}

bool PriceLibraryWindow::renamechapter(const QString& sybid, const QString& text) {
    if (!isopen() || !m_editpressed || text.isEmpty()) return false;
    try {
        // The count of changed rows tells whether the chapter exists; with 0 the result is false
        // and the list in memory is not touched.
        if (m_db->execute(QStringLiteral("update cjsyb set btm=? where sybid=?"), {text, sybid}) == 0) return false;
    } catch (const db::DbError& e) {
        showerror(e.message());
        return false;
    }
    // The list in memory has to follow the table, because selectchapter reads the text from it: a
    // chapter renamed to hold 补充材料 opens with editing and import from its next selection on.
    for (MaterialChapter& c : m_chapters)
        if (c.sybid == sybid) c.text = text;
    return true;
}

}  // namespace gj::prices
