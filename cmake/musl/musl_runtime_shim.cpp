// What GCC's C++ runtime, built for the GNU C library, asks of it beyond
// what musl has, for the static Linux self-extractor stub:
// - __libc_single_threaded: 0 makes the runtime count references
//   atomically, which is right in every case;
// - _dl_find_object: the unwinder's fast lookup; "not found" only matters
//   to an exception, and the stub catches none (one ends it).
// C++, like the rest of the stub, so that nothing links the C compiler's
// own libraries beside musl's.
extern "C" {

char __libc_single_threaded = 0;

struct dl_find_object;
int _dl_find_object(void* address, struct dl_find_object* result) {
  (void)address;
  (void)result;
  return -1;
}

}  // extern "C"
