#pragma once
// The passwords that older library files carry (the libraries of a region,
// the edition password of the user's supplementary-materials library) are a
// setting of the program folder, never part of the program's source. Our
// SQLite libraries need none; the values are kept for the code that hands a
// library its password. They are never logged or shown.
//
// The setting file, 设置/passwords.ini in the program folder:
//   [region]       one line per region file:   gdsd.sys=...
//   [supplement]   the supplementary library:  clk=...
//   [pricefile]    older price files:          vxjg=...
// Lines starting with # or ; are comments.
#include <QString>

namespace gj::app {

// Path of the setting file inside the program folder.
QString passwordsettingpath(const QString& programFolder);

// The value of key in section; empty when the file, the section or the key
// is missing. Keys are compared exactly, sections without case.
QString passwordsetting(const QString& programFolder, const QString& section, const QString& key);

// The library password of a region file (e.g. "gdsd.sys").
QString librarypassword(const QString& programFolder, const QString& regionfile);
// The edition password of 用户补充/用户补充材料.clk.
QString supplementpassword(const QString& programFolder);
// The password of older price files and adjusted-materials lists; our price
// files carry none, so nothing reads it to open a file.
QString pricefilepassword(const QString& programFolder);

}  // namespace gj::app
