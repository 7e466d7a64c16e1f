/* A small host program: loads libx12, installs the bundled model map,
   translates the bundled X12 purchase order into JSON and builds the X12
   text back from that JSON, then validates the purchase order and a faulty
   copy of it and prints their 999 acknowledgments, the way any host calls
   the library.

   Usage: x12_example [examples-folder]
   The map names its model files relative to the examples folder, so the
   program works from there. */
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include "x12.h"

/* Reads a whole file; returns NULL on failure. */
static unsigned char* read_file(const char* path, long* size) {
  FILE* f = fopen(path, "rb");
  if (!f) return NULL;
  unsigned char* data = NULL;
  if (fseek(f, 0, SEEK_END) == 0 && (*size = ftell(f)) > 0 && *size <= INT32_MAX && fseek(f, 0, SEEK_SET) == 0) {
    data = malloc((size_t)*size);
    if (data && fread(data, 1, (size_t)*size, f) != (size_t)*size) {
      free(data);
      data = NULL;
    }
  }
  fclose(f);
  if (!data) fprintf(stderr, "cannot read %s\n", path);
  return data;
}

static int report(const char* step, int32_t code) {
  char* text = get_error(code);
  fprintf(stderr, "%s failed with %d: %s\n", step, code, text ? text : "");
  free_error(text);
  return 1;
}

/* Parses the X12 text in a mode (1 translates, 2 also validates, 3 also
   acknowledges): the first
   call with no buffer answers 1 and the length it needs, the second fills a
   buffer of that length. json_length tells where the translation JSON ends
   and, in modes 2 and 3, the validation-result JSON begins. */
static unsigned char* run_parse(const unsigned char* x12, long size, int32_t mode, int32_t* length,
                                int32_t* json_length) {
  int32_t code = parse(x12, (int32_t)size, mode, NULL, 0, NULL, 0, length, json_length);
  if (code != 1) {
    report("parse", code);
    return NULL;
  }
  unsigned char* output = malloc((size_t)*length);
  if (!output) return NULL;
  code = parse(x12, (int32_t)size, mode, NULL, 0, output, *length, length, json_length);
  if (code != 0) {
    report("parse", code);
    free(output);
    return NULL;
  }
  return output;
}

/* Reads a bundled X12 file and parses it as run_parse does. */
static unsigned char* parse_file(const char* name, int32_t mode, int32_t* length, int32_t* json_length) {
  long size = 0;
  unsigned char* x12 = read_file(name, &size);
  if (!x12) return NULL;
  unsigned char* output = run_parse(x12, size, mode, length, json_length);
  free(x12);
  return output;
}

/* Prints the "ack" member of a validation-result JSON: the acknowledgment's
   X12 text, undoing the JSON escapes of its ASCII characters, one segment a
   line for display. */
static void print_ack(const unsigned char* result, int32_t length) {
  static const char member[] = "\"ack\":\"";
  const unsigned char* end = result + length;
  const unsigned char* p = result;
  for (; p + sizeof member - 1 <= end; ++p)
    if (memcmp(p, member, sizeof member - 1) == 0) break;
  for (p += sizeof member - 1; p < end && *p != '"'; ++p) {
    int c = *p;
    if (c == '\\' && p + 1 < end) {
      c = *++p;
      if (c == 'u' && p + 4 < end) {
        char hex[5] = {(char)p[1], (char)p[2], (char)p[3], (char)p[4], 0};
        c = (int)strtol(hex, NULL, 16);
        p += 4;
      }
    }
    putchar(c);
    if (c == '~') putchar('\n');
  }
}

/* Validates and acknowledges a bundled file; prints its validation-result
   JSON and its acknowledgment. */
static int show_validation(const char* name) {
  int32_t length = 0, json_length = 0;
  unsigned char* output = parse_file(name, 3, &length, &json_length);
  if (!output) return 1;
  printf("Validation result of %s:\n", name);
  fwrite(output + json_length, 1, (size_t)(length - json_length), stdout);
  printf("\nIts acknowledgment, one segment a line:\n");
  print_ack(output + json_length, length - json_length);
  free(output);
  return 0;
}

/* Builds X12 text from the JSON, a line feed behind every segment. */
static unsigned char* build_x12(const unsigned char* json, int32_t size, int32_t* length) {
  int32_t code = build(json, size, "\n", NULL, 0, length);
  if (code != 1) {
    report("build", code);
    return NULL;
  }
  unsigned char* x12 = malloc((size_t)*length);
  if (!x12) return NULL;
  code = build(json, size, "\n", x12, *length, length);
  if (code != 0) {
    report("build", code);
    free(x12);
    return NULL;
  }
  return x12;
}

int main(int argc, char** argv) {
  const char* folder = argc > 1 ? argv[1] : "examples";
  if (chdir(folder) != 0) {
    fprintf(stderr, "cannot enter %s\n", folder);
    return 1;
  }

  int32_t version = 0;
  get_app_version(&version);
  printf("libx12 version %d\n", version);

  long size = 0;
  unsigned char* map = read_file("map.json", &size);
  if (!map) return 1;
  int32_t code = set_map(map, (int32_t)size);
  free(map);
  if (code != 0) return report("set_map", code);

  int32_t json_size = 0, json_length = 0;
  unsigned char* json = parse_file("purchase_order_850.x12", 1, &json_size, &json_length);
  if (!json) return 1;
  printf("Translation JSON of purchase_order_850.x12 (%d bytes):\n", json_size);
  fwrite(json, 1, (size_t)json_size, stdout);
  printf("\n");

  int32_t x12_size = 0;
  unsigned char* again = build_x12(json, json_size, &x12_size);
  free(json);
  if (!again) return 1;
  printf("X12 built back from that JSON (%d bytes):\n", x12_size);
  fwrite(again, 1, (size_t)x12_size, stdout);
  free(again);

  if (show_validation("purchase_order_850.x12") != 0) return 1;
  return show_validation("purchase_order_850_faulty.x12");
}
