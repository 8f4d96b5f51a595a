#pragma once
// The region profile: which regional data set the program serves, chosen by
// the name of the first region file (*.sys) in the program folder.
#include <QList>
#include <QString>

#include "platform/common/program_state.h"

namespace gj::app {

// One row of the fixed table of region profiles.
struct RegionRow {
    const char* regionfile;   // file name of the region database, e.g. gdsd.sys
    const char* versionfile;  // name of the online version file
    const char* prefix;       // download folder of the region
    const char* priceini;     // name of the online price-index file
    const char* code;         // one character that other parts of the program test
};

// The 45 region profiles, in their fixed order. Several rows share a code
// ("D": 山东 and 电力预算) or a prefix and price-index file (sh, shjg.ini).
class RegionTable {
public:
    static const QList<RegionRow>& rows();
    // The first row whose region file is exactly name; nullptr when none.
    static const RegionRow* find(const QString& name);
};

using common::RegionProfile;

// The first *.sys file of the folder in name order (freshly listed), and
// the fields of the first RegionTable row with that exact name; the fields
// stay empty when no row matches, and everything is empty without a file.
// The library password comes from the password setting of the folder.
RegionProfile chooseregion(const QString& programFolder);

}  // namespace gj::app
