/*
 * Forwards the HostLink calls to the C functions in qxPluginMgr.h, through a single static
 * LibraryLink that callers share and do not own.
 */
#include "run/Delivery.h"
#include "qxPluginMgr.h"

namespace fc {
namespace {

class LibraryLink final : public HostLink {
public:
    bool IsConnected() override { return ::IsConnected() != 0; }
    void SetPageNew(const std::string& name) override { ::SetPageNew(name.c_str()); }
    void SetPageText(const std::string& text) override { ::SetPageText(text.c_str()); }
};

}  // namespace

HostLink& LibraryHostLink()
{
    static LibraryLink link;
    return link;
}

}  // namespace fc
