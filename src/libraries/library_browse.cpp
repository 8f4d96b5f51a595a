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

// One header row, then one row per record with field k in column k + 1; the
// first `trimmed` columns lose their surrounding blanks (catalogues written
// with fixed-width text fields).
bool fill(grid::GridData& list, db::Database& lib, const QString& sql, const QVariantList& params,
          const QStringList& header, int trimmed = 0) {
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
            list.setText(row, k + 1, k < trimmed ? celltext(rs->field(k)).trimmed() : celltext(rs->field(k)));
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

// The id of a catalogue chapter by its caption; null when there is none. The
// trees of trimmed catalogues show names without their blanks, so those are
// compared trimmed.
QVariant catalogueid(db::Database& db, const QString& table, const QString& name, bool trimmed) {
    if (name.isEmpty()) return {};
    try {
        const QString sql = QStringLiteral("SELECT Id FROM ") + db.quotedTable(table) +
                            (trimmed ? QStringLiteral(" WHERE TRIM(Name)=?") : QStringLiteral(" WHERE Name=?"));
        db::Recordset rs = db.query(sql, {trimmed ? name.trimmed() : name});
        if (rs.eof()) return {};
        return rs.field(0);
    } catch (const db::DbError&) {
        return {};
    }
}

// The bill code of a bill node "[code]name"; empty for a chapter node.
QString billcode(const QString& text) {
    const int close = text.indexOf(QLatin1Char(']'));
    if (close < 1) return {};
    return text.mid(1, close - 1).trimmed();
}

}  // namespace

bool listmainmaterials(project::ProjectSession& s, const QString& condition, const QVariantList& params,
                       grid::GridData& list) {
    LibraryState& l = s.libraries;
    const QString code = QStringLiteral("材机编号"), name = QStringLiteral("名称"), model = QStringLiteral("型号规格"),
                  unit = QStringLiteral("单位"), base = QStringLiteral("定额单价"), guide = QStringLiteral("指导价"),
                  weight = QStringLiteral("单重(kg)");
    bool ok = false;
    switch (l.mainmatlibkind) {
    case 0:
        ok = open(l.mainmatlibdb) &&
             fill(list, *l.mainmatlibdb,
                  QStringLiteral("SELECT bm, mc, xhgg, dw, dj, DWZ FROM zcb WHERE %1 ORDER BY bm").arg(condition), params,
                  {QString(), code, name, model, unit, QStringLiteral("单价"), weight});
        break;
    case 1:
        // The library has no model column: column 3 stays empty.
        ok = open(l.mainmatlibdb) &&
             fill(list, *l.mainmatlibdb,
                  QStringLiteral("SELECT ZCDM.CLH, ZCDM.CLM, '', ZCDM.DW, ZCDJ.YSJ, ZCDJ.GYJ FROM ZCDM INNER JOIN ZCDJ "
                                 "ON ZCDJ.CLH=ZCDM.CLH WHERE %1 ORDER BY ZCDM.CLH")
                      .arg(condition),
                  params, {QString(), code, name, model, unit, base, guide});
        break;
    case 2:
        ok = open(l.mainmatcatalog) &&
             fill(list, *l.mainmatcatalog,
                  QStringLiteral("SELECT Code, Name, Unit, OrgPrice, BgtPrice, Weight FROM tblMaterialList WHERE %1 "
                                 "ORDER BY Code")
                      .arg(condition),
                  params, {QString(), code, name, unit, base, guide, weight});
        break;
    case 3:
        ok = open(l.mainmatcatalog) &&
             fill(list, *l.mainmatcatalog,
                  QStringLiteral("SELECT Code, Name, SPEC1, SUBTYPE, Unit, OrgPrice, BgtPrice, Weight FROM "
                                 "TBLMATERIALLIST WHERE %1 ORDER BY Code")
                      .arg(condition),
                  params, {QString(), code, name, model, QStringLiteral("材料类型"), unit, base, guide, weight}, 5);
        break;
    default:
        break;
    }
    if (ok) list.setColHidden(1, false);
    return ok;
}

bool listequipment(project::ProjectSession& s, const QString& condition, const QVariantList& params,
                   grid::GridData& list) {
    LibraryState& l = s.libraries;
    if (!open(l.equipmentlib)) return false;
    if (!fill(list, *l.equipmentlib,
              QStringLiteral("SELECT Code, Name, Unit, OrgPrice, BgtPrice, WEIGHT FROM TBLEQUIPMENTLIST WHERE %1 "
                             "ORDER BY Code")
                  .arg(condition),
              params,
              {QString(), QStringLiteral("设备编号"), QStringLiteral("设备名称"), QStringLiteral("单位"),
               QStringLiteral("设备原价"), QStringLiteral("设备指导价"), QStringLiteral("设备单重(kg)")},
              4))
        return false;
    list.setColHidden(1, false);
    return true;
}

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
    case 4: {
        // The chapter's main materials, found the way the open library kind
        // keys its chapters.
        QVariant chapter;
        QString condition;
        switch (l.mainmatlibkind) {
        case 0: {
            if (!open(l.mainmatlibdb) || node.text.isEmpty()) return false;
            try {
                db::Recordset rs =
                    l.mainmatlibdb->query(QStringLiteral("SELECT sybid FROM zcsyb WHERE btm=?"), {node.text});
                if (rs.eof()) return false;
                chapter = rs.field(0);
            } catch (const db::DbError&) {
                return false;
            }
            condition = QStringLiteral("sybid=?");
            break;
        }
        case 1: {
            bool ok = false;
            const qint64 id = node.key.mid(1).toLongLong(&ok);
            if (!ok || !open(l.mainmatlibdb)) return false;
            chapter = id;
            condition = QStringLiteral("ZCDM.LBID=?");
            break;
        }
        case 2:
        case 3:
            if (!open(l.mainmatcatalog)) return false;
            chapter = catalogueid(*l.mainmatcatalog,
                                  l.mainmatlibkind == 2 ? QStringLiteral("tblMaterialCatalog")
                                                        : QStringLiteral("TBLMATERIALCATALOG"),
                                  node.text, l.mainmatlibkind == 3);
            if (chapter.isNull()) return false;
            condition = QStringLiteral("Category=?");
            break;
        default:
            return false;
        }
        return listmainmaterials(s, condition, {chapter}, list);
    }
    case 8: {
        if (!open(l.equipmentlib)) return false;
        const QVariant chapter =
            catalogueid(*l.equipmentlib, QStringLiteral("TBLEQUIPMENTCATALOG"), node.text, true);
        if (chapter.isNull()) return false;
        return listequipment(s, QStringLiteral("Category=?"), {chapter}, list);
    }
    default:
        return false;
    }
}

}  // namespace gj::libraries
