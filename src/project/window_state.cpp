/*
 * Builds a window's grids up front in the constructor, so mstj(n) gives null only for a number
 * outside the range.
 */
#include "project/window_state.h"

namespace gj::project {

ProjectWindowState::ProjectWindowState() {
    for (auto& g : m_grids) g = std::make_unique<grid::GridData>(1, 2, 1, 1);
    m_msbb = std::make_unique<grid::GridData>(1, 1, 1, 1);
}

ProjectWindowState::~ProjectWindowState() = default;

grid::GridData* ProjectWindowState::mstj(int n) const {
    return n >= 0 && n < kGridCount ? m_grids[size_t(n)].get() : nullptr;
}

}  // namespace gj::project
