#pragma once
// The merge expression of the quota library window (合成): terms joined by
// "+", each a quota code, optionally followed by "*" and coefficients: j
// scales the whole quota, a its labour, b its materials, c its machines
// ("1-1*2a1.5+1-5"). A term without "*" keeps the coefficients of the term
// before it.
#include <QList>
#include <QString>

namespace gj::db {
class Database;
}

namespace gj::libraries {

struct MergeTerm {
    QString code;
    double j = 1, a = 1, b = 1, c = 1;
    bool operator==(const MergeTerm&) const = default;
};

// parsemerge without the work table: the terms of an expression.
QList<MergeTerm> mergeterms(const QString& expression);

// parsemerge: empties the connection's work table rcj and writes one row per
// term (cjid the code, dedj j, nbdj a, scdj b, cj c). Returns the terms.
QList<MergeTerm> parsemerge(db::Database& db, const QString& expression);

}  // namespace gj::libraries
