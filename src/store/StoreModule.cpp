#include "store/StoreModule.h"

#include "store/MaintenancePages.h"
#include "store/PageContext.h"

namespace fahuo {

StoreModule::StoreModule(Controls& controls, UserDialogs& dialogs, Clock& clock)
    : store_(&clock), controls_(controls), dialogs_(dialogs), clock_(clock) {
    for (const QString& name : ViewNames())
        models_.append(new StoreTableModel(store_, name));
    context_ = std::make_unique<PageContext>(PageContext{
        store_, controls_, dialogs_, clock_, [this](const QString& v) { RefreshView(v); }});
}

StoreModule::~StoreModule() {
    // The models read through the store's connection; they go first.
    qDeleteAll(models_);
}

StoreOpened StoreModule::Open(const QString& dataDir) {
    // The delivery journal's tables join any store, old or new; a store that cannot take them
    // (read-only) still opens, and the deliveries then refuse to run without their memory.
    if (store_.Open(dataDir))
        DeliveryJournal::EnsureTables(store_);
    for (StoreTableModel* m : models_)
        m->Refresh();
    return {store_.Access()};
}

StoreTableModel* StoreModule::ViewModel(const QString& viewName) {
    for (StoreTableModel* m : models_) {
        if (m->viewName() == viewName)
            return m;
    }
    return nullptr;
}

void StoreModule::RefreshView(const QString& viewName) {
    if (StoreTableModel* m = ViewModel(viewName))
        m->Refresh();
}

ControlActions StoreModule::Actions() {
    return OutboxPageActions(*context_) + ProductEditorActions(*context_) +
           CardKeyPageActions(*context_) + CountKeyPageActions(*context_);
}

}  // namespace fahuo
