#pragma once
// Byte counts as the instrument writes them: a free-space or buffer size with its unit ("1.50 KB",
// "100 GB"), and a file size with the digit grouping of the user's locale ("1,536").

#include <cstdint>
#include <string>

// 2^50 and up "PB", 2^40 "TB", 2^30 "GB", 2^20 "MB", 1024 "KB", else "%.0f bytes"; the number is written
// with no decimals from 100 on, one from 10 on, else two.
std::string SizeText(uint64_t bytes);

// The count without decimals, grouped as the locale groups digits (the C locale groups by three with ",").
std::string GroupedNumber(uint64_t value);
