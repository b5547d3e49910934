// A build without a font list (no fontconfig, and not Windows): font files
// convert as everywhere, a family name is refused with a plain message.
#include "core/font/FontFiles.h"

namespace fc {

namespace {

std::shared_ptr<CanvasFont> Open(const FontRequest& request, bool fresh)
{
    detail::CheckSize(request);
    if (request.file.empty()) throw Error(NoFontListMessage());
    detail::Located where;
    where.file = request.file;
    return detail::OpenFileFont(request, where, fresh);
}

} // namespace

std::shared_ptr<CanvasFont> OpenFont(const FontRequest& request)
{
    return Open(request, false);
}

std::shared_ptr<CanvasFont> OpenFontUncached(const FontRequest& request)
{
    return Open(request, true);
}

bool HasFontList()
{
    return false;
}

std::string NoFontListMessage()
{
    return "This build has no font list: fonts cannot be looked up by name; give a font file instead";
}

std::vector<std::string> FontList()
{
    throw Error(NoFontListMessage());
}

ServedFont ServedFamily(const std::string&, FontStyle)
{
    throw Error(NoFontListMessage());
}

const std::vector<std::string>& MetricCompatibleFamilies(const std::string&)
{
    static const std::vector<std::string> none;
    return none;
}

} // namespace fc
