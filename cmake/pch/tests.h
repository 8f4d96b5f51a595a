// What the test programs share: GoogleTest, Qt Widgets and Qt Test.
#pragma once
#include "widgets.h"

#include <QtTest>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
