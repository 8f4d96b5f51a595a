#pragma once
// Folder tools/: the auxiliary tools (site transport values for now).
// Calls calc/; the tool windows and generators are reached through
// command_hooks.h.
//
// The numbers of the current automatic site-transport run: what the rules'
// conditions read by name. The site-transport generator sets them before it
// evaluates its rules; all are 0 before the first run.
#include "calc/transport_values.h"

#include <QHash>
#include <QString>
#include <QStringList>

namespace gj::tools {

class SiteTransportValues : public calc::TransportValueProvider {
public:
    SiteTransportValues();

    // The 22 names, in a fixed order: 基数, 重量, the weights, the loads, the
    // masses and the distances per carrier.
    static const QStringList& names();

    // The value by name; none for a name that is not one of the 22.
    std::optional<double> transportValue(const QString& name) const override;
    // Sets one value; false (and nothing changes) for an unknown name.
    bool set(const QString& name, double value);
    // Back to 0 everywhere.
    void reset();

private:
    QHash<QString, double> m_values;
};

}  // namespace gj::tools
