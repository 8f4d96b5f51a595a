#pragma once
// The passwords and keys that other programs' files carry are a setting of
// the program folder (设置/passwords.ini), never part of the program's
// source, and are never logged or shown. This is the reader of that file;
// app/password_setting.h names the library passwords, and the importers
// ask here for the key of the file format they read.
//
// The file: "[section]" lines, then "key=value" lines; lines starting with
// # or ; are comments.
#include <QString>

namespace gj::common {

// Path of the setting file inside the program folder.
QString passwordsettingpath(const QString& programFolder);

// The value of key in section; empty when the file, the section or the key
// is missing. Keys are compared exactly, sections without case.
QString passwordsetting(const QString& programFolder, const QString& section, const QString& key);

}  // namespace gj::common
