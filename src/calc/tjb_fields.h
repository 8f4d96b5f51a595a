#pragma once
#include <QStringList>
#include <QVariant>
// The numeric fields of an item row (tjb) as the pricing code sees them: the
// whitelist fee-column expressions may read, taken from the project schema,
// with the positions of the fields pricing itself reads and writes.
#include <array>
#include <optional>
#include <vector>

#include "calc/field_expression.h"

namespace gj::calc {

struct TjbFields {
    // Every numeric column of tjb in the schema (Double, Integer, Long,
    // Yes/No), in schema order; names as the schema spells them.
    FieldSet set;
    // By index: whether a fee column may write the field. Keys and the
    // row's place in the sheet tree (id, glid, bg, syid, dwxs, delb, zjid
    // ...) are never written from a formula.
    std::vector<char> writable;
    // By index: Yes/No fields.
    std::vector<char> yesno;

    int id, delb, gcl, dj, hj, sh, zl, check1, check2;
    int rgf, clf, jxf, glf, lr, scrgf, scclf, scjxf;
    int zcf, dezcf, sbf, sbdj, zc, zcdj, zcfhj, jgc, dejgc, zgj, sbfl, grs, zlhj, zjid;
    // Fields emptied on a childless heading or content row, fee columns aside.
    std::vector<int> headingZeroed;
    // f[n] is the fee column fn (n = 1 ... 40); f[0] is unused.
    std::array<int, 41> f{};

    static const TjbFields& get();
    // The fields' names quoted for SQL, by index, made once.
    static const QStringList& quotednames();
};

// A stored value as pricing and the roll-up keep a numeric field: the
// number (Yes/No as -1/0, a text that is a plain number), else kNull.
inline double fieldvalue(std::optional<double> number) { return number ? *number : kNull; }
double fieldvalue(const QVariant& stored);

}  // namespace gj::calc
