#pragma once
// One parameter through a :TEST echo query: the reply, or the queued error.
#include "tests/orbitrax/KestrelSrc/KestrelFixture.h"

#include <gtest/gtest.h>

namespace kestrel::fixture {

struct DtoCase {
    std::string input;
    std::string reply; // empty when an error is expected
    int code = 0;
    std::string text = {}; // table text "," message
};

inline void checkEcho(const char* query, const std::vector<DtoCase>& cases)
{
    for (const DtoCase& c : cases) {
        Session s;
        const auto r = s.send(std::string(query) + " " + c.input);
        const auto errs = s.errors();
        if (c.code == 0) {
            EXPECT_EQ(r, std::vector<std::string>{c.reply}) << c.input;
            EXPECT_TRUE(errs.empty()) << c.input << " -> " << (errs.empty() ? "" : errs[0].second);
        } else {
            EXPECT_TRUE(r.empty()) << c.input;
            ASSERT_EQ(errs.size(), 1u) << c.input;
            EXPECT_EQ(errs[0].first, c.code) << c.input;
            EXPECT_EQ(errs[0].second, c.text) << c.input;
        }
    }
}

} // namespace kestrel::fixture
