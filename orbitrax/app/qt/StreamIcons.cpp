/*
 * Draws the stream tree's icons on first request and keeps them in a cache keyed by the even icon
 * number. A request is rounded down to its even number, looked up in the cache, then in the table,
 * and falls back to the question mark. Since the icons are pixmaps, the first call must come after
 * the Qt application object exists.
 */
#include "orbitrax/app/qt/StreamIcons.h"

#include <QFont>
#include <cstring>
#include <QHash>
#include <QPainter>
#include <QPixmap>

namespace {

struct Look {
    int number;
    const char* tag;
    QRgb colour;
};

// Odd numbers are the selected forms of the even ones before them: they look the same here.
constexpr Look kLooks[] = {
    {2, "T", 0x5b7fa6},   {4, "P", 0x3f9f4f},   {6, "V", 0x3469c9},   {8, "A", 0xd9822b},  {10, "C", 0x2aa8b0},
    {12, "?", 0x707070},  {14, "D", 0x8a6bbf},  {16, "E", 0xa0622d},  {18, "M", 0xa0622d}, {20, "!", 0xd03030},
    {22, "G", 0x905050},  {24, "N", 0x4f8f8f},  {26, "0", 0x555555},  {28, "A+", 0xd9822b}, {30, "t", 0x6f7f2f},
    {32, "S", 0x8a6bbf},  {34, "R", 0x5b7fa6},  {36, "TS", 0x2f6fbf}, {38, "NT", 0x7f7f7f}, {42, "C!", 0xd03030},
    {44, "C", 0x2aa8b0},  {46, "CA", 0x5b7fa6}, {48, "DS", 0x8a6bbf}, {50, "V", 0x8f2f2f}, {52, "A", 0x8f2f2f},
    {54, "A+", 0x8f2f2f}, {56, "D", 0x8f2f2f},  {58, "DS", 0x8f2f2f}, {60, "S", 0x8f2f2f}, {62, "T", 0x8f2f2f},
    {64, "IT", 0x2f8f5f},
};

QIcon Draw(const Look& look, bool scrambled) {
    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    // QColor takes an QRgb as opaque, so the table's colours need no alpha byte.
    p.setBrush(QColor(look.colour));
    p.setPen(scrambled ? QPen(QColor(0xffd000), 2) : QPen(QColor(0xe0e0e0), 1));
    p.drawRoundedRect(QRectF(2, 2, 28, 28), 5, 5);
    QFont font("DejaVu Sans");
    font.setBold(true);
    font.setPixelSize(std::strlen(look.tag) > 1 ? 12 : 16);
    p.setFont(font);
    p.setPen(Qt::white);
    p.drawText(QRect(0, 0, 32, 32), Qt::AlignCenter, look.tag);
    return QIcon(pixmap);
}

}  // namespace

QIcon StreamIcon(int number) {
    static QHash<int, QIcon> cache;
    // For example 7 becomes 6 and shares its cache entry.
    const int even = number % 2 ? number - 1 : number;
    if (auto it = cache.find(even); it != cache.end()) return *it;
    for (const Look& look : kLooks) {
        if (look.number != even) continue;
        // Numbers 50 to 62 get the thicker yellow border of scrambled streams.
        return cache[even] = Draw(look, even >= 50 && even <= 62);
    }
    // The fallback is found by position, so the "?" entry must stay sixth in the table. It is
    // cached under the requested number.
    return cache[even] = Draw(kLooks[5], false);  // unknown: the "?" icon
}
