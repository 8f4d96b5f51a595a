#include "project/unit_tree.h"

#include <QFileInfo>
#include <QSet>

#include "calc/load_services.h"
#include "platform/db/recordset.h"
#include "platform/files/program_folder.h"
#include "platform/numbers/numbers.h"
#include "platform/ui/messages.h"
#include "project/password.h"
#include "project/pricing_template.h"
#include "project/project_schema.h"
#include "project/project_session.h"
#include "project/unit_load.h"
#include "sheet/row_details.h"
#include "sheet/sheet_services.h"

namespace gj::project {

namespace {

// A unit's own description page is a copy of the project's page "0101"
// under the unit's stid as its code. A page of the project's own tree may
// carry the same code (two characters a level: "12" is also the twelfth
// top-level page), so only the copy made for the unit goes with it.
void dropunitpages(db::Database& db, qint64 stid) {
    if (db.tableName(QStringLiteral("gcxxtree")).isEmpty()) return;
    db::Recordset master = db.query(QStringLiteral("SELECT mc, path FROM gcxxtree WHERE syid = '0101' ORDER BY rowid"));
    if (master.eof()) return;  // no page a unit's page could have been made from
    db.execute(QStringLiteral("DELETE FROM gcxxtree WHERE syid = ? AND mc IS ? AND path IS ?"),
               {QString::number(stid), master.field(QStringLiteral("mc")), master.field(QStringLiteral("path"))});
}

// The nine totals of a node, in their order.
const QStringList& totalfields() {
    static const QStringList f = {QStringLiteral("jzf"), QStringLiteral("azf"), QStringLiteral("sbf"),
                                  QStringLiteral("zdj"), QStringLiteral("qsf"), QStringLiteral("gf"),
                                  QStringLiteral("qtf"), QStringLiteral("zj"),  QStringLiteral("sl")};
    return f;
}

// The rows directly under a code ("code???"): exactly three characters
// longer and starting with it, the code bound.
const QString kChildrenOf = QStringLiteral("length(syid) = length(?1) + 3 AND substr(syid, 1, length(?1)) = ?1");
// The rows under a code at any depth ("code???*").
const QString kDescendantsOf = QStringLiteral("length(syid) >= length(?1) + 3 AND substr(syid, 1, length(?1)) = ?1");

int lastthree(const QString& code) { return code.right(3).toInt(); }

bool codetaken(db::Database& db, const QString& code) {
    return db.scalar(QStringLiteral("SELECT count(*) FROM gcgl WHERE syid = ?"), {code}).toInt() > 0;
}

// The first code parent & n, from n = start on, that no row holds yet.
QString nextfreecode(db::Database& db, const QString& parent, int start) {
    int n = qMax(1, start);
    while (codetaken(db, parent + threedigit(n))) ++n;
    return parent + threedigit(n);
}

bool unitholdsrows(db::Database& db, qint64 stid) {
    return db.scalar(QStringLiteral("SELECT count(*) FROM tjb WHERE glid = ?"), {stid}).toInt() > 0;
}

bool isblank(const QVariant& v) { return v.isNull() || v.toString().isEmpty(); }

// Whether node `handle` of the tree can be the unit the window works on: a
// leaf that is a unit (it has a kind or a quota library) or that holds
// rows of its own. A single works whose units are all gone is none.
bool isunit(db::Database& db, const UnitTree& tree, int handle) {
    if (!tree.valid(handle) || !tree.children(handle).isEmpty()) return false;
    const auto stid = tree.stid(handle);
    if (!stid) return false;
    db::Recordset rs = db.query(QStringLiteral("SELECT lb, dek FROM gcgl WHERE stid = ?"), {*stid});
    if (rs.eof()) return false;
    return !rs.text(QStringLiteral("lb")).trimmed().isEmpty() || !isblank(rs.field(QStringLiteral("dek"))) ||
           unitholdsrows(db, *stid);
}

// The stored name: up to the first "(".
QString storedname(const QString& name) {
    const int at = int(name.indexOf(QLatin1Char('(')));
    return at < 0 ? name : name.left(at);
}

QString totaltext(const QVariant& v) {
    if (v.isNull()) return {};
    double d = 0;
    if (num::isNumeric(v.toString(), &d)) return num::plainText(d);
    return v.toString();
}

struct CopiedUnit {
    const ProjectSession* source = nullptr;
    qint64 stid = 0;
    QString workcopy;
    bool pasteenabled = false;
};

CopiedUnit& copied() {
    static CopiedUnit c;
    return c;
}

}  // namespace

QString deleteunitquestion(const QString& nodetext) {
    return QStringLiteral("重要提示!删除后工程数据将不能恢复,是否删除[") + nodetext + QStringLiteral("]工程？");
}

QString threedigit(int n) {
    if (n >= 1 && n <= 9) return QStringLiteral("00") + QString::number(n);
    if (n >= 10 && n <= 99) return QStringLiteral("0") + QString::number(n);
    return QString::number(n);
}

int levelimage(int codelength) {
    switch (codelength) {
    case 3:
        return 7;
    case 6:
        return 3;
    case 9:
        return 8;
    default:
        return 6;
    }
}

int unitimage(const QString& lb, const QVariant& zj, const QString& syid) {
    if (!lb.isEmpty()) {
        double v = 0;
        const bool zero = zj.isNull() || !num::isNumeric(zj.toString(), &v) || v == 0;
        return zero ? 2 : 1;
    }
    return levelimage(int(syid.size()));
}

// ---- building ----

void buildunittree(ProjectSession& session) {
    if (!session.projectdb) return;
    db::Recordset rs =
        session.projectdb->query(QStringLiteral("SELECT stid, mc, zj, syid, lb, bzsj FROM gcgl ORDER BY syid"));
    if (rs.eof()) return;

    UnitTree& tree = session.window.unittree;
    tree.clear();
    // The last node added at levels 1 to 5: a code's length picks its parent.
    std::array<int, 6> lastat{-1, -1, -1, -1, -1, -1};
    int firstunit = -1;
    for (; !rs.eof(); rs.moveNext()) {
        const qint64 stid = rs.field(QStringLiteral("stid")).toLongLong();
        const QString syid = rs.text(QStringLiteral("syid"));
        const QString lb = rs.text(QStringLiteral("lb"));
        const int level = qBound(1, int((syid.size() + 2) / 3), 6);
        const QString key = QStringLiteral("i") + QString::number(stid);
        const int image = unitimage(lb, rs.field(QStringLiteral("zj")), syid);
        const int parent = level > 1 ? lastat[size_t(level - 1)] : -1;
        const int h = parent >= 0 ? tree.add(parent, UnitTree::Relation::LastChild, key, rs.text(QStringLiteral("mc")), image)
                                  : tree.add(-1, UnitTree::Relation::Top, key, rs.text(QStringLiteral("mc")), image);
        if (level <= 5) lastat[size_t(level)] = h;
        if (firstunit < 0 && !lb.trimmed().isEmpty()) {
            firstunit = h;
            session.curunit = stid;
        }
    }
    if (firstunit >= 0) tree.select(firstunit);
}

// ---- adding ----

void renumbersiblings(ProjectSession& session, const QString& oldcode, int selected, int added) {
    db::Database& db = *session.projectdb;
    UnitTree& tree = session.window.unittree;
    const QString parent = oldcode.left(oldcode.size() - 3);
    const QList<int> siblings = tree.siblings(selected);

    // Each sibling's descendants, by stid with the part of their code after
    // the sibling's code, collected before any code changes.
    struct Descendant {
        qint64 stid;
        QString rest;
    };
    QHash<int, QList<Descendant>> descendants;
    for (int h : siblings) {
        if (h == added) continue;
        const auto stid = tree.stid(h);
        if (!stid) continue;
        const QVariant code = db.scalar(QStringLiteral("SELECT syid FROM gcgl WHERE stid = ?"), {*stid});
        if (code.isNull()) continue;
        const QString c = code.toString();
        db::Recordset rs = db.query(QStringLiteral("SELECT stid, syid FROM gcgl WHERE ") + kDescendantsOf, {c});
        for (; !rs.eof(); rs.moveNext())
            descendants[h].append({rs.field(QStringLiteral("stid")).toLongLong(), rs.text(QStringLiteral("syid")).mid(c.size())});
    }

    int i = 0;
    for (int h : siblings) {
        ++i;
        const auto stid = tree.stid(h);
        if (!stid) continue;
        if (db.scalar(QStringLiteral("SELECT count(*) FROM gcgl WHERE stid = ?"), {*stid}).toInt() == 0) continue;
        const QString code = parent + threedigit(i);
        db.execute(QStringLiteral("UPDATE gcgl SET syid = ? WHERE stid = ?"), {code, *stid});
        for (const Descendant& d : descendants.value(h))
            db.execute(QStringLiteral("UPDATE gcgl SET syid = ? WHERE stid = ?"), {code + d.rest, d.stid});
    }
}

std::optional<qint64> addprojectnode(ProjectSession& session, int kind, const QString& name,
                                     const QString& sourcefile, std::optional<qint64> sourcenode, int noload,
                                     const db::ReadWatch& watch) {
    if (!session.projectdb) return std::nullopt;
    db::Database& db = *session.projectdb;
    UnitTree& tree = session.window.unittree;

    // 1. The selected node (none in an empty tree).
    const int selected = tree.isEmpty() ? -1 : tree.selected();
    const qint64 selid = selected >= 0 ? tree.stid(selected).value_or(0) : 0;

    // 2. The top node has no siblings of its own.
    if (kind == 2 && selected >= 0 && selected == tree.first()) {
        ui::tell(kNoSiblingOfTop, ui::Style::Information);
        return std::nullopt;
    }

    // 3. - 5. The new code.
    QString oldcode;
    QString newcode;
    bool top = false;
    try {
        const QVariant sel = db.scalar(QStringLiteral("SELECT syid FROM gcgl WHERE stid = ?"), {selid});
        if (selected < 0 || sel.isNull()) {
            top = true;
            newcode = nextfreecode(db, {}, 1);
        } else {
            oldcode = sel.toString();
            const bool hasrows = unitholdsrows(db, selid);
            // A template added beside an empty unit or an upper node goes
            // under it instead.
            if (kind == 2 && !sourcefile.isEmpty() && !hasrows) kind = 4;
            if (kind == 4) {
                if (hasrows) {
                    ui::tell(kNoChildOfUnit, ui::Style::Information);
                    return std::nullopt;
                }
                newcode = nextfreecode(db, oldcode, int(tree.children(selected).size()) + 1);
            } else if (kind == 1) {
                // Last among the siblings: the next code free among them.
                newcode = nextfreecode(db, oldcode.left(oldcode.size() - 3), lastthree(oldcode) + 1);
            } else {
                // Renumbered with its siblings below.
                newcode = oldcode.size() == 6 ? oldcode.left(3) + threedigit(lastthree(oldcode) + 1) : oldcode;
            }
        }
    } catch (const db::DbError& e) {
        ui::tellfailure(e);
        return std::nullopt;
    }

    // 6. The row, and for kind 2 the new codes of the siblings, in one
    // transaction; the tree follows once it committed.
    const QString mc = storedname(name);
    qint64 newid = 0;
    int added = -1;
    const QString key0 = QStringLiteral("i");
    const bool sourceexists = !sourcefile.isEmpty() && QFileInfo(sourcefile).isFile();
    const int image = sourceexists ? 2 : levelimage(int(newcode.size()));
    try {
        db::Transaction t(db);
        db.execute(QStringLiteral("INSERT INTO gcgl (bzsj, syid, noid, mc, xg, sl) VALUES (?, ?, ?, ?, 1, 0)"),
                   {QString::number(lastthree(newcode) + 1), newcode, int(newcode.size() / 3), mc});
        newid = db.lastInsertId();

        // 8. The node.
        const QString key = key0 + QString::number(newid);
        if (top)
            added = tree.add(-1, UnitTree::Relation::Top, key, mc, image);
        else if (kind == 1)
            added = tree.add(selected, UnitTree::Relation::LastSibling, key, mc, image);
        else if (kind == 2)
            added = tree.add(selected, UnitTree::Relation::NextSibling, key, mc, image);
        else
            added = tree.add(selected, UnitTree::Relation::LastChild, key, mc, image);

        // 9. Codes in tree order.
        if (kind == 2 && !top) renumbersiblings(session, oldcode, selected, added);
        t.commit();
    } catch (const db::DbError& e) {
        if (added >= 0) tree.remove(added);
        if (selected >= 0) tree.select(selected);
        ui::tellfailure(e);
        return std::nullopt;
    }
    session.curunit = newid;

    // 10. - 12.
    tree.select(added);
    if (sourceexists)
        openmbfile(session, sourcefile, 1, sourcenode ? QString::number(*sourcenode) : QString(), watch);
    if (noload == 0) loadxm(session);
    return newid;
}

std::optional<QString> unittemplatefile(const QString& programfolder, const QString& caption) {
    if (caption.isEmpty()) return std::nullopt;
    return files::ProgramFolder::fileIn(programfolder + QStringLiteral("/模板文件"), caption + QStringLiteral(".vxqd"));
}

std::optional<qint64> addunitfromtemplate(ProjectSession& session, const QString& programfolder,
                                          const QString& caption) {
    const auto file = unittemplatefile(programfolder, caption);
    if (!file) return std::nullopt;
    return addprojectnode(session, 2, caption, *file, std::nullopt, 0);
}

// ---- deleting ----

bool deleteunit(ProjectSession& session) {
    if (!session.projectdb) return false;
    db::Database& db = *session.projectdb;
    UnitTree& tree = session.window.unittree;
    const int node = tree.selected();
    if (!tree.valid(node)) return false;
    if (!tree.children(node).isEmpty()) {
        ui::tell(kNoDeleteOfUpper, ui::Style::Information);
        return false;
    }
    const auto s = tree.stid(node);
    if (!s) return false;

    try {
        if (unitholdsrows(db, *s) &&
            ui::ask(deleteunitquestion(tree.node(node).text), ui::Style::QuestionExclamation) != ui::Answer::Yes)
            return false;

        db::Transaction t(db);
        // The item rows with their resources, conversions, fees, quantity
        // lines, mix contents and features.
        {
            db::Recordset rs = db.query(QStringLiteral("SELECT id, lb FROM tjb WHERE glid = ?"), {*s});
            for (; !rs.eof(); rs.moveNext())
                sheet::deleterow(db, {}, rs.field(QStringLiteral("id")), rs.text(QStringLiteral("lb")));
        }
        // Every other row of the unit: the fee tables carry it as syid, the
        // other per-unit tables as glid; then its own description page.
        QSet<QString> done;
        auto drop = [&](const QString& table, const QString& key, const QVariant& value) {
            const QString stored = db.tableName(table);
            if (stored.isEmpty() || !db.hasColumn(stored, key)) return;
            db.execute(QStringLiteral("DELETE FROM %1 WHERE %2 = ?").arg(db.quotedTable(stored), db::quoteIdentifier(key)),
                       {value});
            done.insert(stored.toLower());
        };
        for (const char* table : {"hzb", "zjb", "fylist", "xtbl", "xmb", "zlje", "rcj1"})
            drop(QString::fromLatin1(table), QStringLiteral("glid"), *s);
        for (const char* table : {"csxmb", "qtcsf", "qtgzf", "jzjc", "azjc", "qtxmf"})
            drop(QString::fromLatin1(table), QStringLiteral("syid"), *s);
        for (const SchemaTable& table : projectschema()) {
            if (done.contains(table.name.toLower()) || table.name.compare(QLatin1String("tjb"), Qt::CaseInsensitive) == 0)
                continue;
            if (table.column(QStringLiteral("glid"))) drop(table.name, QStringLiteral("glid"), *s);
        }
        dropunitpages(db, *s);
        drop(QStringLiteral("gcgl"), QStringLiteral("stid"), *s);
        t.commit();
    } catch (const db::DbError& e) {
        ui::tellfailure(e);
        return false;
    }

    // The unit the window works on next: the next unit in the tree's
    // order, else the one before, else none (the sheets then show nothing
    // and take no rows). Never a node that has units under it: what was
    // priced there would stand outside every unit and outside the total.
    const QList<int> order = tree.treeorder();
    const int at = int(order.indexOf(node));
    tree.remove(node);
    std::optional<int> next;
    for (int i = at + 1; i < order.size() && !next; ++i)
        if (isunit(db, tree, order[i])) next = order[i];
    for (int i = at - 1; i >= 0 && !next; --i)
        if (isunit(db, tree, order[i])) next = order[i];
    tree.select(next.value_or(-1));
    session.curunit = next ? tree.stid(*next) : std::nullopt;
    tree.tag.clear();
    loadxm(session);
    return true;
}

QString rehomedrows(int n) {
    return QStringLiteral("工程中有%1行数据不属于任何单位工程，已放入新建的单位工程[%2]。").arg(n).arg(kRehomedUnitName);
}

int rehomestrayrows(ProjectSession& session) {
    if (!session.projectdb || !session.projectdb->isOpen()) return 0;
    db::Database& db = *session.projectdb;
    if (!db.hasTable(QStringLiteral("tjb")) || !db.hasTable(QStringLiteral("gcgl"))) return 0;
    // The units rows may stand in: leaves of the tree.
    const QString leaf = QStringLiteral("NOT EXISTS (SELECT 1 FROM gcgl c WHERE length(c.syid) > length(g.syid) AND "
                                        "substr(c.syid, 1, length(g.syid)) = g.syid)");
    QList<QVariant> strays;
    for (db::Recordset rs = db.query(QStringLiteral("SELECT DISTINCT glid FROM tjb WHERE glid IS NULL OR NOT EXISTS "
                                                    "(SELECT 1 FROM gcgl g WHERE g.stid = tjb.glid AND %1) ORDER BY glid")
                                         .arg(leaf));
         !rs.eof(); rs.moveNext())
        strays << rs.field(0);
    if (strays.isEmpty()) return 0;
    int moved = 0;
    db::Transaction t(db);
    // What a new unit is: the kind and library of the project's first unit.
    QString kind = QStringLiteral("单位工程");
    QVariant library = session.quotalibname.isEmpty() ? QVariant() : QVariant(session.quotalibname);
    std::optional<qint64> model;
    for (db::Recordset rs = db.query(QStringLiteral("SELECT stid, lb, dek FROM gcgl g WHERE trim(coalesce(lb, '')) <> '' "
                                                    "AND %1 ORDER BY syid LIMIT 1")
                                         .arg(leaf));
         !rs.eof(); rs.moveNext()) {
        model = rs.field(QStringLiteral("stid")).toLongLong();
        kind = rs.text(QStringLiteral("lb")).trimmed();
        if (!isblank(rs.field(QStringLiteral("dek")))) library = rs.field(QStringLiteral("dek"));
    }
    for (const QVariant& glid : strays) {
        // Under the node the rows were written to, else under the project's
        // top node, else as the top node.
        QString parent;
        bool known = false;
        if (!glid.isNull())
            for (db::Recordset rs = db.query(QStringLiteral("SELECT syid FROM gcgl WHERE stid = ?"), {glid}); !rs.eof();
                 rs.moveNext()) {
                parent = rs.text(QStringLiteral("syid"));
                known = true;
            }
        if (!known)
            parent = db.scalar(QStringLiteral("SELECT syid FROM gcgl WHERE length(syid) = 3 ORDER BY syid LIMIT 1"))
                         .toString();
        const QString code = parent.isEmpty() && !codetaken(db, QStringLiteral("001"))
                                 ? QStringLiteral("001")
                                 : nextfreecode(db, parent.isEmpty() ? QStringLiteral("001") : parent, 1);
        db.execute(QStringLiteral("INSERT INTO gcgl (syid, noid, mc, lb, dek, bzsj, xg, sl) VALUES (?, ?, ?, ?, ?, ?, 1, 0)"),
                   {code, int(code.size() / 3), kRehomedUnitName, kind, library, lastthree(code) + 1});
        const qint64 unit = db.scalar(QStringLiteral("SELECT stid FROM gcgl WHERE syid = ?"), {code}).toLongLong();
        const QString rows = glid.isNull() ? QStringLiteral("glid IS NULL") : QStringLiteral("glid = ?");
        const QVariantList params = glid.isNull() ? QVariantList{} : QVariantList{glid};
        moved += db.scalar(QStringLiteral("SELECT count(*) FROM tjb WHERE ") + rows, params).toInt();
        // Priced again by the unit's own programs at its next recalculation.
        db.execute(QStringLiteral("UPDATE tjb SET glid = ?, zjid = 0 WHERE ") + rows, QVariantList{unit} + params);
        // Its fee setup (programs, tables, summaries, variables): the
        // project's first unit's, so that its rows are priced as the
        // project prices and reach the total. A node worked on by mistake
        // as a unit holds only what loading it made up. Without any unit,
        // what the rows were written with: copied from the project's own
        // rows (glid 0), never taken from them.
        const std::optional<qint64> from = model ? model : glid.isNull() ? std::nullopt : std::optional<qint64>(glid.toLongLong());
        if (from)
            for (const TemplateTable& table : templatetables(12)) {
                if (!db.hasTable(table.table) || !db.hasColumn(table.table, table.key)) continue;
                sheet::copyrowsbyname(db, db, table.table, db.quotedColumn(table.table, table.key) + QStringLiteral(" = ?"),
                                      {*from}, {QStringLiteral("stid")}, {{table.key, unit}}, QStringLiteral("rowid"));
            }
    }
    t.commit();
    return moved;
}

// ---- copy and paste ----

void copyunit(ProjectSession& session) {
    const UnitTree& tree = session.window.unittree;
    const auto stid = tree.stid(tree.selected());
    if (!stid) return;
    CopiedUnit& c = copied();
    c.source = &session;
    c.stid = *stid;
    c.workcopy = session.workcopypath;
    c.pasteenabled = true;
}

bool canpasteunit() { return copied().source && copied().pasteenabled; }

void forgetcopiedunit(const ProjectSession& session) {
    if (copied().source == &session) clearcopiedunit();
}

void clearcopiedunit() { copied() = CopiedUnit{}; }

std::optional<qint64> pasteprojectnode(ProjectSession& target) {
    CopiedUnit& c = copied();
    c.pasteenabled = false;
    if (!c.source || !c.source->projectdb || !c.source->projectdb->isOpen() || !target.projectdb) return std::nullopt;

    QString syid, dek, lb, mc;
    try {
        db::Recordset rs = c.source->projectdb->query(
            QStringLiteral("SELECT syid, dek, lb, mc FROM gcgl WHERE stid = ?"), {c.stid});
        if (rs.eof()) return std::nullopt;
        syid = rs.text(QStringLiteral("syid"));
        dek = rs.text(QStringLiteral("dek"));
        lb = rs.text(QStringLiteral("lb"));
        mc = rs.text(QStringLiteral("mc"));
    } catch (const db::DbError& e) {
        ui::tellfailure(e);
        return std::nullopt;
    }
    // Only a unit project holds rows and fee tables to paste: a single
    // works or the project copied would come in as an empty node.
    if (lb.trimmed().isEmpty()) {
        ui::tell(QStringLiteral("只能粘贴单位工程：复制的[") + mc +
                     QStringLiteral("]不是单位工程，请复制它下面的单位工程后再粘贴。"),
                 ui::Style::Information);
        return std::nullopt;
    }

    // A locked project asks for its password before anything is added, and
    // only then: a cancel pastes nothing, and the copy of the unit's tables
    // that follows does not ask again.
    const PasswordsGiven given;
    try {
        if (checkprojectpassword(*c.source->projectdb, false) == PasswordCheck::Cancelled) return std::nullopt;
    } catch (const db::DbError& e) {
        ui::tellfailure(e);
        return std::nullopt;
    }

    const auto added = addprojectnode(target, syid.size() == 6 ? 1 : 2, mc, c.workcopy, c.stid, 0);
    if (!added) return std::nullopt;
    UnitTree& tree = target.window.unittree;
    try {
        db::Database& db = *target.projectdb;
        if (db.scalar(QStringLiteral("SELECT count(*) FROM gcgl WHERE stid = ?"), {*added}).toInt() == 0)
            return added;
        // The node shows the whole name; the stored one stays cut at "(".
        if (!mc.isEmpty()) tree.settext(tree.selected(), mc);
        db.execute(QStringLiteral("UPDATE gcgl SET dek = ?, lb = ? WHERE stid = ?"), {dek, lb, *added});
        // The source's fee tables are what its window last worked out, not
        // what its rows give: the unit works its own out at once, and the
        // nodes above it total what it holds.
        calc::bringunitsuptodate(target, true, {*added});
        rolluptree(db);
    } catch (const db::DbError& e) {
        ui::tellfailure(e);
    }
    return added;
}

// ---- roll-up ----

void rolluptree(db::Database& db) {
    const QStringList& f = totalfields();
    QStringList sums;
    for (const QString& n : f) sums << QStringLiteral("sum(%1)").arg(n);
    const QString sumsql = QStringLiteral("SELECT ") + sums.join(QLatin1Char(',')) + QStringLiteral(" FROM gcgl WHERE ") +
                           kChildrenOf;
    QStringList sets;
    for (const QString& n : f) sets << n + QStringLiteral(" = ?");
    const QString updatesql = QStringLiteral("UPDATE gcgl SET ") + sets.join(QLatin1Char(',')) + QStringLiteral(" WHERE stid = ?");

    db::Transaction t(db);
    // Deepest nodes first, so a node is summed after its children.
    // A node holding rows of its own keeps the totals its fee summary gave
    // it, whatever its kind says: what is priced there reaches the total.
    db::Recordset rs = db.query(QStringLiteral("SELECT stid, ") + f.join(QLatin1Char(',')) +
                                QStringLiteral(", syid, dek, lb, EXISTS (SELECT 1 FROM tjb WHERE tjb.glid = gcgl.stid) "
                                               "AS hasrows FROM gcgl ORDER BY length(syid) DESC, syid"));
    for (; !rs.eof(); rs.moveNext()) {
        const QString syid = rs.text(QStringLiteral("syid"));
        const bool plain = isblank(rs.field(QStringLiteral("dek"))) && rs.text(QStringLiteral("lb")).trimmed().isEmpty() &&
                           rs.field(QStringLiteral("hasrows")).toInt() == 0;
        db::Recordset sum = db.query(sumsql, {syid});
        QVariantList values;
        bool same = true;
        for (int i = 0; i < f.size(); ++i) {
            const QVariant v = sum.field(i);
            const QVariant stored = rs.field(f[i]);
            if (!v.isNull())
                values << v.toDouble();
            else if (plain)
                values << 0.0;
            else
                values << stored;
            const QVariant& now = values.last();
            if (now.isNull() != stored.isNull() || (!now.isNull() && now.toDouble() != stored.toDouble())) same = false;
        }
        // A node already holding its sums is not written: a save rolls the
        // tree up every time, and writes nothing when nothing changed.
        if (same) continue;
        values << rs.field(QStringLiteral("stid"));
        db.execute(updatesql, values);
    }
    t.commit();
}

void showtreetotals(ProjectSession& session) {
    if (!session.projectdb || !session.projectdb->isOpen()) return;
    try {
        rolluptree(*session.projectdb);
    } catch (const db::DbError& e) {
        ui::tellfailure(e);
        return;
    }
    if (const int h = session.window.unittree.selected(); session.window.unittree.stid(h)) unitnodeclick(session, h);
}

// ---- tree events ----

void unitnodeclick(ProjectSession& session, int handle) {
    if (!session.projectdb) return;
    UnitTree& tree = session.window.unittree;
    const auto stid = tree.stid(handle);
    if (!stid) return;
    db::Recordset rs = session.projectdb->query(QStringLiteral("SELECT lb, zj, dek FROM gcgl WHERE stid = ?"), {*stid});
    if (rs.eof()) return;
    const QVariant zj = rs.field(QStringLiteral("zj"));
    tree.tooltip = QStringLiteral("工程类别:") + rs.text(QStringLiteral("lb")) + QStringLiteral("  工程造价:") + totaltext(zj) +
                   QStringLiteral("  定额库:") + rs.text(QStringLiteral("dek"));
    double v = 0;
    if (tree.node(handle).image == 2 && num::isNumeric(zj.toString(), &v) && v != 0) tree.setimage(handle, 1);
}

bool unitlabeledit(ProjectSession& session, int handle, const QString& text) {
    if (!session.projectdb) return false;
    UnitTree& tree = session.window.unittree;
    const auto stid = tree.stid(handle);
    if (!stid || text == tree.node(handle).text) return false;
    db::Database& db = *session.projectdb;
    try {
        if (db.scalar(QStringLiteral("SELECT count(*) FROM gcgl WHERE stid = ?"), {*stid}).toInt() == 0) return false;
        const int blank = int(text.indexOf(QLatin1Char(' ')));
        const QString before = blank < 0 ? QString() : text.left(blank);
        const QString after = blank < 0 ? text : text.mid(blank + 1);
        db::Transaction t(db);
        if (!before.isEmpty())
            db.execute(QStringLiteral("UPDATE gcgl SET bzsj = ? WHERE stid = ?"), {before, *stid});
        if (!after.isEmpty()) db.execute(QStringLiteral("UPDATE gcgl SET mc = ? WHERE stid = ?"), {after, *stid});
        t.commit();
    } catch (const db::DbError& e) {
        ui::tellfailure(e);
        return false;
    }
    tree.settext(handle, text);
    return true;
}

bool selectunitnode(ProjectSession& session) {
    UnitTree& tree = session.window.unittree;
    const int node = tree.selected();
    if (!tree.valid(node) || !tree.children(node).isEmpty()) return false;
    const auto stid = tree.stid(node);
    if (!stid || (session.curunit && *session.curunit == *stid)) return false;
    session.curunit = *stid;
    sheet::setjjlb(session, session.pricingmode, {});
    return true;
}

bool rununittreetool(ProjectSession& session, const QString& tool) {
    if (tool == QLatin1String("Toolnew"))
        addprojectnode(session, 2, kNewNodeName);
    else if (tool == QLatin1String("Toolnew1"))
        addprojectnode(session, 4, kNewNodeName);
    else if (tool == QLatin1String("Toolcopy"))
        copyunit(session);
    else if (tool == QLatin1String("Toolpase"))
        pasteprojectnode(session);
    else if (tool == QLatin1String("Tooldel"))
        deleteunit(session);
    else
        return false;
    return true;
}

}  // namespace gj::project
