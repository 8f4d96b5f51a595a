/*
 * Turns project tools on or off by running tables of rows against the bar model, and copies the
 * tool states a project window asks for into the same model. closecd works out one value per row
 * from its arguments and writes it to each tool of that row; applytoolstates writes the given
 * states as they are. Both write through the bar model, so whichever ran last decides a property
 * they share.
 */
#include "app/tool_states.h"

namespace gj::app {
namespace {

using V = CloseCdRow::Value;
constexpr auto Visible = ToolProperty::Visible;
constexpr auto Enabled = ToolProperty::Enabled;

// Converts as Latin-1, so the names in the tables must stay within that character set.
QStringList names(std::initializer_list<const char*> list) {
    QStringList out;
    for (const char* n : list) out << QString::fromLatin1(n);
    return out;
}

}  // namespace

const QList<CloseCdRow>& closecdcommon() {
    static const QList<CloseCdRow> rows = {
        {names({"miFSave", "miFSaveAs", "miFex", "miFyy", "miFview"}), Enabled, V::On, {}},
        {names({"miFrar", "miFdcwj", "miFdc"}), Visible, V::On, {}},
        {names({"miFdcbs"}), Visible, V::OnInRegionG, {}},
        {names({"miEundo"}), Enabled, V::False, {}},
        {names({"miECut", "miECopy"}), Enabled, V::On, {}},
        {names({"miEPaste"}), Enabled, V::False, {}},
        // 材料二次搬运费 works on any project window, whichever way it came
        // up (not only once a library window has handed the tools back).
        {names({"miEclby"}), Enabled, V::On, {}},
        {names({"miEmove1", "miEmove2", "miEmove3", "miEmove4", "miEbq", "miEfb", "miEsort", "miEtzgcl", "miEgq",
                "miEtzhyt", "miEysjs", "miEgjjs", "miEzcjs"}),
         Visible, V::False, {}},
    };
    return rows;
}

// miEqd has two rows: the first sets it in every band, the second its barTable instance by name.
const QList<CloseCdRow>& closecdfull() {
    static const QList<CloseCdRow> rows = {
        {names({"miEopen", "miEbc"}), Visible, V::On, {}},
        {names({"miEgc"}), Visible, V::False, {}},
        {names({"miEinsert", "miEDelete", "miEzjs"}), Enabled, V::On, {}},
        {names({"miEqd", "miEde", "miEzc"}), Visible, V::On, {}},
        {names({"miESB"}), Visible, V::OnUnlessNoSbf, {}},
        {names({"miEycl", "miEsortqd"}), Visible, V::On, {}},
        {names({"miEqd"}), Visible, V::On, QStringLiteral("barTable")},
        {names({"miEcgjs", "miEtzhyt"}), Visible, V::False, {}},
    };
    return rows;
}

const QList<CloseCdRow>& closecdalways() {
    static const QList<CloseCdRow> rows = {
        {names({"miEcljs", "miEtzzj", "miEbaths", "miEjl", "miEazgcf"}), Visible, V::False, {}},
        {names({"miEex"}), Enabled, V::On, QStringLiteral("barTable")},
        {names({"miEfindde"}), Visible, V::On, QStringLiteral("barTable")},
        {names({"mifycl", "miEbd", "miFmb"}), Enabled, V::On, {}},
    };
    return rows;
}

// With i other than 1 only the middle table and the project-tools flag are left out; the first and
// last tables still run. False rows switch their tools off even when `on` is true, so tools that
// depend on more than an open project must be switched on afterwards.
void closecd(BarModel& bars, int i, bool on, const QString& regioncode, int sbfflag) {
    const auto run = [&](const QList<CloseCdRow>& rows) {
        for (const CloseCdRow& row : rows) {
            bool value = on;
            switch (row.value) {
            case V::On:
                break;
            case V::False:
                value = false;
                break;
            case V::OnInRegionG:
                value = on && regioncode == QLatin1String("G");
                break;
            case V::OnUnlessNoSbf:
                // Skips the whole row, so miESB keeps its present visibility, whereas a false
                // value would hide it.
                if (sbfflag != 0) continue;
                break;
            }
            for (const QString& t : row.tools) {
                if (row.band.isEmpty())
                    bars.set(t, row.property, value);
                else
                    bars.setinband(row.band, t, row.property, value);
            }
        }
    };
    run(closecdcommon());
    if (i == 1) {
        run(closecdfull());
        // The flag is the inverse of `on`: closecd with i = 1 and on = false sets it to true.
        bars.setprojecttoolsoff(!on);
    }
    run(closecdalways());
}

void applytoolstates(BarModel& bars, const project::ToolStates& tools) {
    for (const project::ToolState& t : tools) {
        auto set = [&](ToolProperty p, const QVariant& v) {
            if (t.band.isEmpty())
                bars.set(t.tool, p, v);
            else
                bars.setinband(t.band, t.tool, p, v);
        };
        // Each property is optional: an unset one is not written, so the bar model keeps what it
        // had. A state with only `enabled` leaves visibility and caption alone.
        if (t.visible) set(ToolProperty::Visible, *t.visible);
        if (t.enabled) set(ToolProperty::Enabled, *t.enabled);
        if (t.caption) set(ToolProperty::Caption, *t.caption);
    }
}

}  // namespace gj::app
