/*
 * Turns a typed access word into a library level, and a level into a window caption. The word is
 * tested against both stored hashes, and System wins when it fits both. The captions fall back to
 * the plain library name for any other level.
 */
#include "libraries/library_levels.h"

#include "project/password.h"

namespace gj::libraries {

namespace {
// A setting that ispasswordhash rejects matches no word at all; verifypassword is not called for
// it.
bool matches(const QString& stored, const QString& typed) {
    return project::ispasswordhash(stored) && project::verifypassword(stored, typed);
}
}  // namespace

LibraryLevel LibraryLevels::level(const QString& typed) const {
    if (typed.isEmpty()) return LibraryLevel::None;
    // Both are checked, so the time does not tell which word was near.
    const bool system = matches(systemhash, typed);
    const bool user = matches(userhash, typed);
    if (system) return LibraryLevel::System;
    if (user) return LibraryLevel::User;
    return LibraryLevel::None;
}

QString quotalevelcaption(LibraryLevel level) {
    switch (level) {
    case LibraryLevel::System: return QStringLiteral("定额库-系统管理");
    case LibraryLevel::User: return QStringLiteral("定额库-用户管理");
    default: return QStringLiteral("定额库");
    }
}

QString pricelevelcaption(LibraryLevel level) {
    switch (level) {
    case LibraryLevel::System: return QStringLiteral("价格库-系统管理");
    case LibraryLevel::User: return QStringLiteral("价格库-用户管理");
    default: return QStringLiteral("价格库");
    }
}

}  // namespace gj::libraries
