#include "prices/material_picker.h"

#include "platform/db/database.h"
#include "platform/db/recordset.h"
#include "platform/numbers/numbers.h"

namespace gj::prices {

namespace {
const QStringList kHeaders{QString(), QStringLiteral("材机编号"), QStringLiteral("材机名称"), QStringLiteral("型号规格"),
                           QStringLiteral("单位"), QStringLiteral("定额单价"), QStringLiteral("市场单价"),
                           QStringLiteral("材机类别")};
}

MaterialPicker::MaterialPicker() : m_list(std::make_unique<grid::GridData>(1, int(kHeaders.size()), 1, 1)) {
    m_list->setRowTexts(0, 0, kHeaders);
}

MaterialPicker::~MaterialPicker() = default;

bool MaterialPicker::dkdek(const QString& path) {
    auto d = std::make_unique<db::Database>();
    QList<PickerChapter> chapters;
    try {
        d->open(path, db::OpenMode::ReadOnly);
        if (!d->hasTable(QStringLiteral("cjb"))) return false;
        if (d->hasTable(QStringLiteral("cjsyb"))) {
            // Outline codes of four characters a level.
            QList<int> last;
            db::Recordset rs = d->query(QStringLiteral("select sybid,nodeid,btm from cjsyb order by rowid"));
            for (; !rs.eof(); rs.moveNext()) {
                const int len = int(rs.text(QStringLiteral("nodeid")).size());
                if (len == 0 || len % 4 != 0) continue;
                const int level = len / 4;
                if (level - 1 > last.size()) continue;
                while (last.size() >= level) last.removeLast();
                PickerChapter c{rs.text(QStringLiteral("sybid")), rs.text(QStringLiteral("btm")),
                                last.isEmpty() ? -1 : last.last()};
                chapters << c;
                last << int(chapters.size()) - 1;
            }
        }
    } catch (const db::DbError&) {
        return false;
    }
    m_db = std::move(d);
    m_chapters = chapters;
    m_list->setRowCount(1);
    return true;
}

void MaterialPicker::xz(int kind, const QString& heading) {
    if (kind != 1 || !m_db) return;
    grid::GridData& g = *m_list;
    grid::GridData::Rebuild r(g);
    g.setRowCount(1);
    try {
        const QVariant sybid = m_db->hasTable(QStringLiteral("cjsyb"))
                                   ? m_db->scalar(QStringLiteral("select sybid from cjsyb where btm=?"), {heading})
                                   : QVariant();
        if (sybid.isNull()) return;
        db::Recordset rs = m_db->query(
            QStringLiteral("select cjid,mc,xhgg,dw,dedj,scdj,cjlb from cjb where sybh=? order by rowid"), {sybid});
        for (; !rs.eof(); rs.moveNext()) {
            const int row = g.appendRow();
            for (int c = 0; c < 7; ++c) {
                const QVariant v = rs.field(c);
                g.setText(row, c + 1, v.typeId() == QMetaType::Double ? num::plainText(v.toDouble()) : v.toString());
            }
        }
    } catch (const db::DbError&) {
    }
}

bool MaterialPicker::selectcode(const QString& code) {
    for (int r = 1; r < m_list->rowCount(); ++r)
        if (m_list->text(r, 1).startsWith(code, Qt::CaseInsensitive)) {
            m_list->setCurrentCell(r, 1);
            return true;
        }
    return false;
}

libraries::PickedMaterial MaterialPicker::picked(int row) const {
    libraries::PickedMaterial m;
    if (row < 1 || row >= m_list->rowCount()) return m;
    const grid::GridData& g = *m_list;
    m.cjid = g.text(row, 1);
    m.mc = g.text(row, 2);
    m.xhgg = g.text(row, 3);
    m.dw = g.text(row, 4);
    const auto number = [&](int c) -> QVariant {
        const auto v = num::numberOf(g.text(row, c));
        return v ? QVariant(*v) : QVariant();
    };
    m.dedj = number(5);
    m.scdj = number(6);
    m.cjlb = number(7);
    return m;
}

}  // namespace gj::prices
