#include "platform/ui/progress_bar.h"

#include <QProgressBar>
#include <algorithm>

namespace gj::ui {

void showprogress(QProgressBar* bar, int value, int maximum) {
    if (!bar) return;
    if (value == 0) {
        bar->setValue(0);
        return;
    }
    if (bar->maximum() != maximum) bar->setMaximum(maximum);
    bar->setValue(std::min(value, maximum));
}

}  // namespace gj::ui
