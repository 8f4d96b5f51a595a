#pragma once
// The formula windows the main window's commands open. Filled by the window
// that shows them; an empty slot makes its command do nothing.
//
// Hooks that remain, and what fills each: frmjsq the calculator window
// (forms/frmjsq) and forgs the graphic formula window (forms/forgs), both
// installed by the main window.
#include <functional>

namespace gj::calc {

struct CommandHooks {
    std::function<void()> frmjsq;  // 表达式计算器, modeless
    std::function<void()> forgs;   // 图形公式计算, modal
};

CommandHooks& commandhooks();
void resetcommandhooks();

}  // namespace gj::calc
