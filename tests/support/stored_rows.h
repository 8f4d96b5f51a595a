#pragma once
// Every value the queries read, row by row, each with its type, as text:
// two states of a database compare equal only when each field holds the
// same value of the same kind (a number and its text, an empty field and 0
// differ).
#include <QStringList>
#include <initializer_list>
#include <string>
#include <vector>

#include "platform/db/database.h"
#include "platform/db/recordset.h"

namespace gj::test {

inline std::vector<std::string> storedrows(db::Database& d, std::initializer_list<const char*> queries) {
    std::vector<std::string> out;
    for (const char* sql : queries)
        for (db::Recordset rs = d.query(QString::fromLatin1(sql)); !rs.eof(); rs.moveNext()) {
            QStringList r;
            for (int k = 0; k < rs.fieldCount(); ++k)
                r << rs.fieldNames().at(k) + QLatin1Char('=') + QString::fromLatin1(rs.field(k).typeName()) +
                         QLatin1Char(':') + rs.field(k).toString();
            out.push_back(r.join(QLatin1Char(' ')).toStdString());
        }
    return out;
}

}  // namespace gj::test
