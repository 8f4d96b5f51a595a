#pragma once
// The transport and miscellaneous cost (运杂费) of materials, as the dialog
// Frmyfjs keeps it in three grids: materials (yfjs), their delivery places
// with a share in percent (yfjs1, keyed by the material's code) and each
// place's routes with a distance and a rate expression (yfjs2, keyed by the
// place's stid). A route's amount is its expression times its distance
// (jsbl); a material's unit transport cost is the sum over its places and
// routes of amount × share ÷ 100 (unitfreight). Every edit is written at
// once; closing writes each material's cost into dwyf of the price list and
// the summary and, under a material price formula, its market price.
//
// The grids: last fixed row the field names (hidden), the stid last
// (hidden), field i of the query in column i (column 0 fixed).
#include <QString>
#include <array>
#include <memory>

#include "platform/grid/grid_data.h"

namespace gj::project {
class ProjectSession;
}

namespace gj::prices {

class FreightCalculator {
public:
    explicit FreightCalculator(project::ProjectSession& session);
    ~FreightCalculator();

    // mstj(0) materials, (1) places, (2) routes.
    grid::GridData& grid(int k) { return *m_grids.at(size_t(k)); }
    // Column of the unit transport cost (运杂费) in the material grid.
    static constexpr int kCostColumn = 12;

    // Load: the merged captions, the materials, the places of the first
    // material and the routes of its first place.
    void load();
    // loadfreightgrid(k, key): grid k filled again (places of a material
    // code, routes of a place key); an empty code or a key that is no
    // number leaves it empty.
    void loadfreightgrid(int k, const QString& key);
    // A current-row change of grid k (0 or 1): the places of the material,
    // then the routes of the place.
    void rowchange(int k);
    // After an edit of (row, col) of grid k whose text was oldtext.
    void afteredit(int k, int row, int col, const QString& oldtext);
    // The current material's cost from its places and routes, stored and
    // shown; nothing without a material code.
    void unitfreight();
    // 增加 and 删除 of grid k's bar; messages as information boxes.
    void addfreightrow(int k);
    void deletefreightrow(int k);
    // Closing: dwyf of the price list and summary, formula prices, the
    // summary grid's category shown again.
    void close();

private:
    QString currentkey(int k) const;   // the stid of the current row
    QString currentcode() const;       // the current material's code
    bool hasdatarows(int k) const;
    void emptygrid(int k);

    project::ProjectSession& m_session;
    std::array<std::unique_ptr<grid::GridData>, 3> m_grids;
};

}  // namespace gj::prices
