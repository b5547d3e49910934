#include "qxPluginMgr.h"

/* No host IDE runs on this platform: the program works on its own and
 * delivers to the clipboard. A host that wants the pages ships a library of
 * this name in its place. */

int32_t Connect(uintptr_t handle)
{
    (void)handle;
    return 0;
}

int32_t IsConnected(void)
{
    return 0;
}

void SetPageNew(const char* name)
{
    (void)name;
}

void SetPageText(const char* text)
{
    (void)text;
}
