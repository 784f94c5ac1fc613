/*
 * crt.h -- the pieces of the C run time whose behaviour the programs rely on
 * exactly: the pseudo-random generator and the clock with milliseconds.
 *
 * The programs call them by their run-time names (rand, srand, _ftime); the
 * names are mapped onto the platform's own definitions so that the host's C
 * library, which has a different generator, is never reached.
 */
#ifndef SELVANE_CRT_H
#define SELVANE_CRT_H

#include <stdint.h>
/* The host's own declarations come first: its C++ <cstdlib> undefines
 * macros named rand and srand, and its <stdlib.h> names std::rand, so
 * neither may be read after the mapping below (their include guards then
 * keep them from being read again). */
#ifdef __cplusplus
#include <cstdlib>
#endif
#include <stdlib.h>

#ifdef __cplusplus
extern "C" {
#define SELVANE_CRT_NOEXCEPT noexcept
#else
#define SELVANE_CRT_NOEXCEPT
#endif

#define RAND_MAX16 0x7FFF

/* state = state * 214013 + 2531011 (mod 2^32); result = (state >> 16) & 0x7FFF */
int crt_rand(void) SELVANE_CRT_NOEXCEPT;
/* sets the state to seed */
void crt_srand(unsigned int seed) SELVANE_CRT_NOEXCEPT;

/* The platform's extension for code that steps the generator itself, to
 * draw many numbers in a tight loop (the same numbers rand() would give):
 *
 * crt_get_rand_state stores the generator's state in *state and returns
 * nonzero when the next rand() numbers come from that state. It returns 0
 * and leaves *state alone when they do not (a test is feeding fixed
 * numbers): the caller must then draw through rand().
 *
 * crt_set_rand_state gives the generator the state that the caller has
 * stepped to, so that rand() goes on from there. */
int crt_get_rand_state(unsigned int *state) SELVANE_CRT_NOEXCEPT;
void crt_set_rand_state(unsigned int state) SELVANE_CRT_NOEXCEPT;

struct crt_timeb {
    int64_t time;           /* seconds since 1970 */
    unsigned short millitm; /* milliseconds, 0 to 999 */
    short timezone;         /* minutes west of Greenwich */
    short dstflag;
};
void crt_ftime(struct crt_timeb *tp) SELVANE_CRT_NOEXCEPT;

#ifdef __cplusplus
}
#endif

#ifdef __cplusplus
/* A C++ header read after this one may call std::rand (the standard
 * library's own shuffles do); it then reaches the same generator. */
namespace std {
using ::crt_rand;
using ::crt_srand;
}
#endif

#define rand crt_rand
#define srand crt_srand
/* A system header may have named these already (Windows' <sys/timeb.h>
 * maps them onto its own). */
#undef _timeb
#undef _ftime
#define _timeb crt_timeb
#define _ftime crt_ftime

#endif /* SELVANE_CRT_H */
