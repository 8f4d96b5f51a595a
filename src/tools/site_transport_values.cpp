/*
 * Keeps one number under each of a fixed set of names: reset() fills the table from names(), and
 * the other methods only look entries up, so that list alone decides which names exist.
 */
#include "tools/site_transport_values.h"

namespace gj::tools {

SiteTransportValues::SiteTransportValues() { reset(); }

const QStringList& SiteTransportValues::names() {
    static const QStringList list{
        QStringLiteral("基数"),       QStringLiteral("重量"),
        // weights per carrier
        QStringLiteral("人力重量"),   QStringLiteral("汽车重量"),   QStringLiteral("拖拉机重量"),
        QStringLiteral("船舶重量"),   QStringLiteral("索道重量"),   QStringLiteral("索道安装重量"),
        // loads
        QStringLiteral("汽车装量"),   QStringLiteral("拖拉机装量"), QStringLiteral("船舶装量"),
        // masses
        QStringLiteral("人力质量"),   QStringLiteral("汽车质量"),   QStringLiteral("拖拉机质量"),
        QStringLiteral("船舶质量"),   QStringLiteral("索道质量"),
        // distances
        QStringLiteral("人力运距"),   QStringLiteral("汽车运距"),   QStringLiteral("拖拉机运距"),
        QStringLiteral("船舶运距"),   QStringLiteral("索道运距"),   QStringLiteral("索道安装运距")};
    return list;
}

std::optional<double> SiteTransportValues::transportValue(const QString& name) const {
    const auto it = m_values.constFind(name);
    // A known name still at 0 gives 0.0, not nullopt, so callers can tell it from an unknown one.
    if (it == m_values.constEnd()) return std::nullopt;
    return *it;
}

bool SiteTransportValues::set(const QString& name, double value) {
    // find() rather than operator[], which would insert an unknown name.
    const auto it = m_values.find(name);
    if (it == m_values.end()) return false;
    *it = value;
    return true;
}

void SiteTransportValues::reset() {
    m_values.clear();
    // Without these zero entries set() would refuse every name.
    for (const QString& n : names()) m_values.insert(n, 0.0);
}

}  // namespace gj::tools
