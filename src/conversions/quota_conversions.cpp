/*
 * Gives the conversion dialogs their choices as tab-separated lines: the codes of a mix text with
 * name, unit and price, and the step rules of a quota. Both only read, and both do without the
 * quota library when it is closed.
 */
#include "conversions/quota_conversions.h"

#include "platform/db/database.h"
#include "platform/db/recordset.h"
#include "project/project_session.h"

namespace gj::conversions {

namespace {
db::Database* quotalib(project::ProjectSession& s) {
    db::Database* d = s.libraries.quotalibdb.get();
    return d && d->isOpen() ? d : nullptr;
}
}  // namespace

QStringList fillconvchoices(project::ProjectSession& s, const QString& mixtext) {
    QStringList out;
    for (const QString& part : mixtext.split(QLatin1Char('+'), Qt::SkipEmptyParts)) {
        // The code is the text before the first "|", so "A|x+B" gives the codes A and B.
        const QString code = part.section(QLatin1Char('|'), 0, 0).trimmed();
        if (code.isEmpty()) continue;
        QString line = code;
        // The first hit ends the loop, so the project's price is the one shown when both databases
        // know the code.
        for (db::Database* d : {s.projectdb.get(), quotalib(s)}) {
            if (!d || !d->isOpen() || !d->hasTable(QStringLiteral("cjb"))) continue;
            db::Recordset r = d->query(QStringLiteral("SELECT mc, dw, dedj FROM cjb WHERE cjid = ? LIMIT 1"), {code});
            if (r.eof()) continue;
            line = QStringList{code, r.text(QStringLiteral("mc")), r.text(QStringLiteral("dw")),
                               QString::number(r.number(QStringLiteral("dedj")))}
                       .join(QLatin1Char('\t'));
            break;
        }
        out << line;
    }
    return out;
}

QStringList applystepconv(project::ProjectSession& s, const QString&, qint64 quotaid) {
    QStringList out;
    db::Database* lib = quotalib(s);
    // A closed library or one without rules gives an empty list, not an error.
    if (!lib || !lib->hasTable(QStringLiteral("hsxx"))) return out;
    for (db::Recordset r = lib->query(QStringLiteral("SELECT tsxx, hsnr FROM hsxx WHERE zmid = ? AND hslb = 4 ORDER BY id"),
                                      {quotaid});
         !r.eof(); r.moveNext())
        out << r.text(QStringLiteral("tsxx")) + QLatin1Char('\t') + r.text(QStringLiteral("hsnr"));
    return out;
}

}  // namespace gj::conversions
