/*
 * Runs a library search for the keyword typed in a combo box, first recording a new keyword in the
 * box.
 */
#include "prices/forms/library_search_box.h"

#include <QComboBox>

#include "platform/ui/messages.h"
#include "prices/library_search.h"

namespace gj::prices {

bool searchfrombox(project::ProjectSession& session, QComboBox* box) {
    if (!box) return false;
    const QString keyword = box->currentText();
    if (keyword.isEmpty()) {
        ui::tell(kNeedKeyword, ui::Style::Information);
        return false;
    }
    QString tag = box->property("tag").toString();
    QStringList added;
    if (addsearchkeyword(tag, added, keyword)) {
        box->setProperty("tag", tag);
        box->addItems(added);
        // addItems selects the first entry when the list was empty, which would replace the typed
        // text.
        box->setCurrentText(keyword);
    }
    return searchlibrary(session, keyword);
}

}  // namespace gj::prices
