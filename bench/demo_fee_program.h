#pragma once
// The fee program the generated benchmark projects price with: labour,
// material, machine and main-material costs, their sum, overhead and profit
// on labour plus machine, tax, total and unit price; optionally an eleventh
// column for the material and machine share.
#include <QString>
#include <QVariant>

#include "platform/db/database.h"

namespace gj::bench {

inline void writedemofeeprogram(db::Database& d, qint64 unit, bool withmaterialshare = false) {
    struct P {
        int row;
        const char* gs;
        const char* fl1;
        const char* dh;
    };
    static const P program[] = {
        {1, "rgf*gcl", nullptr, ""},     {2, "clf*gcl", nullptr, ""},       {3, "jxf*gcl", nullptr, ""},
        {4, "zcf*gcl", nullptr, ""},     {5, "F1:F4", nullptr, "zjgcf"},    {6, "F1+F3", "15", "glf"},
        {7, "F1+F3", "10", "lr"},        {8, "F5+F6+F7", "3.41", "sj"},     {9, "F5+F6+F7+F8", nullptr, "hj"},
        {10, "hj/gcl", nullptr, "dj"},   {11, "(clf+jxf)*gcl", nullptr, "jctz"},
    };
    for (const P& p : program) {
        if (p.row == 11 && !withmaterialshare) break;
        d.execute("INSERT INTO zjb (glid, fy, \"row\", LayerID, gs, fl1, dh) VALUES (?, '1', ?, ?, ?, ?, ?)",
                  {unit, p.row, QStringLiteral("%1").arg(p.row, 3, 10, QLatin1Char('0')), p.gs,
                   p.fl1 ? QVariant(p.fl1) : QVariant(), p.dh});
    }
}

}  // namespace gj::bench
