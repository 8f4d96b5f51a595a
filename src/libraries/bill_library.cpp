/*
 * Opening a bill library puts it into the window's LibraryState, reads the schema version off its
 * table names and looks the quota library's title up in qdxx. The key found there leads through
 * zydyb to the root chapters, and from these the tree is built by recursion over qdzj, with qdxm
 * items under chapters that have no sub-chapters. The old tree is emptied only after the new roots
 * have been read. A database error ends the work without a message.
 */
#include "libraries/bill_library.h"

#include "platform/common/shared_procedures.h"
#include "platform/db/database.h"
#include "platform/db/recordset.h"

#include <QFileInfo>

namespace gj::libraries {

QString billlibraryversion(const db::Database& db) {
    // The first match in the order of tables() decides, whatever the case of the name.
    for (const QString& t : db.tables()) {
        if (t.left(4).compare(QStringLiteral("MSys"), Qt::CaseInsensitive) == 0 ||
            t.left(4).compare(QStringLiteral("USys"), Qt::CaseInsensitive) == 0)
            continue;
        const QString l = t.toLower();
        if (l == QStringLiteral("newzyxm")) return QStringLiteral("V3.0");
        if (l == QStringLiteral("zyxm1")) return QStringLiteral("V4.0");
        if (l == QStringLiteral("zyxm2")) return QStringLiteral("V5.0");
    }
    return {};
}

void addbillitems(LibraryState& st, QStandardItem* node, qint64 id) {
    if (!st.billlibdb) return;
    db::Recordset rs = st.billlibdb->query(QStringLiteral("select bh,mc from qdxm where zjid=? order by BH"), {id});
    for (; !rs.eof(); rs.moveNext())
        st.billchapters->addNode(node, QString(),
                                 QStringLiteral("[") + rs.text(QStringLiteral("bh")) + QStringLiteral("] ") +
                                     rs.text(QStringLiteral("mc")),
                                 2, 3);
}

namespace {

// Levels count from 1. A chapter at level 5 reads no children and gets its bill items directly,
// which also ends the recursion if PID values form a loop.
constexpr int kMaxChapterLevel = 5;

struct Chapter {
    qint64 id = 0;
    QString ord;
    QString mc;
};

// The condition goes into the statement as text and its values through params. The rows are copied
// out, so no chapter query stays open while addChapters reads the levels below.
QList<Chapter> readChapters(db::Database& db, const QString& where, const QVariantList& params) {
    QList<Chapter> out;
    db::Recordset rs = db.query(QStringLiteral("select * from qdzj where ") + where + QStringLiteral(" order by ord"),
                                params);
    for (; !rs.eof(); rs.moveNext())
        out.append({rs.field(QStringLiteral("ID")).toLongLong(), rs.text(QStringLiteral("ORD")),
                    rs.text(QStringLiteral("MC"))});
    return out;
}

// Adds the chapters at one level under parent, then their children. A
// chapter whose ORD repeats a key gets no node; its children and items go
// under the last node added at its level.
void addChapters(LibraryState& st, QStandardItem* parent, const QList<Chapter>& chapters, int level,
                 std::array<QStandardItem*, kMaxChapterLevel + 1>& last) {
    for (const Chapter& c : chapters) {
        QStandardItem* node = st.billchapters->addNode(parent, QStringLiteral("i") + c.ord, c.mc, 2, 3);
        if (node)
            last[std::size_t(level)] = node;
        else
            node = last[std::size_t(level)];
        QList<Chapter> children;
        if (level < kMaxChapterLevel)
            children = readChapters(*st.billlibdb, QStringLiteral("PID=?"), {c.id});
        if (children.isEmpty())
            addbillitems(st, node, c.id);
        else
            addChapters(st, node, children, level + 1, last);
    }
}

}  // namespace

void openqdk(LibraryState& st, const QString& path) {
    st.billlibversion.clear();
    if (!path.isEmpty()) {
        try {
            // A missing file throws the same error as a failed open, so both end in the catch
            // below.
            if (!QFileInfo(path).isFile()) throw db::DbError(path);
            auto db = std::make_unique<db::Database>();
            db->openWritableOrReadOnly(path);  // a read-only library is read
            db->tables();  // a file that is no database fails here
            // Moved in only after the open and the table read succeeded.
            st.billlibdb = std::move(db);
        } catch (const db::DbError&) {
            // the previous bill library stays in place
        }
    }
    if (!st.billlibdb) return;
    try {
        st.billlibversion = billlibraryversion(*st.billlibdb);

        const QString title = common::filetitle(st.quotalibpath);
        QVariant key = st.billlibdb->scalar(QStringLiteral("select * from qdxx where mc=?"), {title});
        if (key.isNull()) return;
        const int libkey = key.toInt();

        db::Recordset zy = st.billlibdb->query(QStringLiteral("select * from zydyb where deid=?"), {libkey});
        if (zy.eof()) return;
        // The key is kept even when no root chapter is found below; only the tree depends on qdzj.
        st.quotalibkey = libkey;
        st.hasquotalibkey = true;

        // Two zydyb rows give "ID=? or ID=?" with two values. The eof test above guarantees at
        // least one term, so the condition is not empty.
        QStringList terms;
        QVariantList ids;
        for (; !zy.eof(); zy.moveNext()) {
            terms << QStringLiteral("ID=?");
            ids << zy.field(QStringLiteral("QDZY"));
        }
        const QList<Chapter> top = readChapters(*st.billlibdb, terms.join(QStringLiteral(" or ")), ids);
        st.billchapters->empty();
        st.billselected = QPersistentModelIndex();
        if (top.isEmpty()) return;
        // One slot per level, shared by all branches of the walk; slot 0 stays unused.
        std::array<QStandardItem*, kMaxChapterLevel + 1> last{};
        addChapters(st, nullptr, top, 1, last);
        const auto& order = st.billchapters->addedOrder();
        // The first node added is the first root chapter, so the second one is selected. With a
        // single node nothing is selected.
        if (order.size() >= 2) st.billselected = QPersistentModelIndex(order.at(1)->index());
    } catch (const db::DbError&) {
        // a damaged bill library leaves whatever was built so far
    }
}

}  // namespace gj::libraries
