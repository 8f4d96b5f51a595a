// Headers nearly every engine source includes, compiled once per library
// (target_precompile_headers): Qt Core and Gui, and the standard library.
#pragma once
#include <QtCore>
#include <QtGui>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>
