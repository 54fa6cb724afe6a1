#pragma once
// The user-interface face of the Plexor benchmarks: messages to standard error, every question
// answered OK, the output file given up front.

#include <cstdio>
#include <string>

#include "plexor/core/IPlexorUi.h"

namespace plexor::bench {

class QuietUi : public IPlexorUi {
public:
    explicit QuietUi(std::string out = {}) : m_out(std::move(out)) {}
    void ShowMessage(BoxKind, const std::string& text) override { std::fprintf(stderr, "message: %s\n", text.c_str()); }
    bool AskOkCancel(const std::string&) override { return true; }
    bool AskSavePath(const SaveDialogSpec&, std::string& path) override {
        path = m_out;
        return true;
    }
    void PostRunMessage(int, long) override {}

private:
    std::string m_out;
};

}  // namespace plexor::bench
