// The real binary on a pseudo-terminal of its own, driven like a viewer at
// a terminal: keys go in, what it draws comes out, and the test waits for
// what it expects to see. The terminal is its controlling terminal and its
// process group the foreground one, so Ctrl+C and Ctrl+Z work as in a shell.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tests/support/run_binary.h"

namespace testing_support {

class PtyProgram {
public:
    // Starts `binary` with `arguments` in `folder`, its standard error into
    // `errPath`, with `environment` set in this process's.
    PtyProgram(const std::string& binary, const std::vector<std::string>& arguments, const std::string& folder,
               const std::string& errPath, const std::vector<std::pair<std::string, std::string>>& environment = {}) {
        winsize size{50, 160, 0, 0};
        if (openpty(&master_, &slave_, nullptr, nullptr, &size) != 0) return;
        fcntl(master_, F_SETFL, O_NONBLOCK);
        fcntl(master_, F_SETFD, FD_CLOEXEC);
        tcgetattr(slave_, &before_);
        std::vector<std::string> all = commandLine(binary, arguments), env = environmentWith(environment);
        std::vector<char*> argv = execArray(all), envp = execArray(env);
        pid_ = fork();
        if (pid_ == 0) {
            setsid();
            ioctl(slave_, TIOCSCTTY, 0);
            dup2(slave_, 0);
            dup2(slave_, 1);
            const int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            dup2(err, 2);
            for (const int s : {SIGINT, SIGTERM, SIGHUP, SIGPIPE, SIGQUIT, SIGCHLD, SIGTSTP}) ::signal(s, SIG_DFL);
            sigset_t none;
            sigemptyset(&none);
            sigprocmask(SIG_SETMASK, &none, nullptr);
            if (chdir(folder.c_str()) == 0) execve(argv[0], argv.data(), envp.data());
            _exit(127);
        }
    }
    ~PtyProgram() {
        if (running()) {
            kill(-pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        if (master_ >= 0) close(master_);
        if (slave_ >= 0) close(slave_);
    }
    PtyProgram(const PtyProgram&) = delete;
    PtyProgram& operator=(const PtyProgram&) = delete;

    bool started() const { return pid_ > 0; }
    pid_t pid() const { return pid_; }
    bool running() const { return pid_ > 0 && status_ < 0; }

    // Keys as a terminal sends them ("\x1b[6~" for Page Down, "\x03" for Ctrl+C).
    void send(std::string_view bytes) {
        while (!bytes.empty()) {
            const ssize_t n = write(master_, bytes.data(), bytes.size());
            if (n <= 0) return;
            bytes.remove_prefix(size_t(n));
        }
    }

    // What it has drawn so far, and from where the next wait looks.
    const std::string& output() const { return output_; }
    void mark() { mark_ = output_.size(); }

    // Reads until `text` appears after the mark (which then moves past it),
    // or `seconds` have gone by: whether it came.
    bool waitFor(std::string_view text, double seconds = 30) {
        return waitUntil(
            [&] {
                const size_t at = output_.find(text, mark_);
                if (at == std::string::npos) return false;
                mark_ = at + text.size();
                return true;
            },
            seconds);
    }

    // Reads until `done` holds or `seconds` have gone by: whether it held.
    bool waitUntil(const std::function<bool()>& done, double seconds) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        for (;;) {
            read();
            if (done()) return true;
            if (std::chrono::steady_clock::now() > deadline) return false;
            pollfd fd{master_, POLLIN, 0};
            poll(&fd, 1, 20);
        }
    }

    // Its exit status once it has ended within `seconds` (128 + N for signal
    // N); -1 when it had not, and was then killed.
    int waitForExit(double seconds = 60) {
        if (!waitUntil([&] { return !running() || reaped(); }, seconds)) {
            kill(-pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
            status_ = -2;
            return -1;
        }
        read();
        return status_;
    }

    // The terminal's settings as the program started with them, and now.
    const termios& settingsBefore() const { return before_; }
    termios settingsNow() const {
        termios now{};
        tcgetattr(slave_, &now);
        return now;
    }

private:
    void read() {
        char buffer[65536];
        for (ssize_t n; (n = ::read(master_, buffer, sizeof buffer)) > 0;) output_.append(buffer, size_t(n));
    }
    bool reaped() {
        int wstatus = 0;
        if (waitpid(pid_, &wstatus, WNOHANG) != pid_) return false;
        status_ = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus);
        return true;
    }

    int master_ = -1, slave_ = -1;
    pid_t pid_ = -1;
    int status_ = -1;
    std::string output_;
    size_t mark_ = 0;
    termios before_{};
};

// Keys as a terminal sends them.
namespace keys {
inline constexpr std::string_view kPageDown = "\x1b[6~", kPageUp = "\x1b[5~", kF9 = "\x1b[20~", kEscape = "\x1b",
                                  kCtrlC = "\x03";
}  // namespace keys

}  // namespace testing_support
