/* The shared library's code comes from the core archive; this file only gives
   the target a source of its own. */
