#pragma once
// The longest text or blob (and row) a connection of the program makes or
// reads: past it a statement fails ("string or blob too big") at once,
// instead of setting aside and clearing gigabytes. No value the program
// keeps comes near it (its longest are report definitions and rich-text
// pages); a damaged record, or a function of a query run on outside data,
// may ask for far more. A file with a column SQLite computes as it reads
// (a generated column) is refused when it is opened.
namespace gj::db {

inline constexpr int kMostValueBytes = 32 * 1024 * 1024;

}  // namespace gj::db
