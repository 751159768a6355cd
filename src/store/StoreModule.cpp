#include "store/StoreModule.h"

namespace fahuo {

StoreModule::StoreModule(Clock& clock) : store_(&clock) {
    for (const QString& name : ViewNames())
        models_.append(new StoreTableModel(store_, name));
}

StoreModule::~StoreModule() {
    // The models read through the store's connection; they go first.
    qDeleteAll(models_);
}

StoreOpened StoreModule::Open(const QString& dataDir) {
    // The delivery journal's tables join any store, old or new; a store that cannot take them
    // (read-only) still opens, and the deliveries then refuse to run without their memory.
    // Nothing is added to a store the program keeps its hands off.
    if (store_.Open(dataDir) && store_.WritesWithheld().isEmpty())
        DeliveryJournal::EnsureTables(store_);
    for (StoreTableModel* m : models_)
        m->Refresh();
    return {store_.Access()};
}

StoreResult StoreModule::RemoveForeignSql() {
    const StoreResult removed = store_.RemoveForeignSql();
    if (removed && store_.WritesWithheld().isEmpty())
        DeliveryJournal::EnsureTables(store_);
    for (StoreTableModel* m : models_)
        m->Refresh();
    return removed;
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

}  // namespace fahuo
