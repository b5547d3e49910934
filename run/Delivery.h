// Handing the finished text over: a new page of the host IDE when one is
// connected through its plug-in library, else the clipboard.
#pragma once

#include <string>

namespace fc {

// The host IDE's plug-in manager, or a stand-in in tests.
class HostLink {
public:
    virtual ~HostLink() = default;
    virtual bool IsConnected() = 0;
    virtual void SetPageNew(const std::string& name) = 0;
    virtual void SetPageText(const std::string& text) = 0;
};
// The qxPluginMgr library the program is linked against.
HostLink& LibraryHostLink();

class Clipboard {
public:
    virtual ~Clipboard() = default;
    // Replaces the clipboard's text with the 8-bit text read in the code
    // page; throws Error("Cannot open clipboard") on failure.
    virtual void SetText(const std::string& text, int codePage) = 0;
};

// The host page's name: the font name as the table's names carry it, then
// "Font.inc" (ArialFont.inc, CourierNewFont.inc).
std::string PageName(const std::string& canvasFontName);

enum class Delivered { Host, Clipboard };
// A new host page holding the text when a host is connected, else the
// clipboard. The text is 8-bit in the code page; the font name is UTF-8.
Delivered Deliver(const std::string& text, const std::string& canvasFontName, HostLink& host, Clipboard& clipboard,
                  int codePage);

}  // namespace fc
