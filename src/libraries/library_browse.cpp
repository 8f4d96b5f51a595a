#include "libraries/library_browse.h"

#include <QStringList>
#include <QVariant>

#include "platform/db/database.h"
#include "platform/db/recordset.h"
#include "platform/grid/grid_data.h"
#include "project/project_session.h"

namespace gj::libraries {

namespace {

QString celltext(const QVariant& v) {
    if (v.isNull()) return {};
    if (v.typeId() == QMetaType::Double) return QString::number(v.toDouble(), 'g', 15);
    return v.toString();
}

// One header row, then one row per record with field k in column k + 1.
bool fill(grid::GridData& list, db::Database& lib, const QString& sql, const QVariantList& params,
          const QStringList& header) {
    std::optional<db::Recordset> rs;
    try {
        rs.emplace(lib.query(sql, params));
    } catch (const db::DbError&) {
        return false;
    }
    list.setFixedRows(1);
    list.setFixedCols(0);
    list.setColCount(int(header.size()));
    list.setRowCount(1);
    list.clearCells({0, 0, 0, list.colCount() - 1});
    list.setRowTexts(0, 0, header);
    for (; !rs->eof(); rs->moveNext()) {
        const int row = list.appendRow();
        for (int k = 0; k < rs->fieldCount() && k + 1 < list.colCount(); ++k)
            list.setText(row, k + 1, celltext(rs->field(k)));
    }
    list.setCellAlignment({0, 0, 0, list.colCount() - 1}, Qt::AlignCenter);
    return true;
}

bool open(const std::unique_ptr<db::Database>& db) { return db && db->isOpen(); }

bool listquotaitems(project::ProjectSession& s, const QString& condition, const QVariantList& params,
                    grid::GridData& list) {
    db::Database* lib = s.libraries.quotalibdb.get();
    if (!lib || !lib->isOpen()) return false;
    if (s.regionclass.isEmpty()) s.regionclass = QStringLiteral("一类");
    const QString f = quotafeecolumn(s.regionclass);
    const QString sql = QStringLiteral("SELECT id, deh, mc, dw, (dergf+declf+dejxf+%1) AS dejj, dergf, declf, dejxf, "
                                       "%1 FROM deb WHERE %2 ORDER BY id")
                            .arg(f, condition);
    if (!fill(list, *lib, sql, params,
              {QStringLiteral("选择"), QStringLiteral("ID"), QStringLiteral("编号"), QStringLiteral("名称"),
               QStringLiteral("单位"), QStringLiteral("基价"), QStringLiteral("人工费"), QStringLiteral("材料费"),
               QStringLiteral("机械费"), QStringLiteral("管理费")}))
        return false;
    list.setColHidden(1, true);
    list.setCheckBoxCol(0, true);
    return true;
}

// The bill code of a bill node "[code]name"; empty for a chapter node.
QString billcode(const QString& text) {
    const int close = text.indexOf(QLatin1Char(']'));
    if (close < 1) return {};
    return text.mid(1, close - 1).trimmed();
}

}  // namespace

QString quotafeecolumn(const QString& regionclass) {
    if (regionclass == QStringLiteral("二类")) return QStringLiteral("elglf");
    if (regionclass == QStringLiteral("三类")) return QStringLiteral("slglf");
    return QStringLiteral("ylglf");
}

bool browselibrary(project::ProjectSession& s, int tree, const BrowseNode& node, grid::GridData& list) {
    list.setToolTip(QString());
    LibraryState& l = s.libraries;
    switch (tree) {
    case 1: {
        const QString code = billcode(node.text);
        if (code.isEmpty() || !open(l.billlibdb)) return false;
        if (!fill(list, *l.billlibdb, QStringLiteral("SELECT '清单', bh, mc, dw FROM qdxm WHERE bh=?"), {code},
                  {QStringLiteral("选择"), QStringLiteral("类别"), QStringLiteral("编号"), QStringLiteral("名称"),
                   QStringLiteral("单位")}))
            return false;
        try {
            list.setToolTip(QStringLiteral("计算规则:") +
                            l.billlibdb->scalar(QStringLiteral("SELECT RULE FROM qdxm WHERE bh=?"), {code}).toString());
        } catch (const db::DbError&) {
        }
        list.setCheckBoxCol(0, true);
        return true;
    }
    case 2: {
        if (!open(l.quotalibdb)) return false;
        bool ok = false;
        qint64 chapter = node.key.mid(1).toLongLong(&ok);
        if (!ok) chapter = 1;
        QVariant syid;
        try {
            db::Recordset rs = l.quotalibdb->query(QStringLiteral("SELECT syID FROM deSYB WHERE id=?"), {chapter});
            if (rs.eof()) return false;
            syid = rs.field(0);
        } catch (const db::DbError&) {
            return false;
        }
        return listquotaitems(s, QStringLiteral("sybh=?"), {syid}, list);
    }
    case 3: {
        if (!open(l.quotalibdb) || node.text.isEmpty()) return false;
        QVariant sybid;
        try {
            db::Recordset rs = l.quotalibdb->query(QStringLiteral("SELECT sybid FROM cjsyb WHERE btm=?"), {node.text});
            if (rs.eof()) return false;
            sybid = rs.field(0);
        } catch (const db::DbError&) {
            return false;
        }
        return fill(list, *l.quotalibdb,
                    QStringLiteral("SELECT cjid, mc, xhgg, dw, dedj FROM cjb WHERE sybh=? ORDER BY cjid"), {sybid},
                    {QString(), QStringLiteral("编号"), QStringLiteral("名称"), QStringLiteral("规格"),
                     QStringLiteral("单位"), QStringLiteral("定额价")});
    }
    case 7: {
        // A unit "code name": quota items named like the name's first characters.
        const int blank = node.text.indexOf(QLatin1Char(' '));
        if (blank < 0) return false;
        const QString name = node.text.mid(blank + 1).trimmed();
        if (name.isEmpty()) return false;
        auto like = [](const QString& part) { return QStringLiteral("%") + part + QStringLiteral("%"); };
        if (name.size() >= 4)
            return listquotaitems(s, QStringLiteral("(mc LIKE ? OR mc LIKE ?)"), {like(name.mid(0, 2)), like(name.mid(2, 2))},
                                  list);
        return listquotaitems(s, QStringLiteral("mc LIKE ?"), {QStringLiteral("%") + name.left(2)}, list);
    }
    default:
        return false;
    }
}

}  // namespace gj::libraries
