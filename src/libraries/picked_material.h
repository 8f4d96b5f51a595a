#pragma once
// A material the material picker hands over: code, name, size and type,
// unit, quota price, market price and class of the picked row.
#include <QString>
#include <QVariant>

namespace gj::libraries {

struct PickedMaterial {
    QString cjid, mc, xhgg, dw;
    QVariant dedj, scdj, cjlb;
};

}  // namespace gj::libraries
