#pragma once
// The quantities of the current automatic site-transport run, as the
// condition evaluator reads them. The calculation engine only sees this
// interface; the site-transport generator keeps the values and the project
// window's session hands them over, so the engine never depends on the tools.
#include <QString>
#include <optional>

namespace gj::calc {

class TransportValueProvider {
public:
    virtual ~TransportValueProvider() = default;
    // The value of a site-transport quantity by its name (基数, 汽车运距 ...);
    // no value when the name is not one of them.
    virtual std::optional<double> transportValue(const QString& name) const = 0;
};

}  // namespace gj::calc
