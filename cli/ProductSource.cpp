#include "cli/ProductSource.h"

#include "store/LocalStore.h"

namespace fahuo::cli {

bool ReadProductFromStore(const QString& storePath, const QString& title, ProductRecord* product,
                          QString* error) {
    LocalStore store;
    if (!store.OpenExisting(storePath)) {
        *error = QStringLiteral("%1 不是能用的数据库：%2").arg(storePath, store.LastError());
        return false;
    }
    const auto fields = store.ReadProduct(title);
    if (!fields) {
        *error = QStringLiteral("%2 里没有标题为 %1 的产品").arg(title, storePath);
        return false;
    }
    for (int k = 1; k <= fields->size(); ++k)
        product->setField(k, fields->at(k - 1));
    return true;
}

}  // namespace fahuo::cli
