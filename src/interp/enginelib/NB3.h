/* The engine library's three entry points, for C and C++ callers.
 *
 * Link with -lNB3 (pkg-config: nb3; CMake: find_package(NB3), target NB3::NB3),
 * or load libNB3.so.1 at run time and look the three names up.
 *
 * One interpreter serves every call of the process. _nbSendCommand runs one
 * command line and returns below zero on failure, zero on success, above zero
 * on success with a result text. The texts belong to the library: copy them at
 * once; each stays valid until a later command replaces it, and is null before
 * any command has set it. Calls are not thread-safe: make one at a time. */
#ifndef NIMBREL_NB3_H
#define NIMBREL_NB3_H

#if defined(__GNUC__)
#define NB3_API __attribute__((visibility("default")))
#else
#define NB3_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

NB3_API int _nbSendCommand(const char* command);
NB3_API const char* _nbGetResultString(void);
NB3_API const char* _nbGetErrorString(void);

#ifdef __cplusplus
}
#endif

#endif /* NIMBREL_NB3_H */
