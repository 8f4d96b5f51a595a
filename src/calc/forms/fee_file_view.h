#pragma once
// The fee-file lists of the project window: ListView1 (the sub-item fee
// programs, beside the fee-program grid) and ListView2 (the fee summary
// files, beside the fee-summary grid). Each item keeps its fylist id as
// Qt::UserRole data.
#include "calc/fee_files.h"

class QWidget;

namespace gj::calc {

// Refills the two lists found under `window` (a missing list is passed
// over). ListView1 is emptied and, with programs, gets one item per program
// with the first selected; ListView2 gets the summary files with the first
// ("默认取费" or its new name) selected.
void showfeefilelists(QWidget* window, const FeeFileLists& lists);

}  // namespace gj::calc
