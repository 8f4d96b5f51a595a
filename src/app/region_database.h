#pragma once
// The region database as the start-up, the quick wizard and the recent
// files reach it; it lives in platform/common, where the engines read it too.
#include "platform/common/region_database.h"

namespace gj::app {

using common::closesystemdb;
using common::setsystemdb;
using common::systemdb;

}  // namespace gj::app
