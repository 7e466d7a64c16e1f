/* A small host program: loads libx12 and shows what it does on the bundled
   example data. */
#include <stdio.h>

#include "x12.h"

int main(void) {
  int32_t version = 0;
  get_app_version(&version);
  printf("libx12 version %d\n", version);
  return 0;
}
