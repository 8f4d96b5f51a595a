#include "sheet/forms/sheet_window.h"

#include <QHash>
#include <QPointer>
#include <QProgressBar>
#include <QTimer>
#include <QWidget>
#include <memory>

#include "platform/grid/grid_data.h"
#include "platform/ui/messages.h"
#include "platform/ui/progress_bar.h"
#include "project/project_session.h"
#include "project/unit_load.h"
#include "sheet/sheet_layout.h"
#include "sheet/sheet_loader.h"

namespace gj::sheet {

namespace {

// The problems already reported per window, so that a bad layout column is
// told once and not at every unit change.
QHash<const project::ProjectSession*, QString>& reported() {
    static QHash<const project::ProjectSession*, QString> r;
    return r;
}

void loadandreport(project::ProjectSession& session) {
    const QStringList problems = loadunitsheets(session);
    if (problems.isEmpty()) return;
    const QString text = QStringLiteral("以下表格列的计算式不能计算，已显示为空列：\n") + problems.join(QLatin1Char('\n'));
    if (reported().value(&session) == text) return;
    reported().insert(&session, text);
    ui::tell(text, ui::Style::Exclamation);
}

}  // namespace

void installsheetloader(QWidget* window) {
    // The unit loader lays the sheets out through this part, which tells a
    // bad layout column once per window.
    project::unitloadhooks().loadsheets = [](project::ProjectSession& s) {
        loadandreport(s);
        return QStringList();
    };
    QPointer<QWidget> w(window);
    // The main window's bar, looked for again only when the window stands
    // in another one: a pass tells each of its rows (a roll-up, a load),
    // and a search of every widget for each would cost more than the row.
    auto bar = std::make_shared<QPointer<QProgressBar>>();
    loadprogress() = [w, bar](int value, int maximum) {
        if (!w) return;
        QWidget* top = w->window();
        if (!*bar || (*bar)->window() != top) *bar = top ? top->findChild<QProgressBar*>() : nullptr;
        ui::showprogress(*bar, value, maximum);
    };
}

void showunitsheets(QWidget* window, project::ProjectSession& session) {
    // Once the window stands in the main window, so the load can drive the
    // main window's progress bar.
    QPointer<QWidget> w(window);
    project::ProjectSession* s = &session;
    QTimer::singleShot(0, window, [w, s] {
        if (!w || !s->curunit || !s->projectdb) return;
        const grid::GridData* sheet1 = s->window.mstj(1);
        if (sheet1 && sheet1->rowCount() > 2) return;  // the opening loaded them
        project::loadxm(*s);
    });
}

}  // namespace gj::sheet
