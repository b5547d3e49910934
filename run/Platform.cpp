// The parts of the platform layer that stand on the system's own ones.
#include "run/Platform.h"

namespace fc {

bool IsSameFile(const std::string& a, const std::string& b)
{
    const auto ia = IdentifyFile(a);
    return ia && ia == IdentifyFile(b);
}

bool StdinIsFile(const std::string& path)
{
    const auto in = IdentifyStdin();
    return in && in == IdentifyFile(path);
}

} // namespace fc
