#include "exchange/project_import.h"

#include "platform/db/database.h"
#include "platform/db/recordset.h"
#include "platform/ui/messages.h"
#include "project/project_error.h"
#include "project/window_slots.h"

namespace gj::exchange {

ImportSource& importsource() {
    static ImportSource source;
    return source;
}

bool loadgc(const QString& file) {
    QList<ImportUnit> units;
    try {
        project::SideSlot side = project::windowslots().openside(file);
        db::Recordset rs = side->query(QStringLiteral("SELECT stid, syid, mc FROM gcgl ORDER BY syid, stid"));
        for (; !rs.eof(); rs.moveNext())
            units.append({rs.field(0).toLongLong(), rs.field(1).toString(), rs.field(2).toString()});
    } catch (const project::ProjectError& e) {
        ui::tell(e.message(), ui::Style::Exclamation);
        return false;
    } catch (const db::DbError& e) {
        ui::tell(e.message(), ui::Style::Exclamation);
        return false;
    }
    ImportSource& s = importsource();
    s.file = file;
    s.units = units;
    return true;
}

}  // namespace gj::exchange
