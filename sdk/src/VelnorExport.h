/* What the shared library offers its callers; everything else stays hidden.
 * Plain C, so that the C header can use it too. Under Windows the library's
 * own build defines VELNOR_SDK_BUILDING and exports; a customer's program
 * imports. */
#ifndef VELNOR_EXPORT_H
#define VELNOR_EXPORT_H

#if defined(_WIN32) || defined(__CYGWIN__)
#if defined(VELNOR_SDK_BUILDING)
#define VELNOR_SDK_API __declspec(dllexport)
#else
#define VELNOR_SDK_API __declspec(dllimport)
#endif
#elif defined(__GNUC__) || defined(__clang__)
#define VELNOR_SDK_API __attribute__((visibility("default")))
#else
#define VELNOR_SDK_API
#endif

/* The C++ classes and functions the library exports. */
#define VELNOR_SDK_EXPORT VELNOR_SDK_API

#endif
