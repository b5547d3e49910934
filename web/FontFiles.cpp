#include "web/FontFiles.h"

namespace fc::web {

FontFiles& Fonts()
{
    static FontFiles files;
    return files;
}

}  // namespace fc::web
