/*
 * Thin layer over the common password reader: the last three functions fix the section, and two of
 * them the key too, then go through passwordsetting, so a lookup rule changed there reaches them
 * all.
 */
#include "app/password_setting.h"

#include "platform/common/password_settings.h"

namespace gj::app {

QString passwordsettingpath(const QString& programFolder) { return common::passwordsettingpath(programFolder); }

QString passwordsetting(const QString& programFolder, const QString& section, const QString& key) {
    return common::passwordsetting(programFolder, section, key);
}

QString librarypassword(const QString& programFolder, const QString& regionfile) {
    // The file name is the key exactly as passed, with no case folding here.
    return passwordsetting(programFolder, QStringLiteral("region"), regionfile);
}

QString supplementpassword(const QString& programFolder) {
    return passwordsetting(programFolder, QStringLiteral("supplement"), QStringLiteral("clk"));
}

QString pricefilepassword(const QString& programFolder) {
    return passwordsetting(programFolder, QStringLiteral("pricefile"), QStringLiteral("vxjg"));
}

}  // namespace gj::app
