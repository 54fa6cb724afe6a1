#pragma once
// The texts of the tree's items, which the batch face prints too: a configuration as
// "TMCC : order, start, end, duration" and each of its TS as "TS<n> : duration, file, slots, TS ID".

#include <string>

#include "plexor/core/CTmccElement.h"

namespace plexor::ui {

std::string TmccItemText(const CTmccElement& tmcc);
// `number` counts the configuration's TS from 1 in lane order.
std::string TsItemText(int number, const CTsElement& ts);
std::string FileNameOf(const std::string& path);

}  // namespace plexor::ui
