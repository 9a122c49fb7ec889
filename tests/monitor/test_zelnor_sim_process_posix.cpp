/*
 * Starts the simulated service as a child process with its standard output on a pipe, reads that
 * output in chunks under a time limit, and signals and reaps the child. The constructor spawns the
 * child, ReadMore appends whatever arrives to buffer_, and Wait reaps the child and clears its
 * pid, so the destructor kills only a child that has not yet been reaped.
 */
#include "test_zelnor_sim_process.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace mz::test {

// Holds the child's pid, which is -1 once it has been reaped, and the parent's read end of the
// pipe.
struct ZelnorSimProcess::Process {
    pid_t pid = -1;
    int readEnd = -1;
};

ZelnorSimProcess::ZelnorSimProcess(const std::vector<std::string>& arguments)
    : process_(std::make_unique<Process>()) {
    int fds[2];
    // O_CLOEXEC keeps both pipe ends out of the child's exec. Only the copy that dup2 puts on
    // stdout survives, because dup2 clears the flag on the new descriptor.
    if (::pipe2(fds, O_CLOEXEC) != 0) {
        throw std::runtime_error("pipe failed");
    }
    process_->readEnd = fds[0];
    // argv[0] is the service's path, followed by the given arguments. data() on these non-const
    // strings gives the char* that posix_spawn takes.
    std::vector<std::string> all{ZELNOR_SIM_PATH};
    all.insert(all.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    argv.reserve(all.size() + 1);
    for (std::string& argument : all) {
        argv.push_back(argument.data());
    }
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    const int failed =
        ::posix_spawn(&process_->pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
    if (failed != 0) {
        ::close(process_->readEnd);
        throw std::runtime_error("cannot start " + all.front());
    }
}

ZelnorSimProcess::~ZelnorSimProcess() {
    // A child still running is killed and reaped so that it does not outlive the test.
    if (process_->pid > 0) {
        ::kill(process_->pid, SIGKILL);
        Wait();
    }
    ::close(process_->readEnd);
}

bool ZelnorSimProcess::ReadMore() {
    pollfd ready{process_->readEnd, POLLIN, 0};
    // Returns false when no data arrives within HangGuardMs or when poll fails.
    if (::poll(&ready, 1, HangGuardMs) <= 0) {
        return false;
    }
    char chunk[512];
    const ssize_t count = ::read(process_->readEnd, chunk, sizeof chunk);
    // A count of zero means the child closed its output.
    if (count <= 0) {
        return false;
    }
    buffer_.append(chunk, static_cast<std::size_t>(count));
    return true;
}

void ZelnorSimProcess::Stop() const {
    Signal(SIGTERM);
}

void ZelnorSimProcess::Signal(int signal) const {
    ::kill(process_->pid, signal);
}

int ZelnorSimProcess::Wait() {
    int status = 0;
    // Retries the wait only when a signal interrupted it.
    while (::waitpid(process_->pid, &status, 0) < 0 && errno == EINTR) {
    }
    process_->pid = -1;
    // A death by signal is reported as 128 plus the signal number, so SIGKILL (9) gives 137.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

} // namespace mz::test
