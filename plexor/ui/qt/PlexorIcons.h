#pragma once
// The view's image list: five 48 x 48 pictures, each with its selected form (indices 0 to 9: the
// configuration of mode 1, a TS, the configuration of mode 2, of mode 4, of mode 3).

#include <QIcon>

namespace plexor::ui::qt {

// The icon of an image-list index (its selected form shows when the item is selected).
QIcon PlexorIcon(int index);

}  // namespace plexor::ui::qt
