/*
 * Builds one window's library state with its five chapter trees allocated but empty, and derives
 * the guide table's name from the bill library key.
 */
#include "libraries/library_state.h"

namespace gj::libraries {

LibraryState::LibraryState()
    : quotachapters(std::make_unique<LibraryTree>()),
      pricechapters(std::make_unique<LibraryTree>()),
      billchapters(std::make_unique<LibraryTree>()),
      mainmatchapters(std::make_unique<LibraryTree>()),
      equipmentchapters(std::make_unique<LibraryTree>()) {}

LibraryState::~LibraryState() = default;
// Moving hands over the tree pointers and leaves them null in the source, which must not be used
// as a state until it is assigned again.
LibraryState::LibraryState(LibraryState&&) noexcept = default;
LibraryState& LibraryState::operator=(LibraryState&&) noexcept = default;

// The flag decides, not the number: key 3 gives DYB_3 only while hasquotalibkey is set.
QString LibraryState::guidetable() const {
    if (!hasquotalibkey) return {};
    return QStringLiteral("DYB_") + QString::number(quotalibkey);
}

}  // namespace gj::libraries
