/*
 * Helpers for tests that run other programs: reading a whole file as text, picking a free loopback
 * TCP port, starting a program with its output appended to a file, and waiting for a program to
 * exit before a deadline. Spawn returns the pid that WaitForExit later polls.
 */
#include "ChildProcess.h"

#include <arpa/inet.h>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <fstream>
#include <netinet/in.h>
#include <sstream>
#include <stdexcept>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace mz::test {

namespace {

using SteadyClock = std::chrono::steady_clock;
constexpr auto PollPeriod = std::chrono::milliseconds(10);

} // namespace

// A file that cannot be opened yields an empty string, because nothing is copied from its stream.
std::string ReadText(const std::string& path) {
    std::ifstream in(path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

int UnusedPort() {
    // Makes up to 20 tries. Binding to port 0 lets the system pick a port, which getsockname then
    // reads back.
    for (int attempt = 0; attempt < 20; ++attempt) {
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        if (fd < 0) {
            break;
        }
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        int port = 0;
        if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
            ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
            port = ntohs(address.sin_port);
        }
        ::close(fd);
        // Port 3306 is never returned; drawing it causes another try.
        if (port > 0 && port != 3306) {
            return port;
        }
    }
    throw std::runtime_error("no free TCP port on 127.0.0.1");
}

pid_t Spawn(const std::vector<std::string>& arguments, const std::string& outputPath) {
    std::vector<char*> argv;
    argv.reserve(arguments.size() + 1);
    for (const auto& argument : arguments) {
        argv.push_back(const_cast<char*>(argument.c_str()));
    }
    argv.push_back(nullptr);
    // Read before fork so that the child can tell whether its parent is still the test.
    const pid_t parent = ::getpid();
    const pid_t pid = ::fork();
    if (pid < 0) {
        throw std::runtime_error("fork failed");
    }
    if (pid == 0) {
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (::getppid() != parent) {
            ::_exit(127);
        }
        // Output is appended, so several runs can share one file. If the file cannot be opened,
        // the child keeps the stdout and stderr it inherited.
        const int fd = ::open(outputPath.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
        if (fd >= 0) {
            ::dup2(fd, STDOUT_FILENO);
            ::dup2(fd, STDERR_FILENO);
            ::close(fd);
        }
        ::execvp(argv[0], argv.data());
        ::_exit(127);
    }
    return pid;
}

std::optional<int> WaitForExit(pid_t pid, std::chrono::steady_clock::duration timeout) {
    const auto deadline = SteadyClock::now() + timeout;
    for (;;) {
        int status = 0;
        // WNOHANG makes waitpid return 0 while the child is still running.
        const pid_t ended = ::waitpid(pid, &status, WNOHANG);
        // ECHILD means no such child remains. In that case status stays 0, and 0 is returned.
        if (ended == pid || (ended < 0 && errno == ECHILD)) {
            return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        }
        if (SteadyClock::now() >= deadline) {
            return std::nullopt;
        }
        // Polls every 10 ms until the deadline passes.
        std::this_thread::sleep_for(PollPeriod);
    }
}

} // namespace mz::test
