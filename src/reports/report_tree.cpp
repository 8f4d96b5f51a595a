/*
 * Builds the window's report tree from the project's bb table, derives the print band from the
 * upper tabs, and copies bb rows between a project and a scheme file. In the tree, query order
 * decides the parents, so the sort and the code lengths have to agree. Both scheme copies match
 * columns by name and insert inside one transaction: an import into the project itself, a save
 * into a separate file that then replaces the target.
 */
#include "reports/report_tree.h"

#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <array>

#include "platform/db/database.h"
#include "platform/db/recordset.h"
#include "platform/files/durable_files.h"
#include "platform/ui/messages.h"
#include "project/project_session.h"

namespace gj::reports {
namespace {

// The tree code of a row. A table that declares syid as a number keeps
// "0101" as 101: the lost leading zero is put back, since every code has
// two characters a level.
QString codetext(const QVariant& v) {
    // A null code becomes an empty string, which loadbb passes over. A number with an odd count of
    // digits gets a zero in front: 101 becomes "0101", 1201 stays. Text is returned unchanged, so
    // a text "101" keeps its odd length and gets no node.
    if (v.isNull()) return {};
    const int type = v.typeId();
    if (type == QMetaType::LongLong || type == QMetaType::Int || type == QMetaType::Double) {
        QString t = QString::number(v.toLongLong());
        if (t.size() % 2 != 0) t.prepend(QLatin1Char('0'));
        return t;
    }
    return v.toString();
}

}  // namespace

void loadbb(project::ProjectSession& session, libraries::LibraryTree& tree, QStandardItem** selected) {
    // Tree and selection are cleared before the database is looked at, so a closed project leaves
    // an empty tree and a null selection.
    tree.empty();
    if (selected) *selected = nullptr;
    if (!session.projectdb || !session.projectdb->isOpen()) return;
    db::Database& db = *session.projectdb;
    try {
        if (!db.hasTable(QStringLiteral("bb"))) return;
        db::Recordset rs =
            db.query(QStringLiteral("SELECT mc, jjlb, syid, lb, bb FROM bb "
                                    "WHERE jjlb = ? OR jjlb = 5 OR jjlb = 6 ORDER BY jjlb, "
                                    // In code order ("01", "0101", "03"), also where
                                    // syid is stored as a number.
                                    "CASE WHEN length(CAST(syid AS TEXT)) % 2 = 1 THEN '0' || CAST(syid AS TEXT) "
                                    "ELSE CAST(syid AS TEXT) END"),
                     {session.pricingmode});
        // The last node made at levels 1 to 3: the parents of the next level.
        std::array<QStandardItem*, 3> last{};
        QStandardItem* lastnode = nullptr;
        // The counter also advances for rows passed over by continue, so the number in a key is
        // the row's place in the query, not the node's place in the tree.
        for (int i = 0; !rs.eof(); rs.moveNext(), ++i) {
            const QString mc = rs.text(QStringLiteral("mc"));
            const QString code = codetext(rs.field(QStringLiteral("syid")));
            if (mc.isEmpty() || code.isEmpty()) continue;
            // Two characters make one level: "0101" has four and gives 2. An odd length gives 0,
            // which the next line turns away together with codes longer than eight characters.
            const int level = code.size() % 2 == 0 ? int(code.size() / 2) : 0;
            if (level < 1 || level > 4) continue;
            // A level 2 node hangs under last[0], a level 4 node under last[2]. Code prefixes are
            // not compared; the sort is what puts a parent ahead of its children.
            QStandardItem* parent = level == 1 ? nullptr : last[size_t(level - 2)];
            if (level > 1 && !parent) continue;  // no node above it in this pass
            int image = kReportTemplateImage;
            if (rs.text(QStringLiteral("lb")).trimmed() == QLatin1String("2"))
                image = kReportFolderImage;
            else if (!rs.text(QStringLiteral("bb")).isEmpty())
                image = kReportStoredImage;
            const QString key = QStringLiteral("k%1-%2").arg(i).arg(rs.text(QStringLiteral("jjlb")));
            QStandardItem* node = tree.addNode(parent, key, mc, image, image);
            if (!node) continue;
            // The whole title in the node's tip, for a pane too narrow for it.
            node->setToolTip(mc);
            node->setCheckable(true);
            node->setCheckState(Qt::Unchecked);
            if (level <= 3) last[size_t(level - 1)] = node;
            lastnode = node;
        }
        if (selected) {
            const auto& order = tree.addedOrder();
            *selected = order.size() >= 2 ? order.at(1) : lastnode;
        }
    } catch (const db::DbError&) {
        // A damaged bb gives the tree built so far.
    }
}

project::ToolStates syncprintbar(project::ProjectSession& session) {
    // This is a reference: the new caption of tab 7 is written into the session itself, and the
    // loop below then copies it.
    project::TabStrip& tabs = session.tabvisible;
    if (tabs.captions.size() > 7 && tabs.captions[7].contains(QStringLiteral("软件")))
        tabs.captions[7] = QStringLiteral("费用总表");
    project::ToolStates out;
    for (int n = 0; n < tabs.captions.size(); ++n) {
        project::ToolState t;
        t.tool = QStringLiteral("%1but").arg(n);
        t.band = QStringLiteral("print");
        t.caption = tabs.captions[n];
        t.visible = n < tabs.visible.size() && tabs.visible[n];
        out << t;
    }
    return out;
}

namespace {

// Whether a file begins as an SQLite database does.
bool sqliteheader(const QString& file) {
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) return false;
    // The literal's 15 characters and its zero byte make 16; the length is given because a plain C
    // string would end before the zero. A shorter file yields fewer bytes and compares unequal.
    return f.read(16) == QByteArray("SQLite format 3\0", 16);
}

QString schemename(const QString& file) { return QStringLiteral("报表方案[") + QFileInfo(file).fileName() + QLatin1Char(']'); }

}  // namespace

bool importreportscheme(db::Database& project, const QString& schemefile) {
    if (!QFileInfo(schemefile).isFile() || !sqliteheader(schemefile) || !project.hasTable(QStringLiteral("bb")))
        return false;
    // Declared ahead of the first try because the second one still walks the rows. The split
    // decides how a failure is reported: silently while the scheme is being read, with a message
    // once the project is being written.
    db::Database scheme;
    QStringList names;
    db::Recordset rows;
    try {
        scheme.open(schemefile, db::OpenMode::ReadOnly);
        if (!scheme.hasTable(QStringLiteral("bb"))) return false;
        rows = scheme.query(QStringLiteral("SELECT * FROM bb"));
        if (rows.eof()) return false;
        // Only the columns both tables have; names checked against the schema.
        for (const db::ColumnInfo& c : project.columns(QStringLiteral("bb")))
            if (rows.hasField(c.name)) names << c.name;
        if (names.isEmpty()) return false;
    } catch (const db::DbError&) {
        // Not a scheme, or it could not be read: the project keeps its reports.
        return false;
    }
    try {
        QStringList quoted, marks;
        for (const QString& n : names) {
            quoted << project.quotedColumn(QStringLiteral("bb"), n);
            marks << QStringLiteral("?");
        }
        const QString insert = QStringLiteral("INSERT INTO bb (%1) VALUES (%2)")
                                   .arg(quoted.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")));
        // The delete and the inserts share one transaction, so a row that cannot be inserted
        // throws before the commit and the old rows remain.
        db::Transaction t(project);
        project.execute(QStringLiteral("DELETE FROM bb"));
        for (; !rows.eof(); rows.moveNext()) {
            QVariantList values;
            for (const QString& n : names) values << rows.field(n);
            project.execute(insert, values);
        }
        t.commit();
        return true;
    } catch (const db::DbError& e) {
        ui::tell(schemename(schemefile) + QStringLiteral("未能读入，工程的报表目录未作修改：") + e.message(),
                 ui::Style::Exclamation);
        return false;
    }
}

bool savereportscheme(db::Database& project, const QString& schemefile, QString* error) {
    // The copy is written beside the target: for a.vxfa it is a.vxfa.part. The target itself is
    // not touched before replacefile.
    const QString part = schemefile + QStringLiteral(".part");
    // Failures leave through here, so that no part file stays behind; removing one not yet made
    // does no harm.
    const auto fail = [&](const QString& why) {
        QFile::remove(part);
        if (error) *error = schemename(schemefile) + QStringLiteral("未能保存：") + why;
        return false;
    };
    if (!project.isOpen() || !project.hasTable(QStringLiteral("bb")))
        return fail(QStringLiteral("工程没有报表目录。"));
    QFile::remove(part);
    try {
        const QList<db::ColumnInfo> columns = project.columns(QStringLiteral("bb"));
        QList<db::ColumnDef> defs;
        QStringList names, quoted, marks;
        for (const db::ColumnInfo& c : columns) {
            // The scheme's own rowid stands for the catalogue's order.
            if (c.kind == db::ColumnKind::AutoNumber) continue;
            defs.append(db::ColumnDef{c.name, c.kind, c.size});
            names << c.name;
            quoted << db::quoteIdentifier(c.name);
            marks << QStringLiteral("?");
        }
        {
            // The inner block ends the life of the scheme, its transaction and the rows before the
            // file is renamed, since an open database can hold its file and block the replacement.
            db::Database scheme;
            scheme.open(part, db::OpenMode::Create);
            scheme.createTable(QStringLiteral("bb"), defs);
            const QString insert = QStringLiteral("INSERT INTO bb (%1) VALUES (%2)")
                                       .arg(quoted.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")));
            db::Transaction t(scheme);
            // Rows are inserted in rowid order, so the new file's own rowids repeat the sequence
            // although the AutoNumber column was left out.
            db::Recordset rows = project.query(QStringLiteral("SELECT * FROM bb ORDER BY rowid"));
            for (; !rows.eof(); rows.moveNext()) {
                QVariantList values;
                for (const QString& n : names) values << rows.field(n);
                scheme.execute(insert, values);
            }
            t.commit();
            scheme.close();
        }
        const QString why = files::replacefile(part, schemefile);
        if (!why.isEmpty()) return fail(why);
        return true;
    } catch (const db::DbError& e) {
        return fail(e.message());
    }
}

}  // namespace gj::reports
