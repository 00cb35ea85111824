#include "host/session/channel.h"

#include <poll.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>

namespace host::session {

bool send(int socket, const Header& header, std::span<const uint8_t> payload, int fd) {
    Header h = header;
    h.bytes = uint32_t(payload.size());
    iovec parts[2] = {{&h, sizeof h}, {const_cast<uint8_t*>(payload.data()), payload.size()}};
    msghdr message{};
    message.msg_iov = parts;
    message.msg_iovlen = payload.empty() ? 1 : 2;
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int))] = {};
    if (fd >= 0) {
        message.msg_control = control;
        message.msg_controllen = sizeof control;
        cmsghdr* c = CMSG_FIRSTHDR(&message);
        c->cmsg_level = SOL_SOCKET;
        c->cmsg_type = SCM_RIGHTS;
        c->cmsg_len = CMSG_LEN(sizeof(int));
        std::memcpy(CMSG_DATA(c), &fd, sizeof fd);
    }
    for (;;) {
        const ssize_t n = ::sendmsg(socket, &message, MSG_NOSIGNAL);
        if (n >= 0) return size_t(n) == sizeof h + payload.size();
        if (errno != EINTR) return false;
    }
}

bool sendText(int socket, Kind kind, uint64_t value, std::string_view text) {
    text = text.substr(0, kMaxPayload);
    return send(socket, header(kind, value), {reinterpret_cast<const uint8_t*>(text.data()), text.size()});
}

namespace {
std::span<const uint8_t> bytesOf(std::span<const int16_t> samples) {
    return {reinterpret_cast<const uint8_t*>(samples.data()), samples.size_bytes()};
}
}  // namespace

bool sendWithSound(int socket, Header header, std::span<const int16_t> sound) {
    constexpr size_t kChunk = kMaxPayload / sizeof(int16_t);
    for (; sound.size() > kChunk; sound = sound.subspan(kChunk)) {
        Header chunk = header;
        chunk.kind = Kind::Sound;
        if (!send(socket, chunk, bytesOf(sound.first(kChunk)))) return false;
    }
    return send(socket, header, bytesOf(sound));
}

bool receive(int socket, Message& out) {
    // Received into one buffer kept for it (a process of the run has one
    // thread that talks on its sockets), and only the payload copied out.
    static std::vector<uint8_t> buffer(kMaxPayload);
    out.fd = -1;
    iovec parts[2] = {{&out.header, sizeof out.header}, {buffer.data(), buffer.size()}};
    msghdr message{};
    message.msg_iov = parts;
    message.msg_iovlen = 2;
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int))] = {};
    message.msg_control = control;
    message.msg_controllen = sizeof control;
    ssize_t n = 0;
    do {
        n = ::recvmsg(socket, &message, MSG_CMSG_CLOEXEC);
    } while (n < 0 && errno == EINTR);
    for (cmsghdr* c = CMSG_FIRSTHDR(&message); c; c = CMSG_NXTHDR(&message, c))
        if (c->cmsg_level == SOL_SOCKET && c->cmsg_type == SCM_RIGHTS) std::memcpy(&out.fd, CMSG_DATA(c), sizeof(int));
    if (n < ssize_t(sizeof out.header) || size_t(n) - sizeof out.header != out.header.bytes) {
        if (out.fd >= 0) ::close(out.fd);
        out.fd = -1;
        return false;
    }
    out.payload.assign(buffer.begin(), buffer.begin() + out.header.bytes);
    return true;
}

bool readable(int socket, int ms) {
    pollfd fd{socket, POLLIN, 0};
    int n = 0;
    do n = ::poll(&fd, 1, ms);
    while (n < 0 && errno == EINTR);
    return n > 0;
}

bool socketPair(int (&fds)[2]) { return ::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, fds) == 0; }

SharedPicture* mapSharedPicture() {
    void* p = ::mmap(nullptr, sizeof(SharedPicture), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED) return nullptr;
    return new (p) SharedPicture;
}

}  // namespace host::session
