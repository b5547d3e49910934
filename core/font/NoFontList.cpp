// A build without a font list (no fontconfig, and not Windows): font files
// convert as everywhere, a family name is refused with a plain message.
#include "core/font/FontFiles.h"

namespace fc {

std::shared_ptr<CanvasFont> detail::OpenFamilyFont(const FontRequest&, bool)
{
    throw Error(NoFontListMessage());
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

}  // namespace fc
