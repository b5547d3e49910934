// Where a delivered table goes in the window model's tests that do not look
// at the host IDE: a host that is never connected, so every table goes to a
// clipboard that keeps the text it was given.
#pragma once

#include "run/Delivery.h"

#include <string>

namespace fc::test {

struct NoHost : HostLink {
    bool IsConnected() override { return false; }
    void SetPageNew(const std::string&) override {}
    void SetPageText(const std::string&) override {}
};

struct KeptClipboard : Clipboard {
    std::string text;
    void SetText(const std::string& t, int) override { text = t; }
};

}  // namespace fc::test
