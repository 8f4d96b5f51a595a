#pragma once
// The version check (Forgy.sj): the service's version file is fetched into
// the program folder; a good one becomes 版本信息.txt, which feeds the
// notice window, the service addresses and the upgrade offer. Mode 0 runs
// silently at start; mode 1 is the help tool 在线软件升级 and reports what
// it finds. Versions are compared number by number.
#include <QString>
#include <QStringList>

#include "app/online_service.h"

namespace gj::app {

struct ProductConfig;

// The last good version file, kept in the program folder between runs.
inline const QString kVersionInfoFile = QStringLiteral("版本信息.txt");
// The splash form's version label as designed.
inline const QString kDesignVersionLabel = QStringLiteral("版本:V5.07");
// At most this many items of a version file are read.
constexpr int kVersionFileItems = 30;

// A version file, items by position.
struct VersionFile {
    QString version;      // 1: "V" and the version number
    QString note;         // 2: date or short description of the update
    QString package;      // 3: the upgrade package, an http or https address, else empty
    QString downloadurl;  // 4: a new downloadurl, an http or https address, else empty
    QString chatlink;     // 5: a new chatlink, an http or https address, else empty
    QString notice;       // 7 to 30: each item without "=" and a line break
};

VersionFile readversionitems(const QStringList& items);

// The number part of a version text: what follows its first "V" (either
// case, as the configuration arrives lower-cased), trimmed; empty without.
QString versionnumber(const QString& text);
// Compares two version numbers part by part ("." between the parts), each
// part by the number its digits begin with; a missing part counts 0.
// Negative, 0 or positive as a is lower, equal or higher.
int compareversions(const QString& a, const QString& b);

// The splash form's version label: the configured one, else as designed.
QString splashversionlabel(const ProductConfig& config);

// The version file's address: downloadurl + "/09/" + versionfilename (the
// region's version file when none is configured).
QUrl versionfileurl(const AppState& state);

// Forgy.sj(mode).
void sj(int mode, const OnlineContext& ctx);

}  // namespace gj::app
