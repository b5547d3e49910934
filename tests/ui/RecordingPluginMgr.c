/* A stand-in for a host IDE's libqxPluginMgr.so: says a host is connected and
 * records every call, with its exact bytes, to the file named by
 * FC_HOSTLINK_RECORD. Each record is "<function> <length>\n" followed by
 * <length> bytes of argument and "\n". Loaded in place of our own library
 * (same file and SONAME) through LD_LIBRARY_PATH. */
#include "qxPluginMgr.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

static void Record(const char* function, const char* argument, size_t length)
{
    const char* path = getenv("FC_HOSTLINK_RECORD");
    if (!path || !*path) return;
    FILE* file = fopen(path, "ab");
    if (!file) return;
    fprintf(file, "%s %zu\n", function, length);
    if (length > 0) fwrite(argument, 1, length, file);
    fputc('\n', file);
    fclose(file);
}

int32_t Connect(uintptr_t handle)
{
    char text[32];
    const int n = snprintf(text, sizeof text, "%llu", (unsigned long long)handle);
    Record("Connect", text, n > 0 ? (size_t)n : 0);
    return 1;
}

int32_t IsConnected(void)
{
    Record("IsConnected", "", 0);
    return 1;
}

void SetPageNew(const char* name)
{
    Record("SetPageNew", name, name ? strlen(name) : 0);
}

void SetPageText(const char* text)
{
    Record("SetPageText", text, text ? strlen(text) : 0);
}
