// The managing modes of the quota library window and the tools that change
// the library: cell edits, 插入, 删除, 计算, 导入, picked materials and chapter
// names. Merging is in quota_merge.cpp. Each tool runs in one transaction.
#include <QRegularExpression>
#include <QSet>

#include "libraries/quota_library.h"
#include "libraries/quota_library_window.h"
#include "platform/db/recordset.h"
#include "platform/numbers/numbers.h"
#include "platform/ui/messages.h"

namespace gj::libraries {

namespace {

const QString kSystemRecord = QStringLiteral("警告！该记录为系统记录,不能删除");
const QString kBcFull = QStringLiteral("补充定额编号已用到BC-999，不能再增加！");
// Both cell editors append the old text and, on a second line, the reason for the refusal.
const QString kRestored = QStringLiteral("修改未能保存，已恢复原值：");
const QString kImportDone = QStringLiteral("导入定额成功！共计导入[%1]项子目");
// Serves both the unreadable source file and an import that added no item.
const QString kImportNone = QStringLiteral("无法导入可能定额格式不对");

// The deb field of a quota-grid column; empty for 基价 and the fixed column.
QString debfield(int col, const QString& fee) {
    // An empty result makes quotacelledited put the old text back, so a new grid column stays
    // uneditable until it has a case here.
    switch (col) {
    case 1: return QStringLiteral("deh");
    case 2: return QStringLiteral("mc");
    case 3: return QStringLiteral("dw");
    case 5: return QStringLiteral("dergf");
    case 6: return QStringLiteral("declf");
    case 7: return QStringLiteral("dejxf");
    // Column 8 has no fixed field; the caller passes in whatever feecolumn() names at the time of
    // the edit.
    case 8: return fee;
    case 9: return QStringLiteral("sybh");
    default: return {};
    }
}

}  // namespace

// One above the highest id in use, or 1 when deb is empty, because max() over no rows gives null.
// Gaps are not refilled, but deleting the highest item frees its id: with ids 5 and 9, removing 9
// makes 9 the next id again. Call it anew for each insert, so that it counts the rows just added.
qint64 QuotaLibraryWindow::nextdebid() {
    const QVariant v = m_lib.quotalibdb->scalar(QStringLiteral("select max(id) from deb"));
    return v.isNull() ? 1 : v.toLongLong() + 1;
}

// Encodes with the open library's key. An amount read from another library must first be decoded
// with that library's own state, as importsupplement does.
QVariant QuotaLibraryWindow::storedamount(double value) const { return storedcompositionamount(m_lib, value); }

// Runs the last query again so the grid shows what the tables now hold; before any query there is
// nothing to repeat.
void QuotaLibraryWindow::refill() {
    if (m_query.kind != QuotaQuery::None) fillquotagrid(m_query);
}

// ---------------------------------------------------------------------------
// Modes

void QuotaLibraryWindow::toggleedit() {
    // A second press leaves the managing mode at once, without asking for the password.
    if (m_editpressed) {
        setmode(kDekCaption, kCellReadOnly, false);
        settools(false);
        return;
    }
    // The dialog is a callback. Without one there is no way to enter a password, so the mode stays
    // as it is.
    if (!inputbox) return;
    const std::optional<QString> typed = inputbox(QStringLiteral("警告！请输入登陆密码！"), QStringLiteral("用户登陆"));
    if (!typed || typed->isEmpty()) return;
    const LibraryLevel level = m_levels.level(*typed);
    if (level == LibraryLevel::None) return;
    setmode(quotalevelcaption(level), level == LibraryLevel::System ? kSystemLevelBack : kCellEditable, true);
    if (onpricecaption) onpricecaption(pricelevelcaption(level));
    settools(true);
    grid::GridData& q = *m_quota;
    if (q.rowCount() > 1) {
        // At user level the read-only colour runs from column 4 to the last column; at the other
        // levels it covers column 4 alone, the base price, which is derived from the three fees.
        const int last = level == LibraryLevel::User ? q.colCount() - 1 : 4;
        q.setBackColor({1, 4, q.rowCount() - 1, last}, librarycolour(kCellReadOnly));
        grid::GridData& c = *m_comp;
        // Column 7 is the consumption, the one composition column that compcelledited stores.
        if (c.rowCount() > 1) c.setBackColor({1, 7, c.rowCount() - 1, 7}, librarycolour(kCellEditable));
    }
}

// The caption is more than display text: remove() compares it with the user-level caption to
// decide which items may be deleted.
void QuotaLibraryWindow::setlevelcaption(const QString& caption) { m_caption = caption; }

// ---------------------------------------------------------------------------
// Cell edits

bool QuotaLibraryWindow::quotacelledited(int row, int col, const QString& oldtext) {
    // The grid already holds the new text when this runs, so oldtext is the only source for
    // restoring the cell. The result tells whether the cell's text stands.
    grid::GridData& g = *m_quota;
    if (!isopen() || row < 1 || row >= g.rowCount()) return false;
    const QString text = g.text(row, col);
    if (text == oldtext) return true;
    const QString field = debfield(col, feecolumn());
    // When the code itself is edited, the grid shows the new code while the tables still hold the
    // old one, so the row has to be found by oldtext.
    const QString code = col == 1 ? oldtext : g.text(row, 1);
    const auto refuse = [&](const QString& why) {
        g.setText(row, col, oldtext);
        showerror(kRestored + oldtext + QLatin1Char('\n') + why);
        return false;
    };
    if (field.isEmpty() || code.isEmpty()) {
        g.setText(row, col, oldtext);
        return false;
    }
    db::Database& db = *m_lib.quotalibdb;
    QVariant value = text;
    // Fee columns are stored as numbers. Thousands commas are dropped first, so "1,234.50" becomes
    // 1234.5, and a blank cell is stored as null rather than 0.
    if (col >= 5 && col <= 8) {
        QString plain = text;
        plain.remove(QLatin1Char(','));
        if (plain.trimmed().isEmpty()) {
            value = QVariant();
        } else {
            const std::optional<double> v = num::numberOf(plain);
            if (!v) return refuse(QStringLiteral("「%1」不是数字。").arg(text));
            value = *v;
        }
    }
    try {
        // The code change and the rows that follow it are committed together. Both refusals below
        // return before the first write.
        db::Transaction t(db);
        if (col == 1) {
            if (text.trimmed().isEmpty()) return refuse(QStringLiteral("定额编号不能为空。"));
            if (!db.scalar(QStringLiteral("select deh from deb where deh=?"), {text}).isNull() &&
                text.compare(oldtext, Qt::CaseInsensitive) != 0)
                return refuse(QStringLiteral("定额编号[%1]已经存在。").arg(text));
            // The item's composition and notes follow its new code.
            db.execute(QStringLiteral("update decjb set deh=? where deh=?"), {text, oldtext});
            if (db.hasTable(QStringLiteral("dePAG")))
                db.execute(QStringLiteral("update dePAG set deh=? where deh=?"), {text, oldtext});
        }
        // A column name cannot be bound as a parameter, so it goes through quotedColumn; the value
        // and the code are bound. For column 1 the code is still the old one, which this statement
        // replaces.
        db.execute(QStringLiteral("update deb set %1=? where deh=?").arg(db.quotedColumn(QStringLiteral("deb"), field)),
                   {value, code});
        t.commit();
    } catch (const db::DbError& e) {
        return refuse(e.message());
    }
    return true;
}

// Stores an edited consumption under the current item's code and the material code in column 1. An
// edit in a column other than 7 is accepted without writing anything to the library.
bool QuotaLibraryWindow::compcelledited(int row, int col, const QString& oldtext) {
    grid::GridData& g = *m_comp;
    if (!isopen() || row < 1 || row >= g.rowCount()) return false;
    const QString text = g.text(row, col);
    if (col != 7 || text == oldtext) return true;
    const QString code = currentcode();
    const QString material = g.text(row, 1);
    if (code.isEmpty() || material.isEmpty()) return false;
    const auto refuse = [&](const QString& why) {
        g.setText(row, col, oldtext);
        showerror(kRestored + oldtext + QLatin1Char('\n') + why);
        return false;
    };
    QVariant value;
    // A blank cell stores null, which differs from a typed 0; other text must read as a number
    // before it is encoded.
    if (!text.trimmed().isEmpty()) {
        const std::optional<double> v = num::numberOf(text);
        if (!v) return refuse(QStringLiteral("消耗量「%1」不是数字。").arg(text));
        value = storedamount(*v);
    }
    try {
        m_lib.quotalibdb->execute(QStringLiteral("update decjb set sl=? where deh=? and cjid=?"), {value, code, material});
    } catch (const db::DbError& e) {
        return refuse(e.message());
    }
    // The summary rows follow the new consumption.
    writesums(code);
    return true;
}

// ---------------------------------------------------------------------------
// 插入, 删除, 计算

void QuotaLibraryWindow::insert() {
    if (!managing() || !isopen()) return;
    // With the focus outside the quota grid, only a blank composition row is added on screen and
    // nothing is written to the library. The lower bound of 1 keeps the new row below the header.
    if (m_focusgrid != QStringLiteral("0")) {
        grid::GridData& c = *m_comp;
        c.insertRows(std::max(1, c.currentRow()), 1);
        return;
    }
    if (!m_hascurchapter) return;
    db::Database& db = *m_lib.quotalibdb;
    QString code;
    try {
        // The highest BC-nnn in use plus one.
        static const QRegularExpression bc(QStringLiteral("^BC-(\\d{3})$"), QRegularExpression::CaseInsensitiveOption);
        // The query also returns codes such as BC-12A or BC-1000; the pattern counts only those
        // with exactly three digits. Gaps stay open: BC-001 and BC-007 lead to BC-008.
        int highest = 0;
        db::Recordset rs = db.query(QStringLiteral("select deh from deb where deh like 'BC-%'"));
        for (; !rs.eof(); rs.moveNext()) {
            const auto m = bc.match(rs.text(QStringLiteral("deh")));
            if (m.hasMatch()) highest = std::max(highest, m.captured(1).toInt());
        }
        if (highest >= 999) {
            showerror(kBcFull);
            return;
        }
        // Padded to three digits, so 7 + 1 gives BC-008. An unpadded code would not match the
        // pattern above, and the next insert would hand out the same number again.
        code = QStringLiteral("BC-%1").arg(highest + 1, 3, 10, QLatin1Char('0'));
        db::Transaction t(db);
        // Only the id, code and chapter are set; the name, unit and fees are left for the user to
        // fill in through cell edits.
        db.execute(QStringLiteral("insert into deb (id,deh,sybh) values (?,?,?)"), {nextdebid(), code, m_curchapter});
        t.commit();
    } catch (const db::DbError& e) {
        showerror(e.message());
        return;
    }
    // The grid has to be filled again first, since the new row is not in it until then and could
    // not be selected.
    refill();
    selectquotarow(code);
}

void QuotaLibraryWindow::remove() {
    if (!managing() || !isopen()) return;
    const QString code = currentcode();
    if (code.isEmpty()) return;
    // Focus on grid "1" deletes the selected composition rows; any other focus deletes the whole
    // quota item.
    const bool composition = m_focusgrid == QStringLiteral("1");
    grid::GridData& c = *m_comp;
    QString question;
    if (composition) {
        const QString material = c.currentRow() >= 1 ? c.text(c.currentRow(), 1) : QString();
        if (material.isEmpty()) return;
        question = QStringLiteral("是否删除定额编号为[%1]子目中材机编号为[%2]的材料?").arg(code, material);
    } else {
        question = QStringLiteral("是否删除定额编号为[%1]子目?").arg(code);
    }
    // At user level only items whose code starts with a capital B may be touched. The check
    // applies to their composition rows too, and comes before the question so that nobody confirms
    // a deletion that is then refused.
    if (m_caption == quotalevelcaption(LibraryLevel::User) && !code.startsWith(QLatin1Char('B'))) {
        showerror(kSystemRecord);
        return;
    }
    if (ui::ask(question, ui::Style::QuestionExclamation) != ui::Answer::Yes) return;
    db::Database& db = *m_lib.quotalibdb;
    try {
        db::Transaction t(db);
        if (!composition) {
            // The item goes with its composition, notes and conversion rules,
            // so a later item taking its id or code inherits none of them.
            if (db.hasTable(QStringLiteral("hsxx")))
                db.execute(QStringLiteral("delete from hsxx where zmid in (select id from deb where deh=?)"), {code});
            if (db.hasTable(QStringLiteral("dePAG"))) db.execute(QStringLiteral("delete from dePAG where deh=?"), {code});
            // This must come after the hsxx deletion, which finds its rows through the item's id
            // in deb.
            db.execute(QStringLiteral("delete from deb where deh=?"), {code});
            db.execute(QStringLiteral("delete from decjb where deh=?"), {code});
            t.commit();
            // The grid row goes only after the commit, so a failed deletion leaves it on screen.
            m_quota->removeRows(m_quota->currentRow(), 1);
            return;
        }
        const int first = c.currentRow();
        const int last = c.selectionEndRow();
        QList<int> removed;
        // Working from the bottom up records the rows in descending order. For rows 3 to 5 the
        // grid later removes 5, 4, 3, and no removal shifts an index still to come.
        for (int r = last; r >= first; --r) {
            const QString material = c.text(r, 1);
            if (!material.isEmpty())
                db.execute(QStringLiteral("delete from decjb where deh=? and cjid=?"), {code, material});
            removed << r;
        }
        t.commit();
        for (int r : removed) {
            // The last column has to be read before the row is removed. If it holds "7", the rows
            // that move up into its place are hidden, up to the next row with "7".
            const bool other = c.text(r, c.colCount() - 1) == QStringLiteral("7");
            c.removeRows(r, 1);
            if (other)
                for (int f = r; f < c.rowCount() && c.text(f, c.colCount() - 1) != QStringLiteral("7"); ++f)
                    c.setRowHidden(f, true);
        }
        writesums(code);
    } catch (const db::DbError& e) {
        showerror(e.message());
    }
}

// Recomputes the current item's three fees from its composition and material prices, stores them
// in deb, then updates the grid row to match.
void QuotaLibraryWindow::recalcquota() {
    if (!isopen()) return;
    const QString code = currentcode();
    if (code.isEmpty()) return;
    db::Database& db = *m_lib.quotalibdb;
    // Slots 0, 1 and 2 become dergf, declf and dejxf.
    double sums[3] = {0, 0, 0};
    try {
        // The inner join leaves out composition rows whose material is not in cjb. The fixed order
        // matters because the sums are rounded along the way.
        db::Recordset rs = db.query(QStringLiteral("select cjb.dedj,decjb.sl,cjb.cjlb from decjb inner join cjb on "
                                                   "decjb.cjid=cjb.cjid where decjb.deh=? and decjb.cjid<>'' "
                                                   "order by decjb.rowid"),
                                    {code});
        for (; !rs.eof(); rs.moveNext()) {
            const double price = rs.number(QStringLiteral("dedj"));
            // The stored amount may be scrambled, so it has to be decoded before multiplying; one
            // that cannot be read counts as 0.
            const double amount = compositionamount(m_lib, rs.field(QStringLiteral("sl"))).value_or(0);
            const QString cls = rs.text(QStringLiteral("cjlb"));
            // Class 1 goes to slot 0, class 3 to slot 2, and classes 2, 4 and empty to slot 1. Any
            // other class gives -1 and is left out of all three sums.
            const int k = cls.isEmpty() || cls == QStringLiteral("2") || cls == QStringLiteral("4") ? 1
                          : cls == QStringLiteral("1") ? 0
                          : cls == QStringLiteral("3") ? 2 : -1;
            // The running sum is rounded after each row, not once at the end. Three rows of 0.04 ×
            // 0.1 add 0.004 each and leave 0.00, while rounding only the total 0.012 would give
            // 0.01.
            if (k >= 0) sums[k] = num::roundHalfAway(sums[k] + price * amount, 2);
        }
        db::Transaction t(db);
        db.execute(QStringLiteral("update deb set dergf=?,declf=?,dejxf=? where deh=?"),
                   {sums[0], sums[1], sums[2], code});
        t.commit();
    } catch (const db::DbError& e) {
        showerror(e.message());
        return;
    }
    grid::GridData& q = *m_quota;
    const int row = q.currentRow();
    // The base price is the sum of the three fees. Here it is only shown, not written to deb.
    q.setText(row, 4, librarymoney(sums[0] + sums[1] + sums[2]));
    q.setText(row, 5, librarymoney(sums[0]));
    q.setText(row, 6, librarymoney(sums[1]));
    q.setText(row, 7, librarymoney(sums[2]));
    if (q.rowCount() > 1) q.setBackColor({1, 4, q.rowCount() - 1, 4}, librarycolour(kCellReadOnly));
}

// ---------------------------------------------------------------------------
// 导入

void QuotaLibraryWindow::importsupplement() {
    if (!isopen() || !m_import || !m_hascurchapter) return;
    const QString file = choosesupplementfile ? choosesupplementfile() : QString();
    if (file.isEmpty()) return;
    // A full LibraryState rather than a bare database, because decoding the source's amounts needs
    // the key and version flags read from its own xtb.
    LibraryState source;
    QList<QVariantMap> items;
    QStringList itemcolumns;
    try {
        source.quotalibdb = std::make_unique<db::Database>();
        source.quotalibdb->open(file, db::OpenMode::ReadOnly);
        db::Database& s = *source.quotalibdb;
        if (!s.hasTable(QStringLiteral("deb")) || !s.hasTable(QStringLiteral("xtb"))) throw db::DbError(kImportNone);
        // Must run before the first compositionamount(source, ...) call below, which relies on
        // what it reads.
        readversionrows(source);
        db::Recordset x = s.query(QStringLiteral("select * from xtb order by rowid"));
        // The fifth field of the first xtb row names the chapter to import, so a table with fewer
        // fields cannot be used.
        if (x.eof() || x.fieldCount() < 5) throw db::DbError(kImportNone);
        const QVariant chapter = x.field(4);
        db::Recordset rs = s.query(QStringLiteral("select * from deb where sybh=? order by rowid"), {chapter});
        itemcolumns = rs.fieldNames();
        for (; !rs.eof(); rs.moveNext()) {
            QVariantMap m;
            // Keys are lowercased because the copy below looks fields up by lowercase names,
            // whatever case the source file uses.
            for (const QString& n : itemcolumns) m.insert(n.toLower(), rs.field(n));
            items << m;
        }
    } catch (const db::DbError&) {
        // Not a quota library: the open library stays as it was.
        showerror(kImportNone);
        return;
    }
    if (items.isEmpty()) return;

    db::Database& db = *m_lib.quotalibdb;
    db::Database& s = *source.quotalibdb;
    int count = 0;
    try {
        db::Transaction t(db);
        // Item fields copied by name, where the target has them.
        QStringList fields;
        for (const char* f : {"deh", "mc", "dw", "dergf", "declf", "dejxf", "ylglf", "elglf", "slglf"})
            if (db.hasColumn(QStringLiteral("deb"), QLatin1String(f))) fields << QLatin1String(f);
        // The material fields copied: the source's first eleven that the
        // target has too, its own row number left to the target.
        QStringList cjbfields;
        const QList<db::ColumnInfo> cols = s.columns(QStringLiteral("cjb"));
        for (int i = 0; i < cols.size() && i < 11; ++i) {
            const QString n = cols[i].name;
            if (n.compare(QStringLiteral("id"), Qt::CaseInsensitive) != 0 && db.hasColumn(QStringLiteral("cjb"), n))
                cjbfields << n;
        }
        for (const QVariantMap& item : items) {
            const QString code = item.value(QStringLiteral("deh")).toString();
            // Existing items are never overwritten. Since the check sees rows inserted earlier in
            // this transaction, a code that occurs twice in the source is imported once.
            if (code.isEmpty() || !db.scalar(QStringLiteral("select deh from deb where deh=?"), {code}).isNull())
                continue;
            // The id and chapter come from the open library, not the source: items land in the
            // current chapter under fresh ids.
            QStringList names{QStringLiteral("id"), QStringLiteral("sybh")};
            QVariantList values{nextdebid(), m_curchapter};
            for (const QString& f : fields) {
                names << f;
                values << item.value(f);
            }
            QStringList marks;
            for (int i = 0; i < names.size(); ++i) marks << QStringLiteral("?");
            db.execute(QStringLiteral("insert into deb (%1) values (%2)").arg(names.join(','), marks.join(',')), values);
            ++count;
            db::Recordset rs =
                s.query(QStringLiteral("select cjid,sl from decjb where deh=? order by rowid"), {code});
            for (; !rs.eof(); rs.moveNext()) {
                const QString cjid = rs.text(QStringLiteral("cjid"));
                const std::optional<double> sl = compositionamount(source, rs.field(QStringLiteral("sl")));
                // The amount was decoded with the source's key and is encoded again with this
                // library's. Copying the stored value as it stands would make it unreadable
                // whenever the keys differ. An unreadable amount becomes null.
                db.execute(QStringLiteral("insert into decjb (deh,cjid,sl) values (?,?,?)"),
                           {code, cjid, sl ? storedamount(*sl) : QVariant()});
                // A material already in this library keeps its own name and prices; only missing
                // ones are copied. Rows without a material code keep their place in the
                // composition but have nothing to copy.
                if (cjid.isEmpty() || !db.scalar(QStringLiteral("select cjid from cjb where cjid=?"), {cjid}).isNull())
                    continue;
                db::Recordset m = s.query(QStringLiteral("select * from cjb where cjid=?"), {cjid});
                if (m.eof() || cjbfields.isEmpty()) continue;
                QStringList quoted, qm;
                QVariantList vals;
                for (const QString& f : cjbfields) {
                    quoted << db.quotedColumn(QStringLiteral("cjb"), f);
                    qm << QStringLiteral("?");
                    vals << m.field(f);
                }
                db.execute(QStringLiteral("insert into cjb (%1) values (%2)").arg(quoted.join(','), qm.join(',')), vals);
            }
        }
        // One commit covers all items with their compositions and materials. On an error the
        // method returns before the count is reported.
        t.commit();
    } catch (const db::DbError& e) {
        showerror(e.message());
        return;
    }
    refill();
    // A count of 0 here means that every source item had an empty code or one already in this
    // library.
    if (count > 0)
        ui::tell(kImportDone.arg(count), ui::Style::Exclamation);
    else
        ui::tell(kImportNone, ui::Style::Exclamation);
}

// ---------------------------------------------------------------------------
// A material picked in the material picker

void QuotaLibraryWindow::bcjg(int kind, const PickedMaterial& m) {
    if (!isopen() || m.cjid.isEmpty()) return;
    const QString code = currentcode();
    if (code.isEmpty()) return;
    db::Database& db = *m_lib.quotalibdb;
    grid::GridData& c = *m_comp;
    // Kind 2 replaces the material in the current composition row; with an empty result the picked
    // material is simply added.
    const QString replaced = kind == 2 && c.currentRow() >= 1 ? c.text(c.currentRow(), 1) : QString();
    QVariant amount;
    try {
        bool held = !db.scalar(QStringLiteral("select cjid from decjb where deh=? and cjid=?"), {code, m.cjid}).isNull();
        // Replacing a material with itself counts as not held: its row is deleted below, so it has
        // to be inserted again, with a newly asked amount.
        if (held && !replaced.isEmpty() && replaced.compare(m.cjid, Qt::CaseInsensitive) == 0) held = false;
        // The amount is asked for only when a row will be inserted. A material the item already
        // holds elsewhere keeps its amount, and in a replacement only the old row goes.
        if (!held && inputbox) {
            const std::optional<QString> a =
                inputbox(QStringLiteral("请录入[%1 %2]的含量!").arg(m.cjid, m.mc), QString());
            if (a && !a->trimmed().isEmpty()) {
                const std::optional<double> v = num::numberOf(*a);
                // Text that is no number does not stop the pick; the material is added with a null
                // amount, to be filled in later in column 7.
                if (v)
                    amount = storedamount(*v);
                else
                    showerror(QStringLiteral("含量「%1」不是数字，含量留空。").arg(*a));
            }
        }
        // Opened after the dialog, so no transaction stays open while the user types.
        db::Transaction t(db);
        // A material new to the library gets its cjb record here; an existing record is left
        // unchanged.
        if (db.scalar(QStringLiteral("select cjid from cjb where cjid=?"), {m.cjid}).isNull())
            db.execute(QStringLiteral("insert into cjb (cjid,mc,xhgg,dw,dedj,scdj,cjlb) values (?,?,?,?,?,?,?)"),
                       {m.cjid, m.mc, m.xhgg, m.dw, m.dedj, m.scdj, m.cjlb});
        if (!replaced.isEmpty())
            db.execute(QStringLiteral("delete from decjb where deh=? and cjid=?"), {code, replaced});
        // The insert has to follow the delete: when a material replaces itself, the reverse order
        // would delete the new row as well.
        if (!held) db.execute(QStringLiteral("insert into decjb (deh,cjid,sl) values (?,?,?)"), {code, m.cjid, amount});
        t.commit();
    } catch (const db::DbError& e) {
        showerror(e.message());
        return;
    }
    showquota(code);
    for (int r = 1; r < c.rowCount(); ++r)
        if (c.text(r, 1).startsWith(m.cjid, Qt::CaseInsensitive)) {
            c.setCurrentCell(r, std::max(1, c.currentCol()));
            break;
        }
}

bool QuotaLibraryWindow::renamechapter(qint64 chapterid, const QString& text) {
    if (!isopen() || !m_editpressed || text.isEmpty()) return false;
    // Looked up before the update, so an id that is not in the loaded chapter list never reaches
    // the database.
    const int i = chapterindex(chapterid);
    if (i < 0) return false;
    try {
        m_lib.quotalibdb->execute(QStringLiteral("update desyb set btm=? where id=?"), {text, chapterid});
    } catch (const db::DbError& e) {
        showerror(e.message());
        return false;
    }
    // The list in memory changes only once the database has accepted the name, which keeps the two
    // in step.
    m_chapters[i].text = text;
    return true;
}

}  // namespace gj::libraries
