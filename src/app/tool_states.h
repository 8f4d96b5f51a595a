#pragma once
// MDIForm1.closecd: switches the project-dependent tools of the main window
// on or off. Three tables of rows, each setting one property of its tools:
// the common part, the part that only the full set (i = 1) applies, and the
// part applied in every case. A row naming a band sets that band's instance
// only; the others set the tool in every band.
#include <QList>
#include <QString>
#include <QStringList>

#include "app/bar_model.h"
#include "project/tab_rules.h"

namespace gj::app {

struct CloseCdRow {
    enum class Value {
        On,              // the value of `on`
        False,           // always false
        OnInRegionG,     // on when the region code is "G", else false
        OnUnlessNoSbf,   // on, but the row is skipped when productflags(10) is set
    };
    QStringList tools;
    ToolProperty property = ToolProperty::Visible;
    Value value = Value::On;
    QString band;  // empty: every band
};

const QList<CloseCdRow>& closecdcommon();
const QList<CloseCdRow>& closecdfull();
const QList<CloseCdRow>& closecdalways();

// i = 1 applies the full set, any other value the common part only.
// regioncode and sbfflag (productflags(10)) come from the start-up state.
void closecd(BarModel& bars, int i, bool on, const QString& regioncode, int sbfflag);

// The states a project window asks for its tools, kept in the bar model: a
// state for a band sets the tool there, one without band in every band. So
// closecd later finds the tools as the window left them.
void applytoolstates(BarModel& bars, const project::ToolStates& tools);

}  // namespace gj::app
