/*
 * Carries the gcgl row of the selected tree node into a list of texts and back. The box list sets
 * the order for everything: the texts and the kProp indexes count along it, so they must change
 * together. Saving puts the row, the area of its descendants and the rolled-up totals into one
 * transaction, and the tree is renamed only after the commit.
 */
#include "project/unit_properties.h"

#include "platform/db/recordset.h"
#include "platform/numbers/numbers.h"
#include "platform/ui/messages.h"
#include "project/project_session.h"
#include "project/unit_tree.h"

namespace gj::project {

namespace {

bool numberfield(const QString& field) {
    return field == QLatin1String("zj") || field == QLatin1String("xg");
}

// Null becomes an empty text and numbers take the plain form. Saving compares against this same
// form to see whether the area was changed.
QString fieldtext(const QVariant& v) {
    if (v.isNull()) return {};
    if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::LongLong || v.typeId() == QMetaType::Int)
        return num::plainText(v.toDouble());
    return v.toString();
}

}  // namespace

const QList<UnitPropertyBox>& unitpropertyboxes() {
    static const QList<UnitPropertyBox> boxes = {
        {QStringLiteral("bzsj"), QStringLiteral("项目序号")}, {QStringLiteral("mc"), QStringLiteral("项目名称")},
        {QStringLiteral("lb"), QStringLiteral("项目类别")},   {QStringLiteral("zj"), QStringLiteral("项目造价")},
        {QStringLiteral("xg"), QStringLiteral("建筑面积")},   {QStringLiteral("dw"), QStringLiteral("指标单位")},
        {QStringLiteral("dek"), QStringLiteral("定额库")},    {QStringLiteral("bl"), QStringLiteral("标段名称")},
    };
    return boxes;
}

QStringList readunitproperties(ProjectSession& session) {
    const auto& boxes = unitpropertyboxes();
    QStringList texts;
    // Filled to full length first, so each early return still gives one text per box, the count
    // saveunitproperties insists on.
    for (int i = 0; i < boxes.size(); ++i) texts << QString();
    const UnitTree& tree = session.window.unittree;
    const auto stid = tree.stid(tree.selected());
    if (!stid || !session.projectdb) return texts;
    db::Recordset rs = session.projectdb->query(QStringLiteral("SELECT * FROM gcgl WHERE stid = ?"), {*stid});
    if (rs.eof()) return texts;
    for (int i = 0; i < boxes.size(); ++i) texts[i] = fieldtext(rs.field(boxes[i].field));
    return texts;
}

void unitcosttyped(QStringList& texts) {
    // kPropDek is the higher of the two indexes used, so this one test covers both.
    if (texts.size() <= kPropDek) return;
    texts[kPropDek].clear();
    texts[kPropLb] = QStringLiteral("估价");
}

bool saveunitproperties(ProjectSession& session, const QStringList& texts) {
    const auto& boxes = unitpropertyboxes();
    UnitTree& tree = session.window.unittree;
    const int node = tree.selected();
    const auto stid = tree.stid(node);
    if (!stid || !session.projectdb || texts.size() != boxes.size()) return false;
    db::Database& db = *session.projectdb;

    QString name;
    try {
        db::Transaction t(db);
        db::Recordset rs = db.table(QStringLiteral("gcgl"), QStringLiteral("stid = ?"), {*stid});
        if (rs.eof()) return false;
        const QString code = rs.text(QStringLiteral("syid"));
        std::optional<double> newarea;
        rs.edit();
        for (int i = 0; i < boxes.size(); ++i) {
            const QString& field = boxes[i].field;
            QString text = texts[i];
            if (text.isEmpty() && i != kPropDek) text = QStringLiteral(" ");
            if (i == kPropMc) name = text;
            if (numberfield(field)) {
                double v = 0;
                if (!num::isNumeric(text, &v)) continue;  // the field cannot take it
                // Must come before setField, which replaces the old value. An area left as it was
                // shown sets no newarea, and the descendants keep their own.
                if (i == kPropXg && text != fieldtext(rs.field(field))) newarea = v;
                rs.setField(field, v);
            } else {
                rs.setField(field, text);
            }
        }
        rs.update();
        // Descendants are found by code prefix: 0102 reaches 0102 itself and 010203, but not 0103.
        if (newarea)
            db.execute(QStringLiteral("UPDATE gcgl SET xg = ? WHERE substr(syid, 1, length(?2)) = ?2"), {*newarea, code});
        // Runs after both writes and before the commit, so the totals include the new values and a
        // failure here undoes the edit too.
        rolluptree(db);
        t.commit();
    } catch (const db::DbError& e) {
        ui::tellfailure(e);
        return false;
    }
    tree.settext(node, name);
    return true;
}

}  // namespace gj::project
