// A library a module depends on; the run folder of the test leaves it out.
extern "C" __attribute__((visibility("default"))) int tarvineDependency() { return 1; }
