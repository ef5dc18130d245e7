/*
 * Starts a program that its starter need not wait for: the words are gathered into a
 * null-terminated argv, SpawnProgram starts the child, and a detached thread collects its exit
 * status.
 */
#include "Platform/process/DetachedProcess.h"

#include <sys/wait.h>

#include <cerrno>
#include <thread>

#include "Platform/process/ProgramSpawn.h"

namespace platform {

bool SpawnDetached(const std::string& program, const std::vector<std::string>& arguments, int32_t& pid) {
    if (program.empty() || program.front() != '/') {
        errno = ENOENT;
        return false;
    }
    std::vector<std::string> words;
    words.reserve(arguments.size() + 1);
    words.push_back(program);
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    // Pointers are taken only once words is complete, since a later push could move the strings;
    // two arguments give three words and four argv entries.
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);

    ProgramSpawnOptions options;
    options.newSession = true;
    options.nullStandardStreams = true;
    int32_t child = 0;
    const int error = SpawnProgram(program.c_str(), argv.data(), options, child);
    if (error != 0) {
        errno = error;
        return false;
    }
    pid = child;
    // Reaped whenever it ends, by a thread of its own.
    std::thread([child] {
        int status = 0;
        // A signal can interrupt the wait, so EINTR repeats it; any other failure ends the thread.
        while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
        }
    }).detach();
    return true;
}

}  // namespace platform
