#pragma once

#include "pages/PageContext.h"
#include "platform/ControlAction.h"

namespace fahuo {

class StoreModule;

// The maintenance pages over the store module: the buttons of the outbox (page 3), product
// editor (page 4), card-key (page 5) and count-key (page 6) pages, the row clicks of their
// views and the method choice of 组合框_产品方式. The window connects every entry of Actions()
// to the control it names.
class StorePages {
  public:
    StorePages(StoreModule& module, Controls& controls, UserDialogs& dialogs, Clock& clock);

    ControlActions Actions();

  private:
    PageContext context_;
};

}  // namespace fahuo
