/* Preloaded into a test program by tools/trace-test-threads: appends a line
 * to the file that THREAD_COUNT_FILE names for each thread the process (or a
 * child that inherits the preload) starts, then starts it as asked. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <fcntl.h>
#include <pthread.h>
#include <stdlib.h>
#include <unistd.h>

typedef int (*CreateFunction)(pthread_t*, const pthread_attr_t*, void* (*)(void*), void*);

int pthread_create(pthread_t* thread, const pthread_attr_t* attributes, void* (*start)(void*), void* argument) {
    static CreateFunction next;
    if (next == NULL) next = (CreateFunction)dlsym(RTLD_NEXT, "pthread_create");
    const char* path = getenv("THREAD_COUNT_FILE");
    if (path != NULL) {
        const int fd = open(path, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
        if (fd >= 0) {
            if (write(fd, "T\n", 2) != 2) { /* a lost line only undercounts a traced run */ }
            close(fd);
        }
    }
    return next(thread, attributes, start, argument);
}
