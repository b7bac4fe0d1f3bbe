// The sanitizer settings every fuzz target starts with (ASAN_OPTIONS given
// to a run adds to them and wins where it names the same setting).
//
// quarantine_size_mb: a freed block is held back from reuse until this much
// more was freed after it, so that a use after free is caught. The default,
// 256 MB, is many thousands of inputs here (one input frees some hundreds of
// kilobytes): every input's objects then came from memory never used
// before, whose pages the system had to map and clear. Sixteen megabytes
// still hold back everything the inputs of the last tens of runs freed,
// which covers any use after free within an input, and the blocks come back
// warm.
extern "C" const char* __asan_default_options() { return "quarantine_size_mb=16"; }
