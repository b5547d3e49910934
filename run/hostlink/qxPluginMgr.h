/* The host IDE's plug-in manager interface. A host that integrates Font
 * Converter ships its own libqxPluginMgr.so with these four functions; ours
 * has no host to talk to. Text arguments are NUL-terminated 8-bit strings
 * in the code page the user chose (Windows-1252 unless told otherwise). */
#ifndef QX_PLUGIN_MGR_H
#define QX_PLUGIN_MGR_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Announces the program; handle is its top-level window. Result unused. */
int32_t Connect(uintptr_t handle);
/* Non-zero when a host IDE is connected. */
int32_t IsConnected(void);
/* Opens a new editor page with this name. */
void SetPageNew(const char* name);
/* Puts this text into the page just opened. */
void SetPageText(const char* text);

#ifdef __cplusplus
}
#endif

#endif
