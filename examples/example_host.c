/* A small host program: loads libx12 and builds X12 text from the bundled
   translation JSON of a purchase order, the way any host calls the library.

   Usage: x12_example [examples-folder] */
#include <stdio.h>
#include <stdlib.h>
#include <stdint.h>

#include "x12.h"

/* Reads a whole file; returns NULL on failure. */
static unsigned char* read_file(const char* path, long* size) {
  FILE* f = fopen(path, "rb");
  if (!f) return NULL;
  unsigned char* data = NULL;
  if (fseek(f, 0, SEEK_END) == 0 && (*size = ftell(f)) > 0 && fseek(f, 0, SEEK_SET) == 0) {
    data = malloc((size_t)*size);
    if (data && fread(data, 1, (size_t)*size, f) != (size_t)*size) {
      free(data);
      data = NULL;
    }
  }
  fclose(f);
  return data;
}

static int report(const char* step, int32_t code) {
  char* text = get_error(code);
  fprintf(stderr, "%s failed with %d: %s\n", step, code, text ? text : "");
  free_error(text);
  return 1;
}

int main(int argc, char** argv) {
  const char* folder = argc > 1 ? argv[1] : "examples";
  char path[4096];
  snprintf(path, sizeof path, "%s/purchase_order_850.json", folder);

  int32_t version = 0;
  get_app_version(&version);
  printf("libx12 version %d\n", version);

  long size = 0;
  unsigned char* json = read_file(path, &size);
  if (!json || size > INT32_MAX) {
    fprintf(stderr, "cannot read %s\n", path);
    free(json);
    return 1;
  }

  /* First call with no buffer: the library answers 1 and the length it needs. */
  int32_t length = 0;
  int32_t code = build(json, (int32_t)size, "\n", NULL, 0, &length);
  if (code != 1) {
    free(json);
    return report("build", code);
  }
  unsigned char* x12 = malloc((size_t)length);
  if (!x12) {
    free(json);
    return 1;
  }
  code = build(json, (int32_t)size, "\n", x12, length, &length);
  free(json);
  if (code != 0) {
    free(x12);
    return report("build", code);
  }

  printf("X12 built from %s (%d bytes):\n", path, length);
  fwrite(x12, 1, (size_t)length, stdout);
  free(x12);
  return 0;
}
