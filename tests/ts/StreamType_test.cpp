/*
 * Walks the stream types by number and compares names, labels and the standard flag, then does the
 * same for numbers outside the list.
 */
#include "ts/StreamType.h"

#include <gtest/gtest.h>

namespace {

TEST(StreamType, NamesAndLabels) {
    const char* names[] = {"MPEG2", "DVB", "ARIB", "ATSC", "M-TMCC", "S-TMCC", "NON TS", "ISDB-T", "PartialTS"};
    for (int n = 0; n < ts::kStreamTypeCount; ++n) {
        const auto t = static_cast<ts::StreamType>(n);
        EXPECT_STREQ(ts::StreamTypeName(t), names[n]);
        EXPECT_EQ(ts::StreamTypeLabel(t), names[n]);
        EXPECT_EQ(ts::IsStandard(t), n <= 3);
    }
    // 9 is the first number past the names above; without a name, the label falls back to the
    // number, "#9".
    for (int n : {-1, 9, 300}) {
        EXPECT_EQ(ts::StreamTypeName(static_cast<ts::StreamType>(n)), nullptr);
        EXPECT_EQ(ts::StreamTypeLabel(static_cast<ts::StreamType>(n)), "#" + std::to_string(n));
        EXPECT_FALSE(ts::IsStandard(static_cast<ts::StreamType>(n)));
    }
}

}  // namespace
