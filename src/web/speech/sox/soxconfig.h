/* libsox's configuration for the page's speech module: what its configure
   finds for emscripten's C library with every optional library (formats,
   libltdl, libmagic, libpng, OpenMP) left out. */
#define HAVE_FCNTL_H 1
#define HAVE_FENV_H 1
#define HAVE_FSEEKO 1
#define HAVE_GETTIMEOFDAY 1
#define HAVE_INTTYPES_H 1
#define HAVE_LRINT 1
#define HAVE_MKSTEMP 1
#define HAVE_STDINT_H 1
#define HAVE_STDLIB_H 1
#define HAVE_STRCASECMP 1
#define HAVE_STRDUP 1
#define HAVE_STRINGS_H 1
#define HAVE_STRING_H 1
#define HAVE_SYS_STAT_H 1
#define HAVE_SYS_TIME_H 1
#define HAVE_SYS_TYPES_H 1
#define HAVE_UNISTD_H 1
#define HAVE_VSNPRINTF 1
#define STDC_HEADERS 1
#define PACKAGE "sox"
#define PACKAGE_NAME "SoX"
#define PACKAGE_VERSION "14.4.2"
#define PACKAGE_STRING "SoX 14.4.2"
#define VERSION "14.4.2"
