/* A C caller of the engine library: loads it by path, sends commands and
   reads both texts, as the windowed front end does. Exit status 0 on success. */
#include <dlfcn.h>
#include <stdio.h>
#include <string.h>

/* dlsym returns an untyped address, so these types must match the library's functions exactly; the
   compiler cannot check it. */
typedef int (*SendFn)(const char*);
typedef const char* (*TextFn)(void);

/* A failed check is counted and the run goes on, so one run can report several failures. */
static int failures = 0;

static void check(int ok, const char* what) {
    if (!ok) {
        fprintf(stderr, "FAILED: %s\n", what);
        ++failures;
    }
}

/* A null text equals nothing, which keeps strcmp from reading a null pointer. */
static int same(const char* text, const char* expected) { return text && strcmp(text, expected) == 0; }

int main(int argc, char** argv) {
    if (argc != 2) {
        fprintf(stderr, "usage: engine_load path/to/libNB3.so\n");
        return 2;
    }
    /* RTLD_NOW resolves the library's functions here, so an unresolved one fails the load and not
       a later call. */
    void* lib = dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
    if (!lib) {
        fprintf(stderr, "dlopen: %s\n", dlerror());
        return 1;
    }
    SendFn send = (SendFn)dlsym(lib, "_nbSendCommand");
    TextFn result = (TextFn)dlsym(lib, "_nbGetResultString");
    TextFn error = (TextFn)dlsym(lib, "_nbGetErrorString");
    check(send && result && error, "three entry points found");
    /* The calls below would go through a null pointer. */
    if (!(send && result && error)) return 1;
    check(dlsym(lib, "main") == NULL, "nothing else exported");

    /* Must run before the first command, since texts persist once set. */
    check(result() == NULL, "no result text at first");
    check(error() == NULL, "no error text at first");
    check(send("query aliasexists TheNerix") == 1, "aliasexists answers 1");
    check(same(result(), "false"), "result text false");
    check(send("destroy TheNerix") == -1, "destroy of a missing alias fails");
    check(same(error(), "TheNerix does not exist"), "error text of destroy");
    check(same(result(), "false"), "result text kept after a failure");
    check(send("purge") == 0, "purge answers 0");
    check(same(error(), "TheNerix does not exist"), "error text kept after success");
    dlclose(lib);
    return failures ? 1 : 0;
}
