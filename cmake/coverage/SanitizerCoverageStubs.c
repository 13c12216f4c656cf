/* Linked into the shared libraries and modules of a build whose libraries
 * carry libFuzzer's coverage: their objects call these hooks, and a shared
 * library links with --no-undefined. The hooks are hidden, so each library
 * keeps its own do-nothing copy and a fuzz target never sees them. */

#include <stddef.h>
#include <stdint.h>

#define QUORVANE_HOOK __attribute__((visibility("hidden")))

QUORVANE_HOOK void __sanitizer_cov_8bit_counters_init(uint8_t* start, uint8_t* stop) {}
QUORVANE_HOOK void __sanitizer_cov_pcs_init(const uintptr_t* start, const uintptr_t* stop) {}
QUORVANE_HOOK void __sanitizer_cov_trace_pc_indir(uintptr_t callee) {}
QUORVANE_HOOK void __sanitizer_cov_trace_cmp1(uint8_t a, uint8_t b) {}
QUORVANE_HOOK void __sanitizer_cov_trace_cmp2(uint16_t a, uint16_t b) {}
QUORVANE_HOOK void __sanitizer_cov_trace_cmp4(uint32_t a, uint32_t b) {}
QUORVANE_HOOK void __sanitizer_cov_trace_cmp8(uint64_t a, uint64_t b) {}
QUORVANE_HOOK void __sanitizer_cov_trace_const_cmp1(uint8_t a, uint8_t b) {}
QUORVANE_HOOK void __sanitizer_cov_trace_const_cmp2(uint16_t a, uint16_t b) {}
QUORVANE_HOOK void __sanitizer_cov_trace_const_cmp4(uint32_t a, uint32_t b) {}
QUORVANE_HOOK void __sanitizer_cov_trace_const_cmp8(uint64_t a, uint64_t b) {}
QUORVANE_HOOK void __sanitizer_cov_trace_switch(uint64_t value, uint64_t* cases) {}
QUORVANE_HOOK __thread uintptr_t __sancov_lowest_stack;
