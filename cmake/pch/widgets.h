// The engine headers and Qt Widgets, for the forms and the program.
#pragma once
#include "engine.h"

#include <QtWidgets>
