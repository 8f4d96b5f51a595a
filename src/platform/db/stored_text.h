#pragma once
// The text a stored value reads as, for reads that take a value by its
// place instead of through a recordset.
#include <QString>
#include <QVariant>

namespace gj::db {

// By the rule of Recordset::text: NULL is "", a real its plain figure,
// bytes their UTF-8, anything else its own text.
QString storedText(const QVariant& value);

}  // namespace gj::db
