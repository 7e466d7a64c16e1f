/* The exported C interface of libx12.so.
 *
 * Conventions a host must keep:
 * - Every function but get_error and free_error returns a 32-bit result
 *   code: 0 is success; get_error(code) gives the text of any code.
 * - Buffers belong to the caller: the library reads the inputs in place and
 *   writes outputs only into the buffers it is given. Lengths are signed
 *   32-bit counts of bytes.
 * - Output of unknown size ("parse", "build"): call once with a capacity of
 *   0 (or too small); the code 1 says the buffer is too small and the
 *   length pointers hold the length needed; call again with a buffer of that
 *   size. Nothing is written into the buffer unless the call returns 0.
 * - Sessions: "start_split" and "start_merge" read their input lazily, so it
 *   must stay valid and unchanged until the session ends (its last "split"
 *   or "merge", a new start, or "clear_cache"). There is one split session
 *   and one merge session per process, shared by all threads; "get_result"
 *   copies out the latest split piece or merged segment.
 * - get_error returns a new NUL-terminated text, which the caller releases
 *   with free_error (not with its own allocator).
 * - The library starts no thread; any function may be called from any
 *   thread, and "parse" and "build" calls run side by side. */
#ifndef X12_H
#define X12_H

#include <stdint.h>

#if defined(X12_BUILDING_LIBRARY)
#define X12_EXPORT __attribute__((visibility("default")))
#else
#define X12_EXPORT
#endif

#ifdef __cplusplus
extern "C" {
#endif

X12_EXPORT int32_t get_app_version(int32_t* version);
X12_EXPORT int32_t init_logger(const uint8_t* path, int32_t path_length, int32_t level);
X12_EXPORT int32_t shutdown_logger(void);
X12_EXPORT int32_t set_map(const uint8_t* map_json, int32_t map_length);
X12_EXPORT int32_t parse(const uint8_t* input, int32_t input_length, int32_t mode,
                         const uint8_t* config, int32_t config_length,
                         uint8_t* output, int32_t output_capacity,
                         int32_t* total_length, int32_t* json_length);
X12_EXPORT int32_t start_split(const uint8_t* input, int32_t input_length, int32_t mode,
                               const uint8_t* config, int32_t config_length);
X12_EXPORT int32_t split(int32_t* length, int32_t* json_length, uint8_t* done);
X12_EXPORT int32_t build(const uint8_t* json, int32_t json_length, const char* postfix,
                         uint8_t* output, int32_t output_capacity, int32_t* output_length);
X12_EXPORT int32_t start_merge(const uint8_t* json, int32_t json_length);
X12_EXPORT int32_t merge(int32_t* length);
X12_EXPORT int32_t get_result(uint8_t* buffer, int32_t length);
X12_EXPORT char* get_error(int32_t code);
X12_EXPORT void free_error(char* text);
X12_EXPORT int32_t clear_cache(void);

#ifdef __cplusplus
}
#endif

#endif /* X12_H */
