/* GCC's C++ headers are configured for the GNU C library; built over musl
   (the static Linux self-extractor stub), they meet two names it lacks. */
#define __GLIBC_PREREQ(major, minor) 0
#ifdef __cplusplus
#include <locale.h>
typedef locale_t __locale_t;
#endif
