/*
 * Paints the view's icons at run time from a table of labels and colours, so no picture files are
 * needed.
 */
#include "plexor/ui/qt/PlexorIcons.h"

#include <QPainter>
#include <QPixmap>

namespace plexor::ui::qt {

namespace {

struct Look {
    const char* label;
    QColor colour;
};

// By image-list pair: configuration (mode 1), TS, configuration (mode 2), (mode 4), (mode 3).
const Look kLooks[] = {
    {"M", QColor(0x2E, 0x6D, 0xB4)}, {"TS", QColor(0x3C, 0x8D, 0x40)}, {"D", QColor(0xB4, 0x5F, 0x06)},
    {"MS", QColor(0x6A, 0x3D, 0x9A)}, {"S", QColor(0x00, 0x83, 0x8F)},
};

QPixmap Paint(const Look& look, bool selected) {
    QPixmap pm(48, 48);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor fill = selected ? look.colour.darker(150) : look.colour;
    p.setBrush(fill);
    p.setPen(QPen(selected ? Qt::yellow : fill.darker(130), 2));
    p.drawRoundedRect(QRectF(3, 3, 42, 42), 8, 8);
    p.setPen(Qt::white);
    QFont f("Arial");
    // A second character means a longer label: "TS" gets 17 pixels to fit the box, "M" gets 24.
    f.setPixelSize(look.label[1] ? 17 : 24);
    f.setBold(true);
    p.setFont(f);
    p.drawText(QRect(3, 3, 42, 42), Qt::AlignCenter, look.label);
    return pm;
}

}  // namespace

QIcon PlexorIcon(int index) {
    // Two neighbouring indices share a look: 6 and 7 both give entry 3, "MS". The modulo wraps 10
    // back to "M".
    const Look& look = kLooks[(index / 2) % 5];
    QIcon icon;
    // An odd index is already the selected form, so both icon modes then show the same picture.
    icon.addPixmap(Paint(look, index % 2 == 1), QIcon::Normal);
    icon.addPixmap(Paint(look, true), QIcon::Selected);
    return icon;
}

}  // namespace plexor::ui::qt
