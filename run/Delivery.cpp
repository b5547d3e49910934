/*
 * Gives the text to one receiver, chosen by a single IsConnected call: the host gets the page name
 * before the text, and only the clipboard gets the code page.
 */
#include "run/Delivery.h"

#include "core/Text.h"

namespace fc {

std::string PageName(const std::string& canvasFontName)
{
    return IdentifierText(canvasFontName) + "Font.inc";
}

Delivered Deliver(const std::string& text, const std::string& canvasFontName, HostLink& host, Clipboard& clipboard,
                  int codePage)
{
    if (host.IsConnected()) {
        host.SetPageNew(PageName(canvasFontName));
        host.SetPageText(text);
        return Delivered::Host;
    }
    clipboard.SetText(text, codePage);
    return Delivered::Clipboard;
}

}  // namespace fc
