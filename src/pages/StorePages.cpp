#include "pages/StorePages.h"

#include "pages/MaintenancePages.h"
#include "store/StoreModule.h"

namespace fahuo {

StorePages::StorePages(StoreModule& module, Controls& controls, UserDialogs& dialogs, Clock& clock)
    : context_{module.store(), controls, dialogs, clock,
               [&module](const QString& view) { module.RefreshView(view); }} {}

ControlActions StorePages::Actions() {
    return OutboxPageActions(context_) + ProductEditorActions(context_) +
           CardKeyPageActions(context_) + CountKeyPageActions(context_);
}

}  // namespace fahuo
