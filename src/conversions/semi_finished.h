#pragma once
// Semi-finished products (mixes such as concrete and mortar) described in
// the quota library by a type (BcpType) and up to four dimensions
// (BcpSpecName) with their options (BcpSpecOption); each product
// (BcpSpecStr) has a string (SpecStr) of "name=option;" per dimension.
// ProductChain is the walk the user makes through them: the type, then one
// option per dimension, each level preselected from the SpecStr of
// the product being replaced. A product is matched after level 1 and after
// the type's last dimension, so types of one to four dimensions are found.
//
// exchangeproduct replaces the product of one item (the rule-driven
// conversion dialog); exchangeallproducts changes the mixing method of
// every product line of the project (半成品智能换算).
#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <array>

namespace gj::db {
class Database;
}
namespace gj::project {
class ProjectSession;
}

namespace gj::conversions {

struct ChainLevel {
    QString name;         // the dimension (the frame's caption)
    QStringList options;  // the option buttons
    int chosen = -1;      // the ticked button
    QString tag;          // name "=" option ";" of the ticked button
    bool visible = false;
};

class ProductChain {
public:
    // The product types of `lib`, in Sno order; nothing chosen.
    void loadtypes(db::Database* lib);

    // The SpecStr of the product being replaced; the buttons
    // whose pair occurs in it are preselected.
    QString reference;

    QStringList types;
    int chosentype = -1;
    int dimensions = 0;  // of the chosen type, at most four
    std::array<ChainLevel, 4> levels;

    // The product chosen: its code and "code\name size"; kept when a
    // choice matches no product.
    QString chosencode;
    QString chosenlabel;
    QString chosentypename() const { return types.value(chosentype); }

    // A click on type button `index`: the dimensions of the type, level 1
    // rebuilt, its preselected button ticked (and so on down the chain).
    void choosetype(db::Database* lib, int index);
    // A click on button `index` of level `level` (0-based).
    void chooseoption(db::Database* lib, int level, int index);
    // The type button whose caption is `type`; -1 when none.
    int typeindex(const QString& type) const { return types.indexOf(type); }

private:
    void buildlevel(db::Database* lib, int level);
    int preselected(const ChainLevel& l) const;
    void match(db::Database* lib, const QString& specstr);
};

// A product of the library (BcpSpecStr) by its code.
struct Product {
    QString code, type, name, size, specstr;
};
bool findproduct(db::Database* lib, const QString& code, Product* out);

// The name of the concrete mixing machine (MC of the first BSLBMC record).
QString mixername(db::Database* lib);

inline const QString kPlantFee = QStringLiteral("固定预制厂使用费");
inline const QString kToReadyMix = QStringLiteral("采用商品砼!是否将相关砼搅拌机械及固定预制厂使用费消耗量设置为0!");
inline const QString kFromReadyMix = QStringLiteral("采用非商品砼!是否将相关砼搅拌机械及固定预制厂使用费消耗量还原!");

struct ProductExchange {
    bool exchanged = false;
    QString name;  // mc and xhgg of the new product, for the marks
    QString size;
};

// Replaces product `oldcode` of item `id` by `newcode` (the library's price
// list record): the line gets the new product and the mark "换"; a change
// to or from a ready-mixed product ("商品" in the name) asks whether the
// mixer and plant-fee lines are zeroed (their consumption kept in note) or
// restored. Nothing when the codes are equal, oldcode is empty, or the new
// product or the item's line is missing. The sheet marks are the caller's.
ProductExchange exchangeproduct(project::ProjectSession& session, qint64 id, const QString& oldcode,
                                const QString& newcode);

// 半成品智能换算: every product line of the project (mixes, lines marked
// "换", main materials) whose product is of type `typeindex` of the chain
// takes the product with mixing method `method` (level-1 button) and, at
// the other levels, its own options where the type has them. On a change
// to ready-mix the mixer line is zeroed with `zeromixer`, the plant-fee
// line with `zeroplant` (old consumption kept in note); back from it both
// are restored from a numeric note. Items changed are marked unpriced; when
// any line changed the current sheet is rolled up, recalculation flag 1 is
// cleared and the lower tab refreshed. Returns the lines exchanged.
int exchangeallproducts(project::ProjectSession& session, int typeindex, int method, bool zeromixer, bool zeroplant);

}  // namespace gj::conversions
