#include "app/ControlDefaults.h"

#include "app/ControlTable.h"

namespace fahuo {

void SetControlDefaults(Controls& controls) {
    for (const ControlSpec& spec : WindowControls()) {
        const QString name = QString::fromUtf8(spec.name);
        if (name.isEmpty())
            continue;
        const QString text = QString::fromUtf8(spec.text);
        switch (spec.kind) {
            case ControlKind::Check:
                controls.SetTicked(name, spec.flags & kTicked);
                break;
            case ControlKind::Combo:
                if (const QString items = QString::fromUtf8(spec.items); !items.isEmpty())
                    controls.SetItems(name, items.split(QLatin1Char('|')));
                controls.SetText(name, text);
                break;
            case ControlKind::Edit:
                controls.SetText(name, spec.flags & kPlaceholder ? QString() : text);
                break;
            case ControlKind::Memo:
            case ControlKind::Label:
            case ControlKind::Group:
                controls.SetText(name, text);
                break;
            default:
                break;
        }
    }
}

}  // namespace fahuo
