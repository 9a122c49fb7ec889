#include "mz/platform/ShowRequests.h"

#include <array>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <fmt/format.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>
#include <utility>

namespace mz::platform {

namespace {

constexpr char ShowRequest = 'S';

// Owns one file descriptor and closes it.
class Descriptor {
public:
    explicit Descriptor(int fd) noexcept : fd_(fd) {}
    Descriptor(Descriptor&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    Descriptor& operator=(Descriptor&& other) noexcept {
        std::swap(fd_, other.fd_);
        return *this;
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    ~Descriptor() {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }

    int Get() const noexcept { return fd_; }
    bool Valid() const noexcept { return fd_ >= 0; }

private:
    int fd_;
};

// The socket's address: an abstract name (leading NUL) with one name per program directory.
class RequestAddress {
public:
    explicit RequestAddress(const std::string& programDirectory) {
        std::uint64_t hash = 14695981039346656037ULL; // FNV-1a
        for (const char c : programDirectory) {
            hash = (hash ^ static_cast<unsigned char>(c)) * 1099511628211ULL;
        }
        const std::string name = fmt::format("MonitorZelnor-{:016x}", hash);
        address_.sun_family = AF_UNIX;
        std::memcpy(&address_.sun_path[1], name.data(), name.size());
        length_ = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + name.size());
    }

    const sockaddr* Get() const noexcept { return reinterpret_cast<const sockaddr*>(&address_); }
    socklen_t Length() const noexcept { return length_; }

private:
    sockaddr_un address_{};
    socklen_t length_ = 0;
};

// Reads one waiting datagram; true when there was one. asksToShow: it asks to show and comes
// from this user.
bool ReadRequest(int fd, bool& asksToShow) {
    char payload = 0;
    iovec part{&payload, 1};
    alignas(cmsghdr) std::array<char, CMSG_SPACE(sizeof(ucred))> control{};
    msghdr message{};
    message.msg_iov = &part;
    message.msg_iovlen = 1;
    message.msg_control = control.data();
    message.msg_controllen = control.size();
    if (::recvmsg(fd, &message, MSG_DONTWAIT) < 0) {
        return false;
    }
    for (cmsghdr* header = CMSG_FIRSTHDR(&message); header != nullptr;
         header = CMSG_NXTHDR(&message, header)) {
        if (header->cmsg_level == SOL_SOCKET && header->cmsg_type == SCM_CREDENTIALS) {
            ucred sender{};
            std::memcpy(&sender, CMSG_DATA(header), sizeof sender);
            asksToShow = asksToShow || (payload == ShowRequest && sender.uid == ::getuid());
        }
    }
    return true;
}

} // namespace

// The bound socket and the thread that waits on it; the wake descriptor ends the wait.
class ShowRequests::Listener {
public:
    Listener(Descriptor socket, Descriptor wake, std::function<void()> show)
        : socket_(std::move(socket)), wake_(std::move(wake)), show_(std::move(show)),
          thread_([this] { Listen(); }) {}
    Listener(const Listener&) = delete;
    Listener& operator=(const Listener&) = delete;
    ~Listener() {
        const std::uint64_t one = 1;
        // An eventfd write of 8 bytes does not fail short of overflow.
        (void)!::write(wake_.Get(), &one, sizeof one);
        thread_.join();
    }

private:
    void Listen() {
        std::array<pollfd, 2> waits{pollfd{socket_.Get(), POLLIN, 0},
                                    pollfd{wake_.Get(), POLLIN, 0}};
        while (true) {
            if (::poll(waits.data(), waits.size(), -1) < 0) {
                if (errno == EINTR) {
                    continue;
                }
                return;
            }
            if (waits[1].revents != 0) {
                return;
            }
            bool asksToShow = false;
            while (ReadRequest(socket_.Get(), asksToShow)) {
            }
            if (asksToShow) {
                show_();
            }
        }
    }

    Descriptor socket_;
    Descriptor wake_;
    std::function<void()> show_;
    std::thread thread_;
};

ShowRequests::ShowRequests(const std::string& programDirectory, std::function<void()> show) {
    Descriptor socket(::socket(AF_UNIX, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
    Descriptor wake(::eventfd(0, EFD_CLOEXEC));
    const int on = 1;
    const RequestAddress address(programDirectory);
    // The kernel attaches each sender's credentials, so other users' requests can be ignored.
    if (!socket.Valid() || !wake.Valid() ||
        ::setsockopt(socket.Get(), SOL_SOCKET, SO_PASSCRED, &on, sizeof on) != 0 ||
        ::bind(socket.Get(), address.Get(), address.Length()) != 0) {
        return;
    }
    listener_ = std::make_unique<Listener>(std::move(socket), std::move(wake), std::move(show));
}

ShowRequests::~ShowRequests() = default;

bool AskRunningCopyToShow(const std::string& programDirectory) {
    const Descriptor socket(::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0));
    const RequestAddress address(programDirectory);
    // Never waits: a copy that cannot take the request now would not show it soon either.
    return socket.Valid() && ::sendto(socket.Get(), &ShowRequest, 1, MSG_DONTWAIT, address.Get(),
                                      address.Length()) == 1;
}

} // namespace mz::platform
